// The incremental B-rep constructor hosts build a B-rep with, element by
// element in nested Start and End calls. It links the topology directly; the
// regions and shells are those the caller declares (no closure test).

#include "GkBrepData.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

namespace {

// Builds topology by keeping a pointer to each level now open (B-rep, region, shells, face, loop,
// edge) and hanging each new element under the level above it. The region may be left out; the
// other levels open in that order. Faces, loops and edges get paired uses, one for each side.
// StartEdge strings edgeuses into rings, SetEdgeCurve and SetLimits give the current edge its
// geometry, and EndLoop ties the corners to vertices.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrepData", line, (unsigned short const*)0);
    return status;
}
#define GKBREPDATA_FAIL(status) return my_report((status), __LINE__)
#define GKBREPDATA_FAIL_NULL(status)                                                                             \
    do {                                                                                                         \
        my_report((status), __LINE__);                                                                           \
        return nullptr;                                                                                          \
    } while (0)

GkVertex* my_vertex_of(GkVertexuse* use) { return use ? use->GetVertex() : nullptr; }

} // namespace

// A null pointer means that level is not open. The checks in the other methods read it that way,
// so a new constructor accepts only StartBrep.
GkBrepConstructor::GkBrepConstructor()
    : m_pBrep(nullptr), m_pRegion(nullptr), m_pOppositeRegion(nullptr), m_pFirstShell(nullptr),
      m_pSecondShell(nullptr), m_pFace(nullptr), m_pLoop(nullptr), m_pEdge(nullptr), m_pEdgeuse(nullptr)
{
}

GkBrep* GkBrepConstructor::StartBrep(GkContext const& context, double tolerance)
{
    if (m_pBrep)
        GKBREPDATA_FAIL_NULL(1006);
    GK_ASSERT(tolerance > 1e-12);
    GkBrep* brep = new (context) GkBrep;
    if (!brep)
        GKBREPDATA_FAIL_NULL(1006);
    brep->SetTolerance(tolerance);
    m_pBrep = brep;
    return brep;
}

// Closing with an inner level still open is refused and leaves the B-rep current. On success only
// the constructor's pointer is dropped; the B-rep lives on through the one StartBrep returned.
long GkBrepConstructor::EndBrep()
{
    if (!m_pBrep || m_pRegion || m_pFirstShell || m_pFace || m_pLoop)
        GKBREPDATA_FAIL(1001);
    m_pBrep = nullptr;
    return 1000;
}

GkRegion* GkBrepConstructor::StartRegion(int, GkRegion* opposite)
{
    if (!m_pBrep || m_pRegion)
        GKBREPDATA_FAIL_NULL(1006);
    GkRegion* region = new (m_pBrep) GkRegion;
    if (!region)
        GKBREPDATA_FAIL_NULL(1006);
    region->SetIsVoid(0);
    m_pBrep->PostInsert(region);
    m_pRegion = region;
    m_pOppositeRegion = opposite;
    return region;
}

long GkBrepConstructor::EndRegion()
{
    if (!m_pRegion || m_pFirstShell)
        GKBREPDATA_FAIL(1001);
    m_pRegion = nullptr;
    m_pOppositeRegion = nullptr;
    return 1000;
}

// Makes the two sides of one boundary: the first shell goes to the opposite region, the second to
// the open region. With no open region there is no second shell, and second comes back null.
long GkBrepConstructor::StartShell(GkShell*& first, GkShell*& second)
{
    if (!m_pBrep || m_pFirstShell)
        GKBREPDATA_FAIL(1001);
    first = nullptr;
    second = nullptr;
    GkShell* shell1 = new (m_pBrep) GkShell;
    if (!shell1)
        GKBREPDATA_FAIL(1006);
    shell1->SetShellType(GK_TYPE_FACEUSE);
    if (!m_pOppositeRegion)
        m_pOppositeRegion = m_pBrep->GetInfiniteRegion();
    if (!m_pOppositeRegion) {
        delete shell1;
        GKBREPDATA_FAIL(1006);
    }
    m_pOppositeRegion->PostInsert(shell1);
    GkShell* shell2 = nullptr;
    if (m_pRegion) {
        shell2 = new (m_pBrep) GkShell;
        if (!shell2)
            GKBREPDATA_FAIL(1006);
        shell2->SetShellType(GK_TYPE_FACEUSE);
        m_pRegion->PostInsert(shell2);
    }
    m_pFirstShell = shell1;
    m_pSecondShell = shell2;
    first = shell1;
    second = shell2;
    return 1000;
}

