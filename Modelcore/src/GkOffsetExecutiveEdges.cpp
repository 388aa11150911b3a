// The edge and vertex pieces of an offset: the faces that bridge the offset
// faces on the two sides of an input edge (paired offset edgeuses, gap
// patches, a pipe when the gaps cannot be patched) and the boundary of the
// patch that closes the corner at an input vertex.

#include "GkOffsetExecutive.h"

#include "GkOffsetExecutiveInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineCurveRecognizeInternal.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"

#include <typeinfo>

#include <cmath>
#include <cstring>

namespace {

// Curves an edge did not take are still the caller's.
void my_drop_unused_curves(GkTA<GkCurve*>& curves)
{
    // An entry with an owner has been taken by a B-rep and must not be freed here. The list is
    // emptied afterwards, so a second call on the same list, or a later reuse of it, cannot free a
    // curve twice.
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        if (curves[i] && !curves[i]->GetOwner())
            delete curves[i];
    curves.ReSet();
}

// A null edgeuse, or one without an edge, answers a default extent, so the sorting and pairing
// helpers can call this without testing first.
GkExtent1d my_interval(GkEdgeuse const* edgeuse)
{
    GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
    return edge ? edge->GetInterval() : GkExtent1d();
}

// Offset edges not longer than a tenth of the side's total length are too
// small to pair; when that leaves nothing, the longest piece stays.
void my_remove_small_stuff(GkTA<GkEdgeuse*>& list)
{
    unsigned long const n = list.GetSize();
    if (!n)
        return;
    // Lengths are kept by index, parallel to list, because the threshold is known only once the
    // whole sum is. An entry without an edge or curve counts as length 0.
    GkTA<double> lengths(0, nullptr, 0);
    double sum = 0.0;
    for (unsigned long i = 0; i < n; ++i) {
        GkEdge* edge = list[i]->GetEdge();
        GkCurve* curve = edge ? edge->GetCurve() : nullptr;
        double const length = curve ? curve->ApproximateLength(edge->GetInterval(), 10) : 0.0;
        lengths.Add(length);
        sum += length;
    }
    // The comparison is strict, so of equally long pieces the first is remembered. Twelve equal
    // pieces each hold about 8.3 percent of the sum, so none passes the tenth and the first one
    // alone remains. The same happens when every length is 0, since 0 > 0 fails.
    unsigned long longest = 0;
    for (unsigned long i = 1; i < n; ++i)
        if (lengths[i] > lengths[longest])
            longest = i;
    GkTA<GkEdgeuse*> kept(0, nullptr, 0);
    for (unsigned long i = 0; i < n; ++i)
        if (lengths[i] > 0.1 * sum)
            kept.Add(list[i]);
    if (!kept.GetSize())
        kept.Add(list[longest]);
    // The order of the survivors is the order they came in; sorting by parameter is a separate,
    // later step.
    list.ReSet();
    list.Append(kept);
}

// Orders the entries by the low end of their edge's interval, which is what lets the caller pair
// the two sides by index. Entries with equal low ends are not swapped, so they keep their order
// and the loop is sure to stop.
void my_sort_edgeuses(GkTA<GkEdgeuse*>& list)
{
    int swapped = 1;
    while (swapped) {
        swapped = 0;
        // Written as i + 1 < size because the size is unsigned: size - 1 would wrap round on an
        // empty list.
        for (unsigned long i = 0; i + 1 < list.GetSize(); ++i) {
            if (my_interval(list[i]).GetMin() > my_interval(list[i + 1]).GetMin()) {
                GkEdgeuse* keep = list[i];
                list[i] = list[i + 1];
                list[i + 1] = keep;
                swapped = 1;
            }
        }
    }
}

// Splits the B entries at the ends of the A entries, so that the two sides
// break at the same parameters.
long my_insert_breaks(GkTA<GkEdgeuse*> const& a, GkTA<GkEdgeuse*>& b)
{
    // The first pass takes the low ends of the A entries, the second the high ends. With A =
    // [0,1], [1,2] and B = [0,2], the low end 1 splits B, and the high end 1 then finds only
    // boundaries.
    for (int pass = 0; pass < 2; ++pass) {
        for (unsigned long i = 0; i < a.GetSize(); ++i) {
            GkExtent1d const span = my_interval(a[i]);
            double const t = pass == 0 ? span.GetMin() : span.GetMax();
            for (unsigned long j = 0; j < b.GetSize(); ++j) {
                GkEdgeuse* entry = b[j];
                GkEdge* edge = entry->GetEdge();
                if (!edge)
                    continue;
                GkExtent1d const interval = edge->GetInterval();
                // A break at an existing end would cut off a piece of no length, so a parameter on
                // the boundary is passed over; for [0,2] the values 0 and 2 do nothing and 1
                // splits.
                if (!interval.ContainsValue(t) || interval.IsValueOnBoundary(t, 1.0e-12))
                    continue;
                GkBrep* brep = edge->GetBrep();
                GkEdge* first = nullptr;
                GkEdge* second = nullptr;
                GkVertex* vertex = nullptr;
                // A split that is refused is not an error: the entry stays whole and the search
                // goes on to the next one.
                if (!brep || brep->MakeVertexSplitEdge(edge, t, first, second, vertex) != 1000)
                    continue;
                // The list still holds just one edgeuse for the split edge. The other piece lies
                // next to it in the loop, so the neighbours are compared with the two result edges
                // and the match joins the list, where later breaks can split it again.
                GkEdgeuse* neighbours[2] = {entry->GetCCWEdgeuse(), entry->GetCWEdgeuse()};
                for (GkEdgeuse* neighbour : neighbours)
                    if (neighbour && (neighbour->GetEdge() == first || neighbour->GetEdge() == second))
                        b.Add(neighbour);
                // One parameter splits at most one entry. Leaving here also stops the walk over b,
                // which has just grown.
                break;
            }
        }
    }
    return 1000;
}

// A entries whose middle lies in no B entry's interval move to the gaps.
void my_extract_gaps(GkTA<GkEdgeuse*>& a, GkTA<GkEdgeuse*> const& b, GkTA<GkEdgeuse*>& gaps)
{
    // The middle is enough to decide because the breaks were inserted before: an entry then lies
    // either along a B entry or outside it, apart from splits that were refused.
    GkTA<GkEdgeuse*> kept(0, nullptr, 0);
    for (unsigned long i = 0; i < a.GetSize(); ++i) {
        double const middle = my_interval(a[i]).Evaluate(0.5);
        int paired = 0;
        for (unsigned long j = 0; j < b.GetSize() && !paired; ++j)
            paired = my_interval(b[j]).ContainsValue(middle);
        if (paired)
            kept.Add(a[i]);
        else
            gaps.Add(a[i]);
    }
    a.ReSet();
    a.Append(kept);
}

} // namespace

