// Corner vertex geometry where rails end: two rails meeting on a face, a
// rail meeting an extended model edgeuse, and a cliff rail meeting its edge.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrepSrfSrf.h"
#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletSolver.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// The argument is copied once into a local, so an expression with side effects runs a single time
// and the reported code is the one returned.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kBSplineSurfaceType = 15002;
long const kOffsetSurfaceType = 15400;
unsigned long const kNoRail = 99999999;

// Evaluates the face's surface at uv. A null face or a face with no surface gives 1006, and an
// evaluation failure passes its own code on. 1000 means point was filled.
long my_surface_point(GkFace* face, const GkVector2d& uv, GkVector3d& point)
{
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        GKFG_FAIL(1006);
    long const status = surface->EvaluatePoint(uv, point);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

} // namespace

// Places this vertex where the rails of two fillets meet on one face. Each fillet contributes a uv
// guess a little way along its edge from the corner, the mean of the guesses seeds the rail
// intersection, and the result also places the mates on the neighbouring faces. The point class
// object must already be the shared face, since it is cast without a type check.
long GkFilletVertex::CalcRailIntRail()
{
    if (!m_pFilletCorner)
        GKFG_FAIL(1006);
    const GkVertex* v = m_pFilletCorner->GetFilletedVertex();
    GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
    GetFilletGeoms(geoms);
    if (geoms.GetSize() != 2)
        GKFG_FAIL(1001);
    GkFilletSolver* s[2] = {geoms[0]->GetFilletSolver(), geoms[1]->GetFilletSolver()};
    if (!s[0] || !s[1])
        GKFG_FAIL(1006);
    GkFace* face = static_cast<GkFace*>(GetPointClassObject());
    unsigned long k[2];
    GkVector2d u[2];
    for (int i = 0; i < 2; ++i) {
        k[i] = s[i]->FindIndexOfRailOnFace(face);
        // A solver with no rail on the face has nothing that could meet here.
        if (k[i] == kNoRail)
            GKFG_FAIL(1006);
        GkSurface* offset = s[i]->GetSurface(k[i]);
        GkEdgeuse* eu = s[i]->GetEdgeuse(k[i]);
        GkEdge* e = eu ? eu->GetEdge() : nullptr;
        GkCurve* curve = e ? e->GetCurve() : nullptr;
        if (!offset || !offset->IsKindOf(kOffsetSurfaceType) || !curve)
            GKFG_FAIL(1006);
        // The offset distance can carry a sign for the side of the surface, while the step below
        // needs a plain length.
        double const d = std::fabs(static_cast<GkOffsetSurface*>(offset)->GetOffsetDistance());
        GkExtent1d const range = e->GetInterval();
        int const startsAtV = eu->GetVertexuse() && eu->GetVertexuse()->GetVertex() == v;
        // Tells which end of the edge's interval is the corner. An edgeuse starting at v with
        // orientation 1 puts v at the minimum parameter; so does one not starting at v with
        // orientation 2. The other pairings put v at the maximum.
        int const atStart = (startsAtV && eu->GetOrientation() == 1) || (!startsAtV && eu->GetOrientation() == 2);
        double t = 0.0;
        // Steps twice the offset distance away from the corner, into the edge. With d = 0.5 that
        // is a length of +1.0 from the minimum or -1.0 from the maximum.
        long status = atStart ? curve->FindEndParameterByLength(range.GetMin(), 2.0 * d, t)
                              : curve->FindEndParameterByLength(range.GetMax(), -2.0 * d, t);
        if (status != 1000)
            GKFG_FAIL(status);
        GkBSplineCurve* trim = eu->GetUVTrimCurve();
        if (!trim)
            GKFG_FAIL(1006);
        GkVector3d q;
        // The parameter found on the edge curve is used directly on the trim curve, which relies
        // on both sharing one parameterization. The uv comes back in x and y.
        status = trim->EvaluatePoint(t, q);
        if (status != 1000)
            GKFG_FAIL(status);
        u[i] = GkVector2d(q.x, q.y);
    }
    // Midpoint of the two guesses: (0.2, 0.4) and (0.4, 0.2) give a seed of (0.3, 0.3).
    GkVector2d const seed = 0.5 * (u[0] + u[1]);
    GkFilletVertexuse* r0 = static_cast<GkFilletVertexuse*>(GetVUAtRailEnd(geoms[0], nullptr));
    GkFilletVertexuse* r1 = static_cast<GkFilletVertexuse*>(GetVUAtRailEnd(geoms[1], r0));
    if (!r0 || !r1)
        GKFG_FAIL(1006);
    int found = 0;
    // The intersection points stored in r0 and r1 are filled in place and are read again below for
    // this vertex and its mates.
    long status = s[0]->RailRailIntersect(seed, k[0], s[1], k[1], found, *r0->GetTsectPnt(), *r1->GetTsectPnt());
    if (status != 1000)
        GKFG_FAIL(status);
    // A solve can succeed without finding a meeting. The status is set before returning so that
    // this case can be told apart from a solver failure, which leaves the status alone.
    if (!found) {
        m_eStatus = GK_FS_NO_MEETING;
        GKFG_FAIL(1001);
    }
    GkVector2d const uv = r0->GetTsectPnt()->m_vUV[k[0]][0];
    GkVector3d point;
    status = my_surface_point(face, uv, point);
    if (status != 1000)
        return status;
    SetOriginalUV(uv);
    SetPoint(point);
    m_eStatus = GK_FS_PROCESSED;
    for (int m = 0; m < 2; ++m) {
        GkFilletVertex* mate = m_pMates[m];
        if (!mate)
            continue;
        // 1 - k is the fillet's other rail, so k must be 0 or 1: with k[0] = 0 the mate takes uv
        // entry 1. A mate that has a rail end of the first fillet uses that fillet's result,
        // otherwise the second's.
        GkVector2d const other = mate->GetVUAtRailEnd(geoms[0], nullptr) ? r0->GetTsectPnt()->m_vUV[1 - k[0]][0]
                                                                          : r1->GetTsectPnt()->m_vUV[1 - k[1]][0];
        status = my_surface_point(static_cast<GkFace*>(mate->GetPointClassObject()), other, point);
        if (status != 1000)
            return status;
        mate->SetOriginalUV(other);
        mate->SetPoint(point);
        mate->SetStatus(GK_FS_PROCESSED);
    }
    return 1000;
}

