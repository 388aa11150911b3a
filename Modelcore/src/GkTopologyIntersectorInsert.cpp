// One curve inserted into faces of both B-reps: each side classifies it
// against its face (or takes it as its edge), crossings along edges are
// dropped, and the two classifications are merged and related.

#include "GkTopologyIntersector.h"

#include "GkMergeInternal.h"
#include "GkTopologyIntersectorInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkBrepOps.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkCurveClassInternal.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEndTouchesKnown.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkPointClass.h"
#include "GkSolutionArray.h"
#include "GkSolutionRoomInternal.h"
#include "GkSolveBudget.h"
#include "GkSurface.h"
#include "GkTopologySolver.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

// Intersects two B-reps and writes the result into both: each intersection is merged into elements
// on either side, and the elements that meet are related. IntersectInsertRelate drives it, taking
// isolated vertices, then lamina and wire edges, then pairs of surfaces. A surface pair yields
// curves, and each curve is classified separately on the two sides before MergeCurveClasses joins
// the answers; an edge is solved against the whole other B-rep instead. Merging edits the B-reps,
// so faces, caches and lists of elements found before a merge are looked up again after it. Status
// 1000 means success everywhere, and helpers report other codes where they arise.
#define GKTI_REPORT(code) gkos_ErrorMessage((long)(code), "GkTopologyIntersector", __LINE__, (unsigned short const*)0)

namespace {

// cos 80 degrees: faces leaving the other surface steeper than this cross it.
const double kCrossingCosine = 0.17364817766693041;

// Reports a code and hands the same code back, so that a failing exit is a single return
// statement. Callers pass it codes other than 1000.
long my_fail(long status)
{
    GKTI_REPORT(status);
    return status;
}

// The owner face of a surface given for one side; none given is no error.
long my_owner_face(GkSurface* surface, GkFace*& face)
{
    // Cleared first, so a failing call leaves null rather than an old face;
    // MergeCoincidentSurfaces compares the result with an earlier face and relies on this.
    face = nullptr;
    if (surface == nullptr)
        return 1000;
    GkObject* owner = surface->GetOwner();
    // The kind test guards the cast below. It also accepts kinds derived from a face, so a caller
    // that needs a plain GkFace must test the exact type itself.
    if (owner == nullptr || !owner->IsKindOf(16002))
        return my_fail(1006);
    face = static_cast<GkFace*>(owner);
    return 1000;
}

// When the first side fails, faceB is not written, so callers start both pointers at null. Success
// with a null surface leaves that side's face null, and callers that need the face must test it.
long my_owner_faces(GkSurface* primarySurface, GkSurface* otherSurface, GkFace*& faceA, GkFace*& faceB)
{
    long status = my_owner_face(primarySurface, faceA);
    if (status == 1000)
        status = my_owner_face(otherSurface, faceB);
    return status;
}

// The whole curve lies on the edge, from its start vertex to its end vertex;
// an end farther from its vertex than the tolerances is put on the edge.
long my_set_edge_class(GkCurveClass& cc, GkEdge* edge)
{
    // Only cc[0] is written below, so a class without a piece is refused here.
    if (edge == nullptr || cc.GetSize() == 0 || cc.GetCurve() == nullptr)
        return my_fail(1006);
    GkVertex* vs = edge->GetVertex();
    GkVertex* ve = vs ? edge->GetOtherVertex(vs) : nullptr;
    // From here vs must be the vertex at the low end of the interval and ve the one at the high
    // end, since the loop below compares them with the points at m_dMin and m_dMax.
    if (edge->GetPrimaryEdgeuse() && edge->GetPrimaryEdgeuse()->GetOrientation() == 2)
        std::swap(vs, ve);
    GkCurveInterval& piece = cc[0];
    const auto on = [](GkPointClass& pc, long code, GkObject* object) {
        pc.m_lPointClass = code;
        pc.m_pObject = object;
        pc.m_dDeviation = 0.0;
    };
    // Both ends are first taken to lie at their vertices with deviation zero; the loop then
    // revises just those ends that do not. Because of these zeros, my_drop_crossings passes over a
    // piece set here.
    on(piece.m_sStartClass, GK_POINT_ON_VERTEX, vs);
    on(piece.m_sInteriorClass, GK_POINT_ON_EDGE, edge);
    on(piece.m_sEndClass, GK_POINT_ON_VERTEX, ve);
    const GkExtent1d interval = cc.GetInterval();
    for (int atEnd = 0; atEnd < 2; ++atEnd) {
        GkVector3d point;
        long status = cc.GetCurve()->EvaluatePoint(atEnd ? interval.m_dMax : interval.m_dMin, point);
        if (status != 1000)
            return my_fail(status);
        GkVertex* v = atEnd ? ve : vs;
        GkPointClass& pc = atEnd ? piece.m_sEndClass : piece.m_sStartClass;
        // With a vertex tolerance of 1e-5 and a class tolerance of 2e-5, an end up to 3e-5 away
        // stays on its vertex. A missing vertex adds nothing to the limit and sends the end
        // straight to the drop on the edge.
        const double limit = (v ? v->GetTolerance() : 0.0) + cc.GetTolerance();
        if (v != nullptr && point.DistanceBetween(v->GetPoint()) <= limit)
            continue;
        int found = 0;
        double t = 0.0, d = 0.0;
        // The edge's curve is needed only for an end away from its vertex, so an edge without one
        // still passes when both ends lie at their vertices.
        if (edge->GetCurve() == nullptr)
            return my_fail(1006);
        status = edge->GetCurve()->DropPoint(edge->GetInterval(), point, nullptr, limit, nullptr, found, t, d);
        if (status != 1000)
            return my_fail(status);
        // This is the usual outcome for a curve covering part of the edge: over 0.2 to 0.7 of an
        // edge running from 0 to 1, both ends become points on the edge with their own parameters.
        pc.m_lPointClass = GK_POINT_ON_EDGE;
        pc.m_pObject = edge;
        // When the drop finds nothing within the limit, the end is still classed on the edge,
        // keeping deviation zero and the parameter it had.
        if (found) {
            pc.m_dTParam = t;
            pc.m_dDeviation = d;
        }
    }
    return 1000;
}

// The edges that use a curve: its owner edge, or the members of its
// composite edge.
long my_get_edges_of_curve(const GkCurve* curve, GkTA<GkEdge*>& edges)
{
    // Emptied first, so one list can serve curve after curve and holds nothing after a failure.
    edges.ReSet();
    GkObject* owner = curve ? curve->GetOwner() : nullptr;
    if (owner == nullptr)
        return my_fail(1006);
    // The exact type chooses the cast. An owner that is neither of the two types handled here is
    // an error, not an empty list.
    if (owner->GetType() == 16017) {
        static_cast<GkCEdge*>(owner)->GetEdges(edges);
        return 1000;
    }
    if (owner->GetType() == 16016) {
        edges.Add(static_cast<GkEdge*>(owner));
        return 1000;
    }
    return my_fail(1001);
}

// The curve solve names the curve first and the B-rep's element second; the
// classification reads the element first (its parameters stay where they
// are, after the curve's).
void my_element_first(GkSolutionArray& solutions, const GkCurve* curve)
{
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolution& s = solutions[i];
        // Records with a single object, or already led by something other than the curve, are left
        // as they are.
        if (s.m_lNumObjects < 2 || s.m_pObjects[0] != curve)
            continue;
        // Objects and nodes move down together so that they stay paired: {curve, edge, face} with
        // count 3 becomes {edge, face} with count 2, and the freed last slot is nulled.
        for (unsigned long k = 1; k < s.m_lNumObjects; ++k) {
            s.m_pObjects[k - 1] = s.m_pObjects[k];
            s.m_pNodes[k - 1] = s.m_pNodes[k];
        }
        --s.m_lNumObjects;
        s.m_pObjects[s.m_lNumObjects] = nullptr;
        s.m_pNodes[s.m_lNumObjects] = nullptr;
    }
}

