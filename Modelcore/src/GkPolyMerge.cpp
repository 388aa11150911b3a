// The polygon merge engine: manifold booleans by face groups, moving faces
// between polygon B-reps, and coplanar cleanup.

#include "GkPolyMerge.h"

#include "GkContext.h"
#include "GkMapPtrToPtr.h"
#include "GkOwningTopologyInternal.h"
#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkPolyRelationMapInternal.h"
#include "GkPolySolver.h"
#include "GkPolyWalkInternal.h"
#include "GkRayTracer.h"
#include "GkTree.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

char s_maxpath[2560];

void SetMaxPath(char* path)
{
    if (!path) {
        s_maxpath[0] = '\0';
        return;
    }
    // Cut to fit: the buffer is never written past its end.
    size_t n = std::strlen(path);
    if (n >= sizeof s_maxpath)
        n = sizeof s_maxpath - 1;
    std::memcpy(s_maxpath, path, n);
    s_maxpath[n] = '\0';
}

namespace {

const long kFaceType = 18005;

// Pool sizes of the B-reps that take extracted face groups.
const unsigned long kPoolVertices = 50;
const unsigned long kPoolEdges = 50;
const unsigned long kPoolLoops = 30;
const unsigned long kPoolCompositeFaces = 30;
const unsigned long kPoolFaces = 30;
const unsigned long kPoolShells = 30;
const unsigned long kPoolRegions = 30;

// Below this angle (radians) two faces at an intersection edge touch flat.
const double kFlatAngle = 0.0001;

long my_report(long code, int line)
{
    gkos_ErrorMessage(code, "GkPolyMerge", (unsigned long)line, (char const*)nullptr);
    return code;
}
#define MY_FAIL(code) my_report((code), __LINE__)

template <class T> void my_delete_element(T* element, GkPolyBrep* brep)
{
    T::operator delete(element, brep);
}

// A list of a moved face's few elements, filled in order and read within
// its size: on the stack, moving to the heap only for a larger face. It is
// made for every face moved, where an array object costs its set-up and
// its destruction each time.
template <class T> class my_short_list {
public:
    my_short_list() = default;
    my_short_list(const my_short_list&) = delete;
    my_short_list& operator=(const my_short_list&) = delete;

    void Add(T element)
    {
        if (m_nSize == m_nRoom)
            my_Grow();
        m_pData[m_nSize++] = element;
    }
    unsigned long GetSize() const { return m_nSize; }
    T operator[](unsigned long k) const { return m_pData[k]; }
    const T* GetData() const { return m_pData; }
    // Empties the list for a fresh fill; its room stays.
    void ReSet() { m_nSize = 0; }

private:
    void my_Grow()
    {
        m_vHeap.assign(m_pData, m_pData + m_nSize);
        m_nRoom *= 2;
        m_vHeap.resize(m_nRoom);
        m_pData = m_vHeap.data();
    }

    T m_aBuffer[16];
    T* m_pData = m_aBuffer;
    unsigned long m_nSize = 0;
    unsigned long m_nRoom = 16;
    std::vector<T> m_vHeap;
};

// A face's edges in the order GkPolyFace::GetPolyEdges lists them: a plain
// face's rings are walked in place as that walk does; any other kind of
// face lists its own.
void my_list_face_edges(const GkPolyFace* face, my_short_list<GkPolyEdge*>& edges)
{
    edges.ReSet();
    if (typeid(*face) == typeid(GkPolyFace)) {
        gkpoly_WalkList(face, [&edges](GkTopology* loop) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(loop),
                            [&edges](GkTopology* e) { edges.Add(static_cast<GkPolyEdge*>(e)); });
        });
        return;
    }
    GkPolyEdge* buffer[16];
    GkTA<GkPolyEdge*> listed(16, buffer, 0);
    face->GetPolyEdges(listed);
    for (unsigned long k = 0; k < listed.GetSize(); ++k)
        edges.Add(listed.GetDataArray()[k]);
}

// A loop's edges as a moved face copies them: a run of the face's list, or
// (edges null) the loop's own list of that size.
struct my_loop_run {
    GkPolyEdge* const* edges;
    unsigned long size;
};

// The caches a moved face keeps.
struct my_moved_face : GkPolyFace {
    static void Copy(const GkPolyFace* from, GkPolyFace* to)
    {
        to->*(&my_moved_face::m_sNormal) = from->*(&my_moved_face::m_sNormal);
        to->*(&my_moved_face::m_dMaxDeviation) = from->*(&my_moved_face::m_dMaxDeviation);
        to->SetOriginalFace(from->GetOriginalFace());
    }
    // A face that goes over whole keeps what Copy would hand on; the caches
    // Copy leaves empty are emptied.
    static void Fresh(GkPolyFace* face)
    {
        face->*(&my_moved_face::m_sCentre) = GkVector3d(1e20, 1e20, 1e20);
        face->*(&my_moved_face::m_dSphereRadius) = 0.0;
    }
};

// An edge of a face taken whole that goes over too: a copy starts with the
// original's tolerance, long value and visibility, unmarked, unflagged, with
// no indices, no scratch word and no corner data (an edge is moved only when
// it has none).
struct my_moved_edge : GkPolyEdge {
    static void Fresh(GkPolyEdge* edge)
    {
        edge->SetMark2Word(0);
        edge->SetAllFlags(0);
        edge->SetUserIndex1(0);
        edge->SetUserIndex2(0);
        edge->SetScratch(0);
    }
    // Out of its radial ring, as MakeLamina takes it with no call, and then
    // out of the ring at its start vertex. Returns the old start vertex.
    static GkPolyVertex* Unlink(GkPolyEdge* edge);
};

inline GkPolyVertex* my_moved_edge::Unlink(GkPolyEdge* edge)
{
    auto const radialNext = &my_moved_edge::m_pRadialNext;
    auto const radialPrev = &my_moved_edge::m_pRadialPrev;
    GkPolyEdge* const radial = edge->*radialNext;
    if (radial != edge) {
        GkPolyEdge* const back = edge->*radialPrev;
        back->*radialNext = radial;
        radial->*radialPrev = back;
        edge->*radialNext = edge;
        edge->*radialPrev = edge;
    }
    GkPolyVertex* const v = edge->*(&my_moved_edge::m_pStartVertex);
    v->RemovePolyEdge(edge);
    return v;
}

// A loop whose ring was proved to run head to head through exactly its count
// of edges is emptied at once: the end state of a Remove of each of them.
struct my_emptied_loop : GkOwningTopology {
    static void Empty(GkOwningTopology* loop, GkPolyEdge* const* edges, unsigned long count)
    {
        for (unsigned long i = 0; i < count; ++i) {
            GkTopology* const e = edges[i];
            e->*(&my_emptied_loop::m_pOwner) = nullptr;
            e->*(&my_emptied_loop::m_pNext) = nullptr;
            e->*(&my_emptied_loop::m_pLast) = nullptr;
        }
        loop->*(&my_emptied_loop::m_pHead) = nullptr;
        loop->*(&my_emptied_loop::m_ulSize) = 0;
    }
};

// A lamina edge of the result from one vertex to another, outside a face.
GkPolyEdge* my_lamina_between(GkPolyVertex* from, GkPolyVertex* to, GkPolyFace* skip)
{
    GkPolyEdge* first = from->GetFirstPolyEdge();
    GkPolyEdge* e = first;
    while (e) {
        // The face and the successor are each read once: with a successor,
        // the edge's end vertex is the successor's start.
        if (e->IsLamina()) {
            GkPolyFace* const f = e->GetPolyFace();
            if (f && f != skip) {
                GkPolyEdge* const next = e->GetCCWPolyEdge();
                if (next && next->GetStartVertex() == to)
                    return e;
            }
        }
        e = e->GetNextEdgeAtV();
        if (e == first)
            break;
    }
    return nullptr;
}

void my_mark2_poly_vertex(GkPolyVertex* vertex)
{
    if (vertex)
        vertex->Mark2();
}

void my_mark2_poly_edge(GkPolyEdge* edge)
{
    if (!edge)
        return;
    GkPolyEdge* e = edge;
    do {
        e->Mark2();
        e = e->GetRadial();
    } while (e && e != edge);
}

// A hash table of about 1.3 entries per bucket over n keys.
unsigned long my_table_size(unsigned long n)
{
    return (n + n / 3) | 1;
}

// What a flood found of the closed-manifold check: whether it walked an edge,
// and whether every edge it walked has a partner running against it.
struct my_closure {
    int any = 0;
    int closed = 1;
};

// The faces the classification of a boolean has marked, counted by the model
// whose shells hold them (the face's shell, its region, their model): a model
// whose shells hold no more faces than were counted for it has none left
// unmarked, and its walk for the unmarked ones is passed by.
struct my_marked_faces {
    const GkOwningTopology* model[2] = {nullptr, nullptr};
    unsigned long count[2] = {0, 0};
    void Note(const GkPolyFace* f)
    {
        const GkOwningTopology* const shell = f->GetOwner();
        const GkOwningTopology* const region = shell ? shell->GetOwner() : nullptr;
        const GkOwningTopology* const in = region ? region->GetOwner() : nullptr;
        if (in && in == model[0])
            ++count[0];
        else if (in && in == model[1])
            ++count[1];
    }
};

// The check of my_closed_manifold below, on one edge.
inline int my_edge_closed(const GkPolyEdge* e)
{
    GkPolyEdge* r = e->GetRadial();
    return r && r->GetRadial() == e && r->GetStartVertex() == e->GetEndVertex();
}

// Faces once queued carry mark 1 (the context's current mark) and are never
// queued again: a mark in place of a table of queued faces. A fresh queue
// starts a new mark; with freshQueue 0, faces queued by earlier groups of the
// caller stay queued: they are marked 2 by then, so they are skipped exactly
// as with a fresh queue. A caller that floods many groups may lend its own
// array for the stack of faces to visit: its buffer, once grown, serves every
// later flood, where a stack of the flood's own grows afresh from its first
// slots each time.
// With a closure, every edge of each face collected is also put to the
// closed-manifold check, in the walk of the face's loops that
// my_closed_manifold makes: a flood that collects every face of a B-rep's
// shells answers the check without a walk of its own.
// With an owner, owned counts the faces collected that the owner holds.
// With listGroup 0 the faces are marked, counted and checked as ever, but
// the group is left empty: for a caller that reads only the count and the
// marks, a list of every face of a model is a few megabytes made for nothing.
void my_collect_faces(GkPolyFace* face, GkTA<GkPolyFace*>& group, int freshQueue = 1,
                      GkTA<GkPolyFace*>* lentStack = nullptr, my_closure* closure = nullptr,
                      const GkOwningTopology* owner = nullptr, unsigned long* owned = nullptr,
                      int listGroup = 1, my_marked_faces* marked = nullptr)
{
    group.ReSet();
    if (!face || face->IsMarked2())
        return;
    const GkContext& context = *face->GetContext();
    if (freshQueue)
        context.NewMark();
    // The flood touches every face, edge and vertex of the group: the two
    // counters are read once and the mark words compared and stored in
    // place, as Mark/Mark2 and IsMarked/IsMarked2 do for elements of the
    // face's context. Every element a flood reaches is held by the face's
    // B-rep through its loops and radial rings, and all elements of a B-rep
    // share its context, so no element's context need be read.
    uint32_t const mark = context.GetCurrentMark();
    uint32_t const mark2 = context.GetCurrentMark2();
    auto marked2 = [mark2](const GkTopology* t) { return t->GetMark2Word() == mark2; };
    auto mark2Of = [mark2](GkTopology* t) { t->SetMark2Word(mark2); };
    GkPolyFace* stackBuffer[256];
    GkTA<GkPolyFace*> ownStack(256, stackBuffer, 0);
    GkTA<GkPolyFace*>& stack = lentStack ? *lentStack : ownStack;
    stack.ReSet();
    GkPolyEdge* edgeBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgeBuffer, 0);
    // A plain face's edges are walked in place, loop by loop, in the order of
    // its list of edges: the walk changes no list.
    // An edge of the popped face's own loops (own) lies on that face, which
    // is marked already: the ring is taken from the edge after it, the edge
    // itself only marked.
    auto visit = [&](GkPolyEdge* e, bool own) {
        if (marked2(e))
            return;
        if (GkPolyVertex* v = e->GetStartVertex())
            mark2Of(v);
        if (GkPolyVertex* v = e->GetEndVertex())
            mark2Of(v);
        // The radial ring from the edge itself: each edge is marked and
        // the faces across it queued.
        GkPolyEdge* r = e;
        if (own) {
            mark2Of(e);
            r = e->GetRadial();
            if (!r || r == e)
                return;
        }
        do {
            mark2Of(r);
            GkPolyFace* g = r->GetPolyFace();
            if (g && !marked2(g) && g->GetMarkWord() != mark) {
                stack.Add(g);
                g->SetMarkWord(mark);
            }
            r = r->GetRadial();
        } while (r && r != e);
    };
    stack.Add(face);
    face->Mark();
    while (stack.GetSize()) {
        // Popped in place: a size set to nought would drop the stack's buffer
        // and send every later push of the flood to the heap.
        GkPolyFace* f = stack[stack.GetSize() - 1];
        stack.RemoveLast();
        if (marked2(f))
            continue;
        if (listGroup)
            group.Add(f);
        mark2Of(f);
        if (owned && f->GetOwner() == owner)
            ++*owned;
        if (marked)
            marked->Note(f);
        if (typeid(*f) != typeid(GkPolyFace)) {
            // A face of another class lists its edges its own way; the check
            // walks its loops all the same.
            if (closure)
                gkpoly_WalkList(f, [closure](GkTopology* loop) {
                    gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [closure](GkTopology* e) {
                        closure->any = 1;
                        if (closure->closed && !my_edge_closed(static_cast<GkPolyEdge*>(e)))
                            closure->closed = 0;
                    });
                });
            f->GetPolyEdges(edges);
            for (unsigned long k = 0; k < edges.GetSize(); ++k)
                visit(edges[k], false);
            continue;
        }
        if (closure) {
            gkpoly_WalkList(f, [&visit, closure](GkTopology* loop) {
                gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [&visit, closure](GkTopology* t) {
                    GkPolyEdge* e = static_cast<GkPolyEdge*>(t);
                    closure->any = 1;
                    if (closure->closed && !my_edge_closed(e))
                        closure->closed = 0;
                    visit(e, true);
                });
            });
            continue;
        }
        gkpoly_WalkList(f, [&visit](GkTopology* loop) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(loop),
                            [&visit](GkTopology* e) { visit(static_cast<GkPolyEdge*>(e), true); });
        });
    }
}

int my_check_coincident_faces(GkPolyFace* first, GkPolyFace* second)
{
    const GkContext& context = *first->GetContext();
    GkTA<GkPolyEdge*> a(context);
    GkTA<GkPolyEdge*> b(context);
    first->GetPolyEdges(a);
    second->GetPolyEdges(b);
    if (a.GetSize() != b.GetSize() || !a.GetSize())
        return 0;
    double t = first->GetTolerance();
    GkVector3d sa(0, 0, 0), sb(0, 0, 0);
    for (unsigned long k = 0; k < a.GetSize(); ++k) {
        sa = sa + a[k]->GetStartPoint();
        sb = sb + b[k]->GetStartPoint();
        t = a[k]->GetTolerance() > t ? a[k]->GetTolerance() : t;
        t = b[k]->GetTolerance() > t ? b[k]->GetTolerance() : t;
    }
    double const n = (double)a.GetSize();
    if ((sa / n - sb / n).Length() > 1000.0 * 2.0 * t)
        return 0;
    for (unsigned long k = 0; k < b.GetSize(); ++k) {
        double const limit = b[k]->GetTolerance() + first->GetTolerance();
        if (b[k]->GetStartVertex()->GetFaceDeviation(first) > limit ||
            b[k]->GetEndVertex()->GetFaceDeviation(first) > limit)
            return 0;
    }
    for (unsigned long k = 0; k < a.GetSize(); ++k) {
        double const limit = a[k]->GetTolerance() + second->GetTolerance();
        if (a[k]->GetStartVertex()->GetFaceDeviation(second) > limit ||
            a[k]->GetEndVertex()->GetFaceDeviation(second) > limit)
            return 0;
    }
    return 1;
}