// ============================================================================
// Edges
// ============================================================================

long GkOffsetExecutive::SyncronizeOffsetEdgeuses(GkEdgeuse* first, GkEdgeuse* second, GkTA<GkEdgeuse*>& firstPairs,
                                                 GkTA<GkEdgeuse*>& secondPairs, GkTA<GkEdgeuse*>& firstGaps,
                                                 GkTA<GkEdgeuse*>& secondGaps)
{
    // Only the first edgeuse is required; a null second is treated as a side without offset edges.
    // The pair lists are cleared here but the gap lists are only added to, so the caller must pass
    // those in empty.
    if (!first)
        GKOE_FAIL(1006);
    firstPairs.ReSet();
    secondPairs.ReSet();
    GkEdgeuse* buffers[2][16];
    GkTA<GkEdgeuse*> s1(16, buffers[0], 0);
    GkTA<GkEdgeuse*> s2(16, buffers[1], 0);
    m_sEdgeuseRelation.GetSeconds(first, s1);
    my_remove_small_stuff(s1);
    // With nothing on the first side there is nothing to match, so the whole second side is
    // returned unfiltered and the other list is brought to the same length, keeping the indices of
    // the two lists in step. No gaps arise.
    if (!s1.GetSize()) {
        if (second)
            m_sEdgeuseRelation.GetSeconds(second, s2);
        my_sort_edgeuses(s2);
        secondPairs.Append(s2);
        firstPairs.SetSize(s2.GetSize());
        return 1000;
    }
    if (second)
        m_sEdgeuseRelation.GetSeconds(second, s2);
    my_remove_small_stuff(s2);
    if (!s2.GetSize()) {
        my_sort_edgeuses(s1);
        firstPairs.Append(s1);
        secondPairs.SetSize(s1.GetSize());
        return 1000;
    }
    // Both directions are needed, as each call splits only its second list. For s1 = [0,3] and s2
    // = [0,1], [1,2] the first call changes nothing, and the second cuts s1 into [0,1], [1,2],
    // [2,3]. The piece [2,3] has its middle, 2.5, in no s2 entry and so becomes a first gap.
    my_insert_breaks(s1, s2);
    my_insert_breaks(s2, s1);
    // Splitting adds the new pieces at the end of the lists, so the sort must follow it;
    // extracting the gaps keeps the sorted order.
    my_sort_edgeuses(s1);
    my_sort_edgeuses(s2);
    my_extract_gaps(s1, s2, firstGaps);
    my_extract_gaps(s2, s1, secondGaps);
    firstPairs.Append(s1);
    secondPairs.Append(s2);
    return 1000;
}

