// The imprint of a fillet patch on the model before the fillet-face B-rep is
// merged in, and the choice, after the merge, of the model faces the fillet
// has cut off. The rails and side curves of the patch are known to lie on
// model faces, so they are put in as intersection topology directly and the
// surface pairs they stand for are recorded as needing no intersection.

#include "GkFilletGeom.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletRailInternal.h"
#include "GkFilletSolver.h"
#include "GkPointClass.h"
#include "GkSurface.h"
#include "GkTopologyIntersector.h"
#include "GkTopologyIntersectorInternal.h"
#include "GkTopologyTraverser.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// Returns from the enclosing function after reporting, so whatever must be freed on failure has to
// be freed before it or held by an object with a destructor.
#define GKFI_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfi_code = (code);                                                                                 \
        GK_REPORT(gkfi_code);                                                                                          \
        return gkfi_code;                                                                                              \
    } while (0)

namespace {

// Twenty degrees: the angle at which the extension of a side face and the
// face itself are taken as coincident.
double const kCoincidenceAngle = 0.3490658503988659;
// A quarter turn in radians, the limit between keeping and exchanging the two faces in
// my_extend_side_face.
double const kRightAngle = 1.5707963267948966;
// The point class that, for the middle of a side curve, sends InsertIntersectionTopology to
// my_extend_side_face.
long const kPointOffFace = 100;

// The face edge of a fillet edge when the executive still lists it as one to
// insert; null otherwise.
GkEdge* my_eligible_face_edge(GkFilletEdge* edge, GkAttribute* marker)
{
    // Without a face edge or a marker nothing is eligible, and callers simply pass the edge over.
    GkEdge* const faceEdge = edge->GetFilletBrepEdge();
    if (!faceEdge || !marker)
        return nullptr;
    // The marker's users are the list of edges to insert; membership is tested by pointer identity
    // after a cast to the common base.
    GkTA<GkAObject*> users(0, nullptr, 0);
    marker->GetUsers(users);
    for (unsigned long i = 0; i < users.GetSize(); ++i)
        if (users[i] == static_cast<GkAObject*>(faceEdge))
            return faceEdge;
    return nullptr;
}

// All arrays are empty, so the pair is put on record without a single curve. A failure is not
// reported here; the callers do that.
long my_register_pair(GkTopologyIntersector& intersector, GkSurface* a, GkSurface* b)
{
    GkTA<GkCurve*> curves(0, nullptr, 0), uv1(0, nullptr, 0), uv2(0, nullptr, 0);
    GkTA<GkTsectCurveType> types(0, nullptr, 0);
    GkTA<double> values(0, nullptr, 0);
    return intersector.RegisterExistingSSI(a, b, curves, uv1, uv2, types, values);
}

// A rail clear on its original face (gkfs_RailClearOnFace) meets no vertex
// and no edge of it but the seam: the face's classification of it, which
// asks them all, takes its records from the seam alone. At the seam the one
// piece ends on its two ends; between them it lies inside the face, which
// the face's end tests find. Without a seam the face's sample of the piece
// decides, as in the face's classification. Any other outcome is left to
// the face.
class RailOnFace : public gkti_PrimaryAnswer {
public:
    // Only references are kept, so solver and rail must outlive the object.
    // InsertIntersectionTopology makes one on the stack for each merge call.
    RailOnFace(const GkFilletSolver& solver, const GkFilletEdge& rail) : m_rSolver(solver), m_rRail(rail) {}

