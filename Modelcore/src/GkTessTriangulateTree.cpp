// The tree-based triangulation of a face polygon: holes bridged in smallest
// first, a convex quadrilateral split along its shorter diagonal, otherwise
// ears cut at the corner of lowest score. A corner's score is its angle plus
// a thousand per piece the surface cache asks of its closing diagonal; it is
// refused when reflex, when wide and not convex on the surface, or when
// another vertex lies in its ear. Long closing diagonals are halved after the
// cutting and the triangles on both sides cut again.

#include "GkTess.h"
#include "GkTessBridge.h"

#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkTree.h"
#include "gkos_error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

const uint32_t kRefused = 999999;
const unsigned long kMaxDepth = 15;
// Only the top call and the re-triangulations it makes record and halve
// their long diagonals; deeper calls only cut ears.
const unsigned long kMaxSplitDepth = 2;
// The pieces of one recorded diagonal are capped; the halving then makes
// the next power of two above the cap (32).
const unsigned long kMaxPieces = 20;
const double kWideCorner = 150.0;
const double kZeroLengthAngle = 370.0;
const double kMinAspectRatio = 0.003;
// Faces of at most this many edges are searched for inside vertices through
// their edge list rather than a grid of their own.
const unsigned long kListSearchEdges = 16;
// An ear search owed for longer than this many cuts is made, so that what
// the face lost meanwhile stays a short list to read.
const unsigned long kOwedCuts = 64;

// The inside-vertex searches of one call over a face of many edges: the
// edges it files go by the cell of their start point on a uniform grid over
// the face's box. A search box gets every filed edge whose start lies in it
// (and some beyond), which is all that a vertex tree of the same edges
// yields after the search's own tests; only the order differs, and the ear
// cutter asks no more of a search than whether it found a vertex.
class my_EdgeGrid {
public:
    my_EdgeGrid(const GkExtent3d& box, unsigned long edges)
    {
        // About one cell for two edges: the edges of a face left around the
        // rectangles crowd along its outline, and an ear's box spans many
        // cells, each walked whether it holds an edge or not.
        unsigned long side = 1;
        while (side < 128 && 2 * (side + 1) * (side + 1) <= edges)
            ++side;
        m_side = side;
        m_min[0] = box.GetMin().x;
        m_min[1] = box.GetMin().y;
        const double extent[2] = {box.GetMax().x - m_min[0], box.GetMax().y - m_min[1]};
        for (int k = 0; k < 2; ++k)
            m_scale[k] = extent[k] > 0.0 && std::isfinite(extent[k]) ? (double)side / extent[k] : 0.0;
        m_heads.assign(side * side, -1);
        m_items.reserve(2 * edges);
    }
    // As a vertex tree files an edge: refused (1006) without a start vertex.
    long File(GkPolyEdge* edge)
    {
        if (!edge || !edge->GetStartVertex()) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        const GkVector3d p = edge->GetStartPoint();
        long cell = -1;
        if (std::isfinite(p.x) && std::isfinite(p.y))
            cell = (long)(Index(0, p.x) * m_side + Index(1, p.y));
        m_items.push_back(Item{edge, cell < 0 ? m_anywhere : m_heads[(unsigned long)cell], p.x, p.y});
        (cell < 0 ? m_anywhere : m_heads[(unsigned long)cell]) = (long)m_items.size() - 1;
        return 1000;
    }
    // Edges whose start lies beside the box across the plane, which the
    // search would pass over as outside its box, are not handed on: the
    // search's other tests only pass edges over too, so it finds a vertex in
    // the ear exactly when it did among them all. So are edges that have
    // left the face (each cut takes two into its ear and files one more),
    // which the search passes over as another face's: they never come back
    // into the face while it is cut, so they leave their cell's list for
    // good the first time a search meets them in its box. The box is tested
    // first, on the item itself: most items of a cell lie beside an ear's
    // box, and their edge and its loop are then not read at all.
    //
    // Given a screen, each edge handed on is screened as it comes, up to
    // the first that the screen does not surely pass, whose place in out is
    // returned (kAllPassed when every one passes).
    static constexpr unsigned long kAllPassed = ~0ul;
    unsigned long Collect(const GkPolyFace* face, const GkExtent3d& box, GkTA<GkPolyEdge*>& out,
                          const GkPolyEarScreen* screen = nullptr)
    {
        out.ReSet();
        unsigned long unsure = kAllPassed;
        Walk walk(*this, face, box);
        while (GkPolyEdge* edge = walk.Next()) {
            if (screen && !screen->SurelyPassed(edge)) {
                unsure = out.GetSize();
                screen = nullptr;
            }
            out.Add(edge);
        }
        return unsure;
    }

    // The edges Collect hands on, one at a time in the same order: the
    // cells' lists column by column, each column's cells by row, then the
    // list of edges filed anywhere.
    class Walk {
    public:
        Walk(my_EdgeGrid& grid, const GkPolyFace* face, const GkExtent3d& box)
            : m_grid(grid), m_face(face), m_loX(box.m_vMin.x), m_hiX(box.m_vMax.x), m_loY(box.m_vMin.y),
              m_hiY(box.m_vMax.y)
        {
            const GkVector3d lo = box.GetMin(), hi = box.GetMax();
            m_last[0] = m_last[1] = grid.m_side - 1;
            if (std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y)) {
                m_first[0] = grid.Index(0, lo.x);
                m_first[1] = grid.Index(1, lo.y);
                m_last[0] = grid.Index(0, hi.x);
                m_last[1] = grid.Index(1, hi.y);
            }
            m_i = m_first[0];
            m_j = m_first[1];
            m_link = m_i <= m_last[0] && m_j <= m_last[1] ? &grid.m_heads[m_i * grid.m_side + m_j] : nullptr;
            if (!m_link) {
                m_link = &grid.m_anywhere;
                m_anywhere = true;
            }
        }
        // An edge whose start lies beside the box across the plane is
        // passed over; anything else (a coordinate that is not a number) is
        // left to the search. Every filed edge has a start, which no cut
        // moves: its coordinates are read from the item.
        GkPolyEdge* Next()
        {
#if defined(__SSE2__)
            // The four comparisons at once, one branch on their union:
            // which side an item lies on is as good as random along a
            // cell's list.
            const __m128d lo = _mm_set_pd(m_loY, m_loX), hi = _mm_set_pd(m_hiY, m_hiX);
            static_assert(offsetof(Item, y) == offsetof(Item, x) + sizeof(double), "an item's x and y load together");
#endif
            for (;;) {
                while (*m_link >= 0) {
                    Item& item = m_grid.m_items[(unsigned long)*m_link];
#if defined(__SSE2__)
                    const __m128d at = _mm_loadu_pd(&item.x);
                    const bool beside = _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(at, lo), _mm_cmpgt_pd(at, hi))) != 0;
#else
                    const bool beside = item.x < m_loX || item.x > m_hiX || item.y < m_loY || item.y > m_hiY;
#endif
                    if (beside) {
                        m_link = &item.next;
                        continue;
                    }
                    const GkOwningTopology* owner = item.edge->GetOwner();
                    if (!owner || owner->GetOwner() != m_face) {
                        *m_link = item.next;
                        continue;
                    }
                    m_link = &item.next;
                    return item.edge;
                }
                if (m_anywhere)
                    return nullptr;
                if (++m_j > m_last[1]) {
                    m_j = m_first[1];
                    if (++m_i > m_last[0]) {
                        m_link = &m_grid.m_anywhere;
                        m_anywhere = true;
                        continue;
                    }
                }
                m_link = &m_grid.m_heads[m_i * m_grid.m_side + m_j];
            }
        }

    private:
        my_EdgeGrid& m_grid;
        const GkPolyFace* const m_face;
        const double m_loX, m_hiX, m_loY, m_hiY;
        unsigned long m_first[2] = {0, 0}, m_last[2] = {0, 0};
        unsigned long m_i = 0, m_j = 0;
        long* m_link = nullptr;
        bool m_anywhere = false;
    };

