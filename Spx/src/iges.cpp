// NURBS forms of IGES entities.
#include "fitcore.hpp"

#include <algorithm>

using namespace spxfit;

namespace spxfit {
short revolve(const Crv& prof, const V3& O, const V3& dir, double start, double end, Srf& out,
              const char* name);
short ruled(std::vector<Crv> cs, Srf& out, const char* name);

// Cuts c down to [s, e] in place and leaves p + 1 equal knots at both ends. For p = 2, U =
// {0,1,2,3,4,5} and the window [2, 3], the start step gives {2,2,2,3,4,5} and the end step
// {2,2,2,3,3,3}, with 3 poles left. When false is returned, c may already be altered.
bool clamp_window(Crv& c, double s, double e)
{
    int p = c.p;
    if (!(s < e))
        return false;
    // Knots are matched by exact equality, so s and e must carry the very value of a knot they are
    // meant to hit.
    auto mult = [&](double u) {
        int m = 0;
        for (double k : c.U)
            if (k == u)
                ++m;
        return m;
    };
    // start
    if (!(c.U[0] == s && mult(s) >= p + 1)) {
        // With p copies of s in the knots, the curve passes through a single pole at s, which can
        // become the new first pole.
        int m = mult(s);
        if (m < p)
            insert_knot(c, s, p - m);
        int f = 0;
        while (c.U[f] != s)
            ++f;
        // No knot lies before s, so there is none to turn into the missing copy.
        if (f == 0)
            return false;
        // U[f - 1] is the last knot before s; it stays and is overwritten to become one more copy
        // of s. Pole f - 1 is the curve point at s, so knots and poles lose the same number of
        // entries.
        c.U.erase(c.U.begin(), c.U.begin() + (f - 1));
        c.P.erase(c.P.begin(), c.P.begin() + (f - 1));
        c.U[0] = s;
    }
    if (!(c.U.back() == e && mult(e) >= p + 1)) {
        int m = mult(e);
        if (m < p)
            insert_knot(c, e, p - m);
        int g = int(c.U.size()) - 1;
        while (c.U[g] != e)
            --g;
        if (g + 1 >= int(c.U.size()))
            return false;
        // g is the last copy of e. Keeping g + 2 knots leaves g + 2 - p - 1 = g - p + 1 poles.
        c.U.resize(g + 2);
        c.U[g + 1] = e;
        c.P.resize(g - p + 1);
    }
    return int(c.U.size()) == c.n() + p + 2 && c.n() >= p;
}
}  // namespace spxfit

namespace {

// Coordinates are stored multiplied by their weight, so that knot insertion and scaling can treat
// all four components alike.
V4 hom(const V3& p, double w) { return V4(p[0] * w, p[1] * w, p[2] * w, w); }

// Weights already in [0.001, 100] are kept as given, so that a record
// written back reads back with the same values; others are scaled by one
// factor (the same curve) into that range.
bool normalize_weights(std::vector<double>& w, bool& rational)
{
    // w must not be empty, as both iterators are dereferenced.
    double lo = *std::min_element(w.begin(), w.end());
    double hi = *std::max_element(w.begin(), w.end());
    if (!(lo > 0) || !std::isfinite(hi))
        return false;
    // Equal weights cancel out of the curve, so {5, 5, 5} becomes {1, 1, 1} and counts as
    // non-rational.
    rational = lo != hi;
    if (!rational) {
        std::fill(w.begin(), w.end(), 1.0);
        return true;
    }
    if (lo >= 0.001 && hi <= 100.0)
        return true;
    // The extremes become reciprocal: {200, 800} gets f = 1/400 and turns into {0.5, 2}. The final
    // test therefore passes up to a ratio hi / lo of about 10000.
    double f = 1.0 / std::sqrt(lo * hi);
    for (double& x : w)
        x *= f;
    lo *= f;
    hi *= f;
    return lo >= 0.001 && hi <= 100.0;
}

// last is an index, so last + 1 values are read. Equal neighbours pass; a decrease, a NaN or an
// infinity is refused.
short check_knots(const double* k, int last, const char* name)
{
    if (!k)
        return fail(eKnots, name);
    for (int i = 0; i <= last; ++i)
        if (!std::isfinite(k[i]) || (i && k[i] < k[i - 1]))
            return fail(eKnots, name);
    return 0;
}

// Chooses the interval to keep: all of [a, b] when range is null, else the given pair, which may
// overshoot slightly. Within [0, 1] the slack is 1e-9, so {-1e-10, 1} is accepted and becomes {0,
// 1}.
short window(const double* range, double a, double b, double& s, double& e, const char* name)
{
    s = a;
    e = b;
    if (!range)
        return 0;
    s = range[0];
    e = range[1];
    double tol = 1e-9 * std::max(1.0, std::fabs(b - a));
    if (!std::isfinite(s) || !std::isfinite(e) || !(s < e) || s < a - tol || e > b + tol)
        return fail(eParam, name);
    // clamp_window compares knots exactly, so a near miss has to be pulled onto the range end.
    // This can shrink the interval to nothing, which clamp_window then rejects by its own s < e
    // test.
    s = std::max(s, a);
    e = std::min(e, b);
    return 0;
}

}  // namespace

