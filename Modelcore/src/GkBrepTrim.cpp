// Trimming a sheet of faces: by curves lying on its surfaces, by a curve
// projected along a direction, and the curves of a planar profile with its
// offset.

#include "GkBrep.h"
#include "GkBrepEditInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrepGeom.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkPrimitiveCreation.h"
#include "GkShape.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologySolver.h"
#include "GkTopologyTraverser.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "gkgu_tsect.h"

#include <cmath>

namespace {

// The faces of a solver answer: a vertex's, an edge's, or the face itself.
void my_faces_of_solution(GkSolution const& solution, GkTA<GkFace*>& faces)
{
    // Emptied before any test, so a solution with no object, or one whose type and parameter count
    // disagree, leaves an empty list for the caller to check.
    faces.ReSet();
    GkObject* object = solution.m_lNumObjects ? solution.m_pObjects[0] : nullptr;
    if (!object)
        return;
    // The parameter count gives the dimension of the answer: 0 for a vertex, 1 for an edge, 2 for
    // a face. Both the count and the type must agree before the cast.
    if (solution.m_lNumParameters == 0 && object->IsKindOf(GK_TYPE_VERTEX))
        static_cast<GkVertex*>(object)->GetFaces(faces);
    else if (solution.m_lNumParameters == 1 && object->IsKindOf(GK_TYPE_EDGE))
        static_cast<GkEdge*>(object)->GetFaces(faces);
    else if (solution.m_lNumParameters == 2 && object->IsKindOf(GK_TYPE_FACE))
        faces.Add(static_cast<GkFace*>(object));
}

// Removes the faces chosen by the trim type: 1 the piece, 0 everything else.
long my_remove_by_type(GkBrep* brep, GkTA<GkFace*> const& piece, GkTrimType trimType)
{
    if (trimType == 1)
        return brep->RemoveFaces(piece);
    // A type other than 0 or 1 removes nothing and still reports success, since 1000 is the
    // success status throughout.
    if (trimType != 0)
        return 1000;
    // RemoveFaces takes the faces to drop, so keeping the piece means building its complement.
    // With faces {A, B, C} and piece {B}, the list becomes {A, C}.
    GkTA<GkFace*> all(*brep->GetContext());
    brep->GetFaces(all);
    GkTA<GkFace*> others(*brep->GetContext());
    unsigned long at = 0;
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (!piece.FindElement(all[i], at))
            others.Add(all[i]);
    return brep->RemoveFaces(others);
}

} // namespace

// ============================================================================
// Trimming by curves on surfaces
// ============================================================================

