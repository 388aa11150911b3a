// Approximation, interpolation and coincidence of generic curves.
//
// Any curve becomes a chain of cubic Hermite spans: each span is halved until
// its cubic stays within the tolerance of the curve, and the chain becomes one
// cubic B-spline whose interior knots are triple (or a circular arc when every
// span end lies on one circle). The coincidence checks find the stretches
// where two curves run within a tolerance of each other from their four end
// projections, confirmed by largest-distance sampling.

#include "GkCurve.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCircle.h"
#include "GkContext.h"
#include "GkCurveApproxInternal.h"
#include "GkCurveInternal.h"
#include "GkEllipse.h"
#include "GkGlobalSolver.h"
#include "GkHermiteCurve.h"
#include "GkLine.h"
#include "GkPseudoBox.h"
#include "gkgu_tsect.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

// ---------------------------------------------------------------------------
// Work stack of span ends
// ---------------------------------------------------------------------------

long my_push_point(double t, GkVector3d* pair, GkTA<double>& stack)
{
    stack.Add(t);
    stack.Add(pair[0].x);
    stack.Add(pair[0].y);
    stack.Add(pair[0].z);
    stack.Add(pair[1].x);
    stack.Add(pair[1].y);
    stack.Add(pair[1].z);
    return 1000;
}

long my_stack_look(double& t, GkVector3d* pair, GkTA<double>& stack)
{
    unsigned long const n = stack.GetSize();
    if (n < 7) {
        GK_CURVE_REPORT(1001);
        return 1001;
    }
    t = stack[n - 7];
    pair[0] = GkVector3d(stack[n - 6], stack[n - 5], stack[n - 4]);
    pair[1] = GkVector3d(stack[n - 3], stack[n - 2], stack[n - 1]);
    return 1000;
}

long my_pop_stack(double& t, GkVector3d* pair, GkTA<double>& stack)
{
    long const status = my_stack_look(t, pair, stack);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    stack.SetSize(stack.GetSize() - 7);
    return 1000;
}

// ---------------------------------------------------------------------------
// Span test, chain and finishing
// ---------------------------------------------------------------------------

long my_test_span_accuracy(const GkCurve& curve, double startParameter, const GkVector3d* start,
                           double endParameter, const GkVector3d* end, double squaredTolerance, int& accurate,
                           double& squaredDeviation, double floorRange, int testBelowFloor, int* belowFloor)
{
    accurate = 0;
    squaredDeviation = 0.0;
    if (belowFloor)
        *belowFloor = 0;
    double const h = endParameter - startParameter;
    GkExtent1d const natural = curve.GetNaturalInterval();
    double range = natural.GetMax() - natural.GetMin();
    // A curve answering an empty natural interval would give no floor at all
    // and the halving would run on towards 2^40 spans.
    if (floorRange > range)
        range = floorRange;
    if (h < 1e-12 * (1.0 + gkos_Fabs(endParameter))) {
        accurate = 1;
        return 1000;
    }
    int const below = h < range / 1000.0;
    if (belowFloor)
        *belowFloor = below;
    if (below && !testBelowFloor) {
        accurate = 1;
        return 1000;
    }
    GkHermiteCurve const hermite(start[0], start[1] * h, end[0], end[1] * h, 3);
    static const double samples[3] = {0.25, 0.5, 0.75};
    for (double s : samples) {
        GkVector3d h1, c1;
        long status = hermite.EvaluatePoint(s, h1);
        if (status == 1000)
            status = curve.EvaluatePoint(startParameter + s * h, c1);
        if (status != 1000 && below) {
            // Taken untested, as a span below the floor used to be.
            accurate = 1;
            squaredDeviation = 0.0;
            return 1000;
        }
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        double const d = h1.DistanceBetweenSquared(c1);
        if (d > squaredTolerance)
            return 1000;
        if (d > squaredDeviation)
            squaredDeviation = d;
    }
    accurate = 1;
    // Spans below the floor answer no deviation, as when they were taken
    // untested: the approximation's answer stays that of the spans above
    // the floor (those below are within the tolerance all the same, unless
    // the halvings there ran out).
    if (below)
        squaredDeviation = 0.0;
    return 1000;
}

long my_add_to_curve(const GkVector3d* start, const GkVector3d* end, double startParameter, double endParameter,
                     GkTA<GkVector3d>& chain, GkTA<double>& spanParameters)
{
    if (chain.GetSize() > 0 && spanParameters.GetSize() > 0) {
        double const lastT = spanParameters[spanParameters.GetSize() - 1];
        GkVector3d const lastP = chain[chain.GetSize() - 1];
        if (gkos_Fabs(lastT - startParameter) > 1e-10 * (1.0 + gkos_Fabs(startParameter)) ||
            lastP.DistanceBetween(start[0]) > 1e-10 * (1.0 + start[0].GetMaxDimension())) {
            GK_CURVE_REPORT(1001);
            return 1001;
        }
    } else {
        chain.ReSet();
        spanParameters.ReSet();
        spanParameters.Add(startParameter);
        chain.Add(start[0]);
    }
    double const h = endParameter - startParameter;
    spanParameters.Add(endParameter);
    chain.Add(start[0] + start[1] * (h / 3.0));
    chain.Add(end[0] - end[1] * (h / 3.0));
    chain.Add(end[0]);
    return 1000;
}

