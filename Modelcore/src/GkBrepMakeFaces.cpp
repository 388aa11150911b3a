// Making whole faces of a B-rep from loops of existing edgeuses and isolated
// vertices, then letting the region structure catch up when the new face
// closes a volume.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepCloseInternal.h"
#include "GkBrepOps.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkObjectUncleared.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologyTraverser.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

GkVertex* my_start_vertex(GkEdgeuse* edgeuse)
{
    GkVertexuse* use = edgeuse ? edgeuse->GetVertexuse() : nullptr;
    return use ? use->GetVertex() : nullptr;
}

// Holds the editing switch at a value for one call and restores it on every exit.
class EditSwitch {
public:
    EditSwitch(GkBrep* brep, int on) : m_pBrep(brep), m_iSaved(brep->GetEditInProgress())
    {
        brep->SetEditInProgress(on);
    }
    ~EditSwitch() { m_pBrep->SetEditInProgress(m_iSaved); }

private:
    GkBrep* m_pBrep;
    int m_iSaved;
};

// The new edgeuse pairs of step 8.3, each with its two vertexuses, made
// before the face goes into the B-rep: an exhausted heap among them leaves
// the model as it was, where one met in the middle of step 8 would leave
// the edges relinked so far hanging from a face without them. Those not
// taken go back with the holder.
class NewPairs {
public:
    NewPairs() : m_uses(16, m_usesBuffer, 0), m_vertexuses(16, m_vertexusesBuffer, 0) {}
    ~NewPairs()
    {
        for (unsigned long i = m_ulTaken; i < m_vertexuses.GetSize(); ++i)
            delete m_vertexuses[i];
        for (unsigned long i = m_ulTaken; i < m_uses.GetSize(); ++i)
            delete m_uses[i];
    }
    NewPairs(NewPairs const&) = delete;
    NewPairs& operator=(NewPairs const&) = delete;

    // In the order step 8.3 made them: both edgeuses, then both vertexuses.
    void Make(GkBrep* brep, unsigned long pairs)
    {
        for (unsigned long i = 0; i < pairs; ++i) {
            m_uses.Add(nullptr);
            m_uses.Add(nullptr);
            m_vertexuses.Add(nullptr);
            m_vertexuses.Add(nullptr);
            unsigned long const at = 2 * i;
            m_uses[at] = GkNewUnclearedElement<GkEdgeuse>(brep);
            m_uses[at + 1] = GkNewUnclearedElement<GkEdgeuse>(brep);
            m_vertexuses[at] = GkNewUnclearedElement<GkVertexuse>(brep);
            m_vertexuses[at + 1] = GkNewUnclearedElement<GkVertexuse>(brep);
        }
    }

    // The next pair, now the caller's; false when none is left.
    bool Take(GkEdgeuse*& use1, GkEdgeuse*& use2, GkVertexuse*& vu1, GkVertexuse*& vu2)
    {
        if (m_ulTaken + 2 > m_uses.GetSize())
            return false;
        use1 = m_uses[m_ulTaken];
        use2 = m_uses[m_ulTaken + 1];
        vu1 = m_vertexuses[m_ulTaken];
        vu2 = m_vertexuses[m_ulTaken + 1];
        m_ulTaken += 2;
        return true;
    }

private:
    GkEdgeuse* m_usesBuffer[16];
    GkVertexuse* m_vertexusesBuffer[16];
    GkTA<GkEdgeuse*> m_uses;
    GkTA<GkVertexuse*> m_vertexuses;
    unsigned long m_ulTaken = 0;
};

} // namespace

