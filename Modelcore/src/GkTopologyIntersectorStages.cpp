// The stages that solve points and curves against a B-rep: an isolated
// vertex against the other B-rep, and the repairs of open intersection ends.

#include "GkTopologyIntersector.h"

#include "GkMergeInternal.h"

#include "GkBrep.h"
#include "GkCurve.h"
#include "GkCurveClassInternal.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTopologySolver.h"
#include "GkVertex.h"
#include "gkos_error.h"

// Ties elements of m_pBrep to elements of m_pOther by relations, and repairs places where the
// intersection between the two stays open. IIRVertexBrep solves a point against a B-rep, merges it
// in and relates the result. CloseIntersectionLoop and ReIntersectAtVertex look for a missing edge
// at an open end, and FixGaps joins pairs of open ends lying close together. GetOther looks a
// relation up from m_pBrep's element and GetBrep from m_pOther's, so the order of the arguments to
// Relate matters. Status 1000 is success, and the repairs tell through changed whether they
// achieved anything.
#define GKTI_REPORT(code) gkos_ErrorMessage((long)(code), "GkTopologyIntersector", __LINE__, (unsigned short const*)0)

namespace {

long my_fail(long status)
{
    GKTI_REPORT(status);
    return status;
}

// Taken before and after an insertion, the count shows whether the B-rep gained edges.
unsigned long my_edge_count(const GkBrep* brep)
{
    GkTA<GkEdge*> edges(*brep->GetContext());
    brep->GetEdges(edges);
    return edges.GetSize();
}

// Whether the edge's curve runs along the B-rep over a stretch; the B-rep's
// editing flag is cleared for the one solve.
long my_runs_along(GkBrep* brep, GkEdge* edge, int& along)
{
    along = 0;
    if (edge->GetCurve() == nullptr)
        return my_fail(1006);
    GkSolution room[64];
    GkSolutionArray solutions(64, room);
    long status;
    {
        // BrepCurveSolve refuses a B-rep that is being edited with 1001, hence the cleared flag.
        GkEditFlagScope solvable(brep, 0);
        // Operation 0 is plain intersection and 1e20 stands for no bound yet; the edge's own
        // tolerance decides what counts as touching.
        status = GkTopologySolver::BrepCurveSolve(brep, *edge->GetCurve(), edge->GetInterval(), 0, 1,
                                                  edge->GetTolerance(), 1e20, nullptr, solutions);
    }
    if (status != 1000)
        return my_fail(status);
    // Isolated crossings and touches do not count: one range of values is enough, and the scan
    // stops there.
    for (unsigned long i = 0; i < solutions.GetSize() && !along; ++i)
        along = solutions[i].m_lType == GK_ST_RANGE_OF_VALUES;
    return 1000;
}

// Appends the surfaces round the vertex, each listed once even when several faces share it, so
// that a caller pairing surfaces does not solve the same pair twice.
void my_add_surfaces(const GkVertex* vertex, GkTA<GkSurface*>& surfaces, const GkContext& context)
{
    GkTA<GkFace*> faces(context);
    vertex->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* surface = faces[i]->GetSurface();
        // A face without a surface starts out as known and is thereby skipped.
        int known = surface == nullptr;
        for (unsigned long k = 0; k < surfaces.GetSize() && !known; ++k)
            known = surfaces[k] == surface;
        if (!known)
            surfaces.Add(surface);
    }
}