namespace {

// The chain as one cubic with triple interior knots: form 5, knot type 1.
long my_chain_to_bspline(const GkContext& context, GkTA<GkVector3d>& chain, GkTA<double>& spanParameters,
                         GkBSplineCurve*& result)
{
    unsigned long const n = spanParameters.GetSize();
    GkTA<unsigned long> multiplicities(context);
    if (n > 0 && n < 10000000UL)
        multiplicities.SetDataSize(n);
    for (unsigned long i = 0; i < n; ++i)
        multiplicities.Add(i == 0 || i + 1 == n ? 4UL : 3UL);
    GkBSplineCurve* curve = nullptr;
    long const status =
        GkBSplineCurve::CreateCanonical(context, 3, 3, chain, GK_BSPLINE_FORM_UNSPECIFIED, multiplicities,
                                        spanParameters, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, curve);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (!curve) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    chain.ReSet();
    spanParameters.ReSet();
    result = curve;
    return 1000;
}

// The circular arc through every span end of the chain, when there is one
// within the tolerance. 1000 with arc null when the chain is no arc.
long my_recognise_arc(const GkContext& context, double tolerance, const GkTA<GkVector3d>& chain,
                      const GkTA<double>& spanParameters, GkBSplineCurve*& arc)
{
    arc = nullptr;
    GkVector3d const P0 = chain[0];
    GkVector3d const C1 = chain[1];
    GkVector3d const C2 = chain[2];
    GkVector3d const P3 = chain[3];
    GkVector3d const last = chain[chain.GetSize() - 1];
    GkVector3d const f = C1 - P0;
    GkVector3d const m = P3 - C2;
    GkVector3d n = f * m;
    double const z = 1e-8 * (1.0 + P0.GetMaxDimension() + P3.GetMaxDimension());
    double D = P0.DistanceBetween(P3) + P3.DistanceBetween(last);
    double const Dmin = 1e-12 * (1.0 + P3.GetMaxDimension());
    if (D < Dmin)
        D = Dmin;
    if (!(n.LengthSquared() > 1e-24))
        return 1000;
    long status = n.Unitize();
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    double t1 = 0.0, t2 = 0.0;
    GkVector3d const d1 = n * f;
    GkVector3d const d2 = n * m;
    if (gkgu_LineLineClosestPoint(P0, d1, P3, d2, t1, t2) != 1000)
        return 1000;
    GkVector3d const centre = P0 + d1 * t1;
    double const R = centre.DistanceBetween(P0);
    if (R > 100.0 * D)
        return 1000;
    double sum = 0.0;
    GkVector3d previous = P0 - centre;
    for (unsigned long i = 3; i < chain.GetSize(); i += 3) {
        GkVector3d const e = chain[i] - centre;
        if (gkos_Fabs(e.Length() - R) > z)
            return 1000;
        if (previous.LengthSquared() > 1e-24 && e.LengthSquared() > 1e-24) {
            double angle = 0.0;
            status = previous.AngleBetween(e, angle);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            sum += angle;
        }
        previous = e;
    }
    GkVector3d x = P0 - centre;
    status = x.Unitize();
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkVector3d y = (x * (P3 - centre)) * x;
    if (!(y.LengthSquared() > 1e-24))
        return 1000;
    status = y.Unitize();
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkAxis2Placement placement;
    status = placement.SetCanonical(centre, x, y);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    double const twoPi = 2.0 * 3.14159265358979323846;
    if (sum > twoPi)
        sum = twoPi;
    GkBSplineCurve* candidate = nullptr;
    status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, R, 0.0, sum * 180.0 / 3.14159265358979323846,
                                                 GK_NURB_CIRCLE_QUADRATIC, candidate);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (!candidate) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    GkExtent1d const interval(spanParameters[0], spanParameters[spanParameters.GetSize() - 1]);
    status = candidate->EditParameterization(interval);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        delete candidate;
        return status;
    }
    double const squaredTolerance = tolerance * tolerance;
    for (unsigned long i = 0; i < spanParameters.GetSize(); ++i) {
        GkVector3d p;
        status = candidate->EvaluatePoint(spanParameters[i], p);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            delete candidate;
            return status;
        }
        if (p.DistanceBetweenSquared(chain[3 * i]) > squaredTolerance) {
            delete candidate;
            return 1000;
        }
    }
    arc = candidate;
    return 1000;
}

} // namespace

