// The corner's geometry stages: the collapse of a corner onto its vertex,
// the vertex and edge geometry it drives, the end patch of single fillets,
// and the corner fillet surfaces built from the radii of the fillets that
// meet there.

#include "GkFilletCorner.h"
#include "GkFilletCornerInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletLaw.h"
#include "GkFilletSolver.h"
#include "GkFilletStandardSolver.h"
#include "GkLine.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cmath>

#undef GK_FILE
// Computes the geometry of a corner: it collapses the corner onto its vertex where that fits, sets
// up vertices and edges, and builds the end patches and corner fillet surfaces. The fillet
// surfaces come from temporary solvers that roll between two supports; new rails are made for
// them, and the rails' curves then replace those of the corner's edges. Those edges are taken as a
// ring in list order, so neighbours and opposite edges are found by index modulo 3 or 4. Status
// 1000 means success throughout, and 1001 from a fillet builder can simply mean that the corner
// does not suit that construction.
#define GK_FILE "GkFilletCorner"


// ---- collapse onto the vertex ----------------------------------------------------------------

namespace {

// No patch of the run may keep reaching an edgeuse of a deleted edge.
void my_forget_edgeuses(GkFilletExecutive* executive, GkFilletEdge* edge)
{
    if (!executive)
        return;
    // The edgeuses are gathered while the edge still exists, because the caller deletes it
    // straight afterwards.
    GkTA<GkEdgeuse*> uses(0, nullptr, 0);
    edge->GetEdgeuses(uses);
    const GkTA<GkFilletSolver*>& solvers = executive->GetFilletSolvers();
    for (unsigned long i = 0; i < solvers.GetSize(); ++i) {
        GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
        if (solvers[i])
            solvers[i]->GetFilletGeoms(geoms);
        for (unsigned long j = 0; j < geoms.GetSize(); ++j) {
            GkTA<GkFilletEdgeuse*>& sides = const_cast<GkTA<GkFilletEdgeuse*>&>(geoms[j]->GetSideFilletEdgeuses());
            for (unsigned long k = 0; k < uses.GetSize(); ++k) {
                GkFilletEdgeuse* const use = static_cast<GkFilletEdgeuse*>(uses[k]);
                geoms[j]->RemoveReferencedFilletEdgeuse(use);
                unsigned long index = 0;
                // The same edgeuse may stand in the list more than once, so the search is repeated
                // until it finds nothing.
                while (sides.FindElement(use, index))
                    sides.RemoveAt(index, 1);
            }
        }
    }
}

} // namespace

// Tests first and changes later: the corner collapses only if every fillet vertex is processed and
// lies within the approximation tolerance of the model vertex. The answer 1 means that its edges
// are gone and one vertex is left.
int GkFilletCorner::CheckDegeneracy()
{
    // A corner made by merging two others stands for no model vertex and
    // cannot collapse onto one.
    if (!m_pFilletedVertex || !m_aFilletVertices.GetSize())
        return 0;
    GkVector3d const p = m_pFilletedVertex->GetPoint();
    // This loop modifies nothing, so a return of 0 leaves the corner as it was. With a tolerance
    // of 0.01, distances of 0.004 and 0.02 end the test at the second vertex.
    for (unsigned long i = 0; i < m_aFilletVertices.GetSize(); ++i) {
        GkFilletVertex* const vertex = m_aFilletVertices[i];
        if (!vertex)
            GKFC_FAIL(1006);
        if (!vertex->IsProcessed())
            return 0;
        if ((vertex->GetPoint() - p).Length() > m_dApproximationTol)
            return 0;
    }

    // The corner is a point: no edges, one vertex on the model vertex.
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize(); ++i) {
        GkFilletEdge* const edge = m_aFilletEdges[i];
        if (!edge)
            continue;
        // The pseudo B-rep, the executive and the patches must all let go of the edge before it is
        // deleted, or they would keep pointers to freed memory.
        if (m_pPseudoBrep)
            m_pPseudoBrep->RemoveEdge(edge);
        if (m_pExecutive)
            m_pExecutive->RemoveTopoEdge(edge);
        my_forget_edgeuses(m_pExecutive, edge);
        delete edge;
    }
    // The list still holds the deleted edges, so it is emptied before anything else can read it.
    m_aFilletEdges.RemoveAll();

    // The first vertex survives and gathers the vertexuses of the others.
    GkFilletVertex* const kept = m_aFilletVertices[0];
    for (unsigned long i = 1; i < m_aFilletVertices.GetSize(); ++i) {
        GkFilletVertex* const vertex = m_aFilletVertices[i];
        if (!vertex)
            GKFC_FAIL(1006);
        // The uses are copied to a local list because the loop takes them away from the vertex as
        // it goes.
        GkTA<GkVertexuse*> uses(0, nullptr, 0);
        vertex->GetVertexuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            vertex->Remove(uses[k]);
            long const status = kept->PostInsert(uses[k]);
            if (status != 1000)
                GKFC_FAIL(status);
            static_cast<GkFilletVertexuse*>(uses[k])->GetTsectPnt()->m_lPointType = 4;
        }
        // Deleted only after its vertexuses have moved to the kept vertex, so none of them is left
        // pointing at it.
        delete vertex;
    }
    m_aFilletVertices.RemoveAll();
    m_aFilletVertices.Add(kept);
    kept->SetPointClass(GK_POINT_ON_VERTEX, const_cast<GkVertex*>(m_pFilletedVertex));
    kept->SetFilletVertexType(GK_FV_ON_VERTEX);

    // Each rail end now at the vertex takes the vertex's UV point on the
    // face its rail runs on.
    GkTA<GkVertexuse*> modelUses(0, nullptr, 0);
    m_pFilletedVertex->GetVertexuses(modelUses);
    GkTA<GkVertexuse*> uses(0, nullptr, 0);
    kept->GetVertexuses(uses);
    // The UV point depends on the face, so each use finds the face of its edge, then the solver's
    // rail on that face, and then the model vertex's use on the same face.
    for (unsigned long k = 0; k < uses.GetSize(); ++k) {
        GkTsectPnt* const record = static_cast<GkFilletVertexuse*>(uses[k])->GetTsectPnt();
        GkEdgeuse* const use = uses[k]->GetEdgeuse();
        GkFilletEdge* const edge = use ? static_cast<GkFilletEdge*>(use->GetEdge()) : nullptr;
        GkFace* const face = edge ? edge->GetOriginalFace() : nullptr;
        if (!face)
            GKFC_FAIL(1006);
        GkFilletGeom* const geom = static_cast<GkFilletEdgeuse*>(use)->GetFilletGeom();
        GkFilletSolver* const solver = geom ? geom->GetFilletSolver() : nullptr;
        if (!solver)
            GKFC_FAIL(1006);
        unsigned long const rail = solver->FindIndexOfRailOnFace(face);
        // The rails are numbered 0 and 1, so a larger index means that no rail runs on this face
        // and the record keeps its values.
        if (rail > 1)
            continue;
        for (unsigned long m = 0; m < modelUses.GetSize(); ++m) {
            GkFaceuse* const faceuse = modelUses[m]->GetFaceuse();
            if (!faceuse || faceuse->GetFace() != face)
                continue;
            GkVector2d uv;
            // If the UV point cannot be computed, the record keeps its old one; no other use of
            // the face is tried.
            if (modelUses[m]->ComputeUVPoint(uv) == 1000)
                record->m_vUV[rail][0] = uv;
            break;
        }
    }
    // Set last, so the flag is raised only once the collapse is complete.
    m_bDegenerate = 1;
    return 1;
}

