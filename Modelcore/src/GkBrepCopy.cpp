// Copying B-rep topology and geometry from one B-rep into another through an
// element map keyed by the source's element numbering.

#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkMerge.h"
#include "GkMergeInternal.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <vector>

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

double my_at_least(double value, double floor) { return value > floor ? value : floor; }

// Room for the numbered elements of the thread's copies, kept between them.
// Held through a plain pointer, which stays readable while the thread ends:
// a copy made then (from another object's destructor) takes room of its own.
thread_local std::vector<GkTopology*>* t_numbered = nullptr;
thread_local int t_numberedEnded = 0;

struct my_NumberedAtExit {
    ~my_NumberedAtExit()
    {
        delete t_numbered;
        t_numbered = nullptr;
        t_numberedEnded = 1;
    }
};

// The kept room, if any, handed to list; list empty either way.
void my_take_numbered(std::vector<GkTopology*>& list)
{
    if (t_numbered)
        list.swap(*t_numbered);
}

// The list's room kept for the next copy when it is the largest seen.
void my_keep_numbered(std::vector<GkTopology*>& list)
{
    list.clear();
    if (t_numberedEnded)
        return;
    if (!t_numbered) {
        t_numbered = new std::vector<GkTopology*>;
        thread_local my_NumberedAtExit atExit;
        (void)atExit;
    }
    if (list.capacity() > t_numbered->capacity())
        list.swap(*t_numbered);
}

// Room for n entries in an empty array, which stays empty.
template <class T> void my_reserve(GkTA<T>& array, unsigned long n)
{
    if (n) {
        array.SetSize(n);
        array.ReSet();
    }
}

// The uses an edge or vertex owns, in list order: read into room when its
// ring closes after its count and room holds them, else into spill as
// GetAllAs reads them (with its report of a broken ring). The list made for
// every edge and vertex copied cost more than the few uses it held.
template <class T>
unsigned long my_owned_uses(const GkOwningTopology& owner, T** room, unsigned long roomSize, GkTA<T*>& spill,
                            T* const*& list)
{
    GkTopology* const head = owner.GetList();
    unsigned long const count = owner.GetSize();
    if (head && count && count <= roomSize) {
        GkTopology* e = head;
        unsigned long k = 0;
        do {
            room[k++] = static_cast<T*>(e);
            e = e->GetNext();
        } while (k < count && e && e != head);
        if (k == count && e == head) {
            list = room;
            return count;
        }
    }
    owner.GetAllAs<T>(spill);
    list = spill.GetDataArray();
    return spill.GetSize();
}

} // namespace

GkBrep::GkBrep(GkBrep const& other) : GkBrep(other, 0, 0) {}

GkBrep::GkBrep(GkBrep const& other, unsigned long count, int quiet) : GkBrep()
{
    m_bEditInProgress = other.m_bEditInProgress;
    m_bMakeComposites = other.m_bMakeComposites;
    m_dTolerance = other.m_dTolerance;
    long const status = MergeBrep(other, 0, count, quiet);
    if (status != 1000)
        GK_REPORT(status); // the partial copy stays with this B-rep
    if (!quiet)
        const_cast<GkBrep&>(other).Notify(GK_NOTIFY_COPY, this, nullptr);
}

