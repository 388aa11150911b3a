// Trim-curve upkeep of a face: every edgeuse gets a UV curve that follows its
// edge, curves across a seam from their neighbours are straightened, and the
// small UV gaps at the loop's joints are closed.

#include "GkFace.h"
#include "GkBrepOps.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCrvOnSurf.h"
#include "GkCrvOnSurfInternal.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkSolveBudgetInternal.h"
#include "GkSurface.h"
#include "GkSurfaceGeomInternal.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <optional>

// The face's reports all name the face's family, whichever file they come from.
#define GK_FACE_REPORT(code) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)0)
// Sends a text along with the code. Like GK_FACE_REPORT it does not leave the calling function, so
// the caller decides whether to go on.
#define GK_FACE_WARN(code, text) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)(text))

namespace {

// Only x and y count: UV points travel in 3D vectors, and whatever z holds must not enter the
// distance.
double my_uv_distance(const GkVector3d& a, const GkVector3d& b)
{
    const double du = a.x - b.x;
    const double dv = a.y - b.y;
    return std::sqrt(du * du + dv * dv);
}

// The margin grows with the size of the first value: about 1e-12 near zero and about 1e-9 near
// 1000. It tells whether a curve parameter has really moved.
int my_equal(double a, double b)
{
    return std::fabs(a - b) < 1e-12 * (std::fabs(a) + 1.0) ? 1 : 0;
}

// The vertex at which the edgeuse begins, matching NormalizedEvaluate at 0.0. It is null when
// there is no vertexuse, which callers have to check.
GkVertex* my_start_vertex(const GkEdgeuse* e)
{
    GkVertexuse* vu = e->GetVertexuse();
    return vu ? vu->GetVertex() : nullptr;
}

// Null stands for a missing edge, a missing curve or a curve of another kind, so callers need a
// single test.
GkBSplineCurve* my_edge_bspline(const GkEdge* edge)
{
    GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    return curve && curve->IsKindOf(14033) ? static_cast<GkBSplineCurve*>(curve) : nullptr;
}

// The loopuse's edgeuses, or none for a vertex loopuse.
void my_ring(const GkLoopuse* loopuse, GkTA<GkEdgeuse*>& ring)
{
    // The array is emptied first, since callers reuse one array for all loops. A vertex loopuse
    // leaves it empty, and the passes over the ring then do nothing.
    ring.ReSet();
    if (!loopuse->IsVertexLoopuse())
        loopuse->GetEdgeuses(ring);
}

} // namespace

// Picks the candidate that lies on the edge and points its way; the chosen
// one is re-oriented onto the edge interval and taken out of the array.
static long my_find_best_uv_curve(const GkSurface* surface, GkEdgeuse* e, GkTA<GkBSplineCurve*>& candidates,
                                  const GkTA<GkOrTy>& orientations, GkBSplineCurve*& result)
{
    // Returning 1000 with a null result means that no candidate was good enough, and the caller is
    // expected to build a curve. Other codes are real failures.
    result = nullptr;
    GkEdge* edge = e->GetEdge();
    GkCurve* edgeCurve = edge ? edge->GetCurve() : nullptr;
    if (!edgeCurve || !surface) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    const GkExtent1d I = edge->GetInterval();
    GkVector3d PT[2];
    long status = edgeCurve->Evaluate(I.Evaluate(0.5), 1, 0, PT);
    const GkVector3d P = PT[0];
    GkVector3d T = PT[1];
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    // Directions are compared relative to the primary edgeuse: the edge tangent is flipped when e
    // runs against it, and a candidate's tangent is flipped below when its listed orientation
    // differs from it.
    GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
    const GkOrTy p = primary ? primary->GetOrientation() : e->GetOrientation();
    if (e->GetOrientation() != p)
        T = -T;
    double best = 1e20;
    unsigned long chosen = 0;
    // A candidate without a matching orientation cannot be judged, so the shorter array sets the
    // limit.
    const unsigned long n = candidates.GetSize() < orientations.GetSize() ? candidates.GetSize()
                                                                           : orientations.GetSize();
    // Each candidate's image is asked its middle as a curve on the surface
    // over the surface's natural domain would answer, without the curve.
    GkExtent2d natural;
    int naturalRead = 0;
    for (unsigned long i = 0; i < n; ++i) {
        GkBSplineCurve* c = candidates[i];
        if (!c)
            continue;
        if (!naturalRead) {
            natural = surface->GetNaturalUVDomain();
            naturalRead = 1;
        }
        GkVector3d QU[2];
        status = gkcos_EvaluateImage(*c, *surface, natural, c->GetNaturalInterval().Evaluate(0.5), 1, 0, QU);
        const GkVector3d Q = QU[0];
        GkVector3d U = QU[1];
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (orientations[i] != p)
            U = -U;
        // A candidate running the wrong way is dropped however near it lies. This tells the two
        // uses of a seam edge apart, whose images coincide in space but are travelled in opposite
        // directions.
        if (U.Dot(T) < 0.0)
            continue;
        // Nearness is measured between the two points at mid-parameter, not as a closest distance
        // between the curves.
        const double d = (Q - P).Length();
        if (d < best) {
            best = d;
            chosen = i;
        }
        // A practically exact hit ends the search, so of several such candidates the first one
        // wins.
        if (best < 1e-12)
            break;
    }
    // 1e20 still standing means that no candidate passed the direction test. Otherwise the limit
    // is a hundred edge tolerances: with 1e-5, a middle up to 1e-3 away is accepted.
    if (best == 1e20 || best > 100.0 * edge->GetTolerance()) {
        GK_FACE_WARN(1023, "UV curve not good enough - recomputing");
        return 1000;
    }
    GkBSplineCurve* c = candidates[chosen];
    GkExtent1d scratch;
    // Two reversals cancel out, so the curve ends up turned just when its listed orientation
    // differs from that of e. Together with the direction test above, this leaves it running along
    // the edge's own curve, whichever way e travels.
    if (orientations[chosen] != p) {
        status = c->ReverseParameterization(c->GetNaturalInterval(), scratch);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
    }
    if (e->GetOrientation() != p) {
        status = c->ReverseParameterization(c->GetNaturalInterval(), scratch);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
    }
    // With the edge's interval on it, the trim curve and the edge curve can be read at the same
    // parameter, which the later trims and end evaluations build on.
    status = c->EditParameterization(I);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    // The emptied slot marks the curve as taken: ownership goes to the caller, a later edgeuse
    // skips the slot, and so does the list of untaken candidates.
    candidates[chosen] = nullptr;
    result = c;
    return 1000;
}

