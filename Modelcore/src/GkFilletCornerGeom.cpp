// The corner's geometry stages: the collapse of a corner onto its vertex,
// the vertex and edge geometry it drives, the end patch of single fillets,
// and the corner fillet surfaces built from the radii of the fillets that
// meet there.

#include "GkFilletCorner.h"
#include "GkFilletCornerInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletSolver.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

#undef GK_FILE
#define GK_FILE "GkFilletCorner"

#define GKFC_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfc_code = (code);                                                                                 \
        GK_REPORT(gkfc_code);                                                                                          \
        return gkfc_code;                                                                                              \
    } while (0)

// ---- collapse onto the vertex ----------------------------------------------------------------

int GkFilletCorner::CheckDegeneracy()
{
    // A corner made by merging two others stands for no model vertex and
    // cannot collapse onto one.
    if (!m_pFilletedVertex || !m_aFilletVertices.GetSize())
        return 0;
    GkVector3d const p = m_pFilletedVertex->GetPoint();
    for (unsigned long i = 0; i < m_aFilletVertices.GetSize(); ++i) {
        GkFilletVertex* const vertex = m_aFilletVertices[i];
        if (!vertex)
            GKFC_FAIL(1006);
        if (!vertex->IsProcessed())
            return 0;
        if ((vertex->GetPoint() - p).Length() > m_dApproximationTol)
            return 0;
    }

    // The corner is a point: no edges, one vertex on the model vertex.
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize(); ++i) {
        GkFilletEdge* const edge = m_aFilletEdges[i];
        if (!edge)
            continue;
        if (m_pPseudoBrep)
            m_pPseudoBrep->RemoveEdge(edge);
        if (m_pExecutive)
            m_pExecutive->RemoveTopoEdge(edge);
        delete edge;
    }
    m_aFilletEdges.RemoveAll();

    GkFilletVertex* const kept = m_aFilletVertices[0];
    for (unsigned long i = 1; i < m_aFilletVertices.GetSize(); ++i) {
        GkFilletVertex* const vertex = m_aFilletVertices[i];
        if (!vertex)
            GKFC_FAIL(1006);
        GkTA<GkVertexuse*> uses(0, nullptr, 0);
        vertex->GetVertexuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            vertex->Remove(uses[k]);
            long const status = kept->PostInsert(uses[k]);
            if (status != 1000)
                GKFC_FAIL(status);
            static_cast<GkFilletVertexuse*>(uses[k])->GetTsectPnt()->m_lPointType = 4;
        }
        delete vertex;
    }
    m_aFilletVertices.RemoveAll();
    m_aFilletVertices.Add(kept);
    kept->SetPointClass(GK_POINT_ON_VERTEX, const_cast<GkVertex*>(m_pFilletedVertex));
    kept->SetFilletVertexType(GK_FV_ON_VERTEX);

    // Each rail end now at the vertex takes the vertex's UV point on the
    // face its rail runs on.
    GkTA<GkVertexuse*> modelUses(0, nullptr, 0);
    m_pFilletedVertex->GetVertexuses(modelUses);
    GkTA<GkVertexuse*> uses(0, nullptr, 0);
    kept->GetVertexuses(uses);
    for (unsigned long k = 0; k < uses.GetSize(); ++k) {
        GkTsectPnt* const record = static_cast<GkFilletVertexuse*>(uses[k])->GetTsectPnt();
        GkEdgeuse* const use = uses[k]->GetEdgeuse();
        GkFilletEdge* const edge = use ? static_cast<GkFilletEdge*>(use->GetEdge()) : nullptr;
        GkFace* const face = edge ? edge->GetOriginalFace() : nullptr;
        if (!face)
            GKFC_FAIL(1006);
        GkFilletGeom* const geom = static_cast<GkFilletEdgeuse*>(use)->GetFilletGeom();
        GkFilletSolver* const solver = geom ? geom->GetFilletSolver() : nullptr;
        if (!solver)
            GKFC_FAIL(1006);
        unsigned long const rail = solver->FindIndexOfRailOnFace(face);
        if (rail > 1)
            continue;
        for (unsigned long m = 0; m < modelUses.GetSize(); ++m) {
            GkFaceuse* const faceuse = modelUses[m]->GetFaceuse();
            if (!faceuse || faceuse->GetFace() != face)
                continue;
            GkVector2d uv;
            if (modelUses[m]->ComputeUVPoint(uv) == 1000)
                record->m_vUV[rail][0] = uv;
            break;
        }
    }
    m_bDegenerate = 1;
    return 1;
}

