// Rail-to-rail interpolation edges: a curve on a face joining the ends of two
// rails with the cross-section kind of the fillet across the corner.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendCurve.h"
#include "GkBlendSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletGeomInternal.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// The argument is evaluated once into a local, because callers pass expressions such as a choice
// between two codes. The macro returns from the enclosing function on the spot, so whatever that
// function still owns must be freed before it, or be held by a guard. The do-while makes it one
// statement, which lets it stand under an if without braces. Throughout, 1000 is the status that
// means success.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

// Surfaces are tested for this type before they are cast to GkBSplineSurface; the cast itself
// checks nothing.
long const kBSplineSurfaceType = 15002;

// Takes the first edge of type GK_FE_RAIL in the order the vertex lists its edges, so where
// several rails meet the list order decides. A vertex without a rail gives null, which callers
// have to test.
GkFilletEdge* my_rail_at(GkVertex* vertex)
{
    GkTA<GkEdge*> edges(0, nullptr, 0);
    vertex->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (static_cast<GkFilletEdge*>(edges[i])->GetFilletEdgeType() == GK_FE_RAIL)
            return static_cast<GkFilletEdge*>(edges[i]);
    return nullptr;
}

// A face edgeuse arrives at V when it runs with its edge into V's end.
int my_arrives(GkEdgeuse* use, GkVertex* v)
{
    GkEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
        return 0;
    // For a closed edge the start test holds at its one vertex, so there only the edgeuse of
    // orientation 2 counts as arriving. Example: on an edge from V to W, the use of orientation 2
    // runs from W to V and arrives at V, while the use of orientation 1 arrives at W.
    int const startsAtV = edge->GetVertex() == v;
    return (!startsAtV && use->GetOrientation() == 1) || (startsAtV && use->GetOrientation() == 2);
}

// Searches the whole natural interval of the curve for parameters near the point and takes the
// first solution returned. A search that succeeds but finds nothing becomes 1001, so t is written
// only when the result is 1000.
long my_closest(const GkCurve& curve, const GkVector3d& point, double tolerance, double& t)
{
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    long const status = curve.GlobalPointSolve(curve.GetNaturalInterval(), 3, point, tolerance, nullptr, nullptr, 0,
                                               solutions);
    if (status != 1000)
        GKFG_FAIL(status);
    if (!solutions.GetSize())
        GKFG_FAIL(1001);
    t = solutions[0].m_sStart[0];
    return 1000;
}

// Projects a curve into the surface's UV domain and accepts the result only when it is a single
// curve. An edgeuse holds one UV curve, so a projection that comes back empty or in several pieces
// is refused with 1001. On success the caller owns the piece; on failure every piece is freed here
// and the output stays null, so callers may delete it without a test.
long my_one_piece(const GkContext& context, const GkSurface& surface, const GkBSplineCurve& curve, double tolerance,
                  GkBSplineCurve*& piece)
{
    piece = nullptr;
    GkTA<GkBSplineCurve*> pieces(0, nullptr, 0);
    double m1 = 0.0, m2 = 0.0;
    long const status = surface.DropCurve(context, surface.GetNaturalUVDomain(), curve, curve.GetNaturalInterval(),
                                          tolerance, m1, m2, pieces);
    if (status != 1000 || pieces.GetSize() != 1) {
        for (unsigned long i = 0; i < pieces.GetSize(); ++i)
            delete pieces[i];
        GKFG_FAIL(status != 1000 ? status : 1001);
    }
    piece = pieces[0];
    return 1000;
}

// The solver of the one patch whose rail ends at the vertex.
long my_single_solver_at(GkFilletVertex* vertex, GkFilletSolver*& solver)
{
    solver = nullptr;
    GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
    vertex->GetFilletGeoms(geoms);
    // With several patches at the vertex there would be no telling whose rail is meant, and with
    // none there is no solver, so both cases give 1001.
    if (geoms.GetSize() != 1)
        GKFG_FAIL(1001);
    solver = geoms[0]->GetFilletSolver();
    if (!solver)
        GKFG_FAIL(1006);
    return 1000;
}