// The edges joining the two vertices about to be combined are squeezed away
// with them; their relations go first.
long my_drop_joining_relation(GkTopologyIntersector& ti, GkVertex* goneA, GkVertex* keepA, GkVertex* goneB,
                              GkVertex* keepB)
{
    const GkContext& context = *goneA->GetContext();
    GkTA<GkEdge*> joining(context);
    // The first B-rep's joining edges are the primary side of their relations, the second's are
    // the other side; hence GetOther here and GetBrep in the second loop, with the arguments to
    // RemoveRelationship swapped to match.
    goneA->GetCommonEdges(keepA, joining);
    for (unsigned long k = 0; k < joining.GetSize(); ++k)
        if (GkTopology* other = ti.GetOther(joining[k])) {
            long status = ti.RemoveRelationship(joining[k], other);
            if (status != 1000)
                return my_fail(status);
        }
    joining.ReSet();
    goneB->GetCommonEdges(keepB, joining);
    for (unsigned long k = 0; k < joining.GetSize(); ++k)
        if (GkTopology* primary = ti.GetBrep(joining[k])) {
            long status = ti.RemoveRelationship(primary, joining[k]);
            if (status != 1000)
                return my_fail(status);
        }
    return 1000;
}

} // namespace

// A vertex that meets nothing is a success without a relation. vertexIsOthers says that the vertex
// belongs to m_pOther, which decides its place in the relation.
long GkTopologyIntersector::IIRVertexBrep(GkVertex* vertex, GkBrep* brep, int vertexIsOthers)
{
    if (vertex == nullptr || brep == nullptr)
        return my_fail(1006);
    const GkVector3d point = vertex->GetPoint();
    const double tolerance = vertex->GetTolerance();
    GkSolution room[64];
    GkSolutionArray solutions(64, room);
    long status;
    {
        GkEditFlagScope solvable(brep, 0);
        status = GkTopologySolver::BrepPointSolve(brep, point, 0, 1, tolerance, 0.0, nullptr, solutions);
    }
    if (status != 1000)
        return my_fail(status);
    if (solutions.GetSize() == 0)
        return 1000;
    // The query is a bare point with no source vertex, so the solution lists the element hit
    // alone, at index 0. Further solutions are not looked at.
    GkObject* hit = solutions[0].m_pObjects[0];
    GkPointClass pc;
    status = pc.LoadFromIntersection(hit, solutions[0].m_sStart, 0);
    if (status != 1000)
        return my_fail(status);
    // With a subset set, both the vertex and what it hit must belong to it. A face is looked up by
    // its surface and an edge by its curve; a vertex stands for itself.
    if (HasSubset()) {
        const void* geometry = hit;
        if (hit->IsKindOf(16002))
            geometry = static_cast<GkFace*>(hit)->GetSurface();
        else if (hit->IsKindOf(16016))
            geometry = static_cast<GkEdge*>(hit)->GetCurve();
        if (!IsInSubset(vertex) || !IsInSubset(geometry))
            return 1000;
    }
    // An edit no face index follows.
    GkFaceElementIndex::EndAll();
    status = pc.Merge(point, tolerance, nullptr, nullptr);
    if (status != 1000)
        return my_fail(status);
    // The relation is made with what pc holds after the merge, not with the element first hit.
    GkObject* merged = pc.m_pObject;
    status = vertexIsOthers ? Relate(merged, vertex) : Relate(vertex, merged);
    if (status != 1000)
        return my_fail(status);
    return 1000;
}

