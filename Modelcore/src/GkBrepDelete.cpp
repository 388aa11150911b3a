// Kill operators of the B-rep: the inverses of the make operators.

#include "GkBrep.h"
#include "GkCFace.h"
#include "GkSurface.h"
#include "GkTopologyTraverser.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkLoopuseInternal.h"
#include "GkTopologyTraverserInternal.h"
#include "GkOwningTopology.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>
#include <utility>

namespace {

// Reports of the B-rep family name the family, not this source file.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

// Whether a shell walk reached the vertex: one of its uses lies on a
// collected wire edgeuse or in a collected faceuse.
// Whether two vertices are still joined by edges within a small
// neighbourhood of the first. Found, the shell they share cannot have split;
// not found proves nothing, and the whole shell is searched.
int my_joined_nearby(GkVertex* from, GkVertex* to)
{
    const unsigned long limit = 256;
    GkContext const& context = *from->GetContext();
    GkTA<GkVertex*> seen(context);
    seen.Add(from);
    GkTA<GkEdge*> edges(context);
    for (unsigned long i = 0; i < seen.GetSize() && seen.GetSize() < limit; ++i) {
        edges.ReSet();
        seen[i]->GetEdges(edges);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkVertex* next = edges[e]->GetOtherVertex(seen[i]);
            if (next == to)
                return 1;
            int known = next == nullptr;
            for (unsigned long k = 0; k < seen.GetSize() && !known; ++k)
                known = seen[k] == next;
            if (!known)
                seen.Add(next);
        }
    }
    return 0;
}

// The edgeuses and faceuses shell walks reached, asked after vertex by
// vertex: a shell of many faces is asked once per vertex of a deleted face.
// A walk files thousands of uses and is asked a handful of times, so the
// marks it left answer first: a walk marks a faceuse when it lists it, and a
// vertexuse when it takes it, listing the vertexuse's edgeuse. Each walk's
// mark is fresh, so a use carrying the mark of a walk filed here was listed
// by it. A use without such a mark (marked since by a walk filed elsewhere,
// or never reached) is looked for in the lists themselves, so the answers are
// exactly those of the lists.
class ReachedUses {
public:
    // Files a walk that has just ended: mark is the one it made.
    void Add(GkTA<GkEdgeuse*> const& edgeuses, GkTA<GkFaceuse*> const& faceuses, unsigned long mark)
    {
        m_vMarks.push_back(mark);
        m_vUses.reserve(m_vUses.size() + edgeuses.GetSize() + faceuses.GetSize());
        if (edgeuses.GetSize())
            m_vUses.insert(m_vUses.end(), edgeuses.GetDataArray(), edgeuses.GetDataArray() + edgeuses.GetSize());
        if (faceuses.GetSize())
            m_vUses.insert(m_vUses.end(), faceuses.GetDataArray(), faceuses.GetDataArray() + faceuses.GetSize());
    }

    // Whether a walk reached a use of the vertex, its edgeuse's mate or its
    // faceuse's other side.
    int Reaches(GkVertex* vertex) const
    {
        GkTA<GkVertexuse*> uses(*vertex->GetContext());
        vertex->GetVertexuses(uses);
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkEdgeuse* edgeuse = uses[i]->IsEdgeVertexuse() ? uses[i]->GetEdgeuse() : nullptr;
            GkFaceuse* faceuse = uses[i]->GetFaceuse();
            if (edgeuse && (HasEdgeuse(edgeuse) || HasEdgeuse(edgeuse->GetMate())))
                return 1;
            if (faceuse && (HasFaceuse(faceuse) || HasFaceuse(faceuse->GetOtherFaceuse())))
                return 1;
        }
        return 0;
    }

private:
    int Filed(unsigned long mark) const
    {
        return std::find(m_vMarks.begin(), m_vMarks.end(), mark) != m_vMarks.end();
    }

    // An edgeuse is listed when its vertexuse, still naming it, was taken.
    int HasEdgeuse(GkEdgeuse const* use) const
    {
        GkVertexuse const* start = use ? use->GetVertexusePointer() : nullptr;
        if (start && start->IsEdgeVertexuse() && start->GetUser() == static_cast<void const*>(use) &&
            Filed(start->GetMarkWord()))
            return 1;
        return Listed(use);
    }

    int HasFaceuse(GkFaceuse const* use) const
    {
        if (use && Filed(use->GetMarkWord()))
            return 1;
        return Listed(use);
    }

    int Listed(void const* use) const
    {
        return std::find(m_vUses.begin(), m_vUses.end(), use) != m_vUses.end();
    }

    std::vector<unsigned long> m_vMarks;
    std::vector<void const*> m_vUses;
};

// The vertices and faces a far-side search has met. Such a search meets few
// before it runs into the first search, so a short list is searched in turn;
// a longer one is hashed as well.
class MetSet {
public:
    // Whether the element was new.
    bool Insert(void const* element)
    {
        if (m_vList.size() < kShort) {
            if (std::find(m_vList.begin(), m_vList.end(), element) != m_vList.end())
                return false;
            m_vList.push_back(element);
            return true;
        }
        if (m_hash.empty())
            m_hash.insert(m_vList.begin(), m_vList.end());
        return m_hash.insert(element).second;
    }

    void Clear()
    {
        m_vList.clear();
        m_hash.clear();
    }

private:
    static const std::size_t kShort = 32;
    std::vector<void const*> m_vList;
    std::unordered_set<void const*> m_hash;
};

// A vertexuse's shell read from its links alone, without asking any
// accessor that reports: null when a link is missing or of another kind.
GkShell* my_linked_shell(GkVertexuse const* use)
{
    if (use->IsShellVertexuse())
        return static_cast<GkShell*>(use->GetUser());
    GkLoopuse const* ring = nullptr;
    if (use->IsEdgeVertexuse()) {
        GkEdgeuse const* edgeuse = static_cast<GkEdgeuse const*>(use->GetUser());
        if (!edgeuse)
            return nullptr;
        if (edgeuse->IsShellEdgeuse())
            return static_cast<GkShell*>(edgeuse->GetUser());
        if (!edgeuse->IsLoopEdgeuse())
            return nullptr;
        ring = static_cast<GkLoopuse const*>(edgeuse->GetUser());
    } else if (use->IsLoopVertexuse()) {
        ring = static_cast<GkLoopuse const*>(use->GetUser());
    }
    return ring ? gktrav_RingShell(ring) : nullptr;
}

// The search from the far side of a split: the vertices and faceuses reached
// from a vertex of the deleted face the first search has not found yet, kept
// apart from the marks, which belong to the first search. It is only a
// reason to stop early: when it runs out before meeting anything the first
// search reached, the face most likely cut the shell, and the first search
// would have had to go over the whole rest of the shell to learn as much. A
// 0 then proves nothing, as any 0 here, and the full walk decides. It leaves
// no trace: it sets no mark and reads the links only where no accessor can
// report; at a link it cannot read so, it stops for good.
class FarSide {
public:
    FarSide(GkShell* shell, unsigned long mark, std::vector<GkVertex*> const& roots)
        : m_pShell(shell), m_ulMark(mark), m_vRoots(roots)
    {
        Restart();
    }

