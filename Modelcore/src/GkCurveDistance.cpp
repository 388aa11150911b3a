// Curve/curve distance: the normal equations of two curves, the local Newton
// refinement of one answer and the global closest and farthest pairs.

#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "GkCurveSolveInternal.h"
#include "gkgu_tsect.h"
#include "GkExtentNd.h"
#include "gkos_math.h"

#include <algorithm>
#include <vector>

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

// Operation 17: the smallest signed angle, seen along V from R, of the lines
// through a corner of one curve tangent to the other and of the lines tangent
// to both; candidates are collected rather than searched.
static long my_solve_min_signed_angle(GkCCGlobalSolver& solver, const GkCurve& C1, const GkExtent1d& I1,
                                      const GkCurve& C2, const GkExtent1d& I2, double tolerance,
                                      const GkVector3d* vectors, GkSolutionRequestedType requested,
                                      GkSolutionArray& solutions)
{
    solutions.ReSet();
    my_search_cache hold1(C1), hold2(C2);
    GkCurveCache* cache1 = hold1.Get();
    GkCurveCache* cache2 = hold2.Get();
    if (!cache1 || !cache2 || !vectors) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    solver.SetSolverOperation(10);
    solver.SetSolutionRequested(requested);
    solver.Set3DTolerance(tolerance);
    solver.SetBestAnswerSoFarSq(1e20);
    solver.SetNumTrees(0);
    solver.SetNumVariables(2);
    solver.SetSolutions(&solutions);
    const GkVector3d& V = vectors[0];
    const GkVector3d& R = vectors[1];
    auto add = [&](double s, double t, double value) {
        GkSolution r;
        r.m_lType = GK_ST_SINGLE_VALUE;
        r.m_lNumParameters = 2;
        r.m_lNumObjects = 2;
        r.m_sStart.m_dValue = value;
        r.m_sStart.m_dParameters[0] = s;
        r.m_sStart.m_dParameters[1] = t;
        solver.AddSortedSolution(r, 2);
    };
    for (int side = 0; side < 2; ++side) {
        const GkCurve& corner = side == 0 ? C1 : C2;
        const GkCurve& tangent = side == 0 ? C2 : C1;
        const GkExtent1d& cornerI = side == 0 ? I1 : I2;
        const GkExtent1d& tangentI = side == 0 ? I2 : I1;
        GkCurveCache* cache = side == 0 ? cache1 : cache2;
        GkTA<double> knots(0, nullptr, 0);
        long status = corner.GetKnots(knots, nullptr);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkTA<GkContinuityType>* continuities = cache->GetContinuitiesArray();
        for (unsigned long i = 0; i < knots.GetSize(); ++i) {
            double const k = knots[i];
            if (!continuities || i >= continuities->GetSize() || (*continuities)[i] > 2 || !cornerI.ContainsValue(k))
                continue;
            GkVector3d P;
            status = corner.EvaluatePoint(k, P);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            GkVector3d const triple[3] = {P, V, R};
            GkSolution buffer[32];
            GkSolutionArray answers(32, buffer);
            status = tangent.GlobalPropertyAnalysis(tangentI, GK_CURVE_PROPERTY_AXIS_ANGLE_SIGNED, nullptr, triple,
                                                    tolerance, answers);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            for (unsigned long j = 0; j < answers.GetSize(); ++j) {
                double const u = answers[j].m_sStart.m_dParameters[0];
                double a = answers[j].m_sStart.m_dValue;
                if (side == 0) {
                    add(k, u, a);
                } else {
                    double x = 3.141592653589793 - gkos_Fabs(a);
                    if (a * x > 0.0)
                        x = -x;
                    add(u, k, x);
                }
            }
        }
    }
    GkSolutionArray both;
    long status = C1.GlobalCurveSolve(I1, C2, I2, 18, tolerance, nullptr, vectors, requested, both);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    for (unsigned long j = 0; j < both.GetSize(); ++j) {
        double const s = both[j].m_sStart.m_dParameters[0], t = both[j].m_sStart.m_dParameters[1];
        GkVector3d P, Q;
        status = C1.EvaluatePoint(s, P);
        if (status == 1000)
            status = C2.EvaluatePoint(t, Q);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkVector3d W = (V * (Q - P)) * V;
        if (W.LengthSquared() <= 1e-24)
            continue;
        status = W.Unitize();
        double angle = 0.0;
        if (status == 1000)
            status = V.CCWAngleBetween(R, W, angle);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        add(s, t, angle);
    }
    return 1000;
}

