// The feature executive: feature solids swept through the model's box and
// combined with the model by the boolean engine.

#include "GkFeatureExecutive.h"
#include "GkFeatureExecutiveInternal.h"
#include "GkStraightTrimsInternal.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkCacheMgr.h"
#include "GkBrepCache.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkEdgeuse.h"
#include "GkLoopuse.h"
#include "GkPlane.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkSolutionArray.h"
#include "GkSurfaceCache.h"
#include "GkTimerCallback.h"
#include "GkTopologyIntersector.h"
#include "GkTopologySolver.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkExtent2d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// The orientation of a feature sheet never asks to stop.
struct my_timer : GkTimerCallback {
};

// Curves that no face or edge took.
void my_free_loose(GkTA<GkCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        if (curves[i] && !curves[i]->GetOwner())
            delete curves[i];
    curves.ReSet();
}

long my_translate(GkBrep* brep, GkVector3d const& by)
{
    GkAxis2Placement placement;
    placement.Translate(by);
    return brep->Transform(placement, nullptr);
}

// The edge tag of a common edge: the chosen face's tag base and class, the
// feature face's two values after them, kind 3 and the edge's position.
void my_tag_common_edge(GkEdge* edge, long const* chosen, long const* featureFace, unsigned long position)
{
    GkContext const& context = *edge->GetContext();
    long values[8] = {chosen[0], chosen[1], 0, 0, 0, 0, 0, 0};
    GkAttributeBehaviorType behaviour = GK_ATTR_COPY_DELETE;
    GkAttribute* old = edge->FindAttribute(gkfeat::kTagId);
    if (old && old->IsKindOf(12076)) {
        long const* was = old->GetLongElementsAddress();
        for (int k = 0; k < 8; ++k)
            values[k] = was[k];
        values[0] = chosen[0];
        values[1] = chosen[1];
        behaviour = old->GetBehavior();
        edge->RemoveAttribute(old, 0);
    }
    if (featureFace) {
        values[2] = featureFace[2];
        values[3] = featureFace[3];
    }
    values[5] = 3;
    values[6] = (long)position;
    edge->AddAttribute(new (context) GkTagAttribute(gkfeat::kTagId, values[0], values[1], values[2], values[3],
                                                    values[4], values[5], values[6], values[7], behaviour));
}

// Set by ApplyFeature around its CreateFeatureGeometry when a merge follows
// (see there); read and cleared at once, so that no nested call sees it.
thread_local int t_modelCacheFollows = 0;

