// Curve and surface interpolation and least-squares fitting.
#include "fitcore.hpp"

#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include <algorithm>

using namespace spxfit;

namespace {

// Reads an end-derivative buffer (entries 1..orders).
short read_ders(const point* buf, int orders, std::vector<V3>& d, const char* name)
{
    // Cleared before the checks, so a refused buffer or zero orders leaves no values from an
    // earlier call.
    d.clear();
    if (orders < 0 || orders > 3)
        return fail(eDerivValue, name);
    // A null buffer is accepted as long as no orders are requested.
    if (orders > 0 && !buf)
        return fail(eDerivValue, name);
    // Entry 0 of the buffer is not read. buf[k] lands in d[k - 1], so orders = 2 gives d =
    // {buf[1], buf[2]}.
    for (int k = 1; k <= orders; ++k) {
        if (!finite3(buf[k]))
            return fail(eDerivValue, name);
        d.push_back(toV3(buf[k]));
    }
    return 0;
}

// Reads an optional end tangent. Null means no constraint and leaves d empty, so callers can use
// d.size(), which is 0 or 1, as the number of extra conditions at that end.
short read_tangent(const point* t, std::vector<V3>& d, const char* name)
{
    d.clear();
    if (!t)
        return 0;
    if (!finite3(*t))
        return fail(eDerivValue, name);
    d.push_back(toV3(*t));
    return 0;
}

// Accepts the codes 1 to 3 and must run before params_of, which passes the code on to parameters()
// unchecked.
short param_code(int code, const char* name)
{
    if (code < 1 || code > 3)
        return fail(eParam, name);
    return 0;
}

short params_of(const std::vector<V3>& Q, int code, std::vector<double>& t, const char* name)
{
    if (!parameters(Q, code, t))
        return fail(eGeometry, name);  // coincident consecutive points
    return 0;
}

// Periodic B-spline fit: N distinct control points, C^(p-1) at the seam, the
// closed curve through (interpolation) or near (least squares) Q with the
// closing parameter 1. The result is brought to clamped form.
bool periodic_fit(const std::vector<V3>& Q, const std::vector<double>& t, int p, int N,
                  bool interp, Crv& out, const V3* tangent = nullptr)
{
    int M = int(Q.size());
    // The p + 1 basis functions that act on one span must fall on different unknowns once their
    // indices are taken modulo N, hence N >= p + 1.
    if (N < p + 1 || N < 3)
        return false;
    // distinct knots of one period
    std::vector<double> k(N);
    // Interpolation has one parameter per control point. Odd degrees put the knots on the
    // parameters, even degrees halfway between them, and the appended 1.0 closes the last gap. For
    // p = 2 and t = {0, 0.3, 0.6} the knots are {0.15, 0.45, 0.8}.
    if (interp) {
        std::vector<double> tt(t.begin(), t.end());
        tt.push_back(1.0);
        for (int i = 0; i < N; ++i)
            k[i] = (p % 2 == 1) ? tt[i] : 0.5 * (tt[i] + tt[i + 1]);
    } else {
        for (int i = 0; i < N; ++i)
            k[i] = double(i) / N;
    }
    if (tangent) {
        // one more control point for the tangent: a knot in the widest gap
        int w = 0;
        double best = -1;
        for (int i = 0; i < N; ++i) {
            // The last gap runs across the seam to the first knot of the next period.
            double g = (i + 1 < N ? k[i + 1] : k[0] + 1.0) - k[i];
            if (g > best) {
                best = g;
                w = i;
            }
        }
        k.insert(k.begin() + w + 1, k[w] + 0.5 * best);
        if (k.back() >= k[0] + 1.0) {
            k.back() -= 1.0;
            std::sort(k.begin(), k.end());
        }
        // From here on N counts the extra control point. When interpolating, this matches the
        // extra tangent row and keeps the system square, with M + 1 equations for M + 1 unknowns.
        ++N;
    }
    // Extends the knots to any integer index, with kk(j + N) = kk(j) + 1. The quotient is rounded
    // down for negative j as well: for N = 4, j = -1 gives q = -1 and r = 3, hence k[3] - 1.
    auto kk = [&](int j) {
        int q = j >= 0 ? j / N : -((-j + N - 1) / N);
        int r = j - q * N;
        return k[r] + q;
    };
    // unclamped knots over two periods u_0..u_{2N+2p}, control points
    // 2N + p (wrapped); the fit uses the first period
    std::vector<double> U(size_t(2 * N + 2 * p + 1));
    // The shift by p puts k[0] at U[p], so the first period of the curve is [k[0], k[0] + 1).
    for (int j = 0; j <= 2 * N + 2 * p; ++j)
        U[j] = kk(j - p);
    int n = 2 * N + p - 1;
    double a = U[p], b = a + 1.0;
    // Moves a parameter by whole periods into [a, b). This is needed because a need not be 0: with
    // k[0] = 0.15 the first point's parameter 0 becomes 1.0, which is the same place on the closed
    // curve.
    auto wrap = [&](double u) {
        while (u < a)
            u += 1.0;
        while (u >= b)
            u -= 1.0;
        return u;
    };
    using Trip = Eigen::Triplet<double>;
    std::vector<Trip> T;
    int rows = M + (tangent ? 1 : 0);
    Eigen::MatrixXd R(rows, 3);
    for (int r = 0; r < M; ++r) {
        double u = wrap(t[r]);
        int span = find_span(n, p, u, U);
        double Nb[kMaxDegree + 2];
        basis_funs(span, u, p, U, Nb);
        // Taking the column modulo N folds the repeated control points onto the N unknowns. For N
        // = 5, p = 3 and span = 6 the columns are 3, 4, 0, 1.
        for (int j = 0; j <= p; ++j)
            T.emplace_back(r, (span - p + j) % N, Nb[j]);
        R.row(r) = Q[r].transpose();
    }
    // The tangent takes row M, below the point rows, and equates the first derivative at the first
    // point with the given vector. Its length counts as well as its direction. The final
    // reparametrisation keeps the period at width 1, so the derivative is not rescaled.
    if (tangent) {
        double u = wrap(t[0]);
        int span = find_span(n, p, u, U);
        std::vector<std::vector<double>> nd;
        ders_basis_funs(span, u, p, 1, U, nd);
        for (int j = 0; j <= p; ++j)
            T.emplace_back(M, (span - p + j) % N, nd[1][j]);
        R.row(M) = tangent->transpose();
    }
    Eigen::SparseMatrix<double> A(rows, N);
    A.setFromTriplets(T.begin(), T.end());
    Eigen::MatrixXd X;
    if (interp) {
        // LU needs a square matrix, so interpolation requires as many control points as
        // conditions.
        if (rows != N)
            return false;
        A.makeCompressed();
        Eigen::SparseLU<Eigen::SparseMatrix<double>> lu;
        lu.compute(A);
        if (lu.info() != Eigen::Success)
            return false;
        X = lu.solve(R);
    } else if (!tangent) {
        // Without a tangent, the normal equations give the least-squares solution from an N by N
        // system.
        Eigen::SparseMatrix<double> NtN = A.transpose() * A;
        Eigen::MatrixXd rhs = A.transpose() * R;
        Eigen::SparseLU<Eigen::SparseMatrix<double>> lu;
        NtN.makeCompressed();
        lu.compute(NtN);
        if (lu.info() != Eigen::Success)
            return false;
        X = lu.solve(rhs);
    } else {
        // The tangent is a hard constraint, not one more residual: least
        // squares over the points with C'(t0) = tangent exactly (KKT system).
        Eigen::SparseMatrix<double> Ap = A.topRows(M);
        Eigen::SparseMatrix<double> NtN = Ap.transpose() * Ap;
        Eigen::MatrixXd rhs = Ap.transpose() * R.topRows(M);
        std::vector<Trip> K;
        for (int c = 0; c < NtN.outerSize(); ++c)
            for (Eigen::SparseMatrix<double>::InnerIterator it(NtN, c); it; ++it)
                K.emplace_back(int(it.row()), int(it.col()), it.value());
        // The constraint row is written both as row N and as column N of the enlarged matrix,
        // which keeps it symmetric. The corner entry stays zero.
        Eigen::SparseMatrix<double> B = A.bottomRows(1);
        for (int c = 0; c < B.outerSize(); ++c)
            for (Eigen::SparseMatrix<double>::InnerIterator it(B, c); it; ++it) {
                K.emplace_back(N, int(it.col()), it.value());
                K.emplace_back(int(it.col()), N, it.value());
            }
        Eigen::SparseMatrix<double> KKT(N + 1, N + 1);
        KKT.setFromTriplets(K.begin(), K.end());
        KKT.makeCompressed();
        Eigen::MatrixXd krhs(N + 1, 3);
        krhs.topRows(N) = rhs;
        // Row N of the right side carries the required tangent, so the last equation is the
        // constraint itself.
        krhs.row(N) = R.row(M);
        Eigen::SparseLU<Eigen::SparseMatrix<double>> lu;
        lu.compute(KKT);
        if (lu.info() != Eigen::Success)
            return false;
        // The last row of the solution is the Lagrange multiplier of the constraint, not a control
        // point, and is dropped.
        X = lu.solve(krhs).topRows(N);
    }
    // The info() checks above look at the factorisation, so a nearly singular system can still
    // produce infinities or NaN in the solution.
    if (!X.allFinite())
        return false;
    Crv c;
    c.p = p;
    c.U = U;
    // The N solved points are repeated cyclically to fill the 2N + p control points that the
    // two-period knot vector calls for.
    c.P.resize(size_t(n + 1));
    for (int i = 0; i <= n; ++i)
        c.P[i] = V4(X(i % N, 0), X(i % N, 1), X(i % N, 2), 1.0);
    // clamped at the first point's parameter and one period on
    double s0 = wrap(t[0]);
    // This is why two periods of knots are built: s0 lies in [a, a + 1), so the window may reach
    // almost to a + 2, beyond the first period.
    if (!clamp_window(c, s0, s0 + 1.0))
        return false;
    reparam(c, 0.0, 1.0);
    // Copying the first control point over the last removes rounding differences, so the clamped
    // curve closes exactly.
    c.P.back() = c.P.front();
    out = c;
    return true;
}

// The points, end derivatives and parameters of the fits with derivative
// constraints; 0 or the failure of fail().
short read_with_ders(const point* points, int n, short degree, const point* start_derivs, short start_orders,
                     const point* end_derivs, short end_orders, short param, std::vector<V3>& Q,
                     std::vector<V3>& ds, std::vector<V3>& de, std::vector<double>& t, const char* name)
{
    // The chain stops at the first failure. params_of comes last because it needs the points in Q
    // and a code that param_code has accepted.
    if (check_degree(degree, name) || read_points(points, n, Q, name) ||
        read_ders(start_derivs, start_orders, ds, name) || read_ders(end_derivs, end_orders, de, name) ||
        param_code(param, name) || params_of(Q, param, t, name))
        return 1;
    return 0;
}

}  // namespace