    // True means the classification in cc has been completed here; false hands it back to the face
    // in its initial state.
    bool Answer(GkCurveClass& cc, const GkFace& face, long& status) override
    {
        const GkCurve* const curve = cc.GetCurve();
        const GkSurface* const surface = face.GetSurface();
        // The shortcut holds for nothing but this rail's own curve on its own original face, still
        // in one unclassified piece. Anything else is declined before cc is touched.
        if (&face != m_rRail.GetOriginalFace() || curve != m_rRail.GetCurve() || !curve || curve->GetDim() != 3 ||
            !surface || cc.GetSize() != 1 || curve->IsDegenerate(1e-12))
            return false;
        // Filled in by the clearance test when the face has a seam the rail can meet; it stays
        // null otherwise.
        const GkEdge* seam = nullptr;
        if (!gkfs_RailClearOnFace(m_rSolver, m_rRail, &face, cc.GetTolerance(), &seam))
            return false;
        // With no edge to meet, the rail cannot change class along its length, so classifying its
        // one interval is enough.
        if (!seam) {
            status = cc.ClassifyFaceInterval(0, 1, &face, nullptr);
            return status == 1000 || Undo(cc);
        }
        GkEdge* buffer[1];
        GkTA<GkEdge*> edges(1, buffer, 0);
        // The cast only satisfies the array's element type.
        edges.Add(const_cast<GkEdge*>(seam));
        status = cc.IntersectEdges(edges, *surface, 0, nullptr);
        // More than one piece would mean that the seam cuts the rail between its ends, which this
        // shortcut does not cover.
        if (status != 1000 || cc.GetSize() != 1)
            return Undo(cc);
        GkCurveInterval& piece = cc[0];
        // Both ends must lie on this very seam and the interior must still be undecided; otherwise
        // the records do not match the expected picture and are discarded.
        if (piece.m_sStartClass.m_lPointClass != GK_POINT_ON_EDGE || piece.m_sStartClass.m_pObject != seam ||
            piece.m_sEndClass.m_lPointClass != GK_POINT_ON_EDGE || piece.m_sEndClass.m_pObject != seam ||
            piece.m_sInteriorClass.m_lPointClass != GK_POINT_UNKNOWN)
            return Undo(cc);
        // The interior is settled by hand: it touches no edge, so it lies in the face.
        piece.m_sInteriorClass.m_lPointClass = GK_POINT_ON_FACE;
        piece.m_sInteriorClass.m_pObject = const_cast<GkFace*>(&face);
        return true;
    }

private:
    // The classification as it was given, for the face to make.
    static bool Undo(GkCurveClass& cc)
    {
        // Shrinks to one piece and rebuilds it from the whole interval, which drops every class
        // set so far. It returns false so that Answer can end with it directly.
        cc.SetSize(1);
        cc[0] = GkCurveInterval(cc.GetInterval());
        return false;
    }

    const GkFilletSolver& m_rSolver;
    const GkFilletEdge& m_rRail;
};

// The rail and every further piece of that side.
void my_rail_pieces(GkFilletGeom& geom, unsigned long rail, GkTA<GkFilletEdge*>& pieces)
{
    // Clears the caller's array, so one array serves both sides in turn. The rail comes first and
    // null entries are left out.
    pieces.ReSet();
    if (geom.GetRail(rail))
        pieces.Add(geom.GetRail(rail));
    GkTA<GkFilletEdge*>& more = geom.GetRailPieces(rail);
    for (unsigned long i = 0; i < more.GetSize(); ++i)
        if (more[i])
            pieces.Add(more[i]);
}

// Also hands back the distance, so the caller can judge the match. An empty list gives null and
// 1e20; of equally near vertices the first wins.
GkVertex* my_nearest_vertex(const GkTA<GkVertex*>& vertices, const GkVector3d& point, double& best)
{
    GkVertex* found = nullptr;
    best = 1e20;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        double const d = (vertices[i]->GetPoint() - point).Length();
        if (d < best) {
            best = d;
            found = vertices[i];
        }
    }
    return found;
}

