// Self-intersection handlers: a trace that ran back into the piece its
// solver had built is cut back before and after the crossing, and the gap is
// bridged either by blend curves (one piece over the whole) or by a blending
// piece between the two.

#include "GkFilletSolver.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "gkos_math.h"

namespace {

#define GK_FILLET_SOURCE "GkFilletSolver"
#include "GkFilletSolverInternal.h"

// These values are both the handlers' answer to GetAlgorithmType and the switch in my_find_cut,
// which picks the crossing and measures the cut-back differently for the two.
enum { MY_CURVE_BLEND = 1, MY_SURFACE_BLEND = 2 };

// The rail's UV curve hangs on the mate of its primary edgeuse, not on the primary itself. Null
// comes back when any link is absent, and the callers test for it.
GkBSplineCurve* my_rail_uv(GkFilletEdge* rail)
{
    GkEdgeuse* const primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
    GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
    return mate ? mate->GetUVTrimCurve() : nullptr;
}

// Gives null also for a rail curve that is not a B-spline, so one null test in the callers covers
// both cases.
GkBSplineCurve* my_rail_curve(GkFilletEdge* rail)
{
    GkCurve* const c = rail ? rail->GetCurve() : nullptr;
    return c && c->IsKindOf(14033) ? static_cast<GkBSplineCurve*>(c) : nullptr;
}

// Where and how far the two pieces are cut back.
struct MyCut {
    // The rail on which the crossing was found, 0 or 1, or -1 while none is known. tP and tN are
    // its parameters on the previous and the new piece; IP and IN start as the full centre line
    // ranges and end as the parts to keep.
    int side;
    double tP, tN;
    GkExtent1d IP, IN;
};

} // namespace

// The fillet radius in a cross-section plane, from the UV rails at t.
static long my_compute_fillet_Radius(GkFilletSolver* solver, GkBSplineCurve* uvCurve0, GkBSplineCurve* uvCurve1,
                                     double t, GkVector3d* plane, double* radius)
{
    // Both solver surfaces must be offset surfaces here, because they are cast to reach the base
    // surfaces whose UV domains bound the solve.
    GkSurface* const s0 = solver->GetSurface(0);
    GkSurface* const s1 = solver->GetSurface(1);
    if (!s0 || !s1 || !s0->IsKindOf(15400) || !s1->IsKindOf(15400) || !uvCurve0 || !uvCurve1)
        MY_FAIL(1006);
    GkExtent2d const D0 = static_cast<GkOffsetSurface*>(s0)->GetBaseSurface()->GetNaturalUVDomain();
    GkExtent2d const D1 = static_cast<GkOffsetSurface*>(s1)->GetBaseSurface()->GetNaturalUVDomain();
    GkVector3d a, b;
    // The UV rails at t only supply starting values. The section itself is solved in the plane
    // given by the point plane[0] and the normal plane[1].
    MY_CHECK(uvCurve0->EvaluatePoint(t, a));
    MY_CHECK(uvCurve1->EvaluatePoint(t, b));
    int found = 0;
    GkTsectPnt point;
    MY_CHECK(solver->PointOnPlaneSolve(plane[0], plane[1], D0, D1, GkVector2d(a.x, a.y), GkVector2d(b.x, b.y), found,
                                       point));
    // No section in this plane is an ordinary outcome, answered with 1001 and leaving radius
    // unset.
    if (!found)
        return 1001;
    return solver->SetupOffsetValues(point, radius);
}

