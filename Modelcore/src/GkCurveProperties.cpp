// Curve property analysis: the scalar function of each property kind, the
// local solve from one start parameter and the search over an interval.

#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "GkCurveSolveInternal.h"
#include "gkos_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns each curve property kind into a scalar function of the parameter t with its derivative,
// and looks for the parameters where that function is zero or extreme. LocalPropertyAnalysis wraps
// the curve in a GkCurvePropertyEFO and lets a solver drive it from one start parameter, then
// replaces the raw function value with a distance or angle for the axis kinds.
// GlobalPropertyAnalysis hands the whole interval to a solver over the cached span tree and
// answers kind 15 by calling itself for plane crossings. Status 1000 means success throughout, and
// finding nothing still counts as success.
const double kPi = 3.14159265358979323846;

// The part of X perpendicular to the axis direction A, times |A|^2.
GkVector3d my_radial(const GkVector3d& A, const GkVector3d& X)
{
    // The double cross product expands to |A|^2 X - (A . X) A. Lengths taken from it are true
    // distances only for a unit axis: with |A| = 2 and a point 3 away from the axis, the result
    // has length 12.
    return (A * X) * A;
}

// The kinds whose answers are extremes rather than zeros.
int my_is_extremum_kind(GkCurvePropertyType kind)
{
    return kind >= 11 && kind <= 14;
}

} // namespace

