// Curve/curve intersection: the projected intersection equations, the local
// refinement of one crossing and the global search for all crossings.

#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "GkCurveSolveInternal.h"
#include "GkCircle.h"
#include "GkExtentNd.h"
#include "GkSplineRecord.h"
#include "gkos_math.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>


namespace {

// One curve's point and tangent at the parameter it was last evaluated at.
// A solve held against an end of its box, or one curve converging faster
// than the other, asks again for the very parameter it asked for last; and
// a solve's answer is evaluated once more to turn the projection.
struct MyLastEvaluation {
    bool held = false;
    double t = 0.0;
    GkVector3d d[2];
};

// The two curves' points and tangents at one parameter pair, kept for the
// solves that start there again: the projections of one local intersection
// all set out from the same pair, and an evaluation is a function of its
// parameters alone. Only evaluations that succeeded are kept, so that a
// failure is met, and reported, anew.
struct MyStartEvaluations {
    bool held = false;
    double s = 0.0, t = 0.0;
    GkVector3d a[2], b[2];
    MyLastEvaluation lastA, lastB;

    static bool Same(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }
    bool Has(double x0, double x1) const { return held && Same(s, x0) && Same(t, x1); }
};

// curve.Evaluate(t, 1, 1, out), taken from the last evaluation when that was
// at the same parameter bits, and kept as the last one when it succeeds.
long my_evaluate_once(const GkCurve& curve, MyLastEvaluation* last, double t, GkVector3d* out)
{
    if (last && last->held && MyStartEvaluations::Same(last->t, t)) {
        out[0] = last->d[0];
        out[1] = last->d[1];
        return 1000;
    }
    long const status = curve.Evaluate(t, 1, 1, out);
    if (status == 1000 && last) {
        last->held = true;
        last->t = t;
        last->d[0] = out[0];
        last->d[1] = out[1];
    }
    return status;
}

// The projected intersection equations of curves A and B along u and v at
// x: the difference of their points seen along u and v and its derivatives
// from their tangents; 1001 where a tangent has no length. With a start
// record, the evaluations at its pair are taken from it, and the first
// successful ones are kept in it.
long my_projected_equations(const GkCurve& A, const GkCurve& B, const GkVector3d& u, const GkVector3d& v,
                            MyStartEvaluations* start, const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian,
                            int& stop)
{
    GK_CURVE_ASSERT(x.GetSize() == 2 && f.GetSize() == 2);
    GK_CURVE_ASSERT(!jacobian || (jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2));
    stop = 0;
    if (x.GetSize() < 2 || f.GetSize() < 2)
        return 1001;
    GkVector3d a[2], b[2];
    double const x0 = x[0], x1 = x[1];
    if (start && start->Has(x0, x1)) {
        a[0] = start->a[0];
        a[1] = start->a[1];
        b[0] = start->b[0];
        b[1] = start->b[1];
    } else {
        long status = my_evaluate_once(A, start ? &start->lastA : nullptr, x0, a);
        if (status == 1000)
            status = my_evaluate_once(B, start ? &start->lastB : nullptr, x1, b);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (start && !start->held) {
            start->held = true;
            start->s = x0;
            start->t = x1;
            start->a[0] = a[0];
            start->a[1] = a[1];
            start->b[0] = b[0];
            start->b[1] = b[1];
        }
    }
    if (a[1].LengthSquared() < 1e-24 || b[1].LengthSquared() < 1e-24)
        return 1001;
    GkVector3d const D = a[0] - b[0];
    f[0] = D.Dot(u);
    f[1] = D.Dot(v);
    if (jacobian && jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2) {
        jacobian->SetAt(0, 0, a[1].Dot(u));
        jacobian->SetAt(0, 1, -b[1].Dot(u));
        jacobian->SetAt(1, 0, a[1].Dot(v));
        jacobian->SetAt(1, 1, -b[1].Dot(v));
    }
    return 1000;
}

} // namespace

long GkCCIntersectENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& stop)
{
    return my_projected_equations(m_rCurveA, m_rCurveB, m_vU, m_vV, nullptr, x, f, jacobian, stop);
}

