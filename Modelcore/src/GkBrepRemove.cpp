// Removing elements that carry no shape: vertices inside straight or smoothly
// continued runs of edges, and edges between faces that continue one surface.

#include "GkBrep.h"
#include "GkBSplineCurve.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

namespace {

// Reports the status with its source line and returns it unchanged, for use through the macro
// below.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
// Returns from the function that uses it, so whatever that function must free or undo has to be
// done before this statement.
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

unsigned long const kLineSamples = 5;
double const kLineDirectionAngle = 0.017453292519943295; // 1 degree
double const kSmoothAngle = 3.106686068549907;           // 178 degrees
long const kCylinderType = 15013;

// Start-to-end direction of a curve that passes the line test, else zero.
int my_line_direction(GkEdge* edge, GkVector3d& direction)
{
    // Edges without a curve, or with a curve of another kind, give 0, which sends my_is_redundant
    // to its general test instead of the angle test.
    GkCurve* curve = edge->GetCurve();
    if (!curve || !curve->IsKindOf(14033))
        return 0;
    GkVector3d origin;
    GkVector3d span;
    // The allowed deviation is a thousandth of the edge tolerance: an edge tolerance of 0.01
    // accepts 0.00001.
    if (!curve->IsLine(kLineSamples, edge->GetTolerance() / 1000.0, origin, span))
        return 0;
    // Both points come from the curve's natural interval, not the edge's, so the direction follows
    // the curve's own parameter.
    GkExtent1d const natural = curve->GetNaturalInterval();
    GkVector3d a;
    GkVector3d b;
    if (curve->EvaluatePoint(natural.m_dMin, a) != 1000 || curve->EvaluatePoint(natural.m_dMax, b) != 1000)
        return 0;
    direction = b - a;
    // The squared length is compared, so the shortest accepted span is 1e-12. This also keeps the
    // lengths that my_is_redundant divides by above zero.
    return direction.LengthSquared() >= 1e-24;
}

// The redundancy test of a vertex with two edges; both curves must be
// B-splines, any other vertex is left in place.
int my_is_redundant(GkVertex* vertex, GkEdge*& e1, GkEdge*& e2)
{
    // Fills e1 and e2 as soon as two edges are found, even if a later test says no, so callers may
    // rely on them after a nonzero result. That result also guarantees that both edges are
    // distinct and manifold and have a curve.
    GkTA<GkEdge*> edges(*vertex->GetContext());
    vertex->GetEdges(edges);
    if (edges.GetSize() != 2)
        return 0;
    e1 = edges[0];
    e2 = edges[1];
    // A closed edge listed twice at its one vertex has no neighbour to merge with.
    if (e1 == e2 || !e1->IsManifold() || !e2->IsManifold())
        return 0;
    GkTA<GkVertexuse*> uses(*vertex->GetContext());
    vertex->GetVertexuses(uses);
    if (uses.GetSize() != 4)
        return 0;
    if (!e1->GetCurve() || !e2->GetCurve() || !e1->GetCurve()->IsKindOf(14033) ||
        !e2->GetCurve()->IsKindOf(14033))
        return 0;
    GkVector3d d1;
    GkVector3d d2;
    if (my_line_direction(e1, d1) && my_line_direction(e2, d2)) {
        double c = d1.Dot(d2) / (d1.Length() * d2.Length());
        // Rounding can push the cosine of parallel lines just above 1, where acos returns NaN and
        // the comparison would fail; the clamp turns it into an angle of 0.
        c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
        return std::acos(c) <= kLineDirectionAngle;
    }
    // Reached when at least one edge fails the line test; two lines are decided by their angle
    // alone.
    return vertex->IsTopologicalVertex();
}

// The shorter of the two edges is absorbed (the first on a tie).
GkEdge* my_shorter(GkEdge* e1, GkEdge* e2)
{
    // Both curves are used unchecked, so call this after my_is_redundant has accepted the pair.
    double const l1 = e1->GetCurve()->ApproximateLength(e1->GetInterval(), kLineSamples);
    double const l2 = e2->GetCurve()->ApproximateLength(e2->GetInterval(), kLineSamples);
    return l2 < l1 ? e2 : e1;
}

} // namespace