namespace {

// Whether the surface is stretched at a joint: one first derivative more than
// ten times the other. Asked only when the meeting point is chosen by it, the
// evaluation (which, near a pole, repairs its derivatives at some cost) is
// made only then.
struct StretchedAt {
    const GkSurface* surface;
    GkVector2d uv;
    // Lengths of 5 and 0.4 count as stretched, since 5 is more than 4; 5 and 0.6 do not. A failed
    // evaluation counts as not stretched, so the meeting point chosen so far stands.
    int operator()() const
    {
        GkVector3d S, Su, Sv;
        if (surface->Evaluate1stDerivatives(uv, 0, 0, S, Su, Sv) != 1000)
            return 0;
        const double lu = Su.Length(), lv = Sv.Length();
        return lu > 10.0 * lv || lv > 10.0 * lu;
    }
};

} // namespace

// Closes the UV gap between the end of previous's trim curve and the start of
// e's: an overshoot is trimmed back, then both ends move to one meeting point.
static long my_fix_trim_curves(GkEdgeuse* e, GkEdgeuse* previous, const GkVector3d& vertexPoint, double gap,
                               const GkExtent2d& domain, const StretchedAt& stretched, int& attempted)
{
    // Set to 1 once the ends have been dealt with. A return of 1000 with 0 here means that the
    // joint was left alone: no gap, a missing curve, or a gap too wide to be a mere inaccuracy.
    attempted = 0;
    GkBSplineCurve* c1 = e->GetUVTrimCurve();
    GkBSplineCurve* c2 = previous->GetUVTrimCurve();
    const GkVector2d dmin = domain.GetMin();
    const GkVector2d dmax = domain.GetMax();
    const double w = dmax.x - dmin.x;
    const double h = dmax.y - dmin.y;
    const double m = w < h ? w : h;
    // The limit is a twentieth of the domain's shorter side. In a domain of 1 by 4, a gap of 0.06
    // stays, because pulling ends that far would bend the curves visibly or join the wrong sides
    // of a seam.
    if (gap > m / 20.0 || gap == 0.0 || !c1 || !c2)
        return 1000;
    const GkExtent1d I1 = c1->GetNaturalInterval();
    const GkExtent1d I2 = c2->GetNaturalInterval();
    // A trim curve is parameterized along its edge, not along the use. The joint is therefore at
    // the low end of c1 when e has orientation 1 and at the high end otherwise; for the previous
    // use it is the reverse.
    const int o1 = e->GetOrientation() == 1;
    const int o2 = previous->GetOrientation() == 1;
    const double t1 = o1 ? I1.GetMin() : I1.GetMax();
    const double t2 = o2 ? I2.GetMax() : I2.GetMin();

    int found = 0;
    double r1 = t1, r2 = t2, distance = 0.0;
    // Looks for a crossing near the joint, starting from the two ends. If the curves cross before
    // they end, the crossing is the true corner and the tails beyond it are the overshoot.
    long status = c1->LocalCurveIntersect(I1, *c2, I2, gap + 1e-5 * gap, t1, t2, found, r1, r2, distance);
    // A crossing more than a tenth of either interval away from the joint is taken for a different
    // one. Falling back to the ends makes both trims below do nothing, so no large part of a curve
    // is cut off.
    if (status != 1000 || !found || std::fabs(t1 - r1) > I1.GetLength() / 10.0 ||
        std::fabs(t2 - r2) > I2.GetLength() / 10.0) {
        r1 = t1;
        r2 = t2;
    }
    // Keeps the part that leads away from the joint. For an interval of 0 to 10 and a crossing at
    // 0.4, a forward e keeps 0.4 to 10, which is then stretched back to 0 to 10.
    if (!my_equal(r1, t1)) {
        GkExtent1d part = o1 ? GkExtent1d(r1, I1.GetMax()) : GkExtent1d(I1.GetMin(), r1);
        if (!my_equal(part.GetMin(), part.GetMax())) {
            status = c1->Trim(part);
            // Without the old interval the curve would no longer match its edge's parameters, and
            // t1 would not name the joint end in the evaluation below.
            if (status == 1000)
                status = c1->EditParameterization(I1);
            if (status != 1000)
                return status;
        }
    }
    if (!my_equal(r2, t2)) {
        GkExtent1d part = o2 ? GkExtent1d(I2.GetMin(), r2) : GkExtent1d(r2, I2.GetMax());
        if (!my_equal(part.GetMin(), part.GetMax())) {
            status = c2->Trim(part);
            if (status == 1000)
                status = c2->EditParameterization(I2);
            if (status != 1000)
                return status;
        }
    }

    GkVector3d E1[2], E2[2];
    status = c1->Evaluate(t1, 1, 0, E1);
    if (status == 1000)
        status = c2->Evaluate(t2, 1, 0, E2);
    if (status != 1000)
        return status;
    GkVector3d P1 = E1[0], D1 = E1[1], P2 = E2[0], D2 = E2[1];
    // The ends and tangents are compared in the UV plane, so anything in z is cleared before
    // lengths and angles are taken.
    P1.z = P2.z = D1.z = D2.z = 0.0;
    const double g2 = (P1 - P2).Length();
    const double s = 1.0 + std::fmax(std::fabs(P1.x), std::fmax(std::fabs(P1.y), std::fabs(P1.z)));
    // The trims may already have closed the gap. A vanishing tangent gives no usable direction, so
    // such a joint is left as the trims made it.
    if (g2 > 0.0 && D1.Dot(D1) > 1e-24 && D2.Dot(D2) > 1e-24) {
        GkVector3d R = (P1 + P2) * 0.5;
        int solved = 0;
        // The preferred meeting point is the UV position of the vertex itself, solved from c1's
        // end as the starting guess. It brings both ends to the point on the surface that belongs
        // to the vertex, not just to each other.
        if (g2 > 1e-12) {
            GkSurface* surface = e->GetFace() ? e->GetFace()->GetSurface() : nullptr;
            GkSolution solution;
            int hit = 0;
            if (surface && surface->LocalPointSolve(domain, 3, vertexPoint, GkVector2d(P1.x, P1.y), hit,
                                                    solution) == 1000 &&
                hit) {
                R = GkVector3d(solution.m_sStart[0], solution.m_sStart[1], 0.0);
                solved = 1;
            }
        }
        if (!solved) {
            double angle = 0.0;
            if (D1.AngleBetween(D2, angle) != 1000)
                angle = 0.0;
            // Only the angle between the lines matters, not their sense: tangents 170 degrees
            // apart count as 10. The crossing is used from 20 degrees (0.349 radians) upward,
            // because nearly parallel lines meet far away or at an ill-defined point.
            if (angle > M_PI / 2.0)
                angle = M_PI - angle;
            double a = 0.0, b = 0.0;
            if (g2 > 1e-12 * s && angle > 0.3490658503988659 &&
                gkgu_LineLineClosestPoint(P1, D1, P2, D2, a, b) == 1000) {
                const GkVector3d raw = P1 + D1 * a;
                const GkVector2d clamped = domain.ClampPoint2d(GkVector2d(raw.x, raw.y));
                const GkVector3d X(clamped.x, clamped.y, 0.0);
                // The crossing is first clamped into the domain and then has to lie within two
                // gaps of c1's end; otherwise the midpoint is used.
                R = (X - P1).Length() < 2.0 * gap ? X : (P1 + P2) * 0.5;
            }
            // On a stretched surface this choice replaces the one above: the curve of lower degree
            // keeps its end and the other one moves to it, as moving an end control point of a
            // low-degree curve disturbs more of its shape.
            if (stretched()) {
                if (c1->GetDegree() < c2->GetDegree())
                    R = P1;
                else if (c2->GetDegree() < c1->GetDegree())
                    R = P2;
                else
                    R = (P1 + P2) * 0.5;
            }
        }
        // A rational curve keeps the weight of the control point it moves.
        for (int k = 0; k < 2; ++k) {
            // Both curves get the same point, each at its own joint end: c1 at its start when e is
            // forward, c2 at its start when the previous use is not.
            GkBSplineCurve* c = k == 0 ? c1 : c2;
            const int atStart = k == 0 ? o1 : !o2;
            const GkVector3d R3(R.x, R.y, 0.0);
            if (c->IsRational()) {
                GkVector3d a, b;
                double wa = 1.0, wb = 1.0;
                status = c->GetEnds(a, b, &wa, &wb);
                if (status != 1000)
                    return status;
                // The control point goes in multiplied by its weight: a meeting point of (0.5,
                // 0.2) with weight 2 is passed as (1.0, 0.4).
                const double wt = atStart ? wa : wb;
                status = c->EditEndPoint(R3 * wt, atStart, &wt);
            } else {
                status = c->EditEndPoint(R3, atStart, nullptr);
            }
            if (status != 1000)
                return status;
        }
    }
    attempted = 1;
    GkVector3d a, b;
    // Measured through the edgeuses and not the curves, so that the check sees the joint just as
    // the callers do, orientation included.
    status = e->NormalizedEvaluate(0.0, 1, a, nullptr);
    if (status == 1000)
        status = previous->NormalizedEvaluate(1.0, 1, b, nullptr);
    if (status != 1000)
        return status;
    const double d = my_uv_distance(a, b);
    // A remaining gap is tolerated up to a thousandth of the domain's diagonal, 0.005 for a domain
    // of 3 by 4. The negated test also warns when the distance is not a number. The result is 1000
    // either way.
    if (!(d < 1e-12 || d < 0.001 * std::sqrt(w * w + h * h)))
        GK_FACE_WARN(1023, "Gap Still Exists After my_fix_trim_curves");
    return 1000;
}

