// Reconciling the classifications of one curve against A and against B,
// merging them into both B-reps and relating what now coincides.

#include "GkTopologyIntersector.h"

#include "GkBrep.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkCurveClassInternal.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cmath>

// Brings two classifications of one curve, one per B-rep, from raw results to merged and related
// topology. MergeCurveClasses drives the work: the two classes are made to match piece by piece,
// repaired by FixupClassifications, merged into the B-reps, then walked so that paired vertices
// and edges are related. Piece i is the same stretch of curve in both classes, and breakpoint k
// lies between pieces k-1 and k. Existing relations, read with GetOther from the A side and
// GetBrep from the B side, steer both the repairs and the deletions. A status of 1000 means
// success throughout.
#define GKTI_REPORT(code) gkos_ErrorMessage((long)(code), "GkTopologyIntersector", __LINE__, (unsigned short const*)0)

namespace {

// Ends with the success status: a warning is reported but does not stop the run, unlike
// GKTI_REPORT followed by a return of the code.
long my_warn(long code, const char* text)
{
    gkos_ErrorMessage(code, "GkTopologyIntersector", (unsigned long)__LINE__, text);
    return 1000;
}

// Compares the class code alone. A true result does not mean that m_pObject is set, so callers
// test the pointer separately.
bool my_on(const GkPointClass& pc, GkPointClassType code) { return pc.m_lPointClass == code; }

// An on-vertex or on-edge class must name its element.
long my_check_object(const GkPointClass& pc)
{
    // Classes other than vertex and edge pass with a null object, since nothing here looks up a
    // relation for them.
    if ((my_on(pc, GK_POINT_ON_VERTEX) || my_on(pc, GK_POINT_ON_EDGE)) && pc.m_pObject == nullptr) {
        GKTI_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// The classes of later breakpoints may still name an edge or vertex an
// earlier one deleted: they are looked up by address, before any cast.
bool my_listed(const GkTA<GkEdge*>& list, const GkObject* edge)
{
    // Only addresses are compared and the edge passed in is never dereferenced, so a pointer to a
    // deleted edge is a valid argument.
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i] == edge)
            return true;
    return false;
}

// A manifold edge between two faces on one surface carries no geometric break.
bool my_redundant(const GkEdge* edge)
{
    if (!edge->IsManifold())
        return false;
    GkFace* buffer[4];
    GkTA<GkFace*> faces(4, buffer, 0);
    edge->GetFaces(faces);
    // Surfaces are compared by address, so two separate surfaces of equal shape still count as a
    // break. The size test comes first because an edge may have fewer than two faces.
    return faces.GetSize() >= 2 && faces[0]->GetSurface() == faces[1]->GetSurface();
}

// The vertex that replaced a squeezed one, else the vertex itself.
GkVertex* my_survivor(GkObject* vertex, const GkTA<GkVertex*>& squeezed, const GkTA<GkVertex*>& replacements)
{
    // The arrays run in parallel: replacements[i] took the place of squeezed[i], so both must grow
    // together, as CheckForSqueezeVertices does. The match is made by address, before the vertex
    // is used.
    for (unsigned long i = 0; i < squeezed.GetSize(); ++i)
        if (squeezed[i] == vertex)
            return replacements[i];
    return static_cast<GkVertex*>(vertex);
}

// A missing curve counts as length 0, which can never pass as the long edge in the 1/20 test.
double my_curve_length(const GkCurve* curve, const GkExtent1d& interval)
{
    return curve ? curve->ApproximateLength(interval, 5) : 0.0;
}

// The cast relies on the caller having found an on-edge class. A null object gives 0.
double my_edge_length(const GkObject* edge)
{
    const GkEdge* e = static_cast<const GkEdge*>(edge);
    return e ? my_curve_length(e->GetCurve(), e->GetInterval()) : 0.0;
}

// A single short piece along a long edge of one side, when the other side
// does not run from vertex to vertex, is left alone.
bool my_short_along_long_edge(const GkCurveClass& one, const GkCurveClass& two)
{
    // Only the first piece of each class is read, so both must hold exactly one piece;
    // MergeCurveClasses tests that first.
    const GkCurveInterval& p = one[0];
    const GkCurveInterval& q = two[0];
    if (!my_on(p.m_sInteriorClass, GK_POINT_ON_EDGE))
        return false;
    if (!my_on(p.m_sStartClass, GK_POINT_ON_EDGE) && !my_on(p.m_sEndClass, GK_POINT_ON_EDGE))
        return false;
    if (my_on(q.m_sStartClass, GK_POINT_ON_VERTEX) && my_on(q.m_sEndClass, GK_POINT_ON_VERTEX))
        return false;
    const double length = my_curve_length(one.GetCurve(), p.m_sExtent);
    // With an edge of length 100 the limit is 5: a piece of length 4 is left alone, one of length
    // 6 is merged.
    if (my_edge_length(p.m_sInteriorClass.m_pObject) / 20.0 > length)
        return true;
    // The other side's edge is measured against the same piece length, because both classes
    // describe the same curve.
    return my_on(q.m_sInteriorClass, GK_POINT_ON_EDGE) && my_edge_length(q.m_sInteriorClass.m_pObject) / 20.0 > length;
}

// Turns an on-edge breakpoint into an on-vertex one if the nearer end of its edge is close enough.
// The caller supplies the curve point at breakpoint k. A class not on an edge, or an edge without
// both vertices, is left as it is with moved at 0 and still counts as success.
long my_move_edge_point_class_to_near_vertex(unsigned long k, GkCurveClass& cc, const GkVector3d& point, int& moved)
{
    moved = 0;
    double t = 0.0;
    GkPointClass* pc = cc.PointClassIndex(k, t);
    if (pc == nullptr || !my_on(*pc, GK_POINT_ON_EDGE) || pc->m_pObject == nullptr)
        return 1000;
    const GkEdge* edge = static_cast<const GkEdge*>(pc->m_pObject);
    GkVertex* vs = edge->GetVertex();
    GkVertex* ve = vs ? edge->GetOtherVertex(vs) : nullptr;
    if (vs == nullptr || ve == nullptr)
        return 1000;
    const double ds = point.DistanceBetween(vs->GetPoint());
    const double de = point.DistanceBetween(ve->GetPoint());
    const double rs = vs->GetTolerance() + cc.GetTolerance();
    const double re = ve->GetTolerance() + cc.GetTolerance();
    // Only the nearer vertex is tried, and a tie goes to ve. With vertex and classification
    // tolerances of 0.001 each, rs is 0.002 and the reach 0.1, so a vertex 0.08 away is taken and
    // one 0.2 away is not.
    if (ds < de && ds < 50.0 * rs) {
        pc->m_lPointClass = GK_POINT_ON_VERTEX;
        pc->m_pObject = vs;
        pc->m_dDeviation = ds;
        moved = 1;
    } else if (de <= ds && de < 50.0 * re) {
        pc->m_lPointClass = GK_POINT_ON_VERTEX;
        pc->m_pObject = ve;
        pc->m_dDeviation = de;
        moved = 1;
    }
    if (moved) {
        // An inner breakpoint is held twice, as the end of one piece and the start of the next.
        // Both copies must agree, or later steps would see two different classes at one point.
        GkPointClass* mate = cc.PointClassMate(k);
        if (mate)
            *mate = *pc;
    }
    return 1000;
}

// One end of a piece on an edge at a vertex that does not bound that edge.
long my_validate_end(GkCurveClass& cc, GkCurveInterval& piece, GkPointClass& end)
{
    GkEdge* edge = static_cast<GkEdge*>(piece.m_sInteriorClass.m_pObject);
    if (!my_on(end, GK_POINT_ON_VERTEX) || end.m_pObject == nullptr || edge == nullptr)
        return 1000;
    GkVertex* v = static_cast<GkVertex*>(end.m_pObject);
    GkVertex* e0 = edge->GetVertex();
    GkVertex* e1 = e0 ? edge->GetOtherVertex(e0) : nullptr;
    // An end at either bounding vertex is consistent. Otherwise the piece's edge is doubted first
    // and its end vertex second.
    if (v == e0 || v == e1)
        return 1000;
    // The middle of the piece tells which edge it really follows, since at the vertex itself every
    // edge around it would match.
    GkVector3d middle;
    long status = cc.GetCurve()->EvaluatePoint(piece.m_sExtent.Evaluate(0.5), middle);
    if (status != 1000) {
        GKTI_REPORT(status);
        return status;
    }
    GkEdge* buffer[32];
    GkTA<GkEdge*> around(32, buffer, 0);
    v->GetEdges(around);
    // The first edge at the vertex that passes within the combined tolerance of the middle point
    // wins. Edges without a curve cannot be tested and are passed over.
    for (unsigned long i = 0; i < around.GetSize(); ++i) {
        GkEdge* f = around[i];
        if (f->GetCurve() == nullptr)
            continue;
        int found = 0;
        double t = 0.0, d = 0.0;
        status = f->GetCurve()->DropPoint(f->GetInterval(), middle, nullptr, f->GetTolerance() + cc.GetTolerance(),
                                          nullptr, found, t, d);
        if (status != 1000) {
            GKTI_REPORT(status);
            return status;
        }
        if (found) {
            // The vertex is kept and the piece's edge is exchanged, so the other end of the piece
            // has to be judged against this new edge.
            piece.m_sInteriorClass.SetObject(f);
            return 1000;
        }
    }
    my_warn(1024L, "Topological Inconsistance in Classification- Attempting Fix");
    // No edge at the vertex fits, so the edge is kept and the end moves to its nearer vertex:
    // distances 0.2 and 5 choose e0, equal ones choose e1. If the edge lacks a vertex, the class
    // stays as it was after the warning.
    if (e0 && e1) {
        const double d0 = v->GetPoint().DistanceBetween(e0->GetPoint());
        const double d1 = v->GetPoint().DistanceBetween(e1->GetPoint());
        end.SetObject(d0 < d1 ? e0 : e1);
    }
    return 1000;
}

// The start is checked before the end, and my_validate_end reads the edge afresh from the piece,
// so an edge exchanged at the start is the one the end is tested against.
long my_validate_internal(GkCurveClass& cc)
{
    for (unsigned long i = 0; i < cc.GetSize(); ++i) {
        GkCurveInterval& piece = cc[i];
        if (!my_on(piece.m_sInteriorClass, GK_POINT_ON_EDGE))
            continue;
        long status = my_validate_end(cc, piece, piece.m_sStartClass);
        if (status == 1000)
            status = my_validate_end(cc, piece, piece.m_sEndClass);
        if (status != 1000)
            return status;
    }
    return 1000;
}

} // namespace

