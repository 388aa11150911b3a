// Geometry of a whole B-rep changed with its topology kept: straight curves
// to lines, everything to plain NURBS (and refined), geometry shrunk to what
// the topology uses, rigid motion with axis-wise scaling, mirroring, and the
// deform points of free-form deformation.

#include "GkBrep.h"
#include "GkBrepEditInternal.h"
#include "GkBrepOps.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkOffsetExecutive.h"
#include "GkOffsetSurface.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"

#include <cmath>

namespace {

// Makes the curve the curve of its owner and of every edge sharing it.
void my_give_curve(GkObject* owner, GkCurve* curve)
{
    // The curve must not be null, since its context is read here. The curve it replaces is not
    // freed here: callers delete that themselves, and only they know whether the edge owned it.
    curve->SetOwner(owner);
    if (owner && owner->IsKindOf(GK_TYPE_EDGE))
        static_cast<GkEdge*>(owner)->SetCurve(curve);
    GkTA<GkEdge*> edges(*curve->GetContext());
    my_owner_edges(owner, edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        edges[i]->SetCurve(curve);
}

// The first face that carries the owner's surface: the composite face's
// first member, or the face itself.
GkFace* my_first_face(GkObject* owner)
{
    // Composite faces must pass this kind test too, as they are told apart only afterwards. The
    // result is null for a missing owner, an owner that is no face, or a composite without
    // members, so callers have to expect null.
    if (!owner || !owner->IsKindOf(GK_TYPE_FACE))
        return nullptr;
    if (!gktopo_IsCompositeFace(owner))
        return static_cast<GkFace*>(owner);
    GkTA<GkFace*> faces(*owner->GetContext());
    my_owner_faces(owner, faces);
    return faces.GetSize() ? faces[0] : nullptr;
}

// A straight curve as a line over its natural interval: 1000 with the line,
// 1000 with null when it is not straight, or the conversion's failure.
long my_line_of(GkContext const& context, GkCurve const* curve, GkCurve*& line)
{
    // Callers must read both results: a status other than 1000 is a failure, while 1000 with a
    // null line only means that the curve stays as it is. In either case nothing is left for the
    // caller to delete.
    line = nullptr;
    long const status = curve->CreateAnalyticCurve(context, curve->GetNaturalInterval(), line);
    if (status != 1000) {
        delete line;
        line = nullptr;
        return status;
    }
    // The conversion can succeed with an analytic curve of another kind, which is of no use here
    // and is dropped.
    if (line && !line->IsKindOf(GK_TYPE_LINE)) {
        delete line;
        line = nullptr;
    }
    return 1000;
}

// Transform asks this before a non-uniform scale, to run the offset replacement only where there
// is something to replace. Null entries are skipped.
int my_has_offset_surface(GkBrep const& brep)
{
    GkTA<GkSurface*> surfaces(*brep.GetContext());
    brep.GetSurfaces(surfaces);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        if (surfaces[i] && surfaces[i]->IsKindOf(GK_TYPE_OFFSET_SURFACE))
            return 1;
    return 0;
}

// Euclidean points with a separate weight for rational geometry, plain
// points otherwise.
GkControlPointFormType my_form(int rational)
{
    return rational ? GK_POINT_FORM_EUCLIDEAN_WEIGHT : GK_POINT_FORM_EUCLIDEAN;
}

} // namespace

// ============================================================================
// Curves to lines
// ============================================================================

long GkBrep::ConvertCurvesToAnalytics(unsigned long& edgeCurves, unsigned long& trimCurves)
{
    // Works in three passes: curves of composite edges, curves of the remaining edges, then the uv
    // trim curves of the edgeuses. The counts are set to zero first and go up only for curves
    // really replaced, so curves that are lines already or not straight do not count.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    edgeCurves = 0;
    trimCurves = 0;
    NewMark2();
    GkContext const& context = *GetContext();
    GkTA<GkCEdge*> composites(context);
    GetCEdges(composites);
    GkTA<GkEdge*> members(context);
    for (unsigned long c = 0; c < composites.GetSize(); ++c) {
        GkCEdge* composite = composites[c];
        GkCurve* curve = composite->GetCurve();
        if (!curve || curve->IsKindOf(GK_TYPE_LINE))
            continue;
        composite->GetEdges(members);
        // The members share the composite's curve, so they are marked before the conversion is
        // tried. The second pass then leaves them alone, even when the curve turns out not to be
        // straight, and does not test the same curve again.
        for (unsigned long m = 0; m < members.GetSize(); ++m)
            members[m]->Mark2();
        GkCurve* line = nullptr;
        long const status = my_line_of(context, curve, line);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        if (!line)
            continue;
        ++edgeCurves;
        delete curve;
        my_give_curve(composite, line);
    }
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        GkEdge* edge = edges[e];
        GkCurve* curve = edge->GetCurve();
        if (edge->IsMarked2() || !curve || curve->IsKindOf(GK_TYPE_LINE))
            continue;
        GkCurve* line = nullptr;
        long const status = my_line_of(context, curve, line);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        if (!line)
            continue;
        ++edgeCurves;
        // An edge may use a curve that belongs to another object; only a curve owned by this very
        // edge is deleted.
        if (curve->GetOwner() == static_cast<GkObject*>(edge))
            delete curve;
        my_give_curve(edge, line);
    }
    GkTA<GkEdgeuse*> uses(context);
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        uses.ReSet();
        edges[e]->GetEdgeuses(uses);
        for (unsigned long u = 0; u < uses.GetSize(); ++u) {
            GkBSplineCurve* trim = uses[u]->GetUVTrimCurvePointer();
            if (!trim || trim->IsKindOf(GK_TYPE_LINE))
                continue;
            GkCurve* line = nullptr;
            long const status = my_line_of(context, trim, line);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
            if (!line)
                continue;
            // The cast below relies on lines being a kind of B-spline curve, which is also why a
            // trim curve can be tested for GK_TYPE_LINE above.
            line->SetOwner(uses[u]);
            // The line is the same curve within 1e-12: the edge needs no more room.
            uses[u]->SetUVTrimCurve(static_cast<GkBSplineCurve*>(line), 0.0);
            ++trimCurves;
        }
    }
    return 1000;
}

