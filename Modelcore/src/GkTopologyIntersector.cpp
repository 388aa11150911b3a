#include "GkTopologyIntersector.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkMapPtrToPtr.h"
#include "GkOwningTopology.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cstdint>
#include <cstring>

#define GKTI_REPORT(code) gkos_ErrorMessage((long)(code), "GkTopologyIntersector", __LINE__, (unsigned short const*)0)

namespace {

// Copies a curve that must be a B-spline curve (1001 otherwise) into the context.
long my_copy_bspline(const GkContext& context, GkCurve*& curve)
{
    if (curve == nullptr || !curve->IsKindOf(14033)) {
        GKTI_REPORT(1001);
        return 1001;
    }
    curve = new (context) GkBSplineCurve(*static_cast<GkBSplineCurve*>(curve));
    return 1000;
}

// A parameter-space curve is kept only when it is a B-spline curve.
GkCurve* my_copy_uv_curve(const GkContext& context, GkCurve* curve)
{
    if (curve == nullptr || !curve->IsKindOf(14033))
        return nullptr;
    return new (context) GkBSplineCurve(*static_cast<GkBSplineCurve*>(curve));
}

void my_delete_results(GkIntersectionResults& r)
{
    if (r.m_pCurves == nullptr)
        return;
    for (GkTA<GkCurve*>* curves : {r.m_pCurves, r.m_pUVCurves1, r.m_pUVCurves2}) {
        for (unsigned long i = 0; curves && i < curves->GetSize(); ++i)
            delete (*curves)[i];
        delete curves;
    }
    delete r.m_pTypes;
    delete r.m_pDeviations;
    r = GkIntersectionResults();
}

// Makes both tolerances the larger one, raising only.
template <class T> long my_equalise_tolerances(T* a, T* b)
{
    long status = 1000;
    if (b->GetTolerance() > a->GetTolerance())
        status = a->SetTolerance(b->GetTolerance(), 1);
    if (status == 1000 && a->GetTolerance() > b->GetTolerance())
        status = b->SetTolerance(a->GetTolerance(), 1);
    if (status != 1000)
        GKTI_REPORT(status);
    return status;
}

// Each end of one edge within the limit of an end of the other.
bool my_ends_match(const GkEdge* a, const GkEdge* b, double limit)
{
    const GkVertex* va[2] = {a->GetVertex(), a->GetOtherVertex(a->GetVertex())};
    const GkVertex* vb[2] = {b->GetVertex(), b->GetOtherVertex(b->GetVertex())};
    for (const GkVertex* v : va)
        if (v == nullptr)
            return false;
    for (const GkVertex* v : vb)
        if (v == nullptr)
            return false;
    auto near = [limit](const GkVertex* p, const GkVertex* const* q) {
        return p->GetPoint().DistanceBetween(q[0]->GetPoint()) <= limit ||
               p->GetPoint().DistanceBetween(q[1]->GetPoint()) <= limit;
    };
    return near(va[0], vb) && near(va[1], vb) && near(vb[0], va) && near(vb[1], va);
}

// Records per block of the relation maps. A round relates a few elements per
// piece of a merge, and the maps empty after every round: blocks of 1,000
// records were threaded onto the free list whole at each round's first
// entry, and outnumbered half the buckets, so that the emptied table could
// not be cleared record by record and was given back and cleared afresh.
// The records' addresses change nothing: the maps hash their keys.
const unsigned long kRelationBlock = 16;

// Buckets for a round of relations between the two B-reps: an entry per
// related vertex, edge or face, at most twice the edges of both plus a few.
// The maps fill their tables on the first entry of each round, and 4,096
// cleared buckets cost more than relating a small body. Powers of two from
// 16 up to that default; 0 when neither B-rep is known (the default stays).
// The maps are looked up, and walked only for a sieve of their keys, which
// holds the same bits in any order: their size changes nothing but the time.
// The edge counts come from the lists' own counts: listing the edges of a
// large B-rep merged piece by piece, only to count them, cost more than the
// round's relating.
unsigned long my_relation_buckets(const GkBrep* primary, const GkBrep* other)
{
    if (!primary && !other)
        return 0;
    unsigned long entries = 8;
    for (const GkBrep* brep : {primary, other}) {
        const GkOwningTopology* list = brep ? brep->GetEdgeList() : nullptr;
        if (list && list->GetList())
            entries += 2 * list->GetSize();
    }
    unsigned long buckets = 16;
    while (buckets < entries && buckets < 4096)
        buckets *= 2;
    return buckets;
}

// The keys of a relation map as a sieve of their addresses: an element
// whose slot is clear is surely not a key. The common elements are asked for
// on every pass of a boolean, and a large B-rep merged piece by piece relates
// a few dozen of its thousands of elements: a byte test per element spares
// the map's lookup for all the others. A set slot says nothing, and the map
// answers as before. A slot is a byte, not a bit: the walk over the list
// costs a load and a compare per element where a bit cost a shift and a
// word's bit test more.
class my_key_sieve {
public:
    explicit my_key_sieve(const GkMapPtrToPtr& map)
    {
        const unsigned long wanted = 16 * static_cast<unsigned long>(map.GetCount());
        unsigned long slots = 1024;
        while (slots < wanted && slots < kMaxSlots)
            slots *= 2;
        m_mask = slots - 1;
        std::memset(m_slots, 0, slots);
        __MY_POSITION* pos = map.GetStartPosition();
        while (pos) {
            void* key = nullptr;
            void* value = nullptr;
            map.GetNextAssoc(pos, key, value);
            m_slots[my_slot(key, m_mask)] = 1;
        }
    }

