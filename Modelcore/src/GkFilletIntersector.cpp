// The fillet intersector: marches the spine of a fillet on its solver's
// equations, accepts a span only where the rails on the faces are reproduced
// by cubic spans, and writes the finished trace into a fillet piece: centre
// line, rails, UV rails and the generator's fillet surface.

#include "GkFilletIntersector.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCrvOnSurf.h"
#include "GkFilletCorner.h"
#include "GkFilletGeom.h"
#include "GkFilletSolver.h"
#include "GkFilletStepInternal.h"
#include "GkHermiteCurve.h"
#include "GkObjDelete.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <cstring>

namespace {

#define GK_FILLET_SOURCE "GkFilletIntersector"
#include "GkFilletSolverInternal.h"

// Lifts a UV to a point with z = 0, so that the 3D line and curve routines can be used on UV data.
GkVector3d my_uv3(const GkVector2d& uv)
{
    return GkVector3d(uv.x, uv.y, 0.0);
}

// Surfaces of other types are left alone without an error. The cast drops const because the
// intersector reaches its surfaces through const pointers.
void my_set_offset(const GkSurface* surface, double distance)
{
    if (surface && surface->IsKindOf(15400))
        const_cast<GkOffsetSurface*>(static_cast<const GkOffsetSurface*>(surface))->SetOffsetDistance(distance);
}

// Each coordinate is limited on its own: in a unit box, (1.2, -0.1) becomes (1, 0).
GkVector2d my_clamp(const GkVector2d& uv, const GkExtent2d& box)
{
    GkVector2d const lo = box.GetMin();
    GkVector2d const hi = box.GetMax();
    return GkVector2d(uv.x < lo.x ? lo.x : (uv.x > hi.x ? hi.x : uv.x), uv.y < lo.y ? lo.y : (uv.y > hi.y ? hi.y : uv.y));
}

// The extension an offset surface evaluates on beyond its base, if any.
const GkSurface* my_extension_of(const GkSurface* surface)
{
    if (surface && surface->IsKindOf(15400))
        return static_cast<const GkOffsetSurface*>(surface)->GetExtendedBaseSurface();
    return nullptr;
}

// Stricter than comparing values: 0.0 and -0.0 count as different, while identical NaN bits count
// as equal. A kept step may be reused only for exactly the same input.
bool my_same_bits(const void* a, const void* b, std::size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// Two points' records bit for bit, the list links left out.
bool my_same_point(const GkTsectPnt& a, const GkTsectPnt& b)
{
    // Going field by field keeps padding bytes out of the comparison as well.
    return my_same_bits(&a.m_dArcLength, &b.m_dArcLength, sizeof a.m_dArcLength) &&
           my_same_bits(&a.m_vPoint, &b.m_vPoint, sizeof a.m_vPoint) &&
           my_same_bits(&a.m_vTangent, &b.m_vTangent, sizeof a.m_vTangent) &&
           my_same_bits(a.m_vUV, b.m_vUV, sizeof a.m_vUV) &&
           my_same_bits(a.m_vDerivs, b.m_vDerivs, sizeof a.m_vDerivs) &&
           my_same_bits(&a.m_dNormalAngle, &b.m_dNormalAngle, sizeof a.m_dNormalAngle) &&
           my_same_bits(&a.m_dDeviation, &b.m_dDeviation, sizeof a.m_dDeviation) &&
           a.m_lPointType == b.m_lPointType && my_same_bits(a.m_dLawParams, b.m_dLawParams, sizeof a.m_dLawParams) &&
           a.m_lLawData[0] == b.m_lLawData[0] && a.m_lLawData[1] == b.m_lLawData[1];
}

// What a step ending on a domain side depends on besides its start, the
// point it is written into and the step: the solver's offset surfaces (their
// bases and extensions, which an evaluation may grow) and their offsets.
struct MySolverState {
    const GkSurface* surfaces[2] = {nullptr, nullptr};
    const GkSurface* bases[2] = {nullptr, nullptr};
    const GkSurface* extensions[2] = {nullptr, nullptr};
    double offsets[2] = {0.0, 0.0};
};

// 0 when a solver surface is not an offset surface (nothing is then kept).
int my_read_state(const GkFilletSolver& solver, MySolverState& state)
{
    // On a return of 0 the state may be half filled, so its contents count only when the result is
    // 1.
    for (unsigned long i = 0; i < 2; ++i) {
        const GkSurface* const s = solver.GetSurface(i);
        if (!s || !s->IsKindOf(15400))
            return 0;
        const GkOffsetSurface* const offset = static_cast<const GkOffsetSurface*>(s);
        state.surfaces[i] = s;
        state.bases[i] = offset->GetBaseSurface();
        state.extensions[i] = offset->GetExtendedBaseSurface();
        state.offsets[i] = offset->GetOffsetDistance();
    }
    return 1;
}

// Offsets are left out because a step changes them as it runs. They are compared separately, where
// they must match.
bool my_same_surfaces(const MySolverState& a, const MySolverState& b)
{
    for (int i = 0; i < 2; ++i)
        if (a.surfaces[i] != b.surfaces[i] || a.bases[i] != b.bases[i] || a.extensions[i] != b.extensions[i])
            return false;
    return true;
}

// Casts without testing the type, so it may be called only after my_read_state has returned 1 for
// the same solver.
void my_set_offsets(GkFilletSolver& solver, const double* offsets)
{
    for (unsigned long i = 0; i < 2; ++i)
        static_cast<GkOffsetSurface*>(solver.GetSurface(i))->SetOffsetDistance(offsets[i]);
}

// The last step of a march that the solver ended on a domain side, with the
// point's values as they came out. Near a domain side the trace retries a
// rejected step with shorter and shorter steps from the same point; while
// they are still cut at the same side they land on the same boundary point,
// and solving it and completing its values again gives the same bits. The
// record is the march's own: it is dropped when another intersector is made
// or this one ends, and it is only read by the next step of the same march
// from the same point into the same, untouched, output point.
struct MyBoundaryStep {
    // Null means that nothing is kept. The three pointers are only compared as addresses and never
    // followed; the copies below hold the values.
    const GkFilletIntersector* owner = nullptr;
    const GkTsectPnt* from = nullptr;
    GkTsectPnt* into = nullptr;
    GkTsectPnt fromBits;
    GkTsectPnt intoBits; // as ComputePointValues left it
    // Whether the output point had type 2 before the solve. A repeat must start from the same
    // mark, and intoBits cannot tell this, since it holds the point after the solve.
    int intoWasTangential = 0;
    GkVector2d landing[2];
    unsigned long side = 0;
    double sign = 0.0;
    GkExtent2d domains[2];
    MySolverState atSide;  // offsets as the step solve set them from the start
    // The offsets after the point's values were computed. A reused step puts them into the solver,
    // so that it ends in the state a real solve would have left.
    double endOffsets[2] = {0.0, 0.0};
    long valuesStatus = 1000;
};

// One record per thread, made on first use, so marches on different threads do not see each
// other's steps.
MyBoundaryStep& my_boundary_step()
{
    static thread_local MyBoundaryStep step;
    return step;
}

void my_forget_boundary_step()
{
    // Clearing the owner is enough, because the owner is tested before any other field is read.
    my_boundary_step().owner = nullptr;
}

// Where a step from current is cut at a domain side: the side and the
// predicted UV points, as the step solve finds them; 0 when not cut.
int my_land_on_side(const GkTsectPnt& current, const GkExtent2d* domains, double step, unsigned long& side,
                    GkVector2d* landing)
{
    int cut = 0;
    double const r = gkfillet_step::Clip(current.m_vUV[0][0], current.m_vUV[0][1], current.m_vUV[1][0],
                                         current.m_vUV[1][1], domains[0], domains[1], step, cut, side);
    gkfillet_step::Land(current.m_vUV[0][0], current.m_vUV[0][1], current.m_vUV[1][0], current.m_vUV[1][1],
                        domains[0], domains[1], r, landing);
    // A cut that leaves practically no step, below 1e-12, does not count as landing on a side. The
    // landing points are filled in either case.
    return cut && !(gkos_Fabs(r) < 1e-12);
}

// Whether the step from current would end on the boundary point the last
// step ended on: the same start, the same untouched output point, a step
// cut at the same side onto the same predicted points, and the solver as it was. The
// offsets the step solve would set from the start are found the way it
// finds them, and the solver's offsets are put back afterwards.
int my_repeats_boundary_step(const GkFilletIntersector* owner, GkFilletSolver& solver, const GkExtent2d* domains,
                              double sign, const GkTsectPnt& current, double step, const GkTsectPnt& next)
{
    MyBoundaryStep const& kept = my_boundary_step();
    if (kept.owner != owner || kept.from != &current || kept.into != &next)
        return 0;
    // The cheap comparisons come first; the solver is touched only when everything else already
    // matches.
    if (!my_same_point(current, kept.fromBits) || !my_same_point(next, kept.intoBits) ||
        kept.intoWasTangential != (next.m_lPointType == 2) ||
        !my_same_bits(&kept.sign, &sign, sizeof sign) ||
        !my_same_bits(kept.domains, domains, sizeof kept.domains))
        return 0;
    unsigned long side = 0;
    GkVector2d landing[2];
    if (!my_land_on_side(current, domains, step, side, landing) || side != kept.side ||
        !my_same_bits(landing, kept.landing, sizeof landing))
        return 0;
    MySolverState now;
    if (!my_read_state(solver, now) || !my_same_surfaces(now, kept.atSide))
        return 0;
    MySolverState set;
    // This call changes the solver's offsets. They are read into set and then restored from now
    // before the status is looked at, so the solver is put back on failure too.
    long const status = solver.SetupOffsetValues(current, nullptr);
    int const read = my_read_state(solver, set);
    my_set_offsets(solver, now.offsets);
    return status == 1000 && read && my_same_bits(set.offsets, kept.atSide.offsets, sizeof set.offsets);
}

// The average of two points (the tangent's length the average of theirs).
GkTsectPnt* my_find_guess_mid_tsect_pnt(const GkTsectPnt* a, const GkTsectPnt* b, GkTsectPnt* mid)
{
    GK_ASSERT(a && b && mid);
    if (!a || !b || !mid)
        return mid;
    mid->m_vPoint = 0.5 * (a->m_vPoint + b->m_vPoint);
    // Direction and length are averaged apart, because adding vectors that point different ways
    // shortens the sum. Lengths 1 and 3 give length 2 whatever the angle. If the two cancel out,
    // the tangent of mid is left as it was.
    GkVector3d t = a->m_vTangent + b->m_vTangent;
    if (t.Unitize() == 1000)
        mid->m_vTangent = (0.5 * (a->m_vTangent.Length() + b->m_vTangent.Length())) * t;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k)
            mid->m_vUV[s][k] = 0.5 * (a->m_vUV[s][k] + b->m_vUV[s][k]);
    mid->m_dArcLength = 0.5 * (a->m_dArcLength + b->m_dArcLength);
    mid->m_dDeviation = 0.5 * (a->m_dDeviation + b->m_dDeviation);
    return mid;
}

// One piecewise cubic curve, one Bezier span per parameter interval.
long my_flush_curve(const GkContext& context, unsigned long dimension, const GkTA<GkVector3d>& points,
                    const GkTA<double>& parameters, GkTA<GkBSplineCurve*>& curves)
{
    unsigned long const n = parameters.GetSize();
    if (n == 0)
        return 1000;
    GkTA<unsigned long> multiplicities(0, nullptr, 0);
    // End knots get multiplicity 4 and inner knots 3, which makes each interval its own cubic
    // Bezier span. Three parameters give 4 + 3 + 4 = 11 knots, matching 7 control points of degree
    // 3, so points must hold 3(n - 1) + 1 entries.
    for (unsigned long i = 0; i < n; ++i)
        multiplicities.Add(i == 0 || i + 1 == n ? 4 : 3);
    GkBSplineCurve* curve = nullptr;
    MY_CHECK(GkBSplineCurve::CreateCanonical(context, dimension, 3, points, (GkBSplineCurveForm)5, multiplicities,
                                             parameters, (GkKnotType)1, nullptr, nullptr, curve));
    if (!curve)
        MY_FAIL(1006);
    curves.Add(curve);
    return 1000;
}

} // namespace

