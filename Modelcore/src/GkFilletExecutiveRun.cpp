// The rounding run of the fillet executive: the staged fillet B-rep, its
// imprint on the model, the trimming, the merge, the sewing and the clean-up
// of the edges the fillets made superfluous.

#include "GkFilletExecutive.h"

#include "GkFilletExecutiveInternal.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletCorner.h"
#include "GkBSplineSurface.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletExecutive"



namespace {

// Every fillet geometry of every solver, in order.
void my_all_geoms(const GkTA<GkFilletSolver*>& solvers, GkTA<GkFilletGeom*>& geoms)
{
    GkTA<GkFilletGeom*> some(0, nullptr, 0);
    for (unsigned long i = 0; i < solvers.GetSize(); ++i) {
        solvers[i]->GetFilletGeoms(some);
        geoms.Append(some);
    }
}

GkFilletEdge* my_fillet_edge(GkEdgeuse* use) { return use ? static_cast<GkFilletEdge*>(use->GetEdge()) : nullptr; }

// By solver, the void cavity its edge bounds and the material on its other
// side: of the two regions the edge's filleted use and its mate lie in, the
// void one and the other, when just one is void and neither is the outside;
// two nulls otherwise. (Which of the two the filleted use lies in depends on
// the edge: on an edge that is convex seen from the material it may be the
// cavity's side.)
void my_cavity_regions(const GkBrep& model, const GkTA<GkFilletSolver*>& solvers, std::vector<GkRegion*>& cavities,
                       std::vector<GkRegion*>& materials)
{
    GkRegion* const outside = model.GetInfiniteRegion();
    for (unsigned long i = 0; i < solvers.GetSize(); ++i) {
        GkEdgeuse* const use = solvers[i] ? solvers[i]->GetEdgeuse(0) : nullptr;
        GkEdgeuse* const mate = use ? use->GetMate() : nullptr;
        GkShell* const nearShell = use ? use->GetShell() : nullptr;
        GkShell* const farShell = mate ? mate->GetShell() : nullptr;
        GkRegion* const near = nearShell ? nearShell->GetRegion() : nullptr;
        GkRegion* const far = farShell ? farShell->GetRegion() : nullptr;
        int const cavity =
            near && far && near != far && near != outside && far != outside && near->IsVoid() != far->IsVoid();
        cavities.push_back(cavity ? (near->IsVoid() ? near : far) : nullptr);
        materials.push_back(cavity ? (near->IsVoid() ? far : near) : nullptr);
    }
}

GkRegion* my_region_of(GkFaceuse* use)
{
    GkShell* const shell = use ? use->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

// The faceuse of a face with the given orientation, and the other.
GkFaceuse* my_faceuse_of(GkFace* face, GkOrTy orientation, GkFaceuse*& other)
{
    GkFaceuse* const up = face->GetUpwardFaceuse();
    GkFaceuse* const down = up ? up->GetOtherFaceuse() : nullptr;
    GkFaceuse* const use = up && up->GetOrientation() == orientation ? up : down;
    other = use == up ? down : up;
    return use;
}

// Whether the insertion already put every open edge of the fillet B-rep into
// the model whole: each is related to a model edge whose two ends are the
// model vertices its own ends are related to. The global intersection of such
// an edge with the model finds that model edge along its whole length and
// nothing else (a model edge or vertex touching its interior would have split
// the inserted edge), so it only repeats relations that are already there.
int my_open_edges_imprinted(GkTopologyIntersector const& intersector, GkBrep const* fillet)
{
    GkTA<GkEdge*> open(*fillet->GetContext());
    if (fillet->GetLaminaEdges(open) != 1000)
        return 0;
    for (unsigned long i = 0; i < open.GetSize(); ++i) {
        GkEdge* const edge = open[i];
        GkTopology* const related = intersector.GetBrep(edge);
        if (!related || !related->IsKindOf(GK_TYPE_EDGE))
            return 0;
        GkEdge* const modelEdge = static_cast<GkEdge*>(related);
        GkVertex* const start = edge->GetStartVertex();
        GkVertex* const modelStart = modelEdge->GetStartVertex();
        if (!start || !modelStart)
            return 0;
        GkTopology* const a = intersector.GetBrep(start);
        GkTopology* const b = intersector.GetBrep(edge->GetOtherVertex(start));
        GkVertex* const modelEnd = modelEdge->GetOtherVertex(modelStart);
        if (!a || !b || !modelEnd)
            return 0;
        if (!((a == modelStart && b == modelEnd) || (a == modelEnd && b == modelStart)))
            return 0;
    }
    return 1;
}

// The schedule of gkfillet_SewWithGrowingTolerance reads the model's largest
// extent only against the tolerances it tries. Bounds of the extent that no
// tried tolerance falls between answer every one of those comparisons as the
// extent itself would, without the model's box, which would cut every edge
// curve's spans only to measure it: extent is then the low bound.
bool my_extent_decides(const GkBrep& model, double tolerance, double& extent)
{
    double low = 0.0, high = 0.0;
    if (!gkbrep_ExtentBounds(model, low, high))
        return false;
    double const below = 0.0008 * low;
    double const above = 0.0008 * high;
    double t = std::max(0.1 * tolerance, 1e-12);
    for (int doublings = 0; doublings <= 64; ++doublings, t *= 2.0)
        if (!(t < below) && t < above)
            return false;
    extent = low;
    return true;
}

} // namespace

// ---- the fillet B-rep -------------------------------------------------------------------

long GkFilletExecutive::CreateFilletBrep(GkFilletErrorInfo* errorInfo)
{
    if (!m_pModel || !m_pFilletBrep)
        GKFE_FAIL(1006);
    double const tolerance = m_pModel->GetTolerance();
    m_pFilletBrep->SetTolerance(0.1 * tolerance);
    m_pErrorInfo = errorInfo;

    // Each stage visits every corner or every solver, so that every failure
    // of the stage is recorded, and only then gives up.
    int failed = 0;
    for (unsigned long i = 0; i < m_aCorners.GetSize(); ++i) {
        GkFilletCorner* corner = m_aCorners[i];
        if (corner->MakeCornerTopology() != 1000) {
            FilletCornerErr(corner, GK_FILLET_ERR_CORNER_TOPOLOGY);
            failed = 1;
        }
        if (corner->CalcCornerVertGeom() != 1000) {
            FilletCornerErr(corner, GK_FILLET_ERR_CORNER_VERTEX_GEOM);
            failed = 1;
        }
    }
    if (failed)
        return 1001;

    // A corner collapsed to its vertex is not adjusted; an answer that is
    // neither yes nor no is the adjustment's failure.
    for (unsigned long i = 0; i < m_aCorners.GetSize(); ++i) {
        GkFilletCorner* corner = m_aCorners[i];
        int const degenerate = corner->CheckDegeneracy();
        if (degenerate == 1)
            continue;
        if (degenerate != 0 || corner->AdjustTopology() != 1000) {
            FilletCornerErr(corner, GK_FILLET_ERR_CORNER_ADJUST_TOPOLOGY);
            failed = 1;
        }
    }
    if (failed)
        return 1001;

    for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i)
        if (m_aSolvers[i]->CalcFilletGeom() != 1000) {
            FilletSolverErr(m_aSolvers[i], GK_FILLET_ERR_FILLET_GEOM);
            failed = 1;
        }
    if (failed)
        return 1001;

