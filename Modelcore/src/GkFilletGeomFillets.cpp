// Corner vertex geometry where fillets meet fillets: the end of one
// fillet-fillet curve, the same in the two- and four-edge corners with their
// mates, and the crossing of two fillet-fillet curves.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrepSrfSrf.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletSolver.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// Evaluates the code once, reports it and returns it from the enclosing function, so it fits only
// functions returning long. The do-while makes it one statement, which keeps it valid as the body
// of an unbraced if.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

// Given to IsKindOf in CalcFilletIntFillet to tell whether an edge already holds a curve that can
// be used as it is.
long const kBSplineCurveType = 14033;

// Evaluates at the limits of the curve's natural interval, not of an edge's interval. Status 1000
// counts as success here and throughout; on any other status the two points must not be used.
long my_ends(const GkCurve& curve, GkVector3d& start, GkVector3d& end)
{
    GkExtent1d const range = curve.GetNaturalInterval();
    long status = curve.EvaluatePoint(range.GetMin(), start);
    if (status == 1000)
        status = curve.EvaluatePoint(range.GetMax(), end);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

long my_reverse(GkCurve* curve)
{
    // A missing curve counts as success, so my_orient can pass on an edgeuse's trim curve without
    // testing it first.
    if (!curve)
        return 1000;
    // The interval handed back is dropped; my_orient reads the natural interval again after
    // reversing.
    GkExtent1d reversed;
    long const status = curve->ReverseParameterization(curve->GetNaturalInterval(), reversed);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// The curve of a fillet-fillet edge from its processed other vertex O towards
// the vertex: computed onto the edge (skipped = 1 when a surface is missing).
long my_fillet_fillet_curve(GkFilletVertex* vertex, GkFilletEdge* edge, GkFilletVertex* o, int noFastWay,
                            double& tol, int& skipped)
{
    // A skip also returns 1000 and leaves tol untouched, so a caller has to test skipped before it
    // uses the edge's curve or the tolerance.
    skipped = 0;
    // The edge's two mated edgeuses each belong to one of the two fillets. The order set here
    // holds to the end: eu goes with sa and ua, em with sb and ub.
    GkFilletEdgeuse* eu = static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse());
    GkFilletEdgeuse* em = eu ? static_cast<GkFilletEdgeuse*>(eu->GetMate()) : nullptr;
    GkFilletGeom* ga = eu ? eu->GetFilletGeom() : nullptr;
    GkFilletGeom* gb = em ? em->GetFilletGeom() : nullptr;
    if (!ga || !gb || !ga->GetFilletSolver() || !gb->GetFilletSolver())
        GKFG_FAIL(1006);
    GkBSplineSurface* sa = ga->GetFilletSurface();
    GkBSplineSurface* sb = gb->GetFilletSurface();
    if (!sa || !sb) {
        skipped = 1;
        return 1000;
    }
    GkFilletSolver* s1 = ga->GetFilletSolver();
    GkFilletSolver* s2 = gb->GetFilletSolver();
    // The stricter fillet decides: with 0.01 and 0.001 the intersection runs at 0.001. The value
    // also goes back to the caller, which needs it when crossing two such curves.
    tol = s1->GetApproximationTol() < s2->GetApproximationTol() ? s1->GetApproximationTol() : s2->GetApproximationTol();
    double const ang =
        s1->GetAngleTolerance() < s2->GetAngleTolerance() ? s1->GetAngleTolerance() : s2->GetAngleTolerance();
    const GkVertex* v = vertex->GetFilletCorner()->GetFilletedVertex();
    // A direction, not a position: from O to the model vertex being filleted or, if the corner has
    // none, to the point this vertex holds at present.
    GkVector3d dir = (v ? v->GetPoint() : vertex->GetPoint()) - o->GetPoint();
    GkBSplineCurve *c = nullptr, *ua = nullptr, *ub = nullptr;
    long const status = my_srf_srf_intersection(vertex->GetFilletCorner()->GetContext(), o, nullptr, &dir, sa, sb, tol,
                                                ang, c, ua, ub, noFastWay);
    // A null curve is a failure even with status 1000. Whatever was made is freed, since nothing
    // owns it yet, and both vertex and edge are marked before 1001 is returned in place of the
    // intersection's own status.
    if (status != 1000 || !c) {
        delete c;
        delete ua;
        delete ub;
        vertex->SetStatus(GK_FS_INTERSECTION_FAILED);
        edge->SetStatus(GK_FS_INTERSECTION_FAILED);
        GKFG_FAIL(1001);
    }
    // The old curve is fetched before it is replaced and deleted only if this edge owns it; a
    // curve belonging to another object is just let go.
    GkCurve* old = edge->GetCurve();
    edge->SetCurve(c);
    c->SetOwner(edge);
    edge->SetInterval(c->GetNaturalInterval());
    if (old && old != c && old->GetOwner() == static_cast<GkObject*>(edge))
        delete old;
    // The old trim curves are deleted after the new ones are in place, so neither edgeuse is left
    // pointing at a freed curve.
    GkBSplineCurve* oldA = eu->GetUVTrimCurvePointer();
    GkBSplineCurve* oldB = em->GetUVTrimCurvePointer();
    eu->SetUVCurve(ua);
    em->SetUVCurve(ub);
    delete oldA;
    delete oldB;
    edge->SetStatus(GK_FS_PROCESSED);
    return 1000;
}

// Turns the edge's curves to run from its start vertex to its other vertex.
long my_orient(GkFilletVertex* vertex, GkFilletEdge* edge, const GkVector3d& p)
{
    // Here p is the point of the edge's other vertex O, and the edge must already have a curve.
    GkVector3d cs, ce;
    long status = my_ends(*edge->GetCurve(), cs, ce);
    if (status != 1000)
        return status;
    // If the end is farther from p than the start, the curve runs from O to the vertex. That is
    // wrong when the vertex is the edge's start. With p at x=0 and a curve from x=0 to x=5,
    // endFarther is 1, so the curve is reversed for a start vertex and kept otherwise.
    int const endFarther = (p - ce).Length() > (p - cs).Length();
    int const isStart = edge->GetVertex() == vertex;
    if ((isStart && endFarther) || (!isStart && !endFarther)) {
        // The space curve and both trim curves are reversed together, so that one parameter still
        // names the same point on all three.
        GkEdgeuse* eu = edge->GetPrimaryEdgeuse();
        status = my_reverse(edge->GetCurve());
        if (status == 1000)
            status = my_reverse(eu->GetUVTrimCurvePointer());
        if (status == 1000)
            status = my_reverse(eu->GetMate()->GetUVTrimCurvePointer());
        if (status != 1000)
            return status;
        // The edge's interval has to follow the reversed curve's own interval.
        edge->SetInterval(edge->GetCurve()->GetNaturalInterval());
    }
    return 1000;
}

// The fillet-fillet vertex of the three- and four-edge corners, with its mates.
long my_calc_Nx2_vert_fillet_x_fillet(GkFilletVertex* vertex)
{
    // Works from the edges around the vertex: the cross-section edges supply the two fillet
    // surfaces and tolerances, the side-face edge supplies the point q that later selects an end
    // of the intersection curve.
    GkTA<GkEdge*> edges(0, nullptr, 0);
    vertex->GetEdges(edges);
    // Larger than any real tolerance, so the first fillet found replaces both and later ones can
    // only tighten them.
    double tol = 1e20, ang = 1e20;
    GkSurface* sa = nullptr;
    GkSurface* sb = nullptr;
    GkVector3d q;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkFilletEdge* e = static_cast<GkFilletEdge*>(edges[i]);
        if (e->GetFilletEdgeType() == GK_FE_CROSS_SECTION) {
            GkFilletGeom* g = static_cast<GkFilletEdgeuse*>(e->GetPrimaryEdgeuse())->GetFilletGeom();
            GkFilletSolver* s = g ? g->GetFilletSolver() : nullptr;
            if (!s)
                GKFG_FAIL(1006);
            tol = s->GetApproximationTol() < tol ? s->GetApproximationTol() : tol;
            ang = s->GetAngleTolerance() < ang ? s->GetAngleTolerance() : ang;
            if (!sa)
                sa = g->GetFilletSurface();
            else
                sb = g->GetFilletSurface();
        } else if (e->GetFilletEdgeType() == GK_FE_FILLET_X_SIDE_FACE) {
            // The neighbour must be placed before this vertex, because its point decides which
            // curve end is taken.
            GkFilletVertex* other = static_cast<GkFilletVertex*>(e->GetOtherVertex(vertex));
            if (!other || !other->IsProcessed())
                GKFG_FAIL(1001);
            q = other->GetPoint();
        }
    }
    GkFilletCorner* corner = vertex->GetFilletCorner();
    const GkVertex* v = corner->GetFilletedVertex();
    // No start vertex is passed to this intersection, and the reference is a position, unlike the
    // direction used in my_fillet_fillet_curve.
    GkVector3d reference = v ? v->GetPoint() : vertex->GetPoint();
    GkBSplineCurve *c = nullptr, *ua = nullptr, *ub = nullptr;
    long status =
        my_srf_srf_intersection(corner->GetContext(), nullptr, nullptr, &reference, sa, sb, tol, ang, c, ua, ub, 0);
    if (status != 1000 || !c) {
        delete c;
        delete ua;
        delete ub;
        vertex->SetStatus(GK_FS_INTERSECTION_FAILED);
        GKFG_FAIL(1001);
    }
    // These curves only serve to find points and are given to no edge, so they are freed on every
    // return from here on. The failure branch above frees its own and returns before this object
    // exists.
    struct Temporaries {
        GkBSplineCurve* curves[3];
        ~Temporaries()
        {
            for (GkBSplineCurve* c : curves)
                delete c;
        }
    } temporaries{{c, ua, ub}};
    GkVector3d cs, ce;
    status = my_ends(*c, cs, ce);
    if (status != 1000)
        return status;
    // Takes the end nearer to q. With q at x=9 and ends at x=0 and x=10, 9 > 1 holds and the end
    // at 10 becomes the vertex; on a tie the start is taken.
    int const tookEnd = (q - cs).Length() > (q - ce).Length();
    vertex->SetPoint(tookEnd ? ce : cs);
    vertex->SetStatus(GK_FS_PROCESSED);
    // The trim curves are evaluated at the limits of the space curve's interval, which relies on
    // all three sharing one parameterization.
    GkExtent1d const range = c->GetNaturalInterval();
    // A mate gets its point on the boundary of its own fillet surface, derived from the same
    // intersection curve. Absent mates are passed over.
    for (int m = 0; m < 2; ++m) {
        GkFilletVertex* mate = vertex->GetMate(m);
        if (!mate)
            continue;
        // With no fillet or several, it would be unclear which surface the mate belongs to.
        GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
        mate->GetFilletGeoms(geoms);
        if (geoms.GetSize() != 1)
            GKFG_FAIL(1001);
        GkBSplineSurface* sm = geoms[0]->GetFilletSurface();
        if (!sm)
            GKFG_FAIL(1006);
        // The trim curve has to be the one lying in the parameter plane of the mate's surface: ua
        // for sa, otherwise ub.
        GkBSplineCurve* u = static_cast<GkSurface*>(sm) == sa ? ua : ub;
        GkVector3d a, b;
        status = u->EvaluatePoint(range.GetMin(), a);
        if (status == 1000)
            status = u->EvaluatePoint(range.GetMax(), b);
        if (status != 1000)
            GKFG_FAIL(status);
        // Afterwards a is the parameter point at the chosen end and b the one at the far end,
        // whichever way the curve runs.
        if (tookEnd) {
            GkVector3d const swap = a;
            a = b;
            b = swap;
        }
        GkExtent2d const d = sm->GetNaturalUVDomain();
        // Keeps x of the chosen end and moves y to the domain limit on the side the curve heads
        // for. With a=(0.3, 0.4), b=(0.5, 0.9) and y from 0 to 1 this gives (0.3, 1); equal y
        // values give the lower limit.
        GkVector2d const uv(a.x, b.y > a.y ? d.GetMax().y : d.GetMin().y);
        GkVector3d p2;
        status = sm->EvaluatePoint(uv, p2);
        if (status != 1000)
            GKFG_FAIL(status);
        // The cast is made only after the kind test; a mate not classified on a face with a
        // surface is an error.
        GkObject* object = mate->GetPointClassObject();
        GkFace* face = object && object->IsKindOf(16002) ? static_cast<GkFace*>(object) : nullptr;
        if (!face || !face->GetSurface())
            GKFG_FAIL(1006);
        GkSolutionArray solutions(0, nullptr);
        status = my_surface_drop_point(*face->GetSurface(), p2, tol, solutions);
        if (status != 1000)
            GKFG_FAIL(status);
        // No foot means the point is not on the face's surface within tol, several leave its
        // parameters ambiguous; both are refused.
        if (solutions.GetSize() != 1)
            GKFG_FAIL(1001);
        // The mate's position stays the point on the fillet surface; only the parameters come from
        // the foot on the face's surface.
        mate->SetPoint(p2);
        mate->SetOriginalUV(GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]));
        mate->SetStatus(GK_FS_PROCESSED);
    }
    return 1000;
}

} // namespace