// Merges both classes into their B-reps and relates what coincides. The changed flag tells of
// edges deleted or vertices combined after the merge, not of the merge itself. Failure in the
// preparation or in the merge gives 1001; later steps mostly pass on their own status.
long GkTopologyIntersector::MergeCurveClasses(GkCurveClass& ccA, GkCurveClass& ccB, int mergePoints, int& changed)
{
    changed = 0;
    // The order matters: the classes must have matching pieces before FixupClassifications, which
    // refuses differing sizes. The first failure keeps the later steps from running.
    if (ccA.Homogenize(ccB) != 1000 || ccA.CleanupAndValidate(ccB) != 1000 || FixupClassifications(ccA, ccB) != 1000)
        return 1001;
    // Success with nothing merged and changed still 0. Both orders are tried because either side
    // may hold the long edge.
    if (ccA.GetSize() == 1 && ccB.GetSize() == 1 &&
        (my_short_along_long_edge(ccA, ccB) || my_short_along_long_edge(ccB, ccA)))
        return 1000;

    // A face's index follows the merge of A's classification into it, here
    // to the end; one that cannot tell what a merge that fails part way did,
    // or what the other side's merge does to the same B-rep, ends.
    struct FollowedMerge {
        const GkCurveClass& cc;
        // Stays false until the walk has run to its end, so an early return counts as a merge that
        // cannot be followed.
        bool followed;
        FollowedMerge(const GkCurveClass& merged, bool sameBrep) : cc(merged), followed(false)
        {
            if (sameBrep)
                GkFaceElementIndex::EndAll();
            GkFaceElementIndex::BeforeMergeAll(cc);
        }
        // Runs on every return below this point, which is why the failure paths need no index
        // handling of their own.
        ~FollowedMerge()
        {
            if (followed)
                GkFaceElementIndex::AfterMergeAll(cc);
            else
                GkFaceElementIndex::EndAll();
        }
    } following(ccA, m_pBrep == m_pOther);

    GkEdge* bufferA[16];
    GkEdge* bufferB[16];
    GkTA<GkEdge*> edgesA(16, bufferA, 0);
    GkTA<GkEdge*> edgesB(16, bufferB, 0);
    if (ccA.MergeClassifications(ccB, mergePoints, nullptr, nullptr, &edgesA, &edgesB, nullptr, nullptr) != 1000)
        return 1001;
    // Relations held by the edges the merge handed back are dropped before the walk, so that
    // Relate, GetOther and GetBrep do not meet their old partners there.
    for (unsigned long i = 0; i < edgesA.GetSize(); ++i)
        if (GkTopology* other = GetOther(edgesA[i]))
            RemoveRelationship(edgesA[i], other);
    // RemoveRelationship takes the A-side element first, so here the looked-up partner leads and
    // the listed edge follows.
    for (unsigned long i = 0; i < edgesB.GetSize(); ++i)
        if (GkTopology* primary = GetBrep(edgesB[i]))
            RemoveRelationship(primary, edgesB[i]);

    // These lists live for the whole walk. Later pieces may still name what an earlier one
    // removed, and are checked against them before use.
    GkVertex* squeezedBuffer[32];
    GkVertex* replacementBuffer[32];
    GkEdge* deletedBuffer[32];
    GkTA<GkVertex*> squeezed(32, squeezedBuffer, 0);
    GkTA<GkVertex*> replacements(32, replacementBuffer, 0);
    GkTA<GkEdge*> deleted(32, deletedBuffer, 0);
    // CheckForSqueezeVertices calls into both B-reps without testing them, so it may run only when
    // both are present.
    const bool bothBreps = m_pBrep != nullptr && m_pOther != nullptr;

    // Relates the vertices of one breakpoint, after combining what they stood for.
    const auto relateVertices = [&](GkPointClass& a, GkPointClass& b) -> long {
        // Survivors are looked up and written back into both classes first, so that neither the
        // calls below nor later readers of the classes get a combined vertex.
        GkVertex* va = my_survivor(a.m_pObject, squeezed, replacements);
        GkVertex* vb = my_survivor(b.m_pObject, squeezed, replacements);
        a.SetObject(va);
        b.SetObject(vb);
        if (bothBreps) {
            long status = CheckForSqueezeVertices(va, vb, squeezed, replacements, deleted);
            if (status != 1000) {
                GKTI_REPORT(status);
                return status;
            }
        }
        // Comes after the squeeze check, which has taken away whatever other partners the two
        // vertices had.
        long status = Relate(va, vb);
        if (status != 1000)
            GKTI_REPORT(status);
        return status;
    };

    // The end of piece i-1 and the start of piece i are one breakpoint, so a related end lets the
    // next start be skipped. Three pieces with vertices at all breakpoints give four calls: the
    // first start and three ends.
    int previousEndRelated = 0;
    for (unsigned long i = 0; i < ccA.GetSize() && i < ccB.GetSize(); ++i) {
        GkCurveInterval& pa = ccA[i];
        GkCurveInterval& pb = ccB[i];
        if (my_on(pa.m_sStartClass, GK_POINT_ON_VERTEX) && my_on(pb.m_sStartClass, GK_POINT_ON_VERTEX) &&
            !previousEndRelated) {
            long status = relateVertices(pa.m_sStartClass, pb.m_sStartClass);
            if (deleted.GetSize() > 0)
                changed = 1;
            if (status != 1000)
                return status;
        }
        if (my_on(pa.m_sInteriorClass, GK_POINT_ON_EDGE) && my_on(pb.m_sInteriorClass, GK_POINT_ON_EDGE)) {
            GkObject* const objectA = pa.m_sInteriorClass.m_pObject;
            GkObject* const objectB = pb.m_sInteriorClass.m_pObject;
            // The addresses are checked against the deleted list before the casts, so an edge
            // removed at an earlier breakpoint is not touched.
            const bool live = objectA && objectB && !my_listed(deleted, objectA) && !my_listed(deleted, objectB);
            GkEdge* ea = live ? static_cast<GkEdge*>(objectA) : nullptr;
            GkEdge* eb = live ? static_cast<GkEdge*>(objectB) : nullptr;
            // A refusal is not yet an error. It is resolved here when exactly one of the two edges
            // already has a partner, by deleting one of the two edges that compete for it.
            if (live && Relate(ea, eb) != 1000) {
                const bool aRelated = GetOther(ea) != nullptr;
                const bool bRelated = GetBrep(eb) != nullptr;
                if (bRelated != aRelated) {
                    // The side whose edge has no partner holds a redundant edge.
                    GkEdge* own = bRelated ? ea : eb;
                    // Both rivals lie in the same B-rep. If eb is taken, they are ea and the edge
                    // eb is already related to, both in m_pBrep; otherwise both are in m_pOther.
                    GkBrep* brep = bRelated ? m_pBrep : m_pOther;
                    GkEdge* partner = static_cast<GkEdge*>(bRelated ? GetBrep(eb) : GetOther(ea));
                    GkEdge* victim = nullptr;
                    // The edge without a partner is preferred as victim, because the existing
                    // relation can then stay as it is.
                    if (my_redundant(own)) {
                        victim = own;
                    } else if (partner && my_redundant(partner)) {
                        // Here the partner goes, so its relation is removed while both ends of it
                        // still exist.
                        victim = partner;
                        if (bRelated)
                            RemoveRelationship(partner, eb);
                        else
                            RemoveRelationship(ea, partner);
                    } else {
                        // Neither rival is redundant, so deleting one would lose a real break in
                        // the geometry; the merge fails instead.
                        GKTI_REPORT(1001);
                        return 1001;
                    }
                    // Listed so that later pieces naming this edge are not treated as live.
                    deleted.Add(victim);
                    long status = brep ? brep->DeleteEdge(victim) : 1006;
                    if (status != 1000) {
                        GKTI_REPORT(status);
                        return status;
                    }
                    changed = 1;
                    // Only in this case are ea and eb both still there and unrelated. When the
                    // victim was the edge without a partner, one of the pair is gone.
                    if (victim == partner) {
                        status = Relate(ea, eb);
                        if (status != 1000) {
                            GKTI_REPORT(status);
                            return status;
                        }
                    }
                }
            }
        }
        if (my_on(pa.m_sEndClass, GK_POINT_ON_VERTEX) && my_on(pb.m_sEndClass, GK_POINT_ON_VERTEX)) {
            long status = relateVertices(pa.m_sEndClass, pb.m_sEndClass);
            // Set before the status is tested, so a failure that follows a completed combine still
            // reports the change.
            if (deleted.GetSize() > 0 || squeezed.GetSize() > 0)
                changed = 1;
            if (status != 1000)
                return status;
            previousEndRelated = 1;
        } else {
            previousEndRelated = 0;
        }
    }
    // Reached only when the whole walk succeeded; the guard then updates the face indexes instead
    // of ending them.
    following.followed = true;
    return 1000;
}