private:
    // The cell column (k = 0) or row (k = 1) of a finite coordinate, the
    // outermost one for a coordinate beyond the box: monotonic in the value.
    unsigned long Index(int k, double value) const
    {
        const double t = (value - m_min[k]) * m_scale[k];
        if (!(t > 0.0))
            return 0;
        if (t >= (double)(m_side - 1))
            return m_side - 1;
        return (unsigned long)t;
    }
    struct Item {
        GkPolyEdge* edge;
        long next;
        double x, y;
    };
    unsigned long m_side = 1;
    double m_min[2] = {0.0, 0.0};
    double m_scale[2] = {0.0, 0.0};
    std::vector<long> m_heads;
    std::vector<Item> m_items;
    long m_anywhere = -1;
};

struct my_DepthGuard {
    explicit my_DepthGuard(unsigned long& depth) : m_depth(depth) { ++m_depth; }
    ~my_DepthGuard() { --m_depth; }
    unsigned long& m_depth;
};

// The score and closing-diagonal slots of one call, held in a caller-side
// buffer until they outgrow it.
struct my_SlotList {
    struct Slot {
        uint32_t score;
        // The ear search of a scored corner is still to be made: 1 as the
        // face stands when it is made, 2 as it stood when the corner was
        // scored, after cut number since (owed, see TriangulateFace).
        unsigned char pending;
        // The corner's edge has left the face (into an ear).
        unsigned char gone;
        // The corner is wide and its convexity on the surface is still to
        // be measured.
        unsigned char wide;
        // The pieces the corner's closing diagonal asks of the surface cache
        // are still to be added to its score (see TriangulateFace).
        unsigned char check;
        double diagonal;
        // For the queue of corners (see TriangulateFace): the edge, its
        // place in the face's edge list (ascending along the list) and a
        // count of the changes of its score, which outdates older entries.
        GkPolyEdge* edge;
        uint64_t place;
        uint32_t version;
        uint32_t since;
        // One more than the place of the slot's entry in the queue of
        // corners, 0 while it has none.
        uint32_t queued;
    };
    Slot buffer[512];
    Slot* data = buffer;
    unsigned long size = 0;
    unsigned long capacity = 512;
    std::vector<Slot> heap;
    Slot& operator[](unsigned long index) { return data[index]; }
    void Add()
    {
        if (size == capacity) {
            std::vector<Slot> grown(2 * capacity);
            std::copy(data, data + size, grown.begin());
            heap.swap(grown);
            data = heap.data();
            capacity *= 2;
        }
        data[size++] = Slot{0, 0, 0, 0, 0, 0.0, nullptr, 0, 0, 0, 0};
    }
};

// The ear searches a face owes (see TriangulateFace): the vertices its cuts
// took out of it, in the order of the cuts, and the owed searches in the
// order they were owed.
struct my_OwedSearches {
    struct Owed {
        unsigned long slot;
        uint32_t version;
        uint32_t since;
    };
    std::vector<GkVector3d> lost;
    std::vector<Owed> order;
    unsigned long head = 0;
    // Set while the heap scores its corners.
    int scoring = 0;
};

// Whether the ear search of the corner of s (between p and n) may be owed on
// a face that lies in the plane z = 0, finite throughout, and whose
// tolerance squared is at least 1e-20 (see TriangulateFace).
bool my_owable(const GkPolyEdge* s, const GkPolyEdge* n, const GkPolyEdge* p)
{
    const GkVector3d a = s->GetStartPoint(), b = n->GetStartPoint(), c = p->GetStartPoint();
    const double abx = b.x - a.x, aby = b.y - a.y, acx = c.x - a.x, acy = c.y - a.y;
    const double bcx = c.x - b.x, bcy = c.y - b.y;
    if (!(abx * abx + aby * aby >= 1e-20) || !(acx * acx + acy * acy >= 1e-20) || !(bcx * bcx + bcy * bcy >= 1e-20))
        return false;
    const double z = abx * acy - aby * acx;
    return z > 0.0 && z * z >= 1e-24 && z * z < HUGE_VAL;
}

// Owes the search of the corner of s in its slot when it may be owed.
__attribute__((noinline)) bool my_owe(my_OwedSearches& owing, my_SlotList::Slot& at, unsigned long slot,
                                      const GkPolyEdge* s, const GkPolyEdge* n, const GkPolyEdge* p)
{
    if (!my_owable(s, n, p))
        return false;
    at.pending = 2;
    at.since = (uint32_t)owing.lost.size();
    owing.order.push_back(my_OwedSearches::Owed{slot, at.version, at.since});
    return true;
}

// A scored corner waiting to be cut, as the ear cutter orders them: the
// lower score, then the shorter closing diagonal, then the earlier place in
// the face's edge list.
struct my_Corner {
    uint32_t score;
    // Beside the score, so that an entry takes four words rather than five.
    uint32_t version;
    double diagonal;
    uint64_t place;
    unsigned long slot;
};

// Whether corner a goes after corner b: the order of a heap whose top is
// the corner to cut (diagonals are numbers here). A type of its own, so
// that the heap's steps compare in place rather than through a pointer.
struct my_CutLater {
    bool operator()(const my_Corner& a, const my_Corner& b) const
    {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.diagonal != b.diagonal)
            return a.diagonal > b.diagonal;
        return a.place > b.place;
    }
};

// The corners waiting to be cut, in a heap whose top is the corner to cut,
// with at most one entry a slot: the slot keeps the place of its entry.
// A corner scored afresh takes its slot's entry over, and a new entry the
// place of an outdated one atop the heap: the choice passes outdated entries
// over, so the entries that come up for it, and their order, are those of a
// heap taking every scoring as an entry of its own, and it does not walk
// down past each outdated entry in turn.
class my_CornerQueue {
public:
    explicit my_CornerQueue(my_SlotList& slots) : m_slots(slots) {}
    bool empty() const { return m_heap.empty(); }
    const my_Corner& front() const { return m_heap.front(); }
    void reserve(size_t count) { m_heap.reserve(count); }
    void clear()
    {
        for (const my_Corner& entry : m_heap)
            m_slots[entry.slot].queued = 0;
        m_heap.clear();
    }
    // Whether an entry stands for its slot as the slot stands now.
    bool Current(const my_Corner& entry) const
    {
        const my_SlotList::Slot& at = m_slots[entry.slot];
        return !at.gone && at.version == entry.version;
    }
    // The entry of a corner just scored. False, with nothing changed, where
    // the slot's entry still stands for it (a heap of every scoring would
    // then hold two alike).
    bool Put(const my_Corner& entry)
    {
        const uint32_t at = m_slots[entry.slot].queued;
        if (at) {
            const size_t place = at - 1;
            if (Current(m_heap[place]))
                return false;
            const bool sooner = m_later(m_heap[place], entry);
            m_heap[place] = entry;
            if (sooner)
                Up(place);
            else
                Down(place);
            return true;
        }
        if (!m_heap.empty() && !Current(m_heap[0])) {
            m_slots[m_heap[0].slot].queued = 0;
            m_heap[0] = entry;
            Down(0);
            return true;
        }
        m_heap.push_back(entry);
        Up(m_heap.size() - 1);
        return true;
    }
    // The top leaves: the hole it leaves goes down the sooner children to
    // the bottom, and the last entry up from there into it.
    void PopTop()
    {
        m_slots[m_heap[0].slot].queued = 0;
        const my_Corner last = m_heap.back();
        m_heap.pop_back();
        const size_t count = m_heap.size();
        if (count == 0)
            return;
        size_t hole = 0;
        for (;;) {
            size_t child = 2 * hole + 1;
            if (child >= count)
                break;
            if (child + 1 < count && m_later(m_heap[child], m_heap[child + 1]))
                ++child;
            Set(hole, m_heap[child]);
            hole = child;
        }
        m_heap[hole] = last;
        Up(hole);
    }
    // The slot's entry, if it has one, leaves: the slot has left the face
    // (the choice would only pass the entry over).
    void Remove(unsigned long slot)
    {
        const uint32_t at = m_slots[slot].queued;
        if (!at)
            return;
        m_slots[slot].queued = 0;
        const size_t place = at - 1;
        const my_Corner last = m_heap.back();
        m_heap.pop_back();
        if (place == m_heap.size())
            return;
        const bool sooner = m_later(m_heap[place], last);
        m_heap[place] = last;
        if (sooner)
            Up(place);
        else
            Down(place);
    }
    // The top takes a higher score: it sinks to where the order puts it.
    void RaiseTop(uint32_t score)
    {
        m_heap[0].score = score;
        Down(0);
    }

private:
    void Set(size_t place, const my_Corner& entry)
    {
        m_heap[place] = entry;
        m_slots[entry.slot].queued = (uint32_t)(place + 1);
    }
    void Up(size_t place)
    {
        const my_Corner moving = m_heap[place];
        while (place > 0) {
            const size_t parent = (place - 1) / 2;
            if (!m_later(m_heap[parent], moving))
                break;
            Set(place, m_heap[parent]);
            place = parent;
        }
        Set(place, moving);
    }
    void Down(size_t place)
    {
        const size_t count = m_heap.size();
        const my_Corner moving = m_heap[place];
        for (;;) {
            size_t child = 2 * place + 1;
            if (child >= count)
                break;
            if (child + 1 < count && m_later(m_heap[child], m_heap[child + 1]))
                ++child;
            if (!m_later(moving, m_heap[child]))
                break;
            Set(place, m_heap[child]);
            place = child;
        }
        Set(place, moving);
    }

