// Cutting a planar polygon face, holes included, into triangles by ears.
// The face stays one of the triangles; every other triangle is split off
// with a manifold edge pair, so the triangles remain connected; the edges
// the cutting makes are invisible.

#include "GkPoly.h"

#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkTree.h"
#include "gkos_error.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <cstdint>
#include <memory>
#include <algorithm>
#include <cmath>
#include <vector>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

const unsigned long kNotConvex = 99999999UL;
const unsigned long kInsidePenalty = 100000UL;

unsigned long my_saturating_add(unsigned long a, unsigned long b)
{
    return a > UINT32_MAX - b ? (unsigned long)UINT32_MAX : a + b;
}

// fmin and fmax as the library gives them (a NaN loses to a number), but
// inline: the tree's boxes take four of them per corner and level, and the
// library calls cost more than the comparisons.
inline double my_min(double a, double b)
{
    return a != a ? b : (b != b || a < b ? a : b);
}
inline double my_max(double a, double b)
{
    return a != a ? b : (b != b || a > b ? a : b);
}

// Fetch hints for what the cutting reads next. An edge spans up to three
// cache lines, its start corner in the last of them; a vertex's point lies
// past its first line (and may straddle two). Only reads are asked for.
inline void my_fetch_edge(const void* edge)
{
    if (!edge)
        return;
    const char* at = static_cast<const char*>(edge);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(at + sizeof(GkPolyEdge) - 1);
}
inline void my_fetch_point(const GkPolyVertex* vertex)
{
    if (!vertex)
        return;
    const char* at = reinterpret_cast<const char*>(&vertex->GetPoint());
    __builtin_prefetch(at);
    __builtin_prefetch(at + sizeof(GkVector3d) - 1);
}

