// The polygon intersector: the relation store between two polygon B-reps,
// face/face intersection with insertion into both, and the vertex repair that
// the insertion needs where its vertices land close together.

#include "GkPolyIntersector.h"

#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkLineSegClass.h"
#include "GkOwningTopology.h"
#include "GkPoly.h"
#include "GkPolyRelationMapInternal.h"
#include "GkPolyWalkInternal.h"
#include "GkTree.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_memory_large.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace {

const long kFaceType = 18005;
const long kEdgeType = 18007;
const long kVertexType = 18008;

// Room for the intervals of one segment classification.
const unsigned long kSegmentIntervals = 16;

// Repetitions of the split-and-merge loop at one vertex: each merges one
// vertex into it, so a mesh cannot need more than this many on sound input.
const unsigned long kMaxVertexMerges = 1024;

long my_report(long code, int line)
{
    gkos_ErrorMessage(code, "GkPolyIntersector", (unsigned long)line, (char const*)nullptr);
    return code;
}
#define MY_FAIL(code) my_report((code), __LINE__)

int my_contains(const GkTA<GkPolyVertex*>& list, GkPolyVertex* v, unsigned long* index = nullptr)
{
    for (unsigned long k = 0; k < list.GetSize(); ++k)
        if (list.GetAt(k) == v) {
            if (index)
                *index = k;
            return 1;
        }
    return 0;
}

template <class T> int my_contains(const GkTA<T*>& list, T* e)
{
    for (unsigned long k = 0; k < list.GetSize(); ++k)
        if (list.GetAt(k) == e)
            return 1;
    return 0;
}

// Whether the two vertices are corners of one face.
int my_share_face(GkPolyVertex* a, GkPolyVertex* b)
{
    GkTA<GkPolyFace*> first(*a->GetContext());
    GkTA<GkPolyFace*> second(*b->GetContext());
    a->GetPolyFaces(first);
    b->GetPolyFaces(second);
    for (unsigned long i = 0; i < first.GetSize(); ++i)
        for (unsigned long j = 0; j < second.GetSize(); ++j)
            if (first[i] == second[j])
                return 1;
    return 0;
}

GkVector3d my_midpoint(const GkPolyEdge* e)
{
    return 0.5 * (e->GetStartPoint() + e->GetEndPoint());
}

// The faces of the model now, in the order of GkPolyBrep::GetPolyFaces, that
// the list before (taken the same way) does not hold. The insertion leaves
// the faces it had in their order (the ones it deletes are parked in place),
// so the model is walked beside the list: every face of before met in turn
// leaves the other faces walked to be those made since. That holds when the
// walk meets no face twice, which the links prove: each child walked names
// the list as its owner and is its successor's predecessor (a walk that came
// back to a child would come back to the list's head first, where it stops).
// When a link fails or a face of before is not met in turn (faces moved), the
// answer is 0 and made is left to the caller, which asks a table of before
// instead; a table of a million faces costs a million allocations where one
// or two faces are made.
int my_faces_made(const GkPolyBrep* brep, const GkTA<GkPolyFace*>& before, GkTA<GkPolyFace*>& made)
{
    made.ReSet();
    GkPolyFace* const* const old = before.GetDataArray();
    unsigned long const count = before.GetSize();
    unsigned long i = 0;
    int sound = 1;
    auto linked = [&sound](GkTopology* child, const GkOwningTopology* list) {
        if (child->GetOwner() != list || !child->GetNext() || child->GetNext()->GetLast() != child)
            sound = 0;
    };
    gkpoly_WalkList(brep, [&](GkTopology* region) {
        linked(region, brep);
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&](GkTopology* shell) {
            linked(shell, static_cast<GkOwningTopology*>(region));
            gkpoly_WalkList(static_cast<GkOwningTopology*>(shell), [&](GkTopology* face) {
                linked(face, static_cast<GkOwningTopology*>(shell));
                GkPolyFace* const f = static_cast<GkPolyFace*>(face);
                if (i < count && old[i] == f)
                    ++i;
                else
                    made.Add(f);
            });
        });
    });
    return sound && i == count;
}

// Parked faces still sit in their shells: out of the shell, then destroyed.
void my_destroy_parked(GkTA<GkPolyFace*>& faces, GkPolyBrep* brep)
{
    for (unsigned long k = 0; k < faces.GetSize(); ++k) {
        GkPolyFace* face = faces[k];
        if (!face)
            continue;
        if (face->GetOwner())
            face->GetOwner()->Remove(face);
        GkPolyFace::operator delete(face, brep);
    }
    faces.ReSet();
}

// Which cells of a grid over the first model's box hold a filed face box: a
// search box that covers no such cell meets no filed box, so its search of
// the tree would list nothing. Most faces of the other that lie within the
// common box are far from the first model's surface, and the grid proves it
// for them at a fraction of a tree search.
// The cell of a coordinate never decreases as the coordinate grows (a
// difference, a product by a positive factor, a cut to a whole number and a
// clamp each keep that order). Two boxes that meet share a point, each
// coordinate of which has its cell within both boxes' ranges of cells: the
// cell is marked by the filed box and looked at for the search box. Boxes
// that hold an undefined coordinate or run backwards are beyond that
// argument: one filed turns the grid off, and one searched is searched.
class my_face_grid {
public:
    // A model of a few thousand faces is searched as quickly as its grid is
    // filled: the grid is left off.
    my_face_grid(const GkExtent3d& box, unsigned long faces)
    {
        if (faces < 5000)
            return;
        const double lo[3] = {box.m_vMin.x, box.m_vMin.y, box.m_vMin.z};
        const double hi[3] = {box.m_vMax.x, box.m_vMax.y, box.m_vMax.z};
        for (int a = 0; a < 3; ++a) {
            double const extent = hi[a] - lo[a];
            if (!(extent > 0.0) || !std::isfinite(extent) || !std::isfinite(lo[a]))
                return;
            double const scale = (double)kSide / extent;
            if (!std::isfinite(scale) || !(scale > 0.0))
                return;
            m_dOrigin[a] = m_dOrigin[a + 3] = lo[a];
            m_dScale[a] = m_dScale[a + 3] = scale;
        }
        m_vRows.assign(kSide * kSide, 0);
        m_bOn = true;
    }

    void Mark(const GkExtent3d& box)
    {
        if (!m_bOn)
            return;
        unsigned long from[3], to[3];
        if (!my_Range(box, from, to)) {
            m_bOn = false;
            return;
        }
        uint64_t const run = my_Run(from[2], to[2]);
        for (unsigned long x = from[0]; x <= to[0]; ++x)
            for (unsigned long y = from[1]; y <= to[1]; ++y)
                m_vRows[x * kSide + y] |= run;
    }

    // False only when no filed box meets the box.
    bool MayMeet(const GkExtent3d& box) const
    {
        if (!m_bOn)
            return true;
        unsigned long from[3], to[3];
        if (!my_Range(box, from, to))
            return true;
        uint64_t const run = my_Run(from[2], to[2]);
        for (unsigned long x = from[0]; x <= to[0]; ++x)
            for (unsigned long y = from[1]; y <= to[1]; ++y)
                if (m_vRows[x * kSide + y] & run)
                    return true;
        return false;
    }

private:
    // Cells a side: the cells of a row along z are the bits of one word.
    static constexpr unsigned long kSide = 64;

    // The bits of the cells from one to another of a row.
    static uint64_t my_Run(unsigned long from, unsigned long to)
    {
        return (~uint64_t(0) >> (kSide - 1 - (to - from))) << from;
    }

    // The ranges of cells, false for a coordinate undefined or a side run
    // backwards. The six cells are worked out side by side, as selects.
    bool my_Range(const GkExtent3d& box, unsigned long* from, unsigned long* to) const
    {
        if (!(box.m_vMin.x <= box.m_vMax.x && box.m_vMin.y <= box.m_vMax.y && box.m_vMin.z <= box.m_vMax.z))
            return false;
        int cell[6];
#if defined(__SSE2__)
        // Two at a time, the bounds lying side by side: each packed step is
        // the scalar one's (max and min take the select's second operand
        // whenever its comparison fails, as the selects below do).
        static_assert(sizeof(GkExtent3d) == 6 * sizeof(double), "a box is its six bounds");
        const double* const bounds = &box.m_vMin.x;
        __m128d const zero = _mm_setzero_pd(), last = _mm_set1_pd(double(kSide - 1));
        for (int k = 0; k < 6; k += 2) {
            __m128d t = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(bounds + k), _mm_loadu_pd(m_dOrigin + k)),
                                   _mm_loadu_pd(m_dScale + k));
            t = _mm_min_pd(_mm_max_pd(t, zero), last);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(cell + k), _mm_cvttpd_epi32(t));
        }