// The concave corner's correction of a rail-rail interpolation: the first UV
// curve stays with the edge's primary edgeuse, and the curve is remade as the
// cubic through the rails' crossing, lifted at the tolerance in use.
long my_bend_through_rail_crossing(const GkContext& context, GkFilletEdge& edge, GkFilletCorner* corner,
                                   GkSurface* surface, double tolerance, GkBSplineCurve*& c3, GkBSplineCurve*& u)
{
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(edge.GetVertex());
    GkFilletVertex* v1 = static_cast<GkFilletVertex*>(edge.GetOtherVertex(v0));
    GkFilletSolver* s0 = nullptr;
    GkFilletSolver* s1 = nullptr;
    long status = my_single_solver_at(v0, s0);
    if (status == 1000)
        status = my_single_solver_at(v1, s1);
    if (status != 1000)
        return status;
    // From here the first UV curve belongs to the primary edgeuse. The curve that edgeuse held
    // before is freed unless it is the same object.
    GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(edge.GetPrimaryEdgeuse());
    GkBSplineCurve* held = primary->GetUVTrimCurvePointer();
    primary->SetUVCurve(u);
    if (held && held != u)
        delete held;
    GkBSplineCurve* first = u;
    // The caller deletes its UV curve when this function fails. Clearing the pointer once the
    // edgeuse has taken the curve keeps that cleanup from freeing it a second time; a local name
    // keeps it readable below.
    u = nullptr;
    GkExtent1d const range = first->GetNaturalInterval();
    GkVector3d a[2], b[2];
    status = first->Evaluate(range.GetMin(), 1, 0, a);
    if (status == 1000)
        status = first->Evaluate(range.GetMax(), 1, 1, b);
    if (status != 1000)
        GKFG_FAIL(status);
    GkBSplineCurve* cubic = nullptr;
    // The end derivative is negated, so both tangents handed over point into the curve from their
    // own end: the derivative at the start already does, the one at the far end points out of it.
    status = my_create_cubic_rail_rail_interpolant(context, *s0, *s1, edge.GetOriginalFace(),
                                                   const_cast<GkVertex*>(corner->GetFilletedVertex()), a[0], a[1],
                                                   b[0], -b[1], 0.3, cubic);
    if (status != 1000) {
        delete cubic;
        return status;
    }
    GkBSplineCurve* lifted = nullptr;
    double deviation = 0.0;
    status = surface->LiftCurve(context, surface->GetNaturalUVDomain(), *cubic, cubic->GetNaturalInterval(),
                                tolerance, deviation, lifted, 0);
    if (status != 1000 || !lifted) {
        delete lifted;
        delete cubic;
        GKFG_FAIL(status != 1000 ? status : 1006);
    }
    // The old 3-D curve is given up only now that its replacement exists. On each earlier failure
    // c3 is untouched and still the caller's to free.
    delete c3;
    c3 = lifted;
    u = cubic;
    edge.SetStatus(GK_FS_INTERPOLATED);
    return 1000;
}

} // namespace

