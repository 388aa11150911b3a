// The offset executive: construction, options, the offset and shell entry
// points and the merge of the pieces a run builds.

#include "GkOffsetExecutive.h"

#include "GkOffsetExecutiveInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEndTouchesKnown.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkMapPtrToPtr.h"
#include "GkMerge.h"
#include "GkMergeInternal.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkSurfaceCrossingsKept.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cmath>

namespace {

// Booleans and merges of offset pieces decide tangency within 20 degrees.
double const kMergeAngle = 0.3490658503988659;

} // namespace

// ============================================================================
// The intersection record
// ============================================================================

GkSSIData::GkSSIData()
    : m_aCurves(0, nullptr, 0), m_aFirstUVCurves(0, nullptr, 0), m_aSecondUVCurves(0, nullptr, 0),
      m_aCurveTypes(0, nullptr, 0), m_aParameters(0, nullptr, 0)
{
}

GkSSIData::~GkSSIData() {}

// ============================================================================
// Construction and options
// ============================================================================

GkOffsetExecutive::GkOffsetExecutive(GkContext const& context, GkOffsetOperationType operationType,
                                     GkOffsetGeometryCreation* geometry, GkBrep* brep)
    : m_pContext(&context), m_eOperationType(operationType), m_pGeometry(geometry), m_pBrep(brep),
      m_pOffsetBrep(nullptr), m_bInset(0), m_bExtendConvexEdges(0), m_bMergeResults(0), m_bCreateOffsetSolid(0),
      m_pShellFaces(nullptr), m_sFaceuseRelation(context, GK_RC_MANY_TO_MANY),
      m_sEdgeuseRelation(context, GK_RC_MANY_TO_MANY), m_sEdgeRelation(context, GK_RC_MANY_TO_MANY),
      m_sVertexRelation(context, GK_RC_MANY_TO_MANY), m_sFaceRelation(context, GK_RC_MANY_TO_MANY),
      m_pExtendedSurfaces(new (context) GkMapPtrToPtr(1000, &context)), m_bFacesOnly(0)
{
}

GkOffsetExecutive::~GkOffsetExecutive()
{
    // Extended surfaces asked for outside a run are nobody else's.
    ReleaseExtendedSurfaces();
    delete m_pShellFaces;
    delete m_pExtendedSurfaces;
}

void GkOffsetExecutive::SetShellFaces(GkTA<GkFace*> const& faces)
{
    delete m_pShellFaces;
    m_pShellFaces = new (*m_pContext) GkTA<GkFace*>(*m_pContext);
    m_pShellFaces->Append(faces);
}

void GkOffsetExecutive::GetShellFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    if (m_pShellFaces)
        faces.Append(*m_pShellFaces);
}

double GkOffsetExecutive::GetTangencyTolDegrees() const { return m_pGeometry->GetTangencyTolDegrees(); }

int GkOffsetExecutive::IsShellFace(GkFace const* face) const
{
    unsigned long index = 0;
    return m_pShellFaces && m_pShellFaces->FindElement(const_cast<GkFace*>(face), index) ? 1 : 0;
}

GkFaceuse* GkOffsetExecutive::InputFaceuse(GkFace* face, int byVoid) const
{
    GkFaceuse* faceuse = face->GetUpwardFaceuse();
    if (!faceuse)
        return nullptr;
    GkShell* shell = faceuse->GetShell();
    GkRegion* region = shell ? shell->GetRegion() : nullptr;
    int const other = byVoid ? !(region && region->IsVoid()) : region != m_pBrep->GetInfiniteRegion();
    if (other)
        faceuse = faceuse->GetOtherFaceuse();
    return faceuse;
}

long GkOffsetExecutive::CreateOffsetBrep()
{
    m_pOffsetBrep = new (*m_pContext) GkBrep;
    if (!m_pOffsetBrep)
        GKOE_FAIL(1006);
    m_pOffsetBrep->SetTolerance(m_pGeometry->GetApproximationTol());
    // The runs hold its editing switch on while they build.
    m_pOffsetBrep->SetMakeComposites(1);
    return 1000;
}

// ============================================================================
// Entry points
// ============================================================================

