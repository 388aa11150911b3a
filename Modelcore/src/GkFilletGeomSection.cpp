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
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "my_nurbs.h"

#include <cmath>
#include <vector>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// The status may be a conditional expression, so it is stored before it is reported and returned.
// Objects held by GkObjDelete guards are released by this return; plain pointers have to be
// deleted first.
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
    // The cast is unchecked, so the use passed in must be a GkFilletEdgeuse.
    GkFilletEdgeuse* fillet = static_cast<GkFilletEdgeuse*>(use);
    GkBSplineCurve* old = fillet->GetUVTrimCurvePointer();
    fillet->SetUVCurve(curve);
    // The old curve goes after the new one is in place, so the use does not point at freed memory
    // in between. Passing the curve it already holds deletes nothing.
    if (old && old != curve)
        delete old;
}

// Gives the edge a curve it owns, freeing the one it owned before.
void my_give_curve(GkEdge* edge, GkCurve* curve)
{
    // The curve must not be null, since it is dereferenced here. After the call it belongs to the
    // edge, and the caller must not delete it.
    GkCurve* old = edge->GetCurve();
    edge->SetCurve(curve);
    curve->SetOwner(edge);
    // The old interval refers to the old curve's parameters, so it is replaced together with the
    // curve.
    edge->SetInterval(curve->GetNaturalInterval());
    // A previous curve with another owner is left alive, as something else may still use it.
    if (old && old != curve && old->GetOwner() == static_cast<GkObject*>(edge))
        delete old;
}

// Maps a UV curve over its whole interval to a 3D curve on the surface. On success the curve is
// not null and belongs to the caller; on a failed lift it is deleted and set to null, so the
// caller has nothing to free.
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

// Type id checked before the cast to GkOffsetSurface when rails are refitted.
long const kOffsetSurfaceType = 15400;

