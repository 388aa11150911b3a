#include "GkTopologyTraverser.h"

#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkLoopuseInternal.h"
#include "GkTopologyTraverserInternal.h"
#include "GkOwningTopology.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cstdint>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace {

// Hands each edge of a plain face's rings to visit, loop after loop in ring
// order, repeats included, without gathering the list GetEdges makes: a walk
// that skips the edges it has seen visits the same edges in the same order.
// false for a face of another kind, which lists its edges itself. The ring's
// loopuse goes with each edge.
const unsigned long kFaceRingSteps = 100000;

template <class Visit> bool my_visit_face_edges(const GkFace& face, Visit visit)
{
    if (typeid(face) != typeid(GkFace))
        return false;
    GkFaceuse* upward = gktrav_UpwardOf(face);
    auto ring = [&visit](const GkLoopuse* use) {
        if (use->IsVertexLoopuse())
            return;
        GkEdgeuse* const first = gktrav_FirstEdgeuseOf(use);
        GkEdgeuse* e = first;
        for (unsigned long step = 0; e && step <= kFaceRingSteps; ++step) {
            if (GkEdge* edge = static_cast<GkEdge*>(e->GetOwner()))
                visit(edge, use);
            e = __builtin_expect(e->IsLoopEdgeuse(), 1) ? e->GetCCWEdgeusePointer() : e->GetCCWEdgeuse();
            if (e == first)
                break;
        }
    };
    GkTopology* const head = upward ? upward->GetList() : nullptr;
    if (!head)
        return true;
    // A sound loop list, no longer than its count, is walked in place: the
    // loops come in the order GetLoopuses lists them. A broken one goes
    // through GetLoopuses, which reports it.
    unsigned long const count = upward->GetSize();
    unsigned long listed = 0;
    GkTopology* t = head;
    do {
        if (++listed > count)
            break;
        t = t->GetNext();
    } while (t && t != head);
    if (listed <= count) {
        t = head;
        do {
            ring(static_cast<const GkLoopuse*>(t));
            t = t->GetNext();
        } while (t && t != head);
        return true;
    }
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
    upward->GetLoopuses(loopuses);
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l)
        ring(loopuses[l]);
    return true;
}

// GkEdgeuse's GetVertexuse, GetMate and GetFace, read in place: a walk
// meets hundreds of thousands of edgeuses, and each accessor was a call. A
// link the accessor would report on goes through it, which reports.
inline GkVertexuse* my_vertexuse_of(GkEdgeuse const* use)
{
    GkVertexuse* vu = use->GetVertexusePointer();
    return __builtin_expect(vu != nullptr, 1) ? vu : use->GetVertexuse();
}

// An edgeuse's neighbours on its edge's list, as GetMate and GetRadial read
// them: a use oriented as the edge's first use has its mate next and its
// radial last, any other the other way round; a shell edgeuse's both are
// its next.
template <bool Radial> inline GkEdgeuse* my_neighbour_of(GkEdgeuse const* use)
{
    if (use->IsShellEdgeuse())
        return static_cast<GkEdgeuse*>(use->GetNext());
    GkOwningTopology* const owner = use->GetOwner();
    GkEdgeuse* const head = owner ? static_cast<GkEdgeuse*>(owner->GetList()) : nullptr;
    if (!head)
        return nullptr;
    bool const asHead = use->GetOrientation() == head->GetOrientation();
    return static_cast<GkEdgeuse*>(asHead != Radial ? use->GetNext() : use->GetLast());
}

inline GkEdgeuse* my_mate_of(GkEdgeuse const* use) { return my_neighbour_of<false>(use); }

inline GkEdgeuse* my_radial_of(GkEdgeuse const* use) { return my_neighbour_of<true>(use); }

// The faceuse of a loop edgeuse.
inline GkFaceuse* my_loop_faceuse_of(GkEdgeuse const* use)
{
    GkLoopuse const* const loopuse = static_cast<GkLoopuse const*>(use->GetUser());
    if (__builtin_expect(!loopuse, 0))
        return use->GetFaceuse();
    return static_cast<GkFaceuse*>(loopuse->GetOwner());
}

// GkEdgeuse's GetFaceuse and GetLoopuse in place: none for a use that is no
// loop edgeuse; a loop edgeuse without its loopuse goes through the
// accessor, which reports it.
inline GkFaceuse* my_faceuse_of(GkEdgeuse const* use)
{
    return use->IsLoopEdgeuse() ? my_loop_faceuse_of(use) : nullptr;
}

inline GkLoopuse* my_loopuse_of(GkEdgeuse const* use)
{
    if (!use->IsLoopEdgeuse())
        return nullptr;
    GkLoopuse* const loopuse = static_cast<GkLoopuse*>(use->GetUser());
    return __builtin_expect(loopuse != nullptr, 1) ? loopuse : use->GetLoopuse();
}

// The next edgeuse of a ring, as GetCCWEdgeuse reads it; a use that is no
// loop edgeuse goes through the accessor, which reports it.
inline GkEdgeuse* my_ccw_of(GkEdgeuse const* use)
{
    return __builtin_expect(use->IsLoopEdgeuse(), 1) ? use->GetCCWEdgeusePointer() : use->GetCCWEdgeuse();
}