// Whether the ray from the point along the direction is proven to meet the
// B-rep by the nearest plane face whose plane it crosses ahead. That face's
// own ray pass, the one the B-rep solve runs on every face whose filed box
// the ray passes, is run alone; a hit it keeps within half the face's
// tolerance of the face's box lies in the box the face is filed with (the
// box of its edges grown by that tolerance), so the B-rep solve meets the
// face and answers at least one hit as well. Whether the model lies this
// way is then known without measuring the whole B-rep and classifying the
// ray's hit on every face behind the first. 0 when not proven: the B-rep
// solve decides.
int my_ray_meets_near_face(GkBrep const* brep, GkVector3d const& point, GkVector3d const& direction,
                           double tolerance)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    GkFace* nearest = nullptr;
    double nearestAt = 0.0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        GkSurface const* surface = face ? face->GetSurfacePointer() : nullptr;
        if (!surface || surface->GetOwner() != static_cast<GkObject const*>(face) ||
            !surface->IsKindOf(GK_TYPE_PLANE))
            continue;
        GkAxis2Placement const* position = static_cast<GkPlane const*>(surface)->GetPosition();
        GkVector3d const normal = position->GetZAxis();
        double const along = normal.Dot(direction);
        if (!(std::fabs(along) > 1e-3 * normal.Length() * direction.Length()))
            continue;
        double const at = normal.Dot(position->GetOrigin() - point) / along;
        if (at >= 0.0 && (!nearest || at < nearestAt)) {
            nearest = face;
            nearestAt = at;
        }
    }
    if (!nearest || !(nearest->GetTolerance() > 0.0))
        return 0;
    GkSurface const* surface = nearest->GetSurfacePointer();
    // The face's box as GkFace::CalculateBoundingBox makes it, its rings
    // read in place: over a face of many holes its lists were most of it.
    GkExtent3d box;
    if (gksolve_FaceBox(nearest, box) != 1000)
        return 0;
    // The face's ray pass, as the solve runs it on this face: the plane's
    // line hits over the face's domain, its trimmed-surface tree (if the
    // face has one) held off as the pass holds it off for a ray across its
    // own plane. The pass keeps a hit its trim test keeps (see
    // gkface_InsideStraightTrims); only a hit proven inside is taken here.
    double const faceTol = tolerance + nearest->GetTolerance();
    GkSolution buffer[4];
    GkSolutionArray hits(4, buffer);
    {
        // The solve's preparation of the face's trimmed-surface cache: one
        // whose trims are in is told to use them, one without is let go.
        GkCacheObj* held = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
        if (held && held->IsKindOf(15100)) {
            GkSurfaceCache* trimmed = static_cast<GkSurfaceCache*>(held);
            if (trimmed->m_bTrimsImplanted)
                trimmed->m_bUseTrims = 1;
            else
                const_cast<GkSurface*>(surface)->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        }
        held = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
        int unused = 0;
        GkTemporaryChangeValue<int> once(
            held && held->IsKindOf(15100) ? static_cast<GkSurfaceCache*>(held)->m_bUseTrims : unused, 0);
        if (surface->GlobalLineIntersect(nearest->GetUVDomain(), point, direction, nullptr, 1, faceTol, hits) !=
            1000)
            return 0;
    }
    double const slack = 0.5 * nearest->GetTolerance();
    for (unsigned long k = 0; k < hits.GetSize(); ++k) {
        GkSolutionEnd const& end = hits[k].m_sStart;
        if (end.m_dParameters[0] < -1e-12 * point.GetMaxDimension())
            continue;
        GkVector2d const uv(end.m_dParameters[1], end.m_dParameters[2]);
        if (gkface_InsideStraightTrims(nearest, uv) != 1)
            continue;
        GkVector3d hit;
        if (surface->EvaluatePoint(uv, hit) == 1000 && box.ContainsPoint3d(hit, slack))
            return 1;
    }
    return 0;
}

} // namespace

GkFeatureExecutive::GkFeatureExecutive(GkContext const& context, GkBrep* brep, long tag)
    : m_aShapeSets(context), m_pContext(const_cast<GkContext*>(&context)), m_pBrep(brep), m_lTag(tag),
      m_aFeatureFaces(context), m_aSideFaces(context), m_aAdjacentFaces(context)
{
}

GkFeatureExecutive::~GkFeatureExecutive()
{
    delete m_pBrep;
    for (unsigned long i = 0; i < m_aShapeSets.GetSize(); ++i)
        delete m_aShapeSets[i];
}

long GkFeatureExecutive::DoApplyFeatures(GkBrep*& result)
{
    for (unsigned long i = 0; i < m_aShapeSets.GetSize(); ++i)
        GKFEAT_CHECK(ApplyFeature(m_aShapeSets[i]));
    result = m_pBrep;
    m_pBrep = nullptr;
    return 1000;
}

