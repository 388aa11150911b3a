// Comparing curve stretches: the largest distance of one stretch from
// another, and the blend weight that mixes one shape into another.

#include "GkBSplineCurve.h"
#include "GkCircle.h"
#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "GkEllipse.h"
#include "GkLine.h"
#include "GkSolveBudgetInternal.h"
#include "gkos_math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace {

// x(s) - t of the blend profile: the cubic from 0 to 1 with end derivatives
// d0 and d1.
class BlendProfileEFO : public GkEvalFunctionObject {
public:
    BlendProfileEFO(double d0, double d1, double t) : m_d0(d0), m_d1(d1), m_t(t) {}
    long Evaluate(double s, double& f, double& df, int& stop) override
    {
        double const s2 = s * s, s3 = s2 * s;
        // Hermite basis: h01 = -2s^3 + 3s^2 (end point 1), h10, h11 the tangents.
        f = (-2 * s3 + 3 * s2) + (s3 - 2 * s2 + s) * m_d0 + (s3 - s2) * m_d1 - m_t;
        df = (-6 * s2 + 6 * s) + (3 * s2 - 4 * s + 1) * m_d0 + (3 * s2 - 2 * s) * m_d1;
        stop = gkos_Fabs(f) < 1e-14 ? 1 : 0;
        return 1000;
    }

private:
    double m_d0, m_d1, m_t;
};


// A floor under the speed of a degree-2 record whose every inner knot is
// double (each span a conic of its own three poles), over all of it. On a
// span of length h, at u in [0, 1], the derivative is N(u) / (h W(u)^2), with
// W a convex sum of the weights, so at most the largest, and
// N = 2 [w0 w1 (P1 - P0) (1-u)^2 + w0 w2 (P2 - P0) u (1-u) + w1 w2 (P2 - P1) u^2]:
// where all three terms run forwards along the chord P2 - P0, by at least m,
// N's part along it is at least 2 m (1 - u + u^2) >= 1.5 m. Rounding is left
// to the margins the caller asks for.
bool my_conic_speed_floor(const qd_curve* record, double& floor)
{
    if (record->degree != 2)
        return false;
    int32_t const lastKnot = record->knotvector->last, last = record->polygon->last;
    const double* U = record->knotvector->knots;
    const qd_cpoint* P = record->polygon->points;
    if (last < 2 || last % 2 != 0 || lastKnot != last + 3 || !(U[0] == U[1] && U[1] == U[2]) ||
        !(U[lastKnot - 2] == U[lastKnot - 1] && U[lastKnot - 1] == U[lastKnot]))
        return false;
    bool const plain = P[0].w == -DBL_MAX;
    double low = HUGE_VAL;
    for (int32_t j = 0; j + 2 <= last; j += 2) {
        double const a = U[j + 2], b = U[j + 3];
        if (U[j + 3] != U[j + 4] || !(b > a))
            return false;
        double w[3];
        GkVector3d Q[3];
        for (int k = 0; k < 3; ++k) {
            const qd_cpoint& c = P[j + k];
            w[k] = plain ? 1.0 : c.w;
            if (!(w[k] > 0.0))
                return false;
            Q[k] = GkVector3d(c.x / w[k], c.y / w[k], c.z / w[k]);
        }
        GkVector3d const chord = Q[2] - Q[0];
        double const length = chord.Length();
        if (!(length > 0.0))
            return false;
        GkVector3d const e = chord * (1.0 / length);
        double const m = std::min(std::min(w[0] * w[1] * (Q[1] - Q[0]).Dot(e), w[0] * w[2] * length),
                                  w[1] * w[2] * (Q[2] - Q[1]).Dot(e));
        double const top = std::max(std::max(w[0], w[1]), w[2]);
        if (!(m > 0.0))
            return false;
        low = std::min(low, 1.5 * m / (top * top * (b - a)));
    }
    floor = low;
    return std::isfinite(low);
}

