#ifndef GKTOPOLOGYTRAVERSERINTERNAL_H
#define GKTOPOLOGYTRAVERSERINTERNAL_H

// In-place reads of the links the shell walks and the deletes follow: a
// use's shell and the children of a list or ring, read without the checking
// accessors when the links are sound, so that the walks make no copies; any
// link missing or list not sound goes back to the accessors, which report
// as they always did.

#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkLoopuseInternal.h"
#include "GkOwningTopology.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkVertexuse.h"

#include <cstdint>
#include <typeinfo>

// A faceuse's face and a face's upward faceuse as the accessors read them,
// in place: the walks ask for them hundreds of thousands of times, and each
// accessor was a call. A link the accessor would report on (a missing face,
// an upward link missing or not of orientation 1) is read through it, which
// reports and answers as before.
struct GkFaceuseLinkReader : GkFaceuse {
    static GkFace* FaceOf(GkFaceuse const& use)
    {
        GkFace* GkFaceuse::*const link = &GkFaceuseLinkReader::m_pFace;
        return use.*link;
    }
    static GkFaceuse* OtherOf(GkFaceuse const& use)
    {
        GkFaceuse* GkFaceuse::*const link = &GkFaceuseLinkReader::m_pOtherFaceuse;
        return use.*link;
    }
};

struct GkLoopuseLinkReader : GkLoopuse {
    static GkLoopuse* OtherOf(GkLoopuse const& use)
    {
        GkLoopuse* GkLoopuse::*const link = &GkLoopuseLinkReader::m_pOtherLoopuse;
        return use.*link;
    }
    static void* ContentOf(GkLoopuse const& use)
    {
        void* GkLoopuse::*const link = &GkLoopuseLinkReader::m_pContent;
        return use.*link;
    }
};

struct GkFaceLinkReader : GkFace {
    static GkFaceuse* UpwardOf(GkFace const& face)
    {
        GkFaceuse* GkFace::*const link = &GkFaceLinkReader::m_pUpwardFaceuse;
        return face.*link;
    }
};

inline GkFace* gktrav_FaceOf(GkFaceuse const* use)
{
    GkFace* const face = GkFaceuseLinkReader::FaceOf(*use);
    return __builtin_expect(face != nullptr, 1) ? face : use->GetFace();
}

inline GkFaceuse* gktrav_UpwardOf(GkFace const& face)
{
    GkFaceuse* const upward = GkFaceLinkReader::UpwardOf(face);
    return __builtin_expect(upward && upward->GetOrientation() == 1, 1) ? upward : face.GetUpwardFaceuse();
}

// A faceuse's and a loopuse's other side, and a loopuse's first edgeuse, in
// place; a missing other side is asked of the accessor, which reports it.
inline GkFaceuse* gktrav_OtherFaceuseOf(GkFaceuse const* use)
{
    GkFaceuse* const other = GkFaceuseLinkReader::OtherOf(*use);
    return __builtin_expect(other != nullptr, 1) ? other : use->GetOtherFaceuse();
}

inline GkLoopuse* gktrav_OtherLoopuseOf(GkLoopuse const* use)
{
    GkLoopuse* const other = GkLoopuseLinkReader::OtherOf(*use);
    return __builtin_expect(other != nullptr, 1) ? other : use->GetOtherLoopuse();
}

inline GkEdgeuse* gktrav_FirstEdgeuseOf(GkLoopuse const* use)
{
    return use->GetContentKind() == GK_TYPE_EDGEUSE ? static_cast<GkEdgeuse*>(GkLoopuseLinkReader::ContentOf(*use))
                                                    : nullptr;
}

// The shell of a ring's loopuse, found without a report: its faceuse's
// owner, read from the links as GetShell reads them. When the faceuse or that
// faceuse's shell is missing, the uses on the ring are asked one by one, as
// they report it.
inline GkShell* gktrav_RingShell(GkLoopuse const* ring)
{
    GkOwningTopology const* owner = ring->GetOwner();
    // A plain faceuse is told by its type, without the virtual question.
    if (!owner || (&typeid(*owner) != &typeid(GkFaceuse) && !owner->IsKindOf(GK_TYPE_FACEUSE)) ||
        !owner->GetOwner())
        return nullptr;
    return static_cast<GkShell*>(owner->GetOwner());
}