namespace {

// One mark per thread, so a scope opened in one thread has no effect on faces handled in another.
thread_local const GkFace* t_fitsUnreadFace = nullptr; // the innermost live scope's face

} // namespace

// Scopes may be nested: each remembers the mark it found and puts it back when it ends, so they
// have to end in the reverse order of their creation.
GkTrimFitsUnread::GkTrimFitsUnread(const GkFace* face) : m_pOuter(t_fitsUnreadFace) { t_fitsUnreadFace = face; }

GkTrimFitsUnread::~GkTrimFitsUnread() { t_fitsUnreadFace = m_pOuter; }

// Answers 1 at most once per scope: the mark is cleared as it is taken, so a second call for the
// same face inside the scope measures again. A face other than the innermost scope's leaves the
// mark standing.
int GkTrimFitsUnread::Take(const GkFace* face)
{
    if (!face || t_fitsUnreadFace != face)
        return 0;
    t_fitsUnreadFace = nullptr;
    return 1;
}

// Works loop by loop in three passes: give every edgeuse a trim curve, straighten curves that
// cross a seam, then measure and close the joints. A null "only" means all loops. Without raised
// tolerances the edge and vertex tolerances are not set here. The averages and maxima are written
// on success alone. On success the candidates nobody took are deleted; on failure they remain the
// caller's.
long gkface_CreateTrimCurves(const GkFace* face, const GkLoop* only, int raiseTolerances,
                             const GkTA<GkBSplineCurve*>* candidatesIn, const GkTA<GkOrTy>* orientations,
                             double& averageDeviation, double& maxDeviation, double& averageOffset,
                             double& maxOffset, double& averageGap, double& maxGap, GkTA<GkBSplineCurve*>* untakenOut,
                             int* settled)
{
    if (settled)
        *settled = 0;
    // Without raised tolerances a new curve's deviation only goes into the
    // sums handed back; a caller that reads none of them leaves the drops
    // unmeasured. A drop under a solve budget is measured still: the
    // measure's solves are charged to it.
    int const fitsUnread = GkTrimFitsUnread::Take(face) && !raiseTolerances && !gksolve_AnyBudgetLive();
    int closed = 1;
    GkSurface* surface = face->GetSurface();
    if (!surface) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    const GkExtent2d domain = face->GetUVDomain();
    const GkContext* context = face->GetContext();
    GkBSplineCurve* candidateBuffer[16];
    // A working copy of the caller's array: slots are emptied here as curves are taken, while the
    // caller's own array stays unchanged. After a failure the caller can therefore learn what is
    // still its own only through untakenOut.
    GkTA<GkBSplineCurve*> candidates(16, candidateBuffer, 0);
    if (candidatesIn)
        for (unsigned long i = 0; i < candidatesIn->GetSize(); ++i)
            candidates.Add(candidatesIn->GetAt(i));
    // On failure the candidates no edgeuse took are left to the caller; one
    // that asks is told which they are.
    struct Untaken {
        GkTA<GkBSplineCurve*>& candidates;
        GkTA<GkBSplineCurve*>* out;
        int succeeded;
        // Works from the destructor so that each of the many error returns below is covered
        // without a call of its own.
        ~Untaken()
        {
            if (succeeded || !out)
                return;
            for (unsigned long i = 0; i < candidates.GetSize(); ++i)
                if (candidates[i])
                    out->Add(candidates[i]);
        }
    } untakenOnFailure{candidates, untakenOut, 0};

    GkLoopuse* loopuseBuffer[8];
    GkTA<GkLoopuse*> loopuses(8, loopuseBuffer, 0);
    face->GetUpwardLoopuses(loopuses);

    GkSurface* privateCopy = nullptr;
    GkObjDelete copyGuard;
    // The edgeuses are dropped onto the copy one after the other, and the
    // drops of two that start at one vertex solve for the same start: the
    // copy is this call's alone and nothing edits it, so a start solved once
    // is taken again. The scope goes before the copy does.
    GkDropStartSolves startSolves;
    // The copy is made at the first drop, so a face whose edgeuses already have good curves does
    // not pay for it. A null result has been reported and has its code in status, so callers
    // simply return.
    auto surfaceCopy = [&](long& status) -> GkSurface* {
        status = 1000;
        if (privateCopy)
            return privateCopy;
        status = surface->Copy(*context, privateCopy);
        if (status == 1000 && !privateCopy)
            status = 1006;
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return nullptr;
        }
        // Ownership is settled as soon as the copy exists; from here on each return deletes it.
        copyGuard.SetObj(privateCopy);
        startSolves.Bind(privateCopy);
        return privateCopy;
    };

    double deviationSum = 0.0, deviationMax = 0.0, offsetSum = 0.0, offsetMax = 0.0, gapSum = 0.0, gapMax = 0.0;
    unsigned long count = 0;
    const GkBrep* const owner = face->GetBrep();
    // Without a B-rep this is 0: no curve then counts as very close, and a supplied one passes by
    // the length test alone.
    const double breptol = owner ? owner->GetTolerance() : 0.0;
    GkEdgeuse* ringBuffer[32];
    GkTA<GkEdgeuse*> ring(32, ringBuffer, 0);
    long status = 1000;

    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        if (only && loopuses[l]->GetLoop() != only)
            continue;
        my_ring(loopuses[l], ring);
        const unsigned long n = ring.GetSize();
        // Set when a curve of this ring was built or checked, or when a joint is open away from a
        // singularity. It is what makes the seam pass run.
        int marked = 0;
        // The UV ends of every joint as the edgeuse pass measures them. When
        // every edgeuse had its trim curve and nothing was marked, no curve
        // changes before the vertex pass, which measures the same joints
        // again: it takes these until its first joint repair.
        enum { kJoints = 32 };
        GkVector3d jointStart[kJoints], jointEnd[kJoints];
        double jointGap[kJoints];
        // The joint arrays hold 32 entries; a longer ring is simply measured again in the vertex
        // pass.
        int measured = n <= kJoints;
        int remeasured = 0; // by a seam pass that replaced no curve
        // Edgeuse pass.
        for (unsigned long k = 0; k < n; ++k) {
            GkEdgeuse* e = ring[k];
            GkEdge* edge = e->GetEdge();
            ++count;
            if (!edge) {
                GK_FACE_REPORT(1006);
                return 1006;
            }
            GkBSplineCurve* edgeSpline = my_edge_bspline(edge);
            // An existing curve is kept. Its joint is only measured, to find out whether the ring
            // needs the seam pass.
            if (e->GetUVTrimCurve()) {
                GkVector3d start, end;
                status = e->NormalizedEvaluate(0.0, 1, start, nullptr);
                if (status == 1000)
                    status = e->GetCWEdgeuse()->NormalizedEvaluate(1.0, 1, end, nullptr);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                const double gap = my_uv_distance(start, end);
                if (measured) {
                    jointStart[k] = start;
                    jointEnd[k] = end;
                    jointGap[k] = gap;
                }
                GkSurfParamType direction = 0;
                // At a singular point a whole stretch of parameter space falls on one point in
                // space, so a UV gap there is natural and no sign of a misplaced curve.
                if (gap > 1e-6 && !surface->IsSingularity(GkVector2d(start.x, start.y), direction))
                    marked = 1;
                continue;
            }
            int build = 1;
            if (candidatesIn) {
                if (!orientations) {
                    GK_FACE_REPORT(1006);
                    return 1006;
                }
                GkBSplineCurve* found = nullptr;
                status = my_find_best_uv_curve(surface, e, candidates, *orientations, found);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                if (found) {
                    build = 0;
                    e->SetUVTrimCurve(found, 0.0);
                    // Supplied curves are checked against the edge only when tolerances may be
                    // raised; otherwise the middle-point test that picked the curve is all that is
                    // asked of it.
                    if (raiseTolerances && !(edgeSpline && edgeSpline->IsKindOf(15210))) {
                        // Validate the supplied curve against the edge.
                        marked = 1;
                        GkCurve* edgeCurve = edge->GetCurve();
                        const GkExtent1d I = edge->GetInterval();
                        GkCrvOnSurf image(*found, *surface, nullptr, 0);
                        const GkExtent1d J = image.GetNaturalInterval();
                        double d = 0.0;
                        status = edgeCurve->CurveMaxDistanceBetween(I, image, J.GetMin(), J.GetMax(), 8, nullptr, d);
                        if (status != 1000) {
                            GK_FACE_REPORT(status);
                            return status;
                        }
                        const int veryClose = d < breptol / 1000.0;
                        // Either test is enough. For an edge of length 2, a deviation of 0.15
                        // passes because it is below a tenth of the length, even where it exceeds
                        // a hundred B-rep tolerances.
                        const int acceptable = d < 100.0 * breptol || edgeCurve->ApproximateLength(I, 10) / 10.0 > d;
                        if (!acceptable) {
                            // The supplied curve is taken off again, and with build set the
                            // edgeuse goes on to get a new one like an edgeuse without a
                            // candidate.
                            e->SetUVTrimCurve(nullptr, 0.0);
                            build = 1;
                        } else {
                            // The first measure decides on acceptance. Unless it is below a
                            // thousandth of the B-rep tolerance, a second one replaces it before
                            // the deviation enters the sums and the tolerance test.
                            if (!veryClose) {
                                status = edgeCurve->CurveMaxDistanceBetween(I, image, J.GetMin(), J.GetMax(), 0,
                                                                            nullptr, d);
                                if (status != 1000) {
                                    GK_FACE_REPORT(status);
                                    return status;
                                }
                            }
                            deviationSum += d;
                            deviationMax = d > deviationMax ? d : deviationMax;
                            // Past half the edge tolerance a newly built curve competes with the
                            // supplied one and has to be more than twice as good. With tolerance
                            // 1e-4 and d 3e-4, a rival at 1e-4 wins; one at 2e-4 is deleted, and
                            // the edge tolerance rises to 6e-4.
                            if (2.0 * d > edge->GetTolerance()) {
                                GkSurface* onto = surfaceCopy(status);
                                if (!onto)
                                    return status;
                                double d2 = 0.0;
                                GkBSplineCurve* c2 = nullptr;
                                status = e->CreateUVTrimCurve(d2, c2, onto);
                                if (status != 1000) {
                                    delete c2;
                                    GK_FACE_REPORT(status);
                                    return status;
                                }
                                if (c2 && d > 2.0 * d2) {
                                    e->SetUVTrimCurve(nullptr, 0.0);
                                    if (e->GetMate())
                                        e->GetMate()->SetUVTrimCurve(nullptr, 0.0);
                                    deviationSum += d2;
                                    deviationMax = d2 > deviationMax ? d2 : deviationMax;
                                    e->SetUVTrimCurve(c2, d2);
                                } else {
                                    delete c2;
                                    edge->SetTolerance(2.0 * d, 1);
                                }
                            }
                        }
                    }
                }
            }
            // This edgeuse had no curve at first, so joints noted so far may have changed and none
            // of them can be reused.
            measured = 0;
            if (!build)
                continue;
            marked = 1;
            GkSurface* onto = surfaceCopy(status);
            if (!onto)
                return status;
            double d = 0.0;
            GkBSplineCurve* curve = nullptr;
            {
                // The object's lifetime marks the one drop that may skip its measure, so it ends
                // before the curve is stored. It is set up only when the edge curve is a B-spline.
                std::optional<GkDropFitUnmeasured> unmeasured;
                if (fitsUnread && edgeSpline)
                    unmeasured.emplace(*edgeSpline);
                status = e->CreateUVTrimCurve(d, curve, onto);
            }
            // Success without a curve is treated as a failure, because the passes below evaluate a
            // curve on each edgeuse.
            if (status == 1000 && !curve)
                status = 1006;
            if (status != 1000) {
                delete curve;
                GK_FACE_REPORT(status);
                return status;
            }
            deviationSum += d;
            deviationMax = d > deviationMax ? d : deviationMax;
            e->SetUVTrimCurve(curve, raiseTolerances ? d : 0.0);
        }

        // Seam pass: a short curve that jumps at both ends lies across the
        // seam from its neighbours and is replaced by a straight segment.
        // Until a curve is replaced the ring's curves stay as they are: the
        // ends a use was asked for as the last one's neighbour, or the first
        // one's, are taken again, and a pass that replaced none leaves the
        // vertex pass its joints measured.
        if (marked && n > 0) {
            // A step of more than 1/1.2 of the domain, about 83 percent, counts as a seam jump. In
            // a domain 6 wide the limit is 5, so going from 0.1 to 5.9 is a jump, while ordinary
            // gaps stay far below it.
            const double W = (domain.GetMax().x - domain.GetMin().x) / 1.2;
            const double H = (domain.GetMax().y - domain.GetMin().y) / 1.2;
            int unchanged = 1;
            GkEdgeuse *first = nullptr, *firstPrev = nullptr, *last = nullptr, *lastNext = nullptr;
            GkVector3d firstStart, firstPrevEnd, lastEnd, lastNextStart;
            for (unsigned long k = 0; k < n; ++k) {
                GkEdgeuse* e = ring[k];
                GkEdgeuse* prev = e->GetCWEdgeuse();
                GkEdgeuse* next = e->GetCCWEdgeuse();
                GkVector3d eStart, eEnd, prevEnd, nextStart;
                status = 1000;
                if (unchanged && e == lastNext)
                    eStart = lastNextStart;
                else
                    status = e->NormalizedEvaluate(0.0, 1, eStart, nullptr);
                if (status == 1000) {
                    if (unchanged && e == firstPrev)
                        eEnd = firstPrevEnd;
                    else
                        status = e->NormalizedEvaluate(1.0, 1, eEnd, nullptr);
                }
                if (status == 1000) {
                    if (unchanged && prev == last)
                        prevEnd = lastEnd;
                    else
                        status = prev->NormalizedEvaluate(1.0, 1, prevEnd, nullptr);
                }
                if (status == 1000) {
                    if (unchanged && next == first)
                        nextStart = firstStart;
                    else
                        status = next->NormalizedEvaluate(0.0, 1, nextStart, nullptr);
                }
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                if (k == 0) {
                    first = e;
                    firstStart = eStart;
                    firstPrev = prev;
                    firstPrevEnd = prevEnd;
                }
                last = e;
                lastEnd = eEnd;
                lastNext = next;
                lastNextStart = nextStart;
                if (unchanged && n <= kJoints) {
                    // Joint k pairs the start of edgeuse k with the end of the one before it, the
                    // same pairing as in the edgeuse pass, so the vertex pass can read either set.
                    jointStart[k] = eStart;
                    jointEnd[k] = prevEnd;
                    jointGap[k] = my_uv_distance(eStart, prevEnd);
                }
                const int jumpsIn = std::fabs(eStart.x - prevEnd.x) > W || std::fabs(eStart.y - prevEnd.y) > H;
                const int jumpsOut = std::fabs(nextStart.x - eEnd.x) > W || std::fabs(nextStart.y - eEnd.y) > H;
                // A jump at one end alone can belong to a neighbour that is on the wrong side;
                // jumping at both ends puts the curve itself there. In a ring of two, both
                // neighbours are the same use, and nothing tells which one is misplaced.
                if (!jumpsIn || !jumpsOut || prev == next)
                    continue;
                auto length = [](const GkEdgeuse* u) {
                    const GkEdge* edge = u->GetEdge();
                    return edge->GetCurve()->ApproximateLength(edge->GetInterval(), 7);
                };
                const double own = length(e);
                // Replacing a curve by a straight segment loses its shape, so it is done only to
                // one that is shorter in space than both of its neighbours.
                if (!(own < length(next) && own < length(prev)))
                    continue;
                // From here on remembered ends may be those of the replaced curve, so later uses
                // are evaluated afresh and joints are no longer recorded.
                unchanged = 0;
                e->SetUVTrimCurve(nullptr, 0.0);
                GkBSplineCurve* segment = nullptr;
                const GkVector3d a(prevEnd.x, prevEnd.y, 0.0), b(nextStart.x, nextStart.y, 0.0);
                // The segment joins the end of the previous use to the start of the next. For an
                // orientation other than 1 the two points are swapped, because a trim curve runs
                // along its edge and not along the use.
                status = e->GetOrientation() == 1 ? GkBSplineCurve::CreateLineSegment(*context, 2, a, b, segment, 0)
                                                  : GkBSplineCurve::CreateLineSegment(*context, 2, b, a, segment, 0);
                if (status == 1000 && !segment)
                    status = 1006;
                // A trim curve must carry its edge's interval, so the segment's own parameters are
                // replaced.
                if (status == 1000)
                    status = segment->EditParameterization(e->GetEdge()->GetInterval());
                if (status != 1000) {
                    delete segment;
                    GK_FACE_REPORT(status);
                    return status;
                }
                e->SetUVTrimCurve(segment, 0.0);
            }
            remeasured = unchanged && n <= kJoints;
        }

        // Vertex pass: measure and close the joints, measure vertex offsets.
        int reuse = (measured && !marked) || remeasured;
        for (unsigned long k = 0; k < n; ++k) {
            GkEdgeuse* e = ring[k];
            GkEdgeuse* p = e->GetCWEdgeuse();
            GkVertex* V = my_start_vertex(e);
            GkVector3d uvStart, uvEnd, start3d;
            double g = 0.0;
            status = 1000;
            if (reuse) {
                uvStart = jointStart[k];
                uvEnd = jointEnd[k];
                g = jointGap[k];
            } else {
                status = e->NormalizedEvaluate(0.0, 1, uvStart, nullptr);
                if (status == 1000)
                    status = p->NormalizedEvaluate(1.0, 1, uvEnd, nullptr);
            }
            // The point in space is evaluated even when the UV ends are reused, since the earlier
            // passes did not keep it. It is read before the repair, so the offset describes the
            // curve as it was found.
            if (status == 1000)
                status = e->NormalizedEvaluate(0.0, 0, start3d, nullptr);
            if (status == 1000 && !V)
                status = 1006;
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            if (!reuse)
                g = my_uv_distance(uvStart, uvEnd);
            // "Settled" is strict: one joint with a nonzero gap clears it, even if the repair
            // below then closes that gap.
            if (!(g == 0.0))
                closed = 0;
            if (g != 0.0) {
                const StretchedAt stretched{surface, GkVector2d(uvStart.x, uvStart.y)};
                int attempted = 0;
                (void)my_fix_trim_curves(e, p, V->GetPoint(), g, domain, stretched, attempted);
                // The repair may move ends and trim curves that also take part in other joints, so
                // the remaining ones are measured again. Its status is not used: a joint that
                // could not be closed does not stop the pass.
                reuse = 0;
            }
            // The gap enters the sums as it was before the repair, so the reported figures tell
            // how open the joints were, not how open they are now.
            gapSum += g;
            gapMax = g > gapMax ? g : gapMax;
            const double o = (start3d - V->GetPoint()).Length();
            offsetSum += o;
            offsetMax = o > offsetMax ? o : offsetMax;
            // A vertex must cover the start of its edgeuse with a margin of two: with an offset of
            // 0.003, a tolerance of 0.005 is raised to 0.006.
            if (raiseTolerances && 2.0 * o > V->GetTolerance())
                V->SetTolerance(2.0 * o, 1);
        }
    }

    // A face with only vertex loops has no edgeuse to average over.
    const double divisor = count ? (double)count : 1.0;
    averageDeviation = count ? deviationSum / divisor : 0.0;
    maxDeviation = deviationMax;
    averageOffset = count ? offsetSum / divisor : 0.0;
    maxOffset = offsetMax;
    averageGap = count ? gapSum / divisor : 0.0;
    maxGap = gapMax;
    // Has to be set before the deletion guard below is made: the guard deletes the remaining
    // candidates, and they must not also be handed out as the caller's.
    untakenOnFailure.succeeded = 1;
    GkObjsDelete<GkBSplineCurve*> untaken(&candidates);
    if (settled)
        *settled = closed;
    return 1000;
}