// The side curve runs outside its original side face: the face's surface is
// put into brep as an untrimmed face, the part outside the side face is kept
// and split by the side curve, the piece beyond the curve removed, and the
// side curve glued to the face edge.
long my_extend_side_face(GkTopologyIntersector& intersector, GkBrep* brep, GkFilletEdge* side, GkFace* face,
                         GkEdge* faceEdge)
{
    GkSurface* const surface = face->GetSurface();
    GkBrep* const faceBrep = face->GetBrep();
    if (!surface || !faceBrep || !side->GetCurve())
        GKFI_FAIL(1006);
    const GkContext& context = *faceBrep->GetContext();

    // The new face needs a surface of its own, since the side face goes on using the original.
    GkSurface* extension = nullptr;
    long status = surface->CopyAndAddAnalytics(context, extension);
    if (status != 1000)
        GKFI_FAIL(status);
    GkFace* untrimmed = nullptr;
    // Once a face exists it holds the surface, so the copy is deleted here only if no face was
    // made.
    status = brep->CreateFaceFromSurface(extension, extension->GetNaturalUVDomain(), untrimmed);
    if (status != 1000) {
        if (!untrimmed)
            delete extension;
        GKFI_FAIL(status);
    }

    // The scratch copy of the side face lives only here.
    struct ScratchBrep {
        GkBrep* m_pBrep;
        ~ScratchBrep() { delete m_pBrep; }
    } scratch{new (context) GkBrep};
    // The scratch model takes over the side face's tolerance before the copy goes in.
    scratch.m_pBrep->SetTolerance(face->GetTolerance());
    GkTA<GkFace*> one(context);
    one.Add(face);
    status = faceBrep->CopyFaces(one, scratch.m_pBrep);
    if (status != 1000)
        GKFI_FAIL(status);
    GkTA<GkFace*> copies(context);
    scratch.m_pBrep->GetFaces(copies);
    // The merge below compares against one face only, so any other outcome of the copy is an
    // error.
    if (copies.GetSize() != 1 || !copies[0]->GetSurface())
        GKFI_FAIL(1001);

    // Declared after the scratch model, so it is destroyed first and never outlives the model it
    // refers to.
    GkTopologyIntersector local(context, brep, scratch.m_pBrep, face->GetTolerance(), kCoincidenceAngle);
    GkTA<GkFace*> coincident(context), otherCoincident(context);
    // Imprints the copied side face on the untrimmed one. The part of brep that coincides with it
    // must be a single face.
    status = local.MergeCoincidentSurfaces(extension, copies[0]->GetSurface(), coincident, otherCoincident);
    if (status != 1000)
        GKFI_FAIL(status);
    if (coincident.GetSize() != 1)
        GKFI_FAIL(1001);
    // Removing the coinciding part leaves what lies outside the side face.
    status = brep->DeleteFace(coincident[0]);
    if (status != 1000)
        GKFI_FAIL(status);
    // The remaining face is found through the surface, whose owner it now is.
    GkFace* const outside = dynamic_cast<GkFace*>(extension->GetOwner());
    if (!outside)
        GKFI_FAIL(1006);

    // The ends come from the edge's interval, since the edge may use only part of its curve.
    GkExtent1d const interval = side->GetInterval();
    GkVector3d p0, p1;
    status = side->GetCurve()->EvaluatePoint(interval.GetMin(), p0);
    if (status == 1000)
        status = side->GetCurve()->EvaluatePoint(interval.GetMax(), p1);
    if (status != 1000)
        GKFI_FAIL(status);
    GkTA<GkVertex*> vertices(context);
    outside->GetVertices(vertices);
    // The side curve must start and end at existing vertices of the outside face, so the nearest
    // ones are looked up.
    double d0 = 1e20, d1 = 1e20;
    GkVertex* const vs = my_nearest_vertex(vertices, p0, d0);
    GkVertex* const ve = my_nearest_vertex(vertices, p1, d1);
    if (!vs || !ve)
        GKFI_FAIL(1006);
    // A gap beyond the tolerance is reported but does not stop the work; the nearest vertices are
    // still used.
    if (d0 > face->GetTolerance() || d1 > face->GetTolerance()) {
        gkos_ErrorMessage(1023, GK_FILE, __LINE__, "Possible problem in merging side curve");
        GK_REPORT(1001);
    }

    // The new edge takes over the curves it is given, so it gets copies and the side edge keeps
    // its own.
    GkCurve* curveCopy = nullptr;
    GkBSplineCurve* uvCopy = nullptr;
    status = side->GetCurve()->Copy(context, curveCopy);
    if (status != 1000)
        GKFI_FAIL(status);
    // The parameter curve is optional; without one a null is passed on. If its copy fails, the
    // space curve's copy has no owner yet and is freed here.
    if (GkBSplineCurve* const uv = side->GetOriginalUVCurve()) {
        GkCurve* copied = nullptr;
        status = uv->Copy(context, copied);
        if (status != 1000) {
            delete curveCopy;
            GKFI_FAIL(status);
        }
        uvCopy = static_cast<GkBSplineCurve*>(copied);
    }
    GkEdge* made = nullptr;
    GkLoop* loop = nullptr;
    GkFace* other = nullptr;
    status = brep->MakeEdgeInFace(outside, vs, ve, curveCopy, uvCopy, interval, static_cast<GkOrTy>(1),
                                  outside->GetTolerance(), made, loop, other);
    if (status != 1000) {
        // A refusal after the edge went into the model leaves the copies
        // with their new owners, which delete them.
        if (!made && !curveCopy->GetOwner())
            delete curveCopy;
        if (!made && uvCopy && !uvCopy->GetOwner())
            delete uvCopy;
        GKFI_FAIL(status);
    }
    // A null face means the new edge did not divide the outside face, so there is no piece to
    // remove.
    if (!other)
        GKFI_FAIL(1006);

    // The piece on the far side of the new edge from the neighbour that
    // continues the curve's direction is the one beyond the side curve.
    GkVector3d d[2];
    // Index 0 receives the point and index 1 the first derivative, here the side curve's direction
    // at its start.
    status = curveCopy->Evaluate(interval.GetMin(), 1, 0, d);
    if (status != 1000)
        GKFI_FAIL(status);
    GkVector3d const t1 = d[1];
    GkEdgeuse* u = made->GetPrimaryEdgeuse();
    if (u && u->GetOrientation() != static_cast<GkOrTy>(1))
        u = u->GetRadial();
    GkEdgeuse* const next = u ? u->GetCWEdgeuse() : nullptr;
    GkEdge* const e2 = next ? next->GetEdge() : nullptr;
    if (!u || !e2 || !e2->GetCurve())
        GKFI_FAIL(1006);
    GkExtent1d const i2 = e2->GetInterval();
    GkVector3d t2;
    if (u->GetOrientation() == static_cast<GkOrTy>(1)) {
        status = e2->GetCurve()->Evaluate(i2.GetMax(), 1, 1, d);
        t2 = d[1];
    } else {
        status = e2->GetCurve()->Evaluate(i2.GetMin(), 1, 0, d);
        t2 = -d[1];
    }
    if (status != 1000)
        GKFI_FAIL(status);
    // By default the face of u goes. If the directions differ by more than a right angle, the
    // other one goes instead: t1=(1,0,0) with t2=(1,1,0) is 45 degrees and leaves the choice,
    // t2=(-1,1,0) is 135 degrees and swaps it. If no angle can be computed, the default stands.
    GkFace* fA = u->GetFace();
    GkFace* fB = fA == outside ? other : outside;
    double angle = 0.0;
    if (t1.AngleBetween(t2, angle) == 1000 && angle > kRightAngle) {
        GkFace* const swap = fA;
        fA = fB;
        fB = swap;
    }
    // From here on fB is the part that stays; its edges are merged below.
    GkTA<GkFace*> gone(context);
    gone.Add(fA);
    status = brep->RemoveFaces(gone);
    if (status != 1000)
        GKFI_FAIL(status);

    // Vertices are glued before the edges that end on them, start to start and end to end, which
    // takes both edges to run the same way.
    GkVertex* const ns = made->GetVertex();
    GkVertex* const ne = made->GetOtherVertex(ns);
    GkVertex* const es = faceEdge->GetVertex();
    GkVertex* const ee = faceEdge->GetOtherVertex(es);
    status = brep->GlueVertices(es, ns, nullptr);
    // A closed edge has one vertex for both ends, and the first gluing has already dealt with it.
    if (status == 1000 && ne && ne != ns && ee && ee != es)
        status = brep->GlueVertices(ee, ne, nullptr);
    if (status == 1000)
        status = brep->GlueEdgesGeneral(faceEdge, static_cast<GkOrTy>(1), faceEdge->GetTolerance(), 0, made);
    if (status != 1000)
        GKFI_FAIL(status);

    // The remaining boundary of the kept part is put onto the side face's surface, so that the
    // extension joins the model there. The edge glued to the side curve is left out.
    GkTA<GkEdge*> edges(context);
    fB->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* const g = edges[i];
        if (g == faceEdge)
            continue;
        int changed = 0;
        status = intersector.MergeCurveOnSurfaces(surface, nullptr, faceEdge->GetTolerance(), g->GetCurve(), nullptr,
                                                  nullptr, nullptr, g, changed);
        // The extension is a copy of the same surface, so intersecting the two would yield no
        // useful curve.
        if (status == 1000)
            status = my_register_pair(intersector, surface, extension);
        if (status != 1000)
            GKFI_FAIL(status);
    }
    return 1000;
}

} // namespace