long GkBrep::MakeFaceTopology(GkRegion* region, GkSurface* surface, GkOrTy orientation,
                              GkTA<unsigned long> const& loopSizes, GkTA<GkEdgeuse*> const& edgeuses,
                              GkTA<GkVertex*> const& vertices, GkRegion*& newRegion, GkShell*& newShell,
                              GkFace*& face)
{
    if (!surface || !region)
        GKBREP_FAIL(1006);
    unsigned long const count = edgeuses.GetSize();
    if (count == 0)
        GKBREP_FAIL(1001);
    // The sizes are checked whole before any entry is read: a bad size would
    // send the chain test past the array.
    unsigned long const loops = loopSizes.GetSize();
    unsigned long used = 0;
    for (unsigned long k = 0; k < loops; ++k) {
        unsigned long const size = loopSizes[k];
        GK_ASSERT(size != 0 && size <= count - used);
        if (size == 0 || size > count - used)
            GKBREP_FAIL(1001);
        used += size;
    }
    if (loops == 0)
        GKBREP_FAIL(1001);
    for (unsigned long i = 0; i < used; ++i)
        if (!edgeuses[i] || !edgeuses[i]->GetEdge() || !my_start_vertex(edgeuses[i]) || !edgeuses[i]->GetMate() ||
            !my_start_vertex(edgeuses[i]->GetMate()))
            GKBREP_FAIL(1006);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (!vertices[i])
            GKBREP_FAIL(1006);
    unsigned long first = 0;
    for (unsigned long k = 0; k < loops; ++k) {
        unsigned long const size = loopSizes[k];
        for (unsigned long j = 0; j < size; ++j) {
            GkEdgeuse* previous = edgeuses[first + (j + size - 1) % size];
            if (my_start_vertex(edgeuses[first + j]) != my_start_vertex(previous->GetMate()))
                GKBREP_FAIL(1007);
        }
        first += size;
    }

    // 3-5 and 7. The face, its two faceuses, and one loop per edge loop, then
    // one per vertex, all made before any is linked into the B-rep: when the
    // heap is exhausted at one of them, those made before it go back and the
    // model is left as it was.
    newRegion = nullptr;
    newShell = nullptr;
    face = nullptr;
    GkShell* shell = edgeuses[0]->GetShell(); // 6.'s
    if (!shell)
        GKBREP_FAIL(1006);
    unsigned long const nLoops = loops + vertices.GetSize();
    // Small faces, the usual ones, keep their working lists on the stack.
    GkLoopuse* uses1Buffer[8];
    GkLoopuse* uses2Buffer[8];
    GkTA<GkLoopuse*> uses1(8, uses1Buffer, 0);
    GkTA<GkLoopuse*> uses2(8, uses2Buffer, 0);
    GkFace* made = nullptr;
    GkFaceuse* fu1 = nullptr;
    GkFaceuse* fu2 = nullptr;
    GkFaceuse* primary = nullptr;
    GkLoop* pendingLoop = nullptr;
    GkLoopuse* pending1 = nullptr;
    GkLoopuse* pending2 = nullptr;
    NewPairs pairs;
    try {
        made = GkNewUnclearedElement<GkFace>(this);
        fu1 = GkNewUnclearedElement<GkFaceuse>(this);
        fu2 = GkNewUnclearedElement<GkFaceuse>(this);
        if (!made || !fu1 || !fu2)
            GKBREP_FAIL(1006);
        fu1->SetFace(made);
        fu2->SetFace(made);
        fu1->SetOtherFaceuse(fu2);
        fu2->SetOtherFaceuse(fu1);
        primary = fu1;
        if (orientation == 1) {
            fu1->SetOrientation(1);
            fu2->SetOrientation(2);
        } else {
            fu1->SetOrientation(2);
            fu2->SetOrientation(1);
            primary = fu2;
        }
        made->SetUpwardFaceuse(primary);

        for (unsigned long k = 0; k < nLoops; ++k) {
            pendingLoop = GkNewUnclearedElement<GkLoop>(this);
            pending1 = GkNewUnclearedElement<GkLoopuse>(this);
            pending2 = GkNewUnclearedElement<GkLoopuse>(this);
            GkLoop* loop = pendingLoop;
            GkLoopuse* lu1 = pending1;
            GkLoopuse* lu2 = pending2;
            if (!loop || !lu1 || !lu2)
                GKBREP_FAIL(1006);
            GkOrTy const loopOrientation = k == 0 ? 1 : 2;
            lu1->SetOrientation(loopOrientation);
            lu2->SetOrientation(loopOrientation);
            lu1->SetLoop(loop);
            lu2->SetLoop(loop);
            lu1->SetOtherLoopuse(lu2);
            lu2->SetOtherLoopuse(lu1);
            loop->SetLoopuse(primary == fu1 ? lu1 : lu2);
            fu1->PostInsert(lu1);
            fu2->PostInsert(lu2);
            uses1.Add(lu1);
            pendingLoop = nullptr; // goes with lu1 from here
            pending1 = nullptr;
            uses2.Add(lu2);
            pending2 = nullptr;
        }

        // 8.3's pairs: one for every edgeuse but the first of each wire
        // edge, whose own uses step 8.2 takes. Nothing before step 8 reaches
        // an edge's uses, so the count is the one step 8 meets. The count
        // runs under step 8's mark and leaves the edges as it found them
        // (unmarked under it): step 8.2 marks the same ones again.
        made->NewMark();
        unsigned long newPairs = 0;
        for (unsigned long i = 0; i < used; ++i) {
            GkEdge* edge = edgeuses[i]->GetEdge();
            if (edge->IsWire() && !edge->IsMarked())
                edge->Mark();
            else
                ++newPairs;
        }
        for (unsigned long i = 0; i < used; ++i) {
            GkEdge* edge = edgeuses[i]->GetEdge();
            if (edge->IsWire() && edge->IsMarked())
                edge->SetMarkWord(edge->GetMarkWord() - 1);
        }
        pairs.Make(this, newPairs);
    } catch (...) {
        for (unsigned long k = 0; k < uses1.GetSize(); ++k) {
            delete uses1[k]->GetLoop();
            delete uses1[k]; // each use unlinks itself from its faceuse
        }
        for (unsigned long k = 0; k < uses2.GetSize(); ++k)
            delete uses2[k];
        delete pendingLoop;
        delete pending1;
        delete pending2;
        delete fu1;
        delete fu2;
        delete made;
        throw;
    }
    made->SetSurface(surface);
    surface->SetOwner(made);
    made->SetUVDomain(surface->GetNaturalUVDomain());
    long status = m_pFaces->PostInsert(made);
    if (status != 1000)
        GKBREP_FAIL(status);

    // 6. The faceuses go to the shell of the first edgeuse.
    if (shell->m_pHead && shell->GetSize() == 0) {
        shell->SetContentHead(nullptr);
        shell->SetShellType(GK_TYPE_FACEUSE);
    }
    shell->PostInsert(fu1);
    shell->PostInsert(fu2);

    // 8. The edgeuses of the edge loops, under the mark begun for the count
    // of their new pairs.
    GkEdge* pairedBuffer[16];
    GkEdgeuse* side1Buffer[16];
    GkEdgeuse* side2Buffer[16];
    GkTA<GkEdge*> paired(16, pairedBuffer, 0); // edges given a new pair by this face
    GkTA<GkEdgeuse*> side1(16, side1Buffer, 0);
    GkTA<GkEdgeuse*> side2(16, side2Buffer, 0);
    first = 0;
    for (unsigned long k = 0; k < loops; ++k) {
        unsigned long const size = loopSizes[k];
        GkLoopuse* lu1 = uses1[k];
        GkLoopuse* lu2 = uses2[k];
        side1.ReSet();
        side2.ReSet();
        for (unsigned long j = 0; j < size; ++j) {
            GkEdgeuse* e = edgeuses[first + j];
            GkEdge* edge = e->GetEdge();
            // 8.1 A hole in another shell brings that shell's children along.
            if (j == 0 && k > 0) {
                GkShell* other = e->GetShell();
                if (other && other != shell) {
                    GkTopologyTraverser traverser;
                    status = traverser.RemoveShell(other, shell);
                    if (status != 1000)
                        GKBREP_FAIL(status);
                    delete other; // unlinks itself from its region
                }
            }
            GkEdgeuse* use1 = nullptr;
            GkEdgeuse* use2 = nullptr;
            if (edge->IsWire() && !edge->IsMarked()) {
                // 8.2 The wire edge's own uses become the face's.
                use1 = e;
                use2 = e->GetMate();
                edge->Mark();
            } else {
                // 8.3 A new pair along e and its mate.
                GkEdgeuse* mate = e->GetMate();
                GkVertexuse* vu1 = nullptr;
                GkVertexuse* vu2 = nullptr;
                if (!pairs.Take(use1, use2, vu1, vu2) || !use1 || !use2 || !vu1 || !vu2)
                    GKBREP_FAIL(1006);
                use1->SetOrientation(e->GetOrientation());
                use2->SetOrientation(mate->GetOrientation());
                my_start_vertex(e)->PostInsert(vu1);
                my_start_vertex(mate)->PostInsert(vu2);
                vu1->SetUser(GK_TYPE_EDGEUSE, use1);
                vu2->SetUser(GK_TYPE_EDGEUSE, use2);
                use1->SetVertexuse(vu1);
                use2->SetVertexuse(vu2);
                GkEdgeuse* after = e;
                unsigned long where = 0;
                if (paired.FindElement(edge, where)) {
                    // 8.4 An edge used twice by this face: its second pair
                    // goes into the radial sector its trim curve points into.
                    use1->SetUser(GK_TYPE_LOOPUSE, lu1);
                    use1->SetOwner(edge);
                    GkObject* surfaceOwner = surface->GetOwner();
                    surface->SetOwner(nullptr);
                    // The face holds the surface: an exhausted heap on the
                    // way leaves it the owner it had.
                    struct my_owner_back {
                        GkSurface* surface;
                        GkObject* owner;
                        ~my_owner_back() { surface->SetOwner(owner); }
                    } ownerBack{surface, surfaceOwner};
                    double deviation = 0.0;
                    GkBSplineCurve* trim = nullptr;
                    status = use1->CreateUVTrimCurve(deviation, trim, surface);
                    GkEdgeuse* sector = nullptr;
                    if (status == 1000 && trim) {
                        use1->m_pUVTrimCurve = trim;
                        GkFaceuse* sectorFaceuse = nullptr;
                        status = edge->FindRadialSector(use1, region, 1, sector, sectorFaceuse);
                    }
                    surface->SetOwner(surfaceOwner);
                    use1->m_pUVTrimCurve = nullptr;
                    delete trim;
                    use1->SetUser(0, nullptr);
                    use1->SetOwner(nullptr);
                    if (status != 1000 || !sector) {
                        // The new pair hangs only from its vertices yet:
                        // taken back, a refused face leaves neither uses
                        // nobody owns nor vertexuses naming them.
                        delete vu1;
                        delete vu2;
                        delete use1;
                        delete use2;
                        GKBREP_FAIL(status != 1000 ? status : 1001);
                    }
                    after = sector;
                } else {
                    paired.Add(edge);
                }
                // 8.5 The pair joins the edge's list in orientation order.
                status = edge->AddOrientedEUPair(use1, use2, after);
                if (status != 1000)
                    GKBREP_FAIL(status);
            }
            // 8.6 Users and loop heads.
            use1->SetUser(GK_TYPE_LOOPUSE, lu1);
            use2->SetUser(GK_TYPE_LOOPUSE, lu2);
            side1.Add(use1);
            side2.Add(use2);
        }
        gktopo_NoteEdit(lu1);
        lu1->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
        lu1->m_pContent = side1[0];
        gktopo_NoteEdit(lu2);
        lu2->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
        lu2->m_pContent = side2[0];
        for (unsigned long j = 0; j < size; ++j) {
            GkEdgeuse* a = side1[j];
            GkEdgeuse* b = side1[(j + 1) % size];
            a->SetCCWEdgeuse(b);
            b->SetCWEdgeuse(a);
            // The mates run the other way round.
            GkEdgeuse* c = side2[(j + 1) % size];
            GkEdgeuse* d = side2[j];
            c->SetCCWEdgeuse(d);
            d->SetCWEdgeuse(c);
        }
        first += size;
    }

    // 9. Vertex loops.
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = vertices[i];
        GkLoopuse* lu1 = uses1[loops + i];
        GkLoopuse* lu2 = uses2[loops + i];
        GkVertexuse* vu1 = nullptr;
        if (vertex->IsShellVertex()) {
            vu1 = vertex->GetPrimaryVertexuse();
            GkShell* vertexShell = static_cast<GkShell*>(vu1->GetUser());
            if (vertexShell) {
                vertexShell->SetContentHead(nullptr);
                delete vertexShell; // unlinks itself from its region
            }
        } else {
            vu1 = GkNewUnclearedElement<GkVertexuse>(this);
            if (!vu1)
                GKBREP_FAIL(1006);
            vertex->PostInsert(vu1);
        }
        GkVertexuse* vu2 = GkNewUnclearedElement<GkVertexuse>(this);
        if (!vu2)
            GKBREP_FAIL(1006);
        vertex->PostInsert(vu2);
        lu1->SetVertexuse(vu1);
        lu2->SetVertexuse(vu2);
        vu1->SetUser(GK_TYPE_LOOPUSE, lu1);
        vu2->SetUser(GK_TYPE_LOOPUSE, lu2);
    }

    // UV curves a face maker brings go on before the closure test looks at
    // the face; their failure is the maker's to report.
    (void)gkbrep_TakePendingTrimCurves(made);

    // 10. A closed volume splits the region.
    status = TestClosureSplitRegion(1, fu2, newShell, newRegion);
    if (status != 1000)
        GKBREP_FAIL(status);

    // 11.
    Notify(GK_NOTIFY_CREATE, made, nullptr);
    face = made;
    return 1000;
}