    // One vertex of the search. 1 when it ran out on its own, 0 otherwise;
    // once every root has met the first search, or a link could not be
    // read, it stays idle.
    int Step()
    {
        if (m_bIdle)
            return 0;
        if (m_ulHead == m_vQueue.size())
            return 1;
        GkVertex* vertex = m_vQueue[m_ulHead++];
        int outcome = kGoOn;
        bool const sound = gktrav_EachListed<GkVertexuse>(*vertex, [&](GkVertexuse* use) {
            if (outcome == kGoOn && use)
                outcome = Take(use);
        });
        if (!sound || outcome == kStop)
            return Stop();
        if (outcome == kMet)
            return Restart();
        return 0;
    }

    // The first search found the vertex the current search started from.
    void Found(GkVertex* vertex)
    {
        if (!m_bIdle && vertex == m_vQueue[0])
            Restart();
    }

private:
    enum { kGoOn, kMet, kStop };

    int Marked(GkTopology const* topology) const { return topology->GetMarkWord() == m_ulMark; }

    // The steps of the first search from one use, read from the links.
    int Take(GkVertexuse* use)
    {
        GkShell* const shell = my_linked_shell(use);
        if (!shell)
            return kStop;
        if (shell != m_pShell)
            return kGoOn;
        GkLoopuse const* ring = nullptr;
        if (use->IsEdgeVertexuse()) {
            GkEdgeuse const* edgeuse = static_cast<GkEdgeuse const*>(use->GetUser());
            GkEdgeuse* mate = edgeuse->GetMate();
            GkVertexuse const* far = mate ? mate->GetVertexusePointer() : nullptr;
            if (!far)
                return kStop;
            GkShell* const mateShell = mate->IsShellEdgeuse() ? static_cast<GkShell*>(mate->GetUser())
                                       : mate->IsLoopEdgeuse() && mate->GetUser()
                                           ? gktrav_RingShell(static_cast<GkLoopuse const*>(mate->GetUser()))
                                           : nullptr;
            if (!mateShell)
                return kStop;
            if (mateShell == m_pShell && Reach(far->GetVertex()) == kMet)
                return kMet;
            if (edgeuse->IsLoopEdgeuse())
                ring = static_cast<GkLoopuse const*>(edgeuse->GetUser());
        } else if (use->IsLoopVertexuse()) {
            ring = static_cast<GkLoopuse const*>(use->GetUser());
        }
        // The ring's shell was found, so its owner is a faceuse.
        GkFaceuse const* noted = ring ? static_cast<GkFaceuse const*>(ring->GetOwner()) : nullptr;
        if (!noted)
            return kGoOn;
        if (Marked(noted))
            return kMet;
        if (!m_seen.Insert(noted))
            return kGoOn;
        int outcome = kGoOn;
        auto take = [&](GkVertexuse* w, GkLoopuse const* loopuse, GkShell* ringShell) {
            if (outcome != kGoOn || !w)
                return;
            GkShell* wShell = nullptr;
            GkEdgeuse const* edgeuse =
                w->IsEdgeVertexuse() ? static_cast<GkEdgeuse const*>(w->GetUser()) : nullptr;
            if (ringShell && edgeuse && edgeuse->IsLoopEdgeuse() &&
                edgeuse->GetUser() == static_cast<void const*>(loopuse))
                wShell = ringShell;
            else
                wShell = my_linked_shell(w);
            if (!wShell)
                outcome = kStop;
            else if (wShell == m_pShell)
                outcome = Reach(w->GetVertex());
        };
        bool const sound = gktrav_EachListed<GkLoopuse>(*noted, [&](GkLoopuse* loopuse) {
            if (outcome != kGoOn)
                return;
            GkShell* const ringShell = gktrav_RingShell(loopuse);
            if (loopuse->IsVertexLoopuse()) {
                take(loopuse->GetVertexuse(), loopuse, ringShell);
                return;
            }
            if (!gktrav_EachRingUse(*loopuse, [&](GkVertexuse* w) { take(w, loopuse, ringShell); }))
                outcome = kStop;
        });
        return sound ? outcome : kStop;
    }

    // kMet when the vertex belongs to the first search.
    int Reach(GkVertex* vertex)
    {
        if (!vertex)
            return kGoOn;
        if (Marked(vertex))
            return kMet;
        if (m_seen.Insert(vertex))
            m_vQueue.push_back(vertex);
        return kGoOn;
    }

    // Starts again from the next vertex of the face, in face order, that the
    // first search has not found.
    int Restart()
    {
        m_vQueue.clear();
        m_seen.Clear();
        m_ulHead = 0;
        while (m_ulNextRoot < m_vRoots.size()) {
            GkVertex* root = m_vRoots[m_ulNextRoot++];
            if (!Marked(root)) {
                m_vQueue.push_back(root);
                m_seen.Insert(root);
                return 0;
            }
        }
        return Stop();
    }

    int Stop()
    {
        m_bIdle = true;
        return 0;
    }

    GkShell* m_pShell;
    unsigned long m_ulMark;
    std::vector<GkVertex*> const& m_vRoots;
    std::size_t m_ulNextRoot = 0;
    std::vector<GkVertex*> m_vQueue;
    std::size_t m_ulHead = 0;
    MetSet m_seen;
    bool m_bIdle = false;
};

// Whether a walk of the shell from the first vertex reaches every other
// vertex of the list that is not a shell vertex, searched outward from the
// first vertex and stopped as soon as all of them are found. The steps are
// those of the shell walk: a vertexuse in the shell leads to the far end of
// its edgeuse when the mate lies in the shell, to the vertices of its
// faceuse's loops (once per face) and to every use in the shell of its own
// vertex. What such a search reaches, the full walk reaches, so a 1 lets a
// face deleted from a large shell skip the walk over the whole shell; a 0
// (or anything malformed) proves nothing and the full walk decides.
int my_reaches_nearby(GkVertex* start, GkShell* shell, GkTA<GkVertex*> const& vertices)
{
    GkContext const& context = *start->GetContext();
    if (start->IsShellVertex())
        return 0;
    // The vertices still to be found, sorted for lookup.
    std::vector<GkVertex const*> targets;
    std::vector<GkVertex*> roots; // the same, in face order, for the far side
    targets.reserve(vertices.GetSize());
    roots.reserve(vertices.GetSize());
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (vertices[i] != start && !vertices[i]->IsShellVertex()) {
            targets.push_back(vertices[i]);
            roots.push_back(vertices[i]);
        }
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    unsigned long wanted = targets.size();
    if (!wanted)
        return 0; // nothing to search for: the walk answers as before
    start->NewMark();
    GkVertex* qbuf[256];
    GkTA<GkVertex*> queue(256, qbuf, 0);
    GkTA<GkVertexuse*> uses(context);
    GkTA<GkLoopuse*> loopuses(context);
    GkTA<GkVertexuse*> around(context);
    // The walk starts from a use of the first vertex in the shell.
    int inShell = 0;
    start->GetVertexuses(uses);
    for (unsigned long i = 0; i < uses.GetSize() && !inShell; ++i)
        inShell = uses[i] && uses[i]->GetShell() == shell;
    if (!inShell)
        return 0;
    start->Mark();
    queue.Add(start);
    FarSide farSide(shell, start->GetMarkWord(), roots);
    auto reach = [&](GkVertex* w) {
        if (w && !w->IsMarked()) {
            w->Mark();
            queue.Add(w);
            if (std::binary_search(targets.begin(), targets.end(), static_cast<GkVertex const*>(w))) {
                --wanted;
                farSide.Found(w);
            }
        }
    };
    for (unsigned long q = 0; q < queue.GetSize() && wanted; ++q) {
        uses.ReSet();
        queue[q]->GetVertexuses(uses);
        for (unsigned long i = 0; i < uses.GetSize() && wanted; ++i) {
            GkVertexuse* vu = uses[i];
            if (!vu || gktrav_VertexuseShell(vu) != shell)
                continue;
            GkFaceuse* noted = nullptr;
            if (vu->IsEdgeVertexuse()) {
                GkEdgeuse* eu = vu->GetEdgeuse();
                GkEdgeuse* mate = eu ? eu->GetMate() : nullptr;
                if (!mate)
                    return 0;
                if (gktrav_EdgeuseShell(mate) == shell) {
                    GkVertexuse* far = mate->GetVertexuse();
                    if (!far)
                        return 0;
                    reach(far->GetVertex());
                }
                if (eu->IsLoopEdgeuse())
                    noted = vu->GetFaceuse();
            } else if (vu->IsLoopVertexuse()) {
                noted = vu->GetFaceuse();
            }
            GkFace* face = noted ? noted->GetFace() : nullptr;
            if (!noted || noted->IsMarked() || !face || face->IsMarked())
                continue;
            noted->Mark();
            face->Mark();
            GkLoopuse* ring = nullptr;
            GkShell* ringShell = nullptr;
            gktrav_EachFaceUse(
                *noted, loopuses, around, [&wanted] { return wanted != 0; },
                [&](GkVertexuse* use, GkLoopuse* loopuse) {
                    if (loopuse != ring) {
                        ring = loopuse;
                        ringShell = gktrav_RingShell(loopuse);
                    }
                    if (use && gktrav_UseShell(use, loopuse, ringShell) == shell)
                        reach(use->GetVertex());
                });
        }
        // The far side takes a step for each of this search's: it runs out
        // first only when what it holds is cut off from here.
        if (wanted && farSide.Step())
            return 0;
    }
    return wanted == 0;
}