    my_SlotList& m_slots;
    std::vector<my_Corner> m_heap;
    const my_CutLater m_later{};
};

uint32_t my_saturating_add(uint32_t a, unsigned long b)
{
    const unsigned long sum = (unsigned long)a + b;
    return sum < b || sum > 0xFFFFFFFFul ? 0xFFFFFFFFu : (uint32_t)sum;
}

// Two corners of a face's only loop at one vertex, neither next to the
// other: the loop touches itself there (a trim meeting the side it ends on).
// Of several touches the one that cuts off the fewest edges is taken, the
// first along the loop among equals: the sort by vertex only finds the
// repeats, and its address order must not decide which part goes first. A
// spike out and back touches itself at every vertex of its way; its tip
// parts off first, as a part of two edges that bounds nothing.
int my_find_pinch(const GkTA<GkPolyEdge*>& edges, GkPolyEdge*& first, GkPolyEdge*& second)
{
    first = second = nullptr;
    unsigned long bestA = 0, bestB = 0;
    const unsigned long n = edges.GetSize();
    std::vector<std::pair<GkPolyVertex*, unsigned long>> corners(n);
    for (unsigned long i = 0; i < n; ++i)
        corners[i] = {edges[i]->GetStartVertex(), i};
    std::sort(corners.begin(), corners.end());
    for (unsigned long i = 0; i + 1 < n; ++i) {
        if (corners[i].first != corners[i + 1].first)
            continue;
        const unsigned long a = corners[i].second, b = corners[i + 1].second;
        if (b - a <= 1 || b - a + 1 >= n)
            continue;
        if (first && (b - a > bestB - bestA || (b - a == bestB - bestA && a > bestA)))
            continue;
        // Both parts run counter-clockwise (or, two chords there and back,
        // bound nothing): a loop folded over itself is no touch.
        double inner = 0.0, outer = 0.0;
        for (unsigned long k = 0; k < n; ++k) {
            const GkVector3d p = edges[k]->GetStartPoint(), q = edges[k]->GetEndPoint();
            (k >= a && k < b ? inner : outer) += p.x * q.y - q.x * p.y;
        }
        const double scale = std::fabs(inner) + std::fabs(outer);
        if (inner < -1e-12 * scale || outer < -1e-12 * scale || !(inner + outer > 0.0))
            continue;
        bestA = a;
        bestB = b;
        first = edges[a];
        second = edges[b];
    }
    return first ? 1 : 0;
}

} // namespace

long my_add_edge_to_vertex_tree(GkPolyEdge* edge, GkTree* tree)
{
    if (!edge || !tree || !edge->GetStartVertex()) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkExtent3d box(edge->GetStartPoint());
    box.ExpandAbsolute(edge->GetStartVertex()->GetTolerance());
    long status = tree->AddToSpatialTree(box, edge, (GkNodeGeomType)0);
    if (status != 1000)
        GK_TESS_REPORT(status);
    return status;
}

long my_bridge_holes(GkTess& tess, GkPolyFace* face, GkTessSrfCache* cache, unsigned long maxPasses, int strict,
                     long (*file)(GkPolyEdge*, void*), void* where, GkPolyVertex*& bridged)
{
    bridged = nullptr;
    GkPolyBrep* brep = face->GetPolyBrep();
    GkTree* vertexTree = nullptr;
    GkTree* edgeTree = nullptr;
    struct Trees {
        GkTree*& a;
        GkTree*& b;
        ~Trees()
        {
            delete a;
            delete b;
        }
    } trees{vertexTree, edgeTree};
    // Most faces have one hole, whose bridge needs no edge tree: it is made
    // only for a search that needs it.
    GkPolyDeferredEdgeTree deferred;
    GkPolyLoop* loopBuffer[64];
    GkTA<GkPolyLoop*> loops(64, loopBuffer, 0);
    face->GetPolyLoops(loops);
    unsigned long passes = 0;
    while (loops.GetSize() > 1) {
        if (maxPasses && ++passes > maxPasses) {
            gkos_ErrorMessage(1024L, "GkTess", __LINE__, "Bad Loop Nesting on Polygon");
            return 1001;
        }
        GkPolyLoop* hole = loops[1];
        for (unsigned long i = 2; i < loops.GetSize(); ++i)
            if (loops[i]->GetSize() < hole->GetSize())
                hole = loops[i];
        GkPolyEdge* first = nullptr;
        GkPolyEdge* second = nullptr;
        // The vertex tree only marks that the trees are made: it goes unasked.
        long status =
            gkpoly_FindClosestPointToLoop(face, hole, nullptr, first, second, vertexTree, edgeTree, 0, &deferred);
        if (status == 1000 && (!first || !second))
            status = 1001;
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (first->GetStartVertex()->IsSingleVertexLoop())
            bridged = first->GetStartVertex();
        if (second->GetStartVertex()->IsSingleVertexLoop())
            bridged = second->GetStartVertex();
        GkPolyEdge* bridge = nullptr;
        GkPolyLoop* newLoop = nullptr;
        GkPolyFace* newFace = nullptr;
        status = brep ? brep->MakeEdgeInFace(face, first->GetStartVertex(), second->GetStartVertex(),
                                             face->GetTolerance(), bridge, newLoop, newFace)
                      : 1006;
        if (status == 1000 && !bridge)
            status = 1001;
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        // The search keeps the face's vertices filed from one hole to the
        // next: it learns of the bridge's new vertices as they are filed.
        if (newFace)
            gkpoly_BridgeVerticesDropped(deferred);
        if (cache) {
            unsigned long count = 0;
            status = tess.CheckAgainstSurfaceCache(cache, bridge->GetStartPoint(), bridge->GetEndPoint(), 1.1, 1, count);
            struct Filing {
                long (*file)(GkPolyEdge*, void*);
                void* where;
                GkPolyDeferredEdgeTree* deferred;
            } filing{file, where, &deferred};
            auto fileAndNote = [](GkPolyEdge* e, void* at) -> long {
                Filing& f = *static_cast<Filing*>(at);
                gkpoly_BridgeVertexAdded(*f.deferred, e->GetStartVertex());
                gkpoly_BridgeVertexAdded(*f.deferred, e->GetEndVertex());
                return f.file ? f.file(e, f.where) : 1000;
            };
            if (status == 1000 && count > 0)
                status = GkTess::HalveEdge(bridge, count, +fileAndNote, &filing);
            if (status != 1000 && strict) {
                GK_TESS_REPORT(status);
                return status;
            }
        }
        loops.ReSet();
        face->GetPolyLoops(loops);
    }
    return 1000;
}