long my_flush_curve(const GkContext& context, double tolerance, GkTA<GkVector3d>& chain,
                    GkTA<double>& spanParameters, GkBSplineCurve*& result, int allowArc)
{
    if (spanParameters.GetSize() == 0)
        return 1000;
    if (allowArc && chain.GetSize() > 5) {
        GkBSplineCurve* arc = nullptr;
        long const status = my_recognise_arc(context, tolerance, chain, spanParameters, arc);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (arc) {
            result = arc;
            return 1000;
        }
    }
    long const status = my_chain_to_bspline(context, chain, spanParameters, result);
    if (status != 1000)
        GK_CURVE_REPORT(status);
    return status;
}

// ---------------------------------------------------------------------------
// Approximation, non-rational form, interpolation
// ---------------------------------------------------------------------------

namespace {

// The point and first derivative of a span end; a vanishing derivative is
// sought nearby inside the span (towards the other end).
long my_span_end(const GkCurve& curve, double t, double other, int atStart, GkVector3d* pair)
{
    long status = curve.Evaluate(t, 1, atStart ? 1 : 0, pair);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (pair[1].LengthSquared() >= 1e-19)
        return 1000;
    double const h = other - t;
    for (double s = 1e-4; s <= 0.5; s *= 2.0) {
        GkVector3d nearby[2];
        status = curve.Evaluate(t + s * h, 1, 1, nearby);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        pair[1] = nearby[1];
        if (pair[1].LengthSquared() >= 1e-19)
            break;
    }
    return 1000;
}

} // namespace

long GkCurve::ApproximateCurve(const GkContext& context, GkApproxAlgorithmType, const GkTA<double>& breakpoints,
                               double tolerance, double& deviation, GkBSplineCurve*& result, int allowArc) const
{
    unsigned long const count = breakpoints.GetSize();
    if (count < 2) {
        GK_CURVE_REPORT(1001);
        return 1001;
    }
    double const first = breakpoints[0];
    double const lastBreak = breakpoints[count - 1];
    long status;
    if (IsDegenerate(1e-12)) {
        GkVector3d p;
        status = EvaluatePoint(first, p);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkBSplineCurve* point = nullptr;
        status = GkBSplineCurve::CreateDegenerateCurve(context, GetDim(), p, point);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!point) {
            GK_CURVE_REPORT(1006);
            return 1006;
        }
        status = point->EditParameterization(GkExtent1d(first, lastBreak));
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            delete point;
            return status;
        }
        result = point;
        return 1000;
    }
    double const squaredTolerance = tolerance * tolerance;
    double const floorRange = gkos_Fabs(lastBreak - first);
    double E = 0.0;
    GkTA<GkVector3d> chain(context);
    GkTA<double> spanParameters(context);
    GkTA<double> stack(context);
    stack.SetSize(2048);
    stack.SetSize(0);
    // Below the floor a span is still tested, and one the cubic misses is
    // halved on: a feature shorter than the floor, such as an end bent over a
    // short span, would otherwise be cut across by one cubic far outside the
    // tolerance and answered as exact. The halvings there are few, so that a
    // curve no cubic can follow anywhere (noise above the tolerance) still
    // ends at about a thousand spans.
    int belowFloorHalvings = 128;
    for (unsigned long k = 0; k + 1 < count; ++k) {
        double b0 = breakpoints[k];
        double const b1 = breakpoints[k + 1];
        GkVector3d start[2], end[2];
        status = my_span_end(*this, b0, b1, 1, start);
        if (status == 1000)
            status = my_span_end(*this, b1, b0, 0, end);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        my_push_point(b1, end, stack);
        while (stack.GetSize() >= 7) {
            double t1 = 0.0;
            status = my_stack_look(t1, end, stack);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            int accurate = 0;
            int belowFloor = 0;
            double squared = 0.0;
            status = my_test_span_accuracy(*this, b0, start, t1, end, squaredTolerance, accurate, squared, floorRange,
                                           belowFloorHalvings > 0, &belowFloor);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            GkVector3d middle[2];
            double const bm = (b0 + t1) / 2.0;
            if (belowFloor && !accurate) {
                --belowFloorHalvings;
                // A middle the curve cannot give leaves the span as it was
                // taken before it was tested.
                if (Evaluate(bm, 1, 1, middle) != 1000)
                    accurate = 1;
            }
            if (gkos_Fabs(b0 - t1) < 1e-12 || accurate) {
                if (squared > E)
                    E = squared;
                status = my_add_to_curve(start, end, b0, t1, chain, spanParameters);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                start[0] = end[0];
                start[1] = end[1];
                b0 = t1;
                my_pop_stack(t1, end, stack);
            } else {
                status = belowFloor ? 1000 : Evaluate(bm, 1, 1, middle);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                my_push_point(bm, middle, stack);
            }
        }
    }
    GkBSplineCurve* curve = nullptr;
    status = my_flush_curve(context, tolerance, chain, spanParameters, curve, allowArc);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    result = curve;
    deviation = gkos_Sqrt(E);
    return 1000;
}