// ============================================================================
// To NURBS and refined
// ============================================================================

long GkBrep::TurnToNURBS()
{
    // Replaces analytic surfaces and curves by plain B-splines of the same shape, surfaces first.
    // IsKindOf also accepts derived types, whereas GetType equals the B-spline type only for a
    // plain one, so the pair of tests finds the analytic geometry built on B-spline data.
    GkContext const& context = *GetContext();
    GkTA<GkSurface*> surfaces(context);
    GetSurfaces(surfaces);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        GkSurface* surface = surfaces[i];
        GkObject* owner = surface ? surface->GetOwner() : nullptr;
        // Surfaces that no face owns are passed over; the others go on to be checked by kind.
        if (!owner || !owner->IsKindOf(GK_TYPE_FACE))
            continue;
        if (surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)) {
            if (surface->GetType() == GK_TYPE_BSPLINE_SURFACE)
                continue;
            // Copying through the base class takes over the B-spline part alone, and this is what
            // strips the analytic type from the copy.
            GkSurface* copy = new (context) GkBSplineSurface(*static_cast<GkBSplineSurface*>(surface));
            if (!copy)
                GKBREP_EDIT_FAIL(1006);
            long const status = ReplaceSurface(my_first_face(owner), copy, 0, nullptr, 0, 1, 1);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
        } else if (surface->IsKindOf(GK_TYPE_OFFSET_SURFACE)) {
            // The face stays on its offset surface, which now runs over a
            // plain copy of its base.
            GkOffsetSurface* offset = static_cast<GkOffsetSurface*>(surface);
            GkSurface* base = offset->GetBaseSurface();
            if (!base || !base->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
                GKBREP_EDIT_FAIL(1006);
            if (base->GetType() == GK_TYPE_BSPLINE_SURFACE)
                continue;
            GkSurface* copy = new (context) GkBSplineSurface(*static_cast<GkBSplineSurface*>(base));
            if (!copy)
                GKBREP_EDIT_FAIL(1006);
            // The new base is set before the old one is deleted, so the offset surface never
            // refers to a freed base.
            offset->SetBaseSurface(copy);
            delete base;
        } else {
            GKBREP_EDIT_FAIL(1001);
        }
    }
    GkTA<GkCurve*> curves(context);
    GetCurves(curves);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        GkCurve* curve = curves[i];
        if (!curve || !curve->IsKindOf(GK_TYPE_BSPLINE_CURVE))
            GKBREP_EDIT_FAIL(1006);
        GkObject* owner = curve->GetOwner();
        // Curves without an owner have no edge to receive a copy, and plain ones need none. The
        // kind test above comes first, so a curve that is no B-spline at all fails the call even
        // without an owner.
        if (!owner || curve->GetType() == GK_TYPE_BSPLINE_CURVE)
            continue;
        GkCurve* copy = new (context) GkBSplineCurve(*static_cast<GkBSplineCurve*>(curve));
        if (!copy)
            GKBREP_EDIT_FAIL(1006);
        // All edges get the copy before the old curve goes, which keeps them from holding a freed
        // pointer.
        my_give_curve(owner, copy);
        delete curve;
    }
    return 1000;
}