// Each pair of offset edgeuses gets a face from the geometry object, then the gaps on both sides
// are patched, and if a patch fails the edge gets a pipe. The paired faces and the patches are
// recorded in m_sEdgeRelation, which BuildOffsetOfVertex reads, so the edges at a vertex must be
// built before it.
long GkOffsetExecutive::BuildOffsetOfEdgeuses(GkEdgeuse* edgeuse, GkEdgeuse* other)
{
    GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
    if (!edge || !m_pOffsetBrep)
        GKOE_FAIL(1006);
    GkContext const& context = *m_pContext;
    int const lamina = edge->IsLamina();
    // An edge between two open faces gets nothing; a lamina edge has only
    // one face, which decides nothing about its side.
    if (!lamina && !m_bExtendConvexEdges && IsShellFace(edgeuse->GetFace()) && other &&
        IsShellFace(other->GetFace()))
        return 1000;
    GkEdgeuse* buffers[4][16];
    GkTA<GkEdgeuse*> firstPairs(16, buffers[0], 0);
    GkTA<GkEdgeuse*> secondPairs(16, buffers[1], 0);
    GkTA<GkEdgeuse*> firstGaps(16, buffers[2], 0);
    GkTA<GkEdgeuse*> secondGaps(16, buffers[3], 0);
    long status = SyncronizeOffsetEdgeuses(edgeuse, other, firstPairs, secondPairs, firstGaps, secondGaps);
    if (status != 1000)
        GKOE_FAIL(status);
    // Dropped only after the pairing, which still took it into account. From here on a lamina edge
    // is built from its first side alone, so o2 is null for each pair.
    if (lamina)
        other = nullptr;
    GkBrep* pieces = m_pOffsetBrep;
    GkFace* faceBuffer[32];
    GkTA<GkFace*> made(32, faceBuffer, 0);
    GkTA<GkFace*> onSurface(context);
    GkTA<GkCurve*> curves(context);
    GkTA<GkOrTy> orientations(context);
    GkTA<GkVector3d> noPoints(context);
    for (unsigned long i = 0; i < firstPairs.GetSize(); ++i) {
        GkEdgeuse* o1 = firstPairs[i];
        // The two lists can differ in length once gaps have been taken out, so the index is
        // checked before the second side is read.
        GkEdgeuse* o2 = other && i < secondPairs.GetSize() ? secondPairs[i] : nullptr;
        if (!other && m_bFacesOnly)
            continue;
        GkSurface* surface = nullptr;
        curves.ReSet();
        orientations.ReSet();
        GkSSIData ssiData;
        status = m_pGeometry->EdgeuseOffset(context, this, edgeuse, other, o1, o2, surface, curves, orientations,
                                            ssiData);
        // A failed call may still have handed out a surface or some curves. Whatever has no owner
        // is freed here before the failure is passed on.
        if (status != 1000) {
            if (surface && !surface->GetOwner())
                delete surface;
            my_drop_unused_curves(curves);
            GKOE_FAIL(status);
        }
        // Success without a surface means that this pair needs no face.
        if (!surface)
            continue;
        GkFace* face = nullptr;
        // The surface and the curves are this call's until a face takes
        // them, on an exhausted heap's exception as on a refusal.
        try {
            if (curves.GetSize()) {
                GkTA<unsigned long> counts(context);
                // One entry in counts makes one loop out of all the curves. Without curves the
                // surface's whole natural domain becomes the face instead.
                counts.Add(curves.GetSize());
                GkRegion* region = nullptr;
                GkShell* shell = nullptr;
                status = pieces->MakeFaceWithCurves(pieces->GetInfiniteRegion(), counts, &curves, nullptr,
                                                    orientations, noPoints, surface, surface->GetNaturalUVDomain(), 1,
                                                    region, shell, face);
                if (status != 1000)
                    my_drop_unused_curves(curves);
            } else {
                status = pieces->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face);
            }
        } catch (...) {
            my_drop_unused_curves(curves);
            if (!surface->GetOwner())
                delete surface;
            throw;
        }
        if (status != 1000) {
            if (!surface->GetOwner())
                delete surface;
            GKOE_FAIL(status);
        }
        // The faces are looked up by surface rather than taken from the single face returned, so
        // that each face lying on it is related to the edge and offers its vertices to the gap
        // patches.
        pieces->GetFacesOfSurface(surface, onSurface);
        for (unsigned long f = 0; f < onSurface.GetSize(); ++f) {
            made.Add(onSurface[f]);
            status = m_sEdgeRelation.RelatePair(edge, onSurface[f]);
            if (status != 1000)
                GKOE_FAIL(status);
        }
    }
    // The second side is tried only if the first succeeded, as one failure already calls for the
    // pipe. An empty gap list succeeds at once, so an edge whose sides pair fully ends here.
    if (FillGapEdgeuses(edge, firstGaps, made) == 1000 && FillGapEdgeuses(edge, secondGaps, made) == 1000)
        return 1000;
    // The gaps that cannot be patched get a pipe around the edge.
    GkBSplineCurve* spine = edge->CreateTrimmedNURBSCurve(context);
    if (!spine)
        GKOE_FAIL(1006);
    // The guide is optional and stays null when the first pair has no edge on the first side.
    GkBSplineCurve* guide = nullptr;
    if (firstPairs.GetSize() && firstPairs[0] && firstPairs[0]->GetEdge())
        guide = firstPairs[0]->GetEdge()->CreateTrimmedNURBSCurve(context);
    GkTA<GkFace*> startFaces(context);
    GkTA<GkFace*> sideFaces(context);
    GkTA<GkFace*> endFaces(context);
    {
        // The inner scope ends the creation object before the spine and guide are deleted. The
        // pipe's radius is the offset distance, and both curves are freed whether or not the sweep
        // succeeds.
        GkPrimitiveCreation creation(pieces->GetInfiniteRegion(), 0);
        status = creation.CreatePipeSweep(m_pGeometry->GetOffsetDistance(), spine, guide, 1,
                                          m_pGeometry->GetApproximationTol(), 0, 0, startFaces, sideFaces, endFaces);
    }
    delete spine;
    delete guide;
    if (status != 1000)
        GKOE_FAIL(status);
    return 1000;
}

