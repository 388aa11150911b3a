// Gluing coincident vertices and edges into one, sewing a B-rep through the
// sewing engine, and rebuilding edges whose gaps grew too wide.

#include "GkBrep.h"
#include "GkBSplineCurve.h"
#include "GkBrepSrfSrf.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkShell.h"
#include "GkSplineRecord.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologyWalkInternal.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

namespace {

// Returns what it was given, so that GKBREP_FAIL can report and leave the function in one
// statement. Results returned without it, as in some 1001 cases of GlueEdgesGeneral, reach the
// caller with no message.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

double const kGrowthThreshold = 1.1;
// Lies off the middle on purpose of the test that uses it: x = t and x = 1 - t on [0, 1] agree at
// 0.5, but at 0.45678 they give 0.45678 and 0.54322, so a reversed parametrization shows.
double const kCoincidenceSample = 0.45678;

// The tolerance of a glued edge: the larger tolerance grown by the gap, or
// twice the gap when the gap dominates; raised only past the threshold.
long my_grow_tolerance(GkEdge* edge, double otherTolerance, double distance)
{
    // With tolerances 0.01 and 0.02, a gap of 0.005 gives 0.025, while a gap of 0.05 gives 0.1,
    // since twice the gap then exceeds the sum of 0.07.
    double const larger = std::fmax(edge->GetTolerance(), otherTolerance);
    double const grown = std::fmax(larger + distance, 2.0 * distance);
    // Growth of up to a tenth is dropped: at 0.01 on both edges a gap of 0.0005 gives 0.0105,
    // below 0.011, and the edge keeps its tolerance.
    if (grown > kGrowthThreshold * edge->GetTolerance())
        return edge->SetTolerance(grown, 1);
    return 1000;
}

// The limit scales with the size of a, so parameters near 1000 may differ by about 1e-9 and still
// count as equal.
int my_same_end(double a, double b) { return std::fabs(a - b) < 1e-12 * (std::fabs(a) + 1.0); }

void my_drop_own_trim(GkEdgeuse* use)
{
    if (use->GetUVTrimCurvePointer())
        use->SetUVTrimCurve(nullptr, 0.0);
}

// Call this while the edge still holds its uses, because the faces are found from the edge; both
// gluing methods do so before they move the first use.
void my_notify_faces(GkEdge* edge)
{
    GkFace* buffer[16];
    GkTA<GkFace*> faces(16, buffer, 0);
    edge->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faces[i]->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
}

GkVertex* my_start(GkEdgeuse const* use)
{
    GkVertexuse* vu = use ? use->GetVertexuse() : nullptr;
    return vu ? vu->GetVertex() : nullptr;
}

// A vertex's regions in the order GetRegions lists them, each with the shell
// GetShellInRegion gives for it: the shell of the first use in that region,
// which is the use that put the region in the list. One walk of the uses
// answers both, and the walk up from an edge's use to its shell is the cost.
void my_regions_and_shells(GkVertex const* vertex, GkTA<GkRegion*>& regions, GkTA<GkShell*>& shells)
{
    regions.ReSet();
    shells.ReSet();
    gktopo_EachChild<GkVertexuse>(vertex, [&](GkVertexuse* use) {
        GkShell* shell = use->GetShell();
        // A shell is added exactly when its region is new to the list, which keeps the two arrays
        // parallel: the shell at an index belongs to the region at that index.
        GkRegion* region = shell ? shell->GetRegion() : nullptr;
        if (region && regions.AddUnique(region))
            shells.Add(shell);
        return false;
    });
}

} // namespace

