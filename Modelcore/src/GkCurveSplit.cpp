// Splitting a curve at parameters or at continuity drops, cutting it with a
// plane and sorting crossing curves along it.

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <vector>

// Derives new curves from existing ones, with each method returning 1000 on success and reporting
// any other status before passing it on. Breaking at continuity drops collects knots and hands
// them to the general break, which copies the curve and splits that copy repeatedly; plane cutting
// trims a fresh copy for each stretch instead. Those three are const and fill an array with new
// curves, while the single split shortens the curve it is called on. Sorting reorders the caller's
// arrays in step, and joining replaces and deletes curves in the caller's array. A failure midway
// leaves the pieces or merges made so far in that array.
long GkCurve::CreateBySplitCurve(const GkContext& context, double t, GkCurve*& second)
{
    second = nullptr;
    GkCurve* copy = nullptr;
    long status = Copy(context, copy);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkExtent1d const I = GetNaturalInterval();
    if (!I.ContainsValue(t)) {
        delete copy;
        GK_CURVE_REPORT(1001);
        return 1001;
    }
    // A trim that fails leaves the pieces overlapping: nothing is handed out.
    GkExtent1d tail(t, I.GetMax());
    // The copy is trimmed first, so a failure here leaves this curve at its full length. After
    // success this curve ends at t and the copy starts there.
    status = copy->Trim(tail);
    if (status == 1000) {
        GkExtent1d head(I.GetMin(), t);
        status = Trim(head);
    }
    if (status != 1000) {
        delete copy;
        GK_CURVE_REPORT(status);
        return status;
    }
    second = copy;
    return 1000;
}

// Parameters must rise, because each split leaves the head in place and carries on with the tail.
// On [0, 3] with {1, 2}, the first split leaves [0, 1] and makes [1, 3] current, and the second
// yields [1, 2] and [2, 3]. A later value below the current start is outside its interval and ends
// the call with 1001.
long GkCurve::CreateByBreakingCurve(const GkContext& context, const GkTA<double>& parameters,
                                    GkTA<GkCurve*>& pieces) const
{
    pieces.ReSet();
    GkCurve* current = nullptr;
    long status = Copy(context, current);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    // From here the array holds the curve, and later splits shorten it through the same pointer,
    // so no piece has to be replaced.
    pieces.Add(current);
    double buffer[64];
    GkTA<double> knots(64, buffer, 0);
    (void)GetKnots(knots, nullptr);
    for (unsigned long i = 0; i < parameters.GetSize(); ++i) {
        double t = parameters[i];
        GkExtent1d const I = current->GetNaturalInterval();
        // Splitting at an end would give a piece of no length. This also absorbs repeated
        // parameters: after a split at t the current piece starts at t, so a second t is skipped.
        if (gkos_Fabs(t - I.GetMin()) < 1e-12 || gkos_Fabs(t - I.GetMax()) < 1e-12)
            continue;
        // A parameter within 1e-6 of a knot moves onto it, so that no sliver of a span remains
        // between the two: with a knot at 0.5, 0.5000004 splits at 0.5. The knots are those of the
        // whole curve, read once before any split.
        for (unsigned long k = 0; k < knots.GetSize(); ++k)
            if (gkos_Fabs(knots[k] - t) < 1e-6)
                t = knots[k];
        GkCurve* next = nullptr;
        status = current->CreateBySplitCurve(context, t, next);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        pieces.Add(next);
        current = next;
    }
    return 1000;
}

long GkCurve::CreateByBreakingAtContinuity(const GkContext& context, GkContinuityType level,
                                           GkTA<GkCurve*>& pieces) const
{
    pieces.ReSet();
    double buffer[64];
    GkTA<double> knots(64, buffer, 0);
    (void)GetKnots(knots, nullptr);
    double breaksBuffer[64];
    GkTA<double> breaks(64, breaksBuffer, 0);
    for (unsigned long i = 0; i < knots.GetSize(); ++i) {
        GkContinuityType continuity = GK_CONTINUITY_NO_KNOT;
        long const status = ContinuityAtParameter(knots[i], continuity);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        // The continuity types are compared by their numeric order, and a knot exactly at the
        // requested level is not a break. The curve's end knots may be collected too; the end test
        // in CreateByBreakingCurve passes over them.
        if ((long)continuity < (long)level)
            breaks.Add(knots[i]);
    }
    long const status = CreateByBreakingCurve(context, breaks, pieces);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    return 1000;
}

