// Face editing of a B-rep: a face cut off along an inner loop, a new surface
// under a face, the local operation, removal of face sets, holes and bosses,
// and the rebuild of faces around non-manifold edges.

#include "GkBrep.h"
#include "GkBrepEditInternal.h"

#include "GkBSplineSurface.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkOffsetExecutive.h"
#include "GkOwningTopology.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkTopologyTraverser.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"

#include <cmath>

// ============================================================================
// Walks shared by the editing sources
// ============================================================================

void my_owner_edges(GkObject* owner, GkTA<GkEdge*>& edges)
{
    // The list is emptied before the owner is looked at, so a null owner or one of another type
    // leaves it empty and not with an earlier answer.
    edges.ReSet();
    if (!owner)
        return;
    if (owner->IsKindOf(GK_TYPE_CEDGE))
        static_cast<GkCEdge*>(owner)->GetEdges(edges);
    else if (owner->IsKindOf(GK_TYPE_EDGE))
        edges.Add(static_cast<GkEdge*>(owner));
}

// Gives the faces that stand on one owner. The composite test comes first, so that a composite
// owner yields its member faces even where it would also answer to the plain face type.
void my_owner_faces(GkObject* owner, GkTA<GkFace*>& faces)
{
    faces.ReSet();
    if (!owner)
        return;
    if (gktopo_IsCompositeFace(owner))
        static_cast<GkCFace*>(owner)->GetFaces(faces);
    else if (owner->IsKindOf(GK_TYPE_FACE))
        faces.Add(static_cast<GkFace*>(owner));
}

// Walks depth-first from the loop's face across manifold edges and appends the faces met at even
// depth. The start face has depth 0 and is added, a neighbour entered from it has depth 1 and is
// only marked, one entered from that has depth 2 and is added. The list is not emptied here, and
// faces that already carry the second mark stop the walk, so the marks must be fresh when it
// begins.
long my_mark_faces_to_delete(GkTA<GkFace*>& faces, GkLoop* loop, unsigned long depth)
{
    GkFace* face = loop ? loop->GetFace() : nullptr;
    if (!face)
        GKBREP_EDIT_FAIL(1006);
    // The mark is set before the neighbours are visited: it ends the recursion when the walk comes
    // back to this face by another edge.
    face->Mark2();
    GkContext const& context = *face->GetContext();
    GkTA<GkLoop*> loops(context);
    face->GetLoops(loops);
    GkTA<GkEdge*> edges(context);
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        edges.ReSet();
        loops[l]->GetEdges(edges);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkEdge* edge = edges[e];
            if (!edge->IsManifold())
                continue;
            GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
            GkEdgeuse* radial = primary ? primary->GetRadial() : nullptr;
            GkLoopuse* across = radial ? radial->GetLoopuse() : nullptr;
            GkLoop* next = across ? across->GetLoop() : nullptr;
            // The primary use may lie on either side of the edge. When its radial leads back to
            // this face, the neighbour is on the primary's own side. If both sides belong to this
            // face, as on a seam, the loop found is again this face's, and the mark test below
            // skips it.
            if (next && next->GetFace() == face) {
                GkLoopuse* own = primary->GetLoopuse();
                next = own ? own->GetLoop() : nullptr;
            }
            if (!next || !next->GetFace() || next->GetFace()->IsMarked2())
                continue;
            long const status = my_mark_faces_to_delete(faces, next, depth + 1);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
        }
    }
    // Added after the recursion, so the faces reached through this one stand before it in the
    // list. The depth is that of the path which got here first, not the shortest one.
    if (depth % 2 == 0)
        faces.Add(face);
    return 1000;
}

// ============================================================================
// A face from an inner loop
// ============================================================================