// Raises curves and surfaces to at least the given degree and then adds knots by distance. Degrees
// already higher are left alone. The lists are fetched after TurnToNURBS because that call
// replaces and deletes geometry, so earlier pointers would be stale.
long GkBrep::TurnToNURBSAndSubdivide(unsigned long degree, double distance)
{
    TurnToNURBS();
    GkContext const& context = *GetContext();
    GkTA<GkCurve*> curves(context);
    GetCurves(curves);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i] || !curves[i]->IsKindOf(GK_TYPE_BSPLINE_CURVE))
            GKBREP_EDIT_FAIL(1006);
        GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(curves[i]);
        // The degree goes up before knots are added: elevation raises the multiplicity of every
        // interior knot, so the other order would multiply the new knots too and give many more
        // control points.
        if (curve->GetDegree() < degree)
            curve->DegreeElevate(degree);
        // Curves are refined with a tenth of the surface distance; a distance of 5 gives 0.5 here
        // and 5 in both directions of a surface.
        long const status = curve->InsertKnotsByDistance(0.1 * distance);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    GkTA<GkSurface*> surfaces(context);
    GetSurfaces(surfaces);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        // An offset surface, which TurnToNURBS keeps on its face, is no B-spline surface and ends
        // the call with 1006.
        if (!surfaces[i] || !surfaces[i]->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            GKBREP_EDIT_FAIL(1006);
        GkBSplineSurface* surface = static_cast<GkBSplineSurface*>(surfaces[i]);
        for (GkSurfParamType direction = 0; direction < 2; ++direction)
            if (surface->GetDegree(direction) < degree)
                surface->DegreeElevate(direction, degree);
        long status = surface->InsertKnotsByDistance(0, distance);
        if (status == 1000)
            status = surface->InsertKnotsByDistance(1, distance);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    return 1000;
}

// ============================================================================
// Shrinking
// ============================================================================

