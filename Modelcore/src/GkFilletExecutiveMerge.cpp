// The executive's share of the corner patches and the piecewise merge of the
// fillet B-rep into the model.

#include "GkFilletExecutive.h"

#include "GkAttribute.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletCorner.h"
#include "GkFilletGeom.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkRegion.h"
#include "GkRelation.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "gkos_error.h"

#undef GK_FILE
#define GK_FILE "GkFilletExecutive"

void GkFilletExecutive::ForgetTopoEdge(GkEdge* edge)
{
    unsigned long index = 0;
    while (edge && m_aTopoEdges.FindElement(edge, index))
        m_aTopoEdges.RemoveAt(index, 1);
}

// ---- the piecewise merge ----------------------------------------------------------------------

namespace {

// Tags of the merge: a region's void state before it, the fillet surfaces
// that roll on model faces, and the surfaces of blending corners.
unsigned long const kFilletSurfaceTag = 107;
unsigned long const kCornerSurfaceTag = 108;
unsigned long const kVoidStateTag = 109;

#define GKFEM_FAIL(code)                                                                                               \
    do {                                                                                                               \
        long const gkfem_code = (code);                                                                                \
        GK_REPORT(gkfem_code);                                                                                         \
        return gkfem_code;                                                                                             \
    } while (0)

#define GKFEM_CHECK(expression)                                                                                        \
    do {                                                                                                               \
        long const gkfem_status = (expression);                                                                        \
        if (gkfem_status != 1000)                                                                                      \
            GKFEM_FAIL(gkfem_status);                                                                                  \
    } while (0)

GkRegion* my_region_of(GkFaceuse* faceuse)
{
    GkShell* shell = faceuse ? faceuse->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

void my_remove_tags(GkSurface* surface, unsigned long id)
{
    while (GkAttribute* tag = surface->FindAttribute(id))
        surface->RemoveAttribute(tag, 0);
}

} // namespace

long GkFilletExecutive::DoPiecewiseMerge()
{
    if (!m_pModel || !m_pFilletBrep)
        GKFEM_FAIL(1006);
    const GkContext& context = *m_pContext;
    int const wasManifoldSolid = m_pModel->IsManifoldSolid();

    GkTA<GkRegion*> regions(context);
    m_pModel->GetRegions(regions);
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        regions[i]->AddAttribute(new (context) GkLongAttribute(kVoidStateTag, regions[i]->IsVoid() ? 1 : 0,
                                                               GK_ATTR_SHARE_DELETE));

    GkRelation<GkSurface, GkSurface>* relation = new (context) GkRelation<GkSurface, GkSurface>(context, GK_RC_MANY_TO_MANY);
    GkObjDelete relationGuard(relation);

    // Every fillet surface with the faces it rolls on.
    GkTA<GkFilletGeom*> geoms(context);
    for (unsigned long s = 0; s < m_aSolvers.GetSize(); ++s) {
        GkFilletSolver* solver = m_aSolvers[s];
        geoms.ReSet();
        solver->GetFilletGeoms(geoms);
        for (unsigned long g = 0; g < geoms.GetSize(); ++g) {
            GkFilletGeom* geom = geoms[g];
            if (!geom || geom->GetFilletGeomType() == GK_FG_CLIFF_SIDE)
                continue;
            GkEdgeuse* edgeuse = solver->GetEdgeuse(0);
            GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
            GkShell* shell = edgeuse ? edgeuse->GetShell() : nullptr;
            if (!edge || !shell)
                GKFEM_FAIL(1006);
            GkRegion* region = shell->GetRegion();
            long const inside = region && !region->IsVoid() ? 1 : 0;
            for (unsigned long r = 0; r < 2; ++r) {
                GkFilletEdge* rail = geom->GetRail(r);
                GkFace* face = rail ? rail->GetOriginalFace() : nullptr;
                GkSurface* faceSurface = face ? face->GetSurface() : nullptr;
                GkSurface* filletSurface = geom->GetFilletSurface();
                if (!faceSurface || !filletSurface)
                    continue;
                filletSurface->AddAttribute(new (context) GkLongAttribute(kFilletSurfaceTag, inside,
                                                                          GK_ATTR_SHARE_DELETE));
                relation->RelatePair(filletSurface, faceSurface);
            }
        }
    }

    // Every corner surface with the faces around its vertex and beyond its edges.
    GkTA<GkFilletEdge*> edges(context);
    for (unsigned long c = 0; c < m_aCorners.GetSize(); ++c) {
        GkFilletCorner* corner = m_aCorners[c];
        GKFEM_CHECK(corner->InsertIntersectionTopology());
        const GkTA<GkSurface*>& surfaces = corner->GetCornerSurfaces();
        if (corner->IsBlendingCorner() && corner->GetFilletedVertex()) {
            GkTA<GkFace*> faces(context);
            corner->GetFilletedVertex()->GetFaces(faces);
            for (unsigned long f = 0; f < faces.GetSize(); ++f) {
                GkSurface* faceSurface = faces[f]->GetSurface();
                if (!faceSurface)
                    continue;
                for (unsigned long s = 0; s < surfaces.GetSize(); ++s) {
                    relation->RelatePair(surfaces[s], faceSurface);
                    surfaces[s]->AddAttribute(new (context) GkLongAttribute(kCornerSurfaceTag, 0,
                                                                            GK_ATTR_SHARE_DELETE));
                }
            }
        }
        edges.ReSet();
        corner->GetFilletEdges(edges);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkFace* face = edges[e] ? edges[e]->GetOriginalFace() : nullptr;
            GkSurface* faceSurface = face ? face->GetSurface() : nullptr;
            if (!faceSurface)
                continue;
            for (unsigned long s = 0; s < surfaces.GetSize(); ++s)
                relation->RelatePair(surfaces[s], faceSurface);
        }
    }

