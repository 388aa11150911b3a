// Point projection onto any curve: the distance-extremum and at-distance
// equations, the local Newton refinement and the global search over an
// interval.

#include "GkCurve.h"
#include "GkBSplineCurve.h"
#include "GkCurveInternal.h"
#include "GkCurveSolveInternal.h"
#include "GkExtentNd.h"
#include "GkSolutionRoomInternal.h"
#include "GkSolveBudget.h"
#include "GkSolveBudgetInternal.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

// A foot lies exactly on an interval end only when it is there to rounding;
// a foot merely within the drop tolerance of an end is a foot of its own.
double my_end_tolerance(const GkVector3d& p)
{
    return 1e-12 * (1.0 + p.GetMaxDimension());
}

} // namespace

// The sample parameters of an interval, knot spans split evenly; shared by
// the global searches of the curve family.
void my_curve_sample_parameters(const GkCurve& curve, const GkExtent1d& interval, unsigned long perSpan,
                                std::vector<double>& out)
{
    out.clear();
    double const a = interval.GetMin(), b = interval.GetMax();
    std::vector<double> breaks;
    breaks.push_back(a);
    GkTA<double> knots(0, nullptr, 0);
    if (curve.GetKnots(knots, nullptr) == 1000) {
        double const eps = 1e-12 * (1.0 + gkos_Fabs(a) + gkos_Fabs(b));
        for (unsigned long i = 0; i < knots.GetSize(); ++i) {
            double const k = knots[i];
            if (k > a + eps && k < b - eps && k > breaks.back() + eps)
                breaks.push_back(k);
        }
    }
    breaks.push_back(b);
    if (perSpan < 1)
        perSpan = 1;
    for (size_t i = 0; i + 1 < breaks.size(); ++i)
        for (unsigned long j = 0; j < perSpan; ++j)
            out.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * (double)j / (double)perSpan);
    out.push_back(b);
}

// ---------------------------------------------------------------------------
// Equation objects.

namespace {

// The distance-extremum equation at t, with the scaling state of its
// function object: f = (C - P).C' and its derivative. A failing curve
// evaluation is returned with curveFailed set, for the caller to report.
// With at given, a curve whose type is GkBSplineCurve itself is evaluated
// through gkbcurv_EvaluateSamePoint, the same evaluation, and at receives the
// curve's point with samePoint, whether its EvaluatePoint at t gives it.
long my_extrema_at(const GkCurve& curve, const GkVector3d& point, double tolerance, GkSolverOperationType operation,
                   int& scaled, unsigned long& scaleCount, double t, double& f, double& df, int& converged,
                   int& curveFailed, GkVector3d* at = nullptr, int* samePoint = nullptr)
{
    converged = 0;
    curveFailed = 0;
    GkVector3d d[3];
    int same = 0;
    long const status = at && typeid(curve) == typeid(GkBSplineCurve)
                            ? gkbcurv_EvaluateSamePoint(static_cast<const GkBSplineCurve&>(curve), t, 2, d, same)
                            : curve.Evaluate(t, 2, 1, d);
    if (status != 1000) {
        curveFailed = 1;
        return status;
    }
    if (at) {
        *at = d[0];
        *samePoint = same;
    }
    GkVector3d D = d[0] - point;
    GkVector3d C = d[0];
    GkVector3d C1 = d[1];
    GkVector3d C2 = d[2];
    // Fast curves scale f and df by a common factor; the Newton step stays.
    if (!scaled) {
        // An infinite speed stays infinite under any scale: no equation there.
        // A NaN in it fails the scaling test at once and is left to the checks below.
        if (std::isinf(C1.LengthSquared()) && (std::isinf(C1.x) || std::isinf(C1.y) || std::isinf(C1.z)))
            return 1001;
        while (C1.LengthSquared() > 10000.0) {
            D = 0.1 * D;
            C = 0.1 * C;
            C1 = 0.1 * C1;
            C2 = 0.1 * C2;
            ++scaleCount;
        }
        scaled = 1;
    } else {
        for (unsigned long i = 0; i < scaleCount; ++i) {
            D = 0.1 * D;
            C = 0.1 * C;
            C1 = 0.1 * C1;
            C2 = 0.1 * C2;
        }
    }
    double const speedSq = C1.LengthSquared();
    if (speedSq < 1e-24)
        return 1001;
    f = D.Dot(C1);
    df = C2.Dot(D) + C1.Dot(C1);
    if (operation == 3)
        df = gkos_Fabs(df);
    else if (operation == 4)
        df = -gkos_Fabs(df);
    double const distSq = D.LengthSquared();
    if (tolerance > distSq) {
        if (operation == 4)
            return 1001;
        converged = 1;
    } else if (tolerance > f * f / (speedSq * distSq)) {
        converged = 1;
    }
    return 1000;
}

// The evaluation of the extremum equation at the start t, with the scaling
// state it leaves, as my_started_extrema's own first evaluation would make
// it from a fresh state: the values start at 0 as the function object's do
// and are written where an evaluation writes them.
struct my_extrema_start {
    double t = 0.0;
    long status = 1000;
    double f = 0.0;
    double df = 0.0;
    int converged = 0;
    int curveFailed = 0;
    int scaled = 0;
    unsigned long scaleCount = 0;
    GkVector3d point;
    int samePoint = 0;