long GkBrep::ShrinkGeometry()
{
    // Goes from faces to surfaces to curves. The order matters for the first two: a surface is cut
    // to the union of its faces' uv domains, so these must already have been tightened to the trim
    // curves.
    GkContext const& context = *GetContext();
    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        GkExtent2d box;
        // Only the box is read: the fits of the trim curves made for it are not.
        GkTrimFitsUnread unread(face);
        // A face whose box can't be calculated keeps the domain it has, and that domain still
        // counts when its surface is trimmed below.
        if (face->CalculateUVDomainFromTrimCurves(box) != 1000)
            continue;
        GkSurface const* surface = face->GetSurfacePointer();
        if (surface) {
            GkExtent2d const natural = surface->GetNaturalUVDomain();
            double bounds[4] = {box.GetMin().x, box.GetMin().y, box.GetMax().x, box.GetMax().y};
            double const edges[4] = {natural.GetMin().x, natural.GetMin().y, natural.GetMax().x,
                                     natural.GetMax().y};
            // Bounds within 1e-12 of the natural domain are set exactly on it, so rounding leaves
            // no sliver: with a natural minimum of 0, a box minimum of 3e-13 becomes 0, while 1e-9
            // stays.
            for (int k = 0; k < 4; ++k)
                if (std::fabs(bounds[k] - edges[k]) < 1e-12)
                    bounds[k] = edges[k];
            box = GkExtent2d(GkVector2d(bounds[0], bounds[1]), GkVector2d(bounds[2], bounds[3]));
        }
        face->SetUVDomain(box);
    }
    GkTA<GkSurface*> surfaces(context);
    GetSurfaces(surfaces);
    GkTA<GkFace*> members(context);
    for (unsigned long s = 0; s < surfaces.GetSize(); ++s) {
        GkSurface* surface = surfaces[s];
        GkObject* owner = surface ? surface->GetOwner() : nullptr;
        if (!owner || !owner->IsKindOf(GK_TYPE_FACE))
            continue;
        my_owner_faces(owner, members);
        GkExtent2d used;
        for (unsigned long m = 0; m < members.GetSize(); ++m) {
            GkExtent2d joined;
            used.Union(members[m]->GetUVDomain(), joined);
            used = joined;
        }
        GkExtent2d box;
        // The surface can't be cut to more than it covers, so the union is limited to the natural
        // domain. If the two don't meet, surface and faces stay as they are.
        if (used.Intersect(surface->GetNaturalUVDomain(), box) != 1000)
            continue;
        surface->TrimWithDomain(box);
        static_cast<GkFace*>(owner)->SetUVDomain(box);
        if (!gktopo_IsCompositeFace(owner))
            continue;
        for (unsigned long m = 0; m < members.GetSize(); ++m) {
            GkExtent2d inside;
            // Members of a composite face are clipped to the same box; otherwise a member's domain
            // could reach beyond the surface that was just trimmed.
            long const status = members[m]->GetUVDomain().Intersect(box, inside);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
            members[m]->SetUVDomain(inside);
        }
    }
    GkTA<GkCurve*> curves(context);
    GetCurves(curves);
    GkTA<GkEdge*> edges(context);
    for (unsigned long c = 0; c < curves.GetSize(); ++c) {
        GkCurve* curve = curves[c];
        // Only B-spline curves are cut down; the analytic ones keep their
        // natural extent, which costs nothing to carry.
        if (!curve || !curve->GetOwner() || !curve->IsKindOf(GK_TYPE_BSPLINE_CURVE))
            continue;
        my_owner_edges(curve->GetOwner(), edges);
        if (!edges.GetSize())
            continue;
        // Started from the first interval: an empty one may not be united.
        GkExtent1d used = edges[0]->GetInterval();
        // A shared curve has to cover all its edges: intervals [0, 1] and [1, 3] trim it to [0,
        // 3]. Trimming to one edge's interval would cut the curve away under the others.
        for (unsigned long e = 1; e < edges.GetSize(); ++e) {
            GkExtent1d joined;
            used.Union(edges[e]->GetInterval(), joined);
            used = joined;
        }
        long const status = curve->Trim(used);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    return 1000;
}

// ============================================================================
// Transforming
// ============================================================================

namespace {

bool my_finite_factor(double f)
{
    return f > 0.0 && std::isfinite(f);
}

} // namespace