// Merges gone into keep and deletes gone, so the caller's pointer to it is dead after success.
// keep stays at its own point; its tolerance is what takes up the gap.
long GkBrep::GlueVertices(GkVertex* keep, GkVertex* gone, GkTA<GkEdge*>* wireEdges)
{
    // Every refusal comes before the first notice.
    if (!keep || !gone || keep == gone)
        GKBREP_FAIL(1001);
    GkRegion* keepBuffer[8];
    GkRegion* goneBuffer[8];
    GkTA<GkRegion*> keepRegions(8, keepBuffer, 0);
    GkTA<GkRegion*> goneRegions(8, goneBuffer, 0);
    GkShell* keepShellBuffer[8];
    GkShell* goneShellBuffer[8];
    GkTA<GkShell*> keepShells(8, keepShellBuffer, 0);
    GkTA<GkShell*> goneShells(8, goneShellBuffer, 0);
    my_regions_and_shells(keep, keepRegions, keepShells);
    my_regions_and_shells(gone, goneRegions, goneShells);
    GkRegion* region = nullptr;
    // Picks the region in which the two vertices meet. The infinite region replaces an ordinary
    // one chosen before it, and once it is chosen further shared regions are passed over. Two
    // ordinary regions A and B, met in that order, leave the choice open and end in 1001.
    for (unsigned long i = 0; i < keepRegions.GetSize(); ++i) {
        int shared = 0;
        for (unsigned long k = 0; k < goneRegions.GetSize() && !shared; ++k)
            shared = goneRegions[k] == keepRegions[i];
        if (!shared || keepRegions[i] == region)
            continue;
        if (!region || keepRegions[i] == m_pInfiniteRegion)
            region = keepRegions[i];
        else if (region != m_pInfiniteRegion)
            GKBREP_FAIL(1001);
    }
    if (!region)
        GKBREP_FAIL(1001);
    // The region is in both lists, so each vertex has its shell there.
    unsigned long keepAt = 0;
    unsigned long goneAt = 0;
    if (!keepRegions.FindElement(region, keepAt) || !goneRegions.FindElement(region, goneAt))
        GKBREP_FAIL(1001);
    GkShell* keepShell = keepShells[keepAt];
    GkShell* goneShell = goneShells[goneAt];
    long status = 1000;
    GkVertexuse* keepUse = keep->GetPrimaryVertexuse();
    GkVertexuse* goneUse = gone->GetPrimaryVertexuse();
    // A vertex whose primary use is a shell vertexuse is the sole content of its shell. keep's
    // lone shell is checked here, ahead of the notices, because it is taken apart further down;
    // when gone is alone too, that step is not reached and the check is not needed.
    int const goneAlone = goneUse && goneUse->IsShellVertexuse();
    int const keepAlone = keepUse && keepUse->IsShellVertexuse();
    GkShell* keepVertexShell = keepAlone ? static_cast<GkShell*>(keepUse->GetUser()) : nullptr;
    if (!goneAlone && keepAlone && (!keepVertexShell || !keepVertexShell->IsVertexShell() ||
                                    keepVertexShell->GetList() != keepUse))
        GKBREP_FAIL(1001);

    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    keep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // The merge notice names the survivor and goes out before the destroy notice, so a listener
    // can move what it holds on gone over to keep first.
    gone->Notify(GK_NOTIFY_MERGE, keep, keep);
    gone->Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
    GkFace* faceBuffer[16];
    GkTA<GkFace*> faces(16, faceBuffer, 0);
    // Collected now, while gone still has the uses that lead to its faces.
    gone->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faces[i]->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);

    // A ball of this radius round keep contains gone's whole tolerance ball: a tolerance of 0.01
    // at a distance of 0.03 needs 0.04.
    double const d = (keep->GetPoint() - gone->GetPoint()).Length();
    status = keep->SetTolerance(gone->GetTolerance() + d, 1);
    if (status != 1000)
        GKBREP_FAIL(status);
    // With no edges to carry over, deleting gone completes the merge. keep and its shell stay as
    // they are, even if keep is a lone vertex as well.
    if (goneAlone) {
        status = DeleteVertex(gone);
        if (status != 1000)
            GKBREP_FAIL(status);
        return 1000;
    }
    if (keepAlone) {
        // The shell lets go of its content before it is deleted, since keepUse is removed and
        // deleted separately just after. Clearing keepShell then skips the shell merge below: keep
        // simply joins gone's shell through the uses it takes over.
        keepVertexShell->SetContentHead(nullptr);
        delete keepVertexShell; // unlinks itself from its region
        keep->Remove(keepUse);
        delete keepUse;
        keepShell = nullptr;
    }
    GkVertexuse* useBuffer[16];
    GkTA<GkVertexuse*> uses(16, useBuffer, 0);
    // The uses are copied into an array first, because the loop takes them out of the vertex's own
    // list as it goes.
    gone->GetVertexuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        gone->Remove(uses[i]);
        keep->PostInsert(uses[i]);
    }
    m_pVertices->Remove(gone);
    delete gone;
    // The shells lie in the same region and now touch at keep, so they become one. goneShell's
    // content passes to keepShell, and the emptied shell is deleted.
    if (keepShell && goneShell && keepShell != goneShell) {
        if (goneShell->IsVertexShell()) {
            GkVertexuse* use = static_cast<GkVertexuse*>(goneShell->GetList());
            if (use) {
                if (GkVertex* owner = use->GetVertex())
                    owner->Remove(use);
                delete use;
            }
            goneShell->SetContentHead(nullptr);
        } else {
            status = goneShell->TransferChildrenTo(keepShell, wireEdges);
            if (status != 1000)
                GKBREP_FAIL(status);
        }
        // The content now belongs to keepShell, so the wire shell's head is cleared before the
        // shell goes.
        if (goneShell->IsWireShell())
            goneShell->SetContentHead(nullptr);
        delete goneShell;
    }
    return 1000;
}