namespace {

// What a failed run leaves behind belongs to nobody else: the pieces and any
// output the run made apart from them.
void my_release_run(GkBrep* pieces, GkBrep*& output)
{
    if (output != pieces)
        delete output;
    delete pieces;
    output = nullptr;
}

// The executive of an entry point's run: the entry point deletes its pieces
// when the run is done, whatever the run answers, and reads nothing of them
// before.
thread_local const GkOffsetExecutive* t_piecesGoWith = nullptr;

struct my_pieces_go_with {
    explicit my_pieces_go_with(const GkOffsetExecutive* executive) : saved(t_piecesGoWith)
    {
        t_piecesGoWith = executive;
    }
    ~my_pieces_go_with() { t_piecesGoWith = saved; }
    my_pieces_go_with(const my_pieces_go_with&) = delete;
    my_pieces_go_with& operator=(const my_pieces_go_with&) = delete;
    const GkOffsetExecutive* saved;
};

// An entry point's run; the pieces are read back from the executive whether
// the run answers or an exception passes.
long my_run(GkOffsetExecutive& executive, GkBrep*& output, GkBrep*& pieces)
{
    long status = 1001;
    try {
        my_pieces_go_with going(&executive);
        status = executive.DoSolidOffset(output, 0);
    } catch (...) {
        pieces = executive.GetOffsetBrep();
        throw;
    }
    pieces = executive.GetOffsetBrep();
    return status;
}

} // namespace

// The executive goes before anything it related is deleted: its relations
// look at their elements when they are emptied.
long GkOffsetExecutive::OffsetBrep(GkContext const& context, GkBrep* brep, double distance, int extendConvexEdges,
                                   int mergeResults, double tolerance, GkBrep*& result)
{
    result = nullptr;
    // The offset B-rep is built to the tolerance: one below the least a B-rep
    // may hold, or not finite, made an empty B-rep that answered 1000 while
    // the input was deleted.
    if (!(tolerance >= 1e-12) || !std::isfinite(tolerance))
        GKOE_FAIL(1007);
    GkBrep* output = nullptr;
    GkBrep* pieces = nullptr;
    long status = 1001;
    // The offset of a closed solid is a closed solid. A run that could not
    // join its pieces (the steps that mate the offset faces only warn) came
    // back open and answered 1000 while the solid was deleted.
    int const closedSolid = brep && brep->IsManifoldSolid();
    try {
        {
            GkOffsetGeometryCreation geometry(std::fabs(distance), tolerance);
            GkOffsetExecutive executive(context, GK_OFFSET_OPERATION_OFFSET, &geometry, brep);
            if (distance < 0.0)
                executive.SetInset(1);
            executive.SetExtendConvexEdges(extendConvexEdges);
            executive.SetMergeResults(mergeResults);
            status = my_run(executive, output, pieces);
        }
        if (status == 1000 && closedSolid && !(output && output->IsManifoldSolid()))
            status = 1001;
    } catch (...) {
        // What the run made is no one's once the executive is gone, as after
        // a failed run; the input stays the caller's.
        my_release_run(pieces, output);
        throw;
    }
    if (status != 1000) {
        my_release_run(pieces, output);
        GKOE_FAIL(1001);
    }
    if (pieces != output)
        delete pieces;
    delete brep;
    result = output;
    return 1000;
}