// Whatever the result, the caller no longer owns the six objects after this call: they are either
// stored or deleted. Callers therefore empty their guarded arrays first.
static long my_store_piece(GkFilletGeom* target, GkBSplineSurface* surface, GkBSplineCurve* centreLine,
                           GkBSplineCurve* rail0, GkBSplineCurve* rail1, GkBSplineCurve* uv0, GkBSplineCurve* uv1);

// After the blends: each new curve or surface that the next piece did not
// take over is freed.
static void my_free_unless_taken(GkFilletGeom* next, GkBSplineSurface* surface, GkBSplineCurve* centreLine,
                                 GkBSplineCurve* rail0, GkBSplineCurve* rail1, GkBSplineCurve* uv0,
                                 GkBSplineCurve* uv1)
{
    // Ownership is judged by pointer identity: an object that the next piece now refers to is
    // kept, and any other is deleted.
    if (next->GetFilletSurface() != surface)
        delete surface;
    if (next->GetCenterLineCurve() != centreLine)
        delete centreLine;
    GkBSplineCurve* const rails[2] = {rail0, rail1};
    GkBSplineCurve* const uvs[2] = {uv0, uv1};
    for (unsigned long q = 0; q < 2; ++q) {
        // UV curves hang on the mate of the rail's primary edgeuse, the same place where
        // my_store_piece puts them. If the rail or the mate is missing, nothing can have been
        // taken over.
        GkFilletEdge* const rail = next->GetRail(q);
        GkEdgeuse* const primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
        GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
        if (!rail || rail->GetCurve() != rails[q])
            delete rails[q];
        if (!mate || mate->GetUVTrimCurvePointer() != uvs[q])
            delete uvs[q];
    }
}

