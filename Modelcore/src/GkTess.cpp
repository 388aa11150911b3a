// The tessellator object, its phases, edge polylines and face output.

#include "GkTess.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveTessShare.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkExtent3d.h"
#include "GkLoopuse.h"
#include "GkObjectUncleared.h"
#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkPolyWalkInternal.h"
#include "GkPolygonOutputCallback.h"
#include "GkSplitPoints.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTessBridge.h"
#include "GkTessInternal.h"
#include "GkSurfaceTreeWalkInternal.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_memory_uncleared.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <set>
#include <vector>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

// The sorted insertion of a break value: values closer than 1e-12 (|x| + 1)
// are one.
void my_insert_break(GkTA<double>& breaks, double x)
{
    for (unsigned long i = 0; i < breaks.GetSize(); ++i) {
        double e = breaks[i];
        if (std::fabs(x - e) < 1e-12 * (std::fabs(x) + 1.0))
            return;
        if (e > x) {
            breaks.InsertAt(i, x, 1);
            return;
        }
    }
    breaks.Add(x);
}

// Crossings of advancing-front splits within this fraction of either end of
// an iso line are ignored.
const double kIsoEndFraction = 0.01;

// GkPolyLoop::AddEdge for a side between two vertices of the model, both
// known: the side starts at the vertex the previous side ended on (the
// loop's first at its own start) and leaves its end for the next. Every
// side of a tessellation's output is made so.
inline long my_add_side(GkPolyLoop* loop, double tolerance, GkPolyVertex* start, GkPolyVertex* end,
                        GkPolyBrep* brep, GkPolyEdge*& edge, GkVector3d& pendingEnd, GkPolyVertex*& pendingVertex)
{
    edge = nullptr;
    GkPolyEdge* const made = new (brep) GkPolyEdge(tolerance);
    if (!made) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const int hadEdges = loop->GetSize() > 0;
    long status = loop->PostInsert(made);
    if (status != 1000) {
        GkPolyEdge::operator delete(made, brep);
        GK_TESS_REPORT(status);
        return status;
    }
    if (!pendingVertex)
        pendingVertex = start;
    GkPolyVertex* vertex = start;
    // A side that starts where the previous one ended has no gap: the
    // difference of a point with itself is nothing.
    if (hadEdges) {
        if (start != pendingVertex &&
            (pendingEnd - start->GetPoint()).LengthSquared() > (100.0 * tolerance) * (100.0 * tolerance))
            GK_TESS_REPORT(1001); // the chain has a gap: reported, the edge is still made
        vertex = pendingVertex;
        if (!vertex->GetOwner()) {
            status = brep->AddVertex(vertex);
            if (status != 1000)
                GK_TESS_REPORT(status);
        }
    }
    vertex->AddPolyEdge(made);
    pendingEnd = end->GetPoint();
    pendingVertex = end;
    edge = made;
    return 1000;
}

// The shells of one face's output polygons while their sides are glued.
// Made one at a time, each polygon took a region and a shell of its own,
// and each glue between two shells moved the faces of the smaller one (the
// other side's on a tie) to the end of the glued side's or the other's
// list and deleted it with its region: a region, a shell and a merge per
// polygon. Here the polygons wait in one holding shell while the same
// merges are played on lists of them. At the end each group whose kept
// shell would have been one made here gets a region and a shell of its
// own, in the order those would have been made (empty for a dropped
// polygon, as its own were left), with its faces in the order the merges
// left them; a group kept by a shell that was there before takes its faces
// at the end of that shell's; a shell that was there before and is merged
// away is merged into its keeper (MergeShells) in its place in the list.
// The model ends as it did with a shell a polygon.
class my_ShellPlan {
public:
    explicit my_ShellPlan(GkPolyBrep* brep) : m_brep(brep) {}
    ~my_ShellPlan()
    {
        // A way out before the end leaves the polygons not yet moved in the
        // holding shell; none keeps its mark.
        for (size_t k = 0; !m_finished && k < m_faces.size(); ++k)
            if (!m_dropped[k])
                m_faces[k]->SetUserIndex1(0);
    }
    // Room for this many polygons and a few shells met.
    void Reserve(size_t polygons)
    {
        m_faces.reserve(polygons);
        m_dropped.reserve(polygons);
        m_groups.reserve(polygons + 16);
    }
    // The shell that holds the polygons, made with the first.
    GkPolyShell* Hold()
    {
        if (!m_hold) {
            GkPolyRegion* region = new (m_brep) GkPolyRegion(m_brep);
            m_hold = region ? new (m_brep) GkPolyShell(region) : nullptr;
        }
        return m_hold;
    }
    // A polygon made in the holding shell, with a group of its own; it is
    // known by its place (plus one) in its user index until the end.
    void Added(GkPolyFace* face)
    {
        const uint32_t id = (uint32_t)m_faces.size();
        m_faces.push_back(face);
        m_dropped.push_back(0);
        face->SetUserIndex1(id + 1);
        NewGroup(1, nullptr);
    }
    // The polygon added last is deleted: its group stays empty.
    void DropLast()
    {
        if (!m_dropped.empty())
            m_dropped.back() = 1;
    }
    // What GlueEdges does with two edges running back between the same two
    // vertices, the shells' merge played on the groups.
    static long Join(GkPolyEdge* e, GkPolyEdge* c, void* where)
    {
        my_ShellPlan& plan = *static_cast<my_ShellPlan*>(where);
        GkPolyVertex* const start = e->GetStartVertex();
        GkPolyVertex* const end = e->GetEndVertex();
        if (!start || start == end || c->GetStartVertex() != end || c->GetEndVertex() != start) {
            GK_TESS_REPORT(1001);
            return 1001;
        }
        plan.m_brep->GlueSimple(e, c);
        const long g1 = plan.GroupOf(e->GetPolyFace());
        const long g2 = plan.GroupOf(c->GetPolyFace());
        if (g1 < 0 || g2 < 0 || g1 == g2)
            return 1000;
        std::vector<Group>& groups = plan.m_groups;
        const uint32_t keep = (uint32_t)(groups[(size_t)g2].size > groups[(size_t)g1].size ? g2 : g1);
        const uint32_t other = (uint32_t)(keep == (uint32_t)g1 ? g2 : g1);
        Group& kept = groups[keep];
        Group& gone = groups[other];
        groups[kept.tail].next = gone.head;
        kept.tail = gone.tail;
        kept.size += gone.size;
        gone.parent = keep;
        return 1000;
    }
    // Gives every group its shell.
    long Finish()
    {
        const uint32_t made = (uint32_t)m_faces.size();
        for (uint32_t k = 0; k < made; ++k) {
            if (Find(k) != k)
                continue;
            GkPolyRegion* region = new (m_brep) GkPolyRegion(m_brep);
            GkPolyShell* shell = region ? new (m_brep) GkPolyShell(region) : nullptr;
            if (!shell) {
                GK_TESS_REPORT(1006);
                return 1006;
            }
            long status = Fill(k, shell);
            if (status != 1000)
                return status;
        }
        for (uint32_t g = made; g < (uint32_t)m_groups.size(); ++g) {
            if (Find(g) != g)
                continue;
            long status = Fill(g, m_shells[g - made]);
            if (status != 1000)
                return status;
        }
        if (m_hold && !m_hold->GetSize()) {
            GkPolyRegion* region = m_hold->GetPolyRegion();
            GkPolyShell::operator delete(m_hold, m_brep);
            if (region && !region->GetSize())
                GkPolyRegion::operator delete(region, m_brep);
        }
        m_hold = nullptr;
        m_finished = 1;
        return 1000;
    }

private:
    uint32_t NewGroup(uint64_t size, GkPolyShell* shell)
    {
        const uint32_t id = (uint32_t)m_groups.size();
        m_groups.push_back(Group{id, id, id, kNone, size});
        if (shell)
            m_shells.push_back(shell);
        return id;
    }
    uint32_t Find(uint32_t g)
    {
        while (m_groups[g].parent != g) {
            m_groups[g].parent = m_groups[m_groups[g].parent].parent;
            g = m_groups[g].parent;
        }
        return g;
    }
    // The group of a face: a polygon's own, or that of the shell it lies
    // in, taken up with its size the first time it is met. -1 for a face
    // in no shell, whose glue merges nothing.
    long GroupOf(GkPolyFace* face)
    {
        GkPolyShell* shell = face ? face->GetPolyShell() : nullptr;
        if (!shell)
            return -1;
        if (shell == m_hold) {
            const unsigned long place = face->GetUserIndex1();
            return place && place <= m_faces.size() ? (long)Find((uint32_t)(place - 1)) : -1;
        }
        auto at = m_old.find(shell);
        if (at == m_old.end())
            at = m_old.emplace(shell, NewGroup(shell->GetSize(), shell)).first;
        return (long)Find(at->second);
    }
    // The faces of group g's list moved to the end of shell's, in order.
    long Fill(uint32_t g, GkPolyShell* shell)
    {
        const uint32_t made = (uint32_t)m_faces.size();
        for (uint32_t node = m_groups[g].head; node != kNone; node = m_groups[node].next) {
            long status = 1000;
            if (node < made) {
                if (m_dropped[node])
                    continue;
                GkPolyFace* face = m_faces[node];
                face->SetUserIndex1(0);
                status = m_hold->Remove(face);
                if (status == 1000)
                    status = shell->PostInsert(face);
            } else if (m_shells[node - made] != shell) {
                status = m_brep->MergeShells(shell, m_shells[node - made]);
            }
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
        }
        return 1000;
    }

    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    GkPolyBrep* m_brep;
    GkPolyShell* m_hold = nullptr;
    int m_finished = 0;
    // Per polygon made here, by place.
    std::vector<GkPolyFace*> m_faces;
    std::vector<char> m_dropped;
    // Per group (the polygons' first, then the shells met that were there
    // before): its keeper, list of nodes (a node is a polygon, or all the
    // faces of a shell that was there before) and size, side by side: a
    // join reads and writes them together.
    struct Group {
        uint32_t parent, head, tail, next;
        uint64_t size;
    };
    std::vector<Group> m_groups;
    std::vector<GkPolyShell*> m_shells;
    std::map<GkPolyShell*, uint32_t> m_old;
};

} // namespace

// ---- construction and destruction -------------------------------------------------

GkTess::GkTess(const GkContext& context, GkCurveTessDriver& curveDriver, GkSurfaceTessDriver& surfaceDriver)
    : m_lDepth(0), m_bAdvancingFront(0), m_bAdvancingFrontTriangles(0), m_pContext(&context), m_pBrep(nullptr),
      m_bOwnsBrep(0), m_pCoverContext(nullptr), m_pCoverPolyBrep(nullptr), m_pCurveDriver(&curveDriver),
      m_pSurfaceDriver(&surfaceDriver), m_faceCaches(context, GK_RC_ONE_TO_ONE), m_p3DPolyBrep(nullptr),
      m_bOwn3DPolyBrep(0), m_ulOwnOpenSides(0), m_ulOwnShortSides(0), m_pVertexMap(nullptr), m_lAlgorithm(0), m_ownTrims(100, &context),
      m_settledEdges(100, &context)
{
    m_proxyPool.Initialize(sizeof(GkTopology), 1000, &context);
    // Each record is cleared as it is handed out (a run uses a few hundred
    // of a block of a thousand, and a run is made for every B-rep): the
    // blocks need not be cleared whole.
    m_proxyPool.SetClearBlocks(0);
}

GkTess::~GkTess()
{
    // The caches read their faces' surfaces: they go before the B-rep, and
    // everything made in the covering context before that context.
    DeleteCaches();
    // The links go with the object: their tables are given back rather
    // than cleared entry by entry first.
    m_coverAux.Release();
    m_segmentCover.Release();
    DeleteCover();
    DeleteOwnTrims();
    delete m_p3DPolyBrep;
    if (m_pBrep && m_bOwnsBrep)
        delete m_pBrep;
    delete m_pVertexMap;
}

void GkTess::DeleteCaches()
{
    GkTA<GkTessSrfCache*> caches(0, nullptr, 0);
    m_faceCaches.GetAllSeconds(caches);
    m_faceCaches.RemoveAll();
    for (unsigned long i = 0; i < caches.GetSize(); ++i)
        DeleteFaceCache(caches[i]);
}

void GkTess::DeleteOwnTrims()
{
    __MY_POSITION* pos = m_ownTrims.GetStartPosition();
    while (pos) {
        void* key = nullptr;
        void* value = nullptr;
        m_ownTrims.GetNextAssoc(pos, key, value);
        delete static_cast<GkBSplineCurve*>(value);
    }
    m_ownTrims.RemoveAll();
}

GkBSplineCurve* GkTess::GetOrMakeTrimCurve(GkEdgeuse* use)
{
    GkBSplineCurve* trim = use->GetUVTrimCurve();
    if (trim)
        return trim;
    trim = static_cast<GkBSplineCurve*>(m_ownTrims.GetValueAt(use));
    if (trim)
        return trim;
    double deviation = 0.0;
    GkBSplineCurve* made = nullptr;
    long status = use->CreateUVTrimCurve(deviation, made, nullptr);
    if (status != 1000 || !made) {
        // Deleted on every path: a curve that is not stored is the
        // tessellator's to free.
        delete made;
        GK_TESS_REPORT(status != 1000 ? status : 1006);
        return nullptr;
    }
    m_ownTrims.SetAt(use, made);
    return made;
}

GkTopology* GkTess::GetOrCreateProxy(GkTopology* element)
{
    if (!element) {
        GK_TESS_REPORT(1006);
        return nullptr;
    }
    void* value = m_proxyMap.GetValueAt(element);
    if (value)
        return static_cast<GkTopology*>(value);
    void* block = m_proxyPool.GetNewElement();
    if (!block) {
        GK_TESS_REPORT(1001);
        return nullptr;
    }
    std::memset(block, 0, sizeof(GkTopology));
    m_proxyMap.SetAt(element, block);
    return static_cast<GkTopology*>(block);
}

GkPolyBrep* GkTess::GetPolyBrepOfFace(GkFace* face) const
{
    GkTessSrfCache* cache = GetFaceCache(face);
    return cache ? cache->GetFacePolygon() : nullptr;
}