// One side's classification: the whole curve on the side's edge, else the
// curve classified against the side's face.
long my_classify_side(GkCurveClass& cc, GkEdge* edge, GkFace* face, int ignoreTangency)
{
    // The flag is only ever raised here, so a class marked by its caller keeps the mark. It is set
    // before the classification starts.
    if (ignoreTangency)
        cc.SetIgnoreTangency(1);
    // 1006 stands when the side has neither an edge nor a face. A given edge takes precedence, and
    // the face is then not asked.
    long status = 1006;
    if (edge)
        status = my_set_edge_class(cc, edge);
    else if (face)
        status = face->CurveOnClassify(1, cc, 0, nullptr);
    // The failure is reported here, so callers return this status as it is.
    if (status != 1000)
        GKTI_REPORT(status);
    return status;
}

// Pieces along an edge of this side whose two faces leave the other surface
// on opposite sides, both steeply, cross it: they are not merged.
long my_drop_crossings(GkCurveClass& cc, const GkCurve& curve, const GkSurface* other, double tol3)
{
    // Without the other surface there is no normal to compare with, and all the pieces stay as
    // classified.
    if (other == nullptr)
        return 1000;
    for (unsigned long i = 0; i < cc.GetSize(); ++i) {
        GkCurveInterval& piece = cc[i];
        // A candidate runs from vertex to vertex along an edge, with both ends off their vertices
        // by more than a tenth of tol3, that is 1e-6 for 1e-5. The negated comparisons also pass
        // over a deviation that is not a number.
        if (piece.m_sStartClass.m_lPointClass != GK_POINT_ON_VERTEX ||
            piece.m_sEndClass.m_lPointClass != GK_POINT_ON_VERTEX ||
            piece.m_sInteriorClass.m_lPointClass != GK_POINT_ON_EDGE ||
            !(piece.m_sStartClass.m_dDeviation > 0.1 * tol3) || !(piece.m_sEndClass.m_dDeviation > 0.1 * tol3))
            continue;
        const GkEdge* edge = static_cast<const GkEdge*>(piece.m_sInteriorClass.m_pObject);
        const GkEdgeuse* primary = edge ? edge->GetPrimaryEdgeuse() : nullptr;
        // The test needs the two uses of the edge, one for each face it compares. An edge without
        // them, or without a curve, is passed over and not treated as an error.
        const GkEdgeuse* radial = primary ? primary->GetRadial() : nullptr;
        if (edge == nullptr || edge->GetCurve() == nullptr || primary == nullptr || radial == nullptr)
            continue;
        GkVector3d p;
        // One sample inside the piece stands for the whole of it; the binormals and the normal
        // below are all taken near this point.
        long status = curve.EvaluatePoint(piece.m_sExtent.Evaluate(0.4895), p);
        if (status != 1000)
            return my_fail(status);
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        status = other->GlobalPointSolve(other->GetNaturalUVDomain(), 0, p, tol3, nullptr, 0, solutions);
        if (status != 1000)
            return my_fail(status);
        // A sample that has no solution on the other surface within tol3 gives no evidence of a
        // crossing, so the piece keeps its class.
        if (solutions.GetSize() == 0)
            continue;
        // Only the first solution is used; its first two parameters are the surface's u and v.
        const GkSolutionEnd& at = solutions[0].m_sStart;
        GkVector3d normal, b1, b2, point;
        status = other->EvaluateNormal(GkVector2d(at[0], at[1]), 1, 1, normal);
        if (status != 1000)
            return my_fail(status);
        // The binormals are taken where the sample lies on the edge.
        int found = 0;
        double te = 0.0, d = 0.0;
        // The curve and the edge have different parameters, so the sample is dropped on the edge
        // to get te. With both tolerances at 1e-5 the drop reaches 2e-4; beyond that the piece is
        // left alone.
        status = edge->GetCurve()->DropPoint(edge->GetInterval(), p, nullptr, 10.0 * (edge->GetTolerance() + tol3),
                                             nullptr, found, te, d);
        if (status != 1000)
            return my_fail(status);
        if (!found)
            continue;
        status = primary->EvaluateBinormal(te, 0, point, b1, nullptr, nullptr, nullptr);
        if (status == 1000)
            status = radial->EvaluateBinormal(te, 0, point, b2, nullptr, nullptr, nullptr);
        // All three vectors must have unit length, or the dot products below could not be compared
        // with a cosine.
        if (status == 1000)
            status = normal.Unitize();
        if (status == 1000)
            status = b1.Unitize();
        if (status == 1000)
            status = b2.Unitize();
        if (status != 1000)
            return my_fail(status);
        const double d1 = normal.Dot(b1);
        const double d2 = normal.Dot(b2);
        // Dots of 0.5 and -0.3 have opposite signs and the smaller size, 0.3, exceeds 0.1736, so
        // the piece is dropped. With 0.5 and -0.1 one face leaves too flatly, and with 0.5 and 0.3
        // both faces lie on one side, so the piece stays. Only the interior class changes; the
        // ends keep their vertices.
        if (d1 * d2 < 0.0 && std::fmin(std::fabs(d1), std::fabs(d2)) > kCrossingCosine)
            piece.m_sInteriorClass.m_lPointClass = GK_POINT_UNKNOWN;
    }
    return 1000;
}

} // namespace