// Holds the solver by reference, so the solver must outlive the intersector. The geometry may be
// null; FlushCurve then writes into the solver's last piece.
GkFilletIntersector::GkFilletIntersector(const GkSurface& surface0, const GkExtent2d& domain0,
                                         const GkSurface& surface1, const GkExtent2d& domain1, GkFilletSolver& solver,
                                         GkFilletGeom* geometry)
    : GkAdvSurfaceIntersector(surface0, domain0, surface1, domain1), m_rSolver(solver), m_pFilletGeom(geometry),
      m_bSelfIntersect(0)
{
    m_pContext = &solver.GetCreationContext();
    m_bSnapAtBoundary = 0;
    my_forget_boundary_step();
}

GkFilletIntersector::~GkFilletIntersector()
{
    // Drops the record only if it is this march's own. A later intersector could get the same
    // address and would otherwise match it.
    if (my_boundary_step().owner == this)
        my_forget_boundary_step();
}

// Passes the march's domains and sign to the solver and turns any failure into 1001. The last
// argument is ignored.
long GkFilletIntersector::ComputePointValues(GkVector2d* uv, GkTsectPnt& point, GkTsectPnt* previous, double*)
{
    long const status =
        m_rSolver.ComputePointValues(uv, m_sDomains[0], m_sDomains[1], m_dMarchSign, point, previous);
    return status == 1000 ? 1000 : 1001;
}

// Finds the tangent from the chord between two nearby solutions instead of from the equations at a
// single point.
long GkFilletIntersector::ComputePointValuesDelta(GkVector2d* uvA, GkVector2d* uvB, GkTsectPnt& point,
                                                  GkTsectPnt& neighbour)
{
    MY_CHECK(m_rSolver.ComputeSurfaceValues(uvA, point));
    MY_CHECK(m_rSolver.ComputeSurfaceValues(uvB, neighbour));
    // The tangent must point towards growing arc length. With the point at 2.0 and the neighbour
    // at 1.9 the chord runs backwards and is reversed.
    GkVector3d d = neighbour.m_vPoint - point.m_vPoint;
    if (neighbour.m_dArcLength < point.m_dArcLength)
        d = -1.0 * d;
    // Two points this close give no usable direction, so the call ends before the division in
    // Unitize.
    if (d.Length() < 1e-12)
        return 1001;
    MY_CHECK(d.Unitize());
    point.m_vTangent = d;
    point.m_lPointType = 1;
    MY_CHECK(m_rSolver.ComputeUVVectors(point));
    return 1000;
}

// Solves on the given plane from the two guesses, then hands back the UV on each side and the
// first law parameter. The unnamed arguments, the law among them, have no influence.
long GkFilletIntersector::EvaluateLawPoint(double, const GkVector2d& guess1, const GkVector2d& guess2,
                                           const GkFilletLaw&, int, const GkExtent1d&, double*,
                                           const GkVector3d& planePoint, const GkVector3d& planeNormal,
                                           double& lawValue, GkVector2d* uv)
{
    int found = 0;
    GkTsectPnt scratch;
    MY_CHECK(m_rSolver.PointOnPlaneSolve(planePoint, planeNormal, m_sDomains[0], m_sDomains[1], guess1, guess2,
                                         found, scratch));
    uv[0] = scratch.m_vUV[0][0];
    uv[1] = scratch.m_vUV[1][0];
    lawValue = scratch.m_dLawParams[0];
    return 1000;
}

