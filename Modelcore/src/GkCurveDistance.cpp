// Curve/curve distance: the normal equations of two curves, the local Newton
// refinement of one answer and the global closest and farthest pairs.

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "GkCurveSolveInternal.h"
#include "gkgu_tsect.h"
#include "GkExtentNd.h"
#include "GkOffsetCurve.h"
#include "GkProjectedCurve.h"
#include "gkos_math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------

// The part of x normal to v, scaled by |v|^2: the projected problems never
// need v to be of unit length.
static GkVector3d my_normal_part(const GkVector3d& v, const GkVector3d& x)
{
    return (v * x) * v;
}

// The derivative of x's unit vector, zero where x vanishes (the callers'
// equations tolerate it; the unit vector's own failure is theirs to judge).
static GkVector3d my_unit_derivative(const GkVector3d& x, const GkVector3d& dx)
{
    return x.LengthSquared() > 1e-24 ? x.UnitizedDerivative(dx) : GkVector3d(0.0, 0.0, 0.0);
}

long GkFindCCNormalENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& done)
{
    GK_CURVE_ASSERT(x.GetSize() == 2 && f.GetSize() == 2);
    GK_CURVE_ASSERT(!jacobian || (jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2));
    ++m_lEvaluations;
    done = 0;
    if (x.GetSize() < 2 || f.GetSize() < 2)
        return 1001;
    GkSolverOperationType const op = m_eOperation;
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
    if ((m_lEvaluations == 1 || m_bCoincident) && op != 6 && op != 18 && D.LengthSquared() < m_dEps) {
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
    int const directional = (op >= 10 && op <= 14) || op == 18 || op == 19;
    if (directional && !m_pVectors) {
        GK_CURVE_REPORT(1001);
        return 1001;
    }
    int const withJacobian = jacobian && jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2;
    double j00 = 0.0, j01 = 0.0, j10 = 0.0, j11 = 0.0;
    // Squared length the convergence test of the normal problems divides by.
    double dd = -1.0;
    if (op == 6) {
        GkVector3d const E = p2[0] - p1[0];
        GkVector3d T1 = p1[1], T2 = p2[1];
        status = T1.Unitize();
        if (status == 1000)
            status = T2.Unitize();
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkVector3d const dT1 = p1[1].UnitizedDerivative(p1[2]);
        GkVector3d const dT2 = p2[1].UnitizedDerivative(p2[2]);
        double const g = p1[1].Dot(D) * p2[1].Dot(E) < 0.0 ? -1.0 : 1.0;
        f[0] = T1.Dot(D) - g * T2.Dot(E);
        f[1] = D.Dot(D) - m_dTarget;
        j00 = dT1.Dot(D) + T1.Dot(p1[1]) + g * T2.Dot(p1[1]);
        j01 = -(T1.Dot(p2[1]) + g * dT2.Dot(E) + g * T2.Dot(p2[1]));
        j10 = 2.0 * p1[1].Dot(D);
        j11 = -2.0 * p2[1].Dot(D);
        // Parallel tangents make every pair equally inclined: never a root.
        if ((T1 * T2).LengthSquared() < 1e-12) {
            f[0] += 1.0;
            f[1] += 1.0;
        }
    } else if (op >= 10 && op <= 12) {
        const GkVector3d& V0 = m_pVectors[0];
        const GkVector3d& V1 = m_pVectors[1];
        GkVector3d const N = V1 * V0;
        GkVector3d const B = p1[0] - p2[0];
        GkVector3d const A = p1[1] * V0;
        f[0] = A.Dot(p2[1]);
        f[1] = B.Dot(N);
        j00 = (p1[2] * V0).Dot(p2[1]);
        j01 = A.Dot(p2[2]);
        j10 = p1[1].Dot(N);
        j11 = -p2[1].Dot(N);
    } else if (op == 13 || op == 14 || op == 18) {
        const GkVector3d& V = m_pVectors[0];
        GkVector3d const Dn = my_normal_part(V, D);
        GkVector3d const a1 = my_normal_part(V, p1[1]), b1 = my_normal_part(V, p1[2]);
        GkVector3d const a2 = my_normal_part(V, p2[1]), b2 = my_normal_part(V, p2[2]);
        if (op == 18) {
            // Tangent lines through coincident points have no direction.
            if (Dn.LengthSquared() < m_dEps)
                return 1001;
            GkVector3d const u = a1 * Dn, v = a2 * Dn;
            f[0] = u.Dot(u);
            f[1] = v.Dot(v);
            j00 = 2.0 * u.Dot(b1 * Dn);
            j01 = -2.0 * u.Dot(a1 * a2);
            j10 = 2.0 * v.Dot(a2 * a1);
            j11 = 2.0 * v.Dot(b2 * Dn);
        } else {
            f[0] = a1.Dot(Dn);
            f[1] = a2.Dot(Dn);
            j00 = b1.Dot(Dn) + a1.Dot(a1);
            j01 = -a1.Dot(a2);
            j10 = a1.Dot(a2);
            j11 = b2.Dot(Dn) - a2.Dot(a2);
            dd = Dn.LengthSquared();
        }
    } else if (op == 19) {
        const GkVector3d& A = m_pVectors[0];
        const GkVector3d& C = m_pVectors[1];
        GkVector3d const R1 = my_normal_part(A, p1[1]), R2 = my_normal_part(A, p2[1]);
        GkVector3d const W1 = my_normal_part(A, p1[0] - C), W2 = my_normal_part(A, p2[0] - C);
        // A tangent running along the axis has no direction about it: its
        // unit vector stays zero.
        GkVector3d U1(0.0, 0.0, 0.0), U2(0.0, 0.0, 0.0);
        if (R1.LengthSquared() >= 1e-24) {
            U1 = R1;
            U1.Unitize();
        }
        if (R2.LengthSquared() >= 1e-24) {
            U2 = R2;
            U2.Unitize();
        }
        GkVector3d const dU1 = my_unit_derivative(R1, my_normal_part(A, p1[2]));
        GkVector3d const dU2 = my_unit_derivative(R2, my_normal_part(A, p2[2]));
        double const g = R1.Dot(W1) * R2.Dot(W2) < 0.0 ? -1.0 : 1.0;
        f[0] = W1.Dot(W1) - W2.Dot(W2);
        f[1] = W1.Dot(U1) - g * W2.Dot(U2);
        j00 = 2.0 * W1.Dot(R1);
        j01 = -2.0 * W2.Dot(R2);
        j10 = R1.Dot(U1) + W1.Dot(dU1);
        j11 = -g * (R2.Dot(U2) + W2.Dot(dU2));
    } else {
        f[0] = p1[1].Dot(D);
        f[1] = p2[1].Dot(D);
        j00 = p1[2].Dot(D) + p1[1].Dot(p1[1]);
        j01 = -p1[1].Dot(p2[1]);
        j10 = p1[1].Dot(p2[1]);
        j11 = p2[2].Dot(D) - p2[1].Dot(p2[1]);
        if (op == 3 || op == 4 || op == 5)
            dd = D.LengthSquared();
    }
    if (withJacobian) {
        jacobian->SetAt(0, 0, j00);
        jacobian->SetAt(0, 1, j01);
        jacobian->SetAt(1, 0, j10);
        jacobian->SetAt(1, 1, j11);
    }
    if (dd >= 0.0 && (dd < m_dEps || (f[0] * f[0] / dd < m_dEps && f[1] * f[1] / dd < m_dEps)))
        done = 1;
    return 1000;
}

// Operation 20: the circle of radius d touching both curves is centred where
// the two curves, each offset by d towards the other, cross.
static long my_local_tangent_circle(const GkCurve& C1, const GkExtent1d& I1, const GkCurve& C2,
                                    const GkExtent1d& I2, double tolerance, double d, double s0, double t0,
                                    int& found, GkSolution& solution)
{
    GkVector3d a[2], b[2];
    long status = C1.Evaluate(s0, 1, 1, a);
    if (status == 1000)
        status = C2.Evaluate(t0, 1, 1, b);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkVector3d N = a[1] * b[1];
    if (N.LengthSquared() < 1e-24)
        return 1000;
    status = N.Unitize();
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    double d1 = d, d2 = d;
    if ((a[1] * N).Dot(b[0] - a[0]) < 0.0)
        d1 = -d1;
    if ((b[1] * N).Dot(a[0] - b[0]) < 0.0)
        d2 = -d2;
    GkOffsetCurve O1(3, C1, I1, N, d1);
    GkOffsetCurve O2(3, C2, I2, N, d2);
    int got = 0;
    double s = s0, t = t0, distance = 0.0;
    status = O1.LocalCurveIntersect(I1, O2, I2, tolerance, s0, t0, got, s, t, distance);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (!got)
        return 1000;
    GkVector3d x1, x2;
    status = O1.EvaluatePoint(s, x1);
    if (status == 1000)
        status = O2.EvaluatePoint(t, x2);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkVector3d const X = 0.5 * (x1 + x2);
    found = 1;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_lNumParameters = 5;
    solution.m_sStart.m_dValue = distance;
    solution.m_sStart.m_dParameters[0] = s;
    solution.m_sStart.m_dParameters[1] = t;
    solution.m_sStart.m_dParameters[2] = X.x;
    solution.m_sStart.m_dParameters[3] = X.y;
    solution.m_sStart.m_dParameters[4] = X.z;
    return 1000;
}

long GkCurve::LocalCurveSolve(const GkExtent1d& interval, const GkCurve& other, const GkExtent1d& otherInterval,
                              GkSolverOperationType operation, double tolerance, const double* value,
                              const GkVector3d* vectors, double start, double otherStart, int& found,
                              GkSolution& solution) const
{
    found = 0;
    GkSolverOperationType const op = operation;
    GK_CURVE_ASSERT(op == 3 || op == 4 || op == 5 || op == 6 || (op >= 9 && op <= 14) || op == 18 || op == 19 ||
                    op == 20);
    GK_CURVE_ASSERT(gkos_Fabs(interval.GetMin() - interval.GetMax()) >= 1e-12 * (gkos_Fabs(interval.GetMin()) + 1.0));
    GK_CURVE_ASSERT(gkos_Fabs(otherInterval.GetMin() - otherInterval.GetMax()) >=
                    1e-12 * (gkos_Fabs(otherInterval.GetMin()) + 1.0));
    GK_CURVE_ASSERT(vectors != nullptr || !((op >= 9 && op <= 14) || op == 18 || op == 19));
    long status;
    if (op == 20) {
        if (!value) {
            GK_CURVE_REPORT(1006);
            return 1006;
        }
        return my_local_tangent_circle(*this, interval, other, otherInterval, tolerance, *value, start, otherStart,
                                       found, solution);
    }
    if (op == 9) {
        if (!vectors) {
            GK_CURVE_REPORT(1001);
            return 1001;
        }
        const GkVector3d& V = vectors[0];
        GkVector3d normal = V;
        status = normal.Unitize();
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkVector3d const origin(0.0, 0.0, 0.0);
        GkProjectedCurve PC1, PC2;
        PC1.SetCanonical(*this, origin, normal, GK_PROJECTION_PARALLEL);
        PC2.SetCanonical(other, origin, normal, GK_PROJECTION_PARALLEL);
        int got = 0;
        double s = start, t = otherStart, distance = 0.0;
        status = PC1.LocalCurveIntersect(interval, PC2, otherInterval, tolerance, start, otherStart, got, s, t,
                                         distance);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (got) {
            GkVector3d P1, P2;
            status = EvaluatePoint(s, P1);
            if (status == 1000)
                status = other.EvaluatePoint(t, P2);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            GkVector3d const H = P2 - P1;
            found = 1;
            solution.m_lType = GK_ST_SINGLE_VALUE;
            solution.m_lNumParameters = 2;
            solution.m_sStart.m_dValue = H.Dot(V) < 0.0 ? -H.Length() : H.Length();
            solution.m_sStart.m_dParameters[0] = s;
            solution.m_sStart.m_dParameters[1] = t;
            return 1000;
        }
        // Projections that only touch: the pair where the tangents look
        // parallel and the connecting segment runs along V.
        GkVector3d a[2], b[2];
        status = Evaluate(start, 1, 1, a);
        if (status == 1000)
            status = other.Evaluate(otherStart, 1, 1, b);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkVector3d n = a[1] * V;
        if (n.LengthSquared() < 1e-24)
            return 1000;
        status = n.Unitize();
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        double const big = std::max(gkos_Fabs(b[0].x), std::max(gkos_Fabs(b[0].y), gkos_Fabs(b[0].z)));
        if (gkos_Fabs(n.Dot(b[0] - a[0])) > 1e-6 * (1.0 + big) || n.Dot(b[1]) > 1e-6)
            return 1000;
        GkVector3d const pair[2] = {n, V};
        GkSolution touch = solution;
        int touched = 0;
        status = LocalCurveSolve(interval, other, otherInterval, 10, tolerance, value, pair, start, otherStart,
                                 touched, touch);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!touched)
            return 1000;
        GkVector3d P1, P2;
        status = EvaluatePoint(touch.m_sStart.m_dParameters[0], P1);
        if (status == 1000)
            status = other.EvaluatePoint(touch.m_sStart.m_dParameters[1], P2);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkVector3d const L = P2 - P1;
        double const LL = L.LengthSquared(), VV = V.LengthSquared();
        if (LL < 1e-24 || !(VV > 0.0))
            return 1000;
        double c = gkos_Fabs(L.Dot(V)) / gkos_Sqrt(LL * VV);
        c = std::min(1.0, c);
        if (gkos_ArcCosine(c) > 0.017453292519943295)
            return 1000;
        found = 1;
        solution = touch;
        return 1000;
    }
    GkExtentNd box(2);
    box[0] = interval;
    box[1] = otherInterval;
    double const target = value ? *value * *value : 0.0;
    GkFindCCNormalENFO equations(*this, other, 1e-24, target, op, vectors);
    GkLocalSolveNd solver(equations, &box, nullptr);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 8);
    if (op == 6)
        solver.SetMaximumItterations(300);
    GkTA<double> x0(2, nullptr, 2), x(2, nullptr, 2);
    x0[0] = interval.ClampValue(start);
    x0[1] = otherInterval.ClampValue(otherStart);
    int converged = 0;
    status = solver.SolveIt(x0, tolerance, converged, x);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    // A stop against the box is the best a minimum or maximum can do there,
    // but no answer of the operations that want every exact root: a tangent
    // line stopped at a span's end is not tangent.
    if (!converged && !(solver.m_lStatus == 2 && op != 5 && op != 6 && op != 18))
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
    double result = (p1 - p2).Length();
    if (op == 19 && vectors)
        result = my_get_proj_signed_angle(p1, p2, vectors[1], vectors[0], vectors[2]);
    else if (op >= 10 && op <= 12 && vectors)
        result = my_get_proj_dist(other, x[1], p1, vectors[0], 1, vectors[1], op);
    else if ((op == 13 || op == 14) && vectors)
        result = my_get_proj_dist(other, x[1], p1, vectors[0], 1, vectors[0], op);
    solution.m_sStart.m_dValue = result;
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

