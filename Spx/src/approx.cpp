// Approximation of arcs, curves, surfaces, offsets and sampled geometry, and
// the geometric processing routines (arc length, projection, measures).
#include "fitcore.hpp"

#include <algorithm>
#include <functional>

using namespace spxfit;

namespace {

// Parameters of a sampling grid: per points in each non-empty knot span and
// the domain end.
std::vector<double> grid_params(const std::vector<double>& K, int per)
{
    // With K = {0, 0, 1, 3, 3} and per = 2 the result is 0, 0.5, 1, 2, 3: repeated knots make
    // empty spans, which add nothing.
    std::vector<double> t;
    for (size_t i = 0; i + 1 < K.size(); ++i)
        if (K[i + 1] > K[i])
            for (int k = 0; k < per; ++k)
                t.push_back(K[i] + (K[i + 1] - K[i]) * k / per);
    // The loop stops short of a span's right end, because the next span starts there; the last end
    // has no next span and is added here once.
    t.push_back(K.back());
    return t;
}

// Fits the grid G sampled at u x v within tol, starting from the control
// counts of the source surface (nu x nv) and doubling them until the fit holds
// or interpolates; the result lives on the source's domain.
short fit_grid_within(const std::vector<std::vector<V3>>& G, const std::vector<double>& u,
                      const std::vector<double>& v, int degree_u, int degree_v, int nu, int nv,
                      double tol, surface* result, stacks* workspace, const char* name)
{
    // The fit runs on copies scaled to [0, 1]. The bounds are read from u and v, which stay
    // untouched, since the copies are overwritten while the loops run. Both lists must span more
    // than a point, or the division has a zero divisor.
    std::vector<double> un(u), vn(v);
    for (double& x : un)
        x = (x - u.front()) / (u.back() - u.front());
    for (double& x : vn)
        x = (x - v.front()) / (v.back() - v.front());
    // n and m are last indices, so there are n + 1 by m + 1 samples. A degree above n cannot be
    // carried by that many samples and is lowered.
    int n = int(u.size()) - 1, m = int(v.size()) - 1;
    int p = std::min(degree_u, n), q = std::min(degree_v, m);
    // A control count stays between degree + 1 and the sample count. With 9 samples, degree 3 and
    // nu = 4 the counts tried are 4, 8 and 9.
    int cu = std::min(n + 1, std::max(p + 1, nu)), cv = std::min(m + 1, std::max(q + 1, nv));
    while (true) {
        Srf o;
        // The error is measured while the knots still run over [0, 1], the same range as un and
        // vn; moving the knots first would compare different parameters.
        if (grid_fit(G, un, vn, p, q, cu, cv, o) && grid_error(o, G, un, vn) <= tol) {
            // every end knot exactly on the domain end, so the record stays clamped
            reparam_knots(o.U, u.front(), u.back());
            reparam_knots(o.V, v.front(), v.back());
            return write_surface(o, result, workspace, name);
        }
        // One direction may already sit at its cap while the other still grows. Only when both
        // have as many control points as samples is there nothing further to try.
        if (cu == n + 1 && cv == m + 1)
            return fail(eConverge, name);
        cu = std::min(n + 1, cu * 2);
        cv = std::min(m + 1, cv * 2);
    }
}

// Length by five-point Gauss-Legendre quadrature of the speed over quarters of the knot spans. The
// result is not negative whichever way a and b are ordered, and it is 0 when they are equal.
double curve_length(const Crv& c, double a, double b)
{
    static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    if (b < a)
        std::swap(a, b);
    // per knot span so the integrand stays smooth
    std::vector<double> brk{a};
    // Only knots strictly inside (a, b) split the range. Comparing with the last break alone
    // removes repeats because the knots are in rising order.
    for (double k : c.U)
        if (k > a && k < b && k != brk.back())
            brk.push_back(k);
    brk.push_back(b);
    double L = 0;
    for (size_t s = 0; s + 1 < brk.size(); ++s) {
        const int pieces = 4;
        for (int k = 0; k < pieces; ++k) {
            double a0 = brk[s] + (brk[s + 1] - brk[s]) * k / pieces;
            double b0 = brk[s] + (brk[s + 1] - brk[s]) * (k + 1) / pieces;
            for (int i = 0; i < 5; ++i) {
                // Carries the node from [-1, 1] onto the piece [a0, b0]; the half width then
                // appears again in the sum as the scale of the weight.
                double t = 0.5 * (a0 + b0) + 0.5 * (b0 - a0) * x[i];
                L += w[i] * 0.5 * (b0 - a0) * curve_tangent(c, t).norm();
            }
        }
    }
    return L;
}

// Parameter at arc length s from a (bisection guarded Newton).
double param_at_length(const Crv& c, double s, double L)
{
    // lo and hi bracket the answer throughout: the length up to lo is at most s and the length up
    // to hi is at least s.
    double lo = c.a(), hi = c.b();
    // The two early returns give the exact ends of the range, and they also leave 0 < s < L for
    // the rest, so the division by L below has a positive divisor.
    if (s <= 0)
        return lo;
    if (s >= L)
        return hi;
    double t = lo + (hi - lo) * s / L;
    for (int it = 0; it < 60; ++it) {
        // The length is integrated again from the curve's start on every pass, so f carries no
        // error over from earlier steps, at the price of a full quadrature each time.
        double f = curve_length(c, c.a(), t) - s;
        if (std::fabs(f) < 1e-12 * std::max(1.0, L))
            break;
        // Length grows with the parameter, so the sign of f tells which end of the bracket t
        // replaces.
        if (f > 0)
            hi = t;
        else
            lo = t;
        double sp = curve_tangent(c, t).norm();
        // The derivative of the length is the speed, hence the step f / sp. At a point of zero
        // speed there is no Newton step and the bracket is halved instead.
        double tn = sp > 0 ? t - f / sp : 0.5 * (lo + hi);
        // A Newton step that lands on or outside the bracket is dropped for the midpoint, so a
        // nearly still stretch of the curve cannot throw t out of range.
        t = (tn > lo && tn < hi) ? tn : 0.5 * (lo + hi);
    }
    // After 60 passes without meeting the tolerance the last t is returned as it is; no failure is
    // reported.
    return t;
}

// Samples of the curve at its own parameters (several per span).
void sample_curve(const Crv& c, int per_span, std::vector<V3>& Q, std::vector<double>& t)
{
    // Earlier contents are dropped, so the caller can reuse its vectors; Q and t stay parallel,
    // one point per parameter.
    Q.clear();
    t.clear();
    std::vector<double> brk;
    for (double k : c.U)
        if (brk.empty() || k != brk.back())
            brk.push_back(k);
    // Distinct knots 0, 1, 3 with per_span = 2 give the parameters 0, 0.5, 1, 2 and, from the
    // lines after the loop, 3.
    for (size_t s = 0; s + 1 < brk.size(); ++s)
        for (int i = 0; i < per_span; ++i) {
            double u = brk[s] + (brk[s + 1] - brk[s]) * i / per_span;
            t.push_back(u);
            Q.push_back(curve_point(c, u));
        }
    t.push_back(brk.back());
    Q.push_back(curve_point(c, brk.back()));
}

// Least squares within tol of samples at parameters t (any range): the
// result keeps the range of t. With maxcp > 0 no fit of more control points
// is tried.
bool fit_samples(const std::vector<V3>& Q, std::vector<double> t, int p, double tol, Crv& out, int maxcp = 0)
{
    // The range is taken before the scaling loop changes t. The vector came in by value, so the
    // caller's parameters survive and can be used for checks after the fit.
    double a = t.front(), b = t.back();
    for (double& x : t)
        x = (x - a) / (b - a);
    t.back() = 1.0;
    // The degree is lowered to one less than the sample count when there are too few samples for
    // it.
    p = std::min<int>(p, int(Q.size()) - 1);
    if (!approximate_tol(Q, t, p, tol, {}, {}, out, maxcp))
        return false;
    reparam(out, a, b);
    return true;
}

// Fits a sampled source within tol: the samples are made denser until the
// fit needs at most a third as many control points as there are samples
// (knot placement stays well conditioned) and holds between the samples.
bool fit_source(const std::function<bool(double, V3&)>& at, double a, double b, int start, int p,
                double tol, Crv& out)
{
    // The sampling grows to eight times the source's own announced size
    // and at least 16384 samples, never past 131072: a source of few spans
    // that no fit of 16384 samples holds is noise or a jump, and each
    // further doubling costs more than all before it.
#ifdef GK_FUZZ
    // The fuzz build must try many inputs a second under the sanitizers, where
    // the fits of 16384 samples take a second and more: a source that 256
    // samples (or its own size) do not fit is refused there, a correct outcome
    // too.
    int const last = std::max(1 << 8, start);
#else
    // A start of 36 gives max(16384, 288) = 16384; a start of 5000 gives min(131072, 40000) =
    // 40000.
    int const last = std::max(1 << 14, std::min(1 << 17, 8 * start));
#endif
    // K counts intervals, so a pass uses K + 1 samples. From a start of 100 the passes are 100,
    // 200 and so on up to 12800, as 25600 lies past the limit of 16384.
    for (int K = std::max(start, 8); K <= last; K *= 2) {
        std::vector<V3> Q(K + 1);
        std::vector<double> t(K + 1);
        for (int k = 0; k <= K; ++k) {
            t[k] = a + (b - a) * k / K;
            // A source that cannot give a point ends the whole fit, not just this pass. Callers
            // whose source can fail keep a flag of their own to tell this from a fit that did not
            // converge.
            if (!at(t[k], Q[k]))
                return false;
        }
        // A fit of more than a third as many control points as samples is
        // refused anyway; searching past that count costs the most least
        // squares on a source that no sampling rate fits (noise, a jump).
        Crv c;
        // The samples are held to half the tolerance, which leaves the other half for the error
        // between them. With K = 16 there are 17 samples and at most 5 control points are
        // accepted.
        if (!fit_samples(Q, t, p, 0.5 * tol, c, (K + 1) / 3) || c.n() + 1 > (K + 1) / 3)
            continue;
        // The check runs at the midpoints between samples, points the least squares never saw; a
        // wiggle between samples shows up here and leads to a denser pass.
        double err = 0;
        for (int k = 0; k < K; ++k) {
            double tm = 0.5 * (t[k] + t[k + 1]);
            V3 m;
            if (!at(tm, m))
                return false;
            // Both points are taken at the same parameter, so the result follows the source's
            // parametrisation within tol as well as its shape.
            err = std::max(err, (curve_point(c, tm) - m).norm());
        }
        if (err <= tol) {
            c.U.front() = a;
            c.U.back() = b;
            // out is written only on success; after a failure it still holds what the caller put
            // there.
            out = c;
            return true;
        }
    }
    return false;
}

// Checks the arc's input and turns it into a centre, two unit axes and a rising angle range in
// degrees. Returns 0 when usable, otherwise the failure already recorded under the caller's name.
// s and e are references, so the caller goes on with the adjusted end angle.
short arc_setup(const point& c, const point& x, const point& y, double r, double& s, double& e,
                V3& C, V3& X, V3& Y, const char* name)
{
    if (!finite3(c) || !finite3(x) || !finite3(y))
        return fail(eCorrupt, name);
    C = toV3(c);
    X = toV3(x);
    Y = toV3(y);
    // Written as a negated comparison so that a NaN is refused along with zero. It must come
    // before normalize, which has no direction to give for a zero vector.
    if (!(X.norm() > 0) || !(Y.norm() > 0))
        return fail(eGeometry, name);
    X.normalize();
    Y.normalize();
    if (!(r > 0) || !std::isfinite(r))
        return fail(eGeometry, name);
    // Equal angles are an error and not a full circle; a full circle is given as, say, 0 and 360.
    if (!std::isfinite(s) || !std::isfinite(e) || s == e)
        return fail(eParam, name);
    // An end below the start means the arc passes through 0 degrees: 350 to 10 becomes 350 to 370,
    // a sweep of 20.
    if (e < s)
        e += 360.0;
    // The small slack lets a full circle pass whose angles carry rounding errors.
    if (e - s > 360.0 + 1e-9)
        return fail(eParam, name);
    return 0;
}

// A non-rational degree-p arc with ncp control points by least squares on
// dense samples at parameters proportional to the angle (degrees).
bool arc_fit(const V3& C, const V3& X, const V3& Y, double r, double s, double e, int p, int ncp,
             const V3* sp, const V3* ep, Crv& out)
{
    // Eight samples per control point, and no fewer than 64 intervals: 4 control points use 64, 20
    // use 160.
    int M = std::max(64, 8 * ncp);
    std::vector<V3> Q(M + 1);
    std::vector<double> t(M + 1);
    for (int k = 0; k <= M; ++k) {
        // s and e are degrees; kDeg turns the angle into radians for cos and sin.
        double a = (s + (e - s) * k / M) * kDeg;
        Q[k] = C + r * (std::cos(a) * X + std::sin(a) * Y);
        t[k] = double(k) / M;
    }
    // A given end point replaces only the end sample, while the samples between stay on the
    // circle. The fit is thereby drawn to the caller's point even if it lies slightly off the arc.
    if (sp)
        Q.front() = *sp;
    if (ep)
        Q.back() = *ep;
    // uniform knots suit the uniform speed of the arc
    std::vector<double> U = knots_uniform(ncp, p);
    if (!least_squares(Q, t, p, ncp, {}, {}, out, &U))
        return false;
    // From here on the curve's parameter is the angle in degrees, and arc_error relies on that
    // when it evaluates between s and e.
    reparam(out, s, e);
    return true;
}

// Largest difference between r and the distance to the centre at 401 evenly spaced angles. Only
// the radius is compared: a point shifted along the circle counts as exact, which is why the axes
// are not used.
double arc_error(const Crv& c, const V3& C, const V3& X, const V3& Y, double r, double s,
                 double e)
{
    (void)X;
    (void)Y;
    double err = 0;
    const int M = 400;
    for (int k = 0; k <= M; ++k) {
        double u = s + (e - s) * k / M;
        err = std::max(err, std::fabs((curve_point(c, u) - C).norm() - r));
    }
    return err;
}

// Smallest control count meeting a radial error.
bool arc_count(const V3& C, const V3& X, const V3& Y, double r, double s, double e, int p,
               double tol, int& ncp, Crv& out)
{
    // Counts rise by one up to 2(p + 1), then by a quarter: for p = 3 they are 4, 5, 6, 7, 8, 10,
    // 12, 15, 18 and so on. The answer is the first count in this series that holds; ncp and out
    // mean something only when true is returned.
    for (ncp = p + 1; ncp <= 4096; ncp = ncp < 2 * (p + 1) ? ncp + 1 : ncp + ncp / 4) {
        Crv c;
        if (arc_fit(C, X, Y, r, s, e, p, ncp, nullptr, nullptr, c) &&
            arc_error(c, C, X, Y, r, s, e) <= tol) {
            out = c;
            return true;
        }
    }
    return false;
}


// One boundary of a sub-surface: its parameter-space curve on [0, 1] and its
// space curve, when given.
struct Side {
    // Both curves of a side must be exchanged together when sides are reordered, which is why they
    // share a struct.
    Crv uv, space;
    // space holds a curve only while this is true; code that reads it must test the flag first.
    bool has_space = false;
};

// Whether a parameter pair lies in the surface's domain within tol.
bool inside(const Srf& s, Eigen::Vector2d& uv, double tol)
{
    // uv is moved to the nearest point of the domain even when the answer is false. A pair that
    // rounding put just outside can then be evaluated, while the distance moved decides whether it
    // is accepted.
    const Eigen::Vector2d lo(s.U.front(), s.V.front()), hi(s.U.back(), s.V.back());
    const Eigen::Vector2d c = uv.cwiseMax(lo).cwiseMin(hi);
    const bool ok = (c - uv).norm() <= tol;
    uv = c;
    return ok;
}

// The parameter of the point of a curve nearest to P: Newton steps on
// (C - P) . C' = 0 from seeds on every span, the nearest answer kept.
double nearest_param(const Crv& c, const V3& P)
{
    // The start of the range is the fallback answer, should no seed give a usable distance.
    double best = 1e300, bt = c.a();
    std::vector<V3> Q;
    std::vector<double> ts;
    // Newton finds only a stationary point near its seed, and that may be a farthest point. Eight
    // seeds per span make it likely that one leads to the nearest, and the comparison of distances
    // sorts out the others.
    sample_curve(c, 8, Q, ts);
    ts.push_back(c.b());
    for (size_t k = 0; k < ts.size(); ++k) {
        double u = ts[k];
        for (int it = 0; it < 30; ++it) {
            auto d = curve_derivs(c, u, 2);
            V3 r = d[0] - P;
            double f = r.dot(d[1]);
            // Derivative of r . C' along the curve: C' . C' plus r . C''. Where it is zero or NaN
            // no step can be made, and the seed is judged where it stands.
            double df = d[1].squaredNorm() + r.dot(d[2]);
            if (!(std::fabs(df) > 0))
                break;
            // Clamping keeps the iteration on the curve and lets an end point be the answer when
            // the nearest point is an end and no perpendicular foot exists.
            double un = std::min(std::max(u - f / df, c.a()), c.b());
            if (std::fabs(un - u) <= 1e-15 * (c.b() - c.a()))
                break;
            u = un;
        }
        // The distance is taken wherever the iteration stopped, converged or not, so a poor run
        // loses to a better one and needs no handling of its own.
        double dist = (curve_point(c, u) - P).norm();
        // The strict comparison keeps the first of several equally near points, the one reached
        // from the lowest seed.
        if (dist < best) {
            best = dist;
            bt = u;
        }
    }
    return bt;
}
}  // namespace

