// The span-tree search behind the property analysis of a curve: nodes that
// cannot hold an answer of the kind are pruned by their boxes and turning,
// the axis kinds visit the more promising child first, and each remaining
// Bezier span is solved from a few start parameters.

#include "GkBSplineCurve.h"
#include "GkCurveSolveInternal.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <cfloat>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

GkVector3d my_radial(const GkVector3d& A, const GkVector3d& X)
{
    return (A * X) * A;
}

// The angle measure of the axis kinds for a unit radial direction w.
double my_axis_measure(GkCurvePropertyType kind, const GkVector3d* v, const GkVector3d& w)
{
    if (kind == 17) {
        double c = gkos_Fabs(w.Dot(v[2]));
        c = c > 1.0 ? 1.0 : c;
        return kPi / 2.0 - std::acos(c);
    }
    double angle = 0.0;
    v[1].CCWAngleBetween(v[2], w, angle);
    if (kind == 19 && angle < 0.0)
        angle += 2.0 * kPi;
    return angle;
}

// The measure of the point X: 1 when it was made, 0 when X lies on the axis;
// a unitize failure is returned through status.
int my_point_measure(GkCurvePropertyType kind, const GkVector3d* v, const GkVector3d& X, double limit, double& m,
                     long& status)
{
    status = 1000;
    GkVector3d w = my_radial(v[1], X - v[0]);
    if (w.LengthSquared() < limit)
        return 0;
    status = w.Unitize();
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return 0;
    }
    m = my_axis_measure(kind, v, w);
    return 1;
}

// Whether no tangent of a Bezier span can come within the angle limit
// (radians) of the line of v, either way. The derivative of a Bezier span
// with positive weights at any parameter is a positive combination of the
// differences P_j - P_i (j > i) of its control points; when each of them
// makes an angle of at least the limit plus room for rounding with the
// plane across e, a unit direction square to v (taken along the chord), so
// does every tangent, and v lies in that plane. A span whose points or
// weights cannot be read that way, or whose chord is too short to point
// anywhere across v, is left to the solver.
int my_tangents_clear_of_line(const qd_curve* record, const GkVector3d& v, double limit)
{
    if (!record || !record->polygon)
        return 0;
    int const last = record->polygon->last;
    if (last < 1 || last > 31)
        return 0;
    GkVector3d p[32];
    double far = 0.0;
    for (int i = 0; i <= last; ++i) {
        const qd_cpoint& c = record->polygon->points[i];
        if (c.z == DBL_MAX || !(c.w == -DBL_MAX || c.w > 0.0))
            return 0;
        p[i] = gkcache_EuclideanPoint(c);
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].z))
            return 0;
        far = std::fmax(far, p[i].Length());
    }
    GkVector3d u = v;
    if (u.Unitize() != 1000)
        return 0;
    GkVector3d const chord = p[last] - p[0];
    GkVector3d e = chord - u * chord.Dot(u);
    double const across = e.Length();
    if (!(across > 1e-6 * (1.0 + far)))
        return 0;
    e = (1.0 / across) * e;
    // Room for the rounding of the evaluated derivative and of its angle
    // with v (an arccosine near 1 loses half the digits).
    double const bound = std::sin(2.0 * limit + 1e-6);
    for (int i = 0; i < last; ++i)
        for (int j = i + 1; j <= last; ++j) {
            GkVector3d const d = p[j] - p[i];
            if (!(d.Dot(e) >= bound * d.Length()))
                return 0;
        }
    return 1;
}

