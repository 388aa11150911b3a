// The trimmed-surface cache: the face's surface cache with the face's trims
// implanted. Leaves a trim crosses are on a trim and list what crosses them;
// the others are classified inside or outside by the nearest single trim edge
// and spread by flood fill, so that most point questions never reach the
// face's loops.

#include "GkTrimSrfCache.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEllipse.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceClassifyInternal.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkPointClass.h"
#include "GkSolutionArray.h"
#include "GkSolveBudgetInternal.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The manager makes this cache only for a surface owned by a face, so both exist.
const GkSurface& my_face_surface(const GkFace* face)
{
    GK_ASSERT(face && face->GetSurfacePointer());
    return *face->GetSurfacePointer();
}

GkPatchNodeData* my_record(const GkTreeNode* node)
{
    return node ? static_cast<GkPatchNodeData*>(node->m_pObject) : nullptr;
}

int my_is_leaf(const GkTreeNode* node)
{
    return node && !node->m_pChild1;
}

void my_check_kind(const GkTreeNode* node)
{
    GK_ASSERT(node->m_lKind == GK_PATCH_NODE || node->m_lKind == GK_UPPER_TREE_NODE ||
              node->m_lKind == GK_REGION_NODE);
}

// Keeps the B-rep's editing switch raised while the trims are built and
// implanted, and puts it back on every path: the face's before-edit notices
// then leave this cache in use instead of replacing it half built.
class my_EditSwitch {
public:
    explicit my_EditSwitch(GkBrep* brep) : m_pBrep(brep), m_iSaved(brep ? brep->GetEditInProgress() : 0)
    {
        if (m_pBrep)
            m_pBrep->SetEditInProgress(1);
    }
    ~my_EditSwitch() { Restore(); }
    void Restore()
    {
        if (m_pBrep)
            m_pBrep->SetEditInProgress(m_iSaved);
        m_pBrep = nullptr;
    }

private:
    my_EditSwitch(const my_EditSwitch&) = delete;
    my_EditSwitch& operator=(const my_EditSwitch&) = delete;

    GkBrep* m_pBrep;
    int m_iSaved;
};

GkExtent3d my_flat_box(const GkExtent2d& box)
{
    const GkVector3d lo(box.m_vMin.x, box.m_vMin.y, 0.0), hi(box.m_vMax.x, box.m_vMax.y, 0.0);
    // Only an inverted box needs the constructor's repair; a leaf's is
    // taken as it is, as the constructor would.
    if (lo.x > hi.x || lo.y > hi.y)
        return GkExtent3d(lo, hi);
    GkExtent3d flat(hi);
    flat.m_vMin = lo;
    return flat;
}

// A stack of tree nodes on the caller's frame, growing onto the heap only
// past its room.
class my_NodeStack {
public:
    my_NodeStack() = default;
    my_NodeStack(const my_NodeStack&) = delete;
    my_NodeStack& operator=(const my_NodeStack&) = delete;

    void Clear()
    {
        m_lSize = 0;
        m_vMore.clear();
    }
    void Push(GkTreeNode* node)
    {
        if (m_lSize < kRoom)
            m_aNodes[m_lSize++] = node;
        else
            m_vMore.push_back(node);
    }
    // Only a full room sends nodes to the heap, and the room is not popped
    // before they are all back: the heap is looked at only with the room full.
    bool Pop(GkTreeNode*& node)
    {
        if (m_lSize == kRoom && !m_vMore.empty()) {
            node = m_vMore.back();
            m_vMore.pop_back();
            return true;
        }
        if (m_lSize == 0)
            return false;
        node = m_aNodes[--m_lSize];
        return true;
    }

private:
    static constexpr unsigned long kRoom = 64;
    GkTreeNode* m_aNodes[kRoom];
    unsigned long m_lSize = 0;
    std::vector<GkTreeNode*> m_vMore;
};

// The classification's searches for leaves around a leaf act on the
// unclassified ones alone, and pass over subtrees that hold none: those
// marked on the trims (a leaf is marked once on a trim, a node once both its
// children are) and those the classification itself has left without an
// unclassified leaf, which it marks for its own use with a mark of its own,
// taken off when it ends (its last stage's search for an unclassified leaf
// passes over any mark). The tree as the classification finds it is checked
// for what that needs: marks of 0 or 1 only, no node marked without both
// children marked, no unclassified leaf marked; otherwise nothing is passed
// over.
struct my_Pruning {
    // A mark of the classification's own: no unclassified leaf below.
    static constexpr int kCleared = 2;

    const GkTrimSrfCache* cache = nullptr;
    bool marks = true;
    std::vector<GkPatchNodeData*> cleared;
    my_Pruning* outer = nullptr;

    void Check(const GkTreeNode* node)
    {
        const GkPatchNodeData* record = my_record(node);
        if (!record)
            return;
        if (record->m_lMark != 0 && record->m_lMark != 1)
            marks = false;
        if (node->m_pChild1 || node->m_pChild2) {
            if (record->m_lMark) {
                const GkPatchNodeData* a = my_record(node->m_pChild1);
                const GkPatchNodeData* b = my_record(node->m_pChild2);
                if (!a || !b || !a->m_lMark || !b->m_lMark)
                    marks = false;
            }
        } else if (record->m_lMark && record->m_eClass == GK_NODE_NOT_CLASSIFIED) {
            marks = false;
        }
    }

    // A leaf just classified: the nodes above it left without an
    // unclassified leaf take the classification's mark.
    void Classified(GkTreeNode* leaf)
    {
        if (!marks)
            return;
        for (GkTreeNode* node = leaf; node->m_pParent; node = node->m_pParent) {
            GkTreeNode* const parent = node->m_pParent;
            GkPatchNodeData* const up = my_record(parent);
            GkTreeNode* const other = parent->m_pChild1 == node ? parent->m_pChild2 : parent->m_pChild1;
            const GkPatchNodeData* const o = my_record(other);
            if (!up || up->m_lMark || !o || !other || parent->m_pChild1 == parent->m_pChild2)
                return;
            const bool done = other->m_pChild1 ? o->m_lMark != 0 : o->m_eClass != GK_NODE_NOT_CLASSIFIED;
            if (!done)
                return;
            up->m_lMark = kCleared;
            cleared.push_back(up);
        }
    }

    void Restore()
    {
        for (GkPatchNodeData* record : cleared)
            if (record->m_lMark == kCleared)
                record->m_lMark = 0;
        cleared.clear();
    }
};

thread_local my_Pruning* my_pruning = nullptr;

class my_PruningScope {
public:
    my_PruningScope(my_Pruning& pruning, const GkTrimSrfCache* cache) : m_rPruning(pruning)
    {
        pruning.cache = cache;
        pruning.outer = my_pruning;
        my_pruning = &pruning;
    }
    ~my_PruningScope()
    {
        m_rPruning.Restore();
        my_pruning = m_rPruning.outer;
    }

private:
    my_PruningScope(const my_PruningScope&) = delete;
    my_PruningScope& operator=(const my_PruningScope&) = delete;
    my_Pruning& m_rPruning;
};