long GkFace::CreateTrimCurves(int raiseTolerances, const GkTA<GkBSplineCurve*>* candidatesIn,
                              const GkTA<GkOrTy>* orientations, double& averageDeviation, double& maxDeviation,
                              double& averageOffset, double& maxOffset, double& averageGap, double& maxGap) const
{
    // A null loop means that the whole face is treated. Nothing is asked for about untaken
    // candidates or settled joints.
    return gkface_CreateTrimCurves(this, nullptr, raiseTolerances, candidatesIn, orientations, averageDeviation,
                                   maxDeviation, averageOffset, maxOffset, averageGap, maxGap);
}

long GkFace::RemoveParameterSpaceCurves()
{
    // Listeners are told before the first curve goes, while the face is still unchanged. This
    // happens even when there turns out to be nothing to remove.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkFaceuse* upward = GetUpwardFaceuse();
    if (!upward)
        return 1000;
    GkEdgeuse* buffer[256];
    GkTA<GkEdgeuse*> edgeuses(256, buffer, 0);
    upward->GetEdgeuses(edgeuses);
    for (unsigned long i = 0; i < edgeuses.GetSize(); ++i) {
        GkEdgeuse* e = edgeuses[i];
        if (e->GetUVTrimCurvePointer())
            e->SetUVTrimCurve(nullptr, 0.0);
        if (e->GetUVTrimCurve())
            e->SetUVTrimCurve(nullptr, 0.0);
    }
    return 1000;
}