// Whether the principal normal of a conic span (a Bezier span of degree 2,
// rational with positive weights or not) keeps so far from square to the
// direction J that the local solve of the normal kind (GkCurvePropertyEFO,
// kind 5) cannot accept a point of the span. That solve evaluates the span
// only within its interval and accepts only a point where its value
// J . M, M = (T x U) x T with T and U the unit first and second derivatives,
// is below 1e-6 in size.
//
// With the span c = p / w (p the weighted points, w the weight, both of
// degree 2), c' = A / w^2 and c'' = B / w^3, where A = p' w - p w' and
// B = A' w - 2 w' A, and c' x c'' = K / w^3 with K = w (p' x p'') +
// w'' (p x p') + w' (p'' x p), constant on a conic (its derivative vanishes).
// Then J . M = J . ((c' x c'') x c') / (|c'|^2 |c''|) = (A . W) w^2 /
// (|A|^2 |B|), W = J x K. A Bernstein form lies within the range of its
// coefficients, so when those of A . W have one sign, |J . M| is at least
// min |A . W| wmin^2 / (max |A|^2 max |B|) all over the span. The rule asks
// that bound to pass 1e-6 by 1e-4 |J|, far beyond any rounding of the
// evaluated value, and asks the evaluated pieces to be well conditioned:
// weights within a factor of 1e3 of each other, K well above the rounding
// of its terms, and |c'| and |c''| (bounded below through the same bound)
// within a factor of 1e6 of the size of the control points, so that their
// evaluation keeps its relative error near 1e-9.
int my_normal_clear_of_square(const qd_curve* record, const GkVector3d& J)
{
    if (!record || !record->polygon || record->polygon->last != 2)
        return 0;
    double q[3][3], w[3];
    double far2 = 0.0;
    for (int i = 0; i <= 2; ++i) {
        const qd_cpoint& c = record->polygon->points[i];
        if (c.z == DBL_MAX || !(c.w == -DBL_MAX || c.w > 0.0))
            return 0;
        q[i][0] = c.x, q[i][1] = c.y, q[i][2] = c.z;
        w[i] = c.w == -DBL_MAX ? 1.0 : c.w;
        double const l2 = c.x * c.x + c.y * c.y + c.z * c.z;
        if (!std::isfinite(l2) || !std::isfinite(w[i]))
            return 0;
        far2 = far2 > l2 ? far2 : l2;
    }
    double const j = J.Length();
    if (!(j > 0.0) || !std::isfinite(j))
        return 0;
    double const wMin = w[0] < w[1] ? (w[0] < w[2] ? w[0] : w[2]) : (w[1] < w[2] ? w[1] : w[2]);
    double const wMax = w[0] > w[1] ? (w[0] > w[2] ? w[0] : w[2]) : (w[1] > w[2] ? w[1] : w[2]);
    if (!(wMax <= 1e3 * wMin))
        return 0;
    double const size = std::sqrt(far2) / wMin;
    // K from the values at the start of the span.
    GkVector3d const q0(q[0][0], q[0][1], q[0][2]), q1(q[1][0], q[1][1], q[1][2]), q2(q[2][0], q[2][1], q[2][2]);
    GkVector3d const p1 = 2.0 * (q1 - q0), p2 = 2.0 * (q2 - 2.0 * q1 + q0);
    double const w1 = 2.0 * (w[1] - w[0]), w2 = 2.0 * (w[2] - 2.0 * w[1] + w[0]);
    GkVector3d const K = w[0] * (p1 * p2) + w2 * (q0 * p1) + w1 * (p2 * q0);
    double const terms = w[0] * p1.Length() * p2.Length() + gkos_Fabs(w2) * q0.Length() * p1.Length() +
                         gkos_Fabs(w1) * p2.Length() * q0.Length();
    if (!(terms > 0.0) || !(K.Length() >= 1e-6 * terms))
        return 0;
    GkVector3d const W = J * K;
    // Bernstein coefficients of A (degree 3) and B (degree 4), one
    // coordinate at a time, from the products of Bernstein forms: p' and w'
    // have the coefficients a and b.
    double const b0 = 2.0 * (w[1] - w[0]), b1 = 2.0 * (w[2] - w[1]);
    double A[4][3], B[5][3], AW[4] = {0.0, 0.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) {
        double const a0 = 2.0 * (q[1][c] - q[0][c]), a1 = 2.0 * (q[2][c] - q[1][c]);
        double const A0 = a0 * w[0] - q[0][c] * b0;
        double const A1 = (2.0 * a0 * w[1] + a1 * w[0]) / 3.0 - (q[0][c] * b1 + 2.0 * q[1][c] * b0) / 3.0;
        double const A2 = (a0 * w[2] + 2.0 * a1 * w[1]) / 3.0 - (2.0 * q[1][c] * b1 + q[2][c] * b0) / 3.0;
        double const A3 = a1 * w[2] - q[2][c] * b1;
        double const d0 = 3.0 * (A1 - A0), d1 = 3.0 * (A2 - A1), d2 = 3.0 * (A3 - A2);
        A[0][c] = A0, A[1][c] = A1, A[2][c] = A2, A[3][c] = A3;
        B[0][c] = d0 * w[0] - 2.0 * (b0 * A0);
        B[1][c] = (d0 * w[1] + d1 * w[0]) / 2.0 - 2.0 * ((3.0 * b0 * A1 + b1 * A0) / 4.0);
        B[2][c] = (d0 * w[2] + 4.0 * d1 * w[1] + d2 * w[0]) / 6.0 - 2.0 * ((b0 * A2 + b1 * A1) / 2.0);
        B[3][c] = (d1 * w[2] + d2 * w[1]) / 2.0 - 2.0 * ((b0 * A3 + 3.0 * b1 * A2) / 4.0);
        B[4][c] = d2 * w[2] - 2.0 * (b1 * A3);
        double const Wc = W[c];
        AW[0] += Wc * A0, AW[1] += Wc * A1, AW[2] += Wc * A2, AW[3] += Wc * A3;
    }
    double a2Max = 0.0, b2Max = 0.0, gMin = AW[0], gMax = AW[0];
    for (int k = 0; k < 4; ++k) {
        double const l2 = A[k][0] * A[k][0] + A[k][1] * A[k][1] + A[k][2] * A[k][2];
        a2Max = a2Max > l2 ? a2Max : l2;
        gMin = gMin < AW[k] ? gMin : AW[k];
        gMax = gMax > AW[k] ? gMax : AW[k];
    }
    for (int k = 0; k < 5; ++k) {
        double const l2 = B[k][0] * B[k][0] + B[k][1] * B[k][1] + B[k][2] * B[k][2];
        b2Max = b2Max > l2 ? b2Max : l2;
    }
    double const g = gMin > 0.0 ? gMin : (gMax < 0.0 ? -gMax : 0.0);
    double const bMax = std::sqrt(b2Max);
    if (!(g > 0.0) || !std::isfinite(g) || !(a2Max > 0.0) || !(bMax > 0.0) || !std::isfinite(a2Max * bMax))
        return 0;
    // |c'| = |A| / w^2 >= |A . W| / (|W| w^2); |c''| = |B| / w^3 and
    // |J . M| <= |J| give |B| >= |A . W| w^2 / (|J| |A|^2).
    double const low1 = g / (W.Length() * wMax * wMax);
    double const low2 = g * wMin * wMin / (j * a2Max * wMax * wMax * wMax);
    if (!(low1 * 1e6 >= size) || !(low2 * 1e6 >= size))
        return 0;
    return g * wMin * wMin >= (1e-6 + 1e-4 * j) * (a2Max * bMax) * (1.0 + 1e-9) ? 1 : 0;
}

} // namespace