// Fills f and derivative at t for the solvers. found is raised only by kinds 1, 2, 3 and 16, which
// have their own test for being on a solution; the others leave it 0. Near-degenerate input, such
// as a vanishing tangent, is refused with 1001 before a division or a meaningless zero can result.
long GkCurvePropertyEFO::Evaluate(double t, double& f, double& derivative, int& found)
{
    found = 0;
    int const kind = (int)m_eProperty;
    // Kind 15 has no scalar function of its own; GlobalPropertyAnalysis builds it from plane
    // crossings.
    if (kind == 15 || kind > 23 || kind < 0) {
        GK_CURVE_REPORT(1001);
        return 1001;
    }
    // Only the pointers are tested, not how many vectors they lead to. Kinds 17 to 22 also read
    // m_pVector[1], so the caller must supply the axis point and then its direction.
    int const needsVector = kind == 0 || (kind >= 4 && kind <= 6) || kind == 16 || (kind >= 17 && kind <= 23);
    int const needsValue = (kind >= 2 && kind <= 3) || kind == 16 || kind == 22;
    // The axis kinds read their vectors and radius as well: a null input is
    // refused rather than read.
    if ((needsVector && !m_pVector) || (needsValue && !m_pValue)) {
        GK_CURVE_REPORT(1001);
        return 1001;
    }
    // Highest derivative order the case below reads. A case changed to use a higher derivative
    // must also be moved here, or it would read an entry of d that Evaluate was not asked to fill.
    unsigned long n = 3;
    if (kind == 16 || kind == 22 || kind == 23)
        n = 1;
    else if (kind == 3 || kind == 4 || (kind >= 7 && kind <= 12) || (kind >= 17 && kind <= 19))
        n = 2;
    GkVector3d d[4];
    long status = m_rCurve.Evaluate(t, n, 1, d);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    const GkVector3d& C = d[0];
    const GkVector3d& C1 = d[1];
    switch (kind) {
    case 0: {
        if (C1.LengthSquared() < 1e-12)
            return 1001;
        f = m_pVector[0].Dot(C1);
        derivative = m_pVector[0].Dot(d[2]);
        return 1000;
    }
    case 1: {
        GkVector3d const W = d[2] * C1;
        f = W.LengthSquared();
        // The derivative of C'' x C' is just C''' x C', because the other product-rule term is C''
        // x C''. f is a square and never changes sign, so a zero is recognised by its size through
        // found.
        derivative = 2.0 * (d[3] * C1).Dot(W);
        found = f < m_dFoundTolerance;
        return 1000;
    }
    case 2:
    case 13:
    case 14: {
        double const s = C1.LengthSquared();
        if (gkos_Fabs(s) < 1e-12) {
            GK_CURVE_REPORT(1001);
            return 1001;
        }
        // With s = |C'|^2, the squared curvature is |C' x C''|^2 / s^3. On a circle of radius 2
        // run at unit speed, s = 1 and kk = 1/4, so kind 13 gives the squared radius 4 and kind 14
        // the squared curvature 1/4.
        GkVector3d const K = C1 * d[2], K1 = C1 * d[3];
        double const kk = K.LengthSquared();
        double const s2 = s * s, s3 = s2 * s;
        double const c12 = 2.0 * C1.Dot(d[2]);
        if (kind == 13) {
            if (kk < 1e-24)
                return 1001;
            f = s3 / kk;
            derivative = (3.0 * c12 * s2 * kk - 2.0 * K.Dot(K1) * s3) / (kk * kk);
            return 1000;
        }
        double const dsq = (2.0 * K.Dot(K1) * s3 - 3.0 * kk * c12 * s2) / (s3 * s3);
        if (kind == 14) {
            if (kk < 1e-24)
                return 1001;
            f = kk / s3;
            derivative = dsq;
            return 1000;
        }
        GK_CURVE_ASSERT(*m_pValue > 1e-12);
        if (kk < 1e-12)
            return 1001;
        double const kappa = std::sqrt(kk / s3);
        if (kappa < 1e-24)
            return 1001;
        // *m_pValue is a radius, but f compares curvatures; the circle of radius 2 gives 0.5 - 1/2
        // = 0. The found test below compares the radii themselves, so its tolerance is a length.
        f = kappa - 1.0 / *m_pValue;
        derivative = dsq / (2.0 * kappa);
        found = gkos_Fabs(std::pow(s, 1.5) / std::sqrt(kk) - *m_pValue) < m_dFoundTolerance;
        return 1000;
    }
    case 3: {
        double const s = C1.LengthSquared();
        if (s < 1e-24)
            return 1001;
        double const speed = std::sqrt(s);
        f = speed - *m_pValue;
        derivative = C1.Dot(d[2]) / speed;
        found = gkos_Fabs(f) < m_dFoundTolerance;
        return 1000;
    }
    case 4: {
        double const speed = C1.Length();
        if (speed < 1e-12) {
            GK_CURVE_REPORT(1001);
            return 1001;
        }
        // Using the unit tangent keeps f independent of the speed of the parametrization. f is
        // zero where the tangent is parallel to the given vector, in either sense.
        GkVector3d const T = (1.0 / speed) * C1;
        GkVector3d const T1 = C1.UnitizedDerivative(d[2]);
        GkVector3d const X = T * m_pVector[0];
        f = X.LengthSquared();
        derivative = 2.0 * X.Dot(T1 * m_pVector[0]);
        return 1000;
    }
    case 5:
    case 6: {
        GkVector3d const J = kind == 5 ? m_pVector[0] : C - m_pVector[0];
        // Also refuses a J nearly perpendicular to the tangent. Without that, a J along N would
        // make f zero as well, since M is perpendicular to N.
        if (C1.LengthSquared() < 1e-12 || gkos_Fabs(C1.Dot(J)) < 1e-6 || d[2].LengthSquared() < 1e-12)
            return 1001;
        GkVector3d const T = (1.0 / C1.Length()) * C1;
        GkVector3d const U = (1.0 / d[2].Length()) * d[2];
        GkVector3d const N = T * U;
        if (N.LengthSquared() < 1e-12)
            return 1001;
        GkVector3d const T1 = C1.UnitizedDerivative(d[2]);
        GkVector3d const U1 = d[2].UnitizedDerivative(d[3]);
        GkVector3d const N1 = T1 * U + T * U1;
        // M equals U - (T . U) T, the part of the second derivative's direction that is
        // perpendicular to the tangent.
        GkVector3d const M = N * T;
        f = J.Dot(M);
        derivative = J.Dot(N1 * T + N * T1);
        if (kind == 6)
            derivative += M.Dot(C1);
        return 1000;
    }
    case 7:
    case 8:
    case 9: {
        unsigned long const i = (unsigned long)(kind - 7);
        f = C1[i];
        derivative = d[2][i];
        // Both vanishing means the coordinate is locally constant, so every nearby t would pass as
        // a root.
        if (gkos_Fabs(f) < 1e-12 && gkos_Fabs(derivative) < 1e-12)
            return 1001;
        return 1000;
    }
    case 10: {
        const GkVector3d& A = C1;
        const GkVector3d& B = d[2];
        // The product is zero as soon as one coordinate of the tangent is zero, so one search
        // covers all three axes.
        f = A.x * A.y * A.z;
        derivative = B.x * A.y * A.z + A.x * B.y * A.z + A.x * A.y * B.z;
        for (unsigned long drop = 0; drop < 3; ++drop) {
            // A coordinate that stays constant would make the whole product zero everywhere, so it
            // is left out. For a curve in a plane of constant z, drop is 2, p = 0 and q = 1, and f
            // becomes A.x * A.y. If two coordinates are constant, the remaining product is still
            // near zero and the test after the loop refuses it.
            if (gkos_Fabs(A[drop]) < 1e-12 && gkos_Fabs(B[drop]) < 1e-12) {
                unsigned long const p = drop == 0 ? 1 : 0, q = drop == 2 ? 1 : 2;
                f = A[p] * A[q];
                derivative = B[p] * A[q] + A[p] * B[q];
            }
        }
        if (gkos_Fabs(f) < 1e-12 && gkos_Fabs(derivative) < 1e-12)
            return 1001;
        return 1000;
    }
    case 11:
        f = C1.LengthSquared();
        derivative = 2.0 * C1.Dot(d[2]);
        return 1000;
    case 12: {
        double const s = C1.LengthSquared();
        if (s * s < 1e-24)
            return 1001;
        // The reciprocal of kind 11's function, so its maxima lie where the squared speed is
        // smallest.
        f = 1.0 / s;
        derivative = -2.0 * C1.Dot(d[2]) / (s * s);
        return 1000;
    }
    case 16: {
        const GkVector3d& N = m_pVector[0];
        f = N.Dot(C) + *m_pValue;
        derivative = N.Dot(C1);
        // At a touching point the distance has a double root without a sign change. Its derivative
        // has a simple one: a distance of t^2 near 0 is replaced by 2t with derivative 2.
        if (gkos_Fabs(f) < 1e-6 && gkos_Fabs(derivative) < 1e-6) {
            // Touching the plane: the tangency condition takes over.
            GkVector3d e[3];
            status = m_rCurve.Evaluate(t, 2, 1, e);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            f = N.Dot(e[1]);
            derivative = N.Dot(e[2]);
        }
        found = gkos_Fabs(f) < 1e-12;
        return 1000;
    }
    case 17:
    case 18:
    case 19: {
        const GkVector3d& P0 = m_pVector[0];
        const GkVector3d& A = m_pVector[1];
        // Zero where C', the axis direction and C - P0 are coplanar, that is, where the turning
        // about the axis stops.
        f = (C1 * A).Dot(C - P0);
        derivative = (d[2] * A).Dot(C - P0) + (C1 * A).Dot(C1);
        return 1000;
    }
    case 20:
    case 21: {
        const GkVector3d& P0 = m_pVector[0];
        const GkVector3d& A = m_pVector[1];
        GkVector3d const r = my_radial(A, C - P0), r1 = my_radial(A, C1), r2 = my_radial(A, d[2]);
        // Half the derivative of |r|^2, so it is zero where the distance from the axis is
        // stationary.
        f = r1.Dot(r);
        derivative = r2.Dot(r) + r1.Dot(r1);
        return 1000;
    }
    case 22: {
        const GkVector3d& P0 = m_pVector[0];
        const GkVector3d& A = m_pVector[1];
        GkVector3d const r = my_radial(A, C - P0), r1 = my_radial(A, C1);
        // The squared radius is compared directly with r . r, so the axis direction must have unit
        // length.
        f = r.Dot(r) - *m_pValue * *m_pValue;
        derivative = 2.0 * r.Dot(r1);
        return 1000;
    }
    case 23: {
        if (C1.LengthSquared() < 1e-12)
            return 1001;
        GkVector3d const D = C - m_pVector[0];
        f = D.LengthSquared();
        derivative = D.Dot(C1);
        return 1000;
    }
    default:
        GK_CURVE_REPORT(1001);
        return 1001;
    }
}