long GkBrepConstructor::EndShell(int sew)
{
    if (!m_pFirstShell || m_pFace)
        GKBREPDATA_FAIL(1001);
    if (sew) {
        m_pBrep->ValidatePointers(); // a diagnosis only: sewing goes on regardless
        GkContext const& context = *m_pBrep->GetContext();
        GkTA<GkEdge*> edges(context);
        GkTA<GkVertex*> vertices(context);
        GkTA<GkFaceuse*> faceuses(context);
        // Reading the first shell is enough: StartFace puts at least one use of each face there,
        // and the use leads to the face's edges and vertices.
        m_pFirstShell->GetFaceuses(faceuses);
        GkTA<GkEdge*> faceEdges(context);
        GkTA<GkVertex*> faceVertices(context);
        for (unsigned long i = 0; i < faceuses.GetSize(); ++i) {
            GkFace* face = faceuses[i]->GetFace();
            if (!face)
                continue;
            faceEdges.ReSet();
            faceVertices.ReSet();
            face->GetEdges(faceEdges);
            face->GetVertices(faceVertices);
            for (unsigned long k = 0; k < faceEdges.GetSize(); ++k)
                edges.Add(faceEdges[k]);
            for (unsigned long k = 0; k < faceVertices.GetSize(); ++k)
                vertices.Add(faceVertices[k]);
        }
        GkSewCallBack callBack;
        GkSew sewer(callBack, m_pBrep->GetTolerance(), 0, 1);
        unsigned long glued = 0;
        unsigned long lamina = 0;
        double vertexGap = 0.0;
        double edgeGap = 0.0;
        long const status = sewer.DoSewing(m_pBrep, &vertices, &edges, glued, lamina, vertexGap, edgeGap);
        if (status != 1000)
            GKBREPDATA_FAIL(status);
    }
    m_pFirstShell = nullptr;
    m_pSecondShell = nullptr;
    return 1000;
}

GkFace* GkBrepConstructor::StartFace(GkOrTy orientation)
{
    if (!m_pBrep || !m_pFirstShell)
        GKBREPDATA_FAIL_NULL(1001);
    GkFace* face = new (m_pBrep) GkFace;
    // Each allocation runs only if the one before it succeeded, so after a failure the later
    // pointers are null and the deletes below cover what was made.
    GkFaceuse* fu1 = face ? new (m_pBrep) GkFaceuse : nullptr;
    GkFaceuse* fu2 = fu1 ? new (m_pBrep) GkFaceuse : nullptr;
    if (!face || !fu1 || !fu2) {
        delete fu1;
        delete face;
        GKBREPDATA_FAIL_NULL(1006);
    }
    m_pBrep->GetFaceList()->PostInsert(face);
    face->SetTolerance(m_pBrep->GetTolerance());
    fu1->SetOrientation(1);
    fu2->SetOrientation(2);
    fu1->SetFace(face);
    fu2->SetFace(face);
    fu1->SetOtherFaceuse(fu2);
    fu2->SetOtherFaceuse(fu1);
    face->SetUpwardFaceuse(fu1);
    // Without a second shell both uses land in the first one. Otherwise orientation picks the
    // side: 1 puts the upward use in the first shell and its partner in the second, any other
    // value swaps them.
    GkShell* inner = m_pSecondShell ? m_pSecondShell : m_pFirstShell;
    if (orientation == 1) {
        m_pFirstShell->PostInsert(fu1);
        inner->PostInsert(fu2);
    } else {
        inner->PostInsert(fu1);
        m_pFirstShell->PostInsert(fu2);
    }
    m_pFace = face;
    return face;
}

long GkBrepConstructor::SetFaceSurface(GkSurface* surface, GkExtent2d const& uvDomain)
{
    // Without an open face (or surface) there is nothing to give it to.
    if (!m_pFace || !surface)
        GKBREPDATA_FAIL(1001);
    m_pFace->SetSurface(surface);
    GkObject* owner = surface->GetOwner();
    // A surface already owned by another face ties the two faces through a composite: an existing
    // one is extended, otherwise one is made from both. Trouble here is reported but does not stop
    // the call, which still sets the domain and returns 1000.
    if (owner && owner->IsKindOf(GK_TYPE_FACE) && owner != static_cast<GkObject*>(m_pFace)) {
        if (gktopo_IsCompositeFace(owner)) {
            long const status = static_cast<GkCFace*>(owner)->AddFace(m_pFace);
            if (status != 1000)
                my_report(status, __LINE__);
        } else {
            GkCFace* composite = new (m_pBrep) GkCFace(static_cast<GkFace*>(owner), m_pFace);
            if (!composite || m_pBrep->GetCFaceList()->PostInsert(composite) != 1000)
                my_report(1001, __LINE__);
        }
    } else if (!owner) {
        surface->SetOwner(m_pFace);
    }
    m_pFace->SetUVDomain(uvDomain);
    return 1000;
}

