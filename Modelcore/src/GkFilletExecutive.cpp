// The fillet executive: its B-reps, registries, options and failure records,
// the choice of the edgeuses to fillet, solver registration and the corners.
// The run itself is in GkFilletExecutiveRun.cpp.

#include "GkFilletExecutive.h"

#include "GkFilletExecutiveInternal.h"

#include "GkFilletEdgeuseChoice.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFilletCorner.h"
#include "GkFilletSolver.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

namespace {

// Buckets for the lookup maps of a run on the model: each holds at most an
// entry per edgeuse, vertex or face of the filleted edges, and a map fills its
// table when it takes its first entry, so the default 4,096 buckets were
// cleared four times over for a run on a box. Powers of two from 16 up to that
// default. The maps are only looked up and emptied, never walked in an order
// that matters, so their size changes no result.
unsigned long my_map_buckets(GkBrep const* model)
{
    unsigned long buckets = 16;
    if (!model)
        return buckets;
    GkTA<GkEdge*> edges(0, nullptr, 0);
    model->GetEdges(edges);
    unsigned long const entries = 2 * edges.GetSize();
    while (buckets < entries && buckets < 4096)
        buckets *= 2;
    return buckets;
}

} // namespace

// ---- the error record -------------------------------------------------------------------

GkFilletErrorInfo::GkFilletErrorInfo()
    : m_lStage(0), m_lLastError(0), m_aFailedEdges(0, nullptr, 0), m_aEdgeErrors(0, nullptr, 0),
      m_aFailedVertices(0, nullptr, 0), m_aVertexErrors(0, nullptr, 0)
{
    m_pSlots[0] = m_pSlots[1] = nullptr;
}

GkFilletErrorInfo::~GkFilletErrorInfo()
{
    delete m_pSlots[0];
    delete m_pSlots[1];
}

GkFilletErrorInfo& GkFilletErrorInfo::operator=(const GkFilletErrorInfo& other)
{
    if (this == &other)
        return *this;
    m_lStage = other.m_lStage;
    m_lLastError = other.m_lLastError;
    m_aFailedEdges.ReSet();
    m_aFailedEdges.Append(other.m_aFailedEdges);
    m_aEdgeErrors.ReSet();
    m_aEdgeErrors.Append(other.m_aEdgeErrors);
    m_aFailedVertices.ReSet();
    m_aFailedVertices.Append(other.m_aFailedVertices);
    m_aVertexErrors.ReSet();
    m_aVertexErrors.Append(other.m_aVertexErrors);
    return *this;
}

// ---- construction ------------------------------------------------------------------------

GkFilletExecutive::GkFilletExecutive(const GkContext& context, GkBrep* model, int addOnly)
    : GkMerge(context), m_pModel(model), m_pFilletBrep(nullptr), m_pPseudoBrep(nullptr), m_aSolvers(context),
      m_aCorners(context), m_aCornerVertices(context), m_aTopoEdges(context), m_mExtendedSurfaces(100, nullptr),
      m_mVertexEdgeuses(100, nullptr), m_mVertexCorners(100, nullptr), m_mEdgeuseSolvers(100, nullptr),
      m_pContext(&context), m_bDoInsertion(1), m_bDoTrimming(1), m_pSelfIntersectionHandler(nullptr),
      m_bDoRollOverTest(1), m_bDoGlobalMerge(0), m_bDoPiecewiseMerge(0), m_pFilletEdgeTag(nullptr),
      m_bAddOnly(addOnly), m_pErrorInfo(nullptr)
{
    unsigned long const buckets = my_map_buckets(model);
    m_mExtendedSurfaces.InitHashTable(buckets, 0);
    m_mVertexEdgeuses.InitHashTable(buckets, 0);
    m_mVertexCorners.InitHashTable(buckets, 0);
    m_mEdgeuseSolvers.InitHashTable(buckets, 0);
    m_pPseudoBrep = new (context) GkFilletBrep;
    if (m_pPseudoBrep)
        m_pPseudoBrep->SetEditInProgress(1);
    // Fillet curves run along model faces: classifying them against the
    // faces must not stop at tangency.
    m_sTopologyIntersector.m_bIgnoreTangency = 1;
    m_pFilletEdgeTag = new (context) GkAttribute(GK_FILLET_EDGE_MARKER_ID, GK_ATTR_SHARE_KEEP);
    if (m_pModel)
        m_pModel->SetEditInProgress(0);
    m_pFilletBrep = new (context) GkBrep;
    if (m_pFilletBrep) {
        m_pFilletBrep->SetEditInProgress(1);
        m_pFilletBrep->SetMakeComposites(1);
    }
}