    for (unsigned long i = 0; i < m_aCorners.GetSize(); ++i) {
        GkFilletCorner* corner = m_aCorners[i];
        if (corner->CalcCornerVertGeom() != 1000) {
            FilletCornerErr(corner, GK_FILLET_ERR_CORNER_VERTEX_GEOM);
            failed = 1;
        }
        if (corner->CalcCornerEdgeGeom() != 1000) {
            FilletCornerErr(corner, GK_FILLET_ERR_CORNER_EDGE_GEOM);
            failed = 1;
        }
    }
    if (failed)
        return 1001;

    for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i)
        if (m_aSolvers[i]->TrimRails() != 1000) {
            FilletSolverErr(m_aSolvers[i], GK_FILLET_ERR_TRIM_RAILS);
            failed = 1;
        }
    if (failed)
        return 1001;

    if (m_bDoRollOverTest) {
        GkTA<GkFilletCorner*> disturbed(*m_pContext);
        for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i)
            if (m_aSolvers[i]->TestRollOver(disturbed) != 1000) {
                FilletSolverErr(m_aSolvers[i], GK_FILLET_ERR_ROLL_OVER);
                failed = 1;
            }
        for (unsigned long i = 0; i < disturbed.GetSize(); ++i) {
            GkFilletCorner* corner = disturbed[i];
            if (!corner)
                continue;
            corner->ReInitializeCornerEdges();
            if (corner->CalcCornerEdgeGeom() != 1000) {
                FilletCornerErr(corner, GK_FILLET_ERR_CORNER_EDGE_GEOM);
                failed = 1;
            }
        }
        if (failed)
            return 1001;
    }

    for (unsigned long i = 0; i < m_aCorners.GetSize(); ++i)
        if (m_aCorners[i]->CalcCornerGeom() != 1000) {
            FilletCornerErr(m_aCorners[i], GK_FILLET_ERR_CORNER_GEOM);
            failed = 1;
        }
    if (failed)
        return 1001;

    GkTA<GkFilletGeom*> geoms(*m_pContext);
    for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i) {
        m_aSolvers[i]->GetFilletGeoms(geoms);
        for (unsigned long j = 0; j < geoms.GetSize(); ++j)
            if (geoms[j]->MakeFaceBrep(m_pFilletBrep) != 1000) {
                FilletSolverErr(m_aSolvers[i], GK_FILLET_ERR_FILLET_FACE);
                failed = 1;
            }
    }
    if (failed)
        return 1001;

    GkTA<GkEdge*> edges(*m_pContext);
    m_pFilletBrep->GetEdges(edges);
    if (m_pFilletEdgeTag)
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->FindAttribute(GK_FILLET_EDGE_MARKER_ID) != m_pFilletEdgeTag)
                edges[i]->AddAttribute(m_pFilletEdgeTag);

    // Two passes: the faces' common boundaries at the fillet B-rep's own
    // tolerance, then what is left at the model's. A pair that cannot be
    // glued stays open for the merge to deal with.
    {
        GkSewCallBack callBack;
        GkSew sew(callBack, m_pFilletBrep->GetTolerance(), 1, 1);
        sew.m_bMaintainRegions = 0;
        sew.m_bIgnoreGlueFailures = 1;
        sew.m_bQuickDistanceCheck = 1;
        for (int pass = 0; pass < 2; ++pass) {
            if (pass)
                sew.SetSewingTolerance(tolerance);
            unsigned long sewn = 0, open = 0;
            double vertexGap = 0.0, edgeGap = 0.0;
            if (sew.DoSewing(m_pFilletBrep, nullptr, nullptr, sewn, open, vertexGap, edgeGap) != 1000) {
                FilletExecErr(GK_FILLET_ERR_SEW_FILLET_BREP);
                return 1001;
            }
        }
    }
    m_pFilletBrep->SetTolerance(tolerance);
    return 1000;
}