// The working body behind MergeCurveOnSurfaces, with one addition: a caller may pass an answer
// object that can supply the primary side's classification in place of the face. The faces come
// from the owners of the surfaces at the time of the call, so a face replaced by an earlier merge
// is picked up again.
long gkti_MergeCurveOnSurfaces(GkTopologyIntersector& self, GkSurface* primarySurface, GkSurface* otherSurface,
                               double tolerance, GkCurve* curve, GkCurve* primaryUVCurve, GkCurve* otherUVCurve,
                               GkEdge* primaryEdge, GkEdge* otherEdge, gkti_PrimaryAnswer* answer, int& changed)
{
    changed = 0;
    if (curve == nullptr)
        return my_fail(1006);
    GkFace* faceA = nullptr;
    GkFace* faceB = nullptr;
    long status = my_owner_faces(primarySurface, otherSurface, faceA, faceB);
    if (status != 1000)
        return status;
    // The natural interval is used in full, so a caller wanting part of a curve must trim it
    // first, as MergeCoincidentSurfaces does with its copies.
    const GkExtent1d range = curve->GetNaturalInterval();

    // A curve that shrinks to a point within the tolerance has no interior to classify, so it is
    // inserted as a single point. That needs a face on both sides, whatever edges were given.
    if (curve->IsDegenerate(tolerance)) {
        if (faceA == nullptr || faceB == nullptr)
            return my_fail(1001);
        GkVector3d p;
        status = curve->EvaluatePoint(range.m_dMin, p);
        if (status != 1000)
            return my_fail(status);
        // A point that does not project onto a face's surface at all
        // (1001, class unknown) lies off that face: nothing is inserted.
        GkPointClass onA, onB;
        status = faceA->Point3DClassify(p, tolerance, 1, onA);
        if (status == 1000)
            status = faceB->Point3DClassify(p, tolerance, 1, onB);
        if (status == 1001 && (onA.m_lPointClass == GK_POINT_UNKNOWN || onB.m_lPointClass == GK_POINT_UNKNOWN))
            return 1000;
        if (status != 1000)
            return my_fail(status);
        // Success with an unknown class has the same meaning as above: with no element on one side
        // there is nothing to relate, and neither B-rep is edited.
        if (onA.m_lPointClass == GK_POINT_UNKNOWN || onB.m_lPointClass == GK_POINT_UNKNOWN)
            return 1000;
        // An edit no face index follows.
        GkFaceElementIndex::EndAll();
        // Both points are merged before Relate, which takes the elements the two classes name
        // after merging.
        status = onA.Merge(p, tolerance, nullptr, nullptr);
        if (status == 1000)
            status = onB.Merge(p, tolerance, nullptr, nullptr);
        if (status == 1000)
            status = self.Relate(onA.m_pObject, onB.m_pObject);
        if (status != 1000)
            return my_fail(status);
        return 1000;
    }

    const auto classify = [&self](GkCurveClass& cc, GkEdge* edge, GkFace* face) {
        return my_classify_side(cc, edge, face, self.m_bIgnoreTangency);
    };
    GkCurveClass ccA(curve, range, primaryUVCurve, tolerance, 0, nullptr);
    GkCurveClass ccB(curve, range, otherUVCurve, tolerance, 0, nullptr);
    // Stays false when there is no answer object, when an edge was given for the primary side,
    // when that side has no face, or when the object declines. The ordinary classification then
    // runs.
    bool answered = false;
    if (answer && !primaryEdge && faceA) {
        // my_classify_side sets this flag on the ordinary path, which an answer bypasses.
        if (self.m_bIgnoreTangency)
            ccA.SetIgnoreTangency(1);
        // A true return settles the primary side even when status is a failure: the face is not
        // asked as a second try, and the failed status skips the steps below.
        answered = answer->Answer(ccA, *faceA, status);
        if (answered && status != 1000)
            GKTI_REPORT(status);
    }
    if (!answered)
        status = classify(ccA, primaryEdge, faceA);
    const double approximation = self.Get3DApproximationTolerance();
    // Each side's edges are tested against the surface of the opposite side: ccA against
    // otherSurface here, ccB against primarySurface below.
    if (status == 1000)
        status = my_drop_crossings(ccA, *curve, otherSurface, approximation);
    if (status == 1000)
        status = classify(ccB, otherEdge, faceB);
    if (status == 1000)
        status = my_drop_crossings(ccB, *curve, primarySurface, approximation);
    if (status != 1000)
        return status;

    double partialTolerance = 0.0;
    GkBSplineCurve* partial = nullptr;
    // Compares the two classifications for edges that coincide along only part of their length. If
    // there are such edges, it hands back a curve for that part and the tolerance at which it
    // holds.
    status = ccA.TestForPartialCoincidentEdges(ccB, partialTolerance, partial);
    // Takes over the curve before the status is tested, so one handed back along with a failure is
    // deleted too.
    GkObjDelete dropPartial(partial);
    if (status != 1000)
        return my_fail(status);
    if (partialTolerance < 0.0)
        return my_fail(1001);
    // The shared part goes in first, at its own tolerance and without parameter curves, so that it
    // is already in both faces when the whole curve is classified.
    if (partial != nullptr && faceA != nullptr && faceB != nullptr) {
        const GkExtent1d partRange = partial->GetNaturalInterval();
        GkCurveClass partA(partial, partRange, nullptr, partialTolerance, 0, nullptr);
        GkCurveClass partB(partial, partRange, nullptr, partialTolerance, 0, nullptr);
        status = faceA->CurveOnClassify(1, partA, 0, nullptr);
        if (status == 1000)
            status = faceB->CurveOnClassify(1, partB, 0, nullptr);
        if (status == 1000)
            status = self.MergeCurveClasses(partA, partB, 0, changed);
        if (status != 1000)
            return my_fail(status);
        // ccA and ccB were classified before the partial curve was merged and may name elements
        // that merge has split or replaced. The whole curve is therefore classified afresh on both
        // sides.
        GkCurveClass freshA(curve, range, primaryUVCurve, tolerance, 0, nullptr);
        GkCurveClass freshB(curve, range, otherUVCurve, tolerance, 0, nullptr);
        status = classify(freshA, primaryEdge, faceA);
        if (status == 1000)
            status = classify(freshB, otherEdge, faceB);
        if (status != 1000)
            return status;
        status = self.MergeCurveClasses(freshA, freshB, 0, changed);
    } else {
        // Nothing has been edited since ccA and ccB were made, so they can be merged directly.
        status = self.MergeCurveClasses(ccA, ccB, 0, changed);
    }
    if (status != 1000)
        return my_fail(status);
    return 1000;
}

// Passes no answer object, so both sides are classified by the ordinary path.
long GkTopologyIntersector::MergeCurveOnSurfaces(GkSurface* primarySurface, GkSurface* otherSurface,
                                                 double tolerance, GkCurve* curve, GkCurve* primaryUVCurve,
                                                 GkCurve* otherUVCurve, GkEdge* primaryEdge, GkEdge* otherEdge,
                                                 int& changed)
{
    return gkti_MergeCurveOnSurfaces(*this, primarySurface, otherSurface, tolerance, curve, primaryUVCurve,
                                     otherUVCurve, primaryEdge, otherEdge, nullptr, changed);
}

// Needs no faces: the edge's own side is its whole length on itself, and the other side is built
// from the solutions of its curve with the entire B-rep. The two are then merged like the sides of
// any other curve.
long GkTopologyIntersector::IIREdgeBrep(GkEdge* edge, GkBrep* brep, int edgeIsOthers, int fullSolve)
{
    if (edge == nullptr || brep == nullptr || edge->GetCurve() == nullptr)
        return my_fail(1006);
    // The edge's own curve is used, limited to the edge's interval, and the solver's records name
    // it; my_element_first finds those records by this address.
    const GkCurve& curve = *edge->GetCurve();
    const GkExtent1d interval = edge->GetInterval();
    const double tolerance = edge->GetTolerance();
    GkCurveClass own(&curve, interval, nullptr, tolerance, 0, nullptr);
    long status = my_set_edge_class(own, edge);
    if (status != 1000)
        return status;
    // Operation 1 is kept for an edge that is not a wire when no full solve is asked.
    // IntersectInsertRelate asks for a full solve, so its edges run with 0.
    const GkSolverOperationType operation = (!edge->IsWire() && !fullSolve) ? 1 : 0;
    // An edge meets a few elements of the other B-rep; the array grows past
    // its room when it meets more. The room is left unmade: the array writes
    // each record as it takes it into use.
    GkSolutionRoom<16> room;
    GkSolutionArray solutions(room.kRecords, room.Records());
    {
        // The inner block ends both scopes as soon as the solve returns, so neither is in force
        // while the results are merged.
        GkEditFlagScope solvable(brep, 0);
        GkEndTouchesKnown::EdgeSolve edgeSolve;
        status = GkTopologySolver::BrepCurveSolve(brep, curve, interval, operation, 1, tolerance, 1e20, nullptr,
                                                  solutions);
    }
    if (status != 1000)
        return my_fail(status);
    // Must come before the insertion below, which expects the B-rep's element in first place.
    my_element_first(solutions, &curve);
    GkCurveClass against(&curve, interval, nullptr, tolerance, 0, nullptr);
    status = against.InsertTopologyIntersections(solutions);
    if (status != 1000)
        return my_fail(status);
    int changed = 0;
    // MergeCurveClasses takes the side of m_pBrep first. When the edge belongs to m_pOther, the
    // solutions found on m_pBrep therefore go in front.
    status = edgeIsOthers ? MergeCurveClasses(against, own, 1, changed) : MergeCurveClasses(own, against, 1, changed);
    if (status != 1000)
        return my_fail(status);
    // The member is only raised, never cleared here, so it gathers the outcome over many edges.
    if (changed)
        m_bIntersectionsInserted = 1;
    return 1000;
}