// Whether the face at the edge runs into the material of the other operand
// (region set) or lies on one of its faces (coincident set).
long my_radial_sectoring(GkPolyEdge* edge, GkPolyEdge* otherEdge, GkPolyRegion*& region, GkPolyFace*& coincident)
{
    region = nullptr;
    coincident = nullptr;
    GkPolyFace* face = edge->GetPolyFace();
    GkPolyFace* otherFace = otherEdge->GetPolyFace();
    if (!face || !otherFace)
        return MY_FAIL(1006);
    GkVector3d const d = edge->GetEndPoint() - edge->GetStartPoint();
    GkVector3d const n = face->GetNormal(0, 0);
    GkVector3d const b = n * d;
    GkVector3d const p = otherEdge->GetEndPoint() - otherEdge->GetStartPoint();
    GkVector3d const q = otherFace->GetNormal(0, 0);
    GkVector3d const e = q * p;
    double angle1 = 0.0, angle2 = 0.0;
    long status = b.AngleBetween(e, angle1);
    if (status != 1000)
        return MY_FAIL(status);
    GkPolyEdge* r = otherEdge->GetRadial();
    if (!r) {
        if (angle1 < kFlatAngle) {
            if (my_check_coincident_faces(face, otherFace))
                coincident = otherFace;
        } else
            region = otherFace->GetPolyShell() ? otherFace->GetPolyShell()->GetPolyRegion() : nullptr;
        return 1000;
    }
    GkPolyFace* rFace = r->GetPolyFace();
    if (!rFace)
        return MY_FAIL(1006);
    GkVector3d const s = rFace->GetNormal(0, 0);
    GkVector3d const v = s * (-1.0 * p);
    status = b.AngleBetween(v, angle2);
    if (status != 1000)
        return MY_FAIL(status);
    if (angle1 < kFlatAngle) {
        if (my_check_coincident_faces(face, otherFace))
            coincident = otherFace;
    } else if (angle2 < kFlatAngle) {
        if (my_check_coincident_faces(face, rFace))
            coincident = rFace;
    }
    if (!coincident && b.IsInsideSector(e, -1.0 * q, v)) {
        region = otherFace->GetPolyShell() ? otherFace->GetPolyShell()->GetPolyRegion() : nullptr;
        if (!region)
            return MY_FAIL(1006);
    }
    return 1000;
}

int my_test_point_on_edge(GkPolyEdge* edge, const GkVector3d& point)
{
    GkVector3d const S = edge->GetStartPoint();
    GkVector3d const D = edge->GetEndPoint() - S;
    double const dd = D.Dot(D);
    if (dd < 1e-24)
        return (point - S).Length() <= edge->GetTolerance();
    double const s = (point - S).Dot(D) / dd;
    if (s < 0.0 || s > 1.0)
        return 0;
    return (S + s * D - point).Length() <= edge->GetTolerance();
}

// A ray tracer over the polygon faces of the target alone, on a coarse grid
// over its box grown by a hundred tolerances; built once per side of an
// operation and only when some face group needs a ray.
long my_make_tracer(GkPolyBrep* target, std::unique_ptr<GkRayTracer>& tracer)
{
    GkContext const& context = *target->GetContext();
    double const t = target->GetTolerance();
    GkExtent3d box;
    long status = target->CalculateBoundingBox(box);
    if (status != 1000)
        return MY_FAIL(status);
    box.ExpandAbsolute(100.0 * t);
    unsigned long counts[3] = {10, 10, 10};
    GkGrid* grid = new (context) GkGrid(box, counts);
    if (!grid)
        return MY_FAIL(1006);
    tracer.reset(new (context) GkRayTracer(context, grid, t, t));
    if (!tracer) {
        delete grid;
        return MY_FAIL(1006);
    }
    status = tracer->AddPolyBrepToGrid(target, 100.0 * t);
    if (status != 1000)
        return MY_FAIL(status);
    return 1000;
}

// The first face of the target a ray meets: two attempts, the second tilted,
// when the first lands on an edge of the face it hits; none when both do.
long my_fire_ray(GkRayTracer& tracer, GkPolyBrep* target, GkVector3d& origin, GkVector3d& direction,
                 GkPolyFace*& face)
{
    face = nullptr;
    GkContext const& context = *target->GetContext();
    GkVector3d const tilt(0.0123, 0.0134, 0.0132);
    GkTA<GkPolyEdge*> edges(context);
    GkGridElement* elementBuffer[256];
    GkSArray<GkGridElement*> elements(256, elementBuffer, 0);
    double enterBuffer[256], exitBuffer[256];
    GkTA<double> enter(256, enterBuffer, 0), exit(256, exitBuffer, 0);
    elements.SetContext(&context);
    enter.SetContext(&context);
    exit.SetContext(&context);
    for (int attempt = 0; attempt < 2; ++attempt) {
        GkVector3d fired = direction + (double)attempt * tilt;
        long status = fired.Unitize();
        if (status != 1000)
            return MY_FAIL(status);
        int hit = 0;
        GkSolution solution;
        status = tracer.FireRay(origin, fired, 1e20, hit, solution, elements, enter, exit);
        if (status != 1000)
            return MY_FAIL(status);
        GkObject* object = hit && solution.m_lNumObjects ? solution.m_pObjects[0] : nullptr;
        if (!object || !object->IsKindOf(GK_TYPE_POLY_FACE))
            return 1000;
        GkPolyFace* h = static_cast<GkPolyFace*>(object);
        GkVector3d const point = origin + solution.m_sStart.m_dParameters[0] * fired;
        h->GetPolyEdges(edges);
        int onEdge = 0;
        for (unsigned long k = 0; k < edges.GetSize() && !onEdge; ++k)
            onEdge = my_test_point_on_edge(edges[k], point);
        if (onEdge)
            continue;
        face = h;
        return 1000;
    }
    return 1000;
}

// Sends the end of an edit on every way out once the start was sent, so no
// cache built mid-edit survives.
class my_edit_guard {
public:
    my_edit_guard(GkPolyBrep* brep, GkPolyBrep* other) : m_pBrep(brep), m_pOther(other)
    {
        if (m_pBrep)
            m_pBrep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        if (m_pOther && m_pOther != m_pBrep)
            m_pOther->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    }
    ~my_edit_guard()
    {
        if (m_pOther && m_pOther != m_pBrep)
            m_pOther->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        if (m_pBrep)
            m_pBrep->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    }
    // The other is about to be deleted: it hears the end now.
    void ReleaseOther()
    {
        if (m_pOther && m_pOther != m_pBrep)
            m_pOther->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        m_pOther = nullptr;
    }

private:
    GkPolyBrep* m_pBrep;
    GkPolyBrep* m_pOther;
};

int my_in(const GkTA<GkPolyFace*>& list, GkPolyFace* f)
{
    for (unsigned long k = 0; k < list.GetSize(); ++k)
        if (list.GetAt(k) == f)
            return 1;
    return 0;
}

} // namespace

// ---- the object -------------------------------------------------------------------

GkPolyMerge::GkPolyMerge(const GkContext& context)
    : m_bRemoveCoPlanarEdges(1), m_bRemoveOnlyInvisibleEdges(0), m_bImprinting(0), m_bCookieCutter(0),
      m_sIntersector(context, nullptr, nullptr, 1e-24, 0.5235987755982988), m_sExtractedBrepFaces(context),
      m_sExtractedOtherFaces(context)
{
}

GkPolyMerge::GkPolyMerge(const GkContext& context, GkPolyBrep* brep, GkPolyBrep* other, double tolerance,
                         double angle)
    : m_bRemoveCoPlanarEdges(1), m_bRemoveOnlyInvisibleEdges(0), m_bImprinting(0), m_bCookieCutter(0),
      m_sIntersector(context, brep, other, tolerance, angle), m_sExtractedBrepFaces(context),
      m_sExtractedOtherFaces(context)
{
    GK_ASSERT(brep);
    GK_ASSERT(other);
}

GkPolyMerge::~GkPolyMerge() {}

void GkPolyMerge::GetExtractedBrepFaces(GkTA<GkPolyBrep*>& list)
{
    list.ReSet();
    list.Append(m_sExtractedBrepFaces);
}

void GkPolyMerge::GetExtractedOtherFaces(GkTA<GkPolyBrep*>& list)
{
    list.ReSet();
    list.Append(m_sExtractedOtherFaces);
}

void GkPolyMerge::SetTrimmingPlane(const GkVector3d& point, const GkVector3d& normal)
{
    m_sIntersector.SetTrimmingPlaneFields(point, normal);
}

namespace {

void my_get_adjacent_faces(GkPolyFace* face, GkTA<GkPolyFace*>& faces)
{
    GkTA<GkPolyEdge*> edges(*face->GetContext());
    face->GetPolyEdges(edges);
    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
        GkPolyEdge* r = edges[k]->GetRadial();
        if (r && r->GetPolyFace())
            faces.Add(r->GetPolyFace());
    }
}

// Faces deleted while the tree below files them are parked, not destroyed;
// the parking ends (and the parked faces go) on every way out.
class my_deferred_faces {
public:
    my_deferred_faces(GkPolyBrep* brep, const GkContext& context) : m_pBrep(brep), m_sFaces(context)
    {
        m_pBrep->SetDeletedFaces(&m_sFaces);
    }
    ~my_deferred_faces() { End(); }
    void End()
    {
        if (!m_pBrep)
            return;
        m_pBrep->SetDeletedFaces(nullptr);
        for (unsigned long k = 0; k < m_sFaces.GetSize(); ++k)
            if (m_sFaces[k])
                my_delete_element(m_sFaces[k], m_pBrep);
        m_sFaces.ReSet();
        m_pBrep = nullptr;
    }

private:
    GkPolyBrep* m_pBrep;
    GkTA<GkPolyFace*> m_sFaces;
};

} // namespace

long GkPolyMerge::FixSelfIntersection()
{
    GkPolyBrep* brep = m_sIntersector.GetPolyBrep();
    if (!brep || !brep->GetContext())
        return MY_FAIL(1006);
    const GkContext& context = m_sIntersector.GetContext();
    my_edit_guard guard(brep, nullptr);
    GkExtent3d box;
    long status = brep->CalculateBoundingBox(box);
    if (status != 1000)
        return MY_FAIL(status);

    GkTA<GkPolyFace*> faces(context);
    brep->GetPolyFaces(faces);
    unsigned long const blockSize = faces.GetSize() > 1009 ? faces.GetSize() / 10 : 100;
    GkTree* tree = new (context) GkTree(box, blockSize, blockSize / 10);
    if (!tree)
        return MY_FAIL(1006);
    struct my_tree_owner {
        GkTree* tree;
        ~my_tree_owner() { delete tree; }
    } owner{tree};
    my_deferred_faces deferred(brep, context);

    GkTA<GkPolyEdge*> lamina(context);
    brep->GetUnMarked2LaminaEdges(lamina);
    brep->GetVertexList()->NewMark2();
    for (unsigned long k = 0; k < lamina.GetSize(); ++k)
        if (GkPolyFace* f = lamina[k]->GetPolyFace())
            f->Mark2();
    for (unsigned long k = 0; k < faces.GetSize(); ++k) {
        if (faces[k]->IsMarked2())
            continue;
        GkExtent3d b;
        status = faces[k]->CalculateBoundingBox(b);
        if (status != 1000)
            return MY_FAIL(status);
        status = tree->AddToSpatialTree(b, faces[k], 2);
        if (status != 1000)
            return MY_FAIL(status);
    }

    // Nothing carries the context's mark yet; a face that does takes no part.
    context.NewMark();
    GkTA<GkObjectList*> entries(context);
    GkTA<GkObjectList*> near(context);
    GkTA<GkPolyFace*> exclude(context);
    tree->GetObjectList(entries);
    for (unsigned long k = 0; k < entries.GetSize(); ++k) {
        GkPolyFace* f = static_cast<GkPolyFace*>(entries[k]->m_pObject);
        // A parked face has lost its loops: nothing of it is left to cut.
        if (!f || !f->GetOuterLoop())
            continue;
        exclude.ReSet();
        my_get_adjacent_faces(f, exclude);
        exclude.Add(f);
        GkExtent3d const fBox = entries[k]->m_sBox;
        tree->GetObjectListInBox(fBox, near);
        for (unsigned long j = 0; j < near.GetSize(); ++j) {
            GkObject* object = near[j]->m_pObject;
            if (!object || object->GetType() != kFaceType)
                continue;
            GkPolyFace* g = static_cast<GkPolyFace*>(object);
            if (g->IsMarked() || !g->GetOuterLoop() || my_in(exclude, g))
                continue;
            if (near[j]->m_sBox.AreDisjoint(fBox))
                continue;
            GkExtent3d overlap;
            near[j]->m_sBox.Intersect(fBox, overlap);
            if (m_sIntersector.IIRFaces(g, f, &overlap) != 1000) {
                MY_FAIL(1001);
                break;
            }
        }
    }
    deferred.End();

    GkTA<GkPolyEdge*> common(context);
    GkTA<GkPolyEdge*> partners(context);
    m_sIntersector.GetCommonEdges(common, partners);
    brep->GetVertexList()->NewMark2();
    for (unsigned long k = 0; k < common.GetSize(); ++k) {
        my_mark2_poly_edge(common[k]);
        my_mark2_poly_edge(partners[k]);
    }
    brep->GetPolyFaces(faces);
    double const span = box.GetSize().GetMaxDimension();
    GkTA<GkPolyEdge*> ring(context);
    GkTA<GkPolyFace*> group(context);
    for (unsigned long k = 0; k < common.GetSize(); ++k) {
        if (!common[k]->IsMarked2())
            continue;
        common[k]->GetAllRadials(ring);
        for (unsigned long r = 0; r < ring.GetSize(); ++r) {
            GkPolyFace* start = ring[r]->GetPolyFace();
            if (!start)
                continue;
            my_collect_faces(start, group);
            if (!group.GetSize())
                continue;
            GkExtent3d groupBox;
            for (unsigned long g = 0; g < group.GetSize(); ++g) {
                GkExtent3d b;
                status = group[g]->CalculateBoundingBox(b);
                if (status != 1000)
                    return MY_FAIL(status);
                groupBox.Union(b, groupBox);
            }
            if (groupBox.GetSize().GetMaxDimension() <= 0.8 * span)
                continue;
            // The skin: everything else goes.
            brep->GetVertexList()->NewMark2();
            for (unsigned long g = 0; g < group.GetSize(); ++g)
                group[g]->Mark2();
            for (unsigned long g = 0; g < faces.GetSize(); ++g)
                if (!faces[g]->IsMarked2())
                    brep->DeletePolyFace(faces[g]);
            unsigned long joined = 0, left = 0;
            status = brep->Sew(brep->GetTolerance() / 10.0, 0, 0, 1, joined, left, 0, 0, nullptr);
            if (status != 1000)
                return MY_FAIL(status);
            // The deletions and the sew may have removed boundary edges of
            // the first list: only those still lamina in the model are
            // marked, and a removed one is compared, never followed.
            brep->GetVertexList()->NewMark2();
            GkTA<GkPolyEdge*> now(context);
            brep->GetLaminaEdges(now);
            GkMapPtrToPtr live(100, &context);
            for (unsigned long g = 0; g < now.GetSize(); ++g)
                live.SetAt(now[g], now[g]);
            for (unsigned long g = 0; g < lamina.GetSize(); ++g) {
                void* seen = nullptr;
                if (live.Lookup(lamina[g], seen))
                    my_mark2_poly_edge(lamina[g]);
            }
            brep->CleanSolidMesh();
            return 1000;
        }
    }
    return 1000;
}