// The unclassified leaves among those the cache's FindUVNodes(box, nodes, 1)
// hands out, in its order: its walk, its box test, less the subtrees the
// pruning passes over.
long my_unclassified_leaves(GkTrimSrfCache& cache, const my_Pruning& pruning, const GkExtent2d& box,
                            GkTA<GkTreeNode*>& nodes)
{
    GkTree* tree = cache.GetTree();
    if (!tree)
        return cache.FindUVNodes(box, nodes, 1);
    nodes.ReSet();
    const double loX = box.m_vMin.x - 1e-12, loY = box.m_vMin.y - 1e-12;
    const double hiX = box.m_vMax.x + 1e-12, hiY = box.m_vMax.y + 1e-12;
    const bool marks = pruning.marks;
    auto worth = [&](const GkTreeNode* node) -> bool {
        const GkPatchNodeData* record = my_record(node);
        if (!record)
            return false;
        const GkExtent2d& b = record->m_sUVBox;
        if (b.m_vMin.x > hiX || b.m_vMin.y > hiY || b.m_vMax.x < loX || b.m_vMax.y < loY)
            return false;
        if (!node->m_pChild1)
            return record->m_eClass == GK_NODE_NOT_CLASSIFIED;
        return !(marks && record->m_lMark);
    };
    GkTreeNode* stack[128];
    unsigned long depth = 0;
    GkTreeNode* node = worth(tree->GetTopNode()) ? tree->GetTopNode() : nullptr;
    while (node) {
        GkTreeNode* const first = node->m_pChild1;
        if (!first)
            nodes.Add(node);
        GkTreeNode* next = nullptr;
        if (first) {
            GkTreeNode* const second = node->m_pChild2;
            const bool worthFirst = worth(first);
            if (worth(second)) {
                if (worthFirst) {
                    // Deeper than any tree this cache builds: the plain walk.
                    if (depth == 128)
                        return cache.FindUVNodes(box, nodes, 1);
                    stack[depth++] = first;
                }
                next = second;
            } else if (worthFirst) {
                next = first;
            }
        }
        if (!next && depth > 0)
            next = stack[--depth];
        node = next;
    }
    return 1000;
}

} // namespace

GkTrimSrfCache::GkTrimSrfCache(const GkFace* face, double chordTolerance, double angleTolerance,
                               double maxAspectRatio, double maxEdgeLength, double minEdgeLength,
                               double minDomainFraction)
    : GkSurfaceCache(my_face_surface(face), my_face_surface(face).GetNaturalUVDomain(), chordTolerance,
                     angleTolerance, maxAspectRatio, maxEdgeLength, minEdgeLength, minDomainFraction)
{
}

GkTrimSrfCache::~GkTrimSrfCache() {}

void GkTrimSrfCache::Dump() const
{
    // A cache whose tree was never built has no nodes.
    long nodes = m_pTree ? (long)m_pTree->GetNodeAllocator().GetNumActiveElements() : 0;
    char buf[96];
    snprintf(buf, sizeof buf, "GkTrimSrfCache = , Number of Nodes = %ld", nodes);
    gkos_WriteBuffer(buf);
    gkos_WriteBuffer("\n");
}

long GkTrimSrfCache::PointTest(const GkVector2d& uv, int& inside)
{
    if (!m_bUseTrims || !m_bTrimsImplanted || m_bStale) {
        inside = 1;
        return 1000;
    }
    inside = 0;
    const GkFace* face = GetFace();
    if (!face) {
        GK_REPORT(1006);
        return 1006;
    }
    GkPointClass result;
    // A cache made outside the manager (a ray tracer's) answers from its own
    // classified leaves as the face would from the manager's: asked on, the
    // face's ray test would have the manager build a second cache of it.
    // Only this class's leaves list the face's edgeuses (the tessellator's
    // list its own segments).
    if (GetType() == 16300 && m_pTree && m_bContainmentMarked &&
        GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, m_pSurface) != this) {
        int decided = 0;
        long status = gkface_CachePointClassify(*face, *this, uv, result, decided);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (decided) {
            const GkPointClassType found = result.GetPointClass();
            inside = (found == GK_POINT_ON_FACE || found == GK_POINT_ON_EDGE || found == GK_POINT_ON_VERTEX) ? 1 : 0;
            return 1000;
        }
    }
    long status = 1000;
    {
        // The face's ray test finds the trims near its ray through this
        // cache rather than through one the manager would build for it.
        const bool lend = GetType() == 16300 && m_pTree;
        GkLentTrimCache lent(lend ? this : nullptr);
        status = face->PointClassify(uv, 0, 1, result);
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    const GkPointClassType found = result.GetPointClass();
    inside = (found == GK_POINT_ON_FACE || found == GK_POINT_ON_EDGE || found == GK_POINT_ON_VERTEX) ? 1 : 0;
    return 1000;
}

namespace {

thread_local GkLentTrimCache* my_lent = nullptr;

} // namespace

GkLentTrimCache::GkLentTrimCache(GkTrimSrfCache* cache, GkVertexPlaces* places)
    : m_pCache(cache), m_pPlaces(places), m_pOuter(nullptr)
{
    if (!m_pCache)
        return;
    m_pOuter = my_lent;
    my_lent = this;
}

GkLentTrimCache::~GkLentTrimCache()
{
    if (m_pCache)
        my_lent = m_pOuter;
}

GkTrimSrfCache* GkLentTrimCache::For(const GkSurface* surface)
{
    for (GkLentTrimCache* l = my_lent; l; l = l->m_pOuter)
        if (l->m_pCache->GetSurface() == surface)
            return l->m_pCache;
    return nullptr;
}

GkVertexPlaces* GkLentTrimCache::PlacesFor(const GkTrimSrfCache* cache)
{
    return cache && my_lent && my_lent->m_pCache == cache ? my_lent->m_pPlaces : nullptr;
}