// ReachedUses' answer for one vertex, without filing the whole walk: the
// few uses that would name the vertex are looked for in the lists.
int my_reached(GkVertex* vertex, GkTA<GkEdgeuse*> const& edgeuses, GkTA<GkFaceuse*> const& faceuses)
{
    GkTA<GkVertexuse*> uses(*vertex->GetContext());
    vertex->GetVertexuses(uses);
    std::vector<void const*> wantedEdgeuses, wantedFaceuses;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* edgeuse = uses[i]->IsEdgeVertexuse() ? uses[i]->GetEdgeuse() : nullptr;
        GkFaceuse* faceuse = uses[i]->GetFaceuse();
        if (edgeuse) {
            wantedEdgeuses.push_back(edgeuse);
            wantedEdgeuses.push_back(edgeuse->GetMate());
        }
        if (faceuse) {
            wantedFaceuses.push_back(faceuse);
            wantedFaceuses.push_back(faceuse->GetOtherFaceuse());
        }
    }
    // A walk lists thousands of uses against a handful wanted: a one-word
    // sieve of the wanted addresses passes over nearly all of them, and only
    // what passes it is looked for in the wanted list.
    auto anyWanted = [](std::vector<void const*> const& list, auto const* uses, unsigned long count) {
        uint64_t sieve = 0;
        for (void const* use : list)
            if (use)
                sieve |= uint64_t(1) << ((reinterpret_cast<std::uintptr_t>(use) >> 4) & 63);
        if (!sieve)
            return 0;
        for (unsigned long k = 0; k < count; ++k) {
            void const* const use = static_cast<void const*>(uses[k]);
            if (!(sieve >> ((reinterpret_cast<std::uintptr_t>(use) >> 4) & 63) & 1))
                continue;
            if (use && std::find(list.begin(), list.end(), use) != list.end())
                return 1;
        }
        return 0;
    };
    if (edgeuses.GetSize() &&
        anyWanted(wantedEdgeuses, edgeuses.GetDataArray(), edgeuses.GetSize()))
        return 1;
    if (faceuses.GetSize() &&
        anyWanted(wantedFaceuses, faceuses.GetDataArray(), faceuses.GetSize()))
        return 1;
    return 0;
}

// Gives a new shell what a walk collected: wire edgeuses are re-pointed,
// faceuses move out of the walked shell.
void my_fill_shell(GkShell* target, GkShell* walked, GkTA<GkEdgeuse*> const& edgeuses,
                   GkTA<GkFaceuse*> const& faceuses)
{
    unsigned long const edgeCount = edgeuses.GetSize();
    GkEdgeuse* const* const edgeuse = edgeCount ? edgeuses.GetDataArray() : nullptr;
    for (unsigned long i = 0; i < edgeCount; ++i)
        if (edgeuse[i]->IsShellEdgeuse())
            edgeuse[i]->SetUser(16013, target);
    unsigned long const faceCount = faceuses.GetSize();
    GkFaceuse* const* const faceuse = faceCount ? faceuses.GetDataArray() : nullptr;
    // A walk that has taken every faceuse of a sound list leaves it empty: the
    // list is dropped at once, as each faceuse is relinked in whole below.
    // Every child on the ring carries the walk's mark and every faceuse names
    // the list as its owner, so the two are the same uses.
    int whole = faceCount && faceCount == walked->GetSize();
    if (whole) {
        unsigned long const current = walked->GetContext()->GetCurrentMark();
        GkTopology* const head = walked->GetList();
        GkTopology* t = head;
        unsigned long listed = 0;
        do {
            whole = t && ++listed <= faceCount && t->GetMarkWord() == current;
            if (!whole)
                break;
            t = t->GetNext();
        } while (whole && t && t != head);
        whole = whole && t == head && listed == faceCount;
    }
    for (unsigned long i = 0; i < faceCount && whole; ++i)
        whole = faceuse[i]->GetOwner() == walked;
    if (whole)
        walked->UpdateList(nullptr);
    for (unsigned long i = 0; i < faceCount; ++i) {
        if (!whole && faceuse[i]->GetOwner() == walked)
            walked->Remove(faceuse[i]);
        target->PostInsert(faceuse[i]);
    }
}

// The room of the lists the walk of a wire edge's deletion fills, kept on the
// thread from deletion to deletion: a solid merged piece by piece has its
// wire edges deleted hundreds of times from a shell of thousands of uses, and
// each walk grew its lists from nothing, zeroing and copying them at every
// doubling. The lists are handed the room empty (a list writes each use
// before it reads it, and goes on in a buffer of its own past the room) and
// the room is grown after a walk to what it listed, up to a bound. A deletion
// made while the room is out has lists of its own.
class WalkRoom {
public:
    WalkRoom()
    {
        State& state = Held();
        if (!state.out) {
            state.out = true;
            m_pState = &state;
        }
    }
    // The room grows once the lists on it are gone.
    ~WalkRoom()
    {
        if (!m_pState)
            return;
        my_grow(m_pState->edgeuses, m_pState->edgeuseRoom, m_ulEdgeuses);
        my_grow(m_pState->faceuses, m_pState->faceuseRoom, m_ulFaceuses);
        m_pState->out = false;
    }
    WalkRoom(const WalkRoom&) = delete;
    WalkRoom& operator=(const WalkRoom&) = delete;