long GkBrep::MergeBrep(GkBrep const& other, GkMergeOperationType operation, unsigned long count, int quiet)
{
    if (operation == 1) {
        if (m_pFaces && m_pFaces->GetSize() && other.m_pFaces && other.m_pFaces->GetSize())
            GKBREP_FAIL(1001);
        return 1000;
    }
    if (operation != 0)
        return 1000;
    if (&other == this)
        GKBREP_FAIL(1001);
    GkContext const& context = *GetContext();
    // Every edge curve must copy as a B-spline: checked before anything is made.
    GkTA<GkEdge*> edges(context);
    other.GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!edges[i]->GetCurve() || !edges[i]->GetCurve()->IsKindOf(14033))
            GKBREP_FAIL(1001);
    GkBrep& source = const_cast<GkBrep&>(other);
    // Ordinals numbered here live in the source's second mark words, and the
    // copy notification hands them on to the new elements. Left behind, an
    // element whose ordinal a later generation of the context reaches would
    // read as marked the moment that generation starts: they are cleared on
    // both sides when the copy is done, on every exit.
    // The map of a small solid lives on the stack: from the heap, its block
    // is too large for the allocator's cleared lists and came from calloc,
    // which cost as much as copying a face. The slots in use are cleared by
    // SetSize below either way; a larger map moves to the heap there.
    GkTopology* mapBuffer[512];
    GkTA<GkTopology*> map(512, mapBuffer, 0);
    map.SetContext(&context);
    // The source's elements as they were numbered: clearing them from this
    // list spares a second walk over the whole B-rep. The list's room is kept
    // for the thread's next copy (the hidden-curve removal copies its solid
    // for every view); a copy started while another is under way, from a
    // notification, finds none kept and takes its own.
    struct OrdinalsCleared {
        GkBrep* brep = nullptr;
        std::vector<GkTopology*> numbered;
        GkTA<GkTopology*>* made = nullptr;
        OrdinalsCleared() { my_take_numbered(numbered); }
        ~OrdinalsCleared()
        {
            if (brep) {
                for (GkTopology* element : numbered)
                    element->SetMark2Word(0);
                for (unsigned long i = 0; i < made->GetSize(); ++i)
                    if ((*made)[i])
                        (*made)[i]->SetMark2Word(0);
            }
            my_keep_numbered(numbered);
        }
    } ordinals;
    if (!count) {
        long status = gkbrep_NumberKeeping(source, count, ordinals.numbered);
        if (status != 1000)
            GKBREP_FAIL(status);
        ordinals.brep = &source;
        ordinals.made = &map;
    }
    // Sized at once, and the lists of sources below to what they will hold:
    // grown an entry at a time they were reallocated and copied over and over.
    map.SetSize(count);
    while (map.GetSize() < count)
        map.Add(nullptr);
    // From here on the map is not resized, and its size is never above its
    // room: every entry below its size is in its buffer. It is entered and
    // read as SetIndexedArray and GetFromIndexedArray do, without a call for
    // each of the copy's some sixty thousand entries and lookups on a solid
    // of two thousand edges. An ordinal outside the map goes to
    // SetIndexedArray, which reports it.
    GkTopology** const slots = map.GetDataArray();
    unsigned long const entries = map.GetSize();
    auto enter = [&](GkTopology* from, GkTopology* to) __attribute__((always_inline)) {
        unsigned long const ordinal = from ? from->GetMark2Word() : entries;
        if (ordinal < entries)
            slots[ordinal] = to;
        else
            SetIndexedArray(from, to, map);
        if (!quiet && from)
            from->Notify(GK_NOTIFY_COPY, to, nullptr);
    };
    auto mapped = [&](void* from) __attribute__((always_inline)) -> GkTopology* {
        if (!from)
            return nullptr;
        unsigned long const ordinal = static_cast<GkTopology*>(from)->GetMark2Word();
        return ordinal < entries ? slots[ordinal] : nullptr;
    };
    GkRegion* sourceInfinite = other.GetInfiniteRegion();
    if (sourceInfinite)
        SetIndexedArray(sourceInfinite, m_pInfiniteRegion, map);

    // Regions and their shells.
    GkTA<GkRegion*> regions(context);
    other.GetRegions(regions);
    GkTA<GkShell*> shells(context);
    GkTA<GkShell*> sourceShells(context);
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        GkRegion* region = static_cast<GkRegion*>(mapped(regions[i]));
        if (!region) {
            region = new (this) GkRegion;
            if (!region)
                GKBREP_FAIL(1006);
            PostInsert(region);
            enter(regions[i], region);
        } else if (!quiet) {
            regions[i]->Notify(GK_NOTIFY_COPY, region, nullptr);
        }
        region->SetIsVoid(regions[i]->IsVoid());
        shells.ReSet();
        regions[i]->GetShells(shells);
        for (unsigned long k = 0; k < shells.GetSize(); ++k) {
            GkShell* shell = new (this) GkShell;
            if (!shell)
                GKBREP_FAIL(1006);
            region->PostInsert(shell);
            shell->SetShellType(shells[k]->GetShellType());
            enter(shells[k], shell);
            sourceShells.Add(shells[k]);
        }
    }

    // Faces with their faceuses, loops and loopuses.
    GkTA<GkFace*> faces(context);
    other.GetFaces(faces);
    GkTA<GkLoop*> loops(context);
    GkTA<GkFaceuse*> sourceFaceuses(context);
    GkTA<GkLoopuse*> sourceLoopuses(context);
    {
        unsigned long loopuses = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFaceuse* fromUp = nullptr;
            GkFaceuse* fromDown = nullptr;
            faces[i]->GetFaceuses(fromUp, fromDown);
            loopuses += (fromUp ? fromUp->GetSize() : 0) + (fromDown ? fromDown->GetSize() : 0);
        }
        my_reserve(sourceFaceuses, 2 * faces.GetSize());
        my_reserve(sourceLoopuses, loopuses);
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* from = faces[i];
        GkFaceuse* fromUp = nullptr;
        GkFaceuse* fromDown = nullptr;
        from->GetFaceuses(fromUp, fromDown);
        if (!fromUp || !fromDown)
            GKBREP_FAIL(1006);
        // Until the face is in the copy's list nothing reaches what is made
        // for it: a heap that gives out on the way takes it all back.
        GkFace* face = new (this) GkFace;
        GkFaceuse* up = nullptr;
        GkFaceuse* down = nullptr;
        GkSurface* surface = nullptr;
        long copied = 1000;
        try {
            up = face ? new (this) GkFaceuse : nullptr;
            down = up ? new (this) GkFaceuse : nullptr;
            if (down && from->GetSurfacePointer())
                copied = from->GetSurfacePointer()->Copy(context, surface);
        } catch (...) {
            delete down;
            delete up;
            delete face;
            throw;
        }
        if (!face || !up || !down) {
            delete up;
            delete face;
            GKBREP_FAIL(1006);
        }
        if (from->GetSurfacePointer()) {
            long status = copied;
            if (status != 1000) {
                delete down;
                delete up;
                delete face;
                GKBREP_FAIL(status);
            }
        }
        face->m_pSurface = surface;
        if (surface)
            surface->SetOwner(face);
        face->SetIsNaturallyTrimmed(from->IsNaturallyTrimmed());
        face->SetUVDomain(from->GetUVDomain());
        face->SetTolerance(my_at_least(from->GetTolerance(), m_dTolerance));
        face->SetUserIndex1(from->GetUserIndex1());
        face->SetUserIndex2(from->GetUserIndex2());
        long status = m_pFaces->PostInsert(face);
        if (status != 1000) {
            delete down;
            delete up;
            delete face;
            GKBREP_FAIL(status);
        }
        GkFaceuse* pair[2] = {up, down};
        GkFaceuse* fromPair[2] = {fromUp, fromDown};
        for (int k = 0; k < 2; ++k) {
            pair[k]->SetFace(face);
            pair[k]->SetOtherFaceuse(pair[1 - k]);
            pair[k]->SetOrientation(fromPair[k]->GetOrientation());
            if (pair[k]->GetOrientation() == 1)
                face->SetUpwardFaceuse(pair[k]);
            sourceFaceuses.Add(fromPair[k]);
        }
        enter(from, face);
        enter(fromUp, up);
        enter(fromDown, down);
        loops.ReSet();
        from->GetLoops(loops);
        for (unsigned long k = 0; k < loops.GetSize(); ++k) {
            GkLoopuse* fromFirst = nullptr;
            GkLoopuse* fromSecond = nullptr;
            loops[k]->GetLoopuses(fromFirst, fromSecond);
            if (!fromFirst || !fromSecond)
                GKBREP_FAIL(1006);
            GkLoop* loop = new (this) GkLoop;
            GkLoopuse* first = nullptr;
            GkLoopuse* second = nullptr;
            try {
                first = loop ? new (this) GkLoopuse : nullptr;
                second = first ? new (this) GkLoopuse : nullptr;
            } catch (...) {
                delete first;
                delete loop;
                throw;
            }
            if (!loop || !first || !second) {
                delete first;
                delete loop;
                GKBREP_FAIL(1006);
            }
            GkLoopuse* uses[2] = {first, second};
            GkLoopuse* fromUses[2] = {fromFirst, fromSecond};
            for (int j = 0; j < 2; ++j) {
                uses[j]->SetLoop(loop);
                uses[j]->SetOtherLoopuse(uses[1 - j]);
                uses[j]->SetOrientation(fromUses[j]->GetOrientation());
                gktopo_NoteEdit(uses[j]);
                uses[j]->m_lContentKind = fromUses[j]->m_lContentKind;
                GkFaceuse* owner = static_cast<GkFaceuse*>(mapped(fromUses[j]->GetFaceuse()));
                if (!owner)
                    GKBREP_FAIL(1006);
                owner->PostInsert(uses[j]);
                sourceLoopuses.Add(fromUses[j]);
            }
            loop->SetLoopuse(first->GetFaceuse() == face->GetUpwardFaceuse() ? first : second);
            enter(loops[k], loop);
            enter(fromFirst, first);
            enter(fromSecond, second);
        }
    }

    // Edges with their edgeuses.
    GkTA<GkEdgeuse*> fromUses(context);
    GkTA<GkEdgeuse*> sourceEdgeuses(context);
    {
        unsigned long edgeuses = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            edgeuses += edges[i]->GetSize();
        my_reserve(sourceEdgeuses, edgeuses);
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* from = edges[i];
        GkEdge* edge = new (this) GkEdge;
        if (!edge)
            GKBREP_FAIL(1006);
        GkCurve* curve = nullptr;
        if (from->GetCurve()) {
            long status;
            try {
                status = from->GetCurve()->Copy(context, curve);
            } catch (...) {
                delete edge;
                throw;
            }
            if (status != 1000) {
                delete edge;
                GKBREP_FAIL(status);
            }
        }
        edge->SetCurve(curve);
        if (curve)
            curve->SetOwner(edge);
        edge->SetInterval(from->GetInterval());
        edge->m_dTolerance = my_at_least(from->GetTolerance(), m_dTolerance);
        edge->SetUserIndex1(from->GetUserIndex1());
        edge->SetUserIndex2(from->GetUserIndex2());
        long status = m_pEdges->PostInsert(edge);
        if (status != 1000) {
            delete edge;
            GKBREP_FAIL(status);
        }
        enter(from, edge);
        // Read in place, or from the list's buffer as its indexing does for
        // every entry below its size (the size never passes the room): the
        // indexing was left a call of its own here, made for every edgeuse
        // copied.
        fromUses.ReSet();
        GkEdgeuse* useRoom[8];
        GkEdgeuse* const* listed = nullptr;
        unsigned long const useCount = my_owned_uses(*from, useRoom, 8, fromUses, listed);
        for (unsigned long k = 0; k < useCount; ++k) {
            GkEdgeuse* source = listed[k];
            GkEdgeuse* use = new (this) GkEdgeuse;
            if (!use)
                GKBREP_FAIL(1006);
            use->SetUser(source->GetUserKind(), mapped(source->GetUser()));
            use->SetOrientation(source->GetOrientation());
            if (GkBSplineCurve* trim = source->GetUVTrimCurvePointer()) {
                GkCurve* copy = nullptr;
                try {
                    status = trim->Copy(context, copy);
                } catch (...) {
                    delete use;
                    throw;
                }
                if (status != 1000) {
                    delete use;
                    GKBREP_FAIL(status);
                }
                if (!copy || !copy->IsKindOf(14033)) {
                    delete copy;
                    delete use;
                    GKBREP_FAIL(1006);
                }
                use->m_pUVTrimCurve = static_cast<GkBSplineCurve*>(copy);
            }
            edge->PostInsert(use);
            enter(source, use);
            sourceEdgeuses.Add(source);
        }
    }

    // Vertices with their vertexuses.
    GkTA<GkVertex*> vertices(context);
    other.GetVertices(vertices);
    GkTA<GkVertexuse*> vuses(context);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* from = vertices[i];
        GkVertex* vertex = new (this) GkVertex;
        if (!vertex)
            GKBREP_FAIL(1006);
        vertex->SetPoint(from->GetPoint());
        vertex->m_dTolerance = my_at_least(from->GetTolerance(), m_dTolerance);
        vertex->SetUserIndex1(from->GetUserIndex1());
        vertex->SetUserIndex2(from->GetUserIndex2());
        long status = m_pVertices->PostInsert(vertex);
        if (status != 1000) {
            delete vertex;
            GKBREP_FAIL(status);
        }
        enter(from, vertex);
        vuses.ReSet();
        GkVertexuse* useRoom[8];
        GkVertexuse* const* listed = nullptr;
        unsigned long const useCount = my_owned_uses(*from, useRoom, 8, vuses, listed);
        for (unsigned long k = 0; k < useCount; ++k) {
            GkVertexuse* use = new (this) GkVertexuse;
            if (!use)
                GKBREP_FAIL(1006);
            use->SetUser(listed[k]->GetUserKind(), mapped(listed[k]->GetUser()));
            vertex->PostInsert(use);
            enter(listed[k], use);
        }
    }

    // Second pass: the links that name elements copied later.
    for (unsigned long i = 0; i < sourceShells.GetSize(); ++i) {
        GkShell* from = sourceShells[i];
        GkShell* shell = static_cast<GkShell*>(mapped(from));
        if (!from->IsFaceuseShell())
            shell->SetContentHead(mapped(from->GetList()));
    }
    // Faceuses join their shells in the source's order, so head and count follow.
    for (unsigned long i = 0; i < sourceShells.GetSize(); ++i) {
        GkShell* from = sourceShells[i];
        if (!from->IsFaceuseShell())
            continue;
        GkShell* shell = static_cast<GkShell*>(mapped(from));
        GkTA<GkFaceuse*> members(context);
        from->GetFaceuses(members);
        for (unsigned long k = 0; k < members.GetSize(); ++k) {
            GkFaceuse* faceuse = static_cast<GkFaceuse*>(mapped(members[k]));
            if (!faceuse)
                GKBREP_FAIL(1006);
            shell->PostInsert(faceuse);
        }
    }
    for (unsigned long i = 0; i < sourceLoopuses.GetSize(); ++i) {
        GkLoopuse* from = sourceLoopuses[i];
        GkLoopuse* use = static_cast<GkLoopuse*>(mapped(from));
        gktopo_NoteEdit(use);
        use->m_pContent = mapped(from->m_pContent);
    }
    for (unsigned long i = 0; i < sourceEdgeuses.GetSize(); ++i) {
        GkEdgeuse* from = sourceEdgeuses[i];
        GkEdgeuse* use = static_cast<GkEdgeuse*>(mapped(from));
        use->SetCCWEdgeuse(static_cast<GkEdgeuse*>(mapped(from->GetCCWEdgeuse())));
        use->SetCWEdgeuse(static_cast<GkEdgeuse*>(mapped(from->GetCWEdgeuse())));
        use->SetVertexuse(static_cast<GkVertexuse*>(mapped(from->GetVertexuse())));
    }
    return 1000;
}