// GkTopology's IsMarked and Mark in place, against the element's own
// context; an element without one goes through them, which report it.
inline int my_is_marked(GkTopology const* t)
{
    GkContext const* const context = t->GetContext();
    if (__builtin_expect(!context, 0))
        return t->IsMarked();
    return t->GetMarkWord() == context->GetCurrentMark() ? 1 : 0;
}

inline void my_mark(GkTopology* t)
{
    GkContext const* const context = t->GetContext();
    if (__builtin_expect(!context, 0))
        t->Mark();
    else
        t->SetMarkWord(context->GetCurrentMark());
}

// The face of a loop edgeuse.
inline GkFace* my_loop_face_of(GkEdgeuse const* use)
{
    if (__builtin_expect(!use->GetUser(), 0))
        return use->GetFace();
    GkFaceuse* const faceuse = static_cast<GkFaceuse*>(static_cast<GkLoopuse const*>(use->GetUser())->GetOwner());
    return faceuse ? gktrav_FaceOf(faceuse) : nullptr;
}

} // namespace

namespace {
// The accessor's report of an edge without edgeuses, kept out of line: the
// walk's step stays small enough to be written in place.
[[gnu::noinline, gnu::cold]] GkEdgeuse* my_primary_reported(GkEdge* edge) { return edge->GetPrimaryEdgeuse(); }
} // namespace

long GkTopologyTraverser::CollectFaces(GkFace* start, GkTA<GkFace*>& faces)
{
    faces.ReSet();
    GkFaceFlood flood(start, faces);
    flood.Walk();
    return 1000;
}

// A face is marked as it goes on the stack rather than as it comes off: a
// face waits there at most once and every face put there is collected, so
// the faces collected, their order and the marks left are the same, and a
// face met again while it waits is told by its mark, without a search of the
// stack.
GkFaceFlood::GkFaceFlood(GkFace* start, GkTA<GkFace*>& faces)
    : m_sStack(64, m_aRoom, 0), m_rFaces(faces), m_uCurrent(0), m_pRing(nullptr), m_aOwn{nullptr, nullptr},
      m_ulTargetsMarked(0)
{
    if (!start || start->IsMarked2())
        return;
    // The walk sets no new mark, so the context's mark stays the one to
    // compare with: read once, and marks read and set in place. A walk on a
    // large shell meets millions of marks.
    m_uCurrent = start->GetContext()->GetCurrentMark2();
    m_sStack.Add(start);
    start->SetMark2Word(m_uCurrent);
}

void GkFaceFlood::Run(GkFace* const* targets, unsigned long count, bool stopping)
{
    if (m_sStack.GetSize() == 0)
        return;
    // Held in locals while the walk runs: the marks it stores could be read
    // as these members, which were then loaded again at every step.
    uint32_t const current = m_uCurrent;
    auto marked = [current](const GkTopology* t) { return t->GetMark2Word() == current; };
    auto mark = [current](GkTopology* t) { t->SetMark2Word(current); };
    GkTA<GkFace*>& stack = m_sStack;
    GkTA<GkFace*>& faces = m_rFaces;
    // The loopuses whose edgeuses lead to a face already marked: the ring
    // being walked and its mate. An edgeuse of theirs would add nothing, so
    // it is passed over without asking for its face. Marks are only set
    // during the walk, so a face found marked stays so.
    GkLoopuse const* ring = m_pRing;
    void const* own[2] = {m_aOwn[0], m_aOwn[1]};
    auto ownFace = [](GkLoopuse const* loopuse) -> GkFace* {
        // GetFaceuse's read, in place.
        GkFaceuse* faceuse = loopuse ? static_cast<GkFaceuse*>(loopuse->GetOwner()) : nullptr;
        return faceuse ? gktrav_FaceOf(faceuse) : nullptr;
    };
    auto enter = [&](GkLoopuse const* loopuse) {
        if (loopuse == ring)
            return;
        ring = loopuse;
        own[0] = own[1] = nullptr;
        if (!loopuse)
            return;
        GkFace* f = ownFace(loopuse);
        if (f && marked(f))
            own[0] = loopuse;
        GkLoopuse* mate = gktrav_OtherLoopuseOf(loopuse);
        GkFace* g = ownFace(mate);
        if (g && marked(g))
            own[1] = mate;
    };
    auto allMarked = [&]() {
        while (m_ulTargetsMarked < count && marked(targets[m_ulTargetsMarked]))
            ++m_ulTargetsMarked;
        return m_ulTargetsMarked == count;
    };
    if (!stopping || !allMarked()) {
        while (stack.GetSize()) {
            GkFace* face = stack[stack.GetSize() - 1];
            stack.RemoveAt(stack.GetSize() - 1, 1);
            faces.Add(face);
            auto step = [&](GkEdge* edge, GkLoopuse const* from) {
                if (marked(edge))
                    return;
                enter(from);
                mark(edge);
                // Both ends: the vertex of the primary use, then that of its mate.
                // The links are read in place, as the accessors read them; a
                // missing one goes through its accessor, which reports it.
                GkEdgeuse* primary = static_cast<GkEdgeuse*>(edge->GetList());
                if (__builtin_expect(!primary, 0))
                    primary = my_primary_reported(edge);
                GkVertexuse* vu = primary ? my_vertexuse_of(primary) : nullptr;
                GkVertex* v = vu ? static_cast<GkVertex*>(vu->GetOwner()) : nullptr;
                if (v) {
                    mark(v);
                    GkEdgeuse* mate = my_mate_of(primary);
                    GkVertexuse* wu = mate ? my_vertexuse_of(mate) : nullptr;
                    GkVertex* w = wu ? static_cast<GkVertex*>(wu->GetOwner()) : nullptr;
                    if (w)
                        mark(w);
                }
                // The faces round the edge in the order of GetFaces; a face met
                // again is then on the stack or collected, so it is passed over
                // as GetFaces' single listing would have it.
                // The two loopuses are set by enter() alone, before the loop:
                // read once, not again after every call the loop makes.
                void const* const own0 = own[0];
                void const* const own1 = own[1];
                GkTopology* const head = edge->GetList();
                GkTopology* t = head;
                for (unsigned long guard = 0; t;) {
                    GkEdgeuse* use = static_cast<GkEdgeuse*>(t);
                    void const* const user = use->GetUser();
                    bool const known = user && (user == own0 || user == own1);
                    GkFace* next = !known && use->IsLoopEdgeuse() ? my_loop_face_of(use) : nullptr;
                    if (next && !marked(next)) {
                        stack.Add(next);
                        mark(next);
                    }
                    t = t->GetNext();
                    if (t == head || ++guard > edge->GetSize())
                        break;
                }
            };
            if (!my_visit_face_edges(*face, step)) {
                GkTA<GkEdge*> edges(*face->GetContext());
                face->GetEdges(edges);
                for (unsigned long i = 0; i < edges.GetSize(); ++i)
                    step(edges[i], nullptr);
            }
            if (stopping && allMarked())
                break;
        }
    }
    m_pRing = ring;
    m_aOwn[0] = own[0];
    m_aOwn[1] = own[1];
}

