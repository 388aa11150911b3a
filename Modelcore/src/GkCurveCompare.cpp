// Comparing curve stretches: the largest distance of one stretch from
// another, and the blend weight that mixes one shape into another.

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "gkos_math.h"

#include <cmath>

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
        status = self->LocalPointSolve(interval, 5, q, nullptr, nullptr, nullptr, a, found, foot);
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