// Where a foot solve on the curve (GkCurve::LocalPointSolve for the nearest
// point, from a start in the interval) stops at once with its first
// evaluation: at a start whose point is the point sought, the distance 0
// ends it there. Known without the solve for two kinds of curve, whose
// point at the start is found here by the very steps the solve's
// evaluation takes: a line, at any start (its points and its speed are
// those its Evaluate gives); a plain straight span over [0, 1] (knots
// 0 0 1 1, two 3-D poles without weights, as profile lines are copied), at
// 0 and 1 only, where the span's basis weighs the poles by 1 and 0 exactly
// and so gives the pole itself. In both the speed lies far above what the
// solve refuses. Nothing is known while a solve budget is live (the stop is
// charged to it) or for an interval the solve would refuse.
class my_instant_feet {
public:
    my_instant_feet(const GkCurve& curve, const GkExtent1d& interval) : m_rInterval(interval)
    {
        // The solve takes its start only inside an interval the right way
        // round: a reversed one leaves it to its own steps.
        double const lo = interval.GetMin(), hi = interval.GetMax();
        if (!(lo < hi) || !(gkos_Fabs(lo - hi) >= 1e-12 * (1.0 + gkos_Fabs(lo))) || gksolve_AnyBudgetLive())
            return;
        std::type_info const& kind = typeid(curve);
        if (kind == typeid(GkLine)) {
            m_pLine = static_cast<const GkLine*>(&curve);
            GkVector3d const speed = m_pLine->GetScale() * m_pLine->GetLineVector();
            if (!my_finite(m_pLine->GetLinePoint()) || !my_finite(speed) || !(speed.LengthSquared() >= 1e-20))
                m_pLine = nullptr;
            return;
        }
        if (kind != typeid(GkBSplineCurve) || curve.GetDim() != 3 || lo != 0.0 || hi != 1.0)
            return;
        const qd_curve* r = static_cast<const GkBSplineCurve&>(curve).GetQdNurbPointer();
        if (!r || r->degree != 1 || !r->polygon || !r->polygon->points || r->polygon->last != 1 || !r->knotvector ||
            !r->knotvector->knots || r->knotvector->last != 3)
            return;
        const double* K = r->knotvector->knots;
        if (K[0] != 0.0 || K[1] != 0.0 || K[2] != 1.0 || K[3] != 1.0)
            return;
        const qd_cpoint& A = r->polygon->points[0];
        const qd_cpoint& B = r->polygon->points[1];
        if (A.w != -DBL_MAX || B.w != -DBL_MAX)
            return;
        // Finite: the 2-D sentinel, an infinity or a NaN fails.
        m_sPoles[0] = GkVector3d(A.x, A.y, A.z);
        m_sPoles[1] = GkVector3d(B.x, B.y, B.z);
        m_bSpan = my_finite(m_sPoles[0]) && my_finite(m_sPoles[1]) &&
                  (m_sPoles[1] - m_sPoles[0]).LengthSquared() >= 1e-20;
    }

    // Whether the solve from start, seeking q, stops at once; then at t.
    bool StopsAt(double start, const GkVector3d& q, double& t) const
    {
        if (!m_pLine && !m_bSpan)
            return false;
        t = m_rInterval.ClampValue(start);
        GkVector3d at;
        if (m_pLine)
            m_pLine->EvaluatePointFast(t, at);
        else if (t == 0.0 || t == 1.0)
            at = m_sPoles[t == 0.0 ? 0 : 1];
        else
            return false;
        return at.x == q.x && at.y == q.y && at.z == q.z;
    }

private:
    static bool my_finite(const GkVector3d& v)
    {
        return std::fabs(v.x) < DBL_MAX && std::fabs(v.y) < DBL_MAX && std::fabs(v.z) < DBL_MAX;
    }

    const GkExtent1d& m_rInterval;
    const GkLine* m_pLine = nullptr;
    bool m_bSpan = false;
    GkVector3d m_sPoles[2];
};

} // namespace