// ---- vertex and edge geometry -----------------------------------------------------------------

long GkFilletCorner::CalcCornerVertGeom()
{
    for (unsigned long i = 0; i < m_aFilletVertices.GetSize(); ++i) {
        GkFilletVertex* const vertex = m_aFilletVertices[i];
        if (!vertex)
            GKFC_FAIL(1006);
        if (vertex->CalcCornerVertGeom() != 1000) {
            // The vertex's own status is passed on first, because the call itself fails with the
            // general 1001 and would hide the cause. The first failing vertex ends the stage.
            InterpreteStatus(vertex->GetStatus());
            GKFC_FAIL(1001);
        }
    }
    return 1000;
}

// Each edge ends in one of three ways: it gets its curve, it is dropped under a global merge, or
// it fails the stage. Dropped edges leave null slots that are closed up at the end.
long GkFilletCorner::CalcCornerEdgeGeom()
{
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize(); ++i) {
        GkFilletEdge* const edge = m_aFilletEdges[i];
        if (!edge)
            continue;
        if (edge->CalcCornerEdgeGeom(m_dApproximationTol) == 1000) {
            GkCurve* const curve = edge->GetCurve();
            if (!curve)
                GKFC_FAIL(1006);
            // The interval must follow the new curve, since later evaluations at the ends of the
            // edge use it.
            edge->SetInterval(curve->GetNaturalInterval());
            // An interpolated edge keeps that status so that it can still be told from one
            // computed exactly.
            if (edge->GetStatus() != GK_FS_INTERPOLATED)
                edge->SetStatus(GK_FS_PROCESSED);
            continue;
        }
        // The global merge meets the fillet with its side face itself.
        if (m_pExecutive && m_pExecutive->GetDoGlobalMerge() &&
            edge->GetFilletEdgeType() == GK_FE_FILLET_X_SIDE_FACE) {
            GkBrep* const brep = edge->GetBrep();
            // The B-rep deletes the edge itself. An edge without a B-rep gives 1006 here and fails
            // the stage.
            long const status = brep ? brep->DeleteEdge(edge) : 1006;
            if (status != 1000)
                GKFC_FAIL(status);
            // The slot is cleared, not removed, so the indices of the running loop stay valid.
            m_aFilletEdges[i] = nullptr;
            continue;
        }
        InterpreteStatus(edge->GetStatus());
        GKFC_FAIL(1001);
    }
    // Going backwards keeps the unvisited indices in place. With nulls at 1 and 2 of four entries,
    // 2 is removed first and 1 is still where it was. The decrement inside the condition lets the
    // unsigned index stop after 0.
    for (unsigned long i = m_aFilletEdges.GetSize(); i-- > 0;)
        if (!m_aFilletEdges[i])
            m_aFilletEdges.RemoveAt(i, 1);
    for (unsigned long i = m_aFilletVertices.GetSize(); i-- > 0;)
        if (!m_aFilletVertices[i])
            m_aFilletVertices.RemoveAt(i, 1);
    return 1000;
}

// Strips the edges of their curves and UV curves so that the edge geometry can be computed again.
// The edges, their vertices and the lists stay.
void GkFilletCorner::ReInitializeCornerEdges()
{
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize(); ++i) {
        GkFilletEdge* const edge = m_aFilletEdges[i];
        if (!edge)
            continue;
        // The old curve is freed before the pointer is cleared, as nothing is kept here to free it
        // by afterwards.
        delete edge->GetCurve();
        edge->SetCurve(nullptr);
        GkEdgeuse* const primary = edge->GetPrimaryEdgeuse();
        // The edge's two sides hold separate UV curves, so both the primary edgeuse and its mate
        // are cleared.
        GkEdgeuse* const uses[2] = {primary, primary ? primary->GetMate() : nullptr};
        for (GkEdgeuse* use : uses) {
            if (!use)
                continue;
            delete use->GetUVTrimCurvePointer();
            static_cast<GkFilletEdgeuse*>(use)->SetUVCurve(nullptr);
        }
    }
}

// ---- patches ------------------------------------------------------------------------------------

long GkFilletCorner::CalcCornerGeom()
{
    // A bevel, or a corner with at most two edges, encloses no patch of its own and succeeds
    // without one.
    if (m_bBevel || m_aFilletEdges.GetSize() <= 2)
        return 1000;
    long const status = CreateCornerPatch();
    if (status != 1000)
        GKFC_FAIL(status);
    return 1000;
}