// A shorter route than MergeCurveOnSurfaces: it handles no degenerate curve, drops no crossings
// and looks for no partial coincidence. The primary side uses a curve class of its own kind, so
// the order of the surfaces matters.
long GkTopologyIntersector::MergeFilletEdgeOnSurfaces(GkSurface* primarySurface, GkSurface* otherSurface,
                                                      double tolerance, GkCurve* curve, GkCurve* primaryUVCurve,
                                                      GkCurve* otherUVCurve, GkEdge* primaryEdge, GkEdge* otherEdge,
                                                      int& changed)
{
    changed = 0;
    if (curve == nullptr)
        return my_fail(1006);
    GkFace* faceA = nullptr;
    GkFace* faceB = nullptr;
    long status = my_owner_faces(primarySurface, otherSurface, faceA, faceB);
    if (status != 1000)
        return status;
    const GkExtent1d range = curve->GetNaturalInterval();
    GkFilletSideEdgeCurveClass ccA(curve, range, primaryUVCurve, tolerance, 0, nullptr);
    GkCurveClass ccB(curve, range, otherUVCurve, tolerance, 0, nullptr);
    // Index 0 is the primary side in all three arrays. Both sides must be classified before the
    // merge, because the merge edits the faces.
    GkCurveClass* sides[2] = {&ccA, &ccB};
    GkEdge* edges[2] = {primaryEdge, otherEdge};
    GkFace* faces[2] = {faceA, faceB};
    for (int side = 0; side < 2; ++side) {
        status = my_classify_side(*sides[side], edges[side], faces[side], m_bIgnoreTangency);
        if (status != 1000)
            return status;
    }
    status = MergeCurveClasses(ccA, ccB, 0, changed);
    if (status != 1000)
        return my_fail(status);
    return 1000;
}

// Finds the curves where two surfaces meet, from the intersection table if the pair is registered
// and by solving otherwise, and merges each one. Coincident surfaces go through
// MergeCoincidentSurfaces first. A failure ends the pair, but curves merged before it remain in
// the B-reps.
long GkTopologyIntersector::IIRSurfs(GkSurface* primarySurface, GkSurface* otherSurface, const GkExtent3d* pairBox)
{
    // With a subset set, a pair whose second surface lies outside it counts as done.
    if (m_pSubset != nullptr && !IsInSubset(otherSurface))
        return 1000;
    GkFace* faceA = nullptr;
    GkFace* faceB = nullptr;
    if (primarySurface == nullptr || otherSurface == nullptr)
        return my_fail(1006);
    // Both surfaces are known to be given here, so success also means that both faces are set; the
    // code below uses them without a test.
    long status = my_owner_faces(primarySurface, otherSurface, faceA, faceB);
    if (status != 1000)
        return status;
    const double tol = m_d3DApproxTolerance;

    GkExtent3d box;
    // A box from the caller is taken as it stands, already grown and known to overlap. Without
    // one, the faces' own boxes are used.
    if (pairBox != nullptr) {
        box = *pairBox;
    } else {
        // Only box A is grown, by enough for both sides: face tolerances of 1e-5 and 2e-5 give
        // 3e-5, unless tol is larger.
        const double grow = std::fmax(faceA->GetTolerance() + faceB->GetTolerance(), tol);
        GkExtent3d boxA, boxB;
        status = faceA->CalculateBoundingBox(boxA);
        if (status == 1000)
            status = faceB->CalculateBoundingBox(boxB);
        if (status != 1000)
            return my_fail(status);
        boxA.ExpandAbsolute(grow);
        if (boxA.AreDisjoint(boxB))
            return 1000;
        status = boxA.Intersect(boxB, box);
        if (status != 1000)
            return my_fail(status);
    }

    const GkContext& context = *primarySurface->GetContext();
    GkTA<GkCurve*> curves(context), uvA(context), uvB(context);
    GkTA<GkTsectCurveType> types(context);
    GkTA<double> deviations(context);
    // The three lists own the curves put into them, and these guards free them on each of the many
    // returns below. The lists are declared first because they must outlive the guards.
    GkObjsDelete<GkCurve*> dropCurves(&curves), dropUVA(&uvA), dropUVB(&uvB);
    int found = 0;
    // A registered pair skips the coincidence check, the solve and the tangency test. If it has no
    // curves and no types, nothing below does anything, which the idle test in
    // IntersectInsertRelate depends on.
    status = CheckIfHaveExistingSSI(context, primarySurface, otherSurface, found, curves, uvA, uvB, types, deviations);
    if (status != 1000)
        return my_fail(status);
    int coincident = 0;
    if (!found) {
        double distance = 0.0;
        int reversed = 0;
        // Asked before tracing, since surfaces that coincide share an area and not a set of
        // curves. The curve lists then stay empty.
        status = primarySurface->CoincidenceCheck(*otherSurface, tol, coincident, distance, reversed);
        if (status != 1000)
            return my_fail(status);
        if (!coincident) {
            const int useEdges[2] = {1, 1};
            // The traced curves become edges, and their trims and the mass
            // properties follow them: traced at the tolerance itself a curve
            // strays up to half of it from both walls (4.5e-6 where crossed
            // cylinders meet at 1e-5), and volumes drift by 1e-7. A
            // hundredth of it costs under three times the points, as a
            // span's error falls with the fourth power of its length.
            const double fit = 0.01 * tol;
            status = primarySurface->GlobalSurfaceIntersect(context, faceA->GetUVDomain(), *otherSurface,
                                                            faceB->GetUVDomain(), useEdges, &fit,
                                                            &m_dAngleTolerance, &curves, &uvA, &uvB, &types,
                                                            &deviations);
            // A failed solve is reported but does not end the pair: curves it had already listed
            // are still merged below.
            if (status != 1000)
                gkos_ErrorMessage(1023L, "GkTopologyIntersector", (unsigned long)__LINE__,
                                  "Surface/Surface Intersection Error - Proceeding\n");
        }
        if (m_bIgnoreSurfaceTangency) {
            // The first curve of type 4 decides for the pair. If it runs along edges on both
            // faces, the pair is left with no curve inserted; if not, the loop stops and all the
            // curves go on.
            for (unsigned long i = 0; i < curves.GetSize() && i < types.GetSize(); ++i) {
                if (types[i] != 4 || curves[i] == nullptr)
                    continue;
                // Surfaces that only graze along existing edges of both faces are left alone.
                bool alongEdges = true;
                for (int side = 0; side < 2 && alongEdges; ++side) {
                    // The parameter curves and deviations may be fewer than the curves, so every
                    // lookup is bounded and a missing one is passed as null.
                    GkCurve* uv = side == 0 ? (i < uvA.GetSize() ? uvA[i] : nullptr)
                                            : (i < uvB.GetSize() ? uvB[i] : nullptr);
                    // Classified at ten times the tolerance, 1e-4 for 1e-5, so that a grazing
                    // curve which strays a little is still recognised as lying on the edge.
                    GkCurveClass cc(curves[i], curves[i]->GetNaturalInterval(), uv, 10.0 * tol, 0, nullptr);
                    status = (side == 0 ? faceA : faceB)->CurveOnClassify(1, cc, 1, nullptr);
                    if (status != 1000)
                        return my_fail(status);
                    // Only the first piece is looked at, and a classification without pieces
                    // counts as not along an edge.
                    alongEdges = cc.GetSize() > 0 && cc[0].m_sInteriorClass.m_lPointClass == GK_POINT_ON_EDGE;
                }
                if (alongEdges)
                    return 1000;
                break;
            }
        }
    }
    // Two or more curves of type 3 lead to the coincident treatment even if the check did not find
    // the surfaces coincident: types {3, 1, 3} do so, {3, 1} do not.
    unsigned long tangential = 0;
    for (unsigned long i = 0; i < types.GetSize(); ++i)
        tangential += types[i] == 3;
    if (coincident || tangential >= 2) {
        // The lists of matched faces are not read afterwards; the call is made for the edges it
        // imprints.
        GkTA<GkFace*> facesA(context), facesB(context);
        status = MergeCoincidentSurfaces(primarySurface, otherSurface, facesA, facesB);
        if (status != 1000)
            return my_fail(status);
    }
    // Curves of type 3 wait for the second pass: types {1, 3, 1} are merged in the order 0, 2, 1.
    // Only surfaces are handed on from here, since the faces found above may have changed with the
    // first merge.
    for (int pass = 0; pass < 2; ++pass) {
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            // A curve without a listed type counts as not being of type 3 and goes in the first
            // pass.
            const bool type3 = i < types.GetSize() && types[i] == 3;
            if (type3 != (pass == 1) || curves[i] == nullptr)
                continue;
            GkCurve* curve = curves[i];
            const GkExtent1d range = curve->GetNaturalInterval();
            GkExtent3d curveBox;
            status = curve->CalculateBoundingBox(range, &curveBox, nullptr);
            if (status != 1000)
                return my_fail(status);
            curveBox.ExpandAbsolute(tol);
            // The surfaces may meet well outside the region the two faces share; curves wholly out
            // there are not worth classifying.
            if (curveBox.AreDisjoint(box))
                continue;
            // Only curves with few knots are measured; the others are merged whatever their
            // length.
            if (curve->GetNumberNaturalKnots() <= 8) {
                const double length = curve->ApproximateLength(range, 5);
                const double deviation = i < deviations.GetSize() ? deviations[i] : 0.0;
                // With tol 1e-5, a curve of 1e-3 or longer is kept. One of 5e-4 is dropped if its
                // deviation is 1e-5, a ratio of 0.02, but kept if it is 1e-6. A curve shorter than
                // tol is dropped in any case. The length test against 1e-12 comes before the
                // division and keeps it from dividing by zero.
                if (100.0 * tol > length && (length < 1e-12 || deviation / length > 0.01 || tol > length))
                    continue;
            }
            int changed = 0;
            status = MergeCurveOnSurfaces(primarySurface, otherSurface, tol, curve, i < uvA.GetSize() ? uvA[i] : nullptr,
                                          i < uvB.GetSize() ? uvB[i] : nullptr, nullptr, nullptr, changed);
            if (status != 1000)
                return my_fail(status);
            if (changed)
                m_bIntersectionsInserted = 1;
        }
    }
    return 1000;
}