long GkCurve::CreateNonRationalNurb(const GkContext& context, double tolerance, GkBSplineCurve*& result) const
{
    GkBSplineCurve* curve = nullptr;
    long status;
    if (IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
        const GkBSplineCurve* spline = static_cast<const GkBSplineCurve*>(this);
        if (spline->IsRational()) {
            status = spline->ApproximateRationalCurve(context, tolerance, curve);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
        } else {
            curve = new (context) GkBSplineCurve(*spline);
        }
    } else {
        GkTA<double> breakpoints(context);
        GkExtent1d const natural = GetNaturalInterval();
        breakpoints.Add(natural.GetMin());
        breakpoints.Add(natural.GetMax());
        // A recognised arc would be rational (and run at its own speed):
        // the promised form is the non-rational cubic chain.
        double deviation = 0.0;
        status = ApproximateCurve(context, GK_APPROX_HERMITE_SPANS, breakpoints, tolerance, deviation, curve, 0);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
    }
    if (!curve) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    result = curve;
    return 1000;
}

long GkCurve::CreateByInterpolateWithKnots(const GkContext& context, unsigned long, const GkTA<GkVector3d>& points,
                                           const GkTA<GkVector3d>& tangents, const GkTA<double>& knots,
                                           GkBSplineCurve*& result)
{
    unsigned long const n = points.GetSize();
    if (n < 2 || tangents.GetSize() != n || knots.GetSize() != n) {
        GK_CURVE_REPORT(1001);
        return 1001;
    }
    GkTA<GkVector3d> chain(context);
    GkTA<double> spanParameters(context);
    // The chain takes three points a span after the first, and a span end
    // each: both buffers are taken at those lengths once rather than grown
    // by doubling through copies.
    if (n < 10000000UL) {
        chain.SetDataSize(3 * (n - 1) + 1);
        spanParameters.SetDataSize(n);
    }
    // Each span starts at the point and knot the one before ended on, the
    // same values: the join a chain is held to (my_add_to_curve) is met by
    // construction, so the spans are laid down as it would lay them without
    // measuring the joins.
    GkVector3d const* const P = points.GetDataArray();
    GkVector3d const* const T = tangents.GetDataArray();
    double const* const t = knots.GetDataArray();
    spanParameters.Add(t[0]);
    chain.Add(P[0]);
    for (unsigned long i = 0; i + 1 < n; ++i) {
        double const h = t[i + 1] - t[i];
        spanParameters.Add(t[i + 1]);
        chain.Add(P[i] + T[i] * (h / 3.0));
        chain.Add(P[i + 1] - T[i + 1] * (h / 3.0));
        chain.Add(P[i + 1]);
    }
    long const status = my_chain_to_bspline(context, chain, spanParameters, result);
    if (status != 1000)
        GK_CURVE_REPORT(status);
    return status;
}

// ---------------------------------------------------------------------------
// Coincidence
// ---------------------------------------------------------------------------

namespace {

// A coincidence candidate: where one curve's end projects onto the other.
struct Candidate {
    double a;
    double b;
    double d;
};

// The candidates in the checks' order; the end of B goes before the last
// record when that one lies further along A.
struct Candidates {
    Candidate r[4];
    unsigned long n = 0;