long GkTess::HalveEdge(GkPolyEdge* edge, unsigned long pieces, long (*file)(GkPolyEdge*, void*), void* where)
{
    if (!edge) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const int lamina = edge->IsLamina();
    // The triangulators halve a diagonal into at most 32 pieces: the list
    // of pieces stays on the stack.
    GkPolyEdge* listBuffer[64];
    GkTA<GkPolyEdge*> list(64, listBuffer, 0);
    list.Add(edge);
    while (pieces >= list.GetSize()) {
        const unsigned long present = list.GetSize();
        for (unsigned long i = 0; i < present; ++i) {
            GkPolyEdge* e = list[i];
            GkPolyFace* face = e->GetPolyFace();
            GkPolyEdge* piece = nullptr;
            GkPolyVertex* vertex = nullptr;
            long status = face ? face->MakeVertexSplitPolyEdge(e, 0.5 * (e->GetStartPoint() + e->GetEndPoint()),
                                                                piece, vertex)
                               : 1006;
            if (status == 1000 && !piece)
                status = 1006;
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            if (file) {
                if ((status = file(piece, where)) != 1000)
                    return status;
                GkPolyEdge* twin = e->GetRadial();
                if (!lamina && twin && twin->GetStartVertex() == vertex && (status = file(twin, where)) != 1000)
                    return status;
            }
            // A refused growth would leave the loop counting the same pieces.
            if (list.Add(piece) + 1 != list.GetSize()) {
                GK_TESS_REPORT(1006);
                return 1006;
            }
        }
    }
    return 1000;
}

long GkTess::SubdivideManifoldEdge(GkPolyEdge* edge, unsigned long pieces, GkTree* tree)
{
    auto file = [](GkPolyEdge* e, void* where) { return my_add_edge_to_vertex_tree(e, static_cast<GkTree*>(where)); };
    return HalveEdge(edge, pieces, tree ? +file : nullptr, tree);
}