long GkBrep::GlueEdges(GkEdge* edge, GkOrTy orientation, double distance, GkEdge* other)
{
    // other must be lamina because one pair of uses is all that is moved below; GlueEdgesGeneral
    // handles edges with more pairs.
    if (!edge || !other || edge == other || !other->IsLamina())
        GKBREP_FAIL(1001);
    GkVertex* a = edge->GetStartVertex();
    GkVertex* b = a ? edge->GetOtherVertex(a) : nullptr;
    GkVertex* c = other->GetStartVertex();
    GkVertex* e = c ? other->GetOtherVertex(c) : nullptr;
    // Both pairings of the ends are accepted, so this check does not tell which way the edges run.
    // The caller states that through orientation, where 2 means opposite.
    int const sameEnds = (a == c && b == e) || (a == e && b == c);
    GK_ASSERT(sameEnds);
    if (!sameEnds)
        GKBREP_FAIL(1001);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    edge->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    other->Notify(GK_NOTIFY_MERGE, edge, edge);
    other->Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
    my_notify_faces(other);

    GkEdgeuse* p = other->GetPrimaryEdgeuse();
    GkEdgeuse* q = p ? p->GetMate() : nullptr;
    if (!p || !q)
        GKBREP_FAIL(1006);
    my_drop_own_trim(p);
    my_drop_own_trim(q);
    // Both uses leave other before they join edge, which also empties other for its deletion at
    // the end.
    long status = other->Remove(p);
    if (status == 1000)
        status = other->Remove(q);
    if (status != 1000)
        GKBREP_FAIL(status);
    // A use's orientation is relative to its edge. When the edges run against each other, values 1
    // and 2 on p and q become 2 and 1, so each use keeps its direction in space.
    if (orientation == 2) {
        GkOrTy const o = p->GetOrientation();
        p->SetOrientation(q->GetOrientation());
        q->SetOrientation(o);
    }
    status = edge->AddOrientedEUPair(p, q, edge->GetPrimaryEdgeuse());
    if (status != 1000)
        GKBREP_FAIL(status);
    // Reads other's tolerance, so it has to come before other is deleted.
    status = my_grow_tolerance(edge, other->GetTolerance(), distance);
    if (status != 1000)
        GKBREP_FAIL(status);
    m_pEdges->Remove(other);
    delete other;
    return 1000;
}