// Steps shared by both handlers: the crossing (or closest approach) of the
// new piece with the second half of the previous one, and the cuts made the
// cut-back distance before and after it.
static long my_find_cut(int kind, double factor, GkFilletGeom* previous, GkBSplineCurve* CN, GkBSplineCurve* const* RN,
                        GkBSplineCurve* const* UN, MyCut& cut)
{
    if (!previous || !previous->GetFilletSolver())
        MY_FAIL(1006);
    GkFilletSolver* const solver = previous->GetFilletSolver();
    GkBSplineCurve* const CP = previous->GetCenterLineCurve();
    if (!CP || !CN)
        MY_FAIL(1006);
    // The parameters found on rails and UV curves are used on the centre line as well, so the
    // curves of one piece must share a parameter range.
    cut.IP = CP->GetNaturalInterval();
    cut.IN = CN->GetNaturalInterval();
    cut.side = -1;
    // First choice is a true crossing of the UV rails on the same face. Side 0 is tried first, and
    // side 1 only if side 0 has none.
    for (int s = 0; s < 2 && cut.side < 0; ++s) {
        GkBSplineCurve* const UP = my_rail_uv(previous->GetRail(s));
        if (!UP || !UN[s])
            MY_FAIL(1006);
        GkExtent1d const I = UP->GetNaturalInterval();
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        // Only the second half of the previous rail is searched: for a range of 2 to 6 that is 4
        // to 6. A crossing in the first half is therefore not seen.
        MY_CHECK(UP->GlobalCurveIntersect(GkExtent1d(I.Evaluate(0.5), I.GetMax()), *UN[s], UN[s]->GetNaturalInterval(),
                                          1e-6, solutions));
        if (solutions.GetSize() == 0)
            continue;
        // The curve blend takes the first crossing in the list and the surface blend the last one.
        unsigned long const pick = kind == MY_CURVE_BLEND ? 0 : solutions.GetSize() - 1;
        cut.tP = solutions[pick].m_sStart.m_dParameters[0];
        cut.tN = solutions[pick].m_sStart.m_dParameters[1];
        cut.side = s;
    }
    int approach = 0;
    double best = 1e20;
    // Without a crossing in UV, the closest approach of the rails in space stands in for it. The
    // side with the smaller distance wins, and best keeps that distance for the test against the
    // cut-back below.
    if (cut.side < 0) {
        approach = 1;
        for (int s = 0; s < 2; ++s) {
            GkBSplineCurve* const RP = my_rail_curve(previous->GetRail(s));
            if (!RP || !RN[s])
                MY_FAIL(1006);
            GkExtent1d const I = RP->GetNaturalInterval();
            GkSolutionArray solutions;
            MY_CHECK(RP->GlobalCurveSolve(GkExtent1d(I.Evaluate(0.5), I.GetMax()), *RN[s], RN[s]->GetNaturalInterval(),
                                          3, 1e-6, nullptr, nullptr, 0, solutions));
            if (solutions.GetSize() == 0)
                continue;
            if (solutions[0].m_sStart.m_dValue < best) {
                best = solutions[0].m_sStart.m_dValue;
                cut.tP = solutions[0].m_sStart.m_dParameters[0];
                cut.tN = solutions[0].m_sStart.m_dParameters[1];
                cut.side = s;
            }
        }
        if (cut.side < 0)
            MY_FAIL(1001);
    }
    GkBSplineCurve* const RP = my_rail_curve(previous->GetRail(cut.side));
    if (!RP)
        MY_FAIL(1006);
    // d is the cut-back as a length in space, and T the derivative that turns it into a parameter
    // step. T must belong to the curve that d is measured along, so the two are set together in
    // each branch.
    double d = 0.0;
    GkVector3d T;
    // The curve blend scales the real fillet radius, solved in the plane normal to the previous
    // rail at the crossing. The new piece's UV rails at tN provide the starting values.
    if (kind == MY_CURVE_BLEND) {
        GkVector3d q[2];
        MY_CHECK(RP->Evaluate(cut.tP, 1, 0, q));
        double r = 0.0;
        GkVector3d plane[2] = {q[0], q[1]};
        MY_CHECK(my_compute_fillet_Radius(solver, UN[0], UN[1], cut.tN, plane, &r));
        d = factor * r;
        T = q[1];
    } else {
        // The surface blend takes the distance from centre line to rail at the crossing as its
        // radius, which needs no solve, and steps along the centre line.
        GkVector3d c[2], Q;
        MY_CHECK(CP->Evaluate(cut.tP, 1, 0, c));
        MY_CHECK(RP->EvaluatePoint(cut.tP, Q));
        d = factor * (c[0] - Q).Length();
        T = c[1];
    }
    // A mere approach counts only within three cut-back lengths: with factor 1 and radius 2, a gap
    // of up to 6 is accepted. For a true crossing best was never set, so the flag has to be tested
    // first.
    if (approach && best > 3.0 * d)
        return 1001;
    if (T.Length() < 1e-12)
        MY_FAIL(1001);
    // Length divided by speed gives the parameter step: d = 2 at speed 4 moves back by 0.5. If
    // that reaches the start of the piece, the cut goes halfway between start and crossing, so
    // from 0.4 on a range starting at 0 it becomes 0.2.
    double tPcut = cut.tP - d / T.Length();
    if (tPcut <= cut.IP.GetMin())
        tPcut = 0.5 * (cut.IP.GetMin() + cut.tP);
    GkVector3d n[2];
    if (!RN[cut.side])
        MY_FAIL(1006);
    MY_CHECK(RN[cut.side]->Evaluate(cut.tN, 1, 0, n));
    if (n[1].Length() < 1e-12)
        MY_FAIL(1001);
    // The new piece is cut the other way, forward from the crossing, with the speed of its own
    // rail. Overshooting the end falls back to the midpoint between crossing and end.
    double tNcut = cut.tN + d / n[1].Length();
    if (tNcut >= cut.IN.GetMax())
        tNcut = 0.5 * (cut.IN.GetMax() + cut.tN);
    // For a surface blend the cuts move away from the crossing to the nearest knot, so they fall
    // on span borders. With knots 0, 1, 2, 3 a previous cut at 2.4 becomes 2, and a new cut at 1.3
    // becomes 2.
    if (kind == MY_SURFACE_BLEND) {
        GkTA<double> knots(0, nullptr, 0);
        MY_CHECK(CP->GetKnots(knots, nullptr));
        // The scan runs downwards and leaves out index 0, so the cut is not moved to the first
        // listed knot. If no other knot lies below it, the cut stays where it was.
        for (unsigned long i = knots.GetSize(); i-- > 1;)
            if (knots[i] < tPcut) {
                tPcut = knots[i];
                break;
            }
        knots.RemoveAll();
        MY_CHECK(CN->GetKnots(knots, nullptr));
        for (unsigned long i = 0; i < knots.GetSize(); ++i)
            if (knots[i] > tNcut) {
                tNcut = knots[i];
                break;
            }
    }
    // The intervals can only shrink: the previous piece loses its tail and the new piece its head.
    if (cut.IP.GetMax() > tPcut)
        cut.IP = GkExtent1d(cut.IP.GetMin(), tPcut);
    if (cut.IN.GetMin() < tNcut)
        cut.IN = GkExtent1d(tNcut, cut.IN.GetMax());
    return 1000;
}

