// Taking polygon topology away: deleting loops and faces, squeezing edges
// with the fold test, collapsing two-edge and near-degenerate faces, removing
// the edge between coplanar faces, and refitting moved vertices.

#include "GkPoly.h"

#include "GkContext.h"
#include "GkPolyInternal.h"
#include "GkPolyMerge.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <optional>
#include <typeinfo>
#include <utility>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// The B-rep-aware delete (destructor, then memory) of the element's own class.
template <class T> void my_delete_element(T* element, GkPolyBrep* brep)
{
    T::operator delete(element, brep);
}

// The cached maximum deviation of a face, raised by a merge.
struct my_face_deviation : GkPolyFace {
    static void Raise(GkPolyFace* face, double deviation)
    {
        double& cached = face->*(&my_face_deviation::m_dMaxDeviation);
        if (deviation > cached)
            cached = deviation;
    }
};

// The centre GkPolyFace::GetPoint(0) gives a plain face that has none
// cached, worked out and cached in place: the mean of the start points of
// its outer loop, walked head first within the loop's count.
struct my_face_centre : GkPolyFace {
    static GkVector3d Fill(const GkPolyFace* face)
    {
        GkVector3d& centre = const_cast<GkPolyFace*>(face)->*(&my_face_centre::m_sCentre);
        const GkPolyLoop* outer = static_cast<const GkPolyLoop*>(face->GetList());
        if (!outer)
            return centre;
        GkTopology* const head = outer->GetList();
        GkPolyEdge* const first =
            head && gkpoly_IsKind<GkPolyEdge>(head, GK_TYPE_POLY_EDGE) ? static_cast<GkPolyEdge*>(head) : nullptr;
        centre = gkpoly_RingCentre(first, outer->GetSize());
        return centre;
    }
};

// The loop ring from one edge up to (not including) a stop edge.
void my_ring_from(GkPolyEdge* from, GkPolyEdge* stop, GkTA<GkPolyEdge*>& run)
{
    run.ReSet();
    GkPolyEdge* e = from;
    unsigned long guard = 0;
    while (e && e != stop) {
        run.Add(e);
        e = e->GetCCWPolyEdge();
        if (e == from || ++guard > 100000000UL)
            break;
    }
}

