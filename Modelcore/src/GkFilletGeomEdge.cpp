// Corner edge geometry on model geometry: along a model edge, along an
// extended model edge, across a side face, where a fillet meets a side face
// and where two fillets meet.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrepSrfSrf.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
// Builds the 3D curve of an edge by copying, projecting or intersecting and stores it, along with
// uv curves where the edge borders a surface it was computed on. A new curve is held locally until
// the steps that can fail are over, then passed to the edge or edgeuse, which gives up its former
// one. Curves are built between the edge's two vertices, so those points must be known beforehand.
// The fillet computations reuse a B-spline curve that is already present instead of intersecting
// again.
#define GK_FILE "GkFilletGeom"

#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kBSplineCurveType = 14033;
long const kBSplineSurfaceType = 15002;

// Ownership of the curve passes to the edgeuse. The former uv curve is deleted, so nothing else
// may still refer to it; passing the same curve again keeps it alive.
void my_give_uv(GkEdgeuse* use, GkBSplineCurve* curve)
{
    GkFilletEdgeuse* fillet = static_cast<GkFilletEdgeuse*>(use);
    GkBSplineCurve* old = fillet->GetUVTrimCurvePointer();
    fillet->SetUVCurve(curve);
    if (old && old != curve)
        delete old;
}

// The curve must not be null. The former one is deleted when this edge owns it and otherwise just
// released. The interval is reset because the old one belongs to the old parameterization.
void my_give_curve(GkEdge* edge, GkCurve* curve)
{
    GkCurve* old = edge->GetCurve();
    edge->SetCurve(curve);
    curve->SetOwner(edge);
    edge->SetInterval(curve->GetNaturalInterval());
    if (old && old != curve && old->GetOwner() == static_cast<GkObject*>(edge))
        delete old;
}

// The parameters of both end points on the curve; status 4 when one is off it.
long my_end_parameters(GkFilletEdge* edge, const GkCurve& curve, double tolerance, double& t0, double& t1)
{
    // t0 belongs to the edge's own vertex and t1 to the other, so t0 greater than t1 means that
    // the curve runs against the edge. A miss marks the edge and returns 1001.
    GkVertex* v0 = edge->GetVertex();
    GkVertex* v1 = v0 ? edge->GetOtherVertex(v0) : nullptr;
    if (!v1)
        GKFG_FAIL(1006);
    GkExtent1d const range = curve.GetNaturalInterval();
    GkVertex* ends[2] = {v0, v1};
    double* ts[2] = {&t0, &t1};
    for (int k = 0; k < 2; ++k) {
        int found = 0;
        double d = 0.0;
        long const status = curve.DropPoint(range, ends[k]->GetPoint(), nullptr, tolerance, nullptr, found, *ts[k], d);
        if (status != 1000 || !found) {
            edge->SetStatus(GK_FS_POINT_NOT_ON_CURVE);
            GKFG_FAIL(1001);
        }
    }
    return 1000;
}

long my_trim(GkCurve* curve, double t0, double t1)
{
    if (!curve)
        return 1000;
    // The parameters may come in either order: 5 and 2 trim to 2 up to 5. The direction is lost
    // here, so a caller that needs it compares t0 and t1 itself.
    GkExtent1d piece(t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0);
    long const status = curve->Trim(piece);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// Prefers the corner's extended surface, as a corner edge can run past the face's own one, and
// falls back on the face's surface. The result can be null and is not the caller's to delete.
GkSurface* my_side_surface(GkFilletCorner* corner, GkFace* face)
{
    GkSurface* extended = corner && face ? corner->GetExtendedSurface(face) : nullptr;
    return extended ? extended : (face ? face->GetSurface() : nullptr);
}

} // namespace