// An edgeuse's shell as GetShell finds it, read from the links: a wire
// edgeuse's shell is its user, a loop edgeuse's that of its ring. When a link
// on the way is missing, the edgeuse is asked, as it reports it.
inline GkShell* gktrav_EdgeuseShell(GkEdgeuse const* edgeuse)
{
    if (edgeuse->IsShellEdgeuse())
        return static_cast<GkShell*>(edgeuse->GetUser());
    if (edgeuse->IsLoopEdgeuse() && edgeuse->GetUser())
        if (GkShell* shell = gktrav_RingShell(static_cast<GkLoopuse const*>(edgeuse->GetUser())))
            return shell;
    return edgeuse->GetShell();
}

// A vertexuse's shell as GetShell finds it, read from the links when they
// are all there; otherwise the use is asked, as it reports what is missing.
inline GkShell* gktrav_VertexuseShell(GkVertexuse* use)
{
    if (use->IsEdgeVertexuse()) {
        GkEdgeuse const* edgeuse = static_cast<GkEdgeuse const*>(use->GetUser());
        if (edgeuse && edgeuse->IsShellEdgeuse() && edgeuse->GetUser())
            return static_cast<GkShell*>(edgeuse->GetUser());
        if (edgeuse && edgeuse->IsLoopEdgeuse() && edgeuse->GetUser())
            if (GkShell* shell = gktrav_RingShell(static_cast<GkLoopuse const*>(edgeuse->GetUser())))
                return shell;
    } else if (use->IsShellVertexuse() && use->GetUser()) {
        return static_cast<GkShell*>(use->GetUser());
    }
    return use->GetShell();
}

// A use's shell: a use whose edgeuse lies on the ring is in the ring's shell,
// which is what asking the use would climb to; any other use is asked.
inline GkShell* gktrav_UseShell(GkVertexuse* use, GkLoopuse const* ring, GkShell* ringShell)
{
    if (ringShell && use->IsEdgeVertexuse()) {
        GkEdgeuse const* edgeuse = static_cast<GkEdgeuse const*>(use->GetUser());
        if (edgeuse && edgeuse->IsLoopEdgeuse() && edgeuse->GetUser() == static_cast<void const*>(ring))
            return ringShell;
    }
    return gktrav_VertexuseShell(use);
}

// Whether a list's links agree with its count, as GetAllAs finds them when
// it neither reports nor stops early. A missing list is sound and empty.
inline bool gktrav_ListSound(GkOwningTopology const* owner)
{
    GkTopology* const head = owner ? owner->GetList() : nullptr;
    if (!head)
        return true;
    unsigned long const count = owner->GetSize();
    unsigned long listed = 0;
    GkTopology* t = head;
    do {
        if (++listed > count)
            return false;
        t = t->GetNext();
    } while (t && t != head);
    return listed == count;
}

// Each child of a list found sound, in list order, as GetAllAs lists them.
template <class T, class Visit> void gktrav_EachOfSound(GkOwningTopology const* owner, Visit visit)
{
    GkTopology* const head = owner ? owner->GetList() : nullptr;
    if (!head)
        return;
    GkTopology* t = head;
    do {
        visit(static_cast<T*>(t));
        t = t->GetNext();
    } while (t && t != head);
}

// Hands each child of a list to visit in list order, as GetAllAs (or a
// faceuse's GetLoopuses) lists them, without copying: true when the list was
// sound (its links agree with its count, so the accessor would neither
// report nor stop early). false, with nothing visited, for any other list,
// which the caller takes through the accessor so that it reports as before.
template <class T, class Visit> bool gktrav_EachListed(GkOwningTopology const& owner, Visit visit)
{
    if (!gktrav_ListSound(&owner))
        return false;
    gktrav_EachOfSound<T>(&owner, visit);
    return true;
}

// gktrav_EachListed in one walk: each child is handed to visit as the links
// are counted, so a list found not sound has had up to its count of children
// visited, the first ones in list order (all of them among what GetAllAs
// lists). Only for visits whose effects the caller drops on false, or whose
// outcome stays the same when the accessor's listing is visited after them.
template <class T, class Visit> bool gktrav_EachListedChecked(GkOwningTopology const& owner, Visit visit)
{
    GkTopology* const head = owner.GetList();
    if (!head)
        return true;
    unsigned long const count = owner.GetSize();
    unsigned long listed = 0;
    GkTopology* t = head;
    do {
        if (++listed > count)
            return false;
        visit(static_cast<T*>(t));
        t = t->GetNext();
    } while (t && t != head);
    return listed == count;
}