long GkBrep::TrimSurfaces(GkTA<GkCurve*> const& curves, GkTA<GkSurface*> const& surfaces, GkVector3d const& point,
                          GkTrimType trimType)
{
    GkContext const& context = *GetContext();
    // Whatever the way out, the switch is handed back as it came: a B-rep
    // left editing is refused by every later classification.
    GkTemporaryChangeValue<int> editingOnExit(EditInProgressFlag(), m_bEditInProgress);
    // Composites are switched on for the merges and put back when the method exits.
    GkTemporaryChangeValue<int> composites(m_bMakeComposites, 1);
    // The flag is raised for the merges, lowered for the point solve and raised again for the
    // removal; the guard above restores the caller's value on each exit.
    m_bEditInProgress = 1;
    NewMark2();
    // Each surface is merged once with all its curves together. For surfaces {A, B, A} and curves
    // {c0, c1, c2}, the first pass merges c0 and c2 on A, the second c1 on B.
    GkTA<GkSurface*> distinct(context);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        distinct.AddUnique(surfaces[i]);
    GkTA<GkCurve*> onSurface(context);
    GkTA<GkFace*> newFaces(context);
    GkTA<GkEdge*> newEdges(context);
    for (unsigned long s = 0; s < distinct.GetSize(); ++s) {
        onSurface.ReSet();
        // Curves and surfaces are paired by index, so entries beyond the shorter list are ignored.
        for (unsigned long i = 0; i < surfaces.GetSize() && i < curves.GetSize(); ++i)
            if (surfaces[i] == distinct[s])
                onSurface.Add(curves[i]);
        if (!distinct[s])
            GKBREP_EDIT_FAIL(1006);
        long const status =
            MergeCurvesOnSurface(*distinct[s], m_dTolerance, onSurface, nullptr, newFaces, newEdges, 1);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        // Marks the edges the merge reports, under the mark opened once before the loop, so the
        // edges of all surfaces share it.
        for (unsigned long e = 0; e < newEdges.GetSize(); ++e)
            newEdges[e]->Mark2();
    }
    m_bEditInProgress = 0;
    // Type 2 stops once the curves are merged into the sheet: no face is removed and the point is
    // not used.
    if (trimType == 2)
        return 1000;
    GkSolutionArray solutions;
    long status = GkTopologySolver::BrepPointSolve(this, point, 3, 0, m_dTolerance, 1e20, nullptr, solutions);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    // The point must select a single nearest object; no answer, or several, gives 1001 instead of
    // an arbitrary choice.
    if (solutions.GetSize() != 1)
        GKBREP_EDIT_FAIL(1001);
    // When the answer is an edge or a vertex with several faces, the first face listed becomes the
    // seed from which the piece is collected.
    GkTA<GkFace*> found(context);
    my_faces_of_solution(solutions[0], found);
    if (!found.GetSize())
        GKBREP_EDIT_FAIL(1001);
    m_bEditInProgress = 1;
    GkTA<GkFace*> piece(context);
    GkTopologyTraverser traverser;
    status = traverser.CollectFaces(found[0], piece);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    status = my_remove_by_type(this, piece, trimType);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    return 1000;
}

// ============================================================================
// Projecting a curve and trimming
// ============================================================================