long GkFilletEdge::CalcEdgeOnEdge(const GkContext& context, GkFilletCorner* /*corner*/)
{
    GkCurve* original = m_pOriginalEdge ? m_pOriginalEdge->GetCurve() : nullptr;
    if (!original || !original->IsKindOf(kBSplineCurveType))
        GKFG_FAIL(1006);
    // Trimming and reversing change a curve in place, so they work on a copy and the model edge
    // keeps its own.
    GkCurve* copy = nullptr;
    long status = original->Copy(context, copy);
    if (status != 1000) {
        delete copy;
        GKFG_FAIL(status);
    }
    GkObjDelete guard(copy);
    double t0 = 0.0, t1 = 0.0;
    status = my_end_parameters(this, *copy, 10.0 * m_pOriginalEdge->GetTolerance(), t0, t1);
    if (status != 1000)
        return status;
    status = my_trim(copy, t0, t1);
    if (status != 1000)
        return status;
    // With t0 = 0.8 and t1 = 0.3 the copy was trimmed to 0.3 up to 0.8 and would start at the far
    // vertex; reversing makes it start at GetVertex().
    if (t0 > t1) {
        GkExtent1d const range = copy->GetNaturalInterval();
        GkExtent1d reversed;
        status = copy->ReverseParameterization(range, reversed);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    // The guard must let go before the edge takes over, or the curve would be deleted on return
    // while the edge still points to it.
    guard.Clear();
    my_give_curve(this, copy);
    return 1000;
}

long GkFilletEdge::CalcEdgeOnExtendedEdge(const GkContext& context, GkFilletCorner* corner)
{
    if (!corner)
        GKFG_FAIL(1006);
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(GetVertex());
    GkFilletVertex* v1 = v0 ? static_cast<GkFilletVertex*>(GetOtherVertex(v0)) : nullptr;
    if (!v0 || !v1 || !v0->IsProcessed() || !v1->IsProcessed())
        GKFG_FAIL(1001);
    if (!m_pOriginalFace)
        GKFG_FAIL(1006);
    GkTA<GkFace*> faces(0, nullptr, 0);
    if (m_pOriginalEdge) {
        m_pOriginalEdge->GetFaces(faces);
    } else {
        faces.Add(m_pOriginalFace);
        // Without a model edge the second face comes from a vertex on an extended edgeuse, v0
        // being preferred. The cast below depends on that vertex type holding a face as its point
        // object.
        GkFilletVertex* typed = v0->GetFilletVertexType() == GK_FV_RAIL_X_EXTENDED_EDGEUSE
                                    ? v0
                                    : (v1->GetFilletVertexType() == GK_FV_RAIL_X_EXTENDED_EDGEUSE ? v1 : nullptr);
        if (!typed)
            GKFG_FAIL(1006);
        GkFace* other = static_cast<GkFace*>(typed->GetPointClassObject());
        if (other && other != m_pOriginalFace)
            faces.Add(other);
    }
    if (faces.GetSize() < 2)
        GKFG_FAIL(1001);
    GkSurface* sa = nullptr;
    GkSurface* sb = nullptr;
    // The original face's surface has to end up in sa whatever the order of the faces, because uvA
    // goes to the mate below. Should both entries be that face, the first surface found fills sa
    // and the second sb.
    for (unsigned long i = 0; i < 2; ++i) {
        GkSurface* s = my_side_surface(corner, faces[i]);
        if (s && !s->IsKindOf(kBSplineSurfaceType))
            s = nullptr;
        if (faces[i] == m_pOriginalFace && !sa)
            sa = s;
        else
            sb = s;
    }
    double tol = m_pOriginalFace->GetTolerance();
    if (corner->GetApproximationTol() > tol)
        tol = corner->GetApproximationTol();
    GkVector3d direction = v1->GetPoint() - v0->GetPoint();
    GkBSplineCurve *c = nullptr, *uvA = nullptr, *uvB = nullptr;
    long const status =
        my_srf_srf_intersection(context, v0, v1, &direction, sa, sb, tol, 0.03490658503988659, c, uvA, uvB, 0);
    if (status != 1000)
        GKFG_FAIL(status);
    if (!c) {
        delete uvA;
        delete uvB;
        GKFG_FAIL(1006);
    }
    // The edge keeps the uv curve on the original face alone, so the one on the other face is
    // dropped.
    delete uvB;
    my_give_curve(this, c);
    my_give_uv(GetPrimaryEdgeuse()->GetMate(), uvA);
    return 1000;
}

long GkFilletEdge::CalcTopoEdgeOnSideFace(const GkContext& context, GkFilletCorner* corner)
{
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(GetVertex());
    GkFilletVertex* v1 = v0 ? static_cast<GkFilletVertex*>(GetOtherVertex(v0)) : nullptr;
    if (!v0 || !v1 || !v0->IsProcessed() || !v1->IsProcessed())
        return 1001;
    // The order matters: the edge has to start at the rail end and finish at the setback end, and
    // the reverse is rejected.
    if (v0->GetFilletVertexType() != GK_FV_RAIL_X_EDGEUSE || v1->GetFilletVertexType() != GK_FV_SETBACK)
        GKFG_FAIL(1001);
    if (!m_pOriginalFace)
        GKFG_FAIL(1006);
    GkSurface* ss = my_side_surface(corner, m_pOriginalFace);
    if (!ss)
        GKFG_FAIL(1006);
    GkBSplineCurve* line = nullptr;
    long status = GkBSplineCurve::CreateLineSegment(context, 3, v0->GetPoint(), v1->GetPoint(), line, 1);
    if (status != 1000 || !line) {
        delete line;
        GKFG_FAIL(status != 1000 ? status : 1006);
    }
    GkObjDelete guard(line);
    GkTA<GkBSplineCurve*> pieces(0, nullptr, 0);
    double m1 = 0.0, m2 = 0.0;
    status = ss->DropCurve(context, ss->GetNaturalUVDomain(), *line, line->GetNaturalInterval(),
                           m_pOriginalFace->GetTolerance(), m1, m2, pieces);
    // One uv curve has to cover the whole segment. A projection that falls into two pieces, or
    // none, is rejected with 1001, and the pieces are deleted here because the array holds plain
    // pointers.
    if (status != 1000 || pieces.GetSize() != 1) {
        for (unsigned long i = 0; i < pieces.GetSize(); ++i)
            delete pieces[i];
        GKFG_FAIL(status != 1000 ? status : 1001);
    }
    guard.Clear();
    my_give_curve(this, line);
    my_give_uv(GetPrimaryEdgeuse()->GetMate(), pieces[0]);
    return 1000;
}

long GkFilletEdge::CalcFilletIntSideFace(const GkContext& context, GkFilletCorner* corner)
{
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(GetVertex());
    GkFilletVertex* v1 = v0 ? static_cast<GkFilletVertex*>(GetOtherVertex(v0)) : nullptr;
    if (!v0 || !v1 || !v0->IsProcessed() || !v1->IsProcessed())
        return 1001;
    GkFilletEdgeuse* eu = static_cast<GkFilletEdgeuse*>(GetPrimaryEdgeuse());
    GkFilletGeom* g = eu ? eu->GetFilletGeom() : nullptr;
    GkFilletSolver* s = g ? g->GetFilletSolver() : nullptr;
    if (!s)
        GKFG_FAIL(1006);
    // A B-spline curve already on the edge is kept and the intersection skipped; the edgeuse is
    // registered with the patch either way.
    if (!m_pCurve || !m_pCurve->IsKindOf(kBSplineCurveType)) {
        GkBSplineSurface* fs = g->GetFilletSurface();
        if (!fs || !m_pOriginalFace)
            GKFG_FAIL(1006);
        GkSurface* ss = my_side_surface(corner, m_pOriginalFace);
        GkVector3d direction = v1->GetPoint() - v0->GetPoint();
        GkBSplineCurve *c = nullptr, *uvF = nullptr, *uvS = nullptr;
        long const status = my_srf_srf_intersection(context, v0, v1, &direction, fs, ss, s->GetApproximationTol(),
                                                    s->GetAngleTolerance(), c, uvF, uvS, 0);
        if (status != 1000 || !c) {
            delete c;
            delete uvF;
            delete uvS;
            m_eStatus = GK_FS_INTERSECTION_FAILED;
            GKFG_FAIL(1001);
        }
        my_give_curve(this, c);
        my_give_uv(eu, uvF);
        my_give_uv(eu->GetMate(), uvS);
    }
    g->AddSideFilletEdgeuse(eu);
    return 1000;
}

long GkFilletEdge::CalcFilletIntFillet(const GkContext& context, GkFilletCorner* /*corner*/)
{
    GkFilletEdgeuse* eu = static_cast<GkFilletEdgeuse*>(GetPrimaryEdgeuse());
    GkFilletEdgeuse* m = eu ? static_cast<GkFilletEdgeuse*>(eu->GetMate()) : nullptr;
    GkFilletGeom* g1 = eu ? eu->GetFilletGeom() : nullptr;
    GkFilletGeom* g2 = m ? m->GetFilletGeom() : nullptr;
    if (!g1 || !g2)
        GKFG_FAIL(1006);
    // Both patches learn of the edge before its ends are checked, so the registration stands even
    // when the computation then returns an error.
    g1->AddSideFilletEdgeuse(eu);
    g2->AddSideFilletEdgeuse(m);
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(GetVertex());
    GkFilletVertex* v1 = v0 ? static_cast<GkFilletVertex*>(GetOtherVertex(v0)) : nullptr;
    if (!v0 || !v1)
        GKFG_FAIL(1006);
    int const p0 = v0->IsProcessed(), p1 = v1->IsProcessed();
    if (!p0 && !p1)
        GKFG_FAIL(1001);
    if (!p0 || !p1) {
        // Exactly one end is processed here, so the work goes to the vertex computation of the
        // other. This call stops after it without intersecting the surfaces itself.
        long const status = (p0 ? v1 : v0)->CalcFilletIntFillet();
        if (status != 1000)
            GKFG_FAIL(status);
        return 1000;
    }
    GkFilletSolver* s1 = g1->GetFilletSolver();
    GkFilletSolver* s2 = g2->GetFilletSolver();
    GkBSplineSurface* fs1 = g1->GetFilletSurface();
    GkBSplineSurface* fs2 = g2->GetFilletSurface();
    if (!s1 || !s2 || !fs1 || !fs2)
        GKFG_FAIL(1006);
    // The stricter solver decides, so that the curve suits both patches: 0.01 and 0.001 give
    // 0.001.
    double const tol = s1->GetApproximationTol() < s2->GetApproximationTol() ? s1->GetApproximationTol()
                                                                             : s2->GetApproximationTol();
    double const angle =
        s1->GetAngleTolerance() < s2->GetAngleTolerance() ? s1->GetAngleTolerance() : s2->GetAngleTolerance();
    if (m_pCurve && m_pCurve->IsKindOf(kBSplineCurveType)) {
        double t0 = 0.0, t1 = 0.0;
        long status = my_end_parameters(this, *m_pCurve, 10.0 * tol, t0, t1);
        if (status == 1000)
            status = my_trim(m_pCurve, t0, t1);
        // The same t0 and t1 cut all three curves, which relies on the uv curves sharing the 3D
        // curve's parameterization. An absent uv curve is skipped as a success.
        if (status == 1000)
            status = my_trim(eu->GetUVTrimCurvePointer(), t0, t1);
        if (status == 1000)
            status = my_trim(m->GetUVTrimCurvePointer(), t0, t1);
        if (status != 1000)
            return status;
        SetInterval(m_pCurve->GetNaturalInterval());
        return 1000;
    }
    GkVector3d direction = v1->GetPoint() - v0->GetPoint();
    GkBSplineCurve *c = nullptr, *uv1 = nullptr, *uv2 = nullptr;
    // The argument order pairs the results: uv1 lies on fs1 and goes to eu, uv2 lies on fs2 and
    // goes to the mate.
    long const status = my_srf_srf_intersection(context, v0, v1, &direction, fs1, fs2, tol, angle, c, uv1, uv2, 0);
    if (status != 1000 || !c) {
        delete c;
        delete uv1;
        delete uv2;
        m_eStatus = GK_FS_INTERSECTION_FAILED;
        GKFG_FAIL(1001);
    }
    my_give_curve(this, c);
    my_give_uv(eu, uv1);
    my_give_uv(m, uv2);
    return 1000;
}