// Drops every relation of an element of the other that is going away, so
// that no map keeps a pointer that a later allocation could reuse.
void GkPolyMerge::my_Forget(GkObject* otherElement)
{
    // The relations never hold a null element: without a brep element the
    // other's element has no entry to remove (most moved faces have none).
    // The store does the look-ups and removals in place.
    m_sIntersector.my_Forget(otherElement);
}

// ---- moving a face ----------------------------------------------------------------

long GkPolyMerge::MakeFace(GkPolyFace* face, int reverse, const GkTA<GkPolyFace*>*)
{
    GkPolyBrep* brep = m_sIntersector.GetPolyBrep();
    GkPolyBrep* other = m_sIntersector.GetOtherPolyBrep();
    if (!face || !brep || !other || face->GetPolyBrep() != other || brep == other)
        return MY_FAIL(1001);
    // GkPolyIntersector::GetBrep, read in place: a moved face looks up the
    // partners of its edges, radials and vertices, and the table they are
    // read from is the same one throughout (the intersector makes its
    // tables once, when it is made).
    const GkPolyRelationMap* const inverse = m_sIntersector.m_pInverse;
    auto brepOf = [inverse](GkObject* otherElement) -> GkObject* {
        if (!inverse || !otherElement)
            return nullptr;
        return static_cast<GkObject*>(const_cast<void*>(inverse->Find(otherElement)));
    };
    // A face has few edges: its working lists live on the stack (they grow
    // onto the heap only for a larger face). The lists of loops and of a
    // loop's edges are made only when the rings cannot be read in place.
    GkPolyLoop* loopsBuffer[16];
    std::optional<GkTA<GkPolyLoop*>> loopList;
    GkPolyEdge* edgesBuffer[16];
    std::optional<GkTA<GkPolyEdge*>> edgeList;
    my_short_list<GkPolyEdge*> all;
    my_list_face_edges(face, all);
    // An element of the list within its size: the list is read a few dozen
    // times for each face moved.
    auto at = [](const my_short_list<GkPolyEdge*>& list, unsigned long k) { return list[k]; };

    // The target shell: that of the first edge with a related brep edge.
    // The partners found on the way are kept for the stitching below, which
    // asks for the same ones again: an edge's and, when it has none, its
    // radial's (for the first 16 edges).
    GkPolyShell* shell = nullptr;
    GkPolyEdge* searchedRadial[16];
    GkObject* partnerOfEdge[16];
    GkObject* partnerOfRadial[16];
    unsigned long searched = 0;
    for (unsigned long k = 0; k < all.GetSize(); ++k) {
        GkPolyEdge* e = at(all, k);
        GkPolyEdge* r = e->GetRadial();
        GkObject* const pe = brepOf(e);
        GkObject* const pr = !pe && r ? brepOf(r) : nullptr;
        GkObject* const p = pe ? pe : pr;
        if (k < 16) {
            searchedRadial[k] = r;
            partnerOfEdge[k] = pe;
            partnerOfRadial[k] = pr;
            searched = k + 1;
        }
        // The face is asked once: nothing changes between the two reads.
        if (GkPolyFace* const f = p ? static_cast<GkPolyEdge*>(p)->GetPolyFace() : nullptr) {
            shell = f->GetPolyShell();
            break;
        }
    }

    if (reverse) {
        long status = face->ReverseOrientation();
        if (status != 1000)
            return MY_FAIL(status);
        my_list_face_edges(face, all);
    }

    // What this call makes in the brep before the face is whole there: an
    // exhausted heap on the way takes it all out again, so that the brep is
    // left as it was (and the other keeps the face) when the exception goes
    // on. The face's copy with its loops and edges, the shell and region
    // made for a face, the edge copies made for a face taken whole (made
    // before it leaves the other), and the new corners with their relations.
    my_short_list<std::pair<GkPolyVertex*, GkPolyVertex*>> newCorners; // and the other's vertex of each
    GkPolyShell* const shellFound = shell;
    GkPolyRegion* newRegion = nullptr;
    GkPolyShell* newShell = nullptr;
    GkPolyEdge* freshEdges[16];
    unsigned long freshCount = 0;
    GkPolyFace* made = nullptr;
    bool whole = false;
    auto undo = [&]() {
        if (made && !whole) {
            GkPolyShell* const in = made->GetPolyShell();
            gkowning_Drain<GkPolyLoop>(made, [brep](GkPolyLoop* loop) {
                gkowning_Drain<GkPolyEdge>(loop, [brep](GkPolyEdge* e) { my_delete_element(e, brep); });
                my_delete_element(loop, brep);
            });
            my_delete_element(made, brep);
            if (!shellFound && in && !in->GetSize()) {
                newShell = in;
                newRegion = in->GetPolyRegion();
            }
        }
        for (unsigned long k = 0; k < freshCount; ++k)
            my_delete_element(freshEdges[k], brep);
        if (newShell && !newShell->GetSize())
            my_delete_element(newShell, brep);
        if (newRegion && !newRegion->GetSize())
            my_delete_element(newRegion, brep);
        for (unsigned long k = newCorners.GetSize(); k-- > 0;) {
            m_sIntersector.my_Forget(newCorners[k].second);
            if (!newCorners[k].first->GetFirstPolyEdge())
                brep->DeleteStandalonePolyVertex(newCorners[k].first);
        }
        // The face stays the other's as it came.
        if (reverse) {
            try {
                face->ReverseOrientation();
            } catch (...) {
            }
        }
    };
    struct my_undo_guard {
        decltype(undo)& run;
        int const unwinding = std::uncaught_exceptions();
        bool armed = true;
        ~my_undo_guard()
        {
            if (armed && std::uncaught_exceptions() > unwinding)
                run();
        }
    } undoGuard{undo};

    // The face's loops, read in place when their ring runs head to head
    // through exactly the face's count of them (the list the face would
    // make then); the face lists them otherwise.
    GkPolyLoop* const* loops = loopsBuffer;
    unsigned long loopCount = 0;
    {
        GkTopology* const head = face->GetList();
        unsigned long const n = face->GetSize();
        bool sound = head && n && n <= 16;
        GkTopology* t = head;
        for (unsigned long i = 0; sound && i < n; ++i) {
            if (!t || (i && t == head)) {
                sound = false;
                break;
            }
            loopsBuffer[loopCount++] = static_cast<GkPolyLoop*>(t);
            t = t->GetNext();
        }
        if (!sound || t != head) {
            loopList.emplace(16, loopsBuffer, 0);
            face->GetPolyLoops(*loopList);
            loops = loopList->GetDataArray();
            loopCount = loopList->GetSize();
        }
    }
    // Each loop's edges, in the order they are copied: in place in the
    // face's list, from where the loops before it end, when its ring runs
    // head to head through exactly its count of them (the list the loop
    // would make then); the loop lists them otherwise. The copies take the
    // corners of the face's list one for one, so a loop that lists more
    // edges than the face's walk gave it (a ring longer than its count) is
    // refused here, before anything is made.
    my_short_list<my_loop_run> runs;
    {
        unsigned long index = 0;
        for (unsigned long l = 0; l < loopCount; ++l) {
            my_loop_run run{nullptr, 0};
            GkTopology* const head = loops[l]->GetList();
            unsigned long const n = loops[l]->GetSize();
            if (head && n && index <= all.GetSize() && n <= all.GetSize() - index && at(all, index) == head) {
                bool chain = true;
                for (unsigned long i = 0; i < n && chain; ++i) {
                    GkTopology* const e = at(all, index + i);
                    GkTopology* const next = i + 1 < n ? at(all, index + i + 1) : head;
                    chain = (i == 0 || e != head) && e->GetNext() == next;
                }
                if (chain) {
                    run.edges = all.GetData() + index;
                    run.size = n;
                }
            }
            if (!run.edges) {
                if (!edgeList)
                    edgeList.emplace(16, edgesBuffer, 0);
                loops[l]->GetPolyEdges(*edgeList);
                run.size = edgeList->GetSize();
            }
            if (run.size > all.GetSize() - index)
                return MY_FAIL(1001);
            index += run.size;
            runs.Add(run);
        }
    }
    // The shell search's partners stand for the same look-ups in the
    // stitching while the face's list is the one searched (the face was not
    // reversed) and no relation of that edge or radial has changed since.
    // Only the relations named below change between: each vertex related
    // next and, at each step of the stitching, the step's edge, its radial
    // and the partners of merged vertices. Each change marks the searched
    // entries it reaches as stale.
    bool stale[16] = {};
    unsigned long const known = reverse ? 0 : searched;
    auto touched = [&](const GkObject* key, unsigned long from) {
        for (unsigned long i = from; i < known; ++i)
            if (at(all, i) == key || searchedRadial[i] == key)
                stale[i] = true;
    };

    // Brep vertices, one per vertex of the other: the related one, else a new one.
    my_short_list<GkPolyVertex*> corners;
    my_short_list<GkPolyVertex*> moved;
    double const near = brep->GetTolerance() / 1000.0;
    for (unsigned long k = 0; k < all.GetSize(); ++k) {
        GkPolyVertex* v = at(all, k)->GetStartVertex();
        GkPolyVertex* w = static_cast<GkPolyVertex*>(brepOf(v));
        if (!w) {
            w = new (brep) GkPolyVertex(v->GetPoint(), v->GetTolerance());
            if (!w)
                return MY_FAIL(1006);
            w->SetLongValue(v->GetLongValue());
            // Listed first: a list that cannot grow leaves it to be deleted.
            try {
                newCorners.Add({w, v});
            } catch (...) {
                my_delete_element(w, brep);
                throw;
            }
            brep->AddVertex(w);
            // v was just found without a partner.
            m_sIntersector.my_Relate(w, v, v, nullptr);
            touched(v, 0);
        } else if ((w->GetPoint() - v->GetPoint()).Length() > near)
            moved.Add(w);
        corners.Add(w);
    }
    if (!shell) {
        // A neighbour moved before without a relation: glue to its lamina edge.
        for (unsigned long k = 0; k < all.GetSize() && !shell; ++k) {
            GkPolyVertex* a = corners[k];
            GkPolyEdge* next = at(all, k)->GetCCWPolyEdge();
            unsigned long j = 0;
            while (j < all.GetSize() && at(all, j) != next)
                ++j;
            if (j == all.GetSize())
                continue;
            if (GkPolyEdge* partner = my_lamina_between(corners[j], a, nullptr))
                shell = partner->GetPolyFace()->GetPolyShell();
        }
    }
    // The face and its loops themselves go over to the brep when nothing
    // tells them from the copies that would be made: both models take their
    // elements one by one from the context (no pool of the other's takes
    // them back with it), the other parks no deleted faces, and the face is
    // a plain one in a shell, of no composite, with no attributes, its loops
    // and their edges read in place, at most 16 edges in all. A copy of the
    // face takes its normal, deviation, original, flags, marks and indices
    // and starts with no centre or sphere; a copy of a loop takes its
    // orientation and closure and starts unmarked, unflagged, with no
    // indices. The edges go over too where they can (below); otherwise they
    // alone are made anew: the other's stay where the stitching reads them
    // (radials, relations, the rings at its vertices), out of their loops,
    // and go once it is done, as DeletePolyFace takes them.
    whole = !loopList && all.GetSize() <= 16 && !brep->GetUseBlockManager() && !other->GetUseBlockManager() &&
                 !other->GetDeletedFaces() && face->GetType() == GK_TYPE_POLY_FACE && !face->GetCPolyFace() &&
                 !face->HasAttributeSlot() && face->GetContext() == brep->GetContext() && face->GetPolyShell();
    {
        unsigned long total = 0;
        for (unsigned long l = 0; whole && l < loopCount; ++l) {
            whole = runs[l].edges && !loops[l]->HasAttributeSlot() && loops[l]->GetContext() == brep->GetContext();
            total += runs[l].size;
        }
        whole = whole && total == all.GetSize();
    }
    // The edges go over too when each is a plain one of the brep's context
    // with no attributes and no corner data, lamina or radial to one edge
    // of another face: its radial is read before the ring is cut, and no
    // other edge of the face reads its ring. The stitching keys the
    // relations of the other's edge and of the brep's apart (one map each
    // way), so the same edge can be both.
    bool edgesToo = whole;
    for (unsigned long k = 0; edgesToo && k < all.GetSize(); ++k) {
        GkPolyEdge* const e = at(all, k);
        GkPolyEdge* const r = e->GetRadial();
        edgesToo = typeid(*e) == typeid(GkPolyEdge) && !e->HasAttributeSlot() && !e->GetAuxData() &&
                   e->GetContext() == brep->GetContext() && e->GetStartVertex() &&
                   (!r || (r->GetRadial() == e && r->GetPolyFace() != face));
    }
    // Per moved edge: its radial, its old start vertex and whether that was
    // left with no edge (DeletePolyLoop would delete it right there).
    GkPolyEdge* radials[16];
    GkPolyVertex* starts[16];
    bool emptied[16];
    bool edgesMoved = false;
    // The elements of the other that lose their relations when the face
    // leaves it: the face, then each edge followed by its start vertex when
    // no other face uses that. Which vertices those are is read from the
    // other's topology, which nothing here changes (the face taken whole is
    // listed before it leaves).
    GkObject* gone[33];
    unsigned long goneCount = 0;
    auto listGone = [&](auto&& forget) {
        forget(face);
        for (unsigned long k = 0; k < all.GetSize(); ++k) {
            forget(at(all, k));
            GkPolyVertex* v = at(all, k)->GetStartVertex();
            int lonely = 1;
            GkPolyEdge* first = v->GetFirstPolyEdge();
            GkPolyEdge* e = first;
            while (e && lonely) {
                if (e->GetPolyFace() != face)
                    lonely = 0;
                e = e->GetNextEdgeAtV();
                if (e == first)
                    break;
            }
            if (lonely)
                forget(v);
        }
    };
    // The other's edges of a face taken whole go loop by loop, as
    // DeletePolyLoop takes them; on a failure on the way too, so that no
    // edge is left in the other's rings outside every loop.
    bool pending = false;
    auto release = [&]() {
        pending = false;
        if (edgesMoved) {
            for (unsigned long k = 0; k < all.GetSize(); ++k)
                if (emptied[k] && other->DeleteStandalonePolyVertex(starts[k]) != 1000)
                    MY_FAIL(1001);
            return;
        }
        for (unsigned long l = 0; l < loopCount; ++l)
            for (unsigned long i = 0; i < runs[l].size; ++i) {
                GkPolyEdge* e = runs[l].edges[i];
                e->MakeLamina();
                if (GkPolyVertex* v = e->GetStartVertex()) {
                    v->RemovePolyEdge(e);
                    if (!v->GetFirstPolyEdge() && other->DeleteStandalonePolyVertex(v) != 1000)
                        MY_FAIL(1001);
                }
                my_delete_element(e, other);
            }
    };
    struct my_release_guard {
        bool& pending;
        decltype(release)& run;
        ~my_release_guard()
        {
            if (pending)
                run();
        }
    } releaseGuard{pending, release};
    GkPolyShell* old = nullptr;
    if (whole) {
        // The shell a new face would have made for itself, and the edge
        // copies, made before anything of the other is touched.
        if (!shell) {
            newRegion = new (brep) GkPolyRegion(brep);
            shell = newShell = newRegion ? new (brep) GkPolyShell(newRegion) : nullptr;
            if (!shell)
                return MY_FAIL(1006);
        }
        if (!edgesToo)
            for (unsigned long k = 0; k < all.GetSize(); ++k) {
                freshEdges[freshCount] = new (brep) GkPolyEdge(at(all, k)->GetTolerance());
                ++freshCount;
            }
        listGone([&](GkObject* element) { gone[goneCount++] = element; });
        for (unsigned long l = 0; l < loopCount; ++l)
            my_emptied_loop::Empty(loops[l], runs[l].edges, runs[l].size);
        pending = true;
        old = face->GetPolyShell();
        old->Remove(face);
        long status = shell->PostInsert(face);
        if (status != 1000) {
            for (unsigned long k = 0; k < freshCount; ++k)
                my_delete_element(freshEdges[k], brep);
            return MY_FAIL(status);
        }
        my_moved_face::Fresh(face);
        for (unsigned long l = 0; l < loopCount; ++l) {
            loops[l]->SetAllFlags(0);
            loops[l]->SetMarkWord(0);
            loops[l]->SetMark2Word(0);
            loops[l]->SetUserIndex1(0);
            loops[l]->SetUserIndex2(0);
        }
        made = face;
    } else {
        made = gkpoly_NewFace(brep, face->GetTolerance(), brep, nullptr, shell);
        if (!made)
            return MY_FAIL(1006);
        my_moved_face::Copy(face, made);
        face->Notify(GK_NOTIFY_COPY, made, nullptr);
    }
    my_short_list<GkPolyEdge*> copies;
    unsigned long index = 0;
    for (unsigned long l = 0; l < loopCount; ++l) {
        GkPolyLoop* loop = loops[l];
        if (!whole) {
            loop = new (brep) GkPolyLoop(made);
            if (!loop)
                return MY_FAIL(1006);
            loop->SetOrientation(loops[l]->GetOrientation());
            loop->SetClosed(loops[l]->GetClosed());
        }
        // The loop's edges as found above; a listed loop lists them again
        // (nothing has changed the other since, so the list is the same).
        GkPolyEdge* const* run = runs[l].edges;
        unsigned long const runSize = runs[l].size;
        if (!run) {
            loops[l]->GetPolyEdges(*edgeList);
            run = edgeList->GetDataArray();
        }
        if (edgesToo) {
            // Out of the other's rings, in the order DeletePolyLoop takes
            // them, and into the brep's as a new edge goes.
            for (unsigned long e = 0; e < runSize; ++e, ++index) {
                GkPolyEdge* edge = run[e];
                radials[index] = edge->GetRadial();
                GkPolyVertex* v = my_moved_edge::Unlink(edge);
                starts[index] = v;
                emptied[index] = !v->GetFirstPolyEdge();
                my_moved_edge::Fresh(edge);
                corners[index]->AddPolyEdge(edge);
                loop->PostInsert(edge);
                copies.Add(edge);
            }
            continue;
        }
        for (unsigned long e = 0; e < runSize; ++e, ++index) {
            // A face taken whole runs through the face's list in order.
            GkPolyEdge* edge = whole ? freshEdges[index] : new (brep) GkPolyEdge(run[e]->GetTolerance());
            if (!edge)
                return MY_FAIL(1006);
            edge->SetLongValue(run[e]->GetLongValue());
            edge->SetVisible(run[e]->GetVisible());
            corners[index]->AddPolyEdge(edge);
            loop->PostInsert(edge);
            copies.Add(edge);
        }
    }
    edgesMoved = edgesToo;
    // The face is whole in the brep: what follows gives it its neighbours.
    freshCount = 0;
    undoGuard.armed = false;
    for (unsigned long k = 0; k < moved.GetSize(); ++k) {
        long status = moved[k]->UpdateMovedVertex(0, 0);
        if (status != 1000)
            return MY_FAIL(status);
    }

    // Stitching: each copy is glued to its related brep edge, or hands its
    // relation on so that the neighbour across it finds it when it moves.
    GkPolyEdge* collapsedBuffer[16];
    GkTA<GkPolyEdge*> collapsed(16, collapsedBuffer, 0);
    GkPolyVertex* mergedBuffer[16];
    GkTA<GkPolyVertex*> merged(16, mergedBuffer, 0);
    for (unsigned long k = 0; k < copies.GetSize(); ++k) {
        // The copies never outnumber the face's edges (the loops were
        // counted before the copying).
        GkPolyEdge* source = at(all, k);
        GkPolyEdge* copy = copies[k];
        GkPolyEdge* r = edgesMoved ? radials[k] : source->GetRadial();
        bool const reuse = k < known && !stale[k] && r == searchedRadial[k];
        GkPolyEdge* p = static_cast<GkPolyEdge*>(reuse ? partnerOfEdge[k] : brepOf(source));
        // The other's edges just found without a partner (the maps do not
        // change again before the copy is related below).
        GkPolyEdge* unrelatedSource = nullptr;
        GkPolyEdge* unrelatedRadial = nullptr;
        if (p && r) {
            m_sIntersector.RemoveRelationship(p, source);
            m_sIntersector.Relate(p, r);
            touched(source, k + 1);
            touched(r, k + 1);
        } else if (!p && r) {
            unrelatedSource = source;
            p = static_cast<GkPolyEdge*>(reuse ? partnerOfRadial[k] : brepOf(r));
            if (!p)
                unrelatedRadial = r;
        }
        if (!p && copy->IsLamina()) {
            GkPolyVertex* a = copy->GetStartVertex();
            GkPolyVertex* b = copy->GetEndVertex();
            p = my_lamina_between(b, a, made);
        }
        if (p && p->GetPolyFace() && p != copy) {
            GkOrTy orientation = 2;
            double distance = 0.0;
            if (!p->IsCoincidentWith(copy->GetTolerance() + p->GetTolerance(), copy, orientation, &distance)) {
                MY_FAIL(1001);
                orientation = 2;
            }
            merged.ReSet();
            long status = brep->GlueEdges(p, copy, orientation, collapsed, &merged);
            if (status != 1000)
                return MY_FAIL(status);
            for (unsigned long m = 0; m < merged.GetSize(); ++m)
                if (GkObject* o = m_sIntersector.GetOther(merged[m])) {
                    m_sIntersector.RemoveRelationship(merged[m], static_cast<GkTopology*>(o));
                    touched(o, k + 1);
                }
            // The gluing may have joined the shells already; read them afresh.
            GkPolyFace* const pFace = p->GetPolyFace();
            GkPolyShell* pShell = pFace ? pFace->GetPolyShell() : nullptr;
            GkPolyShell* mShell = made->GetPolyShell();
            if (pShell && mShell && pShell != mShell) {
                GkPolyShell* keep = pShell->GetSize() > mShell->GetSize() ? pShell : mShell;
                GkPolyShell* gone = keep == pShell ? mShell : pShell;
                status = brep->MergeShells(keep, gone);
                if (status != 1000)
                    return MY_FAIL(status);
            }
        } else if (r) {
            m_sIntersector.my_Relate(copy, r, unrelatedSource, unrelatedRadial);
            touched(r, k + 1);
        }
    }

    // The face leaves the other; its elements lose their relations first,
    // in the order listed (for a face of up to 16 edges).
    if (whole) {
        m_sIntersector.my_ForgetAll(gone, goneCount);
        release();
    } else {
        bool const listed = all.GetSize() <= 16;
        listGone([&](GkObject* element) {
            if (listed)
                gone[goneCount++] = element;
            else
                my_Forget(element);
        });
        if (listed)
            m_sIntersector.my_ForgetAll(gone, goneCount);
        old = face->GetPolyShell();
        long status = other->DeletePolyFace(face);
        if (status != 1000)
            return MY_FAIL(status);
    }
    if (old && !old->GetSize()) {
        GkPolyRegion* region = old->GetPolyRegion();
        my_delete_element(old, other);
        if (region && !region->GetSize())
            my_delete_element(region, other);
    }
    return 1000;
}