void GkTess::GetAdjacentFaces(GkFace* face, GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    if (!face)
        return;
    // Asked for every face of every batch: the lists start on the stack.
    GkLoopuse* loopusesBuffer[8];
    GkTA<GkLoopuse*> loopuses(8, loopusesBuffer, 0);
    face->GetUpwardLoopuses(loopuses);
    GkEdgeuse* usesBuffer[32];
    GkTA<GkEdgeuse*> uses(32, usesBuffer, 0);
    GkEdgeuse* allBuffer[8];
    GkTA<GkEdgeuse*> all(8, allBuffer, 0);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        uses.ReSet();
        loopuses[i]->GetEdgeuses(uses);
        for (unsigned long j = 0; j < uses.GetSize(); ++j) {
            GkEdge* edge = uses[j]->GetEdge();
            if (!edge)
                continue;
            all.ReSet();
            edge->GetEdgeuses(all);
            for (unsigned long k = 0; k < all.GetSize(); ++k) {
                GkFace* other = all[k]->GetFace();
                if (!other || other == face)
                    continue;
                unsigned long m = 0;
                while (m < faces.GetSize() && faces[m] != other)
                    ++m;
                if (m == faces.GetSize())
                    faces.Add(other);
            }
        }
    }
}

// ---- phases ----------------------------------------------------------------------

int GkTess::FaceTrimBox(GkFace* face, const GkExtent2d& domain, GkExtent2d& box) const
{
    // The trims' control points hold their curves: the box of every
    // edgeuse's trim, or nothing when one is missing (made later, or never).
    GkLoopuse* loopusesBuffer[8];
    GkTA<GkLoopuse*> loopuses(8, loopusesBuffer, 0);
    face->GetUpwardLoopuses(loopuses);
    GkEdgeuse* usesBuffer[32];
    GkTA<GkEdgeuse*> uses(32, usesBuffer, 0);
    GkExtent2d trims;
    int any = 0;
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        uses.ReSet();
        loopuses[i]->GetEdgeuses(uses);
        for (unsigned long j = 0; j < uses.GetSize(); ++j) {
            const GkBSplineCurve* trim = uses[j]->GetUVTrimCurve();
            if (!trim)
                trim = static_cast<const GkBSplineCurve*>(m_ownTrims.GetValueAt(uses[j]));
            if (!trim)
                return 0;
            GkExtent3d curveBox;
            if (trim->CalculateBoundingBox(trim->GetNaturalInterval(), &curveBox, nullptr) != 1000)
                return 0;
            const GkVector3d lo = curveBox.GetMin(), hi = curveBox.GetMax();
            if (!(lo.x <= hi.x && lo.y <= hi.y) || !std::isfinite(lo.x) || !std::isfinite(lo.y) ||
                !std::isfinite(hi.x) || !std::isfinite(hi.y))
                return 0;
            trims.AddPoint2d(GkVector2d(lo.x, lo.y));
            trims.AddPoint2d(GkVector2d(hi.x, hi.y));
            any = 1;
        }
    }
    if (!any)
        return 0;
    // A margin of a hundredth of the domain each way keeps every cell that
    // a boundary segment, an iso line or a neighbour search of the face
    // passes can touch; a box not inside the domain (trims a period away)
    // leaves the tree whole.
    const GkVector2d size = domain.GetSize();
    if (!(size.x > 0.0) || !(size.y > 0.0) || !trims.IsContainedBy(domain))
        return 0;
    trims.m_vMin.Set(trims.m_vMin.x - size.x / 100.0, trims.m_vMin.y - size.y / 100.0);
    trims.m_vMax.Set(trims.m_vMax.x + size.x / 100.0, trims.m_vMax.y + size.y / 100.0);
    box = trims;
    return 1;
}

long GkTess::CreateFaceTessCache(GkFace* face)
{
    if (!face || !face->GetSurface()) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const GkSurfaceTessDriver& d = *m_pSurfaceDriver;
    const double pi = 3.14159265358979323846;
    // Every field of the cache is written by its constructors (the pools'
    // inline block slots are written before they are read): clearing its
    // two kilobytes for every face was wasted.
    GkTessSrfCache* cache = GkNewUncleared<GkTessSrfCache>(m_pContext, face, nullptr, m_pSurfaceDriver,
                                                           d.m_dChordHeightTol, d.m_dAngleTolDeg * pi / 180.0,
                                                           d.m_dMaxEdgeLength, d.m_dMinEdgeLength,
                                                           d.m_dMinEdgeLengthRatioUV, d.m_dMaxAspectRatio);
    long status = 1000;
    try {
        cache->SetTessellationAlgorithm(m_lAlgorithm);
        GkSurface* surface = face->GetSurface();
        if (surface->GetDegree(0) <= 2 && surface->GetDegree(1) <= 2)
            cache->m_dFlatAngleLimit = 60.0;
        GkExtent2d faceBox;
        if (FaceTrimBox(face, cache->GetUVDomain(), faceBox))
            cache->SetFaceBox(faceBox);
        status = cache->BuildTree();
        if (status == 1000)
            m_faceCaches.RelatePair(face, cache);
    } catch (...) {
        // The cache is nobody's until the relation holds both its entries,
        // the caches being deleted from the cache's side: a driver's
        // exception, or the heap's (which can refuse either entry), leaves it
        // here. A face's entry left alone is never read again: an exhausted
        // heap ends the set-up, whose tessellator then goes.
        delete cache;
        throw;
    }
    if (status != 1000) {
        delete cache;
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}

namespace {

// A set of pointers in one table (open addressing, linear probing), for the
// faces and edges phase 1 notes: one block for the lot rather than a heap
// node per entry.
class my_PointerSet {
public:
    explicit my_PointerSet(size_t expected)
    {
        size_t n = 16;
        while (n < 2 * expected + 2)
            n <<= 1;
        m_slots.assign(n, nullptr);
    }

    // True when p was not in the set; it is in it now.
    bool Insert(const void* p)
    {
        if (!p) {
            const bool fresh = !m_null;
            m_null = true;
            return fresh;
        }
        if (2 * (m_count + 1) > m_slots.size())
            Grow();
        return Place(p);
    }

    bool Contains(const void* p) const
    {
        if (!p)
            return m_null;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Hash(p) & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == p)
                return true;
            if (!m_slots[i])
                return false;
        }
    }

private:
    static size_t Hash(const void* p)
    {
        uint64_t x = (uint64_t)(uintptr_t)p;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return (size_t)x;
    }

    bool Place(const void* p)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Hash(p) & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == p)
                return false;
            if (!m_slots[i]) {
                m_slots[i] = p;
                ++m_count;
                return true;
            }
        }
    }

    void Grow()
    {
        std::vector<const void*> old(2 * m_slots.size(), nullptr);
        old.swap(m_slots);
        m_count = 0;
        for (const void* p : old)
            if (p)
                Place(p);
    }

    std::vector<const void*> m_slots;
    size_t m_count = 0;
    bool m_null = false;
};

} // namespace

long GkTess::Phase1SetupBrep(GkBrep* brep, int& failed, GkTA<GkFace*>* faceList)
{
    failed = 0;
    if (!brep) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // The tessellator owns the copy it was given; a second run on another
    // copy gives the first one up.
    if (m_pBrep && m_bOwnsBrep && m_pBrep != brep)
        delete m_pBrep;
    if (m_pBrep != brep)
        m_settledEdges.RemoveAll();
    // Output vertices are shared through the run's model vertices only.
    if (m_pVertexMap)
        m_pVertexMap->RemoveAll();
    m_pBrep = brep;
    m_bOwnsBrep = 1;
    brep->SetEditInProgress(1);
    brep->SetMakeComposites(1);
    DeleteCaches();

    const double tol = brep->GetTolerance();
    GkTA<GkVertex*> vertices(0, nullptr, 0);
    GkTA<GkEdge*> allEdges(0, nullptr, 0);
    brep->GetVertices(vertices);
    brep->GetEdges(allEdges);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (vertices[i]->GetTolerance() > tol)
            vertices[i]->SetTolerance(tol, 0);
    for (unsigned long i = 0; i < allEdges.GetSize(); ++i)
        if (allEdges[i]->GetTolerance() > tol)
            allEdges[i]->SetTolerance(tol, 0);

    GkTA<GkFace*> faces(0, nullptr, 0);
    if (faceList)
        faces.Append(*faceList);
    else
        brep->GetFaces(faces);
    my_PointerSet faceSet(faces.GetSize());
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faceSet.Insert(faces[i]);
    my_PointerSet edgeSet(2 * faces.GetSize());
    GkTA<GkEdge*> edges(0, nullptr, 0);
    const unsigned long given = faces.GetSize();
    // A face has few edges and an edge few faces: their lists stay on the
    // stack.
    for (unsigned long i = 0; i < given; ++i) {
        GkEdge* ownBuffer[64];
        GkTA<GkEdge*> own(64, ownBuffer, 0);
        faces[i]->GetEdges(own);
        for (unsigned long j = 0; j < own.GetSize(); ++j)
            if (edgeSet.Insert(own[j]))
                edges.Add(own[j]);
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkFace* neighboursBuffer[8];
        GkTA<GkFace*> neighbours(8, neighboursBuffer, 0);
        edges[i]->GetFaces(neighbours);
        for (unsigned long j = 0; j < neighbours.GetSize(); ++j)
            if (faceSet.Insert(neighbours[j]))
                faces.Add(neighbours[j]);
    }

    // Told again below in the order of the faces' addresses, a face listed
    // twice by the caller with the answer it got last.
    std::vector<std::pair<GkFace*, int>> naturals;
    naturals.reserve(faces.GetSize());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        double a, b, c, d, e, f;
        // The natural-trim test takes the boundary through the same trim
        // pass; when this one left every joint closed, that pass would only
        // measure the same curves again.
        int settled = 0;
        gkface_CreateTrimCurves(face, nullptr, 1, nullptr, nullptr, a, b, c, d, e, f, nullptr, &settled);
        GkExtent2d domain = face->GetUVDomain();
        int natural = 0;
        if (gkface_FindIfNaturallyTrimmed(face, settled, domain, natural) != 1000)
            continue;
        face->SetIsNaturallyTrimmed(natural);
        if (natural)
            face->SetUVDomain(domain);
        naturals.emplace_back(face, natural);
        long status = 1000;
        try {
            status = CreateFaceTessCache(face);
        } catch (std::bad_alloc const&) {
            // Out of memory, the face would be left out of a run that
            // reports success.
            GK_TESS_REPORT(1002);
            return 1002;
        } catch (...) {
            continue;
        }
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    // The iso-line splits come first; their pieces are tessellated like
    // the edges they came from.
    GkTA<GkEdge*> before(0, nullptr, 0);
    brep->GetEdges(before);
    my_PointerSet old(before.GetSize());
    for (unsigned long i = 0; i < before.GetSize(); ++i)
        old.Insert(before[i]);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!IsEdgeSettled(edges[i]))
            IsoEdgeSubdivide(edges[i]);
    GkTA<GkEdge*> after(0, nullptr, 0);
    brep->GetEdges(after);
    for (unsigned long i = 0; i < after.GetSize(); ++i)
        if (!old.Contains(after[i]))
            edges.Add(after[i]);
    // The pieces of a cut edge share its curve, which no split of this
    // phase changes while the B-rep makes composites: they come one after
    // another, and their tessellations share what they read of the curve
    // (its knots, whether it is degenerate, the ends of the piece before).
    GkCurveTessShare share;
    const int curvesKept = brep->GetMakeComposites();
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (IsEdgeSettled(edges[i]))
            continue;
        const GkCurve* curve = curvesKept ? edges[i]->GetCurve() : nullptr;
        if (curve != share.curve)
            share.Bind(curve);
        GkCurveTessShareScope offer(curve ? &share : nullptr);
        long status = TessellateEdge(edges[i]);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }

    // A face whose boundary cannot be laid out loses its tessellation; the
    // run goes on without it.
    auto drop = [&](GkFace* face) -> long {
        failed = 1;
        long status = Phase3DeleteFacePolygons(face);
        if (status != 1000)
            GK_TESS_REPORT(status);
        return status;
    };
    auto rebuildTrims = [](GkFace* face) -> long {
        double a, b, c, d, e, f;
        return face->CreateTrimCurves(1, nullptr, nullptr, a, b, c, d, e, f);
    };
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        if (!GetFaceCache(face) || CreateFaceUVSegments(face) == 1000)
            continue;
        long status = face->RemoveParameterSpaceCurves();
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (rebuildTrims(face) != 1000 && (status = drop(face)) != 1000)
            return status;
        if (GetFaceCache(face) && CreateFaceUVSegments(face) != 1000 && (status = drop(face)) != 1000)
            return status;
    }
    // Repairs split edges, which other faces see: a pass that changed
    // anything asks for another, three at most.
    const int kRefinePasses = 3;
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        int done = 1;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFace* face = faces[i];
            if (!GetFaceCache(face))
                continue;
            int changed = 0;
            if (RefineFaceUVSegments(face, changed) != 1000) {
                long status = face->RemoveParameterSpaceCurves();
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                if (rebuildTrims(face) != 1000)
                    continue;
                if (CreateFaceUVSegments(face) != 1000) {
                    if ((status = drop(face)) != 1000)
                        return status;
                    continue;
                }
                if (RefineFaceUVSegments(face, changed) != 1000 && (status = drop(face)) != 1000)
                    return status;
            }
            if (changed)
                done = 0;
        }
        if (done)
            break;
    }
    if (m_bAdvancingFront) {
        std::stable_sort(naturals.begin(), naturals.end(),
                         [](const std::pair<GkFace*, int>& a, const std::pair<GkFace*, int>& b) {
                             return std::less<GkFace*>()(a.first, b.first);
                         });
        for (size_t i = 0; i < naturals.size(); ++i)
            if (i + 1 == naturals.size() || naturals[i + 1].first != naturals[i].first)
                naturals[i].first->SetIsNaturallyTrimmed(naturals[i].second);
    }
    // The given faces may be output before a later phase 1 on the same
    // B-rep: their edges are not cut again, so that no face of a later
    // batch leaves a vertex in the side of one already output.
    for (unsigned long i = 0; i < given; ++i) {
        GkEdge* ownBuffer[64];
        GkTA<GkEdge*> own(64, ownBuffer, 0);
        faces[i]->GetEdges(own);
        for (unsigned long j = 0; j < own.GetSize(); ++j)
            m_settledEdges.SetAt(own[j], own[j]);
    }
    return 1000;
}

