// Constructions: conics, ruled, revolved, swept, swung, skinned, Gordon and
// Coons surfaces; curve and surface extension; end-point moves.
#include "fitcore.hpp"
#include "spx/skin_into.h"

#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

using namespace spxfit;

namespace spxfit {
short revolve(const Crv& prof, const V3& O, const V3& dir, double start, double end, Srf& out,
              const char* name);
short ruled(std::vector<Crv> cs, Srf& out, const char* name);
short skin(std::vector<Crv> secs, int q, const double* params, const knotvector* knots,
           Srf& out, const char* name);
short skin_tangent(std::vector<Crv> secs, int q, const double* params, const Crv* d0, const Crv* dK,
                   Srf& out, const char* name);
bool coons(std::vector<Crv> b, Srf& out);
bool split_curve(const Crv& c, double u, Crv& left, Crv& right);
}  // namespace spxfit

namespace {

short read_axis(const point& a, V3& out, const char* name)
{
    if (!finite3(a))
        return fail(eCorrupt, name);
    out = toV3(a);
    double len = out.norm();
    if (!(len > 1e-300))
        return fail(eGeometry, name);
    out /= len;
    return 0;
}

short arc_angles(double& start, double& end, const char* name)
{
    if (!std::isfinite(start) || !std::isfinite(end))
        return fail(eParam, name);
    if (end < start)
        end += 360.0;
    if (!(end > start) || end - start > 360.0 + 1e-9)
        return fail(eParam, name);
    if (end - start > 360.0)
        end = start + 360.0;
    return 0;
}

// The rational quadratic Bezier (p0, p1, p2; middle weight w) split at its
// middle: halves in standard form.
void split_conic(const V3& p0, const V3& p1, const V3& p2, double w, V3 L[3], double& wl, V3 R[3],
                 double& wr)
{
    V3 m = (p0 + 2.0 * w * p1 + p2) / (2.0 * (1.0 + w));
    L[0] = p0;
    L[1] = (p0 + w * p1) / (1.0 + w);
    L[2] = m;
    R[0] = m;
    R[1] = (w * p1 + p2) / (1.0 + w);
    R[2] = p2;
    wl = wr = std::sqrt((1.0 + w) / 2.0);
}

// Meeting point of two lines (midpoint of the closest points); false when
// parallel.
bool meet_lines(const V3& p1, const V3& d1, const V3& p2, const V3& d2, V3& q, double& t1,
                double& t2)
{
    double l1 = d1.norm(), l2 = d2.norm();
    if (l1 == 0 || l2 == 0)
        return false;
    V3 D1 = d1 / l1, D2 = d2 / l2, W = p2 - p1;
    double d12 = D1.dot(D2), w1 = D1.dot(W), w2 = D2.dot(W);
    double det = 1.0 - d12 * d12;
    if (std::fabs(det) < 1e-14)
        return false;
    double s1 = (w1 - d12 * w2) / det;
    double s2 = (w1 * d12 - w2) / det;
    t1 = s1 / l1;
    t2 = s2 / l2;
    q = 0.5 * (p1 + s1 * D1) + 0.5 * (p2 + s2 * D2);
    return std::isfinite(q.sum());
}

V4 hom(const V3& p, double w) { return V4(p[0] * w, p[1] * w, p[2] * w, w); }

// The polynomial of the Bezier segment B (homogeneous) over [0, 1] as the
// segment over [0, s] (s > 1 extrapolates): de Casteljau's left part.
std::vector<V4> bezier_left(std::vector<V4> B, double s)
{
    int p = int(B.size()) - 1;
    std::vector<V4> L(p + 1);
    L[0] = B[0];
    for (int r = 1; r <= p; ++r) {
        for (int i = 0; i <= p - r; ++i)
            B[i] = (1.0 - s) * B[i] + s * B[i + 1];
        L[r] = B[0];
    }
    return L;
}

double gauss_length(const Crv& c, double a, double b)
{
    static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    double L = 0;
    const int pieces = 8;
    for (int k = 0; k < pieces; ++k) {
        double a0 = a + (b - a) * k / pieces, b0 = a + (b - a) * (k + 1) / pieces;
        for (int i = 0; i < 5; ++i) {
            double t = 0.5 * (a0 + b0) + 0.5 * (b0 - a0) * x[i];
            L += w[i] * 0.5 * (b0 - a0) * curve_tangent(c, t).norm();
        }
    }
    return std::fabs(L);
}

// Natural (kind 4) and linear (kind 6) continuations and reflections (kinds
// 2, 3) of a curve at its end by the parameter length delta (> 0).
bool extend_end(const Crv& in, int kind, double delta, Crv& out)
{
    Crv c = in;
    int p = c.p;
    double b = c.b();
    if (kind == 4) {
        // the last span as one Bezier segment, its polynomial continued
        int n = c.n();
        double ua = c.U[n];  // start of the last span
        int mult = 0;
        for (size_t i = 0; i < c.U.size(); ++i)
            if (c.U[i] == ua)
                ++mult;
        if (ua != c.a())
            insert_knot(c, ua, p - mult);
        n = c.n();
        std::vector<V4> B(c.P.end() - (p + 1), c.P.end());
        double s = (b + delta - ua) / (b - ua);
        std::vector<V4> E = bezier_left(B, s);
        for (int i = 0; i <= p; ++i)
            c.P[n - p + i] = E[i];
        for (int i = 0; i <= p; ++i)
            c.U[c.U.size() - 1 - i] = b + delta;
        for (auto& h : c.P)
            if (!(h[3] > 0))
                return false;
        out = std::move(c);
        return true;
    }
    if (kind == 6) {
        V3 P = euclid(c.P.back());
        V3 d = curve_tangent(c, b);
        double w = c.P.back()[3];
        for (int i = 1; i <= p; ++i) {
            V3 e = P + d * (delta * i / p);
            c.P.push_back(hom(e, w));
        }
        c.U.back() = b + delta;
        for (int i = 0; i < p; ++i)
            c.U.push_back(b + delta);
        out = std::move(c);
        return true;
    }
    // reflection of the part [b - delta, b] about the plane through the end
    // point normal to the end tangent
    double x = b - delta;
    if (x <= c.a())
        return false;
    Crv left, right;
    if (!split_curve(c, x, left, right))
        return false;
    V3 P = euclid(c.P.back());
    V3 d = curve_tangent(c, b);
    if (d.norm() == 0)
        return false;
    d.normalize();
    Crv m = right;
    reverse(m);
    for (auto& h : m.P) {
        V3 e = euclid(h);
        e = e - 2.0 * (e - P).dot(d) * d;
        h = hom(e, h[3]);
    }
    // m runs over [x, b] reversed: shift to [b, b + delta]
    for (double& k : m.U)
        k = k - x + b;
    c.P.insert(c.P.end(), m.P.begin() + 1, m.P.end());
    c.U.resize(c.U.size() - 1);  // drop one b: the join keeps p copies
    c.U.insert(c.U.end(), m.U.begin() + p + 1, m.U.end());
    if (int(c.U.size()) != c.n() + p + 2)
        return false;
    out = std::move(c);
    return true;
}

// Parameter length that continues the curve end by the distance.
bool delta_for(const Crv& c, int kind, double dist, double& delta)
{
    double b = c.b();
    double speed = curve_tangent(c, b).norm();
    if (!(speed > 0))
        return false;
    delta = dist / speed;
    if (kind == 6)
        return std::isfinite(delta);
    // A step is a function of delta alone, so once a value comes back the
    // remaining steps go round the same cycle: the value the last step
    // reaches is read off the values seen instead of computed again.
    const int steps = 8;
    double seen[steps + 1];
    int nseen = 0;
    seen[nseen++] = delta;
    for (int it = 0; it < steps; ++it) {
        double L;
        if (kind == 4) {
            Crv e;
            if (!extend_end(c, 4, delta, e))
                return false;
            L = gauss_length(e, b, b + delta);
            double sp = curve_tangent(e, b + delta).norm();
            if (!(sp > 0))
                return false;
            delta += (dist - L) / sp;
        } else {
            // reflection: the mirrored part has the length of [b - delta, b]
            if (delta >= b - c.a())
                delta = 0.999 * (b - c.a());
            L = gauss_length(c, b - delta, b);
            double sp = curve_tangent(c, b - delta).norm();
            if (!(sp > 0))
                return false;
            delta += (dist - L) / sp;
            if (delta >= b - c.a())
                return false;
        }
        if (!(delta > 0) || !std::isfinite(delta))
            return false;
        for (int j = 0; j < nseen; ++j)
            if (seen[j] == delta) {
                int period = nseen - j;
                delta = seen[j + (steps - j) % period];
                return true;
            }
        seen[nseen++] = delta;
    }
    return true;
}


// The surface with u and v exchanged.
void transpose(Srf& s)
{
    Srf t;
    t.p = s.q;
    t.q = s.p;
    t.U = s.V;
    t.V = s.U;
    t.nu = s.nv;
    t.nv = s.nu;
    t.rational = s.rational;
    t.net.resize(s.net.size());
    for (int i = 0; i < s.nu; ++i)
        for (int j = 0; j < s.nv; ++j)
            t.at(j, i) = s.at(i, j);
    s = std::move(t);
}

// The surface with its u direction reversed over the same range.
void mirror_u(Srf& s)
{
    const double a = s.U.front(), b = s.U.back();
    std::vector<double> R(s.U.size());
    for (size_t k = 0; k < s.U.size(); ++k)
        R[k] = a + b - s.U[s.U.size() - 1 - k];
    s.U = std::move(R);
    for (int i = 0; i < s.nu / 2; ++i)
        for (int j = 0; j < s.nv; ++j)
            std::swap(s.at(i, j), s.at(s.nu - 1 - i, j));
}

// Least-squares positions of the boundary row (u index 0) so that the
// boundary, with the row's weights kept, follows the curve (parameterised on
// the surface's v range); the end points are the curve's. err: the largest
// distance at the samples and between them.
bool fit_row(const Srf& s, const Crv& c, std::vector<V3>& row, double& err)
{
    const int n = s.nv - 1, q = s.q;
    std::vector<double> t;
    const int per = 2 * (q + 1);
    for (size_t k = 0; k + 1 < s.V.size(); ++k)
        if (s.V[k + 1] > s.V[k])
            for (int i = 0; i < 2 * per; ++i)
                t.push_back(s.V[k] + (s.V[k + 1] - s.V[k]) * i / (2 * per));
    t.push_back(s.V.back());
    std::vector<double> w(s.nv);
    for (int j = 0; j < s.nv; ++j)
        w[j] = s.at(0, j)[3];
    // R[k]: the rational basis functions at t[k] as (first index, values).
    auto basis = [&](double x, int& first, double* R) {
        const int span = find_span(n, q, x, s.V);
        basis_funs(span, x, q, s.V, R);
        double sum = 0;
        for (int l = 0; l <= q; ++l)
            sum += (R[l] *= w[span - q + l]);
        for (int l = 0; l <= q; ++l)
            R[l] /= sum;
        first = span - q;
    };
    row.assign(s.nv, V3::Zero());
    row.front() = curve_point(c, c.a());
    row.back() = curve_point(c, c.b());
    const int unknowns = n - 1;
    if (unknowns > 0) {
        // fitted at every other sample; the rest check the fit between them
        const int rows = int(t.size() + 1) / 2;
        Eigen::MatrixXd A = Eigen::MatrixXd::Zero(rows, unknowns);
        Eigen::MatrixXd B(rows, 3);
        double R[kMaxDegree + 2];
        for (int k = 0; k < rows; ++k) {
            int first = 0;
            basis(t[2 * k], first, R);
            V3 rhs = curve_point(c, t[2 * k]);
            for (int l = 0; l <= q; ++l) {
                const int j = first + l;
                if (j == 0)
                    rhs -= R[l] * row.front();
                else if (j == n)
                    rhs -= R[l] * row.back();
                else
                    A(k, j - 1) += R[l];
            }
            B.row(k) = rhs.transpose();
        }
        Eigen::MatrixXd X = A.colPivHouseholderQr().solve(B);
        if (!X.allFinite())
            return false;
        for (int j = 1; j < n; ++j)
            row[j] = X.row(j - 1).transpose();
    }
    err = 0;
    double R[kMaxDegree + 2];
    for (double x : t) {
        int first = 0;
        basis(x, first, R);
        V3 p = V3::Zero();
        for (int l = 0; l <= q; ++l)
            p += R[l] * row[first + l];
        err = std::max(err, (p - curve_point(c, x)).norm());
    }
    return true;
}
}  // namespace