// Closes a single fillet with a piece of the side face it runs into. Only the first edge between
// fillet and side face counts, and a corner without one succeeds with no patch.
long GkFilletCorner::CreateEndPatch()
{
    GkFilletEdge* end = nullptr;
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize() && !end; ++i) {
        GkFilletEdge* const edge = m_aFilletEdges[i];
        if (!edge)
            GKFC_FAIL(1006);
        if (edge->GetFilletEdgeType() == GK_FE_FILLET_X_SIDE_FACE)
            end = edge;
    }
    if (!end)
        return 1000;
    GkFace* const face = end->GetOriginalFace();
    if (!face)
        GKFC_FAIL(1006);
    // The extended surface is preferred, and the face's own surface serves when there is none.
    GkSurface* surface = GetExtendedSurface(face);
    if (!surface)
        surface = face->GetSurface();
    if (!surface)
        GKFC_FAIL(1006);
    // The corner's list receives a copy, so the surface of the model face is never put into it.
    GkSurface* copy = nullptr;
    long const status = surface->CopyAndAddAnalytics(*m_pContext, copy);
    if (status != 1000)
        GKFC_FAIL(status);
    if (!copy)
        GKFC_FAIL(1006);
    m_aSurfaces.Add(copy);
    // The corner geometry stage records the corner's failure, once.
    if (MakeFaceBrep() != 1000)
        return 1001;
    return 1000;
}

long GkFilletNx1Corner::CreateCornerPatch()
{
    // Only the corner with three edges gets an end patch. Any other count is left without one and
    // is not an error.
    if (m_aFilletEdges.GetSize() != 3)
        return 1000;
    long const status = CreateEndPatch();
    if (status != 1000)
        GKFC_FAIL(status);
    return 1000;
}

// ---- corner fillet surfaces from radii ------------------------------------------------------

long my_get_fillet_radius(GkVector3d point1, GkVector3d direction1, GkVector3d point2, GkVector3d direction2,
                          double /*sign*/, double& radius, double& angle)
{
    // The angle from both products stays exact where the directions are
    // opposite and their axis vanishes.
    double const a = std::atan2((direction1 * direction2).Length(), direction1.Dot(direction2));
    // The angle lies between 0 and pi, so its half stays within a right angle and the sine is
    // never negative. The directions need not be unit vectors, as their lengths cancel in the arc
    // tangent.
    double const s = std::sin(a / 2.0);
    // Parallel directions never meet in a centre, so there is no finite radius and the division
    // below would fail.
    if (s < 1e-12)
        return 1007;
    // Half the chord over the sine of half the angle. Directions at a right angle with a chord of
    // 1.41421 give 0.70711 / 0.70711, a radius of 1.
    radius = (point2 - point1).Length() / 2.0 / s;
    angle = a;
    return 1000;
}

namespace {

// The one UV point of a point lying on the surface.
long my_uv_on(const GkSurface& surface, const GkVector3d& point, double tolerance, GkSolutionRequestedType request,
              GkVector2d& uv)
{
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long const status =
        surface.GlobalPointSolve(surface.GetNaturalUVDomain(), 0, point, tolerance, nullptr, request, solutions);
    if (status != 1000)
        GKFC_FAIL(status);
    // None means that the point is off the surface, and several leave the UV point ambiguous. Both
    // fail, because callers use the result as the one start or end of a rail.
    if (solutions.GetSize() != 1)
        GKFC_FAIL(1001);
    uv = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    return 1000;
}

// The one foot of a point on the curve.
long my_foot_on(const GkCurve& curve, const GkVector3d& point, double tolerance, double& t, GkVector3d& foot)
{
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long status = curve.GlobalPointSolve(curve.GetNaturalInterval(), 3, point, tolerance, nullptr, nullptr, 0,
                                         solutions);
    if (status != 1000)
        GKFC_FAIL(status);
    // As on surfaces, the foot has to be unique. A point with several feet on the centre line
    // would give no definite radius or centre.
    if (solutions.GetSize() != 1)
        GKFC_FAIL(1001);
    t = solutions[0].m_sStart[0];
    status = curve.EvaluatePoint(t, foot);
    if (status != 1000)
        GKFC_FAIL(status);
    return 1000;
}

// The fillet an edge belongs to is reached through its primary edgeuse. A null edge or a missing
// edgeuse gives null, which callers test.
GkFilletGeom* my_geom_of(GkFilletEdge* edge)
{
    GkEdgeuse* const primary = edge ? edge->GetPrimaryEdgeuse() : nullptr;
    return primary ? static_cast<GkFilletEdgeuse*>(primary)->GetFilletGeom() : nullptr;
}

GkFilletVertex* my_vertex(GkFilletEdge* edge) { return static_cast<GkFilletVertex*>(edge->GetVertex()); }
GkFilletVertex* my_other_vertex(GkFilletEdge* edge)
{
    return static_cast<GkFilletVertex*>(edge->GetOtherVertex(edge->GetVertex()));
}

// The record belongs to the vertexuse at the start of the edgeuse. To reach the record at an
// edge's far end, callers pass the mate, which starts there.
GkTsectPnt* my_start_record(GkEdgeuse* edgeuse)
{
    GkVertexuse* const use = edgeuse ? edgeuse->GetVertexuse() : nullptr;
    return use ? static_cast<GkFilletVertexuse*>(use)->GetTsectPnt() : nullptr;
}

// A new rail of the patch in the pseudo B-rep, carrying the patch.
long my_make_rail(GkFilletBrep* brep, GkFilletCorner* corner, GkFilletGeom* geom, unsigned long index,
                  GkFilletVertex* from, GkFilletVertex* to, GkFilletEdge*& rail)
{
    // Cleared first, so a failure cannot leave the caller with an old pointer.
    rail = nullptr;
    long const status = GkFilletEdge::MakeFilletEdge(brep, from, to, rail, corner);
    if (status != 1000)
        GKFC_FAIL(status);
    if (!rail)
        GKFC_FAIL(1006);
    // The link is made both ways: the patch knows its rail, and the rail's edgeuse leads back to
    // the patch. The solver writes its results through the first, and the second lets my_geom_of
    // work on the rail.
    geom->SetRail(index, rail);
    static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse())->SetFilletGeom(geom);
    return 1000;
}

