// Arc length and stepping along any curve through its evaluators.

#include "GkCurve.h"

#include "GkBSplineCurve.h"
#include "GkCurveCache.h"
#include "GkCurveInternal.h"
#include "GkIntegrator.h"
#include "gkos_math.h"

// ---------------------------------------------------------------------------
// The integrand of Length

GkLengthIFEO::GkLengthIFEO(const GkBSplineCurve& curve) : m_rCurve(curve) {}

GkLengthIFEO::~GkLengthIFEO() {}

long GkLengthIFEO::Evaluate(double t, double& value) const
{
    GkVector3d out[2];
    long status = m_rCurve.Evaluate(t, 1, 1, out);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    value = out[1].Length();
    return 1000;
}

namespace {

// The speed of any curve, for the stretches that are integrated without a
// span record of their own.
class GkCurveSpeedIFEO : public GkIntegFuncEvalObj {
public:
    explicit GkCurveSpeedIFEO(const GkCurve& curve) : m_rCurve(curve) {}
    virtual long Evaluate(double t, double& value) const
    {
        GkVector3d out[2];
        long status = m_rCurve.Evaluate(t, 1, 1, out);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        value = out[1].Length();
        return 1000;
    }

private:
    const GkCurve& m_rCurve;
};

// Integrates the curve's own speed piece by piece between the knots inside
// the interval, for a curve the cache cannot split into spans: the chord
// between the ends would be no length at all for a bent curve.
long my_IntegrateSpeed(const GkCurve& curve, const GkExtent1d& interval, double tolerance, double& length)
{
    double buffer[64];
    GkTA<double> knots(64, buffer, 0);
    (void)curve.GetKnots(knots, nullptr);
    double breaks[66];
    GkTA<double> ends(66, breaks, 0);
    ends.Add(interval.GetMin());
    for (unsigned long k = 0; k < knots.GetSize(); ++k) {
        double const knot = knots[k];
        if (knot > ends.GetLast() + 1e-12 && knot < interval.GetMax() - 1e-12)
            ends.Add(knot);
    }
    ends.Add(interval.GetMax());
    double const pieceTolerance = tolerance / (double)(ends.GetSize() - 1);
    GkCurveSpeedIFEO speed(curve);
    GkIntegrator integrator(speed);
    double sum = 0.0;
    for (unsigned long i = 0; i + 1 < ends.GetSize(); ++i) {
        double piece = 0.0;
        long status = integrator.IntegrateIt(ends[i], ends[i + 1], GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA,
                                             pieceTolerance, piece);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        sum += piece;
    }
    length = sum;
    return 1000;
}

// A Bezier span with positive weights is no shorter than its chord and no
// longer than its control polygon (subdivision only cuts corners). bounded is
// 0 when a weight rules the bound out.
long my_SpanLengthBounds(const GkBSplineCurve& span, double& chord, double& polygon, int& bounded)
{
    GkVector3d pointBuffer[16];
    double weightBuffer[16];
    GkTA<GkVector3d> points(16, pointBuffer, 0);
    GkTA<double> weights(16, weightBuffer, 0);
    chord = polygon = 0.0;
    bounded = 0;
    long const status = span.GetControlPolygon(points, weights);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    unsigned long const n = points.GetSize();
    if (n < 2)
        return 1000;
    for (unsigned long k = 0; k < weights.GetSize(); ++k)
        if (!(weights[k] > 0.0))
            return 1000;
    for (unsigned long k = 1; k < n; ++k)
        polygon += points[k].DistanceBetween(points[k - 1]);
    chord = points[n - 1].DistanceBetween(points[0]);
    bounded = 1;
    return 1000;
}

} // namespace

// ---------------------------------------------------------------------------
// Lengths

double GkCurve::ApproximateLength(const GkExtent1d& interval, unsigned long segments) const
{
    double sum = 0.0;
    if (segments == 0)
        return sum;
    GkVector3d p(0.0, 0.0, 0.0);
    (void)EvaluatePoint(interval.GetMin(), p);
    for (unsigned long i = 1; i <= segments; ++i) {
        double const t = i == segments ? interval.GetMax() : interval.Evaluate((double)i / (double)segments);
        GkVector3d q;
        long status = EvaluatePoint(t, q);
        if (status != 1000) {
            // The chord through a point that could not be evaluated is left out.
            GK_CURVE_REPORT(status);
            continue;
        }
        sum += q.DistanceBetween(p);
        p = q;
    }
    return sum;
}

