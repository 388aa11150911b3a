// Curve/curve intersection: the projected intersection equations, the local
// refinement of one crossing and the global search for all crossings.

#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "GkExtentNd.h"
#include "gkos_math.h"

#include <algorithm>
#include <vector>

long my_curve_pair_seeds(const GkCurve& c1, const GkExtent1d& i1, const GkCurve& c2, const GkExtent1d& i2,
                         double slack, std::vector<std::pair<double, double>>& seeds, std::vector<double>* gaps,
                         double band = -1.0);
double my_curve_polyline_slack(const GkCurve& curve, const GkExtent1d& interval);

long GkCCIntersectENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& stop)
{
    GK_CURVE_ASSERT(x.GetSize() == 2 && f.GetSize() == 2);
    GK_CURVE_ASSERT(!jacobian || (jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2));
    stop = 0;
    if (x.GetSize() < 2 || f.GetSize() < 2)
        return 1001;
    GkVector3d a[2], b[2];
    long status = m_rCurveA.Evaluate(x[0], 1, 1, a);
    if (status == 1000)
        status = m_rCurveB.Evaluate(x[1], 1, 1, b);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (a[1].LengthSquared() < 1e-24 || b[1].LengthSquared() < 1e-24)
        return 1001;
    GkVector3d const D = a[0] - b[0];
    f[0] = D.Dot(m_vU);
    f[1] = D.Dot(m_vV);
    if (jacobian && jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2) {
        jacobian->SetAt(0, 0, a[1].Dot(m_vU));
        jacobian->SetAt(0, 1, -b[1].Dot(m_vU));
        jacobian->SetAt(1, 0, a[1].Dot(m_vV));
        jacobian->SetAt(1, 1, -b[1].Dot(m_vV));
    }
    return 1000;
}

namespace {

long my_run_intersect(const GkCurve& a, const GkCurve& b, const GkExtentNd& box, const GkVector3d& u,
                      const GkVector3d& v, double s0, double t0, double tolerance, int& found, double& s, double& t)
{
    GkCCIntersectENFO equations(a, b, 1e-28, u, v);
    GkLocalSolveNd solver(equations, &box, nullptr);
    solver.SetDesiredAccuracy(1e-17);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_ALL_CLAMPED, 3);
    GkTA<double> x0(2, nullptr, 2), x(2, nullptr, 2);
    x0[0] = s0;
    x0[1] = t0;
    found = 0;
    long const status = solver.SolveIt(x0, 2.0 * tolerance, found, x);
    if (status != 1000)
        return status;
    s = x[0];
    t = x[1];
    return 1000;
}

long my_pair_distance(const GkCurve& a, const GkCurve& b, double s, double t, double& d)
{
    GkVector3d p, q;
    long status = a.EvaluatePoint(s, p);
    if (status == 1000)
        status = b.EvaluatePoint(t, q);
    if (status == 1000)
        d = (p - q).Length();
    return status;
}

} // namespace

long GkCurve::LocalCurveIntersect(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                                  double tolerance, double start, double otherStart, int& found, double& t,
                                  double& otherT, double& distance) const
{
    found = 0;
    GkExtentNd box(2);
    box[0] = interval;
    box[1] = otherInterval;
    double const a0 = interval.ClampValue(start), b0 = otherInterval.ClampValue(otherStart);
    GkVector3d const axes[3] = {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)};
    for (int attempt = 0; attempt < 3; ++attempt) {
        int got = 0;
        double s = a0, u = b0;
        long status = my_run_intersect(*this, other, box, axes[attempt], axes[(attempt + 1) % 3], a0, b0, tolerance,
                                       got, s, u);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!got)
            continue;
        double d = 0.0;
        status = my_pair_distance(*this, other, s, u, d);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (d >= tolerance)
            continue;
        if (d > 1e-12) {
            // Skew tangents: solve again in the plane of both tangents.
            GkVector3d da[2], db[2];
            status = Evaluate(s, 1, 1, da);
            if (status == 1000)
                status = other.Evaluate(u, 1, 1, db);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            GkVector3d uu = da[1];
            GkVector3d vv = (uu * db[1]) * uu;
            if (vv.LengthSquared() > 1e-24) {
                status = uu.Unitize();
                if (status == 1000)
                    status = vv.Unitize();
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                int got2 = 0;
                double s2 = s, u2 = u, d2 = 0.0;
                status = my_run_intersect(*this, other, box, uu, vv, s, u, tolerance, got2, s2, u2);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                if (got2 && my_pair_distance(*this, other, s2, u2, d2) == 1000 && d2 < d) {
                    s = s2;
                    u = u2;
                    d = d2;
                }
            }
        }
        if (d > 1e-12 &&
            gkos_Fabs(interval.GetMin() - interval.GetMax()) >= 1e-12 * (gkos_Fabs(interval.GetMin()) + 1.0) &&
            gkos_Fabs(otherInterval.GetMin() - otherInterval.GetMax()) >=
                1e-12 * (gkos_Fabs(otherInterval.GetMin()) + 1.0)) {
            GkSolution closest;
            closest.m_lNumParameters = 2;
            int got3 = 0;
            if (LocalCurveSolve(interval, other, otherInterval, 3, tolerance, nullptr, nullptr, s, u, got3,
                                closest) == 1000 &&
                got3 && closest.m_sStart.m_dValue < d) {
                s = closest.m_sStart.m_dParameters[0];
                u = closest.m_sStart.m_dParameters[1];
                d = closest.m_sStart.m_dValue;
            }
        }
        found = 1;
        t = s;
        otherT = u;
        distance = d;
        return 1000;
    }
    return 1000;
}