    void Append(double a, double b, double d)
    {
        if (n < 4)
            r[n++] = Candidate{a, b, d};
    }
    void PlaceBEnd(double a, double b, double d)
    {
        if (n > 0 && n < 4 && r[n - 1].a > a) {
            r[n] = r[n - 1];
            r[n - 1] = Candidate{a, b, d};
            ++n;
        } else {
            Append(a, b, d);
        }
    }
    const Candidate& First() const { return r[0]; }
    const Candidate& Last() const { return r[n - 1]; }
    bool Touch() const
    {
        return n == 1 || gkos_Fabs(First().a - Last().a) < 1e-12 || gkos_Fabs(First().b - Last().b) < 1e-12;
    }
};

GkSolution my_single(double a, double b, double d)
{
    GkSolution s;
    s.m_lType = GK_ST_SINGLE_VALUE;
    s.m_lNumParameters = 2;
    s.m_sStart.m_dValue = d;
    s.m_sStart.m_dParameters[0] = a;
    s.m_sStart.m_dParameters[1] = b;
    return s;
}

GkSolution my_range(const Candidate& from, const Candidate& to)
{
    GkSolution s = my_single(from.a, from.b, from.d);
    s.m_lType = GK_ST_RANGE_OF_VALUES;
    s.m_sEnd.m_dValue = to.d;
    s.m_sEnd.m_dParameters[0] = to.a;
    s.m_sEnd.m_dParameters[1] = to.b;
    return s;
}

GkExtent1d my_ordered(double a, double b)
{
    return a <= b ? GkExtent1d(a, b) : GkExtent1d(b, a);
}

unsigned long my_samples(const GkCurve& a, const GkCurve& b)
{
    unsigned long const da = a.GetDegree();
    unsigned long const db = b.GetDegree();
    return (da > db ? da : db) + 3;
}

// The nearest pair of points starting from the middles of both stretches,
// where a stretch whose ends only just make the tolerance is split.
long my_middle_pair(const GkCurve& curve, const GkExtent1d& interval, const GkCurve& other,
                    const GkExtent1d& otherInterval, double tolerance, int& found, GkSolution& middle)
{
    middle.m_lNumParameters = 2;
    found = 0;
    return curve.LocalCurveSolve(interval, other, otherInterval, 3, tolerance, nullptr, nullptr,
                                 (interval.GetMin() + interval.GetMax()) / 2.0,
                                 (otherInterval.GetMin() + otherInterval.GetMax()) / 2.0, found, middle);
}

// One number to the bit (0 and -0 told apart).
bool my_same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool my_same_point(const GkVector3d& a, const GkVector3d& b)
{
    return my_same_bits(a.x, b.x) && my_same_bits(a.y, b.y) && my_same_bits(a.z, b.z);
}

template <class T> bool my_same_list(const GkTA<T>& a, const GkTA<T>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (unsigned long i = 0; i < a.GetSize(); ++i) {
        T const u = a[i];
        T const v = b[i];
        if (std::memcmp(&u, &v, sizeof(T)) != 0)
            return false;
    }
    return true;
}

// Whether two circles or ellipses are one curve to the bit: the same kind
// and dimension, the same record (degree, knots, points and weights, form,
// kind of knots, ownership), frame, radii, angular domain and the polar
// conversion their point solves read. Everything a drop or an evaluation on
// either reads is then the same, and so is its answer. Two pieces of an
// offset meeting along an arc carry such copies of it.
bool my_same_ellipse(const GkCurve& a, const GkCurve& b)
{
    if (typeid(a) != typeid(b) || !a.IsKindOf(GK_TYPE_ELLIPSE) || a.GetDim() != b.GetDim())
        return false;
    const GkEllipse& x = static_cast<const GkEllipse&>(a);
    const GkEllipse& y = static_cast<const GkEllipse&>(b);
    const qd_curve* p = GET_QD_CURVE(x);
    const qd_curve* q = GET_QD_CURVE(y);
    if (!p || !q || !p->polygon || !q->polygon || !p->knotvector || !q->knotvector || p->degree != q->degree ||
        p->polygon->last != q->polygon->last || p->knotvector->last != q->knotvector->last ||
        x.IsRational() != y.IsRational() || x.GetCurveForm() != y.GetCurveForm() ||
        x.GetKnotType() != y.GetKnotType() || x.IsNurbBorrowed() != y.IsNurbBorrowed())
        return false;
    if (std::memcmp(p->knotvector->knots, q->knotvector->knots, sizeof(double) * (p->knotvector->last + 1)) != 0)
        return false;
    for (long i = 0; i <= p->polygon->last; ++i) {
        const qd_cpoint& u = p->polygon->points[i];
        const qd_cpoint& v = q->polygon->points[i];
        if (!my_same_bits(u.x, v.x) || !my_same_bits(u.y, v.y) || !my_same_bits(u.z, v.z) || !my_same_bits(u.w, v.w))
            return false;
    }
    const GkAxis2Placement& f = *x.GetPosition();
    const GkAxis2Placement& g = *y.GetPosition();
    if (!my_same_point(f.GetOrigin(), g.GetOrigin()) || !my_same_point(f.GetXAxis(), g.GetXAxis()) ||
        !my_same_point(f.GetYAxis(), g.GetYAxis()) || !my_same_bits(x.GetXRadius(), y.GetXRadius()) ||
        !my_same_bits(x.GetYRadius(), y.GetYRadius()) ||
        !my_same_bits(x.GetAnalDomain()->GetMin(), y.GetAnalDomain()->GetMin()) ||
        !my_same_bits(x.GetAnalDomain()->GetMax(), y.GetAnalDomain()->GetMax()))
        return false;
    const GkPolarConversion& c = x.GetPolarConversion();
    const GkPolarConversion& d = y.GetPolarConversion();
    return c.IsPolarConversionPossible() == d.IsPolarConversionPossible() && my_same_list(c.GetKnots(), d.GetKnots()) &&
           my_same_list(c.GetAngles(), d.GetAngles()) && my_same_list(c.GetExactFlags(), d.GetExactFlags());
}

// Whether the curve's DropPoint is GkCurve's own: the kinds here keep it. The
// type records are told by address, which at worst sends a curve through
// the general call.
bool my_drop_is_curves(const GkCurve& curve)
{
    std::type_info const* type = &typeid(curve);
    return type == &typeid(GkBSplineCurve) || type == &typeid(GkCircle) || type == &typeid(GkEllipse) ||
           type == &typeid(GkLine);
}

// What the checks of the halves of one call share: the two curves do not
// change while it runs, so an evaluation or closure test that one check made
// of a curve at the same parameter (interval), to the bit, gives the same
// answer again; and this curve's degeneracy is the caller's, which went on,
// so there is none. Only successful evaluations are kept.
struct my_coincidence_memo {
    struct End {
        const GkCurve* curve;
        double t;
        GkVector3d d[2];
    };
    struct Closed {
        const GkCurve* curve;
        double a, b;
        int closed;
    };
    End ends[12];
    Closed closed[8];
    int nEnds = 0;
    int nClosed = 0;

