// Corner vertex geometry where a rail meets a side edgeuse: the rail's
// crossing with the side edge, on one or two fillets, with the mates placed
// across the fillet.

#include "GkFilletGeom.h"

#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletGeomInternal.h"
#include "GkFilletIntersector.h"
#include "GkFilletSolver.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kOffsetSurfaceType = 15400;
double const kGuesses[9] = {0.01, 0.05, 0.1, 0.23, 0.5, 0.77, 0.9, 0.95, 0.99};

GkSurface* my_base(GkSurface* offset)
{
    return offset && offset->IsKindOf(kOffsetSurfaceType) ? static_cast<GkOffsetSurface*>(offset)->GetBaseSurface()
                                                           : nullptr;
}

// Extending a fillet by a sweep along the side face needs the surface
// sweepers, which are not in this library yet: the rail stays short.
long my_extend_fillet_to_side_edge(GkFilletGeom* /*geometry*/, unsigned long /*k*/, GkEdgeuse* /*side*/,
                                   GkFilletVertexuse* /*use*/, double& /*t*/, int& found)
{
    found = 0;
    GKFG_FAIL(1001);
}

// The rail's crossing with the side edgeuse from the guesses in order.
long my_search(GkFilletSolver& solver, unsigned long k, GkEdgeuse* side, int ascending, GkTsectPnt& record,
               int& found, double& t)
{
    found = 0;
    GkExtent1d const range = side->GetEdge()->GetInterval();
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
    int const ascending = sideEdge->IsClosed() ? e->GetOrientation() != 2 : sideEdge->GetStartVertex() == v;
    int const same = a == b;
    if (geometry == a && !same)
        b = nullptr;
    else if (geometry && geometry == b && !same)
        a = nullptr;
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
            my_extend_fillet_to_side_edge(a, k, e, ua, t, found);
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
    GkEdgeuse* e2 = e->GetRadial();
    if (!e2)
        GKFG_FAIL(1006);
    unsigned long const k2 = s2->FindIndexOfRailXSideEdgeuse(e2);
    GkFilletVertexuse* ub = static_cast<GkFilletVertexuse*>(GetVUAtRailEnd(b, ua));
    if (!ub)
        GKFG_FAIL(1006);
    GkTsectPnt& r2 = *ub->GetTsectPnt();
    int found = 0;
    double t2 = 0.0;
    if (!rejected) {
        long const status = my_search(*s2, k2, e2, ascending, r2, found, t2);
        if (status != 1000)
            return status;
    }
    if (!found && b->GetFilletSurface() && singular)
        my_extend_fillet_to_side_edge(b, k2, e2, ub, t2, found);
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