int GkTess::IsEdgeSettled(GkEdge* edge) const
{
    return edge && m_settledEdges.GetValueAt(edge) ? 1 : 0;
}

long GkTess::Phase2CreateFacePolygons(GkFace* face)
{
    return CreateFacePolygonsWith(face, 0);
}

long GkTess::CreateFacePolygonsWith(GkFace* face, int cover)
{
    GkTessSrfCache* cache = GetFaceCache(face);
    if (!cache)
        return 1001;
    long status = cache->BuildTree();
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    // Held until the face takes it: the meshing may also throw.
    std::unique_ptr<GkTessFaceMesh> mesh(new GkTessFaceMesh);
    status = AddQuadBoundaries(face);
    if (status == 1000)
        status = MakeFaceMesh(face, cache, *mesh, cover);
    if (status == 1000) {
        delete cache->m_pMesh;
        cache->m_pMesh = mesh.release();
        return 1000;
    }
    mesh.reset();
    // Through the table: the covering form forgets its segment links first.
    status = Phase3DeleteFacePolygons(face);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1001;
}

long GkTess::Phase3DeleteFacePolygons(GkFace* face)
{
    GkTessSrfCache* cache = GetFaceCache(face);
    if (cache) {
        m_faceCaches.RemovePair(face, cache);
        DeleteFaceCache(cache);
    }
    return 1000;
}

long GkTess::DoTessellation(GkBrep* brep, int& failed)
{
    std::clock_t start = std::clock();
    long status = Phase1SetupBrep(brep, failed, nullptr);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    GkTA<GkFace*> faces(0, nullptr, 0);
    m_pBrep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (Phase2CreateFacePolygons(faces[i]) != 1000)
            failed = 1;
    my_print_time("Total Tessellation Time", (unsigned long)start, (unsigned long)std::clock());
    return 1000;
}

long GkTess::OutputPolygons(GkPolygonOutputCallback& callback)
{
    if (m_pBrep) {
        GkTA<GkFace*> faces(0, nullptr, 0);
        m_pBrep->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            long status = OutputFacePolygons(faces[i], callback);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
        }
    }
    long status = callback.CompletedPolygonOutput();
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- edges -----------------------------------------------------------------------

long GkTess::ClampBreaks(GkEdge* edge, GkTA<double>& b) const
{
    GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // Counts are unsigned: a list of fewer than two values has nothing
    // between its ends to clamp, and n - 1 would wrap.
    if (b.GetSize() < 2)
        return 1000;
    GkVertex* startVertex = edge->GetStartVertex();
    GkVertex* otherVertex = startVertex ? edge->GetOtherVertex(startVertex) : nullptr;
    if (!startVertex || !otherVertex) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkVector3d P = startVertex->GetPoint();
    double tol = startVertex->GetTolerance();
    unsigned long n = b.GetSize();
    unsigned long count = 1;
    for (unsigned long j = 1; j + 1 < n; ++j) {
        GkVector3d point;
        long status = curve->EvaluatePoint(b[j], point);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (tol > point.DistanceBetween(P))
            ++count;
        else
            break;
    }
    if (n > count)
        b.RemoveAt(0, count);
    P = otherVertex->GetPoint();
    tol = otherVertex->GetTolerance();
    n = b.GetSize();
    count = 1;
    for (unsigned long k = 1; k + 1 < n; ++k) {
        GkVector3d point;
        long status = curve->EvaluatePoint(b[n - 1 - k], point);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (tol > point.DistanceBetween(P))
            ++count;
        else
            break;
    }
    if (n >= count && n > 0)
        b.RemoveAt(n - count, count);
    return 1000;
}

long GkTess::ClampAndSplitEdge(GkEdge* edge, GkTA<double>& breaks)
{
    long status = ClampBreaks(edge, breaks);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    if (!m_pBrep) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // While the B-rep makes composites every piece keeps the edge's curve
    // as it is: the points of the curve at the ends of the piece being cut
    // and at its cut are offered to the split, which would read them again.
    // The piece left to cut starts at the last cut, whose point was read.
    const int curveKept = m_pBrep->GetMakeComposites();
    GkSplitPoints known;
    GkEdge* e = edge;
    for (unsigned long i = 0; i < breaks.GetSize(); ++i) {
        double t = breaks[i];
        GkCurve* curve = e->GetCurve();
        GkVector3d point;
        status = curve->EvaluatePoint(t, point);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        GkVertex* s = e->GetStartVertex();
        GkVertex* o = s ? e->GetOtherVertex(s) : nullptr;
        const double near = 10.0 * e->GetTolerance();
        if ((s && point.DistanceBetween(s->GetPoint()) < near) || (o && point.DistanceBetween(o->GetPoint()) < near))
            continue;
        // Its end vertices are offered with it; the points only while the
        // curve is kept.
        known.edge = e;
        known.vertices[0] = s;
        known.vertices[1] = o;
        const GkSplitPoints* offer = &known;
        if (curveKept) {
            const GkExtent1d I = e->GetInterval();
            known.parameters[1] = t;
            known.points[1] = point;
            if (!known.Match(curve, I.GetMin(), t, I.GetMax())) {
                known.curve = nullptr;
                if (curve->EvaluatePoint(I.GetMin(), known.points[0]) == 1000 &&
                    curve->EvaluatePoint(I.GetMax(), known.points[2]) == 1000) {
                    known.curve = curve;
                    known.parameters[0] = I.GetMin();
                    known.parameters[2] = I.GetMax();
                }
            }
        }
        GkEdge* first = nullptr;
        GkEdge* second = nullptr;
        GkVertex* vertex = nullptr;
        long split = 1001;
        {
            GkSplitPointsScope scope(offer);
            split = m_pBrep->MakeVertexSplitEdge(e, t, first, second, vertex);
        }
        if (split == 1000 && first && second) {
            e = second->GetInterval().GetMax() > first->GetInterval().GetMax() ? second : first;
            known.parameters[0] = t;
            known.points[0] = point;
        }
    }
    return 1000;
}

// A plain B-spline curve of degree 1 with two control points is the segment
// between them, rational or not: IsLine's samples fall on the line through
// its start along its derivative to rounding, orders of magnitude inside a
// tolerance of 1e-12 of the curve's size, so only its ends are read, by
// IsLine's own evaluations. Kinds derived from the B-spline answer by their
// own IsLine.
int my_trim_is_line(const GkBSplineCurve* trim, double tolerance, GkVector3d& start, GkVector3d& vector)
{
    if (trim->GetType() != GK_TYPE_BSPLINE_CURVE || trim->GetDegree() != 1 || trim->GetNumberControlPoints() != 2)
        return trim->IsLine(13, tolerance, start, vector);
    const GkExtent1d natural = trim->GetNaturalInterval();
    GkVector3d pd[2];
    long status = trim->Evaluate(natural.GetMin(), 1, 0, pd);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return 0;
    }
    if (pd[1].Length() < 1e-12)
        return 0;
    GkVector3d end;
    status = trim->EvaluatePoint(natural.GetMax(), end);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return 0;
    }
    start = pd[0];
    vector = end - pd[0];
    return 1;
}