long GkFeatureExecutive::BuildSweepThroughBox(double tolerance, GkExtent3d const& box, GkTA<GkCurve*> const& curves,
                                              GkVector3d& direction, double draft, int, int keepProfile, int solid,
                                              GkBrep*& result)
{
    result = nullptr;
    if (!curves.GetSize() || !m_pBrep)
        GKFEAT_FAIL(1001);
    GkVector3d centre;
    double radius = 0.0;
    box.ComputeSphereBound(centre, radius);
    double length = 3.0 * radius;

    // Which way the model lies: the first sample whose line meets it.
    GkVector3d hitPoint;
    bool found = false;
    // Without a draft only whether a line meets the model is read. The near
    // face is asked until it first leaves a line to the B-rep solve, whose
    // trees then hold for the lines after it.
    bool askNearFace = std::fabs(draft) <= 1e-6;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        if (pass == 1)
            direction = -direction;
        for (unsigned long i = 0; i < curves.GetSize() && !found; ++i) {
            if (!curves[i])
                continue;
            GkExtent1d const interval = curves[i]->GetNaturalInterval();
            for (int k = 0; k <= 8 && !found; ++k) {
                GkVector3d sample;
                GKFEAT_CHECK(curves[i]->EvaluatePoint(k == 8 ? interval.GetMax() : interval.Evaluate(k / 8.0),
                                                      sample));
                GkSolution buffer[4];
                GkSolutionArray solutions(4, buffer);
                long status = 1000;
                {
                    // The solver refuses a B-rep under construction.
                    GkTemporaryChangeValue<int32_t> querying(m_pBrep->EditInProgressFlag(), 0);
                    if (askNearFace) {
                        if (my_ray_meets_near_face(m_pBrep, sample, direction, tolerance)) {
                            found = true;
                            hitPoint = sample;
                            break;
                        }
                        askNearFace = false;
                    }
                    status = GkTopologySolver::BrepPointSolve(m_pBrep, sample, 8, 0, tolerance, 1e20, &direction,
                                                              solutions);
                }
                if (status != 1000)
                    GKFEAT_FAIL(status);
                if (!solutions.GetSize())
                    continue;
                found = true;
                hitPoint = sample;
                if (std::fabs(draft) > 1e-6)
                    length = 2.5 * sample.DistanceBetween(GkTopologySolver::GetPointFromSolution(solutions[0], 0));
            }
        }
    }
    if (!found)
        GKFEAT_FAIL(1001);

    GkVector3d const planePoint = keepProfile ? hitPoint : centre - (1.5 * radius) * direction;
    GkTA<GkCurve*> copies(*m_pContext);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            continue;
        GkCurve* copy = nullptr;
        long const status = solid ? curves[i]->CreatePlaneProjection(*m_pContext, GK_PROJECTION_PARALLEL, planePoint,
                                                                      direction, direction, copy)
                                  : curves[i]->Copy(*m_pContext, copy);
        if (status != 1000) {
            delete copy;
            my_free_loose(copies);
            GKFEAT_FAIL(status);
        }
        copies.Add(copy);
    }

    GkBrep* made = new (*m_pContext) GkBrep;
    made->SetTolerance(tolerance);
    GkPrimitiveCreation builder(made->GetInfiniteRegion(), m_lTag);
    long status = std::fabs(draft) < 1e-6 ? builder.CreateLinearSweep(copies, direction, 3.0 * radius, 1, solid)
                                          : builder.CreateDraftSweep(copies, direction, length, draft, 0);
    // The builder has taken the copies: it deletes what it does not keep.
    if (status == 1000) {
        GkTA<GkRegion*> regions(*m_pContext);
        made->GetRegions(regions);
        if (!solid || regions.GetSize() == 1) {
            int uncertain = 0;
            my_timer timer;
            status = made->OrientTrimmedSurfaces(1, uncertain, 1, timer);
        }
    }
    if (status != 1000) {
        delete made;
        GKFEAT_FAIL(status);
    }
    result = made;
    return 1000;
}