// Every operation runs on the span trees of the two curve caches: the
// projected intersection through GkCCIGlobalSolver, the others through
// GkCCGlobalSolver.
long GkCurve::GlobalCurveSolve(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                               GkSolverOperationType operation, double tolerance, const double* value,
                               const GkVector3d* vectors, GkSolutionRequestedType requested,
                               GkSolutionArray& solutions) const
{
    GkSolverOperationType const op = operation;
    GK_CURVE_ASSERT((op >= 3 && op <= 6) || (op >= 9 && op <= 15) || (op >= 17 && op <= 20));
    GK_CURVE_ASSERT(vectors != nullptr || !((op >= 9 && op <= 15) || (op >= 17 && op <= 19)));
    solutions.ReSet();
    my_search_cache hold1(*this), hold2(other);
    GkCurveCache* cache1 = hold1.Get();
    GkCurveCache* cache2 = hold2.Get();
    if (!cache1 || !cache2) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    long status;
    if (op == 15) {
        GkCurve* line1 = cache1->GetAnalyticCurve();
        GkCurve* line2 = cache2->GetAnalyticCurve();
        if (line1 && line2 && line1->IsKindOf(GK_TYPE_LINE) && line2->IsKindOf(GK_TYPE_LINE) && vectors) {
            GkVector3d P0, P1, Q0, Q1;
            status = line1->EvaluatePoint(interval.GetMin(), P0);
            if (status == 1000)
                status = line1->EvaluatePoint(interval.GetMax(), P1);
            if (status == 1000)
                status = line2->EvaluatePoint(otherInterval.GetMin(), Q0);
            if (status == 1000)
                status = line2->EvaluatePoint(otherInterval.GetMax(), Q1);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            unsigned long n = 0;
            double s[2], t[2], d[2];
            GkVector3d const view = vectors[0];
            status = gkgu_SegmentSegmentProjectedIntersect(P0, P1, Q0, Q1, view, tolerance, n, s, t, d);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (n == 0)
                return 1000;
            GkSolution r;
            r.m_lType = n > 1 ? GK_ST_RANGE_OF_VALUES : GK_ST_SINGLE_VALUE;
            r.m_lNumParameters = 2;
            r.m_sStart.m_dValue = d[0];
            r.m_sStart.m_dParameters[0] = interval.Evaluate(s[0]);
            r.m_sStart.m_dParameters[1] = otherInterval.Evaluate(t[0]);
            if (n > 1) {
                r.m_sEnd.m_dValue = d[1];
                r.m_sEnd.m_dParameters[0] = interval.Evaluate(s[1]);
                r.m_sEnd.m_dParameters[1] = otherInterval.Evaluate(t[1]);
            }
            solutions.Add(r);
            return 1000;
        }
        GkCCIGlobalSolver projected(cache1->GetTree(), cache2->GetTree(), interval, otherInterval, 1);
        projected.SetSpanSlack(hold1.Slack() + hold2.Slack());
        projected.SolveIt(15, requested, tolerance + hold1.Slack() + hold2.Slack(), 1e20, vectors, solutions);
        return 1000;
    }
    GkCCGlobalSolver solver(cache1->GetTree(), cache2->GetTree(), interval, otherInterval);
    solver.SetSpanSlack(hold1.Slack() + hold2.Slack());
    // The span search refines with the local curve/curve solve, which does
    // not answer the directional, at-distance and tangent-line operations
    // yet: rather than a partial answer from the span ends, those report.
    // (Operation 17 meets the same refusal through its tangent lines, 18.)
    int const refined = op == 3 || op == 4 || op == 5;
    if (op == 17) {
        status = my_solve_min_signed_angle(solver, *this, interval, other, otherInterval, tolerance, vectors,
                                           requested, solutions);
        if (status != 1000)
            GK_CURVE_REPORT(status);
        return status;
    }
    double best = 1e20;
    if (op == 6 || op == 20) {
        if (!value) {
            GK_CURVE_REPORT(1006);
            return 1006;
        }
        solver.SetAtDistance(*value);
    }
    if (!refined)
        return GK_FAMILY_NOT_BUILT("GkCurve");
    // A negative bound is no bound: its square would turn it into one.
    if (value && (op == 9 || op == 10))
        best = *value * gkos_Fabs(*value);
    if (value && *value >= 0.0 && (op == 3 || op == 11 || op == 13))
        best = *value * *value;
    if (op == 4 || op == 12 || op == 14)
        best = value && *value >= 0.0 ? *value * *value : 0.0;
    solver.SolveIt(op, requested, tolerance, best, vectors, solutions);
    return 1000;
}