GkSelfIntersectionHandler::~GkSelfIntersectionHandler() {}

// ---- curve blend ---------------------------------------------------------------------------------

GkMakeCurveBlendSIH::GkMakeCurveBlendSIH(double factor) : GkSelfIntersectionHandler(), m_dCutBackFactor(factor) {}

GkMakeCurveBlendSIH::~GkMakeCurveBlendSIH() {}

int GkMakeCurveBlendSIH::GetAlgorithmType() const
{
    return MY_CURVE_BLEND;
}

// Nothing is left to do here, because this handler joins the blend into the previous piece in
// SmoothOutIntersection and makes no separate middle piece.
long GkMakeCurveBlendSIH::CreateBlends(GkFilletGeom*, GkFilletGeom*, GkFilletGeom*, GkBSplineSurface*, GkBSplineCurve*,
                                       GkBSplineCurve*, GkBSplineCurve*, GkBSplineCurve*, GkBSplineCurve*)
{
    return 1000;
}

// A cubic blend from the end of one curve to the start of the other, with
// the knots 0.1 to 0.9 inserted.
static long my_blend(const GkContext& context, unsigned long dimension, GkBSplineCurve* from, double a,
                     GkBSplineCurve* to, double b, GkBSplineCurve*& blend)
{
    // Cleared first, so that a caller does not see a stale pointer when an evaluation fails.
    blend = nullptr;
    GkVector3d p[2], q[2];
    // The flag is 1 at the end of a curve and 0 at the start of the next, as in my_exact_section.
    // Point and first derivative at both places make the blend leave and arrive along the curves'
    // own directions.
    MY_CHECK(from->Evaluate(a, 1, 1, p));
    MY_CHECK(to->Evaluate(b, 1, 0, q));
    GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0);
    points.Add(p[0]);
    points.Add(q[0]);
    tangents.Add(p[1]);
    tangents.Add(q[1]);
    // This works on the tangents before the interpolation uses them, so the two calls cannot
    // change places.
    MY_CHECK(GkBSplineCurve::FairBlendCurveDerivatives(points, tangents, nullptr, 0));
    MY_CHECK(GkBSplineCurve::CreateInterpolatingCurve(context, (GkCurveParameterizationType)0, dimension, 3, points,
                                                      tangents, nullptr, 1, blend));
    if (!blend)
        MY_FAIL(1006);
    // The knot values 0.1 to 0.9 suit a blend that still runs from 0 to 1. Callers therefore
    // change the parameterisation only after this function has returned.
    for (int k = 1; k <= 9; ++k)
        blend->InsertOneKnot(0.1 * k, 1);
    return 1000;
}