long GkCurve::CutWithPlane(const GkContext& context, const GkVector3d& point, const GkVector3d& normal,
                           GkTA<GkCurve*>& pieces) const
{
    pieces.ReSet();
    GkExtent1d const I = GetNaturalInterval();
    // Grows with the curve's size: a length of 9 gives 1e-11, while the added 1 keeps the
    // tolerance above zero for a curve of no length.
    double const tolerance = 1e-12 * (1.0 + ApproximateLength(I, 5));
    int onPlane = 0;
    double deviation = 0.0;
    long status = IsOnPlane(point, normal, tolerance, onPlane, deviation);
    // A curve that cannot answer is simply not known to lie in the plane.
    if (status == 1001)
        onPlane = 0;
    else if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    // A curve lying in the plane has no crossing to cut at, so it comes back whole as one copy.
    if (onPlane) {
        GkCurve* copy = nullptr;
        status = Copy(context, copy);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        pieces.Add(copy);
        return 1000;
    }
    // The plane is written as normal · x + d = 0. For the point (0, 0, 5) and normal (0, 0, 1), d
    // is -5.
    double const d = -normal.Dot(point);
    GkSolutionArray stretches;
    status = GlobalPropertyAnalysis(I, GK_CURVE_PROPERTY_PLANE_SIDE, &d, &normal, 1e-12, stretches);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < stretches.GetSize(); ++i) {
        // Every stretch needs its own copy of the whole curve, since Trim shortens the curve it is
        // called on.
        GkCurve* copy = nullptr;
        status = Copy(context, copy);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkExtent1d stretch(stretches[i].m_sStart.m_dParameters[0], stretches[i].m_sEnd.m_dParameters[0]);
        status = copy->Trim(stretch);
        if (status != 1000) {
            delete copy;
            GK_CURVE_REPORT(status);
            return status;
        }
        pieces.Add(copy);
    }
    return 1000;
}

namespace {

// A null array is left alone, which lets the caller omit any companion array. An index past the
// end also changes nothing, so a companion stays in step only if it is as long as the curve array.
template <class T>
void my_swap_entries(GkTA<T>* array, unsigned long q, unsigned long r)
{
    if (!array || q >= array->GetSize() || r >= array->GetSize())
        return;
    T const held = (*array)[q];
    (*array)[q] = (*array)[r];
    (*array)[r] = held;
}

} // namespace

// Finds one parameter on this curve for each cross curve, then sorts all arrays by it. The arrays
// are not reordered until every curve has been solved, so a failure leaves their order as it was
// and `parameters` empty.
long GkCurve::SortCrossCurvesAlong(GkTA<GkCurve*>& crossCurves, GkTA<double>& parameters, GkTA<void*>* data,
                                   GkTA<double>* reals1, GkTA<double>* reals2, GkTA<double>* reals3,
                                   GkTA<unsigned long>* integers1, GkTA<unsigned long>* integers2,
                                   GkTA<unsigned long>* integers3, GkTA<unsigned long>* integers4) const
{
    parameters.ReSet();
    GkExtent1d const I = GetNaturalInterval();
    double const solveTolerance = 1e-6 * ApproximateLength(I, 5);
    // Measured in parameter space, unlike the solve tolerance, which scales with length: on [0,
    // 10] it is 0.001.
    double const snapTolerance = 1e-4 * I.GetLength();
    std::vector<double> values;
    int firstAtEnd = 1;
    for (unsigned long i = 0; i < crossCurves.GetSize(); ++i) {
        const GkCurve* cross = crossCurves[i];
        if (!cross) {
            GK_CURVE_REPORT(1001);
            return 1001;
        }
        GkSolutionArray answers;
        long status = GlobalCurveSolve(I, *cross, cross->GetNaturalInterval(), 3, solveTolerance, nullptr, nullptr,
                                       0, answers);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (answers.GetSize() == 0) {
            GK_CURVE_REPORT(1001);
            return 1001;
        }
        // Only the first solution counts, even where a cross curve meets this one several times.
        double t = answers[0].m_sStart.m_dParameters[0];
        status = SnapToKnots(t, snapTolerance, t);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        // On a closed curve both ends are the same point, so the solver's choice between them
        // means nothing. The first cross curve found there takes the minimum and later ones the
        // maximum, which places two such curves at opposite ends of the order.
        if ((gkos_Fabs(t - I.GetMin()) < snapTolerance || gkos_Fabs(t - I.GetMax()) < snapTolerance) &&
            IsClosed(I, 0.0)) {
            t = firstAtEnd ? I.GetMin() : I.GetMax();
            firstAtEnd = 0;
        }
        values.push_back(t);
    }
    // An exchange sort, so that each swap can be repeated on the companion arrays. Equal
    // parameters may change places: {3a, 3b, 1} becomes {1, 3b, 3a}.
    for (unsigned long q = 0; q < values.size(); ++q)
        for (unsigned long r = q + 1; r < values.size(); ++r)
            if (values[q] > values[r]) {
                double const held = values[q];
                values[q] = values[r];
                values[r] = held;
                my_swap_entries(&crossCurves, q, r);
                my_swap_entries(data, q, r);
                my_swap_entries(reals1, q, r);
                my_swap_entries(reals2, q, r);
                my_swap_entries(reals3, q, r);
                my_swap_entries(integers1, q, r);
                my_swap_entries(integers2, q, r);
                my_swap_entries(integers3, q, r);
                my_swap_entries(integers4, q, r);
            }
    for (double v : values)
        parameters.Add(v);
    return 1000;
}