// The walk marks a face it meets across an edge not marked when it gets
// there; it marks every edge of a face it collects. So a marked face met
// across an edge not marked waits on the stack, and the walk would mark a
// face not marked exactly when faces not marked, across edges not marked,
// lead from it to one waiting. The faces round an edge are those the walk
// takes, its loop edgeuses' faces. Another walk of the same mark, stopped,
// has faces waiting too: one met is taken as this walk's, so that a face
// such a walk would mark may be answered true as well, never a face this
// walk would mark false.
bool GkFaceFlood::Reaches(GkFace* face) const
{
    if (!face)
        return false;
    uint32_t const current = m_uCurrent;
    auto marked = [current](const GkTopology* t) { return t->GetMark2Word() == current; };
    if (marked(face))
        return true;
    if (m_sStack.GetSize() == 0)
        return false;
    std::unordered_set<const GkFace*> seen{face};
    std::vector<GkFace*> stack{face};
    bool found = false;
    auto step = [&](GkEdge* edge, GkLoopuse const*) {
        if (found || marked(edge))
            return;
        GkTopology* const head = edge->GetList();
        GkTopology* t = head;
        for (unsigned long guard = 0; t;) {
            GkEdgeuse* use = static_cast<GkEdgeuse*>(t);
            GkFace* next = use->IsLoopEdgeuse() ? my_loop_face_of(use) : nullptr;
            if (next && marked(next)) {
                found = true;
                return;
            }
            if (next && seen.insert(next).second)
                stack.push_back(next);
            t = t->GetNext();
            if (t == head || ++guard > edge->GetSize())
                break;
        }
    };
    while (!stack.empty() && !found) {
        GkFace* at = stack.back();
        stack.pop_back();
        if (!my_visit_face_edges(*at, step)) {
            GkTA<GkEdge*> edges(*at->GetContext());
            at->GetEdges(edges);
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                step(edges[i], nullptr);
        }
    }
    return found;
}

namespace {

const unsigned long kMaxRingSteps = 100000;

// The edgeuses of a faceuse's loops, one at a time, without collecting them.
// From the head loop's first edgeuse in list order, or, given an edgeuse of
// the faceuse, from it round its ring and on through the loops after its own,
// wrapping round: a question about open edges is then answered near where a
// walk came in.
class EdgeuseCursor {
public:
    EdgeuseCursor()
        : m_pFaceuse(nullptr), m_pHead(nullptr), m_pLoop(nullptr), m_pFirst(nullptr), m_pNext(nullptr), m_ulLoops(0),
          m_ulSteps(0)
    {
    }
    EdgeuseCursor(GkFaceuse const* fu, GkEdgeuse* from)
        : m_pFaceuse(fu), m_pHead(nullptr), m_pLoop(nullptr), m_pFirst(nullptr), m_pNext(nullptr), m_ulLoops(0),
          m_ulSteps(0)
    {
        GkLoopuse* const own = from ? my_loopuse_of(from) : nullptr;
        if (own && static_cast<GkFaceuse const*>(own->GetOwner()) == fu) {
            m_pHead = own;
            m_pFirst = from;
        } else {
            m_pHead = fu->GetList();
            m_pFirst = FirstOf(m_pHead);
        }
        m_pLoop = m_pHead;
        m_pNext = m_pFirst;
    }