long GkVertexPlaces::ComputeUVPoint(const GkVertexuse& use, GkVector2d& uv)
{
    GkVertex* vertex = use.GetVertex();
    GkFaceuse* faceuse = use.GetFaceuse();
    GkFace* face = faceuse ? faceuse->GetFace() : nullptr;
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    GkEdgeuse* edgeuse = use.IsEdgeVertexuse() ? static_cast<GkEdgeuse*>(use.GetUser()) : nullptr;
    if (!vertex || !surface || !edgeuse || use.IsLoopVertexuse() || !surface->IsKindOf(GK_TYPE_PLANE))
        return use.ComputeUVPoint(uv);
    // The seed the solve starts from, as it reads it.
    GkVector3d start;
    if (edgeuse->NormalizedEvaluate(0.0, 1, start, nullptr) != 1000)
        return use.ComputeUVPoint(uv);
    const GkVector3d point = vertex->GetPoint();
    const GkExtent2d domain = face->GetUVDomain();
    const double key[12] = {point.x,
                            point.y,
                            point.z,
                            vertex->GetTolerance(),
                            face->GetTolerance(),
                            domain.GetMin().x,
                            domain.GetMin().y,
                            domain.GetMax().x,
                            domain.GetMax().y,
                            start.x,
                            start.y,
                            start.z};
    for (int i = 0; i < m_iCount; ++i) {
        const Entry& entry = m_pEntries[i];
        if (entry.use == &use && entry.surface == surface && std::memcmp(entry.key, key, sizeof key) == 0) {
            uv = GkVector2d(entry.u, entry.v);
            return 1000;
        }
    }
    long const status = use.ComputeUVPoint(uv);
    const double tolerance = vertex->GetTolerance();
    if (status != 1000 || std::memcmp(&tolerance, &key[3], sizeof tolerance) != 0 || m_iCount == kSize)
        return status;
    if (!m_pEntries)
        m_pEntries.reset(new (std::nothrow) Entry[kSize]);
    if (!m_pEntries)
        return status;
    Entry& entry = m_pEntries[m_iCount++];
    entry.use = &use;
    entry.surface = surface;
    std::memcpy(entry.key, key, sizeof key);
    entry.u = uv.x;
    entry.v = uv.y;
    return status;
}

long GkTrimSrfCache::PointClassify(const GkVector2d& uv, GkPointClassType& pointClass, GkObject*& object)
{
    pointClass = GK_POINT_UNKNOWN;
    object = nullptr;
    const GkFace* face = GetFace();
    if (!face) {
        GK_REPORT(1006);
        return 1006;
    }
    GkPointClass result;
    long status = face->PointClassify(uv, 0, 1, result);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    pointClass = result.GetPointClass();
    if (pointClass != GK_POINT_UNKNOWN)
        object = result.GetObject();
    return 1000;
}

long GkTrimSrfCache::BuildTree()
{
    long status = 1000;
    if (!m_pTree) {
        status = GkSurfaceCache::BuildTree();
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    const GkFace* face = GetFace();
    if (!face || !m_pTree) {
        GK_REPORT(1006);
        return 1006;
    }
    GkBrep* brep = face->GetBrep();
    // In the middle of a merge or cut the trims are in flux: no trims.
    if (brep && brep->GetEditInProgress())
        return 1000;
    my_EditSwitch editing(brep);

    double averageDeviation = 0.0, maxDeviation = 0.0, averageOffset = 0.0, maxOffset = 0.0, averageGap = 0.0,
           maxGap = 0.0;
    status = face->CreateTrimCurves(1, nullptr, nullptr, averageDeviation, maxDeviation, averageOffset, maxOffset,
                                    averageGap, maxGap);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }

    const GkContext* context = GetContext() ? GetContext() : m_pSurface->GetContext();
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
    face->GetUpwardLoopuses(loopuses);
    m_sTrimPoolA.Initialize(sizeof(GkVertexList), 30, context);
    m_sTrimPoolB.Initialize(sizeof(GkCurveList), 30, context);
    // Every entry is written whole as it is handed out (the implants below
    // and the copies to split leaves): its block needs no clearing.
    m_sTrimPoolA.SetClearBlocks(0);
    m_sTrimPoolB.SetClearBlocks(0);
    GkExtent2d trimBox;

    GkEdgeuse* useBuffer[64];
    GkTA<GkEdgeuse*> uses(64, useBuffer, 0);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        loopuses[i]->GetEdgeuses(uses);
        for (unsigned long j = 0; j < uses.GetSize(); ++j) {
            status = ImplantEdgeuse(uses[j], 1, trimBox);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }
    GkVertexuse* vertexuseBuffer[64];
    GkTA<GkVertexuse*> vertexuses(64, vertexuseBuffer, 0);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        loopuses[i]->GetVertexuses(vertexuses);
        for (unsigned long j = 0; j < vertexuses.GetSize(); ++j) {
            status = ImplantVertexuse(vertexuses[j], trimBox);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }

    m_bProcessBoundaryCurves = 0;
    m_bUseTrims = 1;
    m_bTrimsImplanted = 1;

    GkExtent2d domain;
    status = m_pSurface->GetNaturalUVDomain().Intersect(trimBox, domain);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    m_sUVDomain = domain;

    // Implanting may have edited the face (trim curves, tolerances), whose
    // notice marked this cache stale: it is fresh now. The switch goes back
    // before the leaves are classified: the classification asks the cache
    // manager for the face's cache, and one made while the switch is raised
    // would carry no trims for as long as it lives, so that every later
    // point question of the face walked all its loops.
    m_bStale = 0;
    editing.Restore();
    m_bContainmentMarked = 0;
    status = MarkFaceContainment();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    m_bContainmentMarked = 1;
    m_bStale = 0;
    return 1000;
}

const GkFace* GkTrimSrfCache::GetFace() const
{
    GkObject* owner = m_pSurface ? m_pSurface->GetOwner() : nullptr;
    return owner && owner->IsKindOf(16002) ? static_cast<const GkFace*>(owner) : nullptr;
}

long GkTrimSrfCache::ImplantVertexuse(GkVertexuse* vertexuse, GkExtent2d& trimBox)
{
    if (!vertexuse || !vertexuse->GetVertex()) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVector2d p;
    long status = vertexuse->ComputeUVPoint(p);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d point, su, sv;
    status = m_pSurface->Evaluate1stDerivatives(p, 1, 1, point, su, sv);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double a = su.Length(), b = sv.Length();
    if (b / 10.0 > a)
        a = b;
    if (a / 10.0 > b)
        b = a;
    // Both partials vanish: the vertex tolerance has no extent in UV, so the
    // vertex gets no box (its edges still mark the leaves around it).
    if (!(a > 0.0) || !(b > 0.0))
        return 1000;
    const double tolerance = vertexuse->GetVertex()->GetTolerance();
    const GkVector2d uvTolerance(tolerance / a, tolerance / b);
    if (!std::isfinite(uvTolerance.x) || !std::isfinite(uvTolerance.y))
        return 1000;
    const GkExtent2d vertexBox(p - uvTolerance, p + uvTolerance);

    GkTreeNode* nodeBuffer[64];
    GkTA<GkTreeNode*> nodes(64, nodeBuffer, 0);
    status = FindUVNodes(vertexBox, nodes);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GK_ASSERT(nodes.GetSize() > 0);
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        if (!my_is_leaf(nodes[i]))
            continue;
        GkPatchNodeData* record = my_record(nodes[i]);
        GkVertexList* entry = static_cast<GkVertexList*>(m_sTrimPoolA.GetNewElement());
        if (!record || !entry) {
            GK_REPORT(1001);
            return 1001;
        }
        record->m_eClass = GK_NODE_ON_TRIM;
        entry->m_pVertexuse = vertexuse;
        entry->m_sUV = p;
        entry->m_sUVTolerance = uvTolerance;
        entry->m_pPrev = nullptr;
        entry->m_pNext = record->m_sVertexList.m_pFirstNode;
        if (entry->m_pNext)
            entry->m_pNext->m_pPrev = entry;
        record->m_sVertexList.m_pFirstNode = entry;
    }
    vertexBox.Union(trimBox, trimBox);
    return 1000;
}