// ---- the run ----------------------------------------------------------------------------

// The trimming opens a cavity's walls along a round of one of its edges, and
// the cavity, the material and whatever else the open walls reach become one
// region until the sewing closes them again. Every faceuse of those regions
// remembers the region it was in, and whether that was void: the sewing
// parts the region again, but not along the old sides.
struct GkFilletExecutive::my_Cavities {
    struct Side {
        GkFace* face;
        GkOrTy orientation; // of the faceuse
        GkRegion* region;   // as it was before the trimming; a name only
        int isVoid;
    };
    std::vector<GkRegion*> regions;   // by solver, the cavity; null for an edge of no cavity
    std::vector<GkRegion*> materials; // by solver, the material beside it
    std::vector<Side> sides;
    GkRegion* outside = nullptr; // the model's outside when the sides were taken
    bool Any() const
    {
        for (GkRegion* region : regions)
            if (region)
                return true;
        return false;
    }
};

long GkFilletExecutive::DoFilleting(GkFilletErrorInfo* errorInfo)
{
    // Copies of the same rails and rims, to the bit, are tested for arcs
    // again as each is given its analytic form: the tests are kept for the run.
    gkbsc_ArcScope arcs;
    if (errorInfo)
        errorInfo->m_lStage = 0;
    if (CreateFilletBrep(errorInfo) != 1000) {
        FilletExecErr(GK_FILLET_ERR_NO_FILLET_BREP);
        return 1001;
    }
    if (errorInfo)
        errorInfo->m_lStage = 1;
    // The model may be edited for this call only, whichever way it returns.
    GkTemporaryChangeValue<int> editing(m_pModel->EditInProgressFlag(), 1);
    m_pModel->SetMakeComposites(1);
    GkTopologyIntersector* const intersector = GetTopologyIntersector();
    intersector->SetPrimaryBrep(m_pModel);
    intersector->SetOtherBrep(m_pFilletBrep);

    if (m_bDoPiecewiseMerge) {
        long const status = DoPiecewiseMerge();
        if (status != 1000)
            GKFE_FAIL(status);
        return 1000;
    }

    GKFE_CHECK(SetFilletBrepEdgeMap());
    // Read before the insertion edits the model around the edges.
    my_Cavities cavities;
    my_cavity_regions(*m_pModel, m_aSolvers, cavities.regions, cavities.materials);

    if (m_bDoInsertion) {
        GkTA<GkFilletGeom*> geoms(*m_pContext);
        my_all_geoms(m_aSolvers, geoms);
        for (unsigned long i = 0; i < geoms.GetSize(); ++i)
            GKFE_CHECK(geoms[i]->InsertIntersectionTopology(nullptr));
        for (unsigned long i = 0; i < m_aCorners.GetSize(); ++i)
            GKFE_CHECK(m_aCorners[i]->InsertIntersectionTopology());
        if (errorInfo)
            errorInfo->m_lStage = 2;
    }

    if (m_bAddOnly) {
        GKFE_CHECK(m_pModel->MergeBrep(*m_pFilletBrep, 0, 0, 0));
        my_DropFilletBrep();
        return 1000;
    }

    double const tolerance = m_pModel->GetTolerance();
    if (m_bDoGlobalMerge) {
        // Both B-reps' open edges take part, unless the fillet B-rep's are
        // all in the model already; then only the model's are left to do.
        intersector->m_nLaminaEdgeMode = my_open_edges_imprinted(*intersector, m_pFilletBrep) ? 2 : 1;
        intersector->Set3DApproximationTolerance(tolerance);
        GKFE_CHECK(intersector->IntersectInsertRelate());
        if (errorInfo)
            errorInfo->m_lStage = 3;
    }

    if (m_bDoTrimming) {
        // Tags the run hands to the merged edges; they go with the run.
        GkTA<GkAttribute*> tags(*m_pContext);
        GkObjsDelete<GkAttribute*> tagsGuard(&tags);
        long status = my_TrimAndMerge(errorInfo, tags, cavities);
        if (status != 1000)
            return status;
        double extent = 0.0;
        if (!my_extent_decides(*m_pModel, tolerance, extent)) {
            GkExtent3d box;
            GKFE_CHECK(m_pModel->CalculateBoundingBox(box, 0));
            extent = box.GetSize().GetMaxDimension();
        }
        GkSewCallBack callBack;
        GkSew sew(callBack, 0.1 * tolerance, 1, 1);
        GkBrep* const model = m_pModel;
        status = gkfillet_SewWithGrowingTolerance(
            tolerance, extent, [&sew, model](double t, unsigned long& open) {
                sew.SetSewingTolerance(t);
                unsigned long sewn = 0;
                double vertexGap = 0.0, edgeGap = 0.0;
                return sew.DoSewing(model, nullptr, nullptr, sewn, open, vertexGap, edgeGap);
            });
        if (status != 1000) {
            FilletExecErr(GK_FILLET_ERR_SEW_MODEL);
            return 1001;
        }
        GKFE_CHECK(my_RestoreCavities(cavities));
        intersector->SetPrimaryBrep(m_pModel);
        GKFE_CHECK(my_FinishTopoEdges(tags));
        GKFE_CHECK(BooleanPostProcess(1));
        my_DropFilletBrep();
        if (errorInfo)
            errorInfo->m_lStage = 5;
    }

    // A non-manifold edge is told, not refused: the rounding itself went through.
    GkTA<GkEdge*> edges(*m_pContext);
    m_pModel->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!edges[i]->IsManifold() && !edges[i]->IsLamina() && !edges[i]->IsWire()) {
            FilletExecErr(GK_FILLET_ERR_NON_MANIFOLD_RESULT);
            break;
        }
    return 1000;
}