namespace {

// Fetches the cache, building it if need be. Edits can outdate a cache, so callers ask again after
// each stage instead of keeping the pointer, and they test it for null.
GkBrepCache* my_brep_cache(GkBrep* brep)
{
    return static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep));
}

bool my_deleted_curve(const GkBrep* brep, GkCurve* curve)
{
    // No array means that deletions are not being watched, and the curve then counts as still
    // there.
    const GkTA<GkCurve*>* deleted = brep->GetDeletedCurvesArray();
    unsigned long at = 0;
    return deleted != nullptr && deleted->FindElement(curve, at);
}

// Lists the objects of a cache tree in a box; no tree lists nothing.
long my_objects_in_box(const GkTree* tree, const GkExtent3d& box, GkTA<GkObjectList*>& entries)
{
    // Emptied before the tree is tested, so a missing tree cannot leave the entries of an earlier
    // query behind.
    entries.ReSet();
    if (tree == nullptr)
        return 1000;
    long status = tree->GetObjectListInBox(box, entries);
    if (status != 1000)
        GKTI_REPORT(status);
    return status;
}

// Clears a B-rep's deleted-curves array on every exit.
struct GkDeletedCurvesScope {
    // The array belongs to the caller and must be declared before this scope, so that the B-rep
    // lets go of it before it is destroyed. The end of the scope sets null and not an earlier
    // array, so two scopes on one B-rep must not overlap.
    GkDeletedCurvesScope(GkBrep* brep, GkTA<GkCurve*>* curves) : m_pBrep(brep) { brep->SetDeletedCurvesArray(curves); }
    ~GkDeletedCurvesScope() { m_pBrep->SetDeletedCurvesArray(nullptr); }
    GkBrep* m_pBrep;
};

} // namespace

namespace {

// Whether two boxes, each grown by its margin and by a rounding allowance
// besides, stay apart along some axis.
bool my_hulls_apart(const GkExtent3d& a, double ma, const GkExtent3d& b, double mb)
{
    const double size = std::fmax(std::fmax(a.GetMin().GetMaxDimension(), a.GetMax().GetMaxDimension()),
                                  std::fmax(b.GetMin().GetMaxDimension(), b.GetMax().GetMaxDimension()));
    // Boxes without finite size cannot be judged, and the answer is then that they may meet, which
    // leaves the pair to the full stage.
    if (!std::isfinite(size))
        return false;
    // The allowance grows with the coordinates, as rounding does: margins of 1e-4 each at size 100
    // give 2e-4 plus about 1e-7.
    const double gap = ma + mb + 1e-9 * (1.0 + size);
    // Separation along one axis is enough. The comparisons are strict, so boxes exactly one gap
    // apart do not count as apart.
    return a.GetMax().x + gap < b.GetMin().x || b.GetMax().x + gap < a.GetMin().x || a.GetMax().y + gap < b.GetMin().y ||
           b.GetMax().y + gap < a.GetMin().y || a.GetMax().z + gap < b.GetMin().z || b.GetMax().z + gap < a.GetMin().z;
}

// The faces, edges and vertices a B-rep lists.
unsigned long my_listed_elements(const GkBrep& brep)
{
    // The sum only decides which side the idle test asks first, so a missing list can count as
    // zero.
    unsigned long count = 0;
    for (const GkOwningTopology* list : {brep.GetFaceList(), brep.GetEdgeList(), brep.GetVertexList()})
        count += list ? list->GetSize() : 0;
    return count;
}

// A face or composite face of a B-rep as its cache files it under its surface.
struct my_filed_face {
    GkSurface* surface;
    const GkFace* face;
    bool composite;
    int hullKnown; // 0 not asked, 1 known, -1 not to be had
    // Filled when a pair first needs it, and meaningful only while hullKnown is 1.
    GkExtent3d hull;
};

void my_filed_faces(const GkBrep& brep, std::vector<my_filed_face>& filed)
{
    const GkContext& context = *brep.GetContext();
    GkTA<GkFace*> faces(context);
    brep.GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* surface = faces[i]->GetSurfacePointer();
        // A face whose surface names another owner is passed over. Composites are added by the
        // loop below, so a surface they own is not filed once more for each member.
        if (surface != nullptr && surface->GetOwner() == faces[i])
            filed.push_back({surface, faces[i], false, 0, GkExtent3d()});
    }
    GkTA<GkCFace*> composites(context);
    brep.GetCFaces(composites);
    for (unsigned long i = 0; i < composites.GetSize(); ++i)
        if (GkSurface* surface = composites[i]->GetSurfacePointer())
            filed.push_back({surface, composites[i], true, 0, GkExtent3d()});
}

} // namespace

