// Spine tracing of a fillet solver: start points along the edge and at the
// rail ends the corners placed, ordered along the edge, then traced from
// point to point with the fillet intersector, restarting behind a stop and
// splitting the fillet where needed; finally the pieces are finished and,
// when the trace ran against the edge, reversed.

#include "GkFilletSolver.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletIntersector.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

namespace {

// Computes a fillet along an edge by collecting start points, ordering them and tracing the spine
// through them. Start points come from the edge's break parameters and from records held at the
// rail ends, and are sorted by their parameter on one side's trim curve, with the second side
// tried when the first gives fewer than two. Planes and cones may be settled by closed forms,
// which return before any tracing. Otherwise the tracer marks the points it reaches through their
// arc length, and the first unreached one begins the next pass. Splitting, cross sections, blends
// and the final reversal work on the solver's array of pieces.
#define GK_FILLET_SOURCE "GkFilletSolver"
#include "GkFilletSolverInternal.h"

// The distance keeps its sign, and a surface that is not an offset counts as distance zero.
// Callers that need a length take the absolute value.
double my_offset_distance(const GkSurface* s)
{
    if (s && s->IsKindOf(15400))
        return static_cast<const GkOffsetSurface*>(s)->GetOffsetDistance();
    return 0.0;
}

// Null stands for both a missing surface and one that is not an offset, and the caller treats
// either as a failure.
const GkSurface* my_base_of(const GkSurface* s)
{
    if (s && s->IsKindOf(15400))
        return static_cast<const GkOffsetSurface*>(s)->GetBaseSurface();
    return nullptr;
}

// The points the call creates; the records the rails hold stay theirs.
class MyCreatedPoints {
public:
    MyCreatedPoints() : m_aPoints(0, nullptr, 0) {}
    // Runs on every early return of the caller, so the many failure paths there need no cleanup of
    // their own for these points.
    ~MyCreatedPoints()
    {
        for (unsigned long i = 0; i < m_aPoints.GetSize(); ++i)
            delete m_aPoints[i];
    }
    GkTsectPnt* New()
    {
        GkTsectPnt* p = new GkTsectPnt;
        m_aPoints.Add(p);
        return p;
    }

private:
    // Each record is allocated separately, so the pointers handed out stay valid when this array
    // grows.
    GkTA<GkTsectPnt*> m_aPoints;
};

// Returns the status of the search, not whether a point was found: the caller must still look at
// the size of solutions. The ordering step uses it for parameter pairs by passing them as points
// with z = 0.
long my_closest_solutions(const GkCurve& curve, const GkExtent1d& interval, const GkVector3d& point, double tolerance,
                          GkSolutionArray& solutions)
{
    return curve.GlobalPointSolve(interval, 3, point, tolerance, nullptr, nullptr, 0, solutions);
}

} // namespace

int my_test_analytic_surface(GkBSplineSurface* surface);

// The fillet point in the plane through point normal to direction, from the
// closest points on both faces' surfaces.
static long my_find_fillet_tsect_pnt(GkFilletSolver* solver, const GkSurface* base0, const GkSurface* base1,
                                     GkVector3d& point, GkVector3d& direction, GkTsectPnt& out)
{
    if (!solver || !base0 || !base1)
        MY_FAIL(1006);
    GkExtent2d const D0 = base0->GetNaturalUVDomain();
    GkExtent2d const D1 = base1->GetNaturalUVDomain();
    GkVector2d uv[2];
    const GkSurface* const bases[2] = {base0, base1};
    const GkExtent2d* const domains[2] = {&D0, &D1};
    // The given point need not lie on either surface. Its projection on each one only supplies the
    // starting parameters for the plane solve, and the first solution is taken when there are
    // several.
    for (int i = 0; i < 2; ++i) {
        GkSolutionArray solutions;
        MY_CHECK(bases[i]->GlobalPointSolve(*domains[i], 3, point, solver->GetApproximationTol(), nullptr, 1,
                                            solutions));
        if (solutions.GetSize() < 1)
            MY_FAIL(1001);
        uv[i] = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    }
    int found = 0;
    MY_CHECK(solver->PointOnPlaneSolve(point, direction, D0, D1, uv[0], uv[1], found, out));
    // Finding nothing is returned as a plain status, separate from the failures above, and leaves
    // the reaction to the caller.
    if (!found)
        return 1001;
    // The tangent is the normal of the cutting plane, which follows the edge, and not a direction
    // worked out from the two surfaces.
    out.m_vTangent = direction;
    return 1000;
}