namespace {

// GkCCIntersectENFO's equations, product for product, with the curves'
// evaluations at the start pair taken from the record when it holds them.
class MyCCIntersectENFO : public GkEvalNFunctionsObject {
public:
    MyCCIntersectENFO(const GkCurve& a, const GkCurve& b, const GkVector3d& u, const GkVector3d& v,
                      MyStartEvaluations& start)
        : m_rCurveA(a), m_rCurveB(b), m_vU(u), m_vV(v), m_rStart(start)
    {
        GK_CURVE_ASSERT(gkos_Fabs(v.Dot(u)) < 1e-12);
        GK_CURVE_ASSERT(gkos_Fabs(u.LengthSquared() - 1.0) < 1e-12 * (u.LengthSquared() + 1.0));
        GK_CURVE_ASSERT(gkos_Fabs(v.LengthSquared() - 1.0) < 1e-12 * (v.LengthSquared() + 1.0));
    }
    virtual ~MyCCIntersectENFO() {}
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& stop)
    {
        return my_projected_equations(m_rCurveA, m_rCurveB, m_vU, m_vV, &m_rStart, x, f, jacobian, stop);
    }

private:
    const GkCurve& m_rCurveA;
    const GkCurve& m_rCurveB;
    GkVector3d m_vU;
    GkVector3d m_vV;
    MyStartEvaluations& m_rStart;
};