// Scales along the axes first and then applies the placement, to vertices, curves and surfaces
// alike. A null scale means pure motion: tolerances stay untouched and nothing is converted. Bad
// factors are refused before the edit notification and before any change.
long GkBrep::Transform(GkAxis2Placement const& placement, GkVector3d const* scale)
{
    // A mirror is not a scale: it would turn every faceuse inside out. A
    // zero factor folds the solid flat (the edit then never ends), and one
    // not finite puts its points at NaN.
    if (scale && (scale->x < 0.0 || scale->y < 0.0 || scale->z < 0.0))
        GKBREP_EDIT_FAIL(1007);
    // NaN compares false with everything, so it gets past the negative test above and is caught
    // only here.
    if (scale && !(my_finite_factor(scale->x) && my_finite_factor(scale->y) && my_finite_factor(scale->z)))
        GKBREP_EDIT_FAIL(1007);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkContext const& context = *GetContext();
    double r = 1.0;
    GkVector3d working(1.0, 1.0, 1.0);
    if (scale) {
        r = scale->GetMaxDimension();
        // Tolerances grow with the largest factor, so they still cover the gaps in the most
        // stretched direction: factors (2, 3, 1) turn 0.001 into 0.003. The comparisons below
        // already use the scaled value.
        m_dTolerance *= r;
        working = *scale;
        // Factors that nearly match x are made equal to it: with a tolerance of 0.001, (2, 2.0004,
        // 2) works as (2, 2, 2). Only x is compared, so (1, 2, 2.0004) stays as given.
        if (std::fabs(working.x - working.y) < m_dTolerance)
            working.y = working.x;
        if (std::fabs(working.x - working.z) < m_dTolerance)
            working.z = working.x;
        // Uniformity is judged on the factors as passed in and far more tightly than above. For x
        // = 2 the limit is 3e-12, so (2, 2.0004, 2) still takes the conversion to NURBS although
        // its working factors are equal.
        double const uniform = 1e-12 * (std::fabs(scale->x) + 1.0);
        if (!(std::fabs(scale->x - scale->y) < uniform && std::fabs(scale->x - scale->z) < uniform)) {
            // Analytic geometry refuses a non-uniform scale. Only offset
            // surfaces need replacing; a B-rep without any has nothing to
            // hand over.
            if (my_has_offset_surface(*this)) {
                long const status = GkOffsetExecutive::ReplaceImplicitOffsets(this, 10.0 * m_dTolerance);
                if (status != 1000)
                    GKBREP_EDIT_FAIL(status);
            }
            TurnToNURBS();
        }
    }
    // Curves and surfaces get the evened-out factors, the same ones the vertices are multiplied
    // by; mixing them with the raw scale would pull edges off their vertices.
    GkVector3d const* factors = scale ? &working : nullptr;

    GkTA<GkVertex*> vertices(context);
    GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = vertices[i];
        vertex->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        GkVector3d point = vertex->GetPoint();
        if (scale) {
            // The scaling acts about the origin before the placement moves the point; swapping the
            // two would also scale the placement's own offset.
            point = GkVector3d(point.x * working.x, point.y * working.y, point.z * working.z);
            vertex->SetTolerance(vertex->GetTolerance() * r, 0);
        }
        GkVector3d moved;
        placement.TransformPoint(point, moved);
        vertex->SetPoint(moved);
    }

    GkTA<GkCurve*> curves(context);
    GetCurves(curves);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            GKBREP_EDIT_FAIL(1006);
        long const status = curves[i]->Transform(placement, factors);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }

    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    GkTA<GkFace*> natural(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (scale)
            faces[i]->SetTolerance(faces[i]->GetTolerance() * r);
        // The naturally trimmed faces are noted before any surface is touched, and the flag is set
        // on them again after the surface loop, which may have put new surfaces on them.
        if (faces[i]->IsNaturallyTrimmed())
            natural.Add(faces[i]);
    }

    GkTA<GkSurface*> surfaces(context);
    GetSurfaces(surfaces);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        GkSurface* surface = surfaces[i];
        if (!surface)
            GKBREP_EDIT_FAIL(1006);
        GkFace* face = my_first_face(surface->GetOwner());
        if (face)
            face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        // A surface that takes the transform is done. One that refuses gets a second chance as a
        // plain B-spline copy, which needs B-spline data to copy from and a face to carry it.
        if (surface->Transform(placement, factors) == 1000)
            continue;
        if (!surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE) || !face)
            GKBREP_EDIT_FAIL(1001);
        // The plain copy is moved before it goes on the face, so that the
        // trim curves are built on the surface the face keeps; a copy that
        // refuses too would leave the face behind its edges.
        GkSurface* copy = new (context) GkBSplineSurface(*static_cast<GkBSplineSurface*>(surface));
        if (!copy)
            GKBREP_EDIT_FAIL(1006);
        if (copy->Transform(placement, factors) != 1000) {
            // The copy is not on the face yet, so nobody else would free it.
            delete copy;
            GKBREP_EDIT_FAIL(1001);
        }
        long const status = ReplaceSurface(face, copy, 0, nullptr, 0, 1, 1);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    for (unsigned long i = 0; i < natural.GetSize(); ++i)
        natural[i]->SetIsNaturallyTrimmed(1);

    if (scale) {
        GkTA<GkEdge*> edges(context);
        GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            edges[i]->SetTolerance(edges[i]->GetTolerance() * r, 0);
    }
    return 1000;
}

// ============================================================================
// Mirroring
// ============================================================================