#else
        const double v[6] = {box.m_vMin.x, box.m_vMin.y, box.m_vMin.z, box.m_vMax.x, box.m_vMax.y, box.m_vMax.z};
        for (int k = 0; k < 6; ++k) {
            double t = (v[k] - m_dOrigin[k]) * m_dScale[k];
            t = t > 0.0 ? t : 0.0;
            t = t < double(kSide - 1) ? t : double(kSide - 1);
            cell[k] = (int)t;
        }
#endif
        for (int a = 0; a < 3; ++a) {
            from[a] = (unsigned long)cell[a];
            to[a] = (unsigned long)cell[a + 3];
        }
        return true;
    }

    bool m_bOn = false;
    // Each side's origin and cells per unit, once for the low corner and once for the high.
    double m_dOrigin[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double m_dScale[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    std::vector<uint64_t> m_vRows;
};

} // namespace

// The first interval of a segment classification set to the edge itself.
long my_set_edge_class(GkLineSegClass& segment, GkPolyEdge* edge)
{
    if (!segment.GetSize())
        segment.SetSize(1);
    GkLineSegInterval& interval = segment[0];
    interval.m_sStartClass = GkPolyPointClass();
    interval.m_sStartClass.SetPointClass(GK_POLY_POINT_ON_VERTEX);
    interval.m_sStartClass.SetObject(edge->GetStartVertex());
    interval.m_sStartClass.SetDeviation(0.0);
    interval.m_sMidClass = GkPolyPointClass();
    interval.m_sMidClass.SetPointClass(GK_POLY_POINT_ON_EDGE);
    interval.m_sMidClass.SetObject(edge);
    interval.m_sMidClass.SetDeviation(0.0);
    interval.m_sEndClass = GkPolyPointClass();
    interval.m_sEndClass.SetPointClass(GK_POLY_POINT_ON_VERTEX);
    interval.m_sEndClass.SetObject(edge->GetEndVertex());
    interval.m_sEndClass.SetDeviation(0.0);
    return 1000;
}

// ---- construction -----------------------------------------------------------------

GkPolyIntersector::GkPolyIntersector(const GkContext& context)
    : m_bTopologyChanged(0), m_pContext(&context), m_pBrep(nullptr), m_pOther(nullptr), m_pForward(nullptr),
      m_pInverse(nullptr), m_dTolerance(0.0), m_dAngle(0.0), m_bTrimming(0), m_sTrimPoint(0, 0, 0),
      m_sTrimNormal(0, 0, 0)
{
}

GkPolyIntersector::GkPolyIntersector(const GkContext& context, GkPolyBrep* brep, GkPolyBrep* other,
                                     double tolerance, double angle)
    : m_bTopologyChanged(0), m_pContext(&context), m_pBrep(brep), m_pOther(other), m_pForward(nullptr),
      m_pInverse(nullptr), m_dTolerance(tolerance), m_dAngle(angle), m_bTrimming(0), m_sTrimPoint(0, 0, 0),
      m_sTrimNormal(0, 0, 0)
{
    // Relations run along the intersection curves, and a boolean relates
    // every vertex it moves from the other into the brep and, while faces
    // move, each lamina edge of the moved part to the edge across it: two
    // offset spheres hold three quarters of the operands' vertices at the
    // peak, so there is room for that many before the tables first grow
    // (growing rehashes every entry, more than twice over from a quarter).
    // The tables are only looked up, never walked in order, so their size
    // changes no result.
    unsigned long vertices = 0;
    if (brep && brep->GetVertexList())
        vertices += brep->GetVertexList()->GetSize();
    if (other && other != brep && other->GetVertexList())
        vertices += other->GetVertexList()->GetSize();
    unsigned long const expected = vertices / 4 * 3;
    m_pForward = new (std::nothrow) GkPolyRelationMap(expected);
    m_pInverse = new (std::nothrow) GkPolyRelationMap(expected);
}

GkPolyIntersector::~GkPolyIntersector()
{
    delete m_pForward;
    delete m_pInverse;
}

// ---- the relation store -----------------------------------------------------------

GkObject* GkPolyIntersector::GetOther(GkObject* brepElement) const
{
    if (!m_pForward || !brepElement)
        return nullptr;
    return static_cast<GkObject*>(const_cast<void*>(m_pForward->Find(brepElement)));
}

GkObject* GkPolyIntersector::GetBrep(GkObject* otherElement) const
{
    if (!m_pInverse || !otherElement)
        return nullptr;
    return static_cast<GkObject*>(const_cast<void*>(m_pInverse->Find(otherElement)));
}

// Removing a key the map does not hold leaves it as it is: no look-up first.
long GkPolyIntersector::RemoveRelationship(GkTopology* brepElement, GkTopology* otherElement)
{
    if (m_pForward && brepElement)
        m_pForward->Remove(brepElement);
    if (m_pInverse && otherElement)
        m_pInverse->Remove(otherElement);
    return 1000;
}

// The other's element's partner loses its relation too when it names the
// element back: the brep's side first, then the other's. Each entry is
// removed at the slot its look-up found, with no second probe.
void GkPolyIntersector::my_Forget(GkObject* otherElement)
{
    if (!m_pInverse || !otherElement)
        return;
    unsigned long const at = m_pInverse->Locate(otherElement);
    if (at == GkPolyRelationMap::kNone)
        return;
    const void* const brepElement = m_pInverse->ValueAt(at);
    if (!brepElement)
        return;
    if (m_pForward) {
        unsigned long const back = m_pForward->Locate(brepElement);
        if (back != GkPolyRelationMap::kNone && m_pForward->ValueAt(back) == otherElement)
            m_pForward->RemoveAt(back);
    }
    // The two maps are apart: the forward removal moved no inverse slot.
    m_pInverse->RemoveAt(at);
}

void GkPolyIntersector::my_ForgetAll(GkObject* const* otherElements, unsigned long count)
{
    if (!m_pInverse)
        return;
    for (unsigned long k = 0; k < count; ++k)
        m_pInverse->Prefetch(otherElements[k]);
    for (unsigned long k = 0; k < count; ++k)
        my_Forget(otherElements[k]);
}

// The keys are compared, never followed: an element just deleted by a
// squeeze is dropped through its old address, so it is not even cast to its
// class (a checked cast reads the object).
void GkPolyIntersector::my_Drop(GkObject* brepElement, GkObject* otherElement)
{
    if (m_pForward && brepElement)
        m_pForward->Remove(brepElement);
    if (m_pInverse && otherElement)
        m_pInverse->Remove(otherElement);
}

long GkPolyIntersector::Relate(GkObject* a, GkObject* b)
{
    return my_Relate(a, b, nullptr, nullptr);
}

// Relate, told that the other's elements unrelated1 and unrelated2 (either
// may be null) have no brep partner: the look-ups of their partners are
// skipped, as they would find none.
long GkPolyIntersector::my_Relate(GkObject* a, GkObject* b, const GkObject* unrelated1, const GkObject* unrelated2)
{
    if (!m_pForward || !m_pInverse || !a || !b)
        return MY_FAIL(1006);
    auto brepOf = [this, unrelated1, unrelated2](GkObject* x) -> GkObject* {
        return x == unrelated1 || x == unrelated2 ? nullptr : GetBrep(x);
    };
    // a's slot in the forward map and b's in the inverse one, probed once
    // each: the partner's, or where the partner goes. Nothing below changes
    // either map before a and b are set.
    unsigned long const slotA = m_pForward->Probe(a);
    unsigned long const slotB = m_pInverse->Probe(b);
    GkObject* const otherOfA = static_cast<GkObject*>(const_cast<void*>(m_pForward->FindAt(slotA, a)));
    GkObject* const brepOfB =
        b == unrelated1 || b == unrelated2 ? nullptr
                                           : static_cast<GkObject*>(const_cast<void*>(m_pInverse->FindAt(slotB, b)));
    // Each element's type is asked once: the answer is fixed by its class,
    // so a plain edge or vertex is known by its class alone (nearly every
    // relation made while faces move is one of those) and any other class
    // is asked.
    auto typeOf = [](const GkObject* x) -> long {
        const std::type_info* const t = &typeid(*x);
        if (t == &typeid(GkPolyEdge))
            return kEdgeType;
        if (t == &typeid(GkPolyVertex))
            return kVertexType;
        return x->GetType();
    };
    long const typeA = typeOf(a), typeB = typeOf(b);
    if (typeA == kFaceType) {
        GkObject* p = otherOfA;
        if (p && p != b)
            return 1001;
    }
    if (typeB == kFaceType) {
        GkObject* q = brepOfB;
        if (q && q != a)
            return 1001;
    }
    if (typeA == kVertexType) {
        if (typeB != kVertexType)
            return MY_FAIL(1006);
        if (GkObject* p = otherOfA) {
            if (p == b)
                return 1000;
            return MY_FAIL(1001);
        }
        // b's partner counts too: relating it again would leave the two
        // maps disagreeing.
        if (GkObject* q = brepOfB)
            if (q != a)
                return MY_FAIL(1001);
        GkPolyVertex* va = static_cast<GkPolyVertex*>(a);
        GkPolyVertex* vb = static_cast<GkPolyVertex*>(b);
        if (va->GetTolerance() < vb->GetTolerance())
            va->SetTolerance(vb->GetTolerance());
        if (vb->GetTolerance() < va->GetTolerance())
            vb->SetTolerance(va->GetTolerance());
    } else if (typeA == kEdgeType) {
        if (typeB != kEdgeType)
            return MY_FAIL(1006);
        GkPolyEdge* ea = static_cast<GkPolyEdge*>(a);
        GkPolyEdge* eb = static_cast<GkPolyEdge*>(b);
        GkObject* p = otherOfA;
        if (!p && ea->GetRadial())
            p = GetOther(ea->GetRadial());
        GkObject* q = brepOfB;
        if (!q && eb->GetRadial())
            q = brepOf(eb->GetRadial());
        if (p || q) {
            GkObject* bNext = eb->GetRadial() ? eb->GetRadial() : eb;
            GkObject* aNext = ea->GetRadial() ? ea->GetRadial() : ea;
            if ((p == eb || p == bNext) && (q == ea || q == aNext))
                return 1000;
            return 1001;
        }
        if (ea->GetTolerance() < eb->GetTolerance())
            ea->SetTolerance(eb->GetTolerance());
        if (eb->GetTolerance() < ea->GetTolerance())
            eb->SetTolerance(ea->GetTolerance());
    }
    m_pForward->SetAt(slotA, a, b);
    m_pInverse->SetAt(slotB, b, a);
    return 1000;
}