// Tries one march step. A refused step is not an error: it returns 1000 with accepted at 0, and
// clipped, stalled and the point's type tell the caller more. Other codes come from failed
// calculations.
long GkFilletIntersector::ComputeNextPoint(GkTsectPnt& current, double step, GkTsectPnt& next, int& accepted,
                                           double& deviation, double& turnAngle, int& clipped, int& stalled)
{
    accepted = 0;
    clipped = 0;
    stalled = 0;
    // Steps under ten tolerances are refused, except close to the start, where the arc length is
    // still below that and the limit drops to 1e-10. With a tolerance of 0.001, a step of 0.004 is
    // refused at arc length 0.5 but tried at 0.005.
    double minimum = 10.0 * m_dTolerance;
    if (minimum > current.m_dArcLength)
        minimum = 1e-10;
    if (minimum > step)
        return 1000;
    if (current.m_lPointType != 1)
        return 1000;
    if (my_repeats_boundary_step(this, m_rSolver, m_sDomains, m_dMarchSign, current, step, next)) {
        MyBoundaryStep const& kept = my_boundary_step();
        // next already holds the boundary point, so only the step has to be brought in line with
        // it. The asked step went past the side, and the arc length set further down must use the
        // shortened one.
        step = gkfillet_step::Rescale(current.m_vUV[0][0], current.m_vUV[0][1], next.m_vUV[0][0], step);
        my_set_offsets(m_rSolver, kept.endOffsets);
        clipped = 1;
        // A kept failure is replayed as one, with the same flags that the first try gave.
        if (kept.valuesStatus != 1000) {
            stalled = 1;
            return 1000;
        }
    } else {
        // The solve below overwrites next and may change the solver, so the old record cannot hold
        // any longer.
        my_forget_boundary_step();
        MySolverState before;
        int const keepable = my_read_state(m_rSolver, before) && m_rSolver.GetSolverType() != 7 &&
                             m_rSolver.GetSolverType() != 9;
        // StepSolve may shorten step in place. The asked length is what my_land_on_side needs
        // later to find the same cut again.
        double const asked = step;
        int const wasTangential = next.m_lPointType == 2;
        int found = 0, stepClipped = 0, boundary = 0;
        long status = m_rSolver.StepSolve(current, step, m_sDomains[0], m_sDomains[1], found, stepClipped, boundary,
                                          next);
        if (status != 1000 || !found)
            return 1000;
        int const onSide = gkfillet_step::EndedOnSide();
        MySolverState atSide;
        // Read between the two calls on purpose: computing the point's values may change the
        // offsets again, and a repeat is recognised by the offsets the step solve itself used.
        if (onSide && keepable)
            my_read_state(m_rSolver, atSide);
        clipped = stepClipped;
        stalled = boundary;
        // The UVs are copied out because next is both the source of the input and the point being
        // written.
        GkVector2d uv[2] = {next.m_vUV[0][0], next.m_vUV[1][0]};
        long const values = ComputePointValues(uv, next, &current, nullptr);
        MySolverState after;
        // Kept only if the step ended on a side, was clipped without stalling, and no base or
        // extension changed on the way. After a changed extension, the same input need not give
        // the same bits.
        if (onSide && keepable && stepClipped && !boundary && my_read_state(m_rSolver, after) &&
            my_same_surfaces(before, atSide) && my_same_surfaces(before, after)) {
            MyBoundaryStep& kept = my_boundary_step();
            my_land_on_side(current, m_sDomains, asked, kept.side, kept.landing);
            kept.owner = this;
            kept.from = &current;
            kept.into = &next;
            kept.fromBits = current;
            kept.intoBits = next;
            kept.intoWasTangential = wasTangential;
            kept.sign = m_dMarchSign;
            kept.domains[0] = m_sDomains[0];
            kept.domains[1] = m_sDomains[1];
            kept.atSide = atSide;
            kept.endOffsets[0] = after.offsets[0];
            kept.endOffsets[1] = after.offsets[1];
            kept.valuesStatus = values;
        }
        // Tested only after the record was kept, so a retry onto the same boundary point stalls at
        // once instead of solving again.
        if (values != 1000) {
            stalled = 1;
            return 1000;
        }
    }
    // Points of these types go back to the caller unaccepted but filled in, without the tests for
    // ordinary spans.
    if (next.m_lPointType == 2 || next.m_lPointType == 5)
        return 1000;
    if (next.m_vTangent.LengthSquared() < 1e-24)
        return 1000;
    MY_CHECK(current.m_vTangent.AngleBetween(next.m_vTangent, turnAngle));
    // Too sharp a turn refuses the step, unless the step is tiny or the points practically
    // coincide. Coincidence is relative to the coordinates: with a largest dimension of 99 the
    // limit is 100 * 1e-9 = 1e-7.
    if (turnAngle > m_dAngleTolerance && step > 1e-9) {
        if ((next.m_vPoint - current.m_vPoint).Length() > 1e-9 * (next.m_vPoint.GetMaxDimension() + 1.0)) {
            if (next.m_lPointType == 4)
                next.m_lPointType = 1;
            return 1000;
        }
    }
    double s = 0.0;
    MY_CHECK(gkgu_LineClosestPoint(my_uv3(current.m_vUV[0][0]), my_uv3(current.m_vUV[0][1]),
                                   my_uv3(next.m_vUV[0][0]), s));
    // s is the position of the new UV along the current UV vector on side 0. A negative value
    // means the step went backwards, so it is refused.
    if (s < 0.0) {
        if (next.m_lPointType == 4)
            next.m_lPointType = 1;
        return 1000;
    }
    // Must be set before the span test, which takes the span's length from the difference of the
    // two arc lengths.
    next.m_dArcLength = current.m_dArcLength + step;
    MY_CHECK(TestSpanAccuracy(current, next, nullptr, accepted, deviation, turnAngle));
    // The span test works with zero offsets, so the solver's own are loaded again before the next
    // step.
    m_rSolver.ReloadSurfaceOffsets();
    return 1000;
}

