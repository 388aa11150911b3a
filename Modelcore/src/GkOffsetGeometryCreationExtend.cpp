// Offset edge curves rebuilt on extended offset surfaces: putting new curves
// on an offset edge, the gap test between two offset edges, the extension of
// lamina and tangent edges, and the trimming of an extended edge curve where
// the neighbouring offset geometry cuts it.

#include "GkOffsetGeometryCreation.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkOffsetExecutive.h"
#include "GkOffsetExecutiveInternal.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cmath>
#include <cstring>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkOffsetGeometryCreation"

namespace {

// A missing edgeuse, vertexuse or vertex gives null, so callers need to test just the result.
// Called with an edgeuse's mate it gives the vertex at the far end.
GkVertex* my_start_vertex(const GkEdgeuse* edgeuse)
{
    GkVertexuse* use = edgeuse ? edgeuse->GetVertexuse() : nullptr;
    return use ? use->GetVertex() : nullptr;
}

// A UV curve made ten times its length longer at both ends, without the
// knots the extension leaves superfluous.
long my_extend_both_ways(const GkContext& context, const GkBSplineCurve& curve, GkBSplineCurve*& extended)
{
    // The interval is read once from the original curve, so both targets are measured from its own
    // length and the second extension does not build on the first. For [0, 2] the length is 2, the
    // lower end goes to -20 and the upper end to 22. The caller owns the result, which is null on
    // any failure.
    extended = nullptr;
    GkExtent1d const interval = curve.GetNaturalInterval();
    double const L = interval.GetLength();
    GkBSplineCurve* lower = nullptr;
    long status = curve.CreateExtendedCurve(context, interval.GetMin() - 10.0 * L, GK_CONTINUITY_TANGENT_CURVATURE,
                                            lower, 0);
    // A call that reports success (1000) but hands back no curve is turned into 1006, so the code
    // that follows may dereference the pointer whenever the status is 1000.
    if (status == 1000 && !lower)
        status = 1006;
    if (status == 1000)
        status = lower->CreateExtendedCurve(context, interval.GetMax() + 10.0 * L, GK_CONTINUITY_TANGENT_CURVATURE,
                                            extended, 0);
    // The half-extended curve is just a step on the way and is freed whether or not the second
    // extension worked. Deleting it is harmless when it is null.
    delete lower;
    if (status == 1000 && !extended)
        status = 1006;
    if (status == 1000)
        status = extended->RemoveExtraKnots(1e-8);
    if (status != 1000) {
        delete extended;
        extended = nullptr;
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

// Being thread local, the chain of scopes is separate for each thread, so votes held on one thread
// are never found from another.
thread_local GkOffsetEdgeVotes* t_edgeVotes = nullptr; // the innermost live scope

// Compares bit patterns, not values: 0.0 and -0.0 count as different. A near match is not enough,
// since held votes may stand in for a new count just when the sampling would see identical input.
int my_same_bits(const GkExtent1d& a, const GkExtent1d& b)
{
    double const x[2] = {a.GetMin(), a.GetMax()}, y[2] = {b.GetMin(), b.GetMax()};
    return std::memcmp(x, y, sizeof x) == 0;
}

// The curves one call holds before they go to the offset topology.
struct MyHeldCurves {
    GkBSplineCurve* extended = nullptr;
    GkBSplineCurve* other = nullptr;
    GkCurve* curve = nullptr;
    GkCurve* copy = nullptr;
    // Frees whatever is still held on every early return. A curve that is handed on must have its
    // pointer here set to null first, otherwise it would be deleted twice.
    ~MyHeldCurves()
    {
        delete extended;
        delete other;
        delete curve;
        delete copy;
    }
};

} // namespace

// Makes this scope the current one and remembers the one it covers. Source is the curve whose
// votes may be stored, twin the curve that may use them. Both are compared by address alone.
GkOffsetEdgeVotes::GkOffsetEdgeVotes(const GkCurve* source, const GkCurve* twin)
    : m_pOuter(t_edgeVotes), m_pSource(source), m_pTwin(twin)
{
    t_edgeVotes = this;
}

// Puts the outer scope back, so scopes have to end in the reverse order of their creation. Ending
// them in another order would leave the thread's pointer on a scope that is gone.
GkOffsetEdgeVotes::~GkOffsetEdgeVotes() { t_edgeVotes = m_pOuter; }

// Gives 1 and fills votes and samples when the current scope holds a count made under the same
// conditions. Otherwise it gives 0 and leaves both untouched, so the caller's starting zeros stay
// valid. Outer scopes are not searched.
int GkOffsetEdgeVotes::Find(const GkCurve* curve, const GkEdge* reference, double tolerance,
                            const GkExtent1d& interval, unsigned long& votes, unsigned long& samples)
{
    GkOffsetEdgeVotes const* kept = t_edgeVotes;
    // The reference must be the same edge and still have the curve and interval it had when the
    // votes were stored. An edge whose geometry was replaced in between therefore does not match,
    // even though its address is unchanged.
    if (!kept || !kept->m_bHeld || !curve || curve != kept->m_pTwin || !reference ||
        reference != kept->m_pReference || reference->GetCurve() != kept->m_pReferenceCurve ||
        !my_same_bits(reference->GetInterval(), kept->m_sReferenceInterval) ||
        std::memcmp(&tolerance, &kept->m_dTolerance, sizeof tolerance) != 0 ||
        !my_same_bits(interval, kept->m_sInterval))
        return 0;
    votes = kept->m_nVotes;
    samples = kept->m_nSamples;
    return 1;
}

void GkOffsetEdgeVotes::Hold(const GkCurve* curve, const GkEdge* reference, double tolerance,
                             const GkExtent1d& interval, unsigned long votes, unsigned long samples)
{
    GkOffsetEdgeVotes* kept = t_edgeVotes;
    // The first count stored in a scope stays, and later calls change nothing. A null reference,
    // or one without a curve, is never stored, so calls of ReplaceEdgeCurves without a reference
    // edge always do their own sampling.
    if (!kept || kept->m_bHeld || !curve || curve != kept->m_pSource || !reference || !reference->GetCurve())
        return;
    kept->m_pReference = reference;
    kept->m_pReferenceCurve = reference->GetCurve();
    kept->m_sReferenceInterval = reference->GetInterval();
    kept->m_sInterval = interval;
    kept->m_dTolerance = tolerance;
    kept->m_nVotes = votes;
    kept->m_nSamples = samples;
    kept->m_bHeld = 1;
}

// Takes over both curves on every path: they end up on the topology, or are deleted when the call
// is refused or the edge needs no change. The caller must not touch them afterwards. A null curve
// means that just the UV curve is replaced.
GkStatus GkOffsetGeometryCreation::ReplaceEdgeCurves(GkEdgeuse* edgeuse, GkCurve* curve, GkBSplineCurve* uvCurve,
                                                     const GkEdgeuse* reference)
{
    GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
    // Used for failures before the new curves are attached. Once the edge and the edgeuse have
    // them, errors are returned directly, because deleting them here would leave the topology
    // pointing at freed curves.
    auto refuse = [&](long code) {
        delete curve;
        delete uvCurve;
        GK_REPORT(code);
        return code;
    };
    if (!edge)
        return refuse(1006);
    double const edgeTol = edge->GetTolerance();
    long status;
    if (curve) {
        GkCurve* old = edge->GetCurve();
        if (!old)
            return refuse(1006);
        GkExtent1d const edgeInterval = edge->GetInterval();
        GkExtent1d newInterval = curve->GetNaturalInterval();
        GkVector3d A0, A1, B0, B1;
        status = old->EvaluatePoint(edgeInterval.GetMin(), A0);
        if (status == 1000)
            status = old->EvaluatePoint(edgeInterval.GetMax(), A1);
        if (status == 1000)
            status = curve->EvaluatePoint(newInterval.GetMin(), B0);
        if (status == 1000)
            status = curve->EvaluatePoint(newInterval.GetMax(), B1);
        if (status != 1000)
            return refuse(status);
        // When both ends of the new curve meet the old ends within the edge tolerance, in either
        // order, the edge keeps its old curve and the call succeeds. The UV curve is dropped too,
        // so the old pair stays together. Points between the ends are not compared.
        if ((A0.DistanceBetween(B0) < edgeTol && A1.DistanceBetween(B1) < edgeTol) ||
            (A0.DistanceBetween(B1) < edgeTol && A1.DistanceBetween(B0) < edgeTol)) {
            delete curve;
            delete uvCurve;
            return 1000;
        }
        GkEdge const* refEdge = reference ? reference->GetEdge() : nullptr;
        // The new curve runs against the edge where most of 19 samples say
        // so; the count stops once the rest cannot change the majority.
        unsigned long votes = 0;
        unsigned long samples = 0;
        // A twin's samples are solved as its source's were; the edge's own
        // points are still evaluated, as they would be.
        if (GkOffsetEdgeVotes::Find(curve, refEdge, edgeTol, newInterval, votes, samples)) {
            for (unsigned long j = 1; j <= samples; ++j) {
                GkVector3d values[2];
                status = old->Evaluate(edgeInterval.Evaluate((double)j / 20.0), 1, 1, values);
                if (status != 1000)
                    return refuse(status);
            }
        }
        // Ten of the 19 samples decide: the loop ends at ten votes for reversal, or at ten
        // against, which is j - 1 - votes. If the first ten samples all agree in direction, it
        // stops with samples = 10 and votes = 0. Counts taken from Find pass through the same
        // condition, so a decided count runs no further sample.
        for (unsigned long j = samples + 1; j < 20 && votes < 10 && j - 1 - votes < 10; ++j) {
            double const t = (double)j / 20.0;
            samples = j;
            GkVector3d values[2];
            // The old curve is evaluated even when a reference edge is given. The reference's
            // point and derivative then overwrite the same array, so the direction is judged
            // against the reference, while a failure on the old curve still refuses the call.
            status = old->Evaluate(edgeInterval.Evaluate(t), 1, 1, values);
            if (status == 1000 && refEdge && refEdge->GetCurve())
                status = refEdge->GetCurve()->Evaluate(refEdge->GetInterval().Evaluate(t), 1, 1, values);
            if (status != 1000)
                return refuse(status);
            GkSolution buffer[4];
            GkSolutionArray solutions(4, buffer);
            status = curve->GlobalPointSolve(newInterval, 3, values[0], edgeTol, nullptr, nullptr, 0, solutions);
            if (status != 1000)
                return refuse(status);
            // Without a solution near the sample point, the tangent at the middle of the new curve
            // is used, so the sample still casts a vote.
            double const s =
                solutions.GetSize() > 0 ? solutions[0].m_sStart.m_dParameters[0] : newInterval.Evaluate(0.5);
            GkVector3d onNew[2];
            status = curve->Evaluate(s, 1, 1, onNew);
            if (status != 1000)
                return refuse(status);
            // A negative dot product means that the two tangents point more than 90 degrees apart,
            // which is a vote for reversal. Perpendicular or zero tangents count against it.
            if (onNew[1].Dot(values[1]) < 0.0)
                ++votes;
        }
        GkOffsetEdgeVotes::Hold(curve, refEdge, edgeTol, newInterval, votes, samples);
        if (votes >= 10) {
            // The edge curve and the UV curve are reversed together, because the same parameter
            // has to run the same way along both of them.
            GkExtent1d reversed;
            status = curve->ReverseParameterization(newInterval, reversed);
            if (status == 1000 && uvCurve) {
                GkExtent1d uvReversed;
                status = uvCurve->ReverseParameterization(uvCurve->GetNaturalInterval(), uvReversed);
            }
            if (status != 1000)
                return refuse(status);
        }
        // The old curve is released according to its owner. One owned by the edge is detached
        // before it is deleted, so the edge never points at freed memory. With any other kind of
        // owner the call is refused before the edge is changed.
        GkObject* owner = old->GetOwner();
        if (owner == static_cast<GkObject*>(edge)) {
            edge->SetCurve(nullptr);
            delete old;
        } else if (owner && owner->IsKindOf(GK_TYPE_CEDGE)) {
            // The composite keeps the shared curve.
            status = static_cast<GkCEdge*>(owner)->RemoveEdge(edge);
            if (status != 1000)
                return refuse(status);
        } else {
            return refuse(1006);
        }
        edge->SetCurve(curve);
        curve->SetOwner(edge);
        // The interval is read from the curve again, because a reversal may have changed it since
        // newInterval was taken.
        edge->SetInterval(curve->GetNaturalInterval());
    }
    edgeuse->SetUVTrimCurve(uvCurve, edgeTol);
    if (!curve)
        return 1000;
    GkVector3d start, end;
    // The vertices are moved to where the edgeuse now starts and ends. Going through the edgeuse
    // instead of the curve gives the points in its own direction, so the start goes to its own
    // vertex and the end to the vertex of its mate.
    status = edgeuse->NormalizedEvaluate(0.0, 0, start, nullptr);
    if (status == 1000)
        status = edgeuse->NormalizedEvaluate(1.0, 0, end, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVertex* first = my_start_vertex(edgeuse);
    GkVertex* second = my_start_vertex(edgeuse->GetMate());
    if (first)
        first->SetPoint(start);
    if (second)
        second->SetPoint(end);
    return 1000;
}

// Takes n + 1 evenly spaced points on the second edgeuse, ends included, and measures each against
// the first edge. With n = 4 these lie at 0, 0.25, 0.5, 0.75 and 1. The first distance above the
// first edge's tolerance gives 1. Missing input or n = 0 gives 0, which also keeps the division
// defined.
int GkOffsetGeometryCreation::HaveTangentGaps(unsigned long n, GkEdgeuse* first, GkEdgeuse* second)
{
    GkEdge* edge = first ? first->GetEdge() : nullptr;
    if (!edge || !second || n == 0)
        return 0;
    double const tolerance = edge->GetTolerance();
    for (unsigned long i = 0; i <= n; ++i) {
        GkVector3d point;
        // A point that cannot be evaluated, or has no closest point, is passed over and does not
        // count as a gap.
        if (second->NormalizedEvaluate((double)i / (double)n, 0, point, nullptr) != 1000)
            continue;
        int found = 0;
        double t = 0.0, distance = 0.0;
        if (edge->ClosestPoint(point, found, t, distance) == 1000 && found && distance > tolerance)
            return 1;
    }
    return 0;
}

// Extends one UV curve of the input edge, lifts it from the extended offset surface to a 3D curve,
// and drops that onto the other extended surface if there is one. TrimExtendedEdge then finds the
// range to keep, and ReplaceEdgeCurves puts the cut curves on the offset edges. A lamina edge has
// no second side to drop onto.
GkStatus GkOffsetGeometryCreation::ExtendTrimEdges(const GkContext& context, GkOffsetExecutive* executive,
                                                   const GkEdgeuse* edgeuse, const GkEdgeuse* partner,
                                                   GkEdgeuse* firstOffset, GkEdgeuse* secondOffset)
{
    GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
    if (!edge || !executive || !firstOffset || !firstOffset->GetEdge()) {
        GK_REPORT(1006);
        return 1006;
    }
    GkBSplineCurve const* primary = edgeuse->GetUVTrimCurve();
    GkBSplineCurve const* secondary = nullptr;
    int exchanged = 0;
    int const lamina = edge->IsLamina();
    GkVector3d reference;
    long status;
    if (!primary) {
        GK_REPORT(1006);
        return 1006;
    }
    if (!lamina) {
        GkEdgeuse const* radial = edgeuse->GetRadial();
        GkBSplineCurve const* candidate = radial ? radial->GetUVTrimCurve() : nullptr;
        if (!candidate) {
            GK_REPORT(1006);
            return 1006;
        }
        GkExtent1d const interval = primary->GetNaturalInterval();
        GkExtent3d own, theirs;
        status = primary->CalculateBoundingBox(interval, &own, nullptr);
        if (status == 1000)
            status = candidate->CalculateBoundingBox(interval, &theirs, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkVector3d const ownSize = own.GetMax() - own.GetMin();
        GkVector3d const theirSize = theirs.GetMax() - theirs.GetMin();
        // The smaller side of the UV box measures how thin a curve is, and a curve along u or v
        // has 0. Boxes of 2 by 0.5 and 3 by 0.01 give 0.5 and 0.01, so the second is extended. The
        // margin of 1e-12 leaves near ties with the edgeuse's own curve.
        double const ownValue = ownSize.x < ownSize.y ? ownSize.x : ownSize.y;
        double const theirValue = theirSize.x < theirSize.y ? theirSize.x : theirSize.y;
        // The curve thinner in UV is the one extended.
        if (theirValue < ownValue - 1e-12) {
            secondary = primary;
            primary = candidate;
            exchanged = 1;
        } else {
            secondary = candidate;
        }
        // The middle of the curve that is not extended marks the place on the other surface where
        // the edge belongs. It serves further down to choose between several dropped pieces.
        status = secondary->EvaluatePoint(secondary->GetNaturalInterval().Evaluate(0.5), reference);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    MyHeldCurves held;
    status = my_extend_both_ways(context, *primary, held.extended);
    if (status != 1000)
        return status;

    GkSurface* carrier = nullptr;
    GkSurface* other = nullptr;
    GkExtent2d carrierDomain, otherDomain;
    // The carrier is the offset face on the side whose UV curve was extended, so it follows the
    // exchange. For a lamina edge otherUse is null, and the dropping step is skipped.
    GkEdgeuse* const carrierUse = exchanged ? secondOffset : firstOffset;
    GkEdgeuse* const otherUse = exchanged ? firstOffset : (!lamina ? secondOffset : nullptr);
    GkFace* carrierFace = carrierUse ? carrierUse->GetFace() : nullptr;
    if (!carrierFace || !carrierFace->GetSurface()) {
        GK_REPORT(1006);
        return 1006;
    }
    status = executive->GetCreateExtendedSurface(carrierFace->GetSurface(), carrierDomain, carrier);
    if (status == 1000 && !carrier)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkFace* otherFace = otherUse ? otherUse->GetFace() : nullptr;
    if (otherFace && otherFace->GetSurface()) {
        status = executive->GetCreateExtendedSurface(otherFace->GetSurface(), otherDomain, other);
        if (status == 1000 && !other)
            status = 1006;
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }

    GkExtent1d range;
    // The extension usually runs far beyond the surface, so it is cut back to the part inside the
    // carrier's domain. The middle of the original curve tells which part is wanted if the long
    // curve enters the domain more than once.
    status = GkSurface::FindUVCurveTrimInDomain(*held.extended, held.extended->GetNaturalInterval(),
                                                primary->GetNaturalInterval().Evaluate(0.5), carrierDomain, range);
    if (status == 1000)
        status = held.extended->Trim(range);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkBSplineCurve* lifted = nullptr;
    double deviation = 0.0;
    // The fit gets a third of the edge tolerance, which leaves the rest for the errors of later
    // steps.
    status = carrier->LiftCurve(context, carrierDomain, *held.extended, held.extended->GetNaturalInterval(),
                                edge->GetTolerance() / 3.0, deviation, lifted, 0);
    // The result is held before the status is looked at, so a curve returned along with an error
    // is freed as well.
    held.curve = lifted;
    if (status == 1000 && !lifted)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }

    if (other) {
        GkTA<GkBSplineCurve*> pieces(0, nullptr, 0);
        double fit = 0.0, gap = 0.0;
        status = other->DropAndTrimCurve(context, otherDomain, *lifted, lifted->GetNaturalInterval(),
                                         firstOffset->GetEdge()->GetTolerance() / 3.0, fit, gap, pieces, 0, 0);
        if (status != 1000) {
            // The pieces belong to this function and the array holds bare pointers, so each exit
            // from here on has to delete them or move the chosen one into held.
            for (unsigned long i = 0; i < pieces.GetSize(); ++i)
                delete pieces[i];
            GK_REPORT(status);
            return status;
        }
        if (pieces.GetSize() > 0) {
            unsigned long chosen = 0;
            if (pieces.GetSize() > 1) {
                double nearest = 1e20;
                for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
                    GkSolutionArray solutions;
                    status = pieces[i]->GlobalPointSolve(pieces[i]->GetNaturalInterval(), 3, reference, 1e-6, nullptr,
                                                         nullptr, 0, solutions);
                    if (status != 1000) {
                        for (unsigned long k = 0; k < pieces.GetSize(); ++k)
                            delete pieces[k];
                        GK_REPORT(status);
                        return status;
                    }
                    // The piece with the smallest solution value against the reference point wins.
                    // Values of 0.4 and 0.02 choose the second piece. If no piece yields a
                    // solution, the first one is taken.
                    if (solutions.GetSize() > 0 && solutions[0].m_sStart.m_dValue < nearest) {
                        nearest = solutions[0].m_sStart.m_dValue;
                        chosen = i;
                    }
                }
            }
            for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
                if (i == chosen)
                    held.other = pieces[i];
                else
                    delete pieces[i];
            }
        } else if (secondary) {
            GkCurve* copy = nullptr;
            status = secondary->Copy(context, copy);
            if (status == 1000 && copy && !copy->IsKindOf(GK_TYPE_BSPLINE_CURVE))
                status = 1006;
            if (status != 1000) {
                delete copy;
                GK_REPORT(status);
                return status;
            }
            held.other = static_cast<GkBSplineCurve*>(copy);
        }
        // Up to here held.extended lies on the carrier, which after an exchange is the face of
        // secondOffset. The swap makes held.extended belong to firstOffset and held.other to
        // secondOffset, as the calls below expect.
        if (exchanged) {
            GkBSplineCurve* const swap = held.extended;
            held.extended = held.other;
            held.other = swap;
        }
    }
    if (!held.extended) {
        GK_REPORT(1001);
        return 1001;
    }

    int found = 0;
    status = TrimExtendedEdge(context, executive, edgeuse, partner, firstOffset, secondOffset, held.curve,
                              held.extended, held.other, found, range);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // TrimExtendedEdge can succeed without finding a range. For this function that is a failure,
    // and the offset edges are still unchanged at this point.
    if (!found) {
        GK_REPORT(1001);
        return 1001;
    }
    // One range cuts the 3D curve and the UV curves, so they must share their parameter. It is
    // copied into trim again before each cut, so nothing Trim may do to its argument reaches the
    // next curve.
    GkExtent1d trim = range;
    status = held.curve->Trim(trim);
    if (status == 1000) {
        trim = range;
        status = held.extended->Trim(trim);
    }
    // The second edge needs a curve of its own. The copy is made after the cut but before the
    // first ReplaceEdgeCurves, which may reverse or delete the curve it is given.
    if (status == 1000)
        status = held.curve->Copy(context, held.copy);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkCurve* curve = held.curve;
    GkBSplineCurve* firstUV = held.extended;
    // The pointers are cleared before the call because ReplaceEdgeCurves disposes of the curves
    // even when it fails. Left in held, they would be deleted a second time.
    held.curve = nullptr;
    held.extended = nullptr;
    status = ReplaceEdgeCurves(firstOffset, curve, firstUV, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (!secondOffset)
        return 1000;
    if (!held.other) {
        GK_REPORT(1001);
        return 1001;
    }
    trim = range;
    status = held.other->Trim(trim);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkCurve* copy = held.copy;
    GkBSplineCurve* secondUV = held.other;
    held.copy = nullptr;
    held.other = nullptr;
    status = ReplaceEdgeCurves(secondOffset, copy, secondUV, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

// Collects cut parameters on the curve for each end of the input edge and keeps the one nearest to
// the input vertex. The two winners form the range. A return of 1000 with found = 0 means that an
// end had no usable cut. The curve itself may be shortened here, so the range applies to the curve
// as this call leaves it.
GkStatus GkOffsetGeometryCreation::TrimExtendedEdge(const GkContext& context, GkOffsetExecutive* executive,
                                                    const GkEdgeuse* edgeuse, const GkEdgeuse* partner, GkEdgeuse*,
                                                    GkEdgeuse*, GkCurve* curve, GkBSplineCurve* firstUVCurve,
                                                    GkBSplineCurve* secondUVCurve, int& found, GkExtent1d& range)
{
    found = 0;
    GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
    if (!edge || !curve || !executive) {
        GK_REPORT(1006);
        return 1006;
    }
    double const edgeTol = edge->GetTolerance();
    GkBrep const* brep = edge->GetBrep();
    double const brepTol = brep ? brep->GetTolerance() : 0.00001;
    long status;

    // A closed edge on a periodic curve has no ends to cut, so the whole interval is the answer.
    if (edge->IsClosed() && curve->IsPeriodic(curve->GetNaturalInterval(), 0.0)) {
        found = 1;
        range = curve->GetNaturalInterval();
        return 1000;
    }
    // On a closed curve that is not periodic, a point at the seam fits both ends of the interval.
    // Opening the curve by a thousandth of its length removes that ambiguity. On [0, 10] with s =
    // 0 the end at 0 is kept and the cut is [0, 9.99]. The interval is read again for the second
    // point, since the first may have shortened the curve.
    if (curve->IsClosed(curve->GetNaturalInterval(), 0.0)) {
        double const fractions[2] = {0.001, 0.999};
        for (int k = 0; k < 2; ++k) {
            GkVector3d point;
            status = edgeuse->NormalizedEvaluate(fractions[k], 0, point, nullptr);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            GkExtent1d const interval = curve->GetNaturalInterval();
            GkSolutionArray solutions;
            status = curve->GlobalPointSolve(interval, 3, point, edgeTol, nullptr, nullptr, 1, solutions);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                if (!interval.IsValueOnBoundary(solutions[i].m_sStart.m_dParameters[0], 1e-12))
                    continue;
                double const s = solutions[0].m_sStart.m_dParameters[0];
                GkExtent1d cut = gkos_Fabs(s - interval.GetMax()) > gkos_Fabs(s - interval.GetMin())
                                     ? GkExtent1d(interval.GetMin(), interval.Evaluate(0.999))
                                     : GkExtent1d(interval.Evaluate(0.001), interval.GetMax());
                status = curve->Trim(cut);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                break;
            }
        }
    }

    double const a = executive->GetTangencyTolDegrees();
    double const tol = m_dApproximationTol;
    GkExtent1d built;
    GkSolution buffer[16];
    GkSolutionArray candidates(16, buffer);
    for (int end = 0; end < 2; ++end) {
        // The array is shared by both ends, so it is emptied first. Otherwise cuts found for the
        // start would compete at the end.
        candidates.ReSet();
        GkVertex* V = end == 0 ? my_start_vertex(edgeuse) : my_start_vertex(edgeuse->GetMate());
        if (!V) {
            GK_REPORT(1006);
            return 1006;
        }
        GkVector3d const point = V->GetPoint();
        // The partner is walked the opposite way, so its counterclockwise neighbour belongs to the
        // end where the edge itself has its clockwise one.
        GkEdgeuse* own = end == 0 ? edgeuse->GetCWEdgeuse() : edgeuse->GetCCWEdgeuse();
        GkEdgeuse* partnerNeighbour =
            partner ? (end == 0 ? partner->GetCCWEdgeuse() : partner->GetCWEdgeuse()) : nullptr;
        GkExtent1d const natural = curve->GetNaturalInterval();

        // Here the edge is its own neighbour, so no other geometry can cut it. The vertex point
        // projected on the curve gives the parameter directly.
        if (own && own->GetEdge() == edge) {
            GkSolutionArray solutions;
            status = curve->GlobalPointSolve(natural, 3, point, edgeTol, nullptr, nullptr, 1, solutions);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (solutions.GetSize() > 0)
                built.AddValue(solutions[0].m_sStart.m_dParameters[0]);
            continue;
        }

        struct Smooth {
            GkEdgeuse* neighbour;
            GkBSplineCurve* uvCurve;
        } smooth[2];
        unsigned long smoothCount = 0;
        GkEdgeuse* crossing[2];
        unsigned long crossingCount = 0;
        // Sorts a neighbour by how it can cut the curve. Lamina and tangent neighbours are met in
        // UV, and the others by the offset surface across their edge. One that is neither smooth
        // nor clearly at an angle to the edge at the vertex adds nothing. It runs at most twice
        // per end and adds at most one entry each time, which is why arrays of two suffice.
        auto classify = [&](GkEdgeuse* neighbour, GkBSplineCurve* uvCurve, const GkVertex* at,
                            const GkEdge* inputEdge) {
            GkEdge* neighbourEdge = neighbour->GetEdge();
            if (!neighbourEdge)
                return;
            if (neighbourEdge->IsLamina() || neighbour->IsTangentSector(a)) {
                smooth[smoothCount++] = Smooth{neighbour, uvCurve};
            } else if (!at || !at->AreEdgesTangent(inputEdge, neighbourEdge, 1.0)) {
                GkEdgeuse* radial = neighbour->GetRadial();
                GkEdgeuse* offset = radial ? executive->GetOffsetEdgeuse(radial) : nullptr;
                if (offset)
                    crossing[crossingCount++] = offset;
            }
        };
        if (own && own != edgeuse)
            classify(own, firstUVCurve, V, edge);
        if (partner && partnerNeighbour && partnerNeighbour != partner)
            classify(partnerNeighbour, secondUVCurve, edge->GetOtherVertex(V), partner->GetEdge());

        for (unsigned long k = 0; k < smoothCount; ++k) {
            GkEdgeuse* neighbour = smooth[k].neighbour;
            // The count before this neighbour shows afterwards whether it added candidates itself,
            // regardless of what an earlier neighbour found.
            unsigned long const before = candidates.GetSize();
            if (neighbour->IsMarked2() && neighbour->GetMate() && neighbour->GetMate()->IsMarked2()) {
                GkTA<GkEdgeuse*> uses(0, nullptr, 0);
                neighbour->GetEdge()->GetEdgeuses(uses);
                // Vertices of the neighbour's offset edges are accepted within ten times the
                // approximation tolerance, so 0.001 searches within 0.01.
                double const limit = 10.0 * tol;
                for (unsigned long i = 0; i < uses.GetSize(); ++i) {
                    GkEdgeuse* offset = executive->GetOffsetEdgeuse(uses[i]);
                    if (!offset)
                        continue;
                    GkVertex* start = my_start_vertex(offset);
                    GkVertex* other = start && offset->GetEdge() ? offset->GetEdge()->GetOtherVertex(start) : nullptr;
                    GkVertex* const ends[2] = {start, other};
                    for (int j = 0; j < 2; ++j) {
                        if (!ends[j])
                            continue;
                        GkSolutionArray solutions;
                        status = curve->GlobalPointSolve(natural, 3, ends[j]->GetPoint(), limit, &limit, nullptr, 0,
                                                         solutions);
                        if (status != 1000) {
                            GK_REPORT(status);
                            return status;
                        }
                        candidates.Append(solutions);
                    }
                }
            }
            // Points taken from the neighbour's offset vertices are preferred, and the UV
            // intersection runs if there were none. Without a UV curve on this side there is
            // nothing to intersect.
            if (candidates.GetSize() > before || !smooth[k].uvCurve)
                continue;
            // Copied or newly created, this curve belongs to the loop and is deleted as soon as
            // the extended version has been made from it.
            GkBSplineCurve* neighbourUV = nullptr;
            if (neighbour->GetUVTrimCurve()) {
                GkCurve* copy = nullptr;
                status = neighbour->GetUVTrimCurve()->Copy(context, copy);
                if (status == 1000 && copy && !copy->IsKindOf(GK_TYPE_BSPLINE_CURVE))
                    status = 1006;
                if (status != 1000) {
                    delete copy;
                    GK_REPORT(status);
                    return status;
                }
                neighbourUV = static_cast<GkBSplineCurve*>(copy);
            } else {
                double deviation = 0.0;
                GkSurface* surface = neighbour->GetFace() ? neighbour->GetFace()->GetSurface() : nullptr;
                status = neighbour->CreateUVTrimCurve(deviation, neighbourUV, surface);
                if (status != 1000) {
                    delete neighbourUV;
                    GK_REPORT(status);
                    return status;
                }
            }
            if (!neighbourUV) {
                GK_REPORT(1006);
                return 1006;
            }
            GkBSplineCurve* extended = nullptr;
            status = my_extend_both_ways(context, *neighbourUV, extended);
            delete neighbourUV;
            if (status != 1000)
                return status;
            GkSolutionArray solutions;
            // The edge's own UV curve goes first because the final choice reads parameter 0 of
            // each candidate as a parameter of the 3D curve. This relies on both having the same
            // parameterization.
            status = smooth[k].uvCurve->GlobalCurveIntersect(smooth[k].uvCurve->GetNaturalInterval(), *extended,
                                                             extended->GetNaturalInterval(), 1e-6, solutions);
            delete extended;
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            candidates.Append(solutions);
        }

        GkFace const* previous = nullptr;
        for (unsigned long k = 0; k < crossingCount; ++k) {
            GkFace* face = crossing[k]->GetFace();
            // Both crossing edgeuses can lie on one offset face, and a second intersection with it
            // would just repeat the same candidates.
            if (!face || face == previous)
                continue;
            previous = face;
            GkSurface* extended = nullptr;
            GkExtent2d domain;
            status = executive->GetCreateExtendedSurface(face->GetSurface(), domain, extended);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (!extended) {
                GK_REPORT(1006);
                return 1006;
            }
            GkBrep const* faceBrep = face->GetBrep();
            GkSolutionArray solutions;
            // A failed intersection is passed over without a report, since the other face or the
            // projection of the vertex may still supply a cut.
            if (extended->GlobalCurveIntersect(domain, *curve, natural, faceBrep ? faceBrep->GetTolerance() : brepTol,
                                               solutions) != 1000)
                continue;
            for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                GkSolution const& solution = solutions[i];
                // Where the curve runs within the surface there is a whole range of solutions and
                // no single parameter to cut at.
                if (solution.m_lType == GK_ST_RANGE_OF_VALUES)
                    continue;
                GkVector3d values[2];
                GkVector3d normal;
                double const t = solution.m_sStart.m_dParameters[0];
                GkVector2d const uv(solution.m_sStart.m_dParameters[1], solution.m_sStart.m_dParameters[2]);
                status = curve->Evaluate(t, 1, 1, values);
                if (status == 1000)
                    status = extended->EvaluateNormal(uv, 1, 1, normal);
                if (status == 1000)
                    status = values[1].Unitize();
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                // The angle between curve tangent and surface normal, from 0 to 180 degrees. The
                // arctangent of cross and dot product does not depend on the length of the normal
                // and stays accurate near 0 and 180, where an arccosine would not.
                double const angle =
                    std::atan2((values[1] * normal).Length(), values[1].Dot(normal)) * 180.0 / 3.141592653589793;
                // Near 90 degrees the curve almost grazes the surface and the cut is badly
                // defined, so it is dropped. Tangent (1, 0, 0) with normal (0, 0, 1) gives 90 and
                // is rejected, while normal (0.6, 0, 0.8) gives about 53 and is kept.
                if (angle < 85.0 || angle > 95.0)
                    candidates.Add(solution);
            }
        }

        // The last resort is the input vertex itself, projected on the curve within the brep
        // tolerance. It is used when no neighbour gave a candidate for this end.
        if (candidates.GetSize() == 0) {
            status = curve->GlobalPointSolve(natural, 3, point, brepTol, nullptr, nullptr, 0, candidates);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }

        double best = 1e20;
        int chosen = 0;
        double winner = 0.0;
        for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
            double const t = candidates[i].m_sStart.m_dParameters[0];
            GkVector3d at;
            status = curve->EvaluatePoint(t, at);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            double const distance = at.DistanceBetween(point);
            // A candidate equal to the parameter already taken for the start is refused, so the
            // end cannot choose the same cut and leave an empty range. With a start at 2 the
            // margin around 2 is 3e-12.
            if (distance < best && gkos_Fabs(t - built.GetMin()) >= 1e-12 * (1.0 + gkos_Fabs(t))) {
                best = distance;
                winner = t;
                chosen = 1;
            }
        }
        // No report is made here: found is still 0, and the caller decides what a missing cut
        // means.
        if (!chosen)
            return 1000;
        built.AddValue(winner);
    }
    found = 1;
    range = built;
    return 1000;
}