long GkBrep::MakeFace(GkRegion* region, GkTA<unsigned long> const& loopSizes, GkTA<GkEdgeuse*> const& edgeuses,
                      GkTA<GkVertex*> const& vertices, GkSurface* surface, GkExtent2d const& uvDomain,
                      GkOrTy orientation, GkRegion*& newRegion, GkShell*& newShell, GkFace*& face)
{
    newRegion = nullptr;
    newShell = nullptr;
    face = nullptr;
    GK_ASSERT(surface);
    if (!surface)
        GKBREP_FAIL(1006);
    GkObject* owner = surface->GetOwner();
    if (owner && !m_bMakeComposites)
        GKBREP_FAIL(1001);
    // The owner is tested before anything is made, so a refusal leaves the
    // B-rep as it was.
    if (owner) {
        if (gktopo_IsCompositeFace(owner)) {
            if (static_cast<GkCFace*>(owner)->GetBrep() != this)
                GKBREP_FAIL(1001);
        } else if (!owner->IsKindOf(GK_TYPE_FACE) || static_cast<GkFace*>(owner)->GetBrep() != this) {
            GKBREP_FAIL(1001);
        }
    }
    // A face that closes a region off the outside is asked for its outer side
    // as it closes it and again below, with its domain set: over the same
    // domain, with no surface edited in between, the answer is read once.
    GkClosedFaceSideScope closedFaceSide;
    long status = MakeFaceTopology(region, surface, orientation, loopSizes, edgeuses, vertices, newRegion, newShell,
                                   face);
    if (status != 1000) {
        // A refusal after the face went into the B-rep leaves it holding the
        // surface it shares: a composite's surface stays the composite's,
        // which is deleted after every face and so after this one too.
        if (owner && gktopo_IsCompositeFace(owner))
            surface->SetOwner(owner);
        GKBREP_FAIL(status);
    }
    surface->SetOwner(owner);
    face->SetUVDomain(uvDomain);
    face->SetTolerance(m_dTolerance);
    if (owner) {
        if (gktopo_IsCompositeFace(owner)) {
            status = static_cast<GkCFace*>(owner)->AddFace(face);
            if (status != 1000)
                GKBREP_FAIL(status);
        } else if (owner != static_cast<GkObject*>(face)) {
            GkCFace* composite = new (this) GkCFace(static_cast<GkFace*>(owner), face);
            if (!composite || m_pCFaces->PostInsert(composite) != 1000)
                my_report(1001, __LINE__);
        }
    } else {
        surface->SetOwner(face);
    }
    if (newRegion && region == m_pInfiniteRegion) {
        EditSwitch off(this, 0);
        status = FindAndSetInfiniteRegion(newShell);
        if (status != 1000)
            GKBREP_FAIL(status);
    }
    return 1000;
}
