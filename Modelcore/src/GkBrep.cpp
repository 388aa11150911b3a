#include "GkBrep.h"

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrepCache.h"
#include "GkBrepData.h"
#include "GkBrepOps.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkLoopuseInternal.h"
#include "GkObjDelete.h"
#include "GkObjectUncleared.h"
#include "GkOwningTopologyInternal.h"
#include "GkPointClass.h"
#include "GkPoly.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSplitPoints.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologySolver.h"
#include "GkTree.h"
#include "GkTrimmingTools.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "GkSurfaceGeomInternal.h"
#include "GkFaceClassifyInternal.h"
#include "gkos_error.h"
#include "GkVertexInternal.h"

#include <cfloat>
#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>
#include <cstdint>
#include <memory>
#include <unordered_set>

namespace {

// Operations whose bodies belong to later work on the B-rep: they answer 1001.
#define GKBREP_NOT_YET()                                                                                         \
    do {                                                                                                         \
        GK_REPORT(1001);                                                                                         \
        return 1001;                                                                                             \
    } while (0)

// Reports a failing status from the current line and hands it back.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, GK_FILE, line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

// Temporarily sets an int field, restoring it on every way out.
class GkSwitchHold {
public:
    GkSwitchHold(int32_t& field, int32_t value) : m_rField(field), m_iSaved(field) { field = value; }
    ~GkSwitchHold() { m_rField = m_iSaved; }
    GkSwitchHold(GkSwitchHold const&) = delete;
    GkSwitchHold& operator=(GkSwitchHold const&) = delete;

private:
    int32_t& m_rField;
    int32_t m_iSaved;
};

} // namespace

// ============================================================================
// The object: construction, notification, fields, collectors, destruction
// ============================================================================

void* GkBrep::operator new(size_t) noexcept
{
    GK_REPORT(1001);
    return nullptr;
}

void* GkBrep::operator new(size_t size, GkContext const& context)
{
    return GkObject::operator new(size, context);
}

void GkBrep::operator delete(void* block)
{
    GkObject::operator delete(block);
}

void GkBrep::operator delete(void* block, GkContext const&)
{
    GkObject::operator delete(block);
}

GkBrep::GkBrep()
    : GkSAGObject(), m_bEditInProgress(0), m_bMakeComposites(0), m_pInfiniteRegion(nullptr), m_pFaces(nullptr),
      m_pEdges(nullptr), m_pCFaces(nullptr), m_pCEdges(nullptr), m_pVertices(nullptr), m_dTolerance(0.00001),
      m_pDeletedSurfaces(nullptr), m_pDeletedCurves(nullptr)
{
    // The guards give the pieces back if a later allocation throws.
    GkRegion* region = GkNewUnclearedElement<GkRegion>(this);
    GkObjDelete regionGuard(region);
    GK_ASSERT(region);
    if (region) {
        region->SetIsVoid(1);
        m_pInfiniteRegion = region;
        PreInsert(region);
    }
    GkOwningTopology** lists[5] = {&m_pFaces, &m_pEdges, &m_pCFaces, &m_pCEdges, &m_pVertices};
    GkObjDelete listGuards[5];
    for (int i = 0; i < 5; ++i) {
        GkOwningTopology* list = GkNewUnclearedElement<GkOwningTopology>(this);
        listGuards[i].SetObj(list);
        GK_ASSERT(list);
        if (list)
            list->SetOwner(this);
        *lists[i] = list;
    }
    regionGuard.Clear();
    for (int i = 0; i < 5; ++i)
        listGuards[i].Clear();
}

namespace {

// The elements of one of the B-rep's lists, collected before any of them is
// destroyed (destroying unlinks).
template <class T> void my_collect(GkOwningTopology* list, GkTA<T*>& out)
{
    out.ReSet();
    if (list)
        list->GetAllAs<T>(out);
}

// Whether the list's ring closes after its count and holds only elements it
// owns that carry no attribute: those can go without being unlinked one by
// one from a ring about to go, or the ring read into a list first. An
// attribute leaves its element after the element is off its ring, and may
// look at the ring then: a ring with such an element keeps the unlinking.
bool my_ring_detachable(GkOwningTopology const* owner)
{
    GkTopology* const head = owner->GetList();
    unsigned long const count = owner->GetSize();
    bool detachable = head && count;
    GkTopology* e = head;
    for (unsigned long k = 0; detachable && k < count; ++k) {
        detachable = e && e->GetOwner() == owner && !e->HasAttributeSlot();
        e = detachable ? e->GetNext() : nullptr;
    }
    return detachable && e == head;
}

// Deletes the elements of a detachable ring in list order, each handed to
// before just ahead of its deletion, and leaves the list empty.
template <class T, class Before> void my_delete_ring(GkOwningTopology* owner, Before&& before)
{
    GkTopology* e = owner->GetList();
    unsigned long const count = owner->GetSize();
    for (unsigned long k = 0; k < count; ++k) {
        GkTopology* const next = e->GetNext();
        T* const element = static_cast<T*>(e);
        before(element);
        element->SetOwner(nullptr);
        delete element;
        e = next;
    }
    owner->UpdateList(nullptr);
}

// Deletes the uses an edge or vertex holds, in list order, the owner's list
// left empty; the owner goes right after them. A ring that is not
// detachable goes as before: read into the list, each use unlinked as it
// goes, or off the ring itself when the list cannot be had.
template <class T> void my_delete_uses(GkOwningTopology* owner, GkTA<T*>& uses)
{
    if (my_ring_detachable(owner)) {
        my_delete_ring<T>(owner, [](T*) {});
        return;
    }
    try {
        owner->GetAllAs<T>(uses);
    } catch (std::bad_alloc const&) {
        gkowning_Drain<T>(owner, [](T* use) { delete use; });
        return;
    }
    for (unsigned long k = 0; k < uses.GetSize(); ++k)
        delete uses[k];
}

} // namespace

GkBrep::~GkBrep()
{
    Notify(GK_NOTIFY_DESTROY, this, nullptr);
    m_bEditInProgress = 1;
    GkContext const& context = *GetContext();

    // Each step reads its elements into a list before it deletes them. An
    // exhausted heap may refuse a list: the step then goes on from where it
    // stopped, off the B-rep's own lists, which needs no memory. A B-rep goes
    // whole, and a destructor may not throw.
    // A face reads its surface's owner as it goes. An edit cut short
    // between a face split off sharing its parent's surface and the
    // composite that takes the surface over leaves the surface with the
    // parent; the parent may go first, so the faces that do not own
    // their surfaces let go of them before any face goes.
    auto const letGoOfSharedSurface = [](GkFace* face) {
        if (face->m_pSurface && face->m_pSurface->GetOwner() != static_cast<GkObject*>(face))
            face->m_pSurface = nullptr;
    };
    // A composite made over faces whose surface the edit had not yet handed
    // it reads the owner at its deletion too, after the faces: it lets go of
    // a surface it does not own first, which it would not delete anyway.
    if (m_pCFaces && m_pCFaces->GetList()) {
        GkTopology* e = m_pCFaces->GetList();
        for (unsigned long i = 0; e && i < m_pCFaces->GetSize(); ++i, e = e->GetNext())
            letGoOfSharedSurface(static_cast<GkCFace*>(e));
    }
    auto const deleteLoopuse = [](GkLoopuse* loopuse) {
        GkLoop* loop = loopuse->m_pLoop;
        GkLoopuse* otherLoopuse = loopuse->m_pOtherLoopuse;
        delete loopuse;
        delete otherLoopuse;
        delete loop;
    };
    try {
        GkTA<GkFace*> faces(context);
        my_collect(m_pFaces, faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            letGoOfSharedSurface(faces[i]);
        // Shared by the faces: an array each was two allocations a face.
        GkTA<GkLoopuse*> loopuses(context);
        GkTA<GkLoopuse*> rest(context);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFace* face = faces[i];
            GkFaceuse* upward = face->m_pUpwardFaceuse;
            GkFaceuse* other = upward ? upward->m_pOtherFaceuse : nullptr;
            if (upward) {
                upward->GetAllAs<GkLoopuse>(loopuses);
                for (unsigned long k = 0; k < loopuses.GetSize(); ++k)
                    deleteLoopuse(loopuses[k]);
            }
            // Loopuses left on the other side (a damaged build) go too.
            if (other) {
                other->GetAllAs<GkLoopuse>(rest);
                for (unsigned long k = 0; k < rest.GetSize(); ++k)
                    delete rest[k];
            }
            delete upward;
            delete other;
            delete face;
        }
    } catch (std::bad_alloc const&) {
        // The faces still here are whole but for a face's loopuses gone
        // already: the list was refused before that face's others.
        if (m_pFaces && m_pFaces->GetList()) {
            GkTopology* e = m_pFaces->GetList();
            for (unsigned long i = 0; e && i < m_pFaces->GetSize(); ++i, e = e->GetNext())
                letGoOfSharedSurface(static_cast<GkFace*>(e));
        }
        gkowning_Drain<GkFace>(m_pFaces, [&](GkFace* face) {
            GkFaceuse* upward = face->m_pUpwardFaceuse;
            GkFaceuse* other = upward ? upward->m_pOtherFaceuse : nullptr;
            if (upward)
                gkowning_Drain<GkLoopuse>(upward, deleteLoopuse);
            if (other)
                gkowning_Drain<GkLoopuse>(other, [](GkLoopuse* loopuse) { delete loopuse; });
            delete upward;
            delete other;
            delete face;
        });
    }
    try {
        GkTA<GkCFace*> composites(context);
        my_collect(m_pCFaces, composites);
        for (unsigned long i = 0; i < composites.GetSize(); ++i)
            delete composites[i];
    } catch (std::bad_alloc const&) {
        gkowning_Drain<GkCFace>(m_pCFaces, [](GkCFace* composite) { delete composite; });
    }
    if (m_pCEdges && m_pCEdges->GetList()) {
        // Every member of a composite goes below and the composites after
        // them: a composite keeps its curve to the end and deletes it then.
        // Left to the members, each departure would go over every member
        // still there (a finely split edge is quadratic to delete).
        auto const keepCurveForComposite = [](GkCEdge* composite) {
            GkCurve* const shared = composite->m_pCurve;
            if (!shared || shared->GetOwner() != static_cast<GkObject*>(composite) || !composite->m_pEdges)
                return;
            for (unsigned long k = 0; k < composite->m_pEdges->GetSize(); ++k) {
                GkEdge* const member = composite->m_pEdges->GetAt(k);
                if (member && member->m_pCurve == shared)
                    member->m_pCurve = nullptr;
            }
        };
        try {
            GkTA<GkCEdge*> composites(context);
            my_collect(m_pCEdges, composites);
            for (unsigned long i = 0; i < composites.GetSize(); ++i)
                keepCurveForComposite(composites[i]);
        } catch (std::bad_alloc const&) {
            GkTopology* e = m_pCEdges->GetList();
            for (unsigned long i = 0; e && i < m_pCEdges->GetSize(); ++i, e = e->GetNext())
                keepCurveForComposite(static_cast<GkCEdge*>(e));
        }
    }
    {
        GkTA<GkEdgeuse*> uses(context);
        try {
            GkTA<GkEdge*> edges(context);
            my_collect(m_pEdges, edges);
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                my_delete_uses(edges[i], uses);
                delete edges[i];
            }
        } catch (std::bad_alloc const&) {
            gkowning_Drain<GkEdge>(m_pEdges, [&uses](GkEdge* edge) {
                my_delete_uses(edge, uses);
                delete edge;
            });
        }
    }
    // Edges leaving a composite may already have deleted it: collect now.
    try {
        GkTA<GkCEdge*> composites(context);
        my_collect(m_pCEdges, composites);
        for (unsigned long i = 0; i < composites.GetSize(); ++i)
            delete composites[i];
    } catch (std::bad_alloc const&) {
        gkowning_Drain<GkCEdge>(m_pCEdges, [](GkCEdge* composite) { delete composite; });
    }
    {
        // The vertices go last of the elements: nothing reads their list
        // while they go, and it goes after them.
        GkTA<GkVertexuse*> uses(context);
        auto const deleteVertex = [&uses](GkVertex* vertex) {
            my_delete_uses(vertex, uses);
            delete vertex;
        };
        if (m_pVertices && my_ring_detachable(m_pVertices)) {
            my_delete_ring<GkVertex>(m_pVertices, [&uses](GkVertex* vertex) { my_delete_uses(vertex, uses); });
        } else {
            try {
                GkTA<GkVertex*> vertices(context);
                my_collect(m_pVertices, vertices);
                for (unsigned long i = 0; i < vertices.GetSize(); ++i)
                    deleteVertex(vertices[i]);
            } catch (std::bad_alloc const&) {
                gkowning_Drain<GkVertex>(m_pVertices, deleteVertex);
            }
        }
    }
    {
        // A wire or vertex shell names a use as its head without holding it
        // in its list: the use is gone already.
        auto const deleteShell = [](GkShell* shell) {
            if (!shell->IsFaceuseShell())
                shell->SetContentHead(nullptr);
            delete shell;
        };
        auto const drainRegion = [&deleteShell](GkRegion* region) {
            gkowning_Drain<GkShell>(region, deleteShell);
            delete region;
        };
        try {
            GkTA<GkRegion*> regions(context);
            GetAllAs<GkRegion>(regions);
            GkTA<GkShell*> shells(context);
            for (unsigned long i = 0; i < regions.GetSize(); ++i) {
                try {
                    regions[i]->GetAllAs<GkShell>(shells);
                } catch (std::bad_alloc const&) {
                    drainRegion(regions[i]);
                    continue;
                }
                for (unsigned long k = 0; k < shells.GetSize(); ++k)
                    deleteShell(shells[k]);
                delete regions[i];
            }
        } catch (std::bad_alloc const&) {
            gkowning_Drain<GkRegion>(this, drainRegion);
        }
        m_pInfiniteRegion = nullptr;
    }
    GkOwningTopology** lists[5] = {&m_pFaces, &m_pEdges, &m_pCFaces, &m_pCEdges, &m_pVertices};
    for (int i = 0; i < 5; ++i) {
        if (*lists[i]) {
            (*lists[i])->SetOwner(nullptr);
            delete *lists[i];
            *lists[i] = nullptr;
        }
    }
    if (m_pDeletedSurfaces) {
        for (unsigned long i = 0; i < m_pDeletedSurfaces->GetSize(); ++i)
            delete (*m_pDeletedSurfaces)[i];
        delete m_pDeletedSurfaces;
        m_pDeletedSurfaces = nullptr;
    }
}

// Enters a new face, edge or vertex into the spatial trees of the B-rep's
// evaluation cache, so that the cache need not be rebuilt. A cache that
// cannot take it is dropped and made anew.
static void my_file_in_cache(GkBrep* brep, GkTopology* element)
{
    GkCacheObj* held = GkCacheMgr::GetObjectCache(GK_CACHE_BREP, brep);
    if (!held || !held->IsKindOf(GK_TYPE_BREP_CACHE))
        return;
    GkBrepCache* cache = static_cast<GkBrepCache*>(held);
    GkTree* tree = nullptr;
    GkObject* object = nullptr;
    GkExtent3d box;
    if (element->IsKindOf(GK_TYPE_FACE)) {
        GkFace* face = static_cast<GkFace*>(element);
        GkSurface* surface = face->GetSurfacePointer();
        if (!surface || surface->GetOwner() != static_cast<GkObject*>(face))
            return;
        long status = face->CalculateBoundingBox(box);
        if (status != 1000)
            GK_REPORT(status);
        box.ExpandAbsolute(face->GetTolerance());
        tree = cache->GetSurfaceTree();
        object = surface;
    } else if (element->IsKindOf(GK_TYPE_EDGE)) {
        GkEdge* edge = static_cast<GkEdge*>(element);
        GkCurve* curve = edge->GetCurve();
        if (!curve || curve->GetOwner() != static_cast<GkObject*>(edge))
            return;
        long status = curve->CalculateBoundingBox(edge->GetInterval(), &box, nullptr);
        if (status != 1000)
            GK_REPORT(status);
        box.ExpandAbsolute(edge->GetTolerance());
        tree = cache->GetCurveTree();
        object = curve;
    } else if (element->IsKindOf(GK_TYPE_VERTEX)) {
        GkVertex* vertex = static_cast<GkVertex*>(element);
        box = GkExtent3d(vertex->GetPoint());
        box.ExpandAbsolute(vertex->GetTolerance());
        tree = cache->GetVertexTree();
        object = vertex;
    } else {
        return;
    }
    cache->NoteLateFiling();
    if (tree && tree->AddToSpatialTree(box, object, 0) == 1000) {
        cache->NoteLateFiled(tree, box, object, 0);
        return;
    }
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, brep);
    GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep);
}