long GkFilletExecutive::my_TrimAndMerge(GkFilletErrorInfo* errorInfo, GkTA<GkAttribute*>& tags,
                                        my_Cavities& cavities)
{
    GkTopologyIntersector* const intersector = GetTopologyIntersector();
    // The second marks bound the face walks of the trimming: the model
    // vertices and edges the fillet B-rep touches, and their partners.
    GkRegion* const outside = m_pModel->GetInfiniteRegion();
    if (outside)
        outside->NewMark2();
    GkTA<GkVertex*> vertices(*m_pContext);
    m_pModel->GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (GkTopology* other = intersector->GetOther(vertices[i])) {
            vertices[i]->Mark2();
            other->Mark2();
        }
    GkTA<GkEdge*> edges(*m_pContext);
    m_pModel->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (GkTopology* other = intersector->GetOther(edges[i])) {
            edges[i]->Mark2();
            other->Mark2();
        }
    for (unsigned long i = 0; i < m_aTopoEdges.GetSize(); ++i) {
        GkFilletEdge* edge = static_cast<GkFilletEdge*>(m_aTopoEdges[i]);
        if (edge && edge->GetStatus() == GK_FS_INTERPOLATED && edge->m_pInsertedModelEdge)
            edge->m_pInsertedModelEdge->Mark2();
    }

    GkTA<GkFace*> keep(*m_pContext);
    GkTA<GkFace*> remove(*m_pContext);
    GkTA<GkFilletGeom*> geoms(*m_pContext);
    my_all_geoms(m_aSolvers, geoms);
    for (unsigned long i = 0; i < geoms.GetSize(); ++i)
        GKFE_CHECK(geoms[i]->TrimOriginalSurfaces(keep, remove));
    GkTA<GkFace*> filletFaces(*m_pContext);
    m_pFilletBrep->GetFaces(filletFaces);
    unsigned long where = 0;
    for (unsigned long i = 0; i < filletFaces.GetSize(); ++i)
        if (!keep.FindElement(filletFaces[i], where))
            remove.AddUnique(filletFaces[i]);
    // The sides of the faces of the cavities and the material beside them,
    // while the trimming has not yet joined those regions.
    int const cavity = cavities.Any();
    if (cavity) {
        GkTA<GkRegion*> regions(*m_pContext);
        m_pModel->GetRegions(regions);
        std::unordered_set<GkRegion*> joined;
        for (unsigned long i = 0; i < cavities.regions.size(); ++i)
            if (cavities.regions[i] && regions.FindElement(cavities.regions[i], where) &&
                regions.FindElement(cavities.materials[i], where)) {
                joined.insert(cavities.regions[i]);
                joined.insert(cavities.materials[i]);
            }
        cavities.outside = m_pModel->GetInfiniteRegion();
        GkTA<GkFace*> faces(*m_pContext);
        m_pModel->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize() && joined.size(); ++i) {
            GkFaceuse* down = nullptr;
            GkFaceuse* const up = my_faceuse_of(faces[i], 1, down);
            GkRegion* const a = my_region_of(up);
            GkRegion* const b = my_region_of(down);
            if (!a || !b || (!joined.count(a) && !joined.count(b)))
                continue;
            cavities.sides.push_back({faces[i], 1, a, a->IsVoid()});
            cavities.sides.push_back({faces[i], 2, b, b->IsVoid()});
        }
    }
    GKFE_CHECK(intersector->DeleteFaces(remove));
    if (cavity) {
        GkTA<GkFace*> faces(*m_pContext);
        m_pModel->GetFaces(faces);
        std::unordered_set<GkFace*> left(faces.GetDataArray(), faces.GetDataArray() + faces.GetSize());
        cavities.sides.erase(std::remove_if(cavities.sides.begin(), cavities.sides.end(),
                                            [&left](const my_Cavities::Side& side) { return !left.count(side.face); }),
                             cavities.sides.end());
    }

    GkTA<GkEdge*> filletEdges(*m_pContext);
    m_pFilletBrep->GetEdges(filletEdges);
    for (unsigned long i = 0; i < m_aTopoEdges.GetSize(); ++i) {
        GkFilletEdge* edge = static_cast<GkFilletEdge*>(m_aTopoEdges[i]);
        if (!edge)
            continue;
        if (edge->GetStatus() == GK_FS_INTERPOLATED) {
            // The corner patch left the lifted curve in the trim-curve slot;
            // the model edge made for the edge takes a copy as its curve.
            GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
            GkCurve* lifted = primary ? primary->GetUVTrimCurvePointer() : nullptr;
            if (!lifted)
                GKFE_FAIL(1006);
            GkCurve* copy = nullptr;
            GKFE_CHECK(lifted->Copy(*m_pContext, copy));
            GkObjDelete copyGuard(copy);
            GkEdge* model = edge->m_pInsertedModelEdge;
            if (!model)
                GKFE_FAIL(1006);
            if (!model->IsLamina())
                GKFE_FAIL(1001);
            if (GkEdgeuse* use = model->GetPrimaryEdgeuse())
                use->SetUVTrimCurve(nullptr, 0.0);
            GkCurve* old = model->GetCurve();
            if (!old)
                GKFE_FAIL(1006);
            delete old;
            copyGuard.Clear();
            model->SetCurve(copy);
            copy->SetOwner(model);
            model->SetInterval(copy->GetNaturalInterval());
        } else if ((edge->GetFilletEdgeType() == GK_FE_ON_EDGE ||
                    edge->GetFilletEdgeType() == GK_FE_TOPO_EDGE_ON_SIDE_FACE) &&
                   edge->GetCurve()) {
            GkEdge* brepEdge = edge->GetFilletBrepEdge();
            if (brepEdge && filletEdges.FindElement(brepEdge, where)) {
                GkAttribute* tag = new (*m_pContext) GkAttribute(GK_FILLET_TOPO_EDGE_TAG_ID, GK_ATTR_SHARE_KEEP);
                if (!tag)
                    GKFE_FAIL(1006);
                tags.Add(tag);
                brepEdge->AddAttribute(tag);
            }
        }
    }

    // The fillet B-rep's faces all lie in its outside, and the merge puts
    // them in the model's. A round of an edge of a void cavity meets the
    // cavity's walls, whose open edges now lie between the material and the
    // cavity: left outside, its sheet shares no region with them and the
    // sewing joins nothing. Each sheet that holds a rail of such a round goes
    // into the cavity once merged; the merge appends the copies of the
    // B-rep's outside shells to the model's in their order.
    GkTA<GkShell*> sheets(*m_pContext);
    GkTA<GkRegion*> homes(*m_pContext);
    for (unsigned long i = 0; i < m_aSolvers.GetSize() && i < cavities.regions.size(); ++i) {
        // The cavity is where the trimming left its walls' inner sides.
        GkRegion* home = nullptr;
        for (const my_Cavities::Side& side : cavities.sides)
            if (cavities.regions[i] && side.region == cavities.regions[i]) {
                GkFaceuse* other = nullptr;
                home = my_region_of(my_faceuse_of(side.face, side.orientation, other));
                break;
            }
        if (!home || home == m_pModel->GetInfiniteRegion())
            continue;
        GkTA<GkFilletGeom*> pieces(*m_pContext);
        m_aSolvers[i]->GetFilletGeoms(pieces);
        for (unsigned long j = 0; j < pieces.GetSize(); ++j)
            for (unsigned long k = 0; k < 2; ++k) {
                GkFilletEdge* const rail = pieces[j]->GetRail(k);
                GkEdge* const brepEdge = rail ? rail->GetFilletBrepEdge() : nullptr;
                if (!brepEdge || !filletEdges.FindElement(brepEdge, where))
                    continue;
                GkEdgeuse* const use = brepEdge->GetPrimaryEdgeuse();
                GkShell* const sheet = use ? use->GetShell() : nullptr;
                if (!sheet || sheet->GetRegion() != m_pFilletBrep->GetInfiniteRegion())
                    continue;
                // A sheet claimed by two cavities stays where it is.
                if (sheets.FindElement(sheet, where)) {
                    if (homes[where] != home)
                        homes[where] = nullptr;
                } else {
                    sheets.Add(sheet);
                    homes.Add(home);
                }
            }
    }
    GkTA<GkShell*> filletSheets(*m_pContext);
    unsigned long modelSheets = 0;
    if (sheets.GetSize()) {
        m_pFilletBrep->GetInfiniteRegion()->GetShells(filletSheets);
        GkTA<GkShell*> before(*m_pContext);
        m_pModel->GetInfiniteRegion()->GetShells(before);
        modelSheets = before.GetSize();
    }

    GKFE_CHECK(m_pModel->MergeBrep(*m_pFilletBrep, 0, 0, 0));
    if (errorInfo)
        errorInfo->m_lStage = 4;
    if (sheets.GetSize()) {
        GkRegion* const outside = m_pModel->GetInfiniteRegion();
        GkTA<GkShell*> after(*m_pContext);
        outside->GetShells(after);
        GkTA<GkRegion*> regions(*m_pContext);
        m_pModel->GetRegions(regions);
        if (after.GetSize() == modelSheets + filletSheets.GetSize())
            for (unsigned long j = 0; j < filletSheets.GetSize(); ++j) {
                unsigned long at = 0;
                if (!sheets.FindElement(filletSheets[j], at) || !homes[at] || !regions.FindElement(homes[at], where))
                    continue;
                GkShell* const copy = after[modelSheets + j];
                GKFE_CHECK(outside->Remove(copy));
                GKFE_CHECK(homes[at]->PostInsert(copy));
            }
    }
    // The merged fillet B-rep is deleted only after the post-process: the
    // intersector's relations still name its vertices and edges.
    return 1000;
}