extern "C" {

// Builds a degree 1 curve that reaches point i at parameter i. n is the last point index: n = 3
// gives 4 poles and the knots {0,0,1,2,3,3}.
short N_igs106(int n, point* points, short form, curve* result, stacks* workspace)
{
    static const char* name = "N_igs106";
    (void)form;
    clear_error();
    std::vector<V3> Q;
    if (read_points(points, n, Q, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    Crv c;
    c.p = 1;
    for (auto& q : Q)
        c.P.push_back(hom(q, 1));
    c.U.push_back(0);
    for (int i = 0; i <= n; ++i)
        c.U.push_back(i);
    c.U.push_back(n);
    return write_curve(c, result, workspace, name);
}

short N_igs110(double x1, double y1, double z1, double x2, double y2, double z2, curve* result,
               stacks* workspace)
{
    static const char* name = "N_igs110";
    clear_error();
    point p[2] = {{x1, y1, z1}, {x2, y2, z2}};
    std::vector<V3> Q;
    if (read_points(p, 1, Q, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    Crv c;
    c.p = 1;
    c.P = {hom(Q[0], 1), hom(Q[1], 1)};
    c.U = {0, 0, 1, 1};
    return write_curve(c, result, workspace, name);
}

// Packs a row-major 3x3 matrix and a translation into a 4x4 matrix with the translation in the
// last column. Input is checked before the first write, so bad numbers leave an existing matrix
// unchanged.
short N_igs124(const double r[9], double tx, double ty, double tz, rmatrix* result,
               stacks* workspace)
{
    static const char* name = "N_igs124";
    clear_error();
    if (!r || !result)
        return fail(eParam, name);
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(r[i]))
            return fail(eCorrupt, name);
    if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(tz))
        return fail(eCorrupt, name);
    // last_row and last_col are indices, so 3 means four rows. A matrix that has rows but is too
    // small is refused rather than regrown, and one without rows is allocated. In a larger one,
    // entries outside the leading 4x4 block stay as they were.
    if (result->last_row < 3 || result->last_col < 3 || !result->rows || result->band <= 0) {
        if (result->rows && result->last_row >= 0)
            return fail(eStorage, name);
        if (M_getrma(result, 3, 3, 0, 4, workspace))
            return fail(eAlloc, name);
    }
    double t[3] = {tx, ty, tz};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            result->rows[i][j] = r[3 * i + j];
        result->rows[i][3] = t[i];
    }
    for (int j = 0; j < 3; ++j)
        result->rows[3][j] = 0.0;
    result->rows[3][3] = 1.0;
    return 0;
}

// k is the last pole index, so k + degree + 2 knots are read. The knots need not be clamped on
// input: clamp_window does that while cutting to range.
short N_igs126(int k, short degree, double* knots, double* weights, point* poles,
               const double range[2], curve* result, stacks* workspace)
{
    static const char* name = "N_igs126";
    clear_error();
    if (check_degree(degree, name))
        return 1;
    std::vector<V3> Q;
    if (read_points(poles, k, Q, name, degree))
        return 1;
    if (!result)
        return fail(eCurve, name);
    if (check_knots(knots, k + degree + 1, name))
        return 1;
    // Null weights leave this vector at 1, which normalize_weights reports as non-rational.
    std::vector<double> w(size_t(k) + 1, 1.0);
    if (weights)
        for (int i = 0; i <= k; ++i) {
            if (!std::isfinite(weights[i]) || !(weights[i] > 0))
                return fail(eWeight, name);
            w[i] = weights[i];
        }
    bool rational;
    if (!normalize_weights(w, rational))
        return fail(eWeight, name);
    Crv c;
    c.p = degree;
    c.rational = rational;
    c.U.assign(knots, knots + k + degree + 2);
    for (int i = 0; i <= k; ++i)
        c.P.push_back(hom(Q[i], w[i]));
    // The domain runs from knot degree to knot k + 1, not from the first knot to the last. For
    // degree 2, k = 2 and {0,1,2,3,4,5} it is [2, 3].
    double a = c.U[degree], b = c.U[k + 1];
    if (!(a < b))
        return fail(eKnots, name);
    double s, e;
    if (window(range, a, b, s, e, name))
        return 1;
    if (!clamp_window(c, s, e))
        return fail(eKnots, name);
    return write_curve(c, result, workspace, name);
}

// Does the work of N_igs126 in two directions. In poles[i][j] and weights[i][j], i runs along u
// and j along v; null weights count as 1.
short N_igs128(int k1, int k2, short degree_u, short degree_v, double* u_knots, double* v_knots,
               double** weights, point** poles, const double u_range[2],
               const double v_range[2], surface* result, stacks* workspace)
{
    static const char* name = "N_igs128";
    clear_error();
    if (check_degree(degree_u, name) || check_degree(degree_v, name))
        return 1;
    if (!poles)
        return fail(eSurface, name);
    // The product is formed in double because two factors near 100000 would overflow int. It has
    // to be checked before the allocations that depend on it.
    if (k1 < degree_u || k2 < degree_v || k1 > 100000 || k2 > 100000 ||
        double(k1 + 1) * (k2 + 1) > 5e7)
        return fail(eIndex, name);
    if (!result)
        return fail(eSurface, name);
    if (check_knots(u_knots, k1 + degree_u + 1, name) ||
        check_knots(v_knots, k2 + degree_v + 1, name))
        return 1;
    std::vector<double> w(size_t(k1 + 1) * (k2 + 1), 1.0);
    for (int i = 0; i <= k1; ++i) {
        if (!poles[i] || (weights && !weights[i]))
            return fail(eSurface, name);
        for (int j = 0; j <= k2; ++j) {
            if (!finite3(poles[i][j]))
                return fail(eCorrupt, name);
            if (weights) {
                double x = weights[i][j];
                if (!std::isfinite(x) || !(x > 0))
                    return fail(eWeight, name);
                w[size_t(i) * (k2 + 1) + j] = x;
            }
        }
    }
    // One factor serves the whole net. Scaling each row by its own factor would change the
    // surface.
    bool rational;
    if (!normalize_weights(w, rational))
        return fail(eWeight, name);
    double ua = u_knots[degree_u], ub = u_knots[k1 + 1];
    double va = v_knots[degree_v], vb = v_knots[k2 + 1];
    if (!(ua < ub) || !(va < vb))
        return fail(eKnots, name);
    double us, ue, vs, ve;
    if (window(u_range, ua, ub, us, ue, name) || window(v_range, va, vb, vs, ve, name))
        return 1;
    // clamp and cut along v row by row, then along u column by column
    std::vector<Crv> rows(k1 + 1);
    for (int i = 0; i <= k1; ++i) {
        Crv& r = rows[i];
        r.p = degree_v;
        r.U.assign(v_knots, v_knots + k2 + degree_v + 2);
        for (int j = 0; j <= k2; ++j)
            r.P.push_back(hom(toV3(poles[i][j]), w[size_t(i) * (k2 + 1) + j]));
        if (!clamp_window(r, vs, ve))
            return fail(eKnots, name);
    }
    // The rows share their knots and window, so they end with the same knot vector and pole count,
    // and rows[0] can stand for all of them. The same holds for cols[0]. The count may differ from
    // k2 + 1.
    int nv = rows[0].n() + 1;
    std::vector<Crv> cols(nv);
    for (int j = 0; j < nv; ++j) {
        Crv& c = cols[j];
        c.p = degree_u;
        c.U.assign(u_knots, u_knots + k1 + degree_u + 2);
        for (int i = 0; i <= k1; ++i)
            c.P.push_back(rows[i].P[j]);
        if (!clamp_window(c, us, ue))
            return fail(eKnots, name);
    }
    Srf s;
    s.p = degree_u;
    s.q = degree_v;
    s.U = cols[0].U;
    s.V = rows[0].U;
    s.nu = cols[0].n() + 1;
    s.nv = nv;
    s.rational = rational;
    s.net.resize(size_t(s.nu) * s.nv);
    // cols holds the net column first, so the indices swap here.
    for (int i = 0; i < s.nu; ++i)
        for (int j = 0; j < nv; ++j)
            s.at(i, j) = cols[j].P[i];
    return write_surface(s, result, workspace, name);
}

// Joins curves[0] to curves[n] in the given order. All are read before any joining, because the
// common degree and the flags depend on the whole set: one rational member makes the result
// rational, and one that is not two_d clears two_d.
short N_igs102(int n, curve** curves, short form, double tol, curve* result, stacks* work,
               stacks* workspace)
{
    static const char* name = "N_igs102";
    (void)form;
    (void)work;
    clear_error();
    if (!curves)
        return fail(eCurve, name);
    if (n < 0 || n > 1000000)
        return fail(eIndex, name);
    if (!result)
        return fail(eCurve, name);
    if (!std::isfinite(tol) || tol < 0)
        return fail(eTolerance, name);
    std::vector<Crv> cs(size_t(n) + 1);
    int p = 1;
    bool rational = false, two_d = true;
    for (int i = 0; i <= n; ++i) {
        if (read_curve(curves[i], cs[i], name))
            return 1;
        p = std::max(p, cs[i].p);
        rational = rational || cs[i].rational;
        two_d = two_d && cs[i].two_d;
    }
    Crv out;
    for (int i = 0; i <= n; ++i) {
        Crv c = cs[i];
        elevate_degree(c, p - c.p);
        if (i == 0) {
            out = c;
            continue;
        }
        // No curve is reversed to make ends meet. Within tol, the earlier end pole is kept and the
        // later start pole dropped, so the later curve absorbs a small gap.
        V3 end = euclid(out.P.back()), start = euclid(c.P.front());
        if ((end - start).norm() > tol)
            return fail(eGeometry, name);
        // continue the knots; the homogeneous join agrees in weight
        double shift = out.U.back() - c.U.front();
        for (double& k : c.U)
            k += shift;
        // One factor on all of c leaves its shape alone and makes its first weight equal the last
        // weight of out, so both can share that pole. An end weight of 2 against a start weight of
        // 0.5 gives f = 4.
        double f = out.P.back()[3] / c.P.front()[3];
        for (auto& h : c.P)
            h *= f;
        // The join keeps p equal knots: one of the p + 1 at the end of out goes, and so do all p +
        // 1 at the start of c. Two lines with {0,0,1,1} give {0,0,1,2,2} and 3 poles. This relies
        // on both curves having clamped ends.
        out.U.pop_back();
        out.U.insert(out.U.end(), c.U.begin() + p + 1, c.U.end());
        out.P.insert(out.P.end(), c.P.begin() + 1, c.P.end());
    }
    out.rational = rational;
    out.two_d = two_d;
    // The factors of successive joins multiply, so the weights can drift far from 1. A common
    // factor does not move the curve: weights from 1 to 16 become 0.25 to 4.
    if (rational) {
        double lo = 1e300, hi = 0;
        for (auto& h : out.P) {
            lo = std::min(lo, h[3]);
            hi = std::max(hi, h[3]);
        }
        double f = 1.0 / std::sqrt(lo * hi);
        for (auto& h : out.P)
            h *= f;
    }
    return write_curve(out, result, workspace, name);
}

// Turns cubic polynomial pieces into Bezier poles and strings them together. A segment has 12
// coefficients: four rising powers for x, then for y, then for z, with the parameter measured from
// breaks[i].
short N_igs112(int nseg, double* breaks, double* coefficients, curve* result, stacks* workspace)
{
    static const char* name = "N_igs112";
    clear_error();
    if (!breaks || !coefficients)
        return fail(eCurve, name);
    if (nseg < 1 || nseg > 1000000)
        return fail(eIndex, name);
    if (!result)
        return fail(eCurve, name);
    // Breaks must strictly increase; a zero-length segment is refused, unlike the repeated knots
    // that check_knots allows.
    for (int i = 0; i <= nseg; ++i)
        if (!std::isfinite(breaks[i]) || (i && !(breaks[i] > breaks[i - 1])))
            return fail(eKnots, name);
    Crv c;
    c.p = 3;
    c.U = {breaks[0], breaks[0], breaks[0], breaks[0]};
    for (int i = 0; i < nseg; ++i) {
        double h = breaks[i + 1] - breaks[i];
        V3 B[4];
        for (int d = 0; d < 3; ++d) {
            const double* a = coefficients + 12 * i + 4 * d;
            for (int k = 0; k < 4; ++k)
                if (!std::isfinite(a[k]))
                    return fail(eCorrupt, name);
            // Powers of h move the piece to a parameter on [0, 1]. With h = 2 and x = 1 + 3s, a0 =
            // 1 and a1 = 6 give poles 1, 3, 5, 7, and 7 is indeed x at s = 2.
            double a0 = a[0], a1 = a[1] * h, a2 = a[2] * h * h, a3 = a[3] * h * h * h;
            B[0][d] = a0;
            B[1][d] = a0 + a1 / 3.0;
            B[2][d] = a0 + 2.0 * a1 / 3.0 + a2 / 3.0;
            B[3][d] = a0 + a1 + a2 + a3;
        }
        // Later pieces leave out B[0], because the last pole of the piece before stands for it.
        // This presumes that neighbouring pieces meet there.
        for (int k = (i == 0 ? 0 : 1); k < 4; ++k)
            c.P.push_back(hom(B[k], 1));
        for (int k = 0; k < 3; ++k)
            c.U.push_back(breaks[i + 1]);
    }
    // The fourth copy clamps the end. nseg = 2 gives 4 + 3 + 4 = 11 knots for 7 poles.
    c.U.push_back(breaks[nseg]);
    return write_curve(c, result, workspace, name);
}

// Applies the conversion of N_igs112 in u and v at once. Patches are stored with the v index
// running fastest, 48 coefficients each, 16 per coordinate.
short N_igs114(int mu, int mv, double* u_breaks, double* v_breaks, double* coefficients,
               surface* result, stacks* workspace)
{
    static const char* name = "N_igs114";
    clear_error();
    if (!u_breaks || !v_breaks || !coefficients)
        return fail(eSurface, name);
    if (mu < 1 || mv < 1 || mu > 10000 || mv > 10000)
        return fail(eIndex, name);
    if (!result)
        return fail(eSurface, name);
    for (int i = 0; i <= mu; ++i)
        if (!std::isfinite(u_breaks[i]) || (i && !(u_breaks[i] > u_breaks[i - 1])))
            return fail(eKnots, name);
    for (int j = 0; j <= mv; ++j)
        if (!std::isfinite(v_breaks[j]) || (j && !(v_breaks[j] > v_breaks[j - 1])))
            return fail(eKnots, name);
    Srf s;
    s.p = s.q = 3;
    s.nu = 3 * mu + 1;
    s.nv = 3 * mv + 1;
    // Weight 1 has to be set here, since the loops below fill just components 0 to 2.
    s.net.assign(size_t(s.nu) * s.nv, V4(0, 0, 0, 1));
    // power to Bezier: b_i = sum_k C(i,k)/C(3,k) a_k
    static const double M[4][4] = {{1, 0, 0, 0},
                                   {1, 1.0 / 3, 0, 0},
                                   {1, 2.0 / 3, 1.0 / 3, 0},
                                   {1, 1, 1, 1}};
    for (int i = 0; i < mu; ++i)
        for (int j = 0; j < mv; ++j) {
            double hu = u_breaks[i + 1] - u_breaks[i], hv = v_breaks[j + 1] - v_breaks[j];
            const double* base = coefficients + (size_t(i) * mv + j) * 48;
            for (int d = 0; d < 3; ++d) {
                double a[4][4];
                for (int k = 0; k < 4; ++k)
                    for (int l = 0; l < 4; ++l) {
                        // The u power k runs fastest and the v power l steps by 4, so the u^1 v^2
                        // term of y is base[16 + 1 + 8] = base[25].
                        double x = base[16 * d + k + 4 * l];
                        if (!std::isfinite(x))
                            return fail(eCorrupt, name);
                        a[k][l] = x * std::pow(hu, k) * std::pow(hv, l);
                    }
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c) {
                        double b = 0;
                        for (int k = 0; k < 4; ++k)
                            for (int l = 0; l < 4; ++l)
                                b += M[r][k] * a[k][l] * M[c][l];
                        // Neighbouring patches share a line of poles, as 3 * i + 3 equals 3 * (i +
                        // 1). The patch visited later sets the shared values.
                        s.at(3 * i + r, 3 * j + c)[d] = b;
                    }
            }
        }
    // End breaks appear four times and inner ones three times, so m = 2 gives 11 knots, which fits
    // 7 poles of degree 3.
    auto knots = [](const double* br, int m) {
        std::vector<double> K{br[0], br[0], br[0], br[0]};
        for (int i = 1; i < m; ++i)
            K.insert(K.end(), {br[i], br[i], br[i]});
        K.insert(K.end(), {br[m], br[m], br[m], br[m]});
        return K;
    };
    s.U = knots(u_breaks, mu);
    s.V = knots(v_breaks, mv);
    return write_surface(s, result, workspace, name);
}

// Makes a flat rectangle on the plane a*x + b*y + c*z = d, large enough to cover the box projected
// onto that plane. d stands on the right-hand side: (0, 0, 2) with d = 6 is the plane z = 3.
short N_igs108(double a, double b, double c, double d, const minmaxbox* box, surface* result,
               stacks* workspace)
{
    static const char* name = "N_igs108";
    clear_error();
    if (!box)
        return fail(eParam, name);
    if (!result)
        return fail(eSurface, name);
    V3 N(a, b, c);
    if (!N.allFinite() || !std::isfinite(d))
        return fail(eCorrupt, name);
    double len = N.norm();
    if (!(len > 0))
        return fail(eGeometry, name);
    V3 n = N / len;
    V3 O = n * (d / len);
    // The starting axis changes when n is close to x, because removing the part along n would
    // leave almost nothing to normalize. With Y = n x X, the cross product of X and Y points along
    // n.
    V3 X = std::fabs(n[0]) < 0.9 ? V3(1, 0, 0) : V3(0, 1, 0);
    X = (X - X.dot(n) * n).normalized();
    V3 Y = n.cross(X);
    double lo[3] = {box->xmin, box->ymin, box->zmin}, hi[3] = {box->xmax, box->ymax, box->zmax};
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(lo[i]) || !std::isfinite(hi[i]) || lo[i] > hi[i])
            return fail(eParam, name);
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick the corner: k = 5 is xmax, ymin, zmax.
        V3 P(k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]);
        double u = (P - O).dot(X), v = (P - O).dot(Y);
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    // A box shrunk to a point projects to zero width, so a width of 1 keeps the rectangle from
    // collapsing.
    if (!(u1 > u0))
        u1 = u0 + 1;
    if (!(v1 > v0))
        v1 = v0 + 1;
    Srf s;
    s.p = s.q = 1;
    s.U = s.V = {0, 0, 1, 1};
    s.nu = s.nv = 2;
    s.net.resize(4);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            s.at(i, j) = hom(O + (i ? u1 : u0) * X + (j ? v1 : v0) * Y, 1);
    return write_surface(s, result, workspace, name);
}