void GkBrep::Notify(GkNotifyOperation operation, void* first, void* second)
{
    switch (operation) {
    case GK_NOTIFY_PRE_EDIT:
    case GK_NOTIFY_DESTROY:
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, this);
        GkSAGObject::Notify(operation, first, second);
        return;
    case GK_NOTIFY_CREATE:
        if (first)
            my_file_in_cache(this, static_cast<GkTopology*>(first));
        return;
    case GK_NOTIFY_SPLIT: {
        GK_ASSERT(first || second);
        if (!m_bMakeComposites || !first || !second)
            return;
        GkTopology* old = static_cast<GkTopology*>(first);
        if (old->IsKindOf(GK_TYPE_FACE)) {
            GkFace* face = static_cast<GkFace*>(old);
            GkFace* piece = static_cast<GkFace*>(static_cast<GkTopology*>(second));
            GkSurface* surface = face->GetSurfacePointer();
            GkObject* owner = surface ? surface->GetOwner() : nullptr;
            if (owner && owner != static_cast<GkObject*>(face)) {
                GK_ASSERT(gktopo_IsCompositeFace(owner));
                if (gktopo_IsCompositeFace(owner))
                    static_cast<GkCFace*>(owner)->AddFace(piece);
            } else {
                GkCFace* composite = new (this) GkCFace(face, piece);
                if (composite && m_pCFaces->PostInsert(composite) != 1000)
                    GK_REPORT(1001);
            }
        } else if (old->IsKindOf(GK_TYPE_EDGE)) {
            GkEdge* edge = static_cast<GkEdge*>(old);
            GkEdge* piece = static_cast<GkEdge*>(static_cast<GkTopology*>(second));
            GkCurve* curve = edge->GetCurve();
            GkObject* owner = curve ? curve->GetOwner() : nullptr;
            if (owner && owner != static_cast<GkObject*>(edge)) {
                GK_ASSERT(owner->IsKindOf(GK_TYPE_CEDGE));
                if (owner->IsKindOf(GK_TYPE_CEDGE)) {
                    GkCEdge* composite = static_cast<GkCEdge*>(owner);
                    // What AddEdge does past its checks, for the piece the
                    // split has just made: it cannot be a member already.
                    if (piece == GkFreshSplitEdgeScope::Current() && piece->GetCurve() == composite->m_pCurve) {
                        composite->m_pEdges->Add(piece);
                        composite->m_sInterval.Union(piece->GetInterval(), composite->m_sInterval);
                        if (piece->GetTolerance() > composite->m_dTolerance)
                            composite->m_dTolerance = piece->GetTolerance();
                    } else {
                        composite->AddEdge(piece);
                    }
                }
            } else {
                GkCEdge* composite = new (this) GkCEdge(edge, piece, this);
                if (composite && m_pCEdges->PostInsert(composite) != 1000)
                    GK_REPORT(1001);
            }
        }
        return;
    }
    default:
        GkSAGObject::Notify(operation, first, second);
        return;
    }
}

long GkBrep::GetType() const
{
    return GK_TYPE_BREP;
}

int GkBrep::IsKindOf(long id) const
{
    return id == GK_TYPE_BREP || GkSAGObject::IsKindOf(id);
}

void GkBrep::SetTolerance(double tolerance)
{
    m_dTolerance = tolerance;
    GkContext const& context = *GetContext();
    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetTolerance() < tolerance)
            faces[i]->SetTolerance(tolerance);
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->GetTolerance() < tolerance)
            edges[i]->SetTolerance(tolerance, 1);
    GkTA<GkVertex*> vertices(context);
    GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (vertices[i]->GetTolerance() < tolerance)
            vertices[i]->SetTolerance(tolerance, 1);
}

void GkBrep::SetTolerance()
{
    GkExtent3d box;
    CalculateBoundingBox(box, 0);
    double length = box.GetSize().Length();
    // An empty box measures far above 1e15; NaN fails both tests and is caught too.
    if (!(length < 1e15) || !(length > 0.0))
        length = 1.0;
    SetTolerance(0.00001 * length);
}

long GkBrep::CalculateBoundingBox(GkExtent3d& box, int vertexAndEdgeOnly) const
{
    return gkbrep_BoundingBox(*this, vertexAndEdgeOnly, nullptr, nullptr, box);
}

long gkbrep_BoundingBox(GkBrep const& brep, int vertexAndEdgeOnly, gkbrep_EdgeBoxFn edgeBox, void* data,
                        GkExtent3d& box)
{
    GkContext const& context = *brep.GetContext();
    GkExtent3d result;
    GkTA<GkVertex*> vertices(context);
    brep.GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        result.AddPoint3d(vertices[i]->GetPoint());
    GkTA<GkEdge*> edges(context);
    brep.GetEdges(edges);
    int everyCurve = 1;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve* curve = edges[i]->GetCurve();
        if (!curve) {
            everyCurve = 0;
            continue;
        }
        GkExtent3d piece;
        long status = edgeBox ? edgeBox(data, *edges[i], piece)
                              : curve->CalculateBoundingBox(edges[i]->GetInterval(), &piece, nullptr);
        if (status != 1000)
            GKBREP_FAIL(status);
        result.Union(piece, result);
    }
    if (!vertexAndEdgeOnly) {
        // A face boxed by its vertices and edge curves adds nothing to the
        // box that holds all of them already; its edges are the B-rep's and
        // its box the union of the very same boxes. A box gone non-finite
        // keeps the union of every face in order, as does a face with an edge
        // lacking its curve (the face's box fails).
        int const finite = std::isfinite(result.m_vMin.x) && std::isfinite(result.m_vMin.y) &&
                           std::isfinite(result.m_vMin.z) && std::isfinite(result.m_vMax.x) &&
                           std::isfinite(result.m_vMax.y) && std::isfinite(result.m_vMax.z);
        GkTA<GkFace*> faces(context);
        brep.GetFaces(faces);
        GkEdge* edgeBuffer[64];
        GkTA<GkEdge*> faceEdges(64, edgeBuffer, 0);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            if (finite && gkface_BoxedByBoundary(faces[i])) {
                // A face's edges are among the B-rep's: when none of those
                // lacks its curve, neither does any of the face's.
                if (everyCurve)
                    continue;
                faces[i]->GetEdges(faceEdges);
                unsigned long k = 0;
                while (k < faceEdges.GetSize() && faceEdges[k]->GetCurve())
                    ++k;
                if (k == faceEdges.GetSize())
                    continue;
            }
            GkExtent3d piece;
            long status = faces[i]->CalculateBoundingBox(piece);
            if (status != 1000)
                GKBREP_FAIL(status);
            result.Union(piece, result);
        }
    }
    box = result;
    return 1000;
}

// A box that holds the box a curve is given over the interval, whether its
// span tree's or its governing points': the box of all its control points
// (the spans' points are convex combinations of them); a line's own box.
// The box of a plain face's vertices as GkFace::GetVertices lists them: its
// upward loopuses, each ring's start vertices once and a vertex loop's
// vertex, read in place; the loopuses are left in the list.
void gkbrep_PlainFaceVertexBox(const GkFace& face, GkTA<GkLoopuse*>& loopuses, GkExtent3d& box)
{
    face.GkFace::GetUpwardLoopuses(loopuses);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        const GkLoopuse* use = loopuses[i];
        if (use->IsVertexLoopuse()) {
            GkVertexuse* vu = use->GetVertexuse();
            if (vu && vu->GetVertex())
                box.AddPoint3d(vu->GetVertex()->GetPoint());
            continue;
        }
        gkloopuse_RingOnce(use->GetFirstEdgeuse(), &gkloopuse_StartVertexOf, [&](GkTopology* vertex) {
            box.AddPoint3d(static_cast<GkVertex*>(vertex)->GetPoint());
            return true;
        });
    }
}

// False for another kind of curve, or a record that does not hold it.
bool gkbrep_CurveHull(const GkCurve& curve, const GkExtent1d& interval, GkExtent3d& hull)
{
    // A curve with GkBSplineCurve's own type_info object is a B-spline curve
    // (== says so too), not a line: nearly every curve asked is told by
    // address, without the name compare an unequal == makes. Others by name.
    const std::type_info& type = typeid(curve);
    const bool spline = &type == &typeid(GkBSplineCurve);
    if (!spline && type == typeid(GkLine))
        return curve.CalculateBoundingBox(interval, &hull, nullptr) == 1000;
    if ((!spline && type != typeid(GkBSplineCurve)) || !interval.IsContainedBy(curve.GetNaturalInterval()))
        return false;
    const qd_curve* record = static_cast<const GkBSplineCurve&>(curve).GetQdNurbPointer();
    if (record == nullptr || record->polygon == nullptr || record->polygon->last < 0)
        return false;
    for (int32_t i = 0; i <= record->polygon->last; ++i) {
        const qd_cpoint& p = record->polygon->points[i];
        if (p.w != -DBL_MAX && !(p.w > 0.0))
            return false;
        // gkcache_EuclideanPoint's division, in line.
        const GkVector3d q = p.w == -DBL_MAX ? GkVector3d(p.x, p.y, p.z == DBL_MAX ? 0.0 : p.z)
                                             : GkVector3d(p.x / p.w, p.y / p.w, p.z == DBL_MAX ? 0.0 : p.z / p.w);
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
            return false;
        if (i == 0)
            hull = GkExtent3d(q);
        else
            hull.AddPoint3d(q);
    }
    return true;
}

namespace {

// The edges' curve hulls added to the box; false where one is not to be had.
bool my_union_edge_hulls(const GkTA<GkEdge*>& edges, GkExtent3d& box)
{
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        const GkCurve* curve = edges[i]->GetCurve();
        GkExtent3d piece;
        if (curve == nullptr || !gkbrep_CurveHull(*curve, edges[i]->GetInterval(), piece))
            return false;
        box.Union(piece, box);
    }
    return true;
}

// gkbrep_FaceHull's boundary box of a plain face, its lists read in place:
// the walks GkFace::GetVertices and GetEdges make (the upward loopuses asked
// for each, each ring once per list), each element taken as met, where the
// lists gave it; the same points and hulls, joined in the same order. After
// an edge without a hull the rings are still walked, as GetEdges walks them,
// and no hull is asked. On a face of many holes the lists were most of it.
bool my_plain_face_hull(const GkFace& face, GkExtent3d& hull)
{
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
    GkExtent3d result;
    gkbrep_PlainFaceVertexBox(face, loopuses, result);
    face.GkFace::GetUpwardLoopuses(loopuses);
    bool every = true;
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        const GkLoopuse* use = loopuses[i];
        if (use->IsVertexLoopuse())
            continue;
        gkloopuse_RingOnce(use->GetFirstEdgeuse(), &gkloopuse_EdgeOf, [&](GkTopology* element) {
            if (!every)
                return true;
            const GkEdge* edge = static_cast<GkEdge*>(element);
            const GkCurve* curve = edge->GetCurve();
            GkExtent3d piece;
            if (curve == nullptr || !gkbrep_CurveHull(*curve, edge->GetInterval(), piece))
                every = false;
            else
                result.Union(piece, result);
            return true;
        });
    }
    if (!every)
        return false;
    hull = result;
    return true;
}

} // namespace

// A box that holds the one a face is filed with in its B-rep's cache
// (GkFace::CalculateBoundingBox: its vertices and edge curves, or its
// surface's box); a composite face is filed with its surface's box.
bool gkbrep_FaceHull(const GkFace& face, bool composite, GkExtent3d& hull)
{
    GkSurface* const surface = face.GetSurface();
    if (surface == nullptr)
        return false;
    if (composite || !gkface_BoxedByBoundary(&face)) {
        // Every surface of the B-spline family is boxed by its net, and
        // cheaply; any other may build a cache to answer.
        if (!surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            return false;
        return surface->CalculateBoundingBox(face.GetUVDomain(), &hull, nullptr, nullptr) == 1000;
    }
    if (&typeid(face) == &typeid(GkFace))
        return my_plain_face_hull(face, hull);
    GkVertex* vertexBuffer[64];
    GkTA<GkVertex*> vertices(64, vertexBuffer, 0);
    face.GetVertices(vertices);
    GkExtent3d result;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        result.AddPoint3d(vertices[i]->GetPoint());
    GkEdge* edgeBuffer[64];
    GkTA<GkEdge*> edges(64, edgeBuffer, 0);
    face.GetEdges(edges);
    if (!my_union_edge_hulls(edges, result))
        return false;
    hull = result;
    return true;
}

// Bounds of the largest extent of the B-rep's box (GkBrep::CalculateBoundingBox
// with faces): low from its vertices alone, high from the vertices, the
// edges' hulls and the boxes of the faces not boxed by their boundary, grown
// by the rounding of the boxes; false where a hull is not to be had.
bool gkbrep_ExtentBounds(const GkBrep& brep, double& low, double& high)
{
    const GkContext& context = *brep.GetContext();
    GkTA<GkVertex*> vertices(context);
    brep.GetVertices(vertices);
    GkExtent3d inner;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        inner.AddPoint3d(vertices[i]->GetPoint());
    GkExtent3d outer = inner;
    GkTA<GkEdge*> edges(context);
    brep.GetEdges(edges);
    if (!my_union_edge_hulls(edges, outer))
        return false;
    GkTA<GkFace*> faces(context);
    brep.GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (gkface_BoxedByBoundary(faces[i]))
            continue;
        GkExtent3d piece;
        if (!gkbrep_FaceHull(*faces[i], false, piece))
            return false;
        outer.Union(piece, outer);
    }
    if (!vertices.GetSize())
        return false;
    const double size = std::fmax(outer.GetMin().GetMaxDimension(), outer.GetMax().GetMaxDimension());
    if (!std::isfinite(size) || !std::isfinite(inner.GetSize().GetMaxDimension()))
        return false;
    low = inner.GetSize().GetMaxDimension();
    high = outer.GetSize().GetMaxDimension() + 4e-9 * (1.0 + size);
    return true;
}


namespace {

// The deleted-surface list with the set of its surfaces beside it, for the
// check that keeps a surface from being listed (and destroyed) twice. The ray
// tracer hands over a copy of every naturally trimmed face's surface, so on a
// large B-rep a search of the list per addition grew with the square of the
// faces; the set is made once the list is long enough for it to pay.
struct my_DeletedSurfaces : GkTA<GkSurface*> {
    explicit my_DeletedSurfaces(GkContext const& context) : GkTA<GkSurface*>(context) {}
    std::unique_ptr<std::unordered_set<GkSurface const*>> m_pIndex;
};
const unsigned long kDeletedSurfacesSearched = 32;

} // namespace

void GkBrep::AddDeletedSurface(GkSurface* surface)
{
    // Only made here, so the list is always the kind with the set.
    if (!m_pDeletedSurfaces) {
        GkContext const& context = *GetContext();
        m_pDeletedSurfaces = new (context) my_DeletedSurfaces(context);
        GK_ASSERT(m_pDeletedSurfaces);
        if (!m_pDeletedSurfaces)
            return;
    }
    my_DeletedSurfaces& list = *static_cast<my_DeletedSurfaces*>(m_pDeletedSurfaces);
    // The list owns its surfaces: a second entry would destroy one twice.
    if (!list.m_pIndex) {
        if (list.GetSize() < kDeletedSurfacesSearched) {
            list.AddUnique(surface);
            return;
        }
        GkSurface* const* entries = list.GetDataArray();
        list.m_pIndex.reset(new std::unordered_set<GkSurface const*>(entries, entries + list.GetSize()));
    }
    if (list.m_pIndex->count(surface))
        return;
    list.Add(surface);
    list.m_pIndex->insert(surface);
}

long GkBrep::GetRegions(GkTA<GkRegion*>& regions) const
{
    return GetAllAs<GkRegion>(regions);
}

long GkBrep::GetFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    return m_pFaces ? m_pFaces->GetAllAs<GkFace>(faces) : 1000;
}

long GkBrep::GetEdges(GkTA<GkEdge*>& edges) const
{
    edges.ReSet();
    return m_pEdges ? m_pEdges->GetAllAs<GkEdge>(edges) : 1000;
}

long GkBrep::GetVertices(GkTA<GkVertex*>& vertices) const
{
    vertices.ReSet();
    return m_pVertices ? m_pVertices->GetAllAs<GkVertex>(vertices) : 1000;
}

long GkBrep::GetCFaces(GkTA<GkCFace*>& faces) const
{
    faces.ReSet();
    return m_pCFaces ? m_pCFaces->GetAllAs<GkCFace>(faces) : 1000;
}

long GkBrep::GetCEdges(GkTA<GkCEdge*>& edges) const
{
    edges.ReSet();
    return m_pCEdges ? m_pCEdges->GetAllAs<GkCEdge>(edges) : 1000;
}