double GkCurve::ComputeBlend(double t, unsigned long order, double startSlope, double endSlope)
{
    static const double dScale = 1.5;
    double const w = 1.0 - t;
    if (order <= 1)
        return w;
    if (startSlope == 0.0 && endSlope == 0.0)
        return w;
    if (order == 2)
        return (std::cos(3.14159265358979323846 * t) + 1.0) / 2.0;
    // The profile's x runs from 0 to 1 and its y, the weight, from 1 to 0;
    // the weight at t is y where x reaches t.
    BlendProfileEFO profile(dScale * startSlope, dScale * endSlope, t);
    GkLocalSolve1d solver(profile, GkExtent1d(0.0, 1.0), 0);
    solver.SetDesiredAccuracy(1e-14);
    int found = 0;
    double s = t;
    if (t < 0.0 || t > 1.0)
        return w;
    long const status = solver.SolveIt(t, 1e-12, found, s);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return w;
    }
    if (!found)
        return w;
    return 1.0 - 3.0 * s * s + 2.0 * s * s * s;
}

long GkCurve::CurveMaxDistanceBetween(const GkExtent1d& interval, const GkCurve& other, double otherStart,
                                      double otherEnd, unsigned long samples, double* tolerance,
                                      double& distance) const
{
    return gk_curve_max_distance_past(*this, interval, other, otherStart, otherEnd, samples, tolerance, HUGE_VAL,
                                      distance);
}

long gk_curve_max_distance_past(const GkCurve& curve, const GkExtent1d& interval, const GkCurve& other,
                                double otherStart, double otherEnd, unsigned long samples, double* tolerance,
                                double past, double& distance)
{
    GkCurve const* const self = &curve;
    double const sign = otherStart <= otherEnd ? 1.0 : -1.0;
    GkExtent1d const rangeB(otherStart < otherEnd ? otherStart : otherEnd,
                            otherStart < otherEnd ? otherEnd : otherStart);
    double D = 0.0;
    int automatic = samples == 0;
    unsigned long n = samples;
    long status;
    if (automatic) {
        n = 22;
        double buffer[32];
        GkTA<double> knots(32, buffer, 0);
        if (self->IsKindOf(GK_TYPE_BSPLINE_CURVE) && self->GetKnots(knots, nullptr) == 1000)
            n += knots.GetSize();
        if (other.IsKindOf(GK_TYPE_BSPLINE_CURVE) && other.GetKnots(knots, nullptr) == 1000)
            n += knots.GetSize();
    }
    if (self->GetDegree() == 1 && other.GetDegree() == 1 && self->GetNumberNaturalKnots() == 4 &&
        other.GetNumberNaturalKnots() == 4) {
        n = 2;
        automatic = 0;
    }
    // One sample has no position of its own: both ends are sampled.
    if (n < 2)
        n = 2;
    double bestA = (interval.GetMin() + interval.GetMax()) / 2.0;
    double bestB = (rangeB.GetMin() + rangeB.GetMax()) / 2.0;
    const GkBSplineCurve* spline =
        self->IsKindOf(GK_TYPE_BSPLINE_CURVE) ? static_cast<const GkBSplineCurve*>(self) : nullptr;
    // The copies of a profile line and the sides swept from it meet end to
    // end: a sample that is the curve's own point at its start has its foot
    // there, at distance 0, without the solve (see my_instant_feet).
    my_instant_feet const instant(*self, interval);
    for (unsigned long i = 0; i < n; ++i) {
        double const s = (double)i / (double)(n - 1);
        double const a = interval.GetMin() + s * (interval.GetMax() - interval.GetMin());
        double b = otherStart + s * (otherEnd - otherStart);
        GkVector3d q;
        status = other.EvaluatePoint(b, q);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkSolution foot;
        int found = 0;
        double at = 0.0;
        if (instant.StopsAt(a, q, at)) {
            found = 1;
            foot.m_lType = GK_ST_SINGLE_VALUE;
            foot.m_lNumParameters = 1;
            foot.m_sStart.m_dParameters[0] = at;
            foot.m_sStart.m_dValue = 0.0;
        } else {
            status = self->LocalPointSolve(interval, 5, q, nullptr, nullptr, nullptr, a, found, foot);
        }
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!found && (i == 0 || i + 1 == n)) {
            b = otherStart + (i == 0 ? 0.001 : 0.999) * (otherEnd - otherStart);
            status = other.EvaluatePoint(b, q);
            if (status == 1000)
                status = self->LocalPointSolve(interval, 5, q, nullptr, nullptr, nullptr, a, found, foot);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
        }
        int accepted = 0;
        if (found) {
            accepted = 1;
            double const u = foot.m_sStart.m_dParameters[0];
            double const d = foot.m_sStart.m_dValue;
            if (d > D) {
                GkVector3d da[2], db[2];
                status = self->Evaluate(u, 1, 1, da);
                if (status == 1000)
                    status = other.Evaluate(b, 1, 1, db);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                if (sign * da[1].Dot(db[1]) < 0.0) {
                    accepted = 0;
                } else {
                    bestA = u;
                    bestB = b;
                    D = d;
                }
            }
        }
        if (!accepted) {
            if (spline && !spline->IsNurbBorrowed()) {
                GkSolution buffer[16];
                GkSolutionArray solutions(16, buffer);
                status = self->GlobalPointSolve(interval, 3, q, 1e-6, tolerance, nullptr, 0, solutions);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                if (solutions.GetSize() > 0) {
                    if (solutions[0].m_sStart.m_dValue > D) {
                        bestA = solutions[0].m_sStart.m_dParameters[0];
                        bestB = b;
                        D = solutions[0].m_sStart.m_dValue;
                    }
                } else if (tolerance) {
                    D = 2.0 * *tolerance;
                    break;
                }
            } else {
                status = self->LocalPointSolve(interval, 3, q, nullptr, nullptr, nullptr, a, found, foot);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                if (found && foot.m_sStart.m_dValue > D) {
                    bestA = foot.m_sStart.m_dParameters[0];
                    bestB = b;
                    D = foot.m_sStart.m_dValue;
                }
            }
        }
        if (tolerance && D > *tolerance) {
            distance = D;
            return 1000;
        }
        // The largest distance only grows from here on.
        if (D > past) {
            distance = D;
            return 1000;
        }
    }
    GkVector3d pa;
    status = self->EvaluatePoint(bestA, pa);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    double const z = 1e-12 * (1.0 + pa.GetMaxDimension());
    if (automatic && distance > z) {
        GkSolution pair;
        pair.m_lNumParameters = 2;
        int found = 0;
        if (self->LocalCurveSolve(interval, other, rangeB, 5, 1e-6, nullptr, nullptr, bestA, bestB, found, pair) == 1000 &&
            found && pair.m_sStart.m_dValue > D)
            D = pair.m_sStart.m_dValue;
    }
    distance = D;
    return 1000;
}