    // Each element of an element list of a B-rep whose slot is set, in list
    // order, the list walked as GetAllAs lists it (a broken list up to one
    // past its count), without copying the list first: a large B-rep merged
    // piece by piece would be copied whole on every pass for the few
    // elements that are related. The element is asked with the object as the
    // map is, the way GetOther converts it.
    template <class T, class Hit> void EachListed(const GkOwningTopology* list, Hit hit) const
    {
        GkTopology* const head = list ? list->GetList() : nullptr;
        if (!head)
            return;
        unsigned long visits = static_cast<unsigned long>(list->GetSize()) + 1;
        const unsigned char* const slots = m_slots;
        const unsigned long mask = m_mask;
        GkTopology* e = head;
        do {
            T* const element = static_cast<T*>(e);
            if (slots[my_slot(static_cast<const GkObject*>(element), mask)])
                hit(element);
            if (--visits == 0)
                return;
            e = e->GetNext();
        } while (e && e != head);
    }

private:
    static const unsigned long kMaxSlots = 8192;
    // Elements are at least 16 bytes apart, as the maps' own hash assumes.
    // Masked before the shift, the same slot as the shifted address masked:
    // the walk then keeps the mask in place and needs no copy of it.
    static unsigned long my_slot(const void* key, unsigned long mask)
    {
        return static_cast<unsigned long>((reinterpret_cast<uintptr_t>(key) & (mask << 4)) >> 4);
    }
    unsigned char m_slots[kMaxSlots];
    unsigned long m_mask = 1023;
};

} // namespace

GkIntersectionTable::GkIntersectionTable(const GkContext& context)
    : m_aFirstSurfaces(context), m_aSecondSurfaces(context), m_aResults(context)
{
}

GkIntersectionTable::~GkIntersectionTable()
{
    for (unsigned long k = 0; k < m_aResults.GetSize(); ++k)
        my_delete_results(m_aResults[k]);
}

GkTopologyIntersector::GkTopologyIntersector(const GkContext& context)
    : m_nLaminaEdgeMode(0), m_bWireEdges(1), m_bIntersectionsInserted(0), m_bIgnoreTangency(0),
      m_bIgnoreSurfaceTangency(0), m_pContext(&context), m_pBrep(nullptr), m_pOther(nullptr),
      m_pPrimaryToOther(nullptr), m_pOtherToPrimary(nullptr), m_d3DApproxTolerance(0.0), m_dAngleTolerance(0.0),
      m_pIntersectionTable(nullptr), m_pSubset(nullptr)
{
}

GkTopologyIntersector::GkTopologyIntersector(const GkContext& context, GkBrep* primary, GkBrep* other,
                                             double approximationTolerance, double angleTolerance)
    : m_nLaminaEdgeMode(0), m_bWireEdges(1), m_bIntersectionsInserted(0), m_bIgnoreTangency(0),
      m_bIgnoreSurfaceTangency(0), m_pContext(&context), m_pBrep(primary), m_pOther(other),
      m_pPrimaryToOther(new (context) GkMapPtrToPtr(kRelationBlock, &context)), m_pOtherToPrimary(nullptr),
      m_d3DApproxTolerance(approximationTolerance),
      m_dAngleTolerance(angleTolerance), m_pIntersectionTable(nullptr), m_pSubset(nullptr)
{
    // No destructor runs for a constructor that throws: the first map goes
    // when the heap refuses the second.
    try {
        m_pOtherToPrimary = new (context) GkMapPtrToPtr(kRelationBlock, &context);
    } catch (...) {
        delete m_pPrimaryToOther;
        throw;
    }
}