// The corner points of a surface's u boundary at v = vmin (a) and v = vmax (b).
long my_boundary_corners(const GkBSplineSurface& surface, int atStart, GkVector3d& a, GkVector3d& b)
{
    GkExtent2d const d = surface.GetNaturalUVDomain();
    // The u boundary is the minimum when atStart is set, otherwise the maximum; v alone varies
    // between the two points.
    double const u = atStart ? d.GetMin().x : d.GetMax().x;
    long status = surface.EvaluatePoint(GkVector2d(u, d.GetMin().y), a);
    if (status == 1000)
        status = surface.EvaluatePoint(GkVector2d(u, d.GetMax().y), b);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// The patch's rails follow its surface's v boundaries again; their UV curves
// are the drops onto the faces under the offsets, where one piece comes back.
long my_refit_rails_to_surface(GkFilletGeom& geom, double tolerance)
{
    // The surface is used without a null test, so the caller must have made sure that the patch
    // has one.
    GkBSplineSurface* fs = geom.GetFilletSurface();
    GkFilletSolver* solver = geom.GetFilletSolver();
    const GkContext* context = fs->GetContext();
    if (!solver || !context)
        GKFG_FAIL(1006);
    GkExtent2d const d = fs->GetNaturalUVDomain();
    for (unsigned long k = 0; k < 2; ++k) {
        GkFilletEdge* rail = geom.GetRail(k);
        if (!rail)
            GKFG_FAIL(1006);
        GkBSplineCurve* iso = nullptr;
        // Rail 0 follows the boundary at the minimum of v, rail 1 the one at the maximum.
        long status = fs->CreateIsoParametricCurve(*context, 1, k ? d.GetMax().y : d.GetMin().y, 0.0, iso, nullptr);
        if (status != 1000 || !iso) {
            delete iso;
            GKFG_FAIL(status != 1000 ? status : 1006);
        }
        // The rail owns iso from here on, and the drop below still reads it through the local
        // pointer.
        my_give_curve(rail, iso);
        GkSurface* surface = solver->GetSurface(k);
        if (!surface || !surface->IsKindOf(kOffsetSurfaceType))
            GKFG_FAIL(1006);
        GkOffsetSurface* offset = static_cast<GkOffsetSurface*>(surface);
        GkTA<GkBSplineCurve*> pieces(0, nullptr, 0);
        double m1 = 0.0, m2 = 0.0;
        double const distance = offset->GetOffsetDistance();
        // With distance zero the drop lands on the surface beneath the offset instead of the
        // offset itself. The solver's own surface object is changed, so the distance is put back
        // before the status is looked at, and no exit can leave it at zero.
        offset->SetOffsetDistance(0.0);
        status = offset->DropCurve(*context, offset->GetNaturalUVDomain(), *iso, iso->GetNaturalInterval(), tolerance,
                                   m1, m2, pieces);
        offset->SetOffsetDistance(distance);
        GkEdgeuse* primary = rail->GetPrimaryEdgeuse();
        GkEdgeuse* faceUse = primary ? primary->GetMate() : nullptr;
        // The face side of the rail is the mate of its primary use. It takes a new UV curve when
        // the drop gives exactly one piece. Otherwise the pieces are freed, the use keeps its
        // present curve and the loop goes on without an error.
        if (status == 1000 && pieces.GetSize() == 1 && faceUse) {
            my_give_uv(faceUse, pieces[0]);
            pieces[0]->SetOwner(faceUse);
            continue;
        }
        for (unsigned long i = 0; i < pieces.GetSize(); ++i)
            delete pieces[i];
    }
    return 1000;
}

// Two patches meeting at a cross section are made to share their boundary
// there: the one farther from the section's ends takes the other's boundary
// row of control points. Gaps too large to be noise are left alone.
long my_examine_n_fix_fillet_geoms(GkFilletGeom* first, int firstAtStart, GkFilletGeom* second, int secondAtStart,
                                   GkVertex* startVertex, GkVertex* otherVertex, double tolerance)
{
    GkFilletGeom* geoms[2] = {first, second};
    GkBSplineSurface* fs[2] = {first ? first->GetFilletSurface() : nullptr,
                               second ? second->GetFilletSurface() : nullptr};
    if (!fs[0] || !fs[1] || !startVertex || !otherVertex)
        GKFG_FAIL(1006);
    // Control points can be exchanged only between surfaces that agree in being rational and in
    // this degree. A mismatch is no error: both stay as they are.
    if (fs[0]->IsRational() != fs[1]->IsRational() || fs[0]->GetDegree(1) != fs[1]->GetDegree(1))
        return 1000;
    int const atStart[2] = {firstAtStart, secondAtStart};
    GkVector3d const p0 = startVertex->GetPoint(), p1 = otherVertex->GetPoint();
    int orientation[2] = {1, 1};
    double dev[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        GkVector3d qa, qb;
        long const status = my_boundary_corners(*fs[i], atStart[i], qa, qb);
        if (status != 1000)
            return status;
        double const da = (p0 - qa).Length(), db = (p0 - qb).Length();
        double d0 = 0.0, d1 = 0.0;
        // Pairs the start vertex with the nearer corner. Orientation 1 means the section runs from
        // minimum to maximum v on this patch, 2 means the reverse. With da = 0.001 and db = 5 the
        // result is 1, and the other vertex is measured against qb.
        if (db > da) {
            d0 = da;
            d1 = (p1 - qb).Length();
            orientation[i] = 1;
        } else {
            d0 = db;
            d1 = (p1 - qa).Length();
            orientation[i] = 2;
        }
        // The worse of the two ends counts. Above 500 tolerances, which is 5 at a tolerance of
        // 0.01, the patches are left alone and 1001 is returned without a report.
        dev[i] = std::fmax(d0, d1);
        if (dev[i] > 500.0 * tolerance)
            return 1001;
    }
    int const shared = fs[0] == fs[1];
    int const bothBelow = dev[0] < tolerance && dev[1] < tolerance;
    // Two different surfaces already within tolerance need no edit. One surface meeting itself is
    // held to 1e-12, so a deviation of 1e-6 at a tolerance of 1e-3 is still closed there.
    if (bothBelow && !(shared && !(dev[0] < 1e-12 && dev[1] < 1e-12)))
        return 1000;
    // One side has to be within 100 tolerances to serve as the source. At a tolerance of 0.01,
    // deviations of 1.5 and 0.2 go on, while 1.5 and 1.2 give 1001.
    if (!bothBelow && dev[0] > 100.0 * tolerance && dev[1] > 100.0 * tolerance)
        return 1001;
    // The larger deviation marks the surface to be changed; on a tie it is the first.
    int const target = dev[1] > dev[0] ? 1 : 0, source = 1 - target;
    qd_surface* t = static_cast<qd_surface*>(fs[target]->GetQdNurbPointer());
    qd_surface* r = static_cast<qd_surface*>(fs[source]->GetQdNurbPointer());
    if (!t || !r || !t->net || !r->net)
        GKFG_FAIL(1006);
    // Rows are indexed along u, so the start boundary is row 0 and the end boundary is row last_u;
    // the points within a row run along v.
    qd_cpoint* tRow = t->net->rows[atStart[target] ? 0 : t->net->last_u];
    qd_cpoint const* rRow = r->net->rows[atStart[source] ? 0 : r->net->last_u];
    int const nT = t->net->last_v, nR = r->net->last_v;
    int const same = orientation[0] == orientation[1];
    // The edit drops the surface's caches before the net changes under them.
    fs[target]->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    if (nT == nR) {
        // Copied through a buffer: source and target may be one net.
        std::vector<qd_cpoint> const row(rRow, rRow + nR + 1);
        for (int j = 0; j <= nT; ++j)
            tRow[j] = row[same ? j : nT - j];
    } else {
        // With different point counts the inner points have no partner, so just the two corners
        // are moved, and then only where the weights agree to 1e-12. For opposite orientations and
        // nR = 4, tRow[0] takes rRow[4]. The copies are made first because both rows may lie in
        // one net.
        qd_cpoint const first0 = rRow[same ? 0 : nR], last0 = rRow[same ? nR : 0];
        if (std::fabs(tRow[0].w - first0.w) < 1e-12)
            tRow[0] = first0;
        if (std::fabs(tRow[nT].w - last0.w) < 1e-12)
            tRow[nT] = last0;
    }
    fs[target]->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    // The boundary row has moved, so the rails and their UV curves on the edited patch must follow
    // it.
    return my_refit_rails_to_surface(*geoms[target], tolerance);
}

} // namespace