// The vertex must be one of m_pBrep's, already related to a vertex w of m_pOther. An unrelated
// edge here is first matched with an existing edge between the related vertices; failing that, it
// is solved into the other B-rep. The edges at w get their turn if that changed nothing.
long GkTopologyIntersector::CloseIntersectionLoop(GkVertex* vertex, int& changed)
{
    changed = 0;
    if (vertex == nullptr)
        return my_fail(1006);
    GkTopology* related = GetOther(vertex);
    if (related == nullptr || !related->IsKindOf(16021))
        return my_fail(1006);
    GkVertex* w = static_cast<GkVertex*>(related);
    const GkContext& context = *m_pContext;
    GkTA<GkEdge*> edges(context);
    vertex->GetEdges(edges);
    long status = 1000;
    // An edge that runs along the other B-rep over a stretch is solved into
    // it; changed tells whether that B-rep gained edges.
    const auto insertAlong = [&](GkEdge* e, int edgeIsOthers, int& along) -> long {
        GkBrep* against = edgeIsOthers ? m_pBrep : m_pOther;
        long result = my_runs_along(against, e, along);
        // A failure was already reported by my_runs_along, so it is passed on without a second
        // report.
        if (result != 1000 || !along)
            return result;
        const unsigned long before = my_edge_count(against);
        result = IIREdgeBrep(e, against, edgeIsOthers, 1);
        if (result != 1000)
            return my_fail(result);
        // An insertion may succeed without adding an edge: 12 edges before and 13 after give 1, 12
        // and 12 give 0 while along stays 1.
        changed = my_edge_count(against) > before;
        return 1000;
    };
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* e = edges[i];
        if (GetOther(e) != nullptr)
            continue;
        GkVertex* u = e->GetOtherVertex(vertex);
        // A closed edge returns to the same vertex and has no far end to match.
        if (u == nullptr || u == vertex)
            continue;
        GkTopology* uRelated = GetOther(u);
        if (uRelated == nullptr || !uRelated->IsKindOf(16021))
            continue;
        GkVertex* u2 = static_cast<GkVertex*>(uRelated);
        GkTA<GkEdge*> joining(context);
        w->GetCommonEdges(u2, joining);
        // With two or more edges between the same vertices the ends do not tell which one matches,
        // so those cases go to the solve below.
        if (joining.GetSize() == 1 && joining[0]->GetCurve() != nullptr && e->GetPrimaryEdgeuse() != nullptr) {
            GkEdge* f = joining[0];
            const double dv = vertex->GetPoint().DistanceBetween(w->GetPoint());
            const double du = u->GetPoint().DistanceBetween(u2->GetPoint());
            // Vertices that coincide exactly would give a drop no
            // tolerance at all, which rounding defeats: the edge's own
            // tolerance is the least.
            double d = dv > du ? dv : du;
            // Two exact coincidences on an edge of tolerance 0.001 give d = 0, raised to 0.0005,
            // so the drop below searches within 2d = 0.001.
            if (2.0 * d < e->GetTolerance())
                d = 0.5 * e->GetTolerance();
            GkVector3d middle;
            // Sharing both ends does not make two edges one, as an arc and its chord show; the
            // middle point tells them apart.
            status = e->GetPrimaryEdgeuse()->NormalizedEvaluate(0.5, 0, middle, nullptr);
            if (status != 1000)
                return my_fail(status);
            int found = 0;
            double t = 0.0, distance = 0.0;
            status = f->GetCurve()->DropPoint(f->GetInterval(), middle, nullptr, 2.0 * d, nullptr, found, t,
                                              distance);
            if (status != 1000)
                return my_fail(status);
            if (found) {
                Relate(e, f);
                changed = 1;
                return 1000;
            }
        }
        int along = 0;
        status = insertAlong(e, 0, along);
        if (status != 1000)
            return status;
        if (along)
            break;
    }
    // An edge that ran along but added nothing leaves changed at 0, and the search goes on from w.
    if (changed)
        return 1000;
    edges.ReSet();
    w->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* e = edges[i];
        // The mirror of the first loop: these edges are m_pOther's, so their relations are looked
        // up with GetBrep.
        if (GetBrep(e) != nullptr)
            continue;
        GkVertex* u = e->GetOtherVertex(w);
        if (u == nullptr || u == w || GetBrep(u) == nullptr)
            continue;
        int along = 0;
        status = insertAlong(e, 1, along);
        if (status != 1000 || along)
            return status;
    }
    return 1000;
}