void GkPolyIntersector::GetCommonEdges(GkTA<GkPolyEdge*>& brepEdges, GkTA<GkPolyEdge*>& otherEdges) const
{
    brepEdges.ReSet();
    otherEdges.ReSet();
    if (!m_pBrep || !m_pForward)
        return;
    // Walked in place, in the order of the model's list of edges: a list of
    // every edge would be read once only to pick out the few related ones.
    // An empty map relates none; the walk changes no map and hands on no
    // null edge, so each look-up goes straight to the probe.
    const GkPolyRelationMap& forward = *m_pForward;
    if (!forward.GetCount())
        return;
    gkpoly_ForEachEdge(m_pBrep, [&](GkPolyEdge* e) {
        if (GkObject* o = static_cast<GkObject*>(const_cast<void*>(forward.FindHeld(e)))) {
            brepEdges.Add(e);
            otherEdges.Add(static_cast<GkPolyEdge*>(o));
        }
    });
}

void GkPolyIntersector::GetCommonVertices(GkTA<GkPolyVertex*>& brepVertices,
                                          GkTA<GkPolyVertex*>& otherVertices) const
{
    brepVertices.ReSet();
    otherVertices.ReSet();
    if (!m_pBrep || !m_pForward)
        return;
    // Walked in place, in the order of the model's list of vertices, as the
    // edges are above: a list of every vertex would be read once only to
    // pick out the few related ones. An empty map relates none.
    const GkPolyRelationMap& forward = *m_pForward;
    if (!forward.GetCount())
        return;
    gkpoly_WalkList(m_pBrep->GetVertexList(), [&](GkTopology* t) {
        GkPolyVertex* const v = static_cast<GkPolyVertex*>(t);
        if (GkObject* o = static_cast<GkObject*>(const_cast<void*>(forward.Find(v)))) {
            brepVertices.Add(v);
            otherVertices.Add(static_cast<GkPolyVertex*>(o));
        }
    });
}

long GkPolyIntersector::DeleteFaces(const GkTA<GkPolyFace*>& faces)
{
    GkTA<GkPolyEdge*> edges(*m_pContext);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkPolyFace* f = faces.GetAt(i);
        if (!f)
            continue;
        if (GkObject* o = GetOther(f))
            my_Drop(f, o);
        auto drop = [this, f](GkPolyEdge* e) {
            GkPolyVertex* v = e->GetStartVertex();
            if (v && v->GetFirstPolyEdge() == e && e->GetNextEdgeAtV() == e)
                if (GkObject* vo = GetOther(v))
                    my_Drop(v, vo);
            GkPolyEdge* r = e->GetRadial();
            if (r && r->GetPolyFace() == f)
                r = nullptr;
            if (GkObject* o = GetOther(e)) {
                my_Drop(e, o);
                if (r)
                    Relate(r, o);
            }
        };
        // A plain face's rings are walked in place, in the order its list
        // of edges would give: the drops change relations and tolerances
        // only, never a ring. Any other kind of face lists its own edges.
        if (typeid(*f) == typeid(GkPolyFace)) {
            gkpoly_WalkList(f, [&drop](GkTopology* loop) {
                gkpoly_WalkList(static_cast<GkOwningTopology*>(loop),
                                [&drop](GkTopology* e) { drop(static_cast<GkPolyEdge*>(e)); });
            });
        } else {
            f->GetPolyEdges(edges);
            for (unsigned long k = 0; k < edges.GetSize(); ++k)
                drop(edges[k]);
        }
        if (m_pBrep)
            m_pBrep->DeletePolyFace(f);
    }
    return 1000;
}

void GkPolyIntersector::Validate()
{
    if (!m_pForward)
        return;
    GkTA<void*> keys(*m_pContext);
    GkTA<void*> values(*m_pContext);
    m_pForward->GetAll(keys, values);
    for (unsigned long k = 0; k < keys.GetSize(); ++k) {
        GkObject* a = static_cast<GkObject*>(keys[k]);
        GkObject* b = static_cast<GkObject*>(values[k]);
        if (!a || !b)
            continue;
        if (a->GetType() != b->GetType()) {
            MY_FAIL(1001);
            continue;
        }
        if (a->GetType() == kVertexType) {
            GkPolyVertex* va = static_cast<GkPolyVertex*>(a);
            GkPolyVertex* vb = static_cast<GkPolyVertex*>(b);
            if ((va->GetPoint() - vb->GetPoint()).Length() > va->GetTolerance() + vb->GetTolerance())
                MY_FAIL(1001);
        } else if (a->GetType() == kEdgeType) {
            GkPolyEdge* ea = static_cast<GkPolyEdge*>(a);
            GkPolyEdge* eb = static_cast<GkPolyEdge*>(b);
            GkVector3d pa, pb;
            ea->EvaluatePoint(0.5, pa);
            eb->EvaluatePoint(0.5, pb);
            if ((pa - pb).Length() > ea->GetTolerance() + eb->GetTolerance())
                MY_FAIL(1001);
        }
    }
}

// ---- intersection and insertion ---------------------------------------------------

long GkPolyIntersector::IntersectInsertRelate()
{
    return my_IntersectInsertRelate(nullptr);
}