GkLoop* GkBrepConstructor::StartLoop()
{
    if (!m_pBrep || !m_pFace)
        GKBREPDATA_FAIL_NULL(1001);
    GkFaceuse* primary = m_pFace->GetUpwardFaceuse();
    GkFaceuse* other = primary ? primary->GetOtherFaceuse() : nullptr;
    if (!primary || !other)
        GKBREPDATA_FAIL_NULL(1006);
    // StartEdge reads a null edge as the start of a new ring; an edge left from an earlier loop
    // would draw this loop's edges into that ring.
    m_pEdge = nullptr;
    GkLoop* loop = new (m_pBrep) GkLoop;
    GkLoopuse* lu1 = loop ? new (m_pBrep) GkLoopuse : nullptr;
    GkLoopuse* lu2 = lu1 ? new (m_pBrep) GkLoopuse : nullptr;
    if (!loop || !lu1 || !lu2) {
        delete lu1;
        delete loop;
        GKBREPDATA_FAIL_NULL(1006);
    }
    loop->SetLoopuse(lu1);
    lu1->SetLoop(loop);
    lu2->SetLoop(loop);
    lu1->SetOtherLoopuse(lu2);
    lu2->SetOtherLoopuse(lu1);
    primary->PostInsert(lu1);
    other->PostInsert(lu2);
    // Counted after lu1 was inserted, so the face's first loop sees a size of 1 and gets
    // orientation 1, while a second sees 2 and gets orientation 2, as do later ones.
    GkOrTy const orientation = primary->GetSize() == 1 ? 1 : 2;
    lu1->SetOrientation(orientation);
    lu2->SetOrientation(orientation);
    m_pLoop = loop;
    return loop;
}

// EndLoop accepts only loops made of edgeuses, so this method closes its loop itself by clearing
// m_pLoop, which lets EndFace follow. One vertex serves both sides, with a vertexuse for each
// loopuse.
GkLoop* GkBrepConstructor::StartAndEndSingleVertexLoop(GkVector3d const& point)
{
    if (!m_pBrep || !m_pFace)
        GKBREPDATA_FAIL_NULL(1001);
    GkLoop* loop = StartLoop();
    if (!loop)
        GKBREPDATA_FAIL_NULL(1006);
    GkLoopuse* lu1 = loop->m_pLoopuse;
    GkLoopuse* lu2 = lu1->GetOtherLoopuse();
    GkVertex* vertex = new (m_pBrep) GkVertex;
    GkVertexuse* vu1 = vertex ? new (m_pBrep) GkVertexuse : nullptr;
    GkVertexuse* vu2 = vu1 ? new (m_pBrep) GkVertexuse : nullptr;
    if (!vertex || !vu1 || !vu2) {
        delete vu1;
        delete vertex;
        GKBREPDATA_FAIL_NULL(1006);
    }
    vertex->PostInsert(vu1);
    vertex->PostInsert(vu2);
    lu1->SetVertexuse(vu1);
    lu2->SetVertexuse(vu2);
    vu1->SetUser(GK_TYPE_LOOPUSE, lu1);
    vu2->SetUser(GK_TYPE_LOOPUSE, lu2);
    vertex->SetPoint(point);
    vertex->m_dTolerance = m_pBrep->GetTolerance();
    m_pBrep->GetVertexList()->PostInsert(vertex);
    m_pLoop = nullptr;
    return loop;
}

long GkBrepConstructor::EndFace()
{
    if (!m_pFace || m_pLoop)
        GKBREPDATA_FAIL(1001);
    m_pFace = nullptr;
    return 1000;
}