// gktrav_EachListedChecked for the tests of the list filters (a B-rep's wire
// edges, its shell vertices), which read a child's uses and report only of a
// child without any: each child with uses is visited as the links are
// counted, so a sound list is walked once. A child without uses is not
// visited, so no test reports before the list is known sound (a list that is
// not goes through its filter, which tests and reports again). 1 when every
// child was visited; 0 for a list not sound; 2 for a sound list with a child
// without uses. On 0 and 2 the caller drops what the visits did and reads
// the list as it would have, with the reports in their order.
template <class T, class Visit> int gktrav_EachListedUsed(GkOwningTopology const& owner, Visit visit)
{
    bool bare = false;
    bool const sound = gktrav_EachListedChecked<T>(owner, [&](T* child) {
        if (!child->GetList())
            bare = true;
        else
            visit(child);
    });
    return !sound ? 0 : bare ? 2 : 1;
}

// Hands the vertexuse of each edgeuse of a loopuse's ring to visit, in ring
// order, as GetVertexuses lists them: true when the ring is sound (every
// edgeuse a loop edgeuse with a vertexuse, closing on its first within the
// ring step limit), so that the accessors would not report. false, with
// nothing visited, for a vertex loopuse or any ring that is not sound.
template <class Visit> bool gktrav_EachRingUse(GkLoopuse const& loopuse, Visit visit)
{
    if (loopuse.IsVertexLoopuse())
        return false;
    GkEdgeuse* const first = gktrav_FirstEdgeuseOf(&loopuse);
    if (!first)
        return true;
    GkEdgeuse* e = first;
    for (unsigned long step = 0;; ++step) {
        if (step > kGkLoopuseRingSteps || !e || !e->IsLoopEdgeuse() || !e->GetVertexusePointer())
            return false;
        e = e->GetCCWEdgeusePointer();
        if (e == first)
            break;
    }
    e = first;
    do {
        visit(e->GetVertexusePointer());
        e = e->GetCCWEdgeusePointer();
    } while (e != first);
    return true;
}

// The vertexuses of a faceuse's rings, loop after loop, as GetLoopuses and
// GetVertexuses list them, each ring with its loopuse; sound lists are read
// in place, any other through the accessors, which report as before.
// more() is asked before each loop: the walk stops between loops.
template <class More, class Visit>
void gktrav_EachFaceUse(GkFaceuse const& faceuse, GkTA<GkLoopuse*>& loopuses, GkTA<GkVertexuse*>& around, More more,
                        Visit visit)
{
    auto ring = [&](GkLoopuse* loopuse) {
        if (!more())
            return;
        auto take = [&](GkVertexuse* use) { visit(use, loopuse); };
        if (gktrav_EachRingUse(*loopuse, take))
            return;
        around.ReSet();
        loopuse->GetVertexuses(around);
        for (unsigned long k = 0; k < around.GetSize(); ++k)
            take(around[k]);
    };
    if (gktrav_EachListed<GkLoopuse>(faceuse, ring))
        return;
    loopuses.ReSet();
    faceuse.GetLoopuses(loopuses);
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l)
        ring(loopuses[l]);
}

// The walk of GkTopologyTraverser::CollectFaces, able to stop after any
// face it has collected and to go on later from there. A walk gone on with
// no mark or link of its B-rep changed since it stopped collects the faces,
// in their order, and leaves the marks of a walk never stopped: all it holds
// between faces is its stack of marked faces waiting, and what it knows of
// the marks, which only it sets.
class GkFaceFlood {
public:
    // From start, as CollectFaces starts: nothing to walk when start is null
    // or marked. The faces are added to faces as they are collected.
    GkFaceFlood(GkFace* start, GkTA<GkFace*>& faces);
    GkFaceFlood(const GkFaceFlood&) = delete;
    GkFaceFlood& operator=(const GkFaceFlood&) = delete;

    // Walks on to the end.
    void Walk() { Run(nullptr, 0, false); }
    // Walks on, and stops after the first face whose walk leaves every target
    // marked; at once when they all are.
    void WalkUntilMarked(GkFace* const* targets, unsigned long count) { Run(targets, count, true); }
    bool Done() const { return m_sStack.GetSize() == 0; }
    // Whether the walk gone on to its end would mark face (or, with other
    // walks of the mark stopped, one of them might), found without setting or
    // changing a mark.
    bool Reaches(GkFace* face) const;

private:
    void Run(GkFace* const* targets, unsigned long count, bool stopping);

    GkFace* m_aRoom[64];
    GkTA<GkFace*> m_sStack;
    GkTA<GkFace*>& m_rFaces;
    uint32_t m_uCurrent;
    GkLoopuse const* m_pRing;
    void const* m_aOwn[2];
    unsigned long m_ulTargetsMarked; // the targets before it are marked
};

#endif