// Frees va and vb to be related to each other. If one already has a different partner, that
// partner coincides with the other vertex and is combined with it on its own side. For example,
// with va related to ob and now meeting vb, ob is recorded in squeezed and vb in replacements.
// Both B-reps must exist.
long GkTopologyIntersector::CheckForSqueezeVertices(GkVertex* va, GkVertex* vb, GkTA<GkVertex*>& squeezed,
                                                    GkTA<GkVertex*>& replacements, GkTA<GkEdge*>& deleted)
{
    if (va == nullptr || vb == nullptr) {
        GKTI_REPORT(1006);
        return 1006;
    }
    // Both old partners are read before any relation is removed below.
    GkVertex* ob = static_cast<GkVertex*>(GetOther(va));
    GkVertex* oa = static_cast<GkVertex*>(GetBrep(vb));
    long status = 1000;
    // The smaller tolerance is raised to the larger only when they differ by more than one
    // percent. With va at 0.001, a vb at 0.00105 raises it, while 0.001005 leaves it alone.
    if (vb->GetTolerance() > va->GetTolerance() + 0.01 * va->GetTolerance())
        status = va->SetTolerance(vb->GetTolerance(), 1);
    if (status == 1000 && va->GetTolerance() > vb->GetTolerance() + 0.01 * vb->GetTolerance())
        status = vb->SetTolerance(va->GetTolerance(), 1);
    if (status != 1000) {
        GKTI_REPORT(status);
        return status;
    }
    if (ob != nullptr && ob != vb) {
        // The relation is removed before the combine, after which ob no longer stands for itself.
        RemoveRelationship(va, ob);
        GkEdge* joining = nullptr;
        status = m_pOther->CombineCoincidentVertices(vb, ob, joining);
        if (status != 1000) {
            GKTI_REPORT(status);
            return status;
        }
        // A joining edge was given up by the combine. It is listed so that the walk does not
        // relate it when a later piece names it.
        if (joining) {
            deleted.Add(joining);
            RemoveRelationship(GetBrep(joining), joining);
        }
        // One entry goes into each list, which keeps the indexes in step for my_survivor.
        replacements.Add(vb);
        squeezed.Add(ob);
    }
    // The same steps mirrored: oa belongs to the A side and is combined into va through m_pBrep.
    if (oa != nullptr && oa != va) {
        RemoveRelationship(oa, vb);
        GkEdge* joining = nullptr;
        status = m_pBrep->CombineCoincidentVertices(va, oa, joining);
        if (status != 1000) {
            GKTI_REPORT(status);
            return status;
        }
        if (joining) {
            deleted.Add(joining);
            RemoveRelationship(joining, GetOther(joining));
        }
        replacements.Add(va);
        squeezed.Add(oa);
    }
    return 1000;
}