    // The room for the edgeuses and the faceuses, and how many each holds;
    // none while the room is out.
    GkEdgeuse** Edgeuses() const { return m_pState ? m_pState->edgeuses.get() : nullptr; }
    unsigned long EdgeuseRoom() const { return m_pState ? m_pState->edgeuseRoom : 0; }
    GkFaceuse** Faceuses() const { return m_pState ? m_pState->faceuses.get() : nullptr; }
    unsigned long FaceuseRoom() const { return m_pState ? m_pState->faceuseRoom : 0; }

    // Room for as many as a walk listed, for the next.
    void Want(unsigned long edgeuses, unsigned long faceuses)
    {
        m_ulEdgeuses = edgeuses;
        m_ulFaceuses = faceuses;
    }

private:
    static const unsigned long kMost = 1UL << 16;
    struct State {
        std::unique_ptr<GkEdgeuse*[]> edgeuses;
        unsigned long edgeuseRoom = 0;
        std::unique_ptr<GkFaceuse*[]> faceuses;
        unsigned long faceuseRoom = 0;
        bool out = false;
    };
    static State& Held()
    {
        thread_local State state;
        return state;
    }
    template <class T> static void my_grow(std::unique_ptr<T*[]>& room, unsigned long& size, unsigned long wanted)
    {
        if (wanted <= size || wanted > kMost)
            return;
        unsigned long grown = size ? size : 256;
        while (grown < wanted)
            grown *= 2;
        room.reset(new (std::nothrow) T*[grown]);
        size = room ? grown : 0;
    }
    State* m_pState = nullptr;
    unsigned long m_ulEdgeuses = 0;
    unsigned long m_ulFaceuses = 0;
};

// The vertex shells a wire edge's deletion gives the ends it leaves without
// edges, made before the edge is touched: when the heap has no room for
// them the edge is still whole, where a shell refused after it went would
// leave an end's use naming a shell of edges. Those not taken go back.
class SpareShells {
public:
    ~SpareShells()
    {
        while (m_iCount)
            delete m_pShells[--m_iCount];
    }
    void Make(GkBrep* brep, int count)
    {
        while (m_iCount < count && m_iCount < 2)
            m_pShells[m_iCount++] = new (brep) GkShell;
    }
    // In the order they were made; null when none is left.
    GkShell* Take()
    {
        if (m_iTaken >= m_iCount)
            return nullptr;
        GkShell* shell = m_pShells[m_iTaken];
        m_pShells[m_iTaken++] = nullptr;
        return shell;
    }

private:
    GkShell* m_pShells[2] = {nullptr, nullptr};
    int m_iCount = 0;
    int m_iTaken = 0;
};

// A vertex shell for a vertex left without edges, appended to the region.
GkShell* my_new_vertex_shell(GkBrep* brep, GkRegion* region, GkVertex* vertex, SpareShells& spare)
{
    GkShell* shell = spare.Take();
    if (!shell)
        shell = new (brep) GkShell;
    region->PostInsert(shell);
    GkVertexuse* use = vertex->GetPrimaryVertexuse();
    shell->SetShellType(GK_TYPE_VERTEXUSE);
    shell->SetContentHead(use);
    if (use)
        use->SetUser(16013, shell);
    return shell;
}

// Makes a shell a vertex shell of the vertex's first use.
void my_make_vertex_shell(GkShell* shell, GkVertex* vertex)
{
    GkVertexuse* use = vertex->GetPrimaryVertexuse();
    shell->SetShellType(GK_TYPE_VERTEXUSE);
    shell->SetContentHead(use);
    if (use)
        use->SetUser(16013, shell);
}

GkEdgeuse* my_first_edgeuse_at(GkVertex* vertex)
{
    GkTA<GkEdge*> edges(*vertex->GetContext());
    vertex->GetEdges(edges);
    return edges.GetSize() ? edges[0]->GetPrimaryEdgeuse() : nullptr;
}


// A loopuse takes the ring through an edgeuse: the ring becomes its content.
long my_take_ring(GkLoopuse* loopuse, GkEdgeuse* through)
{
    if (!loopuse || !through)
        return 1000;
    return loopuse->CollectEdgeuses(through);
}

// A vertexuse left by a deleted edge becomes a vertex loop's content.
void my_vertex_content(GkLoopuse* loopuse, GkVertexuse* use)
{
    use->SetUser(16004, loopuse);
    loopuse->SetVertexuse(use);
}

long my_drop_vertexuse(GkVertexuse* use)
{
    GkVertex* vertex = use ? use->GetVertex() : nullptr;
    if (!vertex)
        return 1006;
    vertex->Remove(use);
    delete use;
    return 1000;
}