long GkBrep::Mirror(GkAxis2Placement const& placement)
{
    // Vertices are moved in place, while curves and surfaces are replaced by mirrored ones. A
    // reflection also reverses orientation, so the order of edgeuses around edges and the shells
    // on the two sides of a face are changed to match.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkContext const& context = *GetContext();
    GkTA<GkVertex*> vertices(context);
    GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        vertices[i]->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        GkVector3d mirrored;
        placement.MirrorPoint(vertices[i]->GetPoint(), mirrored);
        vertices[i]->SetPoint(mirrored);
    }

    GkTA<GkCurve*> curves(context);
    GetCurves(curves);
    GkTA<GkEdge*> edges(context);
    GkTA<GkEdgeuse*> uses(context);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        GkCurve* curve = curves[i];
        if (!curve)
            GKBREP_EDIT_FAIL(1006);
        GkObject* owner = curve->GetOwner();
        if (owner && owner->IsKindOf(GK_TYPE_EDGE))
            static_cast<GkEdge*>(owner)->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        GkCurve* mirrored = nullptr;
        long const status = curve->CreateMirrorCurve(context, placement, mirrored);
        // Success without a curve counts as a failure too and is reported as 1006, so that the
        // caller never sees 1000 for an unfinished mirror.
        if (status != 1000 || !mirrored) {
            delete mirrored;
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
        }
        my_give_curve(owner, mirrored);
        my_owner_edges(owner, edges);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            // The mirror turns the radial order round the edge about.
            uses.ReSet();
            edges[e]->GetEdgeuses(uses);
            // All uses are taken off before any goes back; the array keeps them meanwhile.
            for (unsigned long u = 0; u < uses.GetSize(); ++u)
                edges[e]->Remove(uses[u]);
            for (unsigned long u = 0; u < uses.GetSize(); ++u) {
                // Uses go back with the two of each pair exchanged: four are inserted in the order
                // 1, 0, 3, 2. With an odd count the last has no partner and keeps its turn, so
                // three go in as 1, 0, 2.
                unsigned long const k = (u % 2 == 0) ? (u + 1 < uses.GetSize() ? u + 1 : u) : u - 1;
                edges[e]->PostInsert(uses[k]);
            }
        }
        delete curve;
    }

    GkTA<GkSurface*> surfaces(context);
    GetSurfaces(surfaces);
    GkTA<GkFace*> faces(context);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        GkSurface* surface = surfaces[i];
        if (!surface)
            GKBREP_EDIT_FAIL(1006);
        GkObject* owner = surface->GetOwner();
        GkFace* face = my_first_face(owner);
        if (face)
            face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        GkSurface* mirrored = nullptr;
        GkSurface* copy = nullptr;
        long status = surface->CreateMirrorSurface(context, placement, mirrored);
        if (status == 1000 && mirrored)
            status = mirrored->CopyAndAddAnalytics(context, copy);
        // The mirrored surface is only a step towards the copy and is deleted on success and
        // failure alike; the copy is what the faces keep.
        delete mirrored;
        if (status != 1000 || !copy) {
            delete copy;
            GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
        }
        copy->SetOwner(owner);
        // A composite owner holds the surface itself besides its members, so it is set here and
        // the members in the loop below.
        if (owner && owner->IsKindOf(GK_TYPE_FACE))
            static_cast<GkFace*>(owner)->SetSurface(copy);
        my_owner_faces(owner, faces);
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            faces[f]->SetSurface(copy);
            GkFaceuse* up = nullptr;
            GkFaceuse* down = nullptr;
            faces[f]->GetFaceuses(up, down);
            GkShell* upShell = up ? up->GetShell() : nullptr;
            GkShell* downShell = down ? down->GetShell() : nullptr;
            // Mirroring the u and v tangents flips their cross product relative to the mirrored
            // space, so what lay above the face now lies below. The two faceuses therefore trade
            // shells. Within one shell, or with a side that has no shell, there is nothing to
            // trade.
            if (!upShell || !downShell || upShell == downShell)
                continue;
            upShell->Remove(up);
            downShell->Remove(down);
            downShell->PostInsert(up);
            upShell->PostInsert(down);
        }
        delete surface;
    }

    GkTA<GkRegion*> regions(context);
    GetRegions(regions);
    if (regions.GetSize() >= 2) {
        // The flag reads 0 only for this block, while the infinite region is looked for again
        // among the mirrored regions. With fewer than two regions there is no choice to make.
        GkTemporaryChangeValue<int> editing(EditInProgressFlag(), 0);
        long const status = FindAndSetInfiniteRegion(nullptr);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    return 1000;
}