long GkCurve::Length(const GkExtent1d& interval, double tolerance, double& length) const
{
    if (interval.GetLength() < 1e-12) {
        length = 0.0;
        return 1000;
    }
    double const approximate = ApproximateLength(interval, 5);
    GK_CURVE_ASSERT(tolerance / approximate > 1e-10);

    // The spans live in a context's pool and are cut from a B-spline record:
    // a curve without a context, or of another kind, is measured along its
    // own evaluator.
    if (!GetContext() || !IsKindOf(GK_TYPE_BSPLINE_CURVE))
        return my_IntegrateSpeed(*this, interval, tolerance, length);

    // A private cache: the spans it splits the interval into are polynomial
    // pieces, and the context's shared cache is left alone.
    GkCurveCache cache(*this, interval, 1, approximate / 10.0, 90.0, 0.0, 0, 0, 0.0, 0.0001);
    cache.OnStack(GetContext());
    if (cache.Tessellate() != 1000 || cache.GetSpanCount() == 0)
        return my_IntegrateSpeed(*this, interval, tolerance, length);

    unsigned long const count = cache.GetSpanCount();
    double const spanTolerance = tolerance / (double)count;
    double sum = 0.0;
    for (unsigned long i = 0; i < count; ++i) {
        GkBezierSpan* span = cache.GetAt(i);
        if (!span) {
            GK_CURVE_REPORT(1006);
            return 1006;
        }
        GkBSplineCurve piece(span->GetBezierPtr(), m_lDimension, 1);
        piece.OnStack(GetContext());
        if (piece.GetDegree() == 1) {
            GkVector3d start;
            GkVector3d end;
            long status = piece.GetEnds(start, end, nullptr, nullptr);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            sum += start.DistanceBetween(end);
            continue;
        }
        double chord = 0.0, polygon = 0.0;
        int bounded = 0;
        long status = my_SpanLengthBounds(piece, chord, polygon, bounded);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (bounded && polygon - chord <= spanTolerance) {
            sum += (chord + polygon) / 2.0;
            continue;
        }
        // The integrator measures its error relative to the integral; a
        // span shorter than a unit gets the tolerance relative to its own
        // length, so that it is still the absolute one. Tiny spans far from
        // the origin have a speed that is only good to a few digits, and
        // would otherwise be asked for more than it holds.
        double accuracy = spanTolerance;
        if (bounded && polygon < 1.0)
            accuracy = spanTolerance / polygon;
        GkLengthIFEO speed(piece);
        GkIntegrator integrator(speed);
        GkExtent1d const range = piece.GetNaturalInterval();
        double part = 0.0;
        status = integrator.IntegrateIt(range.GetMin(), range.GetMax(), GK_INTEGRATE_ADAPTIVE_RUNGE_KUTTA, accuracy,
                                        part);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        sum += part;
    }
    length = sum;
    return 1000;
}

// ---------------------------------------------------------------------------
// Stepping

long GkCurve::FindEndParameterByLength(double startT, double target, double& endT) const
{
    GkExtent1d const interval = GetNaturalInterval();
    double const tolT = 1e-12 * (1.0 + interval.GetLength());
    double const tolL = 1e-6 * (1.0 + gkos_Fabs(target));
    double t = startT;
    double s = 0.0;
    double previous = 1e20;
    for (unsigned long k = 1;; ++k) {
        GkVector3d out[2];
        long status = Evaluate(t, 1, 1, out);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        double const speed = out[1].Length();
        if (speed == 0.0) {
            // No step can be predicted from a point where the curve stands still.
            GK_CURVE_REPORT(1001);
            return 1001;
        }
        double step = (target - s) / speed;
        if (gkos_Fabs(step) < tolT || (gkos_Fabs(step - previous) < tolT && k > 30) || k > 100) {
            endT = t;
            return 1000;
        }
        double const old = t;
        t = interval.ClampValue(old + step);
        step = t - old;
        if (gkos_Fabs(step) > gkos_Fabs(0.9999 * previous) && step * previous < 0.0) {
            // The step turned round without shrinking: halve it.
            step = step / 2.0;
            t = interval.ClampValue(old + step);
        }
        if (t > startT)
            status = Length(GkExtent1d(startT, t), tolL, s);
        else
            status = Length(GkExtent1d(t, startT), tolL, s);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (t < startT)
            s = -s;
        previous = step;
        if (gkos_Fabs(target - s) < tolL) {
            endT = t;
            return 1000;
        }
    }
}

long GkCurve::EuclidianStepOff(const GkExtent1d& interval, double startT, GkOrTy direction, double distance,
                               double relativeTolerance, int& leftInterval, double& endT) const
{
    leftInterval = 0;
    endT = startT;
    if (gkos_Fabs(distance) < 1e-12)
        return 1000;
    GkVector3d start[2];
    long status = Evaluate(startT, 1, 1, start);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    double const sign = direction == 1 ? 1.0 : -1.0;
    double t = startT + sign * distance / start[1].Length();
    unsigned long outside = 0;
    for (unsigned long k = 1;; ++k) {
        if (!interval.ContainsValue(t)) {
            if (++outside > 3) {
                leftInterval = 1;
                endT = t;
                return 1001;
            }
            t = interval.ClampValue(t);
        }
        GkVector3d out[2];
        status = Evaluate(t, 1, 1, out);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        double const chord = out[0].DistanceBetween(start[0]);
        if (gkos_Fabs(chord / distance - 1.0) < relativeTolerance) {
            endT = t;
            return 1000;
        }
        t = t + sign * (distance - chord) / out[1].Length();
        if (k == 30) {
            endT = t;
            return 1001;
        }
    }
}