long GkFilletExecutive::my_RestoreCavities(const my_Cavities& cavities)
{
    // The sewing that closes a cavity's walls again splits the one region
    // their opening made, but it puts the side it closed from, which may be
    // the material's, in a region of its own and leaves every other shell
    // (the material's outside, an island in the cavity) where it was. Each
    // shell goes back to the fellows it had, in as many regions as there were,
    // each with its void state; the outside stays the outside. A shell whose
    // faceuses were in different regions has not been parted from the rest:
    // the regions are then left as the sewing made them.
    if (cavities.sides.empty())
        return 1000;
    GkTA<GkFace*> faces(*m_pContext);
    m_pModel->GetFaces(faces);
    std::unordered_set<GkFace*> left(faces.GetDataArray(), faces.GetDataArray() + faces.GetSize());
    std::vector<GkShell*> shells;    // in the order the sides meet them
    std::vector<unsigned long> kind; // by shell: its region of old, an index into names
    std::vector<GkRegion*> names;
    std::vector<int> voids;
    std::unordered_map<GkShell*, unsigned long> shellAt;
    for (const my_Cavities::Side& side : cavities.sides) {
        if (!left.count(side.face))
            continue;
        GkFaceuse* other = nullptr;
        GkFaceuse* const use = my_faceuse_of(side.face, side.orientation, other);
        GkShell* const shell = use ? use->GetShell() : nullptr;
        if (!shell || !shell->GetRegion())
            return 1000;
        unsigned long name = std::find(names.begin(), names.end(), side.region) - names.begin();
        if (name == names.size()) {
            names.push_back(side.region);
            voids.push_back(side.isVoid);
        }
        auto const found = shellAt.emplace(shell, shells.size());
        if (found.second) {
            shells.push_back(shell);
            kind.push_back(name);
        } else if (kind[found.first->second] != name) {
            return 1000;
        }
    }
    std::vector<GkRegion*> now; // the regions the shells are in, in order met
    for (GkShell* shell : shells)
        if (std::find(now.begin(), now.end(), shell->GetRegion()) == now.end())
            now.push_back(shell->GetRegion());
    if (now.size() != names.size())
        return 1000;
    // Each old region takes the present one that holds most of its shells;
    // the outside keeps its own.
    GkRegion* const outside = m_pModel->GetInfiniteRegion();
    std::vector<GkRegion*> target(names.size(), nullptr);
    std::vector<bool> taken(now.size(), false);
    for (unsigned long n = 0; n < names.size(); ++n)
        if (names[n] == cavities.outside) {
            unsigned long const at = std::find(now.begin(), now.end(), outside) - now.begin();
            if (at == now.size())
                return 1000;
            target[n] = outside;
            taken[at] = true;
        }
    std::vector<unsigned long> count(names.size() * now.size(), 0);
    for (unsigned long k = 0; k < shells.size(); ++k)
        ++count[kind[k] * now.size() + (std::find(now.begin(), now.end(), shells[k]->GetRegion()) - now.begin())];
    for (;;) {
        unsigned long best = 0, bestName = names.size(), bestRegion = now.size();
        for (unsigned long n = 0; n < names.size(); ++n)
            for (unsigned long g = 0; g < now.size(); ++g)
                if (!target[n] && !taken[g] && now[g] != outside &&
                    (bestName == names.size() || count[n * now.size() + g] > best)) {
                    best = count[n * now.size() + g];
                    bestName = n;
                    bestRegion = g;
                }
        if (bestName == names.size())
            break;
        target[bestName] = now[bestRegion];
        taken[bestRegion] = true;
    }
    for (GkRegion* region : target)
        if (!region)
            return 1000;
    for (unsigned long k = 0; k < shells.size(); ++k) {
        GkRegion* const from = shells[k]->GetRegion();
        GkRegion* const to = target[kind[k]];
        if (from == to)
            continue;
        GKFE_CHECK(from->Remove(shells[k]));
        GKFE_CHECK(to->PostInsert(shells[k]));
    }
    for (unsigned long n = 0; n < names.size(); ++n)
        if (target[n] != outside)
            target[n]->SetIsVoid(voids[n]);
    return 1000;
}