namespace {

long my_add_curve_entry(GkMemBlockMgr& pool, GkPatchNodeData* record, void* trim, int32_t value)
{
    GkCurveList* entry = static_cast<GkCurveList*>(pool.GetNewElement());
    if (!entry)
        return 1001;
    entry->m_pTrim = trim;
    entry->m_lValue = value;
    entry->m_pPrev = nullptr;
    entry->m_pNext = record->m_sCurveList.m_pFirstNode;
    if (entry->m_pNext)
        entry->m_pNext->m_pPrev = entry;
    record->m_sCurveList.m_pFirstNode = entry;
    return 1000;
}

// A leaf that already holds trims (a straight trim during a boolean splits
// finer than the others) hands them to both halves, so no trim is lost.
long my_copy_lists_to_children(GkMemBlockMgr& curvePool, GkMemBlockMgr& vertexPool, GkTreeNode* node)
{
    const GkPatchNodeData* parent = my_record(node);
    for (GkTreeNode* child : {node->m_pChild1, node->m_pChild2}) {
        GkPatchNodeData* record = my_record(child);
        if (!record)
            continue;
        for (const GkCurveList* c = parent->m_sCurveList.m_pFirstNode; c; c = c->m_pNext)
            if (my_add_curve_entry(curvePool, record, c->m_pTrim, c->m_lValue) != 1000)
                return 1001;
        for (const GkVertexList* v = parent->m_sVertexList.m_pFirstNode; v; v = v->m_pNext) {
            GkVertexList* entry = static_cast<GkVertexList*>(vertexPool.GetNewElement());
            if (!entry)
                return 1001;
            *entry = *v;
            entry->m_pPrev = nullptr;
            entry->m_pNext = record->m_sVertexList.m_pFirstNode;
            if (entry->m_pNext)
                entry->m_pNext->m_pPrev = entry;
            record->m_sVertexList.m_pFirstNode = entry;
        }
    }
    return 1000;
}

// Whether the trim's points are exactly the segment between its end control
// points (collinear, ordered control points, the ends interpolated); then
// which side of that segment, seen from its start towards its end, the face
// lies on: 1 left, 2 right, 0 when either is unsure (the face's point test
// reads the same values).
// The face point test answers by the nearest straight trim in those leaves.
// The trim's points at the ends of its natural interval, a and b, come from
// the caller, which has evaluated them already.
int32_t my_straight_trim_side(const GkEdgeuse& edgeuse, const GkBSplineCurve& curve, const GkSurface& surface,
                              const GkVector3d& a, const GkVector3d& b)
{
    GkVector3d s3, e3;
    if (curve.GetEnds(s3, e3, nullptr, nullptr) != 1000)
        return 0;
    const GkVector2d start(s3.x, s3.y), span(e3.x - s3.x, e3.y - s3.y);
    const double length = span.Length();
    if (!(length > 0.0) || !std::isfinite(length))
        return 0;
    const GkExtent1d interval = curve.GetNaturalInterval();
    const double exact = 1e-12 * (length + start.Length());
    if ((GkVector2d(a.x, a.y) - start).Length() > exact || (GkVector2d(b.x, b.y) - start - span).Length() > exact)
        return 0;
    const unsigned long count = curve.GetNumberControlPoints();
    double previous = 0.0;
    for (unsigned long i = 0; i < count; ++i) {
        GkVector3d q;
        double weight = 1.0;
        if (curve.GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, q, weight) != 1000 || !(weight > 0.0))
            return 0;
        const GkVector2d d(q.x - start.x, q.y - start.y);
        const double along = (d.x * span.x + d.y * span.y) / (length * length);
        const double across = (span.x * d.y - span.y * d.x) / length;
        if (std::fabs(across) > exact || along < previous - 1e-12 || along > 1.0 + 1e-12)
            return 0;
        previous = along;
    }
    GkVector3d point, binormal;
    GkVector2d uv;
    if (edgeuse.EvaluateBinormal(interval.Evaluate(0.5), 0, point, binormal, nullptr, nullptr, &uv) != 1000)
        return 0;
    GkVector3d p, su, sv;
    if (surface.Evaluate1stDerivatives(uv, 1, 1, p, su, sv) != 1000)
        return 0;
    // The binormal in parameter terms: B = x Su + y Sv in the least squares sense.
    const double uu = su.Dot(su), uv2 = su.Dot(sv), vv = sv.Dot(sv);
    const double bu = su.Dot(binormal), bv = sv.Dot(binormal);
    const double det = uu * vv - uv2 * uv2;
    if (!(det > 1e-12 * uu * vv))
        return 0;
    const double x = (bu * vv - bv * uv2) / det, y = (bv * uu - bu * uv2) / det;
    const double cross = span.x * y - span.y * x;
    const double size = length * std::sqrt(x * x + y * y);
    if (!(std::fabs(cross) > 1e-3 * size))
        return 0;
    return cross > 0.0 ? 1 : 2;
}

// Whether the trim is straight, as GkBSplineCurve::IsLine(4, 1e-6) answers
// it, step for step, keeping the point it evaluates at the end of the
// natural interval, which the implant reads as well. A curve of another kind
// (a subclass may answer otherwise), or any step that fails, is asked of
// IsLine itself, which reports what failed; no end is kept then.
int my_is_line(const GkBSplineCurve& curve, GkVector3d& end, int& endKept)
{
    endKept = 0;
    GkVector3d origin, span;
    if (curve.GetType() != 14033)
        return curve.IsLine(4, 1e-6, origin, span) == 1;
    const GkExtent1d natural = curve.GetNaturalInterval();
    GkVector3d pd[2];
    if (curve.Evaluate(natural.GetMin(), 1, 0, pd) != 1000)
        return curve.IsLine(4, 1e-6, origin, span) == 1;
    if (pd[1].Length() < 1e-12)
        return 0;
    GkVector3d q;
    double at = natural.GetMin();
    for (unsigned long i = 1; i < 4; ++i) {
        at = natural.Evaluate((double)i / (double)3);
        double d = 0.0;
        if (curve.EvaluatePoint(at, q) != 1000 || gkgu_LinePointDistance(pd[0], pd[1], q, d) != 1000)
            return curve.IsLine(4, 1e-6, origin, span) == 1;
        if (d > 1e-6)
            return 0;
    }
    // The last sample is mostly the end itself.
    if (at == natural.GetMax())
        end = q;
    else if (curve.EvaluatePoint(natural.GetMax(), end) != 1000)
        return curve.IsLine(4, 1e-6, origin, span) == 1;
    endKept = 1;
    return 1;
}