// ---- the boolean ------------------------------------------------------------------

namespace {

// Which groups stay: brep groups inside the other, other groups inside the brep.
int my_keep_brep_group(GkPolyBooleanOperationType op, int inside)
{
    return op == 1 ? inside : (op == 0 || op == 2) ? !inside : 1;
}

int my_keep_other_group(GkPolyBooleanOperationType op, int inside)
{
    return op == 0 ? !inside : (op == 1 || op == 2) ? inside : 1;
}

// A coincident pair: whether the brep's face stays (the other's never moves).
int my_keep_coincident(GkPolyBooleanOperationType op, int same)
{
    if (op == 0 || op == 1)
        return same;
    if (op == 2)
        return !same;
    return 1;
}

GkPolyBrep* my_new_group_brep(GkPolyBrep* brep)
{
    return new (*brep->GetContext()) GkPolyBrep(brep->GetTolerance(), kPoolVertices, kPoolEdges, kPoolLoops,
                                                kPoolCompositeFaces, kPoolFaces, kPoolShells, kPoolRegions);
}

} // namespace

namespace {
// Intersection vertices sit where the curve was found, within the merge
// tolerance, while the faces they were cut into keep the operands' own,
// possibly far finer, tolerances: a curve crossing a face a hair beside the
// other model's edge leaves a vertex a little off that face's plane, and the
// plane fitted through the face then misses even its old corners by more
// than theirs. The vertices and edges of the faces along the curves are
// widened to what they really deviate, up to the merge tolerance; a larger
// deviation is a fault of its own and is left visible.
// Kept out of line: inlined into ManifoldBoolean, the walk over every face
// costs about a seventh more, its loop short of registers there.
// The coplanar pass's list of a model's edges, in the order of
// GkPolyBrep::GetPolyEdges, each given its position in the list as it is
// reached (an edge reached twice keeps its last): room for three edges a
// face is made first, from the shells' counts, instead of doubling its way
// there through a copy at each step (a face of more edges grows it on).
void my_start_pass_list(GkPolyBrep* brep, GkTA<GkPolyEdge*>& edges)
{
    unsigned long faceCount = 0;
    gkpoly_WalkList(brep, [&faceCount](GkTopology* region) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&faceCount](GkTopology* shell) {
            faceCount += static_cast<GkOwningTopology*>(shell)->GetSize();
        });
    });
    if (faceCount && faceCount < 100000000UL / 3)
        edges.SetSize(3 * faceCount);
    edges.ReSet();
}

inline void my_add_pass_edge(GkPolyEdge* e, GkTA<GkPolyEdge*>& edges)
{
    e->SetLongValue((long)edges.GetSize());
    edges.Add(e);
}

// With passEdges, the coplanar pass's list of the model's edges is made on
// the same walk (face by face, each face's edges after it is settled: only
// tolerances change here, and the list reads none).
__attribute__((noinline)) void my_settle_curve_faces(GkPolyBrep* brep, double limit,
                                                     GkTA<GkPolyEdge*>* passEdges = nullptr)
{
    const GkContext& context = *brep->GetContext();
    GkTA<GkPolyLoop*> loops(context);
    // The faces in the order of GkPolyBrep::GetPolyFaces, walked in place:
    // every face is tested, few are cut, and a list of them all would only
    // send the test to each face a second time. Only tolerances change here,
    // no list.
    auto settle = [&](GkPolyFace* face) {
        // Only a face with a corner coarser than itself was cut by a curve.
        int cut = 0;
        GkPolyEdge* first = face->GetOuterLoop() ? face->GetOuterLoop()->GetFirstPolyEdge() : nullptr;
        GkPolyEdge* c = first;
        do {
            if (c && c->GetStartVertex() && c->GetStartVertex()->GetTolerance() > face->GetTolerance())
                cut = 1;
            c = c ? c->GetCCWPolyEdge() : nullptr;
        } while (!cut && c && c != first);
        if (!cut || face->IsDegenerate(0))
            return;
        const GkVector3d point = face->GetPoint(0);
        const GkVector3d normal = face->GetNormal(0, 0);
        face->GetPolyLoops(loops);
        for (unsigned long l = 0; l < loops.GetSize(); ++l) {
            GkPolyEdge* e = loops[l]->GetFirstPolyEdge();
            for (unsigned long n = 0; e && n < loops[l]->GetSize(); ++n, e = e->GetCCWPolyEdge()) {
                GkPolyEdge* next = e->GetCCWPolyEdge();
                GkPolyVertex* ends[2] = {e->GetStartVertex(), next ? next->GetStartVertex() : nullptr};
                for (GkPolyVertex* v : ends) {
                    double distance = 0.0;
                    if (!v || gkgu_PlanePointDistance(point, normal, v->GetPoint(), distance) != 1000)
                        continue;
                    double const wide = 1.3 * std::fabs(distance);
                    if (wide > limit)
                        continue;
                    if (std::fabs(distance) > v->GetTolerance())
                        v->SetTolerance(wide);
                    if (std::fabs(distance) > e->GetTolerance())
                        e->SetTolerance(wide);
                }
            }
        }
    };
    if (passEdges) {
        my_start_pass_list(brep, *passEdges);
        gkpoly_WalkList(brep, [&settle, passEdges](GkTopology* region) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&settle, passEdges](GkTopology* shell) {
                gkpoly_WalkList(static_cast<GkOwningTopology*>(shell), [&settle, passEdges](GkTopology* face) {
                    settle(static_cast<GkPolyFace*>(face));
                    gkpoly_WalkList(static_cast<GkOwningTopology*>(face), [passEdges](GkTopology* loop) {
                        gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [passEdges](GkTopology* e) {
                            my_add_pass_edge(static_cast<GkPolyEdge*>(e), *passEdges);
                        });
                    });
                });
            });
        });
        return;
    }
    gkpoly_WalkList(brep, [&settle](GkTopology* region) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&settle](GkTopology* shell) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(shell),
                            [&settle](GkTopology* face) { settle(static_cast<GkPolyFace*>(face)); });
        });
    });
}

int my_closed_manifold(GkPolyBrep* brep);
int my_has_faces(GkPolyBrep* brep);
} // namespace

