// Closed, periodic and degenerate tests of any curve through its evaluators.
// The statuses of the evaluations are not used: a failed evaluation leaves
// its point at the origin and the tests answer on that.

#include "GkCurve.h"

#include "GkBSplineCurve.h"
#include "GkCurveInternal.h"
#include "GkCurveLengthInternal.h"

#include <typeinfo>

namespace {

GkVector3d my_point(const GkCurve& curve, double t)
{
    GkVector3d p(0.0, 0.0, 0.0);
    (void)curve.EvaluatePoint(t, p);
    return p;
}

// The point and first derivative at t.
void my_point_and_derivative(const GkCurve& curve, double t, GkVector3d* out)
{
    out[0] = GkVector3d(0.0, 0.0, 0.0);
    out[1] = GkVector3d(0.0, 0.0, 0.0);
    (void)curve.Evaluate(t, 1, 1, out);
}

} // namespace

int GkCurve::IsClosed(const GkExtent1d& interval, double tolerance) const
{
    // A planar face's build has these three points of its profile curves
    // from their chord measure: the same evaluations, made once.
    GkVector3d kept[3];
    bool const known = GkCurveLengthScope::EndsAndMiddle(*this, interval, kept[0], kept[1], kept[2]);
    GkVector3d const p0 = known ? kept[0] : my_point(*this, interval.GetMin());
    GkVector3d const p1 = known ? kept[1] : my_point(*this, interval.GetMax());
    double const eps = tolerance != 0.0 ? tolerance : 1e-12 * (1.0 + p0.GetMaxDimension());
    // The middle must be away from the ends: a curve collapsed to a point is
    // not closed. It is read only for ends that meet, most curves' ends don't.
    if (!(p0.DistanceBetween(p1) < eps))
        return 0;
    GkVector3d const pm = known ? kept[2] : my_point(*this, interval.Evaluate(0.5));
    return pm.DistanceBetween(p0) > eps ? 1 : 0;
}

int GkCurve::IsPeriodic(const GkExtent1d& interval, double tolerance) const
{
    if (!IsClosed(interval, tolerance))
        return 0;
    GkVector3d start[2];
    GkVector3d end[2];
    my_point_and_derivative(*this, interval.GetMin(), start);
    my_point_and_derivative(*this, interval.GetMax(), end);
    if (start[1].Length() < 1e-12 || end[1].Length() < 1e-12)
        return 0;
    double angle = 0.0;
    if (start[1].AngleBetween(end[1], angle) != 1000)
        return 0;
    return angle < 0.017453292519943295 ? 1 : 0;
}

int GkCurve::IsDegenerate(double tolerance) const
{
    GkVector3d ends[2];
    long statuses[2];
    return DegenerateTestWithEnds(tolerance, ends, statuses);
}

int GkCurve::DegenerateTestWithEnds(double tolerance, GkVector3d* ends, long* statuses) const
{
    GkExtent1d const interval = GetNaturalInterval();
    ends[0] = GkVector3d(0.0, 0.0, 0.0);
    ends[1] = GkVector3d(0.0, 0.0, 0.0);
    statuses[0] = EvaluatePoint(interval.GetMin(), ends[0]);
    statuses[1] = EvaluatePoint(interval.GetMax(), ends[1]);
    GkVector3d const p0 = ends[0];
    GkVector3d const p1 = ends[1];
    double const floor = 1e-12 * 1000.0 * (p0.GetMaxDimension() + 1.0);
    double const eps = tolerance > floor ? tolerance : floor;
    if (!(p0.DistanceBetween(p1) < eps))
        return 0;
    GkVector3d pair[2];
    if (typeid(*this) == typeid(GkBSplineCurve)) {
        const GkBSplineCurve& curve = *static_cast<const GkBSplineCurve*>(this);
        // Only whether the start's derivative is longer than eps is asked.
        int above = 0;
        pair[0] = GkVector3d(0.0, 0.0, 0.0);
        pair[1] = GkVector3d(0.0, 0.0, 0.0);
        (void)gkbcurv_EvaluateStartSpeedAbove(curve, interval.GetMin(), eps, pair, above);
        if (above > 0 || (!above && pair[1].Length() > eps))
            return 0;
        // A curve whose points all but coincide passes the rest surely: only
        // the evaluations' steps are taken. Where they stop short, the
        // zeros they leave are judged as before.
        if (above < 0) {
            double const at[2] = {interval.GetMax(), interval.Evaluate(0.5)};
            for (int k = 0; k < 2; ++k) {
                pair[0] = GkVector3d(0.0, 0.0, 0.0);
                pair[1] = GkVector3d(0.0, 0.0, 0.0);
                long const status = gkbcurv_EvaluateSteps(curve, at[k], pair);
                if (status == 1000)
                    continue;
                if (pair[1].Length() > eps || (k == 1 && pair[0].DistanceBetweenSquared(p0) > eps * eps))
                    return 0;
            }
            return 1;
        }
    } else {
        my_point_and_derivative(*this, interval.GetMin(), pair);
        if (pair[1].Length() > eps)
            return 0;
    }
    my_point_and_derivative(*this, interval.GetMax(), pair);
    if (pair[1].Length() > eps)
        return 0;
    my_point_and_derivative(*this, interval.Evaluate(0.5), pair);
    if (pair[1].Length() > eps || pair[0].DistanceBetweenSquared(p0) > eps * eps)
        return 0;
    return 1;
}
