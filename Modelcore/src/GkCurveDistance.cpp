// Curve/curve distance: the normal equations of two curves, the local Newton
// refinement of one answer and the global closest and farthest pairs.

#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "GkExtentNd.h"
#include "gkos_math.h"

#include <algorithm>
#include <vector>

namespace {

const unsigned long kSamplesPerSpan = 8;

struct Polyline {
    std::vector<double> t;
    std::vector<GkVector3d> p;
};

long my_polyline(const GkCurve& curve, const GkExtent1d& interval, Polyline& out)
{
    my_curve_sample_parameters(curve, interval, kSamplesPerSpan, out.t);
    out.p.resize(out.t.size());
    for (size_t i = 0; i < out.t.size(); ++i) {
        long const status = curve.EvaluatePoint(out.t[i], out.p[i]);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Closest points of two segments as fractions a (on PQ) and b (on RS).
double my_segment_distance(const GkVector3d& P, const GkVector3d& Q, const GkVector3d& R, const GkVector3d& S,
                           double& a, double& b)
{
    GkVector3d const d1 = Q - P, d2 = S - R, r = P - R;
    double const A = d1.Dot(d1), E = d2.Dot(d2), F = d2.Dot(r);
    if (A < 1e-300 && E < 1e-300) {
        a = b = 0.0;
        return r.Length();
    }
    if (A < 1e-300) {
        a = 0.0;
        b = std::min(1.0, std::max(0.0, F / E));
    } else {
        double const C = d1.Dot(r);
        if (E < 1e-300) {
            b = 0.0;
            a = std::min(1.0, std::max(0.0, -C / A));
        } else {
            double const B = d1.Dot(d2), den = A * E - B * B;
            a = den > 1e-14 * A * E ? std::min(1.0, std::max(0.0, (B * F - C * E) / den)) : 0.0;
            b = (B * a + F) / E;
            if (b < 0.0) {
                b = 0.0;
                a = std::min(1.0, std::max(0.0, -C / A));
            } else if (b > 1.0) {
                b = 1.0;
                a = std::min(1.0, std::max(0.0, (B - C) / A));
            }
        }
    }
    return (P + a * d1 - (R + b * d2)).Length();
}

} // namespace

// Candidate parameter pairs of two curves closer than the limit, from their
// polylines; shared by the intersection and distance searches.
long my_curve_pair_seeds(const GkCurve& c1, const GkExtent1d& i1, const GkCurve& c2, const GkExtent1d& i2,
                         double slack, std::vector<std::pair<double, double>>& seeds, std::vector<double>* gaps,
                         double band)
{
    double runningMin = 1e300;
    seeds.clear();
    if (gaps)
        gaps->clear();
    Polyline a, b;
    long status = my_polyline(c1, i1, a);
    if (status == 1000)
        status = my_polyline(c2, i2, b);
    if (status != 1000)
        return status;
    // Runs of segments are ruled out by their boxes first, then single
    // segments by theirs.
    size_t const na = a.p.size() - 1, nb = b.p.size() - 1;
    size_t const run = 8;
    auto runBox = [run](const Polyline& l, size_t first, size_t count) {
        GkExtent3d box;
        box.Init();
        for (size_t k = first; k <= first + count && k < l.p.size(); ++k)
            box.AddPoint3d(l.p[k]);
        return box;
    };
    std::vector<GkExtent3d> runsA, runsB;
    for (size_t i = 0; i < na; i += run)
        runsA.push_back(runBox(a, i, run));
    for (size_t j = 0; j < nb; j += run)
        runsB.push_back(runBox(b, j, run));
    for (size_t ri = 0; ri < runsA.size(); ++ri) {
        for (size_t rj = 0; rj < runsB.size(); ++rj) {
            double const runGap = runsA[ri].MinimumDistance(runsB[rj]);
            if (runGap > slack || (band >= 0.0 && runGap > runningMin + band))
                continue;
            for (size_t i = ri * run; i < na && i < (ri + 1) * run; ++i) {
                GkExtent3d const boxA = runBox(a, i, 1);
                for (size_t j = rj * run; j < nb && j < (rj + 1) * run; ++j) {
                    if (boxA.MinimumDistance(runBox(b, j, 1)) > slack)
                        continue;
                    double fa = 0.0, fb = 0.0;
                    double const d = my_segment_distance(a.p[i], a.p[i + 1], b.p[j], b.p[j + 1], fa, fb);
                    if (d > slack || (band >= 0.0 && d > runningMin + band))
                        continue;
                    runningMin = d < runningMin ? d : runningMin;
                    seeds.emplace_back(a.t[i] + fa * (a.t[i + 1] - a.t[i]), b.t[j] + fb * (b.t[j + 1] - b.t[j]));
                    if (gaps)
                        gaps->push_back(d);
                }
            }
        }
    }
    return 1000;
}

// The largest chord of a polyline of the curve: a bound on how far the curve
// strays from its polyline, used to widen the seed test.
double my_curve_polyline_slack(const GkCurve& curve, const GkExtent1d& interval)
{
    Polyline a;
    if (my_polyline(curve, interval, a) != 1000)
        return 0.0;
    double longest = 0.0;
    for (size_t i = 0; i + 1 < a.p.size(); ++i)
        longest = std::max(longest, (a.p[i + 1] - a.p[i]).Length());
    return longest;
}

// ---------------------------------------------------------------------------

long GkFindCCNormalENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& done)
{
    GK_CURVE_ASSERT(x.GetSize() == 2 && f.GetSize() == 2);
    GK_CURVE_ASSERT(!jacobian || (jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2));
    ++m_lEvaluations;
    done = 0;
    if (x.GetSize() < 2 || f.GetSize() < 2)
        return 1001;
    if (!(m_eOperation == 3 || m_eOperation == 4 || m_eOperation == 5))
        return GK_FAMILY_NOT_BUILT("GkCurve");
    GkVector3d p1[3], p2[3];
    long status = m_rCurve1.Evaluate(x[0], 2, 1, p1);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (p1[1].LengthSquared() < 1e-24)
        return 1001;
    status = m_rCurve2.Evaluate(x[1], 2, 1, p2);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (p2[1].LengthSquared() < 1e-24)
        return 1001;
    GkVector3d D = p1[0] - p2[0];
    if ((m_lEvaluations == 1 || m_bCoincident) && D.LengthSquared() < m_dEps) {
        // Coincident points make the normal equations 0/0; a unit shift
        // along a tangent keeps them away from it.
        m_bCoincident = 1;
        GkVector3d g[3];
        GkVector3d T(0, 0, 0);
        status = m_rCurve1.EvaluateGeometric(x[0], 2, 1, g);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        T = g[1];
        if (T.LengthSquared() <= 1e-24) {
            status = m_rCurve2.EvaluateGeometric(x[1], 2, 1, g);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            T = g[1];
        }
        D = T.Dot(D) >= 0.0 ? D + T : D - T;
    }
    f[0] = p1[1].Dot(D);
    f[1] = p2[1].Dot(D);
    if (jacobian && jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2) {
        jacobian->SetAt(0, 0, p1[2].Dot(D) + p1[1].Dot(p1[1]));
        jacobian->SetAt(0, 1, -p1[1].Dot(p2[1]));
        jacobian->SetAt(1, 0, p1[1].Dot(p2[1]));
        jacobian->SetAt(1, 1, p2[2].Dot(D) - p2[1].Dot(p2[1]));
    }
    double const dd = D.LengthSquared();
    if (dd < m_dEps || (f[0] * f[0] / dd < m_dEps && f[1] * f[1] / dd < m_dEps))
        done = 1;
    return 1000;
}

long GkCurve::LocalCurveSolve(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                              GkSolverOperationType operation, double tolerance, const double* value,
                              const GkVector3d* vectors, double start, double otherStart, int& found,
                              GkSolution& solution) const
{
    found = 0;
    GK_CURVE_ASSERT(operation == 3 || operation == 4 || operation == 5 || operation == 6 ||
                    (operation >= 9 && operation <= 14) || operation == 18 || operation == 19 || operation == 20);
    GK_CURVE_ASSERT(gkos_Fabs(interval.GetMin() - interval.GetMax()) >= 1e-12 * (gkos_Fabs(interval.GetMin()) + 1.0));
    GK_CURVE_ASSERT(gkos_Fabs(otherInterval.GetMin() - otherInterval.GetMax()) >=
                    1e-12 * (gkos_Fabs(otherInterval.GetMin()) + 1.0));
    if (!(operation == 3 || operation == 4 || operation == 5))
        return GK_FAMILY_NOT_BUILT("GkCurve");
    GkExtentNd box(2);
    box[0] = interval;
    box[1] = otherInterval;
    double const target = value ? *value * *value : 0.0;
    GkFindCCNormalENFO equations(*this, other, 1e-24, target, operation, vectors);
    GkLocalSolveNd solver(equations, &box, nullptr);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 8);
    GkTA<double> x0(2, nullptr, 2), x(2, nullptr, 2);
    x0[0] = interval.ClampValue(start);
    x0[1] = otherInterval.ClampValue(otherStart);
    int converged = 0;
    long status = solver.SolveIt(x0, tolerance, converged, x);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (!converged && !(solver.m_lStatus == 2 && operation != 5 && operation != 6))
        return 1000;
    found = 1;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    GkVector3d p1, p2;
    status = EvaluatePoint(x[0], p1);
    if (status == 1000)
        status = other.EvaluatePoint(x[1], p2);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    solution.m_sStart.m_dValue = (p1 - p2).Length();
    solution.m_sStart.m_dParameters[0] = x[0];
    solution.m_sStart.m_dParameters[1] = x[1];
    return 1000;
}