// Whether a straight trim crosses a leaf: the test of GkExtent2d::TrimLine2d,
// step for step, with what depends on the line alone worked out once for
// all the leaves the trim's box meets.
class my_LineCrossing {
public:
    my_LineCrossing(const GkVector2d& start, const GkVector2d& vector) : m_sStart(start), m_sVector(vector)
    {
        GkVector2d const e = start + vector;
        m_dX = e.x - start.x;
        m_dY = e.y - start.y;
        m_bAlongX = gkos_Fabs(m_dX) > 1e-12;
        m_bAlongY = gkos_Fabs(m_dY) > 1e-12;
    }

    // A line through a corner only crosses nothing.
    bool Crosses(const GkExtent2d& box) const
    {
        GkExtent1d local;
        if (m_bAlongX) {
            double const side[2] = {box.m_vMin.x, box.m_vMax.x};
            for (double value : side) {
                double const t = (value - m_sStart.x) / m_dX;
                if (box.ContainsPoint2d(m_sStart + t * m_sVector, 1e-9))
                    local.AddValue(t);
            }
        }
        if (m_bAlongY) {
            double const side[2] = {box.m_vMin.y, box.m_vMax.y};
            for (double value : side) {
                double const t = (value - m_sStart.y) / m_dY;
                if (box.ContainsPoint2d(m_sStart + t * m_sVector, 1e-9))
                    local.AddValue(t);
            }
        }
        return local.GetMax() > local.GetMin();
    }

private:
    GkVector2d m_sStart, m_sVector;
    double m_dX = 0.0, m_dY = 0.0;
    bool m_bAlongX = false, m_bAlongY = false;
};

// GkExtent3d::AreDisjoint. With kLevel the box is flat at height 0 and every
// node of the tree spans that height (my_tree_level): only the boxes' sides
// in the plane are tested, the test across being false for them all.
template <bool kLevel> bool my_disjoint(const GkExtent3d& node, const GkExtent3d& box)
{
    if (!kLevel)
        return node.AreDisjoint(box);
    return node.m_vMin.x > box.m_vMax.x || node.m_vMin.y > box.m_vMax.y || node.m_vMax.x < box.m_vMin.x ||
           node.m_vMax.y < box.m_vMin.y;
}

// Whether no node box of the tree lies wholly above or below height 0.
bool my_tree_level(const GkTree& tree)
{
    GkTreeNode* stack[64];
    unsigned long depth = 0;
    if (GkTreeNode* top = tree.GetTopNode())
        stack[depth++] = top;
    while (depth > 0) {
        const GkTreeNode* const node = stack[--depth];
        if (node->m_sBox.m_vMin.z > 0.0 || node->m_sBox.m_vMax.z < 0.0)
            return false;
        if (depth + 2 > 64)
            return false;
        if (node->m_pChild1)
            stack[depth++] = node->m_pChild1;
        if (node->m_pChild2)
            stack[depth++] = node->m_pChild2;
    }
    return true;
}

// GkTree::IntersectsBox, on a stack of its own: asked of every leaf a curved
// trim's box meets. Whether a leaf is met below nodes all met does not
// depend on the order they are looked at: a child is tested before it is
// stacked, and one met is looked into at once.
template <bool kLevel> int my_tree_meets(const GkTree& tree, const GkExtent3d& box)
{
    GkTreeNode* node = tree.GetTopNode();
    if (!node || my_disjoint<kLevel>(node->m_sBox, box))
        return 0;
    GkTreeNode* stack[64];
    unsigned long depth = 0;
    for (;;) {
        GkTreeNode* const first = node->m_pChild1;
        if (!first)
            return 1;
        GkTreeNode* const second = node->m_pChild2;
        const bool metFirst = !my_disjoint<kLevel>(first->m_sBox, box);
        const bool metSecond = second && !my_disjoint<kLevel>(second->m_sBox, box);
        GkTreeNode* next = metSecond ? second : metFirst ? first : nullptr;
        if (metFirst && metSecond) {
            // Deeper than any span tree: the tree's own walk.
            if (depth == 64)
                return tree.IntersectsBox(box);
            stack[depth++] = first;
        }
        if (!next) {
            if (depth == 0)
                return 0;
            next = stack[--depth];
        }
        node = next;
    }
}

// GkExtent2d::IsTouchingOnePointAt2DCorner of a box against one asked of
// many boxes, with that one's size measured once.
int my_touching_at_corner(const GkExtent2d& box, const GkExtent2d& other, double otherLength)
{
    // The tolerance is at most other's share of it: boxes further apart
    // than that along an axis touch at no corner, whatever the size of box.
    double const most = 1e-12 * otherLength;
    if (!(gkos_Fabs(box.m_vMin.x - other.m_vMax.x) < most || gkos_Fabs(box.m_vMax.x - other.m_vMin.x) < most) ||
        !(gkos_Fabs(box.m_vMin.y - other.m_vMax.y) < most || gkos_Fabs(box.m_vMax.y - other.m_vMin.y) < most))
        return 0;
    double const length = box.GetSize().Length();
    double const tol = 1e-12 * (length < otherLength ? length : otherLength);
    int const xTouch = gkos_Fabs(box.m_vMin.x - other.m_vMax.x) < tol || gkos_Fabs(box.m_vMax.x - other.m_vMin.x) < tol;
    int const yTouch = gkos_Fabs(box.m_vMin.y - other.m_vMax.y) < tol || gkos_Fabs(box.m_vMax.y - other.m_vMin.y) < tol;
    return (xTouch && yTouch) ? 1 : 0;
}

} // namespace

