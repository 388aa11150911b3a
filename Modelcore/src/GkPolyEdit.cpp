// Local Euler-style edits of the polygon model: splitting edges, making
// manifold edges that split faces or join loops, the corner sector searches
// that place such edges, and gluing edges, vertices and shells.

#include "GkPoly.h"
#include "GkPolyInternal.h"

#include "GkContext.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <exception>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// The B-rep-aware delete (destructor, then memory) of the element's own class.
template <class T> void my_delete_element(T* element, GkPolyBrep* brep)
{
    T::operator delete(element, brep);
}

// The child list of one owner joined to the tail of another's, with the
// list, heads, sizes and owners that moving the children one at a time
// (Remove, then PostInsert) leaves. Only where both rings are sound (every
// link set and matched by its partner's back link, each child owned by its
// list, the count equal to the size) — 0 then leaves both untouched for the
// move one at a time, which handles any other.
struct my_ListSplice : GkOwningTopology {
    static int Append(GkOwningTopology* keep, GkOwningTopology* other)
    {
        GkTopology* GkOwningTopology::*const headOf = &my_ListSplice::m_pHead;
        uint32_t GkOwningTopology::*const sizeOf = &my_ListSplice::m_ulSize;
        GkTopology* GkTopology::*const nextOf = &my_ListSplice::m_pNext;
        GkTopology* GkTopology::*const lastOf = &my_ListSplice::m_pLast;
        GkOwningTopology* GkTopology::*const ownerOf = &my_ListSplice::m_pOwner;
        GkTopology* const first = other->*headOf;
        if (!first)
            return 0;
        GkTopology* const keepHead = keep->*headOf;
        if (!keepHead != !(keep->*sizeOf) || (keepHead && !(keepHead->*lastOf)))
            return 0;
        const uint32_t size = other->*sizeOf;
        uint32_t count = 0;
        GkTopology* e = first;
        if (size < 4) {
            do {
                GkTopology* const next = e->*nextOf;
                if (!next || !(e->*lastOf) || e->*ownerOf != other || next->*lastOf != e || count == size)
                    return 0;
                ++count;
                e = next;
            } while (e != first);
            if (count != size)
                return 0;
            e = first;
            do {
                e->*ownerOf = keep;
                e = e->*nextOf;
            } while (e != first);
        } else {
            // The ring is walked from both ends at once, half each way, to
            // meet in the middle: an old shell's faces lie far apart in
            // memory, a miss each, and two walks keep two misses in flight
            // where one waits on each in turn. Both ways check each link
            // from both of its ends and each child's owner, and no child
            // but the meeting one may be the first: together that is the
            // ring the walk one way round accepts.
            const uint32_t ahead = size / 2;
            GkTopology* f = first;
            GkTopology* b = first;
            for (uint32_t k = 0; k < ahead; ++k) {
                GkTopology* const next = f->*nextOf;
                if (!next || !(f->*lastOf) || f->*ownerOf != other || next->*lastOf != f || next == first)
                    return 0;
                f = next;
                GkTopology* const back = b->*lastOf;
                if (!back || back->*nextOf != b || back->*ownerOf != other || !(back->*lastOf) || back == first)
                    return 0;
                b = back;
            }
            // An odd count leaves one more step back to the meeting child.
            if (size - ahead != ahead) {
                GkTopology* const back = b->*lastOf;
                if (!back || back->*nextOf != b || back->*ownerOf != other || !(back->*lastOf) || back == first)
                    return 0;
                b = back;
            }
            if (f != b)
                return 0;
            count = size;
            f = first;
            b = first->*lastOf;
            for (uint32_t k = 0; k < ahead; ++k) {
                GkTopology* const next = f->*nextOf;
                GkTopology* const back = b->*lastOf;
                f->*ownerOf = keep;
                b->*ownerOf = keep;
                f = next;
                b = back;
            }
            if (size - ahead != ahead)
                f->*ownerOf = keep;
        }
        if (keepHead) {
            GkTopology* const keepTail = keepHead->*lastOf;
            GkTopology* const otherTail = first->*lastOf;
            keepTail->*nextOf = first;
            first->*lastOf = keepTail;
            otherTail->*nextOf = keepHead;
            keepHead->*lastOf = otherTail;
        } else {
            keep->*headOf = first;
        }
        keep->*sizeOf += count;
        other->*headOf = nullptr;
        other->*sizeOf = 0;
        return 1;
    }