// Each gap is closed by a corner blend over three edges: the gap itself and, at each of its ends,
// an edge of the faces already made. Any status but 1000 sends the caller to the pipe, and patches
// made for earlier gaps stay in the offset B-rep.
long GkOffsetExecutive::FillGapEdgeuses(GkEdge* edge, GkTA<GkEdgeuse*> const& gaps, GkTA<GkFace*> const& faces)
{
    if (!gaps.GetSize())
        return 1000;
    if (!edge || !m_pOffsetBrep)
        GKOE_FAIL(1006);
    GkContext const& context = *m_pContext;
    GkTA<GkVertex*> vertices(context);
    GkTA<GkVertex*> ofFace(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetVertices(ofFace);
        vertices.Append(ofFace);
    }
    GkTA<GkEdge*> atVertex(context);
    GkTA<GkEdge*> bounding(context);
    GkTA<GkEdgeuse*> corner(context);
    GkTA<GkFace*> adjacent(context);
    GkTA<GkFace*> ofEdge(context);
    GkTA<GkSurface*> surfaces(context);
    for (unsigned long g = 0; g < gaps.GetSize(); ++g) {
        GkEdgeuse* gap = gaps[g];
        GkVector3d middle;
        long status = gap->NormalizedEvaluate(0.5, 0, middle, nullptr);
        if (status != 1000)
            GKOE_FAIL(status);
        bounding.ReSet();
        // The mate runs the other way along the same edge, so its vertexuse gives the gap's far
        // end.
        GkVertexuse* ends[2] = {gap->GetVertexuse(), gap->GetMate() ? gap->GetMate()->GetVertexuse() : nullptr};
        for (GkVertexuse* end : ends) {
            GkVertex* w = end ? end->GetVertex() : nullptr;
            if (!w)
                continue;
            for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
                GkVertex* v = vertices[i];
                // The faces and the gap need not share vertices yet, so they are matched by
                // position: with tolerances 0.001 and 0.002 two points less than 0.003 apart count
                // as one.
                if ((v->GetPoint() - w->GetPoint()).Length() >= v->GetTolerance() + w->GetTolerance())
                    continue;
                v->GetEdges(atVertex);
                GkEdge* closest = nullptr;
                // Several edges can leave the matched vertex. The one whose other end lies nearest
                // the gap's middle is taken as the one bounding the gap; an edge without another
                // vertex is passed over.
                double best = 1.0e20;
                for (unsigned long e = 0; e < atVertex.GetSize(); ++e) {
                    GkVertex* far = atVertex[e]->GetOtherVertex(v);
                    if (!far)
                        continue;
                    double const distance = (far->GetPoint() - middle).Length();
                    if (distance < best) {
                        best = distance;
                        closest = atVertex[e];
                    }
                }
                if (closest)
                    bounding.Add(closest);
            }
        }
        // A gap that is not bounded by exactly two edges cannot be patched;
        // the caller closes the edge with a pipe instead.
        if (bounding.GetSize() != 2)
            GKOE_FAIL(1001);
        corner.ReSet();
        adjacent.ReSet();
        corner.Add(gap);
        for (unsigned long i = 0; i < 2; ++i) {
            GkEdgeuse* use = bounding[i]->GetSameOrientedEdgeuse();
            if (!use)
                GKOE_FAIL(1006);
            corner.Add(use);
            // Both bounding edges may lie on one face, which is then recorded once.
            if (use->GetFace())
                adjacent.AddUnique(use->GetFace());
        }
        surfaces.ReSet();
        status = m_pOffsetBrep->CreateCornerBlend(context, corner, nullptr, m_pGeometry->GetApproximationTol(),
                                                  m_pGeometry->GetTangencyTolRadians(), surfaces);
        if (status != 1000) {
            for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
                delete surfaces[i];
            GKOE_FAIL(1001);
        }
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
            GkFace* face = nullptr;
            status = m_pOffsetBrep->CreateFaceFromSurface(surfaces[i], surfaces[i]->GetNaturalUVDomain(), face);
            // Success without a face is turned into a failure, because the two relations below
            // need one.
            if (status == 1000 && !face)
                status = 1006;
            if (status == 1000)
                status = m_sEdgeRelation.RelatePair(edge, face);
            if (status == 1000)
                status = m_sFaceRelation.RelateToMany(face, adjacent);
            if (status != 1000) {
                // Surfaces before i already belong to their faces. The one at i may or may not
                // have been taken, so the owner decides, and the rest are still this call's to
                // free.
                for (unsigned long k = i; k < surfaces.GetSize(); ++k)
                    if (!surfaces[k]->GetOwner())
                        delete surfaces[k];
                GKOE_FAIL(status);
            }
        }
    }
    return 1000;
}