// The receiving edgeuse gives up its UV curve for the one the rail's mate
// holds, reversed where asked.
long my_take_uv_curve(GkEdgeuse* receiver, GkFilletEdge* rail, int reverse)
{
    GkEdgeuse* const primary = rail->GetPrimaryEdgeuse();
    GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
    if (!receiver || !mate)
        GKFC_FAIL(1006);
    // The receiver's old curve is freed before its pointer is overwritten, as the receiver owns
    // it.
    delete receiver->GetUVTrimCurvePointer();
    static_cast<GkFilletEdgeuse*>(receiver)->SetUVCurve(nullptr);
    GkBSplineCurve* const curve = mate->GetUVTrimCurvePointer();
    // The mate lets go before the reversal, so at this point the curve has no other owner and can
    // be deleted here if the reversal fails.
    static_cast<GkFilletEdgeuse*>(mate)->SetUVCurve(nullptr);
    if (curve && reverse) {
        GkExtent1d reversed;
        long const status = curve->ReverseParameterization(curve->GetNaturalInterval(), reversed);
        if (status != 1000) {
            delete curve;
            GKFC_FAIL(status);
        }
    }
    // A mate without a UV curve is accepted, and the receiver then ends up with none.
    static_cast<GkFilletEdgeuse*>(receiver)->SetUVCurve(curve);
    return 1000;
}

// The edge gives up its curve for the rail's, reversed where asked.
long my_take_curve(GkFilletEdge* edge, GkFilletEdge* rail, int reverse)
{
    GkCurve* const curve = rail->GetCurve();
    // Unlike the UV curve, the space curve is required. This is checked before the edge's old
    // curve is deleted, so a missing one leaves the edge unchanged.
    if (!curve)
        GKFC_FAIL(1006);
    delete edge->GetCurve();
    edge->SetCurve(nullptr);
    // The rail must not keep the pointer, or two edges would own the same curve.
    rail->SetCurve(nullptr);
    if (reverse) {
        GkExtent1d reversed;
        long const status = curve->ReverseParameterization(curve->GetNaturalInterval(), reversed);
        if (status != 1000) {
            delete curve;
            GKFC_FAIL(status);
        }
    }
    edge->SetCurve(curve);
    curve->SetOwner(edge);
    // Read after the reversal, which may change the natural interval.
    edge->SetInterval(curve->GetNaturalInterval());
    return 1000;
}

// Hands both rails' results to two of the corner's edges, the first as it runs and the second
// reversed, because that edge runs round the ring against its rail. The caller names the edgeuse
// for the first UV curve, since the two builders use different sides. It stops at the first
// failure and does not undo the moves already made.
long my_move_rails(GkEdgeuse* firstReceiver, GkFilletEdge* first, GkFilletEdge* second, GkFilletEdge* rail0,
                   GkFilletEdge* rail1)
{
    long status = my_take_uv_curve(firstReceiver, rail0, 0);
    if (status == 1000)
        status = my_take_uv_curve(second->GetPrimaryEdgeuse(), rail1, 1);
    if (status == 1000)
        status = my_take_curve(first, rail0, 0);
    if (status == 1000)
        status = my_take_curve(second, rail1, 1);
    return status;
}

// The type numbers match those the generators report, so a temporary solver can copy the cross
// section of the neighbouring fillets. Scale and continuity matter for type 3 only, and the arc
// flag for type 2 only. An unknown type gives null, and the caller owns the result.
GkFilletSurfaceGenerator* my_make_generator(const GkContext& context, int type, int approximateArcs, double scale,
                                            unsigned long continuity)
{
    switch (type) {
    case 1: return new (context) GkLinearCrossSectionFSG();
    case 2: return new (context) GkCircularCrossSectionFSG(approximateArcs, 0.001, 0, 0);
    case 3: return new (context) GkBlendCurveCrossSectionFSG(scale, continuity);
    default: return nullptr;
    }
}

} // namespace

// Tells on which side of the curve the vertex lies: 1 when the curve bends away from it at its
// foot, otherwise 0. Larger values are failure statuses, so callers must compare with 1 and not
// just test for non-zero.
long GkFilletConcaveNxNCorner::TestRailRailInterpolationCurve(GkCurve* curve)
{
    if (!curve || !m_pFilletedVertex)
        GKFC_FAIL(1006);
    GkVector3d const p = m_pFilletedVertex->GetPoint();
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long status =
        curve->GlobalPointSolve(curve->GetNaturalInterval(), 3, p, m_dApproximationTol, nullptr, nullptr, 0, solutions);
    if (status != 1000)
        GKFC_FAIL(status);
    // The test needs a single foot, since the bending could differ from one foot to another.
    if (solutions.GetSize() != 1)
        GKFC_FAIL(1001);
    GkVector3d values[3];
    status = curve->EvaluateGeometric(solutions[0].m_sStart[0], 2, 1, values);
    if (status != 1000)
        GKFC_FAIL(status);
    GkVector3d curvature = values[2];
    GkVector3d toVertex = p - values[0];
    if ((status = curvature.Unitize()) != 1000)
        GKFC_FAIL(status);
    if ((status = toVertex.Unitize()) != 1000)
        GKFC_FAIL(status);
    // A vertex in direction (0,1) and a curvature vector of (0,-1) give -1, so the answer is 1.
    return curvature.Dot(toVertex) < 0.0 ? 1 : 0;
}