void GkBrep::GetShells(GkTA<GkShell*>& shells) const
{
    shells.ReSet();
    NewMark2();
    GkTA<GkRegion*> regions(*GetContext());
    GetRegions(regions);
    GkTA<GkShell*> own(*GetContext());
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        regions[i]->GetAllAs<GkShell>(own);
        for (unsigned long k = 0; k < own.GetSize(); ++k) {
            if (!own[k]->IsMarked2()) {
                own[k]->Mark2();
                shells.Add(own[k]);
            }
        }
    }
}

void GkBrep::GetSurfaces(GkTA<GkSurface*>& surfaces) const
{
    surfaces.ReSet();
    GkTA<GkFace*> faces(*GetContext());
    GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* surface = faces[i]->GetSurfacePointer();
        if (surface && surface->GetOwner() == static_cast<GkObject*>(faces[i]))
            surfaces.Add(surface);
    }
    GkTA<GkCFace*> composites(*GetContext());
    GetCFaces(composites);
    for (unsigned long i = 0; i < composites.GetSize(); ++i)
        if (composites[i]->GetSurfacePointer())
            surfaces.Add(composites[i]->GetSurfacePointer());
}

void GkBrep::SetIndexedArray(GkTopology* element, GkTopology* value, GkTA<GkTopology*>& table)
{
    unsigned long ordinal = element ? element->GetMark2Word() : table.GetSize();
    if (ordinal < table.GetSize())
        table.SetAt(ordinal, value);
    else
        GK_REPORT(1001);
}

GkTopology* GkBrep::GetFromIndexedArray(GkTopology* element, GkTA<GkTopology*>& table)
{
    unsigned long ordinal = element ? element->GetMark2Word() : table.GetSize();
    return ordinal < table.GetSize() ? table[ordinal] : nullptr;
}

// ============================================================================
// Wire, shell and vertex make operators
// ============================================================================

namespace {

// The elements a make operator needs, all made before it links any: when the
// heap is exhausted at a later one, those made before it go back, so the
// B-rep is left as it was and nothing is lost. Linked() hands them over.
class my_unlinked_elements {
public:
    my_unlinked_elements() = default;
    my_unlinked_elements(my_unlinked_elements const&) = delete;
    my_unlinked_elements& operator=(my_unlinked_elements const&) = delete;
    ~my_unlinked_elements()
    {
        while (m_count > 0)
            delete m_made[--m_count];
    }
    template <class T> T* Hold(T* element)
    {
        m_made[m_count++] = element;
        return element;
    }
    void Linked() { m_count = 0; }

private:
    GkObject* m_made[9] = {};
    int m_count = 0;
};

} // namespace

long GkBrep::MakeShellVertexTopology(GkRegion* region, GkShell*& shell, GkVertex*& vertex)
{
    if (!region)
        GKBREP_FAIL(1006);
    my_unlinked_elements made;
    GkShell* newShell = made.Hold(GkNewUnclearedElement<GkShell>(this));
    GkVertex* newVertex = made.Hold(GkNewUnclearedElement<GkVertex>(this));
    GkVertexuse* use = made.Hold(GkNewUnclearedElement<GkVertexuse>(this));
    made.Linked();
    region->PostInsert(newShell);
    m_pVertices->PostInsert(newVertex);
    newVertex->PreInsert(use);
    newShell->SetShellType(GK_TYPE_VERTEXUSE);
    newShell->SetContentHead(use);
    use->SetUser(GK_TYPE_SHELL, newShell);
    newVertex->SetTolerance(m_dTolerance, 1);
    shell = newShell;
    vertex = newVertex;
    return 1000;
}

long GkBrep::MakeShellVertex(GkRegion* region, GkVector3d const& point, GkShell*& shell, GkVertex*& vertex)
{
    GK_ASSERT(region);
    long status = MakeShellVertexTopology(region, shell, vertex);
    if (status != 1000)
        GKBREP_FAIL(status);
    vertex->SetPoint(point);
    status = vertex->SetTolerance(m_dTolerance, 1);
    if (status != 1000)
        GKBREP_FAIL(status);
    Notify(GK_NOTIFY_CREATE, vertex, nullptr);
    Notify(GK_NOTIFY_CREATE, shell, nullptr);
    return 1000;
}

namespace {

// Destroys the vertexuse that heads a vertex shell and empties the shell.
void my_drop_vertex_shell_use(GkShell* shell)
{
    GkVertexuse* use = static_cast<GkVertexuse*>(shell->GetList());
    shell->SetContentHead(nullptr);
    delete use; // unlinks itself from its vertex
}

} // namespace

long GkBrep::MakeEdgeTopology(GkRegion* region, GkVertex* first, GkVertex* second, GkEdge*& edge)
{
    if (!region || !first || !second)
        GKBREP_FAIL(1006);
    GkEdge* newEdge = GkNewUnclearedElement<GkEdge>(this);
    GkObjDelete edgeGuard(newEdge);
    GkVertexuse* use1 = GkNewUnclearedElement<GkVertexuse>(this);
    GkObjDelete use1Guard(use1);
    GkVertexuse* use2 = GkNewUnclearedElement<GkVertexuse>(this);
    GkObjDelete use2Guard(use2);
    GkEdgeuse* eu1 = GkNewUnclearedElement<GkEdgeuse>(this);
    GkObjDelete eu1Guard(eu1);
    GkEdgeuse* eu2 = GkNewUnclearedElement<GkEdgeuse>(this);
    GkObjDelete eu2Guard(eu2);

    GkShell* shell1 = nullptr;
    GkShell* shell2 = nullptr;
    long status = first->GetShellInRegion(region, shell1);
    if (status == 1000)
        status = second->GetShellInRegion(region, shell2);
    if (status != 1000)
        GKBREP_FAIL(status);
    if (!shell1 || !shell2)
        GKBREP_FAIL(1006);
    if (shell1->IsVertexShell() && !shell2->IsVertexShell()) {
        GkShell* swap = shell1;
        shell1 = shell2;
        shell2 = swap;
    }
    if (shell1 != shell2) {
        if (shell2->IsVertexShell()) {
            my_drop_vertex_shell_use(shell2);
        } else {
            status = shell2->TransferChildrenTo(shell1, nullptr);
            if (status != 1000)
                GKBREP_FAIL(status);
        }
        delete shell2; // unlinks itself from its region
    }

    m_pEdges->PostInsert(newEdge);
    first->PostInsert(use1);
    second->PostInsert(use2);
    newEdge->PreInsert(eu1);
    newEdge->PostInsert(eu2);
    if (shell1->IsVertexShell()) {
        my_drop_vertex_shell_use(shell1);
        shell1->SetShellType(GK_TYPE_EDGEUSE);
        shell1->SetContentHead(eu1);
    }
    eu1->SetUser(GK_TYPE_SHELL, shell1);
    eu2->SetUser(GK_TYPE_SHELL, shell1);
    eu1->SetVertexuse(use1);
    eu2->SetVertexuse(use2);
    use1->SetUser(GK_TYPE_EDGEUSE, eu1);
    use2->SetUser(GK_TYPE_EDGEUSE, eu2);

    edgeGuard.Clear();
    use1Guard.Clear();
    use2Guard.Clear();
    eu1Guard.Clear();
    eu2Guard.Clear();
    edge = newEdge;
    return 1000;
}

long GkBrep::MakeEdgeVertexTopology(GkRegion* region, GkVertex* vertex, GkEdge*& edge, GkVertex*& newVertex)
{
    if (!region || !vertex)
        GKBREP_FAIL(1006);
    GkEdge* newEdge = GkNewUnclearedElement<GkEdge>(this);
    GkObjDelete edgeGuard(newEdge);
    GkVertex* other = GkNewUnclearedElement<GkVertex>(this);
    GkObjDelete otherGuard(other);
    GkVertexuse* use1 = GkNewUnclearedElement<GkVertexuse>(this);
    GkObjDelete use1Guard(use1);
    GkVertexuse* use2 = GkNewUnclearedElement<GkVertexuse>(this);
    GkObjDelete use2Guard(use2);
    GkEdgeuse* eu1 = GkNewUnclearedElement<GkEdgeuse>(this);
    GkObjDelete eu1Guard(eu1);
    GkEdgeuse* eu2 = GkNewUnclearedElement<GkEdgeuse>(this);
    GkObjDelete eu2Guard(eu2);

    GkShell* shell = nullptr;
    long status = vertex->GetShellInRegion(region, shell);
    if (status != 1000)
        GKBREP_FAIL(status);
    if (!shell)
        GKBREP_FAIL(1006);

    m_pVertices->PostInsert(other);
    m_pEdges->PostInsert(newEdge);
    vertex->PostInsert(use1);
    other->PostInsert(use2);
    newEdge->PreInsert(eu1);
    newEdge->PostInsert(eu2);
    if (shell->IsVertexShell()) {
        my_drop_vertex_shell_use(shell);
        shell->SetShellType(GK_TYPE_EDGEUSE);
        shell->SetContentHead(eu1);
    }
    eu1->SetUser(GK_TYPE_SHELL, shell);
    eu2->SetUser(GK_TYPE_SHELL, shell);
    eu1->SetVertexuse(use1);
    eu2->SetVertexuse(use2);
    use1->SetUser(GK_TYPE_EDGEUSE, eu1);
    use2->SetUser(GK_TYPE_EDGEUSE, eu2);

    edgeGuard.Clear();
    otherGuard.Clear();
    use1Guard.Clear();
    use2Guard.Clear();
    eu1Guard.Clear();
    eu2Guard.Clear();
    edge = newEdge;
    newVertex = other;
    return 1000;
}

namespace {

// Whether a curve's owner lets an edge of this B-rep share the curve: none,
// or an edge or composite edge of this same B-rep.
int my_owner_is_shareable(GkBrep const* brep, GkObject* owner)
{
    if (!owner)
        return 1;
    if (owner->IsKindOf(GK_TYPE_CEDGE))
        return static_cast<GkCEdge*>(owner)->GetBrep() == brep;
    if (owner->IsKindOf(GK_TYPE_EDGE))
        return static_cast<GkEdge*>(owner)->GetBrep() == brep;
    return 0;
}

} // namespace

// After the edge has taken the curve: the edge owns an owner-less curve, joins
// the composite edge that owns it, or forms one with the edge that owns it.
// A curve owned elsewhere (another B-rep, or no edge at all) is left with its
// owner and taken off the edge again, so that the edge never refers to
// geometry whose lifetime it does not control.
static long my_settle_curve_owner(GkBrep* brep, GkEdge* edge, GkCurve* curve)
{
    GkObject* owner = curve->GetOwner();
    if (!owner) {
        curve->SetOwner(edge);
        return 1000;
    }
    if (!my_owner_is_shareable(brep, owner)) {
        edge->SetCurve(nullptr);
        return 1001;
    }
    // Until the edge is a member of the curve's composite, the curve's life
    // is its owner's alone: an exhausted heap before then takes the curve
    // off the edge again, which would otherwise outlive it.
    try {
        if (owner->IsKindOf(GK_TYPE_CEDGE)) {
            static_cast<GkCEdge*>(owner)->AddEdge(edge);
            return 1000;
        }
        if (owner != static_cast<GkObject*>(edge)) {
            GkCEdge* composite = new (brep) GkCEdge(static_cast<GkEdge*>(owner), edge, brep);
            if (composite && brep->GetCEdgeList()->PostInsert(composite) != 1000)
                GK_REPORT(1001);
        }
    } catch (...) {
        edge->SetCurve(nullptr);
        throw;
    }
    return 1000;
}

long GkBrep::MakeWireEdge(GkRegion* region, GkVertex* first, GkVertex* second, GkCurve* curve,
                          GkExtent1d const& interval, GkOrTy orientation, GkEdge*& edge)
{
    GK_ASSERT(region && first && second && curve);
    // Every later step needs the curve: refuse before anything is made.
    if (!curve)
        GKBREP_FAIL(1006);
    GkEdge* newEdge = nullptr;
    long status = MakeEdgeTopology(region, first, second, newEdge);
    if (status != 1000)
        GKBREP_FAIL(status);
    status = newEdge->SetTolerance(m_dTolerance, 1);
    if (status != 1000)
        GKBREP_FAIL(status);
    newEdge->SetInterval(interval);
    newEdge->SetOrientation(orientation);
    newEdge->SetCurve(curve);
    status = my_settle_curve_owner(this, newEdge, curve);
    if (status != 1000)
        GKBREP_FAIL(status);
    edge = newEdge;

    double const quarter = m_dTolerance / 4.0;
    GkVertex* ends[2] = {first, second};
    double const params[2] = {interval.GetMin(), interval.GetMax()};
    for (int i = 0; i < 2; ++i) {
        GkVector3d point;
        status = curve->EvaluatePoint(params[i], point);
        if (status != 1000)
            GKBREP_FAIL(status);
        if ((point - ends[i]->GetPoint()).LengthSquared() > quarter * quarter) {
            status = ends[i]->UpdateTolerance();
            if (status != 1000)
                GKBREP_FAIL(status);
        }
    }
    Notify(GK_NOTIFY_CREATE, newEdge, nullptr);
    return 1000;
}

long GkBrep::MakeWireEdgeVertex(GkRegion* region, GkVertex* vertex, GkCurve* curve, GkExtent1d const& interval,
                                GkOrTy orientation, GkVector3d const& point, GkEdge*& edge, GkVertex*& newVertex)
{
    GK_ASSERT(region && vertex && curve);
    if (!curve)
        GKBREP_FAIL(1006);
    GkEdge* newEdge = nullptr;
    GkVertex* other = nullptr;
    long status = MakeEdgeVertexTopology(region, vertex, newEdge, other);
    if (status != 1000)
        GKBREP_FAIL(status);
    other->SetPoint(point);
    status = newEdge->SetTolerance(m_dTolerance, 1);
    if (status == 1000)
        status = other->SetTolerance(m_dTolerance, 1);
    if (status != 1000)
        GKBREP_FAIL(status);
    newEdge->SetInterval(interval);
    newEdge->SetOrientation(orientation);
    newEdge->SetCurve(curve);
    status = my_settle_curve_owner(this, newEdge, curve);
    if (status != 1000)
        GKBREP_FAIL(status);
    status = vertex->UpdateTolerance();
    if (status == 1000)
        status = other->UpdateTolerance();
    if (status != 1000)
        GKBREP_FAIL(status);
    Notify(GK_NOTIFY_CREATE, other, nullptr);
    Notify(GK_NOTIFY_CREATE, newEdge, nullptr);
    edge = newEdge;
    newVertex = other;
    return 1000;
}

long GkBrep::CreateWireEdgeFromCurve(GkCurve* curve, GkExtent1d const& interval, GkEdge*& edge)
{
    if (!curve)
        GKBREP_FAIL(1006);
    GkVector3d start;
    GkVector3d end;
    long status = curve->EvaluatePoint(interval.GetMin(), start);
    if (status == 1000)
        status = curve->EvaluatePoint(interval.GetMax(), end);
    if (status != 1000)
        GKBREP_FAIL(status);
    GkRegion* region = m_pInfiniteRegion;
    if (!region)
        GKBREP_FAIL(1006);
    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    status = MakeShellVertex(region, start, shell, vertex);
    if (status != 1000)
        GKBREP_FAIL(status);
    GkVertex* other = nullptr;
    status = MakeWireEdgeVertex(region, vertex, curve, interval, 1, end, edge, other);
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}

long GkBrep::MakeRegionAndFaceuseShell(GkRegion*& region, GkShell*& shell)
{
    my_unlinked_elements made;
    GkShell* newShell = made.Hold(new (this) GkShell);
    GkRegion* newRegion = new (this) GkRegion;
    made.Linked();
    newRegion->SetIsVoid(1);
    newShell->SetShellType(GK_TYPE_FACEUSE);
    newRegion->PostInsert(newShell);
    PostInsert(newRegion);
    region = newRegion;
    shell = newShell;
    return 1000;
}

// ============================================================================
// Face, loop and edge-in-face make operators
// ============================================================================