long GkPolyMerge::ManifoldBoolean(GkPolyBooleanOperationType op, GkPolyBrep*& result)
{
    GkPolyBrep* brep = m_sIntersector.GetPolyBrep();
    GkPolyBrep* other = m_sIntersector.GetOtherPolyBrep();
    if (!brep || !other || brep == other || !brep->GetContext())
        return MY_FAIL(1001);
    const GkContext& context = m_sIntersector.GetContext();
    my_edit_guard guard(brep, other);

    // Two closed solids make a closed solid or nothing (the cookie cutter
    // leaves the cut open on purpose): anything else means the intersection
    // curves were not traced in full, and the result must not pass for a
    // sound one.
    // The brep's half of the check is answered by the intersection, from its
    // own walk of the brep's faces before it cuts any.
    int const otherClosed = op <= 2 && !m_bCookieCutter && my_closed_manifold(other);

    // A model holds no face or edge coarser than a hundred times its own
    // tolerance. What the other brings over keeps the other's tolerance, so
    // a model that takes in faces of a far coarser operand takes that
    // operand's tolerance with them.
    double const otherTolerance = other->GetTolerance();
    auto coarsened = [otherTolerance](GkPolyBrep* model) {
        if (otherTolerance > 100.0 * model->GetTolerance())
            model->SetTolerance(otherTolerance);
    };

    int brepClosed = 0;
    long status = m_sIntersector.my_IntersectInsertRelate(otherClosed ? &brepClosed : nullptr);
    if (status != 1000)
        return MY_FAIL(status);
    int const closedOperands = otherClosed && brepClosed;
    if (m_bImprinting) {
        // As at the end of every other boolean that succeeds: the merge
        // that keeps the other alive keeps it here too, for its caller owns
        // it still.
        guard.ReleaseOther();
        if (op != 4)
            delete other;
        result = brep;
        return 1000;
    }

    GkTA<GkPolyEdge*> brepEdges(context);
    GkTA<GkPolyEdge*> otherEdges(context);
    GkTA<GkPolyVertex*> brepVertices(context);
    GkTA<GkPolyVertex*> otherVertices(context);
    GkTA<GkPolyVertex*> gaps(context);
    GkTA<GkPolyEdge*> around(context);
    m_sIntersector.GetCommonEdges(brepEdges, otherEdges);
    m_sIntersector.GetCommonVertices(brepVertices, otherVertices);
    brep->GetVertexList()->NewMark2();
    other->GetVertexList()->NewMark2();

    // Where exactly one related edge meets a related vertex, an
    // intersection curve ends.
    auto curveEnds = [&](GkTA<GkPolyVertex*>* ends) {
        unsigned long count = 0;
        for (unsigned long k = 0; k < brepVertices.GetSize(); ++k) {
            brepVertices[k]->GetPolyEdges(around);
            unsigned long related = 0;
            for (unsigned long j = 0; j < around.GetSize(); ++j)
                if (m_sIntersector.GetOther(around[j]))
                    ++related;
            if (related != 1)
                continue;
            ++count;
            if (ends) {
                ends->Add(brepVertices[k]);
                my_mark2_poly_vertex(brepVertices[k]);
                my_mark2_poly_vertex(otherVertices[k]);
            }
        }
        return count;
    };
    curveEnds(&gaps);
    if (gaps.GetSize()) {
        int fixed = 0;
        status = m_sIntersector.FixGaps(gaps, fixed);
        if (status != 1000)
            return MY_FAIL(status);
        if (fixed) {
            m_sIntersector.GetCommonEdges(brepEdges, otherEdges);
            m_sIntersector.GetCommonVertices(brepVertices, otherVertices);
            brep->GetVertexList()->NewMark2();
            other->GetVertexList()->NewMark2();
        }
        // Two closed solids meet in closed curves. A curve that still ends
        // somewhere lets the face groups on its two sides run into one,
        // which is then kept or dropped whole: a closed result of the wrong
        // solid, which must not pass for the boolean.
        if (closedOperands && curveEnds(nullptr)) {
            gkos_ErrorMessage(1001, "GkPolyMerge", (unsigned long)__LINE__,
                              "The intersection curves of the boolean do not close");
            return 1001;
        }
    }
    for (unsigned long k = 0; k < brepEdges.GetSize(); ++k) {
        my_mark2_poly_edge(brepEdges[k]);
        my_mark2_poly_edge(otherEdges[k]);
    }

    GkTA<GkPolyFace*> faces(context);
    // One queue of faces for all the groups below.
    context.NewMark();
    // Of the four ways a face can go, only two are acted on: the brep's
    // faces that go are deleted and the other's that stay are moved over.
    // The brep's that stay and the other's that go are left where they are,
    // and are listed nowhere.
    GkTA<GkPolyFace*> deleteBrep(context);
    GkTA<GkPolyFace*> keepOther(context);
    GkTA<GkPolyFace*> group(context);
    // The stack of every flood below.
    GkTA<GkPolyFace*> floodStack(context);
    GkTA<GkPolyEdge*> ring(context);
    // Groups to extract, each closed by a null; moved once classification is
    // done, since moving deletes faces whose edges later pairs still name.
    GkTA<GkPolyFace*> extractBrep(context);
    GkTA<GkPolyFace*> extractOther(context);
    // Whether place lists the group: a flood whose group goes nowhere only
    // marks its faces.
    auto listed = [&](int side, int inside) -> int {
        if (op == 5)
            return 1;
        if (op > 5)
            return 0;
        int const kept = side ? my_keep_other_group(op, inside) : my_keep_brep_group(op, inside);
        return side ? kept : !kept;
    };
    auto place = [&](int side, int inside) {
        if (op == 5) {
            (side ? extractOther : extractBrep).Append(group);
            (side ? extractOther : extractBrep).Add(nullptr);
            return;
        }
        if (listed(side, inside))
            (side ? keepOther : deleteBrep).Append(group);
    };
    my_marked_faces marked;
    marked.model[0] = brep;
    marked.model[1] = other;
    auto pair = [&](GkPolyFace* f, GkPolyFace* g) -> long {
        long s = m_sIntersector.Relate(f, g);
        if (s != 1000)
            return MY_FAIL(s);
        f->Mark2();
        g->Mark2();
        marked.Note(f);
        marked.Note(g);
        if (op > 4)
            return 1000;
        int const same = f->GetNormal(0, 0).Dot(g->GetNormal(0, 0)) >= 0.0;
        if (!my_keep_coincident(op, same))
            deleteBrep.Add(f);
        return 1000;
    };
    for (unsigned long k = 0; k < brepEdges.GetSize(); ++k) {
        for (int side = 0; side < 2; ++side) {
            GkPolyEdge* mine = side ? otherEdges[k] : brepEdges[k];
            GkPolyEdge* theirs = side ? brepEdges[k] : otherEdges[k];
            mine->GetAllRadials(ring);
            for (unsigned long j = 0; j < ring.GetSize(); ++j) {
                GkPolyFace* f = ring[j]->GetPolyFace();
                if (!f || f->IsMarked2())
                    continue;
                GkPolyRegion* region = nullptr;
                GkPolyFace* coincident = nullptr;
                status = my_radial_sectoring(ring[j], theirs, region, coincident);
                if (status != 1000)
                    return MY_FAIL(status);
                if (!coincident) {
                    int const inside = region != nullptr;
                    my_collect_faces(f, group, 0, &floodStack, nullptr, nullptr, nullptr, listed(side, inside),
                                     &marked);
                    place(side, inside);
                } else if (!coincident->IsMarked2()) {
                    if (op == 5) {
                        f->Mark2();
                        marked.Note(f);
                        (side ? extractOther : extractBrep).Add(f);
                        (side ? extractOther : extractBrep).Add(nullptr);
                    } else {
                        status = side ? pair(coincident, f) : pair(f, coincident);
                        if (status != 1000)
                            return status;
                    }
                }
            }
        }
    }

    // Faces that no intersection edge reached: one ray per group.
    for (int side = 0; side < 2; ++side) {
        GkPolyBrep* mine = side ? other : brep;
        GkPolyBrep* target = side ? brep : other;
        std::unique_ptr<GkRayTracer> tracer;
        // The model's faces in the order of GkPolyBrep::GetPolyFaces, walked
        // in place: nearly all are reached by the floods above, and a list of
        // them would only send the test below to every face a second time.
        // Nothing here changes a list of faces: the groups are moved later.
        int failed = 0;
        long failure = 1000;
        auto reach = [&](GkPolyFace* f) -> long {
            if (f->IsMarked2())
                return 1000;
            if (op == 3 || op == 4) {
                f->Mark2();
                if (side)
                    keepOther.Add(f);
                return 1000;
            }
            int inside = 0;
            if (op != 5) {
                GkPolyEdge* first = f->GetOuterLoop() ? f->GetOuterLoop()->GetFirstPolyEdge() : nullptr;
                if (!first)
                    return MY_FAIL(1006);
                GkVector3d origin;
                status = first->EvaluatePoint(0.45678, origin);
                if (status != 1000)
                    return MY_FAIL(status);
                GkVector3d direction(1.0, 1.0, 0.1);
                GkPolyFace* hit = nullptr;
                if (!tracer && (status = my_make_tracer(target, tracer)) != 1000)
                    return status;
                status = my_fire_ray(*tracer, target, origin, direction, hit);
                if (status != 1000)
                    return MY_FAIL(status);
                direction.Unitize();
                inside = hit && hit->GetNormal(0, 0).Dot(direction) > 0.0;
            }
            my_collect_faces(f, group, 0, &floodStack, nullptr, nullptr, nullptr, listed(side, inside), &marked);
            place(side, inside);
            return 1000;
        };
        // Each marked face was counted once, for the model whose shells hold
        // it: as many as the shells hold means every face the walk below
        // would reach is marked, and it would do nothing.
        unsigned long held = 0;
        gkpoly_WalkList(mine, [&held](GkTopology* region) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(region),
                            [&held](GkTopology* shell) { held += static_cast<GkOwningTopology*>(shell)->GetSize(); });
        });
        if (marked.count[side] == held)
            continue;
        gkpoly_WalkList(mine, [&](GkTopology* region) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&](GkTopology* shell) {
                gkpoly_WalkList(static_cast<GkOwningTopology*>(shell), [&](GkTopology* face) {
                    if (failed)
                        return;
                    failure = reach(static_cast<GkPolyFace*>(face));
                    failed = failure != 1000;
                });
            });
        });
        if (failed)
            return failure;
    }

    if (op == 5) {
        for (int side = 0; side < 2; ++side) {
            GkTA<GkPolyFace*>& list = side ? extractOther : extractBrep;
            GkPolyBrep* source = side ? other : brep;
            group.ReSet();
            for (unsigned long k = 0; k < list.GetSize(); ++k) {
                if (list[k]) {
                    group.Add(list[k]);
                    continue;
                }
                GkPolyBrep* piece = my_new_group_brep(brep);
                if (!piece)
                    return MY_FAIL(1006);
                (side ? m_sExtractedOtherFaces : m_sExtractedBrepFaces).Add(piece);
                status = source->MoveFaces(group, piece);
                if (status != 1000)
                    return MY_FAIL(status);
                if (side)
                    coarsened(piece);
                group.ReSet();
            }
        }
    } else if (!m_bCookieCutter) {
        for (unsigned long k = 0; k < keepOther.GetSize(); ++k) {
            status = MakeFace(keepOther[k], op == 2 ? 1 : 0);
            if (status != 1000)
                return MY_FAIL(status);
        }
    }
    status = m_sIntersector.DeleteFaces(deleteBrep);
    if (status != 1000)
        return MY_FAIL(status);

    int resultFlooded = 0;
    my_closure resultClosure;

    if (op != 5) {
        // A fresh mark: the shared map of queued faces starts afresh too.
        // Each shell lists its own faces below. The floods reach every face
        // of every shell, each once, and nothing after them changes how the
        // edges meet: they answer the closed-solid check of the result too.
        brep->GetVertexList()->NewMark2();
        resultFlooded = 1;
        context.NewMark();
        GkTA<GkPolyRegion*> regions(context);
        GkTA<GkPolyShell*> shells(context);
        brep->GetPolyRegions(regions);
        for (unsigned long i = 0; i < regions.GetSize(); ++i) {
            regions[i]->GetPolyShells(shells);
            for (unsigned long s = 0; s < shells.GetSize(); ++s) {
                // The shell's first face is flooded before its list is made:
                // a shell holds exactly the faces that name it, so a group
                // holding as many of them as the shell counts holds all of
                // it, and the list would only have been read for its first
                // face and its size (a model's every face, listed for that).
                int first = 1;
                unsigned long start = 0;
                GkTopology* const head = shells[s]->GetList();
                if (head && shells[s]->GetSize() && !head->IsMarked2()) {
                    unsigned long owned = 0;
                    my_collect_faces(static_cast<GkPolyFace*>(head), group, 0, &floodStack, &resultClosure, shells[s],
                                     &owned, 0);
                    if (owned == shells[s]->GetSize())
                        continue;
                    first = 0;
                    start = 1;
                }
                shells[s]->GetPolyFaces(faces);
                for (unsigned long k = start; k < faces.GetSize(); ++k) {
                    if (faces[k]->IsMarked2())
                        continue;
                    unsigned long owned = 0;
                    // The first group of a shell stays in it: only its count is read.
                    my_collect_faces(faces[k], group, 0, &floodStack, &resultClosure, shells[s], &owned, !first);
                    if (first) {
                        first = 0;
                        // A shell holds exactly the faces that name it: a
                        // group holding as many of them as the shell's list
                        // holds all of it, and every later face of the list
                        // is marked already.
                        if (owned == faces.GetSize())
                            break;
                        continue;
                    }
                    GkPolyRegion* region = regions[i];
                    if (s == 0) {
                        region = new (brep) GkPolyRegion(brep);
                        if (!region)
                            return MY_FAIL(1006);
                    }
                    GkPolyShell* piece = new (brep) GkPolyShell(region);
                    if (!piece)
                        return MY_FAIL(1006);
                    for (unsigned long g = 0; g < group.GetSize(); ++g) {
                        shells[s]->Remove(group[g]);
                        piece->PostInsert(group[g]);
                    }
                }
            }
        }
    }

    // Whether the result fails the closed-solid check below, told before the
    // settling: the check reads how the edges meet and whether a shell holds
    // a face, and the settling changes only tolerances.
    int resultOpen = 0;
    if (closedOperands) {
        int const closed =
            resultFlooded ? resultClosure.any && resultClosure.closed : my_closed_manifold(brep);
        resultOpen = my_has_faces(brep) && !closed;
    }
    // The coplanar pass below lists the result's edges on the walk that
    // settles its faces: nothing between changes the model. A result refused
    // by the check keeps its edges' long values, as the pass never runs.
    GkTA<GkPolyEdge*> passEdges(context);
    int const passListed =
        op != 5 && m_bRemoveCoPlanarEdges && !resultOpen && brep == m_sIntersector.GetPolyBrep();
    if (op != 5) {
        my_settle_curve_faces(brep, m_sIntersector.GetTolerance(), passListed ? &passEdges : nullptr);
    }

    if (resultOpen) {
        gkos_ErrorMessage(1001, "GkPolyMerge", (unsigned long)__LINE__, "The boolean result is not a closed solid");
        return 1001;
    }

    if (m_bRemoveCoPlanarEdges) {
        status = passListed ? my_CoplanarPass(brep, 0, &passEdges) : RemoveCoPlanarEdges();
        if (status != 1000)
            return MY_FAIL(status);
    }
    GkTA<GkCPolyFace*> composites(context);
    brep->GetCPolyFaces(composites);
    for (unsigned long k = 0; k < composites.GetSize(); ++k) {
        if (brep->GetCPolyFaceList())
            brep->GetCPolyFaceList()->Remove(composites[k]);
        my_delete_element(composites[k], brep);
    }
    // The other operand goes with a boolean that succeeds, and only then: a
    // failure, refused or thrown, leaves it to the caller as it leaves the
    // brep, whichever step failed. The steps since the closure check work
    // on the brep alone.
    // Only faces of the other that stayed bring its tolerance: a result of
    // the brep's faces alone keeps the brep's.
    if (op != 5 && !m_bCookieCutter && keepOther.GetSize())
        coarsened(brep);
    guard.ReleaseOther();
    if (op != 4)
        delete other;
    result = brep;
    return 1000;
}

// ---- coplanar cleanup -------------------------------------------------------------