// The joined curve's data taken over by the target object.
static long my_take_join(const GkContext& context, GkBSplineCurve* a, GkBSplineCurve* b, GkBSplineCurve* c,
                         unsigned long dimension, GkBSplineCurve* target)
{
    // The parts are joined in the order given, so a must end where b starts and b where c starts.
    GkTA<GkBSplineCurve*> parts(0, nullptr, 0);
    parts.Add(a);
    parts.Add(b);
    parts.Add(c);
    GkBSplineCurve* joined = nullptr;
    MY_CHECK(GkBSplineCurve::CreateByJoining(context, parts, nullptr, joined));
    if (!joined)
        MY_FAIL(1006);
    // The target may be one of the parts, as it is for both uses in this document: the result is
    // built apart and then loaded into the target. The object keeps its address, so the piece and
    // rail that point to it stay valid.
    long const status = target->SetFromQdNurb(dimension, joined->GetQdNurbPointer());
    delete joined;
    MY_CHECK(status);
    return 1000;
}

// On entry spaceCurves holds the centre line and rails 0 and 1 of the new piece, and the UV arrays
// one curve each. On success they hold, in the same layout, the previous piece's own curves, now
// extended over both pieces; on failure they are empty.
long GkMakeCurveBlendSIH::SmoothOutIntersection(GkFilletGeom* previous, GkTA<GkBSplineCurve*>& spaceCurves,
                                                GkTA<GkBSplineCurve*>& uvCurves0, GkTA<GkBSplineCurve*>& uvCurves1)
{
    // The five new curves belong to the handler from here on.
    GkTA<GkBSplineCurve*> owned(0, nullptr, 0);
    owned.Append(spaceCurves);
    owned.Append(uvCurves0);
    owned.Append(uvCurves1);
    GkObjsDelete<GkBSplineCurve*> ownedGuard(&owned);
    // The blends and their lifts are working curves. This guard frees them on every way out, which
    // works because the joins load their result into other objects.
    GkTA<GkBSplineCurve*> blends(0, nullptr, 0);
    GkObjsDelete<GkBSplineCurve*> blendsGuard(&blends);
    if (spaceCurves.GetSize() != 3 || uvCurves0.GetSize() != 1 || uvCurves1.GetSize() != 1) {
        spaceCurves.RemoveAll();
        uvCurves0.RemoveAll();
        uvCurves1.RemoveAll();
        MY_FAIL(1006);
    }
    GkBSplineCurve* const CN = spaceCurves[0];
    GkBSplineCurve* const RN[2] = {spaceCurves[1], spaceCurves[2]};
    GkBSplineCurve* const UN[2] = {uvCurves0[0], uvCurves1[0]};
    // Emptied at once, so that a failure leaves no pointers to freed curves.
    spaceCurves.RemoveAll();
    uvCurves0.RemoveAll();
    uvCurves1.RemoveAll();
    MyCut cut;
    long const found = my_find_cut(MY_CURVE_BLEND, m_dCutBackFactor, previous, CN, RN, UN, cut);
    // Up to this point no curve of the previous piece has been trimmed, so a 1001 here leaves its
    // geometry as it was.
    if (found != 1000)
        return found;
    // No null test is needed: my_find_cut has already refused a missing previous piece, solver or
    // centre line.
    GkFilletSolver* const solver = previous->GetFilletSolver();
    const GkContext& context = solver->GetCreationContext();
    GkBSplineCurve* const CP = previous->GetCenterLineCurve();
    // The interval is copied into e again before each trim, so that the values in cut stay intact
    // whatever Trim does with its argument.
    GkExtent1d e = cut.IN;
    MY_CHECK(CN->Trim(e));
    e = cut.IP;
    MY_CHECK(CP->Trim(e));
    GkBSplineCurve* BC = nullptr;
    MY_CHECK(my_blend(context, 3, CP, cut.IP.GetMax(), CN, cut.IN.GetMin(), BC));
    blends.Add(BC);
    // The lifts need the faces' own surfaces; the guard puts the offsets back.
    GkFilletZeroOffsetGuard zero(*solver);
    GkBSplineCurve* BU[2] = {nullptr, nullptr};
    GkBSplineCurve* LS[2] = {nullptr, nullptr};
    double sum = 0.0;
    // This first pass trims the rails, blends them in UV and measures the lifted blends. Joining
    // has to wait for a second pass, because the common parameter length needs the lengths from
    // both sides.
    for (int s = 0; s < 2; ++s) {
        GkFilletEdge* const rail = previous->GetRail(s);
        GkBSplineCurve* const UP = my_rail_uv(rail);
        GkBSplineCurve* const RP = my_rail_curve(rail);
        if (!UP || !RP)
            MY_FAIL(1006);
        rail->SetInterval(cut.IP);
        e = cut.IP;
        MY_CHECK(UP->Trim(e));
        e = cut.IP;
        MY_CHECK(RP->Trim(e));
        e = cut.IN;
        MY_CHECK(UN[s]->Trim(e));
        e = cut.IN;
        MY_CHECK(RN[s]->Trim(e));
        // The rail is blended in the face's UV plane and then lifted, so the bridge lies on the
        // face within tolerance. A blend made directly in space would not be held to it.
        MY_CHECK(my_blend(context, 2, UP, cut.IP.GetMax(), UN[s], cut.IN.GetMin(), BU[s]));
        blends.Add(BU[s]);
        GkSurface* const surface = solver->GetSurface(s);
        double deviation = 0.0;
        MY_CHECK(surface->LiftCurve(context, surface->GetNaturalUVDomain(), *BU[s], BU[s]->GetNaturalInterval(),
                                    10.0 * solver->GetApproximationTol(), deviation, LS[s], 0));
        if (!LS[s])
            MY_FAIL(1006);
        blends.Add(LS[s]);
        sum += LS[s]->ApproximateLength(LS[s]->GetNaturalInterval(), 20);
    }
    // The mean of the two lifted lengths becomes the range for every blend: lengths 3 and 5 give 0
    // to 4. With one shared range, the joined centre line, rails and UV curves keep corresponding
    // parameters.
    double const L = 0.5 * sum;
    GkExtent1d const blendInterval(0.0, L);
    MY_CHECK(BC->EditParameterization(blendInterval));
    // The joined centre line is loaded into CP itself, which the previous piece already holds.
    MY_CHECK(my_take_join(context, CP, BC, CN, 3, CP));
    GkBSplineCurve* railCurves[2] = {nullptr, nullptr};
    GkBSplineCurve* uvs[2] = {nullptr, nullptr};
    for (int s = 0; s < 2; ++s) {
        GkFilletEdge* const rail = previous->GetRail(s);
        GkBSplineCurve* const UP = my_rail_uv(rail);
        GkBSplineCurve* const RP = my_rail_curve(rail);
        MY_CHECK(BU[s]->EditParameterization(blendInterval));
        MY_CHECK(LS[s]->EditParameterization(blendInterval));
        MY_CHECK(my_take_join(context, UP, BU[s], UN[s], 2, UP));
        GkSurface* const surface = solver->GetSurface(s);
        double deviation = 0.0;
        GkBSplineCurve* lifted = nullptr;
        // The space rail is not joined from parts but lifted afresh from the whole joined UV
        // curve, so rail and UV curve describe the same path over their full length.
        MY_CHECK(surface->LiftCurve(context, surface->GetNaturalUVDomain(), *UP, UP->GetNaturalInterval(),
                                    10.0 * solver->GetApproximationTol(), deviation, lifted, 0));
        if (!lifted)
            MY_FAIL(1006);
        // The lifted curve is deleted before the status is checked, so that a failed load does not
        // leak it.
        long const status = RP->SetFromQdNurb(3, lifted->GetQdNurbPointer());
        delete lifted;
        MY_CHECK(status);
        rail->SetInterval(RP->GetNaturalInterval());
        railCurves[s] = RP;
        uvs[s] = UP;
    }
    GkTA<GkBSplineCurve*> five(0, nullptr, 0);
    five.Add(CP);
    five.Add(uvs[0]);
    five.Add(railCurves[0]);
    five.Add(uvs[1]);
    five.Add(railCurves[1]);
    // The five curves are brought to matching knots only now, after the joins and lifts, since
    // those steps replace the knots.
    MY_CHECK(GkBSplineCurve::SyncronizeKnotsOfCurves(five, 1e-10, 0.0));
    for (unsigned long i = 0; i < five.GetSize(); ++i)
        five[i]->DampenKnotSpacing(2.0, 3);
    // These pointers still belong to the previous piece and its rails. The caller may read them
    // but must not delete them.
    spaceCurves.Add(CP);
    spaceCurves.Add(railCurves[0]);
    spaceCurves.Add(railCurves[1]);
    uvCurves0.Add(uvs[0]);
    uvCurves1.Add(uvs[1]);
    return 1000;
}