long GkPolyIntersector::my_IntersectInsertRelate(int* closed)
{
    // The closed-manifold check of the brep walks every edge of its faces:
    // asked for, it is made face by face as the faces are filed below, while
    // each face's edges are at hand, before anything is cut.
    int anyEdge = 0, closedSoFar = 1;
    if (closed)
        *closed = 0;
    if (!m_pBrep || !m_pOther || !m_pForward)
        return MY_FAIL(1001);
    if (m_bTrimming) {
        // The plane test measures along the normal: it must be of unit length.
        double const n2 = m_sTrimNormal.x * m_sTrimNormal.x + m_sTrimNormal.y * m_sTrimNormal.y +
                          m_sTrimNormal.z * m_sTrimNormal.z;
        if (n2 - 1.0 > 1e-12)
            return MY_FAIL(1001);
    }
    GkExtent3d brepBox, otherBox;
    long status = m_pBrep->CalculateBoundingBox(brepBox);
    if (status != 1000)
        return MY_FAIL(status);
    status = m_pOther->CalculateBoundingBox(otherBox);
    if (status != 1000)
        return MY_FAIL(status);
    GkTA<GkPolyFace*> faces(*m_pContext);
    m_pBrep->GetPolyFaces(faces);
    unsigned long N = faces.GetSize() >= 1010 ? faces.GetSize() / 10 : 100;
    GkTree* tree = new (*m_pContext) GkTree(brepBox, N, N / 10 ? N / 10 : 1);
    // An exhausted heap from here on goes on as an exception: the tree goes
    // with it (each return below deletes it itself).
    struct my_tree_guard {
        GkTree* tree;
        int const unwinding = std::uncaught_exceptions();
        ~my_tree_guard()
        {
            if (std::uncaught_exceptions() > unwinding)
                delete tree;
        }
    } treeGuard{tree};
    // Every face of the first model is filed: the lists read in place, as an
    // index call for each of them cost about as much as a box side.
    GkPolyFace* const* const faceList = faces.GetDataArray();
    my_face_grid grid(brepBox, faces.GetSize());
    for (unsigned long k = 0; k < faces.GetSize(); ++k) {
        GkExtent3d box;
        status = faceList[k]->CalculateBoundingBox(box);
        if (status == 1000)
            status = tree->AddToSpatialTree(box, faceList[k], 2);
        if (status != 1000) {
            delete tree;
            return MY_FAIL(status);
        }
        grid.Mark(box);
        // Once an edge fails the check, an edge has been seen and the answer is in.
        if (closed && closedSoFar)
            gkpoly_WalkList(faceList[k], [&](GkTopology* loop) {
                gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [&](GkTopology* t) {
                    const GkPolyEdge* const e = static_cast<GkPolyEdge*>(t);
                    anyEdge = 1;
                    if (!closedSoFar)
                        return;
                    const GkPolyEdge* const r = e->GetRadial();
                    if (!(r && r->GetRadial() == e && r->GetStartVertex() == e->GetEndVertex()))
                        closedSoFar = 0;
                });
            });
    }
    if (closed)
        *closed = anyEdge && closedSoFar;
    if (brepBox.AreDisjoint(otherBox)) {
        delete tree;
        return 1000;
    }
    GkExtent3d common;
    status = brepBox.Intersect(otherBox, common);
    if (status != 1000) {
        delete tree;
        return MY_FAIL(status);
    }
    common.ExpandAbsolute(m_dTolerance);

    GkTA<GkPolyFace*> snapshot(*m_pContext);
    m_pOther->GetPolyFaces(snapshot);
    GkTA<GkPolyFace*> deletedBrep(*m_pContext);
    GkTA<GkPolyFace*> deletedOther(*m_pContext);
    m_pBrep->SetDeletedFaces(&deletedBrep);
    if (m_pOther != m_pBrep)
        m_pOther->SetDeletedFaces(&deletedOther);
    // The models must not go on naming this frame's lists once an exception
    // leaves it: they are handed back as at the end, the faces parked so far
    // gone.
    struct my_parking_guard {
        GkPolyBrep* brep;
        GkPolyBrep* other;
        GkTA<GkPolyFace*>& parkedBrep;
        GkTA<GkPolyFace*>& parkedOther;
        int const unwinding = std::uncaught_exceptions();
        ~my_parking_guard()
        {
            if (std::uncaught_exceptions() <= unwinding)
                return;
            brep->SetDeletedFaces(nullptr);
            if (other != brep)
                other->SetDeletedFaces(nullptr);
            my_destroy_parked(parkedBrep, brep);
            my_destroy_parked(parkedOther, other);
        }
    } parkingGuard{m_pBrep, m_pOther, deletedBrep, deletedOther};
    int failed = 0;
    GkTA<GkObjectList*> entries(*m_pContext);
    // Faces of the other whose search met a first-model face that the
    // insertion had deleted: the tree still holds the deleted face, not the
    // pieces that took its place, so they are searched once more below.
    GkTA<GkPolyFace*> retry(*m_pContext);
    GkPolyFace* const* const snapshotList = snapshot.GetDataArray();
    for (unsigned long i = 0; i < snapshot.GetSize() && !failed; ++i) {
        GkPolyFace* F = snapshotList[i];
        GkExtent3d fBox;
        if (F->CalculateBoundingBox(fBox) != 1000 || fBox.AreDisjoint(common))
            continue;
        if (m_bTrimming) {
            GkVector3d centre;
            double radius = 0.0, distance = 0.0;
            fBox.ComputeSphereBound(centre, radius);
            if (gkgu_PlanePointDistance(m_sTrimPoint, m_sTrimNormal, centre, distance) != 1000) {
                MY_FAIL(1001);
                failed = 1;
                break;
            }
            if (distance > radius + 1e-12)
                continue;
        }
        // A search that would list nothing is not made.
        if (!grid.MayMeet(fBox))
            continue;
        entries.ReSet();
        tree->GetObjectListInBox(fBox, entries);
        for (unsigned long k = 0; k < entries.GetSize(); ++k) {
            GkObjectList* entry = entries[k];
            if (!entry || !entry->m_pObject || entry->m_pObject->GetType() != kFaceType)
                continue;
            GkPolyFace* P = static_cast<GkPolyFace*>(entry->m_pObject);
            if (my_contains(deletedBrep, P) || my_contains(deletedOther, P)) {
                if (!retry.GetSize() || retry[retry.GetSize() - 1] != F)
                    retry.Add(F);
                continue;
            }
            GkExtent3d pairBox;
            if (entry->m_sBox.AreDisjoint(fBox) || entry->m_sBox.Intersect(fBox, pairBox) != 1000) {
                if (entry->m_sBox.AreDisjoint(fBox))
                    continue;
                MY_FAIL(1001);
                failed = 1;
                break;
            }
            if (my_contains(deletedOther, F) || my_contains(deletedBrep, F))
                break;
            if (IIRFaces(P, F, &pairBox) != 1000) {
                MY_FAIL(1001);
                failed = 1;
                break;
            }
        }
    }
    // A face of the first model deleted on the way (squeezed as degenerate
    // after a vertex repair) leaves its area to faces made after the tree:
    // each face of the other that met it is intersected with those, once per
    // composite, so that no stretch of curve is lost with the deleted face.
    if (!failed && retry.GetSize()) {
        GkTA<GkPolyFace*> made(*m_pContext);
        if (!my_faces_made(m_pBrep, faces, made)) {
            std::unordered_set<GkPolyFace*> original(faces.GetDataArray(), faces.GetDataArray() + faces.GetSize());
            GkTA<GkPolyFace*> now(*m_pContext);
            m_pBrep->GetPolyFaces(now);
            made.ReSet();
            for (unsigned long k = 0; k < now.GetSize(); ++k)
                if (!original.count(now[k]))
                    made.Add(now[k]);
        }
        for (unsigned long i = 0; i < retry.GetSize() && !failed; ++i) {
            GkPolyFace* F = retry[i];
            GkExtent3d fBox;
            if (my_contains(deletedOther, F) || my_contains(deletedBrep, F) || F->CalculateBoundingBox(fBox) != 1000)
                continue;
            std::unordered_set<GkPolyFace*> done;
            for (unsigned long k = 0; k < made.GetSize(); ++k) {
                GkPolyFace* P = made[k];
                if (my_contains(deletedBrep, P) || my_contains(deletedOther, P))
                    continue;
                GkPolyFace* key = P->GetCPolyFace() ? P->GetCPolyFace() : P;
                GkExtent3d pBox, pairBox;
                if (done.count(key) || P->CalculateBoundingBox(pBox) != 1000 || pBox.AreDisjoint(fBox) ||
                    pBox.Intersect(fBox, pairBox) != 1000)
                    continue;
                done.insert(key);
                if (IIRFaces(P, F, &pairBox) != 1000) {
                    MY_FAIL(1001);
                    failed = 1;
                    break;
                }
                if (my_contains(deletedOther, F) || my_contains(deletedBrep, F))
                    break;
            }
        }
    }
    // Faces deleted on the way were parked so that the snapshot and the tree
    // stay valid; they go now, in one sweep.
    m_pBrep->SetDeletedFaces(nullptr);
    if (m_pOther != m_pBrep)
        m_pOther->SetDeletedFaces(nullptr);
    my_destroy_parked(deletedBrep, m_pBrep);
    my_destroy_parked(deletedOther, m_pOther);
    delete tree;
    return failed ? 1001 : 1000;
}

long GkPolyIntersector::IIRFaces(GkPolyFace* P, GkPolyFace* F, const GkExtent3d* box)
{
    if (!P || !F)
        return MY_FAIL(1006);
    GkPolyFace* Pc = P->GetCPolyFace();
    if (!Pc && P->IsDegenerate(0))
        return 1000;
    GkPolyFace* Fc = F->GetCPolyFace();
    if (!Fc && F->IsDegenerate(0))
        return 1000;
    GkPolyFace* P2 = Pc ? Pc : P;
    GkPolyFace* F2 = Fc ? Fc : F;
    double t = P->GetTolerance() > F->GetTolerance() ? P->GetTolerance() : F->GetTolerance();
    if (m_dTolerance > t)
        t = m_dTolerance;
    GkExtent3d B;
    if (box)
        B = *box;
    else {
        GkExtent3d pBox, fBox;
        long status = P->CalculateBoundingBox(pBox);
        if (status == 1000)
            status = F->CalculateBoundingBox(fBox);
        if (status != 1000)
            return MY_FAIL(status);
        pBox.ExpandAbsolute(t);
        if (pBox.AreDisjoint(fBox))
            return 1000;
        status = pBox.Intersect(fBox, B);
        if (status != 1000)
            return MY_FAIL(status);
    }
    int coincident = 0;
    double deviation = 0.0;
    long status = P2->CoincidenceCheck(*F2, t, coincident, deviation);
    if (status != 1000)
        return MY_FAIL(status);
    if (coincident) {
        status = MergeCoincidentFaces(P2, F2);
        if (status != 1000)
            return MY_FAIL(status);
        return 1000;
    }
    GkVector3d S, V;
    if (P2->IntersectWithPolyFace(*F2, S, V) != 1000)
        return 1000;
    GkExtent3d segBox(S);
    segBox.AddPoint3d(S + V);
    segBox.ExpandAbsolute(t);
    if (segBox.AreDisjoint(B))
        return 1000;
    if (V.Length() < 100.0 * t)
        return 1000;
    int changed = 0;
    status = MergeLineSegOnFaces(P2, F2, t, S, V, nullptr, nullptr, changed);
    if (status != 1000) {
        if (changed)
            m_bTopologyChanged = 1;
        status = MergeLineSegOnFaces(P2, F2, t, S, V, nullptr, nullptr, changed);
        if (status != 1000)
            return MY_FAIL(status);
    }
    if (changed)
        m_bTopologyChanged = 1;
    return 1000;
}