long GkCurve::AnalyticCurveIntersect(const GkExtent1d& interval, const GkCurve& other,
                                     const GkExtent1d& otherInterval, double tolerance, int& notHandled,
                                     GkSolutionArray& solutions) const
{
    solutions.ReSet();
    notHandled = 1;
    long status = 1000;
    if (IsKindOf(GK_TYPE_LINE) || IsKindOf(GK_TYPE_ELLIPSE)) {
        if (other.IsKindOf(GK_TYPE_LINE))
            status = IntersectWithLine(interval, reinterpret_cast<const GkLine&>(other), otherInterval, tolerance,
                                       notHandled, solutions);
        else if (other.IsKindOf(GK_TYPE_ELLIPSE))
            status = IntersectWithEllipse(interval, reinterpret_cast<const GkEllipse&>(other), otherInterval,
                                          tolerance, notHandled, solutions);
        else
            return 1000;
    }
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    return 1000;
}

// Crossings are seeded where the polylines of the two curves come within
// their chord lengths of each other, refined by the local intersection (or,
// for a touching pair the projected equations cannot resolve, by the closest
// pair) and kept once each.
long GkCurve::GlobalCurveIntersect(const GkExtent1d& interval, const GkCurve& other,
                                   const GkExtent1d& otherInterval, double tolerance,
                                   GkSolutionArray& solutions) const
{
    if (IsKindOf(GK_TYPE_LINE) && other.IsKindOf(GK_TYPE_LINE)) {
        int notHandled = 1;
        long const status = AnalyticCurveIntersect(interval, other, otherInterval, tolerance, notHandled, solutions);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!notHandled)
            return 1000;
    }
    solutions.ReSet();
    double const slack = tolerance + my_curve_polyline_slack(*this, interval) +
                         my_curve_polyline_slack(other, otherInterval);
    std::vector<std::pair<double, double>> seeds;
    long status = my_curve_pair_seeds(*this, interval, other, otherInterval, slack, seeds, nullptr);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    // Seeds from neighbouring polyline segments lead to a crossing already
    // found; a sample step around each found crossing is skipped.
    double stepA = 0.0, stepB = 0.0;
    {
        std::vector<double> params;
        my_curve_sample_parameters(*this, interval, 8, params);
        for (size_t i = 0; i + 1 < params.size(); ++i)
            stepA = std::max(stepA, params[i + 1] - params[i]);
        my_curve_sample_parameters(other, otherInterval, 8, params);
        for (size_t i = 0; i + 1 < params.size(); ++i)
            stepB = std::max(stepB, params[i + 1] - params[i]);
    }
    std::vector<GkSolution> hits;
    for (auto& seed : seeds) {
        int near = 0;
        for (auto& h : hits)
            if (gkos_Fabs(h.m_sStart.m_dParameters[0] - seed.first) < 0.5 * stepA &&
                gkos_Fabs(h.m_sStart.m_dParameters[1] - seed.second) < 0.5 * stepB)
                near = 1;
        if (near)
            continue;
        int got = 0;
        double s = 0, u = 0, d = 0;
        status = LocalCurveIntersect(interval, other, otherInterval, tolerance, seed.first, seed.second, got, s, u, d);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!got) {
            GkSolution closest;
            closest.m_lNumParameters = 2;
            if (LocalCurveSolve(interval, other, otherInterval, 3, tolerance, nullptr, nullptr, seed.first,
                                seed.second, got, closest) != 1000)
                got = 0;
            if (got) {
                s = closest.m_sStart.m_dParameters[0];
                u = closest.m_sStart.m_dParameters[1];
                d = closest.m_sStart.m_dValue;
            }
            if (!got || d >= tolerance)
                continue;
        }
        // One crossing found from several seeds counts once.
        GkVector3d p;
        if (EvaluatePoint(s, p) != 1000)
            continue;
        int duplicate = 0;
        for (auto& h : hits) {
            GkVector3d q;
            if (EvaluatePoint(h.m_sStart.m_dParameters[0], q) == 1000 && (p - q).Length() < tolerance &&
                gkos_Fabs(h.m_sStart.m_dParameters[1] - u) <
                    1e-6 * (1.0 + otherInterval.GetLength()) + 1e-3 * otherInterval.GetLength()) {
                duplicate = 1;
                if (d < h.m_sStart.m_dValue) {
                    h.m_sStart.m_dParameters[0] = s;
                    h.m_sStart.m_dParameters[1] = u;
                    h.m_sStart.m_dValue = d;
                }
                break;
            }
        }
        if (duplicate)
            continue;
        GkSolution h;
        h.m_lType = GK_ST_SINGLE_VALUE;
        h.m_lNumParameters = 2;
        h.m_sStart.m_dParameters[0] = s;
        h.m_sStart.m_dParameters[1] = u;
        h.m_sStart.m_dValue = d;
        hits.push_back(h);
    }
    std::sort(hits.begin(), hits.end(), [](const GkSolution& a, const GkSolution& b) {
        if (a.m_sStart.m_dParameters[0] != b.m_sStart.m_dParameters[0])
            return a.m_sStart.m_dParameters[0] < b.m_sStart.m_dParameters[0];
        return a.m_sStart.m_dParameters[1] < b.m_sStart.m_dParameters[1];
    });
    for (auto& h : hits)
        solutions.Add(h);
    return 1000;
}