long GkBrep::MakeVertexLoop(GkFace* face, GkVector3d const& point, GkLoop*& loop, GkVertex*& vertex)
{
    GK_ASSERT(face);
    if (!face)
        GKBREP_FAIL(1006);
    // Both sides are needed before anything is made, so that a refusal
    // leaves the face as it was.
    GkFaceuse* upward = face->m_pUpwardFaceuse;
    GkFaceuse* other = upward ? upward->m_pOtherFaceuse : nullptr;
    face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    if (!upward || !other)
        GKBREP_FAIL(1006);

    my_unlinked_elements made;
    GkLoop* newLoop = made.Hold(new (this) GkLoop);
    GkLoopuse* use1 = made.Hold(new (this) GkLoopuse);
    GkLoopuse* use2 = made.Hold(new (this) GkLoopuse);
    GkVertex* newVertex = made.Hold(new (this) GkVertex);
    GkVertexuse* vu1 = made.Hold(new (this) GkVertexuse);
    GkVertexuse* vu2 = made.Hold(new (this) GkVertexuse);
    made.Linked();
    newVertex->PostInsert(vu1);
    newVertex->PostInsert(vu2);
    newVertex->SetPoint(point);

    newLoop->SetLoopuse(use1);
    use1->SetOrientation(2);
    use2->SetOrientation(2);
    use1->SetLoop(newLoop);
    use2->SetLoop(newLoop);
    use1->SetOtherLoopuse(use2);
    use2->SetOtherLoopuse(use1);
    upward->PostInsert(use1);
    other->PostInsert(use2);
    use1->SetVertexuse(vu1);
    use2->SetVertexuse(vu2);
    vu1->SetUser(GK_TYPE_LOOPUSE, use1);
    vu2->SetUser(GK_TYPE_LOOPUSE, use2);

    long status = m_pVertices->PostInsert(newVertex);
    if (status != 1000)
        GKBREP_FAIL(status);
    status = newVertex->SetTolerance(face->GetTolerance(), 1);
    if (status != 1000)
        GKBREP_FAIL(status);
    Notify(GK_NOTIFY_CREATE, newVertex, nullptr);
    Notify(GK_NOTIFY_CREATE, newLoop, nullptr);
    loop = newLoop;
    vertex = newVertex;
    return 1000;
}

long GkBrep::MakeEdgeInFace(GkFace* face, GkVertex* first, GkVertex* second, GkCurve* curve,
                            GkBSplineCurve* uvCurve, GkExtent1d const& interval, GkOrTy orientation, double tolerance,
                            GkEdge*& edge, GkLoop*& loop, GkFace*& newFace)
{
    if (!m_bEditInProgress)
        GKBREP_FAIL(1001);
    if (!face)
        GKBREP_FAIL(1006);
    edge = nullptr;
    loop = nullptr;
    newFace = nullptr;
    // The sector search evaluates the curve.
    if (!curve || !first || !second)
        GKBREP_FAIL(1006);
    double const start = orientation != 2 ? interval.GetMin() : interval.GetMax();
    double const end = orientation != 2 ? interval.GetMax() : interval.GetMin();
    GkOrTy const otherOrientation = orientation == 2 ? 1 : 2;

    GkVertexuse* use1 = nullptr;
    GkVertexuse* use2 = nullptr;
    int unsure = 0;
    long status = face->FindVertexSector(first, *curve, uvCurve, start, orientation, m_dTolerance, 0, use1, unsure);
    if (status != 1000)
        GKBREP_FAIL(status);
    if (!use1)
        GKBREP_FAIL(1006);
    status = face->FindVertexSector(second, *curve, uvCurve, end, otherOrientation, m_dTolerance, 0, use2, unsure);
    if (status != 1000)
        GKBREP_FAIL(status);
    if (!use2)
        GKBREP_FAIL(1006);
    status = MakeEdgeInFaceWithVU(face, use1, use2, curve, uvCurve, interval, orientation, tolerance, edge, loop,
                                  newFace);
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}

namespace {

// After an edge has been spliced in at a vertexuse of a vertex loop, the
// vertex loop's two vertexuses are no longer needed.
long my_clean_loop_vertexuses(GkVertexuse* use)
{
    if (!use || !use->IsLoopVertexuse())
        return 1000;
    GkLoopuse* loopuse = use->GetLoopuse();
    GkLoop* loop = loopuse ? loopuse->GetLoop() : nullptr;
    GkVertexuse* next = static_cast<GkVertexuse*>(use->GetNext());
    GkVertexuse* last = static_cast<GkVertexuse*>(use->GetLast());
    if (!next || !last) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVertexuse* mate = nullptr;
    if (next != use && next->IsLoopVertexuse() && next->GetLoopuse() && next->GetLoopuse()->GetLoop() == loop)
        mate = next;
    else if (last != use && last->IsLoopVertexuse() && last->GetLoopuse() && last->GetLoopuse()->GetLoop() == loop)
        mate = last;
    if (!mate) {
        GK_REPORT(1001);
        return 1001;
    }
    delete use; // each unlinks itself from the vertex
    delete mate;
    return 1000;
}

// The number of distinct edges of a loop's primary ring.
unsigned long my_count_loop_edges(GkLoop const* loop, GkContext const& context)
{
    GkTA<GkEdge*> edges(context);
    loop->GetEdges(edges);
    return edges.GetSize();
}

// A box holding a loop's box in the face's parameters, read from the control
// points of its trim curves, which hold the curves; false where a trim is
// missing or rational. Cheaper than the loop's box, and a face with many
// holes is split once per hole, each split asking after every hole.
bool my_loop_uv_hull(GkLoopuse const* use, GkExtent2d& hull)
{
    if (use->IsVertexLoopuse())
        return false;
    GkEdgeuse* buffer[64];
    GkTA<GkEdgeuse*> ring(64, buffer, 0);
    use->GetEdgeuses(ring);
    for (unsigned long i = 0; i < ring.GetSize(); ++i) {
        GkBSplineCurve const* trim = ring[i]->GetUVTrimCurve();
        double points[2 * 16];
        unsigned long const count = trim ? trim->GetNumberControlPoints() : 0;
        if (count == 0 || count > 16 || trim->GetDim() != 2 || trim->IsRational() ||
            trim->GetControlPointsExpert(GK_POINT_FORM_EUCLIDEAN, 0, count - 1, 2, points) != 1000)
            return false;
        for (unsigned long k = 0; k < count; ++k) {
            GkVector2d const point(points[2 * k], points[2 * k + 1]);
            if (i == 0 && k == 0)
                hull = GkExtent2d(point);
            else
                hull.AddPoint2d(point);
        }
    }
    return ring.GetSize() > 0;
}

// The box of a loop in the face's parameters. Trim curves are made on first
// need and a split edge's pieces start without them; without this a hole
// whose trims are not made yet would go to the point classification on every
// split of its face, and a face with many holes is split once per hole.
long my_loop_uv_box(GkLoopuse const* use, GkExtent2d& box)
{
    long status = use->CalculateUVBoundingBox(box);
    if (status == 1000 || use->IsVertexLoopuse())
        return status;
    GkEdgeuse* buffer[64];
    GkTA<GkEdgeuse*> ring(64, buffer, 0);
    use->GetEdgeuses(ring);
    for (unsigned long i = 0; i < ring.GetSize(); ++i) {
        GkVector3d start;
        if (!ring[i]->GetUVTrimCurve() && ring[i]->NormalizedEvaluate(0.0, 1, start, nullptr) != 1000)
            return 1001;
    }
    return use->CalculateUVBoundingBox(box);
}

} // namespace