// Deleting an edge between two faces joins them (or two loops of one face)
// into one; deleting an edge used twice by one loop cuts that loop in two.
long my_delete_manifold_edge(GkBrep* brep, GkEdge* edge)
{
    GkEdgeuse* e1 = edge->GetPrimaryEdgeuse();
    GkEdgeuse* e2 = e1 ? e1->GetMate() : nullptr;
    GkEdgeuse* e3 = e1 ? e1->GetRadial() : nullptr;
    GkEdgeuse* e4 = e3 ? e3->GetMate() : nullptr;
    if (!e1 || !e2 || !e3 || !e4)
        GKBREP_FAIL(1006);
    GkLoopuse* L1 = e1->GetLoopuse();
    GkLoopuse* L2 = e2->GetLoopuse();
    GkLoopuse* L3 = e3->GetLoopuse();
    GkLoopuse* L4 = e4->GetLoopuse();
    if (!L1 || !L2 || !L3 || !L4)
        GKBREP_FAIL(1006);
    GkFaceuse* FU1 = L1->GetFaceuse();
    GkFaceuse* FU3 = L3->GetFaceuse();
    GkFace* F1 = FU1 ? FU1->GetFace() : nullptr;
    GkFace* F2 = FU3 ? FU3->GetFace() : nullptr;
    if (!FU1 || !F1 || !F2)
        GKBREP_FAIL(1006);
    // Everything the deletion needs is looked up before the first link changes.
    GkVertexuse* u1 = e1->GetVertexuse();
    GkVertexuse* u2 = e2->GetVertexuse();
    GkVertexuse* u3 = e3->GetVertexuse();
    GkVertexuse* u4 = e4->GetVertexuse();
    if (!u1 || !u2 || !u3 || !u4 || !u1->GetVertex() || !u2->GetVertex() || !u3->GetVertex() || !u4->GetVertex())
        GKBREP_FAIL(1006);
    // Joining two holes would leave no outer boundary: refused before any link
    // changes (the loopuse orientations are known from the start).
    if (L1 != L3 && L1->GetOrientation() == 2 && L3->GetOrientation() == 2)
        GKBREP_FAIL(1001);
    F1->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    F2->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);

    int const upwardSide = FU1 == F1->GetUpwardFaceuse();
    int const sidesAgree = FU3 && FU1->GetOrientation() == FU3->GetOrientation();
    int const strut1 = e1->IsStrut();
    int const strut3 = e3->IsStrut();
    int const isolated = L1 != L3 && e1->GetCCWEdgeuse() == e1 && e3->GetCCWEdgeuse() == e3;
    if (L1 != L3 && F1->GetSurfacePointer() != F2->GetSurfacePointer()) {
        F1->RemoveParameterSpaceCurves();
        F2->RemoveParameterSpaceCurves();
    }

    // The loop a cut of one loop gives, and its two uses, are made before
    // the first link changes: an exhausted heap then leaves the rings as
    // they were and nothing made behind.
    GkFaceuse* otherFU = nullptr;
    GkLoop* cutLoop = nullptr;
    GkLoopuse* cutUp = nullptr;
    GkLoopuse* cutDown = nullptr;
    if (L1 == L3 && !isolated) {
        otherFU = FU1->GetOtherFaceuse();
        if (!otherFU)
            GKBREP_FAIL(1006);
        try {
            cutLoop = new (brep) GkLoop;
            cutUp = new (brep) GkLoopuse;
            cutDown = new (brep) GkLoopuse;
        } catch (...) {
            delete cutUp;
            delete cutLoop;
            throw;
        }
    }

    GkEdgeuse* cw1 = e1->GetCWEdgeuse();
    GkEdgeuse* cw2 = e2->GetCWEdgeuse();
    GkEdgeuse* cw3 = e3->GetCWEdgeuse();
    GkEdgeuse* cw4 = e4->GetCWEdgeuse();
    auto link = [](GkEdgeuse* before, GkEdgeuse* after) {
        if (before)
            before->SetCCWEdgeuse(after);
        if (after)
            after->SetCWEdgeuse(before);
    };
    if (e3->GetCCWEdgeuse() == e3) {
        link(cw1, e1->GetCCWEdgeuse());
        link(cw2, e2->GetCCWEdgeuse());
    } else if (e1->GetCCWEdgeuse() == e1) {
        link(cw3, e3->GetCCWEdgeuse());
        link(cw4, e4->GetCCWEdgeuse());
    } else {
        GkEdgeuse* n1 = e1->GetCCWEdgeuse();
        GkEdgeuse* n2 = e2->GetCCWEdgeuse();
        GkEdgeuse* n3 = e3->GetCCWEdgeuse();
        GkEdgeuse* n4 = e4->GetCCWEdgeuse();
        link(cw1, n3);
        link(cw3, n1);
        link(cw2, n4);
        link(cw4, n2);
    }

    GkContext const& context = *brep->GetContext();
    GkLoopuse* N1 = L1;
    GkLoopuse* N4 = L4;
    if (L1 == L3 && !isolated) {
        GkLoop* loop = cutLoop;
        N1 = cutUp;
        N4 = cutDown;
        if (!loop || !N1 || !N4)
            GKBREP_FAIL(1006);
        N1->SetLoop(loop);
        N4->SetLoop(loop);
        N1->SetOtherLoopuse(N4);
        N4->SetOtherLoopuse(N1);
        N1->SetOrientation(2);
        N4->SetOrientation(2);
        FU1->PostInsert(N1);
        otherFU->PostInsert(N4);
        loop->SetLoopuse(upwardSide ? N1 : N4);
    }

    // The surviving loopuse of a join (step "two loops").
    GkLoopuse* K = L1;
    GkLoopuse* G = L3;
    if (L1 != L3 && L1->GetOrientation() == 1 && L3->GetOrientation() == 2) {
        K = L3;
        G = L1;
    }

    long status = 1000;
    if (isolated) {
        my_vertex_content(K, K == L1 ? u1 : u4);
        my_vertex_content(K->GetOtherLoopuse(), K == L1 ? u4 : u1);
    } else if (strut1) {
        my_vertex_content(N1, u1);
        my_vertex_content(N4, u4);
    } else {
        my_drop_vertexuse(u1);
        my_drop_vertexuse(u4);
    }
    if (strut3 && !isolated) {
        my_vertex_content(strut1 ? L2 : N4, u2);
        my_vertex_content(strut1 ? L3 : N1, u3);
    } else {
        my_drop_vertexuse(u2);
        my_drop_vertexuse(u3);
    }

    if (cw1 == e1) {
        cw1 = nullptr;
        cw2 = nullptr;
    }
    if (cw3 == e3) {
        cw3 = nullptr;
        cw4 = nullptr;
    }
    // Struts hand over neighbours that are themselves deleted uses.
    GkEdgeuse* dead[4] = {e1, e2, e3, e4};
    GkEdgeuse** kept[4] = {&cw1, &cw2, &cw3, &cw4};
    for (GkEdgeuse** n : kept)
        for (GkEdgeuse* d : dead)
            if (*n == d)
                *n = nullptr;
    for (GkEdgeuse* d : dead) {
        edge->Remove(d);
        delete d;
    }
    brep->GetEdgeList()->Remove(edge);
    delete edge;

    if (strut1 || strut3) {
        if (strut3 && !strut1) {
            if ((status = my_take_ring(L2, cw4)) != 1000 || (status = my_take_ring(L3, cw1)) != 1000)
                GKBREP_FAIL(status);
        } else if (strut1 && !strut3) {
            if ((status = my_take_ring(L2, cw2)) != 1000 || (status = my_take_ring(L3, cw3)) != 1000)
                GKBREP_FAIL(status);
        }
        return 1000;
    }
    if (L1 == L3) {
        GkEdgeuse* r1 = cw1;
        GkEdgeuse* r2 = cw2;
        GkEdgeuse* r3 = cw3;
        GkEdgeuse* r4 = cw4;
        if (L2->GetOrientation() == 1) {
            // Take the rings tentatively, then keep the outer one with the old loop.
            if ((status = my_take_ring(L2, r2)) != 1000 || (status = my_take_ring(L3, r3)) != 1000 ||
                (status = my_take_ring(N1, r1)) != 1000 || (status = my_take_ring(N4, r4)) != 1000)
                GKBREP_FAIL(status);
            GkOrTy orientation = 0;
            status = F1->ComputeLoopOrientation(L2->GetLoop(), orientation, nullptr, 0);
            if (status != 1000)
                GKBREP_FAIL(status);
            if (orientation != 1) {
                std::swap(r1, r3);
                std::swap(r2, r4);
            }
        }
        if ((status = my_take_ring(N1, r1)) != 1000 || (status = my_take_ring(L2, r2)) != 1000 ||
            (status = my_take_ring(L3, r3)) != 1000 || (status = my_take_ring(N4, r4)) != 1000)
            GKBREP_FAIL(status);
        return 1000;
    }

    GkFaceuse* FKU = K->GetFaceuse();
    GkFace* FK = FKU ? FKU->GetFace() : nullptr;
    GkFaceuse* FGU = G->GetFaceuse();
    GkFace* FG = FGU ? FGU->GetFace() : nullptr;
    if (!FK || !FG)
        GKBREP_FAIL(1006);
    if (!isolated) {
        GkEdgeuse* a = cw1 ? cw1 : cw3;
        GkEdgeuse* b = cw1 ? cw2 : cw4;
        // The ring through a is the joined ring on K's side (the two loops lay
        // on the same side of the edge); the other side goes to K's mate.
        if ((status = my_take_ring(K, a)) != 1000 || (status = my_take_ring(K->GetOtherLoopuse(), b)) != 1000)
            GKBREP_FAIL(status);
    }
    GkLoop* goneLoop = G->GetLoop();
    GkLoopuse* goneMate = G->GetOtherLoopuse();
    status = FG->RemoveLoop(goneLoop);
    if (status != 1000)
        GKBREP_FAIL(status);
    if (FG == FK) {
        delete goneLoop;
        delete goneMate;
        delete G;
        return 1000;
    }
    if (FG->GetSurfacePointer() == FK->GetSurfacePointer()) {
        GkExtent2d domain = FK->GetUVDomain();
        GkExtent2d const add = FG->GetUVDomain();
        domain = GkExtent2d(GkVector2d(std::fmin(domain.GetMin().x, add.GetMin().x),
                                       std::fmin(domain.GetMin().y, add.GetMin().y)),
                            GkVector2d(std::fmax(domain.GetMax().x, add.GetMax().x),
                                       std::fmax(domain.GetMax().y, add.GetMax().y)));
        FK->SetUVDomain(domain);
    }
    delete goneLoop;
    delete goneMate;
    delete G;

    GkTA<GkLoop*> rest(context);
    FG->GetLoops(rest);
    for (unsigned long i = 0; i < rest.GetSize(); ++i) {
        GkLoop* loop = rest[i];
        status = FG->RemoveLoop(loop);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (!sidesAgree) {
            GkLoopuse* primary = nullptr;
            GkLoopuse* other = nullptr;
            loop->GetLoopuses(primary, other);
            loop->SetLoopuse(other);
        }
        status = FK->InsertLoop(loop);
        if (status != 1000)
            GKBREP_FAIL(status);
    }

    GkSurface* surface = FG->GetSurfacePointer();
    GkObject* owner = surface ? surface->GetOwner() : nullptr;
    if (owner && owner != static_cast<GkObject*>(FG)) {
        if (!gktopo_IsCompositeFace(owner))
            GKBREP_FAIL(1001);
        status = static_cast<GkCFace*>(owner)->RemoveFace(FG);
        if (status != 1000)
            GKBREP_FAIL(status);
    }
    GkFaceuse* up = nullptr;
    GkFaceuse* down = nullptr;
    FG->GetFaceuses(up, down);
    delete up; // each unlinks itself from its shell
    delete down;
    brep->GetFaceList()->Remove(FG);
    delete FG;
    return 1000;
}

} // namespace