GkFilletExecutive::~GkFilletExecutive()
{
    delete m_pPseudoBrep;
    m_pPseudoBrep = nullptr;
    GkTA<void*> held(0, nullptr, 0);
    m_mExtendedSurfaces.GetAllValues(held);
    for (unsigned long i = 0; i < held.GetSize(); ++i)
        delete static_cast<GkSurface*>(held[i]);
    m_mExtendedSurfaces.RemoveAll();
    for (unsigned long i = 0; i < m_aCorners.GetSize(); ++i)
        delete m_aCorners[i];
    m_aCorners.RemoveAll();
    m_mVertexCorners.RemoveAll();
    // Lists of vertices that got no corner are still the executive's.
    held.ReSet();
    m_mVertexEdgeuses.GetAllValues(held);
    for (unsigned long i = 0; i < held.GetSize(); ++i)
        delete static_cast<GkTA<GkEdgeuse*>*>(held[i]);
    m_mVertexEdgeuses.RemoveAll();
    for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i)
        delete m_aSolvers[i];
    m_aSolvers.RemoveAll();
    m_mEdgeuseSolvers.RemoveAll();
    if (m_pFilletEdgeTag) {
        GkTA<GkAObject*> users(0, nullptr, 0);
        m_pFilletEdgeTag->GetUsers(users);
        for (unsigned long i = 0; i < users.GetSize(); ++i)
            users[i]->RemoveAttribute(m_pFilletEdgeTag, 1);
        delete m_pFilletEdgeTag;
        m_pFilletEdgeTag = nullptr;
    }
}

// ---- registries ----------------------------------------------------------------------------

GkFilletCorner* GkFilletExecutive::GetFilletCornerOfVertex(const GkVertex* vertex) const
{
    return vertex ? static_cast<GkFilletCorner*>(m_mVertexCorners.GetValueAt(vertex)) : nullptr;
}

GkFilletSolver* GkFilletExecutive::GetFilletSolverOfEdgeuse(const GkEdgeuse* edgeuse) const
{
    return edgeuse ? static_cast<GkFilletSolver*>(m_mEdgeuseSolvers.GetValueAt(edgeuse)) : nullptr;
}

void GkFilletExecutive::AddTopoEdges(GkFilletEdge* edge)
{
    if (edge)
        m_aTopoEdges.Add(edge);
}

long GkFilletExecutive::SetBevelCorner(const GkVertex* vertex)
{
    GkFilletCorner* corner = GetFilletCornerOfVertex(vertex);
    if (!corner)
        GKFE_FAIL(1006);
    corner->SetBevel(1);
    return 1000;
}

long GkFilletExecutive::AddFilletCorner(const GkVertex* vertex, GkFilletCorner* corner)
{
    if (!corner)
        GKFE_FAIL(1006);
    unsigned long where = 0;
    if (!m_aCorners.FindElement(corner, where))
        m_aCorners.Add(corner);
    if (!vertex)
        return 1000;
    void* const key = const_cast<GkVertex*>(vertex);
    m_mVertexCorners.SetAt(key, corner);
    // The corner takes the vertex's edgeuse list over.
    void* list = m_mVertexEdgeuses.GetValueAt(key);
    if (list && list == corner->GetFilletedEdgeuses())
        m_mVertexEdgeuses.RemoveKey(key);
    return 1000;
}

void GkFilletExecutive::AddExtendedSurface(GkFace* face, GkSurface* surface)
{
    GkSurface* old = static_cast<GkSurface*>(m_mExtendedSurfaces.GetValueAt(face));
    if (old && old != surface)
        delete old;
    m_mExtendedSurfaces.SetAt(face, surface);
}

GkSurface* GkFilletExecutive::GetExtendedSurface(const GkFace* face) const
{
    return face ? static_cast<GkSurface*>(m_mExtendedSurfaces.GetValueAt(face)) : nullptr;
}

// ---- registration --------------------------------------------------------------------------

GkEdgeuse* GkFilletExecutive::GetFilletEdgeuse(GkEdge* edge, double angleTolerance)
{
    // Faces whose binormals lie within the angle of one line meet
    // tangentially: nothing to round.
    double const degrees = angleTolerance * 180.0 / 3.141592653589793;
    return gkfillet_ChooseEdgeuse(edge, "GkFilletExecutive",
                                  [degrees](const GkVector3d& pb, const GkVector3d&, const GkVector3d& qb,
                                            const GkVector3d&) {
                                      return pb.LengthSquared() > 0.0 && qb.LengthSquared() > 0.0 &&
                                             pb.IsParallelTo(qb, degrees);
                                  });
}