// Corners of type 5 or 7 without bevel are solved from the two fillet surfaces, mates included. In
// other corners the vertex is the far end of its first fillet-fillet edge, as seen from the edge's
// other vertex.
long GkFilletVertex::CalcFilletIntFillet()
{
    if (!m_pFilletCorner)
        GKFG_FAIL(1006);
    int const type = m_pFilletCorner->GetCornerType();
    if ((type == 5 || type == 7) && !m_pFilletCorner->IsBevelCorner()) {
        long const status = my_calc_Nx2_vert_fillet_x_fillet(this);
        if (status != 1000)
            GKFG_FAIL(status);
        return 1000;
    }
    GkTA<GkEdge*> edges(0, nullptr, 0);
    GetEdges(edges);
    GkFilletEdge* e = nullptr;
    for (unsigned long i = 0; i < edges.GetSize() && !e; ++i)
        if (static_cast<GkFilletEdge*>(edges[i])->GetFilletEdgeType() == GK_FE_FILLET_X_FILLET)
            e = static_cast<GkFilletEdge*>(edges[i]);
    if (!e)
        GKFG_FAIL(1006);
    GkFilletVertex* o = static_cast<GkFilletVertex*>(e->GetOtherVertex(this));
    // O must be placed first: the curve is computed from it and its distance to the curve ends
    // decides the result.
    if (!o || !o->IsProcessed())
        GKFG_FAIL(1001);
    GkVector3d const p = o->GetPoint();
    // A B-spline curve already on the edge is reused. If the computation is skipped, 1000 is
    // returned with the vertex neither moved nor marked processed.
    if (!e->GetCurve() || !e->GetCurve()->IsKindOf(kBSplineCurveType)) {
        double tol = 0.0;
        int skipped = 0;
        long const status = my_fillet_fillet_curve(this, e, o, 0, tol, skipped);
        if (status != 1000 || skipped)
            return status;
    }
    GkVector3d cs, ce;
    // The point is chosen before my_orient, which may exchange the curve's ends; being a copy, it
    // is not affected by that.
    long status = my_ends(*e->GetCurve(), cs, ce);
    if (status != 1000)
        return status;
    GkVector3d const point = (p - ce).Length() > (p - cs).Length() ? ce : cs;
    status = my_orient(this, e, p);
    if (status != 1000)
        return status;
    SetPoint(point);
    m_eStatus = GK_FS_PROCESSED;
    return 1000;
}