long GkTrimSrfCache::ImplantEdgeuse(GkEdgeuse* edgeuse, int subdivide, GkExtent2d& trimBox)
{
    GkBSplineCurve* curve = edgeuse ? edgeuse->GetUVTrimCurve() : nullptr;
    if (!curve || !curve->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
        GK_REPORT(1006);
        return 1006;
    }
    const GkExtent1d interval = curve->GetNaturalInterval();
    GkExtent3d box3;
    long status = curve->CalculateBoundingBox(interval, &box3, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d uvBox(box3);
    uvBox.ExpandAbsolute(1e-6 * uvBox.GetSize().Length());

    // Only a definite yes makes a line: a failing test answers its status.
    GkVector3d a, b;
    int endKept = 0;
    const int isLine = my_is_line(*curve, b, endKept);
    GkVector2d lineStart, lineVector;
    if (isLine) {
        status = curve->EvaluatePoint(interval.GetMin(), a);
        if (status == 1000 && !endKept)
            status = curve->EvaluatePoint(interval.GetMax(), b);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        lineStart = GkVector2d(a.x, a.y);
        lineVector = GkVector2d(b.x - a.x, b.y - a.y);
    }
    // The side of an exactly straight trim the face lies on, kept in the
    // entries so that point questions in the leaf need no ray.
    const int32_t lineSide = isLine ? my_straight_trim_side(*edgeuse, *curve, *m_pSurface, a, b) : 0;
    const my_LineCrossing line(isLine ? lineStart : GkVector2d(0.0, 0.0), isLine ? lineVector : GkVector2d(0.0, 0.0));

    const GkVector2d domainSize = m_sUVDomain.GetSize();
    double du = domainSize.x, dv = domainSize.y;
    double ratio = 1.0;
    const int longDomain = du > 20.0 * dv || dv > 20.0 * du;
    if (longDomain && dv > 0.0)
        ratio = du / dv;
    if (du > 100.0 * dv)
        du = du / 100.0;
    else if (du > 10.0 * dv)
        du = 10.0 * dv;
    if (dv > 100.0 * du)
        dv = dv / 100.0;
    else if (dv > 10.0 * du)
        dv = 10.0 * du;
    const double m = GkVector2d(du, dv).Length() / m_dTrimSubdivisionFactor;
    double splitLimit = m * m;
    const GkContext* context = GetContext() ? GetContext() : m_pSurface->GetContext();
    if (isLine && context && context->GetDoingBoolean()) {
        const double d = uvBox.GetSize().Length() / 10.0;
        if (splitLimit < d * d)
            splitLimit = d * d;
    }
    GkVector2d smallest(0.0, 0.0);
    if (longDomain)
        smallest = domainSize / m_dTrimSubdivisionFactor;

    GkTreeNode* nodeBuffer[64];
    GkTA<GkTreeNode*> nodes(64, nodeBuffer, 0);
    // Only the leaves are implanted: the walk hands out those alone, in the
    // order it meets them. A leaf split below is none of the others, so
    // each is still a leaf when its turn comes.
    status = FindUVNodes(uvBox, nodes, 1);
    // No leaf met: the trim still widens the trim box if any node meets it.
    if (status == 1000 && nodes.GetSize() == 0)
        status = FindUVNodes(uvBox, nodes);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (nodes.GetSize() == 0)
        return 1000;

    GkCurveCache* curveCache = nullptr;
    struct CacheGuard {
        GkCurveCache*& cache;
        ~CacheGuard() { delete cache; }
    } guard{curveCache};
    if (!isLine) {
        curveCache = context ? new (*context) GkCurveCache(*curve, interval, 1, 0.0, 20.0, m, 0, 1, 0.0, 1e-4)
                             : new GkCurveCache(*curve, interval, 1, 0.0, 20.0, m, 0, 1, 0.0, 1e-4);
        if (!curveCache) {
            GK_REPORT(1001);
            return 1001;
        }
        status = curveCache->Tessellate();
        if (status == 1000 && !curveCache->GetTree())
            status = curveCache->BuildTree();
        if (status != 1000 || !curveCache->GetTree()) {
            status = status != 1000 ? status : 1001;
            GK_REPORT(status);
            return status;
        }
    }

    // A parameter curve's span tree lies at height 0, as do the leaves' flat boxes.
    const bool level = curveCache && my_tree_level(*curveCache->GetTree());
    my_NodeStack stack;
    for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
        my_check_kind(nodes[i]);
        stack.Clear();
        stack.Push(nodes[i]);
        GkTreeNode* leaf = nullptr;
        while (stack.Pop(leaf)) {
            // A leaf split goes on with its second half at once, the first
            // waiting on the stack: the order of pushing both and taking
            // the second back.
            while (my_is_leaf(leaf)) {
                GkPatchNodeData* record = my_record(leaf);
                if (!record)
                    break;
                const GkExtent2d& leafBox = record->m_sUVBox;
                int crossed = 0;
                if (curveCache) {
                    crossed = level ? my_tree_meets<true>(*curveCache->GetTree(), my_flat_box(leafBox))
                                    : my_tree_meets<false>(*curveCache->GetTree(), my_flat_box(leafBox));
                } else if (!uvBox.AreDisjoint(leafBox)) {
                    crossed = line.Crosses(leafBox) ? 1 : 0;
                }
                if (!crossed)
                    break;
                const GkVector2d s = leafBox.GetSize();
                if (!subdivide || splitLimit > s.LengthSquared() || s.x < smallest.x || s.y < smallest.y) {
                    record->m_eClass = GK_NODE_ON_TRIM;
                    if (my_add_curve_entry(m_sTrimPoolB, record, edgeuse, lineSide) != 1000) {
                        GK_REPORT(1001);
                        return 1001;
                    }
                    break;
                }
                status = SubdivideNode(leaf, s.x > s.y * ratio ? 0 : 1, 1);
                if (status == 1000 && (record->m_sCurveList.m_pFirstNode || record->m_sVertexList.m_pFirstNode))
                    status = my_copy_lists_to_children(m_sTrimPoolB, m_sTrimPoolA, leaf);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                stack.Push(leaf->m_pChild1);
                leaf = leaf->m_pChild2;
            }
        }
    }
    uvBox.Union(trimBox, trimBox);
    return 1000;
}

namespace {

// Whether the foot the global point solve finds for c on the trim surely
// lies off box, so that the solve could decide nothing for the leaves around
// box. That is known without the solve when the trim's cached analytic form
// is a circle, through which the solve answers: its foot is the circle's
// point towards c or an end of the trim, and all three lie well clear of the
// box. Clear by far more than the fit of the circle to the trim could move
// the foot: the circle was recognised to a millionth of a millionth of the
// coordinates' size, and with c at least a quarter of the radius from the
// centre the distance's curvature at the foot is at least a third of the
// radius, so the foot moves by less than 2 sqrt(3 fit radius). Under a live
// solve budget the answer is no: the solve spared would have been charged.
bool my_foot_surely_off(const GkBSplineCurve& trim, const GkExtent1d& interval, const GkVector2d& c,
                        const GkExtent2d& box)
{
    if (trim.GetType() != 14033 || !trim.GetContext() || gksolve_AnyBudgetLive())
        return false;
    GkCacheObj* held = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, &trim);
    if (!held || !held->IsKindOf(14100))
        return false;
    const GkCurve* analytic = static_cast<GkCurveCache*>(held)->GetAnalyticCurve();
    if (!analytic || !analytic->IsKindOf(14022))
        return false;
    const GkEllipse& circle = *static_cast<const GkEllipse*>(analytic);
    if (!circle.IsCircle() || !circle.GetPolarConversion().IsPolarConversionPossible())
        return false;
    const GkVector3d o3 = circle.GetPosition()->GetOrigin();
    const double radius = circle.GetXRadius();
    const GkVector2d o(o3.x, o3.y), d = c - o;
    const double rho = d.Length();
    if (!(radius > 0.0) || !std::isfinite(radius) || !(rho >= 0.25 * radius) || !std::isfinite(rho) ||
        std::fabs(o3.z) > 1e-9 * radius)
        return false;
    GkVector3d s3, e3;
    if (trim.EvaluatePoint(interval.GetMin(), s3) != 1000 || trim.EvaluatePoint(interval.GetMax(), e3) != 1000)
        return false;
    const double size = std::fabs(o.x) + std::fabs(o.y) + std::fabs(c.x) + std::fabs(c.y) + radius;
    const double fit = 1e-12 * (size + 1.0);
    const double margin = 0.02 * radius + 4.0 * std::sqrt(3.0 * fit * radius) + 10.0 * fit;
    if (!std::isfinite(margin))
        return false;
    auto clear = [&](const GkVector2d& p) {
        return p.x < box.m_vMin.x - margin || p.x > box.m_vMax.x + margin || p.y < box.m_vMin.y - margin ||
               p.y > box.m_vMax.y + margin;
    };
    return clear(o + (radius / rho) * d) && clear(GkVector2d(s3.x, s3.y)) && clear(GkVector2d(e3.x, e3.y));
}

} // namespace