namespace spxfit {

bool split_curve(const Crv& c, double u, Crv& left, Crv& right)
{
    if (!(u > c.a() && u < c.b()))
        return false;
    Crv w = c;
    int mult = 0;
    for (double k : w.U)
        if (k == u)
            ++mult;
    insert_knot(w, u, w.p - mult);
    // index of the control point at u
    int k = 0;
    while (k < int(w.U.size()) && w.U[k] <= u)
        ++k;
    // knots equal to u occupy [k - p, k - 1]; the point at u is k - p - 1
    int ip = k - w.p - 1;
    left.p = right.p = w.p;
    left.rational = right.rational = w.rational;
    left.two_d = right.two_d = w.two_d;
    left.P.assign(w.P.begin(), w.P.begin() + ip + 1);
    right.P.assign(w.P.begin() + ip, w.P.end());
    left.U.assign(w.U.begin(), w.U.begin() + k);
    left.U.push_back(u);
    right.U.clear();
    right.U.push_back(u);
    right.U.insert(right.U.end(), w.U.begin() + (k - w.p), w.U.end());
    return int(left.U.size()) == left.n() + left.p + 2 &&
           int(right.U.size()) == right.n() + right.p + 2;
}

short revolve(const Crv& prof, const V3& O, const V3& dir, double start, double end, Srf& out,
              const char* name)
{
    V3 Z = dir.normalized();
    Srf s;
    s.p = prof.p;
    s.U = prof.U;
    s.rational = true;
    s.nu = prof.n() + 1;
    Crv circ;
    for (int i = 0; i < s.nu; ++i) {
        V3 P = euclid(prof.P[i]);
        double w = prof.P[i][3];
        V3 Oc = O + (P - O).dot(Z) * Z;
        V3 X = P - Oc;
        double r = X.norm();
        V3 Xn = r > 0 ? V3(X / r) : V3::Zero();
        V3 Yn = Z.cross(Xn);
        circle_arc(Oc, Xn, Yn, r, r, start, end, circ);
        if (i == 0) {
            s.q = 2;
            s.V = circ.U;
            s.nv = circ.n() + 1;
            s.net.resize(size_t(s.nu) * s.nv);
        }
        for (int j = 0; j < s.nv; ++j) {
            V4 h = circ.P[j];
            V3 e = euclid(h);
            if (r == 0)
                e = Oc;
            s.at(i, j) = hom(e, h[3] * w);
        }
        // the profile itself is the first column, bit for bit when not turned
        if (start == 0.0)
            s.at(i, 0) = prof.P[i];
    }
    for (auto& h : s.net)
        if (!(h[3] >= 0.001 && h[3] <= 100))
            return fail(eWeight, name);
    out = s;
    return 0;
}

short ruled(std::vector<Crv> cs, Srf& out, const char* name)
{
    double a = cs[0].a(), b = cs[0].b();
    if (!make_compatible(cs))
        return fail(eGeometry, name);
    for (auto& c : cs)
        reparam(c, a, b);
    Srf s;
    s.p = cs[0].p;
    s.U = cs[0].U;
    s.q = 1;
    s.V = {0, 0, 1, 1};
    s.nu = cs[0].n() + 1;
    s.nv = 2;
    s.rational = cs[0].rational || cs[1].rational;
    s.net.resize(size_t(s.nu) * 2);
    for (int i = 0; i < s.nu; ++i) {
        s.at(i, 0) = cs[0].P[i];
        s.at(i, 1) = cs[1].P[i];
    }
    out = s;
    return 0;
}

// Interpolation of the columns of compatible sections across v (A10.3).
// Section parameters of a skin: the given ones (finite, increasing) or the
// centripetal averages over the control-point columns of sections 0..K
// (the sections compatible).
short section_parameters(const std::vector<Crv>& secs, int K, const double* params, std::vector<double>& v,
                         const char* name)
{
    v.assign(size_t(K) + 1, 0.0);
    if (params) {
        for (int k = 0; k <= K; ++k) {
            v[k] = params[k];
            if (!std::isfinite(v[k]) || (k && !(v[k] > v[k - 1])))
                return fail(eParam, name);
        }
        return 0;
    }
    const int ncp = secs[0].n() + 1;
    int used = 0;
    for (int i = 0; i < ncp; ++i) {
        std::vector<V3> col(K + 1);
        for (int k = 0; k <= K; ++k)
            col[k] = euclid(secs[k].P[i]);
        std::vector<double> t;
        if (!parameters(col, 2, t))
            continue;
        ++used;
        for (int k = 0; k <= K; ++k)
            v[k] += t[k];
    }
    if (!used)
        return fail(eGeometry, name);
    for (double& x : v)
        x /= used;
    for (int k = 1; k <= K; ++k)
        if (!(v[k] > v[k - 1]))
            return fail(eGeometry, name);
    return 0;
}

// The largest right-hand side block a thread keeps for skinning (doubles).
constexpr size_t kKeptSkinEntries = size_t(1) << 20;

namespace {
// Room for a skin's right-hand sides. Every entry is written before it is
// read, so a block too small is replaced by a larger one left as it comes:
// neither cleared nor filled with what the smaller one held.
struct SkinRows {
    std::unique_ptr<double[]> block;
    size_t size = 0;
    double* room(size_t need)
    {
        if (size < need) {
            block.reset();
            size = 0;
            block.reset(new double[need]);
            size = need;
        }
        return block.get();
    }
};

// The right-hand sides a thread keeps for skinning: one block whichever way
// the skin is finished.
SkinRows& skin_kept()
{
    thread_local SkinRows kept;
    return kept;
}

// The list of sections a thread keeps for skinning: a refining skin reads
// one growing list of sections after another, and each reading writes its
// curves' knots and points over the arrays the last one left rather than
// into fresh ones; a sweep makes its new sections over curves set aside
// alike. Nothing of what a reading or making left is read again: each curve
// is written whole before the skin reads it. A skin begun while the list is
// in use works on curves of its own. The list is kept only up to half of
// kKeptSkinEntries doubles, and as many again are set aside at most, in
// curves of up to kKeptCurveEntries.
constexpr size_t kKeptCurveEntries = 512;
class KeptSections {
public:
    KeptSections() : m_kept(list())
    {
        if (m_kept.busy)
            return;
        m_kept.busy = true;
        m_use = &m_kept.secs;
    }
    ~KeptSections()
    {
        if (m_use != &m_kept.secs)
            return;
        // A curve record counts as the doubles it is as large as.
        size_t entries = 0;
        for (const Crv& c : m_kept.secs)
            entries += sizeof(Crv) / sizeof(double) + c.U.capacity() + 4 * c.P.capacity();
        if (entries > kKeptSkinEntries / 2)
            std::vector<Crv>().swap(m_kept.secs);
        m_kept.busy = false;
    }
    KeptSections(const KeptSections&) = delete;
    KeptSections& operator=(const KeptSections&) = delete;
    std::vector<Crv>& secs() { return *m_use; }
    // The list made count long, with the curves set aside (a sweep's first
    // skin has fewer sections than its last). Only their arrays are of use:
    // they are written over.
    void fit(size_t count)
    {
        if (m_use != &m_kept.secs)
            return;
        std::vector<Crv>& secs = m_kept.secs;
        std::vector<Crv>& spare = m_kept.spare;
        while (secs.size() > count) {
            set_aside(secs.back());
            secs.pop_back();
        }
        while (secs.size() < count && !spare.empty()) {
            secs.push_back(std::move(spare.back()));
            spare.pop_back();
        }
    }
    // A curve for a section about to be made: one set aside, whose arrays
    // the making writes over, or else a new one.
    Crv take()
    {
        if (m_use != &m_kept.secs || m_kept.spare.empty())
            return Crv();
        Crv c = std::move(m_kept.spare.back());
        m_kept.spare.pop_back();
        return c;
    }
    // The curves of the list set aside for later sections; the list is left
    // empty.
    void give(std::vector<Crv>& list) noexcept
    {
        if (m_use == &m_kept.secs)
            for (Crv& c : list)
                set_aside(c);
        list.clear();
    }

private:
    struct List {
        std::vector<Crv> secs;
        std::vector<Crv> spare;
        bool busy = false;
    };
    static List& list()
    {
        thread_local List kept;
        return kept;
    }
    // Also run as a sweep is left by an exception: a curve the list finds
    // no room for is left to its owner, which deletes it.
    void set_aside(Crv& c) noexcept
    {
        size_t const entries = c.U.capacity() + 4 * c.P.capacity();
        if (entries > 0 && entries <= kKeptCurveEntries &&
            m_kept.spare.size() < kKeptSkinEntries / 2 / (kKeptCurveEntries + sizeof(Crv) / sizeof(double))) {
            try {
                m_kept.spare.push_back(std::move(c));
            } catch (...) {
            }
        }
    }
    List& m_kept;
    std::vector<Crv> m_own;
    std::vector<Crv>* m_use = &m_own;
};

// find_span(n, p, u, U) for parameters that mostly grow, over knots found
// once to be numbers that do not fall from U[p] to U[n + 1]. Inside them
// the search's span is the one s in [p, n] with U[s] <= u < U[s + 1], as
// its bounds keep U[lo] <= u < U[hi] until they meet; the walk on from the
// last span answered finds that same s. The ends, and a parameter that is
// not a number, are answered by find_span itself.
class SpanWalk {
public:
    SpanWalk(int n, int p, const std::vector<double>& U) : m_n(n), m_p(p), m_U(U), m_s(p)
    {
        m_walk = p >= 0 && n >= p && size_t(n) + 1 < U.size();
        for (int i = p; m_walk && i <= n; ++i)
            m_walk = !std::isnan(U[i]) && U[i] <= U[i + 1];
    }
    int operator()(double u)
    {
        if (!m_walk || std::isnan(u) || u >= m_U[m_n + 1] || u <= m_U[m_p])
            return find_span(m_n, m_p, u, m_U);
        if (!(m_U[m_s] <= u))
            m_s = m_p;
        while (!(u < m_U[m_s + 1]))
            ++m_s;
        return m_s;
    }

private:
    int m_n, m_p;
    const std::vector<double>& m_U;
    int m_s;
    bool m_walk;
};

// The skinning proper: the interpolation across the sections solved, the
// finish given the surface's description (degrees, knots, counts; no net)
// and the solved rows, where section k's control point i is
// X.block<1, 4>(k, 4 * i).
template <class Finish>
short skin_solved(std::vector<Crv>& secs, int q, const double* params, const knotvector* knots,
                  const char* name, Finish finish, bool inPlace = false)
{
    int K = int(secs.size()) - 1;
    double a = secs[0].a(), b = secs[0].b();
    // inPlace: the caller has just found compatible_in_place(secs).
    if (inPlace || compatible_in_place(secs)) {
        // make_compatible would give every section the first's knots mapped
        // onto [0, 1] and its flags made common, and reparam_all bring the
        // knots back onto [a, b]. From here on only the first section's
        // knots and flags are read (the others' points only), so only they
        // are made; the others keep theirs.
        bool rational = false;
        for (const Crv& c : secs)
            rational = rational || c.rational;
        reparam(secs[0], 0.0, 1.0);
        reparam(secs[0], a, b);
        secs[0].rational = rational;
        secs[0].two_d = false;
    } else {
        if (!make_compatible(secs))
            return fail(eGeometry, name);
        reparam_all(secs, a, b);
    }
    q = std::min(q, K);
    if (q < 1)
        return fail(eDegree, name);
    int ncp = secs[0].n() + 1;
    std::vector<double> v;
    if (section_parameters(secs, K, params, v, name))
        return 1;
    std::vector<double> V;
    if (knots && knots->knots && knots->last == K + q + 1) {
        V.assign(knots->knots, knots->knots + K + q + 2);
        for (size_t i = 1; i < V.size(); ++i)
            if (!(V[i] >= V[i - 1]) || !std::isfinite(V[i]))
                return fail(eKnots, name);
    } else {
        V = knots_average(v, q, K + 1);
    }
    using Trip = Eigen::Triplet<double>;
    std::vector<Trip> T;
    T.reserve(size_t(K + 1) * size_t(q + 1));
    SpanWalk spans(K, q, V);
    for (int k = 0; k <= K; ++k) {
        int span = spans(v[k]);
        double N[kMaxDegree + 2];
        basis_funs(span, v[k], q, V, N);
        for (int j = 0; j <= q; ++j)
            if (N[j] != 0.0)
                T.emplace_back(k, span - q + j, N[j]);
    }
    // By rows: a section's control points lie along one row. A refining
    // skin solves one growing system after another: the right-hand sides
    // live in memory the thread keeps, up to a few megabytes, rather than in
    // fresh pages every time. Every entry is written before it is read.
    SkinRows own;
    size_t const need = size_t(K + 1) * size_t(4 * ncp);
    SkinRows& store = need <= kKeptSkinEntries ? skin_kept() : own;
    Eigen::Map<RowMatrix> R(store.room(need), K + 1, 4 * ncp);
    // Row k is section k's points one after another, four coordinates
    // each: the section's own array, copied whole.
    static_assert(sizeof(V4) == 4 * sizeof(double), "a point is its four coordinates");
    for (int k = 0; k <= K; ++k)
        std::memcpy(R.data() + size_t(k) * size_t(R.outerStride()), secs[k].P.data(),
                    sizeof(double) * 4 * size_t(ncp));
    if (!band_solve(K + 1, T, R.data(), R.outerStride(), R.cols(), R.rows()))
        return fail(eEquations, name);
    Eigen::Map<RowMatrix> const& X = R;
    Srf s;
    s.p = secs[0].p;
    s.U = secs[0].U;
    s.q = q;
    s.V = std::move(V);
    s.nu = ncp;
    s.nv = K + 1;
    s.rational = secs[0].rational;
    return finish(s, X);
}

// The skin's control point (i, k): the solution, but the first and last
// sections exactly.
template <class Rows>
V4 skin_point(const std::vector<Crv>& secs, const Rows& X, int i, int k)
{
    int const K = int(secs.size()) - 1;
    if (k == 0)
        return secs[0].P[i];
    if (k == K)
        return secs[K].P[i];
    return X.template block<1, 4>(k, 4 * i).transpose();
}
}  // namespace

namespace {
// skin() of sections the caller lends: they are left as the skinning
// leaves its own copies.
short skin_lent(std::vector<Crv>& secs, int q, const double* params, const knotvector* knots, Srf& out,
                const char* name, bool inPlace = false)
{
    return skin_solved(secs, q, params, knots, name, [&](Srf& s, const Eigen::Map<RowMatrix>& X) -> short {
        int const K = s.nv - 1, ncp = s.nu;
        s.net.resize(size_t(ncp) * (K + 1));
        for (int i = 0; i < ncp; ++i)
            for (int k = 0; k <= K; ++k)
                s.at(i, k) = X.block<1, 4>(k, 4 * i).transpose();
        // the first and last sections exactly
        for (int i = 0; i < ncp; ++i) {
            s.at(i, 0) = secs[0].P[i];
            s.at(i, K) = secs[K].P[i];
        }
        if (s.rational)
            for (auto& h : s.net)
                if (!(h[3] >= 0.001 && h[3] <= 100))
                    return fail(eWeight, name);
        out = std::move(s);
        return 0;
    }, inPlace);
}

}  // namespace

short skin(std::vector<Crv> secs, int q, const double* params, const knotvector* knots, Srf& out,
           const char* name)
{
    return skin_lent(secs, q, params, knots, out, name);
}

namespace {
// The skin written straight into a record laid out for it: the net is not
// built in between (for many long sections it is the largest block of the
// skinning, written and read once more for nothing). The checks and their
// order are those of skin() followed by write_surface() on an empty record.
short skin_into_lent(std::vector<Crv>& secs, int q, const double* params, const knotvector* knots,
                     surface_layout layout, void* owner, surface* result, const char* name, bool inPlace = false)
{
    return skin_solved(secs, q, params, knots, name, [&](Srf& s, const Eigen::Map<RowMatrix>& X) -> short {
        int const K = s.nv - 1, ncp = s.nu;
        if (s.rational) {
            // Every weight of the net is tested, the end sections' and the
            // solved rows' between them, each row as it lies: any one out of
            // bounds fails the skin, and the failure names no point.
            auto const out = [](double w) { return !(w >= 0.001 && w <= 100); };
            for (int i = 0; i < ncp; ++i)
                if (out(secs[0].P[i][3]) || out(secs[K].P[i][3]))
                    return fail(eWeight, name);
            for (int k = 1; k < K; ++k)
                for (int i = 0; i < ncp; ++i)
                    if (out(X(k, 4 * i + 3)))
                        return fail(eWeight, name);
        }
        if (!result)
            return fail(eSurface, name);
        int const ku = int(s.U.size()) - 1, kv = int(s.V.size()) - 1;
        surface* record = layout(owner, ncp - 1, K, short(s.p), short(s.q), ku, kv);
        if (!record || !record->net || !record->net->rows || !record->knotvector_u ||
            !record->knotvector_v || !record->knotvector_u->knots || !record->knotvector_v->knots ||
            record->net->last_u != ncp - 1 || record->net->last_v != K || record->knotvector_u->last != ku ||
            record->knotvector_v->last != kv)
            return fail(eAlloc, name);
        record->degree_u = short(s.p);
        record->degree_v = short(s.q);
        // Each row runs from the first section's point through the solved
        // ones to the last section's (K is at least 1 here): the ends are
        // not asked for at every point of it.
        auto const write_rows = [&](bool rational) {
            for (int i = 0; i < ncp; ++i) {
                cpoint* const row = record->net->rows[i];
                row[0] = write_cp(secs[0].P[i], rational, false);
                for (int k = 1; k < K; ++k)
                    row[k] = write_cp(X.template block<1, 4>(k, 4 * i).transpose(), rational, false);
                row[K] = write_cp(secs[K].P[i], rational, false);
            }
        };
        if (s.rational)
            write_rows(true);
        else
            write_rows(false);
        std::memcpy(record->knotvector_u->knots, s.U.data(), sizeof(double) * (ku + 1));
        std::memcpy(record->knotvector_v->knots, s.V.data(), sizeof(double) * (kv + 1));
        *result = *record;
        return 0;
    }, inPlace);
}
}  // namespace

namespace {
// Brings two non-rational surfaces to common degrees and knots.
void unify(Srf& a, Srf& b)
{
    int p = std::max(a.p, b.p), q = std::max(a.q, b.q);
    surface_elevate(a, 1, p - a.p);
    surface_elevate(b, 1, p - b.p);
    surface_elevate(a, 2, q - a.q);
    surface_elevate(b, 2, q - b.q);
    auto merge = [](const std::vector<double>& A, const std::vector<double>& B, int deg,
                    std::vector<double>& xa, std::vector<double>& xb) {
        // knots to add to each so both hold the union with multiplicities
        std::vector<double> ia(A.begin() + deg + 1, A.end() - deg - 1),
            ib(B.begin() + deg + 1, B.end() - deg - 1);
        std::vector<double> un;
        std::set_union(ia.begin(), ia.end(), ib.begin(), ib.end(), std::back_inserter(un));
        std::set_difference(un.begin(), un.end(), ia.begin(), ia.end(), std::back_inserter(xa));
        std::set_difference(un.begin(), un.end(), ib.begin(), ib.end(), std::back_inserter(xb));
    };
    std::vector<double> xa, xb, ya, yb;
    merge(a.U, b.U, p, xa, xb);
    merge(a.V, b.V, q, ya, yb);
    surface_refine(a, 1, xa);
    surface_refine(b, 1, xb);
    surface_refine(a, 2, ya);
    surface_refine(b, 2, yb);
}
void snap_knots(Srf& s)
{
    for (double& k : s.U)
        k = std::round(k * 1e12) / 1e12;
    for (double& k : s.V)
        k = std::round(k * 1e12) / 1e12;
}
}  // namespace

bool coons(std::vector<Crv> b, Srf& out)
{
    // b[0], b[1] along v at u = 0, 1; b[2], b[3] along u at v = 0, 1
    std::vector<Crv> pv{b[0], b[1]}, pu{b[2], b[3]};
    if (!make_compatible(pv) || !make_compatible(pu))
        return false;
    Srf r1;  // ruled in u between b0 and b1 (degree 1 in u)
    r1.p = 1;
    r1.U = {0, 0, 1, 1};
    r1.q = pv[0].p;
    r1.V = pv[0].U;
    r1.nu = 2;
    r1.nv = pv[0].n() + 1;
    r1.net.resize(size_t(2) * r1.nv);
    for (int j = 0; j < r1.nv; ++j) {
        r1.at(0, j) = pv[0].P[j];
        r1.at(1, j) = pv[1].P[j];
    }
    Srf r2;  // ruled in v between b2 and b3
    r2.p = pu[0].p;
    r2.U = pu[0].U;
    r2.q = 1;
    r2.V = {0, 0, 1, 1};
    r2.nu = pu[0].n() + 1;
    r2.nv = 2;
    r2.net.resize(size_t(r2.nu) * 2);
    for (int i = 0; i < r2.nu; ++i) {
        r2.at(i, 0) = pu[0].P[i];
        r2.at(i, 1) = pu[1].P[i];
    }
    Srf t;  // bilinear through the corners
    t.p = t.q = 1;
    t.U = t.V = {0, 0, 1, 1};
    t.nu = t.nv = 2;
    t.net = {pu[0].P.front(), pu[1].P.front(), pu[0].P.back(), pu[1].P.back()};
    unify(r1, r2);
    unify(r1, t);
    unify(r2, t);
    if (r1.net.size() != r2.net.size() || r1.net.size() != t.net.size())
        return false;
    Srf s = r1;
    for (size_t k = 0; k < s.net.size(); ++k) {
        s.net[k] = r1.net[k] + r2.net[k] - t.net[k];
        s.net[k][3] = 1.0;
    }
    // the boundary rows are the (refined) boundary curves themselves, so the
    // corners come out bit for bit as the curves' end points
    for (int j = 0; j < s.nv; ++j) {
        s.at(0, j) = r1.at(0, j);
        s.at(s.nu - 1, j) = r1.at(r1.nu - 1, j);
    }
    for (int i = 0; i < s.nu; ++i) {
        s.at(i, 0) = r2.at(i, 0);
        s.at(i, s.nv - 1) = r2.at(i, r2.nv - 1);
    }
    out = s;
    return true;
}

// Skinning with the cross derivative dS/dv prescribed along the first
// and/or the last section: each control-point column is interpolated across
// the sections with its end derivative rows (the derivative curves are made
// compatible with the sections, so their control points are the column's end
// derivatives). Polynomial sections only.
short skin_tangent(std::vector<Crv> secs, int q, const double* params, const Crv* d0, const Crv* dK,
                   Srf& out, const char* name)
{
    const int K = int(secs.size()) - 1;
    const int nd = (d0 ? 1 : 0) + (dK ? 1 : 0);
    if (K < 1)
        return fail(eIndex, name);
    std::vector<Crv> all = secs;
    if (d0)
        all.push_back(*d0);
    if (dK)
        all.push_back(*dK);
    for (const Crv& c : all)
        if (c.rational)
            return fail(eGeometry, name);
    const double a = secs[0].a(), b = secs[0].b();
    if (!make_compatible(all))
        return fail(eGeometry, name);
    for (auto& c : all)
        reparam(c, a, b);
    q = std::min(q, K + nd);
    if (q < 1)
        return fail(eDegree, name);
    const int ncp = all[0].n() + 1;
    std::vector<double> v;
    if (section_parameters(all, K, params, v, name))
        return 1;
    Srf s;
    s.p = all[0].p;
    s.U = all[0].U;
    s.q = q;
    s.nu = ncp;
    s.nv = K + 1 + nd;
    s.rational = false;
    s.net.resize(size_t(s.nu) * s.nv);
    for (int i = 0; i < ncp; ++i) {
        std::vector<V3> col(K + 1), ds, de;
        for (int k = 0; k <= K; ++k)
            col[k] = all[k].P[i].head<3>();
        int extra = K + 1;
        if (d0)
            ds.push_back(all[extra++].P[i].head<3>());
        if (dK)
            de.push_back(all[extra].P[i].head<3>());
        Crv c;
        if (!interpolate(col, v, q, ds, de, c, nullptr))
            return fail(eEquations, name);
        if (i == 0)
            s.V = c.U;
        for (int j = 0; j < s.nv; ++j)
            s.at(i, j) = c.P[j];
    }
    out = s;
    return 0;
}

}  // namespace spxfit