// Builds the arc of a*x^2 + b*x*y + c*y^2 + d*x + e*y + f = 0 at height zt from (x1, y1) to (x2,
// y2). An ellipse goes through circle_arc by centre and axes; other conics go to N_conarc by end
// points, tangents and one point between.
short N_igs104(double a, double b, double c, double d, double e, double f, double zt, double x1,
               double y1, double x2, double y2, short option, curve* result, stacks* workspace)
{
    static const char* name = "N_igs104";
    (void)option;
    clear_error();
    double v[11] = {a, b, c, d, e, f, zt, x1, y1, x2, y2};
    for (double x : v)
        if (!std::isfinite(x))
            return fail(eCorrupt, name);
    if (!result)
        return fail(eCurve, name);
    // disc grows with the square of the coefficients, so the tolerance uses scale squared.
    // Multiplying the whole equation by a constant then does not change which branch is taken.
    double disc = b * b - 4 * a * c;
    double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (!(scale > 0))
        return fail(eGeometry, name);
    if (disc < -1e-12 * scale * scale) {
        // ellipse: centre and principal axes
        Eigen::Matrix2d A;
        A << a, b / 2, b / 2, c;
        Eigen::Vector2d g(d, e);
        // The gradient is zero at the centre and F is the conic's value there, so along the axes
        // l[0]*u^2 + l[1]*v^2 = -F. For x^2 + y^2 - 4 = 0, F is -4, both eigenvalues are 1 and
        // both radii are 2.
        Eigen::Vector2d ctr = -0.5 * A.inverse() * g;
        double F = f + 0.5 * g.dot(ctr);
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> es(A);
        Eigen::Vector2d l = es.eigenvalues();
        // F must have the opposite sign to both eigenvalues. An ellipse shrunk to a point (F = 0)
        // or without real points stops here.
        if (!(-F / l[0] > 0) || !(-F / l[1] > 0))
            return fail(eGeometry, name);
        double ra = std::sqrt(-F / l[0]), rb = std::sqrt(-F / l[1]);
        // ey is ex turned by 90 degrees rather than the second eigenvector, whose sign is not
        // fixed. Angles therefore grow counterclockwise in xy.
        Eigen::Vector2d ex = es.eigenvectors().col(0), ey(-ex[1], ex[0]);
        // Dividing by the radii gives the ellipse's parameter angle, which differs from the
        // geometric angle when ra and rb differ.
        auto ang = [&](double x, double y) {
            Eigen::Vector2d q(x - ctr[0], y - ctr[1]);
            return std::atan2(q.dot(ey) / rb, q.dot(ex) / ra) / kDeg;
        };
        double s0 = ang(x1, y1), s1 = ang(x2, y2);
        // The arc runs counterclockwise from the first point to the second: angles 90 and -90
        // become 90 to 270. Coincident points give a full turn.
        if (s1 <= s0)
            s1 += 360.0;
        if (std::fabs(x1 - x2) + std::fabs(y1 - y2) == 0)
            s1 = s0 + 360.0;
        Crv cv;
        circle_arc(V3(ctr[0], ctr[1], zt), V3(ex[0], ex[1], 0), V3(ey[0], ey[1], 0), ra, rb, s0, s1,
                   cv);
        // The end poles take the given points themselves, so rounding on the way through the
        // angles does not shift the ends.
        cv.P.front() = hom(V3(x1, y1, zt), 1);
        cv.P.back() = hom(V3(x2, y2, zt), 1);
        for (double& k : cv.U)
            k = (k - s0) / (s1 - s0);
        return write_curve(cv, result, workspace, name);
    }
    // parabola or hyperbola: one conic arc through a shoulder point
    auto grad = [&](double x, double y) {
        // The gradient is normal to the conic; T0 and T2 are gradients turned by 90 degrees. A
        // zero gradient gives no tangent and is refused.
        return V3(2 * a * x + b * y + d, b * x + 2 * c * y + e, 0);
    };
    V3 P0(x1, y1, zt), P2(x2, y2, zt);
    V3 g0 = grad(x1, y1), g2 = grad(x2, y2);
    V3 T0(-g0[1], g0[0], 0), T2(-g2[1], g2[0], 0);
    if (T0.norm() == 0 || T2.norm() == 0)
        return fail(eGeometry, name);
    // the shoulder point: the conic met along the line from the chord
    // middle to the tangents' meeting point
    Eigen::Matrix2d M;
    M << T0[0], -T2[0], T0[1], -T2[1];
    if (std::fabs(M.determinant()) < 1e-300)
        return fail(eNumeric, name);
    // Solves P0 + st[0]*T0 = P2 + st[1]*T2. Parallel tangents have no such point, hence the
    // determinant test first.
    Eigen::Vector2d st = M.inverse() * Eigen::Vector2d(x2 - x1, y2 - y1);
    V3 Q = P0 + st[0] * T0;
    V3 Mid = 0.5 * (P0 + P2);
    V3 D = Q - Mid;
    // conic along Mid + s D: quadratic in s
    auto val = [&](double s) {
        double x = Mid[0] + s * D[0], y = Mid[1] + s * D[1];
        return a * x * x + b * x * y + c * y * y + d * x + e * y + f;
    };
    // Recovers the quadratic from its values at -1, 0 and 1. For x^2 - y = 0 from (-1, 1) to (1,
    // 1) the tangents meet at (0, -1), so c0 = -1, c1 = 2, c2 = 0. That gives sp = 0.5 and the
    // shoulder (0, 0).
    double c0 = val(0), c1 = 0.5 * (val(1) - val(-1)), c2 = 0.5 * (val(1) + val(-1)) - c0;
    double sp;
    if (std::fabs(c2) < 1e-300)
        sp = -c0 / c1;
    else {
        double dd = c1 * c1 - 4 * c2 * c0;
        if (dd < 0)
            return fail(eGeometry, name);
        double r1 = (-c1 + std::sqrt(dd)) / (2 * c2), r2 = (-c1 - std::sqrt(dd)) / (2 * c2);
        // the root between the chord and the meeting point
        sp = (r1 >= 0 && r1 <= 1) ? r1 : r2;
    }
    // At 0 the point would lie on the chord and at 1 on the tangents' meeting point; an arc needs
    // it strictly between them.
    if (!(sp > 0 && sp < 1))
        return fail(eGeometry, name);
    V3 P = Mid + sp * D;
    point pp0 = toPoint(P0), pt0 = toPoint(T0), pp2 = toPoint(P2), pt2 = toPoint(T2),
          pp = toPoint(P);
    return N_conarc(pp0, pt0, pp2, pt2, pp, result, workspace);
}