    // The next edgeuse, or null when every loop has been gone round.
    GkEdgeuse* Next()
    {
        while (m_pLoop) {
            if (m_pNext && m_ulSteps <= kMaxRingSteps) {
                GkEdgeuse* const e = m_pNext;
                ++m_ulSteps;
                m_pNext = my_ccw_of(e);
                if (m_pNext == m_pFirst)
                    m_pNext = nullptr;
                return e;
            }
            GkTopology* const l = m_pLoop->GetNext();
            if (++m_ulLoops >= m_pFaceuse->GetSize() || !l || l == m_pHead) {
                m_pLoop = nullptr;
                break;
            }
            m_pLoop = l;
            m_pFirst = FirstOf(l);
            m_pNext = m_pFirst;
            m_ulSteps = 0;
        }
        return nullptr;
    }

private:
    static GkEdgeuse* FirstOf(GkTopology* l)
    {
        GkLoopuse* const loopuse = static_cast<GkLoopuse*>(l);
        return !loopuse || loopuse->IsVertexLoopuse() ? nullptr : gktrav_FirstEdgeuseOf(loopuse);
    }

    GkFaceuse const* m_pFaceuse;
    GkTopology* m_pHead;
    GkTopology* m_pLoop;
    GkEdgeuse* m_pFirst;
    GkEdgeuse* m_pNext;
    unsigned long m_ulLoops;
    unsigned long m_ulSteps;
};

// Calls visit on the edgeuses of the faceuse in the cursor's order until it
// answers nonzero, which is then the answer.
template <class Visit> int my_each_edgeuse(GkFaceuse const* fu, GkEdgeuse* from, Visit visit)
{
    EdgeuseCursor cursor(fu, from);
    while (GkEdgeuse* e = cursor.Next())
        if (visit(e))
            return 1;
    return 0;
}

} // namespace

namespace {

int my_is_lamina_use(GkEdgeuse const* use)
{
    GkEdge* edge = use->GetEdge();
    return edge && edge->IsLamina() ? 1 : 0;
}

// Whether the one loop of a faceuse, entered at from, has a lamina edge,
// looked for both ways round from it at once: sewing glues a face's edges
// in turn, and its open ones lie ahead of the edge just glued on one side
// or the other. -1 when the ring is not one the cursor would go round the
// same: the caller asks the cursor then. The answer does not depend on the
// order the edgeuses are asked in.
int my_lamina_both_ways(GkFaceuse const* fu, GkEdgeuse* from)
{
    GkLoopuse* const own = from->GetLoopuse();
    if (!own || own->GetFaceuse() != fu || fu->GetSize() != 1)
        return -1;
    if (my_is_lamina_use(from))
        return 1;
    GkEdgeuse* ahead = from->GetCCWEdgeuse();
    if (!ahead)
        return -1;
    if (ahead == from)
        return 0;
    GkEdgeuse* behind = from->GetCWEdgeuse();
    if (!behind || behind->GetCCWEdgeuse() != from)
        return -1;
    unsigned long checked = 1;
    for (;;) {
        // Ahead is reached from from forwards, as the cursor goes.
        if (ahead->GetLoopuse() != own)
            return -1;
        if (my_is_lamina_use(ahead))
            return 1;
        if (ahead == behind)
            return 0;
        // Behind reaches ahead's stretch forwards; it is the cursor's once
        // the two meet, and of its loop before.
        if (behind->GetLoopuse() != own)
            return -1;
        if (my_is_lamina_use(behind))
            return 1;
        checked += 2;
        if (checked > kMaxRingSteps)
            return -1;
        GkEdgeuse* const next = ahead->GetCCWEdgeuse();
        if (!next)
            return -1;
        ahead = next;
        if (ahead == behind)
            return 0;
        GkEdgeuse* const back = behind->GetCWEdgeuse();
        if (!back || back->GetCCWEdgeuse() != behind)
            return -1;
        behind = back;
    }
}

} // namespace

int GkTopologyTraverser::HasLaminaEdge(GkFaceuse const* faceuse, GkEdgeuse* from)
{
    if (!faceuse)
        return 0;
    if (from) {
        int const found = my_lamina_both_ways(faceuse, from);
        if (found >= 0)
            return found;
    }
    return my_each_edgeuse(faceuse, from, [](GkEdgeuse* use) { return my_is_lamina_use(use); });
}

// The wire walk keeps its own stack: a wire chain of any length is walked
// without the call stack growing with it. Each frame is an edge and how far
// its vertices and their edges have been visited, so edges come out in the
// same depth-first order as a recursion would give.
namespace {

struct WireFrame {
    GkEdge* edge;
    int vertex;               // 0 first vertex, 1 other vertex, 2 done
    GkTA<GkEdge*>* around;    // the edges of the vertex being walked
    unsigned long next;       // the next of those edges to enter
};

} // namespace