namespace {

// Whether every span below a node of a curve cache's tree lies beyond the
// interval, before its start or after its end: the node's spans are a run of
// consecutive spans of the cache, its first leaf the first of the run and its
// last leaf the last, so the run starts where the first leaf's record starts
// and ends where the last one's ends. False whenever a leaf has no record of
// its own to read.
int my_run_beyond(const GkTreeNode* node, const GkExtent1d& interval)
{
    const GkTreeNode* first = node;
    while (first->m_pChild1 || first->m_pChild2)
        first = first->m_pChild1 ? first->m_pChild1 : first->m_pChild2;
    const GkTreeNode* last = node;
    while (last->m_pChild1 || last->m_pChild2)
        last = last->m_pChild2 ? last->m_pChild2 : last->m_pChild1;
    GkBezierSpan* a = my_node_span(first);
    GkBezierSpan* b = my_node_span(last);
    if (!a || !b)
        return 0;
    const qd_knotvector* ka = a->GetBezierPtr()->knotvector;
    const qd_knotvector* kb = b->GetBezierPtr()->knotvector;
    if (!ka || !ka->knots || !kb || !kb->knots)
        return 0;
    return kb->knots[kb->last] < interval.GetMin() || ka->knots[0] > interval.GetMax();
}

// The shape a node's spans keep to across the view, in a frame of the plane
// across it: for a leaf the polygon of its span's control points (the span
// lies in their hull, its weights being positive), for a node above the
// leaves its box, which holds every span below (each leaf's box is that of
// its control points, each node's the union of its children's).
struct MySeenShape {
    const GkTreeNode* node = nullptr;
    int usable = 0;
    int polygon = 0;
    int count = 0;
    double xy[8][2];
    GkVector3d centre, half;
    double scale = 0.0;
    // A polygon's own test directions, across and along each line through
    // two of its points, with its extent along each, and its extent along
    // the three directions of the box edges.
    int axes = 0;
    double dir[56][2];
    double own[56][2];
    double fixed[3][2];
};

// The intersection search along a view, which also turns away a pair of
// nodes when the spans below either one all lie beyond its search interval.
// The local solve of every pair of spans below them would end without an
// answer, at the latest at its clip of each span to its interval (a span's
// record lies within its run, so it ends before the interval starts or
// starts after it ends), every test before the clip only ending the pair
// too; and the search steps between, the tests and the splits of the nodes,
// change nothing: the pairs left are solved in the same order, with the
// same answers. Most of the spans a silhouette's search meets lie on the rest of
// the curve of the piece of edge asked about.
// Where the spans are the curves' own pieces it also turns away a pair of
// nodes whose shapes keep farther apart across the view than the tolerance,
// with room for the rounding of the projected distances: every crossing,
// contact, end foot or coincidence a local solve of the spans below could
// answer lies on both spans within the tolerance of each other across the
// view, so none of them answers, and the pairs left are solved as before.
// The round box test of the search passes most pairs of a straight edge and
// the pieces of a rim that keep well off it.
class MyViewIntersectSolver : public GkCCIGlobalSolver {
public:
    MyViewIntersectSolver(GkTree* tree1, GkTree* tree2, const GkExtent1d& interval1, const GkExtent1d& interval2,
                          int exact, const GkVector3d& view)
        : GkCCIGlobalSolver(tree1, tree2, interval1, interval2, 1), m_rRange1(interval1), m_rRange2(interval2)
    {
        GkVector3d n = view;
        if (!exact || view.LengthSquared() < 1e-24 || n.Unitize() != 1000)
            return;
        GkVector3d const axis =
            gkos_Fabs(n.x) <= gkos_Fabs(n.y) && gkos_Fabs(n.x) <= gkos_Fabs(n.z)
                ? GkVector3d(1.0, 0.0, 0.0)
                : (gkos_Fabs(n.y) <= gkos_Fabs(n.z) ? GkVector3d(0.0, 1.0, 0.0) : GkVector3d(0.0, 0.0, 1.0));
        m_vU = n * axis;
        if (m_vU.Unitize() != 1000)
            return;
        m_vV = n * m_vU;
        if (m_vV.Unitize() != 1000)
            return;
        // The box edges run along the axes: across the view each is seen
        // along the axis's image in the frame, and its normal there is a
        // direction the boxes are tested along.
        double const images[3][2] = {{m_vU.x, m_vV.x}, {m_vU.y, m_vV.y}, {m_vU.z, m_vV.z}};
        for (int k = 0; k < 3; ++k) {
            double const length = std::sqrt(images[k][0] * images[k][0] + images[k][1] * images[k][1]);
            m_bFixed[k] = length > 1e-9 ? 1 : 0;
            m_dFixed[k][0] = m_bFixed[k] ? -images[k][1] / length : 0.0;
            m_dFixed[k][1] = m_bFixed[k] ? images[k][0] / length : 0.0;
        }
        m_bFrame = 1;
    }
    virtual long BranchMayContainAnswers(GkTreeNode** pair)
    {
        // With a usable view the search's own test answers only yes or no
        // (its projection onto the plane across the view cannot fail), so
        // the tests are taken cheapest first.
        if (m_bFrame) {
            if (my_run_beyond(pair[0], m_rRange1) || my_run_beyond(pair[1], m_rRange2))
                return 0;
            if (my_seen_apart(pair[0], pair[1]))
                return 0;
            return GkGlobalSolver::BranchMayContainAnswers(pair);
        }
        long const answer = GkGlobalSolver::BranchMayContainAnswers(pair);
        if (answer != 1)
            return answer;
        return my_run_beyond(pair[0], m_rRange1) || my_run_beyond(pair[1], m_rRange2) ? 0 : 1;
    }

private:
    const MySeenShape& my_shape(const GkTreeNode* node, int which)
    {
        MySeenShape& shape = m_sShapes[which];
        if (shape.node == node)
            return shape;
        shape.node = node;
        shape.usable = 0;
        shape.polygon = 0;
        shape.axes = 0;
        shape.scale = 0.0;
        if (!node->m_pChild1 && !node->m_pChild2) {
            // A leaf: the polygon of its own span.
            GkBezierSpan* span = node->m_lKind == 1 ? my_node_span(node) : nullptr;
            const qd_curve* bezier = span ? span->GetBezierPtr() : nullptr;
            if (!bezier || !bezier->polygon || !bezier->polygon->points)
                return shape;
            int const last = bezier->polygon->last;
            if (last < 0 || last >= 8)
                return shape;
            const qd_cpoint* P = bezier->polygon->points;
            int const plain = P[0].w == -DBL_MAX;
            for (int i = 0; i <= last; ++i) {
                if (P[i].z == DBL_MAX || (P[i].w == -DBL_MAX) != (plain != 0) || (!plain && !(P[i].w > 0.0)))
                    return shape;
                GkVector3d const e = gkcache_EuclideanPoint(P[i]);
                if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z))
                    return shape;
                shape.scale = std::fmax(shape.scale, e.GetMaxDimension());
                shape.xy[i][0] = e.Dot(m_vU);
                shape.xy[i][1] = e.Dot(m_vV);
            }
            shape.count = last + 1;
            shape.polygon = 1;
            shape.axes = 0;
            for (int i = 0; i < shape.count; ++i)
                for (int j = i + 1; j < shape.count; ++j) {
                    double const dx = shape.xy[j][0] - shape.xy[i][0], dy = shape.xy[j][1] - shape.xy[i][1];
                    double const length = std::sqrt(dx * dx + dy * dy);
                    if (!(length > 1e-9 * (1.0 + shape.scale)))
                        continue;
                    double const ex = dx / length, ey = dy / length;
                    double const both[2][2] = {{-ey, ex}, {ex, ey}};
                    for (const auto& d : both) {
                        shape.dir[shape.axes][0] = d[0];
                        shape.dir[shape.axes][1] = d[1];
                        my_extent(shape, d[0], d[1], shape.own[shape.axes][0], shape.own[shape.axes][1]);
                        ++shape.axes;
                    }
                }
            for (int k = 0; k < 3; ++k)
                if (m_bFixed[k])
                    my_extent(shape, m_dFixed[k][0], m_dFixed[k][1], shape.fixed[k][0], shape.fixed[k][1]);
            shape.usable = 1;
            return shape;
        }
        GkVector3d const lo = node->m_sBox.GetMin(), hi = node->m_sBox.GetMax();
        if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(lo.z) || !std::isfinite(hi.x) ||
            !std::isfinite(hi.y) || !std::isfinite(hi.z) || !(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z))
            return shape;
        shape.centre = 0.5 * (lo + hi);
        shape.half = 0.5 * (hi - lo);
        shape.scale = std::fmax(lo.GetMaxDimension(), hi.GetMaxDimension());
        shape.usable = 1;
        return shape;
    }

    // The shape's extent along a unit direction of the frame's plane.
    void my_extent(const MySeenShape& shape, double a, double b, double& lo, double& hi) const
    {
        if (shape.polygon) {
            lo = 1e300;
            hi = -1e300;
            for (int i = 0; i < shape.count; ++i) {
                double const x = shape.xy[i][0] * a + shape.xy[i][1] * b;
                lo = x < lo ? x : lo;
                hi = x > hi ? x : hi;
            }
            return;
        }
        GkVector3d const N = a * m_vU + b * m_vV;
        double const c = shape.centre.Dot(N);
        double const r = gkos_Fabs(N.x) * shape.half.x + gkos_Fabs(N.y) * shape.half.y + gkos_Fabs(N.z) * shape.half.z;
        lo = c - r;
        hi = c + r;
    }

    // Whether the two nodes' shapes lie more than the tolerance apart along
    // the normal of a box's edge seen across the view, or along or across a
    // line through two points of a polygon.
    int my_seen_apart(const GkTreeNode* node1, const GkTreeNode* node2)
    {
        const MySeenShape& one = my_shape(node1, 0);
        const MySeenShape& two = my_shape(node2, 1);
        if (!one.usable || !two.usable)
            return 0;
        double const need = m_dTolerance + 1e-9 * (1.0 + std::fmax(one.scale, two.scale));
        auto apart = [need](double lo1, double hi1, double lo2, double hi2) {
            return lo2 - hi1 >= need || lo1 - hi2 >= need;
        };
        if (!one.polygon || !two.polygon)
            for (int k = 0; k < 3; ++k) {
                if (!m_bFixed[k])
                    continue;
                double lo1 = 0.0, hi1 = 0.0, lo2 = 0.0, hi2 = 0.0;
                if (one.polygon) {
                    lo1 = one.fixed[k][0];
                    hi1 = one.fixed[k][1];
                } else {
                    my_extent(one, m_dFixed[k][0], m_dFixed[k][1], lo1, hi1);
                }
                if (two.polygon) {
                    lo2 = two.fixed[k][0];
                    hi2 = two.fixed[k][1];
                } else {
                    my_extent(two, m_dFixed[k][0], m_dFixed[k][1], lo2, hi2);
                }
                if (apart(lo1, hi1, lo2, hi2))
                    return 1;
            }
        for (int i = 0; i < one.axes; ++i) {
            double lo2 = 0.0, hi2 = 0.0;
            my_extent(two, one.dir[i][0], one.dir[i][1], lo2, hi2);
            if (apart(one.own[i][0], one.own[i][1], lo2, hi2))
                return 1;
        }
        for (int i = 0; i < two.axes; ++i) {
            double lo1 = 0.0, hi1 = 0.0;
            my_extent(one, two.dir[i][0], two.dir[i][1], lo1, hi1);
            if (apart(lo1, hi1, two.own[i][0], two.own[i][1]))
                return 1;
        }
        return 0;
    }

    const GkExtent1d& m_rRange1;
    const GkExtent1d& m_rRange2;
    int m_bFrame = 0;
    GkVector3d m_vU, m_vV;
    MySeenShape m_sShapes[2];
    int m_bFixed[3] = {0, 0, 0};
    double m_dFixed[3][2];
};

} // namespace