// Solves from start and fills one single-value answer. found stays 0 with status 1000 when the
// solver reports no root, except for the extremum kinds. Kinds 17 to 19 also read vector[2], the
// reference direction for the angle.
long GkCurve::LocalPropertyAnalysis(const GkExtent1d& interval, GkCurvePropertyType kind, double start,
                                    const double* value, const GkVector3d* vector, int& found,
                                    GkSolution& answer) const
{
    found = 0;
    GkCurvePropertyEFO function(*this, kind, value, vector, 1e-24);
    GkLocalSolve1d solver(function, interval, IsPeriodic(interval, 0.0));
    if (kind == 11 || kind == 13)
        solver.SetSolverAlgorithm(GK_LOCAL_SOLVE_ROOT_OR_MINIMUM);
    else if (kind == 12 || kind == 14)
        solver.SetSolverAlgorithm(GK_LOCAL_SOLVE_ROOT_OR_MAXIMUM);
    solver.SetDesiredAccuracy(1e-24);
    int got = 0;
    double t = start;
    if (solver.SolveIt(start, 1e-6, got, t) != 1000)
        return 1001;
    // For kinds 11 to 14 the t left by the solver is accepted even when got is 0, because an
    // extreme need not be a zero of f.
    if (!got && !my_is_extremum_kind(kind))
        return 1000;
    found = 1;
    answer.m_lType = GK_ST_SINGLE_VALUE;
    answer.m_sStart.m_dParameters[0] = t;
    answer.m_sStart.m_dValue = solver.m_dFunctionValue;
    // For these kinds f is only a stationarity condition, close to zero at the answer, so the
    // reported value is recomputed from the point itself.
    if (kind >= 17 && kind <= 21) {
        GkVector3d X;
        long const status = EvaluatePoint(t, X);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        GkVector3d w = my_radial(vector[1], X - vector[0]);
        if (kind >= 20) {
            // On the axis there is no direction to measure an angle from, so kinds 17 to 19 then
            // keep the function value set above.
            answer.m_sStart.m_dValue = w.Length();
        } else if (w.LengthSquared() > 1e-24) {
            long const unit = w.Unitize();
            if (unit != 1000) {
                GK_CURVE_REPORT(unit);
                return unit;
            }
            if (kind == 17) {
                // Rounding may push |w . R| past 1; arccos is only defined up to it.
                double c = gkos_Fabs(w.Dot(vector[2]));
                c = c > 1.0 ? 1.0 : c;
                // Taking the absolute value limits the angle to 0 through pi/2. A c of 0.5 gives
                // pi/2 - pi/3 = pi/6. vector[2] must be of unit length for c to be a cosine.
                answer.m_sStart.m_dValue = kPi / 2.0 - std::acos(c);
            } else {
                double angle = 0.0;
                vector[1].CCWAngleBetween(vector[2], w, angle);
                // Kind 19 shifts negative angles up a full turn, so -pi/2 becomes 3 pi/2; kind 18
                // keeps the sign.
                if (kind == 19 && angle < 0.0)
                    angle += 2.0 * kPi;
                answer.m_sStart.m_dValue = angle;
            }
        }
    }
    return 1000;
}