// Absorbs other, with all its pairs of uses, into edge. With sortRadially each pair goes into the
// sector found for it round the edge; without it the pairs are placed beside the primary use or
// its mate.
long GkBrep::GlueEdgesGeneral(GkEdge* edge, GkOrTy orientation, double distance, int sortRadially, GkEdge* other)
{
    if (!edge || !other || edge == other)
        GKBREP_FAIL(1001);
    GkContext const& context = *GetContext();
    int const otherWire = other->IsWire();
    GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
    if (!primary)
        GKBREP_FAIL(1006);
    GkEdgeuse* useBuffer[32];
    GkTA<GkEdgeuse*> uses(32, useBuffer, 0);
    // The refusals come before the first notice.
    if (!otherWire) {
        GkVertex* start = edge->GetStartVertex();
        GkVertex* end = start ? edge->GetOtherVertex(start) : nullptr;
        GkVertex* c = other->GetStartVertex();
        GkVertex* e = c ? other->GetOtherVertex(c) : nullptr;
        if (!start || !end || (start != c && start != e) || (end != c && end != e))
            GKBREP_FAIL(1001);
        // The loops below read this list two at a time, a use and its partner at neighbouring
        // indices.
        other->GetEdgeuses(uses);
    }
    int const closedOther = !otherWire && other->IsClosed();
    // How a use of the absorbed edge runs against the surviving edge.
    auto orientationOf = [&](GkEdgeuse* use, GkOrTy& result) -> long {
        // On an open edge the start vertices tell the direction. On a closed one start and end
        // coincide, so tangents decide: on a smooth ring run the same way t0 and t1 both equal tp,
        // and 1 > -1 holds; run the other way, -1 > 1 fails.
        int like = 0;
        if (closedOther) {
            GkVector3d point;
            GkVector3d t0;
            GkVector3d t1;
            GkVector3d tp;
            long status = use->NormalizedEvaluate(0.0, 0, point, &t0);
            if (status == 1000)
                status = use->NormalizedEvaluate(1.0, 0, point, &t1);
            if (status == 1000)
                status = primary->NormalizedEvaluate(0.0, 0, point, &tp);
            if (status != 1000)
                return status;
            if (t0.Length() < 1e-12 || t1.Length() < 1e-12 || tp.Length() < 1e-12)
                return 1001;
            t0 = (1.0 / t0.Length()) * t0;
            t1 = (1.0 / t1.Length()) * t1;
            tp = (1.0 / tp.Length()) * tp;
            like = tp.Dot(t0) > -tp.Dot(t1);
        } else {
            like = my_start(use) == my_start(primary);
        }
        // primary is captured by reference, so after the wire uses are replaced below this
        // compares with the new primary use.
        result = like ? primary->GetOrientation() : (primary->GetOrientation() == 1 ? 2 : 1);
        return 1000;
    };
    // The sector of the first pair placed below is the one found here: the
    // surviving edge's uses do not change before it is placed.
    GkEdgeuse* firstAnchor = nullptr;
    if (!otherWire && sortRadially) {
        // A trial run over all pairs, so that a missing sector is met before anything is notified
        // or changed. Four uses are taken as indices 2 and 3, then 0 and 1; the bound of 2 keeps
        // the unsigned subtraction from wrapping.
        for (unsigned long i = uses.GetSize(); i >= 2; i -= 2) {
            GkEdgeuse* use = uses[i - 2];
            GkOrTy o = 0;
            long status = orientationOf(use, o);
            if (status != 1000)
                GKBREP_FAIL(status);
            GkEdgeuse* found = nullptr;
            GkFaceuse* foundFaceuse = nullptr;
            if (edge->FindRadialSector(use, nullptr, o, found, foundFaceuse) != 1000)
                GKBREP_FAIL(1001);
            if (!found)
                return 1001;
            if (i == uses.GetSize())
                firstAnchor = found;
        }
    }

    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    edge->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    other->Notify(GK_NOTIFY_MERGE, edge, edge);
    other->Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
    // A wire edge has no face uses to hand over, so deleting it is the whole of the gluing.
    if (otherWire) {
        long status = DeleteEdge(other);
        if (status != 1000)
            GKBREP_FAIL(status);
        return 1000;
    }
    my_notify_faces(other);

    // The trim curves stay only when both edges are the same curve piece.
    int keepTrims = 0;
    GkCurve* curve = edge->GetCurve();
    GkCurve* otherCurve = other->GetCurve();
    GkExtent1d const interval = edge->GetInterval();
    GkExtent1d const otherInterval = other->GetInterval();
    if (orientation == 1 && curve && otherCurve && my_same_end(interval.m_dMin, otherInterval.m_dMin) &&
        my_same_end(interval.m_dMax, otherInterval.m_dMax)) {
        // far stays 0 when one of the record comparisons below holds, and the costly distance
        // measurement is then skipped.
        double solveTolerance = edge->GetTolerance() / 100.0;
        double far = 0.0;
        GkExtent1d const natural = curve->GetNaturalInterval();
        // Two copies of one spline or line over one interval are apart
        // nowhere: each sample of one lies on the other at its own parameter.
        // A line's twin with unit weights is sampled at its ends alone,
        // where it gives the points the copy gives.
        long status = 1000;
        GkExtent1d const otherNatural = otherCurve->GetNaturalInterval();
        if (!gk_SameSplineRecord(otherCurve, otherNatural, curve, natural) &&
            !gk_SameLineRecord(otherCurve, otherNatural, curve, natural) &&
            !gk_UnitWeightLineTwins(otherCurve, otherNatural, curve, natural))
            status = otherCurve->CurveMaxDistanceBetween(otherCurve->GetNaturalInterval(), *curve, natural.m_dMin,
                                                         natural.m_dMax, 4, &solveTolerance, far);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (far < edge->GetTolerance() / 1000.0) {
            // Curves can cover the same points at different parameters, and a trim curve depends
            // on the parameter. This sample therefore compares both curves at the same t, within a
            // limit scaled to the largest coordinate.
            double const t = interval.Evaluate(kCoincidenceSample);
            GkVector3d p;
            GkVector3d q;
            status = curve->EvaluatePoint(t, p);
            if (status == 1000)
                status = otherCurve->EvaluatePoint(t, q);
            if (status != 1000)
                GKBREP_FAIL(status);
            double const largest = std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
            keepTrims = (p - q).Length() <= 1e-12 * (largest + 1.0);
        }
    }
    int const edgeWasWire = edge->IsWire();
    GkTA<GkEdgeuse*> wireUses(context);
    // Recorded before any pair is added; afterwards the edge's list would mix the old wire uses
    // with the new ones.
    if (edgeWasWire)
        edge->GetEdgeuses(wireUses);

    GkFaceuse* candidate = nullptr;
    GkEdgeuse* candidateUse = nullptr;
    int first = 1;
    for (unsigned long i = uses.GetSize(); i >= 2; i -= 2) {
        GkEdgeuse* u = uses[i - 2];
        GkEdgeuse* m = uses[i - 1];
        GkOrTy o = 0;
        long status = 1000;
        // The first pair's orientation was found, from the same uses and
        // curves, with its sector above; only a search needs it again.
        if (!(sortRadially && first && firstAnchor))
            status = orientationOf(u, o);
        if (status != 1000)
            GKBREP_FAIL(status);
        GkEdgeuse* anchor = nullptr;
        GkFaceuse* foundFaceuse = nullptr;
        if (sortRadially && first && firstAnchor) {
            anchor = firstAnchor;
        } else if (sortRadially) {
            status = edge->FindRadialSector(u, nullptr, o, anchor, foundFaceuse);
            if (status == 1000 && !anchor)
                return 1001;
            if (status != 1000)
                GKBREP_FAIL(1001);
        }
        // Without a sorted sector the anchor follows from the orientations. With orientation 2 and
        // both uses at 1, the directions differ once glued, so the mate of the primary use is
        // taken.
        if (!anchor) {
            int const sameAsP = primary->GetOrientation() == u->GetOrientation();
            anchor = (orientation == 1 && sameAsP) || (orientation == 2 && !sameAsP) ? primary : primary->GetMate();
        }
        GkShell* anchorShell = anchor->GetShell();
        GkRegion* anchorRegion = anchorShell ? anchorShell->GetRegion() : nullptr;
        GkEdgeuse* placed = u;
        GkEdgeuse* partner = m;
        // The use that faces the anchor must lie in the anchor's region. Normally that is u; if
        // its partner m lies there instead, the two swap roles, and if neither does the pair
        // cannot be placed.
        if (!(u->GetShell() && u->GetShell()->GetRegion() == anchorRegion)) {
            if (m->GetShell() && m->GetShell()->GetRegion() == anchorRegion) {
                placed = m;
                partner = u;
            } else {
                return 1001;
            }
        }
        if (!keepTrims) {
            my_drop_own_trim(u);
            my_drop_own_trim(m);
        }
        status = other->Remove(u);
        if (status == 1000)
            status = other->Remove(m);
        if (status != 1000)
            GKBREP_FAIL(status);
        // Both sides already share a shell, so joining them may close off part of the region. A
        // faceuse with its edgeuse is remembered for the closure test at the end; a later pair
        // that qualifies replaces it.
        if (placed->GetShell() == anchorShell) {
            GkFaceuse* anchorFaceuse = anchor->IsLoopEdgeuse() ? anchor->GetFaceuse() : nullptr;
            GkEdgeuse* anchorMate = anchor->IsLoopEdgeuse() ? anchor->GetMate() : nullptr;
            GkFaceuse* placedFaceuse = placed->IsLoopEdgeuse() ? placed->GetFaceuse() : nullptr;
            if (anchorFaceuse && anchorMate && anchorMate->GetShell() == anchorShell) {
                candidate = anchorFaceuse;
                candidateUse = anchor;
            } else if (placedFaceuse && partner->GetShell() == placed->GetShell()) {
                candidate = placedFaceuse;
                candidateUse = placed;
            }
        }
        if (orientation == 2) {
            GkOrTy const po = placed->GetOrientation();
            placed->SetOrientation(partner->GetOrientation());
            partner->SetOrientation(po);
        }
        status = edge->AddOrientedEUPair(placed, partner, anchor);
        if (status != 1000)
            GKBREP_FAIL(status);
        // The wire uses go after the first pair is in place, because until then they supply the
        // anchor and keep the edge from being empty. Each vertexuse is fetched before its edgeuse
        // is removed, then taken off its vertex and deleted.
        if (first && edgeWasWire) {
            for (unsigned long k = 0; k < wireUses.GetSize(); ++k) {
                GkEdgeuse* wire = wireUses[k];
                GkVertexuse* vu = wire->GetVertexuse();
                status = edge->Remove(wire);
                if (status != 1000)
                    GKBREP_FAIL(status);
                if (vu) {
                    if (GkVertex* owner = vu->GetVertex())
                        owner->Remove(vu);
                    delete vu;
                }
                delete wire;
            }
            // The old primary was one of the deleted wire uses, and later pairs still need one to
            // compare with.
            primary = edge->GetPrimaryEdgeuse();
        }
        first = 0;
        status = my_grow_tolerance(edge, other->GetTolerance(), distance);
        if (status != 1000)
            GKBREP_FAIL(status);
        // No uses are left once the last pair has moved. other is deleted here, and the loop must
        // end because its next pass would read other again.
        if (!other->GetList()) {
            m_pEdges->Remove(other);
            delete other;
            other = nullptr;
            break;
        }
    }

    uses.ReSet();
    // Read afresh, so the list covers the uses that were on the edge before as well as those just
    // added; trims that no longer fit are dropped from both.
    edge->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        if (!keepTrims)
            my_drop_own_trim(uses[i]);
        GkEdgeuse* radial = uses[i]->GetRadial();
        GkShell* mine = uses[i]->GetShell();
        GkShell* theirs = radial ? radial->GetShell() : nullptr;
        // Radial neighbours bound the same sector and so belong in one shell. Each pass asks for
        // the shells again, because an earlier merge may have deleted the one a use had.
        if (mine && theirs && mine != theirs) {
            long status = mine->TransferChildrenTo(theirs, nullptr);
            if (status != 1000)
                GKBREP_FAIL(status);
            if (mine->IsWireShell())
                mine->SetContentHead(nullptr);
            delete mine;
        }
    }
    if (candidate && sortRadially) {
        GkShell* newShell = nullptr;
        GkRegion* newRegion = nullptr;
        if (TestClosureSplitRegionFrom(1, candidate, candidateUse, newShell, newRegion) != 1000)
            my_report(1001, __LINE__); // the gluing itself stands
    }
    return 1000;
}