// Success is 1000, either straight from a closed form or after tracing and finishing. At least one
// fillet piece must exist beforehand, because its rails supply start points and its split flag
// decides whether a split point is needed.
long GkFilletSolver::CalcFilletGeom()
{
    // The flags' own failure is reported where it arises.
    long const flags = SetExtensionFlags();
    if (flags != 1000)
        return flags;
    GkEdgeuse* const e0 = m_pEdgeuses[0];
    GkEdge* const edge = e0 ? e0->GetEdge() : nullptr;
    // The type test guards the cast below: only an edge whose curve is a B-spline can be handled.
    if (!edge || !edge->GetCurve() || !edge->GetCurve()->IsKindOf(14033))
        MY_FAIL(1006);
    GkBSplineCurve* const C = static_cast<GkBSplineCurve*>(edge->GetCurve());
    GkExtent1d const I = edge->GetInterval();
    double const a = I.GetMin(), b = I.GetMax();
    GkVector3d Ta[2], Tb[2];
    // The end derivatives give the first tracing direction: the one at a for a trace along the
    // edge, the one at b, negated, for a trace against it.
    MY_CHECK(C->Evaluate(a, 1, 0, Ta));
    MY_CHECK(C->Evaluate(b, 1, 1, Tb));
    GkSurface* const S0 = m_pSurfaces[0];
    GkSurface* const S1 = m_pSurfaces[1];
    const GkSurface* const B0 = my_base_of(S0);
    const GkSurface* const B1 = my_base_of(S1);
    if (!B0 || !B1)
        MY_FAIL(1006);
    GkFilletGeom* const F = GetFirstFilletGeom();
    if (!F)
        MY_FAIL(1006);
    int const splitFlag = F->GetSplitFlag();

    // Declared before the list and the tracer, so it is destroyed after both and the records
    // outlive the pointers to them.
    MyCreatedPoints created;
    GkTA<GkTsectPnt*> list(0, nullptr, 0);
    GkTsectPnt* splitPoint = nullptr;
    double splitParameter = 0.0;

    // Side 0 is tried first. Side 1 follows only when side 0 has a closed trim curve or yields
    // fewer than two points, and its list then replaces the first one. Any error ends the call at
    // once instead of moving on to the other side.
    for (unsigned long k = 0; k < 2; ++k) {
        GkEdgeuse* const eu = m_pEdgeuses[k];
        if (!eu)
            MY_FAIL(1006);
        list.RemoveAll();
        GkTA<GkTsectPnt*> starts(0, nullptr, 0);
        GkBSplineCurve* trim = eu->GetUVTrimCurve();
        // A missing trim curve is computed and stored on the edgeuse, then read back, so the loop
        // works with the curve the edgeuse actually holds.
        if (!trim) {
            double deviation = 0.0;
            GkFace* const face = eu->GetFace();
            MY_CHECK(eu->CreateUVTrimCurve(deviation, trim, face ? face->GetSurface() : nullptr));
            if (!trim)
                MY_FAIL(1006);
            eu->SetUVTrimCurve(trim, deviation);
            trim = eu->GetUVTrimCurve();
            if (!trim)
                MY_FAIL(1006);
        }
        int ordering = 1;
        // Sorting by nearest parameter needs an open curve, since the seam of a closed one has two
        // parameters. A closed curve on side 0 passes the work to side 1. If that one is closed
        // too, the points are used in the order they were collected.
        if (trim->IsClosed(I, 0.0)) {
            if (k == 0)
                continue;
            ordering = 0;
        }

        // Start points of the edge itself: the break parameters (and, for a
        // fillet to be split, the split parameter).
        double const m = 0.5 * (a + b);
        // Remembers that the midpoint was added to the member array just for this pass. Each way
        // out of the loop below must take it off again, or the solver would keep a break parameter
        // nobody set.
        int appended = 0;
        if (splitFlag) {
            if (m_aBreakParameters.GetSize() == 0) {
                m_aBreakParameters.Add(m);
                appended = 1;
            }
            // Picks the middle entry, rounding up for an even count: index 1 of three entries,
            // index 2 of four. With only the added midpoint it is index 0.
            splitParameter = m_aBreakParameters[m_aBreakParameters.GetSize() / 2];
        }
        if (splitFlag || m_aBreakParameters.GetSize()) {
            for (unsigned long i = 0; i < m_aBreakParameters.GetSize(); ++i) {
                double const t = m_aBreakParameters[i];
                GkVector3d p, n, T;
                GkVector2d w;
                long status = e0->EvaluateBinormal(t, 0, p, n, &T, nullptr, &w);
                if (status != 1000) {
                    if (appended)
                        m_aBreakParameters.RemoveLast();
                    MY_FAIL(status);
                }
                // The guess is moved off the edge along n by half the offset distance. For an
                // offset of -4 the factor is 2, because the sign is dropped.
                GkVector3d const step = (0.5 * gkos_Fabs(my_offset_distance(S1))) * n;
                GkVector2d duv;
                // Turns the step in space into a parameter step on the base surface at w, so that
                // the offset surface can be evaluated at the shifted parameters.
                status = B0->DropVectors(w, 0, 0, 1, &step, &duv);
                GkVector3d guess;
                if (status == 1000)
                    status = S0->EvaluatePoint(w + duv, guess);
                if (status != 1000) {
                    if (appended)
                        m_aBreakParameters.RemoveLast();
                    MY_FAIL(status);
                }
                GkTsectPnt* q = created.New();
                // One break parameter without a fillet point fails the whole call. The record is
                // not deleted here, as it already belongs to created.
                if (my_find_fillet_tsect_pnt(this, B0, B1, guess, T, *q) != 1000) {
                    if (appended)
                        m_aBreakParameters.RemoveLast();
                    MY_FAIL(1001);
                }
                starts.Add(q);
                // Remembers the record for the split after tracing. If side 1 is processed as
                // well, its own record takes over, and the earlier one stays alive in created.
                if (splitFlag && gkos_Fabs(t - splitParameter) < 1e-12)
                    splitPoint = q;
            }
        }
        // Done before the rail ends are read, so the failure exits from here on find the member
        // array as it was.
        if (appended)
            m_aBreakParameters.RemoveLast();

        // The rail ends the corners placed.
        for (unsigned long j = 0; j < 2; ++j) {
            GkFilletEdge* const rail = F->GetRail(j);
            if (!rail)
                MY_FAIL(1006);
            GkTA<GkEdgeuse*> uses(0, nullptr, 0);
            rail->GetEdgeuses(uses);
            // The loop below relies on exactly two edgeuses, one for each end of the rail.
            if (uses.GetSize() != 2)
                MY_FAIL(1001);
            for (unsigned long u = 0; u < 2; ++u) {
                GkFilletVertexuse* const vu = static_cast<GkFilletVertexuse*>(uses[u]->GetVertexuse());
                GkFilletVertex* const v = vu ? static_cast<GkFilletVertex*>(vu->GetVertex()) : nullptr;
                if (!vu || !v)
                    MY_FAIL(1006);
                GkFilletVertexType const type = v->GetFilletVertexType();
                if (type == GK_FV_MATE || type == GK_FV_RAIL_X_EXTENDED_EDGEUSE)
                    continue;
                GkTsectPnt* const q = vu->GetTsectPnt();
                // The edgeuse running with the rail gives a point for the front of the list, the
                // opposite one a point for the back. This order is final for a closed trim curve.
                // Otherwise it decides which of two coinciding points survives, because the first
                // one seen is kept.
                if (uses[u]->GetOrientation() == 1)
                    starts.InsertAt(0, q, 1);
                else
                    starts.Add(q);
                // The parameters are cleaned in the record the rail itself holds, so the change
                // remains there after this call.
                for (int s = 0; s < 2; ++s) {
                    q->m_vUV[s][0].x = gkos_CleanUpNoise(q->m_vUV[s][0].x);
                    q->m_vUV[s][0].y = gkos_CleanUpNoise(q->m_vUV[s][0].y);
                }
            }
        }

        if (!ordering) {
            // Taken over as collected, neither sorted nor checked for duplicates.
            list.Append(starts);
            continue;
        }
        // Ordering along the edge; points at one parameter are one point.
        double const s = gkos_Fabs(a) + gkos_Fabs(b) + 1.0;
        // Runs parallel to list: entry i is the parameter of point i. Both must receive their
        // insertions at the same index.
        GkTA<double> accepted(0, nullptr, 0);
        for (unsigned long i = 0; i < starts.GetSize(); ++i) {
            GkTsectPnt* const q = starts[i];
            GkVector2d const uvq = q->m_vUV[k][0];
            // The value -1e20 marks parameters that are not set on this side. Such a point cannot
            // be placed along the trim curve and is passed over.
            if (uvq.x == -1e20 || uvq.y == -1e20)
                continue;
            GkVector3d const P(uvq.x, uvq.y, 0.0);
            GkSolutionArray solutions;
            MY_CHECK(my_closest_solutions(*trim, I, P, m_dApproximationTol, solutions));
            // No nearest point, or more than one, leaves the place in the order undecided, so the
            // call fails instead of guessing.
            if (solutions.GetSize() != 1)
                MY_FAIL(1001);
            double t = solutions[0].m_sStart.m_dParameters[0];
            // The search cannot go past the ends of the interval, so a point beyond an end would
            // land on the end itself. The distance along the tangent line is added to keep such
            // points apart and in order. For a trim curve (t, 0) on 0 to 10 and a point (12, 1), t
            // is 10, extra is 2, and the point is sorted at 12.
            if (gkos_Fabs(t - a) < 1e-12 || gkos_Fabs(t - b) < 1e-12) {
                GkVector3d d[2];
                MY_CHECK(trim->Evaluate(t, 1, 0, d));
                double extra = 0.0;
                MY_CHECK(gkgu_LineClosestPoint(d[0], d[1], P, extra));
                t += extra;
            }
            int duplicate = 0;
            // Starts at the end and moves to the first accepted parameter greater than t. With 0,
            // 4 and 10 accepted, t = 6 gives index 2. The value also tells whether a place has
            // been found yet, so later and larger entries do not move it.
            unsigned long at = accepted.GetSize();
            for (unsigned long j = 0; j < accepted.GetSize(); ++j) {
                // The limit grows with the size of the parameters. For an edge from 0 to 9, s is
                // 10 and parameters closer than 1e-5 count as the same point.
                if (gkos_Fabs(accepted[j] - t) < 1e-6 * s)
                    duplicate = 1;
                if (at == accepted.GetSize() && accepted[j] > t)
                    at = j;
            }
            if (duplicate)
                continue;
            accepted.InsertAt(at, t, 1);
            // A negative arc length means not yet reached. The tracing loop looks for this mark to
            // find where a pass stopped.
            q->m_dArcLength = -1e20;
            list.InsertAt(at, q, 1);
        }
        if (list.GetSize() >= 2)
            break;
    }
    // No start point at all is a failure, not an empty success.
    if (list.GetSize() == 0)
        MY_FAIL(1001);

    // Pruning: two points at either end closer than the tolerance are one.
    if (list.GetSize() > 2) {
        // At the far end the last point is kept and its neighbour dropped, at the near end the
        // first one is kept. The outermost points therefore survive, and the size tests make sure
        // that at least two remain.
        unsigned long const n = list.GetSize();
        GkVector3d p, q;
        MY_CHECK(S0->EvaluatePoint(list[n - 2]->m_vUV[0][0], p));
        MY_CHECK(S0->EvaluatePoint(list[n - 1]->m_vUV[0][0], q));
        if ((p - q).Length() < m_dApproximationTol) {
            // Only the pointer is overwritten. A split point dropped here can still be used later,
            // because its record belongs to created.
            list[n - 2] = list[n - 1];
            list.RemoveLast();
        }
    }
    if (list.GetSize() > 2) {
        GkVector3d p, q;
        MY_CHECK(S0->EvaluatePoint(list[0]->m_vUV[0][0], p));
        MY_CHECK(S0->EvaluatePoint(list[1]->m_vUV[0][0], q));
        if ((p - q).Length() < m_dApproximationTol)
            list.RemoveAt(1, 1);
    }

    // Closed forms first, when the solver allows them and both faces lie on
    // planes or cones.
    if (CanMakeAnalytic()) {
        GkBSplineSurface* bases[2] = {nullptr, nullptr};
        const GkSurface* const given[2] = {B0, B1};
        for (int i = 0; i < 2; ++i) {
            const GkSurface* s = given[i];
            // The base of an offset may be an offset itself. One further layer is removed, and
            // what lies below has to be a B-spline surface.
            if (s->IsKindOf(15400))
                s = static_cast<const GkOffsetSurface*>(s)->GetBaseSurface();
            if (!s || !s->IsKindOf(15002))
                MY_FAIL(1006);
            bases[i] = const_cast<GkBSplineSurface*>(static_cast<const GkBSplineSurface*>(s));
        }
        if (my_test_analytic_surface(bases[0]) && my_test_analytic_surface(bases[1])) {
            GkFilletSurfaceGenerator* const generator = m_pGenerator;
            // Without a generator the type is 0, neither branch below applies, and the fillet is
            // traced.
            int const type = generator ? generator->GetFilletSurfaceGeneratorType() : 0;
            // The forms are tried in turn and the second runs only if the first does not return
            // 1000. When both decline, control falls through to tracing. A success returns here,
            // so the split and finishing steps below do not run.
            if (type == 2 && (CalcCylinderFilletGeom(list, nullptr) == 1000 ||
                              CalcTorusOrConeFilletGeom(list, nullptr) == 1000))
                return 1000;
            if (type == 1 &&
                (CalcPlaneFilletGeom(list, nullptr) == 1000 || CalcTorusOrConeFilletGeom(list, nullptr) == 1000))
                return 1000;
        }
    }

    // Tracing.
    GkExtent2d D0 = B0->GetNaturalUVDomain();
    GkExtent2d D1 = B1->GetNaturalUVDomain();
    // Both calls come before the tracer is built, because it is given the domains as they stand
    // afterwards.
    SetupOffsetExtension(B0, D0, m_dSurfaceExtensionFactor);
    SetupOffsetExtension(B1, D1, m_dSurfaceExtensionFactor);
    GkFilletIntersector tracer(*S0, D0, *S1, D1, *this, nullptr);
    // Only whether the edge is an arc matters here, and the placement, radius and angles are not
    // used further. An arc sets the extension to five times the offset distance, so an offset of
    // -2 gives 10.
    if (m_bStartExtension || m_bEndExtension) {
        GkAxis2Placement placement;
        double radius = 0.0, start = 0.0, end = 0.0;
        if (C->IsArc(5, m_dApproximationTol, placement, radius, start, end))
            tracer.SetExtensionDistance(gkos_Fabs(5.0 * my_offset_distance(S0)));
    }
    GkVector3d g = Ta[1];
    MY_CHECK(g.Unitize());
    int reversed = 0;
    // Depending on the type of the last point, the trace starts from the far end of the edge. List
    // and direction are turned round together, and the flag makes the finishing step turn the
    // resulting geometry back.
    if (list.GetLast()->m_lPointType == 2) {
        list.ReverseArray(0, list.GetSize() - 1);
        g = -1.0 * Tb[1];
        MY_CHECK(g.Unitize());
        reversed = 1;
    }
    int startFlag = m_bStartExtension;
    int endFlag = m_bEndExtension;
    // Each pass traces from the first point of the list. The limit of ten passes keeps a trace
    // that makes no headway from looping forever.
    for (int pass = 0;; ++pass) {
        if (pass >= 10)
            MY_FAIL(1001);
        // A trace against the edge begins at the edge's end, so the two extension settings change
        // places.
        if (reversed) {
            startFlag = m_bEndExtension;
            endFlag = m_bStartExtension;
        }
        GkBSplineCurve *c = nullptr, *u0 = nullptr, *u1 = nullptr;
        GkTsectCurveType type = 0;
        double value = 0.0;
        double const tolerance = m_dApproximationTol;
        double const angle = m_dAngleTol;
        // A failed pass does not end the loop: it is recorded in the solver's status, and only if
        // nothing was recorded before. What happens next depends on which points were reached.
        if (tracer.DoPointIntersection(*m_pCreationContext, list, startFlag, endFlag, &g, &tolerance, &angle, c, u0,
                                       u1, type, value) != 1000 &&
            (int)m_eStatus == 0)
            m_eStatus = (GkFilStatus)9;
        delete c;
        delete u0;
        delete u1;
        unsigned long unreached = 0;
        // The search begins at index 1, since the first point is where the pass started.
        for (unsigned long i = 1; i < list.GetSize(); ++i)
            if (list[i]->m_dArcLength < 0.0) {
                unreached = i;
                break;
            }
        if (unreached >= 1) {
            // Drops the points already passed, so that the first unreached one leads the next
            // pass. With four points and index 2 unreached, points 0 and 1 go and the old point 2
            // becomes the first.
            list.RemoveAt(0, unreached);
            startFlag = 1;
            continue;
        }
        if (list.GetSize() < 2 || list.GetLast()->m_dArcLength >= 0.0)
            break;
        GkTsectPnt* last = nullptr;
        long const where = tracer.GetTerminalPointType(last);
        if (where == 2) {
            tracer.SetSelfIntersect(0);
            if (m_bEndExtension)
                MY_FAIL(1001);
            startFlag = 0;
            continue;
        }
        if (where == 1 && last) {
            tracer.SetSelfIntersect(0);
            startFlag = 0;
            GkTsectPnt* restart = created.New();
            *restart = *last;
            restart->m_pNext = restart->m_pPrev = nullptr;
            restart->m_dArcLength = -1e20;
            list.InsertAt(0, restart, 1);
            g = restart->m_vTangent;
            MY_CHECK(g.Unitize());
            GkFilletGeom* piece = nullptr;
            MY_CHECK(GetLastFilletGeom()->TopologySplit(piece, (GkFilletGeomType)0));
            if (!piece)
                MY_FAIL(1006);
            m_aFilletGeoms.Add(piece);
            for (unsigned long i = 0; i < 2; ++i) {
                GkVertex* const v = piece->GetRailVertex(i, 0);
                const GkSurface* const base = i == 0 ? B0 : B1;
                GkVector3d p;
                MY_CHECK(base->EvaluatePoint(restart->m_vUV[i][0], p));
                if (v) {
                    v->SetPoint(p);
                    static_cast<GkFilletVertex*>(v)->SetOriginalUV(restart->m_vUV[i][0]);
                    static_cast<GkFilletVertex*>(v)->SetStatus(GK_FS_PROCESSED);
                }
            }
            continue;
        }
        // Any other stop: restart a little further along the edge.
        tracer.SetSelfIntersect(1);
        GkFilletGeom* const lastPiece = GetLastFilletGeom();
        GkBSplineCurve* const centre = lastPiece ? lastPiece->GetCenterLineCurve() : nullptr;
        if (!centre)
            MY_FAIL(1006);
        GkVector3d endPoint;
        MY_CHECK(centre->EvaluatePoint(centre->GetNaturalInterval().GetMax(), endPoint));
        GkSolutionArray solutions;
        MY_CHECK(my_closest_solutions(*C, I, endPoint, m_dApproximationTol, solutions));
        if (solutions.GetSize() != 1)
            MY_FAIL(1001);
        double const t0 = solutions[0].m_sStart.m_dParameters[0];
        double const h = (reversed ? -0.1 : 0.1) * I.GetLength();
        for (int v = 0; v < 20; ++v) {
            double const t = t0 + (1.0 + 0.1 * v) * h;
            if (t < a || t > b)
                continue;
            GkVector3d p, n, T;
            GkVector2d w;
            MY_CHECK(e0->EvaluateBinormal(t, 0, p, n, &T, nullptr, &w));
            GkVector3d const step = gkos_Fabs(my_offset_distance(S1)) * n;
            GkVector2d duv;
            MY_CHECK(B0->DropVectors(w, 0, 0, 1, &step, &duv));
            GkVector3d guess;
            MY_CHECK(S0->EvaluatePoint(w + duv, guess));
            g = T;
            GkTsectPnt* q = created.New();
            if (my_find_fillet_tsect_pnt(this, B0, B1, guess, g, *q) != 1000)
                continue;
            GkTA<GkCurve*> centres(0, nullptr, 0);
            for (unsigned long i = 0; i < m_aFilletGeoms.GetSize(); ++i)
                if (m_aFilletGeoms[i]->GetCenterLineCurve())
                    centres.Add(m_aFilletGeoms[i]->GetCenterLineCurve());
            GkVector3d qp;
            MY_CHECK(S0->EvaluatePoint(q->m_vUV[0][0], qp));
            if (!tracer.IsPointOnCurve(qp, centres)) {
                q->m_dArcLength = -1e20;
                list.InsertAt(0, q, 1);
            }
            break;
        }
    }

    // A single piece marked for splitting becomes two at the split point.
    if (m_aFilletGeoms.GetSize() == 1 && splitFlag && splitPoint) {
        // The first piece keeps the part before the split point and the new piece G takes the part
        // after it. Rails, vertices and surface are divided accordingly.
        GkFilletGeom* G = nullptr;
        MY_CHECK(F->TopologySplit(G, (GkFilletGeomType)0));
        if (!G)
            MY_FAIL(1006);
        m_aFilletGeoms.Add(G);
        // Found on rail 0 and then used for rail 1 and for the surface too, which works because
        // the rails and the surface share one parameter along the fillet.
        double parameter = 0.0;
        for (unsigned long i = 0; i < 2; ++i) {
            GkFilletEdge* const railF = F->GetRail(i);
            GkFilletEdge* const railG = G->GetRail(i);
            if (!railF || !railG || !railF->GetCurve() || !railF->GetCurve()->IsKindOf(14033))
                MY_FAIL(1006);
            GkBSplineCurve* const curveF = static_cast<GkBSplineCurve*>(railF->GetCurve());
            GkCurve* copy = nullptr;
            MY_CHECK(curveF->Copy(*m_pCreationContext, copy));
            if (!copy)
                MY_FAIL(1006);
            // The copy is handed to the new rail, and its owner is set to match.
            railG->SetCurve(copy);
            copy->SetOwner(railG);
            railG->SetTolerance(railF->GetTolerance(), 0);
            GkEdgeuse* const mateF = railF->GetPrimaryEdgeuse() ? railF->GetPrimaryEdgeuse()->GetMate() : nullptr;
            GkEdgeuse* const mateG = railG->GetPrimaryEdgeuse() ? railG->GetPrimaryEdgeuse()->GetMate() : nullptr;
            if (!mateF || !mateG || !mateF->GetUVTrimCurvePointer())
                MY_FAIL(1006);
            GkCurve* uvCopy = nullptr;
            MY_CHECK(mateF->GetUVTrimCurvePointer()->Copy(*m_pCreationContext, uvCopy));
            static_cast<GkFilletEdgeuse*>(mateG)->SetUVCurve(static_cast<GkBSplineCurve*>(uvCopy));
            GkVector3d position;
            MY_CHECK((i == 0 ? B0 : B1)->EvaluatePoint(splitPoint->m_vUV[i][0], position));
            if (i == 0) {
                GkExtent1d const R = curveF->GetNaturalInterval();
                double const tolerances[3] = {m_dApproximationTol, 10.0 * m_dApproximationTol,
                                              20.0 * m_dApproximationTol};
                int found = 0;
                // The split position may lie slightly off the approximated rail, so the search
                // widens from one to ten to twenty tolerances before giving up.
                for (int tries = 0; tries < 3 && !found; ++tries) {
                    double distance = 0.0;
                    MY_CHECK(curveF->DropPoint(R, position, nullptr, tolerances[tries], nullptr, found, parameter,
                                               distance));
                }
                if (!found)
                    MY_FAIL(1001);
            }
            // Both halves are worked out before trimming, because trimming changes the natural
            // interval of the curve. For a range of 0 to 10 split at 4, F keeps 0 to 4 and G gets
            // 4 to 10.
            GkExtent1d const R = curveF->GetNaturalInterval();
            GkExtent1d first(R.GetMin(), parameter), second(parameter, R.GetMax());
            MY_CHECK(curveF->Trim(first));
            MY_CHECK(copy->Trim(second));
            // The edge intervals are read back from the trimmed curves, so that edge and curve
            // agree.
            railF->SetInterval(curveF->GetNaturalInterval());
            railG->SetInterval(copy->GetNaturalInterval());
            // The start of the new piece's rail is placed on the face's base surface at the split
            // parameters and marked as processed.
            GkVertex* const v = G->GetRailVertex(i, 0);
            if (v) {
                v->SetPoint(position);
                static_cast<GkFilletVertex*>(v)->SetStatus(GK_FS_PROCESSED);
            }
        }
        GkBSplineSurface* const surface = F->GetFilletSurface();
        if (!surface)
            MY_FAIL(1006);
        GkSurface *first = nullptr, *second = nullptr;
        // Cuts the surface at the same parameter as the rails, so each half ends where its rails
        // end.
        MY_CHECK(surface->SplitAt(*m_pCreationContext, parameter, 0, first, second));
        delete surface;
        // Each piece takes over its half only if that is a B-spline surface and otherwise gets
        // null. A half that was not taken over is deleted below.
        F->AdoptFilletSurface(first && first->IsKindOf(15002) ? static_cast<GkBSplineSurface*>(first) : nullptr);
        G->AdoptFilletSurface(second && second->IsKindOf(15002) ? static_cast<GkBSplineSurface*>(second) : nullptr);
        if (first && !first->IsKindOf(15002))
            delete first;
        if (second && !second->IsKindOf(15002))
            delete second;
    }

    // Finishing.
    if (m_aFilletGeoms.GetSize() > 1) {
        // With several pieces, the cross sections of those of type 0 are computed first.
        for (unsigned long i = 0; i < m_aFilletGeoms.GetSize(); ++i) {
            if (m_aFilletGeoms[i]->GetFilletGeomType() != 0)
                continue;
            GkTA<GkFilletEdge*> edges(0, nullptr, 0);
            m_aFilletGeoms[i]->GetFilletEdges(edges);
            for (unsigned long j = 0; j < edges.GetSize(); ++j)
                if (edges[j]->GetFilletEdgeType() == GK_FE_CROSS_SECTION)
                    MY_CHECK(edges[j]->CalcCrossSection(*m_pCreationContext, nullptr));
        }
        // A loop of its own, so that no blend is computed before the cross sections of all type 0
        // pieces are done.
        for (unsigned long i = 0; i < m_aFilletGeoms.GetSize(); ++i)
            if (m_aFilletGeoms[i]->GetFilletGeomType() == 1)
                MY_CHECK(m_aFilletGeoms[i]->CalcBlendingGeom());
    }
    // The trace ran from the edge's end to its start, so the geometry of each piece is turned
    // round to follow the edge again. The order of the pieces in the array is left alone.
    if (reversed) {
        for (unsigned long i = 0; i < m_aFilletGeoms.GetSize(); ++i) {
            GkFilletGeom* const piece = m_aFilletGeoms[i];
            for (unsigned long r = 0; r < 2; ++r) {
                GkFilletEdge* const rail = piece->GetRail(r);
                GkCurve* const curve = rail ? rail->GetCurve() : nullptr;
                GkEdgeuse* const mate = rail && rail->GetPrimaryEdgeuse() ? rail->GetPrimaryEdgeuse()->GetMate() : nullptr;
                GkBSplineCurve* const uv = mate ? mate->GetUVTrimCurvePointer() : nullptr;
                if (!curve || !curve->IsKindOf(14033) || !uv)
                    MY_FAIL(1006);
                // The interval is read before the curve is changed and used for both reversals, so
                // the rail and its parameter curve on the face keep matching point for point.
                GkExtent1d const R = curve->GetNaturalInterval();
                GkExtent1d out;
                MY_CHECK(curve->ReverseParameterization(R, out));
                MY_CHECK(uv->ReverseParameterization(R, out));
            }
            GkBSplineCurve* const centre = piece->GetCenterLineCurve();
            GkBSplineSurface* const surface = piece->GetFilletSurface();
            if (!centre)
                MY_FAIL(1006);
            GkExtent1d out;
            MY_CHECK(centre->ReverseParameterization(centre->GetNaturalInterval(), out));
            // A piece may have no surface at this stage and is then passed over, whereas a missing
            // centre line is an error.
            if (surface)
                MY_CHECK(surface->Reverse(0));
        }
    }
    return 1000;
}