// ---- vertex and edge geometry -----------------------------------------------------------------

long GkFilletCorner::CalcCornerVertGeom()
{
    for (unsigned long i = 0; i < m_aFilletVertices.GetSize(); ++i) {
        GkFilletVertex* const vertex = m_aFilletVertices[i];
        if (!vertex)
            GKFC_FAIL(1006);
        if (vertex->CalcCornerVertGeom() != 1000) {
            InterpreteStatus(vertex->GetStatus());
            GKFC_FAIL(1001);
        }
    }
    return 1000;
}

long GkFilletCorner::CalcCornerEdgeGeom()
{
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize(); ++i) {
        GkFilletEdge* const edge = m_aFilletEdges[i];
        if (!edge)
            continue;
        if (edge->CalcCornerEdgeGeom(m_dApproximationTol) == 1000) {
            GkCurve* const curve = edge->GetCurve();
            if (!curve)
                GKFC_FAIL(1006);
            edge->SetInterval(curve->GetNaturalInterval());
            if (edge->GetStatus() != GK_FS_INTERPOLATED)
                edge->SetStatus(GK_FS_PROCESSED);
            continue;
        }
        // The global merge meets the fillet with its side face itself.
        if (m_pExecutive && m_pExecutive->GetDoGlobalMerge() &&
            edge->GetFilletEdgeType() == GK_FE_FILLET_X_SIDE_FACE) {
            GkBrep* const brep = edge->GetBrep();
            long const status = brep ? brep->DeleteEdge(edge) : 1006;
            if (status != 1000)
                GKFC_FAIL(status);
            m_aFilletEdges[i] = nullptr;
            continue;
        }
        InterpreteStatus(edge->GetStatus());
        GKFC_FAIL(1001);
    }
    for (unsigned long i = m_aFilletEdges.GetSize(); i-- > 0;)
        if (!m_aFilletEdges[i])
            m_aFilletEdges.RemoveAt(i, 1);
    for (unsigned long i = m_aFilletVertices.GetSize(); i-- > 0;)
        if (!m_aFilletVertices[i])
            m_aFilletVertices.RemoveAt(i, 1);
    return 1000;
}

void GkFilletCorner::ReInitializeCornerEdges()
{
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize(); ++i) {
        GkFilletEdge* const edge = m_aFilletEdges[i];
        if (!edge)
            continue;
        delete edge->GetCurve();
        edge->SetCurve(nullptr);
        GkEdgeuse* const primary = edge->GetPrimaryEdgeuse();
        GkEdgeuse* const uses[2] = {primary, primary ? primary->GetMate() : nullptr};
        for (GkEdgeuse* use : uses) {
            if (!use)
                continue;
            delete use->GetUVTrimCurvePointer();
            static_cast<GkFilletEdgeuse*>(use)->SetUVCurve(nullptr);
        }
    }
}

// ---- patches ------------------------------------------------------------------------------------

long GkFilletCorner::CalcCornerGeom()
{
    if (m_bBevel || m_aFilletEdges.GetSize() <= 2)
        return 1000;
    long const status = CreateCornerPatch();
    if (status != 1000)
        GKFC_FAIL(status);
    return 1000;
}

long GkFilletCorner::CreateEndPatch()
{
    GkFilletEdge* end = nullptr;
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize() && !end; ++i) {
        GkFilletEdge* const edge = m_aFilletEdges[i];
        if (!edge)
            GKFC_FAIL(1006);
        if (edge->GetFilletEdgeType() == GK_FE_FILLET_X_SIDE_FACE)
            end = edge;
    }
    if (!end)
        return 1000;
    GkFace* const face = end->GetOriginalFace();
    if (!face)
        GKFC_FAIL(1006);
    GkSurface* surface = GetExtendedSurface(face);
    if (!surface)
        surface = face->GetSurface();
    if (!surface)
        GKFC_FAIL(1006);
    GkSurface* copy = nullptr;
    long const status = surface->CopyAndAddAnalytics(*m_pContext, copy);
    if (status != 1000)
        GKFC_FAIL(status);
    if (!copy)
        GKFC_FAIL(1006);
    m_aSurfaces.Add(copy);
    // The corner geometry stage records the corner's failure, once.
    if (MakeFaceBrep() != 1000)
        return 1001;
    return 1000;
}

long GkFilletNx1Corner::CreateCornerPatch()
{
    if (m_aFilletEdges.GetSize() != 3)
        return 1000;
    long const status = CreateEndPatch();
    if (status != 1000)
        GKFC_FAIL(status);
    return 1000;
}
