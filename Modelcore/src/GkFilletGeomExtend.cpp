// Rail extensions, which continue a rail beyond its rail edge, and blending
// rails, which join the ends of two rails across a face.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// Evaluates the code once, so a call passed as the argument does not run twice, then returns from
// the enclosing function. Whatever no guard holds has to be deleted before this is used.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kBSplineCurveType = 14033;
// CalcRailExtension tests k <= 1 before it calls GetRail, so this value never reaches the rail
// lookup.
unsigned long const kNoRail = 99999999;

// A null curve is no error: the copy stays null and the result is 1000, so a trim curve that may
// be absent can be passed in. When Copy fails, whatever it left in the pointer is deleted and the
// caller gets null.
long my_copy(const GkContext& context, const GkCurve* curve, GkCurve*& copy)
{
    copy = nullptr;
    if (!curve)
        return 1000;
    long const status = curve->Copy(context, copy);
    if (status != 1000) {
        delete copy;
        copy = nullptr;
        GKFG_FAIL(status);
    }
    return 1000;
}

long my_trim(GkCurve* curve, const GkExtent1d& range)
{
    if (!curve)
        return 1000;
    // Trim works on a local interval, so the caller's bounds stay as they were and serve the next
    // curve too.
    GkExtent1d piece = range;
    long const status = curve->Trim(piece);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// The interval that comes out of the reversal is dropped here; CalcRailExtension reads the curve's
// natural interval again instead.
long my_reverse(GkCurve* curve, GkExtent1d& range)
{
    if (!curve)
        return 1000;
    GkExtent1d reversed;
    long const status = curve->ReverseParameterization(range, reversed);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// Builds one Bezier span as a B-spline. The points, and the weights when given, must hold degree +
// 1 entries; null weights make the curve non-rational.
long my_bezier(const GkContext& context, unsigned long dimension, unsigned long degree, const GkVector3d* points,
               const double* weights, GkBSplineCurve*& curve)
{
    GkTA<GkVector3d> p(0, nullptr, 0);
    GkTA<double> w(0, nullptr, 0);
    for (unsigned long i = 0; i <= degree; ++i) {
        p.Add(points[i]);
        if (weights)
            w.Add(weights[i]);
    }
    GkTA<unsigned long> m(0, nullptr, 0);
    // Each end knot has multiplicity degree + 1, which clamps the curve to its first and last
    // points. Degree 2 takes three points and the knots 0, 0, 0, 1, 1, 1.
    m.Add(degree + 1);
    m.Add(degree + 1);
    GkTA<double> knots(0, nullptr, 0);
    knots.Add(0.0);
    knots.Add(1.0);
    long const status = GkBSplineCurve::CreateCanonical(context, dimension, degree, p, GK_BSPLINE_FORM_UNSPECIFIED, m,
                                                        knots, GK_KNOT_TYPE_GENERAL, weights ? &w : nullptr, nullptr,
                                                        curve);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// The first rail (type 9) edge at a vertex.
GkFilletEdge* my_rail_at(GkVertex* vertex)
{
    // The casts below are unchecked, so the edges at the vertex must be GkFilletEdge objects. With
    // several rails there, the order of GetEdges decides which one is returned.
    GkTA<GkEdge*> edges(0, nullptr, 0);
    vertex->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (static_cast<GkFilletEdge*>(edges[i])->GetFilletEdgeType() == GK_FE_RAIL)
            return static_cast<GkFilletEdge*>(edges[i]);
    return nullptr;
}

// The UV point of a rail end on the face's surface, and whether it had to be solved for.
long my_end_uv(GkFilletEdge* self, GkFilletVertex* v, const GkSurface& surface, const GkExtent2d& domain,
               double firstTolerance, GkVector2d& uv, int& solved)
{
    solved = 0;
    // These vertices carry a UV point of their own, so no solve is needed and solved stays 0.
    if (v->GetPointClass() == GK_POINT_ON_FACE || v->GetFilletVertexType() == GK_FV_SPLIT) {
        uv = v->GetOriginalUV();
        return 1000;
    }
    // The second pass, with 1e-10, runs only if the caller's tolerance finds no point. Of the
    // solutions the first is taken. If both passes find nothing, the edge's status is set and the
    // result is 1001.
    for (double tol : {firstTolerance, 1e-10}) {
        GkSolution buffer[8];
        GkSolutionArray solutions(8, buffer);
        long const status = surface.GlobalPointSolve(domain, 0, v->GetPoint(), tol, nullptr, 0, solutions);
        if (status != 1000)
            GKFG_FAIL(status);
        if (solutions.GetSize()) {
            uv = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
            solved = 1;
            return 1000;
        }
    }
    self->SetStatus(GK_FS_POINT_NOT_ON_CURVE);
    GKFG_FAIL(1001);
}

} // namespace

// Replaces this edge's curve by the piece of the rail curve between the edge's two vertices, and
// gives both edgeuses matching UV curves. It works on three copies, c in space, u for the primary
// edgeuse and m for its mate, which are trimmed and reversed together so that their parameters
// stay matched. Both vertices must have been processed beforehand.
long GkFilletEdge::CalcRailExtension(const GkContext& context, GkFilletCorner* /*corner*/)
{
    GkFilletEdgeuse* eu = static_cast<GkFilletEdgeuse*>(GetPrimaryEdgeuse());
    GkFilletEdgeuse* em = eu ? static_cast<GkFilletEdgeuse*>(eu->GetMate()) : nullptr;
    GkFilletGeom* g = eu ? eu->GetFilletGeom() : nullptr;
    GkFilletSolver* s = g ? g->GetFilletSolver() : nullptr;
    if (!g || !em || !s || !m_pOriginalFace)
        GKFG_FAIL(1006);
    unsigned long const k = s->FindIndexOfRailOnFace(m_pOriginalFace);
    GkFilletEdge* rail = k <= 1 ? g->GetRail(k) : nullptr;
    GkCurve* railCurve = rail ? rail->GetCurve() : nullptr;
    if (k == kNoRail || !railCurve || !railCurve->IsKindOf(kBSplineCurveType))
        GKFG_FAIL(1006);
    double const tol = s->GetApproximationTol();
    GkCurve* c = nullptr;
    long status = my_copy(context, railCurve, c);
    if (status != 1000)
        return status;
    GkObjDelete cGuard(c);
    GkExtent1d range = c->GetNaturalInterval();
    GkCurve* m = nullptr;
    status = my_copy(context, em->GetUVTrimCurvePointer(), m);
    if (status != 1000)
        return status;
    GkObjDelete mGuard(m);
    GkCurve* u = nullptr;
    GkObjDelete uGuard;
    GkEdgeuse* railPrimary = rail->GetPrimaryEdgeuse();
    if (railPrimary && railPrimary->GetUVTrimCurvePointer()) {
        status = my_copy(context, railPrimary->GetUVTrimCurvePointer(), u);
        if (status != 1000)
            return status;
        uGuard.SetObj(u);
    } else {
        // With no UV curve on the rail, one is made along a constant-v side of the fillet surface,
        // taking u as equal to the rail's parameter. One sample decides the side: on a range of 0
        // to 10 it lies at t = 3.4567 and is compared with the surface at the lowest v, then at
        // the highest. If neither is within tol, the result is 1001.
        GkBSplineSurface* fs = g->GetFilletSurface();
        if (!fs)
            GKFG_FAIL(1006);
        double const t = range.GetMin() + 0.34567 * range.GetLength();
        GkExtent2d const d = fs->GetNaturalUVDomain();
        GkVector3d p, q;
        status = c->EvaluatePoint(t, p);
        if (status == 1000)
            status = fs->EvaluatePoint(GkVector2d(t, d.GetMin().y), q);
        if (status != 1000)
            GKFG_FAIL(status);
        double v = d.GetMin().y;
        if ((p - q).Length() > tol) {
            status = fs->EvaluatePoint(GkVector2d(t, d.GetMax().y), q);
            if (status != 1000)
                GKFG_FAIL(status);
            if ((p - q).Length() > tol)
                GKFG_FAIL(1001);
            v = d.GetMax().y;
        }
        GkBSplineCurve* line = nullptr;
        status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(range.GetMin(), v, 0.0),
                                                   GkVector3d(range.GetMax(), v, 0.0), line, 1);
        if (status != 1000 || !line) {
            delete line;
            GKFG_FAIL(status != 1000 ? status : 1006);
        }
        // On the interval of c the line passes through (t, v) at parameter t, so one range can
        // trim both below.
        status = line->EditParameterization(range);
        if (status != 1000) {
            delete line;
            GKFG_FAIL(status);
        }
        // The line belongs to the primary edgeuse from here on, whatever follows.
        GkBSplineCurve* old = eu->GetUVTrimCurvePointer();
        eu->SetUVCurve(line);
        delete old;
        // u has to be a separate copy: the edgeuse holds the line, which is deleted when u
        // replaces it at the end.
        status = my_copy(context, line, u);
        if (status != 1000)
            return status;
        uGuard.SetObj(u);
    }
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(GetVertex());
    GkFilletVertex* v1 = v0 ? static_cast<GkFilletVertex*>(GetOtherVertex(v0)) : nullptr;
    if (!v0 || !v0->IsProcessed() || !v1 || !v1->IsProcessed())
        GKFG_FAIL(1001);
    double t0 = 0.0, t1 = 0.0;
    GkFilletVertex* ends[2] = {v0, v1};
    double* ts[2] = {&t0, &t1};
    for (int i = 0; i < 2; ++i) {
        int found = 0;
        double dist = 0.0;
        // Each vertex is dropped onto the curve before it is trimmed, with 10 * tol allowed. A
        // miss sets the edge's status and gives 1001, whichever code DropPoint returned.
        status = c->DropPoint(range, ends[i]->GetPoint(), nullptr, 10.0 * tol, nullptr, found, *ts[i], dist);
        if (status != 1000 || !found) {
            m_eStatus = GK_FS_POINT_NOT_ON_CURVE;
            GKFG_FAIL(1001);
        }
    }
    // The bounds are put in ascending order. With t0 = 7 and t1 = 3 the range is 3 to 7, and the
    // test t0 > t1 below then reverses the curves so that they run from v0 to v1.
    range = GkExtent1d(t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0);
    status = my_trim(c, range);
    if (status == 1000)
        status = my_trim(u, range);
    if (status == 1000)
        status = my_trim(m, range);
    if (status != 1000)
        return status;
    if (t0 > t1) {
        // Read once from c and used for all three curves, so that their reversals match.
        GkExtent1d j = c->GetNaturalInterval();
        status = my_reverse(c, j);
        if (status == 1000)
            status = my_reverse(u, j);
        if (status == 1000)
            status = my_reverse(m, j);
        if (status != 1000)
            return status;
    }
    // No later step returns an error, so the curves pass from the guards to the edge and its
    // edgeuses. Guards left armed would delete curves in use.
    cGuard.Clear();
    uGuard.Clear();
    mGuard.Clear();
    GkCurve* oldCurve = m_pCurve;
    SetCurve(c);
    c->SetOwner(this);
    SetInterval(c->GetNaturalInterval());
    // The old curve may belong to another object, so it is deleted only if this edge is its owner.
    if (oldCurve && oldCurve != c && oldCurve->GetOwner() == static_cast<GkObject*>(this))
        delete oldCurve;
    GkBSplineCurve* oldU = eu->GetUVTrimCurvePointer();
    eu->SetUVCurve(static_cast<GkBSplineCurve*>(u));
    delete oldU;
    // m is null if the mate had no UV curve, and the mate is then given null again.
    GkBSplineCurve* oldM = em->GetUVTrimCurvePointer();
    em->SetUVCurve(static_cast<GkBSplineCurve*>(m));
    delete oldM;
    g->AddSideFilletEdgeuse(eu);
    return 1000;
}

// Joins the rail ends at this edge's two vertices by one curve shaped from the rails' end
// tangents. It is shaped either in space and dropped to UV, or in UV and lifted to space. The edge
// takes the space curve, and the mate of its primary edgeuse takes the UV curve. Each vertex needs
// a rail that has a curve.
long GkFilletEdge::CalcBlendingRail(const GkContext& context)
{
    GkSurface* surface = m_pOriginalFace ? m_pOriginalFace->GetSurface() : nullptr;
    if (!surface)
        GKFG_FAIL(1006);
    double const tol = m_pOriginalFace->GetTolerance();
    GkExtent2d const d = surface->GetNaturalUVDomain();
    GkFilletVertex* v0 = static_cast<GkFilletVertex*>(GetVertex());
    GkFilletVertex* v1 = v0 ? static_cast<GkFilletVertex*>(GetOtherVertex(v0)) : nullptr;
    GkFilletEdge* railA = v0 ? my_rail_at(v0) : nullptr;
    GkFilletEdge* railB = v1 ? my_rail_at(v1) : nullptr;
    if (!railA || !railB || !railA->GetCurve() || !railB->GetCurve())
        GKFG_FAIL(1006);
    // A rail whose curve starts at the vertex is flipped there: it leaves it backwards.
    int const flipA = railA->GetStartVertex() == v0 && railA->GetOtherVertex(v0) != v0;
    // A closed rail, whose other vertex is this same one, is not flipped and counts as ending
    // here.
    int const flipB = railB->GetStartVertex() == v1 && railB->GetOtherVertex(v1) != v1;
    GkExtent1d const ra = railA->GetCurve()->GetNaturalInterval(), rb = railB->GetCurve()->GetNaturalInterval();
    // The rail parameters at v0 and v1. On an interval of 0 to 5, a rail that starts at the vertex
    // is read at 0, and its tangent (1, 0, 0) is turned into (-1, 0, 0) below, so that it points
    // away from the rail.
    double const ta = flipA ? ra.GetMin() : ra.GetMax();
    double const tb = flipB ? rb.GetMin() : rb.GetMax();
    GkVector3d ea[2], eb[2];
    long status = railA->GetCurve()->Evaluate(ta, 1, flipA ? 0 : 1, ea);
    if (status == 1000)
        status = railB->GetCurve()->Evaluate(tb, 1, flipB ? 0 : 1, eb);
    if (status != 1000)
        GKFG_FAIL(status);
    GkVector3d o = v0->GetPoint(), p = v1->GetPoint(), q = ea[1], r = eb[1];
    unsigned long const du = surface->GetDegree(0);
    unsigned long const dv = surface->GetDegree(1);
    // Degrees 1 by 1 select a curve shaped in space; 3 by 1 already selects UV, where o, p, q and
    // r are replaced by their UV counterparts with z = 0.
    unsigned long const dimension = du == 1 && dv == 1 ? 3 : 2;
    if (dimension == 2) {
        GkVector2d uv[2];
        GkVector3d tangent3[2] = {q, r};
        GkFilletVertex* ends[2] = {v0, v1};
        GkFilletEdge* rails[2] = {railA, railB};
        double const params[2] = {ta, tb};
        GkVector2d tuv[2];
        for (int i = 0; i < 2; ++i) {
            int solved = 0;
            status = my_end_uv(this, ends[i], *surface, d, i == 0 ? tol : 1e-12, uv[i], solved);
            if (status != 1000)
                return status;
            // The rail's use on the face is the mate of its primary edgeuse. Its UV curve is read
            // at the space curve's parameter, which relies on both sharing one parameterization.
            // If the point had to be solved for, or there is no UV curve, the space tangent is
            // converted to UV instead.
            GkEdgeuse* faceUse = rails[i]->GetPrimaryEdgeuse() ? rails[i]->GetPrimaryEdgeuse()->GetMate() : nullptr;
            GkBSplineCurve* trim = faceUse ? faceUse->GetUVTrimCurve() : nullptr;
            if (trim && !solved) {
                GkVector3d values[2];
                status = trim->Evaluate(params[i], 1, 0, values);
                if (status != 1000)
                    GKFG_FAIL(status);
                tuv[i] = GkVector2d(values[1].x, values[1].y);
            } else {
                status = surface->DropVectors(uv[i], 1, 1, 1, &tangent3[i], &tuv[i]);
                if (status != 1000)
                    GKFG_FAIL(status);
            }
        }
        o = GkVector3d(uv[0].x, uv[0].y, 0.0);
        p = GkVector3d(uv[1].x, uv[1].y, 0.0);
        q = GkVector3d(tuv[0].x, tuv[0].y, 0.0);
        r = GkVector3d(tuv[1].x, tuv[1].y, 0.0);
    }
    if (flipA)
        q = -q;
    if (flipB)
        r = -r;
    GK_ASSERT(q.Length() > tol && r.Length() > tol);
    // Unit tangents make s and t below true distances that can be compared. A zero vector is left
    // alone, which avoids a division by zero.
    if (q.Length() > 0.0)
        q = q / q.Length();
    if (r.Length() > 0.0)
        r = r / r.Length();
    GkVector3d const chord = p - o;
    double const dist = chord.Length();
    GkBSplineCurve* c = nullptr;
    double s = 0.0, t = 0.0;
    // The product of two vectors is their cross product, so this holds when both tangents are
    // parallel to the chord, and a straight segment is enough. The limit grows with the chord.
    if ((q * chord).Length() <= 1e-12 * (dist + 1.0) && (r * chord).Length() <= 1e-12 * (dist + 1.0)) {
        status = GkBSplineCurve::CreateLineSegment(context, dimension, o, p, c, 1);
        if (status != 1000)
            GKFG_FAIL(status);
    } else if (gkgu_LineLineClosestPoint(o, q, p, r, s, t) == 1000 && s > 0.0 && t > 0.0) {
        // Both rails run on towards one meeting point: the conic through it.
        GkVector3d const points[3] = {o, o + s * q, p};
        // Equal distances to the meeting point allow a circular arc, with cos(angle) as the middle
        // weight. From (0, 0) along (1, 0) and from (1, 1) along (0, -1), s and t are 1, the
        // middle point is (1, 0), the angle is 45 degrees and the weight about 0.707: a quarter
        // circle. Unequal distances get no weights and give a parabola.
        if (std::fabs(s - t) < 1e-6) {
            double angle = 0.0;
            status = chord.AngleBetween(q, angle);
            if (status != 1000)
                GKFG_FAIL(status);
            double const weights[3] = {1.0, std::cos(angle), 1.0};
            status = my_bezier(context, dimension, 2, points, weights, c);
        } else {
            status = my_bezier(context, dimension, 2, points, nullptr, c);
        }
        if (status != 1000)
            return status;
    } else {
        // Anything else, parallel tangents included: the cubic with tangents of half the chord.
        GkVector3d const t0 = (0.5 * dist) * q, t1 = (-0.5 * dist) * r;
        // A cubic Bezier curve's end tangent is three times the first control leg, hence the
        // thirds. With a chord of 6 the tangents have length 3, and the inner points lie 1 away
        // from o and p, along q and r.
        GkVector3d const points[4] = {o, o + (1.0 / 3.0) * t0, p - (1.0 / 3.0) * t1, p};
        status = my_bezier(context, dimension, 3, points, nullptr, c);
        if (status != 1000)
            return status;
    }
    GkObjDelete cGuard(c);
    GkBSplineCurve* c3 = nullptr;
    GkBSplineCurve* uvCurve = nullptr;
    if (dimension == 2) {
        double deviation = 0.0;
        status = surface->LiftCurve(context, d, *c, c->GetNaturalInterval(), tol, deviation, c3, 0);
        if (status != 1000 || !c3) {
            delete c3;
            GKFG_FAIL(status != 1000 ? status : 1006);
        }
        uvCurve = c;
        cGuard.Clear();
    } else {
        GkTA<GkBSplineCurve*> pieces(0, nullptr, 0);
        double m1 = 0.0, m2 = 0.0;
        // The edgeuse holds a single UV curve, so the drop must give exactly one piece. With none
        // or several, the pieces are deleted here and c by its guard.
        status = surface->DropCurve(context, d, *c, c->GetNaturalInterval(), tol, m1, m2, pieces);
        if (status != 1000 || pieces.GetSize() != 1) {
            for (unsigned long i = 0; i < pieces.GetSize(); ++i)
                delete pieces[i];
            GKFG_FAIL(status != 1000 ? status : 1001);
        }
        c3 = c;
        cGuard.Clear();
        uvCurve = pieces[0];
    }
    // The edge is changed only now, after the last step that can fail, so a failure leaves its old
    // curves in place.
    GkCurve* old = m_pCurve;
    SetCurve(c3);
    c3->SetOwner(this);
    SetInterval(c3->GetNaturalInterval());
    if (old && old != c3 && old->GetOwner() == static_cast<GkObject*>(this))
        delete old;
    GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(GetPrimaryEdgeuse()->GetMate());
    GkBSplineCurve* oldUV = mate->GetUVTrimCurvePointer();
    mate->SetUVCurve(uvCurve);
    delete oldUV;
    return 1000;
}