long GkBrep::MakeEdgeInFaceWithVU(GkFace* face, GkVertexuse* first, GkVertexuse* second, GkCurve* curve,
                                  GkBSplineCurve* uvCurve, GkExtent1d const& interval, GkOrTy orientation,
                                  double tolerance, GkEdge*& edge, GkLoop*& loop, GkFace*& newFace)
{
    if (!m_bEditInProgress)
        GKBREP_FAIL(1001);
    if (!face)
        GKBREP_FAIL(1006);
    edge = nullptr;
    loop = nullptr;
    newFace = nullptr;

    // Every check comes before anything is made, so that a refusal leaves
    // the model as it was and leaks nothing.
    if (!curve || !first || !second)
        GKBREP_FAIL(1006);
    GkVertex* vertex1 = first->GetVertex();
    GkVertex* vertex2 = second->GetVertex();
    if (!vertex1 || !vertex2)
        GKBREP_FAIL(1006);
    GkOrTy const otherOrientation = orientation == 2 ? 1 : 2;
    GkContext const& context = *GetContext();

    // A curve that belongs to another element stays its owner's: it can only
    // be shared with an edge of this B-rep through a composite edge.
    GkObject* curveOwner = curve->GetOwner();
    if (curveOwner && !(m_bMakeComposites && my_owner_is_shareable(this, curveOwner)))
        GKBREP_FAIL(1001);

    GkLoopuse* loopuse1 = first->GetLoopuse();
    GkLoopuse* loopuse2 = second->GetLoopuse();
    GkLoop* loop1 = loopuse1 ? loopuse1->GetLoop() : nullptr;
    GkLoop* loop2 = loopuse2 ? loopuse2->GetLoop() : nullptr;
    if (!loop1 || !loop2)
        GKBREP_FAIL(1006);
    GkSurface* surface = face->GetSurfacePointer();
    if (!surface)
        GKBREP_FAIL(1006);

    // The UV curve: the caller's, or dropped from the 3-D curve.
    GkBSplineCurve* uv = uvCurve;
    GkObjDelete droppedGuard; // a dropped curve is ours until it is stored
    double deviation = 0.0;
    int seamCrossing = 0;
    if (!uv) {
        if (curve->GetType() != 14033)
            GKBREP_FAIL(1006);
        GkBSplineCurve const& spline = *static_cast<GkBSplineCurve*>(curve);
        GkTA<GkBSplineCurve*> pieces(context);
        // A hundredth of the tolerance first: tolerance validation holds a
        // trim curve to half its edge's tolerance, and mass properties follow
        // the trims, so a trim dropped at half the tolerance (3.7e-6 off the
        // circle where two balls meet at 1e-5) moves the volume by 1e-7.
        // Half and the whole tolerance come next, for curves that cannot be
        // dropped that close.
        double const factors[5] = {0.01, 0.5, 1.0, 10.0, 300.0};
        long status = 1001;
        double second_measure = 0.0;
        // The deviation is read only against the B-rep's tolerance (the
        // edge's is the larger of the two, a thousand times it fails), the
        // second measure not at all: a proven bound within it serves.
        GkDropFitBounded bounded(spline, m_dTolerance);
        for (int i = 0; i < 5 && status != 1000; ++i) {
            for (unsigned long k = 0; k < pieces.GetSize(); ++k)
                delete pieces[k];
            pieces.ReSet();
            status = surface->DropCurve(context, face->GetUVDomain(), spline, interval,
                                        factors[i] * face->GetTolerance(), deviation, second_measure, pieces);
        }
        if (status != 1000) {
            for (unsigned long k = 0; k < pieces.GetSize(); ++k)
                delete pieces[k];
            GKBREP_FAIL(status);
        }
        if (pieces.GetSize() == 1) {
            uv = pieces[0];
            droppedGuard.SetObj(uv);
        } else {
            GkExtent2d const domain = face->GetUVDomain();
            if (pieces.GetSize() == 2 && surface->IsClosed(domain, 0, nullptr) && surface->IsClosed(domain, 1, nullptr))
                seamCrossing = 1;
            for (unsigned long k = 0; k < pieces.GetSize(); ++k)
                delete pieces[k];
        }
    }
    if (deviation > 1000.0 * m_dTolerance)
        GKBREP_FAIL(1001);
    if (seamCrossing) {
        GkOrTy loopOrientation = 0;
        long status = face->ComputeLoopOrientation(loop1, loopOrientation, nullptr, 1);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (loopOrientation == 1)
            seamCrossing = 0;
    }
    GkBSplineCurve* uvCopy = nullptr;
    GkObjDelete copyGuard; // the copy too, until its edgeuse holds it
    if (uv) {
        GkCurve* copy = nullptr;
        long status = uv->Copy(context, copy);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (copy && copy->GetType() == 14033)
            uvCopy = static_cast<GkBSplineCurve*>(copy);
        else
            delete copy;
        copyGuard.SetObj(uvCopy);
    }
    int const loop1WasOuter = loop1->IsOuterLoop();

    // The edge and its four uses: A and D on the primary side, C and B on the other.
    my_unlinked_elements made;
    GkEdge* newEdge = made.Hold(new (this) GkEdge);
    GkEdgeuse* eus[4];
    GkVertexuse* starts[4];
    for (int i = 0; i < 4; ++i) {
        eus[i] = made.Hold(new (this) GkEdgeuse);
        starts[i] = made.Hold(new (this) GkVertexuse);
    }
    // A split's face (none when it crosses the seam), its surface copy and its
    // loop are made here too, before the edge and its uses are linked, so
    // that an exhausted heap leaves the model as it was; each is held until
    // the split takes it.
    my_unlinked_elements faceMade;
    my_unlinked_elements loopMade;
    GkObjDelete surfaceGuard; // a copy is ours until the face holds it
    GkSurface* newSurface = surface;
    GkFace* splitFace = nullptr;
    GkFaceuse* splitUses[2] = {nullptr, nullptr};
    GkLoop* splitLoop = nullptr;
    GkLoopuse* splitLoopuses[2] = {nullptr, nullptr};
    if (loop1 == loop2) {
        if (!seamCrossing) {
            if (!m_bMakeComposites) {
                newSurface = nullptr;
                long const copied = surface->CopyAndAddAnalytics(context, newSurface);
                if (copied != 1000)
                    GKBREP_FAIL(copied);
                if (newSurface != surface)
                    surfaceGuard.SetObj(newSurface);
            }
            splitFace = faceMade.Hold(new (this) GkFace);
            splitUses[0] = faceMade.Hold(new (this) GkFaceuse);
            splitUses[1] = faceMade.Hold(new (this) GkFaceuse);
        }
        splitLoop = loopMade.Hold(new (this) GkLoop);
        splitLoopuses[0] = loopMade.Hold(new (this) GkLoopuse);
        splitLoopuses[1] = loopMade.Hold(new (this) GkLoopuse);
    }
    made.Linked();
    for (int i = 0; i < 4; ++i) {
        GkVertexuse* start = starts[i];
        start->SetUser(GK_TYPE_EDGEUSE, eus[i]);
        eus[i]->SetVertexuse(start);
        eus[i]->SetOrientation((i == 0 || i == 2) ? orientation : otherOrientation);
        newEdge->PostInsert(eus[i]);
    }
    GkEdgeuse* const useA = eus[0];
    GkEdgeuse* const useB = eus[1];
    GkEdgeuse* const useC = eus[2];
    GkEdgeuse* const useD = eus[3];
    newEdge->SetCurve(curve);
    newEdge->SetInterval(interval);
    GkEdgeuse* carrier1 = useA->GetOrientation() == 1 ? useA : useB;
    GkEdgeuse* carrier2 = useD->GetOrientation() == 1 ? useD : useC;
    if (uv) {
        carrier1->m_pUVTrimCurve = uv;
        uv->SetOwner(carrier1);
        droppedGuard.Clear();
    }
    if (uvCopy) {
        carrier2->m_pUVTrimCurve = uvCopy;
        uvCopy->SetOwner(carrier2);
        copyGuard.Clear();
    }
    double edgeTolerance = deviation > m_dTolerance ? deviation : m_dTolerance;
    if (tolerance > edgeTolerance)
        edgeTolerance = tolerance;
    newEdge->m_dTolerance = edgeTolerance;
    face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long status = m_pEdges->PostInsert(newEdge);
    if (status != 1000)
        GKBREP_FAIL(status);
    if (!curveOwner)
        curve->SetOwner(newEdge);

    GkFace* madeFace = nullptr;
    GkLoop* madeLoop = nullptr;
    if (loop1 == loop2) {
        // Split: the edge closes a new loop.
        status = newEdge->InsertManifoldEdgeEnd(first, 1);
        if (status != 1000)
            GKBREP_FAIL(status);
        GK_ASSERT(loopuse1);
        // The vertexuse at the first end may be destroyed by the cleaning:
        // A's start vertexuse stands at that vertex in the same ring.
        GkVertexuse* fallback = first->IsLoopVertexuse() ? useA->GetVertexuse() : first;
        status = my_clean_loop_vertexuses(first);
        if (status != 1000)
            GKBREP_FAIL(status);
        GkVertexuse* endUse = second;
        if (vertex1 == vertex2) {
            GkFaceuse* upward = face->m_pUpwardFaceuse;
            GkFaceuse* other = upward ? upward->m_pOtherFaceuse : nullptr;
            GkLoopuse* upwardFirst = upward ? static_cast<GkLoopuse*>(upward->GetList()) : nullptr;
            GkLoopuse* otherFirst = other ? static_cast<GkLoopuse*>(other->GetList()) : nullptr;
            if (!upwardFirst || !otherFirst)
                GKBREP_FAIL(1001);
            useA->SetUser(GK_TYPE_LOOPUSE, upwardFirst);
            useD->SetUser(GK_TYPE_LOOPUSE, upwardFirst);
            useB->SetUser(GK_TYPE_LOOPUSE, otherFirst);
            useC->SetUser(GK_TYPE_LOOPUSE, otherFirst);
            double const end = orientation != 2 ? interval.GetMax() : interval.GetMin();
            int unsure = 0;
            endUse = nullptr;
            status = face->FindVertexSector(vertex2, *curve, uv, end, otherOrientation, m_dTolerance, 0, endUse,
                                            unsure);
            if (status != 1000) {
                // The first end is in: the second goes in where no sector
                // is found, so that none of the new uses is left outside the
                // model, which deletes them with the edge. The refusal
                // stands.
                long const refused = status;
                (void)newEdge->InsertManifoldEdgeEnd(fallback, 0);
                GKBREP_FAIL(refused);
            }
            if (!endUse) {
                GK_REPORT(1001);
                endUse = fallback;
            }
        }
        status = newEdge->InsertManifoldEdgeEnd(endUse, 0);
        if (status != 1000)
            GKBREP_FAIL(status);

        GkFace* receiving = face;
        GkFaceuse* oldUpward = face->m_pUpwardFaceuse;
        GkFaceuse* oldOther = oldUpward ? oldUpward->m_pOtherFaceuse : nullptr;
        if (!oldUpward || !oldOther)
            GKBREP_FAIL(1006);
        if (!seamCrossing) {
            madeFace = splitFace;
            GkFaceuse* fu1 = splitUses[0];
            GkFaceuse* fu2 = splitUses[1];
            faceMade.Linked();
            madeFace->SetSurface(newSurface);
            if (newSurface != surface) {
                newSurface->SetOwner(madeFace);
                surfaceGuard.Clear();
            }
            madeFace->SetTolerance(m_dTolerance);
            madeFace->SetUVDomain(face->GetUVDomain());
            fu1->SetOrientation(1);
            fu2->SetOrientation(2);
            fu1->SetFace(madeFace);
            fu2->SetFace(madeFace);
            fu1->SetOtherFaceuse(fu2);
            fu2->SetOtherFaceuse(fu1);
            madeFace->SetUpwardFaceuse(fu1);
            GkShell* shell1 = static_cast<GkShell*>(static_cast<GkTopology*>(oldUpward->GetOwner()));
            GkShell* shell2 = static_cast<GkShell*>(static_cast<GkTopology*>(oldOther->GetOwner()));
            if (!shell1 || !shell2)
                GKBREP_FAIL(1006);
            shell1->PostInsert(fu1);
            shell2->PostInsert(fu2);
            status = m_pFaces->PostInsert(madeFace);
            if (status != 1000)
                GKBREP_FAIL(status);
            receiving = madeFace;
        }
        madeLoop = splitLoop;
        GkLoopuse* newPrimary = splitLoopuses[0];
        GkLoopuse* newOther = splitLoopuses[1];
        loopMade.Linked();
        madeLoop->SetLoopuse(newPrimary);
        newPrimary->SetLoop(madeLoop);
        newOther->SetLoop(madeLoop);
        newPrimary->SetOtherLoopuse(newOther);
        newOther->SetOtherLoopuse(newPrimary);
        newPrimary->SetOrientation(1);
        newOther->SetOrientation(1);
        receiving->m_pUpwardFaceuse->PostInsert(newPrimary);
        receiving->m_pUpwardFaceuse->m_pOtherFaceuse->PostInsert(newOther);

        GkLoopuse* firstMate = loopuse1->GetOtherLoopuse();
        status = loopuse1->CollectEdgeuses(useA);
        if (status == 1000)
            status = firstMate->CollectEdgeuses(useB);
        if (status == 1000)
            status = newPrimary->CollectEdgeuses(useD);
        if (status == 1000)
            status = newOther->CollectEdgeuses(useC);
        if (status != 1000)
            GKBREP_FAIL(status);
        status = newEdge->SetTolerance(tolerance > m_dTolerance ? tolerance : m_dTolerance, 1);
        if (status != 1000)
            GKBREP_FAIL(status);

        if (!loop1WasOuter && !seamCrossing && madeFace) {
            int exchange = 0;
            if (my_count_loop_edges(loop1, context) > my_count_loop_edges(madeLoop, context)) {
                GkOrTy newOrientation = 0;
                if (madeFace->ComputeLoopOrientation(madeLoop, newOrientation, nullptr, 0) == 1000 &&
                    newOrientation != 1) {
                    exchange = 1;
                    GkOrTy oldOrientation = 0;
                    if (face->ComputeLoopOrientation(loop1, oldOrientation, nullptr, 0) == 1000 &&
                        oldOrientation != 1)
                        GK_REPORT(1001);
                }
            } else {
                GkOrTy oldOrientation = 0;
                if (face->ComputeLoopOrientation(loop1, oldOrientation, nullptr, 0) == 1000 && oldOrientation == 1)
                    exchange = 1;
            }
            if (exchange) {
                status = madeFace->RemoveLoop(madeLoop);
                if (status == 1000)
                    status = face->RemoveLoop(loop1);
                if (status != 1000)
                    GKBREP_FAIL(status);
                loopuse1->SetOrientation(1);
                firstMate->SetOrientation(1);
                newPrimary->SetOrientation(2);
                newOther->SetOrientation(2);
                status = madeFace->InsertLoop(loop1);
                if (status == 1000)
                    status = face->InsertLoop(madeLoop);
                if (status != 1000)
                    GKBREP_FAIL(status);
            }
        }

        if (madeFace) {
            GkTA<GkLoop*> loops(context);
            face->GetLoops(loops);
            GkExtent2d grown;
            int haveBox = 0;
            for (unsigned long i = 1; i < loops.GetSize(); ++i) {
                GkLoop* hole = loops[i];
                if (hole == loop1 || hole == madeLoop)
                    continue;
                if (!haveBox) {
                    madeFace->CalculateUVDomainFromTrimCurves(grown);
                    double const diagonal = (grown.GetMax() - grown.GetMin()).Length();
                    GkVector2d const margin(0.02 * diagonal, 0.02 * diagonal);
                    grown = GkExtent2d(grown.GetMin() - margin, grown.GetMax() + margin);
                    haveBox = 1;
                }
                GkExtent2d holeBox;
                GkLoopuse* holeUse = hole->GetLoopuse();
                if (holeUse && my_loop_uv_hull(holeUse, holeBox) && holeBox.AreDisjoint(grown))
                    continue;
                if (holeUse && my_loop_uv_box(holeUse, holeBox) == 1000 && holeBox.AreDisjoint(grown))
                    continue;
                GkVector3d point;
                double pointTolerance = 0.0;
                GkTA<GkEdge*> holeEdges(context);
                hole->GetEdges(holeEdges);
                GkVertexuse* holeVertexuse = holeUse ? holeUse->GetVertexuse() : nullptr;
                if (holeEdges.GetSize() && holeEdges[0]->GetCurve()) {
                    GkExtent1d const range = holeEdges[0]->GetInterval();
                    double const t = range.GetMin() + 0.34567 * (range.GetMax() - range.GetMin());
                    status = holeEdges[0]->GetCurve()->EvaluatePoint(t, point);
                    if (status != 1000)
                        GKBREP_FAIL(status);
                    pointTolerance = holeEdges[0]->GetTolerance();
                } else if (holeVertexuse && holeVertexuse->GetVertex()) {
                    point = holeVertexuse->GetVertex()->GetPoint();
                    pointTolerance = holeVertexuse->GetVertex()->GetTolerance();
                } else {
                    GKBREP_FAIL(1001);
                }
                int onFace = 0;
                if (gkface_Point3DOnFace(*madeFace, point, pointTolerance, 1, onFace) != 1000 &&
                    gkface_Point3DOnFace(*madeFace, point, 100.0 * pointTolerance, 1, onFace) != 1000)
                    onFace = 0;
                if (onFace) {
                    face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
                    madeFace->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
                    status = face->RemoveLoop(hole);
                    if (status == 1000)
                        status = madeFace->InsertLoop(hole);
                    if (status != 1000)
                        GKBREP_FAIL(status);
                }
            }
        }
    } else {
        // Join: the edge makes one loop of two.
        GkLoop* kept = loop1->IsOuterLoop() ? loop1 : loop2;
        GkLoop* gone = kept == loop1 ? loop2 : loop1;
        GkLoopuse* keptUse = kept->GetLoopuse();
        GkLoopuse* goneUse = gone->GetLoopuse();
        if (keptUse && goneUse && keptUse->IsVertexLoopuse() && !goneUse->IsVertexLoopuse()) {
            GkLoop* swap = kept;
            kept = gone;
            gone = swap;
        }
        // A ring of edges joined to a lone vertex keeps its edgeuses: only the
        // new edge's uses are new to it.
        GkLoopuse* const keptUseNow = kept->GetLoopuse();
        GkLoopuse* const goneUseNow = gone->GetLoopuse();
        int const toLoneVertex =
            keptUseNow && goneUseNow && !keptUseNow->IsVertexLoopuse() && goneUseNow->IsVertexLoopuse();
        status = newEdge->InsertManifoldEdgeEnd(first, 1);
        if (status == 1000)
            status = newEdge->InsertManifoldEdgeEnd(second, 0);
        if (status != 1000)
            GKBREP_FAIL(status);
        GkLoopuse* keptPrimary = nullptr;
        GkLoopuse* keptOther = nullptr;
        kept->GetLoopuses(keptPrimary, keptOther);
        if (!keptPrimary || !keptOther)
            GKBREP_FAIL(1006);
        GkFaceuse* keptFaceuse = keptPrimary->GetFaceuse();
        GkLoopuse* alongA = (keptFaceuse && keptFaceuse->GetOrientation() == 1) ? keptPrimary : keptOther;
        GkLoopuse* alongB = alongA == keptPrimary ? keptOther : keptPrimary;
        // What collecting the two rings would give, found from the new uses
        // alone: each takes the loopuse of the first older use after it in
        // its ring. Collecting a long ring for every edge added to it made
        // building a face of n edges quadratic. Anything unexpected (a ring
        // whose older uses do not name a loopuse of the kept loop) falls back
        // on collecting.
        auto owner = [&](GkEdgeuse* use) -> GkLoopuse* {
            GkEdgeuse* e = use;
            for (int step = 0; step < 5 && e; ++step) {
                if (e != useA && e != useB && e != useC && e != useD) {
                    GkLoopuse* named = e->GetUserKind() == GK_TYPE_LOOPUSE ? static_cast<GkLoopuse*>(e->GetUser())
                                                                             : nullptr;
                    return named == alongA || named == alongB ? named : nullptr;
                }
                e = e->m_pCCWEdgeuse;
            }
            return nullptr;
        };
        GkEdgeuse* const added[4] = {useA, useB, useC, useD};
        GkLoopuse* owners[4] = {nullptr, nullptr, nullptr, nullptr};
        int adopted = toLoneVertex;
        for (int i = 0; adopted && i < 4; ++i) {
            owners[i] = owner(added[i]);
            adopted = owners[i] != nullptr;
        }
        adopted = adopted && owners[0] == alongA && owners[1] == alongB;
        if (adopted) {
            gktopo_NoteEdit(alongA);
            alongA->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
            alongA->m_pContent = useA;
            gktopo_NoteEdit(alongB);
            alongB->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
            alongB->m_pContent = useB;
            for (int i = 0; i < 4; ++i)
                added[i]->SetUser(GK_TYPE_LOOPUSE, owners[i]);
            status = 1000;
        } else {
            status = alongA->CollectEdgeuses(useA);
            if (status == 1000)
                status = alongB->CollectEdgeuses(useB);
        }
        if (status == 1000)
            status = my_clean_loop_vertexuses(first);
        if (status == 1000)
            status = my_clean_loop_vertexuses(second);
        if (status != 1000)
            GKBREP_FAIL(status);
        GkLoopuse* gonePrimary = nullptr;
        GkLoopuse* goneOther = nullptr;
        gone->GetLoopuses(gonePrimary, goneOther);
        status = face->RemoveLoop(gone);
        if (status != 1000)
            GKBREP_FAIL(status);
        delete gonePrimary;
        delete goneOther;
        delete gone;
    }

    edge = newEdge;
    if (curveOwner)
        my_settle_curve_owner(this, newEdge, curve);
    if (madeFace) {
        Notify(GK_NOTIFY_SPLIT, face, madeFace);
        face->Notify(GK_NOTIFY_SPLIT, face, madeFace);
    }
    if (carrier1->m_pUVTrimCurve)
        carrier1->SetUVTrimCurve(carrier1->m_pUVTrimCurve, deviation);
    if (carrier2->m_pUVTrimCurve)
        carrier2->SetUVTrimCurve(carrier2->m_pUVTrimCurve, deviation);
    status = gkvtx_UpdateToleranceOnce(*vertex1);
    if (status == 1000)
        status = gkvtx_UpdateToleranceOnce(*vertex2);
    if (status != 1000)
        GKBREP_FAIL(status);
    loop = madeLoop;
    newFace = madeFace;
    return 1000;
}

// ============================================================================
// Deleting
// ============================================================================

long GkBrep::DeleteFace(GkFace* face)
{
    return DeleteFaceAdvanced(face, 0);
}

long GkBrep::DeleteCEdge(GkCEdge* composite)
{
    if (!m_bEditInProgress)
        GKBREP_FAIL(1001);
    if (!composite)
        GKBREP_FAIL(1006);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GK_ASSERT(!composite->GetCurve() || composite->GetCurve()->GetOwner() != static_cast<GkObject*>(composite));
    GkCurve* curve = composite->GetCurve();
    if (curve && curve->GetOwner() == static_cast<GkObject*>(composite)) {
        // Deleting the composite would take the members' curve with it: a
        // member keeps it.
        GkTA<GkEdge*> members(*GetContext());
        composite->GetEdges(members);
        if (members.GetSize()) {
            curve->SetOwner(members.GetLast());
            composite->SetCurve(nullptr);
        }
    }
    delete composite; // unlinks itself from the composite-edge list
    return 1000;
}

long GkBrep::DeleteCFace(GkCFace* composite)
{
    if (!m_bEditInProgress)
        GKBREP_FAIL(1001);
    if (!composite)
        GKBREP_FAIL(1006);
    if (!m_pCFaces)
        GKBREP_FAIL(1001);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkSurface* surface = composite->GetSurfacePointer();
    GK_ASSERT(!surface || surface->GetOwner() != static_cast<GkObject*>(composite));
    if (surface && surface->GetOwner() == static_cast<GkObject*>(composite)) {
        GkTA<GkFace*> members(*GetContext());
        composite->GetFaces(members);
        if (members.GetSize()) {
            surface->SetOwner(members.GetLast());
            composite->m_pSurface = nullptr;
        }
    }
    delete composite;
    return 1000;
}

// ============================================================================
// Building from the indexed image
// ============================================================================

namespace {

// Attaches the listed attributes of the table to an element.
long my_add_attributes(GkAObject* element, GkTA<unsigned long>* list, GkTA<GkAttribute*>& table)
{
    if (!list)
        return 1000;
    for (unsigned long i = 0; i < list->GetSize(); ++i) {
        unsigned long index = (*list)[i];
        if (index < table.GetSize() && table[index])
            element->AddAttribute(table[index]);
    }
    return 1000;
}

void my_set_head(GkTopology* element, GkTopologyData const& record)
{
    element->SetAllFlags(record.m_ulFlags);
    element->SetUserIndex1(record.m_ulUserIndex1);
    element->SetUserIndex2(record.m_ulUserIndex2);
}

// Moves the attributes of image geometry onto its copy.
void my_move_attributes(GkAObject* from, GkAObject* to)
{
    GkContext const* context = from->GetContext() ? from->GetContext() : to->GetContext();
    if (!context)
        return;
    GkTA<GkAttribute*> attributes(*context);
    from->GetAttributes(attributes);
    for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
        from->RemoveAttribute(attributes[i], 1);
        to->AddAttribute(attributes[i]);
    }
}

int my_list_ok(GkTA<unsigned long> const* list, unsigned long tableSize)
{
    if (!list)
        return 1;
    for (unsigned long i = 0; i < list->GetSize(); ++i)
        if ((*list)[i] >= tableSize)
            return 0;
    return 1;
}

// A position range [first, first + count) inside an array of n records.
int my_range_ok(unsigned long first, unsigned long count, unsigned long n)
{
    return first <= n && count <= n - first;
}

// Decodes an edgeuse reference into a use number: 2k for the edgeuse of
// record k, 2k + 1 for its mate; -1 when it names no record.
long my_use_of_reference(long reference, unsigned long records)
{
    if (reference >= 0)
        return (unsigned long)reference < records ? 2 * reference : -1;
    unsigned long k = (unsigned long)(-(reference + 1));
    return k < records ? (long)(2 * k + 1) : -1;
}

int my_uv_index_given(unsigned long index)
{
    return index <= 999998ul;
}

