// Geometric routines behind the B-rep queries of the modelling operations:
// comparing curves walked in step, finding the region on one side of a face,
// reusing existing vertices and edges, the side of a curve a point lies on,
// and the point of a solver answer.

#include "GkBrepGeom.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSplineRecord.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

// Hands the status back after reporting it, so the macro below can do both in one return
// statement. __LINE__ expands where the macro is used and so names the failing check.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

long const kTypeCurve = 14001;
long const kTypeFace = 16002;
long const kTypeEdge = 16016;
long const kTypeVertex = 16021;

} // namespace

// Distances of 1, 3 and 2 at the samples of n = 2 give running maxima 1, 3 and 3, so the result is
// 3 + 7/3, about 5.33. A large gap met early weighs more than the same gap met late.
double my_measure_max_sync_dist(unsigned long n, const GkCurve* a, const GkCurve* b)
{
    if (!a || !b || n == 0)
        return 0.0;
    GkExtent1d const ia = a->GetNaturalInterval();
    GkExtent1d const ib = b->GetNaturalInterval();
    double maxSquared = 0.0;
    double sum = 0.0;
    for (unsigned long i = 0; i <= n; ++i) {
        double const t = i == n ? 1.0 : (double)i / (double)n;
        GkVector3d pa(0.0, 0.0, 0.0);
        GkVector3d pb(0.0, 0.0, 0.0);
        a->EvaluatePoint(ia.GetMin() + t * (ia.GetMax() - ia.GetMin()), pa);
        b->EvaluatePoint(ib.GetMin() + t * (ib.GetMax() - ib.GetMin()), pb);
        double const squared = (pa - pb).LengthSquared();
        if (squared > maxSquared)
            maxSquared = squared;
        sum += std::sqrt(maxSquared);
    }
    return std::sqrt(maxSquared) + sum / (double)(n + 1);
}

long my_find_sector_of_face(GkFace* face, const GkVector2d* uvGuess, const GkVector3d& point, double& distance,
                            GkRegion*& region)
{
    // Reset first, so that a failing return leaves region null. distance can already hold a real
    // value when a later step fails, since it is set before the normal and the region are looked
    // up.
    region = nullptr;
    distance = 0.0;
    if (!face)
        GKBREP_FAIL(1006);
    GkSurface* surface = face->GetSurfacePointer();
    if (!surface)
        GKBREP_FAIL(1006);
    GkExtent2d const domain = face->GetUVDomain();
    GkVector2d uv(0.0, 0.0);
    if (uvGuess) {
        int found = 0;
        GkSolution solution;
        long const status = surface->LocalPointSolve(domain, 3, point, *uvGuess, found, solution);
        if (status != 1000)
            GKBREP_FAIL(status);
        // A local solve without a solution is no failure here: the guess itself then gives the
        // foot.
        uv = found ? GkVector2d(solution.m_sStart[0], solution.m_sStart[1]) : *uvGuess;
    } else {
        GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(surface);
        if (!cache)
            GKBREP_FAIL(1006);
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        long status = 1000;
        {
            // The inner block bounds both guards: the trim flag is put back first and the cache
            // checked in after it, the reverse of their declaration, before a bad status can leave
            // the function.
            GkCacheCheckOutIn checkOut(cache);
            // The nearest point of the whole surface is wanted, not only of
            // the part the face's trims keep.
            GkTemporaryChangeValue<int> trims(cache->m_bUseTrims, 0);
            status = surface->GlobalPointSolve(domain, 3, point, 1e-12, nullptr, 1, solutions);
        }
        if (status != 1000)
            GKBREP_FAIL(status);
        if (solutions.GetSize() == 0)
            GKBREP_FAIL(1001);
        uv = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    }
    GkVector3d foot;
    long status = surface->EvaluatePoint(uv, foot);
    if (status != 1000)
        GKBREP_FAIL(status);
    GkVector3d const away = point - foot;
    distance = away.Length();
    if (distance < 1e-12)
        GKBREP_FAIL(1001);
    GkVector3d normal;
    status = surface->EvaluateNormal(uv, 1, 1, normal);
    if (status != 1000)
        GKBREP_FAIL(status);
    // The upward use is taken as the side the normal points to. With normal (0, 0, 1) and away (0,
    // 0, -2) the dot product is -2, so the other use is chosen; a product of exactly zero goes
    // there too.
    GkFaceuse* upward = face->GetUpwardFaceuse();
    GkFaceuse* chosen = normal.Dot(away) > 0.0 ? upward : (upward ? upward->GetOtherFaceuse() : nullptr);
    GkShell* shell = chosen ? chosen->GetShell() : nullptr;
    region = shell ? shell->GetRegion() : nullptr;
    if (!region)
        GKBREP_FAIL(1006);
    return 1000;
}