extern "C" {

// Fits an arc with as few control points as the series of arc_count allows within tol. The
// result's parameter is the angle in degrees, from start to the end adjusted by arc_setup.
short N_appcir(point centre, point x_axis, point y_axis, double radius, double start, double end,
               point* start_point, short degree, double tol, short tol_kind, curve* result,
               stacks* workspace)
{
    static const char* name = "N_appcir";
    (void)start_point;
    clear_error();
    V3 C, X, Y;
    // The failure is already recorded by arc_setup, so only the return value is passed on; calling
    // fail again would replace the cause.
    if (arc_setup(centre, x_axis, y_axis, radius, start, end, C, X, Y, name))
        return 1;
    if (degree < 2 || degree > 4)
        return fail(eDegree, name);
    if (!result)
        return fail(eCurve, name);
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    // With tol_kind 1 tol is a distance; any other value makes it a percentage of the radius, so 2
    // on a radius of 50 allows a deviation of 1.
    double dist = tol_kind == 1 ? tol : tol * radius / 100.0;
    int ncp;
    Crv c;
    if (!arc_count(C, X, Y, radius, start, end, degree, dist, ncp, c))
        return fail(eConverge, name);
    return write_curve(c, result, workspace, name);
}

// Finds how many control points an arc of the given sweep needs and hands back the index of the
// last one, without building a result curve. That index is what N_appcu2 takes as last; with the
// same degree and sweep and no end points given, it repeats the same fit at its own radius.
short N_appcu1(double tol, double sweep, short degree, short flag, int* last, surface* scratch,
               stacks* workspace)
{
    static const char* name = "N_appcu1";
    (void)flag;
    (void)scratch;
    (void)workspace;
    clear_error();
    if (!last)
        return fail(eParam, name);
    if (degree < 1 || degree > kMaxDegree)
        return fail(eDegree, name);
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    // Here the sweep is an angle by itself, so it must be positive; no full turn is added as
    // arc_setup does.
    if (!(sweep > 0) || sweep > 360.0 + 1e-9)
        return fail(eParam, name);
    // a unit arc: tol is a percentage of the radius
    int ncp;
    Crv c;
    // On a unit circle a percentage becomes a distance by dividing by 100: tol = 1 allows a radial
    // error of 0.01. Radial error grows in proportion to the radius, so the count holds for arcs
    // of other sizes too.
    if (!arc_count(V3::Zero(), V3(1, 0, 0), V3(0, 1, 0), 1.0, 0.0, sweep, degree, tol / 100.0,
                   ncp, c))
        return fail(eConverge, name);
    *last = ncp - 1;
    return 0;
}

// Builds the arc with exactly last + 1 control points. No tolerance is given or checked, so
// accuracy rests on the caller's choice of last.
short N_appcu2(point centre, point x_axis, point y_axis, double radius, double start, double end,
               point* start_point, point* end_point, short degree, int last, curve* result,
               stacks* workspace)
{
    static const char* name = "N_appcu2";
    clear_error();
    V3 C, X, Y;
    if (arc_setup(centre, x_axis, y_axis, radius, start, end, C, X, Y, name))
        return 1;
    if (degree < 1 || degree > kMaxDegree)
        return fail(eDegree, name);
    // last + 1 control points must be at least degree + 1; the upper bound limits the size of the
    // least squares problem.
    if (last < degree || last > 100000)
        return fail(eIndex, name);
    if (!result)
        return fail(eCurve, name);
    // sp and ep are set only when the matching pointer is given, and only then is their address
    // passed to arc_fit.
    V3 sp, ep;
    if (start_point) {
        if (!finite3(*start_point))
            return fail(eCorrupt, name);
        sp = toV3(*start_point);
    }
    if (end_point) {
        if (!finite3(*end_point))
            return fail(eCorrupt, name);
        ep = toV3(*end_point);
    }
    Crv c;
    if (!arc_fit(C, X, Y, radius, start, end, degree, last + 1, start_point ? &sp : nullptr,
                 end_point ? &ep : nullptr, c))
        return fail(eEquations, name);
    return write_curve(c, result, workspace, name);
}

// Refits a curve as one of the given degree within tol, over the same parameter range and with
// points matched parameter by parameter.
short N_appgca(curve* source, double tol, short degree, short flag1, short flag2, curve* result,
               stacks* workspace)
{
    static const char* name = "N_appgca";
    (void)flag1;
    (void)flag2;
    clear_error();
    Crv c;
    if (read_curve(source, c, name))
        return 1;
    if (check_degree(degree, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    Crv out;
    // This source cannot fail, so a false from fit_source can only mean that no sampling rate gave
    // a fit.
    auto at = [&](double t, V3& p) {
        p = curve_point(c, t);
        return true;
    };
    // The first sampling follows the size of the source: 8 knots start with 32 intervals, so a
    // curve of many spans is not first tried with samples too sparse to show them.
    if (!fit_source(at, c.a(), c.b(), 4 * int(c.U.size()), degree, tol, out))
        return fail(eConverge, name);
    // The fit works from bare points and knows nothing of the source's two_d mark, so it is
    // carried over before writing.
    out.two_d = c.two_d;
    return write_curve(out, result, workspace, name);
}

short N_appocs(curve* source, point normal, double distance, short degree, short flag1,
               short flag2, double tol, curve* result, stacks* workspace)
{
    static const char* name = "N_appocs";
    (void)flag1;
    (void)flag2;
    clear_error();
    Crv c;
    if (read_curve(source, c, name))
        return 1;
    if (check_degree(degree, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    if (!finite3(normal) || !std::isfinite(distance))
        return fail(eCorrupt, name);
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    // Only the direction of the normal matters; its length is divided out, so distance alone sets
    // the size of the offset.
    V3 N = toV3(normal);
    if (!(N.norm() > 0))
        return fail(eGeometry, name);
    N.normalize();
    bool degenerate = false;
    // The offset goes along tangent x normal: for a curve running along +x with the normal +z that
    // is -y, so a distance of 1 moves it to y = -1. A negative distance goes to the other side.
    auto at = [&](double t, V3& p) {
        auto d = curve_derivs(c, t, 1);
        V3 side = d[1].cross(N);
        // No side exists where the tangent vanishes or runs along the normal. The flag lets the
        // caller tell this geometric failure from a fit that did not converge.
        if (!(side.norm() > 0)) {
            degenerate = true;
            return false;
        }
        p = d[0] + distance * side.normalized();
        return true;
    };
    Crv out;
    if (!fit_source(at, c.a(), c.b(), 4 * int(c.U.size()), degree, tol, out))
        return fail(degenerate ? eGeometry : eConverge, name);
    return write_curve(out, result, workspace, name);
}

// Fits a curve to points supplied by a callback on [t0, t1]. The callback is called many times and
// not in rising order: a pass takes its samples, then the midpoints between them, and a denser
// pass starts again at t0. It should therefore give the same point for the same parameter.
short N_apppca(spx_point_fn eval, double t0, double t1, short f1, short f2, short degree,
               short param, short f3, double tol, double r1, double r2, curve* result,
               stacks* workspace)
{
    static const char* name = "N_apppca";
    (void)f1;
    (void)f2;
    (void)param;
    (void)f3;
    (void)r1;
    (void)r2;
    clear_error();
    if (!eval)
        return fail(eParam, name);
    if (check_degree(degree, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0))
        return fail(eParam, name);
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    // A nonzero return or a point that is not finite counts as a failure of the callback; q starts
    // at zero so that it is defined even if the callback leaves it alone.
    auto at = [&](double t, V3& p) -> bool {
        point q{0, 0, 0};
        if (eval(t, &q) != 0 || !finite3(q))
            return false;
        p = toV3(q);
        return true;
    };
    bool failed = false;
    // Wraps at to remember that the callback failed, since fit_source answers false for that and
    // for a missed tolerance alike.
    auto at2 = [&](double t, V3& p) {
        if (!at(t, p)) {
            failed = true;
            return false;
        }
        return true;
    };
    Crv c;
    // A callback announces no size of its own, so the sampling starts at a fixed 16 intervals.
    if (fit_source(at2, t0, t1, 16, degree, tol, c))
        return write_curve(c, result, workspace, name);
    // Tested first, because a failed callback ends the fit at once and says more about the cause
    // than a lack of convergence.
    if (failed)
        return fail(eCalled, name);
    return fail(eConverge, name);
}

short N_appgsa(surface* source, double tol, short degree_u, short degree_v, short flag,
               surface* result, stacks* workspace)
{
    static const char* name = "N_appgsa";
    (void)flag;
    clear_error();
    Srf s;
    if (read_surface(source, s, name))
        return 1;
    if (check_degree(degree_u, name) || check_degree(degree_v, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    // Eight parameters per non-empty span and the end: a direction with 2 spans gets 17. The same
    // grid serves for fitting and for checking, so its density also decides how closely the
    // tolerance is watched.
    std::vector<double> u = grid_params(s.U, 8), v = grid_params(s.V, 8);
    std::vector<std::vector<V3>> G(u.size(), std::vector<V3>(v.size()));
    for (size_t i = 0; i < u.size(); ++i)
        for (size_t j = 0; j < v.size(); ++j)
            G[i][j] = surface_point(s, u[i], v[j]);
    // The search starts at the source's own control counts, as a surface refitted with a similar
    // degree often needs about that many.
    return fit_grid_within(G, u, v, degree_u, degree_v, s.nu, s.nv, tol, result, workspace, name);
}

// Fits the surface moved by distance along its unit normal, the direction of (partial by u) x
// (partial by v). A negative distance offsets to the other side, and only tol1 limits the fit.
short N_apposs(surface* source, double distance, short degree_u, short degree_v, short flag,
               double tol1, double tol2, surface* result, stacks* workspace)
{
    static const char* name = "N_apposs";
    (void)flag;
    (void)tol2;
    clear_error();
    Srf s;
    if (read_surface(source, s, name))
        return 1;
    if (check_degree(degree_u, name) || check_degree(degree_v, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (!std::isfinite(distance))
        return fail(eCorrupt, name);
    if (!(tol1 > 0) || !std::isfinite(tol1))
        return fail(eTolerance, name);
    std::vector<double> u = grid_params(s.U, 8), v = grid_params(s.V, 8);
    std::vector<std::vector<V3>> G(u.size(), std::vector<V3>(v.size()));
    // Steps of a millionth of the domain, used to leave a degenerate point without changing the
    // normal's direction noticeably on a smooth surface.
    double du = 1e-6 * (u.back() - u.front()), dv = 1e-6 * (v.back() - v.front());
    for (size_t i = 0; i < u.size(); ++i)
        for (size_t j = 0; j < v.size(); ++j) {
            std::vector<std::vector<V3>> d;
            surface_derivs(s, u[i], v[j], 1, d);
            V3 N = d[1][0].cross(d[0][1]);
            // A collapsed side rarely has exactly coincident control points:
            // the partial along it is then rounding noise, and so is the
            // direction of the normal made from it. Degenerate is judged
            // against the partials' own size, not against zero.
            double const size = d[1][0].norm() + d[0][1].norm();
            // The first test catches a zero or NaN normal, the second one that is tiny beside the
            // partials. With partials of length 1 and 1e-16 the normal is at most 1e-16, below
            // 1e-14 times the squared size, so the point counts as degenerate.
            if (!(N.norm() > 1e-300) || !(N.norm() > 1e-14 * size * size)) {
                // a degenerate point: the normal of a point just inside
                double uu = std::min(std::max(u[i], u.front() + du), u.back() - du);
                double vv = std::min(std::max(v[j], v.front() + dv), v.back() - dv);
                // The clamp has already moved a boundary row by one step; this moves it by a
                // second, so the first row is evaluated at two steps inside. Interior rows are not
                // shifted here.
                uu += (i == 0 ? du : i + 1 == u.size() ? -du : 0);
                vv += (j == 0 ? dv : j + 1 == v.size() ? -dv : 0);
                surface_derivs(s, uu, vv, 1, d);
                N = d[1][0].cross(d[0][1]);
                // No normal a little inside either, so the offset has no direction and the call
                // fails.
                if (!(N.norm() > 1e-300))
                    return fail(eGeometry, name);
            }
            // Only the normal may come from the shifted parameters; the point itself is always
            // taken at the grid's own u and v.
            G[i][j] = surface_point(s, u[i], v[j]) + distance * N.normalized();
        }
    return fit_grid_within(G, u, v, degree_u, degree_v, s.nu, s.nv, tol1, result, workspace, name);
}

// Cuts a four-sided piece out of a surface and refits it as a surface of its own. The boundaries
// are blended in parameter space, the surface is sampled there, and the samples are moved so that
// the edges follow the space curves given.
short N_appsbs(curve** first_u, curve** second_u, curve** first_v, curve** second_v,
               surface* source, surface* result, void* reserved1, void* reserved2,
               stacks* workspace)
{
    static const char* name = "N_appsbs";
    (void)reserved1;
    (void)reserved2;
    clear_error();
    Srf s;
    if (read_surface(source, s, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    // Boundaries in the order u low, u high, v low, v high: a parameter-space
    // curve each, and a space curve or none.
    curve** pairs[4] = {first_u, second_u, first_v, second_v};
    Side sides[4];
    for (int k = 0; k < 4; ++k) {
        // Each argument points to two entries: the parameter-space curve, which is required, and
        // the space curve, which may be null.
        if (!pairs[k] || read_curve(pairs[k][0], sides[k].uv, name))
            return 1;
        sides[k].has_space = pairs[k][1] != nullptr;
        if (sides[k].has_space && read_curve(pairs[k][1], sides[k].space, name))
            return 1;
        if (sides[k].has_space && sides[k].space.two_d)
            return fail(eCurve, name);
        // With all four boundaries on [0, 1] the same number addresses matching points on opposite
        // sides, which the blend depends on.
        reparam(sides[k].uv, 0.0, 1.0);
        // u boundaries run with v, v boundaries with u
        const int along = k < 2 ? 1 : 0;
        // A boundary that runs towards falling v (or u) is turned round, so callers may pass
        // either direction. Only the end points are compared.
        if (curve_point(sides[k].uv, 1.0)[along] < curve_point(sides[k].uv, 0.0)[along])
            reverse(sides[k].uv);
    }
    for (int k = 0; k < 4; k += 2) {
        const int across = k < 2 ? 0 : 1;
        // The two sides of a pair may come in either order; the middle of each decides which is
        // low. The whole Side is swapped, so a space curve stays with its boundary.
        if (curve_point(sides[k].uv, 0.5)[across] > curve_point(sides[k + 1].uv, 0.5)[across])
            std::swap(sides[k], sides[k + 1]);
    }
    const double du = s.U.back() - s.U.front(), dv = s.V.back() - s.V.front();
    // Scales with the domain: on a unit square it is 2e-6.
    const double ptol = 1e-6 * (du + dv);
    // eval makes a real copy. Without it the lambda would return an Eigen view into the temporary
    // made by curve_point, which is gone by then.
    auto uv_at = [&](int k, double t) { return curve_point(sides[k].uv, t).head<2>().eval(); };
    // corners: (u low, v low), (u high, v low), (u low, v high), (u high, v high)
    const Eigen::Vector2d c00 = uv_at(0, 0), c10 = uv_at(1, 0), c01 = uv_at(0, 1), c11 = uv_at(1, 1);
    // The low v boundary runs with u, so its start must meet the low u boundary's start and its
    // end the high u boundary's start; likewise at high v. Boundaries that do not close into a
    // loop are refused.
    if ((c00 - uv_at(2, 0)).norm() > ptol || (c10 - uv_at(2, 1)).norm() > ptol ||
        (c01 - uv_at(3, 0)).norm() > ptol || (c11 - uv_at(3, 1)).norm() > ptol)
        return fail(eGeometry, name);
    // The new domain is a rectangle even if the boundaries are slanted or curved: corner u values
    // of 0.2 and 0.3 on the low side give u0 = 0.25.
    const double u0 = 0.5 * (c00[0] + c01[0]), u1 = 0.5 * (c10[0] + c11[0]);
    const double v0 = 0.5 * (c00[1] + c10[1]), v1 = 0.5 * (c01[1] + c11[1]);
    if (!(u1 - u0 > 1e-12 * (du + 1)) || !(v1 - v0 > 1e-12 * (dv + 1)))
        return fail(eGeometry, name);
    // Degrees are held between 3 and 5: a source of degree 2 is fitted with 3, one of degree 7
    // with 5.
    const int p = std::min(std::max(3, s.p), 5), q = std::min(std::max(3, s.q), 5);

    // N runs through 17, 33 and 65. Since 2N - 1 halves the steps, the samples of one pass are
    // again among those of the next.
    for (int N = 17;; N = 2 * N - 1) {
        // The fine grid holds every sample of the fit (even indices) and the
        // points between them, where the fit is checked as well.
        const int M = 2 * N - 1;
        std::vector<double> r(M);
        for (int k = 0; k < M; ++k)
            r[k] = double(k) / (M - 1);
        // Boundary points in parameter space and the space curves' offsets
        // from the surface there.
        std::vector<Eigen::Vector2d> B[4];
        std::vector<V3> D[4];
        for (int k = 0; k < 4; ++k) {
            B[k].resize(M);
            D[k].assign(M, V3::Zero());
            for (int i = 0; i < M; ++i) {
                // Fresh boundary points for this M; one outside the domain by more than ptol ends
                // the call, a smaller excess is clamped away.
                B[k][i] = uv_at(k, r[i]);
                if (!inside(s, B[k][i], ptol))
                    return fail(eParam, name);
            }
            if (sides[k].has_space)
                for (int i = 0; i < M; ++i) {
                    const V3 P = surface_point(s, B[k][i][0], B[k][i][1]);
                    // The offset leads from the surface to the nearest point of the space curve.
                    // Matching by nearness means that the direction and parametrisation of the
                    // space curve need not agree with the boundary's.
                    D[k][i] = curve_point(sides[k].space, nearest_param(sides[k].space, P)) - P;
                }
        }
        // A corner's offset comes from the boundaries there that have a space
        // curve (their mean), else it is none; each boundary's offsets are
        // then brought onto its corners' by a linear ramp, which for a
        // boundary without a space curve is all there is.
        auto corner = [&](int a, int ia, int b, int ib) -> V3 {
            // n is 0, 1 or 2. With both curves present the corner goes to the mean of their
            // offsets, so two space curves that miss each other slightly still share one corner.
            const int n = int(sides[a].has_space) + int(sides[b].has_space);
            if (!n)
                return V3::Zero();
            return ((sides[a].has_space ? D[a][ia] : V3::Zero()) + (sides[b].has_space ? D[b][ib] : V3::Zero())) /
                   n;
        };
        const V3 d00 = corner(0, 0, 2, 0), d10 = corner(1, 0, 2, M - 1);
        const V3 d01 = corner(0, M - 1, 3, 0), d11 = corner(1, M - 1, 3, M - 1);
        // Start and end corner for each side, in the order of sides: the u boundaries run with v,
        // from 00 to 01, the v boundaries with u, from 00 to 10.
        const V3 ends[4][2] = {{d00, d01}, {d10, d11}, {d00, d10}, {d01, d11}};
        for (int k = 0; k < 4; ++k) {
            // Both gaps are copied before the loop changes D. The ramp adds all of e0 at the start
            // and all of e1 at the end, so afterwards the offsets equal the corner values there.
            const V3 e0 = ends[k][0] - D[k][0], e1 = ends[k][1] - D[k][M - 1];
            for (int i = 0; i < M; ++i)
                D[k][i] += (1 - r[i]) * e0 + r[i] * e1;
        }
        std::vector<std::vector<V3>> F(M, std::vector<V3>(M));
        V3 lo = V3::Constant(1e300), hi = V3::Constant(-1e300);
        for (int i = 0; i < M; ++i)
            for (int j = 0; j < M; ++j) {
                // Each pair of opposite sides gives a ruled blend, and their sum counts the
                // corners twice, hence the bilinear term taken off. At a = 0 the terms of sides 2
                // and 3 cancel against it and B[0][j] remains, so the blend reproduces its
                // boundaries.
                const double a = r[i], b = r[j];
                // Coons blend of the four boundaries, in parameter space and
                // for the offsets
                Eigen::Vector2d uv = (1 - a) * B[0][j] + a * B[1][j] + (1 - b) * B[2][i] + b * B[3][i] -
                                     ((1 - a) * (1 - b) * c00 + a * (1 - b) * c10 + (1 - a) * b * c01 + a * b * c11);
                // Strongly curved boundaries can push an inner point of the blend out of the
                // domain even though the boundaries themselves lie in it.
                if (!inside(s, uv, ptol))
                    return fail(eParam, name);
                // The same blend for the offsets. It reproduces the boundary offsets only because
                // the ramps above made them agree at the corners.
                const V3 off = (1 - a) * D[0][j] + a * D[1][j] + (1 - b) * D[2][i] + b * D[3][i] -
                               ((1 - a) * (1 - b) * d00 + a * (1 - b) * d10 + (1 - a) * b * d01 + a * b * d11);
                F[i][j] = surface_point(s, uv[0], uv[1]) + off;
                lo = lo.cwiseMin(F[i][j]);
                hi = hi.cwiseMax(F[i][j]);
            }
        // The tolerance follows the diagonal of the box around the samples: for a diagonal of 99
        // it is 1e-4. The added 1 keeps it positive for tiny pieces.
        const double tol = 1e-6 * (1.0 + (hi - lo).norm());
        std::vector<std::vector<V3>> G(N, std::vector<V3>(N));
        std::vector<double> t(N);
        for (int i = 0; i < N; ++i) {
            t[i] = r[2 * i];
            for (int j = 0; j < N; ++j)
                G[i][j] = F[2 * i][2 * j];
        }
        // For N = 17 and degree 3 the counts are 4, 7, 13 and 17, the last being the sample count.
        for (int cu = p + 1, cv = q + 1;; cu = std::min(N, 2 * cu - 1), cv = std::min(N, 2 * cv - 1)) {
            Srf o;
            // Fitted to the coarse samples G but checked on the fine grid F, so an oscillation
            // between the samples is noticed.
            if (grid_fit(G, t, t, p, q, cu, cv, o) && grid_error(o, F, r, r) <= tol) {
                for (double& k : o.U)
                    k = u0 + (u1 - u0) * k;
                for (double& k : o.V)
                    k = v0 + (v1 - v0) * k;
                // The scaling can miss u1 or v1 by a rounding error; writing the degree + 1 knots
                // at either end exactly keeps the ends clamped.
                std::fill(o.U.begin(), o.U.begin() + p + 1, u0);
                std::fill(o.U.end() - p - 1, o.U.end(), u1);
                std::fill(o.V.begin(), o.V.begin() + q + 1, v0);
                std::fill(o.V.end() - q - 1, o.V.end(), v1);
                return write_surface(o, result, workspace, name, result == source);
            }
            // As many control points as samples and still not within tol: only denser samples can
            // help, so the outer loop goes on.
            if (cu == N && cv == N)
                break;
        }
        if (N >= 65)
            return fail(eConverge, name);
    }
}

short N_gprcap(curve* source, double tol, curve* result, stacks* workspace)
{
    static const char* name = "N_gprcap";
    clear_error();
    Crv c;
    if (read_curve(source, c, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    // The total length becomes the end of the new parameter range, so it must be positive.
    double L = curve_length(c, c.a(), c.b());
    if (!(L > 0))
        return fail(eGeometry, name);
    // Feeding the arc length in as the parameter makes the fitted curve run at nearly unit speed:
    // equal parameter steps cover equal lengths.
    auto at = [&](double sl, V3& p) {
        p = curve_point(c, param_at_length(c, sl, L));
        return true;
    };
    Crv out;
    if (!fit_source(at, 0.0, L, 4 * int(c.U.size()), std::max(3, std::min<int>(c.p, 5)), tol, out))
        return fail(eConverge, name);
    // The end points are copied from the source so that the fit does not shift them and adjoining
    // curves still meet. Dividing by the fourth coordinate brings the weight to 1: (2, 4, 6, 2)
    // becomes (1, 2, 3, 1).
    out.P.front() = c.P.front() / c.P.front()[3];
    out.P.back() = c.P.back() / c.P.back()[3];
    out.two_d = c.two_d;
    return write_curve(out, result, workspace, name, result == source);
}

short N_gprsap(surface* source, double tol, surface* result, stacks* workspace)
{
    static const char* name = "N_gprsap";
    clear_error();
    Srf s;
    if (read_surface(source, s, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    // Mean arc length along each direction, tabulated over five iso curves;
    // the new parameter of a direction is that length, and the surface is
    // refitted through samples at equal steps of it until the refit stays
    // within tol of the original between the samples.
    struct Table {
        // Parallel lists: len[k] is the mean length from the start of the domain to t[k],
        // beginning at 0 and never falling.
        std::vector<double> t, len;
        double at(double sl) const
        {
            // Finds the first length above sl and interpolates in the step before it. With t = {0,
            // 1, 2} and len = {0, 2, 6}, sl = 3 gives k = 2 and the parameter 1 + 1/4 = 1.25.
            const size_t k = size_t(std::upper_bound(len.begin(), len.end(), sl) - len.begin());
            if (k == 0)
                return t.front();
            if (k >= len.size())
                return t.back();
            const double d = len[k] - len[k - 1];
            return d > 0 ? t[k - 1] + (t[k] - t[k - 1]) * (sl - len[k - 1]) / d : t[k];
        }
    };
    // dir 1 tabulates u along curves of constant v, dir 2 the other way round. K is the knot list
    // of the tabulated direction, O that of the fixed one.
    auto table = [&](int dir) {
        Table T;
        const std::vector<double>& K = dir == 1 ? s.U : s.V;
        const std::vector<double>& O = dir == 1 ? s.V : s.U;
        for (size_t i = 0; i + 1 < K.size(); ++i)
            if (K[i + 1] > K[i])
                for (int k = 0; k < 32; ++k)
                    T.t.push_back(K[i] + (K[i + 1] - K[i]) * k / 32);
        T.t.push_back(K.back());
        T.len.assign(T.t.size(), 0.0);
        for (int r = 0; r < 5; ++r) {
            // The fixed parameters lie at 10, 30, 50, 70 and 90 percent of the range. The edges
            // are left out, as a collapsed side there has no length to measure.
            const double o = O.front() + (r + 0.5) / 5.0 * (O.back() - O.front());
            auto pt = [&](double x) { return dir == 1 ? surface_point(s, x, o) : surface_point(s, o, x); };
            V3 prev = pt(T.t[0]);
            double acc = 0;
            for (size_t k = 1; k < T.t.size(); ++k) {
                const V3 q = pt(T.t[k]);
                // Length is summed as chords between 33 points per span; a fifth of it per curve
                // makes len the mean of the five.
                acc += (q - prev).norm();
                T.len[k] += acc / 5.0;
                prev = q;
            }
        }
        return T;
    };
    const Table TU = table(1), TV = table(2);
    const double lu = TU.len.back(), lv = TV.len.back();
    // A direction without length, or with one that is not finite, cannot serve as a parameter.
    if (!(lu > 0) || !(lv > 0) || !std::isfinite(lu) || !std::isfinite(lv))
        return fail(eGeometry, name);
    auto spans = [](const std::vector<double>& K) {
        int c = 0;
        for (size_t i = 0; i + 1 < K.size(); ++i)
            c += K[i + 1] > K[i];
        return c;
    };
    // n and m count sample intervals: four per non-empty span and at least four, so 3 spans start
    // with 12.
    int n = std::max(4, 4 * spans(s.U)), m = std::max(4, 4 * spans(s.V));
    const int p = std::max(3, std::min(s.p, 5)), q = std::max(3, std::min(s.q, 5));
    for (;;) {
        std::vector<double> un(n + 1), vn(m + 1);
        for (int i = 0; i <= n; ++i)
            un[i] = double(i) / n;
        for (int j = 0; j <= m; ++j)
            vn[j] = double(j) / m;
        std::vector<std::vector<V3>> G(n + 1, std::vector<V3>(m + 1));
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= m; ++j)
                G[i][j] = surface_point(s, TU.at(un[i] * lu), TV.at(vn[j] * lv));
        Srf o;
        // With n + 1 by m + 1 control points for as many samples the fit interpolates, so the
        // error has to be looked for between the samples.
        if (!grid_fit(G, un, vn, std::min(p, n), std::min(q, m), n + 1, m + 1, o))
            return fail(eEquations, name);
        double err = 0;
        // The scan stops after the first row over the tolerance, since the exact size of a failed
        // error is not needed.
        for (int i = 0; i < n && err <= tol; ++i)
            for (int j = 0; j < m; ++j) {
                const double a = (i + 0.5) / n, b = (j + 0.5) / m;
                err = std::max(err, (surface_point(o, a, b) - surface_point(s, TU.at(a * lu), TV.at(b * lv))).norm());
            }
        if (err <= tol) {
            // The parameter was a fraction of the length so far; scaling the knots makes it the
            // length itself, from 0 to lu and 0 to lv.
            for (double& k : o.U)
                k *= lu;
            for (double& k : o.V)
                k *= lv;
            // corners exactly as they were
            const int lu_ = o.nu - 1, lv_ = o.nv - 1;
            // The weight is divided out, since the corner must be written as a plain point with
            // weight 1.
            o.at(0, 0) = s.at(0, 0) / s.at(0, 0)[3];
            o.at(lu_, 0) = s.at(s.nu - 1, 0) / s.at(s.nu - 1, 0)[3];
            o.at(0, lv_) = s.at(0, s.nv - 1) / s.at(0, s.nv - 1)[3];
            o.at(lu_, lv_) = s.at(s.nu - 1, s.nv - 1) / s.at(s.nu - 1, s.nv - 1)[3];
            return write_surface(o, result, workspace, name, result == source);
        }
        // Each direction doubles up to 256 intervals; the call gives up only when both have been
        // tried at that size.
        if (n >= 256 && m >= 256)
            return fail(eConverge, name);
        n = std::min(256, 2 * n);
        m = std::min(256, 2 * m);
    }
}

// Returns the area in m1 and the mean lengths along u and v in m2 and m3, estimated by the
// midpoint rule on a fixed 24 x 24 grid. No tolerance is involved, so the accuracy depends on how
// smooth the surface is.
short N_gprsme(surface* source, double* m1, double* m2, double* m3)
{
    static const char* name = "N_gprsme";
    clear_error();
    Srf s;
    if (read_surface(source, s, name))
        return 1;
    if (!m1 || !m2 || !m3)
        return fail(eParam, name);
    const int M = 24;
    double area = 0, lu = 0, lv = 0;
    double du = (s.U.back() - s.U.front()) / M, dv = (s.V.back() - s.V.front()) / M;
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j) {
            double u = s.U.front() + (i + 0.5) * du, v = s.V.front() + (j + 0.5) * dv;
            std::vector<std::vector<V3>> d;
            surface_derivs(s, u, v, 1, d);
            // The length of the cross product of the partials is the area per unit of parameter
            // area. A flat 2 by 3 rectangle over the unit square has 6 everywhere, which gives the
            // area 6.
            area += d[1][0].cross(d[0][1]).norm() * du * dv;
            // Summed over all rows this is the length of 24 iso curves together; the division by M
            // below turns it into their mean.
            lu += d[1][0].norm() * du;
            lv += d[0][1].norm() * dv;
        }
    *m1 = area;
    *m2 = lu / M;
    *m3 = lv / M;
    return 0;
}

// Gives the parameter at a fraction of the curve's arc length: 0 is the start, 1 the end, 0.5 the
// point halfway by length.
short N_gprpal(curve* source, double fraction, double step, double tol, short flag,
               double* length, double* t, void* state)
{
    static const char* name = "N_gprpal";
    (void)step;
    (void)tol;
    (void)flag;
    (void)state;
    clear_error();
    Crv c;
    if (read_curve(source, c, name))
        return 1;
    if (!length || !t)
        return fail(eParam, name);
    if (!std::isfinite(fraction) || fraction < 0 || fraction > 1)
        return fail(eParam, name);
    // A negative length asks for it to be computed, and the value is stored for the caller.
    // Passing it back in later calls on the same curve saves that work; a positive value is used
    // as given, so it must belong to this curve.
    if (*length < 0)
        *length = curve_length(c, c.a(), c.b());
    if (!(*length > 0))
        return fail(eGeometry, name);
    *t = param_at_length(c, fraction * *length, *length);
    return 0;
}

short N_gprcrp(curve* source, curve* function, curve* result, stacks* workspace, stacks* work2)
{
    static const char* name = "N_gprcrp";
    (void)work2;
    clear_error();
    Crv c, f;
    if (read_curve(source, c, name) || read_curve(function, f, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    // C(f(s)) sampled and fitted over the function's range
    double box = 0;
    // The largest coordinate of the control points sets the scale of the fit tolerance: 1000
    // allows 1e-4, and anything up to 1 allows 1e-7.
    for (auto& h : c.P)
        box = std::max(box, euclid(h).cwiseAbs().maxCoeff());
    auto at = [&](double sp, V3& p) {
        // Only the first coordinate of the function curve is used, as a parameter of the source. A
        // value beyond the source's range is clamped, so the result rests at the end point there.
        double u = std::min(std::max(curve_point(f, sp)[0], c.a()), c.b());
        p = curve_point(c, u);
        return true;
    };
    Crv out;
    // The result takes over the function's parameter range, while the first sampling follows the
    // size of the source.
    if (!fit_source(at, f.a(), f.b(), 4 * int(c.U.size()), std::max(3, c.p),
                    1e-7 * std::max(1.0, box), out))
        return fail(eConverge, name);
    out.two_d = c.two_d;
    return write_curve(out, result, workspace, name);
}

short N_gprgcp(curve* source, point p, double radius, double tol, double eps, void* settings,
               double* t, point* foot, int* found, stacks* workspace)
{
    static const char* name = "N_gprgcp";
    (void)settings;
    (void)workspace;
    (void)tol;
    (void)eps;
    clear_error();
    Crv c;
    if (read_curve(source, c, name))
        return 1;
    if (!t || !foot || !found)
        return fail(eParam, name);
    if (!finite3(p))
        return fail(eCorrupt, name);
    V3 P = toV3(p);
    // A two_d curve is compared in the plane, so a stray third coordinate of the point must not
    // add to the distance.
    if (c.two_d)
        P[2] = 0;
    const double bt = nearest_param(c, P);
    // The nearest parameter and point are handed back in any case; radius only decides found. A
    // negative radius sets no limit and always gives 1.
    const double best = (curve_point(c, bt) - P).norm();
    *t = bt;
    *foot = toPoint(curve_point(c, bt));
    *found = (radius < 0 || best <= radius) ? 1 : 0;
    return 0;
}

short N_gprsin(surface* source, point p, double u0, double v0, double tol1, double tol2,
               double* u, double* v, point* foot)
{
    static const char* name = "N_gprsin";
    (void)tol1;
    (void)tol2;
    clear_error();
    Srf s;
    if (read_surface(source, s, name))
        return 1;
    if (!u || !v || !foot)
        return fail(eParam, name);
    if (!finite3(p) || !std::isfinite(u0) || !std::isfinite(v0))
        return fail(eCorrupt, name);
    V3 P = toV3(p);
    double ua = s.U.front(), ub = s.U.back(), va = s.V.front(), vb = s.V.back();
    // Newton on the two conditions that r is perpendicular to both partials, from one seed. It
    // returns the distance where it stopped and the parameters through ou and ov.
    auto newton = [&](double uu, double vv, double& ou, double& ov) {
        for (int it = 0; it < 40; ++it) {
            std::vector<std::vector<V3>> d;
            surface_derivs(s, uu, vv, 2, d);
            V3 r = d[0][0] - P;
            double f = r.dot(d[1][0]), g = r.dot(d[0][1]);
            // The a terms are the second derivatives of half the squared distance; the terms with
            // r account for the curvature of the surface.
            double a11 = d[1][0].squaredNorm() + r.dot(d[2][0]);
            double a12 = d[1][0].dot(d[0][1]) + r.dot(d[1][1]);
            double a22 = d[0][1].squaredNorm() + r.dot(d[0][2]);
            double det = a11 * a22 - a12 * a12;
            // A singular system has no unique step, so the run ends and its present point competes
            // with the others.
            if (!(std::fabs(det) > 1e-300))
                break;
            // Cramer's rule for the two by two system; the step is subtracted afterwards, so f and
            // g enter with their own sign.
            double du = (a22 * f - a12 * g) / det, dv = (a11 * g - a12 * f) / det;
            // Clamping keeps the iteration in the domain, so a nearest point on an edge can be
            // reached.
            double nu = std::min(std::max(uu - du, ua), ub), nv = std::min(std::max(vv - dv, va), vb);
            bool done = std::fabs(nu - uu) < 1e-14 * (ub - ua) && std::fabs(nv - vv) < 1e-14 * (vb - va);
            uu = nu;
            vv = nv;
            if (done)
                break;
        }
        ou = uu;
        ov = vv;
        return (surface_point(s, uu, vv) - P).norm();
    };
    double bu, bv;
    // The caller's guess goes first, clamped into the domain, and sets the distance the other
    // seeds have to beat.
    double best = newton(std::min(std::max(u0, ua), ub), std::min(std::max(v0, va), vb), bu, bv);
    const int M = 8;
    // 81 further seeds cover the domain, edges included, in case the guess leads to a point that
    // is nearest only in its surroundings.
    for (int i = 0; i <= M; ++i)
        for (int j = 0; j <= M; ++j) {
            double ou, ov;
            double d = newton(ua + (ub - ua) * i / M, va + (vb - va) * j / M, ou, ov);
            // The margin keeps the answer found from the guess when another is equally near, as on
            // the seam of a closed surface, where rounding would otherwise pick one.
            if (d < best - 1e-12) {
                best = d;
                bu = ou;
                bv = ov;
            }
        }
    *u = bu;
    *v = bv;
    *foot = toPoint(surface_point(s, bu, bv));
    // Success means only that a nearest point was found; how far it lies from p is not judged and
    // is left to the caller.
    return 0;
}

}  // extern "C"