long GkTess::IsoEdgeSubdivide(GkEdge* edge)
{
    if (!edge) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    if (edge->IsWire())
        return 1000;
    GkEdgeuse* usesBuffer[64];
    GkTA<GkEdgeuse*> uses(64, usesBuffer, 0);
    edge->GetEdgeuses(uses);
    double breaksBuffer[64];
    GkTA<double> breaks(64, breaksBuffer, 0);
    breaks.SetContext(m_pContext);
    // Both mates of a pair lie on one face and share one trim curve.
    for (unsigned long i = 0; i < uses.GetSize(); i += 2) {
        GkBSplineCurve* trim = nullptr;
        long status = EnsureUVTrimCurve(uses[i], trim);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (!trim) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        const GkExtent1d I = trim->GetNaturalInterval();
        GkVector3d at[2];
        status = trim->Evaluate(I.Evaluate(0.3456), 1, 0, at);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (std::fabs(at[1].x) >= 1e-12 && std::fabs(at[1].y) >= 1e-12)
            continue;
        GkVector3d start, direction;
        if (!my_trim_is_line(trim, 1e-12 * (at[0].GetMaxDimension() + 1.0), start, direction))
            continue;
        start.z = direction.z = 0.0;
        GkTessSrfCache* cache = GetFaceCache(uses[i]->GetFace());
        if (!cache) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        status = FindIsoLineSplits(nullptr, cache, start, direction, I, breaks);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        // Should the trim curve's interval differ from the edge's, its
        // parameters map linearly onto the edge.
        const GkExtent1d E = edge->GetInterval();
        if (I.GetLength() > 0.0 && (I.GetMin() != E.GetMin() || I.GetMax() != E.GetMax()))
            for (unsigned long k = 0; k < breaks.GetSize(); ++k)
                breaks[k] = E.GetMin() + (breaks[k] - I.GetMin()) / I.GetLength() * E.GetLength();
        break;
    }
    if (breaks.GetSize() > 1) {
        long status = ClampAndSplitEdge(edge, breaks);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkTess::TessellateEdge(GkEdge* edge)
{
    if (!edge) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    if (m_bAdvancingFront)
        m_pCurveDriver->m_bUniformSpacing = 1;
    // Every break cuts the B-rep edge: each piece is one chord of the edge's
    // polyline and one boundary segment of every face using it.
    GkCurve* curve = edge->GetCurve();
    if (!curve) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    double breaksBuffer[256];
    GkTA<double> breaks(256, breaksBuffer, 0);
    breaks.SetContext(m_pContext);
    long status = m_pCurveDriver->TessellateCurve(*curve, edge->GetInterval(), &breaks, nullptr);
    // A piece that is one chord (nearly every piece of a cut edge) has only
    // its two ends, which the clamp takes off whatever they are: nothing is
    // left to cut. Where the clamp or the cut would refuse the edge, they
    // still do.
    if (status == 1000 && breaks.GetSize() == 2 && m_pBrep) {
        GkVertex* start = edge->GetStartVertex();
        if (start && edge->GetOtherVertex(start))
            return 1000;
    }
    if (status == 1000)
        status = ClampAndSplitEdge(edge, breaks);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}

long GkTess::FindIsoLineSplits(GkPolyEdge*, GkTessSrfCache* cache, const GkVector3d& start,
                               const GkVector3d& direction, const GkExtent1d& interval, GkTA<double>& breaks) const
{
    if (!cache) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    my_insert_break(breaks, interval.GetMin());
    my_insert_break(breaks, interval.GetMax());
    if (m_bAdvancingFront) {
        GkFace* face = cache->GetFace();
        GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        const int alongV = std::fabs(direction.y) > std::fabs(direction.x);
        double splitsBuffer[64];
        GkTA<double> splits(64, splitsBuffer, 0);
        long status = surface->FindTessellationSplits((GkSurfParamType)(alongV ? 0 : 1), face->GetUVDomain(), 0.0,
                                                      0.0, cache->GetMaxEdgeLength(), 0.0, splits);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < splits.GetSize(); ++i) {
            const GkVector3d q = alongV ? GkVector3d(start.x, splits[i], 0) : GkVector3d(splits[i], start.y, 0);
            double f = 0.0;
            if (gkgu_LineClosestPoint(start, direction, q, f) != 1000)
                continue;
            if (f > kIsoEndFraction && f < 1.0 - kIsoEndFraction)
                my_insert_break(breaks, interval.Evaluate(f));
        }
        return 1000;
    }
    GkExtent2d box(GkVector2d(start.x, start.y));
    box.AddPoint2d(GkVector2d(start.x + direction.x, start.y + direction.y));
    box.ExpandAbsolute(1e-6);
    GkTreeNode* leavesBuffer[256];
    GkTA<GkTreeNode*> leaves(256, leavesBuffer, 0);
    cache->FindLeaves(box, leaves);
    for (unsigned long i = 0; i < leaves.GetSize(); ++i) {
        const GkExtent2d& c = static_cast<GkPatchNodeData*>(leaves[i]->m_pObject)->m_sUVBox;
        const double f = std::fabs(direction.x) < 1e-12 ? (c.GetMin().y - start.y) / direction.y
                                                               : (c.GetMin().x - start.x) / direction.x;
        my_insert_break(breaks, interval.Evaluate(f));
    }
    return 1000;
}

// ---- the face boundary -------------------------------------------------------------

namespace {

// The vertex a boundary corner stands for. The ends of the open sides of a
// face polygon carry a second mark of their own, taken for the walk over the
// sides, and as their long value the place of their entry here (-1 for
// none): a corner is looked up in the table by reading it, and a later entry
// for a corner replaces an earlier one, as assignment into a map would. An
// array sorted once cost more than the rest of the table, and a corner that
// carries the mark is one that IsLaminaVertex finds on the ring of open
// sides (the edge leaving it, or the one before that, is open), which is
// then not asked for again corner by corner.
template <class V> class my_CornerTable {
public:
    explicit my_CornerTable(unsigned long mark) : m_mark((uint32_t)mark) {}
    void Reserve(size_t count) { m_entries.reserve(count); }
    // Marks an end of an open side, without an entry yet.
    void Note(GkPolyVertex* corner) const
    {
        if (corner && corner->GetMark2Word() != m_mark) {
            corner->SetMark2Word(m_mark);
            corner->SetLongValue(-1);
        }
    }
    int IsNoted(const GkPolyVertex* corner) const { return corner->GetMark2Word() == m_mark; }
    void Set(GkPolyVertex* corner, V value)
    {
        if (!corner)
            return;
        Note(corner);
        const long at = corner->GetLongValue();
        if (at < 0) {
            corner->SetLongValue((long)m_entries.size());
            m_entries.push_back(value);
        } else {
            m_entries[(size_t)at] = value;
        }
    }
    V Find(GkPolyVertex* corner) const
    {
        if (!corner || !IsNoted(corner))
            return V();
        const long at = corner->GetLongValue();
        return at >= 0 && (size_t)at < m_entries.size() ? m_entries[(size_t)at] : V();
    }

private:
    uint32_t m_mark;
    std::vector<V> m_entries;
};

// The boundary segments of a face polygon that no covering edge backs
// are those of an edge that the covering left out because it has no
// length: a pole of a sphere or a cone's apex, the u side of a surface
// that closes there. Their corners all stand at the covering vertex where
// the run of them meets a covered segment, and take it as theirs: evaluated
// one by one they were as many vertices at one point, and the triangles
// of the faces meeting there were sewn together only afterwards.
//
// Without a covering, the same holds of the gap segments that bridge such a
// point between two chords (the ends of a cone's seam at its apex): their
// corners take the B-rep vertex there, whose point the neighbouring faces
// use too, instead of surface points that meet it only up to rounding.
// The bare segments come in the order of the face polygon's edges.
template <class V>
long my_share_collapsed_corners(const GkSurface* surface, const std::vector<GkPolyEdge*>& bare,
                                my_CornerTable<V>& table, double tolerance)
{
    if (bare.empty())
        return 1000;
    // Only a segment without length in space joins its corners.
    std::vector<GkPolyEdge*> collapsed;
    for (GkPolyEdge* e : bare) {
        const GkVector3d& a = e->GetStartVertex()->GetPoint();
        const GkVector3d& b = e->GetEndVertex()->GetPoint();
        GkVector3d pa, pb;
        long status = surface->EvaluatePoint(GkVector2d(a.x, a.y), pa);
        if (status == 1000)
            status = surface->EvaluatePoint(GkVector2d(b.x, b.y), pb);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (pa.DistanceBetween(pb) <= tolerance)
            collapsed.push_back(e);
    }
    // A corner reached is filed in the table at once: its entry is found
    // there as it was in a map of the corners added, the ends of collapsed
    // segments being dereferenced above (none is null) and each added once.
    // A run is reached from its covered ends, a segment at least a round.
    for (int changed = 1; changed;) {
        changed = 0;
        for (GkPolyEdge* e : collapsed) {
            GkPolyVertex* s = e->GetStartVertex();
            GkPolyVertex* t = e->GetEndVertex();
            V cs = table.Find(s);
            V ct = table.Find(t);
            if (cs && !ct) {
                table.Set(t, cs);
                changed = 1;
            } else if (ct && !cs) {
                table.Set(s, ct);
                changed = 1;
            }
        }
    }
    return 1000;
}

// Where a seam's chords run on past the mesh's last row before a pole, the
// pieces beside the seam on either side of it each take two seam corners
// and a pole corner. Apart in the parameter plane, in space the two are one
// triangle faced both ways: the same three points, bit for bit, in opposite
// turns. Each of its sides is then run by both and by the pieces beyond, so
// the mesh is no longer a surface there, and neither bounds anything. Both
// go; the sides beyond then meet each other across the seam. Only corners on
// the face's boundary stand where another corner stands, so only pieces
// whose corners all lie there are compared. False when no piece is left.
bool my_drop_facing_pairs(GkTessFaceMesh& mesh)
{
    std::vector<unsigned long>& tri = mesh.m_triangles;
    const std::vector<GkVector3d>& at = mesh.m_points;
    auto less = [](const GkVector3d& a, const GkVector3d& b) {
        return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z)));
    };
    auto same = [](const GkVector3d& a, const GkVector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    // A piece as its three points from the least one on, and the way it turns.
    struct Piece {
        size_t first;
        unsigned long c[3];
        bool turn;
    };
    std::vector<Piece> candidates;
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        const unsigned long a = tri[t], b = tri[t + 1], c = tri[t + 2];
        if (a >= at.size() || b >= at.size() || c >= at.size() || !mesh.m_boundary[a] || !mesh.m_boundary[b] ||
            !mesh.m_boundary[c])
            continue;
        if (same(at[a], at[b]) || same(at[b], at[c]) || same(at[c], at[a]))
            continue;
        unsigned long r[3] = {a, b, c};
        int low = 0;
        for (int k = 1; k < 3; ++k)
            if (less(at[r[k]], at[r[low]]))
                low = k;
        Piece piece{t, {r[low], r[(low + 1) % 3], r[(low + 2) % 3]}, false};
        piece.turn = less(at[piece.c[1]], at[piece.c[2]]);
        if (!piece.turn)
            std::swap(piece.c[1], piece.c[2]);
        candidates.push_back(piece);
    }
    if (candidates.size() < 2)
        return true;
    std::vector<char> drop(tri.size() / 3, 0);
    bool any = false;
    // Only pieces of the same three points can pair: each is compared with
    // those alone, in list order, as a scan of every later piece would take
    // them. A point that is not a number equals none and pairs with nothing.
    auto sameAll = [&](const Piece& p, const Piece& q) {
        return same(at[p.c[0]], at[q.c[0]]) && same(at[p.c[1]], at[q.c[1]]) && same(at[p.c[2]], at[q.c[2]]);
    };
    auto number = [&](unsigned long k) { return at[k].x == at[k].x && at[k].y == at[k].y && at[k].z == at[k].z; };
    std::vector<size_t> order;
    order.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        if (number(candidates[i].c[0]) && number(candidates[i].c[1]) && number(candidates[i].c[2]))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) {
        const Piece& p = candidates[i];
        const Piece& q = candidates[j];
        for (int k = 0; k < 3; ++k) {
            if (less(at[p.c[k]], at[q.c[k]]))
                return true;
            if (less(at[q.c[k]], at[p.c[k]]))
                return false;
        }
        return false;
    });
    for (size_t g = 0; g < order.size();) {
        size_t end = g + 1;
        while (end < order.size() && sameAll(candidates[order[g]], candidates[order[end]]))
            ++end;
        for (size_t i = g; i < end; ++i) {
            const Piece& p = candidates[order[i]];
            if (drop[p.first / 3])
                continue;
            for (size_t j = i + 1; j < end; ++j) {
                const Piece& q = candidates[order[j]];
                if (drop[q.first / 3] || q.turn == p.turn)
                    continue;
                drop[p.first / 3] = drop[q.first / 3] = 1;
                any = true;
                break;
            }
        }
        g = end;
    }
    if (!any)
        return true;
    // A pole's pieces without area whose third corner only the dropped pair
    // used would hang there on their own: they go as well.
    std::vector<GkVector3d> used;
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        const unsigned long a = tri[t], b = tri[t + 1], c = tri[t + 2];
        if (drop[t / 3] || a >= at.size() || b >= at.size() || c >= at.size() || same(at[a], at[b]) ||
            same(at[b], at[c]) || same(at[c], at[a]))
            continue;
        // A point that is not a number stands for no other point, and would
        // leave the order below without one.
        for (unsigned long k : {a, b, c})
            if (number(k))
                used.push_back(at[k]);
    }
    std::sort(used.begin(), used.end(), less);
    auto isUsed = [&](unsigned long k) {
        auto it = std::lower_bound(used.begin(), used.end(), at[k], less);
        return it != used.end() && same(*it, at[k]);
    };
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        const unsigned long a = tri[t], b = tri[t + 1], c = tri[t + 2];
        if (!drop[t / 3] && a < at.size() && b < at.size() && c < at.size() &&
            (!isUsed(a) || !isUsed(b) || !isUsed(c)))
            drop[t / 3] = 1;
    }
    size_t kept = 0;
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        if (drop[t / 3])
            continue;
        tri[kept] = tri[t];
        tri[kept + 1] = tri[t + 1];
        tri[kept + 2] = tri[t + 2];
        kept += 3;
    }
    tri.resize(kept);
    // Nothing left: the face was covered by such pairs alone, and is not
    // meshed.
    return kept > 0;
}

} // namespace

namespace {

thread_local GkTessPartialsScope* t_partialsScope = nullptr;

} // namespace

GkTessPartialsScope::GkTessPartialsScope() : m_pOuter(t_partialsScope) { t_partialsScope = this; }

GkTessPartialsScope::~GkTessPartialsScope() { t_partialsScope = m_pOuter; }

GkTessKnownPartials* GkTessPartialsScope::Current() { return t_partialsScope ? &t_partialsScope->m_known : nullptr; }