long GkFilletExecutive::LoadFilletSolver(GkFilletSolver* solver)
{
    if (!solver)
        GKFE_FAIL(1006);
    if (!solver->GetSurface(0) || !solver->GetSurface(1))
        GKFE_FAIL(1001);
    GkEdgeuse* first = solver->GetEdgeuse(0);
    if (first) {
        GkEdge* edge = first->GetEdge();
        GkCurve* curve = edge ? edge->GetCurve() : nullptr;
        if (!curve)
            GKFE_FAIL(1006);
        GkTA<double> knots(0, nullptr, 0);
        long const status = curve->GetKnots(knots, nullptr);
        if (status != 1000)
            GKFE_FAIL(status);
        GkCacheObj* held = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, curve);
        GkTA<GkContinuityType> continuities(0, nullptr, 0);
        if (!held || !held->IsKindOf(14100) ||
            !static_cast<GkCurveCache*>(held)->GetTreeContinuities(continuities))
            GKFE_FAIL(1006);
        // Tangent but not curvature continuous knots: the tracing restarts
        // there. The walk stops at the shorter of the two arrays, which a
        // cache made for another interval may make differ.
        for (unsigned long i = 0; i < continuities.GetSize() && i < knots.GetSize(); ++i)
            if (continuities[i] == 3)
                solver->GetBreakParameters().Add(knots[i]);
    }
    m_aSolvers.Add(solver);
    solver->SetFilletExecutive(this);
    for (unsigned long k = 0; k < 2; ++k) {
        GkEdgeuse* edgeuse = solver->GetEdgeuse(k);
        if (!edgeuse)
            continue;
        m_mEdgeuseSolvers.SetAt(edgeuse, solver);
        GkVertexuse* start = edgeuse->GetVertexuse();
        GkVertex* vertex = start ? start->GetVertex() : nullptr;
        if (!vertex)
            continue;
        unsigned long index = 0;
        if (m_aCornerVertices.FindElement(vertex, index)) {
            GkTA<GkEdgeuse*>* list = static_cast<GkTA<GkEdgeuse*>*>(m_mVertexEdgeuses.GetValueAt(vertex));
            if (!list)
                GKFE_FAIL(1006);
            int sameEdge = 0;
            for (unsigned long j = 0; j < list->GetSize(); ++j)
                if ((*list)[j]->GetEdge() == edgeuse->GetEdge())
                    sameEdge = 1;
            if (!sameEdge)
                list->Add(edgeuse);
        } else {
            GkTA<GkEdgeuse*>* list = new (*m_pContext) GkTA<GkEdgeuse*>(*m_pContext);
            if (!list)
                GKFE_FAIL(1006);
            list->Add(edgeuse);
            m_aCornerVertices.Add(vertex);
            m_mVertexEdgeuses.SetAt(vertex, list);
        }
    }
    return 1000;
}

long GkFilletExecutive::CreateFilletCorners(int bevel, GkFilletErrorInfo* /*errorInfo*/)
{
    for (unsigned long i = 0; i < m_aCornerVertices.GetSize(); ++i) {
        GkVertex* const vertex = m_aCornerVertices[i];
        GkTA<GkEdgeuse*>* list = static_cast<GkTA<GkEdgeuse*>*>(m_mVertexEdgeuses.GetValueAt(vertex));
        if (!list)
            GKFE_FAIL(1006);
        GkFilletCorner* corner = GkFilletCorner::Create(*m_pContext, vertex, list, this);
        if (!corner) {
            // The vertex keeps its list; the run has no corner there.
            gkos_ErrorMessage(1023, GK_FILE, (unsigned long)__LINE__, "Error or Unimplemented corner case");
            continue;
        }
        corner->SetBevel(bevel);
        m_aCorners.Add(corner);
        m_mVertexEdgeuses.RemoveKey(vertex);
        m_mVertexCorners.SetAt(vertex, corner);
    }
    return 1000;
}

// ---- failure records -------------------------------------------------------------------------

void GkFilletExecutive::FilletExecErr(long code)
{
    if (m_pErrorInfo) {
        m_pErrorInfo->m_lLastError = (int)code;
        return;
    }
    if (code != 1000)
        GK_REPORT(code);
}

void GkFilletExecutive::FilletCornerErr(GkFilletCorner* corner, long code)
{
    if (!m_pErrorInfo) {
        FilletExecErr(code);
        return;
    }
    m_pErrorInfo->m_lLastError = (int)code;
    const GkVertex* vertex = corner ? corner->GetFilletedVertex() : nullptr;
    if (!vertex || !m_pModel)
        return;
    // The record names vertices by their place in the model's own list; the
    // user index 1 of every vertex is overwritten with it, whatever a caller
    // kept there.
    GkTA<GkVertex*> vertices(0, nullptr, 0);
    m_pModel->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        vertices[i]->SetUserIndex1(i);
    unsigned long const index = vertex->GetUserIndex1();
    if (index < vertices.GetSize()) {
        m_pErrorInfo->m_aFailedVertices.Add(index);
        m_pErrorInfo->m_aVertexErrors.Add((unsigned long)code);
    }
}

void GkFilletExecutive::FilletSolverErr(GkFilletSolver* solver, long code)
{
    if (!m_pErrorInfo) {
        FilletExecErr(code);
        return;
    }
    m_pErrorInfo->m_lLastError = (int)code;
    GkEdgeuse* edgeuse = solver ? solver->GetEdgeuse(0) : nullptr;
    GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
    if (!edge || !m_pModel)
        return;
    // As for corners: the model's own numbering, in the user index 1 of every edge.
    GkTA<GkEdge*> edges(0, nullptr, 0);
    m_pModel->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        edges[i]->SetUserIndex1(i);
    unsigned long const index = edge->GetUserIndex1();
    if (index < edges.GetSize()) {
        m_pErrorInfo->m_aFailedEdges.Add(index);
        m_pErrorInfo->m_aEdgeErrors.Add((unsigned long)code);
    }
}