// ---- surface blend ---------------------------------------------------------------------------------

GkMakeSurfaceBlendSIH::GkMakeSurfaceBlendSIH(double factor) : GkSelfIntersectionHandler(), m_dCutBackFactor(factor)
{
}

GkMakeSurfaceBlendSIH::~GkMakeSurfaceBlendSIH() {}

int GkMakeSurfaceBlendSIH::GetAlgorithmType() const
{
    return MY_SURFACE_BLEND;
}

// The surface handler leaves the curves alone at this stage; its cutting and bridging happen in
// CreateBlends.
long GkMakeSurfaceBlendSIH::SmoothOutIntersection(GkFilletGeom*, GkTA<GkBSplineCurve*>&, GkTA<GkBSplineCurve*>&,
                                                  GkTA<GkBSplineCurve*>&)
{
    return 1000;
}

// The exact cross-section in the plane through the centre line's point at t
// normal to it there, written to both rails' end records of the piece.
static long my_exact_section(GkFilletSolver& solver, GkFilletGeom* piece, GkBSplineCurve* centre, double t,
                             unsigned long end)
{
    // The value of end selects both the rail vertex and the side of evaluation: 1 is the end of a
    // piece, 0 its start.
    GkVector3d c[2];
    MY_CHECK(centre->Evaluate(t, 1, end ? 1 : 0, c));
    GkFilletVertex* vertices[2] = {nullptr, nullptr};
    GkFace* faces[2] = {nullptr, nullptr};
    // Both sides are gathered and tested before anything is solved or written, so a missing face
    // or vertex changes nothing.
    for (unsigned long s = 0; s < 2; ++s) {
        GkFilletEdge* const rail = piece->GetRail(s);
        faces[s] = rail ? rail->GetOriginalFace() : nullptr;
        vertices[s] = static_cast<GkFilletVertex*>(piece->GetRailVertex(s, end));
        if (!faces[s] || !faces[s]->GetSurface() || !vertices[s])
            MY_FAIL(1006);
    }
    GkFilletVertexuse* const use0 = static_cast<GkFilletVertexuse*>(vertices[0]->GetVUAtRailEnd(piece, nullptr));
    GkFilletVertexuse* const use1 = static_cast<GkFilletVertexuse*>(vertices[1]->GetVUAtRailEnd(piece, nullptr));
    if (!use0 || !use1)
        MY_FAIL(1006);
    int found = 0;
    GkTsectPnt* const record = use0->GetTsectPnt();
    // The solve starts from the UV values stored at the two vertices and writes straight into the
    // record of the first vertex use. Those values must already lie near the cut, which
    // CreateBlends sees to by setting them from the trimmed rails.
    MY_CHECK(solver.PointOnPlaneSolve(c[0], c[1], faces[0]->GetSurface()->GetNaturalUVDomain(),
                                      faces[1]->GetSurface()->GetNaturalUVDomain(), vertices[0]->GetOriginalUV(),
                                      vertices[1]->GetOriginalUV(), found, *record));
    if (!found)
        MY_FAIL(1001);
    for (unsigned long s = 0; s < 2; ++s) {
        GkVector3d p;
        // The points are taken on the original faces' own surfaces, so the vertices land on the
        // faces whatever offsets the solver has in force.
        MY_CHECK(faces[s]->GetSurface()->EvaluatePoint(record->m_vUV[s][0], p));
        vertices[s]->SetOriginalUV(record->m_vUV[s][0]);
        vertices[s]->SetPoint(p);
        vertices[s]->SetStatus(GK_FS_PROCESSED);
    }
    // The second vertex use gets the same record, so both rails agree on one section at this end.
    use1->SetTsectPnt(*record);
    return 1000;
}