long GkPolyIntersector::MergeLineSegOnFaces(GkPolyFace* P, GkPolyFace* F, double t, const GkVector3d& S,
                                            const GkVector3d& V, GkPolyEdge* edgeP, GkPolyEdge* edgeF,
                                            int& changed)
{
    changed = 0;
    if (!P || !F)
        return MY_FAIL(1001);
    // Raw room for the intervals: a classification writes every interval it
    // holds (the first when made, each later one as it comes into use) and
    // reads none past its size, so building sixteen default intervals in
    // each buffer for every pair of faces only to write over them is left
    // out. The intervals are plain data, copied bytewise.
    alignas(GkLineSegInterval) unsigned char firstBuffer[kSegmentIntervals * sizeof(GkLineSegInterval)];
    alignas(GkLineSegInterval) unsigned char secondBuffer[kSegmentIntervals * sizeof(GkLineSegInterval)];
    GkLineSegClass first(S, V, t, kSegmentIntervals, reinterpret_cast<GkLineSegInterval*>(firstBuffer));
    GkLineSegClass second(S, V, t, kSegmentIntervals, reinterpret_cast<GkLineSegInterval*>(secondBuffer));
    long status = edgeP ? my_set_edge_class(first, edgeP) : P->LineSegOnClassify(1, first);
    if (status != 1000)
        return MY_FAIL(status);
    status = edgeF ? my_set_edge_class(second, edgeF) : F->LineSegOnClassify(1, second);
    if (status != 1000)
        return MY_FAIL(status);
    status = MergeLineSegClasses(first, second, changed);
    if (status != 1000)
        return MY_FAIL(status);
    return 1000;
}

long GkPolyIntersector::MergeLineSegClasses(GkLineSegClass& C1, GkLineSegClass& C2, int& changed)
{
    changed = 0;
    if (C1.Homogenize(C2) != 1000 || C1.CleanupAndValidate(C2) != 1000)
        return 1001;
    // The edge and vertex lists of one merge are short: they start in
    // buffers here and go to the heap only when they outgrow them.
    GkPolyEdge* e1Buffer[16];
    GkPolyEdge* e2Buffer[16];
    GkTA<GkPolyEdge*> E1(16, e1Buffer, 0);
    GkTA<GkPolyEdge*> E2(16, e2Buffer, 0);
    E1.SetContext(m_pContext);
    E2.SetContext(m_pContext);
    if (C1.MergeClassifications(C2, nullptr, nullptr, &E1, &E2) != 1000)
        return 1001;

    // The changed edges lose their old relations; both sides are related anew.
    GkPolyEdge* r1Buffer[16];
    GkPolyEdge* r2Buffer[16];
    GkTA<GkPolyEdge*> R1(16, r1Buffer, 0);
    GkTA<GkPolyEdge*> R2(16, r2Buffer, 0);
    R1.Append(E1);
    R2.Append(E2);
    for (int side = 0; side < 2; ++side) {
        GkTA<GkPolyEdge*>& E = side ? E2 : E1;
        for (unsigned long k = 0; k < E.GetSize(); ++k) {
            GkPolyEdge* ring[2] = {E[k], E[k] ? E[k]->GetRadial() : nullptr};
            for (GkPolyEdge* e : ring) {
                if (!e)
                    continue;
                GkObject* partner = side ? GetBrep(e) : GetOther(e);
                if (!partner)
                    continue;
                GkPolyEdge* a = side ? static_cast<GkPolyEdge*>(partner) : e;
                GkPolyEdge* b = side ? e : static_cast<GkPolyEdge*>(partner);
                my_Drop(a, b);
                if (!my_contains(R1, a))
                    R1.Add(a);
                if (!my_contains(R2, b))
                    R2.Add(b);
            }
        }
    }
    for (unsigned long i = 0; i < R1.GetSize(); ++i) {
        GkPolyEdge* r = R1[i];
        if (!r || !r->GetStartVertex() || !r->GetEndVertex())
            continue;
        GkVector3d m;
        r->EvaluatePoint(0.5, m);
        GkVector3d a = r->GetStartPoint(), b = r->GetEndPoint();
        for (unsigned long j = 0; j < R2.GetSize(); ++j) {
            GkPolyEdge* s = R2[j];
            if (!s || !s->GetStartVertex() || !s->GetEndVertex())
                continue;
            double u = 0.0, d = 0.0;
            long status = s->DropPoint(m, u, d);
            if (status != 1000)
                return MY_FAIL(status);
            double const T = s->GetTolerance() + r->GetTolerance();
            if (d >= T)
                continue;
            GkVector3d sa = s->GetStartPoint(), sb = s->GetEndPoint();
            if (((b - sb).Length() < T && (a - sa).Length() < T) || ((a - sb).Length() < T && (b - sa).Length() < T))
                if (Relate(r, s) != 1000)
                    gkos_ErrorMessage(1024L, "GkPolyIntersector", (unsigned long)__LINE__,
                                      "Possible Problem Relating Edges");
        }
    }

    GkPolyVertex* removedBuffer[16];
    GkPolyVertex* keptBuffer[16];
    GkPolyEdge* changedBuffer[16];
    GkTA<GkPolyVertex*> removed(16, removedBuffer, 0);
    GkTA<GkPolyVertex*> kept(16, keptBuffer, 0);
    GkTA<GkPolyEdge*> changedEdges(16, changedBuffer, 0);
    removed.SetContext(m_pContext);
    kept.SetContext(m_pContext);
    changedEdges.SetContext(m_pContext);
    int previousEnd = 0;
    // Follows a vertex through the merges of this pass, keeping the
    // classification in step. A classification may still name a vertex or
    // an edge that the repair deleted: such an element is only compared
    // with the lists of the repair, by address, and never cast or read.
    auto follow = [&](GkLineSegClass& C, GkObject* o) -> GkPolyVertex* {
        unsigned long guard = 0;
        while (o && guard++ < removed.GetSize() + 1) {
            unsigned long index = 0;
            while (index < removed.GetSize() && (const void*)removed[index] != (const void*)o)
                ++index;
            if (index == removed.GetSize())
                break;
            C.ReplaceVertex(removed[index], kept[index]);
            o = kept[index];
        }
        return static_cast<GkPolyVertex*>(o);
    };
    auto changedHolds = [&](const GkObject* o) {
        for (unsigned long k = 0; k < changedEdges.GetSize(); ++k)
            if ((const void*)changedEdges[k] == (const void*)o)
                return true;
        return false;
    };
    // Two vertices of one place: the 1.3 rule on their tolerances, then the
    // repair; both are followed again, since the repair may merge them away.
    auto squeeze = [&](GkObject* ov, GkObject* ow, GkPolyVertex*& v, GkPolyVertex*& w) {
        v = follow(C1, ov);
        w = follow(C2, ow);
        if (!v || !w)
            return false;
        double const d = 1.3 * (v->GetPoint() - w->GetPoint()).Length();
        if (d > v->GetTolerance())
            v->SetTolerance(d);
        if (d > w->GetTolerance())
            w->SetTolerance(d);
        CheckForSqueezeVertices(v, w, removed, kept, changedEdges);
        v = follow(C1, v);
        w = follow(C2, w);
        if (changedEdges.GetSize())
            changed = 1;
        return true;
    };
    for (unsigned long k = 0; k < C1.GetSize() && k < C2.GetSize(); ++k) {
        GkLineSegInterval& i1 = C1[k];
        GkLineSegInterval& i2 = C2[k];
        GkPolyVertex* startVertex = nullptr;
        GkPolyVertex* endVertex = nullptr;
        if (i1.m_sStartClass.GetPointClass() == GK_POLY_POINT_ON_VERTEX &&
            i2.m_sStartClass.GetPointClass() == GK_POLY_POINT_ON_VERTEX && !previousEnd) {
            GkPolyVertex *v = nullptr, *w = nullptr;
            if (squeeze(i1.m_sStartClass.GetObject(), i2.m_sStartClass.GetObject(), v, w)) {
                startVertex = v;
                long status = Relate(v, w);
                if (status != 1000)
                    return MY_FAIL(status);
            }
        }
        if (i1.m_sMidClass.GetPointClass() == GK_POLY_POINT_ON_EDGE &&
            i2.m_sMidClass.GetPointClass() == GK_POLY_POINT_ON_EDGE) {
            GkObject* e1 = i1.m_sMidClass.GetObject();
            GkObject* e2 = i2.m_sMidClass.GetObject();
            if (e1 && e2 && !changedHolds(e1) && !changedHolds(e2))
                if (Relate(e1, e2) != 1000)
                    gkos_ErrorMessage(1023L, "GkPolyIntersector", (unsigned long)__LINE__,
                                      "Possible Problem Relating Edges");
        }
        if (i1.m_sEndClass.GetPointClass() == GK_POLY_POINT_ON_VERTEX &&
            i2.m_sEndClass.GetPointClass() == GK_POLY_POINT_ON_VERTEX) {
            GkPolyVertex *v = nullptr, *w = nullptr;
            if (squeeze(i1.m_sEndClass.GetObject(), i2.m_sEndClass.GetObject(), v, w)) {
                endVertex = w;
                if (v->GetOwner() && w->GetOwner()) {
                    long status = Relate(v, w);
                    if (status != 1000)
                        return MY_FAIL(status);
                }
            }
            previousEnd = 1;
        } else
            previousEnd = 0;
        // The end's repair may have merged the start's vertex away: both
        // are followed to the vertices that stand for them now.
        if (startVertex)
            startVertex = follow(C1, startVertex);
        if (endVertex)
            endVertex = follow(C2, endVertex);
        if (startVertex && endVertex &&
            (startVertex->GetPoint() - endVertex->GetPoint()).Length() <
                startVertex->GetTolerance() + endVertex->GetTolerance())
            CheckForSqueezeVertices(startVertex, endVertex, removed, kept, changedEdges);
        if (changedEdges.GetSize() || removed.GetSize())
            changed = 1;
    }
    return 1000;
}