void GkFilletExecutive::my_DropFilletBrep()
{
    // A patch's surface that a face took goes with that face.
    for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i) {
        GkTA<GkFilletGeom*> pieces(*m_pContext);
        m_aSolvers[i]->GetFilletGeoms(pieces);
        for (unsigned long k = 0; k < pieces.GetSize(); ++k) {
            GkBSplineSurface* const surface = pieces[k]->GetFilletSurface();
            if (surface && surface->GetOwner())
                pieces[k]->SetFilletSurface(nullptr);
        }
    }
    delete m_pFilletBrep;
    m_pFilletBrep = nullptr;
    GetTopologyIntersector()->SetOtherBrep(nullptr);
}

long GkFilletExecutive::my_FinishTopoEdges(GkTA<GkAttribute*>& tags)
{
    // The fillet edges that lay on model topology are now the model edges
    // that carry their tags.
    m_aTopoEdges.RemoveAll();
    GkTA<GkAObject*> users(*m_pContext);
    for (unsigned long i = 0; i < tags.GetSize(); ++i) {
        tags[i]->GetUsers(users);
        if (!users.GetSize())
            continue;
        GK_ASSERT(users.GetSize() == 1);
        m_aTopoEdges.Add(static_cast<GkEdge*>(users[0]));
    }
    return RemoveTopoEdges();
}