// Callers that detach loops and shells themselves use this: no editing switch,
// no notice, and loopuses or shells naming the uses are left to the caller.
long GkBrep::DeleteWireEdgeSimple(GkEdge* edge)
{
    if (!edge)
        GKBREP_FAIL(1006);
    GkEdgeuse* first = edge->GetPrimaryEdgeuse();
    GkEdgeuse* second = first ? first->GetMate() : nullptr;
    if (!first || !second)
        GKBREP_FAIL(1006);
    GkVertexuse* firstUse = first->GetVertexuse();
    GkVertexuse* secondUse = second->GetVertexuse();
    GkVertex* firstVertex = firstUse ? firstUse->GetVertex() : nullptr;
    GkVertex* secondVertex = secondUse ? secondUse->GetVertex() : nullptr;
    // Everything is checked before anything is unlinked.
    if (!firstVertex || !secondVertex)
        GKBREP_FAIL(1006);
    firstVertex->Remove(firstUse);
    secondVertex->Remove(secondUse);
    delete firstUse;
    delete secondUse;
    edge->Remove(first);
    edge->Remove(second);
    delete first;
    delete second;
    m_pEdges->Remove(edge);
    delete edge;
    if (!firstVertex->GetList()) {
        m_pVertices->Remove(firstVertex);
        delete firstVertex;
    }
    if (secondVertex != firstVertex && !secondVertex->GetList()) {
        m_pVertices->Remove(secondVertex);
        delete secondVertex;
    }
    return 1000;
}

long GkBrep::DeleteVertex(GkVertex* vertex)
{
    if (!m_bEditInProgress)
        GKBREP_FAIL(1001);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    if (!vertex)
        GKBREP_FAIL(1006);
    GkTA<GkEdge*> edges(*GetContext());
    vertex->GetEdges(edges);
    if (edges.GetSize())
        GKBREP_FAIL(1001);
    GkVertexuse* use = vertex->GetPrimaryVertexuse();
    if (use && use->IsShellVertexuse()) {
        GkShell* shell = static_cast<GkShell*>(use->GetUser());
        if (shell && shell->IsVertexShell() && shell->GetList() == use) {
            shell->SetContentHead(nullptr);
            delete shell; // unlinks itself from its region
        }
        m_pVertices->Remove(vertex);
        vertex->Remove(use);
        delete use;
        delete vertex;
        return 1000;
    }
    GkTA<GkVertexuse*> uses(*GetContext());
    vertex->GetVertexuses(uses);
    if (uses.GetSize() != 2 || !uses[0]->IsLoopVertexuse() || !uses[1]->IsLoopVertexuse())
        GKBREP_FAIL(1001);
    GkLoopuse* loopuse = uses[0]->GetLoopuse();
    GkLoopuse* mate = loopuse ? loopuse->GetOtherLoopuse() : nullptr;
    if (!loopuse || !mate)
        GKBREP_FAIL(1006);
    GkLoop* loop = loopuse->GetLoop();
    GkFaceuse* faceuse = loopuse->GetFaceuse();
    if (faceuse) {
        GkFace* face = faceuse->GetFace();
        if (!face)
            GKBREP_FAIL(1006);
        face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    } else {
        my_report(1001, __LINE__); // a loop in no faceuse: reported, the vertex still goes
    }
    delete loopuse; // each unlinks itself from its faceuse
    delete mate;
    delete loop;    // and from its face
    m_pVertices->Remove(vertex);
    vertex->Remove(uses[0]);
    vertex->Remove(uses[1]);
    delete uses[0];
    delete uses[1];
    delete vertex;
    return 1000;
}