GkRegion* my_find_highest_vote(const GkTA<GkRegion*>& regions, const GkTA<unsigned long>& votes)
{
    unsigned long const n = regions.GetSize() < votes.GetSize() ? regions.GetSize() : votes.GetSize();
    if (n == 0)
        return nullptr;
    unsigned long best = 0;
    // The strict comparison keeps the earlier entry on a tie: votes of 2, 5 and 5 give index 1.
    for (unsigned long i = 1; i < n; ++i)
        if (votes[i] > votes[best])
            best = i;
    return regions[best];
}

long my_search_vertex_list(GkTA<GkVertex*> const& vertices, GkVector3d point, double tolerance, int& found,
                           unsigned long& index, double& distance)
{
    // The first vertex close enough ends the search even when a later one is nearer, so the list
    // order matters. index is written only on a hit; callers must test found before reading it.
    found = 0;
    distance = 0.0;
    double smallest = 1e20;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = vertices[i];
        if (!vertex)
            GKBREP_FAIL(1006);
        GkVector3d const d = vertex->GetPoint() - point;
        // The tolerances add up: 0.01 and 0.02 accept gaps under 0.03. The comparison is strict,
        // so with both at zero even an identical point is not found.
        double const r = vertex->GetTolerance() + tolerance;
        double const squared = d.LengthSquared();
        if (r * r > squared) {
            found = 1;
            index = i;
            distance = std::sqrt(squared);
            return 1000;
        }
        if (squared < smallest)
            smallest = squared;
    }
    // Without a hit, distance tells how far off the nearest vertex was. The 1e10 of an empty list
    // is the root of the starting value 1e20.
    distance = vertices.GetSize() ? std::sqrt(smallest) : 1e10;
    return 1000;
}

namespace {

// Whether the curve is a B-spline in space whose weights are all positive (or
// that has none): it then runs inside the box of its poles.
bool my_inside_its_poles(GkCurve const* curve)
{
    if (curve->GetType() != GK_TYPE_BSPLINE_CURVE || curve->GetDim() != 3)
        return false;
    qd_curve const* record = static_cast<GkBSplineCurve const*>(curve)->GetQdNurbPointer();
    if (!record || !record->polygon)
        return false;
    // last is the index of the final pole, hence the inclusive bound. A w of -DBL_MAX marks a pole
    // without a weight and passes; the negated comparison also turns away a NaN.
    for (int32_t i = 0; i <= record->polygon->last; ++i) {
        double const w = record->polygon->points[i].w;
        if (w != -DBL_MAX && !(w > 0.0))
            return false;
    }
    return true;
}

} // namespace

long my_find_coin_edge(GkVertex* a, GkVertex* b, GkCurve const* curve, double tolerance,
                       GkTA<GkEdge*> const& edges, int& found, int& sameDirection, unsigned long& index,
                       double& distance)
{
    // When no edge fits, the call still returns 1000, with found at 0 and distance at -1e20; index
    // and sameDirection are then left as they were.
    found = 0;
    distance = -1e20;
    if (!curve)
        GKBREP_FAIL(1006);
    GkExtent1d const natural = curve->GetNaturalInterval();
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        if (!edge)
            continue;
        // The ends may match in either order. An edge without a start vertex yields null for both
        // ends, and so fits a call where a and b are both null.
        GkVertex* start = edge->GetVertex();
        GkVertex* other = start ? edge->GetOtherVertex(start) : nullptr;
        if (!((start == a && other == b) || (start == b && other == a)))
            continue;
        GkCurve* edgeCurve = edge->GetCurve();
        if (!edgeCurve)
            GKBREP_FAIL(1006);
        // Shared vertices already tie the ends together, so the geometric test rests on a single
        // point halfway along the edge.
        GkExtent1d const interval = edge->GetInterval();
        double const middle = 0.5 * (interval.GetMin() + interval.GetMax());
        GkVector3d p;
        long status = edgeCurve->EvaluatePoint(middle, p);
        if (status != 1000)
            GKBREP_FAIL(status);
        int dropped = 0;
        double t = 0.0;
        double gap = 0.0;
        double const reach = edge->GetTolerance() + tolerance;
        // A copy of the edge's spline over the same interval (a seam met again
        // the other way) holds the edge's middle at that very parameter: the
        // search would only find it there again, no distance away.
        if (gk_SameSplineRecord(edgeCurve, interval, curve, natural)) {
            dropped = 0.0 < reach;
            t = middle;
        } else {
            // A middle beyond the reach of the box round the curve's poles
            // is beyond the reach of the curve: the search would find no foot.
            GkExtent3d box;
            // The margin is twice the reach plus a term scaled by the size of p, so rounding in
            // the box does not discard an edge the search would accept. Without a usable box the
            // search simply runs.
            if (my_inside_its_poles(curve) && curve->CalculateBoundingBox(natural, &box, nullptr) == 1000 &&
                !box.ContainsPoint3d(p, 2.0 * reach + 1e-9 * (1.0 + p.GetMaxDimension())))
                continue;
            status = curve->DropPoint(natural, p, nullptr, reach, nullptr, dropped, t, gap);
            if (status != 1000)
                GKBREP_FAIL(status);
        }
        if (!dropped)
            continue;
        distance = gap;
        found = 1;
        index = i;
        GkVector3d onCurve[2];
        GkVector3d onEdge[2];
        status = curve->Evaluate(t, 1, 0, onCurve);
        if (status == 1000)
            status = edgeCurve->Evaluate(middle, 1, 0, onEdge);
        if (status != 1000)
            GKBREP_FAIL(status);
        sameDirection = onCurve[1].Dot(onEdge[1]) > 0.0 ? 1 : 0;
        return 1000;
    }
    return 1000;
}