long GkBrep::SewFaces(double tolerance, unsigned long& gluedEdges, unsigned long& laminaEdges, double& vertexGap,
                      double& edgeGap)
{
    // Declared before the sewing object that is given it, so it is destroyed after that object.
    GkSewCallBack callBack;
    GkSew sew(callBack, tolerance, 1, 1);
    sew.m_bIgnoreGlueFailures = 1;
    long const status = sew.DoSewing(this, nullptr, nullptr, gluedEdges, laminaEdges, vertexGap, edgeGap);
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}

// tolerance selects the edges to rebuild, while the B-rep's own tolerance is the accuracy they are
// rebuilt to. Edges at or below the limit, wire edges and edges that are neither lamina nor
// manifold are left alone.
long GkBrep::ShrinkEdgeGaps(double tolerance)
{
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    double const tolB = GetTolerance();
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        if (!(edge->GetTolerance() > tolerance) || edge->IsWire() || (!edge->IsLamina() && !edge->IsManifold()))
            continue;
        GkEdgeuse* p = edge->GetPrimaryEdgeuse();
        GkFace* face = p ? p->GetFace() : nullptr;
        GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface)
            GKBREP_FAIL(1006);
        if (edge->IsLamina()) {
            // A lamina edge has a single face to agree with, so its new space curve is the trim
            // curve lifted onto that face's surface.
            GkBSplineCurve* trim = p->GetUVTrimCurve();
            if (!trim)
                GKBREP_FAIL(1006);
            double deviation = 0.0;
            GkBSplineCurve* lifted = nullptr;
            long status = surface->LiftCurve(context, face->GetUVDomain(), *trim, trim->GetNaturalInterval(), tolB,
                                             deviation, lifted, 0);
            if (status != 1000) {
                delete lifted;
                GKBREP_FAIL(status);
            }
            if (!lifted)
                GKBREP_FAIL(1001);
            // From here the lifted curve is the edge's: nothing below deletes it, unlike the
            // failure path of the lift above.
            status = edge->Replace3DCurve(lifted);
            if (status != 1000)
                GKBREP_FAIL(status);
            edge->ShrinkTolerance(tolB);
            continue;
        }
        // Manifold edge: rebuilt from the intersection of its two surfaces.
        GkEdgeuse* radial = p->GetRadial();
        GkFace* radialFace = radial ? radial->GetFace() : nullptr;
        GkSurface* surface2 = radialFace ? radialFace->GetSurface() : nullptr;
        GkCurve* edgeCurve = edge->GetCurve();
        if (!surface2 || !edgeCurve)
            GKBREP_FAIL(1006);
        GkVector3d derivs[2];
        // derivs[1] is the tangent at the start of the edge. It is passed on with the two
        // vertices, so the intersection has the old edge's starting direction to follow.
        long status = edgeCurve->Evaluate(edge->GetInterval().GetMin(), 1, 0, derivs);
        if (status != 1000)
            GKBREP_FAIL(status);
        GkVertex* startVertex = edge->GetStartVertex();
        GkVertex* endVertex = edge->GetOtherVertex(startVertex);
        GkBSplineCurve* curve = nullptr;
        GkBSplineCurve* uvOnFirst = nullptr;
        GkBSplineCurve* uvOnSecond = nullptr;
        status = my_srf_srf_intersection(context, startVertex, endVertex, &derivs[1], surface, surface2, tolB,
                                         0.3490658503988659, curve, uvOnFirst, uvOnSecond, 0);
        // A failed intersection is reported and passed over rather than returned: this edge keeps
        // its old curve and tolerance, and the remaining edges are still handled. Deleting the
        // outputs is fine even where they are still null.
        if (status != 1000 || !curve) {
            delete curve;
            delete uvOnFirst;
            delete uvOnSecond;
            gkos_ErrorMessage(1023L, "GkBrep", (unsigned long)__LINE__, "Surface-surface intersection failure.");
            continue;
        }
        status = edge->Replace3DCurve(curve);
        // The parameter curves have not been handed to any use yet, so they are deleted here;
        // curve itself was already given to the edge.
        if (status != 1000) {
            delete uvOnFirst;
            delete uvOnSecond;
            GKBREP_FAIL(status);
        }
        // The pairing follows the order of the surfaces in the intersection call: the first
        // belongs to p's face, the second to the radial use's face.
        p->SetUVTrimCurve(uvOnFirst, tolB);
        radial->SetUVTrimCurve(uvOnSecond, tolB);
        edge->ShrinkTolerance(tolB);
    }
    return 1000;
}