// ---- links of fillet edges to the fillet B-rep --------------------------------------------

long GkFilletExecutive::SetFilletBrepEdgeMap()
{
    if (!m_pFilletBrep)
        GKFE_FAIL(1006);
    GkTA<GkEdge*> edges(*m_pContext);
    m_pFilletBrep->GetEdges(edges);
    GkTA<GkFilletGeom*> geoms(*m_pContext);
    my_all_geoms(m_aSolvers, geoms);
    for (unsigned long i = 0; i < geoms.GetSize(); ++i) {
        GkFilletGeom* geom = geoms[i];
        GkFilletEdge* rails[2] = {geom->GetRail(0), geom->GetRail(1)};
        for (GkFilletEdge* rail : rails)
            if (rail)
                GKFE_CHECK(rail->FindFilletBrepEdge(*m_pContext, edges, 0));
        for (unsigned long k = 0; k < 2; ++k) {
            GkTA<GkFilletEdge*>& pieces = geom->GetRailPieces(k);
            for (unsigned long j = 0; j < pieces.GetSize(); ++j)
                if (pieces[j])
                    GKFE_CHECK(pieces[j]->FindFilletBrepEdge(*m_pContext, edges, 0));
        }
        const GkTA<GkFilletEdgeuse*>& sides = geom->GetSideFilletEdgeuses();
        for (unsigned long j = 0; j < sides.GetSize(); ++j) {
            GkFilletEdge* side = my_fillet_edge(sides[j]);
            if (side && side->GetOriginalFace())
                GKFE_CHECK(side->FindFilletBrepEdge(*m_pContext, edges, 0));
        }
    }
    GkTA<GkFilletEdge*> cornerEdges(*m_pContext);
    for (unsigned long i = 0; i < m_aCorners.GetSize(); ++i) {
        GkFilletCorner* corner = m_aCorners[i];
        int const setBack = corner->GetSetBackDist() > 1e-12 ? 1 : 0;
        cornerEdges.ReSet();
        corner->GetFilletEdges(cornerEdges);
        int lifted = 0;
        for (unsigned long j = 0; j < cornerEdges.GetSize(); ++j)
            if (cornerEdges[j] && cornerEdges[j]->GetStatus() == GK_FS_INTERPOLATED)
                lifted = 1;
        for (unsigned long j = 0; j < cornerEdges.GetSize(); ++j) {
            GkFilletEdge* edge = cornerEdges[j];
            if (!edge || (!edge->GetOriginalFace() && !edge->GetOriginalEdge()))
                continue;
            if (lifted && edge->GetFilletEdgeType() == GK_FE_RAIL_RAIL_INTERPOLATION)
                continue;
            GKFE_CHECK(edge->FindFilletBrepEdge(*m_pContext, edges, setBack));
        }
    }
    return 1000;
}