    // The children from first up to (not including) stop along the next
    // links, taken out of their owner and appended in order to the tail of
    // another list, with the lists, heads, sizes and owners that Remove and
    // PostInsert one child at a time leave. Only where every link met is
    // sound and stop stays behind in the first owner's ring — 0 then leaves
    // both untouched for the move one at a time.
    static int MoveRun(GkTopology* first, GkTopology* stop, GkOwningTopology* to)
    {
        GkTopology* GkOwningTopology::*const headOf = &my_ListSplice::m_pHead;
        uint32_t GkOwningTopology::*const sizeOf = &my_ListSplice::m_ulSize;
        GkTopology* GkTopology::*const nextOf = &my_ListSplice::m_pNext;
        GkTopology* GkTopology::*const lastOf = &my_ListSplice::m_pLast;
        GkOwningTopology* GkTopology::*const ownerOf = &my_ListSplice::m_pOwner;
        if (!first || !stop || !to || first == stop)
            return 0;
        GkOwningTopology* const from = first->*ownerOf;
        GkTopology* const before = first->*lastOf;
        if (!from || from == to || stop->*ownerOf != from || !before || before->*nextOf != first)
            return 0;
        const uint32_t size = from->*sizeOf;
        uint32_t count = 0;
        bool headIn = false;
        GkTopology* last = nullptr;
        for (GkTopology* e = first; e != stop;) {
            GkTopology* const next = e->*nextOf;
            if (!next || !(e->*lastOf) || e->*ownerOf != from || next->*lastOf != e || count == size)
                return 0;
            headIn = headIn || e == from->*headOf;
            ++count;
            last = e;
            e = next;
            if (e == first)
                return 0;
        }
        GkTopology* const toHead = to->*headOf;
        if (count >= size || !toHead != !(to->*sizeOf) || (toHead && !(toHead->*lastOf)))
            return 0;
        before->*nextOf = stop;
        stop->*lastOf = before;
        if (headIn)
            from->*headOf = stop;
        from->*sizeOf = size - count;
        for (GkTopology* e = first;; e = e->*nextOf) {
            e->*ownerOf = to;
            if (e == last)
                break;
        }
        if (toHead) {
            GkTopology* const tail = toHead->*lastOf;
            tail->*nextOf = first;
            first->*lastOf = tail;
            last->*nextOf = toHead;
            toHead->*lastOf = last;
        } else {
            to->*headOf = first;
            first->*lastOf = last;
            last->*nextOf = first;
        }
        to->*sizeOf += count;
        return 1;
    }
};

// The edges of a loop ring from one edge up to (not including) another,
// along the successor links.
template <class Visit> long my_ring_walk(GkPolyEdge* from, GkPolyEdge* stop, Visit visit)
{
    GkPolyEdge* e = from;
    unsigned long guard = 0;
    while (e && e != stop) {
        visit(e);
        e = e->GetCCWPolyEdge();
        if (++guard > 100000000UL || e == from)
            break;
    }
    if (e != stop) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    return 1000;
}

long my_ring_run(GkPolyEdge* from, GkPolyEdge* stop, GkTA<GkPolyEdge*>& run)
{
    run.ReSet();
    return my_ring_walk(from, stop, [&run](GkPolyEdge* e) { run.Add(e); });
}