long GkPolyMerge::my_CoplanarPass(GkPolyBrep* brep, int cleanup, GkTA<GkPolyEdge*>* prebuilt)
{
    if (!brep)
        return MY_FAIL(1006);
    const GkContext& context = m_sIntersector.GetContext();
    GkTA<GkPolyEdge*> own(context);
    GkTA<GkPolyEdge*>& edges = prebuilt ? *prebuilt : own;
    // The edges as GkPolyBrep::GetPolyEdges lists them, each given its
    // position in the list as it is reached: one walk through the model's
    // edges, where a second pass over the list would go to every edge again.
    if (!prebuilt) {
        my_start_pass_list(brep, edges);
        gkpoly_ForEachEdge(brep, [&edges](GkPolyEdge* e) { my_add_pass_edge(e, edges); });
    }
    // The list stays as it was made through the pass: an entry is cleared
    // by a flag of its own, so the list itself is the record of which edge
    // stood where, with no copy of it (each index below is within the size).
    GkPolyEdge* const* const edgeAt = edges.GetDataArray();
    std::vector<unsigned char> cleared(edges.GetSize());
    // An edge's entry is found from the edge through a table keyed by its
    // address (the edge itself may be deleted by then, so it is never read);
    // a cleared entry is never touched again, so no deleted edge is used.
    // The table is open, probed linearly, at most half full, and made only
    // when first needed: a live edge is found through the position it was
    // given above, proved by the list as it was made (each edge stands in it
    // once), and the edges a merge deletes are the pair it was asked about,
    // whose entries are cleared before the merge.
    GkPolyEdge* const* const listed = edgeAt;
    unsigned long const listedCount = edges.GetSize();
    struct Slot {
        const GkPolyEdge* key;
        unsigned long index;
    };
    std::vector<Slot> table;
    unsigned long maskBits = 0;
    auto home = [&maskBits](const GkPolyEdge* e) {
        uint64_t h = (uint64_t)(uintptr_t)e;
        h ^= h >> 29;
        h *= 0x9E3779B97F4A7C15ull;
        return (unsigned long)(h >> 17) & maskBits;
    };
    auto clear = [&](GkPolyEdge* e) {
        if (!e)
            return;
        if (table.empty()) {
            unsigned long capacity = 16;
            while (capacity < 2 * listedCount + 2)
                capacity *= 2;
            table.assign(capacity, Slot{nullptr, 0});
            maskBits = capacity - 1;
            for (unsigned long k = 0; k < listedCount; ++k) {
                unsigned long at = home(listed[k]);
                while (table[at].key && table[at].key != listed[k])
                    at = (at + 1) & maskBits;
                // A repeated edge keeps its last position, as a map entry set again.
                table[at].key = listed[k];
                table[at].index = k;
            }
        }
        unsigned long at = home(e);
        while (table[at].key && table[at].key != e)
            at = (at + 1) & maskBits;
        if (!table[at].key)
            return;
        unsigned long const j = table[at].index;
        if (j < listedCount)
            cleared[j] = 1;
    };
    // For an edge that still exists: its long value, when the list made
    // holds the edge there, is the position the table would give.
    auto clearLive = [&](GkPolyEdge* e) {
        if (!e)
            return;
        long const at = e->GetLongValue();
        if (at >= 0 && (unsigned long)at < listedCount && listed[(unsigned long)at] == e) {
            cleared[(unsigned long)at] = 1;
            return;
        }
        clear(e);
    };
    GkTA<GkPolyEdge*> removed(context);
    for (unsigned long k = 0; k < listedCount; ++k) {
        if (cleared[k])
            continue;
        GkPolyEdge* e = edgeAt[k];
        if (cleanup && m_bRemoveOnlyInvisibleEdges && e->GetVisible())
            continue;
        int squeezedAny = 0;
        GkPolyEdge* candidates[2] = {e, e->GetRadial()};
        for (GkPolyEdge* c : candidates) {
            if (!c || squeezedAny)
                continue;
            // A face of two edges is rare: a ring that does not come back to
            // the edge in two steps is passed by on its links alone, before
            // the kinds of the elements on it are asked.
            GkTopology* const step = c->GetNext();
            if (!step || step->GetNext() != c)
                continue;
            GkPolyEdge* n = c->GetCCWPolyEdge();
            if (!n || n->GetCCWPolyEdge() != c)
                continue;
            int squeezed = 0;
            GkPolyEdge *e1 = nullptr, *e2 = nullptr, *r1 = nullptr, *r2 = nullptr;
            GkPolyEdge* own[2] = {c, n};
            long status = brep->SqueezeFaceIfDegenerate(c->GetPolyFace(), brep->GetTolerance(), squeezed, e1,
                                                        e2, r1, r2);
            if (status != 1000) {
                // The squeeze may have deleted the face and its edges.
                MY_FAIL(status);
                clear(own[0]);
                clear(own[1]);
                squeezedAny = 1;
                continue;
            }
            if (squeezed) {
                clear(own[0]);
                clear(own[1]);
                squeezedAny = 1;
            }
        }
        if (squeezedAny)
            continue;
        cleared[k] = 1;
        GkPolyEdge* r = e->GetRadial();
        clearLive(r);
        if (!cleanup && !e->GetPolyFace())
            return MY_FAIL(1001);
        // Merging two faces deletes edges: those come out of the list (the
        // edge and its radial are out already).
        removed.ReSet();
        brep->RemoveEdgeBetweenCoplanarFaces(e, removed);
        for (unsigned long j = 0; j < removed.GetSize(); ++j)
            if (removed[j] != e && removed[j] != r)
                clear(removed[j]);
    }
    return 1000;
}

long GkPolyMerge::CleanupCoPlanarFaces()
{
    long status = my_CoplanarPass(m_sIntersector.GetPolyBrep(), 1);
    if (status == 1000)
        status = my_CoplanarPass(m_sIntersector.GetOtherPolyBrep(), 1);
    return status;
}

long GkPolyMerge::RemoveCoPlanarEdges()
{
    return my_CoplanarPass(m_sIntersector.GetPolyBrep(), 0);
}

// ---- vertex snapping --------------------------------------------------------------

namespace {

// Every edge on exactly two faces that run against each other: the check of
// a closed manifold solid that the snapping ends with.
int my_closed_manifold(GkPolyBrep* brep)
{
    // Walked in place: the check runs on both operands and the result, and
    // a list of every edge would only be read once.
    int any = 0, closed = 1;
    gkpoly_ForEachEdge(brep, [&](GkPolyEdge* e) {
        any = 1;
        if (!closed)
            return;
        if (!my_edge_closed(e))
            closed = 0;
    });
    return any && closed;
}

// Whether a shell of the B-rep holds a face, as a list of its faces would.
int my_has_faces(GkPolyBrep* brep)
{
    int any = 0;
    gkpoly_WalkList(brep, [&any](GkTopology* region) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&any](GkTopology* shell) {
            const GkOwningTopology* faces = static_cast<GkOwningTopology*>(shell);
            if (faces->GetList() && faces->GetSize())
                any = 1;
        });
    });
    return any;
}

// The nearest answer of a point solve: the distance, the nearest point on
// the element and the element itself.
struct my_nearest_answer {
    int found = 0;
    double distance = 0.0;
    GkVector3d point;
    GkObject* element = nullptr;
};

// A nearest-element solve of the point against element trees, one solver
// and one answer array for all of them, so that the nearest answer of all
// comes first. kinds: 0 vertices, 1 edges, 2 faces.
long my_nearest_element(const GkVector3d& q, double tolerance, GkTree* const* trees, const int* kinds, int count,
                        my_nearest_answer& answer)
{
    answer = my_nearest_answer();
    GkSolution buffer[4];
    GkSolutionArray answers(4, buffer);
    GkPolySolver solver(3, 0, tolerance, 1e20, nullptr, answers);
    GkPLSPointVertex onVertex(solver, 0);
    GkPLSPointEdge onEdge(solver, 0);
    GkPLSPointFace onFace(solver, 0);
    GkPLSPoint* locals[3] = {&onVertex, &onEdge, &onFace};
    GkTreeNode node;
    GkObjectList entry;
    GkTree single(q, 0.0, &node, &entry);
    for (int k = 0; k < count; ++k) {
        GkPLSPoint* local = locals[kinds[k]];
        local->SetPoint(q);
        int status = solver.SolveTrees(single, *trees[k], *local);
        if (status != 1000)
            return status;
    }
    if (!answers.GetSize())
        return 1000;
    GkSolution const s = answers.GetAt(0);
    answer.found = 1;
    answer.distance = s.m_sStart.m_dValue;
    answer.point = GkVector3d(s.m_sStart.m_dParameters[3], s.m_sStart.m_dParameters[4], s.m_sStart.m_dParameters[5]);
    answer.element = s.m_lNumObjects ? s.m_pObjects[0] : nullptr;
    return 1000;
}

} // namespace

long GkPolyMerge::DoVertexSnappingBeforeBoolean(double t)
{
    GkPolyBrep* brep = m_sIntersector.GetPolyBrep();
    GkPolyBrep* other = m_sIntersector.GetOtherPolyBrep();
    if (!brep || !other)
        return MY_FAIL(1006);
    const GkContext& context = m_sIntersector.GetContext();
    GkExtent3d box;
    long status = brep->CalculateBoundingBox(box);
    if (status != 1000)
        return MY_FAIL(status);
    GkTA<GkPolyVertex*> list(context);
    other->GetPolyVertices(list);

    // Moves v onto P and collapses the edges from v whose far end lands
    // within t; the starting edges are gathered afresh after each collapse,
    // so no deleted edge is touched.
    auto moveAndCollapse = [&](GkPolyVertex* v, const GkVector3d& P) -> long {
        v->SetPoint(P);
        long s = v->UpdateMovedVertex(0, 0);
        if (s != 1000)
            return MY_FAIL(s);
        GkTA<GkPolyEdge*> starting(context);
        GkTA<GkPolyEdge*> seen(context);
        for (;;) {
            v->GetStartingPolyEdges(starting);
            GkPolyEdge* e = nullptr;
            for (unsigned long k = 0; k < starting.GetSize() && !e; ++k) {
                GkPolyEdge* c = starting[k];
                int done = 0;
                for (unsigned long j = 0; j < seen.GetSize() && !done; ++j)
                    done = seen[j] == c;
                if (done)
                    continue;
                seen.Add(c);
                GkPolyVertex* w = c->GetEndVertex();
                if (w && w != v && (w->GetPoint() - P).Length() < t && other->CanSqueezeEdge(c, P))
                    e = c;
            }
            if (!e)
                return 1000;
            GkPolyEdge* r = e->GetRadial();
            if (!r)
                return MY_FAIL(1006);
            GkPolyVertex* w = e->GetEndVertex();
            GkPolyFace* f1 = e->GetPolyFace();
            GkPolyFace* f2 = r->GetPolyFace();
            s = other->SqueezeEdge(e, v, 1);
            if (s != 1000)
                return MY_FAIL(s);
            for (GkPolyFace* f : {f1, f2}) {
                int squeezed = 0;
                GkPolyEdge *e1 = nullptr, *e2 = nullptr, *r1 = nullptr, *r2 = nullptr;
                if (f && f->GetOwner()) {
                    s = other->SqueezeFaceIfDegenerate(f, v->GetTolerance(), squeezed, e1, e2, r1, r2);
                    if (s != 1000)
                        return MY_FAIL(s);
                }
            }
            for (unsigned long k = 0; k < list.GetSize(); ++k)
                if (list[k] == w)
                    list[k] = nullptr;
        }
    };

    for (int pass = 0; pass < 3; ++pass) {
        GkTree* tree = new (context) GkTree(box, 64, 16);
        if (!tree)
            return MY_FAIL(1006);
        if (pass == 0) {
            GkTA<GkPolyVertex*> vertices(context);
            brep->GetPolyVertices(vertices);
            for (unsigned long k = 0; k < vertices.GetSize() && status == 1000; ++k) {
                GkExtent3d b(vertices[k]->GetPoint());
                b.ExpandAbsolute(vertices[k]->GetTolerance());
                status = tree->AddToSpatialTree(b, vertices[k], 0);
            }
        } else if (pass == 1) {
            GkTA<GkPolyEdge*> edges(context);
            brep->GetPolyEdges(edges);
            for (unsigned long k = 0; k < edges.GetSize() && status == 1000; ++k) {
                GkExtent3d b;
                status = edges[k]->CalculateBoundingBox(b);
                b.ExpandAbsolute(edges[k]->GetTolerance());
                if (status == 1000)
                    status = tree->AddToSpatialTree(b, edges[k], 1);
            }
        } else {
            GkTA<GkPolyFace*> faces(context);
            brep->GetPolyFaces(faces);
            for (unsigned long k = 0; k < faces.GetSize() && status == 1000; ++k) {
                GkExtent3d b;
                status = faces[k]->CalculateBoundingBox(b);
                if (status == 1000)
                    status = tree->AddToSpatialTree(b, faces[k], 2);
            }
            other->GetPolyVertices(list);
        }
        if (status != 1000) {
            delete tree;
            return MY_FAIL(status);
        }
        double const solveTolerance = pass == 0 ? t : m_sIntersector.GetTolerance();
        for (unsigned long k = 0; k < list.GetSize(); ++k) {
            GkPolyVertex* v = list[k];
            if (!v)
                continue;
            my_nearest_answer answer;
            status = my_nearest_element(v->GetPoint(), solveTolerance, &tree, &pass, 1, answer);
            if (status != 1000) {
                delete tree;
                return MY_FAIL(status);
            }
            int const found = answer.found;
            double const d = answer.distance;
            GkVector3d const P = answer.point;
            if (!found || d < 1e-12 || d > t)
                continue;
            status = moveAndCollapse(v, P);
            if (status != 1000) {
                delete tree;
                return MY_FAIL(status);
            }
        }
        delete tree;
    }
    if (!my_closed_manifold(other))
        return MY_FAIL(1001);
    return 1000;
}

// ---- lamina-loop snapping ---------------------------------------------------------