long GkPolyIntersector::MergeCoincidentFaces(GkPolyFace* P, GkPolyFace* F)
{
    if (!P || !F)
        return MY_FAIL(1006);
    GkPolyFace* P2 = P->GetCPolyFace() ? P->GetCPolyFace() : P;
    GkPolyFace* F2 = F->GetCPolyFace() ? F->GetCPolyFace() : F;
    GkExtent3d pBox, fBox, B;
    long status = P2->CalculateBoundingBox(pBox);
    if (status == 1000)
        status = F2->CalculateBoundingBox(fBox);
    if (status != 1000)
        return MY_FAIL(status);
    pBox.ExpandAbsolute(m_dTolerance);
    if (pBox.AreDisjoint(fBox))
        return 1000;
    status = pBox.Intersect(fBox, B);
    if (status != 1000)
        return MY_FAIL(status);
    P2->NewMark2();
    if (F2->GetPolyBrep() != P2->GetPolyBrep())
        F2->NewMark2();
    GkTA<GkPolyEdge*> edges(*m_pContext);
    GkTA<GkPolyEdge*> again(*m_pContext);
    int changed = 1;
    unsigned long passes = 0, limit = 0;
    while (changed) {
        changed = 0;
        P2->GetPolyEdges(edges);
        if (!limit)
            limit = 20 * (edges.GetSize() + 1);
        if (++passes > limit)
            return MY_FAIL(1024);
        for (int side = 0; side < 2 && !changed; ++side) {
            GkPolyFace* face = side ? F2 : P2;
            face->GetPolyEdges(edges);
            for (unsigned long k = 0; k < edges.GetSize() && !changed; ++k) {
                GkPolyEdge* e = edges[k];
                if (e->IsMarked2())
                    continue;
                e->Mark2();
                if (side ? GetBrep(e) != nullptr : GetOther(e) != nullptr)
                    continue;
                GkExtent3d eBox;
                if (e->CalculateBoundingBox(eBox) != 1000)
                    continue;
                eBox.ExpandAbsolute(e->GetTolerance());
                if (eBox.AreDisjoint(B))
                    continue;
                double const base = side ? P->GetTolerance() : e->GetTolerance();
                double const T = base > m_dTolerance ? base : m_dTolerance;
                unsigned long const count = edges.GetSize();
                GkVector3d a = e->GetStartPoint(), b = e->GetEndPoint();
                status = side ? MergeLineSegOnFaces(P2, F2, T, a, b - a, nullptr, e, changed)
                              : MergeLineSegOnFaces(P2, F2, T, a, b - a, e, nullptr, changed);
                if (status != 1000)
                    return MY_FAIL(status);
                if (!changed) {
                    face->GetPolyEdges(again);
                    if (again.GetSize() != count)
                        changed = 1;
                }
            }
        }
    }
    return 1000;
}

long GkPolyIntersector::DistanceFromPointToFace(GkVector3d point, GkPolyFace* face, double& distance)
{
    distance = 0.0;
    if (!face || !face->GetContext())
        return MY_FAIL(1006);
    GkTA<GkPolyFace*> faces(*face->GetContext());
    if (face->GetCPolyFace())
        face->GetFacesOfComposite(faces);
    else
        faces.Add(face);
    // Nearest point of the outer loops: the plane when the foot lies inside
    // the loop, else the nearest boundary segment.
    double best = 1e20;
    GkTA<GkPolyEdge*> edges(*face->GetContext());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkPolyLoop* loop = faces[i]->GetOuterLoop();
        if (!loop)
            continue;
        loop->GetPolyEdges(edges);
        if (edges.GetSize() < 1)
            continue;
        GkVector3d n = faces[i]->GetNormal(1, 0);
        if (n.Length() > 0.5 && edges.GetSize() >= 3) {
            double const h = (point - edges[0]->GetStartPoint()).Dot(n);
            GkVector3d const foot = point - h * n;
            int inside = 0;
            if (faces[i]->PointInLoopTest(loop, foot, inside, 1) == 1000 && inside)
                best = std::fabs(h) < best ? std::fabs(h) : best;
        }
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkVector3d const a = edges[k]->GetStartPoint();
            GkVector3d const d = edges[k]->GetEndPoint() - a;
            double const dd = d.Dot(d);
            double s = dd > 1e-24 ? (point - a).Dot(d) / dd : 0.0;
            s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
            double const l = (point - (a + s * d)).Length();
            if (l < best)
                best = l;
        }
    }
    if (best >= 1e20)
        return MY_FAIL(1001);
    distance = best;
    return 1000;
}

// ---- vertex repair ----------------------------------------------------------------

// Merges remove into keep in the B-rep of the side: through the edge between
// them when there is one (squeezed away), else by gluing the two vertices.
// The edges removed or replaced and the faces left around keep come back.
long GkPolyIntersector::my_Combine(int side, GkPolyVertex* keep, GkPolyVertex* remove,
                                   GkPolyVertex*& removedVertex, GkPolyVertex*& keptVertex,
                                   GkTA<GkPolyEdge*>& changed)
{
    GkPolyBrep* brep = side ? m_pOther : m_pBrep;
    if (!brep || !keep || !remove)
        return MY_FAIL(1006);
    GkTA<GkPolyEdge*> returned(*m_pContext);
    GkPolyEdge* between = nullptr;
    long status = 1000;
    if (keep->FindPolyEdgeBetween(remove, between) == 1000 && between) {
        between->GetAllRadials(returned);
        status = brep->SqueezeEdge(between, keep, 0);
    } else if (my_share_face(keep, remove)) {
        // Gluing two corners of one face pinches its loop onto one vertex:
        // a curve end left inside a face a hair from its edge, glued to the
        // vertex made on that edge, left the cut as a slit, and the face's
        // classification then let later segments run off it. An edge made
        // between them first splits the face along the cut; collapsing that
        // edge then merges the two.
        GkTA<GkPolyFace*> split(*m_pContext);
        status = brep->CombineCoincidentVertices(keep, remove, returned, split);
    } else
        status = brep->GlueVertices(keep, remove, returned);
    if (status != 1000)
        return MY_FAIL(status);
    for (unsigned long k = 0; k < returned.GetSize(); ++k) {
        GkPolyEdge* e = returned[k];
        if (!e)
            continue;
        changed.Add(e);
        if (side) {
            if (GkObject* p = GetBrep(e))
                my_Drop(p, e);
        } else if (GkObject* o = GetOther(e))
            my_Drop(e, o);
    }
    removedVertex = remove;
    keptVertex = keep;
    GkTA<GkPolyFace*> faces(*m_pContext);
    keep->GetPolyFaces(faces);
    for (unsigned long k = 0; k < faces.GetSize(); ++k) {
        int squeezed = 0;
        GkPolyEdge *e1 = nullptr, *e2 = nullptr, *r1 = nullptr, *r2 = nullptr;
        GkPolyEdge* before[2] = {nullptr, nullptr};
        GkObject* partners[2] = {nullptr, nullptr};
        GkTA<GkPolyEdge*> own(*m_pContext);
        faces[k]->GetPolyEdges(own);
        if (own.GetSize() != 2)
            continue;
        // The partners are looked up before the squeeze changes anything.
        for (int j = 0; j < 2; ++j) {
            before[j] = own[j];
            partners[j] = side ? GetBrep(own[j]) : GetOther(own[j]);
        }
        status = brep->SqueezeFaceIfDegenerate(faces[k], keep->GetTolerance(), squeezed, e1, e2, r1, r2);
        if (status != 1000)
            return MY_FAIL(status);
        if (!squeezed)
            continue;
        changed.Add(e1);
        changed.Add(e2);
        GkPolyEdge* es[2] = {e1, e2};
        GkPolyEdge* rs[2] = {r1, r2};
        for (int j = 0; j < 2; ++j) {
            GkObject* o = es[j] == before[0] ? partners[0] : (es[j] == before[1] ? partners[1] : nullptr);
            if (!o)
                continue;
            if (side)
                my_Drop(o, es[j]);
            else
                my_Drop(es[j], o);
            GkPolyEdge* r = rs[j];
            if (!r)
                continue;
            GkPolyEdge* rn = r->GetRadial();
            int const free = side ? (!GetBrep(r) && (!rn || !GetBrep(rn))) : (!GetOther(r) && (!rn || !GetOther(rn)));
            if (!free)
                continue;
            status = side ? Relate(o, r) : Relate(r, o);
            if (status != 1000)
                return MY_FAIL(status);
        }
    }
    return 1000;
}