long GkOffsetExecutive::ShellBrep(GkContext const& context, GkBrep* brep, double distance, int extendConvexEdges,
                                  int mergeResults, int createSolid, int facesOnly, GkTA<GkFace*> const& faces,
                                  double tolerance, GkBrep*& result)
{
    result = nullptr;
    // The pieces are built to the tolerance, as an offset's are: one below
    // the least a B-rep may hold, or not finite, made an empty B-rep.
    if (!(tolerance >= 1e-12) || !std::isfinite(tolerance))
        GKOE_FAIL(1007);
    // A wall no thicker than the tolerance lies on the solid within it: the
    // boolean that hollows the solid took all of it away and answered 1000
    // with nothing left, and a solid built from an open shell would be sewn
    // onto itself. The raw offset faces alone can still be handed out.
    if (!facesOnly && !(std::fabs(distance) > tolerance))
        GKOE_FAIL(1007);
    // The extended run makes no raw faces to hand out.
    if (facesOnly && extendConvexEdges)
        GKOE_FAIL(1007);
    // Open faces of another B-rep would be offset as closed ones unnoticed.
    for (unsigned long i = 0; brep && i < faces.GetSize(); ++i)
        if (!faces[i] || faces[i]->GetBrep() != brep)
            GKOE_FAIL(1007);
    // A solid is built from an open shell: its offset, the walls along its
    // open edges and the shell itself enclose it. A closed solid's faces,
    // the open ones with them, enclose its offset on their own and the sewing
    // joins nothing to them: the shell came back as two nested closed shells,
    // the open faces kept and lying on the copies of themselves among the
    // pieces, with 1000. A closed solid is hollowed as without the switch,
    // and goes with any result handed out, as a built one does.
    int const closedSolid = createSolid && !facesOnly && brep && brep->IsManifoldSolid();
    if (closedSolid)
        createSolid = 0;
    GkBrep* output = nullptr;
    GkBrep* pieces = nullptr;
    long status = 1001;
    try {
        GkOffsetGeometryCreation geometry(std::fabs(distance), tolerance);
        GkOffsetExecutive executive(context, GK_OFFSET_OPERATION_OFFSET, &geometry, brep);
        executive.m_bFacesOnly = facesOnly;
        if (distance < 0.0)
            executive.SetInset(1);
        executive.SetCreateOffsetSolid(createSolid);
        executive.SetShellFaces(faces);
        executive.SetExtendConvexEdges(extendConvexEdges);
        executive.SetMergeResults(mergeResults);
        status = my_run(executive, output, pieces);
    } catch (...) {
        // What the run made is no one's once the executive is gone.
        my_release_run(pieces, output);
        throw;
    }
    if (status != 1000) {
        my_release_run(pieces, output);
        GKOE_FAIL(1001);
    }
    if (facesOnly) {
        if (output != pieces)
            delete output;
        result = pieces;
        return 1000;
    }
    if (pieces != output)
        delete pieces;
    if (!output)
        GKOE_FAIL(1006);
    // Until a result is handed out the output, the input's copy and what the
    // boolean makes of them are this call's: an exhausted heap's exception
    // takes them along.
    GkBrep* input = nullptr;
    GkBrep* first = nullptr;
    GkBrep* made = nullptr;
    bool booleanDone = false;
    try {
        if (!createSolid && !output->IsManifoldSolid()) {
            if (closedSolid)
                delete brep;
            result = output;
            return 1001;
        }
        if (createSolid) {
            status = output->MergeBrep(*brep, 0, 0, 0);
            if (status != 1000) {
                delete output;
                GKOE_FAIL(status);
            }
            delete brep;
            // The input is gone: from here on the output is the caller's,
            // sewn as far as it goes.
            result = output;
            double const factors[3] = {1.0, 10.0, 100.0};
            for (double factor : factors) {
                unsigned long sewn = 0;
                unsigned long open = 0;
                double gap = 0.0;
                double deviation = 0.0;
                status = output->SewFaces(factor * tolerance, sewn, open, gap, deviation);
                if (status != 1000)
                    GKOE_FAIL(status);
                if (open <= 1)
                    break;
            }
            return 1000;
        }
        // The boolean works on a copy of the input, which stays the caller's as
        // it was. A successful boolean changes its first operand into the result
        // and consumes the second; a failed one leaves both to this call.
        input = new (context) GkBrep(*brep);
        first = distance < 0.0 ? input : output;
        GkBrep* second = distance < 0.0 ? output : input;
        {
            GkMerge merge(context, first, second, tolerance, kMergeAngle);
            status = merge.ManifoldBoolean(GK_BOOLEAN_SUBTRACTION, made);
        }
        if (status != 1000) {
            if (made != first && made != second)
                delete made;
            delete first;
            delete second;
            GKOE_FAIL(status);
        }
        booleanDone = true;
        // Hollowing a solid leaves a solid: a wall a few times the tolerance
        // still lay on the solid as the boolean saw it, and everything was taken
        // away with 1000.
        GkTA<GkFace*> left(context);
        if (made)
            made->GetFaces(left);
        if (left.GetSize() == 0) {
            if (made != first)
                delete first;
            delete made;
            GKOE_FAIL(1001);
        }
        if (made != first)
            delete first;
        if (closedSolid)
            delete brep;
        result = made;
        return 1000;
    } catch (...) {
        result = nullptr;
        if (booleanDone) {
            if (made != first)
                delete first;
            delete made;
        } else {
            delete output;
            delete input;
        }
        throw;
    }
}