// Joins the two points by a cubic UV span on each face, builds a cubic space rail from the end
// values, and accepts when both agree within tolerance at five samples. It may change more than
// its results: the start's UV vectors can be shortened and an end point of type 4 can become type
// 1.
long GkFilletIntersector::TestSpanAccuracy(GkTsectPnt& start, GkTsectPnt& end, GkTsectPnt* middle, int& accepted,
                                           double& deviation, double& turnAngle)
{
    accepted = 0;
    double const dt = end.m_dArcLength - start.m_dArcLength;
    if (end.m_vTangent.LengthSquared() < 1e-24)
        MY_FAIL(1001);
    MY_CHECK(start.m_vTangent.AngleBetween(end.m_vTangent, turnAngle));
    if (turnAngle > m_dAngleTolerance && dt > 1e-10) {
        if (end.m_lPointType == 4)
            end.m_lPointType = 1;
        return 1000;
    }
    int corrected = 0;
    if (m_bPassedThroughPoint) {
        for (int q = 0; q < 2 && !corrected; ++q) {
            double const a = start.m_vUV[q][1].Length();
            double const b = end.m_vUV[q][1].Length();
            // After passing through a point, end speeds in UV that differ by more than three times
            // make the start vectors doubtful. Lengths 1 and 3.5 trigger this, 1 and 2.5 do not.
            // The start is then measured again with a tiny probe step.
            if (!(b > 3.0 * a || a > 3.0 * b))
                continue;
            // Set before the probe, so the wider tolerance further down applies even when the
            // probe finds nothing. It also ends the loop, since one probe serves both sides.
            corrected = 1;
            GkTsectPnt scratch;
            double small = 1e-8;
            int found = 0, clipped = 0, zero = 0;
            MY_CHECK(m_rSolver.StepSolve(start, small, m_sDomains[0], m_sDomains[1], found, clipped, zero, scratch));
            if (!found)
                break;
            GkVector2d uv[2] = {scratch.m_vUV[0][0], scratch.m_vUV[1][0]};
            if (ComputePointValues(uv, scratch, nullptr, nullptr) != 1000)
                break;
            GkVector3d dir = (1.0 / 1e-8) * (scratch.m_vPoint - start.m_vPoint);
            MY_CHECK(dir.Unitize());
            for (int k = 0; k < 2; ++k) {
                GkVector2d projected;
                MY_CHECK(gksurf_DropVectors(scratch.m_vDerivs[k][1][0], scratch.m_vDerivs[k][0][1], 1, &dir,
                                            &projected));
                // The measured vector replaces the old one only when it is shorter, so this can
                // slow the start down but never speed it up.
                if (projected.Length() < start.m_vUV[k][1].Length())
                    start.m_vUV[k][1] = projected;
            }
        }
    }
    // UV vectors are per unit of arc length, and the span's end tangents are per whole span, hence
    // the factor dt: a vector of length 0.5 over dt = 0.2 enters as 0.1.
    GkHermiteCurve uvSpan[2] = {
        GkHermiteCurve(start.m_vUV[0][0], dt * start.m_vUV[0][1], end.m_vUV[0][0], dt * end.m_vUV[0][1], 2),
        GkHermiteCurve(start.m_vUV[1][0], dt * start.m_vUV[1][1], end.m_vUV[1][0], dt * end.m_vUV[1][1], 2)};
    // With zero offset an offset surface coincides with its base, so the evaluations below give
    // points on the faces. The solver needs its real offsets, which is why the probe step comes
    // before this.
    GkFilletZeroOffsetGuard zero(m_rSolver);
    GkVector3d a[2][2], b[2][2];
    for (int q = 0; q < 2; ++q) {
        uvSpan[q].OnStack(m_pContext);
        GkCrvOnSurf onSurface(uvSpan[q], *const_cast<GkSurface*>(m_pSurfaces[q]), &m_sDomains[q], 0);
        onSurface.OnStack(m_pContext);
        GkExtent1d const I = onSurface.GetNaturalInterval();
        MY_CHECK(onSurface.Evaluate(I.GetMin(), 1, 0, a[q]));
        MY_CHECK(onSurface.Evaluate(I.GetMax(), 1, 1, b[q]));
    }
    // The space rails use the points and derivatives that the UV spans have on the faces at both
    // ends, so the two can differ only between the ends.
    GkHermiteCurve railSpans[2] = {GkHermiteCurve(a[0][0], a[0][1], b[0][0], b[0][1], 3),
                                   GkHermiteCurve(a[1][0], a[1][1], b[1][0], b[1][1], 3)};
    GkHermiteCurve* const rails[2] = {&railSpans[0], &railSpans[1]};
    for (int q = 0; q < 2; ++q)
        railSpans[q].OnStack(m_pContext);
    double T = m_dTolerance;
    if (corrected)
        T = 10.0 * m_dTolerance;
    // A coarse test for a known point inside the span: each rail must pass within 100 tolerances
    // of it. When no closest point is found, the rail's middle is compared instead.
    if (middle) {
        for (int q = 0; q < 2; ++q) {
            GkVector3d X;
            MY_CHECK(m_pSurfaces[q]->EvaluatePoint(middle->m_vUV[q][0], X));
            int found = 0;
            GkSolution solution;
            MY_CHECK(rails[q]->LocalPointSolve(rails[q]->GetNaturalInterval(), 3, X, nullptr, nullptr, nullptr, 0.5,
                                               found, solution));
            double const s = found ? solution.m_sStart.m_dParameters[0] : 0.5;
            GkVector3d Y;
            MY_CHECK(rails[q]->EvaluatePoint(s, Y));
            if ((X - Y).LengthSquared() > (100.0 * T) * (100.0 * T))
                return 1000;
        }
    }
    // The middle comes first because the error of a cubic fitted to both ends is usually largest
    // there, so a bad span is refused early.
    double const samples[5] = {0.5, 0.17, 0.83, 0.33, 0.67};
    double worst = 0.0;
    for (double s : samples) {
        double e = 0.0;
        for (int q = 0; q < 2; ++q) {
            GkExtent1d const I = uvSpan[q].GetNaturalInterval();
            GkVector3d w;
            MY_CHECK(uvSpan[q].EvaluatePoint(I.GetMin() + s * I.GetLength(), w));
            // A cubic UV span can bulge over the domain's edge even when both ends lie inside, so
            // the sample is brought back before the surface is evaluated.
            GkVector2d const uv = my_clamp(GkVector2d(w.x, w.y), m_sDomains[q]);
            my_set_offset(m_pSurfaces[0], 0.0);
            my_set_offset(m_pSurfaces[1], 0.0);
            GkVector3d X, Y;
            MY_CHECK(m_pSurfaces[q]->EvaluatePoint(uv, X));
            GkExtent1d const R = rails[q]->GetNaturalInterval();
            MY_CHECK(rails[q]->EvaluatePoint(R.GetMin() + s * R.GetLength(), Y));
            // Distances stay squared until the end and are compared with T * T; the larger of the
            // two rails counts.
            double const d = (X - Y).LengthSquared();
            if (d > e)
                e = d;
        }
        // Spans no longer than 1e-10 pass whatever their error, since cutting them further would
        // bring the march no progress.
        if (e > T * T && dt > 1e-10) {
            if (end.m_lPointType == 4)
                end.m_lPointType = 1;
            return 1000;
        }
        if (e > worst)
            worst = e;
        // When offsets vary along the march, agreement at the ends and on the faces is not enough.
        // The solver is stepped to the same fraction of the span, and its true points are measured
        // against the rails.
        if (m_rSolver.SurfaceOffsetsCanChange()) {
            // The step needs the real offsets and the comparison needs zero ones, so they are
            // switched on both sides of the solve.
            m_rSolver.ReloadSurfaceOffsets();
            GkTsectPnt scratch;
            double step = dt * s;
            int found = 0, clipped = 0, zero = 0;
            MY_CHECK(m_rSolver.StepSolve(start, step, m_sDomains[0], m_sDomains[1], found, clipped, zero, scratch));
            m_rSolver.SetSurfacesToZeroOffset();
            if (found) {
                double larger = 0.0;
                for (int q = 0; q < 2; ++q) {
                    GkVector3d X;
                    MY_CHECK(m_pSurfaces[q]->EvaluatePoint(scratch.m_vUV[q][0], X));
                    int hit = 0;
                    GkSolution solution;
                    MY_CHECK(rails[q]->LocalPointSolve(rails[q]->GetNaturalInterval(), 3, X, nullptr, nullptr,
                                                       nullptr, s, hit, solution));
                    double d = 0.0;
                    // A step or a closest point that is not found adds no deviation, so only a
                    // measured distance can refuse the span here.
                    if (hit) {
                        GkVector3d Y;
                        MY_CHECK(rails[q]->EvaluatePoint(solution.m_sStart.m_dParameters[0], Y));
                        d = (X - Y).LengthSquared();
                    }
                    if (d > larger)
                        larger = d;
                }
                if (larger > T * T)
                    return 1000;
            }
        }
    }
    // worst is a squared distance, so 4e-8 is reported as 0.0002. It covers the comparison with
    // the UV spans, not the one with the stepped points.
    deviation = gkos_Sqrt(worst);
    accepted = 1;
    return 1000;
}

// Takes the last point out, empties the list and classifies that point: 2 on a domain boundary, 1
// at a knot line, 0 for neither or for an empty list. Side 0 is settled first, so a knot there
// wins over a boundary on side 1.
long GkFilletIntersector::GetTerminalPointType(GkTsectPnt*& last)
{
    last = m_lCurvePoints.GetLastNode();
    while (m_lCurvePoints.GetLastNode())
        m_lCurvePoints.RemoveLast();
    if (!last)
        return 0;
    for (int q = 0; q < 2; ++q) {
        GkExtent2d const& box = m_sDomains[q];
        double M = box.GetMin().GetMaxDimension();
        if (box.GetMax().GetMaxDimension() > M)
            M = box.GetMax().GetMaxDimension();
        // The tolerance grows with the size of the coordinates: for a unit box M = 1, which gives
        // 2e-10.
        if (box.IsPoint2dOnBoundary(last->m_vUV[q][0], (M + 1.0) * 1e-12 * 100.0))
            return 2;
        GkTA<double> uKnots(0, nullptr, 0), vKnots(0, nullptr, 0);
        long const status = m_pSurfaces[q]->FindKnotsByMaxContinuity((GkContinuityType)5, 0, uKnots, vKnots);
        // Reported but not returned: the search goes on with whatever knots were delivered.
        if (status != 1000)
            MY_REPORT(status);
        GkVector2d const size = box.GetSize();
        double const S = size.x > size.y ? size.x : size.y;
        // Far wider than the boundary tolerance: a unit box gives 2 * 2 * 1e-6 = 4e-6.
        double const limit = (1.0 + S) * 2.0 * 1e-6;
        for (unsigned long i = 0; i < uKnots.GetSize(); ++i)
            if (gkos_Fabs(last->m_vUV[q][0].x - uKnots[i]) < limit)
                return 1;
        for (unsigned long i = 0; i < vKnots.GetSize(); ++i)
            if (gkos_Fabs(last->m_vUV[q][0].y - vKnots[i]) < limit)
                return 1;
    }
    return 0;
}