long GkTopologyTraverser::CollectWireEdges(GkEdge* start, GkTA<GkEdge*>& edges)
{
    edges.ReSet();
    if (!start || start->IsMarked2() || !start->IsWire())
        return 1000;
    const GkContext& context = *start->GetContext();
    GkTA<WireFrame> stack(context);
    GkTA<GkTA<GkEdge*>*> pool(context); // vertex edge lists, one per depth
    auto enter = [&](GkEdge* edge) {
        edges.Add(edge);
        edge->Mark2();
        WireFrame frame = {edge, 0, nullptr, 0};
        stack.Add(frame);
    };
    enter(start);
    long status = 1000;
    while (stack.GetSize() && status == 1000) {
        const unsigned long depth = stack.GetSize() - 1;
        WireFrame& frame = stack[depth];
        if (frame.around && frame.next < frame.around->GetSize()) {
            GkEdge* next = frame.around->GetAt(frame.next++);
            if (next && !next->IsMarked2() && next->IsWire())
                enter(next);
            continue;
        }
        if (frame.vertex >= 2) {
            stack.RemoveAt(depth, 1);
            continue;
        }
        GkVertex* first = frame.edge->GetVertex();
        GkVertex* v = frame.vertex == 0 ? first : frame.edge->GetOtherVertex(first);
        ++frame.vertex;
        frame.around = nullptr;
        frame.next = 0;
        if (!v || v->IsMarked2() || !v->IsWireVertex())
            continue;
        v->Mark2();
        while (pool.GetSize() <= depth) {
            GkTA<GkEdge*>* list = new GkTA<GkEdge*>(context);
            pool.Add(list);
        }
        GkTA<GkEdge*>* list = pool[depth];
        list->ReSet();
        v->GetEdges(*list);
        frame.around = list;
    }
    for (unsigned long i = 0; i < pool.GetSize(); ++i)
        delete pool[i];
    return status;
}