long GkPolyIntersector::BrepCombineCoincidentVertices(GkPolyVertex* keep, GkPolyVertex* remove,
                                                      GkPolyVertex*& removedVertex, GkPolyVertex*& keptVertex,
                                                      GkTA<GkPolyEdge*>& changed)
{
    return my_Combine(0, keep, remove, removedVertex, keptVertex, changed);
}

long GkPolyIntersector::OtherBrepCombineCoincidentVertices(GkPolyVertex* keep, GkPolyVertex* remove,
                                                           GkPolyVertex*& removedVertex, GkPolyVertex*& keptVertex,
                                                           GkTA<GkPolyEdge*>& changed)
{
    return my_Combine(1, keep, remove, removedVertex, keptVertex, changed);
}

long GkPolyIntersector::SplitEdgesAroundVertex(int side, GkPolyVertex* v, GkTA<GkPolyVertex*>& made)
{
    made.ReSet();
    if (!v)
        return MY_FAIL(1006);
    GkTA<GkPolyEdge*> starting(*m_pContext);
    v->GetStartingPolyEdges(starting);
    GkVector3d const P = v->GetPoint();
    GkTA<GkPolyEdge*> ring(*m_pContext);
    GkTA<GkPolyEdge*> otherRing(*m_pContext);
    for (unsigned long i = 0; i < starting.GetSize(); ++i) {
        GkPolyEdge* e = starting[i];
        for (int j = 0; j < 2; ++j) {
            GkPolyEdge* c = e->GetCCWPolyEdge();
            if (!c)
                return 1001;
            if (j == 1) {
                GkPolyEdge* p = e->GetCWPolyEdge();
                c = p ? p->GetCWPolyEdge() : nullptr;
                if (!c)
                    return 1001;
            }
            if (c->Length() < 1e-12)
                continue;
            double t = 0.0, d = 0.0;
            long status = c->DropPoint(P, t, d);
            if (status != 1000)
                return MY_FAIL(status);
            double const T = v->GetTolerance() + c->GetTolerance();
            if (d > T / 2)
                continue;
            GkVector3d Q;
            status = c->EvaluatePoint(t, Q);
            if (status != 1000)
                return MY_FAIL(status);
            if ((Q - c->GetStartPoint()).Length() <= T || (Q - c->GetEndPoint()).Length() <= T)
                continue;
            c->GetAllRadials(ring);
            GkPolyEdge* r = nullptr;
            for (unsigned long k = 0; k < ring.GetSize() && !r; ++k)
                r = static_cast<GkPolyEdge*>(side ? GetBrep(ring[k]) : GetOther(ring[k]));
            GkPolyFace* face = c->GetPolyFace();
            if (!face)
                return MY_FAIL(1006);
            GkPolyEdge* c2 = nullptr;
            GkPolyVertex* p = nullptr;
            status = face->MakeVertexSplitPolyEdge(c, Q, c2, p);
            if (status != 1000)
                return MY_FAIL(status);
            made.Add(p);
            if (!r)
                continue;
            r->GetAllRadials(otherRing);
            for (unsigned long a = 0; a < ring.GetSize(); ++a)
                for (unsigned long b = 0; b < otherRing.GetSize(); ++b) {
                    GkObject* x = side ? GetBrep(ring[a]) : GetOther(ring[a]);
                    if (x == otherRing[b]) {
                        if (side)
                            my_Drop(otherRing[b], ring[a]);
                        else
                            my_Drop(ring[a], otherRing[b]);
                    }
                }
            GkPolyFace* rFace = r->GetPolyFace();
            if (!rFace)
                return MY_FAIL(1006);
            GkPolyEdge* r2 = nullptr;
            GkPolyVertex* p2 = nullptr;
            status = rFace->MakeVertexSplitPolyEdge(r, Q, r2, p2);
            if (status != 1000)
                return MY_FAIL(status);
            GkVector3d const mc = my_midpoint(c);
            GkPolyEdge* withC = r;
            GkPolyEdge* withC2 = r2;
            if ((my_midpoint(r2) - mc).Length() < (my_midpoint(r) - mc).Length()) {
                withC = r2;
                withC2 = r;
            }
            GkObject* pairs[3][2] = {{c, withC}, {c2, withC2}, {p, p2}};
            for (auto& pair : pairs) {
                status = side ? Relate(pair[1], pair[0]) : Relate(pair[0], pair[1]);
                if (status != 1000)
                    return MY_FAIL(status);
            }
            if ((my_midpoint(c) - my_midpoint(withC)).Length() > c->GetTolerance() ||
                (my_midpoint(c2) - my_midpoint(withC2)).Length() > c->GetTolerance())
                return MY_FAIL(1001);
        }
    }
    return 1000;
}

long GkPolyIntersector::CheckAndSplitEdgesAroundVertex(int side, GkPolyVertex* v, GkTA<GkPolyVertex*>& removed,
                                                       GkTA<GkPolyVertex*>& kept, GkTA<GkPolyEdge*>& changed)
{
    GkTA<GkPolyVertex*> made(*m_pContext);
    GkTA<GkPolyVertex*> candidates(*m_pContext);
    GkTA<GkPolyEdge*> starting(*m_pContext);
    for (unsigned long round = 0;; ++round) {
        if (round >= kMaxVertexMerges) {
            gkos_ErrorMessage(1024L, "GkPolyIntersector", (unsigned long)__LINE__,
                              "Vertex repair stopped after too many merges");
            return 1024;
        }
        long status = SplitEdgesAroundVertex(side, v, made);
        if (status != 1000)
            return MY_FAIL(status);
        candidates.Copy(made);
        if (!v->IsSingleVertexLoop()) {
            v->GetStartingPolyEdges(starting);
            for (unsigned long k = 0; k < starting.GetSize(); ++k) {
                GkPolyVertex* u = starting[k]->GetEndVertex();
                if (u && u != v && starting[k]->Length() < v->GetTolerance() + u->GetTolerance())
                    candidates.Add(u);
            }
        }
        if (!candidates.GetSize())
            return 1000;
        GkPolyVertex *gone = nullptr, *stays = nullptr;
        status = side ? OtherBrepCombineCoincidentVertices(v, candidates[0], gone, stays, changed)
                      : BrepCombineCoincidentVertices(v, candidates[0], gone, stays, changed);
        if (status != 1000)
            return MY_FAIL(status);
        if (side) {
            if (GkObject* p = GetBrep(gone))
                my_Drop(p, gone);
        } else if (GkObject* o = GetOther(gone))
            my_Drop(gone, o);
        removed.Add(gone);
        kept.Add(v);
    }
}