// Adds one edge to the open loop. Passing an existing edge joins the loop to it, and start and end
// are then ignored in favour of that edge's vertices. For a new edge either vertex may be null,
// and EndLoop finds or makes it.
GkEdge* GkBrepConstructor::StartEdge(GkOrTy orientation, GkEdge* existing, GkVertex* start, GkVertex* end)
{
    if (!m_pLoop)
        GKBREPDATA_FAIL_NULL(1001);
    GkLoopuse* lu1 = m_pLoop->m_pLoopuse;
    GkLoopuse* lu2 = lu1 ? lu1->GetOtherLoopuse() : nullptr;
    if (!lu1 || !lu2)
        GKBREPDATA_FAIL_NULL(1006);
    if (existing && !existing->IsLamina())
        GKBREPDATA_FAIL_NULL(1001);
    GkEdge* edge = existing;
    if (!edge) {
        edge = new (m_pBrep) GkEdge;
        if (!edge)
            GKBREPDATA_FAIL_NULL(1006);
        m_pBrep->GetEdgeList()->PostInsert(edge);
        edge->m_dTolerance = m_pBrep->GetTolerance();
    }
    GkEdgeuse* u1 = new (m_pBrep) GkEdgeuse;
    GkEdgeuse* u2 = new (m_pBrep) GkEdgeuse;
    GkVertexuse* v1 = new (m_pBrep) GkVertexuse;
    GkVertexuse* v2 = new (m_pBrep) GkVertexuse;
    if (!u1 || !u2 || !v1 || !v2) {
        delete u1;
        delete u2;
        delete v1;
        delete v2;
        GKBREPDATA_FAIL_NULL(1006);
    }
    u1->SetVertexuse(v1);
    u2->SetVertexuse(v2);
    v1->SetUser(GK_TYPE_EDGEUSE, u1);
    v2->SetUser(GK_TYPE_EDGEUSE, u2);
    u1->SetOrientation(orientation == 1 ? 1 : 2);
    u2->SetOrientation(orientation == 1 ? 2 : 1);
    u1->SetUser(GK_TYPE_LOOPUSE, lu1);
    u2->SetUser(GK_TYPE_LOOPUSE, lu2);
    // The content fields are written directly, so the edit is noted by hand first. Each edge moves
    // the content pointer to its own use, from which the ring reaches the others.
    gktopo_NoteEdit(lu1);
    lu1->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
    lu1->m_pContent = u1;
    gktopo_NoteEdit(lu2);
    lu2->m_lContentKind = (int32_t)GK_TYPE_EDGEUSE;
    lu2->m_pContent = u2;

    // The rings: U1 follows the current edgeuse, U2 goes before its mate.
    GkEdgeuse* current = m_pEdge ? m_pEdgeuse : nullptr;
    GkEdgeuse* currentMate = current ? current->GetMate() : nullptr;
    if (current && currentMate) {
        // With edges A, B and C added in turn, the first ring runs A, B, C along the CCW links
        // while the mates run A, C, B. EndLoop depends on these opposite directions.
        GkEdgeuse* next = current->m_pCCWEdgeuse;
        u1->SetCWEdgeuse(current);
        u1->SetCCWEdgeuse(next);
        next->SetCWEdgeuse(u1);
        current->SetCCWEdgeuse(u1);
        GkEdgeuse* before = currentMate->m_pCWEdgeuse;
        u2->SetCCWEdgeuse(currentMate);
        u2->SetCWEdgeuse(before);
        before->SetCCWEdgeuse(u2);
        currentMate->SetCWEdgeuse(u2);
    } else {
        u1->SetCCWEdgeuse(u1);
        u1->SetCWEdgeuse(u1);
        u2->SetCCWEdgeuse(u2);
        u2->SetCWEdgeuse(u2);
    }

    if (existing) {
        GkEdgeuse* primary = existing->GetPrimaryEdgeuse();
        GkEdgeuse* primaryMate = primary->GetMate();
        if (existing->AddOrientedEUPair(u1, u2, primaryMate) != 1000)
            my_report(1001, __LINE__);
        GkVertex* atPrimary = my_vertex_of(primary->m_pVertexuse);
        GkVertex* atMate = my_vertex_of(primaryMate->m_pVertexuse);
        // Equal orientation means u1 starts where the primary use starts. With a primary of 1 and
        // u1 of 2, v1 joins the vertex of the primary's mate and v2 that of the primary.
        int const same = u1->GetOrientation() == primary->GetOrientation();
        GkVertex* first = same ? atPrimary : atMate;
        GkVertex* second = same ? atMate : atPrimary;
        if (first)
            first->PostInsert(v1);
        if (second)
            second->PostInsert(v2);
    } else {
        // Start is where u1 begins, not the curve: for orientation 2 it lies at the interval's
        // maximum, which is where EndLoop evaluates it.
        if (start)
            start->PostInsert(v1);
        if (end)
            end->PostInsert(v2);
        if (u1->GetOrientation() == 1) {
            edge->PostInsert(u1);
            edge->PostInsert(u2);
        } else {
            edge->PostInsert(u2);
            edge->PostInsert(u1);
        }
    }
    m_pEdge = edge;
    m_pEdgeuse = u1;
    return edge;
}

