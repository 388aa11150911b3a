// Corner vertex geometry where a rail meets a side edgeuse: the rail's
// crossing with the side edge, on one or two fillets, with the mates placed
// across the fillet.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletGeomInternal.h"
#include "GkFilletIntersector.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceSweeper.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// Holds the code in a local so that the argument is evaluated once; the do-while makes report and
// return a single statement under an unbraced if.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kOffsetSurfaceType = 15400;
long const kBSplineSurfaceType = 15002;
// Crowded towards both ends and symmetric about 0.5, so that reading the table backwards gives the
// mirrored guesses.
double const kGuesses[9] = {0.01, 0.05, 0.1, 0.23, 0.5, 0.77, 0.9, 0.95, 0.99};

GkSurface* my_base(GkSurface* offset)
{
    return offset && offset->IsKindOf(kOffsetSurfaceType) ? static_cast<GkOffsetSurface*>(offset)->GetBaseSurface()
                                                           : nullptr;
}

} // namespace

// A rail that stops short of the side edge is carried on to it: its UV curve
// is extended across the side face, the fillet's end section is swept along
// the extension and the sweep is joined to the fillet surface, whose v
// boundary then gives the rail's new curve.
long my_extend_fillet_to_side_edge(const GkContext& context, GkFilletGeom* geometry, unsigned long k,
                                   GkEdgeuse* side, GkFilletVertexuse* use, double& t, int& found)
{
    // CalcRailIntEdgeuse ignores the returned status and looks at this flag alone, so it must be 0
    // on every early return and is set as the last step.
    found = 0;
    GkBSplineSurface* fs = geometry ? geometry->GetFilletSurface() : nullptr;
    GkFilletSolver* solver = geometry ? geometry->GetFilletSolver() : nullptr;
    GkFilletEdge* rail = geometry ? geometry->GetRail(k) : nullptr;
    // The mate's UV curve is intersected with the side edgeuse's below, so both have to lie in the
    // parameter plane of the same face.
    GkEdgeuse* rm = rail && rail->GetPrimaryEdgeuse() ? rail->GetPrimaryEdgeuse()->GetMate() : nullptr;
    GkBSplineCurve* u = rm ? rm->GetUVTrimCurve() : nullptr;
    if (!fs || !solver || !rm || !u || !side || !use)
        GKFG_FAIL(1006);
    double const tol = solver->GetApproximationTol();
    GkExtent1d const range = u->GetNaturalInterval();
    double const u0 = range.GetMin(), u1 = range.GetMax();
    int const o = rm->GetOrientation();
    int const startsHere = rail->GetVertex() == use->GetVertex();
    // Orientation 2 swaps the ends: a rail starting at this vertex is extended at u0 with
    // orientation 1 and at u1 with 2, a rail ending here at u1 with 1 and at u0 with 2.
    int const atStart = !((!startsHere && o == 1) || (startsHere && o == 2));
    double const t0 = atStart ? u0 : u1;
    GkVector3d end[2];
    long status = u->Evaluate(t0, 1, atStart ? 0 : 1, end);
    if (status != 1000)
        GKFG_FAIL(status);
    GkVector3d const p(end[0].x, end[0].y, 0.0), d(end[1].x, end[1].y, 0.0);
    if (d.Length() < 1e-12)
        GKFG_FAIL(1001);
    GkBSplineCurve* w = side->GetUVTrimCurve();
    if (!w)
        GKFG_FAIL(1006);
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    status = w->GlobalPointSolve(w->GetNaturalInterval(), 3, p, 1e-12, nullptr, nullptr, 0, solutions);
    if (status != 1000)
        GKFG_FAIL(status);
    if (solutions.GetSize() != 1)
        GKFG_FAIL(1001);
    double const ts = solutions[0].m_sStart[0];
    GkVector3d q;
    status = w->EvaluatePoint(ts, q);
    if (status != 1000)
        GKFG_FAIL(status);
    q.z = 0.0;
    // Twice the parameter step that covers the distance to the foot q at the end's speed, so that
    // the extension can reach past the side curve. With distance 0.3 and derivative length 1.5 it
    // is 0.4, and a curve over 0 to 1 is carried to -0.4 or to 1.4.
    double const delta = 2.0 * (q - p).Length() / d.Length();
    double const te = atStart ? t0 - delta : t0 + delta;
    GkBSplineCurve* x = nullptr;
    status = u->CreateExtendedCurve(context, te, (GkContinuityType)5, x, 1);
    GkObjDelete xGuard(x);
    if (status != 1000)
        GKFG_FAIL(status);
    if (!x)
        GKFG_FAIL(1006);
    int met = 0;
    double t1 = 0.0, t2 = 0.0, gap = 0.0;
    status = x->LocalCurveIntersect(x->GetNaturalInterval(), *w, w->GetNaturalInterval(), 1e-6, te, ts, met, t1, t2,
                                    gap);
    if (status != 1000)
        GKFG_FAIL(status);
    if (!met)
        GKFG_FAIL(1001);
    GkVector3d railEnd;
    status = x->EvaluatePoint(t1, railEnd);
    if (status != 1000)
        GKFG_FAIL(status);
    use->GetTsectPnt()->m_vUV[k][0] = GkVector2d(railEnd.x, railEnd.y);
    GkCurve* copy = nullptr;
    status = x->Copy(context, copy);
    if (status != 1000 || !copy) {
        delete copy;
        GKFG_FAIL(status != 1000 ? status : 1006);
    }
    GkObjDelete c2Guard(copy);
    GkBSplineCurve* c2 = static_cast<GkBSplineCurve*>(copy);
    // For a rail curve over 0 to 1 and a crossing at 1.2, the whole is 0 to 1.2 and the added
    // piece 1 to 1.2; for a crossing at -0.2 they are -0.2 to 1 and -0.2 to 0.
    GkExtent1d whole = atStart ? GkExtent1d(t1, u1) : GkExtent1d(u0, t1);
    GkExtent1d piece = atStart ? GkExtent1d(t1, u0) : GkExtent1d(u1, t1);
    status = c2->Trim(whole);
    if (status == 1000)
        status = x->Trim(piece);
    // At the start the piece runs from the crossing back to the old end. Reversed, it runs
    // outwards from the fillet's end section, as it already does at the other end.
    if (status == 1000 && atStart) {
        GkExtent1d reversed;
        status = x->ReverseParameterization(piece, reversed);
        piece = reversed;
    }
    if (status != 1000)
        GKFG_FAIL(status);
    GkExtent1d const j = x->GetNaturalInterval();
    GkSurface* ssAny = side->GetFace() ? side->GetFace()->GetSurface() : nullptr;
    if (!ssAny)
        GKFG_FAIL(1006);
    GkBSplineCurve* lifted = nullptr;
    double deviation = 0.0;
    status = ssAny->LiftCurve(context, ssAny->GetNaturalUVDomain(), *x, j, tol, deviation, lifted, 0);
    GkObjDelete liftGuard(lifted);
    if (status != 1000)
        GKFG_FAIL(status);
    if (!lifted)
        GKFG_FAIL(1006);
    GkBSplineCurve* profile = nullptr;
    // t0 belongs to the rail's UV curve but is used here as a u parameter of the fillet surface,
    // so the two must share their parameterization along the rail.
    status = fs->CreateIsoParametricCurve(context, 0, t0, 0.0, profile, nullptr);
    GkObjDelete profileGuard(profile);
    if (status != 1000)
        GKFG_FAIL(status);
    if (!profile)
        GKFG_FAIL(1006);
    if (!ssAny->IsKindOf(kBSplineSurfaceType))
        GKFG_FAIL(1006);
    GkBSplineSurface* ss = static_cast<GkBSplineSurface*>(ssAny);
    GkSurfaceSweeper sweeper(0.001, 2.0, 0.0, 0.0);
    sweeper.SetBlendDegree(1);
    sweeper.SetNumberRailSteps(5);
    GkTA<GkBSplineCurve*> profiles(0, nullptr, 0);
    profiles.Add(profile);
    status = sweeper.SetUpTwoRailSweep(context, lifted, nullptr, 1, 1, GkVector3d(0.0, 0.0, 0.0), profiles, nullptr,
                                       nullptr, ss, nullptr);
    if (status != 1000)
        GKFG_FAIL(status);
    if (sweeper.GetLeftRail()) {
        sweeper.GetLeftRail()->SetMorphType(0);
        sweeper.GetLeftRail()->SetNumMorphControlPoints(0);
    }
    GkBSplineSurface* z = nullptr;
    status = sweeper.CreateRailSweep(context, z);
    GkObjDelete zGuard(z);
    if (!z)
        return 1001;
    if (k == 1)
        status = z->Reverse(1);
    GkExtent2d const zd = z->GetNaturalUVDomain();
    // The strip takes over the u range of the added piece and keeps its v range, so that u on the
    // joined surface still matches the rail's UV curve: with a crossing at 1.2 it covers 1 to 1.2
    // after a fillet over 0 to 1.
    if (status == 1000)
        status = z->Reparameterize(
            GkExtent2d(GkVector2d(j.GetMin(), zd.GetMin().y), GkVector2d(j.GetMax(), zd.GetMax().y)));
    if (status != 1000)
        GKFG_FAIL(status);
    // Up to this point the fillet surface has only been read; the join lengthens it in place.
    status = fs->JoinWith(0, atStart ? 1 : 0, z, 0, 1, tol / 100.0);
    if (status != 1000)
        GKFG_FAIL(status);
    // Read after the join, which has enlarged the surface. Rail 0 is the boundary at the lowest v,
    // rail 1 the one at the highest.
    GkExtent2d const fd = fs->GetNaturalUVDomain();
    GkBSplineCurve* iso = nullptr;
    status = fs->CreateIsoParametricCurve(context, 1, k ? fd.GetMax().y : fd.GetMin().y, 0.0, iso, nullptr);
    if (status != 1000 || !iso) {
        delete iso;
        GKFG_FAIL(status != 1000 ? status : 1006);
    }
    // The edgeuse takes over c2, so the guard has to let go of it or it would be deleted on
    // return. The replaced curve is freed after the exchange; u, which came from the same edgeuse,
    // must not be used from here on.
    GkFilletEdgeuse* faceUse = static_cast<GkFilletEdgeuse*>(rm);
    GkBSplineCurve* oldUV = faceUse->GetUVTrimCurvePointer();
    faceUse->SetUVCurve(c2);
    c2Guard.Clear();
    if (oldUV && oldUV != c2)
        delete oldUV;
    // The old curve is freed only if the rail owns it, and the rail's interval has to follow the
    // new curve.
    GkCurve* old = rail->GetCurve();
    rail->SetCurve(iso);
    iso->SetOwner(rail);
    rail->SetInterval(iso->GetNaturalInterval());
    if (old && old != iso && old->GetOwner() == static_cast<GkObject*>(rail))
        delete old;
    // This is the crossing's parameter on the side edgeuse's UV curve. The caller evaluates the
    // edge's 3D curve at it, so both curves must be parameterized alike.
    t = t2;
    found = 1;
    return 1000;
}

