// A fillet between two surfaces from a parameter point on each: a spine
// point near them, the spine traced both ways, rails along the fillet
// surface's boundaries, nearly meeting ends closed, then split and trimmed
// to where both rails lie on their faces.

#include "GkFilletSolver.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkTopology.h"
#include "GkFilletExecutive.h"
#include "GkFilletIntersector.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

namespace {

// Builds one fillet from a parameter pair on each of two offset surfaces. The pairs are refined to
// a point on both surfaces, and the tracer runs from that single point in both directions and
// fills the solver's one fillet piece. Ends whose rails nearly meet are then pulled to a point by
// moving surface poles, each rail gets a straight line in the fillet surface's own parameters, and
// splitting and trimming finish the work. The order matters: closing an end needs the traced
// surface, the rail curves and rail 0's original face, and the parameter lines use the domain read
// after closing.
#define GK_FILLET_SOURCE "GkFilletSolver"
#include "GkFilletSolverInternal.h"

// Gives null both for a null surface and for one that is not an offset surface, so the caller's
// single null test covers both cases.
const GkSurface* my_base_of(const GkSurface* s)
{
    if (s && s->IsKindOf(15400))
        return static_cast<const GkOffsetSurface*>(s)->GetBaseSurface();
    return nullptr;
}

} // namespace

// Closes an end of the fillet where its two rails come within a few
// tolerances of each other, so that the fillet surface ends in a point there.
static long my_check_n_fix_fillet_degeneracy(double tolerance, GkFilletGeom* piece)
{
    if (!piece || !piece->GetRail(0) || !piece->GetRail(1))
        MY_FAIL(1006);
    GkCurve* R0 = piece->GetRail(0)->GetCurve();
    GkCurve* R1 = piece->GetRail(1)->GetCurve();
    GkBSplineSurface* const surface = piece->GetFilletSurface();
    if (!R0 || !R1 || !surface)
        MY_FAIL(1006);
    // Both rails are evaluated at the same t, so they must share one parameter range. The range is
    // read once and still holds at the second end, because only poles are moved and the knots go
    // back unchanged.
    GkExtent1d const I = R0->GetNaturalInterval();
    for (int end = 0; end < 2; ++end) {
        double const t = end == 0 ? I.GetMin() : I.GetMax();
        GkVector3d x0, x1;
        MY_CHECK(R0->EvaluatePoint(t, x0));
        MY_CHECK(R1->EvaluatePoint(t, x1));
        double const d = (x0 - x1).Length();
        // A gap above ten tolerances is a real open end, and one below 1e-12 is already closed.
        // With a tolerance of 0.001, only gaps from 1e-12 to 0.01 go on to be closed.
        if (d > 10.0 * tolerance || d < 1e-12)
            continue;
        GkFace* const face = piece->GetRail(0)->GetOriginalFace();
        if (!face)
            MY_FAIL(1006);
        GkTA<GkVertex*> vertices(0, nullptr, 0);
        face->GetVertices(vertices);
        // The bound shrinks with each hit, so the nearest vertex within ten tolerances of rail 0's
        // end wins. Ending the fillet exactly on a vertex of the face is preferred to a computed
        // meeting point.
        double bound = 10.0 * tolerance;
        int haveTarget = 0;
        GkVector3d target;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            double const dv = (vertices[i]->GetPoint() - x0).Length();
            if (dv < bound) {
                bound = dv;
                target = vertices[i]->GetPoint();
                haveTarget = 1;
            }
        }
        if (!haveTarget) {
            GkVector3d a[2], b[2];
            MY_CHECK(R0->Evaluate(t, 1, end, a));
            MY_CHECK(R1->Evaluate(t, 1, end, b));
            double const dd = (a[0] - b[0]).Length();
            // Without a vertex to aim at the limit is tighter: at a tolerance of 0.001 a gap of
            // 0.005 passes the first test but is left open here.
            if (dd > 2.0 * tolerance || dd < 1e-12)
                continue;
            // Derivatives point towards increasing t, so at the start they are turned round to
            // lead out of the fillet, as they already do at the far end.
            if (end == 0) {
                a[1] = -1.0 * a[1];
                b[1] = -1.0 * b[1];
            }
            double s0 = 0.0, s1 = 0.0;
            MY_CHECK(gkgu_LineLineClosestPoint(a[0], a[1], b[0], b[1], s0, s1));
            // The target is the point of rail 0's tangent line closest to rail 1's tangent line.
            // If the two lines miss each other slightly, it lies on the first one.
            target = a[0] + s0 * a[1];
        }
        unsigned long uDegree = 0, vDegree = 0;
        GkTA<GkVector3d> poles(0, nullptr, 0);
        GkBSplineSurfaceForm form = GK_BSPLINE_SURFACE_FORM_GENERAL;
        GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
        GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0), weights(0, nullptr, 0);
        GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
        MY_CHECK(surface->GetCanonical(uDegree, vDegree, poles, form, um, vm, uk, vk, knotType, weights));
        unsigned long nu = 0, nv = 0;
        for (unsigned long i = 0; i < um.GetSize(); ++i)
            nu += um[i];
        for (unsigned long i = 0; i < vm.GetSize(); ++i)
            nv += vm[i];
        // The multiplicities add up to the full knot count, which is the pole count plus degree
        // plus one. For degree 3 with multiplicities 4 and 4 that gives 8 - 4 = 4 poles.
        nu -= uDegree + 1;
        nv -= vDegree + 1;
        if (nu * nv != poles.GetSize() || nu == 0)
            MY_FAIL(1001);
        // Poles are stored with v running fastest, so one end of the fillet in u is a contiguous
        // row of nv poles. Once all of them are equal, a clamped surface gives the target along
        // that whole boundary, whatever its positive weights.
        unsigned long const row = end == 0 ? 0 : nu - 1;
        for (unsigned long j = 0; j < nv; ++j)
            poles[row * nv + j] = target;
        MY_CHECK(surface->SetCanonical(uDegree, vDegree, poles, form, um, vm, uk, vk, knotType,
                                       surface->IsRational() ? &weights : nullptr));
        GkBSplineCurve *low = nullptr, *high = nullptr;
        const GkContext& context = piece->GetFilletSolver()->GetCreationContext();
        // The rails are taken again from the changed surface, so that they stay its exact v
        // boundaries: low belongs to rail 0 and high to rail 1.
        MY_CHECK(surface->CreateIsoBoundaries(context, 1, 1e-12, low, high));
        if (!low || !high) {
            delete low;
            delete high;
            MY_FAIL(1006);
        }
        GkBSplineCurve* const made[2] = {low, high};
        for (unsigned long r = 0; r < 2; ++r) {
            GkFilletEdge* const rail = piece->GetRail(r);
            MY_CHECK(rail->Replace3DCurve(made[r]));
            GkEdgeuse* const primary = rail->GetPrimaryEdgeuse();
            GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
            // The mate's parameter curve described the rail before its end moved. It is deleted
            // and the pointer cleared, so that no stale curve stays behind.
            if (mate) {
                delete mate->GetUVTrimCurvePointer();
                static_cast<GkFilletEdgeuse*>(mate)->SetUVCurve(nullptr);
            }
        }
        // The second end must be measured on the new curves, since the old ones have just been
        // replaced on the rails.
        R0 = low;
        R1 = high;
    }
    return 1000;
}