long GkFeatureExecutive::CreateFeatureGeometry(GkFeatureShapeSet const* shapeSet, GkBrep*& result)
{
    result = nullptr;
    if (!shapeSet || !m_pBrep)
        GKFEAT_FAIL(1006);
    // Refused before the profile moves: only types 0 and 1 build a solid.
    if (shapeSet->m_eSweepType != GK_SHAPE_SWEEP_STRAIGHT && shapeSet->m_eSweepType != GK_SHAPE_SWEEP_DRAPED)
        GKFEAT_FAIL(1001);
    int const keepProfile = shapeSet->m_bKeepProfile || shapeSet->m_bProfileInPlace ? 1 : 0;
    if (std::fabs(shapeSet->m_dProfileOffset) > 1e-12) {
        GkAxis2Placement moved;
        moved.Translate(shapeSet->m_dProfileOffset * shapeSet->m_sDirection);
        for (unsigned long i = 0; i < shapeSet->m_aCurves.GetSize(); ++i)
            if (shapeSet->m_aCurves[i])
                GKFEAT_CHECK(shapeSet->m_aCurves[i]->Transform(moved, nullptr));
    }
    // The model's box as its evaluation cache measures it when built, where
    // the merge that follows builds that cache anyway: nothing between here
    // and the merge edits the model, so the cache built here is the one the
    // merge would build, and its box the one CalculateBoundingBox measures
    // (the cache goes with every edit). Measured afresh otherwise, so that a
    // feature made on its own leaves the model without a cache.
    int const mergeFollows = t_modelCacheFollows;
    t_modelCacheFollows = 0;
    GkExtent3d box;
    GkCacheObj* cache = mergeFollows && !m_pBrep->GetEditInProgress()
                            ? GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, m_pBrep)
                            : nullptr;
    if (!cache || !cache->IsKindOf(GK_TYPE_BREP_CACHE) || !static_cast<GkBrepCache*>(cache)->GetBrepBox(box))
        GKFEAT_CHECK(m_pBrep->CalculateBoundingBox(box, 0));
    GkVector3d direction = shapeSet->m_sDirection;
    GKFEAT_CHECK(BuildSweepThroughBox(m_pBrep->GetTolerance(), box, shapeSet->m_aCurves, direction,
                                      shapeSet->m_dDraft, shapeSet->m_eSweepType == GK_SHAPE_SWEEP_DRAPED,
                                      keepProfile, shapeSet->m_bSolid, result));
    // The search may have turned the sweep round: the feature follows it.
    if (direction.Dot(shapeSet->m_sDirection) < 0.0)
        const_cast<GkFeatureShapeSet*>(shapeSet)->m_sDirection = direction;
    return 1000;
}