long GkBrep::ProjectAndTrim(GkBSplineCurve const& curve, GkVector3d const& direction, GkVector3d const& point,
                            GkTrimType trimType, double const* tolerance, double const* projectionValue)
{
    GkContext const& context = *GetContext();
    // The projection runs at a quarter of the B-rep's tolerance, and the same value is the
    // starting point for the merge tolerance.
    double const t0 = 0.25 * m_dTolerance;
    GkTA<GkFace*> all(context);
    GetFaces(all);
    // These holders keep the projected curves until the method returns; the one-element arrays
    // filled in the loop just borrow from them.
    GkEditOwnedCurves projected(context);
    GkEditOwnedCurves uvProjected(context);
    GkTA<GkFace*> onFaces(context);
    long status = CreateParallelProjectionCurves(context, curve, direction, all, nullptr, &t0, projectionValue,
                                                 &projected.curves, &uvProjected.curves, &onFaces);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    GkTemporaryChangeValue<int> editing(EditInProgressFlag(), 1);
    GkTemporaryChangeValue<int> composites(m_bMakeComposites, 1);
    double t = t0;
    GkTA<GkCurve*> one(context);
    GkTA<GkBSplineCurve*> oneUV(context);
    GkTA<GkFace*> newFaces(context);
    GkTA<GkEdge*> newEdges(context);
    for (unsigned long k = 0; k < projected.curves.GetSize() && k < onFaces.GetSize(); ++k) {
        GkFace* face = onFaces[k];
        if (!face || !projected.curves[k])
            GKBREP_EDIT_FAIL(1006);
        // The tolerance can only grow, and it carries over from face to face. With t0 = 0.0025 and
        // face tolerances 0.004 then 0.001, both merges use 0.004. A caller's tolerance can raise
        // it but not lower it, and the final value also serves the side tests further down.
        t = std::fmax(t, face->GetTolerance());
        if (tolerance)
            t = std::fmax(t, *tolerance);
        one.ReSet();
        oneUV.ReSet();
        one.Add(projected.curves[k]);
        // The parameter-space curve is optional: if it is missing or not a B-spline, the merge
        // receives a null list and has just the space curve to work from.
        GkCurve* uv = k < uvProjected.curves.GetSize() ? uvProjected.curves[k] : nullptr;
        int const withUV = uv && uv->IsKindOf(GK_TYPE_BSPLINE_CURVE);
        if (withUV)
            oneUV.Add(static_cast<GkBSplineCurve*>(uv));
        status = MergeCurvesOnSurface(*face->GetSurface(), t, one, withUV ? &oneUV : nullptr, newFaces, newEdges, 0);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    if (trimType == 2)
        return 1000;

    // Declared outside the block so that the choice outlives it. The inner guard lowers the
    // editing flag for the queries, and the end of the block raises it again before RemoveFaces
    // runs.
    GkTA<GkFace*> removal(context);
    {
        GkTemporaryChangeValue<int> choosing(EditInProgressFlag(), 0);
        GkExtent3d box;
        status = CalculateBoundingBox(box, 0);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        GkVector3d centre;
        double radius = 0.0;
        box.ComputeSphereBound(centre, radius);
        double along = 0.0;
        status = gkgu_LineClosestPoint(point, direction, centre, along);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        // b is the point of the line through the given point that lies closest to the centre of
        // the bounding sphere. With a unit direction and radius 5, a lies 10 before b and e 10
        // after it, so both ends are outside the sphere and the segment spans the whole sheet.
        GkVector3d const b = point + along * direction;
        GkVector3d const a = b - (2.0 * radius) * direction;
        GkVector3d const e = b + (2.0 * radius) * direction;
        GkBSplineCurve* segment = nullptr;
        status = GkBSplineCurve::CreateLineSegment(context, 3, a, e, segment, 0);
        GkEditOwnedCurves keepSegment(context);
        if (segment)
            keepSegment.curves.Add(segment);
        // A null segment with a success status is turned into 1006, so that 1000 is not returned
        // for a failure.
        if (status != 1000 || !segment)
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);

        GkRegion* region = nullptr;
        GkPointClass hit;
        GkFace* hitFace = nullptr;
        // A ray that fails or hits nothing is not an error; the choice then falls to the side
        // voting below.
        if (RayFire(a, direction, region, hit) == 1000 && hit.GetObject()) {
            GkTA<GkFace*> around(context);
            GkObject* object = hit.GetObject();
            if (hit.GetPointClass() == 102 && object->IsKindOf(GK_TYPE_FACE))
                hitFace = static_cast<GkFace*>(object);
            else if (hit.GetPointClass() == 103 && object->IsKindOf(GK_TYPE_EDGE))
                static_cast<GkEdge*>(object)->GetFaces(around);
            else if (hit.GetPointClass() == 104 && object->IsKindOf(GK_TYPE_VERTEX))
                static_cast<GkVertex*>(object)->GetFaces(around);
            // A hit on an edge or vertex names a face only if exactly one face is there. With
            // several, the hit is ambiguous and the voting decides.
            if (!hitFace && around.GetSize() == 1)
                hitFace = around[0];
        }
        // Fetched again because the merges may have split faces since the first list was taken.
        GkTA<GkFace*> faces(context);
        GetFaces(faces);
        if (hitFace) {
            // A hit settles the matter by that one face: type 1 removes it, type 0 removes all the
            // others. Connected neighbours are not gathered as they are in TrimSurfaces.
            if (trimType == 1)
                removal.Add(hitFace);
            else if (trimType == 0)
                for (unsigned long i = 0; i < faces.GetSize(); ++i)
                    if (faces[i] != hitFace)
                        removal.Add(faces[i]);
        } else {
            // The side of the given point is the reference for every face, so failing to find it
            // ends the method, whereas a vertex or edge that cannot be classified merely loses its
            // vote.
            int pointSide = 0;
            status = my_find_side_of_curve(&curve, point, direction, t, pointSide);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
            GkTA<GkVertex*> vertices(context);
            GkTA<GkEdge*> edges(context);
            for (unsigned long i = 0; i < faces.GetSize(); ++i) {
                GkFace* g = faces[i];
                // votes[0] and votes[1] count the samples of this face on either side of the
                // curve.
                unsigned long votes[2] = {0, 0};
                vertices.ReSet();
                g->GetVertices(vertices);
                for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
                    int side = 0;
                    // The band is widened to five times the summed tolerances: a vertex tolerance
                    // of 0.001 with t = 0.004 gives 0.025. Vertices for which no side is found at
                    // that tolerance do not vote.
                    if (my_find_side_of_curve(&curve, vertices[v]->GetPoint(), direction,
                                              5.0 * (vertices[v]->GetTolerance() + t), side) == 1000)
                        ++votes[side ? 1 : 0];
                }
                // If no vertex could vote, the middle of each edge is tried instead.
                if (!votes[0] && !votes[1]) {
                    edges.ReSet();
                    g->GetEdges(edges);
                    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
                        GkCurve const* edgeCurve = edges[k]->GetCurve();
                        if (!edgeCurve)
                            GKBREP_EDIT_FAIL(1006);
                        GkVector3d middle;
                        if (edgeCurve->EvaluatePoint(edges[k]->GetInterval().Evaluate(0.5), middle) != 1000)
                            continue;
                        int side = 0;
                        if (my_find_side_of_curve(&curve, middle, direction, 5.0 * (edges[k]->GetTolerance() + t),
                                                  side) == 1000)
                            ++votes[side ? 1 : 0];
                    }
                }
                // The majority wins: votes {1, 3} give side 1. The value set for a tie is
                // provisional, as the next block replaces it or skips the face.
                int gSide = votes[1] >= votes[0] ? 1 : 0;
                if (votes[0] == votes[1]) {
                    GkTA<GkBrep*> noBreps(context);
                    GkTA<GkFace*> alone(context);
                    GkTA<GkEdge*> noEdges(context);
                    GkTA<GkVertex*> noVertices(context);
                    alone.Add(g);
                    // The shape holds this face alone, so the solver's nearest point to the
                    // segment must belong to it, not to a neighbour.
                    GkShape shape(noBreps, alone, noEdges, noVertices);
                    GkSolutionArray nearest;
                    status = GkTopologySolver::ShapeCurveSolve(&shape, *segment, segment->GetNaturalInterval(), 3, 0,
                                                               m_dTolerance, 1e20, nullptr, nearest);
                    if (status != 1000)
                        GKBREP_EDIT_FAIL(status);
                    // Without a nearest point the face is left out of the removal, whatever the
                    // trim type.
                    if (!nearest.GetSize())
                        continue;
                    GkVector3d const onFace = my_get_point_from_sol(nearest[0], 1);
                    // If even this point has no side, the face is given the side opposite to the
                    // given point: type 0 then removes it and type 1 keeps it.
                    if (my_find_side_of_curve(&curve, onFace, direction, 5.0 * (g->GetTolerance() + t), gSide) !=
                        1000)
                        gSide = pointSide ? 0 : 1;
                }
                // Type 0 keeps the faces on the point's side and type 1 removes them. With
                // pointSide 1, type 0 drops the faces of side 0, type 1 those of side 1.
                if ((trimType == 0 && gSide != pointSide) || (trimType == 1 && gSide == pointSide))
                    removal.Add(g);
            }
        }
    }
    status = RemoveFaces(removal);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    return 1000;
}