long GkTess::MakeFaceMesh(GkFace* face, GkTessSrfCache* cache, GkTessFaceMesh& mesh, int cover)
{
    GkPolyBrep* polygon = cache ? cache->GetFacePolygon() : nullptr;
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!polygon || !surface) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // A piece the triangulators left with more than three sides, or with a
    // hole, is cut into triangles by plain ears.
    GkPolyFace* piecesBuffer[256];
    GkTA<GkPolyFace*> pieces(256, piecesBuffer, 0);
    polygon->GetPolyFaces(pieces);
    GkPolyEdge* sidesBuffer[64];
    GkTA<GkPolyEdge*> sides(64, sidesBuffer, 0);
    GkPolyFace* madeBuffer[64];
    GkTA<GkPolyFace*> made(64, madeBuffer, 0);
    // The sides of the first pieces, kept for the corner pass below while
    // no piece is cut: the pieces and their sides are then the same.
    const unsigned long kKeptPieces = 256;
    GkPolyEdge* kept[3 * kKeptPieces];
    int keptValid = 1;
    // A piece of one loop of three sides, as nearly all are, is read off
    // its loop's list: the sides its list of edges would give, in their
    // order, without the list.
    auto triangle = [](const GkPolyFace* piece, GkPolyEdge** three) -> bool {
        const GkPolyLoop* only = piece->GetSize() == 1 ? piece->GetOuterLoop() : nullptr;
        GkTopology* const t0 = only && only->GetSize() == 3 ? only->GetList() : nullptr;
        GkTopology* const t1 = t0 ? t0->GetNext() : nullptr;
        GkTopology* const t2 = t1 && t1 != t0 ? t1->GetNext() : nullptr;
        if (!t2 || t2 == t0)
            return false;
        three[0] = static_cast<GkPolyEdge*>(t0);
        three[1] = static_cast<GkPolyEdge*>(t1);
        three[2] = static_cast<GkPolyEdge*>(t2);
        return true;
    };
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        GkPolyEdge* three[3];
        if (triangle(pieces[i], i < kKeptPieces ? &kept[3 * i] : three))
            continue;
        sides.ReSet();
        pieces[i]->GetPolyEdges(sides);
        if (i < kKeptPieces) {
            for (unsigned long k = 0; k < 3; ++k)
                kept[3 * i + k] = sides.GetSize() == 3 ? sides[k] : nullptr;
        }
        if (sides.GetSize() == 3 && pieces[i]->GetOuterLoopEdgesCount() == 3)
            continue;
        if (sides.GetSize() < 3)
            continue;
        keptValid = 0;
        long status = pieces[i]->TriangulatePlanar(made);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    // The B-rep vertex (or covering vertex) at each end of a chord: the
    // boundary's 3D points are the vertices' own, so that every face using
    // an edge takes the very same numbers.
    // The ends of the open sides take a second mark of their own, from the
    // context every element of the polygon marks against; the corner pass
    // below takes the next one.
    const GkContext* const marks = polygon->GetContext();
    if (!marks) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    marks->NewMark2();
    const unsigned long laminaMark = marks->GetCurrentMark2();
    my_CornerTable<GkVertex*> brepVertices(laminaMark);
    my_CornerTable<GkPolyVertex*> coverVertices(laminaMark);
    // Room for a corner of each side of the pieces, as they are nearly all
    // triangles.
    if (cover)
        coverVertices.Reserve(3 * pieces.GetSize());
    else
        brepVertices.Reserve(3 * pieces.GetSize());
    size_t boundaryCorners = 0;
    // The boundary segments no covering edge (or edgeuse) backs, found on
    // the way.
    std::vector<GkPolyEdge*> bare;
    bare.reserve(8);
    // The edges are walked in place, in the order of the polygon's list of
    // them, which was read only this once: only lookups are made on the way.
    auto visit = [&](GkPolyEdge* side) {
        const int lamina = side->IsLamina();
        if (!lamina)
            return;
        ++boundaryCorners;
        GkPolyVertex* const from = side->GetStartVertex();
        GkPolyVertex* const to = side->GetEndVertex();
        brepVertices.Note(from);
        brepVertices.Note(to);
        if (cover) {
            GkPolyEdge* coverEdge = GetPolyEdge3D(side);
            if (coverEdge) {
                coverVertices.Set(from, coverEdge->GetStartVertex());
                coverVertices.Set(to, coverEdge->GetEndVertex());
            } else {
                bare.push_back(side);
            }
            return;
        }
        GkEdgeuse* use = GetPolyEdgeEU(side);
        if (!use)
            bare.push_back(side);
        GkEdge* edge = use ? use->GetEdge() : nullptr;
        GkVertex* start = edge ? edge->GetStartVertex() : nullptr;
        GkVertex* other = start ? edge->GetOtherVertex(start) : nullptr;
        if (!start || !other)
            return;
        if (use->GetOrientation() == 2)
            std::swap(start, other);
        brepVertices.Set(from, start);
        brepVertices.Set(to, other);
    };
    // Pieces of three sides each, all kept above and none cut, give the
    // edges in that order themselves: a piece's sides in its loop's order,
    // the pieces in the polygon's, as the walk over its lists takes them.
    bool keptAll = keptValid && pieces.GetSize() <= kKeptPieces;
    for (unsigned long i = 0; keptAll && i < pieces.GetSize(); ++i)
        keptAll = kept[3 * i] != nullptr;
    if (keptAll) {
        for (unsigned long i = 0; i < 3 * pieces.GetSize(); ++i)
            visit(kept[i]);
    } else {
        gkpoly_ForEachEdge(polygon, visit);
    }
    {
        const double tolerance = face->GetBrep() ? face->GetBrep()->GetTolerance() : 0.0;
        long status = 1000;
        if (cover)
            status = my_share_collapsed_corners(surface, bare, coverVertices, tolerance);
        else
            status = my_share_collapsed_corners(surface, bare, brepVertices, tolerance);
        if (status != 1000)
            return status;
    }
    // Only a piece cut into triangles above changed the list of pieces.
    if (!keptValid) {
        pieces.ReSet();
        polygon->GetPolyFaces(pieces);
    }
    if (pieces.GetSize() > 0)
        pieces[0]->NewMark2();
    // Room for every triangle, and for the corners of a disc of that many
    // triangles with its boundary: the tables then grow once, not by doubling.
    const size_t triangles = pieces.GetSize();
    const size_t corners = (triangles + boundaryCorners) / 2 + 2;
    mesh.m_triangles.reserve(mesh.m_triangles.size() + 3 * triangles);
    mesh.m_uv.reserve(mesh.m_uv.size() + corners);
    mesh.m_points.reserve(mesh.m_points.size() + corners);
    mesh.m_vertices.reserve(mesh.m_vertices.size() + corners);
    mesh.m_coverVertices.reserve(mesh.m_coverVertices.size() + corners);
    mesh.m_boundary.reserve(mesh.m_boundary.size() + corners);
    // Within a scope the mesh's points on a surface whose normals its built
    // net answers come with the first partials there (see
    // GkTessPartialsScope); the table is the last mesh's.
    // The net is taken at the first point evaluated: most faces have none.
    GkTessKnownPartials* known = cover || m_lAlgorithm == 2 ? nullptr : GkTessPartialsScope::Current();
    if (known) {
        known->mesh = nullptr;
        known->surface = nullptr;
        known->corners.clear();
        known->net = GkBuiltNet();
    }
    auto netTaken = [&]() -> bool {
        if (known->mesh)
            return true;
        if (!gksurf_NormalsFromBuiltNet(*surface)) {
            known = nullptr;
            return false;
        }
        known->net.Take(*static_cast<const GkBSplineSurface*>(surface));
        if (!known->net.spline || !known->net.firstChecked) {
            known = nullptr;
            return false;
        }
        known->mesh = &mesh;
        known->surface = surface;
        known->corners.reserve(corners);
        return true;
    };
    auto corner = [&](GkPolyVertex* v, unsigned long& index) -> long {
        // IsMarked2 and Mark2 as they read and write the second mark, in
        // line: every corner of every triangle is asked.
        const GkContext* const context = v->GetContext();
        if (context ? v->GetMark2Word() == context->GetCurrentMark2() : v->IsMarked2()) {
            index = (unsigned long)v->GetLongValue();
            return 1000;
        }
        const GkVector3d& q = v->GetPoint();
        const GkVector2d uv(q.x, q.y);
        // The tables hold the ends of open sides only, each on the ring of
        // open sides round the polygon: a corner off it is in neither. The
        // walk over the sides marked every end of one.
        const int boundary = brepVertices.IsNoted(v) ? 1 : 0;
        GkVertex* brepVertex = boundary ? brepVertices.Find(v) : nullptr;
        GkPolyVertex* coverVertex = boundary ? coverVertices.Find(v) : nullptr;
        GkVector3d point;
        if (brepVertex) {
            point = brepVertex->GetPoint();
        } else if (coverVertex) {
            point = coverVertex->GetPoint();
        } else {
            // The normal the output asks for here comes from the first
            // partials, whose evaluation forms the point's sums as well. On
            // the domain's sides (where a collapsed one takes its normal
            // from the limit) the point is evaluated alone, as before.
            bool made = false;
            const GkExtent2d* const natural = known && netTaken() ? &known->net.domain : nullptr;
            if (natural && uv.x > natural->m_vMin.x && uv.x < natural->m_vMax.x && uv.y > natural->m_vMin.y &&
                uv.y < natural->m_vMax.y) {
                known->corners.emplace_back();
                GkTessKnownPartials::Corner& c = known->corners.back();
                c.index = (unsigned long)mesh.m_uv.size();
                c.uv = uv;
                c.status = known->net.FirstPartialsAndPoint(uv, c.d, point, made);
            }
            long status = made ? 1000 : surface->EvaluatePoint(uv, point);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
        }
        index = (unsigned long)mesh.m_uv.size();
        if (index > (unsigned long)INT32_MAX) {
            GK_TESS_REPORT(1001);
            return 1001;
        }
        if (context)
            v->SetMark2Word(context->GetCurrentMark2());
        else
            v->Mark2();
        v->SetLongValue((long)index);
        mesh.m_uv.push_back(uv);
        mesh.m_points.push_back(point);
        mesh.m_vertices.push_back(brepVertex);
        mesh.m_coverVertices.push_back(coverVertex);
        mesh.m_boundary.push_back((unsigned long)boundary);
        return 1000;
    };
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        GkPolyEdge* three[3];
        GkPolyEdge* const* known = keptValid && i < kKeptPieces && kept[3 * i] ? &kept[3 * i]
                                   : triangle(pieces[i], three)                 ? three
                                                                                : nullptr;
        if (!known) {
            sides.ReSet();
            pieces[i]->GetPolyEdges(sides);
            // The part of a pinched loop beyond its pinch, when two chords there
            // and back (too thin for one of its own), bounds nothing: the
            // triangulator left it without a face of its own to mesh.
            if (sides.GetSize() < 3 && !pieces[i]->GetOriginalFace())
                continue;
            if (sides.GetSize() != 3) {
                GK_TESS_REPORT(1001);
                return 1001;
            }
            known = &sides[0];
        }
        for (unsigned long k = 0; k < 3; ++k) {
            unsigned long index = 0;
            long status = corner(known[k]->GetStartVertex(), index);
            if (status != 1000)
                return status;
            mesh.m_triangles.push_back(index);
        }
    }
    if (!my_drop_facing_pairs(mesh)) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// ---- output ------------------------------------------------------------------------

int GkTess::IsReversedFace(GkFace* face) const
{
    GkFaceuse* use = face->GetUpwardFaceuse();
    GkShell* shell = use ? use->GetShell() : nullptr;
    GkRegion* region = shell ? shell->GetRegion() : nullptr;
    GkBrep* brep = face->GetBrep();
    // The normal points into the solid only when the side it points to is
    // material: a cavity flagged void lies outside the solid as the infinite
    // region does, and a cavity face whose normal points into it is as it
    // should be.
    return region && brep && region != brep->GetInfiniteRegion() && !region->IsVoid();
}

namespace {

// Quad strips in a face's mesh: rows of axis-aligned rectangles of the
// parameter plane, each split by a diagonal into two triangles. A side is
// 3 t + k, side k of triangle t running from its corner k to corner k + 1.
class my_StripFinder {
public:
    my_StripFinder(const GkTessFaceMesh& mesh, const std::vector<char>& sent) : m_mesh(mesh), m_sent(sent)
    {
        const std::vector<unsigned long>& tri = mesh.m_triangles;
        for (unsigned long side = 0; side < tri.size(); ++side)
            m_sides[{tri[side], tri[Next(side)]}] = side;
    }

    static unsigned long Next(unsigned long side) { return side - side % 3 + (side % 3 + 1) % 3; }
    static unsigned long Previous(unsigned long side) { return side - side % 3 + (side % 3 + 2) % 3; }
    unsigned long Start(unsigned long side) const { return m_mesh.m_triangles[side]; }
    const GkVector2d& Point(unsigned long side) const { return m_mesh.m_uv[Start(side)]; }
    // The side of the neighbouring triangle along the same two corners.
    long Partner(unsigned long side) const
    {
        auto it = m_sides.find({Start(Next(side)), Start(side)});
        return it == m_sides.end() ? -1 : (long)it->second;
    }

    // Whether the side is the diagonal of an axis-aligned rectangle made of
    // its triangle and its neighbour's; the rectangle's sides by the corner
    // they start at: e[0] at (min u, min v), e[1] at (max u, min v), e[2] at
    // (max u, max v), e[3] at (min u, max v).
    int IsQuadSplittingSide(unsigned long side, long e[4]) const
    {
        e[0] = e[1] = e[2] = e[3] = -1;
        const long partner = Partner(side);
        if (partner < 0)
            return 0;
        const GkVector2d &S = Point(side), &E = Point(Next(side));
        const GkVector2d &X = Point(Previous(side)), &Y = Point(Previous((unsigned long)partner));
        auto largest = [](const GkVector2d& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); };
        const double tol = 5e-11 * (largest(S) + 1.0 + largest(E));
        auto inBox = [tol](const GkVector2d& a, const GkVector2d& b, const GkVector2d& p) {
            return p.x >= std::min(a.x, b.x) - tol && p.x <= std::max(a.x, b.x) + tol &&
                   p.y >= std::min(a.y, b.y) - tol && p.y <= std::max(a.y, b.y) + tol;
        };
        if (!inBox(S, E, X) || !inBox(S, E, Y) || !inBox(X, Y, S) || !inBox(X, Y, E))
            return 0;
        const GkVector2d corner[4] = {GkVector2d(std::min(S.x, E.x), std::min(S.y, E.y)),
                                      GkVector2d(std::max(S.x, E.x), std::min(S.y, E.y)),
                                      GkVector2d(std::max(S.x, E.x), std::max(S.y, E.y)),
                                      GkVector2d(std::min(S.x, E.x), std::max(S.y, E.y))};
        const unsigned long p = (unsigned long)partner;
        for (unsigned long other : {Previous(side), Next(side), Previous(p), Next(p)}) {
            const GkVector2d& P = Point(other);
            int found = -1;
            for (int c : {0, 2, 1, 3}) {
                const double du = P.x - corner[c].x, dv = P.y - corner[c].y;
                if (du * du + dv * dv < tol * tol) {
                    found = c;
                    break;
                }
            }
            if (found < 0)
                return 0;
            e[found] = (long)other;
        }
        return e[0] >= 0 && e[1] >= 0 && e[2] >= 0 && e[3] >= 0;
    }

    // The row of rectangles through the start triangle along u (direction
    // 0) or v (1): its triangles, and its rungs as corners on the low and
    // the high side, by increasing u or v.
    void TraceQuads(int direction, unsigned long start, std::vector<unsigned long>& faces,
                    std::vector<unsigned long>& rowA, std::vector<unsigned long>& rowB) const
    {
        faces.clear();
        rowA.clear();
        rowB.clear();
        long first[4] = {-1, -1, -1, -1};
        for (int pass = 0; pass < 2; ++pass) {
            long current = (long)start;
            if (pass == 1) {
                if (faces.empty())
                    break;
                std::reverse(rowA.begin(), rowA.end());
                std::reverse(rowB.begin(), rowB.end());
                const long back = first[direction == 0 ? 3 : 0];
                current = back < 0 ? -1 : Partner((unsigned long)back);
                current = current < 0 ? -1 : current / 3;
            }
            // Every step adds a rectangle; the mesh bounds the walk.
            for (size_t guard = 0; current >= 0 && guard <= m_sent.size(); ++guard) {
                const unsigned long t = (unsigned long)current;
                if (m_sent[t])
                    break;
                long longest = -1;
                double best = -1.0;
                for (unsigned long side = 3 * t; side < 3 * t + 3; ++side) {
                    if (Partner(side) < 0)
                        continue;
                    const GkVector2d &a = Point(side), &b = Point(Next(side));
                    const double d = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
                    if (d > best) {
                        best = d;
                        longest = (long)side;
                    }
                }
                long e[4];
                if (longest < 0 || !IsQuadSplittingSide((unsigned long)longest, e))
                    break;
                if (t == start)
                    std::copy(e, e + 4, first);
                const unsigned long other = (unsigned long)Partner((unsigned long)longest) / 3;
                if (m_sent[other])
                    break;
                faces.push_back(t);
                faces.push_back(other);
                // Rungs: along u the sides at min and max u, along v those
                // at min and max v.
                const long lowA = e[0], lowB = direction == 0 ? e[3] : e[1];
                const long highA = direction == 0 ? e[1] : e[3], highB = e[2];
                if (rowA.empty()) {
                    rowA.push_back(Start((unsigned long)lowA));
                    rowB.push_back(Start((unsigned long)lowB));
                }
                long across = 0;
                if (pass == 0) {
                    rowA.push_back(Start((unsigned long)highA));
                    rowB.push_back(Start((unsigned long)highB));
                    across = direction == 0 ? e[1] : e[2];
                } else {
                    rowA.push_back(Start((unsigned long)lowA));
                    rowB.push_back(Start((unsigned long)lowB));
                    across = direction == 0 ? e[3] : e[0];
                }
                const long next = Partner((unsigned long)across);
                current = next < 0 ? -1 : next / 3;
            }
        }
        if (!rowA.empty()) {
            std::reverse(rowA.begin(), rowA.end());
            std::reverse(rowB.begin(), rowB.end());
        }
    }

private:
    const GkTessFaceMesh& m_mesh;
    const std::vector<char>& m_sent;
    std::map<std::pair<unsigned long, unsigned long>, unsigned long> m_sides;
};

// An array for a face's table of points, normals or parameter pairs, whose
// every slot the table writes before anything reads it: its buffer is taken
// uncleared. It is the buffer SetSize would take (the same growth rule, the
// same pool, the same failure), and the table's SetSize to the same size
// then leaves it as it is. Slots past the size are written by whatever
// grows the array into them, as after any shrink.
template <class T> class my_UnclearedTable : public GkTA<T> {
public:
    my_UnclearedTable() : GkTA<T>(0, nullptr, 0) {}

    void SetSizeUncleared(unsigned long n)
    {
        // A size SetSize refuses or empties, or a buffer already held, is
        // left to SetSize.
        if (n == 0 || n >= 100000000UL || this->m_pData) {
            this->SetSize(n);
            return;
        }
        unsigned long capacity = 16;
        while (capacity < n)
            capacity <<= 1;
        T* fresh = static_cast<T*>(gkos_CallocUncleared(1, capacity * sizeof(T), this->GetMemPool()));
        if (!fresh)
            return;
        this->m_bUserArray = 0;
        this->m_pData = fresh;
        this->m_lAllocSize = (uint32_t)capacity;
        this->m_lSize = (uint32_t)n;
    }
};