// Start parameters where the control polygon of the span crosses or touches
// the plane N.X + d = 0, mapped linearly along each leg.
long my_find_plane_int_guesses(GkBezierSpan* span, double d, const GkVector3d& N, GkTA<double>& starts)
{
    const qd_curve* record = span->GetBezierPtr();
    int const n = record->polygon->last;
    double const t0 = record->knotvector->knots[0];
    double const t1 = record->knotvector->knots[record->knotvector->last];
    double previous = N.Dot(gkcache_EuclideanPoint(record->polygon->points[0])) + d;
    if (gkos_Fabs(previous) < 1e-12)
        starts.Add(t0);
    for (int i = 1; i <= n; ++i) {
        double const si = N.Dot(gkcache_EuclideanPoint(record->polygon->points[i])) + d;
        double const sum = gkos_Fabs(previous) + gkos_Fabs(si);
        if (sum > 1e-12 && si * previous <= 0.0)
            starts.Add(t0 + (t1 - t0) * ((double)(i - 1) + gkos_Fabs(previous) / sum) / (double)n);
        previous = si;
    }
    return 1000;
}

long my_find_additional_cp_guess(const GkCurve& curve, const GkExtent1d& interval, const GkVector3d& V, double t,
                                 int& found, double& guess)
{
    found = 0;
    GkVector3d d[2];
    long status = curve.Evaluate(t, 1, 1, d);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (!d[1].IsPerpendicularTo(V, 10.0))
        return 1000;
    GkVector3d g[3];
    status = curve.EvaluateGeometric(t, 2, 1, g);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkVector3d K = g[2];
    double const k = K.Length();
    if (k < 1e-12)
        return 1000;
    GkVector3d unitK = K;
    status = unitK.Unitize();
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkVector3d const O = d[0] + unitK * (1.0 / k);
    double const r = 1.0 / k;
    GkVector3d B = d[1] * K;
    if (B.LengthSquared() < 1e-24)
        return 1000;
    status = B.Unitize();
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    GkVector3d h = V * B;
    if (h.LengthSquared() < 1e-24)
        return 1000;
    h.Unitize();
    unsigned long count = 0;
    double params[2] = {0.0, 0.0};
    status = gkgu_LineCoPlanarCircleIntersect(d[0], h, O, B, r, 1e-12, count, params);
    if (status != 1000) {
        GK_CURVE_REPORT(status);
        return status;
    }
    if (count != 2)
        return 1000;
    double const s = gkos_Fabs(params[0]) < gkos_Fabs(params[1]) ? params[1] : params[0];
    found = 1;
    guess = t + my_convert_to_parameter_delta(d[1], s * h);
    if (!interval.ContainsValue(guess))
        found = 0;
    return 1000;
}