// Builds the edge's 3D curve and the UV curves of its uses between its two vertices. The primary
// use decides the first surface, its patch or else the original face; a different patch on the
// mate gives a second surface. A corner adds the comparison of neighbouring patches.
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
        // When the same patch is on both sides, s2 and fs2 stay null, which later ends the method
        // before the second surface is handled.
        if (g2 && g2 != g1) {
            s2 = g2->GetFilletSolver();
            fs2 = g2->GetFilletSurface();
            if (!s2 || !fs2)
                GKFG_FAIL(1006);
        }
        tol = g1->GetFilletSolver()->GetApproximationTol();
    } else {
        // Without a patch on the primary side the section runs on the original face, with that
        // face's tolerance.
        if (!m_pOriginalFace || !m_pOriginalFace->GetSurface())
            GKFG_FAIL(1006);
        fs1 = m_pOriginalFace->GetSurface();
        tol = m_pOriginalFace->GetTolerance();
    }
    int examine = 0, firstAtStart = 1, secondAtStart = 0, repair = 0;
    if (corner && g1 && g2 && g1->GetFilletGeomType() != GK_FG_CLIFF_ROLL_OVER &&
        g2->GetFilletGeomType() != GK_FG_CLIFF_ROLL_OVER) {
        int const type = corner->GetCornerType();
        const GkVertex* v = corner->GetFilletedVertex();
        if (type == 5 || type == 7) {
            examine = 1;
            // The ends are told by each patch's own solver: one patch on
            // both sides has no second one to ask.
            repair = s2 != nullptr;
            // A patch whose solver has the filleted vertex as vertex 0 meets the section at its
            // start, otherwise at its end.
            firstAtStart = g1->GetFilletSolver()->GetVertex(0) == v ? 1 : 0;
            secondAtStart = s2 && s2->GetVertex(0) == v ? 1 : 0;
        } else if (type == 9) {
            // The preset ends stay in force here: the first patch meets the section at its start,
            // the second at its end.
            examine = repair = corner->IsBlendingCorner();
        }
    }
    // Has to run before the curves are made, because it may change the surfaces they are computed
    // on. Its status is not read, so a gap that was left alone does not stop the section.
    if (repair)
        my_examine_n_fix_fillet_geoms(g1, firstAtStart, g2, secondAtStart, v0, v1, tol);
    GkBSplineCurve *c = nullptr, *uv = nullptr, *uv2 = nullptr;
    long status = my_create_uv_curve(context, v0, v1, examine, fs1, tol, c, uv, uv2);
    if (status != 1000)
        GKFG_FAIL(status);
    // The guards free the curves on an early return. As soon as the edge or a use has taken a
    // curve, its guard must be cleared, or the curve would be deleted twice.
    GkObjDelete cGuard(c), uvGuard(uv), uv2Guard(uv2);
    // A 3D curve need not come back from the call above; it is then lifted from the UV curve at a
    // tenth of the tolerance, for example 0.001 for 0.01.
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
    // One patch meets itself along this edge, so the mate needs a UV curve of its own on the same
    // surface, which is the second one returned.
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
    // The edge already has its 3D curve from the first surface, so just the UV curve on the second
    // is kept. The others are freed before the null test can return.
    delete c2;
    delete second2;
    if (!uvOn2)
        GKFG_FAIL(1006);
    my_give_uv(m, uvOn2);
    g2->AddSideFilletEdgeuse(m);
    return 1000;
}