// The sides of a spline face's domain along which its surface collapses to
// a point (a pole), and the normal at the mesh points on them. The partials'
// cross product vanishes there, and the surface's own normal goes looking for
// a nearby point where it does not, a dozen evaluations away. The normal at
// the pole is the limit of the normal as the point leaves the side along its
// iso line: with Su vanishing along v = v0, Su(u, v0 + h) = h Suv + O(h^2),
// so the normal is along Suv x Sv (the sign of h taken: up from the low side,
// down from the high one), and along Su x Suv for Sv vanishing along u = u0.
// That is the exact normal of the surface at its pole wherever it has one
// (a smooth pole, as of a ball), read from one evaluation. Points off the
// collapsed sides, and any the limit cannot settle, keep the surface's normal.
class my_PoleSides {
public:
    explicit my_PoleSides(const GkSurface* surface)
    {
        // A plane has its own normal and no pole.
        if (!surface || !surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE) || surface->IsKindOf(GK_TYPE_PLANE))
            return;
        const GkBSplineSurface* spline = static_cast<const GkBSplineSurface*>(surface);
        if (spline->EnsureNet() != 1000)
            return;
        const qd_surface* record = static_cast<const qd_surface*>(spline->GetQdNurbPointer());
        if (!record || !record->net || !record->net->rows || record->net->last_u < 1 || record->net->last_v < 1)
            return;
        const qd_cnet& net = *record->net;
        // Row i of the net runs along v at the i-th point in u: its first and
        // last rows are the sides u = min and u = max, the first and last
        // points of every row the sides v = min and v = max. The net only
        // chooses the sides to look at; the evaluation at a point decides.
        for (int side = 0; side < 4; ++side) {
            const long count = side < 2 ? (long)net.last_v + 1 : (long)net.last_u + 1;
            auto at = [&](long k) -> const qd_cpoint& {
                switch (side) {
                case 0: return net.rows[0][k];
                case 1: return net.rows[net.last_u][k];
                case 2: return net.rows[k][0];
                default: return net.rows[k][net.last_v];
                }
            };
            // Weighted points compare as their projections, cross-multiplied
            // by the weights (a weight of zero projects nowhere).
            const qd_cpoint& c0 = at(0);
            const bool weighted = c0.w != GK_NO_WEIGHT_SENTINEL;
            const double w0 = weighted ? c0.w : 1.0;
            bool collapsed = w0 != 0.0;
            const double scale =
                collapsed ? 1e-9 * (1.0 + std::max(std::fabs(c0.x), std::max(std::fabs(c0.y), std::fabs(c0.z))) /
                                              std::fabs(w0))
                          : 0.0;
            for (long k = 1; k < count && collapsed; ++k) {
                const qd_cpoint& c = at(k);
                const double w = weighted ? c.w : 1.0;
                const double tol = scale * std::fabs(w * w0);
                collapsed = w != 0.0 && std::fabs(c.x * w0 - c0.x * w) <= tol && std::fabs(c.y * w0 - c0.y * w) <= tol &&
                            std::fabs(c.z * w0 - c0.z * w) <= tol;
            }
            m_collapsed[side] = collapsed;
            m_any = m_any || collapsed;
        }
        if (m_any) {
            m_surface = surface;
            m_domain = surface->GetNaturalUVDomain();
        }
    }

    // Whether any side is collapsed: Normal answers 0 everywhere otherwise.
    bool Any() const { return m_any; }

    // 1 with the unit normal at uv when uv lies on a collapsed side and the
    // limit settles it; 0 leaves the point to the surface's own normal.
    int Normal(const GkVector2d& uv, GkVector3d& normal) const
    {
        if (!m_any)
            return 0;
        const int side[4] = {m_collapsed[0] && uv.x == m_domain.GetMin().x, m_collapsed[1] && uv.x == m_domain.GetMax().x,
                             m_collapsed[2] && uv.y == m_domain.GetMin().y, m_collapsed[3] && uv.y == m_domain.GetMax().y};
        const int onU = side[0] || side[1], onV = side[2] || side[3];
        // A corner of two collapsed sides has no one iso line to leave along.
        if (onU == onV)
            return 0;
        GkVector3d d[4];
        d[3].Set(0.0, 0.0, 0.0);
        if (m_surface->EvaluateSimple(uv, 1, 1, 1, 1, 0, d) != 1000)
            return 0;
        // The surface's own test: a cross product above it is a normal.
        const double tol = 1e-12 * (1.0 + d[0].GetMaxDimension());
        const double tolSq = tol * tol;
        const GkVector3d& sv = d[1];
        const GkVector3d& su = d[2];
        const GkVector3d& suv = d[3];
        if ((su * sv).LengthSquared() > tolSq)
            return 0;
        GkVector3d limit;
        if (onV) {
            if (!(su.LengthSquared() <= tolSq))
                return 0;
            limit = suv * sv;
            if (side[3])
                limit = -1.0 * limit;
        } else {
            if (!(sv.LengthSquared() <= tolSq))
                return 0;
            limit = su * suv;
            if (side[1])
                limit = -1.0 * limit;
        }
        if (!(limit.LengthSquared() > tolSq) || limit.Unitize() != 1000)
            return 0;
        normal = limit;
        return 1;
    }

private:
    const GkSurface* m_surface = nullptr;
    GkExtent2d m_domain;
    bool m_collapsed[4] = {false, false, false, false};
    bool m_any = false;
};

} // namespace

long GkTess::MakeFacePointTable(GkFace* face, const GkTessFaceMesh& mesh, int wantNormals, GkTA<GkVector3d>& points,
                                GkTA<GkVector3d>& normals, GkTA<GkVector2d>& uvs)
{
    const int reversed = IsReversedFace(face);
    GkSurface* surface = face->GetSurface();
    const unsigned long nc = (unsigned long)mesh.m_uv.size();
    points.SetSize(nc);
    normals.SetSize(nc);
    uvs.SetSize(nc);
    const my_PoleSides poles(wantNormals && m_lAlgorithm != 2 ? surface : nullptr);
    GkSurfaceNormals surfaceNormals(surface);
    // A corner whose first partials the mesh's making kept, at the same
    // place, takes its normal from them. The corners are asked for in the
    // order of their indices, which the kept ones follow.
    const GkTessKnownPartials* known = GkTessPartialsScope::Current();
    if (known && (known->mesh != &mesh || known->surface != surface || known->corners.empty() || m_lAlgorithm == 2))
        known = nullptr;
    const GkTessKnownPartials::Corner* next = known ? known->corners.data() : nullptr;
    const GkTessKnownPartials::Corner* const last = known ? next + known->corners.size() : nullptr;
    auto surfaceNormal = [&](unsigned long i, const GkVector2d& uv, GkVector3d& normal) -> long {
        if (next != last) {
            while (next != last && next->index < i)
                ++next;
            if (next != last && next->index == i && std::memcmp(&next->uv, &uv, sizeof uv) == 0)
                return surfaceNormals.Normal(uv, normal, known->net, next->status, next->d);
        }
        return surfaceNormals.Normal(uv, normal);
    };
    auto normalAt = [&](unsigned long i, const GkVector2d& uv, GkVector3d& normal) -> long {
        normal.Set(0, 0, 0);
        if (!wantNormals)
            return 1000;
        long status = 1000;
        if (m_lAlgorithm == 2) {
            GkVector3d scratch;
            status = surface->EvaluateNormalApprox(uv, 1, 1, scratch, normal);
        } else if (!poles.Normal(uv, normal)) {
            status = surfaceNormal(i, uv, normal);
        }
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (reversed)
            normal = -1.0 * normal;
        return 1000;
    };
    // Tables that took the mesh's size are written in their slots straight.
    if (points.GetSize() == nc && normals.GetSize() == nc && uvs.GetSize() == nc) {
        GkVector3d* const pointSlots = points.GetDataArray();
        GkVector3d* const normalSlots = normals.GetDataArray();
        GkVector2d* const uvSlots = uvs.GetDataArray();
        // A surface without a collapsed side takes every normal of its own,
        // as normalAt would, without asking again at every point which way.
        if (wantNormals && m_lAlgorithm != 2 && !poles.Any()) {
            for (unsigned long i = 0; i < nc; ++i) {
                pointSlots[i] = mesh.m_points[i];
                uvSlots[i] = mesh.m_uv[i];
                GkVector3d normal;
                normal.Set(0, 0, 0);
                const long status = surfaceNormal(i, uvSlots[i], normal);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                normalSlots[i] = reversed ? -1.0 * normal : normal;
            }
            return 1000;
        }
        for (unsigned long i = 0; i < nc; ++i) {
            pointSlots[i] = mesh.m_points[i];
            uvSlots[i] = mesh.m_uv[i];
            GkVector3d normal;
            const long status = normalAt(i, uvSlots[i], normal);
            if (status != 1000)
                return status;
            normalSlots[i] = normal;
        }
        return 1000;
    }
    for (unsigned long i = 0; i < nc; ++i) {
        points[i] = mesh.m_points[i];
        uvs[i] = mesh.m_uv[i];
        GkVector3d normal;
        const long status = normalAt(i, uvs[i], normal);
        if (status != 1000)
            return status;
        normals[i] = normal;
    }
    return 1000;
}