// Intersects the fillet surface with the extension of a model face. For corner type 6 an end of
// the resulting curve merely supplies the point; for other types the curve also becomes the
// geometry of the edge and its two edgeuses.
long GkFilletVertex::CalcRailIntExtendedEdgeuse()
{
    if (!m_pFilletCorner)
        GKFG_FAIL(1006);
    int const mixed = m_pFilletCorner->GetCornerType() == 6;
    GkFilletEdgeType const wanted = mixed ? GK_FE_CROSS_SECTION : GK_FE_FILLET_X_SIDE_FACE;
    GkTA<GkEdge*> edges(0, nullptr, 0);
    GetEdges(edges);
    GkFilletEdge* e = nullptr;
    for (unsigned long i = 0; i < edges.GetSize() && !e; ++i)
        if (static_cast<GkFilletEdge*>(edges[i])->GetFilletEdgeType() == wanted)
            e = static_cast<GkFilletEdge*>(edges[i]);
    if (!e)
        GKFG_FAIL(1006);
    GkFilletEdgeuse* eu = static_cast<GkFilletEdgeuse*>(e->GetPrimaryEdgeuse());
    GkFilletEdgeuse* em = eu ? static_cast<GkFilletEdgeuse*>(eu->GetMate()) : nullptr;
    GkFilletGeom* g = eu ? eu->GetFilletGeom() : nullptr;
    if (!g || !em)
        GKFG_FAIL(1006);
    // With no fillet surface the call returns 1000 but sets neither point nor status, so the
    // return code alone does not show that the vertex was placed.
    GkBSplineSurface* sf = g->GetFilletSurface();
    if (!sf)
        return 1000;
    GkFilletSolver* solver = g->GetFilletSolver();
    if (!solver)
        GKFG_FAIL(1006);
    GkFace* fa = nullptr;
    GkFace* fb = nullptr;
    GkFilletVertex* o = nullptr;
    if (mixed) {
        GkEdgeuse* side = static_cast<GkEdgeuse*>(GetPointClassObject());
        if (!side)
            GKFG_FAIL(1006);
        fa = side->GetFace();
        fb = side->GetRadial() ? side->GetRadial()->GetFace() : nullptr;
        GkEdgeuse* e0 = solver->GetEdgeuse(0);
        GkEdgeuse* e1 = solver->GetEdgeuse(1);
        // If a solver edgeuse lies on the side's own face, the faces swap: fa, whose extension is
        // intersected, becomes the radial face, and fb, which picks the endpoint, becomes the
        // side's face. A missing radial then leaves fa null and ends in 1006 below.
        if ((e0 && e0->GetFace() == fa) || (!(e0 && e0->GetFace() == fa) && e1 && e1->GetFace() == fa)) {
            GkFace* swap = fa;
            fa = fb;
            fb = swap;
        }
    } else {
        // The vertex at the other end must be processed first, because its point decides which
        // curve end belongs here.
        o = static_cast<GkFilletVertex*>(e->GetOtherVertex(this));
        if (!o || !o->IsProcessed())
            GKFG_FAIL(1001);
        fa = e->GetOriginalFace();
    }
    if (!fa)
        GKFG_FAIL(1006);
    GkSurface* x = m_pFilletCorner->GetExtendedSurface(fa);
    if (!x || !x->IsKindOf(kBSplineSurfaceType))
        GKFG_FAIL(1006);
    // These curves belong to this function until they are handed to the edge and edgeuses, so each
    // exit before that deletes all three.
    GkBSplineCurve *c = nullptr, *cf = nullptr, *cx = nullptr;
    long status = my_srf_srf_intersection(m_pFilletCorner->GetContext(), o, nullptr, nullptr, sf, x,
                                          solver->GetApproximationTol(), solver->GetAngleTolerance(), c, cf, cx, 0);
    if (status != 1000 || !c) {
        delete c;
        delete cf;
        delete cx;
        m_eStatus = GK_FS_INTERSECTION_FAILED;
        e->SetStatus(GK_FS_INTERSECTION_FAILED);
        GKFG_FAIL(1001);
    }
    GkExtent1d const range = c->GetNaturalInterval();
    GkVector3d cs, ce;
    status = c->EvaluatePoint(range.GetMin(), cs);
    if (status == 1000)
        status = c->EvaluatePoint(range.GetMax(), ce);
    if (status != 1000) {
        delete c;
        delete cf;
        delete cx;
        GKFG_FAIL(status);
    }
    // The endpoints were copied by value, so the curves can go before the search.
    if (mixed) {
        delete c;
        delete cf;
        delete cx;
        GkSurface* sb = fb ? fb->GetSurface() : nullptr;
        if (!sb)
            GKFG_FAIL(1006);
        // Takes the first endpoint that fb's surface matches within ten times the approximation
        // tolerance, for example 0.01 for a tolerance of 0.001. The curve's start is tried before
        // its end.
        for (GkVector3d const& p : {cs, ce}) {
            GkSolution buffer[8];
            GkSolutionArray solutions(8, buffer);
            status = sb->GlobalPointSolve(sb->GetNaturalUVDomain(), 0, p, 10.0 * solver->GetApproximationTol(),
                                          nullptr, 1, solutions);
            if (status != 1000)
                GKFG_FAIL(status);
            if (solutions.GetSize()) {
                SetPoint(p);
                m_eStatus = GK_FS_PROCESSED;
                return 1000;
            }
        }
        GKFG_FAIL(1001);
    }
    GkVector3d const p = o->GetPoint();
    // The near end belongs to the processed vertex, so this one takes the far end. With distances
    // 0.01 to cs and 5 to ce, the point is ce; a tie gives cs.
    int const endFarther = (p - ce).Length() > (p - cs).Length();
    GkVector3d const point = endFarther ? ce : cs;
    int const isStart = e->GetVertex() == this;
    // The curve must run from the edge's start vertex to its end vertex. If this vertex is the
    // start but its point is the curve's end, or the reverse, the space curve and both uv curves
    // are turned together so their parameters keep matching.
    if ((isStart && endFarther) || (!isStart && !endFarther)) {
        GkExtent1d reversed;
        status = c->ReverseParameterization(range, reversed);
        if (status == 1000)
            status = cf->ReverseParameterization(cf->GetNaturalInterval(), reversed);
        if (status == 1000)
            status = cx->ReverseParameterization(cx->GetNaturalInterval(), reversed);
        if (status != 1000) {
            delete c;
            delete cf;
            delete cx;
            GKFG_FAIL(status);
        }
    }
    GkCurve* old = e->GetCurve();
    e->SetCurve(c);
    c->SetOwner(e);
    e->SetInterval(c->GetNaturalInterval());
    // The old curve is deleted after its replacement is in place, and only if this edge owns it; a
    // curve owned elsewhere survives.
    if (old && old != c && old->GetOwner() == static_cast<GkObject*>(e))
        delete old;
    // The old uv curves are fetched before being replaced, as their pointers could not be read
    // back afterwards.
    GkBSplineCurve* oldF = eu->GetUVTrimCurvePointer();
    GkBSplineCurve* oldX = em->GetUVTrimCurvePointer();
    eu->SetUVCurve(cf);
    em->SetUVCurve(cx);
    delete oldF;
    delete oldX;
    SetPoint(point);
    m_eStatus = GK_FS_PROCESSED;
    return 1000;
}

// Places this vertex where the edge of its side edgeuse crosses the given surface. On any failure
// the point and status stay as they were.
long GkFilletVertex::CalcCliffRailIntEdge(GkBSplineSurface* surface, double tolerance)
{
    if (!surface)
        GKFG_FAIL(1006);
    GkEdgeuse* side = static_cast<GkEdgeuse*>(GetPointClassObject());
    GkEdge* edge = side ? side->GetEdge() : nullptr;
    GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve)
        GKFG_FAIL(1006);
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    // The search spans the curve's whole natural interval, not the edge's own interval.
    long status = surface->GlobalCurveIntersect(surface->GetNaturalUVDomain(), *curve, curve->GetNaturalInterval(),
                                                tolerance, solutions);
    if (status != 1000)
        GKFG_FAIL(status);
    if (!solutions.GetSize())
        GKFG_FAIL(1001);
    GkVector3d point;
    // If there are several crossings, the first one returned is used and the rest are ignored.
    status = curve->EvaluatePoint(solutions[0].m_sStart[0], point);
    if (status != 1000)
        GKFG_FAIL(status);
    SetPoint(point);
    m_eStatus = GK_FS_PROCESSED;
    return 1000;
}