// A crossing of a curve with itself pairs two parameters at least a sample
// step apart; seeds along the diagonal (neighbouring segments) are skipped.
long GkCurve::GlobalCurveSelfIntersect(const GkExtent1d& interval, double tolerance, GkSolutionArray& solutions) const
{
    solutions.ReSet();
    std::vector<double> params;
    my_curve_sample_parameters(*this, interval, 8, params);
    double step = 0.0;
    for (size_t i = 0; i + 1 < params.size(); ++i)
        step = std::max(step, params[i + 1] - params[i]);
    double const slack = tolerance + my_curve_polyline_slack(*this, interval);
    std::vector<std::pair<double, double>> seeds;
    long status = my_curve_pair_seeds(*this, interval, *this, interval, slack, seeds, nullptr);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    std::vector<GkSolution> hits;
    for (auto& seed : seeds) {
        if (seed.second - seed.first < 2.0 * step)
            continue;
        int near = 0;
        for (auto& h : hits)
            if (gkos_Fabs(h.m_sStart.m_dParameters[0] - seed.first) < step &&
                gkos_Fabs(h.m_sStart.m_dParameters[1] - seed.second) < step)
                near = 1;
        if (near)
            continue;
        int got = 0;
        double s = 0, u = 0, d = 0;
        // Each side of the pair searches its own stretch, so the solve cannot
        // slide onto the trivial answer s = u.
        double const mid = (seed.first + seed.second) / 2.0;
        GkExtent1d const first(interval.GetMin(), mid), second(mid, interval.GetMax());
        status = LocalCurveIntersect(first, *this, second, tolerance, seed.first, seed.second, got, s, u, d);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!got || u - s < 1e-12 || gkos_Fabs(u - s) < step)
            continue;
        int again = 0;
        for (auto& h : hits)
            if (gkos_Fabs(h.m_sStart.m_dParameters[0] - s) < 1e-9 * (1.0 + interval.GetLength()) &&
                gkos_Fabs(h.m_sStart.m_dParameters[1] - u) < 1e-9 * (1.0 + interval.GetLength()))
                again = 1;
        if (again)
            continue;
        GkSolution h;
        h.m_lType = GK_ST_SINGLE_VALUE;
        h.m_lNumParameters = 2;
        h.m_sStart.m_dParameters[0] = s;
        h.m_sStart.m_dParameters[1] = u;
        h.m_sStart.m_dValue = d;
        hits.push_back(h);
    }
    std::sort(hits.begin(), hits.end(), [](const GkSolution& a, const GkSolution& b) {
        return a.m_sStart.m_dParameters[0] < b.m_sStart.m_dParameters[0];
    });
    for (auto& h : hits)
        solutions.Add(h);
    return 1000;
}
