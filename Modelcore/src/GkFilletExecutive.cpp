// The fillet executive: its B-reps, registries, options and failure records.
//
// The run's own stages (corner creation, fillet B-rep creation, merging into
// the model and the face-to-face filleting) come with the corner classes;
// until then they report and answer 1001.

#include "GkFilletExecutive.h"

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

#define GKFE_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfe_code = (code);                                                                                 \
        GK_REPORT(gkfe_code);                                                                                          \
        return gkfe_code;                                                                                              \
    } while (0)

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
      m_aCorners(context), m_aCornerVertices(context), m_aVertexEdgeuses(context), m_aTopoEdges(context),
      m_aExtendedFaces(context), m_aExtendedSurfaces(context), m_aCornerKeys(context), m_aSolverKeys(context),
      m_aSolverValues(context), m_pContext(&context), m_bDoInsertion(1), m_bDoTrimming(1),
      m_pSelfIntersectionHandler(nullptr), m_bDoRollOverTest(1), m_bDoGlobalMerge(0), m_bDoPiecewiseMerge(0),
      m_pFilletEdgeTag(nullptr), m_bAddOnly(addOnly), m_pErrorInfo(nullptr)
{
    m_pPseudoBrep = new (context) GkFilletBrep;
    if (m_pPseudoBrep)
        m_pPseudoBrep->SetEditInProgress(1);
    SetIgnoreSurafceTangency(1);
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
    for (unsigned long i = 0; i < m_aExtendedSurfaces.GetSize(); ++i)
        delete m_aExtendedSurfaces[i];
    m_aExtendedSurfaces.RemoveAll();
    m_aExtendedFaces.RemoveAll();
    for (unsigned long i = 0; i < m_aCorners.GetSize(); ++i)
        delete m_aCorners[i];
    m_aCorners.RemoveAll();
    for (unsigned long i = 0; i < m_aVertexEdgeuses.GetSize(); ++i)
        delete m_aVertexEdgeuses[i];
    m_aVertexEdgeuses.RemoveAll();
    for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i)
        delete m_aSolvers[i];
    m_aSolvers.RemoveAll();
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
    if (!vertex)
        return nullptr;
    for (unsigned long i = 0; i < m_aCornerKeys.GetSize(); ++i)
        if (m_aCornerKeys[i] == vertex)
            return m_aCorners[i];
    return nullptr;
}

GkFilletSolver* GkFilletExecutive::GetFilletSolverOfEdgeuse(const GkEdgeuse* edgeuse) const
{
    if (!edgeuse)
        return nullptr;
    for (unsigned long i = 0; i < m_aSolverKeys.GetSize(); ++i)
        if (m_aSolverKeys[i] == edgeuse)
            return m_aSolverValues[i];
    return nullptr;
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
    m_aCorners.Add(corner);
    m_aCornerKeys.Add(vertex);
    // The corner takes the vertex's edgeuse list over.
    for (unsigned long i = 0; i < m_aCornerVertices.GetSize(); ++i)
        if (m_aCornerVertices[i] == vertex && m_aVertexEdgeuses[i] == corner->GetFilletedEdgeuses())
            m_aVertexEdgeuses[i] = nullptr;
    return 1000;
}

void GkFilletExecutive::AddExtendedSurface(GkFace* face, GkSurface* surface)
{
    for (unsigned long i = 0; i < m_aExtendedFaces.GetSize(); ++i) {
        if (m_aExtendedFaces[i] != face)
            continue;
        if (m_aExtendedSurfaces[i] != surface)
            delete m_aExtendedSurfaces[i];
        m_aExtendedSurfaces[i] = surface;
        return;
    }
    m_aExtendedFaces.Add(face);
    m_aExtendedSurfaces.Add(surface);
}

GkSurface* GkFilletExecutive::GetExtendedSurface(const GkFace* face) const
{
    for (unsigned long i = 0; i < m_aExtendedFaces.GetSize(); ++i)
        if (m_aExtendedFaces[i] == face)
            return m_aExtendedSurfaces[i];
    return nullptr;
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
        if (!held || !held->IsKindOf(14100))
            GKFE_FAIL(1006);
        GkTA<GkContinuityType>* continuities = static_cast<GkCurveCache*>(held)->GetContinuitiesArray();
        if (continuities)
            for (unsigned long i = 0; i < continuities->GetSize() && i < knots.GetSize(); ++i)
                if ((*continuities)[i] == 3)
                    solver->GetBreakParameters().Add(knots[i]);
    }
    m_aSolvers.Add(solver);
    solver->SetFilletExecutive(this);
    for (unsigned long k = 0; k < 2; ++k) {
        GkEdgeuse* edgeuse = solver->GetEdgeuse(k);
        if (!edgeuse)
            continue;
        m_aSolverKeys.Add(edgeuse);
        m_aSolverValues.Add(solver);
        GkVertexuse* start = edgeuse->GetVertexuse();
        GkVertex* vertex = start ? start->GetVertex() : nullptr;
        if (!vertex)
            continue;
        unsigned long index = 0;
        if (m_aCornerVertices.FindElement(vertex, index)) {
            GkTA<GkEdgeuse*>* list = m_aVertexEdgeuses[index];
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
            m_aVertexEdgeuses.Add(list);
        }
    }
    return 1000;
}

long GkFilletExecutive::CreateFilletCorners(int /*bevel*/, GkFilletErrorInfo* /*errorInfo*/) { GKFE_FAIL(1001); }

// ---- the run -------------------------------------------------------------------------------

long GkFilletExecutive::CreateFilletBrep(GkFilletErrorInfo* errorInfo)
{
    m_pErrorInfo = errorInfo;
    GKFE_FAIL(1001);
}

long GkFilletExecutive::DoFilleting(GkFilletErrorInfo* /*errorInfo*/) { GKFE_FAIL(1001); }

long GkFilletExecutive::SetFilletBrepEdgeMap() { GKFE_FAIL(1001); }

long GkFilletExecutive::RemoveTopoEdges() { GKFE_FAIL(1001); }

long GkFilletExecutive::DoPiecewiseMerge() { GKFE_FAIL(1001); }

long GkFilletExecutive::TestAndConvertFilletGeom(GkFilletGeom* /*geom*/, int& converted)
{
    converted = 0;
    GKFE_FAIL(1001);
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