// ============================================================================
// Deform points
// ============================================================================

namespace {

// Walks the deform points in their fixed order: vertices, then the control
// points of the curves, then those of the surfaces (u outer, v inner). The
// visit sees each point; with write set, what it leaves there is stored back
// with the point's own weight.
template <class Visit> long my_walk_deform_points(GkBrep const& brep, int write, Visit visit)
{
    // GetDeformPoints and SetDeformPoints both go through this walk, which is what makes index i
    // mean the same point in both. Changing the order here changes it for both, but breaks point
    // arrays that callers have kept from before.
    GkContext const& context = *brep.GetContext();
    GkTA<GkVertex*> vertices(context);
    brep.GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVector3d point = vertices[i]->GetPoint();
        long const status = visit(point);
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        if (write)
            vertices[i]->SetPoint(point);
    }
    GkTA<GkCurve*> curves(context);
    brep.GetCurves(curves);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        // Control points exist only on B-spline geometry, so any other curve or a null entry ends
        // the walk with 1006.
        if (!curves[i] || !curves[i]->IsKindOf(GK_TYPE_BSPLINE_CURVE))
            GKBREP_EDIT_FAIL(1006);
        GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(curves[i]);
        // The Euclidean form gives the visit the real position. For weight 0.5 at (2, 0, 0) the
        // homogeneous form would hold (1, 0, 0), and a deformation would move the wrong point.
        GkControlPointFormType const form = my_form(curve->IsRational());
        for (unsigned long k = 0; k < curve->GetNumberControlPoints(); ++k) {
            GkVector3d point;
            double weight = 1.0;
            long status = curve->GetControlPoint(form, k, point, weight);
            if (status == 1000)
                status = visit(point);
            if (status == 1000 && write)
                status = curve->SetControlPoint(form, k, point, weight);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
        }
    }
    GkTA<GkSurface*> surfaces(context);
    brep.GetSurfaces(surfaces);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        if (!surfaces[i] || !surfaces[i]->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            GKBREP_EDIT_FAIL(1006);
        GkBSplineSurface* surface = static_cast<GkBSplineSurface*>(surfaces[i]);
        GkControlPointFormType const form = my_form(surface->IsRational());
        // Within one surface, point (u, v) comes at u times the v count plus v: in a 3 by 2 net,
        // (2, 1) is number 5, counted from 0.
        for (unsigned long u = 0; u < surface->GetNumberControlPoints(0); ++u)
            for (unsigned long v = 0; v < surface->GetNumberControlPoints(1); ++v) {
                GkVector3d point;
                double weight = 1.0;
                long status = surface->GetControlPoint(form, u, v, point, weight);
                if (status == 1000)
                    status = visit(point);
                if (status == 1000 && write)
                    status = surface->SetControlPoint(form, u, v, point, weight);
                if (status != 1000)
                    GKBREP_EDIT_FAIL(status);
            }
    }
    return 1000;
}

} // namespace

// Reads only, since write is 0. The array is emptied first, and after a failure it holds just the
// points reached so far.
long GkBrep::GetDeformPoints(GkTA<GkVector3d>& points) const
{
    points.ReSet();
    return my_walk_deform_points(*this, 0, [&points](GkVector3d& point) {
        points.Add(point);
        return 1000L;
    });
}

long GkBrep::SetDeformPoints(GkTA<GkVector3d> const& points)
{
    // The array must match the walk point for point, normally one filled by GetDeformPoints with
    // the topology and control point counts unchanged since.
    unsigned long next = 0;
    long const status = my_walk_deform_points(*this, 1, [&](GkVector3d& point) {
        // Too short an array stops the walk here, when the points before it are already stored.
        // The L suffixes matter: the returns of a lambda must agree on one type, and the walk
        // expects long.
        if (next >= points.GetSize())
            return 1001L;
        point = points[next++];
        return 1000L;
    });
    if (status != 1000)
        return status;
    // Surplus points show only after the walk: with 12 given for 10 places, all 10 are stored
    // before 1001 is reported.
    if (next != points.GetSize())
        GKBREP_EDIT_FAIL(1001);
    return 1000;
}