// Works out which section kind joins the two rail ends, reads points and derivatives off the rails
// there, and builds one curve either in 3-D or in the UV plane of the original face. The missing
// partner is then made by dropping or lifting, so that a 3-D curve and a UV curve always come out
// together. The edge and the mate of its primary edgeuse are changed only after all of that has
// succeeded. Without a corner, as CalcBlendingGeom calls it, the kind stays 2 with first
// derivatives.
long GkFilletEdge::CalcRailRailInterpolation(const GkContext& context, GkFilletCorner* corner)
{
    int kind = 2;
    unsigned long order = 1;
    if (corner) {
        GkTA<GkFilletEdge*> edges(0, nullptr, 0);
        corner->GetFilletEdges(edges);
        unsigned long const n = edges.GetSize();
        if (n <= 4) {
            unsigned long i = 0;
            if (!edges.FindElement(this, i))
                GKFG_FAIL(1001);
            // In a corner of four edges the one across is two places on, wrapping round: index 3
            // gives (3 + 2) % 4 = 1. An empty list has already returned above, since this edge
            // could not be found in it, so the modulus never sees zero.
            GkFilletEdge* opposite = edges[(i + 2) % n];
            if (opposite->GetFilletEdgeType() == GK_FE_CROSS_SECTION) {
                GkFilletGeom* g = static_cast<GkFilletEdgeuse*>(opposite->GetPrimaryEdgeuse())->GetFilletGeom();
                GkFilletSolver* s = g ? g->GetFilletSolver() : nullptr;
                if (!s)
                    GKFG_FAIL(1006);
                GkFilletSurfaceGenerator* generator = s->GetFilletSurfaceGenerator();
                if (generator) {
                    kind = generator->GetFilletSurfaceGeneratorType();
                    // The order is how many derivatives are read at each rail end: none for kind
                    // 1, which needs only the points, the generator's continuity for kind 3, and
                    // one otherwise.
                    order = kind == 1 ? 0
                                      : (kind == 3 ? static_cast<GkBlendCurveCrossSectionFSG*>(generator)->GetContinuity()
                                                   : 1);
                }
            }
        }
    }
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(GetVertex());
    GkFilletVertex* v1 = v0 ? static_cast<GkFilletVertex*>(GetOtherVertex(v0)) : nullptr;
    GkFilletEdge* railA = v0 ? my_rail_at(v0) : nullptr;
    GkFilletEdge* railB = v1 ? my_rail_at(v1) : nullptr;
    if (!railA || !railB)
        GKFG_FAIL(1006);
    // The mate of a rail's primary edgeuse is the one whose UV curve lies on the face, so its
    // curve can stand in for the rail when the work is done in UV.
    GkEdgeuse* faceA = railA->GetPrimaryEdgeuse() ? railA->GetPrimaryEdgeuse()->GetMate() : nullptr;
    GkEdgeuse* faceB = railB->GetPrimaryEdgeuse() ? railB->GetPrimaryEdgeuse()->GetMate() : nullptr;
    GkBSplineCurve* ua = faceA ? faceA->GetUVTrimCurve() : nullptr;
    GkBSplineCurve* ub = faceB ? faceB->GetUVTrimCurve() : nullptr;
    GkSurface* surface = m_pOriginalFace ? m_pOriginalFace->GetSurface() : nullptr;
    if (!surface || !surface->IsKindOf(kBSplineSurfaceType))
        GKFG_FAIL(1006);
    // Only whether a plane comes back matters here. The plane object is deleted at once and the
    // answer kept as a flag.
    GkPlane* plane = nullptr;
    GkPlane::IsNurbSurfacePlane(context, static_cast<GkBSplineSurface*>(surface), plane, 1.0);
    int const planar = plane != nullptr;
    delete plane;
    int inUV = 0, refine = 0;
    // Chooses the space to build in. Kinds 1 and 3 and planar faces start in 3-D, and so do
    // corners of type 7 unless both ends are mate vertices, and rails lacking a UV curve. The rest
    // are built in UV. The refine flag marks 3-D curves that need not lie on a curved face: their
    // UV projection is lifted back, which puts the final curve on the surface.
    if (kind == 1 || kind == 3 || planar)
        refine = 0;
    else if (corner && corner->GetCornerType() == 7 &&
             !(v0->GetFilletVertexType() == GK_FV_MATE && v1->GetFilletVertexType() == GK_FV_MATE))
        refine = 1;
    else if (!ua || !ub)
        refine = 1;
    else
        inUV = 1;
    double tol = m_pOriginalFace->GetTolerance();
    GkCurve* ca = inUV ? static_cast<GkCurve*>(ua) : railA->GetCurve();
    GkCurve* cb = inUV ? static_cast<GkCurve*>(ub) : railB->GetCurve();
    // UV points travel as 3-D vectors with z = 0, so that the same closest-point, evaluation and
    // interpolation code serves both spaces.
    GkVector3d p0 = inUV ? GkVector3d(v0->GetOriginalUV().x, v0->GetOriginalUV().y, 0.0) : v0->GetPoint();
    GkVector3d p1 = inUV ? GkVector3d(v1->GetOriginalUV().x, v1->GetOriginalUV().y, 0.0) : v1->GetPoint();
    if (!ca)
        GKFG_FAIL(1006);
    double ta = 0.0, tb = 0.0;
    long status = my_closest(*ca, p0, tol, ta);
    if (status != 1000)
        return status;
    if (!cb)
        GKFG_FAIL(1006);
    status = my_closest(*cb, p1, tol, tb);
    if (status != 1000)
        return status;
    // Index 0 is the point and index k the k-th derivative. With four slots the order may be at
    // most 3.
    GkVector3d ea[4], eb[4];
    status = ca->Evaluate(ta, order, 0, ea);
    if (status == 1000)
        status = cb->Evaluate(tb, order, 0, eb);
    if (status != 1000)
        GKFG_FAIL(status);
    // The two ends follow opposite rules: the first end's derivatives are flipped when its face
    // edgeuse runs into v0, the second end's when its edgeuse does not run into v1. That way the
    // two tangents agree on one direction of travel along the new curve.
    int const negA = my_arrives(faceA, v0), negB = !my_arrives(faceB, v1);
    for (unsigned long k = 1; k <= order; ++k) {
        if (negA)
            ea[k] = -ea[k];
        if (negB)
            eb[k] = -eb[k];
    }
    GkVector3d ta3 = order ? ea[1] : GkVector3d(0, 0, 0), tb3 = order ? eb[1] : GkVector3d(0, 0, 0);
    GkBSplineCurve* built = nullptr;
    if (kind == 1) {
        status = GkBSplineCurve::CreateLineSegment(context, 3, p0, p1, built, 1);
    } else if (kind == 2) {
        // The tangents are passed by reference and come back as the curve used them. The end
        // adjustment further down works with those returned values, not with the raw rail
        // derivatives.
        status = my_interpolate_two_endpnts_2d(context, p0, p1, ta3, tb3, built);
    } else if (kind == 3) {
        GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0), higher(0, nullptr, 0);
        points.Add(p0);
        points.Add(p1);
        tangents.Add(ta3);
        tangents.Add(tb3);
        // Higher derivatives are stored in pairs, one per end: slots 0 and 1 hold the second
        // derivatives at v0 and v1, slots 2 and 3 the third. The index 2 * (k - 1) + e used below
        // relies on this layout.
        for (unsigned long k = 2; k <= order && k <= 3; ++k) {
            higher.Add(ea[k]);
            higher.Add(eb[k]);
        }
        GkTA<GkVector3d>* h = higher.GetSize() ? &higher : nullptr;
        status = GkBSplineCurve::FairBlendCurveDerivatives(points, tangents, h, 0);
        if (status != 1000)
            GKFG_FAIL(status);
        // Each end fixes a point and count derivatives, so the curve needs 2 * (count + 1)
        // coefficients. Second and third derivatives at both ends make four entries in the list:
        // count is 3, there are 8 conditions, and the degree is 7.
        unsigned long const degree = higher.GetSize() == 4 ? 7 : (higher.GetSize() == 2 ? 5 : 3);
        unsigned long const count = 1 + higher.GetSize() / 2;
        GkFilletVertex* ends[2] = {v0, v1};
        for (int e = 0; e < 2; ++e) {
            GkVector3d vectors[3];
            vectors[0] = tangents[e];
            for (unsigned long k = 1; k < count; ++k)
                vectors[k] = higher[2 * (k - 1) + e];
            GkVector2d mapped[3];
            // The derivatives were faired in 3-D and are now carried into the UV plane at each
            // end. Tangents, higher derivatives and points are all overwritten with UV values, and
            // since h points at the same list, the interpolation below sees the mapped ones.
            status = surface->DropVectors(ends[e]->GetOriginalUV(), 1, 1, count, vectors, mapped);
            if (status != 1000)
                GKFG_FAIL(status);
            tangents[e] = GkVector3d(mapped[0].x, mapped[0].y, 0.0);
            for (unsigned long k = 1; k < count; ++k)
                higher[2 * (k - 1) + e] = GkVector3d(mapped[k].x, mapped[k].y, 0.0);
            points[e] = GkVector3d(ends[e]->GetOriginalUV().x, ends[e]->GetOriginalUV().y, 0.0);
        }
        ta3 = tangents[0];
        tb3 = tangents[1];
        status = GkBSplineCurve::CreateInterpolatingCurve(context, GK_PARAM_CHORD_LENGTH, 3, degree, points, tangents,
                                                          h, 1, built);
        // The blend started from 3-D rail data but its curve is a UV curve, so from here it takes
        // the UV path and is lifted to get its 3-D partner.
        inUV = 1;
    } else {
        // No section of that kind: nothing to join the rails with.
        GKFG_FAIL(1001);
    }
    if (status != 1000) {
        delete built;
        GKFG_FAIL(status);
    }
    if (!built)
        GKFG_FAIL(1006);
    GkBSplineCurve* c3 = nullptr;
    GkBSplineCurve* u = nullptr;
    if (!inUV) {
        c3 = built;
        status = my_one_piece(context, *surface, *c3, tol, u);
        if (status != 1000) {
            delete c3;
            return status;
        }
    } else {
        u = built;
        // A kind 3 curve was interpolated with its end derivatives as conditions and is left as it
        // is; the other kinds have their end tangents adjusted to the ones in use.
        if (kind != 3) {
            status = GkBlendCurve::AdjustCurveEndTangents(context, u, ta3, tb3);
            if (status != 1000) {
                delete u;
                GKFG_FAIL(status);
            }
        }
    }
    if (inUV || refine) {
        // The lift runs at a tenth of the face's tolerance, for example 0.0001 for a face at
        // 0.001. The tighter value stays in force for the projection and the bending step that
        // follow.
        tol /= 10.0;
        GkBSplineCurve* lifted = nullptr;
        double deviation = 0.0;
        status = surface->LiftCurve(context, surface->GetNaturalUVDomain(), *u, u->GetNaturalInterval(), tol, deviation,
                                    lifted, 0);
        if (status != 1000 || !lifted) {
            delete lifted;
            delete u;
            delete c3;
            GKFG_FAIL(status != 1000 ? status : 1006);
        }
        delete c3;
        c3 = lifted;
        if (kind != 3) {
            // Reparametrizing changes which point belongs to which parameter, so the UV curve made
            // before no longer matches. It is thrown away and projected again from the new 3-D
            // curve. Kind 3 curves keep the parameters they were interpolated with.
            status = c3->ReparametrizeWithArcLength();
            if (status == 1000) {
                delete u;
                u = nullptr;
                status = my_one_piece(context, *surface, *c3, tol, u);
            }
            if (status != 1000) {
                delete c3;
                delete u;
                GKFG_FAIL(status);
            }
        }
    }
    // The corner type is tested first because the cast to the concave corner class holds only for
    // type 13.
    if (corner && corner->GetCornerType() == 13 &&
        static_cast<GkFilletConcaveNxNCorner*>(corner)->TestRailRailInterpolationCurve(c3) != 0) {
        // The curve bulges away from a concave corner: it is bent back
        // through the point where the two rails cross on the face.
        status = my_bend_through_rail_crossing(context, *this, corner, surface, tol, c3, u);
        if (status != 1000) {
            delete c3;
            delete u;
            return status;
        }
    }
    // The former curve is freed only when this edge owns it; one owned by another object is merely
    // let go. The interval has to follow the new curve, whose parameter range may differ.
    GkCurve* old = m_pCurve;
    SetCurve(c3);
    c3->SetOwner(this);
    SetInterval(c3->GetNaturalInterval());
    if (old && old != c3 && old->GetOwner() == static_cast<GkObject*>(this))
        delete old;
    // The final UV curve goes to the mate, the edgeuse on the face side. If the curve was bent,
    // the primary edgeuse already holds the earlier UV curve.
    GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(GetPrimaryEdgeuse()->GetMate());
    GkBSplineCurve* oldUV = mate->GetUVTrimCurvePointer();
    mate->SetUVCurve(u);
    delete oldUV;
    return 1000;
}