// ============================================================================
// Processing a planar profile
// ============================================================================

namespace {

// Copies of a B-rep's curves, in the order of its geometry walks.
long my_copy_brep_curves(GkBrep const& brep, GkContext const& context, GkTA<GkCurve*>& copies)
{
    GkTA<GkCurve*> own(context);
    brep.GetCurves(own);
    for (unsigned long i = 0; i < own.GetSize(); ++i) {
        GkCurve* copy = nullptr;
        long const status = own[i] ? own[i]->Copy(context, copy) : 1006;
        // Curves copied before a failure stay in the list, so the caller must delete them.
        if (status != 1000 || !copy) {
            delete copy;
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
        }
        copies.Add(copy);
    }
    return 1000;
}

} // namespace

// Collects trimmed edge curves, optionally flattens them onto the plane, straightens near-lines,
// then offsets the profile. What comes back in curves are fresh copies that the caller must
// delete; on failure the list is empty.
long GkBrep::Process2DProfile(GkVector3d const& planePoint, GkVector3d const& planeNormal, int project,
                              double distance, unsigned long offsetOption, int invert, int offsetSide,
                              double gapFactor, GkTA<GkCurve*>& curves, GkExtent3d& box)
{
    curves.ReSet();
    GkContext const& context = *GetContext();
    GkTA<GkSurface*> surfaces(context);
    GetSurfaces(surfaces);
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    GkEditOwnedCurves profile(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        // Wire edges are skipped when the B-rep has surfaces; a B-rep without surfaces contributes
        // all its edges.
        if (surfaces.GetSize() && edges[i]->IsWire())
            continue;
        GkBSplineCurve* trimmed = edges[i]->CreateTrimmedNURBSCurve(context);
        if (!trimmed)
            GKBREP_EDIT_FAIL(1006);
        profile.curves.Add(trimmed);
    }
    GkVector3d P = planePoint;
    GkVector3d N = planeNormal;
    // The caller's plane is a fallback. If there is a surface, the point and normal at the middle
    // of the first one replace it; without one, projection is switched off, though the given
    // normal still goes to the offset.
    if (surfaces.GetSize()) {
        GkVector2d const mid = surfaces[0]->GetNaturalUVDomain().Evaluate(0.5, 0.5);
        long status = surfaces[0]->EvaluatePoint(mid, P);
        if (status == 1000)
            status = surfaces[0]->EvaluateNormal(mid, 0, 0, N);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    } else {
        project = 0;
    }
    // This first box supplies the diagonal for the gap; it is overwritten at the end with the box
    // of the returned geometry.
    long status = CalculateBoundingBox(box, 0);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    for (unsigned long i = 0; i < profile.curves.GetSize(); ++i) {
        GkCurve* made = nullptr;
        if (project)
            status = profile.curves[i]->CreatePlaneProjection(context, (GkProjectionType)0, P, N, N, made);
        else
            status = profile.curves[i]->Copy(context, made);
        if (status != 1000 || !made) {
            delete made;
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
        }
        GkVector3d start;
        GkVector3d span;
        // A curve that is straight within tolerance is replaced by an exact segment from start to
        // start + span: start (1,0,0) and span (4,0,0) end at (5,0,0). If the segment cannot be
        // built, the curve is kept as it was.
        if (made->IsKindOf(GK_TYPE_BSPLINE_CURVE) && made->IsLine(20, m_dTolerance, start, span)) {
            GkBSplineCurve* exact = nullptr;
            if (GkBSplineCurve::CreateLineSegment(context, 3, start, start + span, exact, 0) == 1000 && exact) {
                delete made;
                made = exact;
            } else {
                delete exact;
            }
        }
        // The slot is swapped only after the new curve is complete, so on an earlier failure the
        // holder still owns the old one.
        delete profile.curves[i];
        profile.curves[i] = made;
    }
    double const diagonal = box.GetSize().Length();
    // The gap scales with the profile: a diagonal of 200 and a factor of 0.001 give 0.2. A factor
    // of 0 falls back to 1e-5 of the diagonal, here 0.002.
    double gap = diagonal * gapFactor;
    if (gap == 0.0)
        gap = 1e-5 * diagonal;
    GkBrep* result = nullptr;
    status = GkPrimitiveCreation::OffsetProfile(context, profile.curves, gap, distance, offsetOption,
                                                invert == 0 ? 1 : 0, offsetSide, result, N);
    // A profile that does not offset is returned as it stands.
    GkBrep const* source = (status == 1000 && result) ? result : this;
    // Copies and box must be taken before result is deleted, because source may point to it. In
    // the fallback the copies come from this B-rep's own curves, not from the projected profile.
    status = my_copy_brep_curves(*source, context, curves);
    if (status == 1000)
        status = source->CalculateBoundingBox(box, 1);
    delete result;
    if (status != 1000) {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
        GKBREP_EDIT_FAIL(status);
    }
    return 1000;
}