// Turns the marched points into curves in four stages: tidy the points, balance the spans, convert
// each span to Bezier form, and store the result in a fillet piece. The three unnamed curve arrays
// stay untouched; only types and values are filled for the caller.
long GkFilletIntersector::FlushCurve(GkTA<GkCurve*>&, GkTA<GkCurve*>&, GkTA<GkCurve*>&,
                                     GkTA<GkTsectCurveType>& types, GkTA<double>& values)
{
    GkTA<GkTsectPnt*> points(0, nullptr, 0);
    m_lCurvePoints.GetAllNodes(points);
    // A point whose parameter does not advance would make an empty span (and
    // a knot list that does not increase): it is dropped.
    for (unsigned long i = 1; i < points.GetSize();) {
        if (points[i]->m_dArcLength <= points[i - 1]->m_dArcLength)
            points.RemoveAt(i, 1);
        else
            ++i;
    }
    unsigned long n = points.GetSize();
    // Fewer than two points leave no span to build. This counts as success and no piece is
    // written.
    if (n < 2)
        return 1000;

    // End clean-up: a last span far shorter than the one before is merged.
    if (n > 2) {
        double const a = points[n - 2]->m_dArcLength - points[n - 3]->m_dArcLength;
        double const b = points[n - 1]->m_dArcLength - points[n - 2]->m_dArcLength;
        if (b > 0.0 && a / b > 10.0) {
            // The very last point is kept and the one before it goes. Parameters 0, 1, 1.05 have
            // spans 1 and 0.05, a ratio of 20, and become 0, 1.05.
            points[n - 2] = points[n - 1];
            points.RemoveLast();
            n = points.GetSize();
        }
    }
    if (n > 2) {
        unsigned long const i = n - 2;
        double const next = points[i + 1]->m_dArcLength - points[i]->m_dArcLength;
        double const prev = points[i]->m_dArcLength - points[i - 1]->m_dArcLength;
        // Tests the end again after the merge, since the new last span may still be short. From 0,
        // 20, 21, 21.05 the first test leaves 0, 20, 21.05; now 1.05 / 20 is below 0.1, so 20 goes
        // too.
        if (prev > 0.0 && next / prev < 0.1) {
            points.RemoveAt(i, 1);
            n = points.GetSize();
        }
    }

    // Span balancing: halve spans much longer than a neighbour, the knot count
    // bounded by three times its first value.
    GkTA<GkTsectPnt*> made(0, nullptr, 0);
    GkObjsDelete<GkTsectPnt*> madeGuard(&made);
    unsigned long const K = n;
    for (int inserted = 1; inserted && points.GetSize() <= 3 * K;) {
        inserted = 0;
        for (unsigned long i = 0; i + 1 < points.GetSize() && points.GetSize() <= 3 * K; ++i) {
            double const len = points[i + 1]->m_dArcLength - points[i]->m_dArcLength;
            // -1 marks a missing neighbour at either end, and the tests for a positive length then
            // skip it.
            double const prev = i > 0 ? points[i]->m_dArcLength - points[i - 1]->m_dArcLength : -1.0;
            double const next =
                i + 2 < points.GetSize() ? points[i + 2]->m_dArcLength - points[i + 1]->m_dArcLength : -1.0;
            // A span of 3 beside one of 1 exceeds 2.8 and is halved to 1.5 and 1.5. The halves may
            // still be too long for other neighbours, so passes repeat until one inserts nothing
            // or the bound is reached.
            if (!((prev > 0.0 && len > 2.8 * prev) || (next > 0.0 && len > 2.8 * next)))
                continue;
            GkTsectPnt* mid = new GkTsectPnt;
            // Handed to the guard before anything can fail. The marched points are not in this
            // array, so only points made here are freed.
            made.Add(mid);
            my_find_guess_mid_tsect_pnt(points[i], points[i + 1], mid);
            GkVector3d normal = mid->m_vTangent;
            // The averaged point is only a guess. The plane through it across the averaged tangent
            // is where the true point of the fillet is solved.
            MY_CHECK(normal.Unitize());
            int found = 0;
            GkTsectPnt solved = *mid;
            MY_CHECK(m_rSolver.PointOnPlaneSolve(mid->m_vPoint, normal, m_sDomains[0], m_sDomains[1],
                                                 mid->m_vUV[0][0], mid->m_vUV[1][0], found, solved));
            if (!found)
                MY_FAIL(1001);
            double const parameter = mid->m_dArcLength;
            GkVector2d uv[2] = {solved.m_vUV[0][0], solved.m_vUV[1][0]};
            for (int e = 0; e < 4; ++e)
                mid->m_dLawParams[e] = solved.m_dLawParams[e];
            MY_CHECK(m_rSolver.ComputePointValues(uv, m_sDomains[0], m_sDomains[1], m_dMarchSign, *mid, points[i]));
            // Put back because the parameter must stay halfway between its neighbours. These
            // values become the knots and have to keep increasing.
            mid->m_dArcLength = parameter;
            points.InsertAt(i + 1, mid, 1);
            // Steps over the new half; the next pass looks at it again.
            ++i;
            inserted = 1;
        }
    }
    n = points.GetSize();

    // From here on the surfaces are evaluated on the faces themselves. The inserted points above
    // needed the real offsets, so this cannot come earlier.
    GkFilletZeroOffsetGuard zero(m_rSolver);
    GkTA<double> knots(0, nullptr, 0);
    for (unsigned long i = 0; i < n; ++i)
        knots.Add(points[i]->m_dArcLength);
    GkTA<GkVector3d> centre(0, nullptr, 0), uvs[2] = {GkTA<GkVector3d>(0, nullptr, 0), GkTA<GkVector3d>(0, nullptr, 0)},
                                            railPoints[2] = {GkTA<GkVector3d>(0, nullptr, 0),
                                                             GkTA<GkVector3d>(0, nullptr, 0)};
    long type = 1;
    double tolerance = 0.0;
    // The largest deviation of the points is the tolerance reported for the whole curve.
    for (unsigned long i = 0; i < n; ++i)
        if (points[i]->m_dDeviation > tolerance)
            tolerance = points[i]->m_dDeviation;
    // A span's start is the span before's end: its surface derivatives are
    // taken over while that surface's extension has not grown since.
    GkVector3d lastP[2], lastSu[2], lastSv[2];
    const GkSurface* lastGrown[2] = {nullptr, nullptr};
    int haveLast[2] = {0, 0};
    for (unsigned long j = 1; j < n; ++j) {
        const GkTsectPnt& A = *points[j - 1];
        const GkTsectPnt& B = *points[j];
        double h = B.m_dArcLength - A.m_dArcLength;
        if (j == 1 && B.m_lPointType == 3)
            type = 2;
        // Hermite to Bezier: the inner control points lie a third of the span's length along the
        // end tangents. With h = 3 and a unit tangent, C1 is one unit from A.
        GkVector3d C1 = A.m_vPoint + (h / 3.0) * A.m_vTangent;
        GkVector3d C2 = B.m_vPoint - (h / 3.0) * B.m_vTangent;
        // If C2 is no farther from A than C1, the inner points crowd or cross, so the chord length
        // replaces h. For A at 0, B at 1 and h = 3 along a line, C1 = 1 and C2 = 0; with h = 1
        // they become 1/3 and 2/3. The UV and rail control points below use the same h.
        if (!((A.m_vPoint - C2).Length() > (A.m_vPoint - C1).Length())) {
            h = (A.m_vPoint - B.m_vPoint).Length();
            C1 = A.m_vPoint + (h / 3.0) * A.m_vTangent;
            C2 = B.m_vPoint - (h / 3.0) * B.m_vTangent;
        }
        // Neighbouring spans share their end point, so only the first span adds its start.
        if (j == 1)
            centre.Add(A.m_vPoint);
        centre.Add(C1);
        centre.Add(C2);
        centre.Add(B.m_vPoint);
        for (int q = 0; q < 2; ++q) {
            if (j == 1)
                uvs[q].Add(my_uv3(A.m_vUV[q][0]));
            uvs[q].Add(my_uv3(A.m_vUV[q][0] + (h / 3.0) * A.m_vUV[q][1]));
            uvs[q].Add(my_uv3(B.m_vUV[q][0] - (h / 3.0) * B.m_vUV[q][1]));
            uvs[q].Add(my_uv3(B.m_vUV[q][0]));
            GkVector3d Pa, Sua, Sva, Pb, Sub, Svb;
            if (haveLast[q] && lastGrown[q] == my_extension_of(m_pSurfaces[q])) {
                Pa = lastP[q];
                Sua = lastSu[q];
                Sva = lastSv[q];
            } else {
                MY_CHECK(m_pSurfaces[q]->Evaluate1stDerivatives(A.m_vUV[q][0], 0, 0, Pa, Sua, Sva));
            }
            MY_CHECK(m_pSurfaces[q]->Evaluate1stDerivatives(B.m_vUV[q][0], 0, 0, Pb, Sub, Svb));
            lastP[q] = Pb;
            lastSu[q] = Sub;
            lastSv[q] = Svb;
            // Read after the evaluation, which may itself have grown the extension.
            lastGrown[q] = my_extension_of(m_pSurfaces[q]);
            haveLast[q] = 1;
            GkVector2d const da = h * A.m_vUV[q][1];
            GkVector2d const db = h * B.m_vUV[q][1];
            // The chain rule turns the UV vector into the rail's tangent in space, so the rail and
            // its UV curve leave each end in the same direction.
            GkVector3d const ta = da.x * Sua + da.y * Sva;
            GkVector3d const tb = db.x * Sub + db.y * Svb;
            if (j == 1)
                railPoints[q].Add(Pa);
            railPoints[q].Add(Pa + (1.0 / 3.0) * ta);
            railPoints[q].Add(Pb - (1.0 / 3.0) * tb);
            railPoints[q].Add(Pb);
        }
    }
    GkTA<GkBSplineCurve*> made3d(0, nullptr, 0), madeUV0(0, nullptr, 0), madeUV1(0, nullptr, 0);
    GkObjsDelete<GkBSplineCurve*> guard3d(&made3d), guardUV0(&madeUV0), guardUV1(&madeUV1);
    const GkContext& context = m_rSolver.GetCreationContext();
    // The order counts: made3d receives the centre line first, then rail 0 and rail 1, and is read
    // by these positions below. Until the arrays are emptied, their guards free the curves on
    // every early return.
    MY_CHECK(my_flush_curve(context, 3, centre, knots, made3d));
    MY_CHECK(my_flush_curve(context, 2, uvs[0], knots, madeUV0));
    MY_CHECK(my_flush_curve(context, 2, uvs[1], knots, madeUV1));
    MY_CHECK(my_flush_curve(context, 3, railPoints[0], knots, made3d));
    MY_CHECK(my_flush_curve(context, 3, railPoints[1], knots, made3d));
    values.Add(tolerance);
    types.Add((GkTsectCurveType)type);

    GkFilletGeom* target = m_pFilletGeom ? m_pFilletGeom : m_rSolver.GetLastFilletGeom();
    if (!target)
        MY_FAIL(1006);
    GkSelfIntersectionHandler* const handler = m_rSolver.GetSelfIntersectionHandler();
    if (m_bSelfIntersect) {
        if (!handler)
            MY_FAIL(1006);
        if (handler->GetAlgorithmType() == 1) {
            // The handler takes the new curves over (and frees them); on
            // success the arrays hold the target's own extended curves.
            long const status = handler->SmoothOutIntersection(target, made3d, madeUV0, madeUV1);
            GkTA<GkBSplineCurve*> space(0, nullptr, 0), first(0, nullptr, 0), second(0, nullptr, 0);
            space.Append(made3d);
            first.Append(madeUV0);
            second.Append(madeUV1);
            // Emptied before the status is tested, because the handler has the curves even when it
            // failed and the guards would free them a second time.
            made3d.RemoveAll();
            madeUV0.RemoveAll();
            madeUV1.RemoveAll();
            if (status != 1000) {
                m_rSolver.SetStatus((GkFilStatus)10);
                MY_FAIL(1001);
            }
            if (space.GetSize() != 3 || first.GetSize() != 1 || second.GetSize() != 1)
                MY_FAIL(1006);
            GkBSplineSurface* surface = nullptr;
            if (GkFilletSurfaceGenerator* generator = m_rSolver.GetFilletSurfaceGenerator()) {
                if (generator->CreateSurface(m_rSolver, space[0], space[1], space[2], points,
                                             const_cast<GkSurface*>(m_pSurfaces[0]), first[0],
                                             const_cast<GkSurface*>(m_pSurfaces[1]), second[0], surface) != 1000) {
                    // A failed generator may have left a surface behind, so it is deleted here;
                    // deleting null does nothing.
                    delete surface;
                    m_rSolver.SetStatus((GkFilStatus)11);
                    MY_FAIL(1001);
                }
            }
            // These curves may already be the target's own. my_store_piece compares pointers
            // before deleting, so storing them again does not free them.
            return my_store_piece(target, surface, space[0], space[1], space[2], first[0], second[0]);
        }
    }
    if (made3d.GetSize() != 3 || madeUV0.GetSize() != 1 || madeUV1.GetSize() != 1)
        MY_FAIL(1006);
    GkBSplineCurve* uv0 = madeUV0[0];
    GkBSplineCurve* uv1 = madeUV1[0];
    GkBSplineCurve* centreLine = made3d[0];
    GkBSplineCurve* rail0 = made3d[1];
    GkBSplineCurve* rail1 = made3d[2];
    // Stays null when the solver has no generator; the piece is then stored with its curves alone.
    GkBSplineSurface* surface = nullptr;
    if (GkFilletSurfaceGenerator* generator = m_rSolver.GetFilletSurfaceGenerator()) {
        if (generator->CreateSurface(m_rSolver, centreLine, rail0, rail1, points,
                                     const_cast<GkSurface*>(m_pSurfaces[0]), uv0,
                                     const_cast<GkSurface*>(m_pSurfaces[1]), uv1, surface) != 1000) {
            delete surface;
            m_rSolver.SetStatus((GkFilStatus)11);
            MY_FAIL(1001);
        }
    }
    GkTA<GkBSplineSurface*> surfaceList(0, nullptr, 0);
    GkObjsDelete<GkBSplineSurface*> surfaceGuard(&surfaceList);
    if (surface)
        surfaceList.Add(surface);
    // The handler was tested for null above whenever m_bSelfIntersect is set, so the order of
    // these conditions matters.
    if (target->GetFilletSurface() && m_bSelfIntersect && handler->GetAlgorithmType() == 2) {
        GkFilletGeom* middle = nullptr;
        GkFilletGeom* next = nullptr;
        // Two splits make the chain target, middle, next: the target keeps its old trace, next is
        // for the new one, and middle lies between them.
        long status = target->TopologySplit(middle, (GkFilletGeomType)1);
        if (status == 1000 && middle)
            status = middle->TopologySplit(next, (GkFilletGeomType)0);
        // Split pieces join the solver's list at once, whatever follows, so
        // that every piece stays owned and in chain order.
        if (middle)
            m_rSolver.AddFilletGeom(middle);
        if (next)
            m_rSolver.AddFilletGeom(next);
        if (status != 1000 || !middle || !next) {
            m_rSolver.SetStatus((GkFilStatus)10);
            MY_FAIL(1001);
        }
        // The guards let go before the blends are made, since next may take the objects over. From
        // here to the clean-up call nothing may return early.
        made3d.RemoveAll();
        madeUV0.RemoveAll();
        madeUV1.RemoveAll();
        surfaceList.RemoveAll();
        status = handler->CreateBlends(target, middle, next, surface, centreLine, rail0, rail1, uv0, uv1);
        // What the next piece did not take over is freed here.
        my_free_unless_taken(next, surface, centreLine, rail0, rail1, uv0, uv1);
        if (status != 1000) {
            m_rSolver.SetStatus((GkFilStatus)10);
            MY_FAIL(1001);
        }
        return 1000;
    }
    // The target already holds an earlier trace, so the new one needs a piece of its own. It is
    // split off, joined to the solver's list before anything else can fail, and becomes the
    // target.
    if (target->GetFilletSurface()) {
        GkFilletGeom* gap = nullptr;
        MY_CHECK(target->TopologySplit(gap, (GkFilletGeomType)5));
        if (!gap)
            MY_FAIL(1006);
        m_rSolver.AddFilletGeom(gap);
        MY_CHECK(gap->MakeGapFiller());
        target = gap;
    }
    made3d.RemoveAll();
    madeUV0.RemoveAll();
    madeUV1.RemoveAll();
    surfaceList.RemoveAll();
    return my_store_piece(target, surface, centreLine, rail0, rail1, uv0, uv1);
}