long GkBrep::CopyEdges(GkTA<GkEdge*> const& edges, GkBrep* target)
{
    if (!target)
        GKBREP_FAIL(1006);
    GkContext const& context = *target->GetContext();
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* from = edges[i];
        if (!from)
            GKBREP_FAIL(1006);
        GkBSplineCurve* curve = from->CreateTrimmedNURBSCurve(context);
        if (!curve)
            GKBREP_FAIL(1006);
        GkEdge* edge = nullptr;
        long status = target->CreateWireEdgeFromCurve(curve, curve->GetNaturalInterval(), edge);
        if (status != 1000) {
            if (!curve->GetOwner())
                delete curve;
            GKBREP_FAIL(status);
        }
        from->Notify(GK_NOTIFY_COPY, edge, nullptr);
    }
    return 1000;
}

// Faces are copied by the boolean engine's faceuse copy, with this B-rep as
// its other operand: each edge and vertex is copied once and reused by the
// later faces that share it.
long GkBrep::CopyFaces(GkTA<GkFace*> const& faces, GkBrep* target)
{
    if (!target)
        GKBREP_FAIL(1006);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (!faces[i] || faces[i]->GetBrep() != this)
            GKBREP_FAIL(1001);
    GkMerge engine(*GetContext(), target, this, target->GetTolerance(), 0.3490658503988659);
    GkEditFlagScope editing(target, 1);
    GkRegion* const infinite = target->GetInfiniteRegion();
    long status = 1000;
    for (unsigned long i = 0; i < faces.GetSize() && status == 1000; ++i) {
        target->SetInfiniteRegion(nullptr);
        status = engine.MakeFaceuse(faces[i]->GetUpwardFaceuse(), infinite);
        target->SetInfiniteRegion(infinite);
    }
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}