// Merges the two edges at a vertex into one. The given edge disappears and the other one stays,
// taking over the combined curve or interval; its trim curves are then rebuilt. The curve work is
// done on copies, so a failed copy, trim or join leaves both edges with the curves they had.
long GkBrep::DeleteTopologicalVertex(GkVertex* vertex, GkEdge* edge)
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    if (!vertex || !edge)
        GKBREP_FAIL(1006);
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> edges(context);
    vertex->GetEdges(edges);
    // The vertex must have exactly two different edges, and the given edge must be one of them.
    if (edges.GetSize() != 2 || (edges[0] != edge && edges[1] != edge) || edges[0] == edges[1])
        GKBREP_FAIL(1001);
    GkEdge* other = edges[0] == edge ? edges[1] : edges[0];
    GkVertex* far = edge->GetOtherVertex(vertex);
    if (!far)
        GKBREP_FAIL(1006);
    // A wire edge is not squeezed away: it is refused here, before the edge
    // kept takes a joined curve that would run over it.
    if (edge->IsWire())
        GKBREP_FAIL(1001);

    // Edges on one shared curve need no join, just a wider interval: 0 to 2 and 2 to 5 become 0 to
    // 5.
    if (edge->GetCurve() == other->GetCurve()) {
        GkExtent1d a = other->GetInterval();
        GkExtent1d const b = edge->GetInterval();
        other->SetInterval(GkExtent1d(std::fmin(a.m_dMin, b.m_dMin), std::fmax(a.m_dMax, b.m_dMax)));
    } else {
        GkCurve* edgeCurve = edge->GetCurve();
        GkCurve* otherCurve = other->GetCurve();
        if (!edgeCurve || !otherCurve || !edgeCurve->IsKindOf(14033) || !otherCurve->IsKindOf(14033))
            GKBREP_FAIL(1006);
        GkCurve* edgeCopy = nullptr;
        GkCurve* otherCopy = nullptr;
        long status = edgeCurve->Copy(context, edgeCopy);
        if (status == 1000)
            status = otherCurve->Copy(context, otherCopy);
        // The guards are set up before the status is tested, so a first copy is still covered when
        // the second one fails.
        GkObjDelete edgeGuard(edgeCopy);
        GkObjDelete otherGuard(otherCopy);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (!edgeCopy || !otherCopy)
            GKBREP_FAIL(1006);
        GkExtent1d edgeInterval = edge->GetInterval();
        GkExtent1d otherInterval = other->GetInterval();
        // Each copy is cut to its edge's interval first, so that the ends to be joined are the
        // ends of the edges and not of longer curves.
        status = edgeCopy->Trim(edgeInterval);
        if (status == 1000)
            status = otherCopy->Trim(otherInterval);
        if (status != 1000)
            GKBREP_FAIL(status);
        // Picks the curve end that lies at the vertex: 0 if the edge starts there, 1 if it ends
        // there. If the kept edge ends at the vertex and the absorbed one starts there, the join
        // gets 1 and 0.
        int const otherEnd = other->GetStartVertex() != vertex;
        int const edgeEnd = edge->GetStartVertex() != vertex;
        GkBSplineCurve* joined = static_cast<GkBSplineCurve*>(otherCopy);
        status = joined->JoinWith(otherEnd, *static_cast<GkBSplineCurve*>(edgeCopy), edgeEnd, 0);
        // Callers that treat a failure as "vertex stays" get a plain status here, without an error
        // message.
        if (status != 1000)
            return 1001; // a failed join is not reported
        GkCurve* result = joined;
        GkCurve* analytic = nullptr;
        // A joined curve that is recognised as a line is replaced by that line; other analytic
        // forms are discarded and the B-spline is kept.
        status = joined->CreateAnalyticCurve(context, joined->GetNaturalInterval(), analytic);
        if (status != 1000) {
            delete analytic;
            GKBREP_FAIL(status);
        }
        if (analytic && analytic->IsKindOf(GK_TYPE_LINE))
            result = analytic;
        else
            delete analytic;
        GkObject* owner = otherCurve->GetOwner();
        // The old curve is deleted just when the kept edge owns it. If a GK_TYPE_CEDGE object owns
        // it, the edge is taken off that object instead, and with another owner the curve is left
        // alone. This must come before SetCurve, while the edge still refers to the old curve.
        if (owner == static_cast<GkObject*>(other)) {
            delete otherCurve;
        } else if (owner && owner->IsKindOf(GK_TYPE_CEDGE)) {
            status = static_cast<GkCEdge*>(owner)->RemoveEdge(other);
            if (status != 1000)
                GKBREP_FAIL(status);
        }
        // The joined copy now passes to the edge, so its guard must let go of it. When the line
        // was chosen, the guard keeps the copy, which is no longer needed.
        if (result == joined)
            otherGuard.Clear();
        other->SetCurve(result);
        // The copies were trimmed before the join, so the whole natural interval of the result
        // belongs to the edge.
        other->SetInterval(result->GetNaturalInterval());
        result->SetOwner(other);
    }

    GkTA<GkEdgeuse*> uses(context);
    other->GetEdgeuses(uses);
    // The old trim curves match the edge before it was extended. Clearing them is also what makes
    // the rebuild below happen, because that loop skips a use that still has one.
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (uses[i]->GetUVTrimCurvePointer())
            uses[i]->SetUVTrimCurve(nullptr, 0.0);

    // The absorbed edge goes after the kept edge has its new geometry. The list of uses taken
    // above is read again afterwards.
    long status = SqueezeEdge(edge, far);
    if (status != 1000)
        GKBREP_FAIL(status);

    other->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* use = uses[i];
        // Trim curves are made for loop uses alone; other uses stay without one.
        if (!use->IsLoopEdgeuse() || use->GetUVTrimCurve())
            continue;
        GkFace* face = use->GetFace();
        double deviation = 0.0;
        GkBSplineCurve* trim = nullptr;
        status = use->CreateUVTrimCurve(deviation, trim, face ? face->GetSurface() : nullptr);
        if (status != 1000) {
            delete trim;
            GKBREP_FAIL(status);
        }
        use->SetUVTrimCurve(trim, deviation);
    }
    return 1000;
}

