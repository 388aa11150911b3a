// The region of a B-rep in which a point lies, found by firing rays from it:
// the nearest boundary element a ray meets comes from the topology solver,
// and the region is read off the local geometry there on the side the ray
// arrives from. Also the lists of lamina and wire edges.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologySolver.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

GkRegion* my_region_of(GkShell const* shell)
{
    return shell ? shell->GetRegion() : nullptr;
}

// The side of a face a point lies on: the region of the shell of the
// faceuse its surface normal points to (the upward one), or of the other.
// The foot is found from the start point when there is one, else by a global
// solve; a point on the surface has no side (1001).
long my_face_side(GkFace const* face, GkVector3d const& point, GkVector2d const* start, GkRegion*& region)
{
    region = nullptr;
    GkSurface const* surface = face->GetSurfacePointer();
    if (!surface)
        GKBREP_FAIL(1006);
    GkExtent2d const domain = face->GetUVDomain();
    GkVector2d foot;
    int found = 0;
    if (start) {
        GkSolution solution;
        long const status = surface->LocalPointSolve(domain, 3, point, *start, found, solution);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (found)
            foot = GkVector2d(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]);
        else {
            foot = *start;
            found = 1;
        }
    } else {
        GkSolution room[4];
        GkSolutionArray feet(4, room);
        long const status = surface->GlobalPointSolve(domain, 3, point, 1e-12, nullptr, 1, feet);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (feet.GetSize()) {
            found = 1;
            foot = GkVector2d(feet[0].m_sStart.m_dParameters[0], feet[0].m_sStart.m_dParameters[1]);
        }
    }
    if (!found)
        GKBREP_FAIL(1001);
    GkVector3d onSurface;
    GkVector3d normal;
    long status = surface->EvaluatePoint(foot, onSurface);
    if (status == 1000)
        status = surface->EvaluateNormal(foot, 1, 1, normal);
    if (status != 1000)
        GKBREP_FAIL(status);
    GkVector3d const away = point - onSurface;
    if (away.Length() < 1e-12)
        GKBREP_FAIL(1001); // the curve is tangent to the face there
    GkFaceuse* upward = face->GetUpwardFaceuse();
    GkFaceuse* chosen = normal.Dot(away) > 0.0 ? upward : (upward ? upward->GetOtherFaceuse() : nullptr);
    region = chosen ? my_region_of(chosen->GetShell()) : nullptr;
    if (!region)
        GKBREP_FAIL(1006);
    return 1000;
}

} // namespace

// One vote for a region: counted when it is in the table, else appended with 1.
void my_vote_for_region(GkTA<GkRegion*>& regions, GkTA<unsigned long>& counts, GkRegion* region)
{
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        if (regions[i] == region) {
            ++counts[i];
            return;
        }
    }
    regions.Add(region);
    counts.Add(1);
}