// The target takes the new curves and surface over; replaced ones are freed.
// Nothing is handed over when the target lacks its rail uses.
static long my_store_piece(GkFilletGeom* target, GkBSplineSurface* surface, GkBSplineCurve* centreLine,
                           GkBSplineCurve* rail0, GkBSplineCurve* rail1, GkBSplineCurve* uv0, GkBSplineCurve* uv1)
{
    GkFilletEdge* rails[2] = {target->GetRail(0), target->GetRail(1)};
    GkFilletEdgeuse* mates[2] = {nullptr, nullptr};
    for (int q = 0; q < 2; ++q) {
        GkEdgeuse* primary = rails[q] ? rails[q]->GetPrimaryEdgeuse() : nullptr;
        GkEdgeuse* mate = primary ? primary->GetMate() : nullptr;
        mates[q] = static_cast<GkFilletEdgeuse*>(mate);
    }
    // Tested before the target is changed, so a failure leaves it as it was. The new objects are
    // deleted, because the caller has already given them up.
    if (!mates[0] || !mates[1]) {
        delete surface;
        delete centreLine;
        delete rail0;
        delete rail1;
        delete uv0;
        delete uv1;
        MY_FAIL(1006);
    }
    // An object that is stored again must not be deleted first; the UV curves, rails and centre
    // line below follow the same rule.
    if (target->GetFilletSurface() != surface)
        delete target->GetFilletSurface();
    target->AdoptFilletSurface(surface);
    GkBSplineCurve* const uvCurves[2] = {uv0, uv1};
    GkBSplineCurve* const railCurves[2] = {rail0, rail1};
    for (int q = 0; q < 2; ++q) {
        GkBSplineCurve* old = mates[q]->GetUVTrimCurvePointer();
        if (old != uvCurves[q])
            delete old;
        mates[q]->SetUVCurve(uvCurves[q]);
        GkCurve* oldRail = rails[q]->GetCurve();
        // A rail's old curve is deleted only if the rail owns it, since it may belong to something
        // else. Setting the owner on the new curve lets a later replacement recognise it.
        if (oldRail && oldRail != railCurves[q] && oldRail->GetOwner() == rails[q])
            delete oldRail;
        rails[q]->SetCurve(railCurves[q]);
        railCurves[q]->SetOwner(rails[q]);
        // The rail's interval must follow its new curve, whose parameters run over the arc lengths
        // of this trace.
        rails[q]->SetInterval(railCurves[q]->GetNaturalInterval());
    }
    if (target->GetCenterLineCurve() != centreLine)
        delete target->GetCenterLineCurve();
    target->SetCenterLineCurve(centreLine);
    return 1000;
}