    GetTopologyIntersector()->Set3DApproximationTolerance(m_pFilletBrep->GetTolerance());
    GkBrep* merged = nullptr;
    GKFEM_CHECK(PiecewiseMerge(relation, 1, 1, merged));

    // A region cut off by a fillet face lies on the side away from the
    // centres of the fillet's sections; it swaps solid and void.
    GkTA<GkFace*> faces(context);
    m_pModel->GetFaces(faces);
    m_pModel->NewMark2();
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface)
            GKFEM_FAIL(1006);
        if (!surface->FindAttribute(kFilletSurfaceTag))
            continue;
        GkVector2d const uv = face->GetUVDomain().Evaluate(0.5, 0.5);
        GkVector3d normal, point, su, sv, suu, suv, svv;
        GKFEM_CHECK(surface->EvaluateNormal(uv, 1, 1, normal));
        GKFEM_CHECK(surface->Evaluate2ndDerivatives(uv, 1, 1, point, su, sv, suu, suv, svv));
        if (svv.Length() < 1e-12)
            continue;
        GkFaceuse* upward = nullptr;
        GkFaceuse* other = nullptr;
        face->GetFaceuses(upward, other);
        GkFaceuse* away = normal.Dot(svv) > 0.0 ? other : upward;
        GkFaceuse* facing = away == upward ? other : upward;
        GkRegion* region = my_region_of(away);
        if (!region || region == my_region_of(facing) || region->IsMarked2())
            continue;
        region->Mark2();
        // A region the merge made carries no former state: it was solid.
        GkAttribute* tag = region->FindAttribute(kVoidStateTag);
        long const wasVoid = tag ? static_cast<GkLongAttribute*>(tag)->GetValue() : 0;
        region->SetIsVoid(wasVoid ? 0 : 1);
    }

    faces.ReSet();
    m_pModel->GetFaces(faces);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkSurface* surface = faces[f] ? faces[f]->GetSurface() : nullptr;
        if (!surface)
            GKFEM_FAIL(1006);
        my_remove_tags(surface, kFilletSurfaceTag);
        my_remove_tags(surface, kCornerSurfaceTag);
    }

    regions.ReSet();
    m_pModel->GetRegions(regions);
    GkTA<GkRegion*> solids(context);
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        if (!regions[i]->IsVoid() && regions[i] != m_pModel->GetInfiniteRegion())
            solids.Add(regions[i]);
    if (solids.GetSize() || !wasManifoldSolid)
        GKFEM_CHECK(m_pModel->MakeManifold(&solids, 0));

    delete m_pFilletBrep;
    m_pFilletBrep = nullptr;
    return 1000;
}