// Both curves are read into cs in argument order and handed to ruled; result is not written if
// that fails.
short N_igs118(curve* first, curve* second, surface* result, stacks* work, stacks* workspace)
{
    static const char* name = "N_igs118";
    (void)work;
    clear_error();
    std::vector<Crv> cs(2);
    if (read_curve(first, cs[0], name) || read_curve(second, cs[1], name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    Srf s;
    if (ruled(cs, s, name))
        return 1;
    return write_surface(s, result, workspace, name);
}

// Turns the generatrix about the line from axis_start towards axis_end, with angles in degrees.
// Coincident axis points leave no direction and are refused.
short N_igs120(point axis_start, point axis_end, curve* generatrix, double start, double end,
               surface* result, stacks* workspace)
{
    static const char* name = "N_igs120";
    clear_error();
    Crv c;
    if (read_curve(generatrix, c, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (!finite3(axis_start) || !finite3(axis_end))
        return fail(eCorrupt, name);
    V3 O = toV3(axis_start), Z = toV3(axis_end) - O;
    if (!(Z.norm() > 0))
        return fail(eGeometry, name);
    // The slack admits a full turn that rounding has pushed just past 360; the next step cuts it
    // to 360 before revolve receives it.
    if (!std::isfinite(start) || !std::isfinite(end) || !(end > start) || end - start > 360.0 + 1e-9)
        return fail(eParam, name);
    if (end - start > 360.0)
        end = start + 360.0;
    Srf s;
    if (revolve(c, O, Z, start, end, s, name))
        return 1;
    return write_surface(s, result, workspace, name);
}

// Sweeps the directrix along a straight vector, with u following the curve and v running from 0 to
// 1 along the sweep. l is a position, not a direction: the vector is l minus the first pole.
short N_igs122(curve* directrix, point l, surface* result, stacks* workspace)
{
    static const char* name = "N_igs122";
    clear_error();
    Crv c;
    if (read_curve(directrix, c, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (!finite3(l))
        return fail(eCorrupt, name);
    V3 D = toV3(l) - euclid(c.P[0]);
    Srf s;
    s.p = c.p;
    s.U = c.U;
    s.q = 1;
    s.V = {0, 0, 1, 1};
    s.nu = c.n() + 1;
    s.nv = 2;
    s.rational = c.rational;
    s.net.resize(size_t(s.nu) * 2);
    for (int i = 0; i < s.nu; ++i) {
        V4 h = c.P[i];
        if (c.two_d)
            h[2] = 0;
        s.at(i, 0) = h;
        // The shift is added to plain coordinates and the weight applied again; adding D to h
        // directly would move the pole by D / h[3]. For h = (2, 0, 0, 2) and D = (0, 0, 5) the
        // result is (2, 0, 10, 2).
        s.at(i, 1) = hom(euclid(h) + D, h[3]);
    }
    return write_surface(s, result, workspace, name);
}

// Trims source in place; a null range keeps that direction whole. The cutting works on copies, so
// an error before the final write leaves source as it was.
short N_igsscp(surface* source, const double u_range[2], const double v_range[2],
               stacks* workspace)
{
    static const char* name = "N_igsscp";
    clear_error();
    Srf s;
    if (read_surface(source, s, name))
        return 1;
    double us, ue, vs, ve;
    // The first and last knots serve as the domain here, which holds for clamped knot vectors.
    if (window(u_range, s.U.front(), s.U.back(), us, ue, name) ||
        window(v_range, s.V.front(), s.V.back(), vs, ve, name))
        return 1;
    std::vector<Crv> rows(s.nu);
    for (int i = 0; i < s.nu; ++i) {
        rows[i] = surface_row_v(s, i);
        if (!clamp_window(rows[i], vs, ve))
            return fail(eKnots, name);
    }
    // Cutting can change the number of poles in v, so the count comes from the cut rows and not
    // from s.nv.
    int nv = rows[0].n() + 1;
    std::vector<Crv> cols(nv);
    for (int j = 0; j < nv; ++j) {
        Crv& c = cols[j];
        c.p = s.p;
        c.U = s.U;
        for (int i = 0; i < s.nu; ++i)
            c.P.push_back(rows[i].P[j]);
        if (!clamp_window(c, us, ue))
            return fail(eKnots, name);
    }
    // Copying s carries over the degrees and flags; the knots, counts and net are then replaced.
    Srf o = s;
    o.U = cols[0].U;
    o.V = rows[0].U;
    o.nu = cols[0].n() + 1;
    o.nv = nv;
    o.net.resize(size_t(o.nu) * o.nv);
    for (int i = 0; i < o.nu; ++i)
        for (int j = 0; j < nv; ++j)
            o.at(i, j) = cols[j].P[i];
    return write_surface(o, source, workspace, name, true);
}

}  // extern "C"
