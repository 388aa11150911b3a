// The executive's share of the corner patches and the piecewise merge of the
// fillet B-rep into the model.

#include "GkFilletExecutive.h"

#include "GkFilletExecutiveInternal.h"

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

// ---- the piecewise merge ----------------------------------------------------------------------

namespace {

// Tags of the merge: a region's void state before it, the fillet surfaces
// that roll on model faces (the id of the fillet edge link), and the
// surfaces of blending corners.
unsigned long const kFilletSurfaceTag = GK_FILLET_BREP_EDGE_LINK_ID;
unsigned long const kCornerSurfaceTag = GK_FILLET_CORNER_SURFACE_TAG_ID;
unsigned long const kVoidStateTag = GK_FILLET_REGION_VOID_TAG_ID;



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
        GKFE_FAIL(1006);
    const GkContext& context = *m_pContext;
    int const wasManifoldSolid = m_pModel->IsManifoldSolid();

    GkTA<GkRegion*> regions(context);
    m_pModel->GetRegions(regions);
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        regions[i]->AddAttribute(new (context) GkLongAttribute(kVoidStateTag, regions[i]->IsVoid() ? 1 : 0,
                                                               GK_ATTR_SHARE_DELETE));

    GkRelation<GkSurface, GkSurface>* relation = new (context) GkRelation<GkSurface, GkSurface>(context, GK_RC_MANY_TO_MANY);
    GkObjDelete relationGuard(relation);

    // Every fillet surface with the faces it rolls on. The merge's copies of
    // a surface share its tags: the run's own are kept to tell its faces.
    GkTA<GkFilletGeom*> geoms(context);
    GkTA<GkAttribute*> runTags(context);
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
                GKFE_FAIL(1006);
            GkRegion* region = shell->GetRegion();
            long const inside = region && !region->IsVoid() ? 1 : 0;
            for (unsigned long r = 0; r < 2; ++r) {
                GkFilletEdge* rail = geom->GetRail(r);
                GkFace* face = rail ? rail->GetOriginalFace() : nullptr;
                GkSurface* faceSurface = face ? face->GetSurface() : nullptr;
                GkSurface* filletSurface = geom->GetFilletSurface();
                if (!faceSurface || !filletSurface)
                    continue;
                GkAttribute* const tag = new (context) GkLongAttribute(kFilletSurfaceTag, inside,
                                                                       GK_ATTR_SHARE_DELETE);
                runTags.Add(tag);
                filletSurface->AddAttribute(tag);
                relation->RelatePair(filletSurface, faceSurface);
            }
        }
    }

    // Every corner surface with the faces around its vertex and beyond its edges.
    GkTA<GkFilletEdge*> edges(context);
    for (unsigned long c = 0; c < m_aCorners.GetSize(); ++c) {
        GkFilletCorner* corner = m_aCorners[c];
        GKFE_CHECK(corner->InsertIntersectionTopology());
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
    GKFE_CHECK(PiecewiseMerge(relation, 1, 1, merged));
    // The relation asks its entries' types when it goes, and the fillet
    // surfaces among them go with the fillet B-rep below: the merge was its
    // last user.
    relationGuard.Clear();
    delete relation;
    relation = nullptr;

    // A region cut off by a fillet face lies on the side away from the
    // centres of the fillet's sections; it swaps solid and void.
    GkTA<GkFace*> faces(context);
    m_pModel->GetFaces(faces);
    m_pModel->NewMark2();
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface)
            GKFE_FAIL(1006);
        GkAttribute* const filletTag = surface->FindAttribute(kFilletSurfaceTag);
        if (!filletTag)
            continue;
        GkVector2d const uv = face->GetUVDomain().Evaluate(0.5, 0.5);
        GkVector3d normal, point, su, sv, suu, suv, svv;
        GKFE_CHECK(surface->EvaluateNormal(uv, 1, 1, normal));
        GKFE_CHECK(surface->Evaluate2ndDerivatives(uv, 1, 1, point, su, sv, suu, suv, svv));
        GkFaceuse* upward = nullptr;
        GkFaceuse* other = nullptr;
        face->GetFaceuses(upward, other);
        // A flat section (a chamfer's) has no centre to tell the side it cuts
        // off: the states it splits would be left to chance, and the run would
        // answer with a solid it did not make.
        if (svv.Length() < 1e-12) {
            unsigned long at = 0;
            if (my_region_of(upward) != my_region_of(other) && runTags.FindElement(filletTag, at))
                GKFE_FAIL(1001);
            continue;
        }
        GkFaceuse* away = normal.Dot(svv) > 0.0 ? other : upward;
        GkFaceuse* facing = away == upward ? other : upward;
        GkRegion* region = my_region_of(away);
        GkRegion* const faced = my_region_of(facing);
        if (!region || region == faced || region->IsMarked2())
            continue;
        region->Mark2();
        // The side towards the arcs' centre keeps the state it had before the
        // merge: a region the merge splits comes out void or not by chance
        // (at a box corner of three rounds the material came out void). A
        // later face may still find it cut off.
        GkAttribute* const facedTag = faced && !faced->IsMarked2() && faced != m_pModel->GetInfiniteRegion()
                                          ? faced->FindAttribute(kVoidStateTag)
                                          : nullptr;
        if (facedTag)
            faced->SetIsVoid(static_cast<GkLongAttribute*>(facedTag)->GetValue() ? 1 : 0);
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
            GKFE_FAIL(1006);
        my_remove_tags(surface, kFilletSurfaceTag);
        my_remove_tags(surface, kCornerSurfaceTag);
    }

    regions.ReSet();
    m_pModel->GetRegions(regions);
    GkTA<GkRegion*> solids(context);
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        if (!regions[i]->IsVoid() && regions[i] != m_pModel->GetInfiniteRegion())
            solids.Add(regions[i]);
    if (solids.GetSize() || !wasManifoldSolid) {
        GKFE_CHECK(m_pModel->MakeManifold(&solids, 0));
        // Making the B-rep manifold leaves only faces between a solid region
        // and another, and calls every region but the outside solid: one that
        // was not among the solids is a cavity the solids enclose, and stays
        // void.
        regions.ReSet();
        m_pModel->GetRegions(regions);
        unsigned long where = 0;
        for (unsigned long i = 0; i < regions.GetSize(); ++i)
            if (regions[i] != m_pModel->GetInfiniteRegion() && !solids.FindElement(regions[i], where))
                regions[i]->SetIsVoid(1);
    }

    my_DropFilletBrep();
    return 1000;
}