long GkFace::FillVertexGaps()
{
    // Where two neighbouring trim curves end too far apart in space for their vertex to cover, a
    // small edge is put between them. A straight UV segment bridges the gap, its lift onto the
    // surface gives the 3D curve, and a short piece split off a neighbouring edge receives both.
    GkSurface* surface = GetSurface();
    GkBrep* brep = GetBrep();
    if (!surface || !brep) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    const GkContext* context = GetContext();
    const GkExtent2d domain = GetUVDomain();
    GkTA<GkLoopuse*> loopuses(*context);
    GetUpwardLoopuses(loopuses);
    GkTA<GkEdgeuse*> ring(*context);
    GkTA<GkEdge*> rebuilt(*context);
    // The splits below want a curve per piece; the B-rep's own setting is
    // back in force when the repair ends, whichever way it ends.
    struct CompositesBack {
        GkBrep* brep;
        int saved;
        // The old setting is read when the object is built, before the loop first changes it, and
        // is put back by each return, error or not.
        ~CompositesBack() { brep->SetMakeComposites(saved); }
    } compositesBack = {brep, brep->GetMakeComposites()};
    long status = 1000;
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        // The ring is taken once: the splits below add edgeuses to it.
        my_ring(loopuses[l], ring);
        for (unsigned long k = 0; k < ring.GetSize(); ++k) {
            GkEdgeuse* q = ring[k];
            GkEdgeuse* r = q->GetCWEdgeuse();
            GkVertex* V = my_start_vertex(q);
            if (!r || !V) {
                GK_FACE_REPORT(1006);
                return 1006;
            }
            GkVector3d A, B, uvA, uvB;
            status = q->NormalizedEvaluate(0.0, 0, A, nullptr);
            if (status == 1000)
                status = r->NormalizedEvaluate(1.0, 0, B, nullptr);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            // Both points come from the images of the trim curves in space. A vertex tolerance of
            // 0.01 covers a distance of 0.009, and such a joint is left alone.
            if (V->GetTolerance() > (A - B).Length())
                continue;
            status = q->NormalizedEvaluate(0.0, 1, uvA, nullptr);
            if (status == 1000)
                status = r->NormalizedEvaluate(1.0, 1, uvB, nullptr);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            // Ends that coincide in UV leave no segment to draw, so there is nothing that could be
            // lifted.
            if (my_uv_distance(uvA, uvB) < 1e-6)
                continue;
            GkBSplineCurve* L = nullptr;
            status = GkBSplineCurve::CreateLineSegment(*context, 2, GkVector3d(uvA.x, uvA.y, 0.0),
                                                      GkVector3d(uvB.x, uvB.y, 0.0), L, 0);
            if (status == 1000 && !L)
                status = 1006;
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            GkObjDelete segmentGuard(L);
            GkBSplineCurve* C = nullptr;
            double dv = 0.0;
            // The lift is held to a tenth of the edge tolerance, so that the new curve uses up
            // little of it. dv is later stored with the trim curve.
            status = surface->LiftCurve(*context, domain, *L, L->GetNaturalInterval(),
                                        q->GetEdge()->GetTolerance() / 10.0, dv, C, 0);
            if (status == 1000 && !C)
                status = 1006;
            if (status != 1000) {
                // The guard for C is set up only after this check, so a curve that a failed lift
                // left behind has to be deleted by hand.
                delete C;
                GK_FACE_REPORT(status);
                return status;
            }
            GkObjDelete liftGuard(C);
            // Each piece of the split needs a curve of its own.
            brep->SetMakeComposites(0);
            GkEdge* splitEdge = nullptr;
            double fraction = 0.0;
            const GkVector3d P = V->GetPoint();
            // The edge whose end lies farther from the vertex is the one that is split; with equal
            // distances it is the previous one.
            if ((P - A).Length() > (P - B).Length()) {
                splitEdge = q->GetEdge();
                // The cut is placed one hundredth of the interval from the vertex. q starts there,
                // so with orientation 2 the vertex is at the high end: an interval of 0 to 10 is
                // cut at 9.9, otherwise at 0.1. For r, which ends there, the orientations are the
                // other way round.
                fraction = q->GetOrientation() == 2 ? 0.99 : 0.01;
            } else {
                splitEdge = r->GetEdge();
                fraction = r->GetOrientation() == 1 ? 0.99 : 0.01;
            }
            GkEdge* first = nullptr;
            GkEdge* second = nullptr;
            GkVertex* added = nullptr;
            const double t = splitEdge->GetInterval().Evaluate(fraction);
            // A split that does not work out passes over this joint and does not fail the whole
            // repair; the guards then delete the segment and the lifted curve.
            if (brep->MakeVertexSplitEdge(splitEdge, t, first, second, added) != 1000 || !added)
                continue;
            GkEdge* piece = nullptr;
            // The piece wanted is the short one between the new vertex and V. It is found by its
            // far end, as first and second follow the edge's direction and not the position of V.
            if (first && first->GetOtherVertex(added) == V)
                piece = first;
            else if (second && second->GetOtherVertex(added) == V)
                piece = second;
            if (!piece || !piece->GetPrimaryEdgeuse())
                continue;
            status = piece->Replace3DCurve(C);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            // Each guard lets go only after the piece has received its curve. Until then an early
            // return still deletes what was made here.
            liftGuard.Clear();
            piece->GetPrimaryEdgeuse()->SetUVTrimCurve(L, dv);
            segmentGuard.Clear();
            // Checking waits until the loops are done, since a later joint may split edges at the
            // same vertices again.
            rebuilt.Add(piece);
        }
    }
    // The pieces carry new curves: their vertices are made to cover them
    // before the face is handed back.
    for (unsigned long i = 0; i < rebuilt.GetSize(); ++i) {
        status = rebuilt[i]->ValidateGeometry(1);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
    }
    (void)compositesBack;
    return 1000;
}