long my_find_side_of_curve(const GkCurve* curve, const GkVector3d& point, const GkVector3d& normal, double tolerance,
                           int& side)
{
    if (!curve)
        GKBREP_FAIL(1006);
    GkSolution buffer[4];
    GkSolutionArray solutions(4, buffer);
    long status = curve->GlobalPointSolve(curve->GetNaturalInterval(), 13, point, 1e-6, nullptr, &normal, 0,
                                          solutions);
    if (status != 1000)
        GKBREP_FAIL(status);
    // Several feet would leave the side ambiguous and none gives no place to compare at, so
    // exactly one is accepted.
    if (solutions.GetSize() != 1)
        GKBREP_FAIL(1001);
    GkVector3d at[2];
    status = curve->Evaluate(solutions[0].m_sStart[0], 1, 0, at);
    if (status != 1000)
        GKBREP_FAIL(status);
    // Both directions are taken in the plane across the normal.
    GkVector3d offset = (normal * (point - at[0])) * normal;
    // The double cross product strips the part along the normal. With a unit normal this length is
    // the distance within the plane; a normal of length 2 would scale it by 4 against the
    // tolerance. The degenerate cases from here on return 1001 unreported and leave side unset.
    double length = offset.Length();
    if (length < tolerance)
        return 1001;
    offset = (1.0 / length) * offset;
    GkVector3d tangent = (normal * at[1]) * normal;
    length = tangent.Length();
    if (length < tolerance)
        return 1001;
    tangent = (1.0 / length) * tangent;
    // With normal (0, 0, 1), tangent (1, 0, 0) and offset (0, 1, 0) the turn is (0, 0, 1) and side
    // becomes 0. A near-zero turn means the point lies straight ahead of or behind the foot, where
    // neither side applies.
    GkVector3d const turn = tangent * offset;
    if (turn.Length() < 1e-12)
        return 1001;
    side = turn.Dot(normal) > 0.0 ? 0 : 1;
    return 1000;
}

GkVector3d my_get_point_from_sol(const GkSolution& solution, unsigned long index)
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    // Parameters are packed object after object: none for a vertex, one for a curve or edge, two
    // for a face. For an edge followed by a face, index 1 skips one slot and reads the face's pair
    // from m_sStart[1] and m_sStart[2].
    unsigned long parameter = 0;
    unsigned long const n = solution.m_lNumObjects < 5 ? solution.m_lNumObjects : 5;
    for (unsigned long i = 0; i < index && i < n; ++i) {
        GkObject* object = solution.m_pObjects[i];
        if (!object)
            continue;
        if (object->IsKindOf(kTypeCurve) || object->IsKindOf(kTypeEdge))
            parameter += 1;
        else if (object->IsKindOf(kTypeFace))
            parameter += 2;
    }
    GkObject* object = index < 5 ? solution.m_pObjects[index] : nullptr;
    GkVector3d point = zero;
    long status = 1001;
    if (!object) {
        status = 1001;
    } else if (object->IsKindOf(kTypeVertex)) {
        point = static_cast<GkVertex*>(object)->GetPoint();
        status = 1000;
    } else if (object->IsKindOf(kTypeEdge)) {
        GkCurve* curve = static_cast<GkEdge*>(object)->GetCurve();
        status = curve ? curve->EvaluatePoint(solution.m_sStart[parameter], point) : 1006;
    } else if (object->IsKindOf(kTypeCurve)) {
        status = static_cast<GkCurve*>(object)->EvaluatePoint(solution.m_sStart[parameter], point);
    } else if (object->IsKindOf(kTypeFace)) {
        GkSurface* surface = static_cast<GkFace*>(object)->GetSurfacePointer();
        status = surface ? surface->EvaluatePoint(
                               GkVector2d(solution.m_sStart[parameter], solution.m_sStart[parameter + 1]), point)
                         : 1006;
    }
    // The return type has no room for a status, so a failure is reported here and the origin is
    // returned.
    if (status != 1000) {
        my_report(status, __LINE__);
        return zero;
    }
    return point;
}