long GkFilletSolver::CalcSurfaceFilletGeom(GkVector2d uv0, GkVector2d uv1, GkBoundaryTrimmingType trimming)
{
    GkSurface* const S0 = m_pSurfaces[0];
    GkSurface* const S1 = m_pSurfaces[1];
    const GkSurface* const B0 = my_base_of(S0);
    const GkSurface* const B1 = my_base_of(S1);
    if (!B0 || !B1)
        MY_FAIL(1006);
    GkExtent2d D0 = B0->GetNaturalUVDomain();
    GkExtent2d D1 = B1->GetNaturalUVDomain();

    GkTsectPnt P;
    P.m_vUV[0][0] = uv0;
    P.m_vUV[1][0] = uv1;
    GkVector3d p0, p1, n0, n1;
    MY_CHECK(S0->EvaluatePoint(uv0, p0));
    MY_CHECK(S1->EvaluatePoint(uv1, p1));
    MY_CHECK(S0->EvaluateNormal(uv0, 0, 0, n0));
    MY_CHECK(S1->EvaluateNormal(uv1, 0, 0, n1));
    P.m_vPoint = 0.5 * (p0 + p1);
    // The spine runs along the intersection of the two offset surfaces, so its direction is the
    // cross product of their normals. Parallel normals give no direction, and the call ends with
    // 1001 when the product is shorter than 1e-12.
    P.m_vTangent = n0 * n1;
    if (P.m_vTangent.LengthSquared() < 1e-24)
        return 1001;

    GkTsectPnt Q;
    double step = 0.0001;
    int found = 0, clipped = 0, zero = 0;
    MY_CHECK(StepSolve(P, step, D0, D1, found, clipped, zero, Q));
    if (!found) {
        // Alternating projection brings the two seeds together: the point on S1 is dropped onto
        // S0, then the new point on S0 onto S1, three times over. A projection that misses keeps
        // the previous parameters.
        for (int round = 0; round < 3; ++round) {
            GkVector3d x;
            GkSolution solution;
            int hit = 0;
            MY_CHECK(S1->EvaluatePoint(P.m_vUV[1][0], x));
            MY_CHECK(S0->LocalPointSolve(D0, 3, x, P.m_vUV[0][0], hit, solution));
            if (hit)
                P.m_vUV[0][0] = GkVector2d(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]);
            MY_CHECK(S0->EvaluatePoint(P.m_vUV[0][0], x));
            MY_CHECK(S1->LocalPointSolve(D1, 3, x, P.m_vUV[1][0], hit, solution));
            if (hit)
                P.m_vUV[1][0] = GkVector2d(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]);
        }
        step = 0.0001;
        MY_CHECK(StepSolve(P, step, D0, D1, found, clipped, zero, Q));
        // No spine point near the seeds: nothing can be built, and saying so.
        if (!found)
            MY_FAIL(1001);
    }
    GkTA<GkTsectPnt*> list(0, nullptr, 0);
    // The list holds the address of a local record, so Q has to stay alive until tracing is over.
    list.Add(&Q);
    // The start solve above worked on the natural domains. The tracer below receives D0 and D1 as
    // these two calls leave them.
    SetupOffsetExtension(B0, D0, m_dSurfaceExtensionFactor);
    SetupOffsetExtension(B1, D1, m_dSurfaceExtensionFactor);
    if (m_aFilletGeoms.GetSize() == 0)
        return 1000;
    GK_ASSERT(m_aFilletGeoms.GetSize() == 1);
    GkFilletGeom* const G = m_aFilletGeoms[0];
    GkObject* const owners[2] = {B0->GetOwner(), B1->GetOwner()};
    GkFace* faces[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        if (!owners[i] || !owners[i]->IsKindOf(GK_TYPE_FACE))
            MY_FAIL(1006);
        faces[i] = static_cast<GkFace*>(owners[i]);
    }
    GkFilletBrep* const pseudo = m_pExecutive ? m_pExecutive->GetPseudoBrep() : nullptr;
    if (!pseudo)
        MY_FAIL(1006);
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = nullptr;
        MY_CHECK(G->MakeRailEdge(pseudo, i, rail));
        if (!rail)
            MY_FAIL(1006);
        // The closing step later reads the original face from rail 0 to look for a vertex, so the
        // faces have to be set before it runs.
        rail->SetOriginalFace(faces[i]);
    }
    {
        GkFilletIntersector tracer(*S0, D0, *S1, D1, *this, nullptr);
        GkBSplineCurve *c = nullptr, *u0 = nullptr, *u1 = nullptr;
        GkTsectCurveType type = 0;
        double value = 0.0;
        double const tolerance = m_dApproximationTol, angle = m_dAngleTol;
        long const status =
            tracer.DoPointIntersection(*m_pCreationContext, list, 1, 1, nullptr, &tolerance, &angle, c, u0, u1, type,
                                       value);
        // The three curves are deleted before the status is tested, so a failed trace does not
        // leak them. The result that counts is the surface read from the piece afterwards.
        delete c;
        delete u0;
        delete u1;
        MY_CHECK(status);
    }
    GkBSplineSurface* const surface = G->GetFilletSurface();
    if (!surface)
        MY_FAIL(1006);
    MY_CHECK(my_check_n_fix_fillet_degeneracy(m_dApproximationTol, G));
    GkExtent2d const D = G->GetFilletSurface()->GetNaturalUVDomain();
    for (unsigned long i = 0; i < 2; ++i) {
        // Rail 0 lies on the lowest v and rail 1 on the highest, the same pairing the closing step
        // uses for the isoparametric boundaries.
        double const v = i == 0 ? D.GetMin().y : D.GetMax().y;
        GkBSplineCurve* line = nullptr;
        MY_CHECK(GkBSplineCurve::CreateLineSegment(*m_pCreationContext, 2, GkVector3d(D.GetMin().x, v, 0.0),
                                                   GkVector3d(D.GetMax().x, v, 0.0), line, 1));
        if (!line)
            MY_FAIL(1006);
        // Giving the line the u range of the surface makes its parameter equal to u. For u from 0
        // to 5, parameter 2 on rail 0 is the point (2, lowest v).
        long const status = line->EditParameterization(GkExtent1d(D.GetMin().x, D.GetMax().x));
        if (status != 1000) {
            delete line;
            MY_FAIL(status);
        }
        GkEdgeuse* const primary = G->GetRail(i)->GetPrimaryEdgeuse();
        if (!primary) {
            delete line;
            MY_FAIL(1006);
        }
        // Until SetUVCurve hands it over, the new line belongs to this loop, which is why the
        // failure paths above delete it. The curve it replaces is deleted here.
        GkBSplineCurve* const old = primary->GetUVTrimCurvePointer();
        if (old != line)
            delete old;
        static_cast<GkFilletEdgeuse*>(primary)->SetUVCurve(line);
    }
    return SplitAndTrimFilletSurface(0, trimming);
}