namespace {

// The curve, UV curve and surface of an edge bounding a blending patch.
long my_get_section_data(GkFilletEdge* edge, GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve, GkSurface*& surface)
{
    GkCurve* c = edge ? edge->GetCurve() : nullptr;
    // The cast below needs a B-spline curve, so a missing curve or one of another type stops here
    // with 1006.
    if (!c || !c->IsKindOf(14033))
        GKFG_FAIL(1006);
    curve = static_cast<GkBSplineCurve*>(c);
    uvCurve = nullptr;
    surface = nullptr;
    GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
    switch (edge->GetFilletEdgeType()) {
    case GK_FE_BLENDING_RAIL:
    case GK_FE_RAIL_RAIL_INTERPOLATION:
        // Rails are described on the original face, through the mate of the primary edgeuse; cross
        // sections below are described on the fillet surface, through the primary itself. In both
        // cases the UV curve or the surface may come back null with status 1000. The pointers are
        // borrowed and not the caller's to free.
        uvCurve = primary && primary->GetMate() ? primary->GetMate()->GetUVTrimCurve() : nullptr;
        surface = edge->GetOriginalFace() ? edge->GetOriginalFace()->GetSurface() : nullptr;
        return 1000;
    case GK_FE_CROSS_SECTION: {
        uvCurve = primary ? primary->GetUVTrimCurve() : nullptr;
        GkFilletGeom* g = primary ? static_cast<GkFilletEdgeuse*>(primary)->GetFilletGeom() : nullptr;
        surface = g ? g->GetFilletSurface() : nullptr;
        return 1000;
    }
    default:
        GKFG_FAIL(1001);
    }
}

// Returns the first cross section in the vertex's edge order. A null vertex gives an empty list
// and therefore null, so a broken chain of lookups can be passed straight in.
GkFilletEdge* my_first_cross_section(GkVertex* vertex)
{
    GkTA<GkEdge*> edges(0, nullptr, 0);
    if (vertex)
        vertex->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (static_cast<GkFilletEdge*>(edges[i])->GetFilletEdgeType() == GK_FE_CROSS_SECTION)
            return static_cast<GkFilletEdge*>(edges[i]);
    return nullptr;
}

} // namespace