GkCurvePropertyEFO::GkCurvePropertyEFO(const GkCurve& curve, GkCurvePropertyType kind, const double* value,
                                       const GkVector3d* vector, double foundTolerance)
    : m_rCurve(curve), m_eProperty(kind), m_pValue(value), m_pVector(vector), m_dFoundTolerance(foundTolerance)
{
}

GkCurvePropertyEFO::~GkCurvePropertyEFO() {}

GkCurvePropertyGS::GkCurvePropertyGS(GkTree* tree, const GkExtent1d& interval, GkCurvePropertyType kind,
                                     const double* value, const GkVector3d* vector)
    : GkGlobalSolver(tree, 1), m_rInterval(interval), m_eProperty(kind), m_pValue(value), m_pVector(vector)
{
}

GkCurvePropertyGS::~GkCurvePropertyGS() {}

long GkCurvePropertyGS::FindBestSubdivisionNode(GkTreeNode** nodes, unsigned long& tree, int& swap) const
{
    int const kind = (int)m_eProperty;
    if (kind < 17 || kind > 21 || !m_pVector)
        return GkGlobalSolver::FindBestSubdivisionNode(nodes, tree, swap);
    tree = 0;
    swap = 0;
    GkTreeNode* node = nodes[0];
    if (!node->m_pChild1 || !node->m_pChild2) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    GkVector3d c[2];
    double r = 0.0;
    node->m_pChild1->m_sBox.ComputeSphereBound(c[0], r);
    node->m_pChild2->m_sBox.ComputeSphereBound(c[1], r);
    if (kind <= 19) {
        double m[2] = {0.0, 0.0};
        for (int i = 0; i < 2; ++i) {
            long status = 1000;
            if (!my_point_measure(m_eProperty, m_pVector, c[i], 1e-12, m[i], status))
                return status;
        }
        swap = m[1] < m[0];
        return 1000;
    }
    double dist[2];
    for (int i = 0; i < 2; ++i) {
        GkVector3d q;
        long const status = gkgu_PointProjectToPlane(c[i], m_pVector[0], m_pVector[1], q);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        dist[i] = (q - m_pVector[0]).LengthSquared();
    }
    swap = kind == 20 ? dist[0] > dist[1] : dist[0] < dist[1];
    return 1000;
}