namespace {

// A faceuse queued by a closure walk; see my_closure_walk.
struct ClosureStep {
    GkFaceuse* faceuse;
    GkEdgeuse* entry;   // the edgeuse of it the walk came in through
    GkEdgeuse* crossed; // the edgeuse whose radial entry is, on the faceuse before
    long before;        // where the faceuse before is queued (see ClosureWalk::At), or -1
    int mirrored;       // every crossing on the way to it has its mirror: 1, 0, or -1 not yet asked
};

// The room of the closure walks' queues, kept on the thread from walk to
// walk: the walks of a merge piece by piece go over a shell of thousands of
// faceuses, each growing its queues from nothing again, copying them at every
// doubling. A queue takes its room empty and hands it back emptied; the
// steps it holds are only ever those its own walk queues. Each walk holds a
// room for each of its two queues, walks raced at once rooms of their own,
// and room past a bound is let go.
class ClosureRoom {
public:
    ClosureRoom()
    {
        std::vector<std::vector<ClosureStep>>& spare = Spare();
        if (!spare.empty()) {
            m_sSteps.swap(spare.back());
            spare.pop_back();
        }
        m_sSteps.clear();
    }
    ~ClosureRoom()
    {
        std::vector<std::vector<ClosureStep>>& spare = Spare();
        if (m_sSteps.capacity() > kMostKept || spare.size() >= kRooms)
            return;
        m_sSteps.clear();
        spare.push_back(std::vector<ClosureStep>());
        spare.back().swap(m_sSteps);
    }
    ClosureRoom(ClosureRoom const&) = delete;
    ClosureRoom& operator=(ClosureRoom const&) = delete;
    std::vector<ClosureStep>& Steps() { return m_sSteps; }

private:
    static const std::size_t kMostKept = 1 << 14;
    static const std::size_t kRooms = 4;
    static std::vector<std::vector<ClosureStep>>& Spare()
    {
        thread_local std::vector<std::vector<ClosureStep>> spare;
        return spare;
    }
    std::vector<ClosureStep> m_sSteps;
};

// Whether the other side of target can be reached from start (usually target
// itself) across radial edgeuses, stopping as soon as it is. Crossings are
// radial pairs, so the walk goes both ways along them. Three things keep a
// walk near its start on a shell with a face of many loops, without changing
// the answer (reachability does not depend on the order faces are taken in):
// - a faceuse reached through crossings that all have their mirror (the
//   crossing between the two mates) has the way back mirrored on the other
//   side: a lamina edge met on it (its radial is the faceuse's own mate)
//   answers "not closed" at once;
// - a faceuse's edgeuses are taken from where the walk came in, and the
//   walk's first from the edge just glued: open edges lie near that front;
// - faceuses of one loop are walked breadth first, and a faceuse of several
//   loops only one edgeuse at a time while none of them is waiting, so the
//   walk goes out from a holed face near where it came in instead of going
//   round the whole face first.
// The walk goes a step at a time, so that one from each side can be raced:
// Seen keeps the record of the faceuses it has entered, Other that of the
// walk from the other side, and a faceuse the other walk entered joins the
// two sides as well.
template <class Seen, class Other> class ClosureWalk {
public:
    ClosureWalk(GkContext const& context, GkFaceuse* start, GkFaceuse* target, GkEdgeuse* startEntry, Seen& seen,
                Other const& other)
        : m_pTarget(target), m_rSeen(seen), m_rOther(other), m_ulNextSingle(0),
          m_ulNextHoled(0), m_sChain(context), m_sCurrent{start, startEntry, nullptr, -1, start == target ? 1 : 0},
          m_lCurrent(0),
          m_bWalking(0)
    {
        m_lCurrent = Queue(m_sCurrent);
    }

    // 0 while it goes on, 1 once the other side is reached, 2 once every
    // faceuse it can reach has been walked without reaching it.
    int Step()
    {
        if (m_ulNextSingle < m_sSingle.size()) {
            long const at = (long)(2 * m_ulNextSingle);
            ClosureStep const step = m_sSingle[m_ulNextSingle++];
            int const entered = Enter(step);
            if (entered > 0 || (entered == 0 && my_each_edgeuse(step.faceuse, step.entry, [&](GkEdgeuse* use) {
                                   return Meet(step, at, use);
                               })))
                return 1;
            return 0;
        }
        if (m_bWalking) {
            GkEdgeuse* use = m_sCursor.Next();
            if (!use)
                m_bWalking = 0;
            else if (Meet(m_sCurrent, m_lCurrent, use))
                return 1;
            return 0;
        }
        if (m_ulNextHoled < m_sHoled.size()) {
            m_lCurrent = (long)(2 * m_ulNextHoled + 1);
            m_sCurrent = m_sHoled[m_ulNextHoled++];
            int const entered = Enter(m_sCurrent);
            if (entered > 0)
                return 1;
            if (entered == 0) {
                m_sCursor = EdgeuseCursor(m_sCurrent.faceuse, m_sCurrent.entry);
                m_bWalking = 1;
            }
            return 0;
        }
        return 2;
    }

private:
    // One edgeuse met on a faceuse reached as step, queued at at: 1 when it
    // answers.
    int Meet(ClosureStep const& step, long at, GkEdgeuse* use)
    {
        GkEdgeuse* radial = my_radial_of(use);
        GkFaceuse* next = radial ? my_faceuse_of(radial) : nullptr;
        if (!next || m_rSeen.Has(next))
            return 0;
        GkFaceuse* const mate = gktrav_OtherFaceuseOf(step.faceuse);
        if (gktrav_OtherFaceuseOf(next) == m_pTarget || (mate && next == mate && Mirrored(at)) || m_rOther.Has(next))
            return 1;
        ClosureStep const queued = {next, radial, use, at, -1};
        Queue(queued);
        return 0;
    }
    // Where a step is queued: twice its place, plus one on the holed queue.
    ClosureStep& At(long at) { return (at & 1 ? m_sHoled : m_sSingle)[(unsigned long)(at >> 1)]; }
    long Queue(ClosureStep const& step)
    {
        std::vector<ClosureStep>& queue = step.faceuse->GetSize() > 1 ? m_sHoled : m_sSingle;
        long const at = (long)(2 * queue.size()) + (&queue == &m_sHoled ? 1 : 0);
        queue.push_back(step);
        return at;
    }
    // Whether every crossing on the way to the step queued at at has its
    // mirror. It is asked only where a faceuse meets its own mate, which a
    // closed shell never does: the mates of the crossings, on the other side,
    // are then not read on the walk. The walk reads and changes no topology,
    // so each crossing has the mirror it had when crossed. A step's answer is
    // kept for the steps after it.
    int Mirrored(long at)
    {
        m_sChain.ReSet();
        while (At(at).mirrored < 0) {
            m_sChain.Add(at);
            at = At(at).before;
        }
        int mirrored = At(at).mirrored;
        for (unsigned long i = m_sChain.GetSize(); i-- > 0;) {
            ClosureStep& step = At(m_sChain[i]);
            if (mirrored) {
                GkEdgeuse* useMate = my_mate_of(step.crossed);
                GkEdgeuse* radialMate = my_mate_of(step.entry);
                mirrored = useMate && radialMate && my_radial_of(useMate) == radialMate ? 1 : 0;
            }
            step.mirrored = mirrored;
        }
        return mirrored;
    }
    // Takes a faceuse off a queue: 1 when it answers, -1 when already walked.
    int Enter(ClosureStep const& step)
    {
        if (m_rSeen.Has(step.faceuse))
            return -1;
        if (gktrav_OtherFaceuseOf(step.faceuse) == m_pTarget || m_rOther.Has(step.faceuse))
            return 1;
        m_rSeen.Add(step.faceuse);
        return 0;
    }

    // Each step is written before it is read: grown in an array that zeroes
    // its fresh room, a walk over a shell of thousands of faceuses cleared
    // every doubling of its queue for nothing.
    ClosureRoom m_sSingleRoom;
    ClosureRoom m_sHoledRoom;
    std::vector<ClosureStep>& m_sSingle = m_sSingleRoom.Steps();
    std::vector<ClosureStep>& m_sHoled = m_sHoledRoom.Steps();
    GkFaceuse* m_pTarget;
    Seen& m_rSeen;
    Other const& m_rOther;
    unsigned long m_ulNextSingle;
    unsigned long m_ulNextHoled;
    GkTA<long> m_sChain;    // the steps a mirror answer is being found for
    ClosureStep m_sCurrent; // the holed faceuse being walked round
    long m_lCurrent;        // where it is queued
    EdgeuseCursor m_sCursor;
    int m_bWalking;
};

// The faceuses a walk entered, as the faceuses' own marks.
struct MarkSeen {
    bool Has(GkFaceuse* fu) const { return my_is_marked(fu) != 0; }
    void Add(GkFaceuse* fu) { my_mark(fu); }
};

// How many steps the walk from the other side of a closure test's start
// takes at most.
const unsigned long kFarSideSteps = 64;

// No walk from the other side.
struct NoneSeen {
    bool Has(GkFaceuse*) const { return false; }
};

// The faceuses a walk entered, apart from the marks another walk uses. The
// walk from the far side enters at most one faceuse a step, for a few steps:
// the first few are kept in a list of their own, looked through in place,
// and only a walk that enters more hashes them, since a hashed set made for
// each closure test costs more than the handful it holds. A faceuse is added
// only once it is known not to be in the set.
struct SetSeen {
    static constexpr unsigned kFew = 16;
    bool Has(GkFaceuse* fu) const
    {
        if (!spilled) {
            for (unsigned i = 0; i < count; ++i)
                if (few[i] == fu)
                    return true;
            return false;
        }
        return entered.count(fu) != 0;
    }
    void Add(GkFaceuse* fu)
    {
        if (!spilled) {
            if (count < kFew) {
                few[count++] = fu;
                return;
            }
            entered.insert(few, few + count);
            spilled = true;
        }
        entered.insert(fu);
    }
    GkFaceuse* few[kFew];
    unsigned count = 0;
    bool spilled = false;
    std::unordered_set<GkFaceuse*> entered;
};

long my_closure_walk(GkFaceuse* start, GkFaceuse* target, GkEdgeuse* startEntry, int& closed)
{
    MarkSeen seen;
    NoneSeen const none;
    ClosureWalk<MarkSeen, NoneSeen> walk(*start->GetContext(), start, target, startEntry, seen, none);
    int answer = 0;
    while ((answer = walk.Step()) == 0) {
    }
    closed = answer == 2 ? closed : 0;
    return 1000;
}

} // namespace