// Intersects again every surface round one vertex with every surface round the other: three
// against two make six IIRSurfs calls. The first failure ends the run.
long GkTopologyIntersector::ReIntersectAtVertex(GkVertex* vertex, GkVertex* otherVertex, int& changed)
{
    changed = 0;
    if (vertex == nullptr || otherVertex == nullptr)
        return my_fail(1006);
    const GkContext& context = *m_pContext;
    GkTA<GkSurface*> surfacesA(context);
    GkTA<GkSurface*> surfacesB(context);
    my_add_surfaces(vertex, surfacesA, context);
    my_add_surfaces(otherVertex, surfacesB, context);
    GkTA<GkEdge*> edgesA(context), edgesB(context);
    GkTA<GkVertex*> verticesA(context), verticesB(context);
    GetCommonEdges(edgesA, edgesB);
    GetCommonVertices(verticesA, verticesB);
    const unsigned long edgesBefore = edgesA.GetSize();
    const unsigned long verticesBefore = verticesA.GetSize();
    for (unsigned long i = 0; i < surfacesA.GetSize(); ++i)
        for (unsigned long k = 0; k < surfacesB.GetSize(); ++k) {
            long status = IIRSurfs(surfacesA[i], surfacesB[k], nullptr);
            if (status != 1000)
                return my_fail(status);
        }
    GetCommonEdges(edgesA, edgesB);
    GetCommonVertices(verticesA, verticesB);
    // Progress is judged by the number of common edges and vertices alone, so a change that leaves
    // both counts equal reads as none.
    changed = edgesA.GetSize() != edgesBefore || verticesA.GetSize() != verticesBefore;
    return 1000;
}

// Combines close open ends pairwise, on both B-reps at once. The earlier vertex of a pair goes and
// the later one stays, so a chain collapses forward: 0 into 1, then 1 into 2 if those are close as
// well.
long GkTopologyIntersector::FixGaps(const GkTA<GkVertex*>& openEnds, int& changed)
{
    changed = 0;
    const unsigned long n = openEnds.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        GkVertex* vi = openEnds[i];
        for (unsigned long j = i + 1; j < n; ++j) {
            GkVertex* vj = openEnds[j];
            if (vi == nullptr || vj == nullptr || vi == vj)
                continue;
            // Two tolerances of 0.001 give a limit of 0.02: ends 0.015 apart are combined, ends
            // exactly 0.02 apart are not.
            const double limit = 10.0 * (vi->GetTolerance() + vj->GetTolerance());
            if (!(vi->GetPoint().DistanceBetween(vj->GetPoint()) < limit))
                continue;
            GkTA<GkEdge*> between(*m_pContext);
            vi->GetCommonEdges(vj, between);
            int separated = 0;
            // Near ends joined by an edge longer than the limit, such as an almost closed arc, are
            // truly distinct; combining them would squeeze that edge away.
            for (unsigned long k = 0; k < between.GetSize() && !separated; ++k)
                separated = between[k]->GetCurve() != nullptr &&
                            between[k]->GetCurve()->ApproximateLength(between[k]->GetInterval(), 10) > limit;
            if (separated)
                continue;
            GkTopology* oi = GetOther(vi);
            GkTopology* oj = GetOther(vj);
            // An open end without a related vertex is an error here, not a pair to skip.
            if (oi == nullptr || oj == nullptr || !oi->IsKindOf(16021) || !oj->IsKindOf(16021))
                return my_fail(1006);
            GkVertex* keepB = static_cast<GkVertex*>(oj);
            GkVertex* goneB = static_cast<GkVertex*>(oi);
            // Relations go before their elements do: pooled addresses are
            // reused, so a key left behind would name a later element.
            long status = RemoveRelationship(vi, oi);
            if (status != 1000)
                return my_fail(status);
            status = my_drop_joining_relation(*this, vi, vj, goneB, keepB);
            if (status != 1000)
                return status;
            GkEdge* squeezed = nullptr;
            GkFaceElementIndex::EndAll();
            // The first argument is the vertex kept. The relation of vj with keepB was left in
            // place, and after the same step on m_pOther it joins the two survivors.
            status = m_pBrep->CombineCoincidentVertices(vj, vi, squeezed);
            if (status != 1000)
                return my_fail(status);
            status = m_pOther->CombineCoincidentVertices(keepB, goneB, squeezed);
            if (status != 1000)
                return my_fail(status);
            // vi is gone from here on, so the inner loop must end; vj is taken up again when the
            // outer loop reaches it.
            changed = 1;
            break;
        }
    }
    return 1000;
}