namespace {

// The rail's crossing with the side edgeuse from the guesses in order.
long my_search(GkFilletSolver& solver, unsigned long k, GkEdgeuse* side, int ascending, GkTsectPnt& record,
               int& found, double& t)
{
    found = 0;
    GkExtent1d const range = side->GetEdge()->GetInterval();
    // The first hit ends the loop, so the order decides which crossing is taken. Over an interval
    // of 2 to 6 the ascending guesses are 2.04, 2.2, 2.4 and so on, the descending ones 5.96, 5.8,
    // 5.6. Nine misses return 1000 with found at 0.
    for (int j = 0; j < 9 && !found; ++j) {
        double const fraction = ascending ? kGuesses[j] : kGuesses[8 - j];
        long const status =
            solver.RailEdgeuseIntersect(k, side, range.GetMin() + fraction * range.GetLength(), found, record, t);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    return 1000;
}

// The first mate with a rail end of the geometry (and not yet processed when
// asked) takes its point from the far slot of the record.
long my_place_mate(GkFilletVertex* vertex, GkFilletGeom* geom, const GkTsectPnt& record, unsigned long k,
                   int skipProcessed)
{
    // With skipProcessed the second fillet passes over a mate that the first has just placed,
    // which matters when both rail ends belong to one geometry. Finding no suitable mate is not an
    // error.
    for (unsigned long m = 0; m < 2; ++m) {
        GkFilletVertex* mate = vertex->GetMate(m);
        if (!mate || !mate->GetVUAtRailEnd(geom, nullptr) || (skipProcessed && mate->IsProcessed()))
            continue;
        GkObject* object = mate->GetPointClassObject();
        GkFace* face = object && object->IsKindOf(16002) ? static_cast<GkFace*>(object) : nullptr;
        if (!face)
            GKFG_FAIL(1006);
        GkVector2d const uv = record.m_vUV[1 - k][0];
        GkVector3d point;
        long const status = my_evaluate_mate(face, uv, point);
        if (status != 1000)
            return status;
        mate->SetOriginalUV(uv);
        mate->SetPoint(point);
        mate->SetStatus(GK_FS_PROCESSED);
        return 1000;
    }
    return 1000;
}

// Used when one fillet has both rail ends at this vertex. The side edgeuse's binormal at t is the
// guide for moving the far UV point to the right side of the seam. The record itself is corrected,
// so this must run before my_place_mate reads it.
long my_seam(GkFilletSolver& solver, GkEdgeuse* side, double t, unsigned long k, GkTsectPnt& record)
{
    GkVector3d point, binormal;
    long status = side->EvaluateBinormal(t, 0, point, binormal, nullptr, nullptr, nullptr);
    if (status != 1000)
        GKFG_FAIL(status);
    GkSurface* base = my_base(solver.GetSurface(1 - k));
    if (!base)
        GKFG_FAIL(1006);
    status = my_adjust_uv_on_seam(*base, binormal, record.m_vUV[1 - k][0]);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

} // namespace

// Handles the first fillet on the side edgeuse, then the second on its radial, and places this
// vertex and its mates from the crossings found. A null geometry asks for both fillets; one of two
// different geometries limits the work to that one. A miss returns 1000 with the status
// GK_FS_NO_MEETING, except for the first fillet at a blending corner, where it is an error, so
// callers must look at the status of the vertex too.
long GkFilletVertex::CalcRailIntEdgeuse(GkFilletGeom* geometry)
{
    if (!m_pFilletCorner)
        GKFG_FAIL(1006);
    const GkVertex* v = m_pFilletCorner->GetFilletedVertex();
    GkTA<GkFilletGeom*> geoms(0, nullptr, 0);
    GetFilletGeoms(geoms);
    if (!geoms.GetSize())
        GKFG_FAIL(1001);
    GkFilletGeom* a = geoms[0];
    GkFilletGeom* b = geoms.GetSize() == 2 ? geoms[1] : nullptr;
    GkEdgeuse* e = static_cast<GkEdgeuse*>(GetPointClassObject());
    GkEdge* sideEdge = e ? e->GetEdge() : nullptr;
    GkFilletVertexuse* ua = static_cast<GkFilletVertexuse*>(GetVUAtRailEnd(a, nullptr));
    if (!sideEdge || !ua)
        GKFG_FAIL(1006);
    // The guesses begin at the corner's end of the edge, to try the crossings near it first. A
    // closed edge has the vertex at both ends, so there the edgeuse's orientation decides.
    int const ascending = sideEdge->IsClosed() ? e->GetOrientation() != 2 : sideEdge->GetStartVertex() == v;
    // Every guess of both searches widens the domains of the solvers' model
    // surfaces for its solve; the searches change none of those surfaces.
    GkWidenedDomains widened;
    int const same = a == b;
    if (geometry == a && !same)
        b = nullptr;
    else if (geometry && geometry == b && !same)
        a = nullptr;
    // The first fillet's pass sets these and the second reads them. When only the second is asked
    // for they stay 0, and it is searched but not extended.
    int singular = 0, rejected = 0;
    if (a) {
        GkFilletSolver* s = a->GetFilletSolver();
        if (!s)
            GKFG_FAIL(1006);
        unsigned long const k = s->FindIndexOfRailXSideEdgeuse(e);
        GkEdgeuse* o = s->GetEdgeuse(1 - k);
        if (o && o->GetVertexuse() && o->GetVertexuse()->GetVertex() != v) {
            o = o->GetMate();
            GK_ASSERT(o && o->GetVertexuse() && o->GetVertexuse()->GetVertex() == v);
        }
        GkVector2d ouv;
        if (o && o->GetVertexuse() && o->GetFace() && o->GetFace()->GetSurface() &&
            o->GetVertexuse()->ComputeUVPoint(ouv) == 1000) {
            GkSurfParamType direction = 0;
            singular = o->GetFace()->GetSurface()->IsSingularity(ouv, direction) ? 1 : 0;
        }
        GkTsectPnt& r = *ua->GetTsectPnt();
        int found = 0;
        double t = 0.0;
        long status = my_search(*s, k, e, ascending, r, found, t);
        if (status != 1000)
            return status;
        // With a singular corner a crossing must also yield point values on both offset surfaces,
        // over base domains widened first. The check fills a copy, so an accepted record stays as
        // found; a refused one is blanked and makes the second fillet skip its search too.
        if (found && singular) {
            GkSurface* b0 = my_base(s->GetSurface(0));
            GkSurface* b1 = my_base(s->GetSurface(1));
            if (!b0 || !b1)
                GKFG_FAIL(1006);
            GkExtent2d d0 = b0->GetNaturalUVDomain(), d1 = b1->GetNaturalUVDomain();
            GkFilletSolver::SetupOffsetExtension(b0, d0, s->GetSurfaceExtensionFactor());
            GkFilletSolver::SetupOffsetExtension(b1, d1, s->GetSurfaceExtensionFactor());
            GkFilletIntersector check(*s->GetSurface(0), d0, *s->GetSurface(1), d1, *s, nullptr);
            GkTsectPnt copy = r;
            GkVector2d pair[2] = {r.m_vUV[0][0], r.m_vUV[1][0]};
            if (check.ComputePointValues(pair, copy, nullptr, nullptr) != 1000) {
                found = 0;
                r.m_vUV[0][0] = r.m_vUV[1][0] = GkVector2d(-1e20, -1e20);
                rejected = 1;
            }
        }
        if (!found && a->GetFilletSurface() && singular)
            my_extend_fillet_to_side_edge(s->GetCreationContext(), a, k, e, ua, t, found);
        if (!found) {
            m_eStatus = GK_FS_NO_MEETING;
            if (m_pFilletCorner->IsBlendingCorner())
                GKFG_FAIL(1001);
            return 1000;
        }
        GkSurface* base = my_base(s->GetSurface(k));
        GkCurve* c = sideEdge->GetCurve();
        if (!base || !c)
            GKFG_FAIL(1006);
        GkVector3d q, pt;
        status = base->EvaluatePoint(r.m_vUV[k][0], q);
        if (status == 1000)
            status = c->EvaluatePoint(t, pt);
        if (status != 1000)
            GKFG_FAIL(status);
        double const tol = s->GetApproximationTol();
        // The edge point is moved only if that brings it within tolerance of the rail point q.
        // With tol 0.01 and a gap of 0.03, a foot 0.004 away replaces t and pt, while one 0.02
        // away leaves both as they were.
        if ((pt - q).Length() > tol) {
            int localFound = 0;
            GkSolution solution;
            status = c->LocalPointSolve(c->GetNaturalInterval(), 3, q, nullptr, nullptr, nullptr, t, localFound,
                                        solution);
            if (status != 1000)
                GKFG_FAIL(status);
            GkVector3d near;
            if (localFound && c->EvaluatePoint(solution.m_sStart[0], near) == 1000 && (near - q).Length() < tol) {
                t = solution.m_sStart[0];
                pt = near;
            }
        }
        SetPoint(pt);
        SetOriginalTParam(t);
        if (same) {
            status = my_seam(*s, e, t, k, r);
            if (status != 1000)
                return status;
        }
        status = my_place_mate(this, a, r, k, 0);
        if (status != 1000)
            return status;
        m_eStatus = GK_FS_PROCESSED;
    }
    if (!b)
        return 1000;
    GkFilletSolver* s2 = b->GetFilletSolver();
    if (!s2)
        GKFG_FAIL(1006);
    // The second fillet meets the side edge through the radial edgeuse. The search order is kept,
    // since it refers to the edge's interval and not to an edgeuse.
    GkEdgeuse* e2 = e->GetRadial();
    if (!e2)
        GKFG_FAIL(1006);
    unsigned long const k2 = s2->FindIndexOfRailXSideEdgeuse(e2);
    GkFilletVertexuse* ub = static_cast<GkFilletVertexuse*>(GetVUAtRailEnd(b, ua));
    if (!ub)
        GKFG_FAIL(1006);
    GkTsectPnt& r2 = *ub->GetTsectPnt();
    int found = 0;
    // Serves the seam correction alone; the vertex's own point and edge parameter are set in the
    // first fillet's pass.
    double t2 = 0.0;
    if (!rejected) {
        long const status = my_search(*s2, k2, e2, ascending, r2, found, t2);
        if (status != 1000)
            return status;
    }
    if (!found && b->GetFilletSurface() && singular)
        my_extend_fillet_to_side_edge(s2->GetCreationContext(), b, k2, e2, ub, t2, found);
    // This replaces the processed status the first pass may have set: one rail that misses is
    // enough for no meeting.
    if (!found) {
        m_eStatus = GK_FS_NO_MEETING;
        return 1000;
    }
    if (same) {
        long const status = my_seam(*s2, e2, t2, k2, r2);
        if (status != 1000)
            return status;
    }
    long const status = my_place_mate(this, b, r2, k2, 1);
    if (status != 1000)
        return status;
    m_eStatus = GK_FS_PROCESSED;
    return 1000;
}
