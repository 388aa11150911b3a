// Rail-to-rail interpolation edges: a curve on a face joining the ends of two
// rails with the cross-section kind of the fillet across the corner.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendCurve.h"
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

#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kBSplineSurfaceType = 15002;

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
    int const startsAtV = edge->GetVertex() == v;
    return (!startsAtV && use->GetOrientation() == 1) || (startsAtV && use->GetOrientation() == 2);
}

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

} // namespace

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
            GkFilletEdge* opposite = edges[(i + 2) % n];
            if (opposite->GetFilletEdgeType() == GK_FE_CROSS_SECTION) {
                GkFilletGeom* g = static_cast<GkFilletEdgeuse*>(opposite->GetPrimaryEdgeuse())->GetFilletGeom();
                GkFilletSolver* s = g ? g->GetFilletSolver() : nullptr;
                if (!s)
                    GKFG_FAIL(1006);
                GkFilletSurfaceGenerator* generator = s->GetFilletSurfaceGenerator();
                if (generator) {
                    kind = generator->GetFilletSurfaceGeneratorType();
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
    GkEdgeuse* faceA = railA->GetPrimaryEdgeuse() ? railA->GetPrimaryEdgeuse()->GetMate() : nullptr;
    GkEdgeuse* faceB = railB->GetPrimaryEdgeuse() ? railB->GetPrimaryEdgeuse()->GetMate() : nullptr;
    GkBSplineCurve* ua = faceA ? faceA->GetUVTrimCurve() : nullptr;
    GkBSplineCurve* ub = faceB ? faceB->GetUVTrimCurve() : nullptr;
    GkSurface* surface = m_pOriginalFace ? m_pOriginalFace->GetSurface() : nullptr;
    if (!surface || !surface->IsKindOf(kBSplineSurfaceType))
        GKFG_FAIL(1006);
    GkPlane* plane = nullptr;
    GkPlane::IsNurbSurfacePlane(context, static_cast<GkBSplineSurface*>(surface), plane, 1.0);
    int const planar = plane != nullptr;
    delete plane;
    int inUV = 0, refine = 0;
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
    GkVector3d ea[4], eb[4];
    status = ca->Evaluate(ta, order, 0, ea);
    if (status == 1000)
        status = cb->Evaluate(tb, order, 0, eb);
    if (status != 1000)
        GKFG_FAIL(status);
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
        status = my_interpolate_two_endpnts_2d(context, p0, p1, ta3, tb3, built);
    } else if (kind == 3) {
        GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0), higher(0, nullptr, 0);
        points.Add(p0);
        points.Add(p1);
        tangents.Add(ta3);
        tangents.Add(tb3);
        for (unsigned long k = 2; k <= order && k <= 3; ++k) {
            higher.Add(ea[k]);
            higher.Add(eb[k]);
        }
        GkTA<GkVector3d>* h = higher.GetSize() ? &higher : nullptr;
        status = GkBSplineCurve::FairBlendCurveDerivatives(points, tangents, h, 0);
        if (status != 1000)
            GKFG_FAIL(status);
        unsigned long const degree = higher.GetSize() == 4 ? 7 : (higher.GetSize() == 2 ? 5 : 3);
        unsigned long const count = 1 + higher.GetSize() / 2;
        GkFilletVertex* ends[2] = {v0, v1};
        for (int e = 0; e < 2; ++e) {
            GkVector3d vectors[3];
            vectors[0] = tangents[e];
            for (unsigned long k = 1; k < count; ++k)
                vectors[k] = higher[2 * (k - 1) + e];
            GkVector2d mapped[3];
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
        if (kind != 3) {
            status = GkBlendCurve::AdjustCurveEndTangents(context, u, ta3, tb3);
            if (status != 1000) {
                delete u;
                GKFG_FAIL(status);
            }
        }
    }
    if (inUV || refine) {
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
    GkCurve* old = m_pCurve;
    SetCurve(c3);
    c3->SetOwner(this);
    SetInterval(c3->GetNaturalInterval());
    if (old && old != c3 && old->GetOwner() == static_cast<GkObject*>(this))
        delete old;
    GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(GetPrimaryEdgeuse()->GetMate());
    GkBSplineCurve* oldUV = mate->GetUVTrimCurvePointer();
    mate->SetUVCurve(u);
    delete oldUV;
    return 1000;
}