// Builds the patch between two rail-rail interpolation edges. Both rails are recomputed first,
// then they and the cross sections at their ends become the four boundary sections of a swept
// corner blend. The finished surface is adopted by the patch, and each rail is compared with the
// surface boundary beside it. A rail that strays by more than the approximation tolerance is
// replaced by the boundary curve, with a new UV curve on its face.
long GkFilletGeom::CalcBlendingGeom()
{
    if (!m_pSolver)
        GKFG_FAIL(1006);
    const GkContext& context = m_pSolver->GetCreationContext();
    double const tol = m_pSolver->GetApproximationTol();
    for (unsigned long i = 0; i < 2; ++i) {
        if (!m_pRails[i] || m_pRails[i]->GetFilletEdgeType() != GK_FE_RAIL_RAIL_INTERPOLATION)
            GKFG_FAIL(1001);
        long const status = m_pRails[i]->CalcRailRailInterpolation(context, nullptr);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    GkFilletSurfaceGenerator* generator = m_pSolver->GetFilletSurfaceGenerator();
    int const type = generator ? generator->GetFilletSurfaceGeneratorType() : 0;
    unsigned long kind = 0;
    double scale = 1.0;
    // Translates the generator's type into the builder's section kind. A blend of continuity 1
    // becomes kind 3 and is the only one to bring its own scale; type 1 shares kind 2 with a blend
    // of continuity 0. A missing generator leaves type 0 and ends in 1001.
    if (type == 2) {
        kind = static_cast<GkCircularCrossSectionFSG*>(generator)->GetApproximateArcs() ? 1 : 0;
    } else if (type == 3) {
        GkBlendCurveCrossSectionFSG* blend = static_cast<GkBlendCurveCrossSectionFSG*>(generator);
        kind = blend->GetContinuity() + 2;
        scale = blend->GetBlendScale();
    } else if (type == 1) {
        kind = 2;
    } else {
        GKFG_FAIL(1001);
    }
    GkVertex* s0 = m_pRails[0]->GetVertex();
    GkFilletEdge* x0 = my_first_cross_section(s0);
    GkFilletEdge* x1 = my_first_cross_section(s0 ? m_pRails[0]->GetOtherVertex(s0) : nullptr);
    if (!x0 || !x1)
        GKFG_FAIL(1006);
    // The order matters to the builder below: the two rails first, then the cross sections at the
    // start and at the other end of rail 0.
    GkFilletEdge* sources[4] = {m_pRails[0], m_pRails[1], x0, x1};
    GkBlendSection* made[4] = {nullptr, nullptr, nullptr, nullptr};
    // Frees the sections on every way out, including a failure halfway through the loop, since
    // unused slots are null. It is declared before the builder, so the builder is destroyed first
    // and never outlives the sections it was given.
    struct SectionGuard {
        GkBlendSection** s;
        ~SectionGuard()
        {
            for (int i = 0; i < 4; ++i)
                delete s[i];
        }
    } guard{made};
    for (int i = 0; i < 4; ++i) {
        GkBSplineCurve *curve = nullptr, *uv = nullptr;
        GkSurface* surface = nullptr;
        long const status = my_get_section_data(sources[i], curve, uv, surface);
        if (status != 1000)
            GKFG_FAIL(status);
        made[i] = new GkBlendSection(uv, surface, curve, 0, (GkCrossBoundaryType)1);
    }
    GkBlendSurface builder(made[0], made[1], made[2], made[3], tol, 2.0, 0.0, 0.0);
    builder.SetRailUsage(1);
    builder.SetNumberRailSteps(12);
    builder.SetNumberProfileSteps(3);
    GkBSplineSurface* s = nullptr;
    long status = builder.CreateRailSweepCornerBlend(context, 0, kind, scale, s);
    if (status != 1000 || !s) {
        delete s;
        GKFG_FAIL(status != 1000 ? status : 1006);
    }
    // The patch takes the surface over here, so the failure returns below do not delete it.
    AdoptFilletSurface(s);
    GkExtent2d const d = s->GetNaturalUVDomain();
    // Records which v boundary rail 0 lies on: 1 for the minimum, 0 for the maximum. Rail 1 is
    // given the opposite one if it has to be refitted.
    int side = 1;
    for (unsigned long l = 0; l < 2; ++l) {
        GkFilletEdge* rail = m_pRails[l];
        GkCurve* c = rail->GetCurve() && rail->GetCurve()->IsKindOf(14033) ? rail->GetCurve() : nullptr;
        int refit = !c;
        if (c) {
            GkExtent1d const r = c->GetNaturalInterval();
            // One probe off the middle stands for the whole rail. The same number serves as curve
            // parameter and as the surface's u, so the test covers the parametrization as well as
            // the shape. For a range from 0 to 2 the probe is at 0.69134.
            double const t = r.GetMin() + 0.34567 * r.GetLength();
            GkVector2d a(t, d.GetMin().y), b(t, d.GetMax().y);
            if (!d.ContainsPoint2d(a, 1e-12) || !d.ContainsPoint2d(b, 1e-12)) {
                // When the rail's parameter lies outside the surface's domain the two cannot
                // match, so a refit is certain. The probe still moves to the same fraction of the
                // u range, because the distances below are needed to tell which side rail 0 is on.
                a = GkVector2d(d.GetMin().x + 0.34567 * d.GetSize().x, d.GetMin().y);
                b = GkVector2d(a.x, d.GetMax().y);
                refit = 1;
            }
            GkVector3d pa, pb, p;
            status = s->EvaluatePoint(a, pa);
            if (status == 1000)
                status = s->EvaluatePoint(b, pb);
            if (status == 1000)
                status = c->EvaluatePoint(t, p);
            if (status != 1000)
                GKFG_FAIL(status);
            double da = (p - pa).Length();
            double const db = (p - pb).Length();
            if (da > db) {
                if (l == 0)
                    side = 0;
                da = db;
            }
            if (da > tol)
                refit = 1;
        }
        // A rail that already agrees with the surface keeps both its curve and its UV curve.
        if (!refit)
            continue;
        // Example: with side 1, rail 0 takes the curve at minimum v and rail 1 the one at maximum
        // v; with side 0 they swap.
        double const v = ((l == 0 && side == 0) || (l == 1 && side == 1)) ? d.GetMax().y : d.GetMin().y;
        GkBSplineCurve* iso = nullptr;
        status = s->CreateIsoParametricCurve(context, 1, v, 1e-12, iso, nullptr);
        if (status != 1000 || !iso) {
            delete iso;
            GKFG_FAIL(status != 1000 ? status : 1006);
        }
        GkCurve* old = rail->GetCurve();
        rail->SetCurve(iso);
        iso->SetOwner(rail);
        rail->SetInterval(iso->GetNaturalInterval());
        if (old && old->GetOwner() == static_cast<GkObject*>(rail))
            delete old;
        GkFace* face = rail->GetOriginalFace();
        if (!face || !face->GetSurface())
            GKFG_FAIL(1006);
        GkTA<GkBSplineCurve*> pieces(0, nullptr, 0);
        double m1 = 0.0, m2 = 0.0;
        status = face->GetSurface()->DropCurve(context, face->GetSurface()->GetNaturalUVDomain(), *iso,
                                               iso->GetNaturalInterval(), tol, m1, m2, pieces);
        if (status != 1000 || !pieces.GetSize()) {
            for (unsigned long i = 0; i < pieces.GetSize(); ++i)
                delete pieces[i];
            GKFG_FAIL(status != 1000 ? status : 1001);
        }
        // The face edgeuse can hold one UV curve. The first piece is kept and the others are
        // freed.
        for (unsigned long i = 1; i < pieces.GetSize(); ++i)
            delete pieces[i];
        GkFilletEdgeuse* faceUse = static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse()->GetMate());
        GkBSplineCurve* oldUV = faceUse->GetUVTrimCurvePointer();
        faceUse->SetUVCurve(pieces[0]);
        delete oldUV;
    }
    return 1000;
}