// ============================================================================
// Vertices
// ============================================================================

namespace {
// The innermost live cache of this thread, or null when there is none; Find and Hold then do
// nothing.
thread_local GkOffsetVertexCurves* my_live_vertex_curves = nullptr;
} // namespace

// Caches nest: a new one covers the one before it and its destructor brings that back, so they
// must end in the reverse order of their making. Lookups never go on to the outer cache.
GkOffsetVertexCurves::GkOffsetVertexCurves() : m_pOuter(my_live_vertex_curves) { my_live_vertex_curves = this; }

GkOffsetVertexCurves::~GkOffsetVertexCurves() { my_live_vertex_curves = m_pOuter; }

const GkOffsetVertexCurves::Found* GkOffsetVertexCurves::Find(const GkCurve* curve, double tolerance)
{
    if (!my_live_vertex_curves)
        return nullptr;
    // The first answer for the curve at the tolerance lies at or after the
    // curve's first answer.
    const std::vector<Found>& kept = my_live_vertex_curves->m_aFound;
    const auto first = my_live_vertex_curves->m_aFirst.find(curve);
    if (first == my_live_vertex_curves->m_aFirst.end())
        return nullptr;
    // The tolerance is compared bit for bit, so an answer is reused only for exactly the same
    // value. The pointer returned points into the vector and may dangle after the next Hold, so a
    // caller should copy the record. Curves are known by address and must stay alive and unchanged
    // while the cache is in use.
    for (std::size_t i = first->second; i < kept.size(); ++i)
        if (kept[i].curve == curve && std::memcmp(&kept[i].tolerance, &tolerance, sizeof tolerance) == 0)
            return &kept[i];
    return nullptr;
}