// ---- edges the fillets made superfluous -----------------------------------------------------

long GkFilletExecutive::my_ReplaceSurfaceOfTopoEdge(GkFace* face0, GkFace* face1)
{
    GkSurface* const s0 = face0->GetSurface();
    GkSurface* const s1 = face1->GetSurface();
    if (!s0 || !s1 || s0 == s1)
        return 1000;
    GkExtent2d const d0 = s0->GetNaturalUVDomain();
    GkExtent2d const d1 = s1->GetNaturalUVDomain();
    int const inside = d0.IsContainedBy(d1);
    if (inside && d1.IsContainedBy(d0)) {
        // One surface twice: only the loops' sense may differ.
        GkFace* faces[2] = {face0, face1};
        for (GkFace* face : faces) {
            GkTA<GkLoop*> loops(*m_pContext);
            face->GetLoops(loops);
            if (!loops.GetSize())
                continue;
            GkOrTy orientation = 1;
            GKFE_CHECK(face->ComputeLoopOrientation(loops[0], orientation, nullptr, 0));
            if (orientation != 1)
                GKFE_CHECK(face->FlipFaceOrientation());
        }
        return 1000;
    }
    GkSurface* const kept = inside ? s1 : s0;
    GkSurface* const replaced = inside ? s0 : s1;
    GkSurface* copy = nullptr;
    GKFE_CHECK(kept->CopyAndAddAnalytics(*m_pContext, copy));
    if (!copy)
        GKFE_FAIL(1006);
    GkExtent2d const domain = copy->GetNaturalUVDomain();
    // Only the faces of the replaced surface move to the copy. When they are
    // the members of a composite face, the composite keeps owning the surface.
    GkObject* const owner = replaced->GetOwner();
    GkTA<GkFace*> faces(*m_pContext);
    long const status = m_pModel->GetFacesOfSurface(replaced, faces);
    if (status != 1000) {
        delete copy;
        GKFE_FAIL(status);
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->SetUVDomain(domain);
        faces[i]->SetSurface(copy);
        copy->SetOwner(faces[i]);
    }
    if (owner && owner->IsKindOf(16002)) {
        GkFace* const composite = static_cast<GkFace*>(owner);
        unsigned long where = 0;
        if (!faces.FindElement(composite, where)) {
            composite->SetUVDomain(domain);
            composite->SetSurface(copy);
            copy->SetOwner(composite);
        }
    }
    delete replaced;
    return 1000;
}

long GkFilletExecutive::RemoveTopoEdges()
{
    if (!m_pModel)
        GKFE_FAIL(1006);
    GkTA<GkVertex*> vertices(*m_pContext);
    GkTA<GkFace*> faces(*m_pContext);
    GkTA<GkEdge*> around(*m_pContext);
    GkTA<GkVertexuse*> uses(*m_pContext);
    for (unsigned long i = 0; i < m_aTopoEdges.GetSize(); ++i) {
        GkEdge* const edge = m_aTopoEdges[i];
        if (!edge)
            continue;
        edge->GetVertices(vertices);
        edge->GetFaces(faces);
        if (faces.GetSize() != 2)
            continue;
        GKFE_CHECK(my_ReplaceSurfaceOfTopoEdge(faces[0], faces[1]));
        if (m_pModel->DeleteEdge(edge) != 1000) {
            GK_REPORT(1001);
            continue;
        }
        for (unsigned long j = 0; j < vertices.GetSize(); ++j) {
            GkVertex* const vertex = vertices[j];
            vertex->GetEdges(around);
            if (!around.GetSize()) {
                GKFE_CHECK(m_pModel->DeleteVertex(vertex));
                continue;
            }
            vertex->GetVertexuses(uses);
            if (around.GetSize() != 2 || uses.GetSize() != 4 || around[0] == around[1] || !around[0]->IsManifold() ||
                !around[1]->IsManifold())
                continue;
            // The two edges left become one; the shorter is merged away.
            double lengths[2] = {0.0, 0.0};
            for (unsigned long k = 0; k < 2; ++k)
                if (const GkCurve* curve = around[k]->GetCurve())
                    lengths[k] = curve->ApproximateLength(around[k]->GetInterval(), 5);
            GkEdge* const joined = lengths[1] < lengths[0] ? around[1] : around[0];
            if (m_pModel->DeleteTopologicalVertex(vertex, joined) != 1000)
                continue;
            unsigned long where = 0;
            if (m_aTopoEdges.FindElement(joined, where)) {
                m_aTopoEdges.RemoveAt(where, 1);
                if (where <= i)
                    --i;
            }
        }
    }
    return 1000;
}