// Works in three steps: the rails of both sides, then the side curves, then the faces around the
// uncapped ends. The first failure ends it, and whatever was inserted before stays in place.
long GkFilletGeom::InsertIntersectionTopology(GkBrep* brep)
{
    GkFilletSolver* const solver = GetFilletSolver();
    GkFilletExecutive* const executive = solver ? solver->GetFilletExecutive() : nullptr;
    if (!executive)
        GKFI_FAIL(1006);
    GkTopologyIntersector& intersector = *executive->GetTopologyIntersector();
    GkAttribute* const marker = executive->GetFilletEdgeMarker();
    GkBSplineSurface* const fillet = GetFilletSurface();
    long status = 1000;

    GkTA<GkFilletEdge*> pieces(*solver->GetContext());
    for (unsigned long i = 0; i < 2; ++i) {
        my_rail_pieces(*this, i, pieces);
        for (unsigned long k = 0; k < pieces.GetSize(); ++k) {
            GkFilletEdge* const e = pieces[k];
            GkFace* const face = e->GetOriginalFace();
            // A rail shrunk to a point, or one without a curve or an original face, has nothing to
            // imprint.
            if (!e->GetCurve() || e->GetCurve()->IsDegenerate(1e-12) || !face)
                continue;
            // Set before the merge so that split edges can be gathered in composites, which
            // TrimOriginalSurfaces later looks through.
            if (face->GetBrep())
                face->GetBrep()->SetMakeComposites(1);
            GkEdge* const faceEdge = my_eligible_face_edge(e, marker);
            if (!faceEdge)
                continue;
            int changed = 0;
            // Lets the merge accept a rail known to be clear without asking the whole face; it has
            // to live until the call returns.
            RailOnFace known(*solver, *e);
            status = gkti_MergeCurveOnSurfaces(intersector, face->GetSurface(), nullptr, faceEdge->GetTolerance(),
                                               e->GetCurve(), e->GetOriginalUVCurve(), nullptr, nullptr, faceEdge,
                                               &known, changed);
            // The rail just inserted stands for the contact of these two surfaces.
            if (status == 1000)
                status = my_register_pair(intersector, face->GetSurface(), fillet);
            if (status != 1000)
                GKFI_FAIL(status);
        }
    }

    const GkTA<GkFilletEdgeuse*>& sides = GetSideFilletEdgeuses();
    for (unsigned long i = 0; i < sides.GetSize(); ++i) {
        GkFilletEdge* const e = sides[i] ? static_cast<GkFilletEdge*>(sides[i]->GetEdge()) : nullptr;
        GkFace* const face = e ? e->GetOriginalFace() : nullptr;
        if (!face)
            continue;
        GkEdge* const faceEdge = my_eligible_face_edge(e, marker);
        // Only edges on the executive's list that are not yet manifold still need joining to the
        // model.
        if (!faceEdge || faceEdge->IsManifold())
            continue;
        int const sideFace = e->GetFilletEdgeType() == GK_FE_FILLET_X_SIDE_FACE;
        // Without a brep there is nowhere to build an extension, so the curve is merged directly
        // and no position test is made.
        if (brep && sideFace) {
            GkBSplineCurve* const uv = e->GetOriginalUVCurve();
            if (!uv)
                GKFI_FAIL(1006);
            // One sample decides for the whole curve: with an interval from 2 to 6 the parameter
            // curve is evaluated at 4 and that point classified against the face.
            GkExtent1d const interval = e->GetInterval();
            GkVector3d mid;
            status = uv->EvaluatePoint(0.5 * (interval.GetMin() + interval.GetMax()), mid);
            GkPointClass where;
            if (status == 1000)
                status = face->PointClassify(GkVector2d(mid.x, mid.y), 1, 1, where);
            if (status != 1000)
                GKFI_FAIL(status);
            // The extension has already glued the side curve in, so the ordinary merge below must
            // not run for it as well.
            if (static_cast<long>(where.GetPointClass()) == kPointOffFace) {
                status = my_extend_side_face(intersector, brep, e, face, faceEdge);
                if (status != 1000)
                    GKFI_FAIL(status);
                continue;
            }
        }
        if (face->GetBrep())
            face->GetBrep()->SetMakeComposites(1);
        int changed = 0;
        // A side curve that cannot be put in leaves the fillet face open
        // against the model: that failure ends the insertion like any other.
        if (sideFace)
            status = intersector.MergeFilletEdgeOnSurfaces(face->GetSurface(), nullptr, faceEdge->GetTolerance(),
                                                           e->GetCurve(), e->GetOriginalUVCurve(), nullptr, nullptr,
                                                           faceEdge, changed);
        else
            status = intersector.MergeCurveOnSurfaces(face->GetSurface(), nullptr, faceEdge->GetTolerance(),
                                                      e->GetCurve(), e->GetOriginalUVCurve(), nullptr, nullptr,
                                                      faceEdge, changed);
        if (status == 1000)
            status = my_register_pair(intersector, face->GetSurface(), fillet);
        if (status != 1000)
            GKFI_FAIL(status);
    }

    // A solver between two surfaces has no model edge and so no ends here.
    if (solver->GetEdgeuse(0)) {
        // At an uncapped end the faces around the model vertex are recorded against the fillet
        // surface as needing no intersection. An end that is missing or capped is passed over.
        GkTA<GkFace*> around(*solver->GetContext());
        for (unsigned long k = 0; k < 2; ++k) {
            GkVertex* const vertex = solver->GetVertex(k);
            if (!vertex || GetEndCapping(k))
                continue;
            around.ReSet();
            vertex->GetFaces(around);
            for (unsigned long j = 0; j < around.GetSize(); ++j) {
                status = my_register_pair(intersector, around[j]->GetSurface(), fillet);
                if (status != 1000)
                    GKFI_FAIL(status);
            }
        }
    }
    return 1000;
}