namespace {

// A point of a loop to test which face it lies in, with the tolerance that
// goes with it: on its first edge, else its first vertex.
long my_loop_sample(GkLoop* loop, GkVector3d& point, double& tolerance)
{
    GkContext const& context = *loop->GetContext();
    GkTA<GkEdge*> edges(context);
    loop->GetEdges(edges);
    if (edges.GetSize()) {
        GkEdge* edge = edges[0];
        GkCurve const* curve = edge->GetCurve();
        if (!curve)
            return 1006;
        // The parameter is a fraction of the edge's own interval, so it lies on the edge whatever
        // the curve's range: over [2, 4] it gives 2.69134. It also keeps the sample off the edge's
        // ends, where other edges meet.
        tolerance = edge->GetTolerance();
        return curve->EvaluatePoint(edge->GetInterval().Evaluate(0.34567), point);
    }
    // A loop without edges is a single point, and its vertex serves as the sample. With neither
    // edges nor vertices the answer is 1001, and point and tolerance are left as they came.
    GkTA<GkVertex*> vertices(context);
    loop->GetVertices(vertices);
    if (vertices.GetSize()) {
        point = vertices[0]->GetPoint();
        tolerance = vertices[0]->GetTolerance();
        return 1000;
    }
    return 1001;
}

} // namespace