long GkBrep::LocalCurveSector(GkCurve const& curve, GkExtent1d const& interval, GkOrTy side, GkPointClass const& where,
                              GkRegion*& region) const
{
    region = nullptr;
    // A curve of no length has no direction to leave along; an offset of ten
    // tolerances may reach past a short interval, so it stops at its middle.
    double const length = curve.ApproximateLength(interval, 10);
    if (!(length > 0.0))
        GKBREP_FAIL(1001);
    double const span = interval.GetMax() - interval.GetMin();
    double offset = (10.0 * m_dTolerance / length) * span;
    if (offset > 0.5 * span)
        offset = 0.5 * span;
    double const t = side == 1 ? interval.GetMin() + offset : interval.GetMax() - offset;
    GkVector3d sample;
    long status = curve.EvaluatePoint(t, sample);
    if (status != 1000)
        GKBREP_FAIL(status);
    GkObject* object = where.GetObject();
    switch (where.GetPointClass()) {
    case GK_POINT_ON_FACE: {
        if (!object || !object->IsKindOf(GK_TYPE_FACE))
            GKBREP_FAIL(1001);
        GkVector2d const uv = where.GetUVParam();
        status = my_face_side(static_cast<GkFace*>(object), sample, &uv, region);
        if (status != 1000)
            GKBREP_FAIL(status);
        return 1000;
    }
    case GK_POINT_ON_EDGE: {
        if (!object || !object->IsKindOf(GK_TYPE_EDGE))
            GKBREP_FAIL(1001);
        GkEdge* edge = static_cast<GkEdge*>(object);
        if (edge->IsWire()) {
            GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
            region = primary ? my_region_of(primary->GetShell()) : nullptr;
            if (!region)
                GKBREP_FAIL(1006);
            return 1000;
        }
        GkEdgeuse* sector = nullptr;
        GkFaceuse* along = nullptr;
        status = edge->FindRadialSectorOfCurve(where.GetTParam(), curve, interval, side, 1, sector, along);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (!sector)
            GKBREP_FAIL(1001); // the curve runs along one of the edge's faces
        region = my_region_of(sector->GetShell());
        if (!region)
            GKBREP_FAIL(1006);
        return 1000;
    }
    case GK_POINT_ON_VERTEX: {
        if (!object || !object->IsKindOf(GK_TYPE_VERTEX))
            GKBREP_FAIL(1001);
        GkVertex* vertex = static_cast<GkVertex*>(object);
        if (vertex->IsShellVertex()) {
            GkVertexuse* primary = vertex->GetPrimaryVertexuse();
            region = primary ? my_region_of(primary->GetShell()) : nullptr;
            return 1000;
        }
        GkContext const& context = *GetContext();
        GkTA<GkVertexuse*> uses(context);
        vertex->GetVertexuses(uses);
        GkRegion* regionRoom[64];
        GkTA<GkRegion*> regions(64, regionRoom, 0);
        regions.SetContext(&context);
        unsigned long countRoom[64];
        GkTA<unsigned long> counts(64, countRoom, 0);
        counts.SetContext(&context);
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkVertexuse* use = uses[i];
            if (use->IsShellVertexuse()) {
                region = my_region_of(use->GetShell());
                return 1000;
            }
            if (use->IsEdgeVertexuse()) {
                GkEdgeuse* edgeuse = use->GetEdgeuse();
                GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
                if (!edge)
                    GKBREP_FAIL(1006);
                GkExtent1d const range = edge->GetInterval();
                double const at = edgeuse->GetOrientation() == 2 ? range.GetMax() : range.GetMin();
                GkEdgeuse* sector = nullptr;
                GkFaceuse* along = nullptr;
                status = edge->FindRadialSectorOfCurve(at, curve, interval, side, 1, sector, along);
                if (status != 1000)
                    GKBREP_FAIL(status);
                if (sector)
                    my_vote_for_region(regions, counts, my_region_of(sector->GetShell()));
                continue;
            }
            GkLoopuse* loopuse = use->IsLoopVertexuse() ? use->GetLoopuse() : nullptr;
            GkFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
            GkFace* face = faceuse ? faceuse->GetFace() : nullptr;
            if (!face)
                GKBREP_FAIL(1001);
            GkRegion* voted = nullptr;
            status = my_face_side(face, sample, nullptr, voted);
            if (status != 1000)
                GKBREP_FAIL(status);
            my_vote_for_region(regions, counts, voted);
        }
        unsigned long most = 0;
        for (unsigned long i = 0; i < regions.GetSize(); ++i) {
            if (counts[i] > most) {
                most = counts[i];
                region = regions[i];
            }
        }
        return 1000;
    }
    default:
        GKBREP_FAIL(1001);
    }
}

long GkBrep::RayFire(GkVector3d const& point, GkVector3d const& direction, GkRegion*& region,
                     GkPointClass& pointClass) const
{
    // The box measured when the evaluation cache was built is the B-rep's
    // box (the cache goes with every edit): a ray then costs what it meets,
    // not a walk over every element.
    GkExtent3d box;
    GkCacheObj* cache = m_bEditInProgress ? nullptr : GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, this);
    if (!cache || !cache->IsKindOf(16400) || !static_cast<GkBrepCache*>(cache)->GetBrepBox(box)) {
        long const measured = CalculateBoundingBox(box, 0);
        if (measured != 1000)
            GKBREP_FAIL(measured);
    }
    long status;
    GkVector3d centre;
    double radius = 0.0;
    box.ComputeSphereBound(centre, radius);
    // An empty box gives a huge sphere, which only scales the band below.
    if (!(radius < 1e15))
        radius = 1.0;
    GkVector3d unit = (point + 2.0 * radius * direction) - point;
    if (!(unit.LengthSquared() >= 1e-24))
        GKBREP_FAIL(1007);
    unit = (1.0 / unit.Length()) * unit;

    GkSolution buffer[4];
    GkSolutionArray hits(4, buffer);
    status = GkTopologySolver::BrepPointSolve(this, point, 8, 1, m_dTolerance, 1e20, &unit, hits);
    if (status != 1000)
        GKBREP_FAIL(status);
    pointClass = GkPointClass();
    if (hits.GetSize() == 0) {
        region = m_pInfiniteRegion;
        pointClass.SetPointClass(GK_POINT_UNKNOWN);
        return 1000;
    }
    // Within a narrow band the element of lower dimension wins, so a ray
    // through a vertex or along the crossing of faces at an edge is read at
    // that vertex or edge; beyond it the nearer wins.
    double const band = 1e-4 * (radius + 1.0);
    unsigned long best = 0;
    for (unsigned long i = 1; i < hits.GetSize(); ++i) {
        GkSolution const& candidate = hits[i];
        GkSolution const& current = hits[best];
        if (candidate.m_sStart.m_dValue < current.m_sStart.m_dValue + band) {
            if (candidate.m_lNumParameters < current.m_lNumParameters)
                best = i;
        } else if (candidate.m_sStart.m_dValue < current.m_sStart.m_dValue) {
            best = i;
        }
    }
    GkSolution const chosen = hits.GetAt(best);
    double const distance = chosen.m_sStart.m_dValue;
    if (distance < -1e-12) {
        region = m_pInfiniteRegion;
        pointClass.SetPointClass(GK_POINT_UNKNOWN);
    }
    if (distance < 1e-12 * (1.0 + point.GetMaxDimension()))
        GKBREP_FAIL(1001); // the start lies on the boundary
    status = pointClass.LoadFromIntersection(chosen.m_pObjects[0], chosen.m_sStart, 0);
    if (status != 1000)
        GKBREP_FAIL(1001);

    GkBSplineCurve* segment = nullptr;
    status = GkBSplineCurve::CreateLineSegment(*GetContext(), 3, point, point + distance * unit, segment, 0);
    GkObjDelete guard(segment);
    if (status != 1000)
        GKBREP_FAIL(status);
    if (!segment)
        GKBREP_FAIL(1006);
    status = LocalCurveSector(*segment, segment->GetNaturalInterval(), 2, pointClass, region);
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}