// Takes edges out of their loops and appends them, in order, to a loop.
long my_move_edges(const GkTA<GkPolyEdge*>& edges, GkPolyLoop* target)
{
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        if (GkOwningTopology* owner = e->GetOwner())
            owner->Remove(e);
        long status = target->PostInsert(e);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// GkVector3d::IsInsideSector(o, c, i) asked of direction at a corner, where
// o and i are unit vectors along the outgoing edge and back along the
// incoming one and c is the face normal crossed with o, when plain measures
// decide it: 1 inside, -1 outside, 0 for the full test. The test measures
// angles from o about n = o x c (c is square to o), c at a quarter turn:
// i's angle has the sign of i.c and the direction's that of direction.c,
// and each keeps more than a thousandth of a radian from 0 and from pi when
// its part along c exceeds a thousandth of its length. With i within a
// tenth of the plane of o and c (the test falls back on a plane through o
// and i only past cos 80 degrees):
// - a straight corner (below);
// - an i on c's side ends the sector below pi, so a direction on the other
//   side lies past it; an i on the other side ends it past pi, so a
//   direction on c's side lies inside;
// - on one side, the angles' cosines in that plane order them (the
//   smaller angle has the larger cosine on c's side, the smaller one on the
//   other, where both angles are taken from a full turn), when they differ
//   by more than a ten-thousandth.
// Those margins are a hundred times the test's own and more, and all
// lengths are well within range, so its unitizing has nothing to report
// either.
int my_sector_by_sides(const GkVector3d& direction, const GkVector3d& o, const GkVector3d& c, const GkVector3d& i)
{
    double const c2 = c.LengthSquared(), d2 = direction.LengthSquared();
    if (!(c2 > 1e-20 && c2 < 1e200 && d2 > 1e-20 && d2 < 1e200))
        return 0;
    const GkVector3d m = o * c;
    double const mi = m.Dot(i);
    if (!(mi * mi < 0.01 * m.LengthSquared()))
        return 0;
    double const ic = i.Dot(c), dc = direction.Dot(c);
    if (!(ic * ic > 1e-6 * c2)) {
        // A straight corner, as where a cut split an edge: i's angle lies
        // within a thousandth (and a little) of pi, so a direction more than
        // a hundredth of a radian off the line is decided by its side.
        if (i.Dot(o) < 0.0 && dc * dc > 1e-4 * c2 * d2)
            return dc > 0.0 ? 1 : -1;
        return 0;
    }
    if (!(dc * dc > 1e-6 * c2 * d2))
        return 0;
    if (ic > 0.0 && dc < 0.0)
        return -1;
    if (ic < 0.0 && dc > 0.0)
        return 1;
    double const io = i.Dot(o), d_o = direction.Dot(o);
    double const cosI = io / std::sqrt(io * io + ic * ic / c2);
    double const cosD = d_o / std::sqrt(d_o * d_o + dc * dc / c2);
    double const gap = cosD - cosI;
    if (!(std::fabs(gap) > 1e-4))
        return 0;
    return (ic > 0.0) == (gap > 0.0) ? 1 : -1;
}

// The unit direction of an edge; a very short one is scaled up first.
long my_edge_direction(const GkPolyEdge* edge, GkVector3d& direction)
{
    direction = edge->GetEndPoint() - edge->GetStartPoint();
    for (int i = 0; i < 10 && direction.LengthSquared() < 1e-24; ++i)
        direction = 10.0 * direction;
    return direction.Unitize();
}

// The face caches a split copies to its new part.
struct my_face_caches : GkPolyFace {
    static void Copy(const GkPolyFace* from, GkPolyFace* to)
    {
        to->*(&my_face_caches::m_pOriginalFace) = from->*(&my_face_caches::m_pOriginalFace);
        to->*(&my_face_caches::m_sNormal) = from->*(&my_face_caches::m_sNormal);
        to->*(&my_face_caches::m_dMaxDeviation) = from->*(&my_face_caches::m_dMaxDeviation);
        to->*(&my_face_caches::m_sCentre) = from->*(&my_face_caches::m_sCentre);
    }
};

// A triangle's normal recomputed with its tolerances; a zero normal fails.
long my_refresh_triangle(GkPolyFace* face)
{
    if (!face->IsTriangle())
        return 1000;
    if (face->GetNormal(1, 1).LengthSquared() < 1e-24) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    return 1000;
}

} // namespace

// ---- splitting an edge ---------------------------------------------------------------

long GkPolyFace::MakeVertexSplitPolyEdge(GkPolyEdge* edge, const GkVector3d& point, int keepClosedEdge,
                                         GkPolyEdge*& newEdge, GkPolyVertex*& newVertex)
{
    newEdge = nullptr;
    newVertex = nullptr;
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkPolyLoop* loop = edge ? edge->GetPolyLoop() : nullptr;
    GkPolyBrep* brep = loop ? loop->GetPolyBrep() : nullptr;
    if (!loop || !brep) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyEdge* ringBuffer[16];
    GkTA<GkPolyEdge*> ring(16, ringBuffer, 0);
    ring.SetContext(GetContext());
    edge->GetAllRadials(ring);
    GkPolyVertex* A = edge->GetStartVertex();
    const int closed = A == edge->GetEndVertex() && !keepClosedEdge;

    GkPolyEdge* N = new (brep) GkPolyEdge(edge->GetTolerance());
    if (!N) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // The new edge and vertex are this call's until the loop and the B-rep
    // hold them: an exhausted heap in the vertex or the split notice takes
    // them along, else nothing would delete them with the B-rep.
    struct my_split_held {
        GkPolyEdge* edge;
        GkPolyVertex* vertex;
        GkPolyBrep* brep;
        int const unwinding = std::uncaught_exceptions();
        ~my_split_held()
        {
            if (std::uncaught_exceptions() > unwinding) {
                my_delete_element(edge, brep);
                my_delete_element(vertex, brep);
            }
        }
    } held{N, nullptr, brep};
    GkPolyVertex* V = new (brep) GkPolyVertex(point, edge->GetTolerance());
    if (!V) {
        held.edge = nullptr;
        my_delete_element(N, brep);
        GK_POLY_REPORT(1006);
        return 1006;
    }
    held.vertex = V;
    V->AddPolyEdge(N);
    // The one split notice of this edge: attributes, user long and flags follow.
    edge->Notify(GK_NOTIFY_SPLIT, edge, N);
    N->SetLongValue(edge->GetLongValue());
    N->SetVisible(edge->GetVisible());

    held.edge = nullptr;
    held.vertex = nullptr;
    long status = loop->InsertAfter(N, edge);
    if (status == 1000)
        status = brep->AddVertex(V);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    edge->MakeLamina();

    for (unsigned long i = 1; i < ring.GetSize(); ++i) {
        GkPolyEdge* R = ring[i];
        R->MakeLamina();
        const int sameWay = R->GetStartVertex() == A;
        GkPolyFace* face = R->GetPolyFace();
        if (!face) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        GkPolyEdge* Rn = nullptr;
        GkPolyVertex* Vn = nullptr;
        status = face->MakeVertexSplitPolyEdge(R, point, Rn, Vn);
        if (status == 1000) {
            GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
            collapsed.SetContext(GetContext());
            status = brep->GlueVertices(V, Vn, collapsed);
        }
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (sameWay && !closed) {
            brep->GlueSimple(edge, R);
            brep->GlueSimple(N, Rn);
        } else {
            brep->GlueSimple(N, R);
            brep->GlueSimple(edge, Rn);
        }
    }

    const double first = edge->Length(), second = N->Length();
    if (1e-12 * (first + second) > first || 1e-12 * (first + second) > second)
        GK_POLY_REPORT(1001); // the point lies at an end: the split stays
    newEdge = N;
    newVertex = V;
    return 1000;
}