// Turns an inner loop of a face into the outer loop of a new face on the same surface geometry.
// The new face is built and entered in the parent's shells first, then the loop moves over, and
// last the inner loops that now lie within the new face follow it. newFace stays null unless the
// whole sequence succeeds.
long GkBrep::MakeFaceFromLoopOnFace(GkFace* face, GkLoop* loop, GkFace*& newFace)
{
    newFace = nullptr;
    if (!face || !loop)
        GKBREP_EDIT_FAIL(1006);
    GkContext const& context = *GetContext();
    GkTA<GkLoop*> loops(context);
    face->GetLoops(loops);
    unsigned long at = 0;
    // The first loop of a face is taken as its outer one, here and in the walk at the end, so it
    // is refused, as is a loop that the face does not have.
    if (!loops.GetSize() || loops[0] == loop || !loops.FindElement(loop, at))
        GKBREP_EDIT_FAIL(1001);
    // These links are tested before anything is created, so a refusal up to here leaves the B-rep
    // as it was.
    GkFaceuse* parentUp = face->GetUpwardFaceuse();
    GkFaceuse* parentDown = parentUp ? parentUp->GetOtherFaceuse() : nullptr;
    if (!parentUp || !parentDown || !parentUp->GetShell() || !parentDown->GetShell())
        GKBREP_EDIT_FAIL(1006);

    GkFace* made = new (this) GkFace;
    if (!made)
        GKBREP_EDIT_FAIL(1006);
    GkSurface* parentSurface = face->GetSurfacePointer();
    if (m_bMakeComposites) {
        made->SetSurface(parentSurface);
    } else {
        // Without composites no surface is shared: the new face gets a copy that it owns, and
        // either face can later go without touching the other's surface.
        GkSurface* copy = nullptr;
        long const status = parentSurface ? parentSurface->CopyAndAddAnalytics(context, copy) : 1006;
        if (status != 1000 || !copy) {
            delete made;
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
        }
        copy->SetOwner(made);
        made->SetSurface(copy);
    }
    made->SetTolerance(m_dTolerance);
    made->SetUVDomain(face->GetUVDomain());
    GkFaceuse* up = new (this) GkFaceuse;
    GkFaceuse* down = new (this) GkFaceuse;
    if (!up || !down) {
        delete up;
        delete down;
        delete made;
        GKBREP_EDIT_FAIL(1006);
    }
    // Orientation 1 is the upward use and 2 the downward one. The two uses must name each other
    // and the face, since the other side is reached through GetOtherFaceuse, as was done for the
    // parent above.
    up->SetOrientation(1);
    down->SetOrientation(2);
    up->SetFace(made);
    down->SetFace(made);
    up->SetOtherFaceuse(down);
    down->SetOtherFaceuse(up);
    made->SetUpwardFaceuse(up);
    // Each use joins the shell on the same side of the parent. The two may be different shells,
    // when the parent separates two regions, so neither can stand in for the other.
    long status = parentUp->GetShell()->PostInsert(up);
    if (status == 1000)
        status = parentDown->GetShell()->PostInsert(down);
    if (status == 1000)
        status = m_pFaces->PostInsert(made);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    // A shared surface needs an owner that outlives either face: the two
    // faces join (or the new face joins) the composite face that holds it, as
    // faces made on one surface do; the parent alone would leave the new face
    // pointing at a freed surface once the parent goes.
    if (m_bMakeComposites && parentSurface) {
        // If the surface already belongs to a composite, the new face becomes a further member of
        // it; otherwise a composite is made from the parent and the new face and entered in the
        // B-rep's list.
        GkObject* owner = parentSurface->GetOwner();
        if (owner && gktopo_IsCompositeFace(owner)) {
            status = static_cast<GkCFace*>(owner)->AddFace(made);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
        } else {
            GkCFace* composite = new (this) GkCFace(face, made);
            if (!composite || m_pCFaces->PostInsert(composite) != 1000)
                GKBREP_EDIT_FAIL(1006);
        }
    }

    // The hole ran clockwise about the normal on the parent's upward side;
    // as the new face's outer loop it must run the other way, which its use
    // on the parent's lower side does: that use goes up.
    GkLoopuse* first = nullptr;
    GkLoopuse* second = nullptr;
    loop->GetLoopuses(first, second);
    status = face->RemoveLoop(loop);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    // The loop's leading use has to be exchanged between leaving the parent and entering the new
    // face, because InsertLoop works on the loop as it then stands.
    loop->SetLoopuse(second);
    status = made->InsertLoop(loop);
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    first->SetOrientation(1);
    second->SetOrientation(1);

    // The parent's other inner loops that lie inside the new face follow it.
    for (unsigned long i = 1; i < loops.GetSize(); ++i) {
        // The list was read before the move, so it still holds the loop that has become the outer
        // one, which is passed over. Starting at 1 leaves out the parent's own outer loop.
        GkLoop* other = loops[i];
        if (other == loop)
            continue;
        GkVector3d point;
        double tolerance = 0.0;
        status = my_loop_sample(other, point, tolerance);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        GkPointClass where;
        // A classification that fails is tried once more with a hundred times the tolerance, 0.1
        // for 0.001. If that fails too, the class is set to 100, which is not the 102 asked for
        // below, and the loop stays with the parent.
        if (made->Point3DClassify(point, tolerance, 0, where) != 1000 &&
            made->Point3DClassify(point, 100.0 * tolerance, 0, where) != 1000)
            where.SetPointClass(100);
        if (where.GetPointClass() != 102)
            continue;
        // Both faces are told before either changes, as the loop leaves one and enters the other.
        face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        made->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        status = face->RemoveLoop(other);
        if (status == 1000)
            status = made->InsertLoop(other);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    newFace = made;
    return 1000;
}

// ============================================================================
// A new surface under a face
// ============================================================================

long GkBrep::ReplaceSurface(GkFace* face, GkSurface* surface, int keepOld, GkTA<GkFace*>* changedFaces,
                            int keepUVCurves, int rebuildTrims, int skipOrientationCheck)
{
    if (changedFaces)
        changedFaces->ReSet();
    if (!face || !surface)
        GKBREP_EDIT_FAIL(1006);
    GkSurface* old = face->GetSurfacePointer();
    // A face without a surface is refused, since the old surface gives both the normal to compare
    // with and the owner that decides which faces change.
    if (!old)
        GKBREP_EDIT_FAIL(1006);
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> edges(context);
    face->GetEdges(edges);
    // The comparison needs the old surface still in place, so it runs before the exchange. A face
    // without edges offers no point to compare at and keeps its orientation.
    if (!skipOrientationCheck && edges.GetSize()) {
        GkEdge* edge = edges[0];
        GkEdgeuse* use = edge->GetEdgeuseOfFace(face);
        if (!use)
            GKBREP_EDIT_FAIL(1006);
        // The middle of the edge's own interval: a fixed 0.5 may lie off an
        // edge whose curve is not parameterized over [0, 1].
        GkVector3d point;
        GkVector3d binormal;
        GkVector2d uv;
        long status = use->EvaluateBinormal(edge->GetInterval().Evaluate(0.5), 0, point, binormal, nullptr, nullptr,
                                            &uv);
        GkVector3d before;
        if (status == 1000)
            status = old->EvaluateNormal(uv, 0, 0, before);
        GkSolution buffer[4];
        GkSolutionArray solutions(4, buffer);
        // The edge point is sought on the new surface within the edge's tolerance. The two
        // surfaces need not share a parameterization, so the parameters found on the old one
        // cannot be reused for the new normal.
        if (status == 1000)
            status = surface->GlobalPointSolve(surface->GetNaturalUVDomain(), 3, point, edge->GetTolerance(), nullptr,
                                               0, solutions);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        // No solution is not an error: the face then keeps its orientation. With several, the
        // first one decides.
        if (solutions.GetSize()) {
            GkVector2d const at(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
            GkVector3d after;
            status = surface->EvaluateNormal(at, 0, 0, after);
            // A negative product means that the new surface faces the other way: (0, 0, 1) before
            // and (0, 0, -1) after give -1, and the face is flipped. Perpendicular normals give 0
            // and change nothing.
            if (status == 1000 && after.Dot(before) < 0.0)
                status = face->FlipFaceOrientation();
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
        }
    }

    face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    // The old surface's owner may be a composite face. The new surface then goes to the composite
    // and its members, not just to the face passed in, so that none is left on the old surface. An
    // owner that is no face is replaced by the face itself.
    GkObject* owner = old->GetOwner();
    if (!owner || !owner->IsKindOf(GK_TYPE_FACE))
        owner = face;
    GkFace* ownerFace = static_cast<GkFace*>(owner);
    ownerFace->SetSurface(surface);
    surface->SetOwner(ownerFace);
    ownerFace->SetUVDomain(domain);
    GkTA<GkFace*> changed(context);
    if (gktopo_IsCompositeFace(owner))
        static_cast<GkCFace*>(owner)->GetFaces(changed);
    else
        changed.Add(ownerFace);
    for (unsigned long i = 0; i < changed.GetSize(); ++i) {
        GkFace* member = changed[i];
        // Parameter space curves are written in the old surface's parameters, so they go unless
        // the caller states that they hold on the new one too.
        if (!keepUVCurves)
            member->RemoveParameterSpaceCurves();
        member->SetUVDomain(domain);
        member->SetSurface(surface);
        if (changedFaces)
            changedFaces->Add(member);
    }
    // Only now has each member left the old surface. Deleting it before the loop above would leave
    // faces pointing at freed memory. With keepOld it is handed to AddDeletedSurface instead.
    if (keepOld)
        AddDeletedSurface(old);
    else
        delete old;
    // The trim curves are rebuilt in a second pass, when the members already stand on the new
    // surface. A failure here comes after the exchange and does not undo it. The six sums are
    // required by the call and not used.
    if (rebuildTrims) {
        for (unsigned long i = 0; i < changed.GetSize(); ++i) {
            double sums[6];
            long const status = changed[i]->CreateTrimCurves(1, nullptr, nullptr, sums[0], sums[1], sums[2], sums[3],
                                                             sums[4], sums[5]);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
        }
    }
    return 1000;
}

// ============================================================================
// The local operation
// ============================================================================

long GkBrep::LocalOperation(GkTA<GkFace*>& faces, GkTA<GkSurface*>& surfaces)
{
    // Holds the editing flag for the length of this call and puts the former value back on each
    // way out, the early failures included.
    GkTemporaryChangeValue<int> editing(EditInProgressFlag(), 1);
    GkContext const& context = *GetContext();
    GkTA<GkFace*> all(context);
    GetFaces(all);
    // The given surfaces are the operation's from here on: those that do not
    // enter the list are deleted, and the list is deleted at the end.
    GkTA<GkSurface*> list(context);
    GkTA<GkSurface*> given(context);
    given.Append(surfaces);
    auto release = [&]() {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
        for (unsigned long i = 0; i < given.GetSize(); ++i)
            delete given[i];
        list.ReSet();
        given.ReSet();
    };
    for (unsigned long f = 0; f < all.GetSize(); ++f) {
        GkFace* face = all[f];
        GkSurface* own = face->GetSurfacePointer();
        unsigned long k = 0;
        // A face that is listed with a surface takes that one; a face not listed, or listed with a
        // null or missing entry, goes on with a copy of its own. Either way one surface is added
        // for each face, so entry f of the list belongs to entry f of all.
        if (faces.FindElement(face, k) && k < given.GetSize() && given[k]) {
            GkSurface* s = given[k];
            // The slot is cleared as the surface is taken, otherwise release would delete it a
            // second time.
            given[k] = nullptr;
            if (s->GetType() != GK_TYPE_BSPLINE_SURFACE) {
                // Types derived from the B-spline surface are replaced by their plain B-spline
                // form. A surface of any other kind cannot be converted that way and ends the
                // operation.
                if (!s->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
                    delete s;
                    release();
                    GKBREP_EDIT_FAIL(1006);
                }
                GkSurface* plain = new (context) GkBSplineSurface(*static_cast<GkBSplineSurface*>(s));
                delete s;
                s = plain;
            }
            // Added before the checks, so that release frees it if one of them fails.
            list.Add(s);
            GkVector3d wanted;
            GkVector3d present;
            long status = s->EvaluateNormal(s->GetNaturalUVDomain().Evaluate(0.5, 0.5), 0, 0, wanted);
            // A face without a surface gives 1006 here, and the status tests then keep the
            // reparameterization below from reaching through the null pointer.
            if (status == 1000)
                status = own ? own->EvaluateNormal(face->GetUVDomain().Evaluate(0.5, 0.5), 0, 0, present) : 1006;
            // Exchanging U and V reverses a surface's normal, which brings the given surface to
            // the side the present one faces. The normals are compared at the middle of the given
            // surface's domain and of the face's domain.
            if (status == 1000 && wanted.Dot(present) < 0.0)
                status = s->SwapUV();
            // The given surface takes over the parameter range of the one it replaces. This
            // follows the exchange of U and V, so the range is laid over the final directions.
            if (status == 1000)
                status = s->Reparameterize(own->GetNaturalUVDomain());
            if (status != 1000) {
                release();
                GKBREP_EDIT_FAIL(status);
            }
        } else {
            GkSurface* copy = nullptr;
            long const status = own ? own->CopyAndAddAnalytics(context, copy) : 1006;
            if (status != 1000) {
                release();
                GKBREP_EDIT_FAIL(status);
            }
            list.Add(copy);
        }
    }
    GkExtent3d box;
    CalculateBoundingBox(box, 0);
    GkVector3d centre;
    double radius = 0.0;
    box.ComputeSphereBound(centre, radius);
    GkTA<GkFace*> none(context);
    GkBrep* result = nullptr;
    GkBrep* pieces = nullptr;
    long status = 1001;
    {
        // Geometry and executive live in this inner block because they refer to the faces and to
        // the list. Both are gone before the pieces are deleted and release frees the surfaces.
        GkLocalOperationGeometryCreation geometry(0.5 * radius, 0.5 * m_dTolerance, all, list);
        GkOffsetExecutive executive(context, GK_OFFSET_OPERATION_LOCAL, &geometry, this);
        executive.SetShellFaces(none);
        executive.SetExtendConvexEdges(1);
        status = executive.DoExtendedOffset(result);
        pieces = executive.GetOffsetBrep();
    }
    // The pieces go once the executive, which relates their elements, is gone.
    if (pieces != result)
        delete pieces;
    release();
    // Whatever status the executive gave, the caller sees 1001. The removal of the present faces
    // comes after this test, so it does not run for a failed operation.
    if (status != 1000) {
        delete result;
        GKBREP_EDIT_FAIL(1001);
    }
    status = RemoveFaces(all);
    GkTA<GkFace*> made(context);
    if (result) {
        result->GetFaces(made);
        if (status == 1000)
            status = result->CopyFaces(made, this);
        // The result is deleted after its faces have been copied, since the list made points into
        // it.
        delete result;
    }
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    return 1000;
}

// ============================================================================
// Removing faces, holes and bosses
// ============================================================================

long GkBrep::RemoveFaces(GkTA<GkFace*> const& faces)
{
    GkContext const& context = *GetContext();
    // Fresh marks let each edge and vertex be collected once, however many of the given faces
    // share it. Without them an edge between two removed faces would stand in the list twice and
    // be deleted twice.
    NewMark2();
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    GkTA<GkEdge*> faceEdges(context);
    GkTA<GkVertex*> faceVertices(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        if (!face)
            continue;
        faceEdges.ReSet();
        faceVertices.ReSet();
        // The boundary is read before the face goes, as it can no longer be asked for it
        // afterwards.
        face->GetEdges(faceEdges);
        face->GetVertices(faceVertices);
        for (unsigned long e = 0; e < faceEdges.GetSize(); ++e)
            if (!faceEdges[e]->IsMarked2()) {
                faceEdges[e]->Mark2();
                edges.Add(faceEdges[e]);
            }
        for (unsigned long v = 0; v < faceVertices.GetSize(); ++v)
            if (!faceVertices[v]->IsMarked2()) {
                faceVertices[v]->Mark2();
                vertices.Add(faceVertices[v]);
            }
        // The shells are repaired as the face goes: its edges are left as
        // wire edges, each in a shell of its own component, so that the
        // sweep below frees them and their vertices against consistent shells.
        long const status = DeleteFace(face);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        // An edge that still bounds a remaining face is not a wire edge, and stays with that face.
        if (!edges[e]->IsWire())
            continue;
        long const status = DeleteEdge(edges[e]);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    // Vertices follow the edges: one that still ends a remaining edge does not stand alone in a
    // shell, and is kept.
    for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
        if (!vertices[v]->IsShellVertex())
            continue;
        long const status = DeleteVertex(vertices[v]);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    return 1000;
}

namespace {

double const kHalfPi = 1.5707963267948966;

// Whether the angle between the face's binormal along the loop and the
// neighbour's normal selects the loop for the mode.
int my_hole_selected(double angle, unsigned long mode)
{
    // Mode 0 takes angles above a right angle, mode 1 those below, and any other mode both. An
    // angle of 2.0 is selected by mode 0 and not by mode 1, an angle of 1.0 the other way round,
    // and exactly a right angle by each mode.
    if (angle > kHalfPi)
        return mode != 1;
    if (angle < kHalfPi)
        return mode != 0;
    return 1;
}

} // namespace

// Works in two stages. The first goes through the shells of the infinite region and records the
// inner loops to close and the faces behind them, changing nothing in the topology but marks; the
// second deletes those faces and then the loops, so the lists walked in the first stage stay
// valid.
long GkBrep::RemoveHoles(unsigned long mode)
{
    GkTemporaryChangeValue<int> editing(EditInProgressFlag(), 1);
    GkContext const& context = *GetContext();
    GkTA<GkShell*> shells(context);
    if (m_pInfiniteRegion)
        m_pInfiniteRegion->GetShells(shells);
    GkTA<GkFace*> removal(context);
    GkTA<GkLoop*> recorded(context);
    GkTA<GkFace*> shellFaces(context);
    GkTA<GkLoop*> loops(context);
    GkTA<GkEdge*> loopEdges(context);
    GkTA<GkFace*> collected(context);
    for (unsigned long s = 0; s < shells.GetSize(); ++s) {
        shellFaces.ReSet();
        shells[s]->GetFaces(shellFaces);
        // The number of faces in the whole shell, against which the set behind a loop is measured
        // below.
        unsigned long const n = shellFaces.GetSize();
        for (unsigned long f = 0; f < n; ++f) {
            GkFace* face = shellFaces[f];
            loops.ReSet();
            face->GetLoops(loops);
            // Loop 0 is the outer boundary; holes and bosses start from the loops after it.
            for (unsigned long l = 1; l < loops.GetSize(); ++l) {
                GkLoop* loop = loops[l];
                GkLoopuse* use = loop->GetLoopuse();
                if (!use || use->IsVertexLoopuse())
                    continue;
                GkEdgeuse* eu = use->GetFirstEdgeuse();
                GkEdgeuse* radial = eu ? eu->GetRadial() : nullptr;
                if (!eu || !radial || !eu->GetEdge())
                    GKBREP_EDIT_FAIL(1006);
                double const s0 = eu->GetEdge()->GetInterval().Evaluate(0.5);
                GkVector3d point;
                GkVector3d binormal;
                GkVector3d otherPoint;
                GkVector3d otherBinormal;
                GkVector3d normal;
                // The binormal is taken on this face and the normal on the face across the same
                // edge, both at the same parameter, so that their angle tells which way the
                // neighbour leaves the loop.
                long status = eu->EvaluateBinormal(s0, 1, point, binormal, nullptr, nullptr, nullptr);
                if (status == 1000)
                    status = radial->EvaluateBinormal(s0, 1, otherPoint, otherBinormal, nullptr, &normal, nullptr);
                double angle = 0.0;
                if (status == 1000)
                    status = binormal.AngleBetween(normal, angle);
                if (status != 1000)
                    GKBREP_EDIT_FAIL(status);
                if (!my_hole_selected(angle, mode))
                    continue;
                GkFace* neighbour = radial->GetFace();
                // With the same face on both sides of the edge there is nothing behind the loop to
                // cut off. The case is reported and the loop left, without ending the whole call.
                if (neighbour == face) {
                    my_edit_report(1001, __LINE__);
                    continue;
                }
                // The marks on the loop's edges are the fence for the collection that starts at
                // the neighbour, so marks left from the loop before must be cleared first.
                NewMark2();
                loopEdges.ReSet();
                loop->GetEdges(loopEdges);
                for (unsigned long e = 0; e < loopEdges.GetSize(); ++e)
                    loopEdges[e]->Mark2();
                GkTopologyTraverser traverser;
                status = traverser.CollectFaces(neighbour, collected);
                if (status != 1000)
                    GKBREP_EDIT_FAIL(status);
                // When the collection takes in the whole shell, the loop cuts nothing off. A block
                // with a blind hole of one wall and one bottom has 8 faces, of which 2 are
                // collected, and they go. With a through hole of one wall it has 7, the walk
                // leaves by the far end and collects all 7, and the loop is left alone.
                if (collected.GetSize() == n)
                    continue;
                recorded.Add(loop);
                for (unsigned long c = 0; c < collected.GetSize(); ++c)
                    removal.Add(collected[c]);
            }
        }
    }
    GkTA<GkEdge*> edges(context);
    for (unsigned long f = 0; f < removal.GetSize(); ++f) {
        edges.ReSet();
        // The edges are read while the face still exists; the sweep below needs them after it has
        // been deleted.
        removal[f]->GetEdges(edges);
        long status = DeleteFaceAdvanced(removal[f], 1);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            // An edge between two faces of the removal becomes a wire edge when the second of them
            // goes, and is deleted then.
            if (!edges[e]->IsWire())
                continue;
            status = DeleteWireEdgeSimple(edges[e]);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
        }
    }
    for (unsigned long l = 0; l < recorded.GetSize(); ++l) {
        // The edges of a recorded loop still bound the face that stays, so the sweep above passed
        // them over and they are taken here.
        GkLoop* loop = recorded[l];
        loopEdges.ReSet();
        loop->GetEdges(loopEdges);
        for (unsigned long e = 0; e < loopEdges.GetSize(); ++e) {
            long const status = DeleteWireEdgeSimple(loopEdges[e]);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
        }
        GkFace* face = loop->GetFace();
        GkLoopuse* first = nullptr;
        GkLoopuse* second = nullptr;
        // The uses are fetched before the loop leaves its face, because they are deleted
        // separately below, ahead of the loop itself.
        loop->GetLoopuses(first, second);
        long const status = face ? face->RemoveLoop(loop) : 1006;
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        delete first;
        delete second;
        delete loop;
    }
    NewMark2();
    return 1000;
}

// ============================================================================
// Faces around non-manifold edges
// ============================================================================

long GkBrep::FixNonManifoldEdges()
{
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    GkTA<GkFace*> faces(context);
    GkTA<GkFace*> around(context);
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        GkEdge* edge = edges[e];
        // What remains are edges where more than two face uses meet: a manifold edge has two, a
        // lamina edge one and a wire edge none.
        if (edge->IsManifold() || edge->IsLamina() || edge->IsWire())
            continue;
        around.ReSet();
        edge->GetFaces(around);
        // A face can touch several such edges, and must be copied and removed once.
        for (unsigned long f = 0; f < around.GetSize(); ++f)
            faces.AddUnique(around[f]);
    }
    // The faces make a round trip: copied into a spare B-rep, removed here, and copied back, which
    // builds their topology anew. Until the first copy has succeeded nothing here is removed, so a
    // failure before that leaves the faces in place.
    GkBrep* spare = new (context) GkBrep;
    if (!spare)
        GKBREP_EDIT_FAIL(1006);
    spare->SetTolerance(m_dTolerance);
    long status = CopyFaces(faces, spare);
    if (status != 1000) {
        delete spare;
        GKBREP_EDIT_FAIL(status);
    }
    // Held, not left on: a B-rep left editing is refused by every later
    // classification.
    GkTemporaryChangeValue<int> editing(EditInProgressFlag(), 1);
    RemoveFaces(faces);
    GkTA<GkFace*> copies(context);
    spare->GetFaces(copies);
    status = spare->CopyFaces(copies, this);
    // The spare is deleted before the status is tested, so it is freed whether or not the copy
    // back succeeded.
    delete spare;
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    return 1000;
}