// Empties the loop and gives it the edges in order.
long my_refill(GkPolyLoop* loop, const GkTA<GkPolyEdge*>& edges)
{
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (GkOwningTopology* owner = edges[i]->GetOwner())
            owner->Remove(edges[i]);
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        long status = loop->PostInsert(edges[i]);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// The number of edges met walking a loop's ring from one edge up to (not
// including) a stop edge, when the ring is sound all the way round: every
// edge met is the loop's, is its successor's predecessor, and the walk
// meets the stop within the loop's count, which then holds exactly the
// edges met and the stop. ~0UL otherwise.
unsigned long my_sound_ring_count(GkPolyEdge* from, GkPolyEdge* stop, const GkPolyLoop* loop)
{
    unsigned long const size = loop->GetSize();
    if (!stop || stop->GetOwner() != loop || size == 0 || size > 1000000UL)
        return ~0UL;
    // The stop's own step: its owner and the count are tested above.
    GkTopology* const afterStopLink = stop->GetNext();
    if (!afterStopLink || afterStopLink->GetLast() != stop)
        return ~0UL;
    GkPolyEdge* const afterStop = stop->GetCCWPolyEdge();
    unsigned long count = 0;
    GkPolyEdge* e = afterStop;
    while (e && e != stop) {
        GkTopology* next = e->GetNext();
        if (!next || next->GetLast() != e || e->GetOwner() != loop)
            return ~0UL;
        ++count;
        if (count + 1 > size)
            return ~0UL;
        e = e->GetCCWPolyEdge();
    }
    if (!e || count + 1 != size || (count == 0) != (from == stop) || (count && afterStop != from))
        return ~0UL;
    return count;
}

// Calls f on each edge of a face in the order GkPolyFace::GetPolyEdges
// lists them (loops head first, each loop's edges head first, each list
// left after its count or where its links come back round), until f
// answers false; false then, else true.
template <class F> bool my_each_face_edge(const GkPolyFace* face, F&& f)
{
    GkTopology* const loopHead = face->GetList();
    GkTopology* l = loopHead;
    unsigned long loopGuard = face->GetSize();
    while (l && loopGuard--) {
        const GkOwningTopology* loop = static_cast<GkOwningTopology*>(l);
        GkTopology* const edgeHead = loop->GetList();
        GkTopology* e = edgeHead;
        unsigned long edgeGuard = loop->GetSize();
        while (e && edgeGuard--) {
            if (!f(static_cast<GkPolyEdge*>(e)))
                return false;
            e = e->GetNext();
            if (e == edgeHead)
                break;
        }
        l = l->GetNext();
        if (l == loopHead)
            break;
    }
    return true;
}

// Access to the ring links for a splice of two sound rings.
struct my_ring_links : GkTopology {
    static void Join(GkTopology* before, GkTopology* after)
    {
        before->*(&my_ring_links::m_pNext) = after;
        after->*(&my_ring_links::m_pLast) = before;
    }
};

// Moves a loop from one face to another, first or last.
long my_move_loop(GkPolyLoop* loop, GkPolyFace* to, int first)
{
    if (GkOwningTopology* owner = loop->GetOwner())
        owner->Remove(loop);
    long status = first ? to->PreInsert(loop) : to->PostInsert(loop);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// The number of children a listing of the owner gives, head first along the
// successor links, when that walk comes back round or ends within the
// owner's count; ~0UL when it runs past the count (a listing would stop
// there with a report). A deletion pass then takes the children in place:
// each successor is read before its child goes, so no list is made.
unsigned long my_children_in_place(const GkOwningTopology* owner)
{
    GkTopology* head = owner->GetList();
    if (!head)
        return 0;
    unsigned long const size = owner->GetSize();
    unsigned long count = 0;
    GkTopology* e = head;
    do {
        if (++count > size)
            return ~0UL;
        e = e->GetNext();
    } while (e && e != head);
    return count;
}

// Each child of the owner handed to take, in list order, until take answers
// other than 1000: in place along the successor links when they come back
// round within the owner's count (taking a child changes no other child's
// successor link), else from the list list(children) makes, as that
// listing stops links that run past the count.
template <class Child, class List, class Take>
long my_take_children(const GkOwningTopology* owner, List&& list, Take&& take)
{
    unsigned long const count = my_children_in_place(owner);
    if (count != ~0UL) {
        GkTopology* next = owner->GetList();
        for (unsigned long i = 0; i < count; ++i) {
            Child* child = static_cast<Child*>(next);
            next = child->GetNext();
            long status = take(child);
            if (status != 1000)
                return status;
        }
        return 1000;
    }
    GkTA<Child*> children(0, nullptr, 0);
    list(children);
    for (unsigned long i = 0; i < children.GetSize(); ++i) {
        long status = take(children[i]);
        if (status != 1000)
            return status;
    }
    return 1000;
}

} // namespace

// The corner normals at the start vertices of two edges point exactly apart.
int my_test_opposite_normals(GkPolyEdge* e1, GkPolyEdge* e2)
{
    if (!e1 || !e2)
        return 0;
    GkVector3d N[2];
    GkPolyEdge* edges[2] = {e1, e2};
    for (int k = 0; k < 2; ++k) {
        GkPolyEdge* previous = edges[k]->GetCWPolyEdge();
        if (!previous)
            return 0;
        const GkVector3d s = edges[k]->GetStartPoint();
        N[k] = (edges[k]->GetEndPoint() - s) * (previous->GetStartPoint() - s);
        if (!(N[k].LengthSquared() > 1e-24) || N[k].Unitize() != 1000)
            return 0;
    }
    return std::fabs(1.0 + N[0].Dot(N[1])) < 1e-12 ? 1 : 0;
}

long my_test_and_collapse_triangle(GkPolyBrep* brep, GkPolyFace* face, double tolerance)
{
    if (!brep || !face) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(face->GetContext());
    face->GetPolyEdges(edges);
    const unsigned long n = edges.GetSize();
    if (n <= 2)
        return 0;
    if (face->GetNormal(0, 0).LengthSquared() > 1.1)
        return 0;
    unsigned long shortest = 0, longest = 0;
    double low = 1e20, high = -1e20;
    for (unsigned long i = 0; i < n; ++i) {
        const double length = edges[i]->Length();
        if (length < low) {
            low = length;
            shortest = i;
        }
        if (length > high) {
            high = length;
            longest = i;
        }
    }
    long status;
    if (low < tolerance) {
        status = brep->SqueezeEdge(edges[shortest], edges[shortest]->GetStartVertex(), 1);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        return 1;
    }
    GkPolyVertex* apex = edges[(longest + 1) % n]->GetEndVertex();
    double t = 0.0, distance = 0.0;
    if ((status = edges[longest]->DropPoint(apex->GetPoint(), t, distance)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (!(distance < tolerance))
        return 0;
    GkVector3d foot;
    if ((status = edges[longest]->EvaluatePoint(t, foot)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    apex->SetPoint(foot);
    apex->UpdateMovedVertex(0, 0);
    return 1;
}

// ---- deleting ----------------------------------------------------------------------------

long GkPolyBrep::DeletePolyLoop(GkPolyLoop* loop)
{
    if (!loop) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // Corner data users of deleted edges stay counted: the data may be
    // shared with edges of a copy that still refer to it.
    auto take = [this](GkPolyEdge* e) -> long {
        // GkPolyEdge::MakeLamina, in place: every edge of the loop goes.
        if (e->m_pRadialNext != e) {
            e->m_pRadialPrev->m_pRadialNext = e->m_pRadialNext;
            e->m_pRadialNext->m_pRadialPrev = e->m_pRadialPrev;
            e->m_pRadialNext = e;
            e->m_pRadialPrev = e;
        }
        GkPolyVertex* v = e->GetStartVertex();
        if (v) {
            v->RemovePolyEdge(e);
            if (!v->GetFirstPolyEdge()) {
                long status = DeleteStandalonePolyVertex(v);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
            }
        }
        my_delete_element(e, this);
        return 1000;
    };
    long status = my_take_children<GkPolyEdge>(
        loop,
        [this, loop](GkTA<GkPolyEdge*>& edges) {
            edges.SetContext(GetContext());
            loop->GetPolyEdges(edges);
        },
        take);
    if (status != 1000)
        return status;
    my_delete_element(loop, this);
    return 1000;
}

long GkPolyBrep::DeleteVertexLoop(GkPolyVertex* vertex)
{
    GkPolyEdge* edge = vertex ? vertex->GetFirstPolyEdge() : nullptr;
    GkPolyLoop* loop = edge ? edge->GetPolyLoop() : nullptr;
    if (!loop) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    DeletePolyLoop(loop);
    return 1000;
}

long GkPolyBrep::DeletePolyFace(GkPolyFace* face)
{
    if (!face) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    my_take_children<GkPolyLoop>(
        face,
        [this, face](GkTA<GkPolyLoop*>& loops) {
            loops.SetContext(GetContext());
            face->GetPolyLoops(loops);
        },
        [this](GkPolyLoop* loop) -> long {
            DeletePolyLoop(loop);
            return 1000;
        });
    if (m_pDeletedFaces)
        m_pDeletedFaces->Add(face);
    else
        my_delete_element(face, this);
    return 1000;
}

// ---- squeezing -----------------------------------------------------------------------------

long GkPolyBrep::SqueezeEdge(GkPolyEdge* edge, GkPolyVertex* keep, int reposition)
{
    if (!edge || !keep) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyVertex* start = edge->GetStartVertex();
    GkPolyVertex* gone = keep == start ? edge->GetEndVertex() : start;
    if (!gone) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyEdge*> ring(0, nullptr, 0);
    ring.SetContext(GetContext());
    edge->GetAllRadials(ring);
    GkPolyLoop* last = nullptr;
    GkTA<GkPolyLoop*> loops(0, nullptr, 0);
    loops.SetContext(GetContext());
    for (unsigned long i = 0; i < ring.GetSize(); ++i) {
        GkPolyEdge* e = ring[i];
        last = e->GetPolyLoop();
        if (last)
            loops.Add(last);
        if (GkPolyVertex* v = e->GetStartVertex())
            v->RemovePolyEdge(e);
        my_delete_element(e, this);
    }
    // A loop left without edges goes (after the lonely-vertex rule had its say).
    auto dropEmptyLoops = [this, &loops]() {
        for (unsigned long i = 0; i < loops.GetSize(); ++i) {
            GkPolyLoop* loop = loops[i];
            if (!loop || loop->GetSize())
                continue;
            for (unsigned long k = i + 1; k < loops.GetSize(); ++k)
                if (loops[k] == loop)
                    loops[k] = nullptr;
            my_delete_element(loop, this);
        }
    };
    if (keep == gone) {
        dropEmptyLoops();
        return 1000;
    }
    while (GkPolyEdge* e = gone->GetFirstPolyEdge()) {
        if (gone->RemovePolyEdge(e) != 1000)
            break;
        keep->AddPolyEdge(e);
    }
    if (gone->GetFirstPolyEdge()) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    if (!keep->GetFirstPolyEdge() && last && !last->GetSize()) {
        // The vertex stays in its face as a single-vertex loop.
        GkPolyEdge* lonely = new (this) GkPolyEdge(m_dTolerance);
        if (!lonely) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        keep->AddPolyEdge(lonely);
        long status = last->PostInsert(lonely);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    dropEmptyLoops();
    long status = DeleteStandalonePolyVertex(gone);
    if (status == 1000)
        status = keep->UpdateMovedVertex(reposition, 0);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

int GkPolyBrep::CanSqueezeEdge(GkPolyEdge* edge, GkVector3d point) const
{
    if (!edge)
        return 0;
    GkPolyVertex* ends[2] = {edge->GetStartVertex(), edge->GetEndVertex()};
    if (!ends[0] || !ends[1])
        return 0;
    const GkVector3d saved[2] = {ends[0]->GetPoint(), ends[1]->GetPoint()};
    ends[0]->SetPoint(point);
    ends[1]->SetPoint(point);
    auto opposite = [](GkPolyEdge* a, GkPolyEdge* b) { return a && b && my_test_opposite_normals(a, b); };
    int answer = 1;
    for (int k = 0; k < 2 && answer; ++k) {
        GkPolyEdge* first = ends[k]->GetFirstPolyEdge();
        GkPolyEdge* e = first;
        while (e && answer) {
            GkPolyEdge* next = e->GetCCWPolyEdge();
            GkPolyEdge* previous = e->GetCWPolyEdge();
            if (e == edge || e->GetRadial() == edge) {
                if (next && previous && opposite(next->GetRadial(), previous->GetRadial()))
                    answer = 0;
            } else if (opposite(e, e->GetRadial()) || (next && opposite(next, next->GetRadial()))) {
                answer = 0;
            }
            e = e->GetNextEdgeAtV();
            if (e == first)
                break;
        }
    }
    ends[0]->SetPoint(saved[0]);
    ends[1]->SetPoint(saved[1]);
    return answer;
}

long GkPolyBrep::SqueezeFaceIfDegenerate(GkPolyFace* face, double, int& squeezed, GkPolyEdge*& edge1,
                                         GkPolyEdge*& edge2, GkPolyEdge*& radial1, GkPolyEdge*& radial2)
{
    squeezed = 0;
    edge1 = edge2 = radial1 = radial2 = nullptr;
    if (!face) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // Asked of every face along a coplanar pass: a few edges, listed on the
    // stack (a larger face grows onto the heap).
    GkPolyEdge* edgesBuffer[16];
    GkTA<GkPolyEdge*> edges(16, edgesBuffer, 0);
    edges.SetContext(GetContext());
    face->GetPolyEdges(edges);
    if (edges.GetSize() >= 3)
        return 1000;
    if (edges.GetSize() < 2) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkPolyEdge* A = edges[0];
    GkPolyEdge* B = edges[1];
    long status;
    if (!A->IsLamina() && !B->IsLamina()) {
        GkPolyEdge* rA = A->GetRadial();
        GkPolyEdge* rB = B->GetRadial();
        if (rA && rA->GetPolyFace() == face)
            rA = nullptr;
        if (rB && rB->GetPolyFace() == face)
            rB = nullptr;
        edge1 = A;
        radial1 = rA;
        edge2 = B;
        radial2 = rB;
        if ((status = DeletePolyFace(face)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (rA && rB) {
            GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
            collapsed.SetContext(GetContext());
            status = GlueEdges(rA, rB, rA->GetStartVertex() == rB->GetStartVertex() ? 1 : 2, collapsed, nullptr);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
        squeezed = 1;
        return 1000;
    }
    A->MakeLamina();
    B->MakeLamina();
    if ((status = DeletePolyFace(face)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    edge1 = A;
    edge2 = B;
    squeezed = 1;
    return 1000;
}

// ---- removing the edge between coplanar faces ------------------------------------------------

long GkPolyBrep::RemoveEdgeBetweenCoplanarFaces(GkPolyEdge* edge, GkTA<GkPolyEdge*>& removed)
{
    removed.ReSet();
    if (!edge || edge->IsLamina())
        return 0;
    GkPolyEdge* r = edge->GetRadial();
    GkPolyLoop* q = edge->GetPolyLoop();
    GkPolyLoop* p = r->GetPolyLoop();
    if (q && p && p->GetSize() < q->GetSize()) {
        std::swap(edge, r);
        std::swap(q, p);
    }
    // The radial tests of GkPolyEdge::IsManifold and IsStrut, read in place.
    auto manifold = [](const GkPolyEdge* e) {
        return e->m_pRadialNext != e && e->m_pRadialNext->m_pRadialNext == e;
    };
    auto strut = [&manifold](const GkPolyEdge* e) {
        return manifold(e) && e->GetRadial() == e->GetCWPolyEdge() ? 1 : 0;
    };
    if (!manifold(edge))
        return 0;
    // GetPolyFace of each edge, from the loop already read (q stays the
    // edge's and p the radial's through the swap above).
    GkPolyFace* f1 = q ? q->GetPolyFace() : nullptr;
    GkPolyFace* f2 = p ? p->GetPolyFace() : nullptr;
    if (!f1 || !f2) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    // Every face is asked here for its normal and centre, most of them
    // cached: they are read in place. A face without a normal fills it by the
    // call, normal first; a plain face without a centre has it summed in
    // place as GetPoint(0) would, and a derived face is always asked.
    auto normalOf = [](const GkPolyFace* f) {
        const GkVector3d* n = f->GetCachedNormal();
        return n ? *n : f->GetNormal(0, 0);
    };
    auto centreOf = [](const GkPolyFace* f) {
        if (&typeid(*f) != &typeid(GkPolyFace))
            return f->GetPoint(0);
        const GkVector3d* c = f->GetCachedCentre();
        return c ? *c : my_face_centre::Fill(f);
    };
    const GkVector3d N1 = normalOf(f1), c1 = centreOf(f1);
    double d1 = 0.0, d2 = 0.0;
    // Each face's box of corners: the six tests of GkExtent3d::AddPoint3d
    // from its empty box, written as selects that stay in registers.
    struct Box {
        double lo[3] = {1e20, 1e20, 1e20}, hi[3] = {-1e20, -1e20, -1e20};
        void Add(const GkVector3d& p)
        {
            lo[0] = p.x < lo[0] ? p.x : lo[0];
            lo[1] = p.y < lo[1] ? p.y : lo[1];
            lo[2] = p.z < lo[2] ? p.z : lo[2];
            hi[0] = p.x > hi[0] ? p.x : hi[0];
            hi[1] = p.y > hi[1] ? p.y : hi[1];
            hi[2] = p.z > hi[2] ? p.z : hi[2];
        }
        // The same box for a corner without a NaN coordinate, the selects
        // turned so that each is one min or max of the box's own register.
        // They part from Add's only where the corner equals the box, and then
        // only in the sign of a zero, which the diagonal (the only use of the
        // box) squares away.
        void AddOrdered(const GkVector3d& p)
        {
            lo[0] = lo[0] < p.x ? lo[0] : p.x;
            lo[1] = lo[1] < p.y ? lo[1] : p.y;
            lo[2] = lo[2] < p.z ? lo[2] : p.z;
            hi[0] = hi[0] > p.x ? hi[0] : p.x;
            hi[1] = hi[1] > p.y ? hi[1] : p.y;
            hi[2] = hi[2] > p.z ? hi[2] : p.z;
        }
        double Diagonal() const
        {
            return (GkVector3d(hi[0], hi[1], hi[2]) - GkVector3d(lo[0], lo[1], lo[2])).Length();
        }
    } B1, B2;
    const GkContext* context = GetContext();
    long status;
    if (f1 != f2) {
        const GkVector3d N2 = normalOf(f2), c2 = centreOf(f2);
        const double tol1 = f1->GetTolerance(), tol2 = f2->GetTolerance();
        const double gap = std::fabs((c2 - c1).Dot(N1));
        if (gap > tol1 || gap > tol2)
            return 0;
        if (N1.LengthSquared() > 1.1 || N2.LengthSquared() > 1.1)
            return 0;
        double angle = 0.0;
        if ((status = N1.AngleBetween(N2, angle)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (angle > 1.7453292519943296e-05)
            return 0;
        // Each face's corners are read in place, in the order of its edge list.
        // The start point of each edge as GetStartPoint answers it, read in
        // place, and each face's flatness limit worked out once.
        const GkVector3d origin(0.0, 0.0, 0.0);
        auto startOf = [&origin](const GkPolyEdge* e) -> const GkVector3d& {
            const GkPolyVertex* v = e->GetStartVertex();
            return v ? v->GetPoint() : origin;
        };
        const double limit1 = tol1 / 100.0, limit2 = tol2 / 100.0;
        const bool flat1 = my_each_face_edge(f1, [&](GkPolyEdge* e) {
            const GkVector3d& s = startOf(e);
            const double d = std::fabs((s - c2).Dot(N2));
            if (d > limit1)
                return false;
            // A NaN coordinate makes d NaN; only then is the box grown as
            // Add grows it, and d1 is left as fmax leaves it. Otherwise d
            // and d1 are both at least zero, and the turned select is the same.
            if (d != d) {
                B1.Add(s);
                return true;
            }
            B1.AddOrdered(s);
            d1 = d1 > d ? d1 : d;
            return true;
        });
        if (!flat1)
            return 0;
        const bool flat2 = my_each_face_edge(f2, [&](GkPolyEdge* e) {
            const GkVector3d& s = startOf(e);
            const double d = std::fabs((s - c1).Dot(N1));
            if (d > limit2)
                return false;
            if (d != d) {
                B2.Add(s);
                return true;
            }
            B2.AddOrdered(s);
            d2 = d2 > d ? d2 : d;
            return true;
        });
        if (!flat2)
            return 0;
    }
    if (q != p && q->GetOrientation() == 2 && p->GetOrientation() == 2) {
        GK_POLY_REPORT(1001);
        return 1001;
    }

    // Take the pair out and splice the rings: pE -> sR and pR -> sE.
    const int strutE = strut(edge), strutR = strut(r);
    GkPolyEdge* sE = edge->GetCCWPolyEdge();
    GkPolyEdge* sR = r->GetCCWPolyEdge();
    // Two sound rings of one edge or more each are spliced in place below:
    // the same order, owner and count the refill of p with ringE then ringR
    // would give, without listing them.
    int splice = 0;
    if (q != p) {
        unsigned long const nE = my_sound_ring_count(sE, edge, q);
        unsigned long const nR = my_sound_ring_count(sR, r, p);
        splice = nE != ~0UL && nR != ~0UL && nE != 0 && nR != 0;
    }
    // The working lists of a merge that is not spliced hold a face's few
    // edges: they live on the stack and grow onto the heap only for a larger
    // face. A splice (q and p apart) makes none; every use of them below is
    // on a path without a splice.
    GkPolyEdge* ringEBuffer[32];
    GkPolyEdge* ringRBuffer[32];
    std::optional<GkTA<GkPolyEdge*>> ringELists, ringRLists;
    if (!splice) {
        ringELists.emplace(32, ringEBuffer, 0);
        ringRLists.emplace(32, ringRBuffer, 0);
        ringELists->SetContext(context);
        ringRLists->SetContext(context);
    }
    GkTA<GkPolyEdge*>* const ringE = ringELists ? &*ringELists : nullptr;
    GkTA<GkPolyEdge*>* const ringR = ringRLists ? &*ringRLists : nullptr;
    if (splice) {
    } else if (q == p) {
        // The loop falls into the run from sE to r and the run from sR to the edge.
        if (sE != r)
            my_ring_from(sE, r, *ringE);
        if (sR != edge)
            my_ring_from(sR, edge, *ringR);
    } else {
        // One ring from sE round q, then from sR round p.
        if (sE != edge)
            my_ring_from(sE, edge, *ringE);
        if (sR != r)
            my_ring_from(sR, r, *ringR);
    }
    GkPolyVertex* vE = edge->GetStartVertex();
    GkPolyVertex* vR = r->GetStartVertex();
    vE->RemovePolyEdge(edge);
    vR->RemovePolyEdge(r);
    removed.Add(edge);
    removed.Add(r);
    my_delete_element(edge, this);
    my_delete_element(r, this);
    edge = r = nullptr;

    auto dropLonely = [this](GkPolyVertex* v) -> long {
        if (v->GetFirstPolyEdge())
            return 1000;
        long result = DeleteStandalonePolyVertex(v);
        if (result != 1000)
            GK_POLY_REPORT(result);
        return result;
    };

    if (q == p) {
        if (strutE && strutR) {
            if ((status = dropLonely(vE)) != 1000 || (status = dropLonely(vR)) != 1000)
                return status;
            my_delete_element(q, this);
            return 1000;
        }
        if (strutE || strutR) {
            if ((status = dropLonely(strutE ? vE : vR)) != 1000)
                return status;
            // One run is empty: the other is the whole loop.
            for (unsigned long i = 0; i < ringR->GetSize(); ++i)
                ringE->Add((*ringR)[i]);
            if ((status = my_refill(q, *ringE)) != 1000)
                return status;
            return 1000;
        }
        GkPolyLoop* L = new (this) GkPolyLoop(nullptr);
        if (!L) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        L->SetOrientation(2);
        L->SetClosed(0);
        if ((status = my_refill(q, *ringE)) != 1000 || (status = my_refill(L, *ringR)) != 1000)
            return status;
        q->SetClosed(0);
        if (q->GetOrientation() != 1) {
            if ((status = f1->PostInsert(L)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            return 1;
        }
        GkOrTy oq = 0, oL = 0;
        double aq = 0.0, aL = 0.0;
        if ((status = L->ComputeLoopOrientation(N1, oL, aL)) != 1000 ||
            (status = q->ComputeLoopOrientation(N1, oq, aq)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (oq == oL) {
            GkOrTy& flip = std::fabs(aL) <= std::fabs(aq) ? oL : oq;
            flip = flip == 1 ? 2 : 1;
        }
        if (oq == 1) {
            q->SetClosed(1);
            if ((status = f1->PostInsert(L)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (oL == 2)
                L->SetClosed(1);
        } else if (oL == 1) {
            L->SetClosed(1);
            L->SetOrientation(1);
            q->SetOrientation(2);
            if ((status = f1->PreInsert(L)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (oq == 2)
                q->SetClosed(1);
        } else {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        return 1;
    }

    // Two loops become one ring, held by p.
    my_face_deviation::Raise(f2, d2);
    my_face_deviation::Raise(f1, d1);
    if (splice) {
        // Each ring closed over its taken edge; now sE .. pE, sR .. pR as one.
        GkTopology* const pE = sE->GetLast();
        GkTopology* const pR = sR->GetLast();
        my_ring_links::Join(pE, sR);
        my_ring_links::Join(pR, sE);
        q->UpdateList(nullptr);
        if ((status = p->UpdateList(sE)) != 1000)
            return status;
    } else {
        for (unsigned long i = 0; i < ringR->GetSize(); ++i)
            ringE->Add((*ringR)[i]);
        if ((status = my_refill(p, *ringE)) != 1000)
            return status;
    }
    const GkOrTy oq = q->GetOrientation(), op = p->GetOrientation();
    my_delete_element(q, this);
    // The loops left in the face that goes move to the one that stays, in
    // the order the face lists them (as holes, when asked). The face that
    // goes has mostly none left by now: a face without a ring of loops
    // lists nothing, so no list is made for it.
    auto moveLoops = [context](GkPolyFace* from, GkPolyFace* to, int asHoles) -> long {
        if (!from->GetList())
            return 1000;
        GkPolyLoop* loopsBuffer[16];
        GkTA<GkPolyLoop*> loops(16, loopsBuffer, 0);
        loops.SetContext(context);
        from->GetPolyLoops(loops);
        for (unsigned long i = 0; i < loops.GetSize(); ++i) {
            if (asHoles)
                loops[i]->SetOrientation(2);
            long const moved = my_move_loop(loops[i], to, 0);
            if (moved != 1000)
                return moved;
        }
        return 1000;
    };
    if (f1 == f2) {
        // A hole that touched the outer loop: the merged ring bounds the face.
        if (oq == 1 && op != 1) {
            p->SetOrientation(1);
            if ((status = my_move_loop(p, f1, 1)) != 1000)
                return status;
        }
        return 1;
    }
    if (oq == 1 && op == 1) {
        const int firstSurvives = B1.Diagonal() > B2.Diagonal();
        GkPolyFace* keep = firstSurvives ? f1 : f2;
        GkPolyFace* goes = firstSurvives ? f2 : f1;
        if (firstSurvives && (status = my_move_loop(p, f1, 1)) != 1000)
            return status;
        if ((status = moveLoops(goes, keep, 0)) != 1000)
            return status;
        my_delete_element(goes, this);
        return 1;
    }
    if (op != 1 && oq == 1) {
        if ((status = moveLoops(f1, f2, 0)) != 1000)
            return status;
        my_delete_element(f1, this);
        return 1;
    }
    if ((status = moveLoops(f2, f1, 1)) != 1000)
        return status;
    my_delete_element(f2, this);
    return 1;
}

int GkPolyBrep::ValidateFaces(int, GkTA<GkPolyFace*>* faces)
{
    GkTA<GkPolyFace*> all(0, nullptr, 0);
    all.SetContext(GetContext());
    GetPolyFaces(all);
    int found = 0;
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        if (all[i]->GetMaxDeviation() > 0.5 * m_dTolerance) {
            if (faces)
                faces->Add(all[i]);
            found = 1;
        }
    }
    return found;
}

long GkPolyBrep::FixSelfIntersection()
{
    const GkContext* context = GetContext();
    GkPolyMerge* merge = context ? new (*context) GkPolyMerge(*context, this, this, m_dTolerance, 0.3490658503988659)
                                 : nullptr;
    long status = merge ? merge->FixSelfIntersection() : 1006;
    delete merge;
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// ---- refitting a moved vertex ----------------------------------------------------------------

long GkPolyVertex::UpdateMovedVertex(int refit, int triangulate)
{
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    GetStartingPolyEdges(edges);
    if (!edges.GetSize())
        return 1000;
    GkTA<GkPolyFace*> flat(0, nullptr, 0);
    flat.SetContext(GetContext());
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyFace* face = edges[i]->GetPolyFace();
        const int markedDegenerate = face && face->IsDegenerate(0);
        if (!face || face->IsDegenerate(1)) {
            if (face)
                flat.AddUnique(face);
            edges[i] = nullptr;
        } else if (markedDegenerate)
            face->GetNormal(1, 0); // a move back out of a collapse gives the face its plane again
    }
    if (refit) {
        GkPolyFace* planes[3] = {nullptr, nullptr, nullptr};
        unsigned long n = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyFace* face = edges[i] ? edges[i]->GetPolyFace() : nullptr;
            if (face && !face->IsTriangle()) {
                if (n < 3)
                    planes[n] = face;
                ++n;
            }
        }
        GkVector3d moved = m_sPoint;
        long status = 1001;
        if (n == 1) {
            status = gkgu_PointProjectToPlane(m_sPoint, planes[0]->GetPoint(0), planes[0]->GetNormal(0, 0), moved);
        } else if (n == 2) {
            GkVector3d origin, direction;
            status = gkgu_IntersectTwoPlanes(planes[0]->GetPoint(0), planes[0]->GetNormal(0, 0),
                                             planes[1]->GetPoint(0), planes[1]->GetNormal(0, 0), origin, direction);
            double t = 0.0;
            if (status == 1000)
                status = gkgu_LineClosestPoint(origin, direction, m_sPoint, t);
            if (status == 1000)
                moved = origin + t * direction;
        } else if (n == 3) {
            status = gkgu_IntersectThreePlanes(planes[0]->GetPoint(0), planes[0]->GetNormal(0, 0),
                                               planes[1]->GetPoint(0), planes[1]->GetNormal(0, 0),
                                               planes[2]->GetPoint(0), planes[2]->GetNormal(0, 0), moved);
        }
        // The faces found flat were judged at the point before the refit;
        // one the refit lifts off its line would keep the mark of a face
        // without a plane, so it gets its plane again.
        if (status == 1000) {
            m_sPoint = moved;
            for (unsigned long i = 0; i < flat.GetSize(); ++i)
                if (!gkpoly_CornersOnOneLine(flat[i]))
                    flat[i]->GetNormal(1, 0);
        }
    }
    GkPolyBrep* brep = nullptr;
    for (unsigned long i = 0; i < edges.GetSize() && !brep; ++i)
        brep = edges[i] ? edges[i]->GetPolyBrep() : nullptr;
    const double tolB = brep ? brep->GetTolerance() : m_dTolerance;
    double T = tolB;
    GkTA<GkPolyFace*> made(0, nullptr, 0);
    made.SetContext(GetContext());
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* E = edges[i];
        GkPolyFace* F = E ? E->GetPolyFace() : nullptr;
        if (!F)
            continue;
        if (F->IsTriangle()) {
            F->GetNormal(1, 1);
            continue;
        }
        GkPolyVertex* end = E->GetEndVertex();
        GkPolyEdge* P = E->GetCWPolyEdge();
        if (!end || !P || E->Length() < m_dTolerance + end->GetTolerance())
            continue;
        const double deviation = GetFaceDeviation(F);
        if (deviation > 1.1 * m_dTolerance && triangulate) {
            F->TriangulateNonPlanar(made);
            continue;
        }
        const double tE = std::fmax(1.3 * std::fmax(deviation, end->GetFaceDeviation(F)), tolB);
        const double tP = std::fmax(1.3 * std::fmax(deviation, P->GetStartVertex()->GetFaceDeviation(F)), tolB);
        E->SetTolerance(tE);
        P->SetTolerance(tP);
        T = std::fmax(T, std::fmax(tE, tP));
    }
    if (T > m_dTolerance)
        SetTolerance(T);
    return 1000;
}