long GkBrepConstructor::SetEdgeCurve(GkCurve* curve, int isUVCurve)
{
    if (!m_pEdge || !m_pEdgeuse)
        GKBREPDATA_FAIL(1001);
    if (!curve)
        GKBREPDATA_FAIL(1006);
    if (!isUVCurve) {
        if (m_pEdge->GetCurve())
            GKBREPDATA_FAIL(1001);
        m_pEdge->SetCurve(curve);
        curve->SetOwner(m_pEdge);
        return 1000;
    }
    if (!curve->IsKindOf(14033))
        GKBREPDATA_FAIL(1001);
    GkBSplineCurve* uv = static_cast<GkBSplineCurve*>(curve);
    m_pEdgeuse->SetUVTrimCurve(uv, 0.0);
    if (!m_pEdgeuse->GetUVTrimCurvePointer()) {
        // The pair's curve was the mate's: the new one replaced it there.
        GkEdgeuse* mate = m_pEdgeuse->GetMate();
        if (mate && mate->GetUVTrimCurvePointer() == uv)
            uv->SetOwner(mate);
        GKBREPDATA_FAIL(1006);
    }
    uv->SetOwner(m_pEdgeuse);
    if (m_pEdge->GetCurve())
        return 1000;

    // A new edge known only by its UV curve: lift it onto the face's surface.
    GkSurface* surface = m_pFace ? m_pFace->GetSurfacePointer() : nullptr;
    if (!surface)
        GKBREPDATA_FAIL(1006);
    GkObject* owner = surface->GetOwner();
    GkFace* ownerFace = owner && owner->IsKindOf(GK_TYPE_FACE) ? static_cast<GkFace*>(owner) : m_pFace;
    GkExtent2d const domain = ownerFace->GetUVDomain();
    surface->SetOwner(nullptr);
    double deviation = 0.0;
    GkBSplineCurve* lifted = nullptr;
    long const status = surface->LiftCurve(*m_pBrep->GetContext(), domain, *uv, uv->GetNaturalInterval(),
                                           m_pEdge->GetTolerance(), deviation, lifted, 1);
    // Given back before the status is tested, so a failed lift also leaves the surface with its
    // owner.
    surface->SetOwner(owner);
    if (status != 1000) {
        delete lifted;
        GKBREPDATA_FAIL(status);
    }
    if (!lifted)
        GKBREPDATA_FAIL(1006);
    m_pEdge->SetCurve(lifted);
    lifted->SetOwner(m_pEdge);
    m_pEdge->SetInterval(lifted->GetNaturalInterval());
    return 1000;
}

// Turns two nodes into the edge's interval; a node of kind 1 gives its parameter, any other a
// point to drop onto the curve. The curve must be set first, and the interval changes only when
// both ends are resolved.
long GkBrepConstructor::SetLimits(GkVertexNode const& start, GkVertexNode const& end)
{
    GkCurve* curve = m_pEdge ? m_pEdge->GetCurve() : nullptr;
    if (!curve)
        GKBREPDATA_FAIL(1001);
    GkExtent1d const natural = curve->GetNaturalInterval();
    double t[2] = {0.0, 0.0};
    GkVertexNode const* nodes[2] = {&start, &end};
    for (int k = 0; k < 2; ++k) {
        GkVertexNode const& node = *nodes[k];
        if (node.m_lKind == 1) {
            t[k] = node.m_dParameter;
            continue;
        }
        double const tolerance = m_pEdge->GetTolerance();
        int found = 0;
        double distance = 0.0;
        long status = curve->DropPoint(natural, node.m_Point, nullptr, tolerance, nullptr, found, t[k], distance);
        // A point missed at the edge's tolerance gets one wider try: with 0.001 the second search
        // uses 0.1.
        if (status == 1000 && !found)
            status = curve->DropPoint(natural, node.m_Point, nullptr, 100.0 * tolerance, nullptr, found, t[k],
                                      distance);
        if (status != 1000)
            GKBREPDATA_FAIL(status);
        if (!found)
            GKBREPDATA_FAIL(1001);
        // A closed curve run once round: both ends drop onto its start.
        if (k == 1 && std::fabs(t[1] - t[0]) < 1e-12 && curve->IsClosed(natural, 0.0))
            t[1] = natural.GetMax();
    }
    // For a closed curve with natural interval 0 to 1 and both points at its start, the drops give
    // 0 and 0, the second becomes 1, and the edge gets 0 to 1 instead of an empty interval.
    m_pEdge->SetInterval(GkExtent1d(t[0], t[1]));
    return 1000;
}