namespace {

const long kEdgeType = 18007;
const long kVertexType = 18008;

long my_report_text(long code, int line, const char* text)
{
    gkos_ErrorMessage(code, "GkPolyMerge", (unsigned long)line, text);
    return code;
}
#define MY_TEXT(code, text) my_report_text((code), __LINE__, (text))

long my_index_of(const GkTA<GkPolyEdge*>& list, const GkPolyEdge* e)
{
    for (unsigned long k = 0; k < list.GetSize(); ++k)
        if (list.GetAt(k) == e)
            return (long)k;
    return -1;
}

void my_null_in(GkTA<GkPolyEdge*>& list, const GkTA<GkPolyEdge*>& gone)
{
    for (unsigned long k = 0; k < gone.GetSize(); ++k)
        for (unsigned long j = 0; j < list.GetSize(); ++j)
            if (list[j] == gone.GetAt(k))
                list[j] = nullptr;
}

void my_remove_at(GkTA<GkPolyEdge*>& list, unsigned long index)
{
    for (unsigned long k = index; k + 1 < list.GetSize(); ++k)
        list[k] = list[k + 1];
    list.SetSize(list.GetSize() - 1);
}

GkPolyBrep* my_brep_of(const GkTA<GkPolyEdge*>& loop)
{
    for (unsigned long k = 0; k < loop.GetSize(); ++k)
        if (loop.GetAt(k))
            return loop.GetAt(k)->GetPolyBrep();
    return nullptr;
}

long my_calculate_bounding_box(GkTA<GkPolyVertex*>& vertices, GkExtent3d& box)
{
    box.Init();
    for (unsigned long k = 0; k < vertices.GetSize(); ++k) {
        GkExtent3d b(vertices[k]->GetPoint());
        b.ExpandAbsolute(vertices[k]->GetTolerance());
        if (k == 0)
            box = b;
        else
            box.Union(b, box);
    }
    return 1000;
}

// The edges of a loop still in their B-rep: an entry removed by a sew or a
// collapse is taken out (and handed to removed), never followed.
// Enters every edge of the B-rep into an empty map, so that a pointer can be
// checked without being followed.
void my_live_edges(GkPolyBrep* brep, GkMapPtrToPtr& live)
{
    GkTA<GkPolyEdge*> all(*brep->GetContext());
    brep->GetPolyEdges(all);
    live.InitHashTable(my_table_size(all.GetSize()), 1);
    for (unsigned long k = 0; k < all.GetSize(); ++k)
        live.SetAt(all[k], all[k]);
}

void my_keep_live(GkPolyBrep* brep, GkTA<GkPolyEdge*>& loop, GkTA<GkPolyEdge*>& removed)
{
    GkMapPtrToPtr live(100, brep->GetContext());
    my_live_edges(brep, live);
    for (unsigned long k = loop.GetSize(); k-- > 0;) {
        void* seen = nullptr;
        if (loop[k] && live.Lookup(loop[k], seen))
            continue;
        if (loop[k])
            removed.Add(loop[k]);
        my_remove_at(loop, k);
    }
}

long my_resolve_gluing_issues(const GkContext& context, GkPolyBrep* brep, double, GkTA<GkPolyEdge*>& loop,
                              GkTA<GkPolyEdge*>& removed)
{
    if (!brep)
        return MY_FAIL(1006);
    GkExtent3d box;
    for (unsigned long k = 0; k < loop.GetSize(); ++k)
        if (loop[k]) {
            if (box.GetMin().x > box.GetMax().x)
                box = GkExtent3d(loop[k]->GetStartPoint());
            else
                box.AddPoint3d(loop[k]->GetStartPoint());
        }
    double const threshold = loop.GetSize() ? 0.001 * box.GetSize().GetMaxDimension() : 0.0;
    long status = 1000;
    while (loop.GetSize() > 2) {
        long pick = -1;
        double shortest = threshold;
        for (unsigned long k = 0; k < loop.GetSize(); ++k) {
            if (!loop[k])
                continue;
            double const length = loop[k]->Length();
            if (length < shortest) {
                shortest = length;
                pick = (long)k;
            }
        }
        if (pick < 0)
            break;
        GkPolyEdge* e = loop[(unsigned long)pick];
        GkPolyFace* f = e->GetPolyFace();
        removed.Add(e);
        my_remove_at(loop, (unsigned long)pick);
        int const triangle = f && f->IsTriangle();
        GkTA<GkPolyEdge*> own(context);
        if (f)
            f->GetPolyEdges(own);
        if (triangle) {
            GkPolyEdge* n = e->GetCCWPolyEdge();
            GkPolyEdge* p = e->GetCWPolyEdge();
            long const ni = my_index_of(loop, n);
            long const pi = ni < 0 ? my_index_of(loop, p) : -1;
            if (ni >= 0) {
                if (p->IsLamina()) {
                    my_remove_at(loop, (unsigned long)ni);
                    status = brep->SqueezeEdge(n, n->GetEndVertex(), 1);
                    if (status != 1000)
                        return MY_FAIL(status);
                } else
                    loop[(unsigned long)ni] = p->GetRadial();
            } else if (pi >= 0) {
                if (n->IsLamina()) {
                    my_remove_at(loop, (unsigned long)pi);
                    status = brep->SqueezeEdge(p, p->GetEndVertex(), 1);
                    if (status != 1000)
                        return MY_FAIL(status);
                } else
                    loop[(unsigned long)pi] = n->GetRadial();
            }
            removed.Add(p);
            removed.Add(n);
        }
        status = brep->SqueezeEdge(e, e->GetStartVertex(), 1);
        if (status != 1000)
            return MY_FAIL(status);
        if (f && (triangle || f->IsDegenerate(1))) {
            // The face's own edges die with it: none may stay in the loop.
            for (unsigned long k = 0; k < own.GetSize(); ++k) {
                long const at = my_index_of(loop, own[k]);
                if (at >= 0)
                    my_remove_at(loop, (unsigned long)at);
            }
            status = brep->DeletePolyFace(f);
            if (status != 1000)
                return MY_FAIL(status);
        }
    }
    unsigned long joined = 0, left = 0;
    status = brep->Sew(brep->GetTolerance(), 1, 0, 1, joined, left, 0, 0, nullptr);
    my_keep_live(brep, loop, removed);
    if (status != 1000)
        return MY_FAIL(status);
    return 1000;
}

long my_split_edge_with_points(GkPolyEdge* edge, GkTA<GkVector3d>& points, GkTA<GkPolyEdge*>& newEdges)
{
    GkTA<GkPolyEdge*> chain(*edge->GetContext());
    chain.Add(edge);
    for (unsigned long k = 0; k < points.GetSize(); ++k) {
        GkVector3d const q = points[k];
        for (unsigned long c = 0; c < chain.GetSize(); ++c) {
            double s = 0.0, distance = 0.0;
            long status = chain[c]->DropPoint(q, s, distance);
            if (status != 1000)
                return MY_FAIL(status);
            if (!(s > 1e-12 && s < 0.999999999999))
                continue;
            GkPolyFace* face = chain[c]->GetPolyFace();
            if (!face)
                return MY_FAIL(1006);
            GkPolyEdge* made = nullptr;
            GkPolyVertex* vertex = nullptr;
            status = face->MakeVertexSplitPolyEdge(chain[c], q, made, vertex);
            if (status != 1000)
                return MY_FAIL(status);
            chain.Add(made);
            newEdges.Add(made);
            break;
        }
    }
    return 1000;
}

// A tree over the box of the start vertices of loop edges (kind 0) or of
// the edges themselves (kind 1); the caller deletes it.
long my_loop_tree(const GkContext& context, const GkTA<GkPolyEdge*>& loop, const GkExtent3d& box, int kind,
                  GkTree*& tree)
{
    tree = new (context) GkTree(box, 64, 16);
    if (!tree)
        return MY_FAIL(1006);
    for (unsigned long k = 0; k < loop.GetSize(); ++k) {
        GkPolyEdge* e = loop.GetAt(k);
        if (!e)
            continue;
        GkExtent3d b;
        long status = 1000;
        if (kind == 0) {
            b = GkExtent3d(e->GetStartVertex()->GetPoint());
            b.ExpandAbsolute(e->GetStartVertex()->GetTolerance());
            status = tree->AddToSpatialTree(b, e->GetStartVertex(), 0);
        } else {
            status = e->CalculateBoundingBox(b);
            b.ExpandAbsolute(e->GetTolerance());
            if (status == 1000)
                status = tree->AddToSpatialTree(b, e, 1);
        }
        if (status != 1000)
            return MY_FAIL(status);
    }
    if (tree->GetTopNode())
        tree->GetTopNode()->m_eGeomType = kind;
    return 1000;
}

struct my_tree_pair {
    GkTree* trees[2] = {nullptr, nullptr};
    ~my_tree_pair()
    {
        delete trees[0];
        delete trees[1];
    }
};

long my_snap_lamina_loops(const GkContext& context, GkTA<GkPolyEdge*>& target, GkTA<GkPolyEdge*>& moving,
                          double t, GkTA<GkPolyEdge*>& removed)
{
    GkPolyBrep* movingBrep = my_brep_of(moving);
    if (!movingBrep || !my_brep_of(target))
        return MY_FAIL(1006);
    GkTA<GkPolyFace*> scratch(context);
    for (unsigned long k = 0; k < moving.GetSize(); ++k) {
        GkPolyFace* f = moving[k] ? moving[k]->GetPolyFace() : nullptr;
        if (!f || f->IsTriangle())
            continue;
        scratch.ReSet();
        if (f->TriangulatePlanar(scratch) != 1000) {
            scratch.ReSet();
            long status = f->TriangulateSimple(scratch);
            if (status != 1000)
                return MY_FAIL(status);
        }
    }

    // Target vertices with their snap radii.
    GkTA<GkPolyEdge*> edges(context);
    for (unsigned long k = 0; k < target.GetSize(); ++k)
        if (target[k])
            edges.Add(target[k]);
    unsigned long const n = edges.GetSize();
    GkTA<GkPolyVertex*> vertices(context);
    GkTA<double> radii(context);
    for (unsigned long j = 0; j < n; ++j) {
        double const here = edges[j]->Length();
        double const before = edges[(j + n - 1) % n]->Length();
        vertices.Add(edges[j]->GetStartVertex());
        radii.Add(0.2 * (here < before ? here : before));
    }
    GkExtent3d box;
    my_calculate_bounding_box(vertices, box);
    my_tree_pair trees;
    long status = my_loop_tree(context, edges, box, 0, trees.trees[0]);
    if (status != 1000)
        return MY_FAIL(status);

    GkTA<GkPolyVertex*> movers(context);
    for (unsigned long k = 0; k < moving.GetSize(); ++k)
        if (moving[k])
            movers.Add(moving[k]->GetStartVertex());
    if (GkPolyEdge* last = moving.GetSize() ? moving[moving.GetSize() - 1] : nullptr)
        if (movers.GetSize() && last->GetEndVertex() != movers[0])
            movers.Add(last->GetEndVertex());

    int const kinds[2] = {0, 1};
    unsigned long moved = 0;
    GkTA<int> matched(context);
    for (unsigned long k = 0; k < movers.GetSize(); ++k) {
        matched.Add(0);
        my_nearest_answer answer;
        status = my_nearest_element(movers[k]->GetPoint(), 1e-8, trees.trees, kinds, 1, answer);
        if (status != 1000)
            return MY_FAIL(status);
        if (!answer.found)
            continue;
        unsigned long a = 0;
        while (a < n && static_cast<GkObject*>(vertices[a]) != answer.element)
            ++a;
        if (a == n)
            return MY_FAIL(1001);
        if (radii[a] >= answer.distance) {
            movers[k]->SetPoint(vertices[a]->GetPoint());
            matched[k] = 1;
            ++moved;
        }
    }

    status = my_loop_tree(context, edges, box, 1, trees.trees[1]);
    if (status != 1000)
        return MY_FAIL(status);
    GkTA<GkPolyEdge*> hitEdges(context);
    GkTA<GkVector3d> hitPoints(context);
    for (unsigned long k = 0; k < movers.GetSize(); ++k) {
        if (matched[k])
            continue;
        my_nearest_answer answer;
        status = my_nearest_element(movers[k]->GetPoint(), 1e-8, trees.trees, kinds, 2, answer);
        if (status != 1000)
            return MY_FAIL(status);
        if (!answer.found) {
            MY_FAIL(1001);
            continue;
        }
        if (answer.distance > t)
            continue;
        movers[k]->SetPoint(answer.point);
        ++moved;
        if (answer.element && answer.element->GetType() == kEdgeType) {
            hitEdges.Add(static_cast<GkPolyEdge*>(answer.element));
            hitPoints.Add(answer.point);
        }
    }
    if (!moved)
        return MY_FAIL(1001);

    // Clean the moving loop of what the moves made degenerate.
    GkTA<GkPolyEdge*> own(context);
    for (int pass = 0; pass < 2; ++pass) {
        for (unsigned long i = moving.GetSize(); i-- > 0;) {
            if (i >= moving.GetSize())
                continue;
            GkPolyEdge* e = moving[i];
            if (!e) {
                my_remove_at(moving, i);
                continue;
            }
            GkPolyFace* f = e->GetPolyFace();
            if (!(e->Length() < 1e-12 || (f && f->IsDegenerate(0))))
                continue;
            unsigned long const m = moving.GetSize();
            int const triangle = f && f->IsTriangle();
            if (triangle) {
                unsigned long const pi = (i + m - 1) % m, ni = (i + 1) % m;
                GkPolyEdge* prev = moving[pi];
                GkPolyEdge* next = moving[ni];
                GkPolyEdge* replacement = nullptr;
                int taken = 0;
                if (prev && prev->GetPolyFace() == f) {
                    replacement = e->GetCCWPolyEdge() ? e->GetCCWPolyEdge()->GetRadial() : nullptr;
                    moving[pi] = replacement;
                    removed.Add(prev);
                    taken = 1;
                } else if (next && next != prev && next->GetPolyFace() == f) {
                    replacement = e->GetCWPolyEdge() ? e->GetCWPolyEdge()->GetRadial() : nullptr;
                    moving[ni] = replacement;
                    removed.Add(next);
                    taken = 1;
                }
                // A missing partner (the triangle's edge is open) is no
                // manifold replacement either.
                if (taken && (!replacement || !replacement->IsManifold()))
                    return MY_FAIL(1001);
                f->GetPolyEdges(own);
            }
            removed.Add(e);
            my_remove_at(moving, i);
            status = movingBrep->SqueezeEdge(e, e->GetStartVertex(), 0);
            if (status != 1000)
                return MY_FAIL(status);
            if (triangle) {
                // The triangle's edges go with it: none may stay in the loop.
                for (unsigned long k = 0; k < own.GetSize(); ++k)
                    for (unsigned long j = 0; j < moving.GetSize(); ++j)
                        if (moving[j] == own[k]) {
                            removed.Add(own[k]);
                            moving[j] = nullptr;
                        }
                status = movingBrep->DeletePolyFace(f);
                if (status != 1000)
                    return MY_FAIL(status);
            }
        }
        unsigned long degenerate = 0;
        for (unsigned long k = 0; k < moving.GetSize(); ++k) {
            GkPolyEdge* e = moving[k];
            if (!e)
                continue;
            GkPolyFace* f = e->GetPolyFace();
            if (!f || !f->IsTriangle()) {
                MY_FAIL(1001);
                continue;
            }
            status = e->GetStartVertex()->UpdateMovedVertex(0, 1);
            if (status != 1000)
                return MY_FAIL(status);
            if (e->GetPolyFace() && e->GetPolyFace()->IsDegenerate(0))
                ++degenerate;
        }
        if (!degenerate)
            break;
    }

    // Split each target edge that was hit at all its landing points at once.
    // With both loops in one B-rep the clean-up may have removed a hit edge:
    // only edges still in the B-rep are split.
    GkMapPtrToPtr live(100, &context);
    GkPolyBrep* targetBrep = my_brep_of(target);
    if (targetBrep == movingBrep)
        my_live_edges(targetBrep, live);
    GkTA<GkVector3d> points(context);
    GkTA<GkPolyEdge*> made(context);
    for (unsigned long k = 0; k < hitEdges.GetSize(); ++k) {
        GkPolyEdge* e = hitEdges[k];
        void* seen = nullptr;
        if (!e || (targetBrep == movingBrep && !live.Lookup(e, seen)))
            continue;
        points.ReSet();
        for (unsigned long j = k; j < hitEdges.GetSize(); ++j)
            if (hitEdges[j] == e) {
                points.Add(hitPoints[j]);
                hitEdges[j] = nullptr;
            }
        status = my_split_edge_with_points(e, points, made);
        if (status != 1000)
            return MY_FAIL(status);
    }
    target.Append(made);
    return 1000;
}

} // namespace

long GkPolyMerge::SnapLaminaLoopsTogether(const GkContext& context, GkTA<GkPolyEdge*>& first,
                                          GkTA<GkPolyEdge*>& second, double t, GkTA<GkPolyEdge*>& firstRemoved,
                                          GkTA<GkPolyEdge*>& secondRemoved)
{
    GkPolyBrep* firstBrep = my_brep_of(first);
    GkPolyBrep* secondBrep = my_brep_of(second);
    if (!firstBrep || !secondBrep)
        return MY_FAIL(1001);
    long status = my_resolve_gluing_issues(context, secondBrep, t, second, secondRemoved);
    if (status != 1000)
        return MY_FAIL(status);
    if (!first.GetSize() || !second.GetSize())
        return MY_FAIL(1001);
    status = my_snap_lamina_loops(context, first, second, t, secondRemoved);
    if (status != 1000)
        return MY_FAIL(status);
    if (!first.GetSize() || !second.GetSize())
        return 1000;
    GkTA<GkPolyEdge*> fresh(context);
    GkPolyBrep::FindLaminaLoop(first, nullptr, fresh);
    if (fresh.GetSize() != first.GetSize())
        return MY_FAIL(1001);
    first.ReSet();
    first.Append(fresh);
    status = my_resolve_gluing_issues(context, firstBrep, t, first, firstRemoved);
    if (status != 1000)
        return MY_FAIL(status);
    status = my_snap_lamina_loops(context, second, first, t, firstRemoved);
    if (status != 1000)
        return MY_FAIL(status);
    return 1000;
}

// ---- sewing two B-reps along their boundaries ---------------------------------------

namespace {

void my_loop_vertices(const GkTA<GkPolyEdge*>& loop, GkTA<GkPolyVertex*>& vertices)
{
    vertices.ReSet();
    for (unsigned long k = 0; k < loop.GetSize(); ++k)
        if (loop.GetAt(k))
            vertices.Add(loop.GetAt(k)->GetStartVertex());
}

// Whether a start vertex of one loop lies nearer than t to the other loop
// (its vertices or edges); 1 or 0, or the code of a failing step.
int my_can_sew_lamina_loops(const GkContext& context, GkTA<GkPolyEdge*>& first, GkTA<GkPolyEdge*>& second,
                            double t)
{
    GkTA<GkPolyVertex*> a(context);
    GkTA<GkPolyVertex*> b(context);
    my_loop_vertices(first, a);
    my_loop_vertices(second, b);
    if (!a.GetSize() || !b.GetSize())
        return 0;
    GkExtent3d boxes[2];
    my_calculate_bounding_box(a, boxes[0]);
    my_calculate_bounding_box(b, boxes[1]);
    if (boxes[0].MinimumDistance(boxes[1]) > t)
        return 0;
    int const kinds[2] = {0, 1};
    for (int side = 0; side < 2; ++side) {
        GkTA<GkPolyEdge*>& fixed = side ? second : first;
        GkTA<GkPolyVertex*>& probes = side ? a : b;
        my_tree_pair trees;
        long status = my_loop_tree(context, fixed, boxes[side], 0, trees.trees[0]);
        if (status == 1000)
            status = my_loop_tree(context, fixed, boxes[side], 1, trees.trees[1]);
        if (status != 1000)
            return (int)MY_FAIL(status);
        for (unsigned long k = 0; k < probes.GetSize(); ++k) {
            my_nearest_answer answer;
            status = my_nearest_element(probes[k]->GetPoint(), 1e-8, trees.trees, kinds, 2, answer);
            if (status != 1000)
                return (int)MY_FAIL(status);
            if (answer.found && answer.distance < t)
                return 1;
        }
    }
    return 0;
}

// 1 when the loop bounds a hole (it does not run counter-clockwise about
// the mean normal of its faces), 0 otherwise, or the code of a failing step.
int my_test_inner_lamina_loop(GkTA<GkPolyEdge*>& loop)
{
    if (!loop.GetSize())
        return 0;
    GkVector3d n(0, 0, 0);
    for (unsigned long k = 0; k < loop.GetSize(); ++k)
        if (GkPolyFace* f = loop[k]->GetPolyFace())
            n = n + f->GetNormal(0, 0);
    long status = n.Unitize();
    if (status != 1000)
        return (int)MY_FAIL(status);
    GkOrTy orientation = 0;
    double area = 0.0;
    status = GkPolyLoop::ComputeLoopEdgesOrientation(loop, n, orientation, area);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return orientation != 1 ? 1 : 0;
}

// An answer of a test that is neither yes nor no is a failure code.
int my_is_code(int answer)
{
    return answer != 0 && answer != 1;
}

} // namespace