namespace {

// Of a plain B-spline only one straight span has a line for its analytic
// form: the form of any other is never a line, and making it (the circle of
// an arc) cost more than the rest of a question that needs only lines.
int my_may_stand_for_line(const GkCurveCache& cache)
{
    const GkCurve* curve = cache.GetCurve();
    if (!curve || curve->GetType() != GK_TYPE_BSPLINE_CURVE)
        return 1;
    return curve->GetDegree() == 1 && static_cast<const GkBSplineCurve*>(curve)->GetNumberControlPoints() == 2;
}

} // namespace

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
    // Two lines met along a view are answered by their analytic forms alone,
    // before any span is cut; every other solve searches the span trees.
    my_search_cache hold1(*this, 1), hold2(other, 1);
    GkCurveCache* cache1 = hold1.Get();
    GkCurveCache* cache2 = hold2.Get();
    if (!cache1 || !cache2) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    long status;
    if (op == 15 && my_may_stand_for_line(*cache1) && my_may_stand_for_line(*cache2)) {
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
    }
    if (!hold1.Searchable() || !hold2.Searchable()) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    if (op == 15) {
        // The spans of B-spline curves are the curves' own pieces.
        int const exact = hold1.Slack() == 0.0 && hold2.Slack() == 0.0 && IsKindOf(GK_TYPE_BSPLINE_CURVE) &&
                          other.IsKindOf(GK_TYPE_BSPLINE_CURVE) && vectors;
        MyViewIntersectSolver projected(cache1->GetTree(), cache2->GetTree(), interval, otherInterval, exact,
                                        vectors ? vectors[0] : GkVector3d(0.0, 0.0, 1.0));
        projected.SetSpanSlack(hold1.Slack() + hold2.Slack());
        projected.SolveIt(15, requested, tolerance + hold1.Slack() + hold2.Slack(), 1e20, vectors, solutions);
        return 1000;
    }
    GkCCGlobalSolver solver(cache1->GetTree(), cache2->GetTree(), interval, otherInterval);
    solver.SetSpanSlack(hold1.Slack() + hold2.Slack());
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