    long Evaluate(const GkCurve& curve, double t, GkVector3d* d)
    {
        for (int i = 0; i < nEnds; ++i)
            if (ends[i].curve == &curve && my_same_bits(ends[i].t, t)) {
                d[0] = ends[i].d[0];
                d[1] = ends[i].d[1];
                return 1000;
            }
        long const status = curve.Evaluate(t, 1, 1, d);
        if (status == 1000 && nEnds < 12)
            ends[nEnds++] = End{&curve, t, {d[0], d[1]}};
        return status;
    }

    int IsClosed(const GkCurve& curve, const GkExtent1d& interval, double tolerance)
    {
        for (int i = 0; i < nClosed; ++i)
            if (closed[i].curve == &curve && my_same_bits(closed[i].a, interval.GetMin()) &&
                my_same_bits(closed[i].b, interval.GetMax()))
                return closed[i].closed;
        int const answer = curve.IsClosed(interval, tolerance);
        if (nClosed < 8)
            closed[nClosed++] = Closed{&curve, interval.GetMin(), interval.GetMax(), answer};
        return answer;
    }
};

long my_global_coincidence(const GkCurve& self, const GkExtent1d& interval, const GkCurve& other,
                           const GkExtent1d& otherInterval, double tolerance, int& flag, GkSolutionArray& solutions,
                           my_coincidence_memo* memo)
{
    solutions.ReSet();
    if (!memo && self.IsDegenerate(1e-12))
        return 1000;
    long status;

    // A closed curve meets the other at both of its ends at once: check each
    // half on its own and merge the answers.
    int const closedA = memo ? memo->IsClosed(self, interval, tolerance) : self.IsClosed(interval, tolerance);
    // Twins: copies of one curve over one interval, as two pieces of an offset
    // bring along an arc they share. The other's ends are then this curve's,
    // and dropping the other's start (end) onto this curve asks what dropping
    // this curve's start (end) onto the other asked: the second of each pair
    // takes the first's answer, and its evaluation and solves are not made.
    // The other is closed over its interval just when this one is.
    bool const twins = !closedA && my_same_bits(interval.GetMin(), otherInterval.GetMin()) &&
                       my_same_bits(interval.GetMax(), otherInterval.GetMax()) && my_same_ellipse(self, other);
    if (closedA || (!twins && (memo ? memo->IsClosed(other, otherInterval, tolerance)
                                    : other.IsClosed(otherInterval, tolerance)))) {
        GkExtent1d const& split = closedA ? interval : otherInterval;
        double const mid = (split.GetMin() + split.GetMax()) / 2.0;
        GkExtent1d const halves[2] = {GkExtent1d(split.GetMin(), mid), GkExtent1d(mid, split.GetMax())};
        GkSolution buffers[2][10];
        GkSolutionArray first(10, buffers[0]);
        GkSolutionArray second(10, buffers[1]);
        GkSolutionArray* parts[2] = {&first, &second};
        int flags[2] = {1, 1};
        my_coincidence_memo own;
        my_coincidence_memo* shared = memo ? memo : &own;
        // This curve's closure test above, which the halves over the other's
        // halves make again.
        if (!memo)
            own.closed[own.nClosed++] =
                my_coincidence_memo::Closed{&self, interval.GetMin(), interval.GetMax(), closedA};
        for (int i = 0; i < 2; ++i) {
            status = closedA ? my_global_coincidence(self, halves[i], other, otherInterval, tolerance, flags[i],
                                                     *parts[i], shared)
                             : my_global_coincidence(self, interval, other, halves[i], tolerance, flags[i],
                                                     *parts[i], shared);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
        }
        GkGlobalSolver merger;
        merger.SetNumTrees(0);
        merger.SetNumVariables(2);
        merger.SetSolutions(&solutions);
        for (int i = 0; i < 2; ++i)
            for (unsigned long k = 0; k < parts[i]->GetSize(); ++k)
                merger.AddSortedSolution((*parts[i])[k], 4);
        merger.SetSolutions(nullptr);
        if (first.GetSize() == 0 && second.GetSize() == 0) {
            flag = 1;
        } else {
            int const f0 = first.GetSize() ? flags[0] : 0;
            int const f1 = second.GetSize() ? flags[1] : 0;
            flag = (f0 || f1) ? 1 : 0;
        }
        return 1000;
    }

    // The four ends with their inward tangents.
    GkVector3d ends[4][2];
    double const params[4] = {interval.GetMin(), interval.GetMax(), otherInterval.GetMin(), otherInterval.GetMax()};
    for (int i = 0; i < 4; ++i) {
        if (twins && i >= 2) {
            ends[i][0] = ends[i - 2][0];
            ends[i][1] = ends[i - 2][1];
            continue;
        }
        const GkCurve& c = i < 2 ? self : other;
        status = memo ? memo->Evaluate(c, params[i], ends[i]) : c.Evaluate(params[i], 1, 1, ends[i]);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (i == 1 || i == 3)
            ends[i][1] = -ends[i][1];
    }

    // Chains: ends that meet and leave the common point in opposite directions.
    static const int pairs[4][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
    for (auto const& p : pairs) {
        double const d = ends[p[0]][0].DistanceBetween(ends[p[1]][0]);
        if (d < tolerance && ends[p[0]][1].Dot(ends[p[1]][1]) < 0.0)
            solutions.Add(my_single(params[p[0]], params[p[1]], d));
    }

    // Candidates by projecting each end onto the other curve. The end test of
    // a drop reads the target's first derivatives at the ends of its range,
    // which the ends above hold: each curve's own evaluation there (a twin's
    // is this curve's), the inward turn at the far end undone.
    GkVector3d const outward[2] = {-ends[1][1], -ends[3][1]};
    Candidates c;
    auto drop = [&](const GkCurve& target, const GkExtent1d& range, int end, int& found, double& t,
                    double& d) -> long {
        found = 0;
        int const k = end >= 2 ? 0 : 1;
        long const s = my_drop_is_curves(target)
                           ? gkcurv_DropPointAtEnds(target, range, ends[end][0], &ends[end][1], tolerance,
                                                    &ends[2 * k][1], &outward[k], found, t, d)
                           : target.DropPoint(range, ends[end][0], &ends[end][1], tolerance, nullptr, found, t, d);
        if (s != 1000)
            GK_CURVE_REPORT(s);
        if (found && !(d < tolerance))
            found = 0;
        return s;
    };
    int found = 0;
    double t = 0.0, d = 0.0;
    if ((status = drop(other, otherInterval, 0, found, t, d)) != 1000)
        return status;
    if (found)
        c.Append(params[0], t, d);
    if (!twins && (status = drop(self, interval, 2, found, t, d)) != 1000)
        return status;
    if (found)
        c.Append(t, params[2], d);
    if ((status = drop(self, interval, 3, found, t, d)) != 1000)
        return status;
    if (found)
        c.PlaceBEnd(t, params[3], d);
    if (c.n == 0) {
        flag = 1;
        return 1000;
    }
    if (!twins && (status = drop(other, otherInterval, 1, found, t, d)) != 1000)
        return status;
    if (found)
        c.Append(params[1], t, d);

    if (c.Touch()) {
        flag = 1;
        return 1000;
    }
    const Candidate& first = c.First();
    const Candidate& last = c.Last();
    GkExtent1d const RA = my_ordered(first.a, last.a);
    GkExtent1d const RB = my_ordered(first.b, last.b);
    // Twins whose ends fell on each other's very parameters are sampled at
    // one parameter on both: each sample of the other is this curve's own
    // point at the parameter its foot solve starts from, so no sample stands
    // off by more than rounding and the stretch is not refused.
    bool const sameStretch = twins && my_same_bits(first.a, first.b) && my_same_bits(last.a, last.b) &&
                             first.a <= last.a;
    // Near twins, sampled at one parameter on both, stand off by rounding
    // only as well (gk_curve_near_twin_within).
    if (!sameStretch && RA.GetMax() - RA.GetMin() > 1e-6 && RB.GetMax() - RB.GetMin() > 1e-6 &&
        !gk_curve_near_twin_within(self, RA, other, first.b, last.b, my_samples(self, other), tolerance)) {
        double maxDistance = 1e20;
        double tol = tolerance;
        status = self.CurveMaxDistanceBetween(RA, other, first.b, last.b, my_samples(self, other), &tol,
                                               maxDistance);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (maxDistance > tolerance) {
            flag = 1;
            return 1000;
        }
    }

    // Where the ends only just make the tolerance, the middle may be closer:
    // the stretch is split there. A stretch whose nearer end lies within
    // 1e-10 of the other curve is never split, so its middle is not solved
    // for: coincident arcs of one circle, as a rounded face's rays against
    // its rims, find their ends on each other exactly.
    GkSolution middle;
    found = 0;
    double const m = first.d < last.d ? first.d : last.d;
    if (m > 1e-10) {
        status = my_middle_pair(self, interval, other, otherInterval, tolerance, found, middle);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
    }
    if (found && middle.m_sStart.m_dValue < m / 2.0 && m > 1e-10) {
        Candidate const split{middle.m_sStart.m_dParameters[0], middle.m_sStart.m_dParameters[1],
                              middle.m_sStart.m_dValue};
        solutions.Add(my_range(first, split));
        solutions.Add(my_range(split, last));
    } else {
        solutions.Add(my_range(first, last));
    }

    flag = 1;
    if (gkos_Fabs((last.a - first.a) - (interval.GetMax() - interval.GetMin())) < 1e-12)
        flag = 0;
    if (gkos_Fabs((last.b - first.b) - (otherInterval.GetMax() - otherInterval.GetMin())) < 1e-12)
        flag = 0;
    return 1000;
}

} // namespace

long GkCurve::GlobalCoincidenceChecker(const GkExtent1d& interval, const GkCurve& other,
                                       const GkExtent1d& otherInterval, double tolerance, int& flag,
                                       GkSolutionArray& solutions) const
{
    return my_global_coincidence(*this, interval, other, otherInterval, tolerance, flag, solutions, nullptr);
}

long GkCurve::SimpleCoincidenceChecker(const GkExtent1d& interval, const GkCurve& other,
                                       const GkExtent1d& otherInterval, double tolerance, const GkPseudoBox* box,
                                       const GkPseudoBox* otherBox, unsigned long& count,
                                       GkSolution* solutions) const
{
    count = 0;
    GkVector3d points[4];
    double const params[4] = {interval.GetMin(), interval.GetMax(), otherInterval.GetMin(), otherInterval.GetMax()};
    long status;
    for (int i = 0; i < 4; ++i) {
        status = (i < 2 ? *this : other).EvaluatePoint(params[i], points[i]);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
    }

    Candidates c;
    auto project = [&](const GkCurve& target, const GkExtent1d& range, const GkPseudoBox* targetBox, int end,
                       int& found, double& t, double& d) -> long {
        found = 0;
        if (targetBox && !(targetBox->DistanceToPoint(points[end]) < tolerance))
            return 1000;
        GkSolution foot;
        long const s = target.LocalPointSolve(range, 3, points[end], nullptr, nullptr, nullptr,
                                              (range.GetMin() + range.GetMax()) / 2.0, found, foot);
        if (s != 1000) {
            GK_CURVE_REPORT(s);
            found = 0;
            return s;
        }
        t = foot.m_sStart.m_dParameters[0];
        d = foot.m_sStart.m_dValue;
        if (found && !(d < tolerance))
            found = 0;
        return 1000;
    };
    int found = 0;
    double t = 0.0, d = 0.0;
    if ((status = project(other, otherInterval, otherBox, 0, found, t, d)) != 1000)
        return status;
    if (found)
        c.Append(params[0], t, d);
    if ((status = project(*this, interval, box, 2, found, t, d)) != 1000)
        return status;
    if (found)
        c.Append(t, params[2], d);
    if ((status = project(*this, interval, box, 3, found, t, d)) != 1000)
        return status;
    if (found)
        c.PlaceBEnd(t, params[3], d);
    if ((status = project(other, otherInterval, otherBox, 1, found, t, d)) != 1000)
        return status;
    if (found)
        c.Append(params[1], t, d);
    if (c.n == 0)
        return 1000;

    const Candidate& first = c.First();
    const Candidate& last = c.Last();
    if (c.Touch()) {
        solutions[0] = my_single(first.a, first.b, first.d);
        count = 1;
        return 1000;
    }
    GkExtent1d const RA = my_ordered(first.a, last.a);
    GkExtent1d const RB = my_ordered(first.b, last.b);
    bool coincident = !(RA.GetMax() - RA.GetMin() < 1e-12 * (1.0 + gkos_Fabs(RA.GetMax()))) &&
                      !(RB.GetMax() - RB.GetMin() < 1e-12 * (1.0 + gkos_Fabs(RB.GetMax())));
    if (coincident) {
        double maxDistance = 0.0;
        double tol = tolerance;
        status = CurveMaxDistanceBetween(RA, other, first.b, last.b, my_samples(*this, other), &tol, maxDistance);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        coincident = !(maxDistance > tolerance);
    }
    if (!coincident) {
        solutions[0] = my_single(first.a, first.b, first.d);
        solutions[1] = my_single(last.a, last.b, last.d);
        count = 2;
        return 1000;
    }

    double const s = points[0].GetMaxDimension();
    double const m = first.d < last.d ? first.d : last.d;
    double const M = first.d < last.d ? last.d : first.d;
    bool split = false;
    Candidate at{0.0, 0.0, 0.0};
    if (m > 1e-12 * s) {
        GkSolution middle;
        status = my_middle_pair(*this, interval, other, otherInterval, tolerance, found, middle);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (found && middle.m_sStart.m_dValue < m / 2.0) {
            split = true;
            at = Candidate{middle.m_sStart.m_dParameters[0], middle.m_sStart.m_dParameters[1],
                           middle.m_sStart.m_dValue};
        }
    }
    if (!split && M > 1e-12 * s) {
        const Candidate& seed = first.d > last.d ? first : last;
        double a1 = 0.0, b1 = 0.0, d1 = 0.0;
        found = 0;
        status = LocalCurveIntersect(RA, other, RB, tolerance, seed.a, seed.b, found, a1, b1, d1);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (found) {
            double const length = RA.GetMax() - RA.GetMin();
            double const near = a1 - RA.GetMin() < RA.GetMax() - a1 ? a1 - RA.GetMin() : RA.GetMax() - a1;
            if (d1 < M / 2.0 && near / length > 0.05) {
                split = true;
                at = Candidate{a1, b1, d1};
            }
        }
    }
    if (split) {
        solutions[0] = my_range(first, at);
        solutions[1] = my_range(at, last);
        count = 2;
    } else {
        solutions[0] = my_range(first, last);
        count = 1;
    }
    return 1000;
}