long GkTopologyTraverser::FaceuseTraversal(GkFaceuse* start, int& closed, GkTA<GkFaceuse*>* collected)
{
    if (!start)
        return 1000;
    // A closure walk only asks whether the other side of its start can be
    // reached and stops there: an open sheet is then answered from the
    // neighbourhood of the start (out to the nearest open edge and back on
    // the other side), not from a walk over the whole shell.
    if (!collected && m_pClosureStart)
        return my_closure_walk(start, m_pClosureStart, start == m_pClosureStart ? m_pClosureEntry : nullptr, closed);
    GkFaceuse* sbuf[64];
    GkTA<GkFaceuse*> stack(64, sbuf, 0);
    stack.Add(start);
    while (stack.GetSize()) {
        GkFaceuse* fu = stack[stack.GetSize() - 1];
        stack.RemoveAt(stack.GetSize() - 1, 1);
        if (!fu || my_is_marked(fu))
            continue;
        if (collected)
            collected->Add(fu);
        my_mark(fu);
        my_each_edgeuse(fu, nullptr, [&](GkEdgeuse* use) {
            GkEdgeuse* radial = my_radial_of(use);
            GkFaceuse* next = radial ? my_faceuse_of(radial) : nullptr;
            if (next && !my_is_marked(next))
                stack.Add(next);
            return 0;
        });
    }
    return 1000;
}