namespace {

// Drops the null entries of a curve array, keeping the order of the others.
void my_compact_curves(GkTA<GkCurve*>& curves)
{
    // Compacting in place works because `kept` never runs ahead of `i`, so no entry is overwritten
    // before it is read.
    unsigned long kept = 0;
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        if (curves[i])
            curves[kept++] = curves[i];
    curves.SetSize(kept);
}

} // namespace

// Merges pairs of straight curves that meet end to end in nearly the same direction; tangent
// curves that are not lines stay separate. The array must own its curves, as merged ones are
// deleted. `angleTolerance` is in degrees, and at zero nothing merges because the comparison is
// strict.
long GkCurve::JoinTangentCurves(GkTA<GkCurve*>& curves, double distanceTolerance, double angleTolerance, double)
{
    const double kDegrees = 180.0 / 3.14159265358979323846;
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        for (int endI = 0; endI < 2; ++endI) {
            for (unsigned long k = i + 1; k < curves.GetSize(); ++k) {
                for (int endK = 0; endK < 2; ++endK) {
                    // Read again on each pass, because a merge puts a new segment at i, which can
                    // then absorb further curves, and leaves a null at k.
                    GkCurve* a = curves[i];
                    GkCurve* b = curves[k];
                    if (!a || !b)
                        continue;
                    GkExtent1d const ia = a->GetNaturalInterval(), ib = b->GetNaturalInterval();
                    double const ta = endI ? ia.GetMax() : ia.GetMin();
                    double const tb = endK ? ib.GetMax() : ib.GetMin();
                    GkVector3d da[3], db[3];
                    long status = a->Evaluate(ta, 2, 1, da);
                    if (status == 1000)
                        status = b->Evaluate(tb, 2, 1, db);
                    if (status != 1000) {
                        my_compact_curves(curves);
                        GK_CURVE_REPORT(status);
                        return status;
                    }
                    if (!((da[0] - db[0]).Length() < distanceTolerance))
                        continue;
                    // Both tangents are turned to run from a through the joint into b, whichever
                    // way the curves are parameterized. For a from (0,0) to (1,0) and b from (2,0)
                    // to (1,0), the ends meet at endI = 1 and endK = 1; b's derivative is flipped,
                    // both point along +x and the angle is 0. Lines that double back give 180
                    // degrees and are refused.
                    GkVector3d const ta1 = endI ? da[1] : -da[1];
                    GkVector3d const tb1 = endK ? -db[1] : db[1];
                    if (ta1.LengthSquared() < 1e-24 || tb1.LengthSquared() < 1e-24)
                        continue;
                    double angle = 0.0;
                    if (ta1.AngleBetween(tb1, angle) != 1000)
                        continue;
                    GkVector3d oa, sa, ob, sb;
                    if (!(angleTolerance > angle * kDegrees) || !a->IsLine(10, distanceTolerance, oa, sa) ||
                        !b->IsLine(10, distanceTolerance, ob, sb))
                        continue;
                    // The range starts as a's own span, 0 to 1 along sa, and widens to take in
                    // both ends of b. With oa = (0,0), sa = (1,0) and b reaching from x = 1 to x =
                    // 2, s is 1 and 2, so the segment runs from 0 to 2. It keeps a's direction
                    // whatever b's is.
                    double lo = 0.0, hi = 1.0, s = 0.0;
                    for (const GkVector3d& q : {ob, ob + sb}) {
                        status = gkgu_LineClosestPoint(oa, sa, q, s);
                        if (status != 1000) {
                            my_compact_curves(curves);
                            GK_CURVE_REPORT(status);
                            return status;
                        }
                        lo = s < lo ? s : lo;
                        hi = s > hi ? s : hi;
                    }
                    const GkContext* context = a->GetContext();
                    if (!context) {
                        my_compact_curves(curves);
                        GK_CURVE_REPORT(1006);
                        return 1006;
                    }
                    GkBSplineCurve* segment = nullptr;
                    status = GkBSplineCurve::CreateLineSegment(*context, a->GetDim(), oa + lo * sa, oa + hi * sa,
                                                               segment, 0);
                    if (status != 1000) {
                        // The caller gets the merges made so far, without holes.
                        my_compact_curves(curves);
                        GK_CURVE_REPORT(status);
                        return status;
                    }
                    // The originals go only once the replacement exists, so a failed creation
                    // leaves both in the array.
                    delete a;
                    delete b;
                    curves[i] = segment;
                    curves[k] = nullptr;
                }
            }
        }
    }
    // Runs over every B-spline in the array, merged or not. A failed knot removal is ignored,
    // since the curve is still a valid entry.
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        if (curves[i] && curves[i]->IsKindOf(GK_TYPE_BSPLINE_CURVE))
            (void)static_cast<GkBSplineCurve*>(curves[i])->RemoveExtraKnots(distanceTolerance / 100.0);
    my_compact_curves(curves);
    return 1000;
}