GkTopologyIntersector::~GkTopologyIntersector()
{
    delete m_pIntersectionTable;
    delete m_pPrimaryToOther;
    delete m_pOtherToPrimary;
    delete m_pSubset;
}

long GkTopologyIntersector::Relate(GkObject* primary, GkObject* other)
{
    if (primary == nullptr || other == nullptr || m_pPrimaryToOther == nullptr) {
        GKTI_REPORT(1006);
        return 1006;
    }
    GkTopology* partner = GetOther(primary);
    if (partner != nullptr && partner != other)
        return 1001;
    partner = GetBrep(other);
    if (partner != nullptr && partner != primary)
        return 1001;
    if (primary->IsKindOf(16021)) {
        if (!other->IsKindOf(16021)) {
            GKTI_REPORT(1006);
            return 1006;
        }
        long status = my_equalise_tolerances(static_cast<GkVertex*>(primary), static_cast<GkVertex*>(other));
        if (status != 1000)
            return status;
    } else if (primary->IsKindOf(16016)) {
        if (!other->IsKindOf(16016)) {
            GKTI_REPORT(1006);
            return 1006;
        }
        GkEdge* a = static_cast<GkEdge*>(primary);
        GkEdge* b = static_cast<GkEdge*>(other);
        if (a->GetVertex() == nullptr || b->GetVertex() == nullptr)
            return 1001;
        double limit = 100.0 * (a->GetVertex()->GetTolerance() + b->GetVertex()->GetTolerance());
        if (!my_ends_match(a, b, limit))
            return 1001;
        long status = my_equalise_tolerances(a, b);
        if (status != 1000)
            return status;
    }
    if (m_pPrimaryToOther->GetCount() == 0 && m_pOtherToPrimary->GetCount() == 0) {
        unsigned long const buckets = my_relation_buckets(m_pBrep, m_pOther);
        if (buckets != 0 && buckets != m_pPrimaryToOther->GetHashTableSize())
            m_pPrimaryToOther->InitHashTable(buckets, 0);
        if (buckets != 0 && buckets != m_pOtherToPrimary->GetHashTableSize())
            m_pOtherToPrimary->InitHashTable(buckets, 0);
    }
    m_pPrimaryToOther->SetAt(primary, other);
    m_pOtherToPrimary->SetAt(other, primary);
    return 1000;
}

long GkTopologyIntersector::RemoveRelationship(GkTopology* primary, GkTopology* other)
{
    if (m_pPrimaryToOther)
        m_pPrimaryToOther->RemoveKey(primary);
    if (m_pOtherToPrimary)
        m_pOtherToPrimary->RemoveKey(other);
    return 1000;
}

GkTopology* GkTopologyIntersector::GetOther(GkObject* primary) const
{
    return m_pPrimaryToOther ? static_cast<GkTopology*>(m_pPrimaryToOther->GetValueAt(primary)) : nullptr;
}

GkTopology* GkTopologyIntersector::GetBrep(GkObject* other) const
{
    return m_pOtherToPrimary ? static_cast<GkTopology*>(m_pOtherToPrimary->GetValueAt(other)) : nullptr;
}

void GkTopologyIntersector::GetCommonEdges(GkTA<GkEdge*>& primaryEdges, GkTA<GkEdge*>& otherEdges) const
{
    primaryEdges.ReSet();
    otherEdges.ReSet();
    // Nothing related, nothing in common: a large B-rep merged piece by
    // piece is not walked for a piece that meets it nowhere.
    if (m_pBrep == nullptr || m_pPrimaryToOther == nullptr || m_pPrimaryToOther->GetCount() == 0)
        return;
    const my_key_sieve related(*m_pPrimaryToOther);
    related.EachListed<GkEdge>(m_pBrep->GetEdgeList(), [&](GkEdge* edge) {
        GkTopology* other = GetOther(edge);
        if (other != nullptr) {
            primaryEdges.Add(edge);
            otherEdges.Add(static_cast<GkEdge*>(other));
        }
    });
}