    // Whether the evaluation at t0 stops the solve at once.
    int StopsAt(const GkCurve& curve, const GkVector3d& target, double tolerance, GkSolverOperationType operation,
                double t0)
    {
        t = t0;
        status = my_extrema_at(curve, target, tolerance, operation, scaled, scaleCount, t0, f, df, converged,
                               curveFailed, &point, &samePoint);
        return status == 1000 && converged;
    }
};

// The extremum equation of the local point solve, evaluated once at the
// start before any solver is set up: a start that is already the answer
// ends the solve there, and otherwise that evaluation is handed to the
// solver as its first, so the start is evaluated once either way.
class my_started_extrema : public GkEvalFunctionObject {
public:
    my_started_extrema(const GkCurve& curve, const GkVector3d& point, double tolerance,
                       GkSolverOperationType operation)
        : m_rCurve(curve), m_rPoint(point), m_dTolerance(tolerance), m_eOperation(operation)
    {
    }

    // The start's evaluation, made before the solver was set up (see
    // my_extrema_start), handed over as the solver's first: its failure is
    // reported when the solver reads it, as the solver's own would be.
    void Hold(const my_extrema_start& start)
    {
        m_sHeld = start;
        m_bHeld = 1;
        m_bScaled = start.scaled;
        m_lScaleCount = start.scaleCount;
    }

    // The solver passes its own first value slots, which hold 0 until
    // written: the held values start at 0 too and are written where an
    // evaluation writes them, so the slots read the same afterwards.
    virtual long Evaluate(double t, double& f, double& df, int& converged)
    {
        if (m_bHeld) {
            m_bHeld = 0;
            if (t == m_sHeld.t) {
                f = m_sHeld.f;
                df = m_sHeld.df;
                converged = m_sHeld.converged;
                if (m_sHeld.curveFailed)
                    GK_CURVE_REPORT(m_sHeld.status);
                return m_sHeld.status;
            }
        }
        int curveFailed = 0;
        long const status = my_extrema_at(m_rCurve, m_rPoint, m_dTolerance, m_eOperation, m_bScaled, m_lScaleCount,
                                          t, f, df, converged, curveFailed);
        if (curveFailed)
            GK_CURVE_REPORT(status);
        return status;
    }

private:
    const GkCurve& m_rCurve;
    const GkVector3d& m_rPoint;
    double m_dTolerance;
    GkSolverOperationType m_eOperation;
    int m_bScaled = 0;
    unsigned long m_lScaleCount = 0;
    int m_bHeld = 0;
    my_extrema_start m_sHeld;
};

// The distance-extremum solve of LocalPointSolve (operations 0, 3, 4 and 5)
// from startT: found, with the answer's parameter and its distance from the
// point. A drop from a start reads only those two, without a solution record
// to clear and copy for them.
long my_local_extremum(const GkCurve& curve, const GkExtent1d& interval, GkSolverOperationType operation,
                       const GkVector3d& point, double startT, int& found, double& answer, double& distance)
{
    found = 0;
    double const t0 = interval.ClampValue(startT);
    int got = 0;
    double t = startT;
    int stopped = 0;
    // The solver would take these same steps for a start that is its own
    // answer: check the budget and the start, stop at the first evaluation
    // and charge that one step. The function object is set up only for a
    // solve, the start's evaluation handed to it.
    my_extrema_start start;
    int held = 0;
    if (GkSolveBudget::Check() == 1000 && interval.ContainsValue(t0)) {
        held = 1;
        stopped = start.StopsAt(curve, point, 1e-24, operation, t0);
    }
    if (stopped) {
        GkSolveBudget::Charge(1);
        got = 1;
        t = t0;
    } else {
        my_started_extrema function(curve, point, 1e-24, operation);
        if (held)
            function.Hold(start);
        GkLocalSolve1d solver(function, interval, 0);
        solver.SetDesiredAccuracy(1e-8);
        long const status = solver.SolveIt(t0, 1e-8, got, t);
        if (status != 1000)
            return 1000;
        int const atEnd = solver.m_lStatus == 2 && interval.IsValueOnBoundary(t, 1e-12 * (1.0 + gkos_Fabs(t)));
        if (!got && !(operation != 5 && atEnd))
            return 1000;
    }
    // A B-spline curve stopped at its start has just been evaluated there
    // with its derivatives: its point evaluation at t takes that point where
    // it is the same to the bit (only such a curve is told it is).
    GkVector3d c;
    long const status = stopped && start.samePoint
                            ? gkbcurv_EvaluatePointKnown(static_cast<const GkBSplineCurve&>(curve), t, start.point,
                                                         c)
                            : curve.EvaluatePoint(t, c);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    found = 1;
    answer = t;
    distance = (c - point).Length();
    return 1000;
}

} // namespace

