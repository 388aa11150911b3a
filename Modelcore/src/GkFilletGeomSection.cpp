// Fillet edges across a patch: the cross section where a patch stops or two
// patches meet, and the end that closes a fillet between two side edges.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletGeomInternal.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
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

// Gives the use a new UV curve and frees the one it held itself.
void my_give_uv(GkEdgeuse* use, GkBSplineCurve* curve)
{
    GkFilletEdgeuse* fillet = static_cast<GkFilletEdgeuse*>(use);
    GkBSplineCurve* old = fillet->GetUVTrimCurvePointer();
    fillet->SetUVCurve(curve);
    if (old && old != curve)
        delete old;
}

// Gives the edge a curve it owns, freeing the one it owned before.
void my_give_curve(GkEdge* edge, GkCurve* curve)
{
    GkCurve* old = edge->GetCurve();
    edge->SetCurve(curve);
    curve->SetOwner(edge);
    edge->SetInterval(curve->GetNaturalInterval());
    if (old && old != curve && old->GetOwner() == static_cast<GkObject*>(edge))
        delete old;
}

long my_lift(const GkContext& context, const GkSurface& surface, const GkBSplineCurve& uv, double tolerance,
             GkBSplineCurve*& curve)
{
    double deviation = 0.0;
    long const status =
        surface.LiftCurve(context, surface.GetNaturalUVDomain(), uv, uv.GetNaturalInterval(), tolerance, deviation,
                          curve, 0);
    if (status != 1000) {
        delete curve;
        curve = nullptr;
        GKFG_FAIL(status);
    }
    if (!curve)
        GKFG_FAIL(1006);
    return 1000;
}

} // namespace

long GkFilletEdge::CalcCrossSection(const GkContext& context, GkFilletCorner* corner)
{
    GkFilletEdgeuse* eu = static_cast<GkFilletEdgeuse*>(GetPrimaryEdgeuse());
    GkFilletEdgeuse* m = eu ? static_cast<GkFilletEdgeuse*>(eu->GetMate()) : nullptr;
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(GetVertex());
    GkFilletVertex* v1 = v0 ? static_cast<GkFilletVertex*>(GetOtherVertex(v0)) : nullptr;
    if (!eu || !m || !v0 || !v1)
        GKFG_FAIL(1006);
    GkFilletGeom* g1 = eu->GetFilletGeom();
    GkFilletGeom* g2 = m->GetFilletGeom();
    GkSurface* fs1 = nullptr;
    GkSurface* fs2 = nullptr;
    GkFilletSolver* s2 = nullptr;
    double tol = 0.0;
    if (g1) {
        fs1 = g1->GetFilletSurface();
        if (!fs1 || !g1->GetFilletSolver())
            GKFG_FAIL(1006);
        if (g2 && g2 != g1) {
            s2 = g2->GetFilletSolver();
            fs2 = g2->GetFilletSurface();
            if (!s2 || !fs2)
                GKFG_FAIL(1006);
        }
        tol = g1->GetFilletSolver()->GetApproximationTol();
    } else {
        if (!m_pOriginalFace || !m_pOriginalFace->GetSurface())
            GKFG_FAIL(1006);
        fs1 = m_pOriginalFace->GetSurface();
        tol = m_pOriginalFace->GetTolerance();
    }
    int examine = 0;
    if (corner && g1 && g2 && g1->GetFilletGeomType() != GK_FG_CLIFF_ROLL_OVER &&
        g2->GetFilletGeomType() != GK_FG_CLIFF_ROLL_OVER) {
        int const type = corner->GetCornerType();
        if (type == 5 || type == 7)
            examine = 1;
        else if (type == 9)
            examine = corner->IsBlendingCorner();
    }
    GkBSplineCurve *c = nullptr, *uv = nullptr, *uv2 = nullptr;
    long status = my_create_uv_curve(context, v0, v1, examine, fs1, tol, c, uv, uv2);
    if (status != 1000)
        GKFG_FAIL(status);
    GkObjDelete cGuard(c), uvGuard(uv), uv2Guard(uv2);
    if (!c) {
        if (!uv)
            GKFG_FAIL(1006);
        status = my_lift(context, *fs1, *uv, tol / 10.0, c);
        if (status != 1000)
            return status;
        cGuard.SetObj(c);
    }
    my_give_curve(this, c);
    cGuard.Clear();
    my_give_uv(eu, uv);
    uvGuard.Clear();
    if (corner && corner->GetCornerType() == 9 && g1 && g1 == g2) {
        if (!uv2)
            GKFG_FAIL(1006);
        my_give_uv(m, uv2);
        uv2Guard.Clear();
        g1->AddSideFilletEdgeuse(m);
    }
    if (g1)
        g1->AddSideFilletEdgeuse(eu);
    if (!fs2)
        return 1000;
    GkBSplineCurve *c2 = nullptr, *uvOn2 = nullptr, *second2 = nullptr;
    status = my_create_uv_curve(context, v0, v1, examine, fs2, s2->GetApproximationTol(), c2, uvOn2, second2);
    if (status != 1000)
        GKFG_FAIL(status);
    delete c2;
    delete second2;
    if (!uvOn2)
        GKFG_FAIL(1006);
    my_give_uv(m, uvOn2);
    g2->AddSideFilletEdgeuse(m);
    return 1000;
}