// Returns 1000 even if single surface pairs failed, since those are reported and passed over. A
// failure among the vertices or edges, or a spent solve budget, ends the stage with its code, and
// edits made up to then stay.
long GkTopologyIntersector::IntersectInsertRelate()
{
    if (m_pBrep == nullptr || m_pOther == nullptr)
        return my_fail(1006);
    // Nothing to do, as after the insertion of a rounding's own curves: no
    // isolated vertex, no open or wire edge that takes part, and every pair
    // of surfaces either registered already, with nothing to merge, or
    // farther apart than any box of the caches could bring together. The
    // stage would build both caches only to find that; with both B-reps
    // making composites already it changes nothing else either.
    const auto idle = [this]() -> bool {
        if (!m_pBrep->GetMakeComposites() || !m_pOther->GetMakeComposites())
            return false;
        GkBrep* const breps[2] = {m_pBrep, m_pOther};
        // Indexed by side, 0 for m_pBrep and 1 for m_pOther, and not by the order in which the
        // sides are visited.
        std::vector<my_filed_face> filed[2];
        // Each side passes or fails its own tests, which ask nothing of the
        // other side: the smaller is asked first, so that a small piece
        // failing them (as by an open edge) spares the walk of a large one.
        const int first = my_listed_elements(*breps[1]) < my_listed_elements(*breps[0]) ? 1 : 0;
        // With 500 elements on side 0 and 20 on side 1, side 1 is asked first. The side number
        // must still be the real one, because the lamina mode below depends on it.
        for (int pass = 0; pass < 2; ++pass) {
            const int side = pass == 0 ? first : 1 - first;
            const GkBrep& brep = *breps[side];
            const GkContext& context = *brep.GetContext();
            if (gkmg_AnyListed<GkVertex>(brep.GetVertexList(),
                                        [](const GkVertex* vertex) { return vertex->IsShellVertex() != 0; }))
                return false;
            // Mode 1 takes the lamina edges of both sides, 2 those of m_pBrep alone and 3 those of
            // m_pOther alone; other values take none. The edge stage further down uses the same
            // rule, and the two must agree.
            const bool laminaEdges = m_nLaminaEdgeMode == 1 || m_nLaminaEdgeMode == (side == 0 ? 2 : 3);
            if (gkmg_AnyListed<GkEdge>(brep.GetEdgeList(), [&](GkEdge* edge) {
                    if ((laminaEdges && edge->IsLamina()) || (m_bWireEdges && edge->IsWire()))
                        return true;
                    // An edge that owns its curve but is not of the plain edge type is left to the
                    // full stage, which has its own answer for curve owners it does not handle.
                    const GkCurve* curve = edge->GetCurve();
                    return curve != nullptr && curve->GetOwner() == edge && edge->GetType() != GK_TYPE_EDGE;
                }))
                return false;
            // A composite's curve names the composite, whose members are
            // asked in its place.
            GkTA<GkCEdge*> composites(context);
            brep.GetCEdges(composites);
            GkTA<GkEdge*> members(context);
            for (unsigned long i = 0; i < composites.GetSize(); ++i) {
                const GkCurve* curve = composites[i]->GetCurve();
                if (curve == nullptr)
                    continue;
                if (curve->GetOwner() != composites[i] || composites[i]->GetType() != GK_TYPE_CEDGE)
                    return false;
                members.ReSet();
                composites[i]->GetEdges(members);
                for (unsigned long k = 0; k < members.GetSize(); ++k)
                    if ((laminaEdges && members[k]->IsLamina()) || (m_bWireEdges && members[k]->IsWire()))
                        return false;
            }
            // Pairs need faces on both sides: with none on the side asked
            // first, the second side's faces would pair with nothing.
            if (pass == 0 || !filed[first].empty())
                my_filed_faces(brep, filed[side]);
        }
        // As CheckIfHaveExistingSSI finds the pair, and as IIRSurfs then does
        // nothing: found, no curve, no curve type.
        const auto registeredIdle = [this](const GkSurface* a, const GkSurface* b) {
            // Without a table no pair is registered, and only the distance between the hulls can
            // clear it.
            if (m_pIntersectionTable == nullptr)
                return false;
            const GkIntersectionTable& table = *m_pIntersectionTable;
            bool found = false;
            for (unsigned long k = 0; k < table.m_aResults.GetSize(); ++k) {
                // The order counts: an entry made for (b, a) does not answer for (a, b).
                if (table.m_aFirstSurfaces[k] != a || table.m_aSecondSurfaces[k] != b)
                    continue;
                // The search goes on after a match, so a second entry for the same pair that does
                // hold curves still makes it not idle.
                found = true;
                const GkIntersectionResults& r = table.m_aResults[k];
                // An entry without a curve list has nothing to merge. An empty curve list counts
                // only with a type list that exists and is empty too, because IIRSurfs acts on
                // types as well.
                if (r.m_pCurves != nullptr &&
                    (r.m_pCurves->GetSize() != 0 || r.m_pTypes == nullptr || r.m_pTypes->GetSize() != 0))
                    return false;
            }
            // Failing an exact match, an entry with no second surface answers for the first
            // surface against any other.
            for (unsigned long k = 0; !found && k < table.m_aResults.GetSize(); ++k)
                found = table.m_aFirstSurfaces[k] == a && table.m_aSecondSurfaces[k] == nullptr;
            return found;
        };
        const auto ownedByFace = [](const GkSurface* surface) {
            const GkObject* owner = surface->GetOwner();
            return owner != nullptr && owner->IsKindOf(GK_TYPE_FACE);
        };
        const auto hullOf = [](my_filed_face& f) {
            // Both outcomes are remembered, so a face in many pairs is asked for its hull once,
            // even when none can be had.
            if (f.hullKnown == 0)
                f.hullKnown = gkbrep_FaceHull(*f.face, f.composite, f.hull) ? 1 : -1;
            return f.hullKnown == 1;
        };
        // Many faces on both sides are left to the trees: the pairs would
        // cost more than the caches.
        if (filed[0].size() * filed[1].size() > 4096)
            return false;
        // Ten tolerances is also what the stage adds to its boxes; with less here, a pair could be
        // cleared that the trees would have brought together.
        const double tolA = 10.0 * m_pBrep->GetTolerance();
        const double tolB = 10.0 * m_pOther->GetTolerance();
        for (my_filed_face& a : filed[0])
            for (my_filed_face& b : filed[1]) {
                // The stage passes over these pairs too, so they cannot make it busy.
                if (m_pSubset != nullptr && !IsInSubset(b.surface))
                    continue;
                if (registeredIdle(a.surface, b.surface)) {
                    // IIRSurfs fails for a surface not owned by a face, registered or not, so the
                    // stage has to run and report it.
                    if (!ownedByFace(a.surface) || !ownedByFace(b.surface))
                        return false;
                    continue;
                }
                // A pair is cleared only if both hulls are known and lie apart; any doubt means
                // the full stage.
                if (!hullOf(a) || !hullOf(b) ||
                    !my_hulls_apart(a.hull, a.face->GetTolerance() + tolA, b.hull, b.face->GetTolerance() + tolB))
                    return false;
            }
        return true;
    };
    // A false answer costs only time, since the full stage then runs and finds out for itself.
    if (idle())
        return 1000;

    GkBrepCache* cacheA = my_brep_cache(m_pBrep);
    GkBrepCache* cacheB = my_brep_cache(m_pOther);
    if (cacheA == nullptr || cacheB == nullptr)
        return my_fail(1006);
    GkExtent3d boxA, boxB, common;
    long status = cacheA->GetBBox(boxA);
    if (status == 1000)
        status = cacheB->GetBBox(boxB);
    if (status != 1000)
        return my_fail(status);
    // The whole B-reps are compared before anything is flagged or edited, so operands lying apart
    // return here untouched.
    boxA.ExpandAbsolute(10.0 * m_pBrep->GetTolerance());
    boxB.ExpandAbsolute(10.0 * m_pOther->GetTolerance());
    if (boxA.AreDisjoint(boxB))
        return 1000;
    status = boxA.Intersect(boxB, common);
    if (status != 1000)
        return my_fail(status);
    // Grown once more so that elements just touching the shared region are still listed by the
    // tree queries below.
    common.ExpandAbsolute(m_d3DApproxTolerance);

    GkEditFlagScope editingA(m_pBrep, 1);
    GkEditFlagScope editingB(m_pOther, 1);
    GkSetMakeComposites(m_pBrep, m_pOther);
    const GkContext& context = *m_pContext;
    GkTA<GkObjectList*> entries(context);

    // Isolated vertices.
    for (int side = 0; side < 2; ++side) {
        // Fetched for each side separately, since merging the vertices of the first side edits
        // both B-reps.
        GkBrepCache* cache = my_brep_cache(side == 0 ? m_pBrep : m_pOther);
        if (cache == nullptr)
            return my_fail(1006);
        status = my_objects_in_box(cache->GetVertexTree(), common, entries);
        if (status != 1000)
            return status;
        for (unsigned long i = 0; i < entries.GetSize(); ++i) {
            GkVertex* vertex = static_cast<GkVertex*>(entries[i]->m_pObject);
            if (vertex == nullptr || !vertex->IsShellVertex() || (side == 1 && IsInSubset(vertex)))
                continue;
            // The side number doubles as the flag telling whether the vertex belongs to m_pOther.
            status = IIRVertexBrep(vertex, side == 0 ? m_pOther : m_pBrep, side);
            if (status != 1000)
                return my_fail(status);
        }
    }

    // Lamina and wire edges. One list takes each curve's edges in turn.
    GkTA<GkEdge*> edges(context);
    for (int side = 0; side < 2; ++side) {
        GkBrep* brep = side == 0 ? m_pBrep : m_pOther;
        GkTA<GkCurve*> deleted(context);
        // Records this side's curves that are deleted while its edges run; the loop checks the
        // list before it touches a curve.
        GkDeletedCurvesScope watching(brep, &deleted);
        GkBrepCache* cache = my_brep_cache(brep);
        if (cache == nullptr)
            return my_fail(1006);
        status = my_objects_in_box(cache->GetCurveTree(), common, entries);
        if (status != 1000)
            return status;
        const bool laminaEdges = m_nLaminaEdgeMode == 1 || m_nLaminaEdgeMode == (side == 0 ? 2 : 3);
        // The entries live in the cache's tree, which a squeezed edge's
        // notice deletes: the curves are taken out before any edge is run.
        GkTA<GkCurve*> curves(context);
        for (unsigned long i = 0; i < entries.GetSize(); ++i)
            curves.Add(static_cast<GkCurve*>(entries[i]->m_pObject));
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkCurve* curve = curves[i];
            // The deleted test comes before any other use of the curve: running an earlier edge
            // may have removed it, and the pointer could then not be read.
            if (curve == nullptr || my_deleted_curve(brep, curve) || (side == 1 && IsInSubset(curve)))
                continue;
            status = my_get_edges_of_curve(curve, edges);
            if (status != 1000)
                return status;
            for (unsigned long e = 0; e < edges.GetSize(); ++e) {
                // A composite's members are tested one by one, so only those that are lamina or
                // wire edges are run.
                if (!((laminaEdges && edges[e]->IsLamina()) || (m_bWireEdges && edges[e]->IsWire())))
                    continue;
                status = IIREdgeBrep(edges[e], side == 0 ? m_pOther : m_pBrep, side, 1);
                if (status != 1000)
                    return my_fail(status);
            }
        }
    }

    // Surface pairs.
    GkBrepCache* surfacesA = my_brep_cache(m_pBrep);
    // The edge stage has edited both B-reps, so the caches are asked for again. B's is only tested
    // here; the loop below fetches its own.
    if (surfacesA == nullptr || my_brep_cache(m_pOther) == nullptr)
        return my_fail(1006);
    GkTA<GkObjectList*> pairs(context);
    status = my_objects_in_box(surfacesA->GetSurfaceTree(), common, entries);
    if (status != 1000)
        return status;
    // Surfaces and boxes are copied out of the tree's entries, because merging the first pair may
    // change the tree while this loop still needs the rest.
    GkTA<GkSurface*> surfaces(context);
    GkTA<GkExtent3d> boxes(context);
    for (unsigned long i = 0; i < entries.GetSize(); ++i) {
        GkExtent3d grown = entries[i]->m_sBox;
        grown.ExpandAbsolute(10.0 * m_pBrep->GetTolerance());
        surfaces.Add(static_cast<GkSurface*>(entries[i]->m_pObject));
        boxes.Add(grown);
    }
    GkTA<GkSurface*> others(context);
    GkTA<GkExtent3d> otherBoxes(context);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        // The curves of the pairs are merged on the face of this surface of A
        // one after the other, each classified against all the face's
        // elements: an index of the face, learnt from its second walk and
        // kept up to date by the merges, finds those near each curve.
        std::optional<GkFaceElementIndex> faceIndex;
        // Set only for an owner that is exactly a GkFace, and not when a B-rep is intersected with
        // itself. It lives for one surface of A and is gone before the next begins.
        if (m_pBrep != m_pOther && surfaces[i] != nullptr)
            if (GkObject* owner = surfaces[i]->GetOwner())
                if (typeid(*owner) == typeid(GkFace))
                    faceIndex.emplace(*static_cast<GkFace*>(owner));
        // Earlier pairs edit B: its cache is fetched anew for every surface of A.
        GkBrepCache* surfacesB = my_brep_cache(m_pOther);
        if (surfacesB == nullptr)
            return my_fail(1006);
        // Asks B's tree only for the surfaces near this one, so distant pairs are never formed.
        status = my_objects_in_box(surfacesB->GetSurfaceTree(), boxes[i], pairs);
        if (status != 1000)
            return status;
        others.ReSet();
        otherBoxes.ReSet();
        for (unsigned long j = 0; j < pairs.GetSize(); ++j) {
            GkExtent3d grown = pairs[j]->m_sBox;
            grown.ExpandAbsolute(10.0 * m_pOther->GetTolerance());
            others.Add(static_cast<GkSurface*>(pairs[j]->m_pObject));
            otherBoxes.Add(grown);
        }
        for (unsigned long j = 0; j < others.GetSize(); ++j) {
            if (m_pSubset != nullptr && !IsInSubset(others[j]))
                continue;
            GkExtent3d pairBox;
            // The overlap of the two grown boxes goes to IIRSurfs, which then need not compute the
            // faces' boxes and drops curves outside it.
            status = boxes[i].Intersect(otherBoxes[j], pairBox);
            if (status != 1000)
                return my_fail(status);
            // A failing pair has reported; the stage goes on. A pair that
            // failed with the solve budget spent may have failed for that
            // alone, as every pair after it would: the operands would be
            // taken for meeting nowhere.
            if (IIRSurfs(surfaces[i], others[j], &pairBox) != 1000) {
                const long budget = GkSolveBudget::Check();
                if (budget != 1000)
                    return my_fail(budget);
            }
        }
    }
    return 1000;
}