void GkOffsetVertexCurves::Hold(const Found& found)
{
    if (!my_live_vertex_curves)
        return;
    // The index is stored before the record is appended, so it is the place the record is about to
    // take. A later answer for the same curve at another tolerance leaves the first index as it
    // is, and Find walks on from there.
    my_live_vertex_curves->m_aFirst.emplace(found.curve, my_live_vertex_curves->m_aFound.size());
    my_live_vertex_curves->m_aFound.push_back(found);
}

long GkOffsetExecutive::BuildOffsetOfVertex(GkVertex* vertex, GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations,
                                            GkSurface*& surface)
{
    // The outputs are cleared first because several paths below return 1000 without building
    // anything; a null surface tells the caller that this vertex needs no patch.
    surface = nullptr;
    curves.ReSet();
    orientations.ReSet();
    if (!vertex || !m_pOffsetBrep)
        GKOE_FAIL(1006);
    GkContext const& context = *m_pContext;
    double const t = m_pOffsetBrep->GetTolerance();
    double const d = m_pGeometry->GetOffsetDistance();
    GkVector3d const p = vertex->GetPoint();
    GkTA<GkEdge*> edges(context);
    vertex->GetEdges(edges);
    GkTA<GkFace*> faces(context);
    GkTA<GkFace*> related(context);
    GkTA<GkEdge*> faceEdges(context);
    GkTA<GkEdge*> candidates(context);
    GkAxis2Placement placement;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;

    // The free end of a strut: a cap over the end of the edge's offset.
    if (edges.GetSize() == 1) {
        GkEdgeuse* use = edges[0]->GetPrimaryEdgeuse();
        // The primary edgeuse may start at the edge's other end; its radial is then tried, so that
        // the faceuse looked up below is reached from this vertex.
        if (use && (!use->GetVertexuse() || use->GetVertexuse()->GetVertex() != vertex))
            use = use->GetRadial();
        if (use && use->IsStrut()) {
            // The offset may have been recorded for either side of the face, so the other faceuse
            // is asked when the first has no faces.
            m_sFaceuseRelation.GetSeconds(use->GetFaceuse(), faces);
            if (!faces.GetSize() && use->GetFaceuse())
                m_sFaceuseRelation.GetSeconds(use->GetFaceuse()->GetOtherFaceuse(), faces);
            for (unsigned long f = 0; f < faces.GetSize(); ++f) {
                faces[f]->GetEdges(faceEdges);
                for (unsigned long e = 0; e < faceEdges.GetSize(); ++e) {
                    GkCurve* curve = faceEdges[e]->GetCurve();
                    // The kind is tested before the cast below; one edge of another kind fails the
                    // whole vertex.
                    if (!curve || !curve->IsKindOf(14033))
                        GKOE_FAIL(1001);
                    GkBSplineCurve* spline = static_cast<GkBSplineCurve*>(curve);
                    // Only arcs smaller than the offset distance and centred near the vertex
                    // count. With d = 2 and t = 0.01, an arc of radius 1.5 centred 1 away is
                    // taken, while one of radius 2 is not.
                    if (spline->IsArc(10, t, placement, radius, startAngle, endAngle) && radius < d &&
                        (placement.GetOrigin() - p).Length() < d + t)
                        candidates.Add(faceEdges[e]);
                }
            }
            // With no such arc, or with more than one, the end is left open and the call still
            // succeeds.
            if (candidates.GetSize() == 1) {
                long const status = m_pGeometry->VertexOffset(context, vertex, candidates, curves, orientations,
                                                              surface);
                if (status != 1000)
                    GKOE_FAIL(status);
            }
            return 1000;
        }
    }

    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        m_sEdgeRelation.GetSeconds(edges[e], related);
        // The patch needs a boundary piece from every edge at the vertex, so one edge without
        // offset faces means that there is no corner to close.
        if (!related.GetSize())
            return 1000;
        faces.Append(related);
    }
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        faces[f]->GetEdges(faceEdges);
        for (unsigned long e = 0; e < faceEdges.GetSize(); ++e) {
            GkCurve* curve = faceEdges[e]->GetCurve();
            if (!curve || !curve->IsKindOf(14033))
                GKOE_FAIL(1001);
            GkBSplineCurve* spline = static_cast<GkBSplineCurve*>(curve);
            // Each piece meets two vertices: the second asks the same.
            GkOffsetVertexCurves::Found found;
            if (const GkOffsetVertexCurves::Found* kept = GkOffsetVertexCurves::Find(curve, t)) {
                found = *kept;
            } else {
                // The answer is kept only if neither test reported an error. Otherwise the next
                // vertex runs the tests again, and their reports are not lost to the cache.
                unsigned long const reports = gkos_ReportCount();
                found.curve = curve;
                found.tolerance = t;
                found.arc = spline->IsArc(10, t, found.placement, found.radius, found.startAngle, found.endAngle);
                found.line = found.arc ? 0 : gkoe_IsLine(*curve, 10, t, found.start, found.span);
                if (gkos_ReportCount() == reports)
                    GkOffsetVertexCurves::Hold(found);
            }
            if (found.arc) {
                // An arc bounds the corner when its centre is the vertex within t. Its radius is
                // not checked here, and an arc centred elsewhere is not tried as a line.
                if ((found.placement.GetOrigin() - p).Length() < t)
                    candidates.Add(faceEdges[e]);
                continue;
            }
            GkVector3d const start = found.start;
            GkVector3d const span = found.span;
            // A straight edge bounds the corner only if it is as long as the offset distance and
            // touches the vertex: with d = 5 and t = 0.01 a length of 5.005 passes and 5.02 does
            // not.
            if (!found.line || std::fabs(span.Length() - d) >= t)
                continue;
            double distance = 0.0;
            double at = 0.0;
            long const status = gkgu_SegmentPointDistance(start, start + span, p, distance, at);
            if (status != 1000)
                GKOE_FAIL(status);
            if (distance < t)
                candidates.Add(faceEdges[e]);
        }
    }
    long const status = m_pGeometry->VertexOffset(context, vertex, candidates, curves, orientations, surface);
    if (status != 1000)
        GKOE_FAIL(status);
    return 1000;
}

// On success point is one end of the line and point + vector the other, which the segment test in
// BuildOffsetOfVertex relies on.
int gkoe_IsLine(const GkCurve& curve, unsigned long samples, double tolerance, GkVector3d& point, GkVector3d& vector)
{
    return gkbsc_IsLineFromEnds(curve, samples, tolerance, 1e-9, point, vector);
}