long GkPolyFace::MakeVertexSplitPolyEdge(GkPolyEdge* edge, const GkVector3d& point, GkPolyEdge*& newEdge,
                                         GkPolyVertex*& newVertex)
{
    long status = MakeVertexSplitPolyEdge(edge, point, 0, newEdge, newVertex);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// ---- manifold edges --------------------------------------------------------------------

long GkPolyFace::SplitLoopAtPinch(GkPolyEdge* fromCorner, GkPolyEdge* toCorner, GkPolyFace*& newFace)
{
    newFace = nullptr;
    GkPolyBrep* brep = GetPolyBrep();
    GkPolyLoop* L = fromCorner ? fromCorner->GetPolyLoop() : nullptr;
    if (!brep || !L || !toCorner || toCorner->GetPolyLoop() != L || L->GetPolyFace() != this ||
        fromCorner->GetStartVertex() != toCorner->GetStartVertex() || fromCorner == toCorner) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    const GkContext* context = GetContext();
    GkTA<GkPolyEdge*> run(0, nullptr, 0);
    run.SetContext(context);
    long status = my_ring_run(fromCorner, toCorner, run);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkPolyFace* face = gkpoly_NewFace(brep, m_dTolerance, brep, nullptr, GetPolyShell());
    GkPolyLoop* loop = face ? new (brep) GkPolyLoop(face) : nullptr;
    if (!loop) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    loop->SetOrientation(L->GetOrientation());
    loop->SetClosed(1);
    my_face_caches::Copy(this, face);
    if ((status = my_move_edges(run, loop)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    Notify(GK_NOTIFY_SPLIT, this, face);
    newFace = face;
    return 1000;
}

long GkPolyFace::MakeManifoldEdge(GkPolyEdge* fromCorner, GkPolyEdge* toCorner, int keepNormals,
                                  GkPolyEdge*& newEdge, GkPolyLoop*& newLoop, GkPolyFace*& newFace)
{
    newEdge = nullptr;
    newLoop = nullptr;
    newFace = nullptr;
    GkPolyBrep* brep = GetPolyBrep();
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    if (brep)
        brep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkPolyEdge* E1 = fromCorner;
    GkPolyEdge* E2 = toCorner;
    GkPolyLoop* L1 = E1 ? E1->GetPolyLoop() : nullptr;
    GkPolyLoop* L2 = E2 ? E2->GetPolyLoop() : nullptr;
    if (!brep || !L1 || !L2 || L1->GetPolyFace() != this || L2->GetPolyFace() != this) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyEdge* P1 = E1->GetCWPolyEdge();
    GkPolyEdge* P2 = E2->GetCWPolyEdge();
    // Adjacent corners, or one corner twice, leave no room for an edge.
    if (E1 == E2 || E2 == P1 || E1 == P2) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkPolyVertex* V1 = E1->GetStartVertex();
    GkPolyVertex* V2 = E2->GetStartVertex();
    const int single1 = E1->GetCCWPolyEdge() == E1;
    const int single2 = E2->GetCCWPolyEdge() == E2;

    // The pair is this call's until a loop holds it: an exhausted heap in the
    // twin, the lists or the new face before then takes it along, else
    // nothing would delete it with the B-rep.
    struct my_pair_held {
        GkPolyEdge* first;
        GkPolyEdge* second;
        GkPolyBrep* brep;
        int const unwinding = std::uncaught_exceptions();
        ~my_pair_held()
        {
            if (first && std::uncaught_exceptions() > unwinding) {
                my_delete_element(first, brep);
                my_delete_element(second, brep);
            }
        }
    } held{nullptr, nullptr, brep};
    GkPolyEdge* N1 = new (brep) GkPolyEdge(m_dTolerance);
    held.first = N1;
    GkPolyEdge* N2 = N1 ? new (brep) GkPolyEdge(m_dTolerance) : nullptr;
    if (!N2) {
        held.first = nullptr;
        my_delete_element(N1, brep);
        GK_POLY_REPORT(1006);
        return 1006;
    }
    held.second = N2;
    brep->GlueSimple(N1, N2);

    const GkContext* context = GetContext();
    long status = 1000;

    if (L1 == L2) {
        // Split: the run E1 .. P2 with N2 forms the new face's loop. It is
        // listed only if it cannot move in one piece.
        status = my_ring_walk(E1, E2, [](GkPolyEdge*) {});
        if (status != 1000) {
            my_delete_element(N1, brep);
            my_delete_element(N2, brep);
            GK_POLY_REPORT(status);
            return status;
        }
        V1->AddPolyEdge(N1);
        V2->AddPolyEdge(N2);
        GkPolyFace* face = gkpoly_NewFace(brep, m_dTolerance, brep, nullptr, GetPolyShell());
        GkPolyLoop* loop = face ? new (brep) GkPolyLoop(face) : nullptr;
        if (!loop) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        loop->SetOrientation(1);
        loop->SetClosed(1);
        my_face_caches::Copy(this, face);
        held.first = nullptr;
        status = L1->InsertAfter(N1, P1);
        if (status == 1000)
            status = loop->PostInsert(N2);
        // The run lies in one piece in L1: it moves in one step, and is
        // listed only otherwise.
        if (status == 1000 && !my_ListSplice::MoveRun(E1, E2, loop)) {
            GkPolyEdge* runBuffer[64];
            GkTA<GkPolyEdge*> run(64, runBuffer, 0);
            run.SetContext(context);
            status = my_ring_run(E1, E2, run);
            if (status == 1000)
                status = my_move_edges(run, loop);
        }
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (L1->GetOrientation() != 1) {
            GkOrTy orientation = 0;
            double area = 0.0;
            status = loop->ComputeLoopOrientation(GetNormal(0, 0), orientation, area);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (orientation == 2) {
                // The new face takes the other ring, so that its loop runs counter-clockwise.
                GkTA<GkPolyEdge*> stay(0, nullptr, 0), go(0, nullptr, 0);
                stay.SetContext(context);
                go.SetContext(context);
                L1->GetPolyEdges(stay);
                loop->GetPolyEdges(go);
                if ((status = my_move_edges(go, L1)) != 1000 || (status = my_move_edges(stay, loop)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
            }
        }
        newEdge = N1;
        newLoop = loop;
        newFace = face;
    } else {
        // Join: one ring N1, E2 .. P2, N2, E1 .. P1 in the surviving loop.
        GkPolyLoop* gone = (L1->GetOrientation() != 2 && L2->GetOrientation() != 1) ? L2 : L1;
        GkPolyLoop* kept = gone == L1 ? L2 : L1;
        GkTA<GkPolyEdge*> part(0, nullptr, 0);
        part.SetContext(context);
        GkPolyEdge* runBuffer[64];
        GkTA<GkPolyEdge*> run(64, runBuffer, 0);
        run.SetContext(context);
        run.Add(N1);
        if (!single2) {
            if ((status = my_ring_run(E2, E2->GetCWPolyEdge(), part)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            for (unsigned long i = 0; i < part.GetSize(); ++i)
                run.Add(part[i]);
            run.Add(P2);
        }
        run.Add(N2);
        if (!single1) {
            if ((status = my_ring_run(E1, E1->GetCWPolyEdge(), part)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            for (unsigned long i = 0; i < part.GetSize(); ++i)
                run.Add(part[i]);
            run.Add(P1);
        }
        GkPolyEdge* degenerate[2] = {single1 ? E1 : nullptr, single2 ? E2 : nullptr};
        for (GkPolyEdge* d : degenerate) {
            if (!d)
                continue;
            d->GetOwner()->Remove(d);
            d->MakeLamina();
            if (d->GetStartVertex())
                d->GetStartVertex()->RemovePolyEdge(d);
            my_delete_element(d, brep);
        }
        V1->AddPolyEdge(N1);
        V2->AddPolyEdge(N2);
        // Empty the surviving loop first, so that N1 heads it.
        GkTA<GkPolyEdge*> old(0, nullptr, 0);
        old.SetContext(context);
        kept->GetPolyEdges(old);
        held.first = nullptr;
        for (unsigned long i = 0; i < old.GetSize(); ++i)
            kept->Remove(old[i]);
        if ((status = my_move_edges(run, kept)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        my_delete_element(gone, brep);
        newEdge = N1;
    }

    if (!keepNormals && (status = my_refresh_triangle(this)) != 1000)
        return status;
    if (newFace) {
        if (!keepNormals && (status = my_refresh_triangle(newFace)) != 1000)
            return status;
        Notify(GK_NOTIFY_SPLIT, this, newFace);
        // Holes of the face that lie in the new part go with it. A face cut
        // by a triangulator rarely has more than its outer loop: the list
        // starts on the stack.
        GkPolyLoop* loopsBuffer[16];
        GkTA<GkPolyLoop*> loops(16, loopsBuffer, 0);
        loops.SetContext(context);
        // A face left with the split loop alone has no hole to hand on.
        if (GetSize() != 1 || GetList() != L1)
            GetPolyLoops(loops);
        for (unsigned long i = 0; i < loops.GetSize(); ++i) {
            GkPolyLoop* hole = loops[i];
            GkPolyEdge* first = hole->GetFirstPolyEdge();
            if (hole == L1 || hole->GetOrientation() == 1 || !first)
                continue;
            int inside = 0;
            status = newFace->PointInLoopTest(newLoop, first->GetStartPoint(), inside, 1);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (inside) {
                Remove(hole);
                if ((status = newFace->PostInsert(hole)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
            }
        }
        if (!GetSize()) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
    }
    return 1000;
}

long GkPolyFace::MakeEdgeToSingeVertexLoop(GkPolyVertex* vertex, GkPolyVertex* loopVertex, GkPolyEdge*& edge)
{
    edge = nullptr;
    GkPolyEdge* D = loopVertex ? loopVertex->GetFirstPolyEdge() : nullptr;
    GkPolyLoop* former = D ? D->GetPolyLoop() : nullptr;
    GkPolyBrep* brep = GetPolyBrep();
    if (!D || !vertex || !brep) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyEdge* corner = nullptr;
    long status = FindVertexSector(vertex, loopVertex->GetPoint() - vertex->GetPoint(), 1, corner);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    GkPolyEdge* incoming = corner ? corner->GetCWPolyEdge() : nullptr;
    if (!incoming) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyEdge* N = new (brep) GkPolyEdge(D->GetTolerance());
    if (!N) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    if (former)
        former->Remove(D);
    D->MakeLamina();
    brep->GlueSimple(N, D);
    vertex->AddPolyEdge(N);
    GkPolyLoop* loop = corner->GetPolyLoop();
    status = loop->InsertAfter(N, incoming);
    if (status == 1000)
        status = loop->InsertAfter(D, N);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (former && former != loop)
        my_delete_element(former, brep);
    edge = D;
    return 1000;
}

long GkPolyBrep::MakeEdgeInFace(GkPolyFace* face, GkPolyVertex* V1, GkPolyVertex* V2, double, GkPolyEdge*& newEdge,
                                GkPolyLoop*& newLoop, GkPolyFace*& newFace)
{
    newEdge = nullptr;
    newLoop = nullptr;
    newFace = nullptr;
    if (!face || !V1 || !V2) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    const int single1 = V1->IsSingleVertexLoop(), single2 = V2->IsSingleVertexLoop();
    long status;
    if (single1 && single2) {
        GkPolyEdge* E1 = V1->GetFirstPolyEdge();
        GkPolyEdge* E2 = V2->GetFirstPolyEdge();
        GkPolyLoop* L1 = E1->GetPolyLoop();
        GkPolyLoop* L2 = E2->GetPolyLoop();
        if (!L1 || !L2 || L1 == L2) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        GlueSimple(E1, E2);
        L2->Remove(E2);
        if ((status = L1->InsertAfter(E2, E1)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        my_delete_element(L2, this);
        newEdge = E1;
        return 1000;
    }
    if (single1 || single2) {
        GkPolyEdge* edge = nullptr;
        status = single1 ? face->MakeEdgeToSingeVertexLoop(V2, V1, edge) : face->MakeEdgeToSingeVertexLoop(V1, V2, edge);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        newEdge = edge;
        return 1000;
    }
    const GkVector3d g = V2->GetPoint() - V1->GetPoint();
    GkPolyEdge* c1 = nullptr;
    GkPolyEdge* c2 = nullptr;
    status = face->FindVertexSector(V1, g, 1, c1);
    if (status == 1000 && !c1)
        status = face->FindVertexSector(V1, g, 0, c1);
    if (status == 1000)
        status = face->FindVertexSector(V2, -1.0 * g, 1, c2);
    if (status == 1000 && !c2)
        status = face->FindVertexSector(V2, -1.0 * g, 0, c2);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (!c1 || !c2) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    status = face->MakeManifoldEdge(c1, c2, 0, newEdge, newLoop, newFace);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// ---- corner sectors --------------------------------------------------------------------

long GkPolyFace::FindVertexSector(const GkPolyVertex* vertex, const GkVector3d& direction, int useDirection,
                                  GkPolyEdge*& outgoing) const
{
    outgoing = nullptr;
    if (!vertex) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    if (vertex->IsSingleVertexLoop()) {
        outgoing = vertex->GetFirstPolyEdge();
        return 1000;
    }
    // A cached normal is read in place: GetNormal(0, 0) would answer it.
    const GkVector3d* cached = GetCachedNormal();
    const GkVector3d normal = cached ? *cached : GetNormal(0, 0);
    GkPolyEdge* first = vertex->GetFirstPolyEdge();
    GkPolyEdge* e = first;
    unsigned long guard = 0;
    while (e && !outgoing) {
        GkPolyEdge* incoming = e->GetPolyFace() == this ? e->GetCWPolyEdge() : nullptr;
        if (incoming) {
            if (!useDirection) {
                outgoing = e;
                break;
            }
            GkVector3d o, i = incoming->GetStartPoint() - incoming->GetEndPoint();
            const long so = my_edge_direction(e, o);
            const long si = i.Unitize();
            if (e->GetEndVertex() == incoming->GetStartVertex()) {
                outgoing = e; // a spike of two edges
            } else if (so == 1000 && si == 1000) {
                const GkVector3d c = normal * o;
                const int side = my_sector_by_sides(direction, o, c, i);
                if (side > 0 || (side == 0 && direction.IsInsideSector(o, c, i)))
                    outgoing = e;
            }
        }
        e = e->GetNextEdgeAtV();
        if (e == first || ++guard > 100000000UL)
            break;
    }
    return 1000;
}

int GkPolyFace::CanMakeEdgeBetweenVerts(const GkPolyVertex* V1, const GkPolyVertex* V2) const
{
    if (!V1 || !V2)
        return 0;
    const GkVector3d g = V2->GetPoint() - V1->GetPoint();
    if (g.Length() < V2->GetTolerance() / 1000.0)
        return 0;
    GkPolyEdge* c1 = nullptr;
    GkPolyEdge* c2 = nullptr;
    long status = FindVertexSector(V1, g, 1, c1);
    if (status == 1000 && c1)
        status = FindVertexSector(V2, -1.0 * g, 1, c2);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return (int)status;
    }
    return c1 && c2 ? 1 : 0;
}

// ---- gluing ----------------------------------------------------------------------------

GkPolyEdge* GkPolyBrep::GlueSimple(GkPolyEdge* e1, GkPolyEdge* e2)
{
    if (!e1 || !e2) {
        GK_POLY_REPORT(1001);
        return nullptr;
    }
    GkPolyEdge* S = e1->m_pRadialNext;
    GkPolyEdge* Q = e2->m_pRadialPrev;
    e1->m_pRadialNext = e2;
    e2->m_pRadialPrev = e1;
    Q->m_pRadialNext = S;
    S->m_pRadialPrev = Q;
    return Q;
}

long GkPolyBrep::GlueVertices(GkPolyVertex* keep, GkPolyVertex* other, GkTA<GkPolyEdge*>& collapsed)
{
    collapsed.ReSet();
    if (!keep || !other) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    if (keep == other)
        return 1000;
    while (GkPolyEdge* e = other->GetFirstPolyEdge()) {
        if (other->RemovePolyEdge(e) != 1000) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        keep->AddPolyEdge(e);
    }
    GkPolyEdge* first = keep->GetFirstPolyEdge();
    GkPolyEdge* e = first;
    unsigned long guard = 0;
    while (e) {
        if (e->GetCCWPolyEdge() && e->GetEndVertex() == keep) {
            GkTA<GkPolyEdge*> ring(0, nullptr, 0);
            ring.SetContext(GetContext());
            e->GetAllRadials(ring);
            for (unsigned long i = 0; i < ring.GetSize(); ++i) {
                unsigned long k = 0;
                while (k < collapsed.GetSize() && collapsed[k] != ring[i])
                    ++k;
                if (k == collapsed.GetSize())
                    collapsed.Add(ring[i]);
            }
        }
        e = e->GetNextEdgeAtV();
        if (e == first || ++guard > 100000000UL)
            break;
    }
    long status = DeleteStandalonePolyVertex(other);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

long GkPolyBrep::GlueEdges(GkPolyEdge* e1, GkPolyEdge* e2, GkOrTy orientation, GkTA<GkPolyEdge*>& collapsed,
                           GkTA<GkPolyVertex*>* removed)
{
    collapsed.ReSet();
    if (!e1 || !e2 || e1 == e2) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    if (!e2->IsLamina() && (e1->m_pRadialNext == e2 || e2->m_pRadialNext == e1))
        return 1000;
    GkPolyVertex* a1 = e1->GetStartVertex();
    GkPolyVertex* b1 = e1->GetEndVertex();
    GkPolyVertex* a2 = e2->GetStartVertex();
    GkPolyVertex* b2 = e2->GetEndVertex();
    GlueSimple(e1, e2);
    GkPolyVertex* keeps[2] = {a1, b1};
    GkPolyVertex* others[2] = {orientation == 1 ? a2 : b2, orientation == 1 ? b2 : a2};
    for (int k = 0; k < 2; ++k) {
        GkPolyVertex* keep = keeps[k];
        GkPolyVertex* other = others[k];
        // The second merge may find either of its vertices gone with the first.
        if (!keep || !other || keep == other || (k == 1 && (other == others[0] || keep == others[0])))
            continue;
        if (removed)
            removed->Add(other);
        // Made only for a merge: the edges of a sewn seam mostly share
        // their vertices already.
        GkTA<GkPolyEdge*> some(0, nullptr, 0);
        some.SetContext(GetContext());
        long status = GlueVertices(keep, other, some);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < some.GetSize(); ++i)
            collapsed.Add(some[i]);
    }
    GkPolyFace* f1 = e1->GetPolyFace();
    GkPolyFace* f2 = e2->GetPolyFace();
    GkPolyShell* s1 = f1 ? f1->GetPolyShell() : nullptr;
    GkPolyShell* s2 = f2 ? f2->GetPolyShell() : nullptr;
    if (s1 && s2 && s1 != s2) {
        long status = s2->GetSize() > s1->GetSize() ? MergeShells(s2, s1) : MergeShells(s1, s2);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkPolyBrep::MergeShells(GkPolyShell* keep, GkPolyShell* other)
{
    if (!keep || !other || keep == other) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    // The faces move head first, in their order, each touched once: a
    // tessellation joins its triangles' shells as it makes them, and a list
    // read out first walked every face of the smaller shell twice. Sound
    // lists are joined in one step; any other is moved face by face.
    const int joined = my_ListSplice::Append(keep, other);
    while (GkTopology* face = joined ? nullptr : other->GetList()) {
        long status = other->Remove(face);
        if (status == 1000)
            status = keep->PostInsert(face);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    GkPolyRegion* region = other->GetPolyRegion();
    my_delete_element(other, this);
    if (region && !region->GetSize())
        my_delete_element(region, this);
    return 1000;
}

// ---- splitting edges that pass near vertices -----------------------------------------------

long GkPolyBrep::SplitEdgesNearVertices(GkPolyFace* face, double distance, GkTA<GkPolyVertex*>& newVertices)
{
    if (!face) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    for (int changed = 1; changed;) {
        changed = 0;
        face->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            const GkVector3d point = edges[i]->GetStartPoint();
            for (unsigned long j = 0; j < edges.GetSize(); ++j) {
                GkPolyEdge* edge = edges[j];
                double t = 0.0, d = 0.0;
                long status = edge->DropPoint(point, t, d);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                if (d > distance)
                    continue;
                GkVector3d foot;
                if ((status = edge->EvaluatePoint(t, foot)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                if ((foot - edge->GetStartPoint()).Length() <= distance ||
                    (foot - edge->GetEndPoint()).Length() <= distance)
                    continue;
                GkPolyFace* owner = edge->GetPolyFace();
                if (!owner) {
                    GK_POLY_REPORT(1006);
                    return 1006;
                }
                GkPolyEdge* newEdge = nullptr;
                GkPolyVertex* vertex = nullptr;
                if ((status = owner->MakeVertexSplitPolyEdge(edge, foot, newEdge, vertex)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                newVertices.Add(vertex);
                edges.Add(newEdge);
                changed = 1;
            }
        }
    }
    return 1000;
}