long GkBrep::DeleteFaceAdvanced(GkFace* face, int leaveShells)
{
    if (!m_bEditInProgress)
        GKBREP_FAIL(1001);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GK_ASSERT(face);
    if (!face)
        GKBREP_FAIL(1006);
    face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkContext const& context = *GetContext();
    GkTA<GkVertex*> vertices(context);
    face->GetVertices(vertices);

    GkSurface* surface = face->GetSurfacePointer();
    GkObject* surfaceOwner = surface ? surface->GetOwner() : nullptr;
    if (surfaceOwner && surfaceOwner != static_cast<GkObject*>(face)) {
        if (!gktopo_IsCompositeFace(surfaceOwner))
            GKBREP_FAIL(1001);
        long status = static_cast<GkCFace*>(surfaceOwner)->RemoveFace(face);
        if (status != 1000)
            GKBREP_FAIL(status);
    }

    GkFaceuse* upward = face->GetUpwardFaceuse();
    if (!upward)
        GKBREP_FAIL(1006);
    GkFaceuse* other = upward->GetOtherFaceuse();
    GkShell* keep = upward->GetShell();
    GkShell* otherShell = other ? other->GetShell() : nullptr;
    if (!keep)
        GKBREP_FAIL(1006);

    if (!leaveShells && otherShell && otherShell != keep) {
        GkShell* gone = otherShell;
        if (gone->GetRegion() == m_pInfiniteRegion || (gone->GetRegion() && gone->GetRegion()->IsVoid())) {
            gone = keep;
            keep = otherShell;
        }
        GkRegion* keepRegion = keep->GetRegion();
        GkRegion* goneRegion = gone->GetRegion();
        // Refused before anything moves: two shells of one region bounding
        // one face cannot be merged by dropping a region.
        if (keepRegion == goneRegion || !keepRegion || !goneRegion)
            GKBREP_FAIL(1001);
        long status = gone->TransferChildrenTo(keep, nullptr);
        if (status != 1000)
            GKBREP_FAIL(status);
        delete gone; // unlinks itself from its region
        GkTA<GkShell*> rest(context);
        goneRegion->GetShells(rest);
        for (unsigned long i = 0; i < rest.GetSize(); ++i) {
            goneRegion->Remove(rest[i]);
            keepRegion->PostInsert(rest[i]);
        }
        if (goneRegion == m_pInfiniteRegion) {
            m_pInfiniteRegion = keepRegion;
            keepRegion->SetIsVoid(1);
        }
        delete goneRegion;
    }

    GkEdgeuse* lastWire = nullptr;
    GkTA<GkLoopuse*> loopuses(context);
    upward->GetLoopuses(loopuses);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        GkLoopuse* loopuse = loopuses[i];
        GkLoopuse* mate = loopuse->GetOtherLoopuse();
        GkLoop* loop = loopuse->GetLoop();
        if (loopuse->IsVertexLoopuse()) {
            GkVertexuse* use = loopuse->GetVertexuse();
            GkVertexuse* mateUse = mate ? mate->GetVertexuse() : nullptr;
            GkVertex* vertex = use ? use->GetVertex() : nullptr;
            if (!vertex || !mateUse || mateUse->GetVertex() != vertex)
                GKBREP_FAIL(1006);
            vertex->Remove(use);
            vertex->Remove(mateUse);
            delete mateUse;
            if (!vertex->GetList()) {
                GkShell* shell = new (this) GkShell;
                keep->GetRegion()->PostInsert(shell);
                shell->SetShellType(GK_TYPE_VERTEXUSE);
                vertex->PreInsert(use);
                use->SetUser(16013, shell);
                shell->SetContentHead(use);
            } else {
                delete use;
            }
        } else {
            // The ring is followed as it is taken apart, each use's successor
            // read before the use changes: with no list to fill, an exhausted
            // heap cannot stop the teardown with some loops gone and some not.
            GkEdgeuse* const ringFirst = loopuse->GetFirstEdgeuse();
            GkEdgeuse* next = ringFirst;
            for (unsigned long step = 0; next; ++step) {
                if (step > kGkLoopuseRingSteps) {
                    GK_REPORT(1001);
                    break;
                }
                GkEdgeuse* use = next;
                next = use->GetCCWEdgeuse();
                GK_ASSERT(next);
                if (next == ringFirst)
                    next = nullptr;
                GkEdgeuse* useMate = use->GetMate();
                if (!useMate)
                    GKBREP_FAIL(1006);
                if (useMate->GetFace() != face)
                    GKBREP_FAIL(1001);
                GkEdge* edge = use->GetEdge();
                if (!edge)
                    GKBREP_FAIL(1006);
                if (edge->IsLamina()) {
                    GkEdgeuse* pair[2] = {use, useMate};
                    for (GkEdgeuse* wire : pair) {
                        wire->SetUVTrimCurve(nullptr, 0.0);
                        wire->SetUser(16013, keep);
                        wire->SetCWEdgeuse(nullptr);
                        wire->SetCCWEdgeuse(nullptr);
                    }
                    lastWire = use;
                    continue;
                }
                GkVertexuse* start = use->GetVertexuse();
                GkVertexuse* mateStart = useMate->GetVertexuse();
                GkVertex* startVertex = start ? start->GetVertex() : nullptr;
                GkVertex* mateVertex = mateStart ? mateStart->GetVertex() : nullptr;
                if (!startVertex || !mateVertex)
                    GKBREP_FAIL(1006);
                edge->Remove(use);
                edge->Remove(useMate);
                startVertex->Remove(start);
                mateVertex->Remove(mateStart);
                delete start;
                delete mateStart;
                delete use;
                delete useMate;
            }
        }
        delete loopuse; // each unlinks itself from its faceuse
        delete mate;
        delete loop;
    }
    delete upward; // unlinks itself from its shell
    delete other;
    // The face leaves the list only at the end: a refusal in the shell work
    // between leaves it in the B-rep without uses, which its deletion and the
    // checks read as such (an exhausted heap there takes it out, below).
    gktopo_NoteEdit(face);
    face->m_pUpwardFaceuse = nullptr;

    if (!leaveShells) {
        long status = 1000;
        if (!lastWire && !vertices.GetSize()) {
            if (!keep->GetList())
                delete keep;
        } else {
            if (!keep->GetList() && !keep->IsVertexShell()) {
                GK_ASSERT(lastWire);
                if (lastWire) {
                    keep->SetShellType(GK_TYPE_EDGEUSE);
                    keep->SetContentHead(lastWire);
                }
            }
            if (!keep->GetList())
                GKBREP_FAIL(1001);
            // The face's uses are gone. When the heap runs out in the walks
            // below, the deletion ends where it stands: the face leaves the
            // list, a shell made and not yet filled goes back, and the kept
            // shell holds what was not moved out yet, each piece whole.
            GkTA<GkShell*> components(context);
            GkShell* unfiled = nullptr;
            try {
                GkTopologyTraverser traverser;
                GkTA<GkEdgeuse*> edgeuses(context);
                GkTA<GkFaceuse*> faceuses(context);
                int whole = 1;
                ReachedUses reached;
                if (!my_reaches_nearby(vertices[0], keep, vertices)) {
                    status = traverser.ShellTraversal(vertices[0], keep, &edgeuses, &faceuses);
                    if (status != 1000)
                        GKBREP_FAIL(status);
                    reached.Add(edgeuses, faceuses, vertices[0]->GetContext()->GetCurrentMark());
                    for (unsigned long i = 0; i < vertices.GetSize() && whole; ++i)
                        if (!vertices[i]->IsShellVertex() && !reached.Reaches(vertices[i]))
                            whole = 0;
                }
                if (!whole) {
                    // The first component is walked from the first vertex, as the
                    // walk above was, over the same shell: that walk (still in
                    // the lists) and what it reached stand for it. Only the new
                    // empty shell lies between them, which no walk of the kept
                    // shell enters.
                    int const firstWalked = !vertices[0]->IsShellVertex();
                    ReachedUses fresh;
                    ReachedUses& placed = firstWalked ? reached : fresh;
                    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
                        GkVertex* vertex = vertices[i];
                        int const reuse = firstWalked && i == 0;
                        if (vertex->IsShellVertex() || (!reuse && placed.Reaches(vertex)))
                            continue;
                        GkShell* component = new (this) GkShell;
                        keep->GetRegion()->PostInsert(component);
                        unfiled = component;
                        components.Add(component);
                        unfiled = nullptr;
                        unsigned long walkMark = 0;
                        if (!reuse) {
                            status = traverser.ShellTraversal(vertex, keep, &edgeuses, &faceuses);
                            if (status != 1000)
                                GKBREP_FAIL(status);
                            walkMark = vertex->GetContext()->GetCurrentMark();
                        }
                        if (faceuses.GetSize()) {
                            component->SetShellType(GK_TYPE_FACEUSE);
                        } else if (edgeuses.GetSize()) {
                            component->SetShellType(GK_TYPE_EDGEUSE);
                            component->SetContentHead(edgeuses[0]);
                        } else {
                            GkVertexuse* use = vertex->GetPrimaryVertexuse();
                            component->SetShellType(GK_TYPE_VERTEXUSE);
                            component->SetContentHead(use);
                            if (use)
                                use->SetUser(16013, component);
                        }
                        my_fill_shell(component, keep, edgeuses, faceuses);
                        if (!reuse)
                            placed.Add(edgeuses, faceuses, walkMark);
                    }
                    if (!keep->GetList() || !keep->IsFaceuseShell()) {
                        if (components.GetSize()) {
                            GkShell* last = components.GetLast();
                            if (keep->IsWireShell())
                                keep->SetContentHead(nullptr);
                            if (last->IsVertexShell()) {
                                keep->SetShellType(GK_TYPE_VERTEXUSE);
                                keep->SetContentHead(last->GetList());
                                if (last->GetList())
                                    static_cast<GkVertexuse*>(last->GetList())->SetUser(16013, keep);
                                last->SetContentHead(nullptr);
                            } else {
                                keep->SetShellType(last->GetShellType());
                                status = last->TransferChildrenTo(keep, nullptr);
                                if (status != 1000)
                                    GKBREP_FAIL(status);
                            }
                            delete last;
                        }
                        if (!keep->GetList())
                            delete keep;
                    } else {
                        GKBREP_FAIL(1001);
                    }
                }
            } catch (...) {
                delete unfiled;
                for (unsigned long i = 0; i < components.GetSize(); ++i)
                    if (!components[i]->GetList())
                        delete components[i];
                if (!keep->GetList())
                    delete keep;
                m_pFaces->Remove(face);
                delete face;
                throw;
            }
        }
    }

    m_pFaces->Remove(face);
    delete face;
    return 1000;
}