long GkFeatureExecutive::ApplyFeature(GkFeatureShapeSet const* shapeSet)
{
    if (!shapeSet || !m_pBrep)
        GKFEAT_FAIL(1006);
    // Refused before the model moves.
    if (shapeSet->m_eSweepType != GK_SHAPE_SWEEP_STRAIGHT && shapeSet->m_eSweepType != GK_SHAPE_SWEEP_DRAPED)
        GKFEAT_FAIL(1001);
    int attach = shapeSet->m_bKeepProfile || shapeSet->m_bAttachInside ? 1 : 0;
    double const t = m_pBrep->GetTolerance();
    GkFeatureOperationType const operation = shapeSet->m_eOperationType;
    // A feature that fails later leaves the model where this moved it: a
    // failed feature keeps its partial work.
    if ((operation == GK_FEATURE_UNION || operation == GK_FEATURE_INTERSECTION) &&
        std::fabs(shapeSet->m_dSolidDisplacement) > t)
        GKFEAT_CHECK(my_translate(m_pBrep, shapeSet->m_dSolidDisplacement * shapeSet->m_sDirection));

    GkBrep* feature = nullptr;
    {
        // Every operation merged below builds the model's evaluation cache.
        GkTemporaryChangeValue<int> follows(t_modelCacheFollows,
                                            operation == GK_FEATURE_UNION || operation == GK_FEATURE_INTERSECTION ||
                                                    operation == GK_FEATURE_PUSH_PULL
                                                ? 1
                                                : 0);
        GKFEAT_CHECK(CreateFeatureGeometry(shapeSet, feature));
    }
    GkVector3d direction = shapeSet->m_sDirection;
    GkMerge merge(*m_pContext, m_pBrep, feature, std::fmax(t, feature->GetTolerance()), gkfeat::kMergeAngle);
    merge.SetKeepOperand(1); // the feature solid dies with the merge
    GkFeatureAttachCallBack attachCallBack(merge, m_lTag, shapeSet->m_bKeepProfile, shapeSet->m_bAttachInside);
    GkFeaturePushPullCallBack pushPullCallBack(merge, direction, m_lTag);
    attachCallBack.SetFeatureOrientation(shapeSet->m_eOrientation);
    pushPullCallBack.SetFeatureOrientation(shapeSet->m_eOrientation);
    GkTA<GkFace*> pushPullFaces(*m_pContext);

    GkBrep* combined = nullptr;
    switch (operation) {
    case GK_FEATURE_UNION:
    case GK_FEATURE_INTERSECTION:
        merge.SetCookieCutter(1);
        if (attach)
            merge.SetMergeCallBack(&attachCallBack);
        GKFEAT_CHECK(merge.NonManifoldBoolean(operation == GK_FEATURE_UNION ? 0 : 1, combined));
        break;
    case GK_FEATURE_PUSH_PULL:
        attach = 0;
        merge.SetImprinting(1);
        merge.SetMergeCallBack(&pushPullCallBack);
        GKFEAT_CHECK(merge.NonManifoldBoolean(0, combined));
        pushPullCallBack.GetPushPullFaces(pushPullFaces);
        break;
    default:
        return 1000;
    }

    GkTemporaryChangeValue<int32_t> building(m_pBrep->EditInProgressFlag(), 1);
    if (attach) {
        GkTA<GkFace*> faces(*m_pContext);
        m_pBrep->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            long const* tag = gkfeat::TagValues(faces[i]);
            if (!tag || tag[0] != m_lTag)
                continue;
            if (gkfeat::IsSide(tag[1]))
                m_aSideFaces.Add(faces[i]);
            else if (gkfeat::IsBaseOrProfile(tag[1]))
                m_aFeatureFaces.Add(faces[i]);
        }
    }

    GkTA<GkEdge*> common(*m_pContext);
    GkTA<GkEdge*> related(*m_pContext);
    GkTA<GkEdge*> dropped(*m_pContext);
    merge.GetTopologyIntersector()->GetCommonEdges(common, related);
    for (unsigned long n = common.GetSize(); n-- > 0;) {
        GkEdge* edge = common[n];
        GkTA<GkFace*> relatedFaces(*m_pContext);
        if (related[n])
            related[n]->GetFaces(relatedFaces);
        long const* relatedTag = relatedFaces.GetSize() ? gkfeat::TagValues(relatedFaces[0]) : nullptr;
        GkTA<GkFace*> faces(*m_pContext);
        edge->GetFaces(faces);
        GkFace* chosen = nullptr;
        if (operation == GK_FEATURE_PUSH_PULL) {
            GkFace* pushed = nullptr;
            unsigned long at = 0;
            for (unsigned long k = 0; k < faces.GetSize() && !pushed; ++k)
                if (pushPullFaces.FindElement(faces[k], at))
                    pushed = faces[k];
            if (!pushed) {
                common.RemoveAt(n, 1);
                related.RemoveAt(n, 1);
                dropped.Add(edge);
                continue;
            }
            for (unsigned long k = 0; k < faces.GetSize() && !chosen; ++k)
                if (faces[k] != pushed)
                    chosen = faces[k];
        } else {
            for (unsigned long k = 0; k < faces.GetSize() && !chosen; ++k) {
                long const* tag = gkfeat::TagValues(faces[k]);
                if (!tag || (tag[0] != m_lTag && relatedTag))
                    chosen = faces[k];
            }
        }
        if (!chosen)
            continue;
        m_aAdjacentFaces.AddUnique(chosen);
        if (long const* tag = gkfeat::TagValues(chosen))
            my_tag_common_edge(edge, tag, relatedTag, n);
    }

    if (operation == GK_FEATURE_PUSH_PULL)
        return PushPullRebuild(shapeSet, direction, common, dropped, pushPullFaces);
    return 1000;
}