void GkTopologyIntersector::GetCommonVertices(GkTA<GkVertex*>& primaryVertices, GkTA<GkVertex*>& otherVertices) const
{
    primaryVertices.ReSet();
    otherVertices.ReSet();
    if (m_pBrep == nullptr || m_pPrimaryToOther == nullptr || m_pPrimaryToOther->GetCount() == 0)
        return;
    const my_key_sieve related(*m_pPrimaryToOther);
    related.EachListed<GkVertex>(m_pBrep->GetVertexList(), [&](GkVertex* vertex) {
        GkTopology* other = GetOther(vertex);
        if (other != nullptr) {
            primaryVertices.Add(vertex);
            otherVertices.Add(static_cast<GkVertex*>(other));
        }
    });
}

void GkTopologyIntersector::ClearRelations()
{
    if (m_pPrimaryToOther)
        m_pPrimaryToOther->RemoveAll();
    if (m_pOtherToPrimary)
        m_pOtherToPrimary->RemoveAll();
}

long GkTopologyIntersector::SetSubset(const GkTA<GkObject*>& elements)
{
    delete m_pSubset;
    m_pSubset = nullptr;
    if (elements.GetSize() == 0)
        return 1000;
    m_pSubset = new (*m_pContext) GkMapPtrToPtr(elements.GetSize() + 50, m_pContext);
    for (unsigned long i = 0; i < elements.GetSize(); ++i)
        m_pSubset->SetAt(elements[i], elements[i]);
    return 1000;
}

int GkTopologyIntersector::IsInSubset(const void* element) const
{
    void* value = nullptr;
    return m_pSubset != nullptr && m_pSubset->Lookup(element, value);
}

long GkTopologyIntersector::RegisterExistingSSI(GkSurface* first, GkSurface* second, const GkTA<GkCurve*>& curves,
                                                const GkTA<GkCurve*>& uvCurves1, const GkTA<GkCurve*>& uvCurves2,
                                                const GkTA<GkTsectCurveType>& types, const GkTA<double>& deviations)
{
    const GkContext& context = *m_pContext;
    if (m_pIntersectionTable == nullptr)
        m_pIntersectionTable = new (context) GkIntersectionTable(context);
    GkIntersectionResults results;
    if (curves.GetSize() > 0) {
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            if (curves[i] == nullptr || !curves[i]->IsKindOf(14033)) {
                GKTI_REPORT(1001);
                return 1001;
            }
        }
        results.m_pCurves = new (context) GkTA<GkCurve*>(context);
        results.m_pUVCurves1 = new (context) GkTA<GkCurve*>(context);
        results.m_pUVCurves2 = new (context) GkTA<GkCurve*>(context);
        results.m_pTypes = new (context) GkTA<GkTsectCurveType>(context);
        results.m_pDeviations = new (context) GkTA<double>(context);
        results.m_pTypes->Append(types);
        results.m_pDeviations->Append(deviations);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkCurve* copy = curves[i];
            my_copy_bspline(context, copy);
            results.m_pCurves->Add(copy);
            results.m_pUVCurves1->Add(i < uvCurves1.GetSize() ? my_copy_uv_curve(context, uvCurves1[i]) : nullptr);
            results.m_pUVCurves2->Add(i < uvCurves2.GetSize() ? my_copy_uv_curve(context, uvCurves2[i]) : nullptr);
        }
    }
    m_pIntersectionTable->m_aFirstSurfaces.Add(first);
    m_pIntersectionTable->m_aSecondSurfaces.Add(second);
    m_pIntersectionTable->m_aResults.Add(results);
    return 1000;
}