// Repairs the matched classes before anything is merged. Both ends of a piece are settled before
// its interior, and the edge checks of each class come last, since they depend on the final end
// classes.
long GkTopologyIntersector::FixupClassifications(GkCurveClass& ccA, GkCurveClass& ccB)
{
    if (ccA.GetSize() != ccB.GetSize() || ccA.GetCurve() == nullptr) {
        GKTI_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < ccA.GetSize() && i < ccB.GetSize(); ++i) {
        // A piece unknown on either side is passed over, ends included, though a known neighbour
        // may still visit the shared breakpoint.
        if (my_on(ccA[i].m_sInteriorClass, GK_POINT_UNKNOWN) || my_on(ccB[i].m_sInteriorClass, GK_POINT_UNKNOWN))
            continue;
        GkVector3d ps, pe;
        long status = ccA.GetCurve()->EvaluatePoint(ccA[i].m_sExtent.m_dMin, ps);
        if (status == 1000)
            status = ccA.GetCurve()->EvaluatePoint(ccA[i].m_sExtent.m_dMax, pe);
        if (status != 1000) {
            GKTI_REPORT(status);
            return status;
        }
        int squeezed = 0;
        status = FixEndPointClass(i, ccA, ccB, ps, squeezed);
        // Breakpoint i+1 is the end of piece i, so an inner breakpoint is visited again as the
        // start of the next known piece.
        if (status == 1000 && !squeezed)
            status = FixEndPointClass(i + 1, ccA, ccB, pe, squeezed);
        if (status == 1000 && !squeezed)
            status = FixMidPointClass(ccA[i].m_sInteriorClass, ccB[i].m_sInteriorClass);
        if (status != 1000) {
            GKTI_REPORT(status);
            return status;
        }
        // A squeeze alters the pieces of both classes, so the index and the points evaluated here
        // no longer apply. The walk stops and goes on to the edge checks.
        if (squeezed)
            break;
    }
    long status = my_validate_internal(ccA);
    if (status == 1000)
        status = my_validate_internal(ccB);
    if (status != 1000)
        GKTI_REPORT(status);
    return status;
}