// Fills a corner of three cross sections with a fillet of constant radius between two of them,
// taking the radius from the arc of the third. The output is set only on success, and from then on
// it belongs to the caller.
long GkFilletCorner::MakeConstantRadiusFillet(GkBSplineSurface*& surface)
{
    if (m_aFilletEdges.GetSize() != 3)
        return 1001;
    for (unsigned long i = 0; i < 3; ++i)
        if (!m_aFilletEdges[i] || m_aFilletEdges[i]->GetFilletEdgeType() != GK_FE_CROSS_SECTION)
            return 1001;
    unsigned long shortest = 0;
    double chord = 1e300;
    for (unsigned long i = 0; i < 3; ++i) {
        GkFilletEdge* const edge = m_aFilletEdges[i];
        double const d = (my_other_vertex(edge)->GetPoint() - my_vertex(edge)->GetPoint()).Length();
        // The strict comparison keeps the first of several equal chords.
        if (d < chord) {
            chord = d;
            shortest = i;
        }
    }
    GkFilletEdge* const e = m_aFilletEdges[shortest];
    // The other two edges are the neighbours on the ring. With the shortest edge at 1, e1 is edge
    // 0 and e2 is edge 2.
    GkFilletEdge* const e1 = m_aFilletEdges[(shortest + 2) % 3];
    GkFilletEdge* const e2 = m_aFilletEdges[(shortest + 1) % 3];

    GkCurve* const arc = e->GetCurve();
    // The kind is checked before the cast below, which would otherwise treat some other curve as a
    // B-spline.
    if (!arc || !arc->IsKindOf(14033))
        return 1001;
    GkAxis2Placement placement;
    double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
    // The shortest edge must be a circular arc within the tolerance. Its radius becomes that of
    // the patch, and its placement gives the axis for the spine.
    if (!static_cast<GkBSplineCurve*>(arc)->IsArc(5, m_dApproximationTol, placement, radius, startAngle, endAngle))
        return 1001;
    GkFilletGeom* const g1 = my_geom_of(e1);
    GkFilletGeom* const g2 = my_geom_of(e2);
    GkBSplineSurface* const s1 = g1 ? g1->GetFilletSurface() : nullptr;
    GkBSplineSurface* const s2 = g2 ? g2->GetFilletSurface() : nullptr;
    if (!s1 || !s2 || !g1->GetFilletSolver() || !g2->GetFilletSolver())
        GKFC_FAIL(1006);

    // The spine runs from the foot of A on the arc's axis to the arc's centre.
    GkFilletVertex* const a = my_vertex(e1);
    GkVector3d const pa = a->GetPoint();
    GkVector3d const o = placement.GetOrigin();
    GkVector3d const z = placement.GetZAxis();
    double t = 0.0;
    // The parameter t is measured along the axis from the arc's centre, so o + t * z is the point
    // of the axis nearest to A.
    long status = gkgu_LineClosestPoint(o, z, pa, t);
    if (status != 1000)
        GKFC_FAIL(status);
    GkLine* spine = nullptr;
    status = GkLine::CreateLineSegment(*m_pContext, 3, o + t * z, o, spine);
    // The guard is set before the status is looked at, so a line that was created is freed on
    // every exit.
    GkObjDelete spineGuard(spine);
    if (status != 1000)
        GKFC_FAIL(status);
    if (!spine)
        GKFC_FAIL(1006);

    GkFilletVertex* const b = my_vertex(e);
    GkFilletVertex* const c = my_other_vertex(e);
    GkVector2d uvB, uvC;
    // B is where e1 meets the arc and C where e2 meets it, so each point is solved on the surface
    // of its own neighbour.
    if ((status = my_uv_on(*s1, b->GetPoint(), m_dApproximationTol, 1, uvB)) != 1000)
        return status;
    if ((status = my_uv_on(*s2, c->GetPoint(), m_dApproximationTol, 1, uvC)) != 1000)
        return status;

    GkFilletSurfaceGenerator* const f1 = g1->GetFilletSolver()->GetFilletSurfaceGenerator();
    GkFilletSurfaceGenerator* const f2 = g2->GetFilletSolver()->GetFilletSurfaceGenerator();
    int const type = f1 ? f1->GetFilletSurfaceGeneratorType() : 0;
    // Both neighbours must have the same kind of cross section, and only types 2 and 3 are
    // handled. A missing generator counts as type 0 and is rejected as well.
    if (!f2 || f2->GetFilletSurfaceGeneratorType() != type || (type != 2 && type != 3))
        return 1001;
    double scale = 0.0;
    unsigned long continuity = 0;
    if (type == 3) {
        GkBlendCurveCrossSectionFSG* const b1 = static_cast<GkBlendCurveCrossSectionFSG*>(f1);
        GkBlendCurveCrossSectionFSG* const b2 = static_cast<GkBlendCurveCrossSectionFSG*>(f2);
        // One blend section cannot match two different scales, so they have to agree to within
        // 1e-12.
        if (std::fabs(b1->GetBlendScale() - b2->GetBlendScale()) > 1e-12)
            return 1001;
        scale = b1->GetBlendScale();
        continuity = b2->GetContinuity();
    }

    // The temporary solver rolls a ball of the arc's radius between both
    // fillets; it and its generator go when this returns.
    GkFilletSurfaceGenerator* const generator = my_make_generator(*m_pContext, type, 1, scale, continuity);
    GkObjDelete generatorGuard(generator);
    // The solver works to a tenth of the corner's tolerance, 0.001 for a tolerance of 0.01. The
    // same radius is given twice, which keeps it constant.
    GkConstantRadiusFS* const solver = new (*m_pContext) GkConstantRadiusFS(
        *m_pContext, 0.1 * m_dApproximationTol, 0.17453292519943295, 0.03490658503988659, radius, radius, *s1, *s2, 1, 1);
    // Guards run in reverse order of declaration, so the solver is destroyed while its generator
    // and the spine still exist.
    GkObjDelete solverGuard(solver);
    solver->SetFilletSurfaceGenerator(generator);
    solver->SetFilletExecutive(m_pExecutive);
    GkFilletGeom* const g = solver->GetFirstFilletGeom();
    if (!g)
        GKFC_FAIL(1006);
    GkFilletEdge* rail0 = nullptr;
    GkFilletEdge* rail1 = nullptr;
    // Both rails start at A, one ending at B and the other at C. The sides of the patch therefore
    // meet in a point at A.
    if ((status = my_make_rail(m_pPseudoBrep, this, g, 0, a, b, rail0)) != 1000 ||
        (status = my_make_rail(m_pPseudoBrep, this, g, 1, a, c, rail1)) != 1000)
        return status;
    GkVector2d uvA1, uvA2;
    // A lies on both supports and needs a UV point on each, because both rails begin there.
    if ((status = my_uv_on(*s1, pa, m_dApproximationTol, 1, uvA1)) != 1000)
        return status;
    if ((status = my_uv_on(*s2, pa, m_dApproximationTol, 1, uvA2)) != 1000)
        return status;
    GkFilletEdge* const rails[2] = {rail0, rail1};
    for (GkFilletEdge* rail : rails) {
        GkEdgeuse* const primary = rail->GetPrimaryEdgeuse();
        GkTsectPnt* const start = my_start_record(primary);
        GkTsectPnt* const end = my_start_record(primary ? primary->GetMate() : nullptr);
        if (!start || !end)
            GKFC_FAIL(1006);
        // The first index selects the support, s1 or s2. Both rails get the same values, since a
        // record describes a whole section: A on both supports at the start, then B on s1 and C on
        // s2 at the end.
        start->m_vUV[0][0] = uvA1;
        start->m_vUV[1][0] = uvA2;
        end->m_vUV[0][0] = uvB;
        end->m_vUV[1][0] = uvC;
    }

    g->SetFilletGeomType(GK_FG_CORNER);
    GkVector3d m;
    if ((status = arc->EvaluatePoint(arc->GetNaturalInterval().Evaluate(0.5), m)) != 1000)
        GKFC_FAIL(status);
    // From A towards the middle of the arc, which shows the solver the way across the corner.
    GkVector3d direction = m - pa;
    if (g->ReCalcFilletGeom(0, &direction, spine) != 1000) {
        delete g->GetFilletSurface();
        // Cleared after the delete, so the patch does not hold a freed surface when the solver is
        // destroyed.
        g->SetFilletSurface(nullptr);
        return 1001;
    }
    // The first rail runs from A to B just as e1 does. The second runs from A to C while e2 comes
    // back from C to A, so its curves are reversed.
    if ((status = my_move_rails(e1->GetPrimaryEdgeuse(), e1, e2, rail0, rail1)) != 1000) {
        delete g->GetFilletSurface();
        g->SetFilletSurface(nullptr);
        return status;
    }
    surface = g->GetFilletSurface();
    // Detached from the patch so that the surface outlives the temporary solver.
    g->SetFilletSurface(nullptr);
    return 1000;
}