long my_run_intersect(const GkCurve& a, const GkCurve& b, const GkExtentNd& box, const GkVector3d& u,
                      const GkVector3d& v, double s0, double t0, double tolerance, MyStartEvaluations& start,
                      int& found, double& s, double& t)
{
    MyCCIntersectENFO equations(a, b, u, v, start);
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
    // Every projection sets out from (a0, b0): the curves are evaluated there once.
    MyStartEvaluations first;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int got = 0;
        double s = a0, u = b0;
        long status = my_run_intersect(*this, other, box, axes[attempt], axes[(attempt + 1) % 3], a0, b0, tolerance,
                                       first, got, s, u);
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
            status = my_evaluate_once(*this, &first.lastA, s, da);
            if (status == 1000)
                status = my_evaluate_once(other, &first.lastB, u, db);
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
                status = my_run_intersect(*this, other, box, uu, vv, s, u, tolerance, first, got2, s2, u2);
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

namespace {

// The last end of a record: the end of a range, the single answer of a point.
const GkSolutionEnd& my_last_end(const GkSolution& r)
{
    return r.m_lType == GK_ST_RANGE_OF_VALUES ? r.m_sEnd : r.m_sStart;
}

GkExtent1d my_spanned(double a, double b)
{
    return a <= b ? GkExtent1d(a, b) : GkExtent1d(b, a);
}

int my_same_end(double a, double b)
{
    return gkos_Fabs(a - b) < 1e-12 * (gkos_Fabs(a) + 1.0);
}

// Splits of overlap ranges at better interior points are capped: a range
// that keeps splitting is left as it is.
const unsigned long kMaxRangeSplits = 200;

} // namespace

// Whether record r continues record k: the same place on both curves, or a
// stretch between them along which the curves stay within the tolerance.
static long my_joins(const GkCurve& a, const GkExtent1d& I1, const GkCurve& b, const GkExtent1d& I2, double tol,
                     int self, const GkSolution& k, const GkSolution& r, int& join)
{
    join = 0;
    const GkSolutionEnd& U = my_last_end(k);
    const GkSolutionEnd& V = r.m_sStart;
    double const dU1 = gkos_Fabs(U.m_dParameters[0] - V.m_dParameters[0]);
    double const dU2 = gkos_Fabs(U.m_dParameters[1] - V.m_dParameters[1]);
    double const W1 = I1.GetLength(), W2 = I2.GetLength();
    if ((dU1 < 1e-6 && 10.0 * dU2 > W2) || (10.0 * dU1 > W1 && dU2 < 1e-6))
        return 1000;
    if (dU1 < 1e-12 * (gkos_Fabs(U.m_dParameters[0]) + 1.0) || dU2 < 1e-12 * (gkos_Fabs(U.m_dParameters[1]) + 1.0)) {
        join = 1;
        return 1000;
    }
    if (V.m_dParameters[0] <= U.m_dParameters[0]) {
        double const k0 = k.m_sStart.m_dParameters[1], k1 = my_last_end(k).m_dParameters[1];
        double const lo = k0 < k1 ? k0 : k1, hi = k0 < k1 ? k1 : k0;
        join = V.m_dParameters[1] > lo && V.m_dParameters[1] < hi;
        return 1000;
    }
    GkExtent1d const P = my_spanned(U.m_dParameters[0], V.m_dParameters[0]);
    GkExtent1d const R = my_spanned(U.m_dParameters[1], V.m_dParameters[1]);
    GkVector3d p;
    long status = a.EvaluatePoint(P.Evaluate(0.45), p);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    int found = 0;
    double t = 0.0, d = 0.0, start = R.Evaluate(0.5);
    status = b.DropPoint(R, p, nullptr, tol, &start, found, t, d);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (!found)
        return 1000;
    if (self) {
        GkVector3d da[2], db[2];
        status = a.Evaluate(P.Evaluate(0.45), 1, 1, da);
        if (status == 1000)
            status = b.Evaluate(t, 1, 1, db);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (da[1].Dot(db[1]) > 0.0)
            return 1000;
    }
    GkVector3d q;
    status = b.EvaluatePoint(R.Evaluate(0.38), q);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    start = P.Evaluate(0.5);
    status = a.DropPoint(P, q, nullptr, tol, &start, found, t, d);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (!found)
        return 1000;
    if (P.GetLength() < W1 / 1000.0 && R.GetLength() < W2 / 1000.0) {
        join = 1;
        return 1000;
    }
    unsigned long const samples = (a.GetDegree() > b.GetDegree() ? a.GetDegree() : b.GetDegree()) + 3;
    double largest = 0.0;
    status = a.CurveMaxDistanceBetween(P, b, U.m_dParameters[1], V.m_dParameters[1], samples, nullptr, largest);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    join = largest < tol;
    return 1000;
}

// The crossings are found pair by pair on the span trees of the two curve
// caches (GkCCIGlobalSolver), then neighbouring answers along a common
// stretch are merged into overlap ranges and the ranges refined.
long GkCurve::GlobalCurveIntersect(const GkExtent1d& interval, const GkCurve& other,
                                   const GkExtent1d& otherInterval, double tolerance,
                                   GkSolutionArray& solutions) const
{
    double const tol = tolerance;
    const GkExtent1d& I1 = interval;
    const GkExtent1d& I2 = otherInterval;
    long status;
    if (IsKindOf(GK_TYPE_LINE) && other.IsKindOf(GK_TYPE_LINE)) {
        int notHandled = 1;
        status = AnalyticCurveIntersect(interval, other, otherInterval, tolerance, notHandled, solutions);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!notHandled)
            return 1000;
    }
    solutions.ReSet();
    // Copies of one B-spline, as two pieces of an offset bring along an arc
    // they share: the other's cache would make the same circle of the same
    // record over the same natural interval, and the circles' meeting reads
    // only its fields. This curve's circle answers for both, and the other
    // is left without a cache (boxing or caching it here would have its
    // spans cut at its next boxing). The boxes' test cannot part them: both
    // hold the same points, and the tolerance is added.
    if (&other != this && tol > 0.0 && typeid(*this) == typeid(GkBSplineCurve) &&
        typeid(other) == typeid(GkBSplineCurve) && GetContext() && GetContext() == other.GetContext() &&
        gk_SameSplineRecord(this, I1, &other, I2)) {
        my_search_cache hold(*this, 1);
        GkCurveCache* cache = hold.Get();
        GkCurve* circle = cache ? cache->GetAnalyticCurve() : nullptr;
        if (circle && typeid(*circle) == typeid(GkCircle)) {
            int notHandled = 1;
            status = gkellipse_IntersectWithTwin(static_cast<const GkEllipse&>(*circle), I1, I2, tol, notHandled,
                                                 solutions);
            if (status != 1000) {
                // Reported as the analytic meeting and this search report it.
                GK_CURVE_REPORT(status);
                GK_CURVE_REPORT(status);
                return status;
            }
            if (!notHandled)
                return 1000;
            solutions.ReSet();
        }
    }
    // The caches boxed here are mostly searched next: their cuts keep their
    // pieces for that.
    gkcache_BoxPiecesWanted piecesWanted;
    GkExtent3d box1, box2;
    // A curve whose box would cut its cached spans is boxed only when the
    // other's box does not surely meet it: the analytic forms may answer
    // without the spans.
    const GkBoxOfEnds ends(*this, I1);
    long otherBoxed = 0; // the other's box not asked yet
    bool meets = false;
    if (ends.Known()) {
        otherBoxed = other.CalculateBoundingBox(I2, &box2, nullptr);
        meets = otherBoxed == 1000 && ends.SurelyMeets(box2, tol) == 1;
    }
    if (!meets && CalculateBoundingBox(I1, &box1, nullptr) == 1000 &&
        (otherBoxed ? otherBoxed : other.CalculateBoundingBox(I2, &box2, nullptr)) == 1000) {
        box1.ExpandAbsolute(tol);
        if (box1.AreDisjoint(box2))
            return 1000;
    }
    // The analytic forms answer before any span is cut.
    my_search_cache hold1(*this, 1);
    GkCurveCache* cache1 = hold1.Get();
    // A curve met with itself searches one tree against itself. The other's
    // holder lives in this frame: it is made on most calls and is small.
    std::optional<my_search_cache> hold2;
    if (&other != this)
        hold2.emplace(other, 1);
    GkCurveCache* cache2 = hold2 ? hold2->Get() : cache1;
    if (!cache1 || !cache2) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    GkCurve* analytic1 = cache1->GetAnalyticCurve();
    GkCurve* analytic2 = cache2->GetAnalyticCurve();
    if (analytic1 && analytic2) {
        int notHandled = 1;
        status = analytic1->AnalyticCurveIntersect(I1, *analytic2, I2, tol, notHandled, solutions);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (!notHandled)
            return 1000;
        solutions.ReSet();
    }
    if (!hold1.Searchable() || (hold2 && !hold2->Searchable())) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    double const slack = hold1.Slack() + (hold2 ? hold2->Slack() : 0.0);
    GkTree* tree1 = cache1->GetTree();
    GkTree* tree2 = cache2->GetTree();
    // The answers of the one pair the count met, when they are turned down:
    // the full search below walks the same trees with the same tolerance and
    // meets that pair alone, so with nothing found in between and the
    // intervals unchanged it would hand in these very answers again.
    GkSolutionArray onePair;
    bool heldOnePair = false;
    long countedNodes = 0, countedLeaves = 0;
    {
        GkCCIGlobalSolver counter(tree1, tree2, I1, I2, 0);
        counter.SetSpanSlack(slack);
        long const nodes0 = GkGlobalSolver::m_slNumNodesVisited, leaves0 = GkGlobalSolver::m_slNumLocalSolves;
        status = counter.SolveIt(2, 1, tol + slack, 1e20, nullptr, solutions);
        countedNodes = GkGlobalSolver::m_slNumNodesVisited - nodes0;
        countedLeaves = GkGlobalSolver::m_slNumLocalSolves - leaves0;
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        if (solutions.GetSize() == 0)
            return 1000;
        if (solutions[0].m_sStart.m_dParameters[6] < 1.00001) {
            GkTreeNode* pair[2] = {solutions[0].m_pNodes[0], solutions[0].m_pNodes[1]};
            counter.SetSolverOperation(0);
            solutions.ReSet();
            int subdivide = 0;
            status = counter.LocalSolve(pair, subdivide);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            int accept = solutions.GetSize() <= 1;
            if (solutions.GetSize() == 1 && solutions[0].m_lType == GK_ST_SINGLE_VALUE) {
                GkVector3d d1[2], d2[2];
                status = Evaluate(solutions[0].m_sStart.m_dParameters[0], 1, 1, d1);
                if (status == 1000)
                    status = other.Evaluate(solutions[0].m_sStart.m_dParameters[1], 1, 1, d2);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                if (d1[1].LengthSquared() > 1e-24 && d2[1].LengthSquared() > 1e-24) {
                    double angle = 0.0;
                    status = d1[1].AngleBetween(d2[1], angle);
                    if (status != 1000) {
                        GK_CURVE_REPORT(status);
                        return status;
                    }
                    angle = angle * 180.0 / 3.141592653589793;
                    if (angle < 20.0 || angle > 160.0)
                        accept = 0;
                }
            }
            if (accept)
                return 1000;
            // A pair asking to be split again would be split by the search.
            if (!subdivide) {
                onePair.Copy(solutions);
                heldOnePair = true;
            }
        }
        solutions.ReSet();
    }
    int const self = &other == this;
    if (!self) {
        int goOn = 1;
        status = GlobalCoincidenceChecker(I1, other, I2, tol, goOn, solutions);
        // A checker that cannot decide leaves the curves to the point search.
        if (status != 1000) {
            goOn = 1;
            solutions.ReSet();
        }
        if (!goOn)
            return 1000;
    }
    GkExtent1d J1 = I1, J2 = I2;
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        const GkSolution& r = solutions[i];
        if (r.m_lType != GK_ST_RANGE_OF_VALUES)
            continue;
        double const s1 = r.m_sStart.m_dParameters[0], e1 = r.m_sEnd.m_dParameters[0];
        if (my_same_end(J1.GetMin(), s1) && J1.GetMax() > e1) {
            J1 = GkExtent1d(e1, J1.GetMax());
            if (J1.GetLength() < 1e-12)
                return 1000;
        }
        if (my_same_end(J1.GetMax(), e1) && s1 > J1.GetMin()) {
            J1 = GkExtent1d(J1.GetMin(), s1);
            if (J1.GetLength() < 1e-12)
                return 1000;
        }
        GkExtent1d const Q = my_spanned(r.m_sStart.m_dParameters[1], r.m_sEnd.m_dParameters[1]);
        if (my_same_end(Q.GetMin(), J2.GetMin())) {
            J2 = GkExtent1d(Q.GetMax(), J2.GetMax() > Q.GetMax() ? J2.GetMax() : Q.GetMax());
            if (J2.GetLength() < 1e-12)
                return 1000;
        }
        if (my_same_end(Q.GetMax(), J2.GetMax())) {
            J2 = GkExtent1d(J2.GetMin() < Q.GetMin() ? J2.GetMin() : Q.GetMin(), Q.GetMin());
            if (J2.GetLength() < 1e-12)
                return 1000;
        }
    }
    if (heldOnePair && solutions.GetSize() == 0 && J1.GetMin() == I1.GetMin() && J1.GetMax() == I1.GetMax() &&
        J2.GetMin() == I2.GetMin() && J2.GetMax() == I2.GetMax()) {
        solutions.Copy(onePair);
        // The search's statistics count the walk it would have made.
        ++GkGlobalSolver::m_slNumGlobalSolves;
        GkGlobalSolver::m_slNumNodesVisited += countedNodes;
        GkGlobalSolver::m_slNumLocalSolves += countedLeaves;
    } else {
        GkCCIGlobalSolver solver(tree1, tree2, J1, J2, 0);
        solver.SetSpanSlack(slack);
        status = solver.SolveIt(0, 1, tol + slack, 1e20, nullptr, solutions);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
    }
    // A curve meets itself at every parameter: only pairs with the first
    // parameter clearly below the second are crossings.
    auto trivial = [self](const GkSolution& r) {
        return self && r.m_sStart.m_dParameters[0] >= r.m_sStart.m_dParameters[1] - 1e-12;
    };
    while (solutions.GetSize() > 0 && trivial(solutions[0]))
        solutions.RemoveAt(0, 1);
    if (solutions.GetSize() > 1) {
        unsigned long k = 0;
        for (unsigned long r = 1; r < solutions.GetSize(); ++r) {
            GkSolution const next = solutions[r];
            if (trivial(next))
                continue;
            GkSolution& kept = solutions[k];
            int join = 0;
            status = my_joins(*this, I1, other, I2, tol, self, kept, next, join);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (join && kept.m_lType == GK_ST_RANGE_OF_VALUES && next.m_lType == GK_ST_RANGE_OF_VALUES) {
                double const ks = kept.m_sStart.m_dValue, ke = kept.m_sEnd.m_dValue;
                double const rs = next.m_sStart.m_dValue, re = next.m_sEnd.m_dValue;
                if ((ks > 1e-12 && ks > 100000.0 * ke) || (re > 1e-12 && re > 100000.0 * rs))
                    join = 0;
            }
            if (join) {
                GkSolutionEnd const startOfNext = next.m_sStart;
                if (next.m_lType == GK_ST_RANGE_OF_VALUES) {
                    if (kept.m_lType != GK_ST_RANGE_OF_VALUES ||
                        next.m_sEnd.m_dParameters[0] > kept.m_sEnd.m_dParameters[0])
                        kept.m_sEnd = next.m_sEnd;
                } else {
                    kept.m_sEnd = next.m_sStart;
                }
                kept.m_lType = GK_ST_RANGE_OF_VALUES;
                GkExtent1d const along1 = my_spanned(kept.m_sStart.m_dParameters[0], startOfNext.m_dParameters[0]);
                GkExtent1d const along2 = my_spanned(kept.m_sStart.m_dParameters[1], startOfNext.m_dParameters[1]);
                if (ApproximateLength(along1, 5) < tol / 10.0 && other.ApproximateLength(along2, 5) < tol / 10.0) {
                    if (kept.m_sEnd.m_dValue < kept.m_sStart.m_dValue)
                        kept.m_sStart = kept.m_sEnd;
                    kept.m_lType = GK_ST_SINGLE_VALUE;
                }
                continue;
            }
            ++k;
            solutions.SetAt(k, next);
        }
        solutions.SetSize(k + 1);
    }
    // Overlap ranges are split at interior points clearly better than their
    // ends, sweep after sweep, until none splits.
    double const whole1 = ApproximateLength(I1, 5), whole2 = other.ApproximateLength(I2, 5);
    double const shorter = whole1 < whole2 ? whole1 : whole2;
    unsigned long splits = 0;
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolution& r = solutions[i];
        if (r.m_lType != GK_ST_RANGE_OF_VALUES)
            continue;
        GkVector3d p;
        status = EvaluatePoint(r.m_sStart.m_dParameters[0], p);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        double const eps = 1e-12 * (1.0 + p.GetMaxDimension());
        double const v0 = r.m_sStart.m_dValue, v1 = r.m_sEnd.m_dValue;
        double const dmax = v0 > v1 ? v0 : v1, dmin = v0 > v1 ? v1 : v0;
        if (dmax < eps)
            continue;
        GkExtent1d const R1 = my_spanned(r.m_sStart.m_dParameters[0], r.m_sEnd.m_dParameters[0]);
        GkExtent1d const R2 = my_spanned(r.m_sStart.m_dParameters[1], r.m_sEnd.m_dParameters[1]);
        if (ApproximateLength(R1, 5) > shorter / 10.0)
            continue;
        if (R1.GetLength() < 100.0 * 1e-12 * (I1.GetLength() + 1.0) ||
            R2.GetLength() < 100.0 * 1e-12 * (I2.GetLength() + 1.0)) {
            if (v1 < v0)
                r.m_sStart = r.m_sEnd;
            r.m_lType = GK_ST_SINGLE_VALUE;
            continue;
        }
        if (splits >= kMaxRangeSplits)
            continue;
        int have = 0;
        double cs = 0.0, ct = 0.0, cd = 0.0;
        if (dmin > eps) {
            GkSolution closest;
            closest.m_lNumParameters = 2;
            int got = 0;
            status = LocalCurveSolve(R1, other, R2, 3, tol, nullptr, nullptr, R1.Evaluate(0.5), R2.Evaluate(0.5), got,
                                     closest);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (got && closest.m_sStart.m_dValue < dmin / 2.0) {
                have = 1;
                cs = closest.m_sStart.m_dParameters[0];
                ct = closest.m_sStart.m_dParameters[1];
                cd = closest.m_sStart.m_dValue;
            }
        }
        if (!have && dmax > eps) {
            const GkSolutionEnd& from = v0 > v1 ? r.m_sStart : r.m_sEnd;
            int got = 0;
            double s = 0.0, t = 0.0, d = 0.0;
            status = LocalCurveIntersect(R1, other, R2, tol, from.m_dParameters[0], from.m_dParameters[1], got, s, t,
                                         d);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            double const margin = R1.GetLength() / 100.0;
            if (got && d < dmin / 2.0 && s > R1.GetMin() + margin && s < R1.GetMax() - margin) {
                have = 1;
                cs = s;
                ct = t;
                cd = d;
            }
        }
        if (!have)
            continue;
        GkSolutionEnd split = r.m_sStart;
        split.m_dParameters[0] = cs;
        split.m_dParameters[1] = ct;
        split.m_dValue = cd;
        GkSolution before = r;
        before.m_sEnd = split;
        r.m_sStart = split;
        solutions.InsertAt(i, before, 1);
        ++splits;
        i = (unsigned long)-1;
    }
    return 1000;
}

// A curve's crossings with itself: the pairs of one span tree with itself.
long GkCurve::GlobalCurveSelfIntersect(const GkExtent1d& interval, double tolerance, GkSolutionArray& solutions) const
{
    long const status = GlobalCurveIntersect(interval, *this, interval, tolerance, solutions);
    if (status != 1000)
        GK_CURVE_REPORT(status);
    return status;
}