long GkTopologyTraverser::FaceuseShellReplacement(GkFaceuse* start, GkShell* target, GkTA<GkFaceuse*>& collected)
{
    if (!start || !target) {
        GK_REPORT(1007);
        return 1007;
    }
    start->NewMark();
    int closed = 0;
    long status = FaceuseTraversal(start, closed, &collected);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < collected.GetSize(); ++i) {
        GkFaceuse* fu = collected[i];
        GkShell* from = fu->GetShell();
        if (from) {
            status = from->Remove(fu);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        status = target->PostInsert(fu);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkTopologyTraverser::ClosureTraversal(GkFaceuse* start, int& closed)
{
    closed = 0;
    if (!start) {
        GK_REPORT(1007);
        return 1007;
    }
    if (start->GetFace() && HasLaminaEdge(start, m_pClosureEntry))
        return 1000;
    start->NewMark();
    m_pClosureStart = start;
    closed = 1;
    GkFaceuse* const mate = start->GetOtherFaceuse();
    // Without two sides that name each other the walk from the start alone
    // answers.
    if (!mate || mate == start || mate->GetOtherFaceuse() != start) {
        long status = FaceuseTraversal(start, closed, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        return 1000;
    }
    // A face that closes a small volume onto a large shell would be answered
    // from a walk over the whole shell each time. A second walk, from the
    // other side, goes step for step with the first for a few steps: it
    // answers when it has walked round the small volume, or when it meets
    // the start or a faceuse the first walk entered (the two sides are then
    // joined). It stops after that many steps, since on an open sheet it
    // only retraces the first walk on the other side; the first walk alone
    // answers every other case as before.
    GkEdgeuse* mateEntry = m_pClosureEntry ? m_pClosureEntry->GetMate() : nullptr;
    if (mateEntry && mateEntry->GetFaceuse() != mate)
        mateEntry = nullptr;
    GkContext const& context = *start->GetContext();
    MarkSeen nearSeen;
    NoneSeen const none;
    SetSeen farSeen;
    ClosureWalk<MarkSeen, NoneSeen> nearSide(context, start, start, m_pClosureEntry, nearSeen, none);
    ClosureWalk<SetSeen, MarkSeen> farSide(context, mate, mate, mateEntry, farSeen, nearSeen);
    unsigned long farSteps = 0;
    for (;;) {
        int answer = nearSide.Step();
        if (answer == 0 && farSteps < kFarSideSteps) {
            ++farSteps;
            answer = farSide.Step();
        }
        if (answer != 0) {
            closed = answer == 2 ? 1 : 0;
            return 1000;
        }
    }
}

long GkTopologyTraverser::ShellTraversal(GkVertex* vertex, GkShell* shell, GkTA<GkEdgeuse*>* edgeuses,
                                         GkTA<GkFaceuse*>* faceuses)
{
    if (edgeuses)
        edgeuses->ReSet();
    if (faceuses)
        faceuses->ReSet();
    if (!vertex || !shell) {
        GK_REPORT(1007);
        return 1007;
    }
    const GkContext& context = *vertex->GetContext();
    vertex->NewMark();
    // No further mark is made during the walk: the new one is read once,
    // and marks are read and set in place.
    uint32_t const current = context.GetCurrentMark();
    auto marked = [current](const GkTopology* t) { return t->GetMarkWord() == current; };
    auto mark = [current](GkTopology* t) { t->SetMarkWord(current); };
    GkTA<GkVertexuse*> uses(context);
    vertex->GetVertexuses(uses);
    GkVertexuse* first = nullptr;
    for (unsigned long i = 0; i < uses.GetSize() && !first; ++i)
        if (uses[i]->GetShell() == shell)
            first = uses[i];
    if (!first)
        return 1000;
    GkVertexuse* sbuf[1024];
    GkTA<GkVertexuse*> stack(1024, sbuf, 0);
    mark(first);
    stack.Add(first);
    GkTA<GkLoopuse*> loopuses(context);
    GkTA<GkVertexuse*> around(context);
    while (stack.GetSize()) {
        GkVertexuse* vu = stack[stack.GetSize() - 1];
        stack.RemoveAt(stack.GetSize() - 1, 1);
        GkFaceuse* noted = nullptr;
        if (vu->IsEdgeVertexuse()) {
            // The links read in place, as the accessors read them.
            GkEdgeuse* eu = static_cast<GkEdgeuse*>(vu->GetUser());
            if (!eu) {
                GK_REPORT(1006);
                return 1006;
            }
            if (edgeuses)
                edgeuses->Add(eu);
            GkEdgeuse* mate = my_mate_of(eu);
            if (!mate) {
                GK_REPORT(1006);
                return 1006;
            }
            if (gktrav_EdgeuseShell(mate) == shell) {
                GkVertexuse* far = my_vertexuse_of(mate);
                if (!far) {
                    GK_REPORT(1006);
                    return 1006;
                }
                if (!marked(far)) {
                    mark(far);
                    stack.Add(far);
                }
            }
            if (eu->IsLoopEdgeuse())
                noted = my_loop_faceuse_of(eu);
        } else if (vu->IsLoopVertexuse()) {
            GkLoopuse const* const loopuse = static_cast<GkLoopuse const*>(vu->GetUser());
            noted = loopuse ? static_cast<GkFaceuse*>(loopuse->GetOwner()) : nullptr;
        }
        if (noted && !marked(noted)) {
            mark(noted);
            if (faceuses)
                faceuses->Add(noted);
            GkFace* face = gktrav_FaceOf(noted);
            if (face && !marked(face)) {
                mark(face);
                // Sound lists and rings are read in place, in the order the
                // accessors list them; any other goes through the accessor,
                // which reports it as before. A ring's shell is found once.
                GkLoopuse* ringOf = nullptr;
                GkShell* ringShell = nullptr;
                gktrav_EachFaceUse(
                    *noted, loopuses, around, [] { return true; }, [&](GkVertexuse* w, GkLoopuse* loopuse) {
                        if (loopuse != ringOf) {
                            ringOf = loopuse;
                            ringShell = gktrav_RingShell(loopuse);
                        }
                        if (w && !marked(w) && gktrav_UseShell(w, loopuse, ringShell) == shell) {
                            mark(w);
                            stack.Add(w);
                        }
                    });
            }
        }
        GkVertex* v = static_cast<GkVertex*>(vu->GetOwner());
        if (v && !marked(v)) {
            mark(v);
            auto take = [&](GkVertexuse* w) {
                if (w && !marked(w) && gktrav_VertexuseShell(w) == shell) {
                    mark(w);
                    stack.Add(w);
                }
            };
            if (!gktrav_EachListed<GkVertexuse>(*v, take)) {
                around.ReSet();
                v->GetVertexuses(around);
                for (unsigned long k = 0; k < around.GetSize(); ++k)
                    take(around[k]);
            }
        }
    }
    return 1000;
}

long GkTopologyTraverser::RemoveShell(GkShell* shell, GkShell* target)
{
    if (!shell || !target) {
        GK_REPORT(1007);
        return 1007;
    }
    long status = shell->TransferChildrenTo(target, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}