// A vertex without edges is deleted outright, and one with two edges is merged away if it is
// redundant. A status of 1000 does not mean that the vertex is gone: a vertex that was kept, or
// whose merge failed, also gives 1000, so read removed.
long GkBrep::DeleteVertexIfTopological(GkVertex* vertex, int& removed)
{
    removed = 0;
    if (!vertex)
        GKBREP_FAIL(1006);
    GkTA<GkEdge*> edges(*GetContext());
    vertex->GetEdges(edges);
    if (!edges.GetSize()) {
        long status = DeleteVertex(vertex);
        if (status != 1000)
            GKBREP_FAIL(status);
        removed = 1;
        return 1000;
    }
    GkEdge* e1 = nullptr;
    GkEdge* e2 = nullptr;
    if (my_is_redundant(vertex, e1, e2) && DeleteTopologicalVertex(vertex, my_shorter(e1, e2)) == 1000)
        removed = 1;
    return 1000;
}

namespace {

// Re-trims the faces of a surface after its domain was widened to the union.
long my_retrim_faces(GkBrep* brep, GkSurface* surface, double deviation)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    long status = brep->GetFacesOfSurface(surface, faces);
    if (status != 1000)
        return status;
    GkExtent2d const natural = surface->GetNaturalUVDomain();
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        face->RemoveParameterSpaceCurves();
        face->SetUVDomain(natural);
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0, e = 0.0, f = 0.0;
        status = face->CreateTrimCurves(0, nullptr, nullptr, a, b, c, d, e, f);
        if (status != 1000)
            return status;
        // The tolerance grows once the deviation exceeds a tenth of it: with 0.01, a deviation of
        // 0.002 gives 0.012, while 0.0005 changes nothing.
        if (deviation > face->GetTolerance() / 10.0)
            face->SetTolerance(face->GetTolerance() + deviation);
        GkTA<GkLoop*> loops(*brep->GetContext());
        face->GetLoops(loops);
        if (loops.GetSize()) {
            GkOrTy orientation = 0;
            // The first loop stands for the face; an orientation other than 1 flips the face. A
            // face without loops is left as it is.
            status = face->ComputeLoopOrientation(loops[0], orientation, nullptr, 0);
            if (status != 1000)
                return status;
            if (orientation != 1) {
                status = face->FlipFaceOrientation();
                if (status != 1000)
                    return status;
            }
        }
    }
    GkObject* owner = surface->GetOwner();
    // With several faces on the surface, an owner that is a face also gets the widened domain.
    if (faces.GetSize() > 1 && owner && owner->IsKindOf(GK_TYPE_FACE)) {
        GkFace* ownerFace = static_cast<GkFace*>(owner);
        ownerFace->SetUVDomain(natural);
        if (deviation > ownerFace->GetTolerance() / 10.0)
            ownerFace->SetTolerance(ownerFace->GetTolerance() + deviation);
    }
    return 1000;
}

} // namespace