// Checks every position an image holds before anything is built, so that a
// malformed image is refused with 1001 and the B-rep stays untouched.
// Beyond the plain bounds, it checks what the build needs to stay sound:
// each faceuse side, loop and shell is used once, the loop records list
// edgeuses of their own loop, composites share one geometry, and the radial
// references of each edge close into one ring over its uses.
long my_validate_image(GkBrepData const& image, unsigned long attributeCount, GkContext const& context)
{
    unsigned long const nr = image.m_pRegions ? image.m_pRegions->GetSize() : 0;
    unsigned long const ns = image.m_pShells ? image.m_pShells->GetSize() : 0;
    unsigned long const nfu = image.m_pFaceuses ? image.m_pFaceuses->GetSize() : 0;
    unsigned long const nf = image.m_pFaces ? image.m_pFaces->GetSize() : 0;
    unsigned long const nl = image.m_pLoops ? image.m_pLoops->GetSize() : 0;
    unsigned long const neu = image.m_pEdgeuses ? image.m_pEdgeuses->GetSize() : 0;
    unsigned long const ne = image.m_pEdges ? image.m_pEdges->GetSize() : 0;
    unsigned long const nv = image.m_pVertices ? image.m_pVertices->GetSize() : 0;
    unsigned long const nuv = image.m_pUVCurves ? image.m_pUVCurves->GetSize() : 0;
    unsigned long const n3d = image.m_p3DCurves ? image.m_p3DCurves->GetSize() : 0;
    unsigned long const nsurf = image.m_pSurfaces ? image.m_pSurfaces->GetSize() : 0;
    if ((nr && !image.m_pRegions) || !my_list_ok(image.m_pAttributeIndices, attributeCount))
        return 1001;
    int const manifold = image.m_bManifold != 0;
    if (manifold && nr != 1)
        return 1001;

    // Who uses what, each at most once.
    GkTA<unsigned long> shellUsed(context), faceSideUsed(context), faceLoopsOf(context), loopFace(context),
        loopUsed(context), shellRegion(context);
    shellUsed.SetSize(ns);
    shellRegion.SetSize(ns);
    faceSideUsed.SetSize(2 * nf);
    loopUsed.SetSize(nl);
    loopFace.SetSize(nl);

    for (unsigned long r = 0; r < nr; ++r) {
        GkRegionData const& region = (*image.m_pRegions)[r];
        if (!my_list_ok(region.m_pAttributeIndices, attributeCount))
            return 1001;
        unsigned long first = manifold ? 0 : region.m_ulFirstShell;
        unsigned long count = manifold ? ns : region.m_ulShellCount;
        if (!my_range_ok(first, count, ns))
            return 1001;
        for (unsigned long s = first; s < first + count; ++s) {
            if (shellUsed[s])
                return 1001;
            shellUsed.SetAt(s, 1);
            shellRegion.SetAt(s, r);
        }
    }
    for (unsigned long s = 0; s < ns; ++s) {
        GkShellData const& shell = (*image.m_pShells)[s];
        if (!my_list_ok(shell.m_pAttributeIndices, attributeCount))
            return 1001;
        unsigned long kind = manifold ? 0 : shell.m_ulKind;
        if (manifold && shell.m_ulKind != 0)
            return 1001;
        if (kind == 0) {
            if (!my_range_ok(shell.m_ulFirstFaceuse, shell.m_ulFaceuseCount, nfu))
                return 1001;
            if (!shellUsed[s])
                continue; // built by no region: never walked
            for (unsigned long f = shell.m_ulFirstFaceuse; f < shell.m_ulFirstFaceuse + shell.m_ulFaceuseCount; ++f) {
                GkFaceuseData const& use = (*image.m_pFaceuses)[f];
                if (use.m_ulFace >= nf)
                    return 1001;
                if (manifold) {
                    // Both sides of the face are used: the recorded one and its other.
                    if (faceSideUsed[2 * use.m_ulFace] || faceSideUsed[2 * use.m_ulFace + 1])
                        return 1001;
                    faceSideUsed.SetAt(2 * use.m_ulFace, 1);
                    faceSideUsed.SetAt(2 * use.m_ulFace + 1, 1);
                } else {
                    unsigned long side = 2 * use.m_ulFace + (use.m_bOrientation ? 0 : 1);
                    if (faceSideUsed[side])
                        return 1001;
                    faceSideUsed.SetAt(side, 1);
                }
            }
        } else if (kind == 1) {
            if (shell.m_ulWireEdge >= ne)
                return 1001;
        } else if (kind == 2) {
            if (shell.m_ulVertex >= nv)
                return 1001;
        } else {
            return 1001;
        }
    }
    for (unsigned long f = 0; f < nfu; ++f)
        if (!my_list_ok((*image.m_pFaceuses)[f].m_pAttributeIndices, attributeCount))
            return 1001;
    for (unsigned long f = 0; f < nf; ++f) {
        GkFaceData const& face = (*image.m_pFaces)[f];
        if (!my_list_ok(face.m_pAttributeIndices, attributeCount))
            return 1001;
        if (face.m_ulSurface >= nsurf || !(*image.m_pSurfaces)[face.m_ulSurface])
            return 1001;
        if (!my_range_ok(face.m_ulFirstLoop, face.m_ulLoopCount, nl))
            return 1001;
        for (unsigned long l = face.m_ulFirstLoop; l < face.m_ulFirstLoop + face.m_ulLoopCount; ++l) {
            if (loopUsed[l])
                return 1001;
            loopUsed.SetAt(l, 1);
            loopFace.SetAt(l, f);
        }
    }
    for (unsigned long l = 0; l < nl; ++l) {
        GkLoopData const& loop = (*image.m_pLoops)[l];
        if (!my_list_ok(loop.m_pAttributeIndices, attributeCount) ||
            !my_list_ok(loop.m_pUpperAttributes, attributeCount) ||
            !my_list_ok(loop.m_pLowerAttributes, attributeCount))
            return 1001;
        if (!my_range_ok(loop.m_ulFirstEdgeuse, loop.m_ulEdgeuseCount, neu))
            return 1001;
        if (!loopUsed[l])
            continue;
        int const oneVertexEntry = loop.m_ulEdgeuseCount == 1 &&
                                   (*image.m_pEdgeuses)[loop.m_ulFirstEdgeuse].m_ulKind == 1;
        if (loop.m_ulKind == 1 || oneVertexEntry) {
            unsigned long vertex = loop.m_ulKind == 1 ? loop.m_ulVertex
                                                      : (*image.m_pEdgeuses)[loop.m_ulFirstEdgeuse].m_ulVertex;
            if (vertex >= nv)
                return 1001;
            for (unsigned long k = loop.m_ulFirstEdgeuse; k < loop.m_ulFirstEdgeuse + loop.m_ulEdgeuseCount; ++k)
                if ((*image.m_pEdgeuses)[k].m_ulKind != 1 && (*image.m_pEdgeuses)[k].m_ulKind != 3)
                    return 1001;
        } else {
            unsigned long loopEdges = 0;
            for (unsigned long k = loop.m_ulFirstEdgeuse; k < loop.m_ulFirstEdgeuse + loop.m_ulEdgeuseCount; ++k) {
                GkEUData const& use = (*image.m_pEdgeuses)[k];
                if (use.m_ulKind == 3)
                    continue;
                if (use.m_ulKind != 0 || use.m_ulLoop != l)
                    return 1001;
                ++loopEdges;
            }
            if (!loopEdges)
                return 1001;
        }
    }
    GkTA<unsigned long> edgeKind(context), edgeUses(context);
    edgeKind.SetSize(ne);  // 0 none yet, 1 loop uses, 2 wire uses
    edgeUses.SetSize(ne);
    for (unsigned long k = 0; k < neu; ++k) {
        GkEUData const& use = (*image.m_pEdgeuses)[k];
        if (!my_list_ok(use.m_pAttributeIndices, attributeCount) ||
            !my_list_ok(use.m_pMateAttributes, attributeCount))
            return 1001;
        switch (use.m_ulKind) {
        case 3:
            break;
        case 1:
            if (use.m_ulVertex >= nv || use.m_ulLoop >= nl)
                return 1001;
            break;
        case 0:
        case 2: {
            if (use.m_ulEdge >= ne)
                return 1001;
            unsigned long kindClass = use.m_ulKind == 0 ? 1 : 2;
            if (edgeKind[use.m_ulEdge] && edgeKind[use.m_ulEdge] != kindClass)
                return 1001;
            edgeKind.SetAt(use.m_ulEdge, kindClass);
            edgeUses.SetAt(use.m_ulEdge, edgeUses[use.m_ulEdge] + 1);
            if (use.m_ulKind == 2) {
                if (edgeUses[use.m_ulEdge] > 1 || use.m_ulShell >= ns || !shellUsed[use.m_ulShell] ||
                    (!manifold && (*image.m_pShells)[use.m_ulShell].m_ulKind != 1))
                    return 1001;
            } else {
                // The loop must be built, and must list this record.
                if (use.m_ulLoop >= nl || !loopUsed[use.m_ulLoop])
                    return 1001;
                GkLoopData const& loop = (*image.m_pLoops)[use.m_ulLoop];
                if (k < loop.m_ulFirstEdgeuse || k >= loop.m_ulFirstEdgeuse + loop.m_ulEdgeuseCount ||
                    loop.m_ulKind == 1)
                    return 1001;
            }
            if (my_uv_index_given(use.m_ulUVCurve) && (use.m_ulUVCurve >= nuv))
                return 1001;
            break;
        }
        default:
            return 1001;
        }
    }
    for (unsigned long e = 0; e < ne; ++e) {
        GkEdgeData const& edge = (*image.m_pEdges)[e];
        if (!my_list_ok(edge.m_pAttributeIndices, attributeCount))
            return 1001;
        // Lines and conics are B-spline kinds of their own: the part files
        // keep an edge's line or arc as one, and the build copies any kind.
        if (edge.m_ul3DCurve >= n3d || !(*image.m_p3DCurves)[edge.m_ul3DCurve] ||
            !(*image.m_p3DCurves)[edge.m_ul3DCurve]->IsKindOf(14033))
            return 1001;
        if (edge.m_ulStartVertex >= nv || edge.m_ulEndVertex >= nv)
            return 1001;
    }
    for (unsigned long s = 0; s < ns; ++s) {
        GkShellData const& shell = (*image.m_pShells)[s];
        if (!manifold && shellUsed[s] && shell.m_ulKind == 1 && edgeKind[shell.m_ulWireEdge] != 2)
            return 1001;
    }
    for (unsigned long v = 0; v < nv; ++v)
        if (!my_list_ok((*image.m_pVertices)[v].m_pAttributeIndices, attributeCount))
            return 1001;
    // A vertex-loop entry finds the loop's two vertexuses on its vertex: the
    // vertex must end with exactly those.
    {
        GkTA<unsigned long> uses(context);
        uses.SetSize(nv);
        for (unsigned long l = 0; l < nl; ++l) {
            GkLoopData const& loop = (*image.m_pLoops)[l];
            if (!loopUsed[l])
                continue;
            int const oneVertexEntry = loop.m_ulEdgeuseCount == 1 &&
                                       (*image.m_pEdgeuses)[loop.m_ulFirstEdgeuse].m_ulKind == 1;
            if (loop.m_ulKind == 1 || oneVertexEntry) {
                unsigned long vertex = loop.m_ulKind == 1 ? loop.m_ulVertex
                                                          : (*image.m_pEdgeuses)[loop.m_ulFirstEdgeuse].m_ulVertex;
                uses.SetAt(vertex, uses[vertex] + 2);
            }
        }
        for (unsigned long k = 0; k < neu; ++k) {
            GkEUData const& use = (*image.m_pEdgeuses)[k];
            if (use.m_ulKind == 0 || use.m_ulKind == 2) {
                GkEdgeData const& edge = (*image.m_pEdges)[use.m_ulEdge];
                uses.SetAt(edge.m_ulStartVertex, uses[edge.m_ulStartVertex] + 1);
                uses.SetAt(edge.m_ulEndVertex, uses[edge.m_ulEndVertex] + 1);
            }
        }
        for (unsigned long s = 0; s < ns; ++s)
            if (!manifold && shellUsed[s] && (*image.m_pShells)[s].m_ulKind == 2)
                uses.SetAt((*image.m_pShells)[s].m_ulVertex, uses[(*image.m_pShells)[s].m_ulVertex] + 1);
        for (unsigned long k = 0; k < neu; ++k) {
            GkEUData const& use = (*image.m_pEdgeuses)[k];
            if (use.m_ulKind == 1 && uses[use.m_ulVertex] != 2)
                return 1001;
        }
    }

    if (!manifold) {
        // Radial references: per edge with loop uses, a permutation of its
        // uses that is one ring, and a primary reference that is one of them.
        GkTA<long> nextOf(context);
        GkTA<unsigned long> inDegree(context);
        nextOf.SetSize(2 * neu);
        inDegree.SetSize(2 * neu);
        for (unsigned long k = 0; k < neu; ++k) {
            GkEUData const& use = (*image.m_pEdgeuses)[k];
            if (use.m_ulKind != 0)
                continue;
            long refs[2] = {use.m_lNext, use.m_lMateNext};
            for (int side = 0; side < 2; ++side) {
                long target = my_use_of_reference(refs[side], neu);
                if (target < 0)
                    return 1001;
                GkEUData const& other = (*image.m_pEdgeuses)[target / 2];
                if (other.m_ulKind != 0 || other.m_ulEdge != use.m_ulEdge)
                    return 1001;
                // Around an edge the uses alternate in direction: a use and
                // the next one run opposite ways (a mate runs against its use).
                int const from = (use.m_bOrientation != 0) != (side == 1);
                int const to = (other.m_bOrientation != 0) != (target % 2 == 1);
                if (from == to)
                    return 1001;
                if (inDegree[target])
                    return 1001;
                inDegree.SetAt(target, 1);
                nextOf.SetAt(2 * k + side, target);
            }
        }
        GkTA<unsigned long> walked(context);
        walked.SetSize(ne);
        for (unsigned long k = 0; k < neu; ++k) {
            GkEUData const& use = (*image.m_pEdgeuses)[k];
            if (use.m_ulKind != 0 || walked[use.m_ulEdge])
                continue;
            walked.SetAt(use.m_ulEdge, 1);
            unsigned long const expected = 2 * edgeUses[use.m_ulEdge];
            unsigned long steps = 0;
            long at = (long)(2 * k);
            do {
                at = nextOf[at];
                ++steps;
            } while (at != (long)(2 * k) && steps <= expected);
            if (steps != expected)
                return 1001;
            long primary = my_use_of_reference((*image.m_pEdges)[use.m_ulEdge].m_lPrimaryEdgeuse, neu);
            if (primary < 0)
                return 1001;
            GkEUData const& head = (*image.m_pEdgeuses)[primary / 2];
            if (head.m_ulKind != 0 || head.m_ulEdge != use.m_ulEdge)
                return 1001;
        }
    }

    // Composite lists: counts in range, at least two distinct members on one geometry.
    GkTA<unsigned long> const* lists[2] = {image.m_pCompositeFaces, image.m_pCompositeEdges};
    for (int which = 0; which < 2; ++which) {
        GkTA<unsigned long> const* list = lists[which];
        if (!list || list->GetSize() == 0)
            continue;
        unsigned long const members = which == 0 ? nf : ne;
        GkTA<unsigned long> inComposite(context);
        inComposite.SetSize(members);
        unsigned long at = 1;
        unsigned long const composites = (*list)[0];
        for (unsigned long c = 0; c < composites; ++c) {
            if (at >= list->GetSize())
                return 1001;
            unsigned long m = (*list)[at++];
            if (m < 2 || m > list->GetSize() - at)
                return 1001;
            unsigned long geometry = 0;
            for (unsigned long i = 0; i < m; ++i) {
                unsigned long member = (*list)[at + i];
                if (member >= members || inComposite[member])
                    return 1001;
                inComposite.SetAt(member, 1);
                unsigned long g = which == 0 ? (*image.m_pFaces)[member].m_ulSurface
                                             : (*image.m_pEdges)[member].m_ul3DCurve;
                if (i == 0)
                    geometry = g;
                else if (g != geometry)
                    return 1001;
            }
            at += m;
        }
    }
    return 1000;
}

// The copy of image geometry for this B-rep, made once: the image geometry
// names its copy as owner.
long my_copy_curve(GkContext const& context, GkCurve* source, int makeAnalytic, GkExtent1d const* checkInterval,
                   GkCurve*& result)
{
    result = nullptr;
    GkCurve* analytic = nullptr;
    if (makeAnalytic && !source->IsAnalytic()) {
        long status = source->CreateAnalyticCurve(context, source->GetNaturalInterval(), analytic);
        if (status != 1000)
            return status;
        if (analytic) {
            try {
                source->Notify(GK_NOTIFY_COPY, analytic, nullptr);
                if (checkInterval) {
                    double const ends[2] = {checkInterval->GetMin(), checkInterval->GetMax()};
                    for (int i = 0; i < 2 && analytic; ++i) {
                        GkVector3d p;
                        GkVector3d q;
                        status = source->EvaluatePoint(ends[i], p);
                        if (status == 1000)
                            status = analytic->EvaluatePoint(ends[i], q);
                        if (status != 1000) {
                            delete analytic;
                            return status;
                        }
                        if ((p - q).Length() > 1e-12 * (p.GetMaxDimension() + 1.0)) {
                            delete analytic;
                            analytic = nullptr;
                        }
                    }
                }
            } catch (...) {
                delete analytic;
                throw;
            }
        }
    }
    if (!analytic) {
        long status = source->Copy(context, analytic);
        if (status != 1000)
            return status;
    }
    result = analytic;
    return 1000;
}

} // namespace