long GkTrimSrfCache::MarkFaceContainment()
{
    if (!m_pTree || !m_pTree->GetTopNode()) {
        GK_REPORT(1006);
        return 1006;
    }
    const GkContext* context = GetContext() ? GetContext() : m_pSurface->GetContext();
    GkTreeNode* stackBuffer[128];
    GkTA<GkTreeNode*> stack(128, stackBuffer, 0);
    unsigned long remaining = 0;

    my_Pruning pruning;
    pruning.cleared.reserve(256);
    my_PruningScope scope(pruning, this);

    // 1: trim leaves are marked, and so is every node over marked children.
    // Each node is checked for the pruning before the marks below it are set.
    // The trim leaves are listed in the order of the walk, which the search
    // of stage 2 would repeat node for node: nothing before it changes a
    // leaf's class to or from on-trim, nor the tree's shape. A node of a
    // kind the check reports has stage 2 walk the tree again, so that it
    // reports the same.
    GkTreeNode* trimLeafBuffer[256];
    GkTA<GkTreeNode*> trimLeaves(256, trimLeafBuffer, 0);
    unsigned long trimLeafCount = 0;
    bool kindsChecked = true;
    my_NodeStack walk;
    GkTreeNode* node = m_pTree->GetTopNode();
    // A node's second child is walked at once, the first waiting on the
    // stack: the order of pushing both and taking the second back.
    for (;;) {
        if (!node) {
            if (!walk.Pop(node))
                break;
            continue;
        }
        if (!(node->m_lKind == GK_PATCH_NODE || node->m_lKind == GK_UPPER_TREE_NODE ||
              node->m_lKind == GK_REGION_NODE))
            kindsChecked = false;
        my_check_kind(node);
        pruning.Check(node);
        if (!my_is_leaf(node)) {
            if (node->m_pChild2) {
                walk.Push(node->m_pChild1);
                node = node->m_pChild2;
            } else {
                node = node->m_pChild1;
            }
            continue;
        }
        GkTreeNode* const leaf = node;
        node = nullptr;
        GkPatchNodeData* record = my_record(leaf);
        if (!record)
            continue;
        if (record->m_eClass == GK_NODE_NOT_CLASSIFIED) {
            ++remaining;
        } else if (record->m_eClass == GK_NODE_ON_TRIM) {
            trimLeaves.Add(leaf);
            ++trimLeafCount;
            record->m_lMark = 1;
            for (GkTreeNode* parent = leaf->m_pParent; parent; parent = parent->m_pParent) {
                GkPatchNodeData* a = my_record(parent->m_pChild1);
                GkPatchNodeData* b = my_record(parent->m_pChild2);
                GkPatchNodeData* up = my_record(parent);
                if (!a || !b || !up || !a->m_lMark || !b->m_lMark)
                    break;
                up->m_lMark = 1;
                up->m_eClass = GK_NODE_ON_TRIM;
            }
        }
    }
    if (remaining == 0)
        return 1000;

    // 2: leaves next to a trim leaf crossed by one edge only take the side
    // of that edge their centre lies on, and spread it.
    GkTreeNode* foundBuffer[64];
    GkTA<GkTreeNode*> found(64, foundBuffer, 0);
    GkTreeNode* scratchBuffer[64];
    GkTA<GkTreeNode*> scratch(64, scratchBuffer, 0);
    // The trims' feet found for leaf centres, while the classification runs.
    struct my_TrimFoot {
        const GkBSplineCurve* trim;
        GkVector2d centre;
        unsigned long count;
        double t;
    };
    std::vector<my_TrimFoot> feet;
    GkSolution solutionBuffer[8];
    GkSolutionArray solutions(8, solutionBuffer);
    // A growth of the list refused loses entries: the walk then.
    const bool listed = kindsChecked && trimLeaves.GetSize() == trimLeafCount;
    unsigned long nextTrimLeaf = 0;
    walk.Clear();
    if (!listed)
        walk.Push(m_pTree->GetTopNode());
    while (remaining != 0) {
        if (listed) {
            if (nextTrimLeaf == trimLeaves.GetSize())
                break;
            node = trimLeaves[nextTrimLeaf++];
        } else {
            if (!walk.Pop(node))
                break;
            if (!node)
                continue;
            my_check_kind(node);
            if (!my_is_leaf(node)) {
                walk.Push(node->m_pChild1);
                if (node->m_pChild2)
                    walk.Push(node->m_pChild2);
                continue;
            }
        }
        GkPatchNodeData* r = my_record(node);
        if (!r || r->m_eClass != GK_NODE_ON_TRIM)
            continue;
        // The trim edge of r: one edgeuse, or two of one edge (a seam).
        GkEdgeuse* first = nullptr;
        int decided = 1;
        for (const GkCurveList* c = r->m_sCurveList.m_pFirstNode; c; c = c->m_pNext) {
            GkEdgeuse* use = static_cast<GkEdgeuse*>(c->m_pTrim);
            if (!use) {
                GK_REPORT(1006);
                return 1006;
            }
            if (!first)
                first = use;
            else
                decided = 0; // a second one, of this edge or another, decides nothing
        }
        GkBSplineCurve* trim = first ? first->GetUVTrimCurve() : nullptr;
        if (!decided || !trim)
            continue;
        // Only the leaves around r are classified: the walk hands out those
        // alone, in the order it meets them. It is made once r is known to
        // decide anything, since a leaf crossed by several edges, or by a
        // trim with no curve, would throw the whole search away.
        long status = my_unclassified_leaves(*this, pruning, r->m_sUVBox, found);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        const GkExtent1d interval = trim->GetNaturalInterval();
        const GkEdge* edge = first->GetEdge();
        const double edgeTolerance = edge ? edge->GetTolerance() : 0.0;

        for (unsigned long k = 0; k < found.GetSize(); ++k) {
            GkTreeNode* leaf = found[k];
            GkPatchNodeData* s = my_is_leaf(leaf) ? my_record(leaf) : nullptr;
            if (!s || leaf == node || s->m_eClass != GK_NODE_NOT_CLASSIFIED ||
                s->m_sUVBox.IsTouchingOnePointAt2DCorner(r->m_sUVBox))
                continue;
            const GkVector2d c = (s->m_sUVBox.GetMin() + s->m_sUVBox.GetMax()) / 2.0;
            // A leaf beside two leaves of one trim, undecided by the first,
            // asks the same question of the second: it is answered once.
            const my_TrimFoot* known = nullptr;
            for (const my_TrimFoot& f : feet)
                if (f.trim == trim && f.centre.x == c.x && f.centre.y == c.y) {
                    known = &f;
                    break;
                }
            unsigned long count = 0;
            double t = 0.0;
            // A foot that surely misses r decides nothing: no solve.
            if (!known && my_foot_surely_off(*trim, interval, c, r->m_sUVBox))
                continue;
            if (known) {
                count = known->count;
                t = known->t;
            } else {
                solutions.SetSize(0);
                status = trim->GlobalPointSolve(interval, 3, GkVector3d(c.x, c.y, 0.0), 1e-6, nullptr, nullptr, 0,
                                                solutions);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                count = solutions.GetSize();
                if (count == 1)
                    t = solutions[0].m_sStart.m_dParameters[0];
                if (feet.size() < 64)
                    feet.push_back(my_TrimFoot{trim, c, count, t});
            }
            if (count != 1)
                continue;
            if (interval.IsValueOnBoundary(t, 1e-6))
                continue;
            GkVector3d P, q3;
            status = m_pSurface->EvaluatePoint(c, P);
            if (status == 1000)
                status = trim->EvaluatePoint(t, q3);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (!r->m_sUVBox.ContainsPoint2d(GkVector2d(q3.x, q3.y), 1e-12))
                continue;
            GkVector3d E, B;
            status = first->EvaluateBinormal(t, 0, E, B, nullptr, nullptr, nullptr);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            const GkVector3d L = P - E;
            if (L.Length() < edgeTolerance)
                continue;
            const double side = B.Dot(L);
            if (side > 1e-12) {
                s->m_eClass = GK_NODE_INSIDE;
                s->m_pClassFace = first->GetFace();
            } else if (side < -1e-12) {
                s->m_eClass = GK_NODE_OUTSIDE;
                s->m_pClassFace = nullptr;
            } else {
                continue;
            }
            pruning.Classified(leaf);
            status = PropigateClassifications(leaf, remaining, scratch);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (remaining == 0)
                return 1000;
        }
    }

    // 3: regions no single-edge leaf reaches ask the face about one leaf.
    stack.ReSet();
    stack.Add(m_pTree->GetTopNode());
    (void)context;
    while (remaining != 0) {
        GkTreeNode* leaf = FindUnmarkedLeafNode(GK_NODE_NOT_CLASSIFIED, stack);
        // No unmarked leaf left although the count says otherwise: the
        // count went wrong, and looking on would never end.
        if (!leaf)
            break;
        GkPatchNodeData* s = my_record(leaf);
        const GkVector2d c = (s->m_sUVBox.GetMin() + s->m_sUVBox.GetMax()) / 2.0;
        GkPointClassType pointClass = GK_POINT_UNKNOWN;
        GkObject* object = nullptr;
        // The trims are all implanted by now: the face's ray test finds
        // those near its ray through this cache, as a point test does,
        // rather than through a second cache of the face the manager would
        // build and keep for it.
        const bool lend = GetType() == 16300;
        GkLentTrimCache lent(lend ? this : nullptr);
        long status = PointClassify(c, pointClass, object);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (pointClass == GK_POINT_ON_FACE) {
            s->m_eClass = GK_NODE_INSIDE;
            s->m_pClassFace = object && object->IsKindOf(16002) ? static_cast<const GkFace*>(object) : GetFace();
        } else {
            s->m_eClass = GK_NODE_OUTSIDE;
            s->m_pClassFace = nullptr;
        }
        pruning.Classified(leaf);
        status = PropigateClassifications(leaf, remaining, scratch);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkTrimSrfCache::PropigateClassifications(GkTreeNode* start, unsigned long& remaining,
                                              GkTA<GkTreeNode*>& scratch)
{
    if (remaining == 0)
        return 1000;
    const GkPatchNodeData* origin = my_record(start);
    if (!origin) {
        GK_REPORT(1006);
        return 1006;
    }
    if (--remaining == 0)
        return 1000;
    const GkNodeClassType cls = origin->m_eClass;
    const GkFace* face = origin->m_pClassFace;
    my_Pruning* const pruning = my_pruning && my_pruning->cache == this ? my_pruning : nullptr;

    my_NodeStack stack;
    stack.Push(start);
    GkTreeNode* n = nullptr;
    while (stack.Pop(n)) {
        GkPatchNodeData* nr = my_record(n);
        if (!nr)
            continue;
        GkExtent2d nBox = nr->m_sUVBox;
        const double nLength = nBox.GetSize().Length();
        // Only leaves take the class: the walk hands out those alone, in the
        // order it meets them.
        long status = pruning ? my_unclassified_leaves(*this, *pruning, nBox, scratch) : FindUVNodes(nBox, scratch, 1);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < scratch.GetSize(); ++k) {
            GkTreeNode* leaf = scratch[k];
            GkPatchNodeData* s = my_is_leaf(leaf) ? my_record(leaf) : nullptr;
            if (!s || s->m_eClass != GK_NODE_NOT_CLASSIFIED || my_touching_at_corner(s->m_sUVBox, nBox, nLength))
                continue;
            s->m_eClass = cls;
            s->m_pClassFace = face;
            if (--remaining == 0)
                return 1000;
            stack.Push(leaf);
            if (pruning)
                pruning->Classified(leaf);
            for (GkTreeNode* parent = leaf->m_pParent; parent; parent = parent->m_pParent) {
                GkPatchNodeData* a = my_record(parent->m_pChild1);
                GkPatchNodeData* b = my_record(parent->m_pChild2);
                GkPatchNodeData* up = my_record(parent);
                if (!a || !b || !up)
                    break;
                // Only the marks over trims: not the classification's own.
                if (pruning ? a->m_lMark == 1 && b->m_lMark == 1 : a->m_lMark && b->m_lMark)
                    up->m_lMark = 1;
                if (a->m_eClass != b->m_eClass)
                    break;
                up->m_eClass = cls;
                up->m_pClassFace = face;
            }
        }
    }
    return 1000;
}