// Leaves m_pEdge set, because the next StartEdge links its uses to this edge's; EndLoop clears it.
long GkBrepConstructor::EndEdge()
{
    if (!m_pEdge)
        GKBREPDATA_FAIL(1001);
    return 1000;
}

// Walks the ring once and gives the vertexuses at each corner a vertex where they lack one, taken
// from a neighbour or made from the curve's end. A failure on the way returns with the loop still
// open.
long GkBrepConstructor::EndLoop()
{
    if (!m_pLoop)
        GKBREPDATA_FAIL(1001);
    GkLoopuse* lu1 = m_pLoop->m_pLoopuse;
    GkEdgeuse* first = lu1 && lu1->GetContentKind() == GK_TYPE_EDGEUSE ? lu1->GetFirstEdgeuse() : nullptr;
    // A loop without an edge has no corner to close.
    if (!first)
        GKBREPDATA_FAIL(1001);
    GkEdgeuse* e = first;
    do {
        GkEdgeuse* m = e->GetMate();
        // The mate's next use belongs to the previous edge and starts at the corner where e
        // starts. In a ring A, B, C with e on B, n is the mate on A.
        GkEdgeuse* n = m ? m->m_pCCWEdgeuse : nullptr;
        if (!m || !n)
            GKBREPDATA_FAIL(1001);
        GkVertexuse* p = e->m_pVertexuse;
        GkVertexuse* q = n->m_pVertexuse;
        GkEdgeuse* r = e->GetRadial();
        // A radial use other than the mate comes from another pair on this edge; the use after it
        // may already have a vertex for this corner.
        GkVertexuse* s = (r && r != m && r->m_pCCWEdgeuse) ? r->m_pCCWEdgeuse->m_pVertexuse : nullptr;
        GkEdge* edge = e->GetEdge();
        GkVertex* vertex = my_vertex_of(p);
        if (!vertex) {
            vertex = my_vertex_of(q);
            if (!vertex)
                vertex = my_vertex_of(s);
            GkCurve* curve = edge ? edge->GetCurve() : nullptr;
            // On a closed edge both ends are one point, so the radial use's own vertex will do. A
            // non-null curve implies a non-null edge, which the interval call needs.
            if (!vertex && r && curve && curve->IsClosed(edge->GetInterval(), edge->GetTolerance()))
                vertex = my_vertex_of(r->m_pVertexuse);
            if (!vertex) {
                if (!curve)
                    GKBREPDATA_FAIL(1006);
                GkExtent1d const interval = edge->GetInterval();
                GkVector3d point;
                // A use of orientation 2 runs against the curve: on an interval of 0 to 5 its
                // corner is evaluated at 5, for orientation 1 at 0.
                long const status =
                    curve->EvaluatePoint(e->GetOrientation() == 2 ? interval.GetMax() : interval.GetMin(), point);
                if (status != 1000)
                    GKBREPDATA_FAIL(status);
                vertex = new (m_pBrep) GkVertex;
                if (!vertex)
                    GKBREPDATA_FAIL(1006);
                vertex->SetPoint(point);
                vertex->m_dTolerance = m_pBrep->GetTolerance();
                m_pBrep->GetVertexList()->PostInsert(vertex);
            }
            vertex->PostInsert(p);
        }
        if (q && !my_vertex_of(q))
            vertex->PostInsert(q);
        GkEdgeuse* before = e->m_pCWEdgeuse;
        // The previous use and the mate's next must be one pair; otherwise the two rings do not
        // mirror each other.
        if (!before || before->GetMate() != n)
            GKBREPDATA_FAIL(1001);
        e = e->m_pCCWEdgeuse;
    } while (e && e != first);
    m_pLoop = nullptr;
    // m_pEdgeuse keeps its old value; it counts only while m_pEdge is set, which StartEdge and
    // SetEdgeCurve test first.
    m_pEdge = nullptr;
    return 1000;
}