long GkBrep::DeleteEdge(GkEdge* edge)
{
    if (!m_bEditInProgress)
        GKBREP_FAIL(1001);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GK_ASSERT(edge);
    if (!edge)
        GKBREP_FAIL(1006);
    if (!edge->IsWire()) {
        // Lamina edges and edges of more than two faces are refused.
        if (!edge->IsManifold())
            GKBREP_FAIL(1001);
        return my_delete_manifold_edge(this, edge);
    }
    GkEdgeuse* first = edge->GetPrimaryEdgeuse();
    GkEdgeuse* second = first ? first->GetMate() : nullptr;
    GkShell* shell = (first && first->IsShellEdgeuse()) ? static_cast<GkShell*>(first->GetUser()) : nullptr;
    if (!second || !shell)
        GKBREP_FAIL(1006);
    GkVertexuse* firstUse = first->GetVertexuse();
    GkVertexuse* secondUse = second->GetVertexuse();
    GkVertex* v1 = firstUse ? firstUse->GetVertex() : nullptr;
    GkVertex* v2 = secondUse ? secondUse->GetVertex() : nullptr;
    if (!v1 || !v2)
        GKBREP_FAIL(1006);
    // An end is left without edges when its use is the vertex's only one
    // (both uses, on a closed wire). The shell of a wire, or an empty one,
    // becomes the vertex shell of the first end when both are so left; each
    // other such end gets a new one.
    SpareShells spare;
    {
        int const alone1 = v1->GetSize() == (v1 == v2 ? 2ul : 1ul);
        int const alone2 = v1 != v2 && v2->GetSize() == 1;
        int const reusable = shell->IsWireShell() || !shell->GetList();
        int wanted = 0;
        if (v1 == v2)
            wanted = alone1 && !reusable;
        else if (alone1 && alone2)
            wanted = reusable ? 1 : 2;
        else
            wanted = alone1 || alone2;
        spare.Make(this, wanted);
    }
    edge->Remove(first);
    edge->Remove(second);
    v1->Remove(firstUse);
    v2->Remove(secondUse);
    delete first;
    delete second;
    GkVertexuse* ends[2] = {firstUse, secondUse};
    GkVertex* endVertices[2] = {v1, v2};
    for (int i = 0; i < 2; ++i) {
        if (endVertices[i]->GetList()) {
            delete ends[i];
        } else {
            endVertices[i]->PreInsert(ends[i]);
            ends[i]->SetUser(16013, shell);
        }
    }
    m_pEdges->Remove(edge);
    delete edge;

    GkRegion* region = shell->GetRegion();
    if (!region)
        GKBREP_FAIL(1006);
    int const lone1 = v1->IsShellVertex();
    int const lone2 = v2->IsShellVertex();
    // A wire shell, or one left empty, may become a vertex shell; a shell
    // that still holds faces keeps them.
    int const reusable = shell->IsWireShell() || !shell->GetList();
    if (v1 == v2) {
        if (lone1 && reusable)
            my_make_vertex_shell(shell, v1);
        else if (lone1)
            my_new_vertex_shell(this, region, v1, spare);
        else if (reusable) {
            // A shell whose faces have all gone keeps only wires: its head
            // is now one of them, so it is a wire shell, or its faces would
            // be looked for behind an edgeuse.
            GkEdgeuse* const head = my_first_edgeuse_at(v1);
            shell->SetContentHead(head);
            if (head && !shell->IsWireShell())
                shell->SetShellType(GK_TYPE_EDGEUSE);
        }
        return 1000;
    }
    if (lone1 && lone2) {
        if (reusable)
            my_make_vertex_shell(shell, v1);
        else
            my_new_vertex_shell(this, region, v1, spare);
        my_new_vertex_shell(this, region, v2, spare);
        return 1000;
    }
    if (lone1 || lone2) {
        GkVertex* lone = lone1 ? v1 : v2;
        GkVertex* rest = lone1 ? v2 : v1;
        my_new_vertex_shell(this, region, lone, spare);
        if (shell->IsWireShell()) {
            GkEdgeuse* head = my_first_edgeuse_at(rest);
            if (head)
                shell->SetContentHead(head);
            else
                my_make_vertex_shell(shell, rest);
        }
        return 1000;
    }
    if (shell->IsWireShell())
        shell->SetContentHead(my_first_edgeuse_at(v1));
    if (my_joined_nearby(v1, v2))
        return 1000;
    // The walk from V2 alone decides: the walks join the same uses either
    // way, so V2's walk reaches V1 exactly when V1's reaches V2, and when it
    // does not it is the new shell's content. A wire cut off a large shell
    // is then walked once, over whichever side V2 is on, where walking V1's
    // side first went over the large side and then over the cut part.
    GkTopologyTraverser traverser;
    WalkRoom room;
    GkTA<GkEdgeuse*> edgeuses(room.EdgeuseRoom(), room.Edgeuses(), 0);
    GkTA<GkFaceuse*> faceuses(room.FaceuseRoom(), room.Faceuses(), 0);
    long status = traverser.ShellTraversal(v2, shell, &edgeuses, &faceuses);
    if (status != 1000)
        GKBREP_FAIL(status);
    struct Grown {
        WalkRoom& room;
        GkTA<GkEdgeuse*>& edgeuses;
        GkTA<GkFaceuse*>& faceuses;
        ~Grown() { room.Want(edgeuses.GetSize(), faceuses.GetSize()); }
    } grown{room, edgeuses, faceuses};
    if (my_reached(v1, edgeuses, faceuses))
        return 1000;
    GkShell* component = new (this) GkShell;
    region->PostInsert(component);
    if (faceuses.GetSize()) {
        component->SetShellType(GK_TYPE_FACEUSE);
    } else if (edgeuses.GetSize()) {
        component->SetShellType(GK_TYPE_EDGEUSE);
        component->SetContentHead(edgeuses[0]);
    } else {
        GKBREP_FAIL(1001);
    }
    my_fill_shell(component, shell, edgeuses, faceuses);
    return 1000;
}