long GkBrep::MakeTopologyFromData(GkBrepData* image, GkTA<GkAttribute*>& attributes, int createTrimCurves,
                                  int makeAnalytic)
{
    if (!image)
        GKBREP_FAIL(1006);
    GkContext const& context = *GetContext();
    long status = my_validate_image(*image, attributes.GetSize(), context);
    if (status != 1000)
        GKBREP_FAIL(status);

    // 1. Geometry still borrowed from another B-rep becomes the image's own copies.
    if (image->m_bGeometryBorrowed) {
        GkTA<GkCurve*>* curveLists[2] = {image->m_pUVCurves, image->m_p3DCurves};
        for (int l = 0; l < 2; ++l) {
            for (unsigned long i = 0; curveLists[l] && i < curveLists[l]->GetSize(); ++i) {
                GkCurve* curve = (*curveLists[l])[i];
                if (!curve)
                    continue;
                GkCurve* copy = nullptr;
                status = curve->Copy(context, copy);
                if (status != 1000)
                    GKBREP_FAIL(status);
                curveLists[l]->SetAt(i, copy);
            }
        }
        for (unsigned long i = 0; image->m_pSurfaces && i < image->m_pSurfaces->GetSize(); ++i) {
            GkSurface* surface = (*image->m_pSurfaces)[i];
            if (!surface)
                continue;
            GkSurface* copy = nullptr;
            status = surface->Copy(context, copy);
            if (status != 1000)
                GKBREP_FAIL(status);
            image->m_pSurfaces->SetAt(i, copy);
        }
        image->m_bGeometryBorrowed = 0;
    }

    // While the topology is made, the owner of each of the image's surfaces
    // and curves names its copy in this B-rep, so that shared geometry is
    // copied once. The image keeps its geometry: the marks are undone on
    // every way out, or a second build from the same image would take the
    // first B-rep's geometry, freed with it, for its own.
    struct CopyMarks {
        GkBrepData* image;
        std::vector<std::pair<GkObject*, GkObject*>> owners;
        explicit CopyMarks(GkBrepData* i) : image(i)
        {
            for (unsigned long k = 0; image->m_pSurfaces && k < image->m_pSurfaces->GetSize(); ++k)
                if (GkSurface* g = (*image->m_pSurfaces)[k])
                    owners.emplace_back(g, g->GetOwner());
            for (unsigned long k = 0; image->m_p3DCurves && k < image->m_p3DCurves->GetSize(); ++k)
                if (GkCurve* g = (*image->m_p3DCurves)[k])
                    owners.emplace_back(g, g->GetOwner());
        }
        ~CopyMarks()
        {
            for (auto const& o : owners) {
                if (o.first->IsKindOf(15001))
                    static_cast<GkSurface*>(o.first)->SetOwner(o.second);
                else
                    static_cast<GkCurve*>(o.first)->SetOwner(o.second);
            }
        }
    } marks(image);

    // 2.
    my_add_attributes(this, image->m_pAttributeIndices, attributes);
    m_bEditInProgress = 0;
    m_bMakeComposites = image->m_bAllowComposites ? 1 : 0;

    // 3. Tolerance from the size of the vertex box.
    unsigned long const nv = image->m_pVertices ? image->m_pVertices->GetSize() : 0;
    GkExtent3d box;
    for (unsigned long v = 0; v < nv; ++v)
        box.AddPoint3d((*image->m_pVertices)[v].m_Point);
    double const u = std::fmax(box.GetMin().GetMaxDimension(), box.GetMax().GetMaxDimension());
    double const w = image->m_dTolerance;
    int clamped = 0;
    if (w > 0.0 && w > 0.0001 * u) {
        m_dTolerance = 0.0001 * u;
        clamped = 1;
    } else if (w > 0.0) {
        m_dTolerance = std::fmax(w, 1e-8 * u);
    } else {
        m_dTolerance = 0.00001 * u;
    }
    double const T = m_dTolerance;
    auto elementTolerance = [T, clamped](double t) {
        if (clamped && t > T / 1000.0)
            return t < T ? t : T;
        return t > T ? t : T;
    };

    // 4. Regions and shells, with the order in which their shells are walked.
    int const manifold = image->m_bManifold != 0;
    unsigned long const nr = image->m_pRegions ? image->m_pRegions->GetSize() : 0;
    unsigned long const ns = image->m_pShells ? image->m_pShells->GetSize() : 0;
    GkTA<unsigned long> shellOrder(context);
    for (unsigned long s = 0; s < ns; ++s) {
        (*image->m_pShells)[s].m_pShell = nullptr;
        (*image->m_pShells)[s].m_pPartnerShell = nullptr;
    }
    if (!manifold) {
        for (unsigned long r = 0; r < nr; ++r) {
            GkRegionData& record = (*image->m_pRegions)[r];
            GkRegion* region = m_pInfiniteRegion;
            if (r != 0 || !region) {
                region = new (this) GkRegion;
                PostInsert(region);
            }
            record.m_pRegion = region;
            my_add_attributes(region, record.m_pAttributeIndices, attributes);
            my_set_head(region, record);
            region->SetIsVoid(record.m_bVoid);
            for (unsigned long s = record.m_ulFirstShell; s < record.m_ulFirstShell + record.m_ulShellCount; ++s) {
                GkShellData& shellRecord = (*image->m_pShells)[s];
                GkShell* shell = new (this) GkShell;
                region->PostInsert(shell);
                my_add_attributes(shell, shellRecord.m_pAttributeIndices, attributes);
                my_set_head(shell, shellRecord);
                shellOrder.Add(s);
                shellRecord.m_pShell = shell;
                shell->SetShellType(shellRecord.m_ulKind == 0   ? GK_TYPE_FACEUSE
                                    : shellRecord.m_ulKind == 1 ? GK_TYPE_EDGEUSE
                                                                : GK_TYPE_VERTEXUSE);
            }
        }
    } else {
        GkRegionData& record = (*image->m_pRegions)[0];
        GkRegion* solid = new (this) GkRegion;
        PostInsert(solid);
        my_add_attributes(solid, record.m_pAttributeIndices, attributes);
        my_set_head(solid, record);
        record.m_pRegion = solid;
        GK_ASSERT(ns > 0);
        for (unsigned long s = 0; s < ns; ++s) {
            GkShellData& shellRecord = (*image->m_pShells)[s];
            GkShell* a = new (this) GkShell;
            GkShell* b = nullptr;
            try {
                b = new (this) GkShell;
            } catch (...) {
                delete a;
                throw;
            }
            solid->PostInsert(b);
            // The inner side waits for the void it bounds, made after its
            // attributes: until then a throw leaves it in the solid, where
            // the B-rep's deletion finds it.
            int placed = s == 0;
            if (placed)
                m_pInfiniteRegion->PostInsert(a);
            try {
                my_add_attributes(a, shellRecord.m_pAttributeIndices, attributes);
            } catch (...) {
                if (!placed)
                    solid->PostInsert(a);
                throw;
            }
            my_set_head(a, shellRecord);
            a->SetShellType(GK_TYPE_FACEUSE);
            b->SetShellType(GK_TYPE_FACEUSE);
            shellRecord.m_pShell = a;
            shellRecord.m_pPartnerShell = b;
            if (s == 0) {
                shellOrder.Add(0);
                shellOrder.Add(1000000);
                m_pInfiniteRegion->SetIsVoid(1);
                solid->SetIsVoid(0);
            } else {
                GkRegion* hollow = nullptr;
                try {
                    hollow = new (this) GkRegion;
                } catch (...) {
                    solid->PostInsert(a);
                    throw;
                }
                hollow->SetIsVoid(1);
                PostInsert(hollow);
                hollow->PostInsert(a);
                shellOrder.InsertAt(s + 1, 1000000 + s, 1);
                shellOrder.Add(s);
            }
        }
    }

    // 5. Vertices.
    for (unsigned long v = 0; v < nv; ++v) {
        GkVertexData& record = (*image->m_pVertices)[v];
        GkVertex* vertex = new (this) GkVertex;
        m_pVertices->PostInsert(vertex);
        my_add_attributes(vertex, record.m_pAttributeIndices, attributes);
        my_set_head(vertex, record);
        vertex->SetPoint(record.m_Point);
        vertex->m_dTolerance = elementTolerance(record.m_dTolerance);
        record.m_pVertex = vertex;
    }

    // 6. Faces, faceuses, loops and loopuses.
    unsigned long const nf = image->m_pFaces ? image->m_pFaces->GetSize() : 0;
    for (unsigned long f = 0; f < nf; ++f) {
        GkFaceData& record = (*image->m_pFaces)[f];
        // Each element made goes into the B-rep before anything else can
        // throw (its attributes, the next element's allocation): a failure
        // leaves nothing unreachable, and the B-rep's deletion takes it all.
        my_unlinked_elements made;
        GkFace* face = made.Hold(new (this) GkFace);
        GkFaceuse* upward = made.Hold(new (this) GkFaceuse);
        GkFaceuse* other = new (this) GkFaceuse;
        made.Linked();
        face->SetUpwardFaceuse(upward);
        upward->SetOrientation(1);
        other->SetOrientation(2);
        upward->SetFace(face);
        other->SetFace(face);
        upward->SetOtherFaceuse(other);
        other->SetOtherFaceuse(upward);
        m_pFaces->PostInsert(face);
        my_add_attributes(face, record.m_pAttributeIndices, attributes);
        my_set_head(face, record);
        record.m_pFace = face;
        face->SetIsNaturallyTrimmed(record.m_bNaturallyTrimmed);
        face->SetUVDomain(record.m_UVDomain);
        face->SetTolerance(elementTolerance(record.m_dTolerance));

        GkSurface* source = (*image->m_pSurfaces)[record.m_ulSurface];
        GkObject* copied = source->GetOwner();
        if (copied) {
            if (!copied->IsKindOf(15001))
                GKBREP_FAIL(1006);
            face->SetSurface(static_cast<GkSurface*>(copied));
        } else {
            GkSurface* copy = nullptr;
            status = makeAnalytic ? source->CopyAndAddAnalytics(context, copy) : source->Copy(context, copy);
            if (status != 1000)
                GKBREP_FAIL(status);
            if (!copy)
                GKBREP_FAIL(1006);
            face->SetSurface(copy);
            copy->SetOwner(face);
            source->SetOwner(copy);
            my_move_attributes(source, copy);
        }

        for (unsigned long l = record.m_ulFirstLoop; l < record.m_ulFirstLoop + record.m_ulLoopCount; ++l) {
            GkLoopData& loopRecord = (*image->m_pLoops)[l];
            my_unlinked_elements loopMade;
            GkLoop* loop = loopMade.Hold(new (this) GkLoop);
            GkLoopuse* lu1 = loopMade.Hold(new (this) GkLoopuse);
            GkLoopuse* lu2 = new (this) GkLoopuse;
            loopMade.Linked();
            loop->SetLoopuse(lu1);
            lu1->SetLoop(loop);
            lu2->SetLoop(loop);
            lu1->SetOtherLoopuse(lu2);
            lu2->SetOtherLoopuse(lu1);
            upward->PostInsert(lu1);
            other->PostInsert(lu2);
            loopRecord.m_pLoop = loop;
            my_add_attributes(loop, loopRecord.m_pAttributeIndices, attributes);
            my_set_head(loop, loopRecord);
            my_add_attributes(lu1, loopRecord.m_pUpperAttributes, attributes);
            my_add_attributes(lu2, loopRecord.m_pLowerAttributes, attributes);
            GkOrTy const loopOrientation = l == record.m_ulFirstLoop ? 1 : 2;
            lu1->SetOrientation(loopOrientation);
            lu2->SetOrientation(loopOrientation);
            GkEUData const* only = loopRecord.m_ulEdgeuseCount == 1
                                       ? &(*image->m_pEdgeuses)[loopRecord.m_ulFirstEdgeuse]
                                       : nullptr;
            if (loopRecord.m_ulKind == 1 || (only && only->m_ulKind == 1)) {
                unsigned long vertexIndex = loopRecord.m_ulKind == 1 ? loopRecord.m_ulVertex : only->m_ulVertex;
                GkVertex* vertex = (*image->m_pVertices)[vertexIndex].m_pVertex;
                my_unlinked_elements usesMade;
                GkVertexuse* vu1 = usesMade.Hold(new (this) GkVertexuse);
                GkVertexuse* vu2 = new (this) GkVertexuse;
                usesMade.Linked();
                vertex->PostInsert(vu1);
                vertex->PostInsert(vu2);
                vu1->SetUser(GK_TYPE_LOOPUSE, lu1);
                vu2->SetUser(GK_TYPE_LOOPUSE, lu2);
                lu1->SetVertexuse(vu1);
                lu2->SetVertexuse(vu2);
            } else {
                gktopo_NoteEdit(lu1);
                lu1->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
                gktopo_NoteEdit(lu2);
                lu2->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
            }
        }
    }

    // 7. Edges.
    unsigned long const ne = image->m_pEdges ? image->m_pEdges->GetSize() : 0;
    for (unsigned long e = 0; e < ne; ++e) {
        GkEdgeData& record = (*image->m_pEdges)[e];
        GkEdge* edge = new (this) GkEdge;
        m_pEdges->PostInsert(edge);
        my_add_attributes(edge, record.m_pAttributeIndices, attributes);
        my_set_head(edge, record);
        edge->SetInterval(record.m_Interval);
        edge->m_dTolerance = elementTolerance(record.m_dTolerance);
        record.m_pEdge = edge;
        GkCurve* source = (*image->m_p3DCurves)[record.m_ul3DCurve];
        GkObject* copied = source->GetOwner();
        if (copied) {
            edge->SetCurve(static_cast<GkCurve*>(copied));
        } else {
            GkCurve* copy = nullptr;
            status = my_copy_curve(context, source, makeAnalytic, &record.m_Interval, copy);
            if (status != 1000)
                GKBREP_FAIL(status);
            if (!copy)
                GKBREP_FAIL(1006);
            edge->SetCurve(copy);
            copy->SetOwner(edge);
            source->SetOwner(copy);
            my_move_attributes(source, copy);
        }
    }

    // 8. Edgeuses and vertexuses.
    unsigned long const neu = image->m_pEdgeuses ? image->m_pEdgeuses->GetSize() : 0;
    for (unsigned long k = 0; k < neu; ++k) {
        GkEUData& record = (*image->m_pEdgeuses)[k];
        record.m_pEdgeuse = nullptr;
        record.m_pMate = nullptr;
        record.m_pVertexuses[0] = nullptr;
        record.m_pVertexuses[1] = nullptr;
        if (record.m_ulKind == 3)
            continue;
        if (record.m_ulKind == 1) {
            GkVertex* vertex = (*image->m_pVertices)[record.m_ulVertex].m_pVertex;
            GK_ASSERT(vertex->GetSize() == 2);
            GkVertexuse* a = static_cast<GkVertexuse*>(vertex->GetList());
            GkVertexuse* b = a ? static_cast<GkVertexuse*>(a->GetNext()) : nullptr;
            if (!a || !b || a == b)
                GKBREP_FAIL(1006);
            record.m_pVertexuses[0] = a;
            record.m_pVertexuses[1] = b;
            continue;
        }
        GkEdgeData const& edgeRecord = (*image->m_pEdges)[record.m_ulEdge];
        GkEdge* edge = edgeRecord.m_pEdge;
        GkVertex* start = (*image->m_pVertices)[edgeRecord.m_ulStartVertex].m_pVertex;
        GkVertex* end = (*image->m_pVertices)[edgeRecord.m_ulEndVertex].m_pVertex;
        my_unlinked_elements made;
        GkVertexuse* vuUse = made.Hold(new (this) GkVertexuse);
        GkVertexuse* vuMate = made.Hold(new (this) GkVertexuse);
        GkEdgeuse* use = made.Hold(new (this) GkEdgeuse);
        GkEdgeuse* mate = new (this) GkEdgeuse;
        made.Linked();
        my_set_head(use, record);
        mate->SetAllFlags(record.m_ulMateFlags);
        mate->SetUserIndex1(record.m_ulMateUserIndex1);
        mate->SetUserIndex2(record.m_ulMateUserIndex2);
        if (record.m_bOrientation) {
            start->PostInsert(vuUse);
            end->PostInsert(vuMate);
            edge->PostInsert(use);
            edge->PostInsert(mate);
            use->SetOrientation(1);
            mate->SetOrientation(2);
        } else {
            start->PostInsert(vuMate);
            end->PostInsert(vuUse);
            edge->PostInsert(mate);
            edge->PostInsert(use);
            use->SetOrientation(2);
            mate->SetOrientation(1);
        }
        vuUse->SetUser(GK_TYPE_EDGEUSE, use);
        vuMate->SetUser(GK_TYPE_EDGEUSE, mate);
        use->SetVertexuse(vuUse);
        mate->SetVertexuse(vuMate);
        record.m_pEdgeuse = use;
        record.m_pMate = mate;
        my_add_attributes(use, record.m_pAttributeIndices, attributes);
        my_add_attributes(mate, record.m_pMateAttributes, attributes);
        if (record.m_ulKind == 2) {
            GkShell* shell = (*image->m_pShells)[record.m_ulShell].m_pShell;
            use->SetUser(GK_TYPE_SHELL, shell);
            mate->SetUser(GK_TYPE_SHELL, shell);
            continue;
        }
        GkLoop* loop = (*image->m_pLoops)[record.m_ulLoop].m_pLoop;
        GkLoopuse* primary = loop->GetLoopuse();
        use->SetUser(GK_TYPE_LOOPUSE, primary);
        mate->SetUser(GK_TYPE_LOOPUSE, primary->m_pOtherLoopuse);
        if (my_uv_index_given(record.m_ulUVCurve)) {
            GkCurve* source = (*image->m_pUVCurves)[record.m_ulUVCurve];
            if (source) {
                GkCurve* copy = nullptr;
                status = my_copy_curve(context, source, makeAnalytic, nullptr, copy);
                if (status != 1000)
                    GKBREP_FAIL(status);
                // A trim kept as a line or conic is a B-spline of its own
                // kind, as the edge curves are.
                if (copy && copy->IsKindOf(14033)) {
                    use->m_pUVTrimCurve = static_cast<GkBSplineCurve*>(copy);
                    copy->SetOwner(use);
                    my_move_attributes(source, copy);
                } else if (copy) {
                    try {
                        my_move_attributes(source, copy);
                    } catch (...) {
                        delete copy;
                        throw;
                    }
                    delete copy;
                }
            }
        }
    }

    // 9 and 10. Radial rings and primary edgeuses of a general image.
    if (!manifold) {
        auto resolve = [image](long reference) -> GkEdgeuse* {
            GkEUData const& target = (*image->m_pEdgeuses)[reference >= 0 ? reference : -(reference + 1)];
            return reference >= 0 ? target.m_pEdgeuse : target.m_pMate;
        };
        for (unsigned long k = 0; k < neu; ++k) {
            GkEUData& record = (*image->m_pEdgeuses)[k];
            if (record.m_ulKind != 0)
                continue;
            GkEdgeuse* pair[2] = {record.m_pEdgeuse, record.m_pMate};
            long refs[2] = {record.m_lNext, record.m_lMateNext};
            for (int side = 0; side < 2; ++side) {
                GkEdgeuse* next = resolve(refs[side]);
                gktopo_NoteEdit(pair[side]);
                gktopo_NoteEdit(next);
                pair[side]->m_pNext = next;
                next->m_pLast = pair[side];
            }
        }
        for (unsigned long e = 0; e < ne; ++e) {
            GkEdgeData const& record = (*image->m_pEdges)[e];
            GkEdge* edge = record.m_pEdge;
            GkEdgeuse* head = static_cast<GkEdgeuse*>(edge->GetList());
            if (!head || head->IsShellEdgeuse())
                continue;
            status = edge->UpdateList(resolve(record.m_lPrimaryEdgeuse));
            if (status != 1000)
                GKBREP_FAIL(status);
        }
    }

    // 11. Shell contents, in the walking order of regions and shells.
    {
        unsigned long next = 0;
        GkTA<GkRegion*> regions(context);
        GetRegions(regions);
        GkTA<GkShell*> shells(context);
        for (unsigned long r = 0; r < regions.GetSize(); ++r) {
            regions[r]->GetAllAs<GkShell>(shells);
            for (unsigned long s = 0; s < shells.GetSize() && next < shellOrder.GetSize(); ++s) {
                unsigned long entry = shellOrder[next++];
                int const otherSide = entry >= 1000000;
                GkShellData& record = (*image->m_pShells)[otherSide ? entry - 1000000 : entry];
                GkShell* shell = shells[s];
                if (shell->IsVertexShell()) {
                    GkVertexuse* use = new (this) GkVertexuse;
                    use->SetUser(GK_TYPE_SHELL, shell);
                    shell->SetContentHead(use);
                    (*image->m_pVertices)[record.m_ulVertex].m_pVertex->PostInsert(use);
                } else if (shell->IsWireShell()) {
                    shell->SetContentHead((*image->m_pEdges)[record.m_ulWireEdge].m_pEdge->GetList());
                } else {
                    for (unsigned long f = record.m_ulFirstFaceuse; f < record.m_ulFirstFaceuse + record.m_ulFaceuseCount;
                         ++f) {
                        GkFaceuseData const& useRecord = (*image->m_pFaceuses)[f];
                        GkFace* face = (*image->m_pFaces)[useRecord.m_ulFace].m_pFace;
                        GkFaceuse* upward = face->m_pUpwardFaceuse;
                        GkFaceuse* other = upward->m_pOtherFaceuse;
                        if (otherSide) {
                            GkFaceuse* swap = upward;
                            upward = other;
                            other = swap;
                        }
                        GkFaceuse* chosen = useRecord.m_bOrientation ? upward : other;
                        shell->PostInsert(chosen);
                        if (!otherSide) {
                            my_add_attributes(chosen, useRecord.m_pAttributeIndices, attributes);
                            my_set_head(chosen, useRecord);
                        }
                    }
                }
            }
        }
    }

    // 12. Loop rings.
    unsigned long const nl = image->m_pLoops ? image->m_pLoops->GetSize() : 0;
    for (unsigned long l = 0; l < nl; ++l) {
        GkLoopData const& record = (*image->m_pLoops)[l];
        if (!record.m_pLoop || !record.m_pLoop->GetLoopuse() || record.m_pLoop->GetLoopuse()->IsVertexLoopuse())
            continue;
        GkEdgeuse* previous = nullptr;
        GkEdgeuse* previousMate = nullptr;
        for (unsigned long k = record.m_ulFirstEdgeuse + record.m_ulEdgeuseCount; k-- > record.m_ulFirstEdgeuse;) {
            GkEUData const& use = (*image->m_pEdgeuses)[k];
            if (use.m_ulKind != 3 && use.m_pEdgeuse) {
                previous = use.m_pEdgeuse;
                previousMate = use.m_pMate;
                break;
            }
        }
        if (!previous)
            GKBREP_FAIL(1001);
        int firstSeen = 0;
        for (unsigned long k = record.m_ulFirstEdgeuse; k < record.m_ulFirstEdgeuse + record.m_ulEdgeuseCount; ++k) {
            GkEUData const& use = (*image->m_pEdgeuses)[k];
            if (use.m_ulKind == 3 || !use.m_pEdgeuse)
                continue;
            GkEdgeuse* eu = use.m_pEdgeuse;
            GkEdgeuse* mate = use.m_pMate;
            if (!firstSeen) {
                firstSeen = 1;
                GkLoopuse* lu = static_cast<GkLoopuse*>(eu->GetUser());
                GkLoopuse* mateLu = static_cast<GkLoopuse*>(mate->GetUser());
                gktopo_NoteEdit(lu);
                lu->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
                lu->m_pContent = eu;
                gktopo_NoteEdit(mateLu);
                mateLu->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
                mateLu->m_pContent = mate;
            }
            previous->SetCCWEdgeuse(eu);
            eu->SetCWEdgeuse(previous);
            previousMate->SetCWEdgeuse(mate);
            mate->SetCCWEdgeuse(previousMate);
            previous = eu;
            previousMate = mate;
        }
    }

    // 13 and 14. Composite faces and edges.
    for (int which = 0; which < 2; ++which) {
        GkTA<unsigned long>* list = which == 0 ? image->m_pCompositeFaces : image->m_pCompositeEdges;
        if (!list || list->GetSize() == 0)
            continue;
        unsigned long at = 1;
        unsigned long const composites = (*list)[0];
        for (unsigned long c = 0; c < composites; ++c) {
            unsigned long m = (*list)[at++];
            GK_ASSERT(m >= 2);
            if (which == 0) {
                GkFace* a = (*image->m_pFaces)[(*list)[at]].m_pFace;
                GkFace* b = (*image->m_pFaces)[(*list)[at + 1]].m_pFace;
                GkCFace* composite = new (this) GkCFace(a, b);
                if (!composite)
                    GKBREP_FAIL(1006);
                m_pCFaces->PostInsert(composite);
                for (unsigned long i = 2; i < m; ++i) {
                    status = composite->AddFace((*image->m_pFaces)[(*list)[at + i]].m_pFace);
                    if (status != 1000)
                        GKBREP_FAIL(status);
                }
            } else {
                GkEdge* a = (*image->m_pEdges)[(*list)[at]].m_pEdge;
                GkEdge* b = (*image->m_pEdges)[(*list)[at + 1]].m_pEdge;
                GkCEdge* composite = new (this) GkCEdge(a, b, this);
                if (!composite)
                    GKBREP_FAIL(1006);
                m_pCEdges->PostInsert(composite);
                for (unsigned long i = 2; i < m; ++i) {
                    status = composite->AddEdge((*image->m_pEdges)[(*list)[at + i]].m_pEdge);
                    if (status != 1000)
                        GKBREP_FAIL(status);
                }
            }
            at += m;
        }
    }
    // Faces or edges that share one copied geometry without a composite
    // would each think they own it: a composite takes it over, as it does
    // for every other sharing in a B-rep.
    for (unsigned long f = 0; f < nf; ++f) {
        GkFace* face = (*image->m_pFaces)[f].m_pFace;
        GkSurface* surface = face->GetSurfacePointer();
        GkObject* owner = surface->GetOwner();
        if (owner == static_cast<GkObject*>(face))
            continue;
        if (gktopo_IsCompositeFace(owner)) {
            GkTA<GkFace*> members(context);
            static_cast<GkCFace*>(owner)->GetFaces(members);
            unsigned long where = 0;
            if (!members.FindElement(face, where)) {
                status = static_cast<GkCFace*>(owner)->AddFace(face);
                if (status != 1000)
                    GKBREP_FAIL(status);
            }
        } else if (owner->IsKindOf(GK_TYPE_FACE)) {
            GkCFace* composite = new (this) GkCFace(static_cast<GkFace*>(owner), face);
            m_pCFaces->PostInsert(composite);
        }
    }
    for (unsigned long e = 0; e < ne; ++e) {
        GkEdge* edge = (*image->m_pEdges)[e].m_pEdge;
        GkCurve* curve = edge->GetCurve();
        GkObject* owner = curve->GetOwner();
        if (owner == static_cast<GkObject*>(edge))
            continue;
        if (owner->IsKindOf(GK_TYPE_CEDGE)) {
            GkTA<GkEdge*> members(context);
            static_cast<GkCEdge*>(owner)->GetEdges(members);
            unsigned long where = 0;
            if (!members.FindElement(edge, where)) {
                status = static_cast<GkCEdge*>(owner)->AddEdge(edge);
                if (status != 1000)
                    GKBREP_FAIL(status);
            }
        } else if (owner->IsKindOf(GK_TYPE_EDGE)) {
            GkCEdge* composite = new (this) GkCEdge(static_cast<GkEdge*>(owner), edge, this);
            m_pCEdges->PostInsert(composite);
        }
    }

    // 15. Trim curves.
    if (createTrimCurves) {
        for (unsigned long f = 0; f < nf; ++f) {
            GkFace* face = (*image->m_pFaces)[f].m_pFace;
            double d[6];
            if (face->CreateTrimCurves(1, nullptr, nullptr, d[0], d[1], d[2], d[3], d[4], d[5]) == 1000)
                continue;
            GkTA<GkFace*> pieces(context);
            if (GkTrimmingTools::SplitAtSeams(context, face->GetTolerance(), face, pieces, 0) != 1000) {
                GK_REPORT(1001);
                continue;
            }
            if (face->CreateTrimCurves(1, nullptr, nullptr, d[0], d[1], d[2], d[3], d[4], d[5]) != 1000)
                GK_REPORT(1001);
            for (unsigned long i = 0; i < pieces.GetSize(); ++i)
                if (pieces[i]->CreateTrimCurves(1, nullptr, nullptr, d[0], d[1], d[2], d[3], d[4], d[5]) != 1000)
                    GK_REPORT(1001);
        }
    }
    return 1000;
}

