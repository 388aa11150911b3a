// One kernel curve for a surface intersection given by a chart: the
// kernel's point-based intersection seeded with UV pairs from the chart and
// joined to end pieces where the chart runs past a surface, or the refined
// chart interpolated by a cubic.

#include "QxKalyxMathInternal.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkSurface.h"

#include <cstdint>

namespace {

// Turns a chart of 3-D points along the intersection of two surfaces into one B-spline curve. The
// entry without a method flag tries the kernel route and then the chart route; both share the same
// preparation, which wraps the surfaces, sets up a chart on them and tests closed results. The
// kernel route seeds the solver with UV pairs taken between the first and last good chart points,
// then lengthens the curve with end pieces. The chart route refines the chart and interpolates it.
// Status 1000 means success throughout.
unsigned int const kMostInterpolated = 1000;

// The 3-D points of a chart, refused when too few or too many to interpolate.
long my_InterpolateChart(GkContext const& context, QxIntersectionChart const& chart, GkBSplineCurve*& curve)
{
    QxStdVector<GkVector3d> points;
    QXMATH_CHECK(chart.GetPoints(points));
    // Between 3 and 1000 points pass. With 2 or 1001 the status is 1001, which in an end piece
    // sends MakeAndAddIntersectionEndCurve on to its two-point form.
    if (points.size() <= 2 || points.size() > kMostInterpolated)
        QXMATH_FAIL(1001);
    QXMATH_CHECK(InterpolateCurve(context, 3, 3, points, curve, nullptr));
    return 1000;
}

} // namespace

// A failure of the kernel attempt is swallowed, so a failing status comes from the second attempt.
// That attempt starts afresh from the points, with new surface wrappers and a new chart, and
// inherits no widened domain from the first.
long IntersectSurfacesToGetCurve(GkContext const& context, GkSurface const* first, GkSurface const* second,
                                 double tolerance, QxStdVector<GkVector3d> const& points, GkBSplineCurve*& curve)
{
    curve = nullptr;
    if (IntersectSurfacesToGetCurve(true, context, first, second, tolerance, points, curve) == 1000)
        return 1000;
    QXMATH_CHECK(IntersectSurfacesToGetCurve(false, context, first, second, tolerance, points, curve));
    return 1000;
}

// Needs at least two points and both surfaces. The curve stays null until the last step, so an
// early return hands the caller nothing to free.
long IntersectSurfacesToGetCurve(bool useKernelMethod, GkContext const& context, GkSurface const* first,
                                 GkSurface const* second, double tolerance, QxStdVector<GkVector3d> const& points,
                                 GkBSplineCurve*& curve)
{
    curve = nullptr;
    QXMATH_CHECK(QxFOIsOkay(points));
    if (points.size() < 2) {
        long const status = qx_assert2(false, "QxKalyxMath", __LINE__, 1005);
        // Should the assert itself report 1000, the caller still gets 1005, so that a chart with
        // too few points can't pass for success.
        return status == 1000 ? 1005 : status;
    }
    if (!first || !second)
        QXMATH_FAIL(1006);
    GkVector3d const& start = points[0];
    GkVector3d const& end = points[points.size() - 1];
    // A very short chart may be replaced by a straight segment without any intersecting. With a
    // tolerance of 0.001 the chart must be shorter than 0.01 and stay within 0.002 of the segment;
    // otherwise the segment is dropped and the full method runs.
    if (ChartLength(points) < 10.0 * tolerance) {
        GkBSplineCurve* line = nullptr;
        QXMATH_CHECK(GkBSplineCurve::CreateLineSegment(context, 3, start, end, line, 0));
        if (DistanceChartToCurve(points, line, tolerance) < 2.0 * tolerance) {
            curve = line;
            return 1000;
        }
        delete line;
    }
    // The wrappers are declared ahead of the chart that takes their addresses, so they are
    // destroyed after it.
    QxIntersectionSurface one(context, first), two(context, second);
    double maximum = 0.0;
    for (std::uint32_t i = 1; i < points.size(); ++i) {
        double const gap = (points[i] - points[i - 1]).Length();
        if (gap > maximum)
            maximum = gap;
    }
    // A tenth of the longest gap, held between 2 and 100 tolerances. With a tolerance of 0.001, a
    // gap of 3 gives 0.3 and is cut to 0.1, a gap of 0.5 gives 0.05 and stays, and a gap of 0.01
    // gives 0.001 and is raised to 0.002.
    maximum /= 10.0;
    if (maximum > 100.0 * tolerance)
        maximum = 100.0 * tolerance;
    if (maximum < 2.0 * tolerance)
        maximum = 2.0 * tolerance;
    QxIntersectionChart chart(context, &one, &two, tolerance, maximum);
    QXMATH_CHECK(chart.SetupChart(points));
    QxStdAutoPtr<GkBSplineCurve> made;
    if (useKernelMethod) {
        QXMATH_CHECK(IntersectSurfacesToGetCurveGK(context, &one, &two, tolerance, points, chart, made));
    } else {
        GkBSplineCurve* interpolated = nullptr;
        QXMATH_CHECK(IntersectSurfacesToGetCurveQX(context, &one, &two, tolerance, points, chart, interpolated));
        made.reset(interpolated);
    }
    // On a closed chart the last point is also the first, so an end test can't tell a full loop
    // from a curve that stayed near the start. Here the chart points are dropped on the curve
    // instead, and one farther off than a seventh of its length refuses it: for a length of 7,
    // more than 1.
    if ((start - end).Length() < 1e-8) {
        double const length = made->ApproximateLength(made->GetNaturalInterval(), 7);
        for (std::uint32_t i = 0; i < points.size(); ++i) {
            double t = 0.0, distance = 0.0;
            GkVector3d foot;
            QXMATH_CHECK(GetParameterValue(made.get(), points[i], tolerance, t, foot, distance));
            if (distance > length / 7.0)
                QXMATH_FAIL(1001);
        }
    }
    // Ownership passes to the caller after the last test; a return before this leaves the curve
    // with the auto pointer.
    curve = made.release();
    return 1000;
}