extern "C" {

// Interpolates n + 1 points with up to three derivatives prescribed at each end. The inputs are
// validated first, interpolate() builds the curve in a local Crv, and write_curve() stores it in
// result, so the failures detected before that call leave result untouched.
short N_fitgch(point* points, int n, short degree, point* start_derivs, short start_orders,
               point* end_derivs, short end_orders, short param, curve* result,
               stacks* workspace)
{
    static const char* name = "N_fitgch";
    clear_error();
    std::vector<V3> Q, ds, de;
    std::vector<double> t;
    if (read_with_ders(points, n, degree, start_derivs, start_orders, end_derivs, end_orders, param, Q, ds, de,
                       t, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    // There are n + 1 + start_orders + end_orders conditions and as many control points, and the
    // degree must be below that number. With n = 3 and one derivative at each end, degree 5 is the
    // highest accepted.
    if (degree > n + start_orders + end_orders)
        return fail(eDegree, name);
    Crv c;
    if (!interpolate(Q, t, degree, ds, de, c))
        return fail(eEquations, name);
    return write_curve(c, result, workspace, name);
}

// Interpolates with parameters supplied by the caller instead of computed from the points, and
// with an optional tangent at each end.
short N_fitcik(point* points, int n, double* params, point* start_tangent, point* end_tangent,
               short ends, int* flags, double scale, short degree, curve* result,
               stacks* workspace, stacks* work2)
{
    static const char* name = "N_fitcik";
    (void)ends;
    (void)flags;
    (void)scale;
    (void)work2;
    clear_error();
    std::vector<V3> Q, ds, de;
    if (check_degree(degree, name) || read_points(points, n, Q, name) ||
        read_tangent(start_tangent, ds, name) || read_tangent(end_tangent, de, name))
        return 1;
    // A missing params array is reported first, as eParam. Otherwise the missing result is
    // reported as eCurve.
    if (!params || !result)
        return fail(params ? eCurve : eParam, name);
    // The array must hold n + 1 entries. It is copied only after read_points has accepted n.
    std::vector<double> t(params, params + n + 1);
    // Parameters must be finite and strictly increasing. Two equal values would ask the curve to
    // be at two points at once.
    for (int i = 0; i <= n; ++i)
        if (!std::isfinite(t[i]) || (i > 0 && !(t[i] > t[i - 1])))
            return fail(eParam, name);
    if (degree > n + int(ds.size() + de.size()))
        return fail(eDegree, name);
    Crv c;
    if (!interpolate(Q, t, degree, ds, de, c))
        return fail(eEquations, name);
    return write_curve(c, result, workspace, name);
}

// Least-squares fit in which m sets the number of control points before tangents are counted. Each
// tangent given adds one more.
short N_fitcat(point* points, int n, int m, short degree, point* start_tangent,
               point* end_tangent, short ends, short param, curve* result, stacks* workspace)
{
    static const char* name = "N_fitcat";
    (void)ends;
    clear_error();
    std::vector<V3> Q, ds, de;
    std::vector<double> t;
    if (check_degree(degree, name) || read_points(points, n, Q, name) ||
        read_tangent(start_tangent, ds, name) || read_tangent(end_tangent, de, name) ||
        param_code(param, name) || params_of(Q, param, t, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    // With m = 5 and both tangents the curve has 8 control points.
    int ncp = m + 1 + int(ds.size() + de.size());
    // The tangent counts cancel, so this amounts to 0 <= m <= n.
    if (m < 0 || ncp > n + 1 + int(ds.size() + de.size()))
        return fail(eIndex, name);
    // The second condition leaves room for the two end points besides the tangent constraints.
    if (ncp < degree + 1 || ncp < int(ds.size() + de.size()) + 2)
        return fail(eDegree, name);
    Crv c;
    if (!least_squares(Q, t, degree, ncp, ds, de, c))
        return fail(eEquations, name);
    return write_curve(c, result, workspace, name);
}

// Least-squares fit with up to three derivatives at each end. Unlike in N_fitcat, m + 1 is the
// complete number of control points, so derivative constraints use up part of that number instead
// of adding to it.
short N_fitgah(point* points, int n, point* start_derivs, short start_orders,
               point* end_derivs, short end_orders, int m, short degree, short param,
               curve* result, stacks* workspace)
{
    static const char* name = "N_fitgah";
    clear_error();
    std::vector<V3> Q, ds, de;
    std::vector<double> t;
    if (read_with_ders(points, n, degree, start_derivs, start_orders, end_derivs, end_orders, param, Q, ds, de,
                       t, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    int ncp = m + 1;
    if (m < 0 || ncp > n + 1 + start_orders + end_orders)
        return fail(eIndex, name);
    // With two derivatives at each end at least 6 control points are required, even if the degree
    // alone would allow fewer.
    if (ncp < degree + 1 || ncp < start_orders + end_orders + 2)
        return fail(eDegree, name);
    Crv c;
    if (!least_squares(Q, t, degree, ncp, ds, de, c))
        return fail(eEquations, name);
    return write_curve(c, result, workspace, name);
}

// Fits to a tolerance rather than to a given number of control points. approximate_tol() receives
// the tolerance together with the optional tangents, and its failure is reported as eConverge.
short N_fitcet(point* points, int n, short kind, point* start_tangent, point* end_tangent,
               short ends, short param, short degree, double tol, short flag, curve* result,
               stacks* workspace)
{
    static const char* name = "N_fitcet";
    (void)kind;
    (void)ends;
    (void)flag;
    clear_error();
    std::vector<V3> Q, ds, de;
    std::vector<double> t;
    if (check_degree(degree, name) || read_points(points, n, Q, name) ||
        read_tangent(start_tangent, ds, name) || read_tangent(end_tangent, de, name) ||
        param_code(param, name) || params_of(Q, param, t, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(tol > 0.0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    if (degree > n + int(ds.size() + de.size()))
        return fail(eDegree, name);
    Crv c;
    if (!approximate_tol(Q, t, degree, tol, ds, de, c))
        return fail(eConverge, name);
    return write_curve(c, result, workspace, name);
}

// Tolerance fit without end conditions. Too high a degree is lowered to suit the points here,
// where N_fitcet reports an error.
short N_fitcae(point* points, int n, short whole, short param, short degree, double tol,
               short flag, curve* result, stacks* workspace)
{
    static const char* name = "N_fitcae";
    (void)whole;
    (void)flag;
    clear_error();
    std::vector<V3> Q;
    std::vector<double> t;
    if (check_degree(degree, name) || read_points(points, n, Q, name) ||
        param_code(param, name) || params_of(Q, param, t, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    if (!(tol > 0.0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    // Two points (n = 1) with degree 3 are fitted with degree 1.
    int p = std::min<int>(degree, n);
    Crv c;
    if (!approximate_tol(Q, t, p, tol, {}, {}, c))
        return fail(eConverge, name);
    return write_curve(c, result, workspace, name);
}

// Interpolates a closed curve, optionally with a given first derivative at the first point. The
// seam is handled by periodic_fit, which expects the points without a repeated closing point and
// the parameters without the closing 1.
short N_fitgcc(point* points, int n, short degree, point* derivs, short order, short param,
               curve* result, stacks* workspace)
{
    static const char* name = "N_fitgcc";
    clear_error();
    std::vector<V3> Q;
    if (check_degree(degree, name) || read_points(points, n, Q, name, 2) ||
        param_code(param, name))
        return 1;
    if (order < 0 || order > 3)
        return fail(eDerivValue, name);
    if (!result)
        return fail(eCurve, name);
    V3 tan;
    // The derivative sits in derivs[1], the same layout that read_ders uses, and it is used only
    // if order is at least 1 and the buffer is not null.
    bool with_tangent = order >= 1 && derivs;
    if (with_tangent) {
        if (!finite3(derivs[1]))
            return fail(eDerivValue, name);
        tan = toV3(derivs[1]);
    }
    // a closing point equal to the first one is the seam itself
    if ((Q.back() - Q.front()).norm() == 0.0)
        Q.pop_back();
    // Counted after the duplicate is removed, so a triangle passed as four points with the last
    // equal to the first still qualifies.
    if (Q.size() < 3)
        return fail(eIndex, name);
    // The number of distinct control points equals Q.size(), and periodic_fit needs at least
    // degree + 1 of them. Testing it here reports eDegree instead of the general eEquations.
    if (degree > int(Q.size()) - 1)
        return fail(eDegree, name);
    // The first point is appended so that the chord across the seam receives its own share of the
    // parameter range. Four points give five parameters, and the fifth is dropped again because
    // periodic_fit supplies the closing value itself.
    std::vector<V3> Qc = Q;
    Qc.push_back(Q.front());
    std::vector<double> t;
    if (params_of(Qc, param, t, name))
        return 1;
    t.pop_back();
    Crv c;
    if (!periodic_fit(Q, t, degree, int(Q.size()), true, c, with_tangent ? &tan : nullptr))
        return fail(eEquations, name);
    return write_curve(c, result, workspace, name);
}

// Fits a closed curve with m + 1 distinct control points, or one more if a tangent is given, since
// periodic_fit then inserts a knot.
short N_fitgac(point* points, int n, point* derivs, short order, int m, short degree,
               short param, curve* result, stacks* workspace)
{
    static const char* name = "N_fitgac";
    clear_error();
    std::vector<V3> Q;
    if (check_degree(degree, name) || read_points(points, n, Q, name, 2) ||
        param_code(param, name))
        return 1;
    if (order < 0 || order > kMaxDegree)
        return fail(eDerivValue, name);
    if (!result)
        return fail(eCurve, name);
    if ((Q.back() - Q.front()).norm() == 0.0)
        Q.pop_back();
    // The upper limit uses Q.size() after the closing duplicate is gone, so there are never more
    // unknowns than points before the tangent is added.
    int N = m + 1;
    if (m < 0 || N > int(Q.size()))
        return fail(eIndex, name);
    if (N < degree + 1 || N < 3)
        return fail(eDegree, name);
    std::vector<V3> Qc = Q;
    Qc.push_back(Q.front());
    std::vector<double> t;
    if (params_of(Qc, param, t, name))
        return 1;
    t.pop_back();
    V3 tan;
    const bool with_tangent = order >= 1 && derivs;
    if (with_tangent) {
        if (!finite3(derivs[1]))
            return fail(eDerivValue, name);
        tan = toV3(derivs[1]);
    }
    Crv c;
    // With as many control points as points the fit becomes an interpolation, which also changes
    // how periodic_fit places its knots. With fewer it is a least-squares fit over uniform knots.
    if (!periodic_fit(Q, t, degree, N, N == int(Q.size()), c, with_tangent ? &tan : nullptr))
        return fail(eEquations, name);
    return write_curve(c, result, workspace, name);
}

// Interpolates points together with a tangent direction at each of them. Every point contributes a
// position equation and a derivative equation, and one sparse system is solved for the whole
// curve.
short N_fitcfd(point* points, point* tangents, int n, short degree, short mode, short param,
               curve* result, stacks* workspace)
{
    static const char* name = "N_fitcfd";
    clear_error();
    std::vector<V3> Q, D;
    std::vector<double> t;
    // The knot layouts below exist for these two degrees.
    if (degree != 2 && degree != 3)
        return fail(eDegree, name);
    if (read_points(points, n, Q, name) || param_code(param, name))
        return 1;
    if (mode != 1 && mode != 2)
        return fail(eParam, name);
    if (!tangents)
        return fail(eDerivValue, name);
    if (!result)
        return fail(eCurve, name);
    D.resize(Q.size());
    for (int i = 0; i <= n; ++i) {
        if (!finite3(tangents[i]))
            return fail(eDerivValue, name);
        D[i] = toV3(tangents[i]);
        if (D[i].norm() == 0.0)
            return fail(eDerivValue, name);
        // Just the direction of a tangent is kept; its length is replaced by the chord total d
        // below. A zero vector has no direction and was refused above.
        D[i].normalize();
    }
    // Mode 1 closes the curve by repeating the first point and its tangent. If the points already
    // close, nothing is added and the last tangent stays as given.
    if (mode == 1 && (Q.back() - Q.front()).norm() != 0.0) {
        Q.push_back(Q.front());
        D.push_back(D.front());
    }
    if (params_of(Q, param, t, name))
        return 1;
    // Recomputed from Q because closing may have added a point; n must not be used from here on.
    int N = int(Q.size()) - 1;
    double d = 0;
    // The total chord length approximates the curve length, and hence the speed of a curve run
    // through on [0, 1]. It scales the unit tangents into derivatives.
    for (int k = 1; k <= N; ++k)
        d += (Q[k] - Q[k - 1]).norm();
    int p = degree;
    int ncp = 2 * (N + 1);
    int last = ncp - 1;
    std::vector<double> U;
    for (int i = 0; i <= p; ++i)
        U.push_back(0.0);
    // Cubics get every interior parameter as a double knot. Quadratics get the interior parameters
    // once plus the middle of each span: t = {0, 0.4, 1} gives 0, 0, 0, 0.2, 0.4, 0.7, 1, 1, 1.
    // Both provide the 2(N + 1) control points that the equations need.
    if (p == 3) {
        for (int k = 1; k < N; ++k) {
            U.push_back(t[k]);
            U.push_back(t[k]);
        }
    } else {
        for (int k = 0; k < N; ++k) {
            if (k > 0)
                U.push_back(t[k]);
            U.push_back(0.5 * (t[k] + t[k + 1]));
        }
    }
    for (int i = 0; i <= p; ++i)
        U.push_back(1.0);
    // Knot count must equal control points plus degree plus one; with the example above, 6 + 2 + 1
    // = 9.
    if (int(U.size()) != last + p + 2)
        return fail(eKnots, name);
    using Trip = Eigen::Triplet<double>;
    std::vector<Trip> T;
    Eigen::MatrixXd R(ncp, 3);
    int row = 0;
    // Rows go in pairs, position first and derivative second, and row advances with each right
    // side written so that matrix and right side stay aligned.
    for (int k = 0; k <= N; ++k) {
        int span = find_span(last, p, t[k], U);
        std::vector<std::vector<double>> nd;
        ders_basis_funs(span, t[k], p, 1, U, nd);
        for (int j = 0; j <= p; ++j)
            if (nd[0][j] != 0.0)
                T.emplace_back(row, span - p + j, nd[0][j]);
        R.row(row++) = Q[k].transpose();
        for (int j = 0; j <= p; ++j)
            if (nd[1][j] != 0.0)
                T.emplace_back(row, span - p + j, nd[1][j]);
        R.row(row++) = (d * D[k]).transpose();
    }
    Eigen::SparseMatrix<double> A(ncp, ncp);
    A.setFromTriplets(T.begin(), T.end());
    A.makeCompressed();
    Eigen::SparseLU<Eigen::SparseMatrix<double>> lu;
    lu.compute(A);
    if (lu.info() != Eigen::Success)
        return fail(eEquations, name);
    Eigen::MatrixXd X = lu.solve(R);
    if (!X.allFinite())
        return fail(eEquations, name);
    Crv c;
    c.p = p;
    c.U = U;
    c.P.resize(ncp);
    for (int i = 0; i < ncp; ++i)
        c.P[i] = V4(X(i, 0), X(i, 1), X(i, 2), 1.0);
    // The solved end points can differ from the input by rounding, so the exact input points are
    // put back.
    c.P.front().head<3>() = Q.front();
    c.P.back().head<3>() = Q.back();
    return write_curve(c, result, workspace, name);
}

// Builds a cubic curve locally, without a linear system: a tangent is estimated at each point from
// nearby chords, then each span becomes a Bezier cubic, and the spans are joined with double
// knots.
short N_fitclc(point* points, int n, short param, curve* result, stacks* workspace)
{
    static const char* name = "N_fitclc";
    (void)param;
    clear_error();
    std::vector<V3> Q;
    if (read_points(points, n, Q, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    for (int k = 1; k <= n; ++k)
        if ((Q[k] - Q[k - 1]).norm() == 0.0)
            return fail(eGeometry, name);
    // tangents (eqs. 9.29-9.31), with the end chords extended
    std::vector<V3> q(size_t(n + 4));  // q[k + 1] = Q_k - Q_{k-1}, k = -1..n+2
    // Shifts the index so that chords -1 to n + 2 can be addressed in an array starting at 0.
    auto Qd = [&](int k) -> V3& { return q[k + 1]; };
    for (int k = 1; k <= n; ++k)
        Qd(k) = Q[k] - Q[k - 1];
    // The extra chords continue the change between the last two real ones, and the nearer one must
    // be computed first because the farther one uses it. With a single chord there is no change to
    // continue, so it is repeated and the result is a straight line.
    if (n >= 2) {
        Qd(0) = 2 * Qd(1) - Qd(2);
        Qd(-1) = 2 * Qd(0) - Qd(1);
        Qd(n + 1) = 2 * Qd(n) - Qd(n - 1);
        Qd(n + 2) = 2 * Qd(n + 1) - Qd(n);
    } else {
        Qd(0) = Qd(-1) = Qd(2) = Qd(3) = Qd(1);
    }
    std::vector<V3> T(size_t(n + 1));
    for (int k = 0; k <= n; ++k) {
        double a1 = Qd(k - 1 + 0).cross(Qd(k)).norm();
        double a2 = Qd(k + 1).cross(Qd(k + 2)).norm();
        // A straight run before the point makes a1 zero, so alpha = 0 and the tangent follows the
        // incoming chord; a straight run after it gives alpha = 1 and the outgoing chord. If both
        // are straight the two chords count equally.
        double alpha = (a1 + a2) > 0 ? a1 / (a1 + a2) : 0.5;
        V3 V = (1 - alpha) * Qd(k) + alpha * Qd(k + 1);
        // Opposed chords can cancel: alpha = 0.25 with chords (1, 0, 0) and (-3, 0, 0) gives V =
        // 0, while their plain sum still has a direction.
        if (V.norm() == 0.0)
            V = Qd(k) + Qd(k + 1);
        if (V.norm() == 0.0)
            return fail(eGeometry, name);
        T[k] = V.normalized();
    }
    Crv c;
    c.p = 3;
    c.P.push_back(V4(Q[0][0], Q[0][1], Q[0][2], 1));
    std::vector<double> us{0.0};
    for (int k = 0; k < n; ++k) {
        V3 dq = Q[k + 1] - Q[k];
        // al is the positive root that makes the speed at the middle of the span equal to the
        // speed at its two ends. On a straight span of length L, a = 12, b = 24L and cc = -36L^2,
        // which gives al = L, so the inner control points sit at thirds.
        double a = 16.0 - (T[k] + T[k + 1]).squaredNorm();
        double b = 12.0 * dq.dot(T[k] + T[k + 1]);
        double cc = -36.0 * dq.squaredNorm();
        double al = a > 1e-12 ? (-b + std::sqrt(b * b - 4 * a * cc)) / (2 * a) : -cc / b;
        if (!(al > 0) || !std::isfinite(al))
            return fail(eNumeric, name);
        V3 P1 = Q[k] + al * T[k] / 3.0, P2 = Q[k + 1] - al * T[k + 1] / 3.0;
        c.P.push_back(V4(P1[0], P1[1], P1[2], 1));
        c.P.push_back(V4(P2[0], P2[1], P2[2], 1));
        // The span's parameter width is its end speed al, so the first derivative agrees across
        // joints. That is why the joint Q[k + 1] need not be stored: it lies between its
        // neighbouring control points in the ratio set by the double knot.
        us.push_back(us.back() + al);
    }
    c.P.push_back(V4(Q[n][0], Q[n][1], Q[n][2], 1));
    double total = us.back();
    c.U.assign(4, 0.0);
    for (int k = 1; k < n; ++k) {
        c.U.push_back(us[k] / total);
        c.U.push_back(us[k] / total);
    }
    for (int i = 0; i < 4; ++i)
        c.U.push_back(1.0);
    return write_curve(c, result, workspace, name);
}

short N_fitcir(point* points, int n, short param, short flag, curve* result, stacks* workspace)
{
    static const char* name = "N_fitcir";
    (void)param;
    (void)flag;
    clear_error();
    std::vector<V3> Q;
    if (read_points(points, n, Q, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    for (int k = 1; k <= n; ++k)
        if ((Q[k] - Q[k - 1]).norm() == 0.0)
            return fail(eGeometry, name);
    // tangents at the points: of the circle through each point and its two
    // neighbours (the ends use the first and last triple)
    std::vector<V3> T(size_t(n + 1));
    auto circle_tangent = [](const V3& a, const V3& b, const V3& c, int at) -> V3 {
        // tangent at a, b or c (at = 0, 1, 2) of the circle through a, b, c
        V3 ab = b - a, ac = c - a;
        V3 nrm = ab.cross(ac);
        double nn = nrm.squaredNorm();
        // The test compares the squared sine of the angle at a with 1e-30. For points that are
        // practically in line the centre would run off to infinity, so the chord direction is
        // used.
        if (nn < 1e-30 * ab.squaredNorm() * ac.squaredNorm())
            return (c - a).normalized();
        V3 centre = a + (ac.squaredNorm() * nrm.cross(ab) + ab.squaredNorm() * ac.cross(nrm)) /
                            (2.0 * nn);
        const V3& pnt = at == 0 ? a : at == 1 ? b : c;
        // The normal comes from the order a, b, c, so the tangent points the way the points are
        // passed. For (1, 0), (0, 1), (-1, 0) the centre is the origin and the tangent at b is
        // (-1, 0).
        return nrm.cross(pnt - centre).normalized();
    };
    if (n == 1) {
        T[0] = T[1] = (Q[1] - Q[0]).normalized();
    } else {
        for (int k = 1; k < n; ++k)
            T[k] = circle_tangent(Q[k - 1], Q[k], Q[k + 1], 1);
        T[0] = circle_tangent(Q[0], Q[1], Q[2], 0);
        T[n] = circle_tangent(Q[n - 2], Q[n - 1], Q[n], 2);
    }
    // each span: a biarc (two circular arcs meeting tangentially) from
    // (Q_k, T_k) to (Q_k+1, T_k+1) with equal tangent lengths
    Crv c;
    c.p = 2;
    c.rational = true;
    c.P.push_back(V4(Q[0][0], Q[0][1], Q[0][2], 1));
    std::vector<double> brk{0.0};
    auto arc = [&](const V3& A, const V3& TA, const V3& B) -> bool {
        // circular arc from A with tangent TA to B: middle point and weight
        V3 ch = B - A;
        double L = ch.norm();
        // The angle between tangent and chord is half the sweep. At a half sweep of 90 degrees the
        // middle control point would be at infinity, so such arcs are refused. A quarter circle
        // from (1, 0) to (0, 1) gives M = (1, 1) and w = 0.7071.
        double cosh_ = TA.dot(ch) / L;  // cos of the half sweep
        if (cosh_ <= 1e-9)
            return false;
        V3 M = A + TA * (0.5 * L / cosh_);
        double w = cosh_;
        c.P.push_back(V4(M[0] * w, M[1] * w, M[2] * w, w));
        c.P.push_back(V4(B[0], B[1], B[2], 1));
        // Rounding can push the cosine slightly above 1, where acos would return NaN.
        double half = std::acos(std::min(1.0, cosh_));
        // Arc length from chord and half sweep, with the chord itself for nearly straight arcs,
        // where the quotient becomes 0 / 0. For the quarter circle it yields 1.5708.
        double len = half > 1e-12 ? L * half / std::sin(half) : L;
        brk.push_back(brk.back() + len);
        return true;
    };
    for (int k = 0; k < n; ++k) {
        V3 v = Q[k + 1] - Q[k];
        V3 t0 = T[k], t1 = T[k + 1];
        // equal tangent lengths a: |v - a (t0 + t1)| = 2a
        double tt = t0.dot(t1);
        double vt = v.dot(t0 + t1);
        double aa = 2.0 * (1.0 - tt);
        double a;
        if (aa < 1e-12)
            a = v.squaredNorm() / (2.0 * vt);
        else
            a = (-vt + std::sqrt(vt * vt + 2.0 * aa * v.squaredNorm())) / (2.0 * aa);
        if (!(a > 0) || !std::isfinite(a))
            return fail(eGeometry, name);
        V3 J = 0.5 * (Q[k] + a * t0 + Q[k + 1] - a * t1);
        if (!arc(Q[k], t0, J))
            return fail(eGeometry, name);
        V3 tj = (J - Q[k] - a * t0).normalized();
        if ((J - Q[k] - a * t0).norm() < 1e-14)
            tj = t0;
        if (!arc(J, tj, Q[k + 1]))
            return fail(eGeometry, name);
    }
    // Breakpoints are cumulative arc lengths, so after scaling to [0, 1] longer arcs get wider
    // parameter intervals. Double knots keep the arc ends as control points.
    double total = brk.back();
    c.U.assign(3, 0.0);
    for (size_t k = 1; k + 1 < brk.size(); ++k) {
        c.U.push_back(brk[k] / total);
        c.U.push_back(brk[k] / total);
    }
    for (int i = 0; i < 3; ++i)
        c.U.push_back(1.0);
    // Stricter than the test inside arc: a half sweep above about 89.94 degrees passes there but
    // has a weight below 0.001 and is refused here.
    for (auto& h : c.P)
        if (!(h[3] >= 0.001))
            return fail(eWeight, name);
    return write_curve(c, result, workspace, name);
}

// Interpolates plain numbers as a function over [0, 1]. Each value is stored as the x coordinate
// of a point, so the same interpolate() used for curves can do the work.
short N_fitgfi(double* values, int n, short degree, short param, curve* function,
               stacks* workspace)
{
    static const char* name = "N_fitgfi";
    (void)param;
    clear_error();
    if (check_degree(degree, name))
        return 1;
    if (!values)
        return fail(eCurve, name);
    // The limits are checked before the arrays are sized from n, and n >= 1 also keeps the
    // division by n valid.
    if (n < 1 || n > 50000000)
        return fail(eIndex, name);
    if (!function)
        return fail(eCurve, name);
    std::vector<V3> Q(size_t(n) + 1);
    std::vector<double> t(size_t(n) + 1);
    // The values are taken as evenly spaced: n = 4 gives the parameters 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i <= n; ++i) {
        if (!std::isfinite(values[i]))
            return fail(eCorrupt, name);
        Q[i] = V3(values[i], 0.0, 0.0);
        t[i] = double(i) / n;
    }
    // As in N_fitcae, too high a degree is lowered to n instead of refused.
    int p = std::min<int>(degree, n);
    Crv c;
    if (!interpolate(Q, t, p, {}, {}, c))
        return fail(eEquations, name);
    return write_curve(c, function, workspace, name);
}

}  // extern "C"