// Deals with a breakpoint where an edge already has a partner but neither side is at a vertex. It
// first tries to move the point to a near vertex, then to squeeze out a much shorter neighbouring
// piece, and otherwise leaves it alone.
long GkTopologyIntersector::FixEndPointClass(unsigned long k, GkCurveClass& ccA, GkCurveClass& ccB,
                                             const GkVector3d& point, int& squeezed)
{
    squeezed = 0;
    double t = 0.0;
    GkPointClass* pa = ccA.PointClassIndex(k, t);
    GkPointClass* pb = ccB.PointClassIndex(k, t);
    if (pa == nullptr || pb == nullptr) {
        GKTI_REPORT(1006);
        return 1006;
    }
    long status = my_check_object(*pa);
    if (status == 1000)
        status = my_check_object(*pb);
    if (status != 1000)
        return status;
    // A vertex on either side leaves the breakpoint as it is. Differing partners are at most
    // warned about here, and are combined later by CheckForSqueezeVertices.
    if (my_on(*pa, GK_POINT_ON_VERTEX)) {
        if (my_on(*pb, GK_POINT_ON_VERTEX)) {
            GkTopology* partner = GetOther(pa->m_pObject);
            if (partner != nullptr && partner != pb->m_pObject)
                return 1000;
            GkTopology* primary = GetBrep(pb->m_pObject);
            if (primary != nullptr && primary != pa->m_pObject)
                my_warn(1023L, "possible inconsistency in curve classification");
        }
        return 1000;
    }
    if (my_on(*pb, GK_POINT_ON_VERTEX))
        return 1000;
    const bool aOnEdge = my_on(*pa, GK_POINT_ON_EDGE);
    const bool bOnEdge = my_on(*pb, GK_POINT_ON_EDGE);
    // Goes on only for an edge that is already related. A's edge decides if A is on one; B's
    // relation is asked only when A is not on an edge.
    if (!((aOnEdge && GetOther(pa->m_pObject)) || (!aOnEdge && bOnEdge && GetBrep(pb->m_pObject))))
        return 1000;
    // Breakpoints run from 0 to the number of pieces. With three pieces, k = 0 looks only at piece
    // 0 and k = 3 only at piece 2, so the index stays in range.
    const auto besideEdge = [k](const GkCurveClass& cc) {
        return (k > 0 && my_on(cc[k - 1].m_sInteriorClass, GK_POINT_ON_EDGE)) ||
               (k < cc.GetSize() && my_on(cc[k].m_sInteriorClass, GK_POINT_ON_EDGE));
    };
    int movedA = 0, movedB = 0;
    // A piece that runs along an edge ties its ends to that edge, so only a breakpoint with no
    // such neighbour is moved.
    if (!besideEdge(ccA) && aOnEdge)
        status = my_move_edge_point_class_to_near_vertex(k, ccA, point, movedA);
    if (status == 1000 && !besideEdge(ccB) && bOnEdge)
        status = my_move_edge_point_class_to_near_vertex(k, ccB, point, movedB);
    if (status != 1000) {
        GKTI_REPORT(status);
        return status;
    }
    if (movedA || movedB)
        return 1000;
    // The first and last breakpoints have a piece on one side only, so there is nothing to weigh
    // against.
    if (k > 0 && k < ccA.GetSize()) {
        const double next = ccA[k].m_sExtent.GetLength();
        const double previous = ccA[k - 1].m_sExtent.GetLength();
        unsigned long piece = k;
        GkIntervalPosition position = 0;
        // A piece goes only if it is under a tenth of its neighbour. Lengths 5 before and 0.3
        // after give 0.5 > 0.3, so piece k is squeezed; 5 and 2 are left alone.
        if (previous / 10.0 > next) {
            piece = k;
            position = 0;
        } else if (next / 10.0 > previous) {
            piece = k - 1;
            position = 2;
        } else {
            return 1000;
        }
        // The same piece and position are squeezed in both classes, which keeps their indexes
        // matched.
        status = ccA.SqueezeInterval(piece, position, 1);
        if (status == 1000)
            status = ccB.SqueezeInterval(piece, position, 1);
        if (status != 1000) {
            GKTI_REPORT(status);
            return status;
        }
        squeezed = 1;
    }
    return 1000;
}