long GkTess::OutputFacePolygons(GkFace* face, GkPolygonOutputCallback& callback)
{
    const long type = (long)callback.GetOutputType();
    if (type >= GK_POLYOUT_WIREFRAME && type <= GK_POLYOUT_WIREFRAME_10)
        return OutputFaceWireframe(face, callback);
    const int reversed = IsReversedFace(face);
    GkSurface* surface = face->GetSurface();
    GkTessSrfCache* cache = GetFaceCache(face);
    if (!cache)
        return 1000;
    GkTessFaceMesh* mesh = cache->m_pMesh;
    if (!mesh) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const unsigned long nc = (unsigned long)mesh->m_uv.size();
    // The table fills every slot up to its size (or fails, and the arrays
    // go unread): their buffers are not cleared first. Taken in the order
    // the table sizes them.
    my_UnclearedTable<GkVector3d> points;
    my_UnclearedTable<GkVector3d> normals;
    my_UnclearedTable<GkVector2d> uvs;
    points.SetSizeUncleared(nc);
    normals.SetSizeUncleared(nc);
    uvs.SetSizeUncleared(nc);
    long tableStatus = MakeFacePointTable(face, *mesh, callback.GetGenerateNormals(), points, normals, uvs);
    if (tableStatus != 1000)
        return tableStatus;
    const std::vector<unsigned long>& tri = mesh->m_triangles;
    const unsigned long nt = (unsigned long)tri.size() / 3;
    if (type == GK_POLYOUT_POLYBREP) {
        if (nc == 0)
            return 1000;
        GkTA<GkVertex*> vertices(0, nullptr, 0);
        for (unsigned long i = 0; i < nc; ++i)
            vertices.Add(mesh->m_vertices[i]);
        long status = OutputToPolyBrep(face, callback, points, uvs, normals, vertices);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        return 1000;
    }
    if (type == GK_POLYOUT_TRIANGLE_MESH) {
        // A corner's flag tells whether the edge leaving it lies on the face's
        // boundary, that is, whether no other triangle of the face has it.
        std::set<std::pair<unsigned long, unsigned long>> directed;
        for (unsigned long t = 0; t < nt; ++t)
            for (int k = 0; k < 3; ++k)
                directed.insert({tri[3 * t + k], tri[3 * t + (k + 1) % 3]});
        GkTA<unsigned long> counts(0, nullptr, 0);
        GkTA<unsigned long> indices(0, nullptr, 0);
        GkTA<int> flags(0, nullptr, 0);
        for (unsigned long t = 0; t < nt; ++t) {
            unsigned long c[3] = {tri[3 * t], tri[3 * t + 1], tri[3 * t + 2]};
            int f[3];
            for (int k = 0; k < 3; ++k)
                f[k] = directed.count({c[(k + 1) % 3], c[k]}) ? 0 : 1;
            counts.Add(3);
            if (reversed) {
                indices.Add(c[2]);
                indices.Add(c[1]);
                indices.Add(c[0]);
                flags.Add(f[1]);
                flags.Add(f[0]);
                flags.Add(f[2]);
            } else {
                for (int k = 0; k < 3; ++k) {
                    indices.Add(c[k]);
                    flags.Add(f[k]);
                }
            }
        }
        callback.StartFace(face);
        long status = callback.OutputMesh(counts, indices, points, normals, uvs, surface, flags);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        callback.EndFace();
        return 1000;
    }
    // The triangle across each side: side k of triangle t runs from its
    // corner k to corner k + 1.
    // Plain polygons need no neighbours.
    std::map<std::pair<unsigned long, unsigned long>, unsigned long> sideOf;
    if (type != GK_POLYOUT_POLYGONS)
        for (unsigned long t = 0; t < nt; ++t)
            for (int k = 0; k < 3; ++k)
                sideOf[{tri[3 * t + k], tri[3 * t + (k + 1) % 3]}] = t;
    auto across = [&](unsigned long t, int k) -> long {
        auto it = sideOf.find({tri[3 * t + (k + 1) % 3], tri[3 * t + k]});
        return it == sideOf.end() ? -1 : (long)it->second;
    };
    auto corner = [&](unsigned long t, unsigned long c) -> int {
        for (int k = 0; k < 3; ++k)
            if (tri[3 * t + k] == c)
                return k;
        return -1;
    };
    std::vector<char> sent(nt, 0);
    // A coplanar neighbour across the longest side of a triangle, by the
    // rule of the index mesh of triangles and quadrilaterals: corners B, C,
    // A of the triangle (L runs from A to B) and D, the neighbour's corner
    // opposite L; -1 when there is none.
    auto coplanarPartner = [&](unsigned long t, unsigned long c[4]) -> long {
        int L = 0;
        double longest = -1.0, shortest = 1e20;
        for (int k = 0; k < 3; ++k) {
            const double d = (points[tri[3 * t + (k + 1) % 3]] - points[tri[3 * t + k]]).LengthSquared();
            if (d > longest) {
                longest = d;
                L = k;
            }
            shortest = d < shortest ? d : shortest;
        }
        c[0] = tri[3 * t + (L + 1) % 3];
        c[1] = tri[3 * t + (L + 2) % 3];
        c[2] = tri[3 * t + L];
        if (shortest < 1e-24)
            return -2;
        long u = across(t, L);
        if (u < 0 || sent[(size_t)u])
            return -1;
        int j = corner((unsigned long)u, c[2]);
        c[3] = tri[3 * (size_t)u + (j + 1) % 3];
        GkVector3d P = points[c[1]] - points[c[0]], Q = points[c[2]] - points[c[0]];
        if (P.LengthSquared() < 1e-24 || Q.LengthSquared() < 1e-24 || P.Unitize() != 1000 || Q.Unitize() != 1000)
            return -1;
        GkVector3d normal = P * Q;
        if (normal.LengthSquared() < 1e-12)
            return -1;
        const GkVector3d D = points[c[3]];
        const GkVector3d onPlane = D - ((D - points[c[0]]).Dot(normal) / normal.Dot(normal)) * normal;
        const double tol = 1e-12 * (std::max(std::fabs(D.x), std::max(std::fabs(D.y), std::fabs(D.z))) + 1.0);
        if ((D - onPlane).LengthSquared() > tol * tol || (D - points[c[0]]).LengthSquared() < tol * tol ||
            (D - points[c[2]]).LengthSquared() < tol * tol)
            return -1;
        return u;
    };
    if (type == GK_POLYOUT_MIXED_MESH) {
        GkTA<unsigned long> counts(0, nullptr, 0);
        GkTA<unsigned long> indices(0, nullptr, 0);
        GkTA<int> flags(0, nullptr, 0);
        for (unsigned long t = 0; t < nt; ++t) {
            if (sent[t])
                continue;
            sent[t] = 1;
            unsigned long c[4];
            long u = coplanarPartner(t, c);
            if (u == -2)
                continue;
            // Flags of this mesh: 1 where the side leaving the corner is shared.
            auto manifold = [&](unsigned long a, unsigned long b) { return sideOf.count({b, a}) ? 1 : 0; };
            unsigned long count = u >= 0 ? 4 : 3;
            if (u >= 0)
                sent[(size_t)u] = 1;
            unsigned long order[4] = {c[0], c[1], c[2], c[3]};
            int f[4];
            for (unsigned long k = 0; k < count; ++k)
                f[k] = u >= 0 && k == 2 ? 1 : manifold(order[k], order[(k + 1) % count]);
            if (u >= 0) {
                // The quadrilateral B, C, A, D: the side from A runs to D.
                f[2] = manifold(c[2], c[3]);
                f[3] = manifold(c[3], c[0]);
            }
            counts.Add(count);
            for (unsigned long k = 0; k < count; ++k) {
                const unsigned long m = reversed ? count - 1 - k : k;
                indices.Add(order[m]);
                flags.Add(f[m]);
            }
        }
        callback.StartFace(face);
        long status = callback.OutputMesh(counts, indices, points, normals, uvs, surface, flags);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        callback.EndFace();
        return 1000;
    }
    callback.StartFace(face);
    // Room for a strip or fan of a fine face, so that the first triangles
    // do not grow the lists corner by corner.
    std::vector<GkVector3d> p, n;
    std::vector<GkVector2d> q;
    p.resize(64);
    n.resize(64);
    q.resize(64);
    // A polygon's corners are written in place, over lists at least as long:
    // the callback is told how many it has, never the lists' length.
    // Every corner a polygon names is a slot of all three tables when they
    // hold the mesh's points and the triangles index only those: the slots
    // are then read straight, not each behind its own test of the table.
    // The corners are all read, without a stop at the first outside, as
    // nearly always none is.
    unsigned long outside = 0;
    for (unsigned long j = 0; j < 3 * nt; ++j)
        outside |= tri[j] >= nc ? 1UL : 0UL;
    const bool inTables = points.GetSize() == nc && normals.GetSize() == nc && uvs.GetSize() == nc && !outside;
    const GkVector3d* const pointSlots = points.GetDataArray();
    const GkVector3d* const normalSlots = normals.GetDataArray();
    const GkVector2d* const uvSlots = uvs.GetDataArray();
    auto send = [&](unsigned long kind, const unsigned long* c, size_t m, int keepFirst) -> long {
        if (p.size() < m) {
            p.resize(m);
            n.resize(m);
            q.resize(m);
        }
        GkVector3d* const P = p.data();
        GkVector3d* const N = n.data();
        GkVector2d* const Q = q.data();
        for (size_t k = 0; k < m; ++k) {
            // A reversed face turns its polygons; a fan keeps its hub first.
            size_t at = k;
            if (reversed)
                at = keepFirst ? (k == 0 ? 0 : m - k) : m - 1 - k;
            const unsigned long i = c[at];
            if (inTables) {
                P[k] = pointSlots[i];
                N[k] = normalSlots[i];
                Q[k] = uvSlots[i];
            } else {
                P[k] = points[i];
                N[k] = normals[i];
                Q[k] = uvs[i];
            }
        }
        long status = callback.OutputPolygon(kind, (unsigned long)m, P, N, Q, surface);
        if (status != 1000)
            GK_TESS_REPORT(status);
        return status;
    };
    if (type == GK_POLYOUT_STRIPS || type == GK_POLYOUT_STRIPS_FANS) {
        my_StripFinder strips(*mesh, sent);
        std::vector<unsigned long> fu, au, bu, fv, av, bv;
        for (int pass = 0; pass < 2; ++pass)
            for (unsigned long t = 0; t < nt; ++t) {
                if (sent[t])
                    continue;
                // Strips start on the face's boundary first.
                if (pass == 0 && strips.Partner(3 * t) >= 0 && strips.Partner(3 * t + 1) >= 0 &&
                    strips.Partner(3 * t + 2) >= 0)
                    continue;
                strips.TraceQuads(0, t, fu, au, bu);
                strips.TraceQuads(1, t, fv, av, bv);
                if (au.size() <= 2 && av.size() <= 2)
                    continue;
                const int alongU = fu.size() > fv.size();
                const std::vector<unsigned long>& f = alongU ? fu : fv;
                const std::vector<unsigned long>& A = alongU ? au : av;
                const std::vector<unsigned long>& B = alongU ? bu : bv;
                for (unsigned long m : f)
                    sent[m] = 1;
                // Read as a triangle strip, the rungs make counterclockwise
                // triangles in the parameter plane.
                std::vector<unsigned long> rungs;
                for (size_t i = 0; i < A.size(); ++i) {
                    unsigned long first = alongU ? B[i] : A[i], second = alongU ? A[i] : B[i];
                    if (reversed)
                        std::swap(first, second);
                    rungs.push_back(first);
                    rungs.push_back(second);
                }
                p.clear();
                n.clear();
                q.clear();
                for (unsigned long c : rungs) {
                    p.push_back(points[c]);
                    n.push_back(normals[c]);
                    q.push_back(uvs[c]);
                }
                long status = callback.OutputPolygon(4, (unsigned long)rungs.size(), p.data(), n.data(), q.data(),
                                                     surface);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
            }
    }
    if (type == GK_POLYOUT_FANS || type == GK_POLYOUT_STRIPS_FANS) {
        const unsigned long least = (unsigned long)callback.GetMinFanTriangles();
        // The fan around a corner: back as far as unsent triangles go, then
        // forward; hub first, then the rim.
        auto gather = [&](unsigned long t, unsigned long hub, std::vector<unsigned long>& fan,
                          std::vector<unsigned long>& members) {
            fan.clear();
            members.clear();
            unsigned long s = t;
            for (size_t guard = 0; guard < nt; ++guard) {
                int k = corner(s, hub);
                long back = across(s, k);
                if (back < 0 || sent[(size_t)back] || (unsigned long)back == t)
                    break;
                s = (unsigned long)back;
            }
            int k = corner(s, hub);
            fan.push_back(hub);
            fan.push_back(tri[3 * s + (k + 1) % 3]);
            for (size_t guard = 0; guard < nt; ++guard) {
                k = corner(s, hub);
                fan.push_back(tri[3 * s + (k + 2) % 3]);
                members.push_back(s);
                // The triangle after s about the hub runs from the hub to
                // this triangle's last rim corner.
                long forward = -1;
                auto it = sideOf.find({hub, tri[3 * s + (k + 2) % 3]});
                if (it != sideOf.end())
                    forward = (long)it->second;
                if (forward < 0 || sent[(size_t)forward] || (unsigned long)forward == members.front())
                    break;
                s = (unsigned long)forward;
            }
        };
        std::vector<unsigned long> fan, members, best, bestMembers;
        for (unsigned long t = 0; t < nt; ++t) {
            if (sent[t])
                continue;
            best.clear();
            for (int k = 0; k < 3; ++k) {
                gather(t, tri[3 * t + k], fan, members);
                if (fan.size() > best.size()) {
                    best = fan;
                    bestMembers = members;
                }
            }
            if (best.size() <= least + 1)
                continue;
            for (unsigned long m : bestMembers)
                sent[m] = 1;
            long status = send(3, best.data(), best.size(), 1);
            if (status != 1000)
                return status;
        }
    }
    if (type == GK_POLYOUT_QUADS) {
        for (unsigned long t = 0; t < nt; ++t) {
            if (sent[t])
                continue;
            unsigned long c[4];
            long u = coplanarPartner(t, c);
            if (u < 0)
                continue;
            sent[t] = 1;
            sent[(size_t)u] = 1;
            long status = send(1, c, 4, 0);
            if (status != 1000)
                return status;
        }
    }
    // The triangles left are written corner by corner straight from the
    // slots, in the order send gives them (a reversed face's turned).
    GkVector3d* const P = p.data();
    GkVector3d* const N = n.data();
    GkVector2d* const Q = q.data();
    for (unsigned long t = 0; t < nt; ++t) {
        if (sent[t])
            continue;
        sent[t] = 1;
        long status = 1000;
        if (inTables) {
            const unsigned long* const c = &tri[3 * t];
            const unsigned long i0 = reversed ? c[2] : c[0];
            const unsigned long i1 = c[1];
            const unsigned long i2 = reversed ? c[0] : c[2];
            P[0] = pointSlots[i0];
            N[0] = normalSlots[i0];
            Q[0] = uvSlots[i0];
            P[1] = pointSlots[i1];
            N[1] = normalSlots[i1];
            Q[1] = uvSlots[i1];
            P[2] = pointSlots[i2];
            N[2] = normalSlots[i2];
            Q[2] = uvSlots[i2];
            status = callback.OutputPolygon(0, 3, P, N, Q, surface);
            if (status != 1000)
                GK_TESS_REPORT(status);
        } else {
            status = send(0, &tri[3 * t], 3, 0);
        }
        if (status != 1000)
            return status;
    }
    callback.EndFace();
    return 1000;
}

namespace {

// The smallest positive width and height (+inf where none) of the leaves
// the cache's FindLeaves lists for the box from lo to hi: the same nodes, met
// by the same test with its slack, in another order, which a least value
// does not see.
void my_smallest_leaf_sides(GkTessSrfCache* cache, const GkVector2d& lo, const GkVector2d& hi, double& width,
                            double& height)
{
    width = height = HUGE_VAL;
    GkTree* tree = cache->GetTree();
    GkTreeNode* top = tree ? tree->GetTopNode() : nullptr;
    const double loX = lo.x - 1e-12, loY = lo.y - 1e-12;
    const double hiX = hi.x + 1e-12, hiY = hi.y + 1e-12;
    const bool byNewSides = gksurf_HalvesByNewSides(top);
    auto meets = [&](const GkTreeNode* node) { return gksurf_MeetsUV(node, loX, loY, hiX, hiY); };
    GkTreeNode* stackBuffer[64];
    std::vector<GkTreeNode*> spilled;
    GkTreeNode** stack = stackBuffer;
    size_t depth = 0, room = 64;
    auto push = [&](GkTreeNode* node) {
        if (depth == room) {
            if (spilled.empty())
                spilled.assign(stack, stack + depth);
            spilled.resize(2 * room);
            stack = spilled.data();
            room *= 2;
        }
        stack[depth++] = node;
    };
    auto pop = [&]() -> GkTreeNode* { return depth > 0 ? stack[--depth] : nullptr; };
    auto visit = [&](const GkTreeNode* node) {
        if (node->m_pChild1)
            return;
        const GkExtent2d& cell = static_cast<const GkPatchNodeData*>(node->m_pObject)->m_sUVBox;
        const double cw = cell.GetMax().x - cell.GetMin().x, ch = cell.GetMax().y - cell.GetMin().y;
        if (cw > 0.0 && cw < width)
            width = cw;
        if (ch > 0.0 && ch < height)
            height = ch;
    };
    // The halves of patches are tested by their new sides where they can be,
    // the choice made once for the walk.
    if (byNewSides)
        gktree_WalkMet(top, meets, push, pop, visit,
                       [&](const GkTreeNode* node, const GkTreeNode* first, const GkTreeNode* second,
                           bool& meetsFirst, bool& meetsSecond) {
                           return gksurf_MeetingHalves(node, first, second, loX, loY, hiX, hiY, meetsFirst,
                                                       meetsSecond);
                       });
    else
        gktree_WalkMet(top, meets, push, pop, visit);
}

// std::fmin and std::fmax as the C library gives them for operands that
// are not signalling: the lesser (greater) of an ordered pair, the second of
// an equal one, the number beside one that is not, the sum of two that are
// not; without the call, which a segment's box made four of.
inline double my_fmin(double x, double y)
{
    if (x == x && y == y)
        return x < y ? x : y;
    if (y != y)
        return x != x ? x + y : x;
    return y;
}

inline double my_fmax(double x, double y)
{
    if (x == x && y == y)
        return x > y ? x : y;
    if (y != y)
        return x != x ? x + y : x;
    return y;
}

} // namespace

