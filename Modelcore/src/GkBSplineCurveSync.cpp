// Synchronising the parameters of families of curves: corresponding points
// are moved onto chosen parameters by cutting a curve at its own parameters
// of those points and giving each piece its target span.

#include "GkBSplineCurve.h"

#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "gkos_math.h"

#include <algorithm>

namespace {

// Deletes the curves of a working list on every path.
struct my_owned_curves {
    // A raw pointer added here belongs to the list until the struct goes out of scope. An entry
    // that is deleted early must be overwritten at once, or the destructor deletes it a second
    // time.
    GkTA<GkBSplineCurve*> list;
    explicit my_owned_curves(const GkContext& context) : list(context) {}
    ~my_owned_curves()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

// A copy of the curve as a B-spline curve of the context (null when the copy
// fails or is not one).
long my_copy(const GkContext& context, const GkBSplineCurve& curve, GkBSplineCurve*& copy)
{
    // The result is cleared first, so a caller sees null on both failure paths and can delete it
    // without a check. A status of 1000 means success here and in the functions below.
    copy = nullptr;
    GkCurve* made = nullptr;
    long const status = curve.Copy(context, made);
    if (status != 1000) {
        delete made;
        return status;
    }
    // Copy hands back the base type, so the cast decides whether the object is usable. It also
    // gives null for a null copy, and deleting null is harmless, so one branch covers both cases.
    copy = dynamic_cast<GkBSplineCurve*>(made);
    if (!copy) {
        delete made;
        return 1006;
    }
    return 1000;
}

// Reverses the caller's own object over its whole natural interval. The interval returned in
// reversed is dropped, so a caller that needs the interval afterwards must ask the curve again.
long my_reverse(GkBSplineCurve& curve)
{
    GkExtent1d const natural = curve.GetNaturalInterval();
    GkExtent1d reversed;
    return curve.ReverseParameterization(natural, reversed);
}

// The synchronisation tolerances taken from the first curve of a family.
void my_family_tolerances(const GkBSplineCurve& first, unsigned long& count, double& tolerance, double& snapping)
{
    // The two results have different units. The tolerance is a distance taken from the approximate
    // length, where the added 1.0 keeps it above zero for a curve of no length: length 99 gives
    // 1e-8. The snapping is a parameter distance, 1e-4 of the interval: an interval of length 10
    // gives 1e-3.
    GkExtent1d const I0 = first.GetNaturalInterval();
    double const L0 = first.ApproximateLength(I0, 10);
    tolerance = (L0 + 1.0) * 1e-12 * 100.0;
    snapping = (1e-6 * 100.0) * I0.GetLength();
    // The count is raised in place, so the caller must use its variable after this call and not a
    // value saved earlier.
    if (count < 2)
        count = 2;
}

} // namespace

// Builds a new curve on which the point at own[j] lies at targets[j], and leaves this curve
// unchanged. With own {0, 0.4, 1} and targets {0, 0.5, 1}, the piece from 0 to 0.4 is spread over
// 0 to 0.5 and the rest over 0.5 to 1. The own values may descend; those pieces are turned round.
// A controlPointCount of 3 or less keeps the pieces as cut, and endOrder is then unused.
long GkBSplineCurve::CreateSyncronizeCurve(const GkContext& context, const GkTA<double>& targets,
                                           const GkTA<double>& own, double tolerance,
                                           unsigned long controlPointCount, unsigned long endOrder,
                                           GkBSplineCurve*& out) const
{
    out = nullptr;
    if (targets.GetSize() != own.GetSize()) {
        GK_REPORT(1001);
        return 1001;
    }
    GkTA<double> knots(context);
    long status = GetKnots(knots, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkTA<double> cuts(context);
    // A cut within the tolerance of a knot is moved onto that knot, so that it does not leave a
    // sliver between the two. The first match in list order wins, even if a later knot is nearer.
    for (unsigned long j = 0; j < own.GetSize(); ++j) {
        double value = own[j];
        for (unsigned long k = 0; k < knots.GetSize(); ++k) {
            if (gkos_Fabs(knots[k] - value) <= tolerance) {
                value = knots[k];
                break;
            }
        }
        cuts.Add(value);
    }
    my_owned_curves pieces(context);
    for (unsigned long j = 1; j < cuts.GetSize(); ++j) {
        double const a = cuts[j - 1], b = cuts[j];
        GkBSplineCurve* piece = nullptr;
        // Trimming changes the object, so a fresh copy is cut for each pair of neighbouring
        // values.
        status = my_copy(context, *this, piece);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The piece is handed to the list before anything else can fail, so the early returns
        // below do not leak it.
        pieces.list.Add(piece);
        // The interval is built from the smaller to the larger value whichever way the cuts run;
        // the direction is restored by the reversal below.
        GkExtent1d span(a < b ? a : b, a < b ? b : a);
        status = piece->Trim(span);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // Descending cuts mean that this curve runs against the targets. For cuts 1, 0.4, 0 the
        // first piece covers 0.4 to 1 and is reversed to start at the point of 1, so that the
        // pieces still join end to end.
        if (a > b) {
            GkExtent1d reversed;
            status = piece->ReverseParameterization(span, reversed);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        if (controlPointCount > 3) {
            // The factor falls as the count grows, to limit the work: 19 control points give 1900
            // samples, 20 give 400, 99 give 1980 and 100 give 1000.
            unsigned long const samples = controlPointCount < 20    ? 100 * controlPointCount
                                          : controlPointCount < 100 ? 20 * controlPointCount
                                                                    : 10 * controlPointCount;
            GkBSplineCurve* rebuilt = nullptr;
            status = piece->CurveReconstruction(context, GK_RECONSTRUCT_APPROXIMATE_ENDS, endOrder, 0, samples, 0.0,
                                                0.0, 0.0, 3, controlPointCount, (GkCurveParameterizationType)0,
                                                rebuilt);
            if (status == 1000 && !rebuilt)
                status = 1006;
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // The old piece is still the last entry of the list, so its slot must take the rebuilt
            // curve straight after the delete. No return may be put between these two steps.
            delete piece;
            pieces.list[pieces.list.GetSize() - 1] = rebuilt;
            piece = rebuilt;
        }
        // The target span is set last because the reconstruction replaces the object. Neighbouring
        // pieces share targets[j] as end and start, which gives the joined curve a continuous
        // parameter range.
        status = piece->EditParameterization(GkExtent1d(targets[j - 1], targets[j]));
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    status = CreateByJoining(context, pieces.list, nullptr, out);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

// The points at equal arc length on the first curve fix the common parameters U; the corresponding
// points of the other curves are then moved onto them. The entries of curves must not be null. The
// results in out are new curves for the caller to delete, and after a failure out still holds
// those finished before it.
long GkBSplineCurve::SyncronizeByArcLength(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                           unsigned long count, GkTA<GkBSplineCurve*>& out)
{
    out.RemoveAll();
    if (curves.GetSize() == 0)
        return 1000;
    double tolerance = 0.0, snapping = 0.0;
    my_family_tolerances(*curves[0], count, tolerance, snapping);
    GkTA<double> U(context);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        GkBSplineCurve const& curve = *curves[i];
        GkExtent1d const I = curve.GetNaturalInterval();
        GkTA<double> V(context);
        long status = curve.EquallySpacedPoints(I.GetMin(), I.GetMax(), count + 1, tolerance * 100.0, nullptr, &V);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // U is set once, from the first curve, so that curve is rebuilt with equal targets and
        // cuts: it keeps its parameters but is cut and joined at the same places as the others.
        if (i == 0)
            U = V;
        GkBSplineCurve* result = nullptr;
        status = curve.CreateSyncronizeCurve(context, U, V, snapping, 0, 0, result);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        out.Add(result);
    }
    return 1000;
}

// Finds the corresponding points by cutting the other curves with planes perpendicular to the
// first one, at its points of equal arc length. Where no plane can be used, the closest point
// takes over. The entries of curves must not be null, and results already in out stay there after
// a failure.
long GkBSplineCurve::SyncronizeByPurpendiculars(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                                unsigned long count, GkTA<GkBSplineCurve*>& out)
{
    out.RemoveAll();
    if (curves.GetSize() == 0)
        return 1000;
    GkBSplineCurve const& base = *curves[0];
    double tolerance = 0.0, snapping = 0.0;
    my_family_tolerances(base, count, tolerance, snapping);
    GkExtent1d const I0 = base.GetNaturalInterval();
    GkTA<double> U(context);
    long status = base.EquallySpacedPoints(I0.GetMin(), I0.GetMax(), count + 1, tolerance * 100.0, nullptr, &U);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long r = 1; r < curves.GetSize(); ++r) {
        GkBSplineCurve const& C = *curves[r];
        GkExtent1d const Ic = C.GetNaturalInterval();
        // The seed follows the last accepted point, so the local search for the next plane starts
        // near it and not at a distant crossing of the same plane.
        double seed = Ic.GetMin();
        // Declared outside the loop over the points: once it is set, the remaining points of this
        // curve also use the closest point. It starts at 0 again for the next curve.
        int fallback = 0;
        GkTA<double> V(context);
        for (unsigned long j = 0; j < count && j + 1 < U.GetSize(); ++j) {
            GkVector3d PD[2];
            status = base.Evaluate(U[j + 1], 1, 1, PD);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            GkVector3d const P = PD[0];
            GkVector3d D = PD[1];
            // A derivative shorter than 1e-12 gives no usable plane normal, and unitizing it would
            // divide by almost nothing.
            if (D.LengthSquared() < 1e-24)
                fallback = 1;
            else
                D.Unitize();
            // The plane holds the points X with D.X + constant = 0. For P = (2, 0, 0) and D = (1,
            // 0, 0) the constant is -2, which is the plane x = 2.
            double const constant = -P.Dot(D);
            // Candidates: the local crossing next to the seed, then every
            // crossing of the plane, else the closest point.
            GkSolution buffer[16];
            GkSolutionArray solutions(16, buffer);
            int found = 0;
            GkSolution local;
            status = C.LocalPropertyAnalysis(Ic, GK_CURVE_PROPERTY_PLANE_CROSSING, seed, &constant, &D, found, local);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (!fallback) {
                status = C.GlobalPropertyAnalysis(Ic, GK_CURVE_PROPERTY_PLANE_CROSSING, &constant, &D, tolerance,
                                                  solutions);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
            }
            // A local crossing counts only beside at least one global crossing; without any, it is
            // dropped and the closest point is used. The reset keeps plane crossings out of the
            // closest point results.
            if (solutions.GetSize() == 0 || fallback) {
                solutions.ReSet();
                status = C.GlobalPointSolve(Ic, GK_SOLVE_MINIMUM_DISTANCE, P, tolerance, nullptr, nullptr, 0,
                                            solutions);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                fallback = 1;
            } else if (found) {
                solutions.Add(local);
            }
            // Not even a closest point: nothing to align this section to.
            if (solutions.GetSize() == 0) {
                GK_REPORT(1001);
                return 1001;
            }
            // A plane can cross the curve several times, so the crossing nearest to P in space
            // wins. The negative bestDistance means that nothing has been measured yet, and on a
            // tie the earlier solution stays.
            double best = solutions[0].m_sStart[0], bestDistance = -1.0;
            for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
                double const t = solutions[k].m_sStart[0];
                GkVector3d q;
                status = C.EvaluatePoint(t, q);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                double const d = (q - P).Length();
                if (bestDistance < 0.0 || d < bestDistance) {
                    bestDistance = d;
                    best = t;
                }
            }
            seed = best;
            V.Add(best);
        }
        // The first and last point found decide the direction, and an equal pair counts as
        // descending. The interval ends are then added, and the sort puts points that were found
        // out of order into line: {0.2, 0.6, 0.5} on 0 to 1 becomes {0, 0.2, 0.5, 0.6, 1}. Without
        // it, a piece would run back over its neighbour.
        if (V.GetSize() > 0 && V[V.GetSize() - 1] > V[0]) {
            V.InsertAt(0, Ic.GetMin(), 1);
            V.Add(Ic.GetMax());
            std::sort(V.GetDataArray(), V.GetDataArray() + V.GetSize());
        } else {
            // Here the curve runs against the first one, so the list goes from the maximum down to
            // the minimum. CreateSyncronizeCurve reverses the pieces, and the result runs the same
            // way as the first curve.
            V.InsertAt(0, Ic.GetMax(), 1);
            V.Add(Ic.GetMin());
            std::sort(V.GetDataArray(), V.GetDataArray() + V.GetSize(), [](double x, double y) { return x > y; });
        }
        // The first curve is rebuilt once, before the first section is added, so that out keeps
        // the order of curves. Cutting it at U gives it joints at the same parameters as the
        // sections.
        if (r == 1) {
            GkBSplineCurve* rebuilt = nullptr;
            status = base.CreateSyncronizeCurve(context, U, U, snapping, 0, 0, rebuilt);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            out.Add(rebuilt);
        }
        // A little smoothing keeps neighbouring sections from crossing.
        for (int pass = 0; pass < 10; ++pass)
            for (unsigned long l = 2; l < V.GetSize(); ++l)
                V[l - 1] = V[l - 1] + 0.1 * ((V[l - 2] + V[l]) / 2.0 - V[l - 1]);
        // After the smoothing V still starts and ends at the interval ends, because only inner
        // values move. Each becomes 0.9 of itself plus 0.05 of both neighbours, so the order is
        // kept as well: in {0, 0.2, 1} the first pass moves 0.2 to 0.23.
        GkBSplineCurve* result = nullptr;
        status = C.CreateSyncronizeCurve(context, U, V, snapping, 0, 0, result);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (!result) {
            GK_REPORT(1006);
            return 1006;
        }
        out.Add(result);
    }
    return 1000;
}

// Moves the seam of the closed curves in the list to a point near this curve. The entries must be
// owned heap objects, because a changed curve is deleted and its slot gets a new one; other
// pointers to it then dangle. Null entries, open curves and curves without a solution stay as they
// are. After a failure the earlier entries have already been replaced.
long GkBSplineCurve::SyncronizePeriodicCurvesTo(const GkContext& context, GkTA<GkBSplineCurve*>& curves) const
{
    GkExtent1d const I = GetNaturalInterval();
    double const tolerance = 1e-6 * ApproximateLength(I, 5);
    for (unsigned long k = 0; k < curves.GetSize(); ++k) {
        GkBSplineCurve* curve = curves[k];
        if (!curve)
            continue;
        GkExtent1d const Ic = curve->GetNaturalInterval();
        if (!curve->IsClosed(Ic, 0.0))
            continue;
        GkSolution buffer[16];
        GkSolutionArray solutions(16, buffer);
        long status = curve->GlobalCurveSolve(Ic, *this, I, GK_SOLVE_MINIMUM_DISTANCE, tolerance, nullptr, nullptr,
                                              0, solutions);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (solutions.GetSize() == 0)
            continue;
        double t = solutions[0].m_sStart[0];
        // A seam already within a twentieth of the interval from the wanted place is left alone.
        // On 0 to 1, a solution at 0.03 changes nothing, while one at 0.5 moves the seam.
        if (Ic.IsValueOnBoundary(t, Ic.GetLength() / 20.0))
            continue;
        GkTA<double> knots(context);
        status = curve->GetKnots(knots, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const snap = (1e-6 * 100.0) * Ic.GetLength();
        // The distance is measured from t and not from the value already snapped, so the choice
        // cannot drift from knot to knot. If several knots are within reach, the last one is
        // taken.
        double snapped = t;
        for (unsigned long i = 0; i < knots.GetSize(); ++i)
            if (gkos_Fabs(knots[i] - t) <= snap)
                snapped = knots[i];
        GkBSplineCurve* fresh = nullptr;
        status = curve->CreateBySplitAndJoinClosed(context, snapped, fresh);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The old curve is deleted only after the split has succeeded, so an error above leaves a
        // valid entry. If no new curve came back, the slot becomes null and not a dangling
        // pointer.
        delete curve;
        curves[k] = fresh;
        if (!fresh) {
            GK_REPORT(1006);
            return 1006;
        }
    }
    return 1000;
}

// Gives the curves of a grid the same parameters where they meet the cross curves. The curves
// passed in may be reversed in place; the trimming and cutting work on copies. Pinned means that
// the first and last cross curve mark the ends of the curves. Without it, the curve ends are added
// to both lists where they are missing.
long GkBSplineCurve::SyncronizeGridByMinimize(const GkContext& context, const GkTA<GkBSplineCurve*>& curves,
                                              const GkTA<GkBSplineCurve*>& crossCurves, GkExtent1d&,
                                              const GkTA<double>& parameters, int pinned,
                                              unsigned long controlPointCount, unsigned long endOrder,
                                              GkTA<GkBSplineCurve*>& out)
{
    out.RemoveAll();
    if (curves.GetSize() == 0)
        return 1000;
    unsigned long const crossCount = crossCurves.GetSize();
    if (crossCount == 0) {
        GK_REPORT(1007);
        return 1007;
    }
    GkTA<double> T(parameters);
    {
        GkExtent1d const I = curves[0]->GetNaturalInterval();
        double const near = I.GetLength() / 100.0;
        // An end is added only if the nearest given parameter is more than a hundredth of the
        // interval away. On 0 to 10 with {0.05, 5}, the 0.05 stands for the start and only 10 is
        // added. An empty list receives both ends.
        if (!pinned) {
            if (T.GetSize() == 0 || gkos_Fabs(T[0] - I.GetMin()) > near)
                T.InsertAt(0, I.GetMin(), 1);
            if (gkos_Fabs(T[T.GetSize() - 1] - I.GetMax()) > near)
                T.Add(I.GetMax());
        }
    }
    int reference = 1;
    // One pair of seeds for each cross curve, holding the last crossing found on it. Neighbouring
    // curves tend to cross nearby, so the next curve can start a local search there; the first
    // curve has no such seed and goes straight to the global search.
    GkTA<double> seedT(context), seedS(context);
    for (unsigned long k = 0; k < crossCount; ++k) {
        seedT.Add(0.0);
        seedS.Add(0.0);
    }
    long status = 1000;
    for (unsigned long r = 0; r < curves.GetSize(); ++r) {
        GkBSplineCurve* C = curves[r];
        // The first pass finds the direction. If the curve has to be reversed, its crossings are
        // out of date and the second pass computes them again; otherwise the first pass already
        // delivers the result.
        for (int pass = 0; pass < 2; ++pass) {
            GkExtent1d const I = C->GetNaturalInterval();
            double const tol = 1e-6 * C->ApproximateLength(I, 5);
            GkTA<double> V(context), S(context);
            int mark = 0;
            for (unsigned long k = 0; k < crossCount; ++k) {
                GkBSplineCurve const& X = *crossCurves[k];
                GkExtent1d const Ix = X.GetNaturalInterval();
                int found = 0;
                double t = 0.0, s = 0.0, distance = 0.0;
                if (r > 0) {
                    status = C->LocalCurveIntersect(I, X, Ix, tol, seedT[k], seedS[k], found, t, s, distance);
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                }
                // Runs only while nothing is found, with a tolerance that widens from tol through
                // 4 tol up to 28 tol, so that a cross curve which narrowly misses the curve is
                // still accepted.
                for (unsigned long m = 0; !found && m < 10; ++m) {
                    GkSolution buffer[16];
                    GkSolutionArray solutions(16, buffer);
                    status = C->GlobalCurveSolve(I, X, Ix, GK_SOLVE_MINIMUM_DISTANCE, tol * (1.0 + 3.0 * m), nullptr,
                                                 nullptr, 0, solutions);
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                    if (solutions.GetSize() > 0) {
                        t = solutions[0].m_sStart[0];
                        s = solutions[0].m_sStart[1];
                        found = 1;
                    }
                }
                if (!found) {
                    GK_REPORT(1001);
                    return 1001;
                }
                S.Add(s);
                if (pinned) {
                    if (k == 0) {
                        // A first crossing beyond the middle shows that the curve starts at the
                        // wrong end. Closed curves are left out, since their start and end
                        // coincide and the position says nothing about the direction.
                        if (t > I.Evaluate(0.5) && !C->IsClosed(I, 0.0)) {
                            status = my_reverse(*C);
                            if (status != 1000) {
                                GK_REPORT(status);
                                return status;
                            }
                        }
                        t = I.GetMin();
                    } else if (k + 1 == crossCount) {
                        t = I.GetMax();
                    }
                }
                if (gkos_Fabs(t - I.GetMin()) <= tol) {
                    t = I.GetMin();
                    // Remembers at which end the first curve meets the first cross curve. The
                    // value matters when there is a single cross curve, where no order of
                    // crossings can show the direction.
                    if (r == 0 && k == 0)
                        reference = 1;
                }
                if (gkos_Fabs(t - I.GetMax()) <= tol) {
                    t = I.GetMax();
                    if (r == 0 && k == 0)
                        reference = 0;
                    else if (crossCount == 1 && reference == 1)
                        mark = 1;
                }
                V.Add(t);
                seedT[k] = t;
                seedS[k] = s;
            }
            GkBSplineCurve* copy = nullptr;
            status = my_copy(context, *C, copy);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // The guard covers the error returns as well as the jump to the second pass, where a
            // new copy is made from the reversed curve.
            GkObjDelete copyGuard(copy);
            if (pinned && V.GetSize() > 1) {
                double const lo = V[0] < V[V.GetSize() - 1] ? V[0] : V[V.GetSize() - 1];
                double const hi = V[0] < V[V.GetSize() - 1] ? V[V.GetSize() - 1] : V[0];
                if (hi > lo) {
                    GkExtent1d ends(lo, hi);
                    status = copy->Trim(ends);
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                }
            }
            if (pass == 0) {
                if (mark && crossCount == 1) {
                    status = my_reverse(*C);
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                }
                // One falling step is enough to reverse the curve, and the break prevents a second
                // reversal that would undo it. Crossings {0.9, 0.5, 0.1} on 0 to 1 become {0.1,
                // 0.5, 0.9} in the second pass.
                for (unsigned long l = 1; l < V.GetSize(); ++l) {
                    if (V[l] < V[l - 1]) {
                        status = my_reverse(*C);
                        if (status != 1000) {
                            GK_REPORT(status);
                            return status;
                        }
                        mark = 1;
                        break;
                    }
                }
            }
            if (mark)
                continue;
            GkExtent1d const Icopy = copy->GetNaturalInterval();
            double const near = Icopy.GetLength() / 100.0;
            if (!pinned && V.GetSize() > 0) {
                // Both values are saved before anything is inserted, so adding the minimum does
                // not affect the test for the maximum. With {0.3, 0.7} on 0 to 1 the list becomes
                // {0, 0.3, 0.7, 1}. It must end up as long as T, or CreateSyncronizeCurve returns
                // 1001.
                double const v0 = V[0], vl = V[V.GetSize() - 1];
                auto apart = [&](double x) { return gkos_Fabs(x - v0) > near && gkos_Fabs(x - vl) > near; };
                int const forward = v0 <= vl;
                if (apart(Icopy.GetMin())) {
                    if (forward)
                        V.InsertAt(0, Icopy.GetMin(), 1);
                    else
                        V.Add(Icopy.GetMin());
                }
                if (apart(Icopy.GetMax())) {
                    if (forward)
                        V.Add(Icopy.GetMax());
                    else
                        V.InsertAt(0, Icopy.GetMax(), 1);
                }
            }
            GkBSplineCurve* result = nullptr;
            // A single parameter bounds no span, so there is nothing to cut. The whole copy is
            // used, reversed if the parameter lies in the upper half.
            if (T.GetSize() == 1) {
                status = my_copy(context, *copy, result);
                if (status == 1000 && T[0] > Icopy.Evaluate(0.5))
                    status = my_reverse(*result);
                // The copy may have succeeded and the reversal failed, in which case result is
                // still owned here.
                if (status != 1000)
                    delete result;
            } else {
                status = copy->CreateSyncronizeCurve(context, T, V, (1e-6 * 100.0) * Icopy.GetLength(),
                                                     controlPointCount, endOrder, result);
            }
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // One result per curve, in the order of curves; the break skips the second pass.
            out.Add(result);
            break;
        }
    }
    // The curves were cut and possibly rebuilt one by one, so their knots are matched only once
    // the whole family is in out.
    status = SyncronizeKnotsOfCurves(out, 1e-6, 0.0);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}