// ============================================================================
// Merging the pieces
// ============================================================================

namespace {

GkStatus my_relate_both(GkRelation<GkSurface, GkSurface>& relation, GkSurface* a, GkSurface* b)
{
    if (!a || !b)
        return 1000;
    GkStatus status = relation.RelatePair(a, b);
    if (status == 1000)
        status = relation.RelatePair(b, a);
    return status;
}

// Whether the edge is a manifold straight edge: a line, or a spline of
// degree one with a single span, its weights, if any, positive.
int my_straight_manifold_edge(GkEdge const* edge)
{
    if (!edge || !edge->IsManifold())
        return 0;
    GkCurve const* curve = edge->GetCurve();
    if (!curve)
        return 0;
    if (curve->GetType() == GK_TYPE_LINE)
        return 1;
    if (curve->GetType() != GK_TYPE_BSPLINE_CURVE)
        return 0;
    GkBSplineCurve const& spline = *static_cast<GkBSplineCurve const*>(curve);
    qd_curve const* record = GET_QD_CURVE(spline);
    if (!record || !record->polygon || record->degree != 1 || record->polygon->last != 1)
        return 0;
    return !spline.IsRational() || (record->polygon->points[0].w > 0.0 && record->polygon->points[1].w > 0.0);
}

GkStatus my_relate_new(GkRelation<GkSurface, GkSurface>& relation, GkSurface* a, GkSurface* b, GkTA<GkSurface*>& seconds)
{
    if (!a || !b)
        return 1000;
    relation.GetSeconds(a, seconds);
    unsigned long at = 0;
    if (seconds.FindElement(b, at))
        return 1000;
    relation.GetSeconds(b, seconds);
    if (seconds.FindElement(a, at))
        return 1000;
    return my_relate_both(relation, a, b);
}

} // namespace