long GkTess::TriangulateFace(GkPolyFace* face, GkTree* tree)
{
    if (m_lAlgorithm == 2)
        return TriangulateFaceFastest(face, nullptr);
    my_DepthGuard depth(m_lDepth);
    if (m_lDepth > kMaxDepth || !face) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    GkFace* original = face->GetOriginalFace();
    GkTessSrfCache* cache = original ? GetFaceCache(original) : nullptr;
    const GkVector3d normal(0, 0, 1);
    long status = 1000;

    // Most faces met here are small (re-triangulated sides of split
    // diagonals): their lists stay on the stack.
    GkPolyEdge* edgeBuffer[256];
    GkTA<GkPolyEdge*> edges(256, edgeBuffer, 0);
    // A face of one loop has no hole to bridge: the list its pinch test
    // makes is the one the cutting starts from, nothing having changed the
    // face in between.
    int oneLoop = 0;

    // A loop that touches itself at one point passes its vertex there
    // twice, and ears cut across the pinch fold over the part beyond it. The
    // loop parts there into two faces sharing the vertex, each cut on its own.
    if (!tree && face->GetOuterLoop()) {
        GkPolyLoop* loopsBuffer[2];
        GkTA<GkPolyLoop*> loops(2, loopsBuffer, 0);
        face->GetPolyLoops(loops);
        if (loops.GetSize() == 1) {
            face->GetPolyEdges(edges);
            oneLoop = 1;
        }
        GkPolyEdge* first = nullptr;
        GkPolyEdge* second = nullptr;
        if (edges.GetSize() > 5 && my_find_pinch(edges, first, second)) {
            GkPolyFace* part = nullptr;
            if ((status = face->SplitLoopAtPinch(first, second, part)) != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            GkPolyEdge* aroundBuffer[256];
            GkTA<GkPolyEdge*> around(256, aroundBuffer, 0);
            GkPolyFace* parts[2] = {face, part};
            for (GkPolyFace* f : parts) {
                around.ReSet();
                f->GetPolyEdges(around);
                if (around.GetSize() < 3)
                    f->SetOriginalFace(nullptr);
                else if (around.GetSize() > 3 && (status = TriangulateFace(f, nullptr)) != 1000)
                    return status;
            }
            return 1000;
        }
    }

    GkPolyVertex* bridged = nullptr;
    if (!oneLoop) {
        auto file = [](GkPolyEdge* e, void* where) {
            return my_add_edge_to_vertex_tree(e, static_cast<GkTree*>(where));
        };
        status = my_bridge_holes(*this, face, cache, 0, 1, tree ? +file : nullptr, tree, bridged);
        if (status != 1000)
            return status;
        face->GetPolyEdges(edges);
    }
    if (edges.GetSize() <= 3)
        return 1000;
    // The corners the quadrilateral test measures are scored from the same
    // measures below: nothing moves in between.
    struct Measured {
        GkPolyEdge* edge;
        int convex;
        double angle, diagonal;
    };
    Measured measured[4];
    unsigned long measuredCount = 0;
    if (edges.GetSize() == 4) {
        int convex = 1;
        for (int i = 0; i < 4 && convex; ++i) {
            Measured& m = measured[measuredCount++];
            m.edge = edges[i];
            m.angle = 0.0;
            m.diagonal = 0.0;
            convex = m.convex = gkpoly_ReadCornerAboutZ(edges[i], m.angle, m.diagonal);
        }
        if (convex) {
            const double d02 = edges[0]->GetStartPoint().DistanceBetween(edges[2]->GetStartPoint());
            const double d13 = edges[1]->GetStartPoint().DistanceBetween(edges[3]->GetStartPoint());
            const int from = d13 > d02 ? 0 : 1;
            GkPolyEdge* newEdge = nullptr;
            GkPolyLoop* newLoop = nullptr;
            GkPolyFace* newFace = nullptr;
            status = face->MakeManifoldEdge(edges[from], edges[from + 2], 1, newEdge, newLoop, newFace);
            if (status != 1000)
                GK_TESS_REPORT(status);
            return status;
        }
    }

    // The list is read at every corner of every step: its elements are
    // read in place, every index being below its size.
    struct {
        const GkTA<GkPolyEdge*>& list;
        GkPolyEdge* operator[](unsigned long i) const { return list.GetDataArray()[i]; }
    } const edgeAt{edges};
    // General method.
    // A tree of our own serves only the inside-vertex searches of this
    // call. A face of few edges (most are sides of halved diagonals) is
    // searched through its own edge list instead: the search then finds the
    // same vertices, as the tree holds every vertex of the face, and the
    // list costs less to walk than the tree does to build and ask.
    GkTree* const callerTree = tree;
    // The edges a tree of our own would file go on a grid instead: the
    // searches find the same vertices, and the grid is built and asked for
    // a fraction of the tree's cost.
    std::unique_ptr<my_EdgeGrid> grid;
    if (!tree) {
        face->NewMark2();
        if (edges.GetSize() > kListSearchEdges) {
            // Only the grid needs the face's box.
            GkExtent3d box;
            status = face->CalculateBoundingBox(box);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            grid.reset(new my_EdgeGrid(box, edges.GetSize()));
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                if ((status = grid->File(edgeAt[i])) != 1000)
                    return status;
        }
    }
    GkPolyEdge* nearbyBuffer[64];
    GkTA<GkPolyEdge*> nearby(64, nearbyBuffer, 0);
    nearby.SetContext(m_pContext);
    // The slots start on the stack: most faces cut here are small, and
    // only those that outgrow the buffer go to the heap.
    my_SlotList slots;
    auto newSlot = [&](GkPolyEdge* edge) {
        edge->SetLongValue((long)slots.size);
        slots.Add();
        slots[slots.size - 1].edge = edge;
    };
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        newSlot(edgeAt[i]);
    struct Split {
        GkPolyEdge* edge;
        unsigned long pieces;
    };
    Split splitBuffer[64];
    GkTA<Split> splits(64, splitBuffer, 0);
    GkPolyEdge* insideBuffer[64];
    GkTA<GkPolyEdge*> inside(64, insideBuffer, 0);

    // While the heap chooses, the ear search of a corner scored there is
    // owed until the corner comes up to be cut (most are scored again
    // before that, when a cut beside them changes them): lost lists the
    // vertices the cuts took out of the face, in the order of the cuts. A
    // search is owed only where no candidate could make it fail, so that
    // which vertex it meets first, which the cuts may change, cannot matter:
    // an ear of finite corners across +z with sides of some length, on a
    // face whose tolerance keeps every candidate it measures away from them
    // (the measures then never refuse). A corner scored 0 is scored again at
    // every step, so its search is never owed. The face must lie in the
    // plane z = 0 (as the face polygons in parameter space do), finite
    // throughout: an ear's normal is then (0, 0, 1) exactly when its
    // product's last coordinate is positive (the others are zeros, and the
    // root of a positive number's square is that number). The list is made
    // only for a face that can owe its searches.
    std::unique_ptr<my_OwedSearches> owing;
    if (grid) {
        const double tol = face->GetTolerance();
        int flat = std::isfinite(tol) && tol * tol >= 1e-20;
        for (unsigned long i = 0; flat && i < edges.GetSize(); ++i) {
            const GkVector3d q = edgeAt[i]->GetStartPoint();
            flat = q.z == 0.0 && std::isfinite(q.x) && std::isfinite(q.y);
        }
        if (flat) {
            owing.reset(new my_OwedSearches);
            // Every cut takes one vertex out of the face: the lists are
            // given room for a cut of each edge at once instead of growing
            // by doubling.
            owing->lost.reserve(edges.GetSize());
            owing->order.reserve(edges.GetSize());
        }
    }

    // The face's edges in the order GetPolyEdges lists them, kept from step
    // to step while the face has one loop: a cut replaces the ear's two
    // sides by the new edge where the first of them stood, and the loop's
    // head, were it one of the two, moves on to the edge after them. Walking
    // the whole loop again at every step made the cutting quadratic in the
    // loop's length. Should the kept list not end up at the loop's head or
    // length, the loop is walked again. The list made above stands for the
    // first step: nothing has been cut yet.
    // A wide corner is measured on the surface only when it could be
    // chosen (or a search of it fails): most wide corners are scored again
    // before that, and the measure reads nothing a cut elsewhere changes
    // (the corner's own ends and the one before it, whose cut scores it
    // afresh). Like the ear search, it can only refuse the corner.
    auto resolveWide = [&](unsigned long slot) {
        if (!slots[slot].wide)
            return;
        slots[slot].wide = 0;
        double angle3d = 0.0;
        if (!Is3DConvexCorner(slots[slot].edge, angle3d)) {
            slots[slot].score = kRefused;
            slots[slot].pending = 0;
        }
    };
    // The search for vertices in the ear of a corner whose search is due;
    // the list is the face's edges as this step lists them.
    auto searchEar = [&](GkPolyEdge* s, const GkTA<GkPolyEdge*>& list) -> long {
        const unsigned long slot = (unsigned long)s->GetLongValue();
        if (!slots[slot].pending)
            return 1000;
        slots[slot].pending = 0;
        GkPolyEdge* p = s->GetCWPolyEdge();
        GkPolyEdge* n = s->GetCCWPolyEdge();
        GkPolyEdge* best = nullptr;
        long found = 1000;
        // Without a tree the search reads the face's edges: this step's
        // list is theirs, nothing having been cut since. Only whether the
        // ear holds a vertex counts here, so those searches stop at the
        // first they find.
        if (tree) {
            found = face->FindInsideVertices(s, n, p, tree, inside, best);
        } else if (grid) {
            // The box the search itself draws about the ear.
            const GkVector3d a = s->GetStartPoint(), b = n->GetStartPoint(), c = p->GetStartPoint();
            GkExtent3d around;
            around.AddPoint3d(a);
            around.AddPoint3d(b);
            around.AddPoint3d(c);
            around.ExpandAbsolute(10.0 * face->GetTolerance());
            // The candidates are screened as the grid hands them on, as
            // the search would screen them first: most ears hold no other
            // vertex, and their search is then spared, and a search that
            // is made starts at the first candidate the screen left.
            const GkPolyEarScreen screen(face, s, n, p, a, b, c);
            if (screen.Screens()) {
                // The search goes on from the first candidate the screen
                // left, over the rest as the grid hands them on, and stops
                // where it finds a vertex, as it would over their list: the
                // rest of the ear's box is not walked then.
                my_EdgeGrid::Walk walk(*grid, face, around);
                struct Source {
                    my_EdgeGrid::Walk& walk;
                    GkPolyEdge* first;
                } source{walk, nullptr};
                while ((source.first = walk.Next()) && screen.SurelyPassed(source.first)) {
                }
                inside.ReSet();
                if (source.first) {
                    auto next = [](void* at) -> GkPolyEdge* {
                        Source& from = *static_cast<Source*>(at);
                        GkPolyEdge* const edge = from.first;
                        from.first = nullptr;
                        return edge ? edge : from.walk.Next();
                    };
                    int taken = 0;
                    found = gkpoly_FindInsideVerticesStreamed(face, s, n, p, +next, &source, taken);
                    if (found == 1000 && taken)
                        inside.Add(s);
                }
            } else {
                grid->Collect(face, around, nearby, nullptr);
                if (screen.NoneInside())
                    inside.ReSet();
                else
                    found = gkpoly_FindInsideVerticesAmong(face, s, n, p, nearby, 0, inside, best, 1);
            }
        } else {
            found = gkpoly_FindInsideVerticesAmong(face, s, n, p, list, 1, inside, best, 1);
        }
        if (found != 1000) {
            // A corner the surface refuses was never searched.
            resolveWide(slot);
            if (slots[slot].score >= kRefused)
                return 1000;
            GK_TESS_REPORT(found);
            return found;
        }
        if (inside.GetSize() > 0)
            slots[slot].score = kRefused;
        return 1000;
    };
    // The pieces a corner's closing diagonal asks of the surface cache are
    // added to its score only when the corner could be chosen: most corners
    // are scored again before that, when a cut beside them changes them. The
    // score without them is never above the whole one, so that a choice that
    // meets a corner still to be counted counts it and chooses again, and
    // chooses as it would among the whole scores: the lowest score, then the
    // shortest diagonal, then the earliest place is a total order wherever
    // no diagonal is not a number. The count reads the corner's ends alone,
    // which stay as they were at the scoring until a cut beside the corner
    // scores it afresh, and the cache, which the cutting leaves as it is. A
    // refused corner stays refused whatever it counts.
    auto resolveCheck = [&](unsigned long slot) -> long {
        my_SlotList::Slot& at = slots[slot];
        if (!at.check)
            return 1000;
        at.check = 0;
        if (at.score >= kRefused)
            return 1000;
        GkPolyEdge* const s = at.edge;
        unsigned long count = 0;
        long status = CheckAgainstSurfaceCache(cache, s->GetCCWPolyEdge()->GetStartPoint(),
                                               s->GetCWPolyEdge()->GetStartPoint(), 1.1, 1, count);
        if (status != 1000) {
            // A corner the surface refuses was never measured.
            resolveWide(slot);
            if (at.score >= kRefused)
                return 1000;
            GK_TESS_REPORT(status);
            return status;
        }
        at.score = my_saturating_add(at.score, 1000ul * count);
        return 1000;
    };
    // Scores the corner of s (at place i of this step's list) afresh: its
    // angle, the pieces its closing diagonal needs and, unless the search
    // waits, whether its ear holds a vertex. 1000, or the status to return.
    auto scoreCorner = [&](GkPolyEdge* s, unsigned long i, int first, int defer) -> long {
        const unsigned long slot = (unsigned long)s->GetLongValue();
        ++slots[slot].version;
        slots[slot].wide = 0;
        slots[slot].check = 0;
        GkPolyEdge* p = s->GetCWPolyEdge();
        GkPolyEdge* n = s->GetCCWPolyEdge();
        double angle = 0.0, diagonal = 0.0;
        uint32_t score = 0;
        int convex = -1, wide = 0;
        if (first && i < measuredCount && measured[i].edge == s) {
            convex = measured[i].convex;
            angle = measured[i].angle;
            diagonal = measured[i].diagonal;
        }
        // A refused corner's angle goes unread but for a leg too short to
        // measure: a clockwise turn is refused unmeasured.
        if (convex < 0)
            convex = gkpoly_ReadCornerAboutZ(s, angle, diagonal);
        if (!convex) {
            score = kRefused;
            if (angle > kZeroLengthAngle) {
                gkos_ErrorMessage(1024L, "GkTess", __LINE__, "Possible Zero Length PolyEdge");
                return 1001;
            }
        } else if (angle > kWideCorner) {
            wide = 1;
        }
        if (bridged && s->GetStartVertex() == bridged)
            angle += 360.0;
        score = my_saturating_add(score, (unsigned long)angle);
        // A refused corner stays refused whatever its diagonal measures or
        // its ear holds: neither search can change which corner is cut, so
        // neither is made.
        if (score >= kRefused) {
            slots[slot].score = score;
            slots[slot].diagonal = diagonal;
            slots[slot].pending = 0;
            return 1000;
        }
        // The pieces are counted only once the corner could be chosen (see
        // resolveCheck), but for a score of 0, which marks a corner to be
        // scored again and must be the whole score.
        int check = 0;
        if (cache && score != 0) {
            check = 1;
        } else if (cache) {
            unsigned long count = 0;
            long status = CheckAgainstSurfaceCache(cache, n->GetStartPoint(), p->GetStartPoint(), 1.1, 1, count);
            if (status != 1000) {
                // A corner the surface refuses was never measured.
                double angle3d = 0.0;
                if (wide && !Is3DConvexCorner(s, angle3d)) {
                    slots[slot].score = kRefused;
                    slots[slot].diagonal = diagonal;
                    slots[slot].pending = 0;
                    return 1000;
                }
                GK_TESS_REPORT(status);
                return status;
            }
            score = my_saturating_add(score, 1000ul * count);
        }
        // The search for a vertex in the ear waits until the corner could
        // be chosen (see below).
        slots[slot].score = score;
        slots[slot].diagonal = diagonal;
        slots[slot].pending = 1;
        slots[slot].wide = (unsigned char)wide;
        slots[slot].check = (unsigned char)check;
        if (defer)
            return 1000;
        if (owing && owing->scoring && score != 0 && my_owe(*owing, slots[slot], slot, s, n, p))
            return 1000;
        return searchEar(s, edges);
    };
    // An owed search is made as the face stands, and the points the face
    // lost since the corner was scored are measured as that search would
    // have measured them then: a cut only takes a vertex out of the face
    // (the start of the cut corner's edge) and puts no new one in, the new
    // edge starting where the ear's other side did, so the face then held
    // the vertices it holds now and those it lost since. The answer is the
    // one the search made at the scoring would have given.
    auto payOwed = [&](unsigned long slot) -> long {
        if (slots[slot].pending != 2)
            return 1000;
        // A corner beside a cut is unscored (0) until scored again: its
        // search was made, as far as the choice knows.
        if (slots[slot].score == 0) {
            slots[slot].pending = 0;
            return 1000;
        }
        slots[slot].pending = 1;
        GkPolyEdge* s = slots[slot].edge;
        long status = searchEar(s, edges);
        const std::vector<GkVector3d>& lost = owing->lost;
        if (status != 1000 || slots[slot].score >= kRefused || slots[slot].since == lost.size())
            return status;
        const GkVector3d a = s->GetStartPoint(), b = s->GetCCWPolyEdge()->GetStartPoint(),
                         c = s->GetCWPolyEdge()->GetStartPoint();
        GkExtent3d around;
        around.AddPoint3d(a);
        around.AddPoint3d(b);
        around.AddPoint3d(c);
        around.ExpandAbsolute(10.0 * face->GetTolerance());
        for (unsigned long k = slots[slot].since; k < lost.size(); ++k) {
            GkExtent3d at;
            at.AddPoint3d(lost[k]);
            if (around.AreDisjoint(at))
                continue;
            int takes = 0;
            if ((status = gkpoly_EarTakesPoint(face, a, b, c, lost[k], takes)) != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            if (takes) {
                slots[slot].score = kRefused;
                break;
            }
        }
        return 1000;
    };
    // On a face of many edges the corners wait in a heap in the order of
    // the choice, so that a cut scores and files only the corners it
    // changed: the cut's and the next one's (and those that scored 0, which
    // count as unscored and are scored again at every step, as before).
    // The choice is the one a walk over every corner makes: the lowest
    // score, then the shortest diagonal, then the earliest place. A
    // diagonal that is not a number leaves no such order: the walk then
    // chooses for the rest of the call.
    my_CornerQueue queue(slots);
    std::vector<unsigned long> zeros, rescore;
    int queued = edges.GetSize() > kListSearchEdges;
    // The first pass scores every corner and queues it: the lists are
    // given room for that pass at once instead of growing by doubling.
    if (queued) {
        queue.reserve(2 * edges.GetSize());
        rescore.reserve(edges.GetSize());
    }
    uint64_t nextPlace = 0;
    auto enqueue = [&](unsigned long slot) {
        const my_Corner c{slots[slot].score, slots[slot].version, slots[slot].diagonal, slots[slot].place, slot};
        if (std::isnan(c.diagonal)) {
            queued = 0;
            return;
        }
        // A second entry alike is never made: the walk decides then.
        if (!queue.Put(c))
            queued = 0;
    };
    // The cut's slot and the next edge's, whose corners the cut changed.
    unsigned long cutSlot = 0, nextSlot = 0;
    int listed = 1;
    // While the heap chooses, a cut leaves the ear's second side in the
    // list as a hole rather than moving every later edge down a place: the
    // edges still in the face are linked in list order (each holding the
    // place of its neighbours), from the head on. The holes keep their
    // places, which rise along the list with the rest, so the halving
    // lookup still finds a corner. The list closes up before any pass over
    // it by index.
    std::vector<unsigned long> prevAt, nextAt;
    int linked = 0;
    unsigned long holes = 0, headAt = 0;
    auto closeUp = [&]() {
        const unsigned long live = edges.GetSize() - holes;
        GkPolyEdge** items = edges.GetDataArray();
        unsigned long k = headAt;
        for (unsigned long i = 0; i < live; ++i, k = nextAt[k])
            prevAt[i] = k;
        for (unsigned long i = 0; i < live; ++i)
            items[i] = items[prevAt[i]];
        edges.SetSize(live);
        holes = 0;
        headAt = 0;
        linked = 0;
    };
    for (int first = 1;; first = 0) {
        GkPolyLoop* single = face->GetSize() == 1 ? face->GetOuterLoop() : nullptr;
        int walked = 0;
        if (!listed || !single || edges.GetSize() - holes != single->GetSize() || edges.GetSize() == holes ||
            edgeAt[headAt] != single->GetList()) {
            edges.ReSet();
            face->GetPolyEdges(edges);
            walked = 1;
        }
        const int kept = listed && !walked && !first;
        listed = 0;
        if (walked || first) {
            holes = 0;
            headAt = 0;
            linked = queued && edges.GetSize() > kListSearchEdges;
            if (linked) {
                const unsigned long count = edges.GetSize();
                prevAt.resize(count);
                nextAt.resize(count);
                for (unsigned long i = 0; i < count; ++i) {
                    prevAt[i] = (i + count - 1) % count;
                    nextAt[i] = (i + 1) % count;
                }
            }
        }
        if (edges.GetSize() - holes <= 3)
            break;
        // Only a small face waits with its ear searches: on a large one the
        // passes the waiting takes cost more than the searches it saves.
        const int defer = edges.GetSize() - holes <= kListSearchEdges;
        long chosen = -1;
        if (queued && !defer) {
            rescore.clear();
            if (owing)
                owing->scoring = 1;
            if (!kept) {
                // Every corner takes its place along the list afresh.
                queue.clear();
                zeros.clear();
                for (unsigned long i = 0; i < edges.GetSize(); ++i)
                    slots[(unsigned long)edgeAt[i]->GetLongValue()].place = i;
                nextPlace = edges.GetSize();
                for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                    const unsigned long slot = (unsigned long)edgeAt[i]->GetLongValue();
                    if (slots[slot].score == 0 && (status = scoreCorner(edgeAt[i], i, first, 0)) != 1000)
                        return status;
                    rescore.push_back(slot);
                }
            } else {
                rescore.push_back(cutSlot);
                rescore.push_back(nextSlot);
                for (unsigned long slot : zeros)
                    if (!slots[slot].gone && slot != cutSlot && slot != nextSlot)
                        rescore.push_back(slot);
                zeros.clear();
                for (unsigned long slot : rescore)
                    if (slots[slot].score == 0 && (status = scoreCorner(slots[slot].edge, ~0ul, 0, 0)) != 1000)
                        return status;
            }
            if (owing)
                owing->scoring = 0;
            for (unsigned long slot : rescore) {
                if (slots[slot].score >= kRefused)
                    continue;
                if (slots[slot].score == 0)
                    zeros.push_back(slot);
                enqueue(slot);
            }
            // The searches owed longest are made now.
            while (owing && owing->head < owing->order.size() &&
                   owing->order[owing->head].since + kOwedCuts <= owing->lost.size()) {
                const my_OwedSearches::Owed due = owing->order[owing->head++];
                if (slots[due.slot].version == due.version && !slots[due.slot].gone &&
                    (status = payOwed(due.slot)) != 1000)
                    return status;
            }
            while (queued && !queue.empty()) {
                const my_Corner& top = queue.front();
                const my_SlotList::Slot& at = slots[top.slot];
                if (queue.Current(top)) {
                    // A corner whose count raises its score waits again
                    // under the whole score.
                    if (at.check) {
                        const unsigned long slot = top.slot;
                        const uint32_t partial = at.score;
                        if ((status = resolveCheck(slot)) != 1000)
                            return status;
                        if (slots[slot].score != partial) {
                            queue.RaiseTop(slots[slot].score);
                            continue;
                        }
                    }
                    if ((status = payOwed(top.slot)) != 1000)
                        return status;
                    resolveWide(top.slot);
                    if (at.score < kRefused)
                        break;
                }
                queue.PopTop();
            }
            if (queued && !queue.empty()) {
                GkPolyEdge* const s = slots[queue.front().slot].edge;
                // The places rise along the list (a cut takes the place of
                // the side it replaces, or a new last one): the corner is
                // looked up by halving; the list is walked only when the
                // edge found there is not the corner's. A place is the
                // corner's index in the list while the list keeps its holes,
                // as it does under the heap: the edge is looked for there
                // first (it is in the list once).
                const uint64_t wanted = slots[queue.front().slot].place;
                if (wanted < edges.GetSize() && edgeAt[(unsigned long)wanted] == s)
                    chosen = (long)wanted;
                unsigned long below = 0, above = chosen < 0 ? edges.GetSize() : 0;
                while (below < above) {
                    const unsigned long middle = below + (above - below) / 2;
                    if (slots[(unsigned long)edgeAt[middle]->GetLongValue()].place < wanted)
                        below = middle + 1;
                    else
                        above = middle;
                }
                if (chosen < 0 && below < edges.GetSize() && edgeAt[below] == s)
                    chosen = (long)below;
                for (unsigned long i = 0; chosen < 0 && i < edges.GetSize(); ++i)
                    if (edgeAt[i] == s) {
                        chosen = (long)i;
                        break;
                    }
                // Not in this step's list: the walk decides.
                if (chosen < 0)
                    queued = 0;
            }
        }
        // Whether a corner goes before the one chosen so far: the lower
        // score, then the shorter diagonal, then the earlier place.
        auto goesFirst = [&](unsigned long slot) {
            if (chosen < 0)
                return true;
            const unsigned long best = (unsigned long)edgeAt[(unsigned long)chosen]->GetLongValue();
            return slots[slot].score < slots[best].score ||
                   (slots[slot].score == slots[best].score && slots[slot].diagonal < slots[best].diagonal);
        };
        if (linked && !(queued && !defer))
            closeUp();
        // Past the heap no search waits for the corner's turn: every one
        // owed is made before the choice reads the scores.
        if (!(queued && !defer) && owing && owing->head < owing->order.size()) {
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                if ((status = payOwed((unsigned long)edgeAt[i]->GetLongValue())) != 1000)
                    return status;
            owing->order.clear();
            owing->head = 0;
        }
        // A corner's ear search can only refuse it. The corners are taken
        // in the order of the choice, each searched as it comes up, until
        // one holds no vertex: that is the corner the choice over all of
        // them, searched first, would make, since the order is total. A
        // diagonal that is not a number leaves no total order: then every
        // corner is searched first.
        // A small face's first choice is made as its corners are scored:
        // scoring a corner changes none but its own slot.
        int ordered = 1;
        for (unsigned long i = 0; !(queued && !defer) && i < edges.GetSize(); ++i) {
            GkPolyEdge* s = edgeAt[i];
            const unsigned long slot = (unsigned long)s->GetLongValue();
            if (slots[slot].score == 0 && (status = scoreCorner(s, i, first, defer)) != 1000)
                return status;
            if (!defer && (status = resolveCheck(slot)) != 1000)
                return status;
            if (!defer)
                resolveWide(slot);
            if (slots[slot].score >= kRefused)
                continue;
            if (defer && std::isnan(slots[slot].diagonal))
                ordered = 0;
            if (goesFirst(slot))
                chosen = (long)i;
        }
        // Nor does it leave an order for scores still to be counted.
        if (!ordered)
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                if ((status = resolveCheck((unsigned long)edgeAt[i]->GetLongValue())) != 1000 ||
                    (status = searchEar(edgeAt[i], edges)) != 1000)
                    return status;
        // Each step below changes the chosen corner's slot alone: a score it
        // leaves as it was leaves the choice too, and the corners are walked
        // again only after a score changed.
        int choiceStands = ordered;
        while (defer) {
            if (!choiceStands) {
                chosen = -1;
                for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                    const unsigned long slot = (unsigned long)edgeAt[i]->GetLongValue();
                    if (slots[slot].score >= kRefused)
                        continue;
                    if (goesFirst(slot))
                        chosen = (long)i;
                }
            }
            choiceStands = 0;
            if (chosen < 0)
                break;
            const unsigned long slot = (unsigned long)edgeAt[(unsigned long)chosen]->GetLongValue();
            if (slots[slot].check) {
                const uint32_t partial = slots[slot].score;
                if ((status = resolveCheck(slot)) != 1000)
                    return status;
                if (slots[slot].score != partial)
                    continue;
            }
            if (slots[slot].wide) {
                const uint32_t was = slots[slot].score;
                resolveWide(slot);
                if (slots[slot].score != was)
                    continue;
            }
            if (!slots[slot].pending)
                break;
            const uint32_t was = slots[slot].score;
            if ((status = searchEar(edgeAt[(unsigned long)chosen], edges)) != 1000)
                return status;
            // Searched, the corner is due nothing more.
            if (slots[slot].score == was)
                break;
        }
        // The corners left unsearched are searched before the cut, as the
        // face stands now, unless no later step reads their scores: the
        // corners beside the cut are scored afresh, and a face of three
        // edges is done.
        if (defer && chosen >= 0 && edges.GetSize() > 4) {
            GkPolyEdge* s = edgeAt[(unsigned long)chosen];
            GkPolyEdge* p = s->GetCWPolyEdge();
            GkPolyEdge* n = s->GetCCWPolyEdge();
            // Most are searched already: the search is called only for those
            // still due.
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                if (edgeAt[i] != p && edgeAt[i] != n && edgeAt[i] != s &&
                    slots[(unsigned long)edgeAt[i]->GetLongValue()].pending &&
                    (status = searchEar(edgeAt[i], edges)) != 1000)
                    return status;
        }
        if (chosen < 0) {
            // The face keeps what is cut so far and the call still succeeds,
            // unlike the fastest triangulator, which gives such a face up
            // with 1001: phase 2 outputs the partial cut rather than lose
            // the face.
            gkos_ErrorMessage(1024L, "GkTess", __LINE__, "Possible Bad Orientation in Trimming Curves");
            break;
        }
        GkPolyEdge* s = edgeAt[(unsigned long)chosen];
        GkPolyEdge* p = s->GetCWPolyEdge();
        GkPolyEdge* n = s->GetCCWPolyEdge();
        const uint32_t score = slots[(unsigned long)s->GetLongValue()].score;
        const unsigned long pieces = (score > 99999 ? score % 100000 : score) / 1000;
        s->Mark2();
        slots[(unsigned long)n->GetLongValue()].score = 0;
        slots[(unsigned long)p->GetLongValue()].score = 0;
        slots[(unsigned long)s->GetLongValue()].score = 0;
        // The ear takes p and s out of the face.
        slots[(unsigned long)p->GetLongValue()].gone = 1;
        slots[(unsigned long)s->GetLongValue()].gone = 1;
        queue.Remove((unsigned long)p->GetLongValue());
        const uint64_t placeOfP = slots[(unsigned long)p->GetLongValue()].place;
        nextSlot = (unsigned long)n->GetLongValue();
        GkPolyEdge* cut = nullptr;
        GkPolyLoop* newLoop = nullptr;
        GkPolyFace* ear = nullptr;
        status = face->MakeManifoldEdge(p, n, 1, cut, newLoop, ear);
        // Under this polygon model the split of a single loop of more than
        // three edges between a corner's neighbours cannot fail; should it,
        // the face is left as it stands rather than scored forever.
        if (status != 1000 || !cut || cut->GetPolyFace() != face) {
            GK_TESS_REPORT(status != 1000 ? status : 1001);
            return status != 1000 ? status : 1001;
        }
        if (owing)
            owing->lost.push_back(s->GetStartPoint());
        if (linked) {
            const unsigned long at = (unsigned long)chosen;
            const unsigned long before = prevAt[at], after = nextAt[at];
            if (edgeAt[before] == p && edgeAt[after] == n) {
                nextAt[before] = after;
                prevAt[after] = before;
                ++holes;
                if (at == headAt)
                    headAt = after;
                // p headed the loop: n heads it now, and the cut ends it.
                const int last = before == headAt;
                if (last) {
                    const unsigned long tail = prevAt[before];
                    nextAt[tail] = after;
                    prevAt[after] = tail;
                    ++holes;
                    headAt = after;
                    const unsigned long k = edges.GetSize();
                    edges.Add(cut);
                    if (edges.GetSize() != k + 1) {
                        GK_TESS_REPORT(1001);
                        return 1001;
                    }
                    prevAt.push_back(tail);
                    nextAt.push_back(headAt);
                    nextAt[tail] = k;
                    prevAt[headAt] = k;
                } else {
                    edges.SetAt(before, cut);
                }
                listed = 1;
                newSlot(cut);
                slots[slots.size - 1].place = last ? nextPlace++ : placeOfP;
            } else {
                newSlot(cut);
            }
        } else {
            const unsigned long count = edges.GetSize(), at = (unsigned long)chosen;
            const unsigned long before = (at + count - 1) % count;
            if (edgeAt[before] == p && edgeAt[(at + 1) % count] == n) {
                edges.SetAt(before, cut);
                edges.RemoveAt(at, 1);
                // p headed the loop: n heads it now, and the cut ends it.
                const int last = before == 0 && at == 1;
                if (last) {
                    edges.RemoveAt(0, 1);
                    edges.Add(cut);
                }
                listed = 1;
                newSlot(cut);
                slots[slots.size - 1].place = last ? nextPlace++ : placeOfP;
            } else {
                newSlot(cut);
            }
        }
        cutSlot = (unsigned long)cut->GetLongValue();
        // The twin lies in the ear, which no search of this call looks
        // into: only a caller's tree, which outlives the call, files it.
        if (GkPolyEdge* twin = cut->GetRadial()) {
            newSlot(twin);
            if (callerTree && (status = my_add_edge_to_vertex_tree(twin, tree)) != 1000)
                return status;
        }
        // The new edge stands in the face for the vertex that the ear took
        // away with p.
        if (tree && (status = my_add_edge_to_vertex_tree(cut, tree)) != 1000)
            return status;
        if (grid && (status = grid->File(cut)) != 1000)
            return status;
        if (pieces > 0 && m_lDepth <= kMaxSplitDepth) {
            const unsigned long recorded = splits.GetSize();
            splits.Add(Split{cut, std::min(pieces, kMaxPieces)});
            if (splits.GetSize() != recorded + 1) {
                GK_TESS_REPORT(1001);
                return 1001;
            }
        }
    }

    if (m_lDepth > kMaxSplitDepth)
        return 1000;
    for (unsigned long i = 0; i < splits.GetSize(); ++i) {
        const Split entry = splits[i];
        double ratio = 0.0, twinRatio = 1.0;
        status = entry.edge->ComputeAspectRatio(ratio, nullptr);
        GkPolyEdge* twin = entry.edge->GetRadial();
        if (status == 1000 && twin)
            status = twin->ComputeAspectRatio(twinRatio, nullptr);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        // No search asks our own tree after the cutting: the pieces are
        // filed only in a caller's tree.
        if (ratio > kMinAspectRatio && twinRatio > kMinAspectRatio &&
            (status = SubdivideManifoldEdge(entry.edge, entry.pieces, callerTree)) != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    for (unsigned long i = 0; i < splits.GetSize(); ++i) {
        const Split entry = splits[i];
        if (GkPolyFace* side = entry.edge->GetPolyFace())
            if ((status = TriangulateFace(side, nullptr)) != 1000)
                GK_TESS_REPORT(status);
        if (entry.edge->IsManifold())
            if (GkPolyFace* other = entry.edge->GetRadial()->GetPolyFace())
                if ((status = TriangulateFace(other, nullptr)) != 1000)
                    GK_TESS_REPORT(status);
    }
    return 1000;
}