long GkBrep::Point3DClassify(GkVector3d const& point, double tolerance, int boundary, GkPointClass& result) const
{
    result = GkPointClass();
    result.SetPointClass(GK_POINT_UNKNOWN);
    long status;
    if (boundary) {
        GkSolution buffer[4];
        GkSolutionArray near(4, buffer);
        status = GkTopologySolver::BrepPointSolve(this, point, 0, 1, tolerance, 0.0, nullptr, near);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (near.GetSize()) {
            status = result.LoadFromIntersection(near[0].m_pObjects[0], near[0].m_sStart, 0);
            if (status != 1000)
                GKBREP_FAIL(status);
            return 1000;
        }
    }
    GkTA<GkRegion*> regions(*GetContext());
    GetRegions(regions);
    if (regions.GetSize() == 1) {
        result.SetPointClass(GK_POINT_IN_REGION);
        result.SetObject(regions[0]);
        result.SetDeviation(0.0);
        return 1000;
    }
    // A pair of opposite rays: the region of the first that decides.
    auto fire = [&](GkVector3d const& direction) -> GkRegion* {
        GkPointClass hit;
        GkRegion* found = nullptr;
        if (RayFire(point, direction, found, hit) == 1000 && found)
            return found;
        found = nullptr;
        if (RayFire(point, -1.0 * direction, found, hit) == 1000 && found)
            return found;
        return nullptr;
    };
    GkRegion* a = fire(GkVector3d(1, 0, 0));
    GkRegion* b = fire(GkVector3d(0, 1, 0));
    GkRegion* c = fire(GkVector3d(0, 0, 1));
    if (!a && !b && !c)
        GKBREP_FAIL(1001);
    if (a != b || b != c) {
        GkVector3d skew(1, 1, 1);
        skew = (1.0 / skew.Length()) * skew;
        a = fire(skew);
        b = fire(GkVector3d(1, 2, 3));
        c = fire(GkVector3d(1, 3, 2));
        if (b == c)
            a = b;
    }
    if (!a)
        GKBREP_FAIL(1001);
    result.SetPointClass(GK_POINT_IN_REGION);
    result.SetObject(a);
    result.SetDeviation(0.0);
    return 1000;
}

namespace {

// The B-rep's edges that pass the test, in edge-list order.
long my_edges_that(GkBrep const& brep, int (GkEdge::*test)() const, GkTA<GkEdge*>& edges)
{
    edges.ReSet();
    GkTA<GkEdge*> all(*brep.GetContext());
    long const status = brep.GetEdges(all);
    if (status != 1000)
        GKBREP_FAIL(status);
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if ((all[i]->*test)())
            edges.Add(all[i]);
    return 1000;
}

} // namespace

long GkBrep::GetLaminaEdges(GkTA<GkEdge*>& edges) const
{
    return my_edges_that(*this, &GkEdge::IsLamina, edges);
}

long GkBrep::GetWireEdges(GkTA<GkEdge*>& edges) const
{
    return my_edges_that(*this, &GkEdge::IsWire, edges);
}