// The closest (3) and farthest (4) pairs are refined from the closest (or
// farthest) polyline pairs and from the projections of each curve's ends
// onto the other, where a boundary extreme lies.
long GkCurve::GlobalCurveSolve(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                               GkSolverOperationType operation, double tolerance, const double* value,
                               const GkVector3d* vectors, GkSolutionRequestedType requested,
                               GkSolutionArray& solutions) const
{
    (void)requested;
    if (operation != 3 && operation != 4)
        return GK_FAMILY_NOT_BUILT("GkCurve");
    solutions.ReSet();
    int const maximum = operation == 4;
    Polyline a, b;
    long status = my_polyline(*this, interval, a);
    if (status == 1000)
        status = my_polyline(other, otherInterval, b);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    // Candidate pairs: vertex/vertex for the maximum, segment/segment for
    // the minimum; the best few are refined.
    std::vector<std::pair<double, std::pair<double, double>>> candidates;
    if (maximum) {
        for (size_t i = 0; i < a.p.size(); ++i)
            for (size_t j = 0; j < b.p.size(); ++j)
                candidates.push_back({-(a.p[i] - b.p[j]).Length(), {a.t[i], b.t[j]}});
    } else {
        double const slack = my_curve_polyline_slack(*this, interval) + my_curve_polyline_slack(other, otherInterval);
        // An upper bound from a coarse grid of vertex pairs limits the
        // segment pairs looked at.
        double best = 1e300;
        size_t const stepA = std::max<size_t>(1, a.p.size() / 128), stepB = std::max<size_t>(1, b.p.size() / 128);
        for (size_t i = 0; i < a.p.size(); i += stepA)
            for (size_t j = 0; j < b.p.size(); j += stepB)
                best = std::min(best, (a.p[i] - b.p[j]).Length());
        best = std::min(best, (a.p.back() - b.p.back()).Length());
        std::vector<std::pair<double, double>> seeds;
        std::vector<double> gaps;
        status = my_curve_pair_seeds(*this, interval, other, otherInterval, best + slack, seeds, &gaps, slack);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        for (size_t k = 0; k < seeds.size(); ++k)
            candidates.push_back({gaps[k], seeds[k]});
    }
    auto const closer = [](const auto& x, const auto& y) { return x.first < y.first; };
    if (candidates.size() > 16) {
        std::nth_element(candidates.begin(), candidates.begin() + 16, candidates.end(), closer);
        candidates.resize(16);
    }
    std::sort(candidates.begin(), candidates.end(), closer);
    double const touch = tolerance + my_curve_polyline_slack(*this, interval) +
                         my_curve_polyline_slack(other, otherInterval);
    double bestValue = maximum ? -1.0 : 1e300;
    GkSolution best;
    auto consider = [&](double s, double t, double v) {
        if (maximum ? v > bestValue : v < bestValue) {
            bestValue = v;
            best = GkSolution();
            best.m_lType = GK_ST_SINGLE_VALUE;
            best.m_lNumParameters = 2;
            best.m_sStart.m_dValue = v;
            best.m_sStart.m_dParameters[0] = s;
            best.m_sStart.m_dParameters[1] = t;
        }
    };
    for (auto& c : candidates) {
        double const s0 = c.second.first, t0 = c.second.second;
        GkVector3d p1, p2;
        if (EvaluatePoint(s0, p1) == 1000 && other.EvaluatePoint(t0, p2) == 1000)
            consider(s0, t0, (p1 - p2).Length());
        // An intersection is the closest pair; the normal equations are 0/0 there.
        if (!maximum && gkos_Fabs(c.first) <= touch) {
            int hit = 0;
            double s = 0, t = 0, d = 0;
            if (LocalCurveIntersect(interval, other, otherInterval, tolerance, s0, t0, hit, s, t, d) == 1000 && hit)
                consider(s, t, d);
        }
        GkSolution sol;
        sol.m_lNumParameters = 2;
        int got = 0;
        if (LocalCurveSolve(interval, other, otherInterval, operation, tolerance, value, vectors, s0, t0, got, sol) ==
                1000 &&
            got)
            consider(sol.m_sStart.m_dParameters[0], sol.m_sStart.m_dParameters[1], sol.m_sStart.m_dValue);
    }
    // Extremes at an end of either curve.
    for (int which = 0; which < 2; ++which) {
        const GkCurve& from = which == 0 ? *this : other;
        const GkCurve& onto = which == 0 ? other : *this;
        const GkExtent1d& fromI = which == 0 ? interval : otherInterval;
        const GkExtent1d& ontoI = which == 0 ? otherInterval : interval;
        for (double e : {fromI.GetMin(), fromI.GetMax()}) {
            GkVector3d p;
            if (from.EvaluatePoint(e, p) != 1000)
                continue;
            GkSolutionArray feet;
            if (onto.GlobalPointSolve(ontoI, operation, p, tolerance, nullptr, nullptr, 0, feet) != 1000)
                continue;
            for (unsigned long k = 0; k < feet.GetSize(); ++k) {
                double const u = feet[k].m_sStart.m_dParameters[0];
                double const v = feet[k].m_sStart.m_dValue;
                if (which == 0)
                    consider(e, u, v);
                else
                    consider(u, e, v);
            }
        }
    }
    if (best.m_lType == GK_ST_SINGLE_VALUE)
        solutions.Add(best);
    return 1000;
}