long GkTopologyIntersector::CheckIfHaveExistingSSI(const GkContext& context, const GkSurface* first,
                                                   const GkSurface* second, int& found, GkTA<GkCurve*>& curves,
                                                   GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2,
                                                   GkTA<GkTsectCurveType>& types, GkTA<double>& deviations)
{
    curves.ReSet();
    uvCurves1.ReSet();
    uvCurves2.ReSet();
    types.ReSet();
    deviations.ReSet();
    found = 0;
    if (m_pIntersectionTable == nullptr)
        return 1000;
    GkIntersectionTable& table = *m_pIntersectionTable;
    for (unsigned long k = 0; k < table.m_aResults.GetSize(); ++k) {
        if (table.m_aFirstSurfaces[k] != first || table.m_aSecondSurfaces[k] != second)
            continue;
        found = 1;
        GkIntersectionResults& r = table.m_aResults[k];
        if (r.m_pCurves == nullptr)
            continue;
        for (unsigned long i = 0; i < r.m_pCurves->GetSize(); ++i) {
            GkCurve* copy = (*r.m_pCurves)[i];
            long status = my_copy_bspline(context, copy);
            if (status != 1000)
                return status;
            curves.Add(copy);
            uvCurves1.Add(i < r.m_pUVCurves1->GetSize() ? my_copy_uv_curve(context, (*r.m_pUVCurves1)[i]) : nullptr);
            uvCurves2.Add(i < r.m_pUVCurves2->GetSize() ? my_copy_uv_curve(context, (*r.m_pUVCurves2)[i]) : nullptr);
        }
        types.Append(*r.m_pTypes);
        deviations.Append(*r.m_pDeviations);
    }
    if (found == 0) {
        for (unsigned long k = 0; k < table.m_aResults.GetSize(); ++k) {
            if (table.m_aFirstSurfaces[k] == first && table.m_aSecondSurfaces[k] == nullptr) {
                found = 1;
                break;
            }
        }
    }
    return 1000;
}

long GkTopologyIntersector::ClearExistingSSI()
{
    delete m_pIntersectionTable;
    m_pIntersectionTable = nullptr;
    return 1000;
}

namespace {

// Deleted elements leave their addresses to the pool, which hands them out
// again: the relation is dropped whichever side the element belongs to.
void my_forget(GkTopologyIntersector& ti, GkTopology* element)
{
    if (GkTopology* other = ti.GetOther(element))
        ti.RemoveRelationship(element, other);
    if (GkTopology* primary = ti.GetBrep(element))
        ti.RemoveRelationship(primary, element);
}

// Deleting a face of one edge loop, both of whose sides lie in one shell
// that keeps other faces, cannot split that shell: the loop's edges stay
// (as lamina or wire edges until they are deleted in turn) and still join
// everything the face touched. Such a face is deleted without the search
// for shell components, which walks the whole shell for every face.
int my_keeps_shell_whole(const GkFace* face, const GkTA<GkEdge*>& edges, const GkContext& context)
{
    GkFaceuse* upward = nullptr;
    GkFaceuse* other = nullptr;
    face->GetFaceuses(upward, other);
    if (upward == nullptr || other == nullptr || upward->GetShell() == nullptr ||
        upward->GetShell() != other->GetShell() || edges.GetSize() == 0)
        return 0;
    GkTA<GkLoop*> loops(context);
    face->GetLoops(loops);
    if (loops.GetSize() != 1)
        return 0;
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        GkTA<GkFace*> faces(context);
        edges[e]->GetFaces(faces);
        for (unsigned long k = 0; k < faces.GetSize(); ++k)
            if (faces[k] != face)
                return 1;
    }
    return 0;
}

} // namespace

long GkTopologyIntersector::DeleteFaces(const GkTA<GkFace*>& faces)
{
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        GkBrep* brep = face ? face->GetBrep() : nullptr;
        if (brep == nullptr) {
            GKTI_REPORT(1006);
            return 1006;
        }
        GkEdge* edgeBuffer[32];
        GkVertex* vertexBuffer[32];
        GkTA<GkEdge*> edges(32, edgeBuffer, 0);
        GkTA<GkVertex*> vertices(32, vertexBuffer, 0);
        edges.SetContext(m_pContext);
        vertices.SetContext(m_pContext);
        face->GetEdges(edges);
        face->GetVertices(vertices);
        my_forget(*this, face);
        long status = my_keeps_shell_whole(face, edges, *m_pContext) ? brep->DeleteFaceAdvanced(face, 1)
                                                                      : brep->DeleteFace(face);
        if (status != 1000) {
            GKTI_REPORT(status);
            return status;
        }
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            if (!edges[e]->IsWire())
                continue;
            my_forget(*this, edges[e]);
            status = brep->DeleteEdge(edges[e]);
            if (status != 1000) {
                GKTI_REPORT(status);
                return status;
            }
        }
        for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
            if (!vertices[v]->IsShellVertex())
                continue;
            my_forget(*this, vertices[v]);
            status = brep->DeleteVertex(vertices[v]);
            if (status != 1000) {
                GKTI_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}