// ---- merging two three-by-two corners -----------------------------------------------------

namespace {

GkFilletVertex* my_vertex_of(GkEdgeuse* edgeuse)
{
    GkVertexuse* use = edgeuse ? edgeuse->GetVertexuse() : nullptr;
    return use ? static_cast<GkFilletVertex*>(use->GetVertex()) : nullptr;
}

// Makes the corner's single edge start at the vertex and carry a fillet
// geometry other than the one going away, and hands it to the new corner.
void my_take_over_edge(GkFilletEdge* edge, GkFilletVertex* start, GkFilletGeom* geom, GkFilletCorner* corner)
{
    if (edge->GetVertex() != start) {
        GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
        edge->Remove(primary);
        edge->PostInsert(primary);
    }
    GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse());
    GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(primary->GetMate());
    if (primary->GetFilletGeom() == geom) {
        primary->SetFilletGeom(mate->GetFilletGeom());
        mate->SetFilletGeom(nullptr);
    }
    edge->SetFilletCorner(corner);
}

} // namespace

long GkFilletExecutive::TestAndConvertFilletGeom(GkFilletGeom* geom, int& converted)
{
    converted = 0;
    if (!geom)
        GKFE_FAIL(1006);
    GkFilletVertex* s[2] = {nullptr, nullptr};
    GkFilletVertex* e[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        GkFilletEdge* rail = geom->GetRail(i);
        GkEdgeuse* primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
        s[i] = my_vertex_of(primary);
        e[i] = my_vertex_of(primary ? primary->GetMate() : nullptr);
        if (!s[i] || !e[i])
            GKFE_FAIL(1006);
    }
    GkFilletCorner* a = s[0]->GetFilletCorner();
    GkFilletCorner* b = e[0]->GetFilletCorner();
    if (!a || !b)
        GKFE_FAIL(1006);
    // A fillet that returns to its own corner joins no two corners.
    if (a == b || a->IsTopologyAdjusted() || b->IsTopologyAdjusted())
        return 1000;
    GkVector3d d[2];
    for (int i = 0; i < 2; ++i) {
        if (a->GetCornerType() != 5 || b->GetCornerType() != 5 || !s[i]->IsProcessed() || !e[i]->IsProcessed())
            return 1000;
        d[i] = e[i]->GetPoint() - s[i]->GetPoint();
    }
    GkFilletSolver* solver = geom->GetFilletSolver();
    if (!solver)
        GKFE_FAIL(1006);
    double const tol = solver->GetApproximationTol();
    if (tol > d[0].Length() || tol > d[1].Length() || d[0].Dot(d[1]) > 0.0)
        return 1000;
    int k = 0;
    if (s[0]->GetFilletVertexType() == GK_FV_MATE && e[0]->GetFilletVertexType() == GK_FV_MATE)
        k = 0;
    else if (s[1]->GetFilletVertexType() == GK_FV_MATE && e[1]->GetFilletVertexType() == GK_FV_MATE)
        k = 1;
    else
        GKFE_FAIL(1001);

    unsigned long posA = 0, posB = 0, posSolver = 0;
    if (a->m_aFilletEdges.GetSize() != 1 || b->m_aFilletEdges.GetSize() != 1 || !a->m_aFilletEdges[0] ||
        !b->m_aFilletEdges[0] || !m_aCorners.FindElement(a, posA) || !m_aCorners.FindElement(b, posB))
        GKFE_FAIL(1001);
    if (!a->GetFilletedVertex() || !b->GetFilletedVertex())
        GKFE_FAIL(1006);
    if (!m_aSolvers.FindElement(solver, posSolver))
        GKFE_FAIL(1001);

    // Rail k shrinks to the point where the rails beside it meet.
    GkFilletEdge* collapsed = geom->GetRail(k);
    geom->SetRail(k, nullptr);
    RemoveTopoEdge(collapsed);
    delete collapsed;
    GkTA<GkVertexuse*> uses(*m_pContext);
    e[k]->GetVertexuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        e[k]->Remove(uses[i]);
        s[k]->PostInsert(uses[i]);
    }
    GkFilletVertex* const gone = e[k];
    delete gone;
    e[k] = nullptr;
    GkFilletVertex* meet = s[k];
    meet->SetFilletVertexType(GK_FV_RAIL_X_RAIL);
    for (unsigned long m = 0; m < 2; ++m) {
        GkFilletVertex* mate = meet->GetMate(m);
        if (!mate)
            continue;
        if (mate->GetMate(0) == meet)
            mate->SetMate(0, nullptr);
        if (mate->GetMate(1) == meet)
            mate->SetMate(1, nullptr);
    }
    meet->SetMate(0, nullptr);
    meet->SetMate(1, nullptr);
    meet->SetStatus(GK_FS_UNPROCESSED);
    // Past this point the conversion must run to its end: a failing point
    // is only reported, the corner geometry computes it again.
    long const placed = meet->CalcRailIntRail();
    if (placed != 1000)
        GK_REPORT(placed);

    // The other rail becomes a cross section of the new corner.
    GkFilletEdge* section = geom->GetRail(1 - k);
    section->SetFilletEdgeType(GK_FE_CROSS_SECTION);
    GkFilletEdgeuse* sectionUse = static_cast<GkFilletEdgeuse*>(section->GetPrimaryEdgeuse());
    sectionUse->SetFilletGeom(nullptr);
    static_cast<GkFilletEdgeuse*>(sectionUse->GetMate())->SetFilletGeom(nullptr);
    geom->SetRail(1 - k, nullptr);

    GkFilletConvexNxNCorner* corner = new (*m_pContext) GkFilletConvexNxNCorner(
        *m_pContext, nullptr, nullptr, nullptr, this, solver->GetApproximationTol(), solver->GetTangencyTolerance());
    if (!corner)
        GKFE_FAIL(1006);
    meet->SetFilletCorner(corner);
    s[1 - k]->SetFilletCorner(corner);
    e[1 - k]->SetFilletCorner(corner);
    corner->m_aFilletVertices.Add(s[1 - k]);
    corner->m_aFilletVertices.Add(e[1 - k]);
    corner->m_aFilletVertices.Add(meet);
    section->SetFilletCorner(corner);
    corner->m_aFilletEdges.Add(section);

    // Whatever else the two corners made now belongs to the new one.
    for (GkFilletCorner* old : {a, b})
        for (unsigned long i = 0; i < old->m_aFilletVertices.GetSize(); ++i) {
            GkFilletVertex* v = old->m_aFilletVertices[i];
            if (v && v != gone && v->GetFilletCorner() == old)
                v->SetFilletCorner(corner);
        }
    GkFilletEdge* edgeB = b->m_aFilletEdges[0];
    my_take_over_edge(edgeB, e[1 - k], geom, corner);
    b->m_aFilletVertices.ReSet();
    corner->m_aFilletEdges.Add(edgeB);
    GkFilletEdge* edgeA = a->m_aFilletEdges[0];
    my_take_over_edge(edgeA, meet, geom, corner);
    a->m_aFilletVertices.ReSet();
    corner->m_aFilletEdges.Add(edgeA);

    unsigned long const low = posA < posB ? posA : posB;
    unsigned long const high = posA < posB ? posB : posA;
    m_aCorners[low] = corner;
    m_aCorners.RemoveAt(high, 1);
    // Both model vertices answer with the merged corner now.
    for (GkFilletCorner* old : {a, b})
        if (const GkVertex* vertex = old->GetFilletedVertex())
            m_mVertexCorners.SetAt(const_cast<GkVertex*>(vertex), corner);
    delete a;
    delete b;

    // The solver goes with every way to it, and no fillet edgeuse keeps a
    // piece of it.
    m_aSolvers.RemoveAt(posSolver, 1);
    for (unsigned long k = 0; k < 2; ++k)
        if (GkEdgeuse* use = solver->GetEdgeuse(k))
            if (m_mEdgeuseSolvers.GetValueAt(use) == solver)
                m_mEdgeuseSolvers.RemoveKey(use);
    GkTA<GkFilletGeom*> pieces(*m_pContext);
    solver->GetFilletGeoms(pieces);
    for (unsigned long g = 0; g < pieces.GetSize(); ++g) {
        GkTA<GkFilletEdgeuse*> users(*m_pContext);
        users.Append(pieces[g]->GetReferencedFilletEdgeuses());
        for (unsigned long u = 0; u < users.GetSize(); ++u)
            if (users[u] && users[u]->GetFilletGeom() == pieces[g])
                users[u]->SetFilletGeom(nullptr);
    }
    delete solver;
    converted = 1;
    return 1000;
}