long GkOffsetExecutive::PiecewiseMerge(GkBrep*& result)
{
    result = nullptr;
    GkContext const& context = *m_pContext;
    if (!m_pOffsetBrep)
        GKOE_FAIL(1006);
    if (!m_bMergeResults) {
        m_sFaceuseRelation.RemoveAll();
        m_sEdgeuseRelation.RemoveAll();
        m_sEdgeRelation.RemoveAll();
        m_sVertexRelation.RemoveAll();
        m_sFaceRelation.RemoveAll();
        result = m_pOffsetBrep;
        m_pOffsetBrep = nullptr;
        long status = 1000;
        // Not handed out when the heap gives out: the pieces stay the
        // executive's, as after a failure.
        try {
            unsigned long sewn = 0;
            double gap = 0.0;
            double deviation = 0.0;
            // Sewing that leaves edges open still hands out what it joined.
            if (m_bCreateOffsetSolid) {
                GkSew::SewIntoShell(result, 1, 1.0e-4, sewn, gap, deviation);
            } else {
                int closed = 0;
                GkSew::SewIntoSolid(result, closed, sewn, gap, deviation);
            }
            GkTA<GkRegion*> regions(context);
            result->GetRegions(regions);
            if (regions.GetSize() < 2)
                return 1000;
            GkTemporaryChangeValue<int> editing(result->EditInProgressFlag(), 0);
            status = result->FindAndSetInfiniteRegion(nullptr);
        } catch (...) {
            m_pOffsetBrep = result;
            result = nullptr;
            throw;
        }
        if (status != 1000) {
            // Not handed out: the pieces stay the executive's.
            m_pOffsetBrep = result;
            result = nullptr;
            GKOE_FAIL(status);
        }
        return 1000;
    }

    // The pieces are merged one after the other into the solid made so far,
    // and a corner piece brings copies of edges that the pieces before it
    // already crossed with the same surfaces of that solid.
    GkSurfaceCrossingsKept crossings;
    // The pieces meet at the vertices they share, which the merge of each
    // piece finds from the piece's edges and the solid's vertices.
    GkEndTouchesKnown touches;
    GkRelation<GkSurface, GkSurface> neighbours(context, GK_RC_MANY_TO_MANY);
    double const tangency = GetTangencyTolDegrees();
    GkTA<GkFaceuse*> faceuses(context);
    m_sFaceuseRelation.GetAllFirsts(faceuses);
    // In the input's face order, upward faceuse first: the neighbour lists
    // are filled in this order and the merge registers the known pairs in
    // theirs.
    if (m_pBrep) {
        GkTA<GkFace*> faces(context);
        m_pBrep->GetFaces(faces);
        gkoe_OrderAsInput(context, faces, faceuses, [](GkFace* face, GkTA<GkFaceuse*>& sides) {
            GkFaceuse* up = nullptr;
            GkFaceuse* down = nullptr;
            face->GetFaceuses(up, down);
            if (up)
                sides.Add(up);
            if (down)
                sides.Add(down);
        });
    }
    GkTA<GkFace*> offsets(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    GkTA<GkFace*> pieces(context);
    GkTA<GkFace*> touched(context);
    GkTA<GkFace*> vertexFaces(context);
    GkTA<GkEdgeuse*> uses(context);
    GkTA<GkFace*> across(context);
    GkStatus status = 1000;
    for (unsigned long i = 0; i < faceuses.GetSize() && status == 1000; ++i) {
        GkFaceuse* faceuse = faceuses[i];
        GkFace* input = faceuse->GetFace();
        m_sFaceuseRelation.GetSeconds(faceuse, offsets);
        edges.ReSet();
        vertices.ReSet();
        input->GetEdges(edges);
        input->GetVertices(vertices);
        for (unsigned long o = 0; o < offsets.GetSize() && status == 1000; ++o) {
            GkSurface* s = offsets[o]->GetSurface();
            for (unsigned long e = 0; e < edges.GetSize() && status == 1000; ++e) {
                GkEdge* edge = edges[e];
                m_sEdgeRelation.GetSeconds(edge, pieces);
                for (unsigned long p = 0; p < pieces.GetSize() && status == 1000; ++p) {
                    if (!pieces[p])
                        continue;
                    GkSurface* t = pieces[p]->GetSurface();
                    m_sFaceRelation.GetSeconds(pieces[p], touched);
                    for (unsigned long k = 0; k < touched.GetSize() && status == 1000; ++k)
                        status = my_relate_both(neighbours, touched[k]->GetSurface(), t);
                    if (status == 1000)
                        status = my_relate_both(neighbours, s, t);
                    GkVertex* ends[2] = {edge->GetVertex(), nullptr};
                    ends[1] = ends[0] ? edge->GetOtherVertex(ends[0]) : nullptr;
                    for (GkVertex* end : ends) {
                        if (!end || status != 1000)
                            continue;
                        m_sVertexRelation.GetSeconds(end, vertexFaces);
                        for (unsigned long k = 0; k < vertexFaces.GetSize() && status == 1000; ++k)
                            status = my_relate_both(neighbours, t, vertexFaces[k]->GetSurface());
                    }
                }
                GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
                if (pieces.GetSize() || !edge->IsManifold() || !primary || !primary->IsTangentSector(tangency))
                    continue;
                // Smooth neighbours meet directly, without an edge piece.
                edge->GetEdgeuses(uses);
                for (unsigned long u = 0; u < uses.GetSize() && status == 1000; ++u) {
                    if (uses[u]->GetFaceuse() != faceuse || !uses[u]->GetRadial())
                        continue;
                    m_sFaceuseRelation.GetSeconds(uses[u]->GetRadial()->GetFaceuse(), across);
                    for (unsigned long k = 0; k < across.GetSize() && status == 1000; ++k)
                        status = my_relate_both(neighbours, s, across[k]->GetSurface());
                }
            }
            for (unsigned long v = 0; v < vertices.GetSize() && status == 1000; ++v) {
                m_sVertexRelation.GetSeconds(vertices[v], vertexFaces);
                for (unsigned long k = 0; k < vertexFaces.GetSize() && status == 1000; ++k)
                    status = my_relate_both(neighbours, s, vertexFaces[k]->GetSurface());
            }
        }
    }
    // A vertex whose edges are all straight, each rounded by pieces on
    // cylinders, between planar faces that all have offsets: the edges were
    // rounded for being convex on the offset side, so the solid is a convex
    // cone round the vertex, and a point of two edges' pieces has its
    // nearest point of that cone on both edges, at the vertex. Two such
    // pieces meet only where their end arcs there cross, in points, and
    // cross no surface of each other's along a curve: known.
    if (status == 1000 && m_pBrep) {
        GkTA<GkVertex*> corners(context);
        m_pBrep->GetVertices(corners);
        GkTA<GkEdge*> cornerEdges(context);
        GkTA<GkFace*> cornerFaces(context);
        GkTA<GkFace*> offsetFaces(context);
        GkTA<GkFace*> first(context);
        GkTA<GkFace*> second(context);
        GkTA<GkSurface*> seconds(context);
        for (unsigned long v = 0; v < corners.GetSize() && status == 1000; ++v) {
            cornerEdges.ReSet();
            cornerFaces.ReSet();
            corners[v]->GetEdges(cornerEdges);
            corners[v]->GetFaces(cornerFaces);
            int known = cornerEdges.GetSize() >= 2;
            for (unsigned long f = 0; f < cornerFaces.GetSize() && known; ++f) {
                GkFace* face = cornerFaces[f];
                GkSurface* surface = face->GetSurface();
                known = surface && surface->IsKindOf(GK_TYPE_PLANE) && !IsShellFace(face);
                if (!known)
                    break;
                GkFaceuse* up = nullptr;
                GkFaceuse* down = nullptr;
                face->GetFaceuses(up, down);
                unsigned long offsetCount = 0;
                for (GkFaceuse* side : {up, down}) {
                    if (!side)
                        continue;
                    m_sFaceuseRelation.GetSeconds(side, offsetFaces);
                    offsetCount += offsetFaces.GetSize();
                }
                known = offsetCount > 0;
            }
            for (unsigned long e = 0; e < cornerEdges.GetSize() && known; ++e) {
                known = my_straight_manifold_edge(cornerEdges[e]);
                if (!known)
                    break;
                m_sEdgeRelation.GetSeconds(cornerEdges[e], first);
                known = first.GetSize() > 0;
                for (unsigned long p = 0; p < first.GetSize() && known; ++p)
                    known = first[p] && first[p]->GetSurface() && first[p]->GetSurface()->GetType() == 15013;
            }
            if (!known)
                continue;
            for (unsigned long i = 0; i < cornerEdges.GetSize() && status == 1000; ++i) {
                m_sEdgeRelation.GetSeconds(cornerEdges[i], first);
                for (unsigned long j = i + 1; j < cornerEdges.GetSize() && status == 1000; ++j) {
                    m_sEdgeRelation.GetSeconds(cornerEdges[j], second);
                    for (unsigned long p = 0; p < first.GetSize() && status == 1000; ++p)
                        for (unsigned long q = 0; q < second.GetSize() && status == 1000; ++q)
                            status = my_relate_new(neighbours, first[p]->GetSurface(), second[q]->GetSurface(),
                                                   seconds);
                }
            }
        }
    }
    m_sFaceuseRelation.RemoveAll();
    m_sEdgeuseRelation.RemoveAll();
    m_sEdgeRelation.RemoveAll();
    m_sVertexRelation.RemoveAll();
    m_sFaceRelation.RemoveAll();
    if (status != 1000)
        GKOE_FAIL(status);
    status = m_pOffsetBrep->ShrinkGeometry();
    if (status != 1000)
        GKOE_FAIL(status);
    GkBrep* merged = new (context) GkBrep;
    merged->SetTolerance(m_pBrep->GetTolerance());
    merged->SetMakeComposites(1);
    GkBrep* made = nullptr;
    // The solid the pieces are merged into is this call's until the merge
    // hands it out: an exhausted heap's exception takes it along.
    try {
        GkTemporaryChangeValue<int> editing(merged->EditInProgressFlag(), 1);
        GkMerge merge(context, merged, m_pOffsetBrep, merged->GetTolerance(), kMergeAngle);
        merge.SetIgnoreSurafceTangency(1);
        // The pieces of an entry point's run go when it is done: their
        // copies may take the curves over.
        gkmg_PiecesGoScope going(t_piecesGoWith == this ? m_pOffsetBrep : nullptr);
        status = merge.PiecewiseMerge(&neighbours, 1, 1, made);
    } catch (...) {
        delete merged;
        throw;
    }
    if (status != 1000) {
        if (made != merged && made != m_pOffsetBrep)
            delete made;
        delete merged;
        GKOE_FAIL(status);
    }
    if (made != merged)
        delete merged;
    result = made;
    return 1000;
}