// Cuts the previous piece, loads the new curves and surface into next, and prepares the rails of
// middle, which is to fill the gap. The new objects pass to next, so after success the caller must
// not free them.
long GkMakeSurfaceBlendSIH::CreateBlends(GkFilletGeom* previous, GkFilletGeom* middle, GkFilletGeom* next,
                                         GkBSplineSurface* newSurface, GkBSplineCurve* newCenter,
                                         GkBSplineCurve* newRail0, GkBSplineCurve* newRail1, GkBSplineCurve* newUV0,
                                         GkBSplineCurve* newUV1)
{
    if (!middle || !next)
        MY_FAIL(1006);
    GkBSplineCurve* const RN[2] = {newRail0, newRail1};
    GkBSplineCurve* const UN[2] = {newUV0, newUV1};
    MyCut cut;
    long const found = my_find_cut(MY_SURFACE_BLEND, m_dCutBackFactor, previous, newCenter, RN, UN, cut);
    // Nothing has been trimmed or handed over yet, so on this return the new surface and curves
    // are still the caller's.
    if (found != 1000)
        return found;
    GkFilletSolver* const solver = previous->GetFilletSolver();
    GkBSplineCurve* const CP = previous->GetCenterLineCurve();
    GkExtent1d e = cut.IN;
    MY_CHECK(newCenter->Trim(e));
    e = cut.IP;
    MY_CHECK(CP->Trim(e));
    for (unsigned long s = 0; s < 2; ++s) {
        GkFilletEdge* const rail = previous->GetRail(s);
        GkBSplineCurve* const UP = my_rail_uv(rail);
        GkBSplineCurve* const RP = my_rail_curve(rail);
        if (!UP || !RP || !RN[s] || !UN[s])
            MY_FAIL(1006);
        rail->SetInterval(cut.IP);
        e = cut.IP;
        MY_CHECK(UP->Trim(e));
        e = cut.IP;
        MY_CHECK(RP->Trim(e));
        e = cut.IN;
        MY_CHECK(UN[s]->Trim(e));
        e = cut.IN;
        MY_CHECK(RN[s]->Trim(e));
        // The end vertex is found as the one opposite the start vertex. It moves to the trimmed
        // end, and its UV becomes the starting value for the exact section below.
        GkVertex* const first = rail->GetStartVertex();
        GkFilletVertex* const last = static_cast<GkFilletVertex*>(rail->GetOtherVertex(first));
        if (last) {
            GkVector3d p, w;
            MY_CHECK(RP->EvaluatePoint(cut.IP.GetMax(), p));
            MY_CHECK(UP->EvaluatePoint(cut.IP.GetMax(), w));
            last->SetPoint(p);
            last->SetOriginalUV(GkVector2d(w.x, w.y));
        }
        GkFilletEdge* const nextRail = next->GetRail(s);
        GkEdgeuse* const primary = nextRail ? nextRail->GetPrimaryEdgeuse() : nullptr;
        GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
        if (!mate)
            MY_FAIL(1006);
        // The old UV curve is freed unless it is the very one being installed; without that test
        // the edgeuse would be left with a deleted curve.
        GkBSplineCurve* const oldUV = mate->GetUVTrimCurvePointer();
        if (oldUV != UN[s])
            delete oldUV;
        static_cast<GkFilletEdgeuse*>(mate)->SetUVCurve(UN[s]);
        GkCurve* const oldRail = nextRail->GetCurve();
        // The same rule as for the UV curve, with one more condition: a space curve that the rail
        // does not own is left for its owner to free.
        if (oldRail && oldRail != RN[s] && oldRail->GetOwner() == nextRail)
            delete oldRail;
        nextRail->SetCurve(RN[s]);
        RN[s]->SetOwner(nextRail);
        nextRail->SetInterval(cut.IN);
        // The start vertex of the next rail moves to the new beginning at the lower end of IN,
        // matching what was done at the previous rail's end.
        GkFilletVertex* const start = static_cast<GkFilletVertex*>(nextRail->GetStartVertex());
        if (start) {
            GkVector3d p, w;
            MY_CHECK(RN[s]->EvaluatePoint(cut.IN.GetMin(), p));
            MY_CHECK(UN[s]->EvaluatePoint(cut.IN.GetMin(), w));
            start->SetPoint(p);
            start->SetOriginalUV(GkVector2d(w.x, w.y));
        }
        // The middle rails are marked as interpolating between the two neighbours and take over
        // the previous rail's face. A middle piece without this rail is accepted, whereas a next
        // piece without its rail is an error.
        GkFilletEdge* const middleRail = middle->GetRail(s);
        if (middleRail) {
            middleRail->SetFilletEdgeType(GK_FE_RAIL_RAIL_INTERPOLATION);
            middleRail->SetOriginalFace(rail->GetOriginalFace());
        }
    }
    // The old surface goes before the new one is adopted, with a comparison first in case both are
    // the same object. The centre line is treated alike.
    if (next->GetFilletSurface() != newSurface)
        delete next->GetFilletSurface();
    next->AdoptFilletSurface(newSurface);
    if (next->GetCenterLineCurve() != newCenter)
        delete next->GetCenterLineCurve();
    next->SetCenterLineCurve(newCenter);
    // These come last because they need the trimmed centre lines and the UV values just stored at
    // the vertices. They fix the two sections facing the gap: the end of the previous piece and
    // the start of the next.
    MY_CHECK(my_exact_section(*solver, previous, CP, cut.IP.GetMax(), 1));
    MY_CHECK(my_exact_section(*solver, next, newCenter, cut.IN.GetMin(), 0));
    return 1000;
}