// A vertex's place in a table of 2^bits open addresses: its address spread
// over the word by a multiplication, whose top bits depend on all of it
// (vertices laid out at a regular step then land spread over the table).
inline size_t my_hash_vertex(const GkPolyVertex* vertex, int bits)
{
    const uint64_t at = (uint64_t)reinterpret_cast<uintptr_t>(vertex);
    return (size_t)((at * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
}

void my_mark_invisible(GkPolyEdge* edge)
{
    if (!edge)
        return;
    edge->SetVisible(0);
    if (GkPolyEdge* radial = edge->GetRadial())
        radial->SetVisible(0);
}

// The face's corners in a two-dimensional tree, for the search of the
// corners inside an ear. The corners never change while a face is cut (new
// edges join corners already there), so the tree is built once; the edges
// of a corner are read from the corner when it is found. Nodes are pruned
// against the ear itself, not only its box: the ears of a long thin face
// have boxes that hold a good part of the face's corners.
class my_VertexTree {
public:
    my_VertexTree(const GkVector3d& normal, const GkTA<GkPolyEdge*>& edges)
    {
        GkVector3d a = std::fabs(normal.x) < 0.9 ? GkVector3d(1, 0, 0) : GkVector3d(0, 1, 0);
        m_u = a * normal;
        if (m_u.Unitize() != 1000)
            m_u = GkVector3d(1, 0, 0);
        m_v = normal * m_u;
        if (m_v.Unitize() != 1000)
            m_v = GkVector3d(0, 1, 0);
        // Each corner once, at its first edge, in the edges' order: the
        // corners already taken are kept in a table of open addresses, one
        // block for the face (a sort of the corners would cost a good part
        // of the set-up on a large face, and grows faster than the face).
        int bits = 4;
        while (((size_t)1 << bits) < 2 * (size_t)edges.GetSize())
            ++bits;
        const size_t slots = (size_t)1 << bits;
        std::vector<const GkPolyVertex*> taken(slots, nullptr);
        m_points.reserve(edges.GetSize());
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyVertex* v = edges[i]->GetStartVertex();
            if (!v)
                continue;
            size_t at = my_hash_vertex(v, bits);
            while (taken[at] && taken[at] != v)
                at = (at + 1) & (slots - 1);
            if (taken[at])
                continue;
            taken[at] = v;
            m_points.push_back({Project(v->GetPoint()), v});
        }
        bool tame = true;
        for (const Item& item : m_points)
            tame = tame && std::fabs(item.at.x) < 1e150 && std::fabs(item.at.y) < 1e150;
        m_leaf = tame ? 16 : 8;
        if (!m_points.empty())
            Build(0, m_points.size());
    }

    // The corners that may lie in the triangle grown by d, each handed to
    // visit; a visit that answers other than 1000 ends the search with it.
    template <class Visit>
    long Near(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c, double d, Visit visit)
    {
        if (m_nodes.empty())
            return 1000;
        Query q;
        q.p[0] = Project(a);
        q.p[1] = Project(b);
        q.p[2] = Project(c);
        q.d = d;
        q.sign = my_orient2(q.p[0], q.p[1], q.p[2]) < 0.0 ? -1.0 : 1.0;
        for (int k = 0; k < 3; ++k) {
            q.lo.x = my_min(k ? q.lo.x : q.p[0].x, q.p[k].x);
            q.lo.y = my_min(k ? q.lo.y : q.p[0].y, q.p[k].y);
            q.hi.x = my_max(k ? q.hi.x : q.p[0].x, q.p[k].x);
            q.hi.y = my_max(k ? q.hi.y : q.p[0].y, q.p[k].y);
            const P2& from = q.p[k];
            const P2& to = q.p[(k + 1) % 3];
            q.reach[k] = -q.d * std::hypot(to.x - from.x, to.y - from.y);
        }
        q.lo.x -= d;
        q.lo.y -= d;
        q.hi.x += d;
        q.hi.y += d;
        return Search(0, q, visit);
    }

private:
    struct P2 {
        double x, y;
    };
    struct Item {
        P2 at;
        GkPolyVertex* vertex;
    };
    // A node to a cache line: a node read is one trip to memory, not two.
    struct alignas(64) Node {
        P2 lo, hi;
        size_t begin, end; // the items of a leaf
        long left, right;  // children, or -1 for a leaf
    };
    struct Query {
        P2 p[3];
        P2 lo, hi;
        double d;
        double sign;
        double reach[3]; // how far outside each side still counts, signed
    };
    static double my_orient2(const P2& a, const P2& b, const P2& c)
    {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }
    P2 Project(const GkVector3d& p) const { return {p.Dot(m_u), p.Dot(m_v)}; }

    // The corners are ordered by halving ranges of more than eight, and a
    // search meets them in that order. Ranges of up to m_leaf are ordered so
    // too but kept as one leaf: on a large face each node a search steps
    // into is a trip to memory, and a few more corners tested in a row cost
    // less. The corners a search hands on, and their order, are the same:
    // the side tests grow or shrink with each coordinate of the point they
    // test, rounding included, so a box none of whose corners passes holds
    // no point that passes. That needs numbers that cannot overflow: with
    // a corner not finite or beyond 1e150 the leaves stay at eight.
    size_t m_leaf = 8;

    long Build(size_t begin, size_t end, bool makeNodes = true)
    {
        Node node;
        node.lo = node.hi = m_points[begin].at;
        for (size_t i = begin; i < end; ++i) {
            node.lo.x = my_min(node.lo.x, m_points[i].at.x);
            node.lo.y = my_min(node.lo.y, m_points[i].at.y);
            node.hi.x = my_max(node.hi.x, m_points[i].at.x);
            node.hi.y = my_max(node.hi.y, m_points[i].at.y);
        }
        node.begin = begin;
        node.end = end;
        node.left = node.right = -1;
        const bool leaf = end - begin <= m_leaf;
        long index = -1;
        if (makeNodes) {
            index = (long)m_nodes.size();
            m_nodes.push_back(node);
        }
        if (end - begin > 8) {
            const bool alongX = node.hi.x - node.lo.x >= node.hi.y - node.lo.y;
            const size_t middle = begin + (end - begin) / 2;
            std::nth_element(m_points.begin() + (long)begin, m_points.begin() + (long)middle,
                             m_points.begin() + (long)end, [alongX](const Item& a, const Item& b) {
                                 return alongX ? a.at.x < b.at.x : a.at.y < b.at.y;
                             });
            const long left = Build(begin, middle, makeNodes && !leaf);
            const long right = Build(middle, end, makeNodes && !leaf);
            if (makeNodes && !leaf) {
                m_nodes[(size_t)index].left = left;
                m_nodes[(size_t)index].right = right;
            }
        }
        return index;
    }

    // Whether the box may meet the triangle grown by d: not beyond the
    // triangle's box, nor wholly outside one of its sides.
    static bool Meets(const Query& q, const P2& lo, const P2& hi)
    {
        if (lo.x > q.hi.x || lo.y > q.hi.y || hi.x < q.lo.x || hi.y < q.lo.y)
            return false;
        const P2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
        const int count = lo.x == hi.x && lo.y == hi.y ? 1 : 4;
        for (int k = 0; k < 3; ++k) {
            const P2& a = q.p[k];
            const P2& b = q.p[(k + 1) % 3];
            int outside = 1;
            for (int j = 0; j < count && outside; ++j)
                outside = q.sign * my_orient2(a, b, corners[j]) < q.reach[k];
            if (outside)
                return false;
        }
        return true;
    }

    template <class Visit>
    long Search(long index, const Query& q, Visit& visit) const
    {
        const Node& node = m_nodes[(size_t)index];
        if (!Meets(q, node.lo, node.hi))
            return 1000;
        // On a large face the nodes, the corners of a leaf and the points of
        // their vertices are each a trip to memory; what is read later is
        // fetched now. Only reads: the nodes stepped into, the corners tested
        // and those handed on, and their order, stay as they were.
        if (node.end - node.begin <= 2 * m_leaf) {
            const uintptr_t last = reinterpret_cast<uintptr_t>(m_points.data() + node.end) - 1;
            uintptr_t at = reinterpret_cast<uintptr_t>(m_points.data() + node.begin) & ~(uintptr_t)63;
            for (; at <= last; at += 64)
                __builtin_prefetch(reinterpret_cast<const void*>(at));
        }
        if (node.left >= 0) {
            // The right child is tested once the left side is done.
            __builtin_prefetch(&m_nodes[(size_t)node.right]);
            const long status = Search(node.left, q, visit);
            return status != 1000 ? status : Search(node.right, q, visit);
        }
        // The corners of the leaf that pass, then their visits in the same
        // order: the visits read the vertices, fetched in between.
        size_t passing[16];
        for (size_t from = node.begin; from < node.end;) {
            const size_t to = std::min(node.end, from + 16);
            size_t count = 0;
            for (size_t i = from; i < to; ++i) {
                const Item& item = m_points[i];
                if (!Meets(q, item.at, item.at))
                    continue;
                my_fetch_point(item.vertex);
                passing[count++] = i;
            }
            for (size_t k = 0; k < count; ++k) {
                const long status = visit(m_points[passing[k]].vertex);
                if (status != 1000)
                    return status;
            }
            from = to;
        }
        return 1000;
    }

    GkVector3d m_u, m_v;
    std::vector<Item> m_points;
    std::vector<Node> m_nodes;
};

long my_ccw(const GkVector3d& n, const GkVector3d& from, const GkVector3d& to, double& angle)
{
    long status = n.CCWAngleBetween(from, to, angle);
    if (status == 1000 && angle < 0.0)
        angle += 2.0 * 3.14159265358979323846;
    return status;
}

// The vertices of the face strictly inside the ear (previous vertex a,
// corner b, next vertex c) and at least the tolerance from its corners, and
// the one whose direction from the previous vertex turns least from the
// corner (ties by the smaller turn at the next vertex): the corner's
// nearest view into the face.
long my_inside_vertices(GkPolyFace* q, const GkVector3d& n, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3,
                        double tol, my_VertexTree& grid, int& any,
                        GkPolyEdge*& best)
{
    any = 0;
    best = nullptr;
    const GkVector3d a = e1->GetStartPoint(), b = e2->GetStartPoint(), c = e3->GetStartPoint();
    GkVector3d tn = (b - a) * (c - a);
    if (tn.LengthSquared() < 1e-24)
        return 1000;
    if (tn.Unitize() != 1000)
        return 1000;
    double angleA = 0.0, angleC = 0.0;
    long status = my_ccw(tn, b - a, c - a, angleA);
    if (status == 1000)
        status = my_ccw(tn, a - c, b - c, angleC);
    if (status != 1000)
        return status;
    GkExtent3d box(a);
    box.AddPoint3d(b);
    box.AddPoint3d(c);
    box.ExpandAbsolute(10.0 * tol);
    double bestA = 0.0, bestC = 0.0;
    const double tol2 = tol * tol;
    // Every test but the face's reads only the corner's point, so the
    // corner's edges (a walk through memory far apart on a large face) are
    // looked at only for a corner that passes the others. Of the edges of one
    // corner only the first of this face can become the best: the others
    // have the same angles.
    return grid.Near(a, b, c, 10.0 * tol, [&](GkPolyVertex* v) -> long {
        const GkVector3d p = v->GetPoint();
        GkExtent3d at(p);
        if (box.AreDisjoint(at))
            return 1000;
        if ((p - a).LengthSquared() < tol2 || (p - c).LengthSquared() < tol2 || (p - b).LengthSquared() < tol2)
            return 1000;
        // The corner's edges come last: after many cuts a corner has edges
        // in many faces, each a read of a loop far away in memory, and most
        // corners that come this far lie outside the ear's angles. An angle
        // that cannot be measured is reported only for a corner of this
        // face: a corner of no edge here is passed over whatever its angles.
        auto edgeInFace = [&]() -> GkPolyEdge* {
            GkPolyEdge* first = v->GetFirstPolyEdge();
            for (GkPolyEdge* e = first; e;) {
                if (e->GetPolyFace() == q && !e->IsMarked2())
                    return e;
                e = e->GetNextEdgeAtV();
                if (e == first)
                    break;
            }
            return nullptr;
        };
        double atA = 0.0, atC = 0.0;
        long status = my_ccw(tn, b - a, p - a, atA);
        if (status != 1000)
            return edgeInFace() ? status : 1000;
        if (atA > angleA + 1e-6)
            return 1000;
        if ((status = my_ccw(tn, a - c, p - c, atC)) != 1000)
            return edgeInFace() ? status : 1000;
        if (atC > angleC + 1e-6)
            return 1000;
        GkPolyEdge* edge = edgeInFace();
        if (!edge)
            return 1000;
        any = 1;
        if (!best || atA < bestA - 1e-12 || (std::fabs(atA - bestA) <= 1e-12 && atC < bestC)) {
            best = edge;
            bestA = atA;
            bestC = atC;
        }
        return 1000;
    });
    (void)n;
}

// Per piece, one record per edge position: its score and tie-break, the
// inside vertex its corner proposed, and the edge with the number of its
// newest heap entry. The cuts visit the positions in no order along the
// face: on a large face each position read is a trip to memory, and one
// record makes it one trip instead of one per table. (Scores stay within 32
// bits: a record takes half a cache line, never two lines.)
struct my_Scores {
    struct Slot {
        double tie = 0.0;
        GkPolyEdge* inside = nullptr;
        GkPolyEdge* edge = nullptr; // the edge last measured here
        uint32_t score = 0;
        uint32_t stamp = 0; // the newest entry's number, 0 before the first
    };
    std::vector<Slot> slots;

    unsigned long Add(GkPolyEdge* edge)
    {
        unsigned long position = (unsigned long)slots.size();
        edge->SetLongValue((long)position);
        slots.emplace_back();
        return position;
    }
};

// A heap entry: the keys the ears are ordered by (score, then closing
// diagonal) and the entry's number, which names its position in a side
// table. Sixteen bytes: four to a cache line, and a node's two children in
// one line (see my_EarHeap).
struct my_EarEntry {
    double tie;
    uint32_t score;
    uint32_t number;
    bool operator<(const my_EarEntry& o) const { return score != o.score ? score > o.score : tie > o.tie; }
};

// A binary heap run by the standard heap algorithms (the removal spelled out
// step for step, see pop), so that entries of equal keys come off in the
// same order as from a priority queue, over a block
// placed so that the entries from the second on start at a cache line: the
// children of a node (2i+1 and 2i+2) then always share one line, and a step
// down a large heap reads one line instead of most often two.
class my_EarHeap {
public:
    explicit my_EarHeap(size_t capacity) { Grow(capacity < 16 ? 16 : capacity); }
    ~my_EarHeap() { ::operator delete(m_block, std::align_val_t(64)); }
    my_EarHeap(const my_EarHeap&) = delete;
    my_EarHeap& operator=(const my_EarHeap&) = delete;

    bool empty() const { return m_size == 0; }
    const my_EarEntry& top() const { return m_data[0]; }
    void push(const my_EarEntry& entry)
    {
        if (m_size == m_capacity)
            Grow(2 * m_capacity);
        m_data[m_size++] = entry;
        std::push_heap(m_data, m_data + m_size);
    }
    // The steps of the library's pop_heap, one for one (the last entry taken
    // out, the hole at the top led down to a leaf along the better child,
    // the taken entry led up from there), so that equal keys come off in the
    // same order; and while the hole goes down, the lines three levels below
    // it are fetched. On a large heap the lower levels are each a trip to
    // memory, and the walk would otherwise wait for them one after another.
    void pop()
    {
        const std::ptrdiff_t size = (std::ptrdiff_t)m_size;
        if (size > 1) {
            my_EarEntry* const data = m_data;
            const my_EarEntry value = data[size - 1];
            data[size - 1] = data[0];
            const std::ptrdiff_t len = size - 1;
            std::ptrdiff_t hole = 0;
            std::ptrdiff_t child = 0;
            while (child < (len - 1) / 2) {
                const std::ptrdiff_t below = 8 * hole + 7;
                if (below < len) {
                    __builtin_prefetch(data + below);
                    __builtin_prefetch(data + below + 4);
                    if (below + 7 < len)
                        __builtin_prefetch(data + below + 7);
                }
                child = 2 * (child + 1);
                if (data[child] < data[child - 1])
                    --child;
                data[hole] = data[child];
                hole = child;
            }
            if ((len & 1) == 0 && child == (len - 2) / 2) {
                child = 2 * (child + 1);
                data[hole] = data[child - 1];
                hole = child - 1;
            }
            std::ptrdiff_t parent = (hole - 1) / 2;
            while (hole > 0 && data[parent] < value) {
                data[hole] = data[parent];
                hole = parent;
                parent = (hole - 1) / 2;
            }
            data[hole] = value;
        }
        --m_size;
    }

private:
    void Grow(size_t capacity)
    {
        // One entry of room in front: the block is aligned to a line, the
        // heap's first entry sits in its last quarter.
        void* block = ::operator new((capacity + 4) * sizeof(my_EarEntry), std::align_val_t(64));
        my_EarEntry* data = static_cast<my_EarEntry*>(block) + 3;
        if (m_size)
            std::memcpy(data, m_data, m_size * sizeof(my_EarEntry));
        ::operator delete(m_block, std::align_val_t(64));
        m_block = block;
        m_data = data;
        m_capacity = capacity;
    }
    void* m_block = nullptr;
    my_EarEntry* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
static_assert(sizeof(my_EarEntry) == 16, "four entries to a cache line");

} // namespace

long GkPolyFace::TriangulatePlanar(GkTA<GkPolyFace*>& newFaces)
{
    NewMark2();
    newFaces.ReSet();
    GkPolyBrep* brep = GetPolyBrep();
    const GkContext* context = GetContext();
    if (!brep || !context) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // The face's edges as last listed here: the cutting starts from them
    // unless a hole is bridged first (a list of a large face is a walk
    // through all of it).
    GkTA<GkPolyEdge*> walked(0, nullptr, 0);
    for (;;) {
        GetPolyEdges(walked);
        if (walked.GetSize() <= 3)
            return 1000;
        GkPolyEdge* shortEdge = nullptr;
        for (unsigned long i = 0; i < walked.GetSize() && !shortEdge; ++i)
            if (walked[i]->Length() < m_dTolerance)
                shortEdge = walked[i];
        if (!shortEdge)
            break;
        long status = brep->SqueezeEdge(shortEdge, shortEdge->GetStartVertex(), 1);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    const GkVector3d n = GetNormal(0, 0);
    // A face with a point not finite, or so large that its normal overflows,
    // has no plane to cut in: every corner angle would be NaN.
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    std::unique_ptr<my_VertexTree> tree;
    std::vector<GkPolyFace*> stack{this};
    bool firstFace = true;
    while (!stack.empty()) {
        GkPolyFace* q = stack.back();
        stack.pop_back();
        const bool asWalked = firstFace;
        firstFace = false;
        if (q->IsTriangle())
            continue;
        bool bridged = false;
        // Holes: the smallest inner loop is bridged into the outer loop.
        for (;;) {
            GkTA<GkPolyLoop*> loops(0, nullptr, 0);
            q->GetPolyLoops(loops);
            if (loops.GetSize() <= 1)
                break;
            GkPolyLoop* hole = nullptr;
            unsigned long fewest = ULONG_MAX;
            for (unsigned long i = 1; i < loops.GetSize(); ++i) {
                GkTA<GkPolyEdge*> e(0, nullptr, 0);
                loops[i]->GetPolyEdges(e);
                if (e.GetSize() < fewest) {
                    fewest = e.GetSize();
                    hole = loops[i];
                }
            }
            GkPolyEdge* first = nullptr;
            GkPolyEdge* second = nullptr;
            GkTree* vertexTree = nullptr;
            GkTree* edgeTree = nullptr;
            long status = q->FindClosestPointToLoop(hole, nullptr, first, second, vertexTree, edgeTree);
            std::unique_ptr<GkTree> guardV(vertexTree), guardE(edgeTree);
            if (status == 1000 && (!first || !second))
                status = 1001;
            GkPolyEdge* made = nullptr;
            GkPolyLoop* newLoop = nullptr;
            GkPolyFace* newFace = nullptr;
            if (status == 1000)
                status = q->MakeManifoldEdge(first, second, 0, made, newLoop, newFace);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            my_mark_invisible(made);
            bridged = true;
        }
        GkTA<GkPolyEdge*> own(0, nullptr, 0);
        GkTA<GkPolyEdge*>& edges = asWalked && !bridged ? walked : own;
        if (&edges == &own)
            q->GetPolyEdges(edges);
        if (edges.GetSize() <= 3)
            continue;
        if (!tree)
            tree.reset(new my_VertexTree(n, edges));
        my_Scores tables;
        tables.slots.reserve(3 * (size_t)edges.GetSize());
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            tables.Add(edges[i]);
        auto evaluate = [&](GkPolyEdge* e) -> long {
            unsigned long p = (unsigned long)e->GetLongValue();
            double angle = 0.0, diagonal = 0.0;
            int convex = e->IsConvexCorner(n, angle, diagonal);
            // Corners so far out that their angle overflows though the
            // normal did not: no score, and the face is refused there.
            if (std::isnan(angle))
                return 1001;
            unsigned long s = convex ? 0 : kNotConvex;
            double whole = angle < 0.0 ? 0.0 : (angle > 4294967295.0 ? 4294967295.0 : angle);
            s = my_saturating_add(s, (unsigned long)whole);
            int inside = 0;
            GkPolyEdge* best = nullptr;
            // A corner that is not convex is never cut: what lies in its
            // triangle does not matter.
            long status = convex ? my_inside_vertices(q, n, e->GetCWPolyEdge(), e, e->GetCCWPolyEdge(),
                                                      q->GetTolerance(), *tree, inside, best)
                                 : 1000;
            if (status != 1000)
                return status;
            if (inside)
                s = my_saturating_add(s, kInsidePenalty);
            // Zero means "not evaluated": a score is at least 1.
            my_Scores::Slot& slot = tables.slots[p];
            slot.score = (uint32_t)(s ? s : 1);
            slot.tie = diagonal;
            slot.inside = inside ? best : nullptr;
            return 1000;
        };
        auto split = [&](GkPolyEdge* from, GkPolyEdge* to, GkPolyFace*& newFace) -> long {
            GkPolyEdge* made = nullptr;
            GkPolyLoop* newLoop = nullptr;
            newFace = nullptr;
            long status = q->MakeManifoldEdge(from, to, 0, made, newLoop, newFace);
            if (status != 1000)
                return status;
            my_mark_invisible(made);
            if (newFace)
                newFaces.Add(newFace);
            for (GkPolyEdge* e : {made, made ? made->GetRadial() : nullptr}) {
                if (!e)
                    continue;
                tables.Add(e);
            }
            return 1000;
        };
        // Ears come off a heap ordered as the choice of the best corner is
        // (score, then closing diagonal); an entry whose corner was cut or
        // measured again since is passed over when it comes up: it is not
        // its position's newest entry. The heap, a good part of the
        // cutting's memory traffic on a large face, holds only the keys and
        // the entry's number; the positions by number lie in a table of their
        // own, a quarter of the heap's size. (Scores stay within 32 bits.)
        my_EarHeap heap(2 * (size_t)edges.GetSize());
        std::vector<uint32_t> positionOf{0}; // by entry number; numbers start at 1
        positionOf.reserve(3 * (size_t)edges.GetSize());
        using Entry = my_EarEntry;
        auto push = [&](GkPolyEdge* e) -> long {
            if (!e || e->GetPolyFace() != q || !e->GetCWPolyEdge() || !e->GetCCWPolyEdge())
                return 1000;
            unsigned long p = (unsigned long)e->GetLongValue();
            if (p >= tables.slots.size() || (tables.slots[p].edge && tables.slots[p].edge != e))
                p = tables.Add(e);
            tables.slots[p].edge = e;
            const uint32_t number = (uint32_t)positionOf.size();
            positionOf.push_back((uint32_t)p);
            tables.slots[p].stamp = number;
            long status = evaluate(e);
            if (status != 1000)
                return status;
            const my_Scores::Slot& slot = tables.slots[p];
            heap.push({slot.tie, slot.score, number});
            return 1000;
        };
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            long status = push(edges[i]);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
        unsigned long count = edges.GetSize();
        for (;;) {
            if (count <= 3)
                break;
            if (count == 4) {
                edges.ReSet();
                q->GetPolyEdges(edges);
                int all = edges.GetSize() == 4;
                unsigned long win = 0;
                double smallest = 0.0;
                for (unsigned long l = 0; l < 4 && all; ++l) {
                    double angle = 0.0, diagonal = 0.0;
                    if (!edges[l]->IsConvexCorner(n, angle, diagonal)) {
                        all = 0;
                        break;
                    }
                    double ratio = 0.0, height = 0.0;
                    long status = edges[l]->ComputeAspectRatio(ratio, &height);
                    if (status != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    if (l == 0 || height < smallest) {
                        smallest = height;
                        win = l;
                    }
                }
                if (all) {
                    unsigned long a = win, b = (win + 2) % 4;
                    GkPolyFace* made = nullptr;
                    long status = split(edges[a < b ? a : b], edges[a < b ? b : a], made);
                    if (status != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    break;
                }
            }
            GkPolyEdge* winner = nullptr;
            while (!heap.empty() && !winner) {
                const Entry top = heap.top();
                const uint32_t position = positionOf[top.number];
                // The record is fetched while the heap reorders itself.
                if (position < tables.slots.size())
                    __builtin_prefetch(&tables.slots[position]);
                heap.pop();
                // The next entry's record is fetched while this one is
                // looked at: stale entries come up in runs, each passed over
                // only after a walk through its record, edge and loop.
                if (!heap.empty()) {
                    const uint32_t following = positionOf[heap.top().number];
                    if (following < tables.slots.size())
                        __builtin_prefetch(&tables.slots[following]);
                }
                if (position >= tables.slots.size() || top.number != tables.slots[position].stamp)
                    continue;
                GkPolyEdge* e = tables.slots[position].edge;
                if (!e || e->GetPolyFace() != q)
                    continue;
                // A corner holding other vertices was measured some cuts ago:
                // the vertex it proposed may have gone, so it is measured again.
                if (top.score >= kInsidePenalty && top.score < kNotConvex) {
                    const unsigned long before = tables.slots[position].score;
                    long status = push(e);
                    if (status != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    // Measured the same: the corner wins as it stands (its
                    // fresh entry is left to lapse); else the heap decides again.
                    if (tables.slots[(unsigned long)e->GetLongValue()].score != before)
                        continue;
                }
                if (top.score >= kNotConvex)
                    break;
                winner = e;
            }
            if (!winner) {
                gkos_ErrorMessage(1023L, "GkPoly", __LINE__, "Possible Bad Orientation in Trimming Curves");
                GK_POLY_REPORT(1001);
                return 1001;
            }
            const unsigned long w = (unsigned long)winner->GetLongValue();
            GkPolyEdge* insideEdge = tables.slots[w].inside;
            if (insideEdge && insideEdge->GetPolyFace() != q)
                insideEdge = nullptr;
            GkPolyFace* made = nullptr;
            long status = 1000;
            if (insideEdge && insideEdge != winner) {
                status = split(winner, insideEdge, made);
                if (status == 1000 && made) {
                    stack.push_back(q);
                    stack.push_back(made);
                    break;
                }
            } else {
                GkPolyEdge* previous = winner->GetCWPolyEdge();
                GkPolyEdge* next = winner->GetCCWPolyEdge();
                GkPolyEdge* before = previous->GetCWPolyEdge();
                // The far corners of the two corners measured after the cut.
                if (before)
                    my_fetch_point(before->GetStartVertex());
                if (GkPolyEdge* after = next ? next->GetCCWPolyEdge() : nullptr)
                    my_fetch_point(after->GetStartVertex());
                // The corner on top of the heap is most often the next
                // cut. It lies anywhere along the face: its record, its edge
                // and that edge's neighbours are fetched step by step while
                // this cut is made, each step reading what the one before
                // fetched. Only reads: nothing decided here depends on them.
                // (By position: the cut adds records, and may move them.)
                const size_t aheadAt = heap.empty() ? SIZE_MAX : positionOf[heap.top().number];
                const uint32_t aheadStamp = heap.empty() ? 0 : heap.top().number;
                if (aheadAt < tables.slots.size())
                    __builtin_prefetch(&tables.slots[aheadAt]);
                status = split(previous, next, made);
                if (status == 1000) {
                    --count;
                    GkPolyEdge* aheadEdge = aheadAt < tables.slots.size() && tables.slots[aheadAt].stamp == aheadStamp
                                                ? tables.slots[aheadAt].edge
                                                : nullptr;
                    if (aheadEdge)
                        my_fetch_edge(aheadEdge);
                    // The corners the cut changed: the new side's and the next one.
                    GkPolyEdge* joined = before ? before->GetCCWPolyEdge() : nullptr;
                    int pushed = 0;
                    for (GkPolyEdge* e : {joined, next}) {
                        status = push(e);
                        if (status != 1000)
                            break;
                        if (aheadEdge && pushed++ == 0) {
                            __builtin_prefetch(aheadEdge->GetOwner());
                            my_fetch_edge(aheadEdge->GetLast());
                            my_fetch_edge(aheadEdge->GetNext());
                        }
                    }
                    if (status == 1000 && aheadEdge) {
                        // Its corner, and its neighbours' corners, which its cut joins.
                        my_fetch_point(aheadEdge->GetStartVertex());
                        if (GkPolyEdge* previous = aheadEdge->GetCWPolyEdge()) {
                            my_fetch_edge(previous->GetLast());
                            my_fetch_point(previous->GetStartVertex());
                        }
                        if (GkPolyEdge* following = aheadEdge->GetCCWPolyEdge()) {
                            my_fetch_edge(following->GetNext());
                            my_fetch_point(following->GetStartVertex());
                        }
                    }
                }
            }
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}