// Whether the other curve from otherStart to otherEnd is a near twin of the
// curve over the interval, so that gk_curve_max_distance_past's sampling of
// them (samples given, not automatic) surely finds no foot farther off than
// 0.5e-12, which is at most limit, takes every foot it finds and reports
// nothing: two B-splines of one degree, knots and weights, whose poles lie
// within eps of each other, run over the same interval in the same sense.
// Their rational bases are then the same and sum to 1 without a negative
// term, so at each parameter the points lie within eps, and the derivatives
// within eps times the bases' total speed, below 4p * wmax / (wmin * h) for
// degree p and shortest knot span h. The samples of both are taken at the
// same parameters; with the rounding of the evaluations (held far below
// 1e-14 of the size, times the weights' spread) each point of the curve lies
// within 0.5e-12 of the other's sample, where the foot solve starts, finds
// the distance below 1e-12 and stops at once, without a step. Where the
// curve's speed is at least twice the derivatives' bound the two tangents
// agree, so every foot is taken and the search over the whole curve, which
// would make its cache, is never asked for. Under a live budget the stops
// are charged, and so they are taken.
bool gk_curve_near_twin_within(const GkCurve& curve, const GkExtent1d& interval, const GkCurve& other,
                               double otherStart, double otherEnd, unsigned long samples, double limit)
{
    // Conics are B-splines that evaluate (and solve for feet) through their
    // records as a plain B-spline does.
    std::type_info const& kind = typeid(curve);
    if (!(limit >= 1e-12) || typeid(other) != kind ||
        !(kind == typeid(GkBSplineCurve) || kind == typeid(GkEllipse) || kind == typeid(GkCircle)) ||
        curve.GetDim() != 3 || other.GetDim() != 3 || gksolve_AnyBudgetLive())
        return false;
    double const lo = interval.GetMin(), hi = interval.GetMax();
    // The last sample, lo + 1 * (hi - lo), must not be clamped back onto the
    // interval, where the solve would start off the other sample's parameter.
    if (samples == 0 || !(lo < hi) || otherStart != lo || otherEnd != hi || !(lo + 1.0 * (hi - lo) <= hi))
        return false;
    const qd_curve* p = static_cast<const GkBSplineCurve&>(curve).GetQdNurbPointer();
    const qd_curve* q = static_cast<const GkBSplineCurve&>(other).GetQdNurbPointer();
    if (!p || !q || !p->polygon || !q->polygon || !p->knotvector || !q->knotvector || !p->polygon->points ||
        !q->polygon->points || !p->knotvector->knots || !q->knotvector->knots || p->degree != q->degree ||
        p->degree < 1 || p->polygon->last != q->polygon->last || p->knotvector->last != q->knotvector->last ||
        p->knotvector->last != p->polygon->last + p->degree + 1)
        return false;
    int32_t const degree = p->degree, lastKnot = p->knotvector->last;
    const double* U = p->knotvector->knots;
    if (std::memcmp(U, q->knotvector->knots, sizeof(double) * (size_t)(lastKnot + 1)) != 0 ||
        !(U[degree] <= lo && hi <= U[lastKnot - degree]))
        return false;
    double span = HUGE_VAL;
    for (int32_t j = 0; j < lastKnot; ++j) {
        double const h = U[j + 1] - U[j];
        if (!(h >= 0.0))
            return false;
        if (h > 0.0 && h < span)
            span = h;
    }
    const qd_cpoint* P = p->polygon->points;
    const qd_cpoint* Q = q->polygon->points;
    bool const plain = P[0].w == -DBL_MAX;
    double eps = 0.0, size = 0.0, wmin = HUGE_VAL, wmax = 0.0;
    for (int32_t i = 0; i <= p->polygon->last; ++i) {
        double const w = P[i].w;
        if (w != Q[i].w || (plain ? w != -DBL_MAX : !(w > 0.0 && w < 1e100)))
            return false;
        double const v = plain ? 1.0 : w;
        double const c[3] = {P[i].x, P[i].y, P[i].z}, d[3] = {Q[i].x, Q[i].y, Q[i].z};
        double gap = 0.0;
        for (int k = 0; k < 3; ++k) {
            if (!(std::fabs(c[k]) < 1e100 && std::fabs(d[k]) < 1e100))
                return false; // the 2-D sentinel, an infinity or not a number
            gap += (c[k] - d[k]) * (c[k] - d[k]);
            size = std::max(size, std::fabs(c[k] / v));
        }
        eps = std::max(eps, std::sqrt(gap) / v);
        wmin = std::min(wmin, v);
        wmax = std::max(wmax, v);
    }
    double const spread = wmax / wmin;
    double const slack = eps + 1e-14 * spread * (1.0 + size);
    double const turn = 4.0 * degree * spread / span * slack;
    if (!(span < HUGE_VAL) || !(slack <= 0.5e-12) || !std::isfinite(turn))
        return false;
    // The curve's speed at every sample, where the sampling's foot solve and
    // tangent test evaluate it: bounded below over the whole record where its
    // spans are conics (the floor leaves the evaluations' rounding a third of
    // it), else evaluated at each sample.
    double least = 0.0;
    if (my_conic_speed_floor(p, least))
        return least >= 1e-10 && least >= 3.0 * turn;
    // The samples given hold the two ends, all that two straight single
    // spans are sampled at.
    unsigned long const n = std::max(samples, 2ul);
    for (unsigned long i = 0; i < n; ++i) {
        double const s = (double)i / (double)(n - 1);
        double const a = lo + s * (hi - lo);
        GkVector3d da[2];
        if (!(lo <= a && a <= hi) || curve.Evaluate(a, 1, 1, da) != 1000)
            return false;
        double const speedSq = da[1].LengthSquared();
        if (!(speedSq >= 1e-20 && speedSq >= 4.0 * turn * turn))
            return false;
    }
    return true;
}