namespace {
// The cross derivative along section `sec` of an unconstrained skin, turned
// into the tangent plane of `support` at each control point's Greville point
// of the section: a derivative curve that makes the skin meet the support
// surface tangentially along that section.
short support_derivative(const Srf& skinned, const Crv& sec, int end, const surface* support, Crv& d,
                         const char* name)
{
    const int q = skinned.q;
    const int last = skinned.nv - 1;
    const double dv = end ? skinned.V[last + 1] - skinned.V[last] : skinned.V[q + 1] - skinned.V[q];
    if (!(dv > 0))
        return fail(eKnots, name);
    d.p = skinned.p;
    d.U = skinned.U;
    d.rational = false;
    d.P.resize(size_t(skinned.nu));
    for (int i = 0; i < skinned.nu; ++i) {
        V3 D = end ? V3((skinned.at(i, last).head<3>() - skinned.at(i, last - 1).head<3>()) * (q / dv))
                   : V3((skinned.at(i, 1).head<3>() - skinned.at(i, 0).head<3>()) * (q / dv));
        double g = 0;
        for (int k = 1; k <= sec.p; ++k)
            g += sec.U[size_t(i + k)];
        g = sec.p ? g / sec.p : sec.U[size_t(i)];
        V3 x = curve_point(sec, g);
        double u = 0, w = 0;
        point foot;
        if (N_surinv(support, toPoint(x), 1e-9, &u, &w, &foot))
            return fail(eGeometry, name);
        point at, su, sv, nrm;
        if (N_surnor(support, u, w, 1, 1, &at, &su, &sv, &nrm))
            return fail(eGeometry, name);
        V3 n = toV3(nrm);
        if (n.norm() > 0) {
            n.normalize();
            D -= D.dot(n) * n;
        }
        d.P[size_t(i)] = V4(D[0], D[1], D[2], 1.0);
    }
    return 0;
}

short read_curves(curve** arr, int last, std::vector<Crv>& cs, const char* name, bool allow_null = false)
{
    if (!arr)
        return fail(eCurve, name);
    if (last < 0 || last > 1000000)
        return fail(eIndex, name);
    cs.resize(size_t(last) + 1);
    // Sections mostly share their knots: the ones the last section passed
    // with are not tested again. The list may hold what an earlier reading
    // left: every curve read is written whole, a place left empty is
    // emptied.
    const Crv* like = nullptr;
    for (int i = 0; i <= last; ++i) {
        if (!arr[i] && allow_null) {
            cs[i] = Crv();
            like = nullptr;
            continue;
        }
        if (read_curve_like(arr[i], cs[i], name, like))
            return 1;
        like = &cs[i];
    }
    return 0;
}

// The sections 0..m of a skin (at least two), its degree and its result record.
short read_sections(curve** sections, int m, short degree, const surface* result, std::vector<Crv>& secs,
                    const char* name)
{
    if (read_curves(sections, m, secs, name))
        return 1;
    if (m < 1)
        return fail(eIndex, name);
    if (check_degree(degree, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    return 0;
}

short need_polynomial(const std::vector<Crv>& cs, const char* name)
{
    for (const auto& c : cs)
        if (c.rational)
            return fail(eCurve, name);
    return 0;
}

// The side (1 start, 2 end), kind and distance of an extension.
short extension_args(short side, short kind, double distance, const char* name)
{
    if (side != 1 && side != 2)
        return fail(eParam, name);
    if (kind != 2 && kind != 3 && kind != 4 && kind != 6)
        return fail(eParam, name);
    if (!(distance > 0) || !std::isfinite(distance))
        return fail(eParam, name);
    return 0;
}
}  // namespace

extern "C" {

short B_splcon(const point cp[3], double w, point left[3], double* w_left, point right[3],
               double* w_right)
{
    static const char* name = "B_splcon";
    clear_error();
    if (!cp || !left || !right || !w_left || !w_right)
        return fail(eCurve, name);
    if (!finite3(cp[0]) || !finite3(cp[1]) || !finite3(cp[2]) || !std::isfinite(w))
        return fail(eCorrupt, name);
    if (!(w > -1.0))
        return fail(eWeight, name);
    V3 L[3], R[3];
    double wl, wr;
    split_conic(toV3(cp[0]), toV3(cp[1]), toV3(cp[2]), w, L, wl, R, wr);
    for (int i = 0; i < 3; ++i) {
        left[i] = toPoint(L[i]);
        right[i] = toPoint(R[i]);
    }
    *w_left = wl;
    *w_right = wr;
    return 0;
}

short N_conarc(point p0, point t0, point p2, point t2, point p1, curve* result, stacks* workspace)
{
    static const char* name = "N_conarc";
    clear_error();
    if (!result)
        return fail(eCurve, name);
    if (!finite3(p0) || !finite3(t0) || !finite3(p2) || !finite3(t2) || !finite3(p1))
        return fail(eCorrupt, name);
    V3 P0 = toV3(p0), T0 = toV3(t0), P2 = toV3(p2), T2 = toV3(t2), P = toV3(p1);
    // middle control point: meeting point of the end tangents
    V3 Q;
    double s1, s2;
    if (!meet_lines(P0, T0, P2, T2, Q, s1, s2))
        return fail(eNumeric, name);
    // where the line from Q through P meets the chord
    V3 qc;
    double u, s;
    if (!meet_lines(P0, P2 - P0, Q, P - Q, qc, u, s) || !(u > 0 && u < 1))
        return fail(eCalled, name);
    double a = std::sqrt(u / (1 - u));
    double tau = a / (1 + a);
    V3 V1 = P - P0, V2 = Q - P, V3_ = P - P2;
    double num = tau * tau * V2.dot(V3_) + (1 - tau) * (1 - tau) * V1.dot(V2);
    double den = 2 * tau * (1 - tau) * V2.dot(V2);
    if (!(std::fabs(den) > 1e-300) || !std::isfinite(num / den))
        return fail(eNumeric, name);
    double w = num / den;
    if (w <= -1.0)
        return fail(eWeight, name);
    double F = -T0.dot(T2) / (T0.norm() * T2.norm());
    int segs = w >= 1 ? 1 : w >= 0 ? (F <= 0.5 ? 1 : 2) : (F >= 0 ? 2 : 4);
    Crv c;
    c.p = 2;
    c.rational = true;
    c.P.push_back(hom(P0, 1));
    std::vector<double> inner;
    if (segs == 1) {
        c.P.push_back(hom(Q, w));
    } else {
        V3 L[3], R[3];
        double wl, wr;
        split_conic(P0, Q, P2, w, L, wl, R, wr);
        if (segs == 2) {
            c.P.push_back(hom(L[1], wl));
            c.P.push_back(hom(L[2], 1));
            c.P.push_back(hom(R[1], wr));
            inner = {0.5, 0.5};
        } else {
            V3 LL[3], LR[3], RL[3], RR[3];
            double a1, a2, a3, a4;
            split_conic(L[0], L[1], L[2], wl, LL, a1, LR, a2);
            split_conic(R[0], R[1], R[2], wr, RL, a3, RR, a4);
            c.P.push_back(hom(LL[1], a1));
            c.P.push_back(hom(LL[2], 1));
            c.P.push_back(hom(LR[1], a2));
            c.P.push_back(hom(L[2], 1));
            c.P.push_back(hom(RL[1], a3));
            c.P.push_back(hom(RL[2], 1));
            c.P.push_back(hom(RR[1], a4));
            inner = {0.25, 0.25, 0.5, 0.5, 0.75, 0.75};
        }
    }
    c.P.push_back(hom(P2, 1));
    c.U = {0, 0, 0};
    c.U.insert(c.U.end(), inner.begin(), inner.end());
    c.U.insert(c.U.end(), {1, 1, 1});
    return write_curve(c, result, workspace, name);
}

short N_concir(point centre, point x_axis, point y_axis, double radius, double start, double end,
               short flag, curve* result, stacks* workspace)
{
    static const char* name = "N_concir";
    (void)flag;
    clear_error();
    V3 X, Y;
    if (!result)
        return fail(eCurve, name);
    if (!finite3(centre))
        return fail(eCorrupt, name);
    if (read_axis(x_axis, X, name) || read_axis(y_axis, Y, name) || arc_angles(start, end, name))
        return 1;
    if (!(radius > 0) || !std::isfinite(radius))
        return fail(eGeometry, name);
    Crv c;
    circle_arc(toV3(centre), X, Y, radius, radius, start, end, c);
    return write_curve(c, result, workspace, name);
}

short N_conell(point centre, point x_axis, point y_axis, double a, double b, double start,
               double end, short flag, curve* result, stacks* workspace)
{
    static const char* name = "N_conell";
    (void)flag;
    clear_error();
    V3 X, Y;
    if (!result)
        return fail(eCurve, name);
    if (!finite3(centre))
        return fail(eCorrupt, name);
    if (read_axis(x_axis, X, name) || read_axis(y_axis, Y, name) || arc_angles(start, end, name))
        return 1;
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b))
        return fail(eGeometry, name);
    Crv c;
    circle_arc(toV3(centre), X, Y, a, b, start, end, c);
    return write_curve(c, result, workspace, name);
}

short N_cmsrls(curve* first, curve* second, short direction, surface* result, stacks* work,
               stacks* workspace)
{
    static const char* name = "N_cmsrls";
    (void)direction;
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

short N_cmsrev(curve* profile, point axis_point, point axis_direction, double angle, short option,
               surface* result, stacks* workspace)
{
    static const char* name = "N_cmsrev";
    (void)option;
    clear_error();
    Crv c;
    V3 Z;
    if (read_curve(profile, c, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (!finite3(axis_point))
        return fail(eCorrupt, name);
    if (read_axis(axis_direction, Z, name))
        return 1;
    if (!std::isfinite(angle) || angle == 0.0 || std::fabs(angle) > 360.0)
        return fail(eParam, name);
    if (angle < 0) {
        Z = -Z;
        angle = -angle;
    }
    Srf s;
    if (revolve(c, toV3(axis_point), Z, 0.0, angle, s, name))
        return 1;
    return write_surface(s, result, workspace, name);
}

short N_asctsw(curve* trajectory, curve* profile, surface* result, stacks* workspace)
{
    static const char* name = "N_asctsw";
    clear_error();
    Crv t, c;
    if (read_curve(trajectory, t, name) || read_curve(profile, c, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    // S(u, v) = T(u) + C(v) - T(start): exact, weights multiply
    V3 T0 = euclid(t.P[0]);
    Srf s;
    s.p = t.p;
    s.U = t.U;
    s.q = c.p;
    s.V = c.U;
    s.nu = t.n() + 1;
    s.nv = c.n() + 1;
    s.rational = t.rational || c.rational;
    s.net.resize(size_t(s.nu) * s.nv);
    for (int i = 0; i < s.nu; ++i)
        for (int j = 0; j < s.nv; ++j) {
            double w = t.P[i][3] * c.P[j][3];
            s.at(i, j) = hom(euclid(t.P[i]) + euclid(c.P[j]) - T0, w);
        }
    return write_surface(s, result, workspace, name);
}

short N_ascswu(curve* profile, curve* trajectory, double scale, surface* result,
               stacks* workspace)
{
    static const char* name = "N_ascswu";
    clear_error();
    Crv P, T;
    if (read_curve(profile, P, name) || read_curve(trajectory, T, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (!std::isfinite(scale))
        return fail(eParam, name);
    Srf s;
    s.p = P.p;
    s.U = P.U;
    s.q = T.p;
    s.V = T.U;
    s.nu = P.n() + 1;
    s.nv = T.n() + 1;
    s.rational = P.rational || T.rational;
    s.net.resize(size_t(s.nu) * s.nv);
    for (int i = 0; i < s.nu; ++i)
        for (int j = 0; j < s.nv; ++j) {
            V3 p = euclid(P.P[i]), t = euclid(T.P[j]);
            V3 e(scale * p[0] * t[0], scale * p[0] * t[1], p[2]);
            s.at(i, j) = hom(e, P.P[i][3] * T.P[j][3]);
        }
    return write_surface(s, result, workspace, name);
}

namespace {
// N_ascsws; with a layout, the last round's skin is written straight into
// the record it gives (see N_ascsws_into).
short ascsws(curve* trajectory, curve* profile, point orientation, int flag1, curve* scale_curve, int flag2,
             double value, short degree_v, short flag3, double tol, surface_layout layout, void* owner,
             surface* result, stacks* workspace)
{
    static const char* name = "N_ascsws";
    (void)flag1;
    (void)flag2;
    (void)value;
    (void)flag3;
    clear_error();
    Crv T, C;
    V3 B0;
    if (read_curve(trajectory, T, name) || read_curve(profile, C, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (read_axis(orientation, B0, name))
        return 1;
    if (!(tol > 0) || !std::isfinite(tol))
        return fail(eTolerance, name);
    // The scale law: its first coordinate at a trajectory parameter is the
    // factor of the profile there, about the frame's origin.
    Crv L;
    bool const scaled = scale_curve != nullptr;
    if (scaled && read_curve(scale_curve, L, name))
        return 1;
    int q = std::max(1, std::min<int>(degree_v, 3));
    // frame at t: tangent, side = orientation x tangent (fixed to the
    // orientation vector), up = tangent x side
    auto frame = [&](double t, Eigen::Matrix3d& F, V3& o) -> bool {
        V3 tg = curve_tangent(T, t, &o);
        if (tg.norm() == 0)
            return false;
        tg.normalize();
        V3 side = B0.cross(tg);
        if (side.norm() < 1e-12)
            return false;
        side.normalize();
        V3 up = tg.cross(side);
        F.col(0) = tg;
        F.col(1) = side;
        F.col(2) = up;
        return true;
    };
    Eigen::Matrix3d F0;
    V3 o0;
    if (!frame(T.a(), F0, o0))
        return fail(eGeometry, name);
    auto instance = [&](double t, Crv& out) -> bool {
        Eigen::Matrix3d F;
        V3 o;
        if (!frame(t, F, o))
            return false;
        Eigen::Matrix3d R = F * F0.transpose();
        if (!scaled) {
            // Each point is written once, moved from the profile's, rather
            // than copied with it and then moved over the copy.
            out.p = C.p;
            out.U = C.U;
            out.rational = C.rational;
            out.two_d = C.two_d;
            out.P.resize(C.P.size());
            for (size_t i = 0; i < C.P.size(); ++i) {
                V4 const& h = C.P[i];
                V3 e = R * (euclid(h) - o0) + o;
                out.P[i] = hom(e, h[3]);
            }
            return true;
        }
        out = C;
        double f = curve_point(L, std::min(std::max(t, L.a()), L.b()))[0];
        if (!std::isfinite(f))
            return false;
        for (auto& h : out.P) {
            V3 e = R * (f * (euclid(h) - o0)) + o;
            h = hom(e, h[3]);
        }
        return true;
    };
    // sections at the trajectory's spans, doubled until the sweep between
    // sections stays within tol of the true instances
    int K = std::max(q, 2 * (T.n() - T.p + 1) + 1);
    // Every section is the profile moved, with its degree and knots to the
    // bit (a round's in-place skin gives the first section its own back and
    // leaves the others' as they are): whether the sections skin in place
    // is the profile's alone.
    bool const inPlace = compatible_in_place(std::vector<Crv>(1, C));
    // Each round halves the steps: a section at a parameter the last round
    // had already (every other one, to the bit) is taken from it.
    // The new sections are made over curves the thread set aside, and
    // every curve of the sweep is set aside again however it ends.
    KeptSections kept;
    std::vector<Crv> last;
    std::vector<double> lastPrm;
    std::vector<Crv> lent;
    std::vector<Crv> secs;
    struct SetAside {
        KeptSections& kept;
        std::vector<Crv>* lists[3];
        ~SetAside()
        {
            for (std::vector<Crv>* list : lists)
                kept.give(*list);
        }
    } const setAside{kept, {&secs, &last, &lent}};
    // The sections between are made over one curve.
    Crv inst;
    for (int iter = 0; iter < 7; ++iter, K *= 2) {
        // Section k is added as it is made (the list is not filled with
        // empty curves first).
        secs.clear();
        secs.reserve(size_t(K) + 1);
        std::vector<double> prm(K + 1);
        bool ok = true;
        for (int k = 0; k <= K && ok; ++k) {
            prm[k] = T.a() + (T.b() - T.a()) * k / K;
            if (k % 2 == 0 && size_t(k / 2) < lastPrm.size() && lastPrm[k / 2] == prm[k] &&
                std::signbit(lastPrm[k / 2]) == std::signbit(prm[k]))
                secs.push_back(std::move(last[k / 2]));
            else {
                // The last round skins its own sections, not copies: its
                // new ones are made over the storage of the copies skinned
                // the round before.
                if (iter == 6 && size_t(k / 2) < lent.size())
                    secs.push_back(std::move(lent[k / 2]));
                else
                    secs.push_back(kept.take());
                ok = instance(prm[k], secs.back());
            }
        }
        if (!ok)
            return fail(eGeometry, name);
        Srf s;
        // The last round's sections are not taken again. Its skin, kept
        // whatever its error, goes into the caller's record with the checks
        // of the skin and of write_surface in their order; the frames below
        // are then all that can fail it.
        // A round before the last skins copies made over the storage of the
        // last round's, keeping its own sections for the next round.
        bool const into = iter == 6 && layout;
        short failed;
        if (into) {
            failed = skin_into_lent(secs, q, prm.data(), nullptr, layout, owner, result, name, inPlace);
        } else if (iter < 6 && inPlace) {
            // The skin changes no point of these sections, and of their
            // knots and flags only the first section's (its knots mapped
            // onto [0, 1] and back, its flags made common): it skins the
            // sections themselves, and the first then gets back its own.
            std::vector<double> const knots = secs[0].U;
            bool const rational = secs[0].rational, two_d = secs[0].two_d;
            failed = skin_lent(secs, q, prm.data(), nullptr, s, name, true);
            if (!failed) {
                std::vector<double>& U = secs[0].U;
                if (U.size() != knots.size() || std::memcmp(U.data(), knots.data(), sizeof(double) * knots.size()) != 0)
                    U = knots;
                secs[0].rational = rational;
                secs[0].two_d = two_d;
            }
        } else if (iter < 6) {
            lent.resize(secs.size());
            for (size_t k = 0; k < secs.size(); ++k)
                lent[k] = secs[k];
            failed = skin_lent(lent, q, prm.data(), nullptr, s, name);
        } else {
            failed = skin_lent(secs, q, prm.data(), nullptr, s, name, inPlace);
        }
        if (failed)
            return 1;
        // check between the sections: the error only up to the first point
        // off by more than tol, and not at all in the last round, whose sweep
        // is kept whatever its error; but a frame that fails between any two
        // sections fails the sweep.
        bool within = iter < 6;
        for (int k = 0; k < K; ++k) {
            double t = 0.5 * (prm[k] + prm[k + 1]);
            if (!within) {
                // A round turned down goes on to the next, which makes a
                // section at each of these parameters it has to the bit, and
                // fails there (or sooner, and the same way) where the frame
                // fails: the frame is not made twice.
                if (iter < 6) {
                    double const next = T.a() + (T.b() - T.a()) * (2 * k + 1) / (2 * K);
                    if (next == t && std::signbit(next) == std::signbit(t))
                        continue;
                }
                Eigen::Matrix3d F;
                V3 o;
                if (!frame(t, F, o))
                    return fail(eGeometry, name);
                continue;
            }
            if (!instance(t, inst))
                return fail(eGeometry, name);
            for (int i = 0; i <= 4 && within; ++i) {
                double u = s.U.front() + (s.U.back() - s.U.front()) * i / 4.0;
                within = !((surface_point(s, u, t) - curve_point(inst, C.a() + (C.b() - C.a()) * i / 4.0)).norm() > tol);
            }
        }
        if (into)
            return 0;
        if (within || iter == 6)
            return write_surface(s, result, workspace, name);
        kept.give(last);
        last = std::move(secs);
        lastPrm = std::move(prm);
    }
    return fail(eConverge, name);
}
}  // namespace

short N_ascsws(curve* trajectory, curve* profile, point orientation, int flag1,
               curve* scale_curve, int flag2, double value, short degree_v, short flag3,
               double tol, surface* result, stacks* workspace)
{
    return ascsws(trajectory, profile, orientation, flag1, scale_curve, flag2, value, degree_v, flag3, tol, nullptr,
                  nullptr, result, workspace);
}

short N_ascsws_into(curve* trajectory, curve* profile, point orientation, int flag1, curve* scale_curve, int flag2,
                    double value, short degree_v, short flag3, double tol, surface_layout layout, void* owner,
                    surface* result, stacks* workspace)
{
    return ascsws(trajectory, profile, orientation, flag1, scale_curve, flag2, value, degree_v, flag3, tol, layout,
                  owner, result, workspace);
}

short N_ascblc(curve** pair_u, curve** pair_v, surface* result, stacks* workspace, stacks* work2)
{
    static const char* name = "N_ascblc";
    clear_error();
    if (!pair_u || !pair_v)
        return fail(eCurve, name);
    std::vector<Crv> b(4);
    if (read_curve(pair_u[0], b[0], name) || read_curve(pair_u[1], b[1], name) ||
        read_curve(pair_v[0], b[2], name) || read_curve(pair_v[1], b[3], name))
        return 1;
    if (need_polynomial(b, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    Srf s;
    if (!coons(b, s))
        return fail(eGeometry, name);
    return write_surface(s, result, work2 ? work2 : workspace, name);
}

short N_asccpg(curve** first, curve** second, int m, int n, double** t1, double** t2, short flag,
               double** x, double** y, stacks* workspace, stacks* work2)
{
    static const char* name = "N_asccpg";
    (void)flag;
    (void)work2;
    clear_error();
    if (!first || !second || !t1 || !t2 || !x || !y)
        return fail(eCurve, name);
    if (m < 1 || n < 1 || m > 100000 || n > 100000)
        return fail(eIndex, name);
    // x[j]: the u (first-family) parameter of second-family curve j; y[i]
    // the v parameter of first-family curve i: averages over the crossings
    double* X = static_cast<double*>(S_alloc(workspace, 2, sizeof(double) * (n + 1)));
    double* Y = static_cast<double*>(S_alloc(workspace, 2, sizeof(double) * (m + 1)));
    if (!X || !Y)
        return fail(eAlloc, name);
    for (int j = 0; j <= n; ++j) {
        if (!t1[j] || !t2[j])
            return fail(eParam, name);
        double s = 0;
        for (int i = 0; i <= m; ++i)
            s += t1[j][i];
        X[j] = s / (m + 1);
    }
    for (int i = 0; i <= m; ++i) {
        double s = 0;
        for (int j = 0; j <= n; ++j)
            s += t2[j][i];
        Y[i] = s / (n + 1);
    }
    for (int j = 1; j <= n; ++j)
        if (!(X[j] > X[j - 1]) || !std::isfinite(X[j]))
            return fail(eParam, name);
    for (int i = 1; i <= m; ++i)
        if (!(Y[i] > Y[i - 1]) || !std::isfinite(Y[i]))
            return fail(eParam, name);
    *x = X;
    *y = Y;
    return 0;
}

short N_ascgor(curve** first, double* y, int m, curve** second, double* x, int n, short degree_u,
               short degree_v, short f1, short f2, short flag, surface* result,
               stacks* workspace, stacks* work2)
{
    static const char* name = "N_ascgor";
    (void)f1;
    (void)f2;
    (void)flag;
    (void)work2;
    clear_error();
    std::vector<Crv> F, G;
    if (read_curves(first, m, F, name) || read_curves(second, n, G, name))
        return 1;
    if (m < 1 || n < 1)
        return fail(eIndex, name);
    if (need_polynomial(F, name) || need_polynomial(G, name))
        return 1;
    if (check_degree(degree_u, name) || check_degree(degree_v, name))
        return 1;
    if (!x || !y || !result)
        return fail(x && y ? eSurface : eParam, name);
    for (int j = 0; j <= n; ++j)
        if (!std::isfinite(x[j]) || (j && !(x[j] > x[j - 1])))
            return fail(eParam, name);
    for (int i = 0; i <= m; ++i)
        if (!std::isfinite(y[i]) || (i && !(y[i] > y[i - 1])))
            return fail(eParam, name);
    // first family C_i(u) at v = y[i]; second D_j(v) at u = x[j]
    Srf L1, L2;
    if (skin(F, degree_v, y, nullptr, L1, name))
        return 1;
    std::vector<Crv> Gs = G;
    if (skin(Gs, degree_u, x, nullptr, L2, name))
        return 1;
    // L2 has the second family along its u: swap to (u = first family)
    transpose(L2);
    // tensor interpolation of the crossing points C_i(x[j])
    std::vector<Crv> rows(m + 1);
    for (int i = 0; i <= m; ++i) {
        std::vector<V3> pts(n + 1);
        for (int j = 0; j <= n; ++j)
            pts[j] = curve_point(F[i], x[j]);
        Crv r;
        std::vector<double> xs(x, x + n + 1);
        if (!interpolate(pts, xs, std::min<int>(degree_u, n), {}, {}, r))
            return fail(eEquations, name);
        r.rational = false;
        rows[i] = r;
    }
    // rows[i] run in u at v = y[i]: skin them across v
    Srf Tn;
    if (skin(rows, degree_v, y, nullptr, Tn, name))
        return 1;
    // the domains: L1 and the tensor part have u over the interpolation
    // domain; bring all three to [x0, xn] x [y0, yn] first
    auto rescale = [](std::vector<double>& K, double a, double b) {
        double a0 = K.front(), b0 = K.back();
        for (double& k : K)
            k = a + (k - a0) * (b - a) / (b0 - a0);
        K.front() = a;
        K.back() = b;
    };
    double ua = F[0].a(), ub = F[0].b(), va = G[0].a(), vb = G[0].b();
    for (Srf* s : {&L1, &L2, &Tn}) {
        rescale(s->U, ua, ub);
        rescale(s->V, va, vb);
        snap_knots(*s);
    }
    unify(L1, L2);
    unify(L1, Tn);
    unify(L2, Tn);
    if (L1.net.size() != L2.net.size() || L1.net.size() != Tn.net.size())
        return fail(eGeometry, name);
    Srf s = L1;
    for (size_t k = 0; k < s.net.size(); ++k) {
        s.net[k] = L1.net[k] + L2.net[k] - Tn.net[k];
        s.net[k][3] = 1.0;
    }
    return write_surface(s, result, workspace, name);
}

static short ascsbc(curve** sections, int m, surface** tangent_surfaces, short compatible,
                    const short* pair1, const short* pair2, curve** tangent_curves, short degree, double value,
                    short direction_code, double* params, knotvector* knots, surface_layout layout, void* owner,
                    surface* result, stacks* workspace, stacks* work2)
{
    static const char* name = "N_ascsbc";
    (void)compatible;
    (void)pair1;
    (void)pair2;
    (void)value;
    (void)direction_code;
    (void)work2;
    clear_error();
    KeptSections kept;
    if (sections && m >= 0 && m <= 1000000)
        kept.fit(size_t(m) + 1);
    std::vector<Crv>& secs = kept.secs();
    if (read_sections(sections, m, degree, result, secs, name))
        return 1;
    // Cross derivatives along the end sections: given curves first, then
    // those that make the skin tangent to the given support surfaces.
    Crv tan[2];
    bool has[2] = {false, false};
    if (tangent_curves)
        for (int e = 0; e < 2; ++e)
            if (tangent_curves[e]) {
                if (read_curve(tangent_curves[e], tan[e], name))
                    return 1;
                has[e] = true;
            }
    Srf s;
    // Without cross derivatives the sections are not read again: the skin
    // takes them rather than a copy, which for many long sections is a
    // sizeable block.
    if (!tangent_surfaces && !has[0] && !has[1]) {
        if (layout)
            return skin_into_lent(secs, degree, params, knots, layout, owner, result, name);
        if (skin_lent(secs, degree, params, knots, s, name))
            return 1;
        return write_surface(s, result, workspace, name);
    }
    if (skin(secs, degree, params, has[0] || has[1] ? nullptr : knots, s, name))
        return 1;
    if (tangent_surfaces)
        for (int e = 0; e < 2; ++e)
            if (tangent_surfaces[e] && !has[e]) {
                if (support_derivative(s, secs[e ? size_t(m) : 0], e, tangent_surfaces[e], tan[e], name))
                    return 1;
                has[e] = true;
            }
    if (has[0] || has[1]) {
        Srf t;
        if (skin_tangent(secs, degree, params, has[0] ? &tan[0] : nullptr, has[1] ? &tan[1] : nullptr, t,
                         name))
            return 1;
        s = std::move(t);
    }
    return write_surface(s, result, workspace, name);
}

short N_ascsbc(curve** sections, int m, surface** tangent_surfaces, short compatible,
               const short* pair1, const short* pair2, curve** tangent_curves, short degree,
               double value, short direction_code, double* params, knotvector* knots,
               surface* result, stacks* workspace, stacks* work2)
{
    return ascsbc(sections, m, tangent_surfaces, compatible, pair1, pair2, tangent_curves, degree, value,
                  direction_code, params, knots, nullptr, nullptr, result, workspace, work2);
}

short N_ascsbc_into(curve** sections, int m, surface** tangent_surfaces, short compatible,
                    const short* pair1, const short* pair2, curve** tangent_curves, short degree,
                    double value, short direction_code, double* params, knotvector* knots,
                    surface_layout layout, void* owner, surface* result, stacks* workspace,
                    stacks* work2)
{
    return ascsbc(sections, m, tangent_surfaces, compatible, pair1, pair2, tangent_curves, degree, value,
                  direction_code, params, knots, layout, owner, result, workspace, work2);
}


short N_ascssk(curve** sections, int m, short not_compatible, curve* start_tangent,
               double* params, short flag1, point direction, short nseg, short flag2,
               short degree, short direction_code, surface* result, stacks* workspace,
               stacks* work2)
{
    static const char* name = "N_ascssk";
    (void)not_compatible;
    (void)flag1;
    (void)direction;
    (void)nseg;
    (void)flag2;
    (void)direction_code;
    (void)work2;
    clear_error();
    std::vector<Crv> secs;
    if (read_sections(sections, m, degree, result, secs, name))
        return 1;
    Srf s;
    if (start_tangent) {
        Crv d0;
        if (read_curve(start_tangent, d0, name) || skin_tangent(secs, degree, params, &d0, nullptr, s, name))
            return 1;
    } else if (skin(secs, degree, params, nullptr, s, name)) {
        return 1;
    }
    return write_surface(s, result, workspace, name);
}

short N_ascnpi(curve** boundaries, curve** cross, int n, double value, void* out1, void* out2,
               short flag, surface** surfaces, stacks* workspace, stacks* work2)
{
    static const char* name = "N_ascnpi";
    (void)cross;
    (void)value;
    (void)out1;
    (void)out2;
    (void)flag;
    (void)work2;
    clear_error();
    std::vector<Crv> B;
    if (read_curves(boundaries, n, B, name))
        return 1;
    if (n < 2)
        return fail(eIndex, name);
    if (need_polynomial(B, name))
        return 1;
    if (!surfaces)
        return fail(eSurface, name);
    int N = n + 1;
    // halves of every boundary at its parameter middle; the centre is the
    // mean of the boundary middles
    std::vector<Crv> first(N), second(N);
    std::vector<V3> mid(N);
    for (int i = 0; i < N; ++i) {
        double um = 0.5 * (B[i].a() + B[i].b());
        if (!split_curve(B[i], um, first[i], second[i]))
            return fail(eGeometry, name);
        mid[i] = curve_point(B[i], um);
    }
    V3 C = V3::Zero();
    for (auto& p : mid)
        C += p;
    C /= N;
    surface* arr = static_cast<surface*>(S_alloc(workspace, 13, sizeof(surface) * N));
    if (!arr)
        return fail(eAlloc, name);
    auto line = [](const V3& a, const V3& b) {
        Crv l;
        l.p = 1;
        l.U = {0, 0, 1, 1};
        l.P = {hom(a, 1), hom(b, 1)};
        return l;
    };
    for (int i = 0; i < N; ++i) {
        int k = (i + 1) % N;
        // patch about corner i / i+1: u from the middle of boundary i to
        // the corner, v from the corner to the middle of boundary i+1
        Crv b2 = second[i];                  // v = 0: along u, M_i -> V
        Crv b1 = first[k];                   // u = 1: along v, V -> M_k
        Crv b0 = line(mid[i], C);            // u = 0: along v, M_i -> C
        Crv b3 = line(C, mid[k]);            // v = 1: along u, C -> M_k
        Srf s;
        if (!coons({b0, b1, b2, b3}, s))
            return fail(eGeometry, name);
        arr[i].degree_u = arr[i].degree_v = -1;
        if (write_surface(s, &arr[i], workspace, name))
            return 1;
    }
    *surfaces = arr;
    return 0;
}

short N_curswe(curve* source, double factor)
{
    static const char* name = "N_curswe";
    clear_error();
    Crv c;
    if (read_curve(source, c, name))
        return 1;
    if (!std::isfinite(factor))
        return fail(eParam, name);
    cpoint* P = source->polygon->points;
    for (int i = 0; i <= source->polygon->last; ++i) {
        P[i].x *= factor;
        P[i].y *= factor;
        if (P[i].z != DBL_MAX)
            P[i].z *= factor;
    }
    return 0;
}

short N_curmep(curve* source, point target, short side, double length, short flag1,
               point target2, short flag2, curve* result, stacks* workspace, stacks* work2)
{
    static const char* name = "N_curmep";
    (void)flag1;
    (void)target2;
    (void)flag2;
    (void)work2;
    clear_error();
    Crv c;
    if (read_curve(source, c, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    if (side != 1 && side != 2)
        return fail(eParam, name);
    if (!finite3(target))
        return fail(eCorrupt, name);
    if (!std::isfinite(length) || length < 0)
        return fail(eParam, name);
    V3 T = toV3(target);
    if (c.two_d)
        T[2] = 0;
    int n = c.n();
    int e = side == 1 ? 0 : n;
    V3 move = T - euclid(c.P[e]);
    // the move fades out along the control polygon over the given length
    double s = 0;
    for (int k = 0; k <= n; ++k) {
        int i = side == 1 ? k : n - k;
        if (k > 0) {
            int prev = side == 1 ? i - 1 : i + 1;
            s += (euclid(c.P[i]) - euclid(c.P[prev])).norm();
        }
        double f = k == 0 ? 1.0 : (length > 0 ? std::max(0.0, 1.0 - s / length) : 0.0);
        if (f == 0.0)
            break;
        V3 e2 = euclid(c.P[i]) + f * move;
        c.P[i] = hom(e2, c.P[i][3]);
    }
    if (!c.rational) {
        V4& h = c.P[e];
        h = V4(T[0], T[1], T[2], 1.0);
    }
    return write_curve(c, result, workspace, name, result == source);
}

short N_curg1s(curve* source, double angle, double*** pieces, int* last, stacks* workspace)
{
    static const char* name = "N_curg1s";
    clear_error();
    Crv c;
    if (read_curve(source, c, name))
        return 1;
    if (!pieces || !last)
        return fail(eParam, name);
    if (!std::isfinite(angle) || angle < 0)
        return fail(eParam, name);
    double cosmax = std::cos(angle * kDeg);
    std::vector<double> brk;
    int p = c.p;
    for (size_t i = p + 1; i + p + 1 < c.U.size();) {
        double v = c.U[i];
        int mult = 0;
        while (i + p + 1 < c.U.size() && c.U[i] == v) {
            ++mult;
            ++i;
        }
        if (mult < p)
            continue;
        // At a join of multiplicity p the curve passes through one control
        // point, and its one-sided tangents run along the control polygon's
        // legs there (scaled by weight ratios): no copy of the whole curve per
        // join, which made long chains of joined pieces quadratic.
        // The same arithmetic as the vector types' (quotients, sums of
        // squares and products left to right), written out: this runs once
        // per join of curves of thousands of joins.
        int const ip = int(i) - p - 1;
        if (mult == p && ip >= 1 && ip + 1 <= c.n()) {
            V4 const& a = c.P[ip - 1];
            V4 const& m = c.P[ip];
            V4 const& b = c.P[ip + 1];
            double ea[3], em[3], eb[3], tl[3], tr[3];
            for (int k = 0; k < 3; ++k) {
                ea[k] = a[k] / a[3];
                em[k] = m[k] / m[3];
                eb[k] = b[k] / b[3];
            }
            double const sl = a[3] / m[3], sr = b[3] / m[3];
            for (int k = 0; k < 3; ++k) {
                tl[k] = sl * (em[k] - ea[k]);
                tr[k] = sr * (eb[k] - em[k]);
            }
            double const ql = tl[0] * tl[0] + tl[1] * tl[1] + tl[2] * tl[2];
            double const qr = tr[0] * tr[0] + tr[1] * tr[1] + tr[2] * tr[2];
            if (std::sqrt(ql) == 0 || std::sqrt(qr) == 0) {
                brk.push_back(v);
                continue;
            }
            // Unit vectors (left as they are when the sum of squares is not
            // positive, i.e. not a number).
            if (ql > 0) {
                double const r = std::sqrt(ql);
                for (double& t : tl)
                    t = t / r;
            }
            if (qr > 0) {
                double const r = std::sqrt(qr);
                for (double& t : tr)
                    t = t / r;
            }
            if (tl[0] * tr[0] + tl[1] * tr[1] + tl[2] * tr[2] < cosmax)
                brk.push_back(v);
            continue;
        }
        // tangents from both sides at a C0 join
        Crv l, r;
        if (!split_curve(c, v, l, r))
            continue;
        V3 tl = curve_tangent(l, v), tr = curve_tangent(r, v);
        if (tl.norm() == 0 || tr.norm() == 0 || tl.normalized().dot(tr.normalized()) < cosmax)
            brk.push_back(v);
    }
    int np = int(brk.size()) + 1;
    double** rows = static_cast<double**>(S_alloc(workspace, 3, sizeof(double*) * np));
    double* data = static_cast<double*>(S_alloc(workspace, 2, sizeof(double) * 2 * np));
    if (!rows || !data)
        return fail(eAlloc, name);
    std::vector<double> ends{c.a()};
    ends.insert(ends.end(), brk.begin(), brk.end());
    ends.push_back(c.b());
    for (int k = 0; k < np; ++k) {
        rows[k] = data + 2 * k;
        rows[k][0] = ends[k];
        rows[k][1] = ends[k + 1];
    }
    *pieces = rows;
    *last = np - 1;
    return 0;
}

short N_curxcd(curve* source, double distance, short flag, short side, short kind,
               curve* result, stacks* workspace, stacks* work2)
{
    static const char* name = "N_curxcd";
    (void)flag;
    (void)work2;
    clear_error();
    Crv c;
    if (read_curve(source, c, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    if (extension_args(side, kind, distance, name))
        return 1;
    if (side == 1)
        reverse(c);
    double delta;
    Crv e;
    if (!delta_for(c, kind, distance, delta) || !extend_end(c, kind, delta, e))
        return fail(eGeometry, name);
    if (side == 1) {
        // back to the original direction; the original keeps its
        // parameters and the domain grows below a
        reverse(e);
        for (double& k : e.U)
            k -= delta;
    }
    return write_curve(e, result, workspace, name, result == source);
}

short N_surxsd(surface* source, double distance, short direction, short side, short kind,
               surface* result, stacks* workspace, stacks* work2)
{
    static const char* name = "N_surxsd";
    (void)work2;
    clear_error();
    Srf s;
    if (read_surface(source, s, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if (direction != 1 && direction != 2)
        return fail(eParam, name);
    if (extension_args(side, kind, distance, name))
        return 1;
    // the curves along the extension direction
    int count = direction == 1 ? s.nv : s.nu;
    std::vector<Crv> rows(count);
    for (int k = 0; k < count; ++k) {
        rows[k] = direction == 1 ? surface_row_u(s, k) : surface_row_v(s, k);
        if (side == 1)
            reverse(rows[k]);
    }
    // the parameter length from five sample iso curves
    static const double fr[5] = {0.07, 0.19, 0.45, 0.73, 0.92};
    const std::vector<double>& KO = direction == 1 ? s.V : s.U;
    double sum = 0;
    int used = 0;
    for (double f : fr) {
        double o = KO.back() * f + (1 - f) * KO.front();
        // iso curve along the direction at o
        Crv iso;
        iso.p = direction == 1 ? s.p : s.q;
        iso.U = direction == 1 ? s.U : s.V;
        iso.rational = s.rational;
        int nO = direction == 1 ? s.nv : s.nu, pO = direction == 1 ? s.q : s.p;
        int span = find_span(nO - 1, pO, o, KO);
        double N[kMaxDegree + 2];
        basis_funs(span, o, pO, KO, N);
        int nD = direction == 1 ? s.nu : s.nv;
        iso.P.assign(nD, V4::Zero());
        for (int i = 0; i < nD; ++i)
            for (int l = 0; l <= pO; ++l)
                iso.P[i] += N[l] * (direction == 1 ? s.at(i, span - pO + l) : s.at(span - pO + l, i));
        if (side == 1)
            reverse(iso);
        double d;
        if (delta_for(iso, kind, distance, d)) {
            sum += d;
            ++used;
        }
    }
    if (!used)
        return fail(eNumeric, name);
    double delta = sum / used;
    std::vector<Crv> ext(count);
    for (int k = 0; k < count; ++k)
        if (!extend_end(rows[k], kind, delta, ext[k]))
            return fail(eGeometry, name);
    for (int k = 0; k < count; ++k) {
        if (side == 1) {
            reverse(ext[k]);
            for (double& kn : ext[k].U)
                kn -= delta;
        }
        if (ext[k].P.size() != ext[0].P.size())
            return fail(eGeometry, name);
        ext[k].U = ext[0].U;
    }
    Srf out = s;
    if (direction == 1) {
        out.U = ext[0].U;
        out.nu = ext[0].n() + 1;
        out.net.assign(size_t(out.nu) * out.nv, V4::Zero());
        for (int j = 0; j < out.nv; ++j)
            for (int i = 0; i < out.nu; ++i)
                out.at(i, j) = ext[j].P[i];
    } else {
        out.V = ext[0].U;
        out.nv = ext[0].n() + 1;
        out.net.assign(size_t(out.nu) * out.nv, V4::Zero());
        for (int i = 0; i < out.nu; ++i)
            for (int j = 0; j < out.nv; ++j)
                out.at(i, j) = ext[i].P[j];
    }
    if (out.rational)
        for (auto& h : out.net)
            if (!(h[3] >= 0.001 && h[3] <= 100))
                return fail(eWeight, name);
    return write_surface(out, result, workspace, name, result == source);
}

short N_surmbc(surface* source, curve* boundary, short direction, short side, double value,
               short flag, surface* result, stacks* workspace, stacks* work2)
{
    static const char* name = "N_surmbc";
    (void)flag;
    (void)work2;
    clear_error();
    Srf s;
    Crv c;
    if (read_surface(source, s, name) || read_curve(boundary, c, name))
        return 1;
    if (!result)
        return fail(eSurface, name);
    if ((direction != 1 && direction != 2) || (side != 1 && side != 2) || !std::isfinite(value))
        return fail(eParam, name);
    if (c.two_d)
        return fail(eCurve, name);
    // Worked on as the low-u boundary: a v boundary is transposed, a high one
    // mirrored, and both are undone at the end.
    if (direction == 2)
        transpose(s);
    const double a = s.U.front(), b = s.U.back();
    if (side == 2) {
        mirror_u(s);
        value = a + b - value;
    }
    value = std::min(std::max(value, a), b);
    const double kt = 1e-12 * (std::fabs(a) + std::fabs(b) + 1.0);

    // Room for the blend: enough knots inside (a, value] that the rows moved
    // with the boundary all end their support at value.
    if (value - a > kt) {
        std::vector<double> X;
        const int m = 2 * s.p;
        for (int k = 1; k <= m; ++k) {
            const double x = k == m ? value : a + (value - a) * k / m;
            if (x >= b - kt)
                break;
            const bool present = std::any_of(s.U.begin(), s.U.end(),
                                              [&](double y) { return std::fabs(y - x) <= kt; });
            if (!present)
                X.push_back(x);
        }
        surface_refine(s, 1, X);
    }

    // The boundary row must be able to carry the curve: a polynomial curve of
    // no higher degree fits exactly once the knots agree; anything else is
    // approximated at degree 3 or more and refined until within tolerance.
    if (c.U.front() != s.V.front() || c.U.back() != s.V.back())
        reparam(c, s.V.front(), s.V.back());
    {
        const V3 lo = euclid(s.at(0, 0)), hi = euclid(s.at(0, s.nv - 1));
        const V3 c0 = curve_point(c, c.a()), c1 = curve_point(c, c.b());
        if ((c1 - lo).norm() + (c0 - hi).norm() < (c0 - lo).norm() + (c1 - hi).norm())
            reverse(c);
    }
    const int q = std::min(kMaxDegree, std::max(s.q, c.rational ? std::max(3, c.p) : c.p));
    surface_elevate(s, 2, q - s.q);
    const double vt = 1e-12 * (std::fabs(s.V.front()) + std::fabs(s.V.back()) + 1.0);
    if (!c.rational) {
        elevate_degree(c, q - c.p);
        std::vector<double> have = s.V;
        std::vector<double> fromCurve = missing_knots(have, c.U, vt);
        std::vector<double> fromSurface = missing_knots(c.U, s.V, vt);
        refine_knots(c, fromSurface);
        surface_refine(s, 2, fromCurve);
    }
    double scale = 0;
    for (const V4& h : c.P)
        scale = std::max(scale, (h.head<3>() / h[3]).cwiseAbs().maxCoeff());
    const double tol = 1e-7 * (1.0 + scale);
    std::vector<V3> row;
    for (int round = 0;; ++round) {
        double err = 0;
        if (!fit_row(s, c, row, err))
            return fail(eEquations, name);
        if (err <= tol)
            break;
        if (round == 8 || s.nv > 4000)
            return fail(eConverge, name);
        std::vector<double> X;
        for (size_t k = 0; k + 1 < s.V.size(); ++k)
            if (s.V[k + 1] > s.V[k])
                X.push_back(0.5 * (s.V[k] + s.V[k + 1]));
        surface_refine(s, 2, X);
    }

    // The boundary row takes the curve; the rows inside the blend follow by a
    // smooth weight of their Greville abscissa, so the surface returns to its
    // old shape at value.
    std::vector<double> f(s.nu, 0.0);
    f[0] = 1.0;
    if (value - a > kt)
        for (int i = 1; i < s.nu; ++i) {
            if (s.U[i + s.p + 1] > value + kt)
                break;
            double g = 0;
            for (int k = 1; k <= s.p; ++k)
                g += s.U[i + k];
            const double t = std::min(1.0, std::max(0.0, (value - g / s.p) / (value - a)));
            f[i] = t * t * (3 - 2 * t);
        }
    for (int j = 0; j < s.nv; ++j) {
        const V3 d = row[j] - euclid(s.at(0, j));
        for (int i = 0; i < s.nu && f[i] > 0; ++i) {
            V4& h = s.at(i, j);
            const V3 moved = euclid(h) + f[i] * d;
            h = V4(moved[0] * h[3], moved[1] * h[3], moved[2] * h[3], h[3]);
        }
    }
    if (side == 2)
        mirror_u(s);
    if (direction == 2)
        transpose(s);
    return write_surface(s, result, workspace, name, result == source);
}

short N_symcbr(surface* source, short code, curve* result, stacks* workspace)
{
    static const char* name = "N_symcbr";
    clear_error();
    Srf s;
    if (read_surface(source, s, name))
        return 1;
    if (!result)
        return fail(eCurve, name);
    if (code < 1 || code > 4)
        return fail(eParam, name);
    bool along_v = code <= 2;  // derivative in u, curve along v
    bool low = code == 1 || code == 3;
    Crv c;
    if (!s.rational) {
        c.p = along_v ? s.q : s.p;
        c.U = along_v ? s.V : s.U;
        int cnt = along_v ? s.nv : s.nu;
        const std::vector<double>& K = along_v ? s.U : s.V;
        int deg = along_v ? s.p : s.q;
        int last = (along_v ? s.nu : s.nv) - 1;
        double f = low ? deg / (K[deg + 1] - K[1]) : deg / (K[last + deg] - K[last]);
        c.P.resize(cnt);
        for (int k = 0; k < cnt; ++k) {
            V4 a = along_v ? (low ? s.at(0, k) : s.at(last - 1, k)) : (low ? s.at(k, 0) : s.at(k, last - 1));
            V4 b = along_v ? (low ? s.at(1, k) : s.at(last, k)) : (low ? s.at(k, 1) : s.at(k, last));
            V4 d = f * (b - a);
            c.P[k] = V4(d[0], d[1], d[2], 1.0);
        }
        return write_curve(c, result, workspace, name);
    }
    // rational: the derivative sampled densely and interpolated
    const std::vector<double>& K = along_v ? s.V : s.U;
    double o = along_v ? (low ? s.U.front() : s.U.back()) : (low ? s.V.front() : s.V.back());
    int cnt = 8 * (int(K.size()) - 1);
    std::vector<V3> Q(cnt + 1);
    std::vector<double> t(cnt + 1);
    for (int k = 0; k <= cnt; ++k) {
        t[k] = K.front() + (K.back() - K.front()) * k / cnt;
        std::vector<std::vector<V3>> d;
        if (along_v)
            surface_derivs(s, o, t[k], 1, d);
        else
            surface_derivs(s, t[k], o, 1, d);
        Q[k] = along_v ? d[1][0] : d[0][1];
    }
    if (!interpolate(Q, t, 3, {}, {}, c))
        return fail(eEquations, name);
    return write_curve(c, result, workspace, name);
}

}  // extern "C"