// Fills a corner of four edges with a fillet whose radius changes along a spine. It rolls between
// the face of the interpolated edge and the fillet opposite, and the two edges in between supply
// the end radii. As above, the output is set only on success.
long GkFilletCorner::MakeVariableRadiusFillet(GkBSplineSurface*& surface)
{
    if (m_aFilletEdges.GetSize() != 4)
        return 1001;
    // The value 4 means not found, since valid indices run from 0 to 3. The first interpolated
    // edge wins.
    unsigned long ia = 4;
    for (unsigned long i = 0; i < 4; ++i) {
        if (!m_aFilletEdges[i])
            return 1001;
        if (ia == 4 && m_aFilletEdges[i]->GetFilletEdgeType() == GK_FE_RAIL_RAIL_INTERPOLATION)
            ia = i;
    }
    if (ia == 4)
        return 1001;
    GkFilletEdge* const ea = m_aFilletEdges[ia];
    GkFilletEdge* const eb = m_aFilletEdges[(ia + 2) % 4];
    // In ring order, index 1 as the interpolated edge gives 3 as the opposite one and 0 and 2 as
    // neighbours. Neighbour 0 joins VB1 to VA0, where both rails start, and neighbour 1 joins VA1
    // to VB0, where they end.
    GkFilletEdge* const neighbours[2] = {m_aFilletEdges[(ia + 3) % 4], m_aFilletEdges[(ia + 1) % 4]};
    GkFilletVertex* const va0 = my_vertex(ea);
    GkFilletVertex* const va1 = my_other_vertex(ea);
    GkFilletVertex* const vb0 = my_vertex(eb);
    GkFilletVertex* const vb1 = my_other_vertex(eb);
    GkVector3d const pb0 = vb0->GetPoint();
    GkVector3d const pb1 = vb1->GetPoint();
    long status = 1000;

    // The two neighbouring fillets give the radii at the ends, their centres
    // and the planes of their sections.
    int type = 0;
    double scale = 0.0;
    unsigned long continuity = 0;
    double radii[2] = {0.0, 0.0};
    GkVector3d centres[2], normals[2];
    for (unsigned long k = 0; k < 2; ++k) {
        GkFilletEdge* const n = neighbours[k];
        if (n->GetFilletEdgeType() != GK_FE_CROSS_SECTION)
            GKFC_FAIL(1001);
        GkFilletGeom* const g = my_geom_of(n);
        if (!g || !g->GetFilletSolver())
            GKFC_FAIL(1006);
        GkFilletSurfaceGenerator* const f = g->GetFilletSolver()->GetFilletSurfaceGenerator();
        int const t = f ? f->GetFilletSurfaceGeneratorType() : 0;
        if (k == 0)
            type = t;
        else if (t != type)
            return 1001;
        if (type == 3) {
            GkBlendCurveCrossSectionFSG* const blend = static_cast<GkBlendCurveCrossSectionFSG*>(f);
            if (k == 0)
                scale = blend->GetBlendScale();
            else if (std::fabs(blend->GetBlendScale() - scale) > 1e-12)
                return 1001;
            // The scales must agree, but of the two continuities the larger is taken: 2 and 3 give
            // 3.
            if (blend->GetContinuity() > continuity)
                continuity = blend->GetContinuity();
        }
        GkBSplineCurve* const centreLine = g->GetCenterLineCurve();
        if (!centreLine)
            GKFC_FAIL(1001);
        GkVector3d const p1 = my_vertex(n)->GetPoint();
        GkVector3d const p2 = my_other_vertex(n)->GetPoint();
        double t1 = 0.0, t2 = 0.0;
        GkVector3d c1, c2;
        // Both ends of the section are projected onto the fillet's centre line, and their
        // distances from it are two readings of the radius.
        if ((status = my_foot_on(*centreLine, p1, m_dApproximationTol, t1, c1)) != 1000 ||
            (status = my_foot_on(*centreLine, p2, m_dApproximationTol, t2, c2)) != 1000)
            return status;
        double const d1 = (c1 - p1).Length();
        double const d2 = (c2 - p2).Length();
        // The readings may differ by one part in ten thousand. For 5.0 and 5.0004 the limit is
        // 0.0005 and the section passes, while 5.001 is rejected.
        if (std::fabs(d1 - d2) > 1e-4 * d1)
            return 1001;
        radii[k] = d1;
        centres[k] = c2;
        // The product of the two radius vectors is normal to the plane of the section. Its sign
        // depends on how the edge runs and is settled later against the spine.
        normals[k] = (c1 - p1) * (c2 - p2);
        if ((status = normals[k].Unitize()) != 1000)
            GKFC_FAIL(status);
    }

    GkFace* const faceA = ea->GetOriginalFace();
    GkSurface* const sa = faceA ? faceA->GetSurface() : nullptr;
    if (!sa)
        GKFC_FAIL(1006);
    GkFilletGeom* const gb = my_geom_of(eb);
    // The opposite edge has to be the cross section of a real fillet, because that fillet's
    // surface is the second support.
    if (eb->GetFilletEdgeType() != GK_FE_CROSS_SECTION || !gb || !gb->GetFilletSolver())
        return 1001;
    GkBSplineSurface* const sb = gb->GetFilletSurface();
    if (!sb)
        GKFC_FAIL(1006);
    GkFilletSurfaceGenerator* const fb = gb->GetFilletSolver()->GetFilletSurfaceGenerator();
    // A support made by a generator of type 1 is not handled by this construction.
    if (fb && fb->GetFilletSurfaceGeneratorType() == 1)
        return 1001;

    // The offset side on the interpolation edge's face: that of the first
    // rail at VA0.
    double o = 0.0;
    {
        GkTA<GkEdge*> edges(0, nullptr, 0);
        va0->GetEdges(edges);
        GkFilletEdge* rail = nullptr;
        for (unsigned long i = 0; i < edges.GetSize() && !rail; ++i)
            if (static_cast<GkFilletEdge*>(edges[i])->GetFilletEdgeType() == GK_FE_RAIL)
                rail = static_cast<GkFilletEdge*>(edges[i]);
        if (!rail)
            return 1001;
        GkFilletGeom* const g = my_geom_of(rail);
        if (!g || !g->GetFilletSolver())
            GKFC_FAIL(1006);
        // The solver keeps one orientation per support, so the rail's index in its patch tells
        // which one belongs to this face. A rail that is neither of the two leaves the side
        // unknown.
        if (g->GetRail(0) == rail)
            o = g->GetFilletSolver()->GetOrientation(0);
        else if (g->GetRail(1) == rail)
            o = g->GetFilletSolver()->GetOrientation(1);
        else
            return 1001;
    }

    GkVector2d uvB0, uvB1;
    if ((status = my_uv_on(*sb, pb0, m_dApproximationTol, 0, uvB0)) != 1000 ||
        (status = my_uv_on(*sb, pb1, m_dApproximationTol, 0, uvB1)) != 1000)
        return status;
    GkVector3d nb0;
    if ((status = sb->EvaluateNormal(uvB0, 1, 1, nb0)) != 1000 || (status = nb0.Unitize()) != 1000)
        GKFC_FAIL(status);
    // The sign says on which side of the opposite surface the ball lies, judged at B0 by the
    // centre of the section that ends there. A centre below a normal pointing up gives -1, and one
    // lying in the tangent plane counts as positive.
    double const s = nb0.Dot(centres[1] - pb0) < -1e-12 ? -1.0 : 1.0;

    // The far end of the opposite fillet's section lies across its domain.
    GkExtent2d const domain = sb->GetNaturalUVDomain();
    GkVector2d const size = domain.GetSize();
    // The allowance grows with the larger side of the domain: a domain of 1 by 4 gives 4e-11.
    double const bound = 10.0 * 1e-12 * (size.x > size.y ? size.x : size.y);
    GkVector2d far;
    // If the two points span the whole height, the far end keeps the u of B0 and takes the v of
    // B1. B0 at (0.2, 0) and B1 at (0.5, 1) give (0.2, 1). The next branch does the same with u
    // and v exchanged.
    if (std::fabs(std::fabs(uvB0.y - uvB1.y) - size.y) <= bound)
        far = GkVector2d(uvB0.x, uvB1.y);
    else if (std::fabs(std::fabs(uvB0.x - uvB1.x) - size.x) <= bound)
        far = GkVector2d(uvB1.x, uvB0.y);
    else
        GKFC_FAIL(1001);
    GkVector3d q, nq;
    if ((status = sb->EvaluatePoint(far, q)) != 1000 || (status = sb->EvaluateNormal(far, 1, 1, nq)) != 1000 ||
        (status = nq.Unitize()) != 1000)
        GKFC_FAIL(status);
    double outerRadius = 0.0, opening = 0.0;
    // The points and normals at both ends of that section give its radius and opening angle, which
    // the B-spline law below needs.
    if ((status = my_get_fillet_radius(pb0, nb0, q, nq, s, outerRadius, opening)) != 1000)
        GKFC_FAIL(status);

    // The spine runs along the opposite fillet's edge, backwards.
    GkCurve* const curveB = eb->GetCurve();
    if (!curveB)
        GKFC_FAIL(1006);
    GkCurve* spine = nullptr;
    // A copy is reversed, because the opposite edge still owns its curve and uses it in its own
    // direction.
    if ((status = curveB->Copy(*m_pContext, spine)) != 1000)
        GKFC_FAIL(status);
    GkObjDelete spineGuard(spine);
    if (!spine)
        GKFC_FAIL(1006);
    GkExtent1d along;
    if ((status = spine->ReverseParameterization(spine->GetNaturalInterval(), along)) != 1000)
        GKFC_FAIL(status);
    // Read from the reversed copy, so the minimum lies at VB1, where both rails start.
    GkExtent1d const interval = spine->GetNaturalInterval();
    GkVector3d startValues[2], endValues[2];
    if ((status = spine->Evaluate(interval.GetMin(), 1, 1, startValues)) != 1000 ||
        (status = spine->Evaluate(interval.GetMax(), 1, 1, endValues)) != 1000)
        GKFC_FAIL(status);
    // Both section normals are turned to point along the spine, so that they can serve as its
    // tangents in the records below.
    if (normals[0].Dot(startValues[1]) < -1e-12)
        normals[0] = -normals[0];
    if (normals[1].Dot(endValues[1]) < -1e-12)
        normals[1] = -normals[1];

    double const r0 = gkos_CleanUpNoise(radii[0]);
    double const r1 = gkos_CleanUpNoise(radii[1]);
    double const larger = r0 > r1 ? r0 : r1;
    GkFilletLaw* law = nullptr;
    // Type 13 and nearly equal radii use a linear law. Radii of 10 and 10.05 differ by less than
    // the limit of 0.1005, while 10 and 12 do not. Those two need an outer radius above 12 for the
    // B-spline law, and otherwise no patch is made.
    if (GetCornerType() == 13 || std::fabs(r0 - r1) < larger / 100.0)
        law = new (*m_pContext) GkLinearFilletLaw(r0, r1, nullptr);
    else if (outerRadius > r0 && outerRadius > r1)
        law = new (*m_pContext) GkBSplineFilletLaw(*m_pContext, r0, r1, outerRadius, opening, 0.0, 0.0, nullptr);
    else
        return 1001;
    GkObjDelete lawGuard(law);
    GkFilletSurfaceGenerator* const generator = my_make_generator(*m_pContext, type, 0, scale, continuity);
    GkObjDelete generatorGuard(generator);
    // The first support pairs with the orientation found at VA0, the second with the sign found at
    // B0. The law is passed by reference, and its guard, declared earlier, frees it after the
    // solver.
    GkVariableRadiusFS* const solver =
        new (*m_pContext) GkVariableRadiusFS(*m_pContext, m_dApproximationTol, 0.5235987755982988,
                                             0.03490658503988659, sa, sb, o, s, spine, *law, 0);
    GkObjDelete solverGuard(solver);
    solver->SetFilletExecutive(m_pExecutive);
    solver->SetFilletSurfaceGenerator(generator);
    GkFilletGeom* const g = solver->GetFirstFilletGeom();
    if (!g)
        GKFC_FAIL(1006);
    GkFilletEdge* rail0 = nullptr;
    GkFilletEdge* rail1 = nullptr;
    // The second rail runs from VB1 to VB0, against the opposite edge, so that both rails advance
    // together along the spine.
    if ((status = my_make_rail(m_pPseudoBrep, this, g, 0, va0, va1, rail0)) != 1000 ||
        (status = my_make_rail(m_pPseudoBrep, this, g, 1, vb1, vb0, rail1)) != 1000)
        return status;
    GkFilletEdge* const rails[2] = {rail0, rail1};
    for (GkFilletEdge* rail : rails) {
        GkEdgeuse* const primary = rail->GetPrimaryEdgeuse();
        GkTsectPnt* const start = my_start_record(primary);
        GkTsectPnt* const end = my_start_record(primary ? primary->GetMate() : nullptr);
        if (!start || !end)
            GKFC_FAIL(1006);
        // The vertices of the interpolated edge already hold their UV points on the face, so only
        // the opposite surface needed solving.
        start->m_vUV[0][0] = va0->GetOriginalUV();
        start->m_vUV[1][0] = uvB1;
        // Arc length and law parameter both take the spine's parameter, so the law begins and ends
        // exactly with the spine.
        start->m_dArcLength = start->m_dLawParams[0] = interval.GetMin();
        // The point and tangent of a record describe the spine, not the rail: the ball's centre
        // and the normal of its section.
        start->m_vPoint = centres[0];
        start->m_vTangent = normals[0];
        end->m_vUV[0][0] = va1->GetOriginalUV();
        end->m_vUV[1][0] = uvB0;
        end->m_dArcLength = end->m_dLawParams[0] = interval.GetMax();
        end->m_vPoint = centres[1];
        end->m_vTangent = normals[1];
    }

    g->SetFilletGeomType(GK_FG_CORNER);
    GkVector3d direction = startValues[1];
    // The surface of a rejected patch goes with it; the solver keeps none.
    if (solver->ReCalcFilletGeom(0, &direction, spine) != 1000) {
        delete g->GetFilletSurface();
        g->SetFilletSurface(nullptr);
        return 1001;
    }
    // Only type 13 is tested, and the cast to the concave corner relies on that type. Only an
    // answer of exactly 1 rejects the patch.
    if (GetCornerType() == 13 &&
        static_cast<GkFilletConcaveNxNCorner*>(this)->TestRailRailInterpolationCurve(rail0->GetCurve()) == 1) {
        delete g->GetFilletSurface();
        g->SetFilletSurface(nullptr);
        for (unsigned long k = 0; k < 2; ++k) {
            // The patch must not reach back into a deleted rail.
            g->RemoveReferencedFilletEdgeuse(static_cast<GkFilletEdgeuse*>(rails[k]->GetPrimaryEdgeuse()));
            // The patch and the pseudo B-rep let go of each rail before it is deleted, as the
            // patch itself lives on until the solver is destroyed.
            g->SetRail(k, nullptr);
            if (m_pPseudoBrep)
                m_pPseudoBrep->RemoveEdge(rails[k]);
            delete rails[k];
        }
        return 1001;
    }
    GkEdgeuse* const primaryA = ea->GetPrimaryEdgeuse();
    // The UV curve of the first rail goes to the mate of the interpolated edge's primary edgeuse,
    // unlike in the constant radius case. If there is no such mate, the move fails before any
    // curve has changed hands. The opposite edge runs against its rail and takes its curves
    // reversed.
    if ((status = my_move_rails(primaryA ? primaryA->GetMate() : nullptr, ea, eb, rail0, rail1)) != 1000) {
        delete g->GetFilletSurface();
        g->SetFilletSurface(nullptr);
        return status;
    }
    surface = g->GetFilletSurface();
    // Ownership passes to the caller, and the solver's patch is left without a surface.
    g->SetFilletSurface(nullptr);
    return 1000;
}