long GkFilletEdge::CalcFilletEnd(const GkContext& context, GkFilletCorner* corner)
{
    if (!corner)
        GKFG_FAIL(1006);
    const GkVertex* filleted = corner->GetFilletedVertex();
    GkFilletEdgeuse* eu = static_cast<GkFilletEdgeuse*>(GetPrimaryEdgeuse());
    GkFilletVertex* v[2];
    v[0] = static_cast<GkFilletVertex*>(GetVertex());
    v[1] = v[0] ? static_cast<GkFilletVertex*>(GetOtherVertex(v[0])) : nullptr;
    if (!eu || !v[0] || !v[1])
        GKFG_FAIL(1006);
    if (!v[0]->IsProcessed() || !v[1]->IsProcessed())
        GKFG_FAIL(1001);
    GkFilletGeom* g = eu->GetFilletGeom();
    GkBSplineSurface* fs = g ? g->GetFilletSurface() : nullptr;
    if (!fs || !g->GetFilletSolver())
        GKFG_FAIL(1006);
    GkExtent2d const d = fs->GetNaturalUVDomain();
    GkVector2d uv[2];
    GkVector3d tangent[2];
    for (int k = 0; k < 2; ++k) {
        GkSolution buffer[8];
        GkSolutionArray solutions(8, buffer);
        long status = fs->GlobalPointSolve(d, 3, v[k]->GetPoint(), 1e-12, nullptr, 1, solutions);
        if (status != 1000)
            GKFG_FAIL(status);
        if (!solutions.GetSize()) {
            m_eStatus = GK_FS_POINT_NOT_ON_CURVE;
            GKFG_FAIL(1001);
        }
        uv[k] = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    }
    for (int k = 0; k < 2; ++k) {
        if (v[k]->GetPointClass() != 108)
            GKFG_FAIL(1001);
        GkEdgeuse* side = static_cast<GkEdgeuse*>(v[k]->GetPointClassObject());
        GkEdge* edge = side ? side->GetEdge() : nullptr;
        GkCurve* curve = edge ? edge->GetCurve() : nullptr;
        if (!curve)
            GKFG_FAIL(1006);
        GkVector3d values[2];
        long const status = curve->Evaluate(v[k]->GetOriginalTParam(), 1, 1, values);
        if (status != 1000)
            GKFG_FAIL(status);
        if (values[1].Dot(values[1]) < 1e-24)
            GKFG_FAIL(1001);
        GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
        int const atFilleted = primary && primary->GetVertexuse() && primary->GetVertexuse()->GetVertex() == filleted;
        int const along = primary && primary->GetOrientation() == 1;
        // Both tangents leave the filleted vertex's side the same way round.
        int const negate = k == 0 ? (atFilleted == along) : (atFilleted != along);
        tangent[k] = negate ? -values[1] : values[1];
    }
    GkVector2d duv[2];
    for (int k = 0; k < 2; ++k) {
        long const status = fs->DropVectors(uv[k], 1, 1, 1, &tangent[k], &duv[k]);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    GkVector3d const h(uv[0].x, uv[0].y, 0.0), i(duv[0].x, duv[0].y, 0.0), j(uv[1].x, uv[1].y, 0.0),
        kk(duv[1].x, duv[1].y, 0.0);
    GkVector3d const chord = j - h;
    double const cl = chord.Length() + 1.0;
    GkBSplineCurve* line = nullptr;
    long status = 1000;
    if ((i * chord).Length() <= 1e-12 * cl * (i.Length() + 1.0) && (kk * chord).Length() <= 1e-12 * cl * (kk.Length() + 1.0)) {
        status = GkBSplineCurve::CreateLineSegment(context, 2, h, j, line, 1);
    } else {
        double s = 0.0, t = 0.0;
        status = gkgu_LineLineClosestPoint(h, i, j, kk, s, t);
        if (status != 1000)
            GKFG_FAIL(status);
        GkTA<GkVector3d> points(0, nullptr, 0);
        points.Add(h);
        points.Add(h + s * i);
        points.Add(j);
        GkTA<double> weights(0, nullptr, 0);
        weights.Add(1.0);
        weights.Add(0.7071067811865475);
        weights.Add(1.0);
        GkTA<unsigned long> mult(0, nullptr, 0);
        mult.Add(3);
        mult.Add(3);
        GkTA<double> knots(0, nullptr, 0);
        knots.Add(0.0);
        knots.Add(1.0);
        status = GkBSplineCurve::CreateCanonical(context, 2, 2, points, GK_BSPLINE_FORM_UNSPECIFIED, mult, knots,
                                                 GK_KNOT_TYPE_GENERAL, &weights, nullptr, line);
    }
    if (status != 1000) {
        delete line;
        GKFG_FAIL(status);
    }
    if (!line)
        GKFG_FAIL(1006);
    GkObjDelete lineGuard(line);
    GkBSplineCurve* c = nullptr;
    status = my_lift(context, *fs, *line, g->GetFilletSolver()->GetApproximationTol() / 10.0, c);
    if (status != 1000)
        return status;
    my_give_curve(this, c);
    my_give_uv(eu, line);
    lineGuard.Clear();
    g->AddSideFilletEdgeuse(eu);
    return 1000;
}