long GkCurvePropertyGS::BranchMayContainAnswers(GkTreeNode** nodes)
{
    GkTreeNode* node = nodes[0];
    GkBezierSpan* span = my_node_span(node);
    if (!span) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    int const kind = (int)m_eProperty;
    double const tol = m_dTolerance;
    double const best = m_dBestAnswerSoFarSq;
    const GkExtent3d& box = node->m_sBox;
    GkVector3d centre;
    double radius = 0.0;
    box.ComputeSphereBound(centre, radius);
    if ((kind >= 16 && kind <= 22) && !m_pVector)
        return 1;
    if (kind == 20 || kind == 21) {
        GkVector3d q;
        long const status = gkgu_PointProjectToPlane(centre, m_pVector[0], m_pVector[1], q);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        double const g = (q - m_pVector[0]).Length();
        if (kind == 20) {
            double lower = g - radius - tol;
            lower = lower > 0.0 ? lower : 0.0;
            return lower * lower <= best;
        }
        double const upper = tol + g + radius;
        return best > upper * upper ? 0 : 1;
    }
    if (kind >= 17 && kind <= 19) {
        for (int i = 0; i < 8; ++i) {
            GkVector3d const corner = box.Evaluate((double)(i & 1), (double)((i >> 1) & 1), (double)((i >> 2) & 1));
            double m = 0.0;
            long status = 1000;
            if (!my_point_measure(m_eProperty, m_pVector, corner, 1e-12, m, status))
                return status != 1000 ? status : 1;
            if (best > m * gkos_Fabs(m) + 1e-6)
                return 1;
        }
        return 0;
    }
    if (kind == 22) {
        if (!m_pValue)
            return 1;
        double const g = my_radial(m_pVector[1], centre - m_pVector[0]).Length();
        return radius < gkos_Fabs(g - *m_pValue) - tol ? 0 : 1;
    }
    if (kind == 16) {
        GK_CURVE_ASSERT(m_pValue != nullptr);
        if (!m_pValue)
            return 1;
        const GkVector3d& N = m_pVector[0];
        double const d = *m_pValue;
        double const h = N.Dot(centre) + d;
        if (gkos_Fabs(h) > radius + tol)
            return 0;
        int marked = gkos_Fabs(h) < tol;
        static const double fractions[8][3] = {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                               {1, 0, 1}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
        for (int i = 0; i < 8 && !marked; ++i) {
            double const s = N.Dot(box.Evaluate(fractions[i][0], fractions[i][1], fractions[i][2])) + d;
            if (s * h < 0.0 || gkos_Fabs(s) < tol)
                marked = 1;
        }
        if (!marked)
            return 0;
        if (node->m_lKind != 1)
            return 1;
        GkVector3d corners[8];
        span->GetPseudoBox()->CalcCorners(corners);
        double const first = N.Dot(corners[0]) + d;
        if (gkos_Fabs(first) < tol)
            return 1;
        for (int i = 1; i < 8; ++i) {
            double const s = N.Dot(corners[i]) + d;
            if (gkos_Fabs(s) < tol || s * first < 0.0)
                return 1;
        }
        return 0;
    }
    if (node->m_lKind != 1 && node->m_lKind != 2)
        return 1;
    // A span of the curve's own (its local solve runs on the span itself)
    // whose tangents all keep clear of the direction by more than the
    // tolerance has no answer the local solve would keep.
    if (kind == 4 && m_pVector && node->m_lKind == 1) {
        const GkCurve* cached = my_cached_curve(my_node_cache(node));
        if (cached && (cached->IsKindOf(GK_TYPE_BSPLINE_CURVE) || cached->IsKindOf(GK_TYPE_LINE)) &&
            my_tangents_clear_of_line(span->GetBezierPtr(), m_pVector[0], tol))
            return 0;
    }
    // The same for the normal kind, on a leaf span (one the solver would
    // hand to the local solve at once) whose principal normal provably
    // keeps clear of square to the direction.
    if (kind == 5 && m_pVector && node->m_lKind == 1 && !node->m_pChild1) {
        const GkCurve* cached = my_cached_curve(my_node_cache(node));
        if (cached && cached->IsKindOf(GK_TYPE_BSPLINE_CURVE) &&
            my_normal_clear_of_square(span->GetBezierPtr(), m_pVector[0]))
            return 0;
    }
    if (span->m_dAngle > 90.0)
        return 1;
    if (kind == 0) {
        GK_CURVE_ASSERT(m_pVector != nullptr);
        if (!m_pVector)
            return 1;
        GkVector3d start, end;
        GkExtent1d run;
        span->GetEnds(my_node_cache(node), start, end, run);
        double theta = 0.0;
        long const status = (end - start).AngleBetween(m_pVector[0], theta);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        double const phi = span->m_dAngle * kPi / 180.0;
        if (theta + phi < kPi / 2.0 || theta - phi > kPi / 2.0)
            return 0;
    }
    return 1;
}

long GkCurvePropertyGS::LocalSolve(GkTreeNode** nodes, int& subdivideFurther)
{
    subdivideFurther = 0;
    GkTreeNode* node = nodes[0];
    GkBezierSpan* span = my_node_span(node);
    if (!span) {
        GK_CURVE_REPORT(1006);
        return 1006;
    }
    GK_CURVE_ASSERT(node->m_lKind == 1);
    int const kind = (int)m_eProperty;
    double const tol = m_dTolerance;
    GkCurveCache* cache = my_node_cache(node);
    GkBSplineCurve piece(span->GetBezierPtr(), 3, 1);
    piece.OnStack(my_cache_context(cache));
    const GkCurve& curve = my_solve_curve(cache, piece);
    GkExtent1d I = piece.GetNaturalInterval();
    long status = 1000;
    if (kind >= 17 && kind <= 19 && m_pVector) {
        GkVector3d corners[8];
        span->GetPseudoBox()->CalcCorners(corners);
        double mmin = 1e20;
        int bounded = 1;
        for (int i = 0; i < 8 && bounded; ++i) {
            double m = 0.0;
            if (!my_point_measure(m_eProperty, m_pVector, corners[i], 1e-12, m, status)) {
                if (status != 1000)
                    return status;
                bounded = 0;
            } else if (m < mmin) {
                mmin = m;
            }
        }
        if (bounded && mmin * gkos_Fabs(mmin) + 1e-6 > m_dBestAnswerSoFarSq)
            return 1000;
    }
    GkContinuityType c0 = span->m_eStartContinuity, c1 = span->m_eEndContinuity;
    const GkExtent1d& J = m_rInterval;
    if (I.GetMax() < J.GetMin() || I.GetMin() > J.GetMax())
        return 1000;
    if (J.GetMin() >= I.GetMin())
        c0 = GK_CONTINUITY_GAP;
    if (I.GetMax() >= J.GetMax())
        c1 = GK_CONTINUITY_GAP;
    if (I.GetMin() < J.GetMin() || I.GetMax() > J.GetMax()) {
        I = GkExtent1d(I.GetMin() > J.GetMin() ? I.GetMin() : J.GetMin(),
                       I.GetMax() < J.GetMax() ? I.GetMax() : J.GetMax());
        if (I.GetLength() < 1e-12 * (gkos_Fabs(I.GetMax()) + 1.0))
            return 1000;
    }
    GkSortKeyType const key = ((kind >= 11 && kind <= 14) || (kind >= 17 && kind <= 21)) ? 2 : 1;
    // Ends of the searched stretch at a break of the curve are answers of
    // their own for the plane and angle kinds.
    if (kind >= 16 && kind <= 19 && m_pVector && (kind != 16 || m_pValue)) {
        for (int end = 0; end < 2; ++end) {
            if ((end == 0 ? c0 : c1) > 2)
                continue;
            double const t = end == 0 ? I.GetMin() : I.GetMax();
            GkVector3d X;
            status = curve.EvaluatePoint(t, X);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            GkSolution answer;
            answer.m_lType = GK_ST_SINGLE_VALUE;
            answer.m_lNumParameters = 1;
            answer.m_pNodes[0] = node;
            answer.m_sStart.m_dParameters[0] = t;
            if (kind >= 17) {
                double m = 0.0;
                if (my_point_measure(m_eProperty, m_pVector, X, 1e-24, m, status)) {
                    answer.m_sStart.m_dValue = m;
                    AddSortedSolution(answer, 2);
                } else if (status != 1000) {
                    return status;
                }
                continue;
            }
            double const s = m_pVector[0].Dot(X) + *m_pValue;
            if (gkos_Fabs(s) >= tol)
                continue;
            answer.m_sStart.m_dValue = gkos_Fabs(s);
            if (end == 0) {
                GkVector3d Y, Z;
                status = curve.EvaluatePoint(I.GetMax(), Y);
                if (status == 1000)
                    status = curve.EvaluatePoint(I.Evaluate(0.4567), Z);
                if (status != 1000) {
                    GK_CURVE_REPORT(status);
                    return status;
                }
                if (gkos_Fabs(m_pVector[0].Dot(Y) + *m_pValue) < tol &&
                    gkos_Fabs(m_pVector[0].Dot(Z) + *m_pValue) < tol) {
                    answer.m_lType = GK_ST_RANGE_OF_VALUES;
                    answer.m_sEnd = answer.m_sStart;
                    answer.m_sEnd.m_dParameters[0] = I.GetMax();
                    AddSortedSolution(answer, 1);
                    return 1000;
                }
            }
            AddSortedSolution(answer, 1);
        }
    }
    // The start list grows with the predicted second crossings; it is not
    // limited by the degree of the span.
    GkTA<double> starts(0, nullptr, 0);
    if (kind == 17 || kind == 18 || kind == 19 || kind == 4) {
        starts.Add(I.Evaluate(0.5));
    } else if (kind == 16) {
        if (!m_pVector || !m_pValue)
            return 1000;
        status = my_find_plane_int_guesses(span, *m_pValue, m_pVector[0], starts);
        if (status != 1000) {
            GK_CURVE_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < starts.GetSize(); ++i)
            starts[i] = I.ClampValue(starts[i]);
    } else {
        static const double fractions[5] = {0.5, 0.0, 1.0, 0.25, 0.75};
        for (double f : fractions)
            starts.Add(I.Evaluate(f));
    }
    unsigned long const initial = starts.GetSize();
    for (unsigned long i = 0; i < starts.GetSize(); ++i) {
        GkSolution answer;
        int got = 0;
        if (curve.LocalPropertyAnalysis(I, m_eProperty, starts[i], m_pValue, m_pVector, got, answer) != 1000)
            continue;
        if (got && kind == 4 && m_pVector) {
            GkVector3d d[2];
            status = curve.Evaluate(answer.m_sStart.m_dParameters[0], 1, 1, d);
            double theta = 0.0;
            if (status == 1000)
                status = m_pVector[0].AngleBetween(d[1], theta);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (theta > kPi / 2.0)
                theta = kPi - theta;
            if (theta > tol)
                got = 0;
        }
        if (!got) {
            if (i == 0)
                return 1000;
            continue;
        }
        if (kind == 16 && i < initial) {
            int more = 0;
            double guess = 0.0;
            status = my_find_additional_cp_guess(curve, I, m_pVector[0], answer.m_sStart.m_dParameters[0], more,
                                                 guess);
            if (status != 1000) {
                GK_CURVE_REPORT(status);
                return status;
            }
            if (more)
                starts.Add(guess);
        }
        answer.m_lType = GK_ST_SINGLE_VALUE;
        answer.m_pNodes[0] = node;
        answer.m_lNumParameters = 1;
        AddSortedSolution(answer, key);
    }
    return 1000;
}