// Marks a stretch unknown on both sides when an existing edge relation contradicts the pair found
// here.
long GkTopologyIntersector::FixMidPointClass(GkPointClass& pa, GkPointClass& pb)
{
    if (my_on(pa, GK_POINT_UNKNOWN) || my_on(pb, GK_POINT_UNKNOWN))
        return 1000;
    long status = my_check_object(pa);
    if (status == 1000)
        status = my_check_object(pb);
    if (status != 1000)
        return status;
    bool unknown = false;
    if (my_on(pa, GK_POINT_ON_EDGE)) {
        GkTopology* related = GetOther(pa.m_pObject);
        // If A's edge is related to some edge of B, B must lie on exactly that edge. Lying on
        // another edge or on none is a contradiction.
        unknown = related != nullptr && (!my_on(pb, GK_POINT_ON_EDGE) || pb.m_pObject != related);
    } else if (my_on(pb, GK_POINT_ON_EDGE)) {
        // A is not on an edge here, so a partner of B's edge cannot be what A lies on.
        unknown = GetBrep(pb.m_pObject) != nullptr;
    }
    if (unknown) {
        // Both codes change together and the objects stay set. MergeCurveClasses relates only
        // interiors that are on an edge on both sides, so this stretch is not related there.
        pa.m_lPointClass = GK_POINT_UNKNOWN;
        pb.m_lPointClass = GK_POINT_UNKNOWN;
    }
    return 1000;
}