long IntersectSurfacesToGetCurveGK(GkContext const& context, QxIntersectionSurface* first,
                                   QxIntersectionSurface* second, double tolerance,
                                   QxStdVector<GkVector3d> const& points, QxIntersectionChart& chart,
                                   QxStdAutoPtr<GkBSplineCurve>& curve)
{
    unsigned int firstGood = 0, lastGood = 0;
    QXMATH_CHECK(FindFirstAndLastGood(chart, firstGood, lastGood));
    // In 32 bits on purpose: neighbouring good points wrap the stride past
    // the chart, leaving only the two of them.
    std::uint32_t const stride = (std::uint32_t)(lastGood - firstGood - 2) / 17u + 1u;
    GkTA<GkVector2d> uvs1(context), uvs2(context);
    // At most 18 samples come out of this loop. With good points 0 to 100 the stride is 98 / 17 +
    // 1 = 6, giving 0, 6 and so on to 96, which is 17 samples; the last good point is added after
    // the loop.
    for (std::uint32_t r = firstGood; r < lastGood; r += stride) {
        // A point that failed on either surface is passed over, so both UV lists grow together and
        // entry i of one belongs to entry i of the other. The next stride counts from the point
        // taken.
        while (r < lastGood && !chart.GetPoint(r).AreBothSurfacesDropGood())
            ++r;
        if (r >= lastGood)
            break;
        uvs1.Add(chart.GetPoint(r).GetFirstUV());
        uvs2.Add(chart.GetPoint(r).GetSecondUV());
        // Compared by subtraction before r is advanced, so a huge wrapped stride ends the loop
        // without being added.
        if (stride > lastGood - r)
            break;
    }
    QxSurfaceSurfaceIntersectionPoint const& last = chart.GetPoint(lastGood);
    long status = qx_assert2(last.AreBothSurfacesDropGood(), "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    uvs1.Add(last.GetFirstUV());
    uvs2.Add(last.GetSecondUV());
    // Has to come before GetDomain is read for the kernel call, so that on an extended surface the
    // domain passed contains the seeds.
    first->SetFinalDomain(uvs1);
    second->SetFinalDomain(uvs2);
    status = qx_assert2(uvs1.GetSize() <= 19 && uvs1.GetSize() == uvs2.GetSize(), "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    // Taken from the first good point towards its successor, this gives the kernel the sense in
    // which the chart runs.
    GkVector3d const direction = chart.GetPoint(firstGood + 1).GetPoint() - chart.GetPoint(firstGood).GetPoint();
    double const angle = QxDegreesToRadians(15.0);
    GkBSplineCurve* made = nullptr;
    GkBSplineCurve* uv1 = nullptr;
    GkBSplineCurve* uv2 = nullptr;
    GkTsectCurveType type = 0;
    double deviation = 0.0;
    status = first->GetSurface()->PointBasedSurfaceIntersect(context, first->GetDomain(), *second->GetSurface(),
                                                              second->GetDomain(), uvs1, uvs2, 0, 0, &direction,
                                                              &tolerance, &angle, 1, made, uv1, uv2, type, deviation);
    // The two UV curves aren't used further and are deleted whatever the status; the 3-D curve is
    // deleted too if the call failed.
    delete uv1;
    delete uv2;
    if (status != 1000) {
        delete made;
        QXMATH_FAIL(status);
    }
    if (!made)
        QXMATH_FAIL(1001);
    curve.reset(made);
    // The ranges are half open and share the joint with the curve. With firstGood 3 the leading
    // piece gets points 0 to 3; with lastGood 7 in a chart of 10 the trailing piece gets 7 to 9.
    if (firstGood > 0)
        QXMATH_CHECK(MakeAndAddIntersectionEndCurve(context, curve, true, chart, 0, firstGood + 1));
    if (lastGood + 1 < chart.ChartSize())
        QXMATH_CHECK(MakeAndAddIntersectionEndCurve(context, curve, false, chart, lastGood, chart.ChartSize()));
    // Tested after the end pieces are on, since they may supply the curve's end. It must lie
    // within 5 tolerances of the last input point.
    GkVector3d end;
    QXMATH_CHECK(curve->EvaluatePoint(curve->GetNaturalInterval().GetMax(), end));
    if ((end - points[points.size() - 1]).Length() > 5.0 * tolerance)
        QXMATH_FAIL(1001);
    return 1000;
}

long MakeAndAddIntersectionEndCurve(GkContext const& context, QxStdAutoPtr<GkBSplineCurve>& curve, bool atStart,
                                    QxIntersectionChart const& chart, unsigned int begin, unsigned int end)
{
    double const e = 1e-6;
    GkExtent1d const interval = curve->GetNaturalInterval();
    GkVector3d at[2];
    QXMATH_CHECK(curve->Evaluate(atStart ? interval.GetMin() : interval.GetMax(), 1, atStart ? 0 : 1, at));
    // Turned to point away from the curve at either end, because the new piece is built outwards
    // from the joint.
    GkVector3d const tangent = atStart ? at[1] * -1.0 : at[1];
    GkVector3d const joint = chart.GetPoint(atStart ? end - 1 : begin).GetPoint();
    if ((at[0] - joint).Length() > 10.0 * e)
        QXMATH_FAIL(1001);
    // The list starts at the joint and runs outwards. At the start the range is read backwards:
    // begin 0 and end 4 give 3, 2, 1, 0.
    QxStdVector<QxSurfaceSurfaceIntersectionPoint> list;
    for (unsigned int i = begin; i < end; ++i)
        list.push_back(chart.GetPoint(atStart ? begin + end - 1 - i : i));
    QXMATH_CHECK(QxFOIsOkay(list));
    long status = qx_assert2((list[0].GetPoint() - at[0]).Length() <= 10.0 * e, "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    // The joint point is replaced by the curve's own end, so that the piece starts exactly there
    // and not up to 1e-5 away; its UV pairs are kept.
    list[0] = QxSurfaceSurfaceIntersectionPoint(at[0], list[0].GetFirstUV(), list[0].GetSecondUV());
    GkBSplineCurve* piece = nullptr;
    // If the chart piece can't be made, a single cubic to the next chart point takes its place.
    // With one point in the list there is no such cubic and the call fails. The end test in
    // IntersectSurfacesToGetCurveGK judges whether a trailing piece reaches far enough.
    if (MakeEndCurve(context, chart, list, tangent, piece) != 1000) {
        delete piece;
        piece = nullptr;
        QxStdVector<GkVector3d> two;
        two.push_back(list[0].GetPoint());
        if (list.size() > 1)
            two.push_back(list[1].GetPoint());
        QXMATH_CHECK(QxFOIsOkay(two));
        QXMATH_CHECK(MakeEndCurve(context, two, tangent, piece));
    }
    QxStdAutoPtr<GkBSplineCurve> held(piece);
    // Built from the joint outwards, a leading piece must be reversed to end where the curve
    // begins; it then goes first in the join.
    if (atStart) {
        GkExtent1d reversed;
        QXMATH_CHECK(piece->ReverseParameterization(piece->GetNaturalInterval(), reversed));
    }
    GkTA<GkBSplineCurve*> pieces(context);
    pieces.Add(atStart ? piece : curve.get());
    pieces.Add(atStart ? curve.get() : piece);
    GkBSplineCurve* joined = nullptr;
    status = GkBSplineCurve::CreateByJoining(context, pieces, nullptr, joined);
    if (status != 1000) {
        delete joined;
        QXMATH_FAIL(status);
    }
    // The caller's curve is replaced just when the join succeeded; until then it keeps the one it
    // had.
    curve.reset(joined);
    return 1000;
}

long MakeEndCurve(GkContext const& context, QxIntersectionChart const& chart,
                  QxStdVector<QxSurfaceSurfaceIntersectionPoint> const& points, GkVector3d const& tangent,
                  GkBSplineCurve*& curve)
{
    curve = nullptr;
    // The new points go into a copy, because the caller still reads its chart for the piece at the
    // other end.
    QxIntersectionChart scratch(const_cast<QxIntersectionChart&>(chart));
    QXMATH_CHECK(scratch.SetNewChart(points));
    QXMATH_CHECK(scratch.RefineChart(scratch.GetMinDistanceBetweenPoints() / 2.0));
    GkBSplineCurve* made = nullptr;
    QXMATH_CHECK(my_InterpolateChart(context, scratch, made));
    QxStdAutoPtr<GkBSplineCurve> held(made);
    GkExtent1d const interval = made->GetNaturalInterval();
    GkVector3d P0, C1;
    double weight = 0.0;
    QXMATH_CHECK(made->EvaluatePoint(interval.GetMin(), P0));
    QXMATH_CHECK(made->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 1, C1, weight));
    GkVector3d unit = tangent;
    QXMATH_CHECK(unit.Unitize());
    // A clamped curve leaves its first pole towards the second. Moving the second onto the
    // tangent's ray at the same distance turns the start direction and leaves the start point
    // alone.
    QXMATH_CHECK(made->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, 1, P0 + unit * (C1 - P0).Length(), 1.0));
    GkVector3d at[2];
    QXMATH_CHECK(made->Evaluate(interval.GetMin(), 1, 0, at));
    // Stretching the range by this ratio divides the speed by it, so the piece starts as fast as
    // the curve it continues. With speed 6 and a tangent of length 2 the ratio is 3: the range 0
    // to 1 becomes 0 to 3 and the speed 2.
    double const ratio = at[1].Length() / tangent.Length();
    QXMATH_CHECK(made->EditParameterization(GkExtent1d(ratio * interval.GetMin(), ratio * interval.GetMax())));
    QXMATH_CHECK(made->Evaluate(made->GetNaturalInterval().GetMin(), 1, 0, at));
    curve = held.release();
    return 1000;
}

long MakeEndCurve(GkContext const& context, QxStdVector<GkVector3d> const& points, GkVector3d const& tangent,
                  GkBSplineCurve*& curve)
{
    curve = nullptr;
    if (QxFOIsOkay(points) != 1000 || points.size() != 2)
        QXMATH_FAIL(1001);
    GkVector3d const P0 = points[0], P1 = points[1];
    double const chord = (P1 - P0).Length();
    GkVector3d unit = tangent;
    QXMATH_CHECK(unit.Unitize());
    GkTA<GkVector3d> poles(context);
    poles.Add(P0);
    poles.Add(P0 + unit * (chord / 9.0));
    poles.Add((P0 + P1 * 2.0) * (1.0 / 3.0));
    poles.Add(P1);
    // A cubic on one span starts with speed 3 times its first pole distance over the span. With a
    // chord of 9 and a tangent of length 2, the second pole is 1 away, t1 is 1.5 and the speed 3 /
    // 1.5 = 2, as the tangent asks.
    double const t1 = 3.0 * (poles[1] - poles[0]).Length() / tangent.Length();
    GkTA<unsigned long> multiplicities(context);
    // Fourfold knots at both ends clamp the cubic, so it passes through the first and last pole.
    multiplicities.Add(4);
    multiplicities.Add(4);
    GkTA<double> knots(context);
    knots.Add(0.0);
    knots.Add(t1);
    QXMATH_CHECK(GkBSplineCurve::CreateCanonical(context, 3, 3, poles, GkBSplineCurveForm(5), multiplicities, knots,
                                                 GkKnotType(0), nullptr, nullptr, curve));
    return 1000;
}

long IntersectSurfacesToGetCurveQX(GkContext const& context, QxIntersectionSurface* first,
                                   QxIntersectionSurface* second, double tolerance,
                                   QxStdVector<GkVector3d> const& points, QxIntersectionChart& chart,
                                   GkBSplineCurve*& curve)
{
    (void)points;
    curve = nullptr;
    double step = 0.3 * chart.GetAverageDistanceBetweenPoints();
    QXMATH_CHECK(chart.AddEdgeCases(step));
    QXMATH_CHECK(chart.CheckIfToleranceNeedsAdjusting());
    // The smallest gap may shorten the step, but not when it is at or below 50 tolerances, where
    // one tight pair of points would make the whole chart needlessly dense.
    double const least = chart.GetMinDistanceBetweenPoints();
    if (least > 50.0 * tolerance && least < step)
        step = least;
    unsigned int const n = EstimateSamplesNeeded(first->GetSurface()) + EstimateSamplesNeeded(second->GetSurface());
    // This raises the step for long charts. With an average gap of 2 the step is 0.6; at a total
    // length of 99 and n = 30, the least n can be, the spread is 99 / 99 = 1 and replaces it.
    double const spread = chart.GetTotalDistanceBetweenPoints() / (3.3 * n);
    if (spread > step)
        step = spread;
    QXMATH_CHECK(chart.RefineChart(step));
    QXMATH_CHECK(my_InterpolateChart(context, chart, curve));
    return 1000;
}