namespace {

// The pieces the segment from S along D asks of the cache's leaves, from
// where CheckAgainstSurfaceCache finds the segment not surely within the
// smallest of them on, apart from it: most segments are, and leave there
// without this part's frame.
__attribute__((noinline)) long my_count_pieces(GkTessSrfCache* cache, const GkVector3d& S, const GkVector3d& D,
                                               double k, int no3DTest, const GkBrep* brep, unsigned long& count)
{
    const GkVector3d Q0 = S + 0.01 * D, Q1 = S + 0.99 * D;
    // The segment's box: its lower corner is never past its upper one.
    const GkVector2d lo(my_fmin(Q0.x, Q1.x), my_fmin(Q0.y, Q1.y));
    const GkVector2d hi(my_fmax(Q0.x, Q1.x), my_fmax(Q0.y, Q1.y));
    const double w = hi.x - lo.x, h = hi.y - lo.y;
    auto pieces = [](double a, double b) -> unsigned long {
        double q = a / b;
        return q >= 4294967295.0 ? 4294967295UL : (unsigned long)q;
    };
    long status = 1000;
    if (k > 0.0) {
        // The count is the most pieces any leaf the segment's box meets asks
        // for. With k positive, k * c and a quotient by it are monotone in
        // the leaf's side c (each rounding is), as is the test w > k * c:
        // the narrowest leaf asks for the most, and only it is looked for,
        // by a walk that lists no leaf. The segments of every ear cut are
        // measured here.
        double cw = HUGE_VAL, ch = HUGE_VAL;
        my_smallest_leaf_sides(cache, lo, hi, cw, ch);
        if (cw < HUGE_VAL && w > k * cw)
            count = pieces(w, k * cw);
        if (ch < HUGE_VAL && h > k * ch) {
            unsigned long c = pieces(h, k * ch);
            if (c > count)
                count = c;
        }
    } else {
        GkTreeNode* buffer[64];
        GkTA<GkTreeNode*> leaves(64, buffer, 0);
        status = cache->FindLeaves(GkExtent2d(lo, hi), leaves);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < leaves.GetSize(); ++i) {
            const GkExtent2d& cell = static_cast<GkPatchNodeData*>(leaves[i]->m_pObject)->m_sUVBox;
            const double cw = cell.GetMax().x - cell.GetMin().x, ch = cell.GetMax().y - cell.GetMin().y;
            if (cw > 0.0 && w > k * cw) {
                unsigned long c = pieces(w, k * cw);
                if (c > count)
                    count = c;
            }
            if (ch > 0.0 && h > k * ch) {
                unsigned long c = pieces(h, k * ch);
                if (c > count)
                    count = c;
            }
        }
    }
    if (count && !no3DTest && brep) {
        const double tol = brep->GetTolerance();
        const GkSurface* surface = cache->GetSurface();
        GkVector3d p0, p1, pm;
        status = surface->EvaluatePoint(GkVector2d(Q0.x, Q0.y), p0);
        if (status == 1000)
            status = surface->EvaluatePoint(GkVector2d(Q1.x, Q1.y), p1);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        if (p0.DistanceBetween(p1) < 20.0 * tol) {
            const GkVector3d mid = 0.5 * (Q0 + Q1);
            status = surface->EvaluatePoint(GkVector2d(mid.x, mid.y), pm);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            const double L = p0.DistanceBetween(pm) + pm.DistanceBetween(p1);
            if (L > tol / 10.0 && L < 20.0 * tol)
                count = 0;
        }
    }
    if (count > 200)
        count = 200;
    return 1000;
}

} // namespace

long GkTess::CheckAgainstSurfaceCache(GkTessSrfCache* cache, const GkVector3d& S, const GkVector3d& E, double k,
                                      int no3DTest, unsigned long& count)
{
    count = 0;
    if (!cache) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkVector2d minSize = cache->GetMinDomainSize();
    const GkVector3d D = E - S;
    if (minSize.x * k > 0.99 * std::fabs(D.x) && minSize.y * k > 0.99 * std::fabs(D.y))
        return 1000;
    return my_count_pieces(cache, S, D, k, no3DTest, m_pBrep, count);
}

// ---- output into the 3D polygon B-rep -----------------------------------------------

void GkTess::ResetAuxData()
{
    if (!m_p3DPolyBrep)
        return;
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    m_p3DPolyBrep->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        edges[i]->ResetAuxData();
}

long GkTess::OutputToPolyBrep(GkFace* face, GkPolygonOutputCallback&, const GkTA<GkVector3d>& points,
                              const GkTA<GkVector2d>& parameterPoints, const GkTA<GkVector3d>& normals,
                              const GkTA<GkVertex*>& brepVertices)
{
    std::vector<const void*> keys(brepVertices.GetDataArray(), brepVertices.GetDataArray() + brepVertices.GetSize());
    return OutputToPolyBrepWith(face, points, parameterPoints, normals, keys);
}

long GkTess::OutputToPolyBrepWith(GkFace* face, const GkTA<GkVector3d>& points,
                                  const GkTA<GkVector2d>& parameterPoints, const GkTA<GkVector3d>& normals,
                                  const std::vector<const void*>& keys)
{
    // The map outlives the call: a point that several faces take from one
    // model vertex (or covering vertex) is one output vertex for all of
    // them, and the faces are joined along their common edges as they come
    // (see the end), where the caller's sewing afterwards found every such
    // pair again in a model of loose triangles. It holds vertices of the
    // current 3D polygon B-rep only (emptied with a new one).
    if (!m_pVertexMap)
        m_pVertexMap = new (*m_pContext) GkMapPtrToPtr(1000, m_pContext);
    GkBrep* brep = face->GetBrep();
    const double tol = brep ? brep->GetTolerance() : (m_pBrep ? m_pBrep->GetTolerance() : 0.0);
    if (!m_p3DPolyBrep) {
        m_p3DPolyBrep = new (*m_pContext) GkPolyBrep(tol, 50, 50, 30, 30, 30, 30, 30);
        m_pVertexMap->RemoveAll();
        m_bOwn3DPolyBrep = m_p3DPolyBrep ? 1 : 0;
        m_ulOwnOpenSides = 0;
        m_ulOwnShortSides = 0;
    }
    GkPolyBrep* out = m_p3DPolyBrep;
    const int reversed = IsReversedFace(face);
    GkTessSrfCache* cache = GetFaceCache(face);
    if (!cache)
        return 1000;
    GkTessFaceMesh* mesh = cache->m_pMesh;
    if (!mesh) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const unsigned long n = (unsigned long)keys.size();
    // A way out before the sides are counted leaves the counts unknown.
    const int own = m_bOwn3DPolyBrep;
    m_bOwn3DPolyBrep = 0;
    // The mesh's last vertex before this face's: the face's own follow it.
    GkOwningTopology* const vertexList = out->GetVertexList();
    GkTopology* const lastBefore =
        vertexList && vertexList->GetList() ? vertexList->GetList()->GetLast() : nullptr;
    std::vector<GkPolyVertex*> byIndex(n, nullptr);
    std::vector<char> made_here(n, 0);
    std::vector<GkPolyEdge*> made;
    // No corner records: the records of the surface values at the corners
    // would go with the call, and no edge may keep a reference to one, so
    // the polygon B-rep handed on carries none either way; making,
    // attaching and dropping one for every corner of every face was work
    // that nothing read.
    (void)normals;
    (void)parameterPoints;
    for (unsigned long i = 0; i < n && i < points.GetSize(); ++i) {
        void* mv = const_cast<void*>(keys[i]);
        GkPolyVertex* v = mv ? static_cast<GkPolyVertex*>(m_pVertexMap->GetValueAt(mv)) : nullptr;
        if (!v) {
            v = new (out) GkPolyVertex(points[i], out->GetTolerance());
            if (!v) {
                GK_TESS_REPORT(1006);
                return 1006;
            }
            out->AddVertex(v);
            made_here[i] = 1;
            if (mv)
                m_pVertexMap->SetAt(mv, v);
        }
        byIndex[i] = v;
    }
    std::vector<GkPolyFace*> degenerate;
    // Deferred deletions keep dropped polygons in their shells: those take
    // their own shells as made.
    my_ShellPlan plan(out);
    const int planned = out->GetDeletedFaces() == nullptr;
    const std::vector<unsigned long>& tri = mesh->m_triangles;
    if (planned)
        plan.Reserve(tri.size() / 3);
    made.reserve(tri.size());
    // The sides shorter than the output's tolerance, counted as they are
    // made from the distance between their ends measured for each anyway
    // (an edge's length is that distance to the bit).
    const double outTolerance = out->GetTolerance();
    unsigned long shortSides = 0;
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        unsigned long c[3] = {tri[t], tri[t + 1], tri[t + 2]};
        if (reversed)
            std::swap(c[1], c[2]);
        if (c[0] >= n || c[1] >= n || c[2] >= n)
            continue;
        GkPolyShell* hold = planned ? plan.Hold() : nullptr;
        if (planned && !hold) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        GkPolyFace* polygon = gkpoly_NewFace(out, tol, out, nullptr, hold);
        if (!polygon) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        if (planned)
            plan.Added(polygon);
        polygon->SetOriginalFace(face);
        // The polygon's loop, as StartEdgeLoop makes it: the polygon lies in
        // the output, which need not be looked up again for each.
        GkPolyLoop* loop = new (out) GkPolyLoop(polygon);
        if (!loop) {
            GK_TESS_REPORT(1006);
            return 1006;
        }
        long status = 1000;
        loop->SetOrientation(1);
        GkVector3d pendingEnd(0, 0, 0);
        GkPolyVertex* pendingVertex = nullptr;
        int edges = 0;
        unsigned long shortHere = 0;
        GkPolyVertex* const corner[3] = {byIndex[c[0]], byIndex[c[1]], byIndex[c[2]]};
        for (int k = 0; k < 3; ++k) {
            GkPolyVertex* A = corner[k];
            GkPolyVertex* B = corner[k == 2 ? 0 : k + 1];
            if (A == B)
                continue;
            const double length = A->GetPoint().DistanceBetween(B->GetPoint());
            if (length < tol / 100.0)
                continue;
            if (length < outTolerance)
                ++shortHere;
            GkPolyEdge* edge = nullptr;
            status = my_add_side(loop, tol, A, B, out, edge, pendingEnd, pendingVertex);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            made.push_back(edge);
            ++edges;
        }
        if (edges > 2) {
            // A loop whose last side ends on its first side's start closes
            // without a gap to measure.
            GkPolyEdge* const first = loop->GetFirstPolyEdge();
            if (first && first->GetStartVertex() == pendingVertex)
                loop->SetClosed(1);
            else
                loop->FinishEdgeLoop(out, pendingEnd);
            shortSides += shortHere;
        } else {
            // A polygon to be dropped takes its sides out of the new sides
            // at once: they are the last ones listed. Searching for each
            // once the face was done moved the rest of a large face's sides
            // once per side dropped.
            made.resize(made.size() - (size_t)edges);
            degenerate.push_back(polygon);
            if (planned)
                plan.DropLast();
        }
    }
    for (GkPolyFace* polygon : degenerate) {
        long status = out->DeletePolyFace(polygon);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    // Only this face's vertices can be left without an edge (the others
    // keep the edges of their own faces), and they are the last of the
    // mesh's vertices: walking all of the mesh's vertices for every face
    // made the output quadratic in the faces. Deleted polygons may have
    // taken some of them with them, so after those the list is read from the
    // last vertex before this face's (no polygon of this face made it). A
    // vertex that goes leaves the map with its key.
    std::vector<char> gone(n, 0);
    if (degenerate.empty()) {
        for (unsigned long i = 0; i < n; ++i) {
            if (!made_here[i] || byIndex[i]->GetFirstPolyEdge())
                continue;
            long status = out->DeleteStandalonePolyVertex(byIndex[i]);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            gone[i] = 1;
        }
    } else {
        std::vector<GkPolyVertex*> vertices;
        GkTopology* const head = vertexList ? vertexList->GetList() : nullptr;
        GkTopology* at = lastBefore ? lastBefore->GetNext() : head;
        if (at && !(lastBefore && at == head)) {
            do {
                vertices.push_back(static_cast<GkPolyVertex*>(at));
                at = at->GetNext();
            } while (at && at != head);
        }
        // Sorted once, looked up by halving: a tree of single nodes cost an
        // allocation a vertex.
        std::vector<GkPolyVertex*> kept;
        kept.reserve(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            if (vertices[i]->GetFirstPolyEdge()) {
                kept.push_back(vertices[i]);
                continue;
            }
            long status = out->DeleteStandalonePolyVertex(vertices[i]);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
        }
        std::sort(kept.begin(), kept.end());
        for (unsigned long i = 0; i < n; ++i)
            if (made_here[i] && !std::binary_search(kept.begin(), kept.end(), byIndex[i]))
                gone[i] = 1;
    }
    for (unsigned long i = 0; i < n; ++i)
        if (gone[i] && keys[i])
            m_pVertexMap->RemoveKey(keys[i]);
    // Each new side meets the sides that run back between its two
    // vertices, of this face or of one before, as the caller's sewing would
    // glue them.
    GkTA<GkPolyEdge*> scratch(0, nullptr, 0);
    scratch.SetContext(out->GetContext());
    unsigned long glued = 0;
    // The sides are counted as the caller's test for sewing would find
    // them (see GetOutputOpenings): every new side is open until glued, and
    // a glue closes the side glued to and, the first time, the new side.
    m_ulOwnShortSides += shortSides;
    m_ulOwnOpenSides += (unsigned long)made.size();
    for (GkPolyEdge* edge : made) {
        // A side glued already, as its partner was met, is glued no more:
        // half of them, and the call would only find so.
        const int open = edge->IsLamina();
        if (!open)
            continue;
        const unsigned long before = glued;
        long status = planned ? gkpoly_GlueRunningBack(out, edge, outTolerance, scratch, glued, &my_ShellPlan::Join,
                                                       &plan)
                              : gkpoly_GlueRunningBack(out, edge, outTolerance, scratch, glued);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        const unsigned long closed = glued - before + (open && glued > before ? 1 : 0);
        m_ulOwnOpenSides = m_ulOwnOpenSides > closed ? m_ulOwnOpenSides - closed : 0;
    }
    if (planned) {
        long status = plan.Finish();
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    m_bOwn3DPolyBrep = own;
    return 1000;
}