// Closes the patch with a curve drawn in its UV plane between the two end vertices. The tangents
// of the side edges there, dropped into UV, shape it as a straight line or a conic arc, which is
// then lifted to 3D.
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
    // The vertices' points and parameters are used below, so both must have been processed.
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
        // A vertex off the patch surface is recorded in the edge's status as well as returned as
        // 1001. If there are several solutions, the first is taken.
        if (!solutions.GetSize()) {
            m_eStatus = GK_FS_POINT_NOT_ON_CURVE;
            GKFG_FAIL(1001);
        }
        uv[k] = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    }
    for (int k = 0; k < 2; ++k) {
        // The class object is read as an edgeuse for class 108 alone; any other class fails before
        // the cast.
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
        // The squared length is compared, so a derivative shorter than 1e-12 is rejected as having
        // no direction.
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
    // The added 1.0 keeps the limit above zero for a short chord or tangent. A chord of 3 and a
    // tangent of 1 give 1e-12 * 4 * 2 = 8e-12.
    double const cl = chord.Length() + 1.0;
    GkBSplineCurve* line = nullptr;
    long status = 1000;
    // With both tangents parallel to the chord their lines have no single crossing to serve as a
    // middle control point, so a straight segment is used.
    if ((i * chord).Length() <= 1e-12 * cl * (i.Length() + 1.0) && (kk * chord).Length() <= 1e-12 * cl * (kk.Length() + 1.0)) {
        status = GkBSplineCurve::CreateLineSegment(context, 2, h, j, line, 1);
    } else {
        double s = 0.0, t = 0.0;
        status = gkgu_LineLineClosestPoint(h, i, j, kk, s, t);
        if (status != 1000)
            GKFG_FAIL(status);
        GkTA<GkVector3d> points(0, nullptr, 0);
        points.Add(h);
        // The middle point lies where the tangent lines meet. From h = (0, 0) along (1, 0) and j =
        // (2, 3) along (0, 1), s is 2 and the point is (2, 0). The arc then leaves h and reaches j
        // along the two tangents.
        points.Add(h + s * i);
        points.Add(j);
        GkTA<double> weights(0, nullptr, 0);
        weights.Add(1.0);
        // Half the square root of two gives an exact quarter circle in UV if the two legs are
        // equal and perpendicular, and another conic arc otherwise.
        weights.Add(0.7071067811865475);
        weights.Add(1.0);
        GkTA<unsigned long> mult(0, nullptr, 0);
        // Multiplicity 3 at both ends clamps the degree 2 curve to its end points: six knots for
        // three points, a single segment.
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
    // From here on a failed lift returns without leaking the UV curve.
    GkObjDelete lineGuard(line);
    GkBSplineCurve* c = nullptr;
    status = my_lift(context, *fs, *line, g->GetFilletSolver()->GetApproximationTol() / 10.0, c);
    if (status != 1000)
        return status;
    my_give_curve(this, c);
    my_give_uv(eu, line);
    lineGuard.Clear();
    // The use is registered with the patch last, once it has its UV curve and the edge its 3D
    // curve.
    g->AddSideFilletEdgeuse(eu);
    return 1000;
}