// Deletes a wire edge directly, and a manifold edge if its faces lie on one surface or on two that
// coincide and continue smoothly. An edge that fails a test is kept, with status 1000 and removed
// at 0. The list of vertices receives the end points, which the caller may want to examine next.
long GkBrep::DeleteEdgeIfTopological(GkEdge* edge, int& removed, GkTA<GkVertex*>& vertices)
{
    removed = 0;
    vertices.ReSet();
    if (!edge)
        GKBREP_FAIL(1006);
    // The ends are read now because the edge can no longer be asked once it is deleted.
    GkVertex* start = edge->GetStartVertex();
    GkVertex* end = start ? edge->GetOtherVertex(start) : nullptr;
    auto collect = [&]() {
        if (start)
            vertices.Add(start);
        // A closed edge has one vertex for both ends, which is listed once.
        if (end && end != start)
            vertices.Add(end);
    };
    if (edge->IsWire()) {
        collect();
        long status = DeleteEdge(edge);
        if (status != 1000)
            GKBREP_FAIL(status);
        removed = 1;
        return 1000;
    }
    if (!edge->IsManifold())
        return 1000;
    GkTA<GkFace*> faces(*GetContext());
    edge->GetFaces(faces);
    if (!faces.GetSize())
        return 1000;
    GkFace* f0 = faces[0];
    // An edge with the same face on both sides may give one entry; f1 then equals f0, and the
    // comparison of two surfaces is skipped.
    GkFace* f1 = faces.GetSize() > 1 ? faces[1] : faces[0];
    GkSurface* s0 = f0->GetSurface();
    GkSurface* s1 = f1->GetSurface();
    if (!s0 || !s1)
        GKBREP_FAIL(1006);
    // A seam stays even though both sides lie on the same surface.
    if (edge->IsSeam(*s0, 0))
        return 1000;
    if (s0 != s1) {
        double tolerance = f0->GetTolerance() + f1->GetTolerance();
        // Planes are held to a tighter limit: two face tolerances of 0.01 add up to 0.02, which
        // becomes 0.002.
        if (s0->IsKindOf(GK_TYPE_PLANE))
            tolerance /= 10.0;
        int coincident = 0;
        int reversed = 0;
        double deviation = 0.0;
        long status = s0->CoincidenceCheck(*s1, tolerance, coincident, deviation, reversed);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (!coincident || edge->IsSeam(*s1, 0))
            return 1000;
        GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
        // Pairs each use with its surface, so that on0 lies on f0 and on1 is its radial partner;
        // the boundary test below depends on this match.
        GkEdgeuse* on0 = primary->GetFace() == f0 ? primary : primary->GetRadial();
        GkEdgeuse* on1 = on0->GetRadial();
        // EvaluateBinormal is given a parameter of the edge, 4 for an interval of 2 to 6, whereas
        // NormalizedEvaluate takes the fraction 0.5.
        double const middle = 0.5 * (edge->GetInterval().m_dMin + edge->GetInterval().m_dMax);
        if (s0->IsKindOf(kCylinderType)) {
            GkVector3d a;
            GkVector3d b;
            status = on0->NormalizedEvaluate(0.5, 1, a, nullptr);
            if (status == 1000)
                status = on1->NormalizedEvaluate(0.5, 1, b, nullptr);
            if (status != 1000)
                GKBREP_FAIL(status);
            auto onBoundary = [](GkSurface* surface, GkVector3d const& uv) {
                GkExtent2d const d = surface->GetNaturalUVDomain();
                return std::fabs(uv.x - d.GetMin().x) < 1e-12 || std::fabs(uv.x - d.GetMax().x) < 1e-12 ||
                       std::fabs(uv.y - d.GetMin().y) < 1e-12 || std::fabs(uv.y - d.GetMax().y) < 1e-12;
            };
            // The edge is kept if its middle lies on the domain boundary of both surfaces; on one
            // of them alone is no obstacle.
            if (onBoundary(s0, a) && onBoundary(s1, b))
                return 1000;
        }
        GkVector3d point;
        GkVector3d n0;
        GkVector3d n1;
        status = on0->EvaluateBinormal(middle, 0, point, n0, nullptr, nullptr, nullptr);
        if (status == 1000)
            status = on1->EvaluateBinormal(middle, 0, point, n1, nullptr, nullptr, nullptr);
        if (status != 1000)
            GKBREP_FAIL(status);
        double const lengths = n0.Length() * n1.Length();
        // Binormals of no usable length count as parallel. That gives an angle of 0, so the edge
        // is kept when its smoothness cannot be judged.
        double c = lengths > 1e-24 ? n0.Dot(n1) / lengths : 1.0;
        c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
        // Across a smooth joint the two binormals point in opposite directions, near 180 degrees.
        // A right-angled corner gives about 90 and keeps its edge.
        if (std::acos(c) < kSmoothAngle)
            return 1000;
        int done = 0;
        status = s0->UnionCoincidenceDomains(s1, done);
        if (status != 1000)
            GKBREP_FAIL(status);
        // Without a common domain the faces cannot share the surface range, so the edge stays and
        // no face has been changed yet.
        if (!done)
            return 1000;
        // Both surfaces are handled, since faces other than f0 and f1 may lie on either.
        status = my_retrim_faces(this, s0, deviation);
        if (status == 1000)
            status = my_retrim_faces(this, s1, deviation);
        if (status != 1000)
            GKBREP_FAIL(status);
    }
    collect();
    // The faces lose their parameter-space curves before the edge goes, as those curves describe
    // loops that still contain it.
    f0->RemoveParameterSpaceCurves();
    if (f1 != f0)
        f1->RemoveParameterSpaceCurves();
    long status = DeleteEdge(edge);
    if (status != 1000)
        GKBREP_FAIL(status);
    removed = 1;
    return 1000;
}

// Edges go first, because deleting one can leave a vertex with two edges or none: a vertex with
// three edges becomes a candidate once one of them is removed. The vertices are therefore
// collected after the edge pass. An error on an edge stops the run, and what was removed before it
// stays removed.
long GkBrep::RemoveTopologicalEdgesAndVertices()
{
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    GkTA<GkVertex*> ends(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        int removed = 0;
        long status = DeleteEdgeIfTopological(edges[i], removed, ends);
        if (status != 1000)
            GKBREP_FAIL(status);
    }
    GkTA<GkVertex*> vertices(context);
    GetVertices(vertices);
    GkTA<GkEdge*> at(context);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = vertices[i];
        // The edges are asked for anew at each vertex, since an earlier merge may have changed
        // them.
        at.ReSet();
        vertex->GetEdges(at);
        if (!at.GetSize()) {
            long status = DeleteVertex(vertex);
            if (status != 1000)
                GKBREP_FAIL(status);
            continue;
        }
        GkEdge* e1 = nullptr;
        GkEdge* e2 = nullptr;
        if (my_is_redundant(vertex, e1, e2))
            DeleteTopologicalVertex(vertex, my_shorter(e1, e2)); // a failure leaves the vertex
    }
    return 1000;
}