// Computes the curve of each fillet-fillet edge here from its processed other vertex, then crosses
// the first two; their single common point becomes the vertex.
long GkFilletVertex::CalcFilletInt2Fillets()
{
    if (!m_pFilletCorner)
        GKFG_FAIL(1006);
    double tolMin = 1e20;
    GkCurve* curves[2] = {nullptr, nullptr};
    GkTA<GkEdge*> edges(0, nullptr, 0);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkFilletEdge* e = static_cast<GkFilletEdge*>(edges[i]);
        if (e->GetFilletEdgeType() != GK_FE_FILLET_X_FILLET)
            continue;
        GkFilletVertex* o = static_cast<GkFilletVertex*>(e->GetOtherVertex(this));
        if (!o || !o->IsProcessed())
            GKFG_FAIL(1001);
        double tol = 1e20;
        int skipped = 0;
        // Computed afresh even if the edge has a curve, and with the fast way switched off, unlike
        // in CalcFilletIntFillet.
        long status = my_fillet_fillet_curve(this, e, o, 1, tol, skipped);
        if (status != 1000 || skipped)
            return status;
        status = my_orient(this, e, o->GetPoint());
        if (status != 1000)
            return status;
        // The strictest tolerance of all edges visited governs the crossing. A third edge would
        // count here, though its curve takes no part.
        tolMin = tol < tolMin ? tol : tolMin;
        if (!curves[0])
            curves[0] = e->GetCurve();
        else if (!curves[1])
            curves[1] = e->GetCurve();
    }
    if (!curves[0] || !curves[1])
        GKFG_FAIL(1006);
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    long status = curves[0]->GlobalCurveIntersect(curves[0]->GetNaturalInterval(), *curves[1],
                                                  curves[1]->GetNaturalInterval(), tolMin, solutions);
    if (status != 1000)
        GKFG_FAIL(status);
    // Exactly one crossing is accepted; none, or a choice between several, fails with 1001.
    if (solutions.GetSize() != 1)
        GKFG_FAIL(1001);
    GkVector3d point;
    // The first start value is the parameter on the curve whose method was called, so it is
    // evaluated on curves[0].
    status = curves[0]->EvaluatePoint(solutions[0].m_sStart[0], point);
    if (status != 1000)
        GKFG_FAIL(status);
    SetPoint(point);
    m_eStatus = GK_FS_PROCESSED;
    return 1000;
}