long GkFindPCExtremaEFO::Evaluate(double t, double& f, double& df, int& converged)
{
    int curveFailed = 0;
    long const status = my_extrema_at(m_rCurve, m_rPoint, m_dTolerance, m_eOperation, m_bScaled, m_lScaleCount, t, f,
                                      df, converged, curveFailed);
    if (curveFailed)
        GK_CURVE_REPORT(status);
    return status;
}

long GkCPDistAtENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged)
{
    GK_CURVE_ASSERT(x.GetSize() == 4 && f.GetSize() == 4);
    GK_CURVE_ASSERT(!jacobian || (jacobian->GetNumRows() == 4 && jacobian->GetNumColumns() == 4));
    converged = 0;
    if (x.GetSize() < 4 || f.GetSize() < 4)
        return 1001;
    GkVector3d d[2];
    long const status = m_rCurve.Evaluate(x[0], 1, 1, d);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (d[1].LengthSquared() < 1e-12)
        return 1001;
    for (unsigned long i = 0; i < 3; ++i) {
        double const diff = d[0][i] - m_rPoint[i];
        f[i] = diff * diff - x[i + 1];
    }
    f[3] = x[1] + x[2] + x[3] - m_dSquaredDistance;
    if (jacobian && jacobian->GetNumRows() == 4 && jacobian->GetNumColumns() == 4) {
        for (unsigned long i = 0; i < 3; ++i) {
            jacobian->SetAt(i, 0, 2.0 * d[1][i] * (d[0][i] - m_rPoint[i]));
            for (unsigned long j = 1; j < 4; ++j)
                jacobian->SetAt(i, j, j == i + 1 ? -1.0 : 0.0);
        }
        jacobian->SetAt(3, 0, 0.0);
        for (unsigned long j = 1; j < 4; ++j)
            jacobian->SetAt(3, j, 1.0);
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// The end test of DropPoint.

// The first derivative at an end is taken from atMin (atMax) when the caller
// has it, to the bit as curve->Evaluate(end, 1, 1, d) gives it in d[1].
static long my_test_sol_at(const GkCurve* curve, const GkExtent1d& interval, const GkVector3d* direction, double& t,
                           const GkVector3d* atMin, const GkVector3d* atMax, int& ok)
{
    ok = 1;
    if (!direction)
        return 1000;
    GkVector3d p0, pt, p1;
    long status = curve->EvaluatePoint(interval.GetMin(), p0);
    if (status == 1000)
        status = curve->EvaluatePoint(t, pt);
    if (status == 1000)
        status = curve->EvaluatePoint(interval.GetMax(), p1);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    double const snap = my_end_tolerance(pt);
    GkVector3d d[2];
    if ((p0 - pt).Length() < snap) {
        status = atMin ? (d[1] = *atMin, 1000L) : curve->Evaluate(interval.GetMin(), 1, 1, d);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (direction->Dot(d[1]) < 0.0) {
            ok = 0;
        } else {
            ok = 1;
            t = interval.GetMin();
        }
    }
    if ((p1 - pt).Length() < snap) {
        status = atMax ? (d[1] = *atMax, 1000L) : curve->Evaluate(interval.GetMax(), 1, 1, d);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (direction->Dot(-d[1]) < 0.0) {
            ok = 0;
        } else {
            ok = 1;
            t = interval.GetMax();
        }
    }
    return 1000;
}

long my_test_sol(const GkCurve* curve, const GkExtent1d& interval, const GkVector3d* direction, double& t,
                 double tolerance, int& ok)
{
    (void)tolerance;
    return my_test_sol_at(curve, interval, direction, t, nullptr, nullptr, ok);
}

// ---------------------------------------------------------------------------

long gkbcurv_DropPointFromStart(const GkBSplineCurve& curve, const GkExtent1d& interval, const GkVector3d& point,
                                double tolerance, double startT, int& found, double& t, double& distance)
{
    found = 0;
    GK_CURVE_ASSERT(gkos_Fabs(interval.GetMin() - interval.GetMax()) >= 1e-12 * (1.0 + gkos_Fabs(interval.GetMin())));
    int got = 0;
    double u = 0.0, value = 0.0;
    long const status = my_local_extremum(curve, interval, 3, point, startT, got, u, value);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    // Without a direction the end test passes every foot as it is.
    if (got && value < tolerance) {
        found = 1;
        t = u;
        distance = value;
    }
    return 1000;
}

long GkCurve::DropPoint(const GkExtent1d& interval, const GkVector3d& point, const GkVector3d* direction,
                        double tolerance, const double* startT, int& found, double& t, double& distance) const
{
    found = 0;
    long status;
    if (startT) {
        int got = 0;
        double u = 0.0, value = 0.0;
        if (typeid(*this) == typeid(GkBSplineCurve)) {
            // A B-spline curve's local point solve is GkCurve's own: its
            // extremum solve is taken here directly, after the check that
            // solve makes of the interval first.
            GK_CURVE_ASSERT(gkos_Fabs(interval.GetMin() - interval.GetMax()) >=
                            1e-12 * (1.0 + gkos_Fabs(interval.GetMin())));
            status = my_local_extremum(*this, interval, 3, point, *startT, got, u, value);
        } else {
            GkSolution solution;
            status = LocalPointSolve(interval, 3, point, nullptr, nullptr, nullptr, *startT, got, solution);
            if (status == 1000 && got) {
                u = solution.m_sStart.m_dParameters[0];
                value = solution.m_sStart.m_dValue;
            }
        }
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (got && value < tolerance) {
            int ok = 1;
            // Without a direction the end test passes every foot as it is.
            if (direction) {
                status = my_test_sol(this, interval, direction, u, tolerance, ok);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
            }
            if (ok) {
                found = 1;
                t = u;
                distance = value;
            }
        }
        return 1000;
    }
    return gkcurv_DropPointAtEnds(*this, interval, point, direction, tolerance, nullptr, nullptr, found, t, distance);
}

long gkcurv_DropPointAtEnds(const GkCurve& curve, const GkExtent1d& interval, const GkVector3d& point,
                            const GkVector3d* direction, double tolerance, const GkVector3d* atMin,
                            const GkVector3d* atMax, int& found, double& t, double& distance)
{
    found = 0;
    GkSolutionRoom<4> room;
    GkSolutionArray solutions(room.kRecords, room.Records());
    double const bound = tolerance;
    long status = curve.GlobalPointSolve(interval, 3, point, tolerance, &bound, nullptr, 0, solutions);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        double u = solutions[i].m_sStart.m_dParameters[0];
        int ok = 0;
        status = my_test_sol_at(&curve, interval, direction, u, atMin, atMax, ok);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (ok && solutions[i].m_sStart.m_dValue < tolerance) {
            found = 1;
            t = u;
            distance = solutions[i].m_sStart.m_dValue;
            break;
        }
    }
    return 1000;
}

long GkCurve::DropPointSTEP(const GkExtent1d& interval, const GkVector3d& point, double tolerance,
                            const double* startT, int& found, double& stepT, double& distance) const
{
    long const status = DropPoint(interval, point, nullptr, tolerance, startT, found, stepT, distance);
    if (status != 1000)
        GK_CURVE_REPORT(status);
    return status;
}

long GkCurve::LocalPointSolve(const GkExtent1d& interval, GkSolverOperationType operation, const GkVector3d& point,
                              const double* bound, const double* squaredDistance, const GkVector3d* vectors,
                              double startT, int& found, GkSolution& solution) const
{
    GK_CURVE_ASSERT(operation == 0 || operation == 3 || operation == 4 || operation == 5 || operation == 6 ||
                    operation == 8 || operation == 9);
    GK_CURVE_ASSERT(gkos_Fabs(interval.GetMin() - interval.GetMax()) >= 1e-12 * (1.0 + gkos_Fabs(interval.GetMin())));
    found = 0;
    long status;
    if (operation == 6) {
        if (!squaredDistance) {
            GK_CURVE_REPORT(1006);
            return 1006;
        }
        GkCPDistAtENFO equations(*this, point, *squaredDistance);
        GkExtentNd box(4);
        box[0] = interval;
        for (unsigned long i = 1; i < 4; ++i)
            box[i] = GkExtent1d(-1e20, 1e20);
        GkLocalSolveNd solver(equations, &box, nullptr);
        solver.SetDesiredAccuracy(1e-12);
        GkTA<double> start(4, nullptr, 4), answer(4, nullptr, 4);
        start[0] = startT;
        start[1] = start[2] = start[3] = 0.1;
        int got = 0;
        status = solver.SolveIt(start, 1e-12, got, answer);
        if (status != 1000)
            return 1001;
        if (got) {
            GkVector3d c;
            status = EvaluatePoint(answer[0], c);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            found = 1;
            solution = GkSolution();
            solution.m_lType = GK_ST_SINGLE_VALUE;
            solution.m_lNumParameters = 1;
            solution.m_sStart.m_dParameters[0] = answer[0];
            solution.m_sStart.m_dValue = (c - point).Length();
        }
        return 1000;
    }
    if (operation == 8 || operation == 9) {
        if (!bound) {
            GK_CURVE_REPORT(1006);
            return 1006;
        }
        if (!vectors) {
            GK_CURVE_REPORT(1006);
            return 1006;
        }
        GkVector3d pair[2] = {point, vectors[0]};
        int got = 0;
        GkSolution property;
        status = LocalPropertyAnalysis(interval, GK_CURVE_PROPERTY_NEAREST_TO_AXIS, startT, bound, pair, got,
                                       property);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (got) {
            double const u = property.m_sStart.m_dParameters[0];
            GkVector3d c;
            status = EvaluatePoint(u, c);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            double s = 0.0;
            status = gkgu_LineClosestPoint(point, vectors[0], c, s);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if ((point + s * vectors[0] - c).Length() < *bound) {
                found = 1;
                solution = property;
                solution.m_sStart.m_dValue = s;
            }
        }
        return 1000;
    }
    double t = 0.0, distance = 0.0;
    status = my_local_extremum(*this, interval, operation, point, startT, found, t, distance);
    if (status != 1000 || !found)
        return status;
    solution = GkSolution();
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_lNumParameters = 1;
    solution.m_sStart.m_dParameters[0] = t;
    solution.m_sStart.m_dValue = distance;
    return 1000;
}

// The global search pairs the point with the span tree of the curve's
// evaluation cache (GkCPGlobalSolver); closed forms answer first.
long GkCurve::GlobalPointSolve(const GkExtent1d& interval, GkSolverOperationType operation, const GkVector3d& point,
                               double tolerance, const double* bound, const GkVector3d* vectors,
                               GkSolutionRequestedType requested, GkSolutionArray& solutions) const
{
    int const known = operation == 0 || operation == 3 || operation == 4 || operation == 5 || operation == 6 ||
                      (operation >= 8 && operation <= 14);
    GK_CURVE_ASSERT(known);
    if (operation >= 8 && operation <= 14) {
        GK_CURVE_ASSERT(vectors != nullptr);
        // Without its directions a directional search has nothing to read.
        if (!vectors)
            return 1005;
    }
    long const budget = GkSolveBudget::Check();
    if (budget != 1000)
        return budget;
    if ((operation == 0 || operation == 3) &&
        DropPointFast(interval, operation, point, nullptr, tolerance, bound, requested, solutions) == 1000)
        return 1000;
    solutions.ReSet();
    // The analytic form answers before any span is cut.
    my_search_cache hold(*this, 1);
    GkCurveCache* cache = hold.Get();
    if (!cache) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    GkCurve* analytic = cache->GetAnalyticCurve();
    if (analytic && (operation == 0 || operation == 3) &&
        analytic->DropPointFast(interval, operation, point, nullptr, tolerance, bound, requested, solutions) == 1000) {
        if (solutions.GetSize() > 0) {
            int got = 0;
            double const startT = solutions[0].m_sStart.m_dParameters[0];
            if (typeid(*this) == typeid(GkBSplineCurve)) {
                // A B-spline curve's local point solve is GkCurve's own: its
                // extremum solve is taken here directly, after the check that
                // solve makes of the interval first, and its record is made
                // only for a foot that replaces the closed form's.
                GK_CURVE_ASSERT(gkos_Fabs(interval.GetMin() - interval.GetMax()) >=
                                1e-12 * (1.0 + gkos_Fabs(interval.GetMin())));
                // A closed form's foot on the point itself, as a vertex's on
                // the arc it ends: no distance is below 0, so the solve would
                // keep it, and with no budget live the solve's charge is no
                // one's.
                if (solutions[0].m_sStart.m_dValue == 0.0 && !gksolve_AnyBudgetLive())
                    return 1000;
                double t = 0.0, distance = 0.0;
                long const status = my_local_extremum(*this, interval, operation, point, startT, got, t, distance);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                if (got && distance < solutions[0].m_sStart.m_dValue) {
                    GkSolution refined;
                    refined.m_lType = GK_ST_SINGLE_VALUE;
                    refined.m_lNumParameters = 1;
                    refined.m_sStart.m_dParameters[0] = t;
                    refined.m_sStart.m_dValue = distance;
                    solutions.SetAt(0, refined);
                }
                return 1000;
            }
            GkSolution refined;
            long const status =
                LocalPointSolve(interval, operation, point, nullptr, nullptr, nullptr, startT, got, refined);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (got && refined.m_sStart.m_dValue < solutions[0].m_sStart.m_dValue)
                solutions.SetAt(0, refined);
        }
        return 1000;
    }
    if (!hold.Searchable()) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    GkTreeNode pointNode;
    GkTree pointTree(point, 0.0, &pointNode, nullptr);
    GkTree* spanTree = cache->GetTree();
    const GkContext* context = my_cache_context(cache);
    GkCPGlobalSolver solver(*context, &pointTree, spanTree, interval);
    solver.SetSpanSlack(hold.Slack());
    double best = 1e20;
    if (operation == 6) {
        if (!bound) {
            GK_CURVE_REPORT(1006);
            return 1006;
        }
        solver.SetAtDistance(*bound);
    }
    // A negative bound is no bound: its square would turn it into one.
    int const hasBound = bound && *bound >= 0.0;
    if (hasBound && (operation == 3 || (operation >= 8 && operation <= 11) || operation == 13))
        best = *bound * *bound;
    if (operation == 4 || operation == 12 || operation == 14)
        best = hasBound ? *bound * *bound : 0.0;
    solver.SolveIt(operation, requested, tolerance, best, vectors, solutions);
    return 1000;
}

long GkCurve::GlobalPointSolveSTEP(const GkExtent1d& interval, GkSolverOperationType operation,
                                   const GkVector3d& point, double tolerance, const double* bound,
                                   const GkVector3d* vectors, GkSolutionRequestedType requested,
                                   GkSolutionArray& solutions)
{
    return GlobalPointSolve(interval, operation, point, tolerance, bound, vectors, requested, solutions);
}