// Every kind but the plane side is searched over the span tree of the
// curve's evaluation cache (GkCurvePropertyGS).
long GkCurve::GlobalPropertyAnalysis(const GkExtent1d& interval, GkCurvePropertyType kind, const double* value,
                                     const GkVector3d* vector, double tolerance, GkSolutionArray& answers) const
{
    answers.ReSet();
    // hold stays in scope for the whole search, because the solver below works on the tree of the
    // cache it provides.
    my_search_cache hold(*this);
    GkCurveCache* cache = hold.Get();
    if (!cache) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    if (kind == 15) {
        GK_CURVE_ASSERT(value != nullptr);
        GK_CURVE_ASSERT(vector != nullptr);
        if (!value || !vector)
            return 1000;
        GkSolutionArray crossings;
        long status = GlobalPropertyAnalysis(interval, GK_CURVE_PROPERTY_PLANE_CROSSING, value, vector, tolerance,
                                             crossings);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        unsigned long const n = crossings.GetSize();
        // n crossings cut the interval into n + 1 pieces, hence r <= n. With [0, 10] and crossings
        // at 2 and 7, the pieces are tested at 1, 4.5 and 8.5. This relies on crossings being in
        // ascending order. After a range crossing the next piece starts at its end, so a stretch
        // lying in the plane is skipped.
        for (unsigned long r = 0; r <= n; ++r) {
            double const lo = r == 0 ? interval.GetMin()
                                     : (crossings[r - 1].m_lType == GK_ST_RANGE_OF_VALUES
                                            ? crossings[r - 1].m_sEnd.m_dParameters[0]
                                            : crossings[r - 1].m_sStart.m_dParameters[0]);
            double const hi = r == n ? interval.GetMax() : crossings[r].m_sStart.m_dParameters[0];
            GkVector3d X;
            status = EvaluatePoint((lo + hi) / 2.0, X);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            // The sign cannot change between neighbouring crossings, so the midpoint speaks for
            // the whole piece. Neighbouring pieces are not merged: a curve that only touches the
            // plane from the positive side yields two ranges.
            if (vector[0].Dot(X) + *value > tolerance) {
                GkSolution range;
                range.m_lType = GK_ST_RANGE_OF_VALUES;
                range.m_sStart.m_dParameters[0] = lo;
                range.m_sEnd.m_dParameters[0] = hi;
                answers.Add(range);
            }
        }
        return 1000;
    }
    // The operation code separates kinds that share one scalar function in Evaluate, such as 20
    // and 21.
    GkSolverOperationType operation = 7;
    if ((kind >= 11 && kind <= 14) || kind == 17 || kind == 19 || kind == 20)
        operation = 3;
    else if (kind == 18)
        operation = 10;
    else if (kind == 21)
        operation = 4;
    GkCurvePropertyGS solver(cache->GetTree(), interval, kind, value, vector);
    // The signed search reads no direction here, but the solver refuses to
    // start a signed search without one.
    long status = solver.SolveIt(operation, 1, tolerance, 1e20, operation == 10 ? vector : nullptr, answers);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (kind == 16 && answers.GetSize() > 1) {
        // Drops crossings whose start parameters coincide, keeping the earlier entry. The
        // tolerance scales with the interval: a length of 10 gives 1e-11.
        double const eps = 1e-12 * interval.GetLength();
        // Running from the back means a removal shifts only entries already checked. The size test
        // above keeps the unsigned subtraction from wrapping on an empty array.
        for (unsigned long r = answers.GetSize() - 1; r >= 1; --r) {
            for (unsigned long j = 0; j < r; ++j) {
                if (gkos_Fabs(answers[j].m_sStart.m_dParameters[0] - answers[r].m_sStart.m_dParameters[0]) < eps) {
                    answers.RemoveAt(r, 1);
                    break;
                }
            }
        }
    }
    return 1000;
}