namespace {

unsigned long my_edge_count(const GkFace* face)
{
    GkTA<GkEdge*> edges(*face->GetContext());
    face->GetEdges(edges);
    return edges.GetSize();
}

// A B-spline copy of an edge's curve over the interval, in its context.
long my_edge_curve_copy(const GkEdge* edge, const GkExtent1d& interval, GkCurve*& copy)
{
    // On success the caller owns the copy; on every failure it is null and already deleted. The
    // edge must have a curve.
    copy = nullptr;
    const GkCurve* curve = edge->GetCurve();
    long status = curve->Copy(*curve->GetContext(), copy);
    if (status != 1000)
        return my_fail(status);
    if (copy == nullptr)
        return my_fail(1006);
    GkExtent1d range = interval;
    // Trimming may throw, and no guard holds the copy yet, so it is deleted here before the
    // exception goes on.
    try {
        status = copy->Trim(range);
    } catch (...) {
        delete copy;
        copy = nullptr;
        throw;
    }
    if (status != 1000) {
        delete copy;
        copy = nullptr;
        return my_fail(status);
    }
    return 1000;
}

} // namespace

// Works in two parts: the edges of each face are imprinted on the other until nothing changes,
// then faces whose edges are related one for one are listed as matching. Both lists come back
// empty if the faces lie apart.
long GkTopologyIntersector::MergeCoincidentSurfaces(GkSurface* primarySurface, GkSurface* otherSurface,
                                                    GkTA<GkFace*>& primaryFaces, GkTA<GkFace*>& otherFaces)
{
    primaryFaces.ReSet();
    otherFaces.ReSet();
    if (primarySurface == nullptr || otherSurface == nullptr)
        return my_fail(1006);
    const bool planar = primarySurface->IsKindOf(15011) && otherSurface->IsKindOf(15011);
    GkFace* faceA = nullptr;
    GkFace* faceB = nullptr;
    long status = my_owner_faces(primarySurface, otherSurface, faceA, faceB);
    if (status != 1000)
        return status;
    const double tol3 = m_d3DApproxTolerance;
    GkExtent3d boxA, boxB, common;
    status = faceA->CalculateBoundingBox(boxA);
    if (status == 1000)
        status = faceB->CalculateBoundingBox(boxB);
    if (status != 1000)
        return my_fail(status);
    boxA.ExpandAbsolute(tol3);
    if (boxA.AreDisjoint(boxB))
        return 1000;
    status = boxA.Intersect(boxB, common);
    if (status != 1000)
        return my_fail(status);
    const GkContext& context = *m_pContext;

    // Imprints the unrelated edges of one face on the other surface; true
    // when something changed, which starts a new pass.
    const auto imprint = [&](int side, bool& changedAny) -> long {
        changedAny = false;
        GkFace* face = nullptr;
        long s = my_owner_face(side == 0 ? primarySurface : otherSurface, face);
        if (s != 1000)
            return s;
        GkFace* target = nullptr;
        s = my_owner_face(side == 0 ? otherSurface : primarySurface, target);
        if (s != 1000)
            return s;
        GkTA<GkEdge*> edges(context);
        face->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkEdge* edge = edges[i];
            // The relation is asked from the side the edge is on: GetOther for an edge of A,
            // GetBrep for one of B. Skipping related edges lets a repeated pass move on to the
            // remaining ones.
            const bool related = side == 0 ? GetOther(edge) != nullptr : GetBrep(edge) != nullptr;
            // The kind test also guards the cast to a B-spline curve further down.
            if (related || edge->GetCurve() == nullptr || !edge->GetCurve()->IsKindOf(14033))
                continue;
            GkExtent3d curveBox;
            s = edge->GetCurve()->CalculateBoundingBox(edge->GetInterval(), &curveBox, nullptr);
            if (s != 1000)
                return my_fail(s);
            curveBox.ExpandAbsolute(edge->GetTolerance());
            if (curveBox.AreDisjoint(common))
                continue;
            double te = std::fmax(edge->GetTolerance(), tol3);
            // Counted so that a split of the face's boundary is noticed even if the merge does not
            // set changed.
            const unsigned long before = my_edge_count(face);
            int changed = 0;
            GkCurve* copy = nullptr;
            // A copy trimmed to the edge is merged, because the merge uses a curve's full natural
            // interval and the edge may cover only part of its curve.
            s = my_edge_curve_copy(edge, edge->GetInterval(), copy);
            if (s != 1000)
                return s;
            GkObjDelete dropCopy(copy);
            if (planar) {
                // The edge is given for its own side, which is then classified as lying wholly on
                // it. The opposite side gets null and is classified against its face.
                s = MergeCurveOnSurfaces(primarySurface, otherSurface, te, copy, nullptr, nullptr,
                                         side == 0 ? edge : nullptr, side == 0 ? nullptr : edge, changed);
                if (s != 1000)
                    return my_fail(s);
            } else {
                const GkSurface* onto = side == 0 ? otherSurface : primarySurface;
                GkTA<GkBSplineCurve*> pieces(context);
                double fit = 0.0, distance = 0.0;
                // Other surfaces first need the curve dropped on them and cut to the target face's
                // domain, which may give several pieces. Edges of A are fitted four times finer,
                // at 2.5e-6 for te of 1e-5.
                s = onto->DropAndTrimCurve(context, target->GetUVDomain(), *static_cast<GkBSplineCurve*>(copy),
                                           copy->GetNaturalInterval(), side == 0 ? te / 4.0 : te, fit, distance,
                                           pieces, 0, 0);
                GkObjsDelete<GkBSplineCurve*> dropPieces(&pieces);
                // An edge that does not fit the other surface is passed over without failing the
                // pair. For te of 1e-5, a distance of 2e-4 exceeds 1e-4 and skips the edge.
                if (s != 1000 || pieces.GetSize() == 0 || distance > 10.0 * te)
                    continue;
                // A distance accepted above widens the tolerance: 5e-5 found with tol3 at 1e-5
                // makes te 5e-5, so the merge allows for the gap really measured.
                te = std::fmax(tol3, distance);
                for (unsigned long p = 0; p < pieces.GetSize(); ++p) {
                    GkCurve* piece = nullptr;
                    // The dropped piece's interval is applied to the edge's own curve, which
                    // relies on the pieces keeping that curve's parameters.
                    s = my_edge_curve_copy(edge, pieces[p]->GetNaturalInterval(), piece);
                    if (s != 1000)
                        return s;
                    GkObjDelete dropPiece(piece);
                    // The dropped piece serves as the parameter curve of the surface it was
                    // dropped on, and the edge is given for the opposite side.
                    s = MergeCurveOnSurfaces(primarySurface, otherSurface, te, piece, side == 0 ? nullptr : pieces[p],
                                             side == 0 ? pieces[p] : nullptr, side == 0 ? edge : nullptr,
                                             side == 0 ? nullptr : edge, changed);
                    if (s != 1000)
                        return my_fail(s);
                }
            }
            GkFace* again = nullptr;
            // The merge may have replaced the face. The status can be ignored, since a failed
            // lookup leaves null, which differs from face and counts as a change.
            my_owner_face(side == 0 ? primarySurface : otherSurface, again);
            // The pass ends at the first change because the list of edges was read before it and
            // may name edges that have since been split.
            if (changed || again != face || (again && my_edge_count(again) != before)) {
                changedAny = true;
                return 1000;
            }
        }
        return 1000;
    };
    // Edges of B are tried only once a pass over A changes nothing, and a change on either side
    // starts again with A. The loop therefore ends when both passes run through unchanged.
    for (bool changedAny = true; changedAny;) {
        status = imprint(0, changedAny);
        if (status == 1000 && !changedAny)
            status = imprint(1, changedAny);
        if (status != 1000)
            return status;
    }

    // Faces of A bounded edge for edge by related edges of a face of B.
    status = my_owner_face(primarySurface, faceA);
    if (status != 1000)
        return status;
    GkTA<GkLoopuse*> loops(context);
    faceA->GetUpwardLoopuses(loops);
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        // A loop made of a single vertex has no edges to match.
        if (loops[l]->IsVertexLoopuse())
            continue;
        GkTA<GkEdgeuse*> uses(context);
        loops[l]->GetEdgeuses(uses);
        GkFaceuse* sectorFaceuse = nullptr;
        GkEdgeuse* use = nullptr;
        // Looks for the first edge of the loop that is related to an edge of B and has a sector
        // there; that sector names the face of B to compare.
        for (unsigned long u = 0; u < uses.GetSize() && sectorFaceuse == nullptr; ++u) {
            GkEdge* partner = static_cast<GkEdge*>(GetOther(uses[u]->GetEdge()));
            if (partner == nullptr)
                continue;
            GkEdgeuse* sector = nullptr;
            if (partner->FindRadialSector(uses[u], nullptr, 1, sector, sectorFaceuse) != 1000) {
                // A failed search is no error, and the next edge is tried. The pointer is nulled
                // because both the loop condition and the test after it read it as the sign of
                // success.
                sectorFaceuse = nullptr;
                continue;
            }
            use = uses[u];
            break;
        }
        if (sectorFaceuse == nullptr)
            continue;
        GkFace* fo = sectorFaceuse->GetFace();
        GkFace* fa = use->GetFace();
        if (fo == nullptr || fa == nullptr)
            return my_fail(1006);
        GkTA<GkEdge*> edgesA(context), edgesO(context);
        fa->GetEdges(edgesA);
        fo->GetEdges(edgesO);
        // Unequal counts settle it at once. With four edges on each side, all four partners of A's
        // edges must be among the other face's edges; one unrelated edge is enough to reject the
        // pair.
        bool all = edgesA.GetSize() == edgesO.GetSize();
        for (unsigned long e = 0; all && e < edgesA.GetSize(); ++e) {
            unsigned long at = 0;
            GkEdge* partner = static_cast<GkEdge*>(GetOther(edgesA[e]));
            all = partner != nullptr && edgesO.FindElement(partner, at);
        }
        if (!all)
            continue;
        // A face with an outer loop and a hole can arrive here once for each loop, so repeats are
        // kept out.
        primaryFaces.AddUnique(fa);
        otherFaces.AddUnique(fo);
    }
    return 1000;
}