long GkPolyMerge::SewBrepsAlongBoundaries(const GkContext& context, GkPolyBrep* brep, GkPolyBrep* other, double t,
                                          GkPolyBrep*& result)
{
    result = nullptr;
    if (!brep || !other || brep == other)
        return MY_FAIL(1006);
    GkTA<GkPolyEdge*> brepPool(context);
    GkTA<GkPolyEdge*> otherPool(context);
    brep->GetUnMarked2LaminaEdges(brepPool);
    if (!brepPool.GetSize())
        return 1000;
    other->GetUnMarked2LaminaEdges(otherPool);
    if (!otherPool.GetSize())
        return 1000;
    my_edit_guard guard(brep, other);

    GkTA<GkPolyEdge*> brepLoop(context);
    GkTA<GkPolyEdge*> otherLoop(context);
    GkTA<GkPolyEdge*> search(context);
    GkTA<GkPolyEdge*> sewn(context);
    GkTA<GkPolyEdge*> brepRemoved(context);
    GkTA<GkPolyEdge*> otherRemoved(context);
    int singleLoop = 0;
    long status = 1000;
    // Each round takes at least one edge out of the brep pool.
    for (unsigned long round = 0; round <= brepPool.GetSize(); ++round) {
        int const closed = GkPolyBrep::FindLaminaLoop(brepPool, nullptr, brepLoop) == 1;
        if (!brepLoop.GetSize())
            break;
        my_null_in(brepPool, brepLoop);
        search.ReSet();
        search.Append(otherPool);
        int anySnapped = 0;
        unsigned long searches = 0;
        for (unsigned long inner = 0; inner <= otherPool.GetSize(); ++inner) {
            GkPolyBrep::FindLaminaLoop(search, nullptr, otherLoop);
            if (!otherLoop.GetSize())
                break;
            if (searches == 0 && otherPool.GetSize() == otherLoop.GetSize())
                singleLoop = 1;
            ++searches;
            my_null_in(search, otherLoop);
            brepRemoved.ReSet();
            otherRemoved.ReSet();
            int const sewable = my_can_sew_lamina_loops(context, brepLoop, otherLoop, t);
            // A failed test ends the join with its code: it is no answer.
            if (my_is_code(sewable))
                return MY_FAIL(sewable);
            if (!sewable)
                continue;
            anySnapped = 1;
            if (closed && brepLoop.GetSize() <= otherLoop.GetSize())
                status = SnapLaminaLoopsTogether(context, brepLoop, otherLoop, t, brepRemoved, otherRemoved);
            else
                status = SnapLaminaLoopsTogether(context, otherLoop, brepLoop, t, otherRemoved, brepRemoved);
            if (status != 1000)
                return MY_FAIL(status);
            if (singleLoop) {
                otherPool.ReSet();
                otherPool.Append(otherLoop);
            }
            my_null_in(otherPool, otherRemoved);
            // The search copy must not lead to an edge the snap removed.
            my_null_in(search, otherRemoved);
            my_null_in(brepPool, brepRemoved);
        }
        if (!searches)
            break;
        if (anySnapped)
            sewn.Append(brepLoop);
    }

    GkTA<GkPolyFace*> faces(context);
    other->GetPolyFaces(faces);
    status = other->SimpleMerge(faces, brep);
    if (status != 1000)
        return MY_FAIL(status);
    unsigned long joined = 0, left = 0;
    status = brep->Sew(brep->GetTolerance(), 1, 1, 1, joined, left, 0, 0, nullptr);
    if (status != 1000)
        return MY_FAIL(status);
    if (left) {
        brepPool.ReSet();
        brep->GetUnMarked2LaminaEdges(brepPool);
        double const repair = 10000.0 * brep->GetTolerance();
        GkTA<GkPolyEdge*> hole(context);
        for (unsigned long k = 0; k < sewn.GetSize(); ++k) {
            // The sew may have removed edges of the sewn list: only an edge
            // still open in the brep (in the fresh pool) is followed.
            GkPolyEdge* e = sewn[k];
            if (!e || my_index_of(brepPool, e) < 0)
                continue;
            if (GkPolyBrep::FindLaminaLoop(brepPool, e, hole) != 1)
                continue;
            my_null_in(brepPool, hole);
            my_null_in(sewn, hole);
            brepRemoved.ReSet();
            status = brep->FixLaminaHoleProblem(repair, hole, brepRemoved);
            if (status != 1000)
                return MY_FAIL(status);
            my_null_in(brepPool, brepRemoved);
            my_null_in(sewn, brepRemoved);
            int const inner = my_test_inner_lamina_loop(hole);
            if (my_is_code(inner))
                return MY_FAIL(inner);
            if (inner == 1)
                brep->FillLaminaHole(hole);
        }
        status = brep->Sew(brep->GetTolerance(), 1, 1, 1, joined, left, 0, 0, nullptr);
        if (status != 1000)
            return MY_FAIL(status);
    }
    status = brep->RemoveDegenerateFaces();
    if (status != 1000)
        return MY_FAIL(status);
    guard.ReleaseOther();
    delete other;
    result = brep;
    return 1000;
}

// ---- cutting a hole and joining -----------------------------------------------------

namespace {

// The face an answer element stands for: an edge's face, the face of a
// vertex's first edge, or the face itself.
GkPolyFace* my_face_of_element(GkObject* element)
{
    if (!element)
        return nullptr;
    if (element->GetType() == kEdgeType)
        return static_cast<GkPolyEdge*>(element)->GetPolyFace();
    if (element->GetType() == kVertexType) {
        GkPolyEdge* e = static_cast<GkPolyVertex*>(element)->GetFirstPolyEdge();
        return e ? e->GetPolyFace() : nullptr;
    }
    if (element->GetType() == kFaceType)
        return static_cast<GkPolyFace*>(element);
    return nullptr;
}

// 1 when sampled start points of the loop lie within t of the brep, 0 when
// one does not, or the code of a failing solve.
int my_can_cut_hole_with_lamina_loops(const GkContext&, GkPolyBrep* brep, GkTA<GkPolyEdge*>& loop, double t)
{
    unsigned long const n = loop.GetSize();
    unsigned long const step = n > 10 ? n / 10 : 1;
    GkSolution buffer[64];
    GkSolutionArray answers(64, buffer);
    for (unsigned long k = 0; k < n; k += step) {
        int status = GkPolySolver::PolyBrepPointSolve(brep, loop[k]->GetStartPoint(), 3, 0, 1e-8, 1e20, nullptr,
                                                      answers);
        if (status != 1000)
            return (int)MY_FAIL(status);
        if (answers.GetSize() && answers.GetAt(0).m_sStart.m_dValue > t)
            return 0;
    }
    return 1;
}

long my_create_strip_from_lamina_loop(const GkContext& context, GkTA<GkPolyEdge*>& loop, double w,
                                      GkPolyBrep* brep, GkPolyBrep* strip)
{
    unsigned long const n = loop.GetSize();
    if (!n || !loop[n - 1]->GetPolyFace())
        return MY_FAIL(1006);
    GkVector3d previous = loop[n - 1]->GetPolyFace()->GetNormal(0, 0);
    GkTA<GkVector3d> points(context);
    GkSolution buffer[4];
    GkSolutionArray answers(4, buffer);
    for (unsigned long k = 0; k < n; ++k) {
        GkPolyEdge* e = loop[k];
        GkPolyFace* face = e->GetPolyFace();
        if (!face)
            return MY_FAIL(1006);
        GkVector3d const p = e->GetStartPoint();
        GkVector3d const normal = face->GetNormal(0, 0);
        GkVector3d a = normal + previous;
        previous = normal;
        long status = a.Unitize();
        if (status != 1000)
            return MY_FAIL(status);
        GkVector3d m(0, 0, 0);
        status = GkPolySolver::PolyBrepPointSolve(brep, p, 3, 0, 1e-8, 1e20, nullptr, answers);
        if (status != 1000)
            return MY_FAIL(status);
        if (answers.GetSize()) {
            GkSolution const s = answers.GetAt(0);
            GkPolyFace* near = my_face_of_element(s.m_lNumObjects ? s.m_pObjects[0] : nullptr);
            if (near)
                m = near->GetNormal(0, 0);
        }
        double angle = 0.0;
        status = m.AngleBetween(a, angle);
        if (status != 1000)
            return MY_FAIL(status);
        if (std::fabs(angle) > 1.5707963267948966) {
            MY_TEXT(1023, "Two breps have opposite face-normals. Flip one of the brep before joining");
            m = -1.0 * m;
        }
        a = 0.5 * (a + m);
        status = a.Unitize();
        if (status != 1000)
            return MY_FAIL(status);
        a = w * a;
        points.Add(p + a);
        points.Add(p - a);
    }
    GkVector3d const first = points[0], second = points[1];
    points.Add(first);
    points.Add(second);
    long status = strip->CreateTriStripFaces(points, nullptr, nullptr);
    if (status != 1000)
        return MY_FAIL(status);
    unsigned long joined = 0, left = 0;
    status = strip->Sew(strip->GetTolerance(), 1, 0, 1, joined, left, 0, 0, nullptr);
    if (status != 1000)
        return MY_FAIL(status);
    return 1000;
}

} // namespace

long GkPolyMerge::CutHoleAndJoin(const GkContext& context, GkPolyBrep* brep, GkPolyBrep* other, double t,
                                 GkPolyBrep*& result)
{
    result = nullptr;
    if (!brep || !other || brep == other)
        return MY_FAIL(1006);
    brep->GetVertexList()->NewMark2();
    other->GetVertexList()->NewMark2();
    GkTA<GkPolyEdge*> pool(context);
    other->GetUnMarked2LaminaEdges(pool);
    if (!pool.GetSize())
        return 1000;
    GkTA<GkPolyEdge*> rest(context);
    rest.Append(pool);

    GkTA<GkPolyEdge*> loop(context);
    GkTA<GkPolyEdge*> chain(context);
    int chosen = 0;
    for (unsigned long round = 0; round <= pool.GetSize() && !chosen; ++round) {
        int const closed = GkPolyBrep::FindLaminaLoop(pool, nullptr, chain);
        if (!chain.GetSize())
            break;
        my_null_in(pool, chain);
        if (closed != 1)
            continue;
        int const on = my_can_cut_hole_with_lamina_loops(context, brep, chain, t);
        // A failed test ends the operation with its code: it is no answer.
        if (my_is_code(on))
            return MY_FAIL(on);
        if (on) {
            loop.Append(chain);
            my_null_in(rest, loop);
            chosen = 1;
        }
    }
    if (!chosen)
        return MY_FAIL(1001);

    GkPolyBrep* band = new (context) GkPolyBrep(brep->GetTolerance(), kPoolVertices, kPoolEdges, kPoolLoops,
                                                kPoolCompositeFaces, kPoolFaces, kPoolShells, kPoolRegions);
    if (!band)
        return MY_FAIL(1006);
    struct my_band_owner {
        GkPolyBrep* band;
        ~my_band_owner() { delete band; }
    } owner{band};
    long status = my_create_strip_from_lamina_loop(context, loop, t, brep, band);
    if (status != 1000)
        return MY_FAIL(status);

    GkTA<GkPolyEdge*> border(context);
    GkTA<GkPolyFace*> group(context);
    {
        my_edit_guard guard(brep, band);
        GkPolyIntersector intersector(context, brep, band, brep->GetTolerance(), 0.3490658503988659);
        status = intersector.IntersectInsertRelate();
        if (status != 1000)
            return MY_FAIL(status);
        GkTA<GkPolyEdge*> bandSide(context);
        intersector.GetCommonEdges(border, bandSide);

        GkVector3d centroid(0, 0, 0);
        for (unsigned long k = 0; k < loop.GetSize(); ++k)
            centroid = centroid + loop[k]->GetStartPoint();
        centroid = centroid / (double)loop.GetSize();
        GkSolution buffer[64];
        GkSolutionArray answers(64, buffer);
        status = GkPolySolver::PolyBrepPointSolve(brep, centroid, 3, 0, 1e-8, 1e20, nullptr, answers);
        if (status != 1000)
            return MY_FAIL(status);
        GK_ASSERT(answers.GetSize());
        GkPolyFace* seed = nullptr;
        for (unsigned long k = 0; k < answers.GetSize(); ++k) {
            GkSolution const s = answers.GetAt(k);
            if (GkPolyFace* f = my_face_of_element(s.m_lNumObjects ? s.m_pObjects[0] : nullptr))
                seed = f;
        }
        // Without a seed or a border there is nothing to cut out.
        if (!seed || !border.GetSize())
            return MY_FAIL(1001);

        brep->GetVertexList()->NewMark2();
        for (unsigned long k = 0; k < border.GetSize(); ++k)
            my_mark2_poly_edge(border[k]);
        my_collect_faces(seed, group);
        // Every border edge is looked at, not only the middle one: a trace
        // with a gap lets the group through anywhere, and a piece of trace
        // that ends inside a face has that one face on both of its sides.
        std::vector<GkPolyFace*> members;
        members.reserve(group.GetSize());
        for (unsigned long k = 0; k < group.GetSize(); ++k)
            members.push_back(group[k]);
        std::sort(members.begin(), members.end());
        auto member = [&members](GkPolyFace* f) {
            return f && std::binary_search(members.begin(), members.end(), f);
        };
        int leaked = 0;
        for (unsigned long k = 0; k < border.GetSize() && !leaked; ++k) {
            GkPolyEdge* across = border[k]->GetRadial();
            leaked = across && across != border[k] && member(border[k]->GetPolyFace()) &&
                     member(across->GetPolyFace());
        }
        if (leaked) {
            MY_TEXT(1023, "Possible self-intersection existed in either brep");
            MY_TEXT(1023, "Joining process aborted!");
            return MY_FAIL(1001);
        }
        for (unsigned long k = 0; k < group.GetSize(); ++k) {
            status = brep->DeletePolyFace(group[k]);
            if (status != 1000)
                return MY_FAIL(status);
        }
    }

    GkTA<GkPolyEdge*> open(context);
    brep->GetUnMarked2LaminaEdges(open);
    brep->GetVertexList()->NewMark2();
    other->GetVertexList()->NewMark2();
    for (unsigned long k = 0; k < open.GetSize(); ++k)
        my_mark2_poly_edge(open[k]);
    for (unsigned long k = 0; k < rest.GetSize(); ++k)
        my_mark2_poly_edge(rest[k]);
    status = SewBrepsAlongBoundaries(context, brep, other, t, result);
    if (status != 1000)
        return MY_FAIL(status);
    if (result)
        result->GetVertexList()->NewMark2();
    return 1000;
}