long GkPolyIntersector::CheckForSqueezeVertices(GkPolyVertex* v, GkPolyVertex* w, GkTA<GkPolyVertex*>& removed,
                                                GkTA<GkPolyVertex*>& kept, GkTA<GkPolyEdge*>& changed)
{
    if (!v || !w)
        return MY_FAIL(1006);
    GkPolyVertex* p = static_cast<GkPolyVertex*>(GetOther(v));
    GkPolyVertex* q = static_cast<GkPolyVertex*>(GetBrep(w));
    if (w->GetTolerance() > 1.01 * v->GetTolerance())
        v->SetTolerance(w->GetTolerance());
    if (v->GetTolerance() > 1.01 * w->GetTolerance())
        w->SetTolerance(v->GetTolerance());
    if (p == w && q == v)
        return 1000;
    long status = CheckAndSplitEdgesAroundVertex(0, v, removed, kept, changed);
    if (status == 1000)
        status = CheckAndSplitEdgesAroundVertex(1, w, removed, kept, changed);
    if (status != 1000)
        return MY_FAIL(status);
    int fixed = 0;
    if (kept.GetSize()) {
        status = FixRelationsAtVertex(v, w, fixed);
        if (status != 1000)
            return MY_FAIL(status);
    }
    p = static_cast<GkPolyVertex*>(GetOther(v));
    GkPolyVertex* merged = nullptr;
    if (p && p != w) {
        my_Drop(v, p);
        if ((p->GetPoint() - w->GetPoint()).Length() > 50.0 * (p->GetTolerance() + w->GetTolerance()))
            return MY_FAIL(1001);
        GkPolyVertex *gone = nullptr, *stays = nullptr;
        status = OtherBrepCombineCoincidentVertices(w, p, gone, stays, changed);
        if (status != 1000)
            return MY_FAIL(status);
        removed.Add(gone);
        kept.Add(stays);
        merged = gone;
        FixRelationsAtVertex(v, w, fixed);
    }
    // Within one model the vertex just merged away can still be named as
    // w's partner: that relation is dropped, never followed (not even cast).
    GkObject* partner = GetBrep(w);
    if (partner && merged && partner == static_cast<GkObject*>(merged)) {
        my_Drop(nullptr, w);
        partner = nullptr;
    }
    q = static_cast<GkPolyVertex*>(partner);
    if (q && q != v) {
        my_Drop(q, w);
        if ((v->GetPoint() - q->GetPoint()).Length() > 50.0 * (q->GetTolerance() + v->GetTolerance()))
            return MY_FAIL(1001);
        GkPolyVertex *gone = nullptr, *stays = nullptr;
        status = BrepCombineCoincidentVertices(v, q, gone, stays, changed);
        if (status != 1000)
            return MY_FAIL(status);
        removed.Add(gone);
        kept.Add(stays);
        FixRelationsAtVertex(v, w, fixed);
    }
    return 1000;
}

long GkPolyIntersector::FixRelationsAtVertex(GkPolyVertex* v, GkPolyVertex* w, int& changed)
{
    changed = 0;
    if (!v || !w)
        return 1000;
    GkTA<GkPolyEdge*> edges(*m_pContext);
    v->GetPolyEdges(edges);
    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
        GkPolyVertex* u = edges[k]->GetEndVertex();
        if (!u)
            continue;
        GkPolyEdge* a = nullptr;
        GkPolyFace* face = nullptr;
        v->FindPolyEdgeOrFaceBetween(u, a, face);
        if (!a)
            continue;
        GkObject* o = GetOther(a);
        GkPolyVertex* u2 = static_cast<GkPolyVertex*>(GetOther(u));
        if (!u2)
            continue;
        GkPolyEdge* b = nullptr;
        GkPolyFace* bFace = nullptr;
        w->FindPolyEdgeOrFaceBetween(u2, b, bFace);
        if (!b || b == o)
            continue;
        if (o)
            my_Drop(a, o);
        if (GetOther(a) != b) {
            Relate(a, b);
            changed = 1;
        }
    }
    return 1000;
}

long GkPolyIntersector::FixGaps(GkTA<GkPolyVertex*>& vertices, int& changed)
{
    changed = 0;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkPolyVertex* v = vertices[i];
        GkPolyVertex* w = v ? static_cast<GkPolyVertex*>(GetOther(v)) : nullptr;
        if (!w)
            continue;
        int fixed = 0;
        long status = FixRelationsAtVertex(v, w, fixed);
        if (status != 1000)
            return MY_FAIL(status);
        if (fixed)
            changed = 1;
    }
    GkTA<GkPolyEdge*> returned(*m_pContext);
    // Joining the two ends of one open curve that is itself no longer than
    // the join distance merges them across the whole curve: its edges, edges
    // of the model, collapse to a point. Where the tolerance is coarse against
    // the model (two solids touching along an edge shorter than two hundred
    // tolerances) that cut a corner off a solid and still answered 1000. The
    // curve is followed from an end along its related edges to its other end;
    // a long curve whose ends nearly meet is closed by the join as before.
    GkTA<GkPolyEdge*> around(*m_pContext);
    auto otherEnd = [&](GkPolyVertex* from, double& length) -> GkPolyVertex* {
        length = 0.0;
        GkPolyVertex* previous = nullptr;
        GkPolyVertex* at = from;
        unsigned long steps = m_pBrep->GetVertexList() ? m_pBrep->GetVertexList()->GetSize() : 0;
        while (steps--) {
            at->GetPolyEdges(around);
            // The vertices one related edge away, each once (both edges of a
            // radial pair lead to the same one).
            GkPolyVertex* next = nullptr;
            GkPolyVertex* seen[3] = {nullptr, nullptr, nullptr};
            unsigned long ways = 0;
            for (unsigned long k = 0; k < around.GetSize() && ways < 3; ++k) {
                GkPolyEdge* e = around[k];
                if (!GetOther(e))
                    continue;
                GkPolyVertex* far = e->GetStartVertex() == at ? e->GetEndVertex() : e->GetStartVertex();
                if (!far || far == at || far == seen[0] || far == seen[1])
                    continue;
                seen[ways++] = far;
                if (far != previous)
                    next = far;
            }
            // An end has one way on, a point along the curve two; a branch
            // or a dead end stops the walk there.
            if (!next || (at != from && ways > 2))
                return at;
            if (at != from && ways < 2)
                return at;
            length += (next->GetPoint() - at->GetPoint()).Length();
            previous = at;
            at = next;
            if (at == from)
                return nullptr;
        }
        return nullptr;
    };
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkPolyVertex* a = vertices[i];
        if (!a)
            continue;
        unsigned long bi = 0;
        GkPolyVertex* b = nullptr;
        double best = 0.0;
        double curve = 0.0;
        GkPolyVertex* const own = otherEnd(a, curve);
        for (unsigned long j = i + 1; j < vertices.GetSize(); ++j) {
            GkPolyVertex* c = vertices[j];
            if (!c || (c == own && curve < 100.0 * (a->GetTolerance() + c->GetTolerance())))
                continue;
            double const d = (a->GetPoint() - c->GetPoint()).Length();
            if (d < 100.0 * (a->GetTolerance() + c->GetTolerance()) && (!b || d < best)) {
                b = c;
                bi = j;
                best = d;
            }
        }
        if (!b)
            continue;
        GkPolyVertex* a2 = static_cast<GkPolyVertex*>(GetOther(a));
        GkPolyVertex* b2 = static_cast<GkPolyVertex*>(GetOther(b));
        if (!a2 || !b2)
            return MY_FAIL(1006);
        vertices[i] = nullptr;
        vertices[bi] = nullptr;
        GkPolyVertex *gone = nullptr, *stays = nullptr;
        GkTA<GkPolyEdge*> first(*m_pContext);
        GkTA<GkPolyEdge*> second(*m_pContext);
        my_Drop(b, b2);
        long status = my_Combine(0, a, b, gone, stays, first);
        if (status == 1000)
            status = my_Combine(1, a2, b2, gone, stays, second);
        if (status != 1000)
            return MY_FAIL(status);
        changed = 1;
    }
    for (unsigned long k = 0; k < vertices.GetSize(); ++k) {
        GkPolyVertex* a = vertices[k];
        if (!a)
            continue;
        GkPolyVertex* b = nullptr;
        double best = 0.0;
        for (unsigned long j = k + 1; j < vertices.GetSize(); ++j) {
            GkPolyVertex* c = vertices[j];
            if (!c)
                continue;
            double const d = (a->GetPoint() - c->GetPoint()).Length();
            if (!b || d < best) {
                b = c;
                best = d;
            }
        }
        if (!b)
            continue;
        GkPolyEdge* edge = nullptr;
        GkPolyFace* face = nullptr;
        a->FindPolyEdgeOrFaceBetween(b, edge, face);
        if (!edge && !face)
            continue;
        GkPolyVertex* a2 = static_cast<GkPolyVertex*>(GetOther(a));
        GkPolyVertex* b2 = static_cast<GkPolyVertex*>(GetOther(b));
        if (!a2 || !b2)
            return MY_FAIL(1006);
        GkPolyEdge* edge2 = nullptr;
        GkPolyFace* face2 = nullptr;
        a2->FindPolyEdgeOrFaceBetween(b2, edge2, face2);
        if (!edge2 && !face2)
            continue;
        if (!edge && !edge2) {
            if (!face->CanMakeEdgeBetweenVerts(a, b) || !face2->CanMakeEdgeBetweenVerts(a2, b2))
                continue;
            GkPolyLoop* loop = nullptr;
            GkPolyFace* made = nullptr;
            long status = m_pBrep->MakeEdgeInFace(face, a, b, face->GetTolerance(), edge, loop, made);
            if (status == 1000)
                status = m_pOther->MakeEdgeInFace(face2, a2, b2, face2->GetTolerance(), edge2, loop, made);
            if (status != 1000)
                return MY_FAIL(status);
        }
        if (edge && edge2) {
            Relate(edge, edge2);
            changed = 1;
        } else
            MY_FAIL(1001);
    }
    return 1000;
}