long GkBrep::WriteToFile(char const* fileName, GkFileType type, int overwrite) const
{
    GkContext const* context = GetContext();
    if (!context)
        GKBREP_FAIL(1006);
    GkBrepData* image = new (*context) GkBrepData(0);
    if (!image)
        GKBREP_FAIL(1006);
    // The image borrows this B-rep's geometry; the table holds the B-rep's own
    // attributes, which the file at its version does not carry.
    GkTA<GkAttribute*> table(*context);
    long status = image->FromBrep(*this, table);
    if (status == 1000)
        status = image->WriteToFile(fileName, type, overwrite);
    delete image;
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}

long GkBrep::ReadFromFile(GkContext const& context, char const* fileName, GkFileType type, int makeAnalytic)
{
    GkBrepData* image = nullptr;
    long status = GkBrepData::ReadFromFile(context, fileName, image, type);
    if (status != 1000)
        GKBREP_FAIL(status);
    GkTA<GkAttribute*> table(context);
    // The builder copies the image's geometry; the image keeps and deletes its own.
    try {
        status = MakeTopologyFromData(image, table, 0, makeAnalytic);
    } catch (...) {
        delete image;
        throw;
    }
    delete image;
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}

// ============================================================================
// Operations whose bodies come with later work on the B-rep
// ============================================================================

long GkBrep::ComputeProperties(GkVector3d const& point, double& area, double& volume, GkVector3d& centroid,
                               GkVector3d* moments, double thickness, double maxEdgeLength, double chordHeight,
                               double angle, double maxAspectRatio) const
{
    area = 0.0;
    volume = 0.0;
    centroid = GkVector3d(0.0, 0.0, 0.0);
    if (moments)
        for (int i = 0; i < 6; ++i)
            moments[i] = GkVector3d(0.0, 0.0, 0.0);
    GkContext const& context = *GetContext();
    // Without any meshing limit a curved edge would be cut into a chord or
    // two; a thousandth of the model's size is then the chord height.
    if (!(maxEdgeLength > 0.0) && !(chordHeight > 0.0) && !(angle > 0.0)) {
        GkExtent3d box;
        long status = CalculateBoundingBox(box, 0);
        if (status != 1000)
            GKBREP_FAIL(status);
        chordHeight = 1e-3 * box.GetMax().DistanceBetween(box.GetMin());
    }
    int failed = 0;
    GkPolyBrep* polygons = nullptr;
    unsigned long open = 0;
    long status = Brep_to_PolyBrep_Conversion(context, this, chordHeight, angle, maxEdgeLength, maxAspectRatio, 0, 0,
                                              failed, polygons, open);
    if (status != 1000)
        GKBREP_FAIL(status);
    if (!polygons)
        GKBREP_FAIL(1006);
    std::unique_ptr<GkPolyBrep> polygonsGuard(polygons);
    // Sums over a mesh with a face missing would be wrong yet look sound.
    if (failed)
        GKBREP_FAIL(1001);
    status = polygons->ComputeProperties(point, area, volume, centroid, moments, thickness);
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}

// ============================================================================
// Queries of the modelling operations: the least the B-rep itself needs
// ============================================================================

long GkBrep::GetShellVertices(GkTA<GkVertex*>& vertices) const
{
    GkTA<GkVertex*> all(*GetContext());
    GetVertices(all);
    vertices.ReSet();
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i]->IsShellVertex())
            vertices.Add(all[i]);
    return 1000;
}

long GkBrep::GetFacesOfSurface(GkSurface const* surface, GkTA<GkFace*>& faces)
{
    faces.ReSet();
    GkObject* owner = surface ? surface->GetOwner() : nullptr;
    if (!owner)
        return 1000;
    if (gktopo_IsCompositeFace(owner)) {
        static_cast<GkCFace*>(owner)->GetFaces(faces);
        return 1000;
    }
    if (owner->IsKindOf(GK_TYPE_FACE)) {
        faces.Add(static_cast<GkFace*>(owner));
        return 1000;
    }
    GKBREP_FAIL(1001);
}