// To be called after the merge, since it follows the intersector's mapping from patch edges to
// model edges. Both lists are only added to, without duplicates, so results of several patches can
// be collected in them.
long GkFilletGeom::TrimOriginalSurfaces(GkTA<GkFace*>& keep, GkTA<GkFace*>& remove)
{
    GkFilletSolver* const solver = GetFilletSolver();
    GkFilletExecutive* const executive = solver ? solver->GetFilletExecutive() : nullptr;
    if (!executive)
        GKFI_FAIL(1006);
    GkTopologyIntersector& intersector = *executive->GetTopologyIntersector();
    const GkContext& context = *solver->GetContext();
    GkTopologyTraverser traverser;
    // One flag for both rails: a conflict on either side cancels every removal of this patch,
    // while the faces to keep are still returned.
    int conflict = 0;
    GkTA<GkFace*> candidates(context), reached(context), faces(context);
    GkTA<GkEdgeuse*> uses(context);
    GkTA<GkFilletEdge*> pieces(context);
    GkTA<GkEdge*> members(context);

    for (unsigned long i = 0; i < 2; ++i) {
        // All pieces of a side are compared with the surface of the main rail's face. Without that
        // face the surface test further down is skipped.
        GkFace* const railFace = GetRail(i) ? GetRail(i)->GetOriginalFace() : nullptr;
        GkSurface* const railSurface = railFace ? railFace->GetSurface() : nullptr;
        my_rail_pieces(*this, i, pieces);
        for (unsigned long k = 0; k < pieces.GetSize(); ++k) {
            GkFilletEdge* const e = pieces[k];
            if (e->GetFilletEdgeType() != GK_FE_RAIL)
                continue;
            GkEdge* faceEdge = e->GetFilletBrepEdge();
            if (!faceEdge)
                continue;
            // Null means that the merge has no direct counterpart for this edge; it may then be
            // part of a composite.
            GkEdge* model = static_cast<GkEdge*>(intersector.GetBrep(faceEdge));
            if (!model) {
                GkCurve* const curve = faceEdge->GetCurve();
                if (!curve)
                    GKFI_FAIL(1006);
                // The composite is reached through the curve it owns. If the owner is no
                // composite, or is the edge itself, there is nothing further to look up.
                GkCEdge* const composite = dynamic_cast<GkCEdge*>(curve->GetOwner());
                if (!composite || static_cast<GkObject*>(composite) == static_cast<GkObject*>(faceEdge))
                    continue;
                members.ReSet();
                composite->GetEdges(members);
                faceEdge = nullptr;
                // The first member with a counterpart stands for the rail. The patch edge is
                // exchanged along with it, because its interval and binormal are used below.
                for (unsigned long m = 0; m < members.GetSize() && !model; ++m) {
                    model = static_cast<GkEdge*>(intersector.GetBrep(members[m]));
                    if (model)
                        faceEdge = members[m];
                }
                if (!model)
                    continue;
            }

            // Everything reached from the patch's own face is to be kept, even if the tests below
            // find nothing to remove.
            GkEdgeuse* const primary = faceEdge->GetPrimaryEdgeuse();
            if (primary && primary->GetFace()) {
                reached.ReSet();
                long status = traverser.CollectFaces(primary->GetFace(), reached);
                if (status != 1000)
                    GKFI_FAIL(status);
                for (unsigned long m = 0; m < reached.GetSize(); ++m)
                    keep.AddUnique(reached[m]);
            }

            // The rail must separate exactly two faces for one side to be chosen. With any other
            // number the piece adds no candidates.
            faces.ReSet();
            model->GetFaces(faces);
            if (faces.GetSize() != 2 || !primary)
                continue;
            if (!model->GetCurve())
                GKFI_FAIL(1006);
            // The middle of the patch edge gives a point p and a binormal bf that shows on which
            // side the patch lies.
            GkExtent1d const interval = faceEdge->GetInterval();
            GkVector3d p, bf;
            long status = primary->EvaluateBinormal(0.5 * (interval.GetMin() + interval.GetMax()), 0, p, bf,
                                                    nullptr, nullptr, nullptr);
            if (status != 1000)
                GKFI_FAIL(status);
            // The two edges may be parameterized differently, so p is projected to find the model
            // parameter t. Both tolerances add up: 0.01 and 0.001 allow a distance of 0.011.
            int found = 0;
            double t = 0.0, distance = 0.0;
            status = model->GetCurve()->DropPoint(model->GetInterval(), p, nullptr,
                                                  faceEdge->GetTolerance() + model->GetTolerance(), nullptr, found,
                                                  t, distance);
            if (status != 1000)
                GKFI_FAIL(status);
            if (!found)
                GKFI_FAIL(1001);
            uses.ReSet();
            model->GetEdgeuses(uses);
            for (unsigned long m = 0; m < uses.GetSize(); ++m) {
                GkEdgeuse* const u = uses[m];
                GkFace* const face = u->GetFace();
                // Only faces on the rail's own surface can be cut off by this rail.
                if (!face || (railSurface && face->GetSurface() != railSurface))
                    continue;
                GkVector3d q, bu;
                status = u->EvaluateBinormal(t, 0, q, bu, nullptr, nullptr, nullptr);
                if (status != 1000)
                    GKFI_FAIL(status);
                // Turning the binormal around selects the opposite side of the rail for removal.
                if (solver->GetReverseTrim() == 1)
                    bu = -bu;
                // A positive product means the face lies on the same side as the patch and is
                // covered by it. With bf=(1,0,0), a binormal (0.9,0.1,0) gives 0.9 and goes on;
                // (-1,0,0) gives -1 and is skipped, as is exactly 0.
                if (bf.Dot(bu) <= 0.0)
                    continue;
                reached.ReSet();
                status = traverser.CollectFaces(face, reached);
                if (status != 1000)
                    GKFI_FAIL(status);
                // If the faces reached from the cut-off side include the one across the rail, the
                // rails do not separate the model there, and removal would take the wanted side
                // too.
                GkFace* const across = u->GetRadial() ? u->GetRadial()->GetFace() : nullptr;
                for (unsigned long r = 0; r < reached.GetSize(); ++r) {
                    candidates.AddUnique(reached[r]);
                    if (reached[r] == across)
                        conflict = 1;
                }
            }
        }
    }
    // Candidates are handed over only at the end, when both rails have been checked for conflicts.
    if (!conflict)
        for (unsigned long i = 0; i < candidates.GetSize(); ++i)
            remove.AddUnique(candidates[i]);
    return 1000;
}
