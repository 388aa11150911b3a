// Knot insertion, refinement, removal, degree elevation and reduction,
// compatibility, segments, reversal and transforms.
#include "spx_core.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace spx;

namespace {

// Rows of one direction of a surface (or a single curve) share p and U.
using Rows = std::vector<Crv>;

Rows rows_of(const Srf& s, int dir)
{
    Rows r;
    const int count = dir == 1 ? s.nv : s.nu;
    r.reserve(count + 1);
    for (int k = 0; k <= count; ++k)
        r.push_back(row_curve(s, k, dir));
    return r;
}

void put_rows(Srf& s, int dir, const Rows& r)
{
    const int count = (int)r.size() - 1;
    if (dir == 1) {
        s.pu = r[0].p;
        s.U = r[0].U;
        s.nu = r[0].n();
    } else {
        s.pv = r[0].p;
        s.V = r[0].U;
        s.nv = r[0].n();
    }
    s.P.assign((size_t)(s.nu + 1) * (s.nv + 1), H{0, 0, 0, 0});
    for (int k = 0; k <= count; ++k)
        for (int i = 0; i <= r[k].n(); ++i) {
            if (dir == 1)
                s.at(i, k) = r[k].P[i];
            else
                s.at(k, i) = r[k].P[i];
        }
}

short dir_ok(short d, const char* rname) { return (d == 1 || d == 2) ? 0 : fail(7, rname); }

int multiplicity(const std::vector<double>& U, double u)
{
    int s = 0;
    for (double k : U)
        if (k == u)
            ++s;
    return s;
}

// Euclidean size of the control points, for relative tolerances.
double size_of(const Rows& rows)
{
    double s = 0.0;
    for (const Crv& c : rows)
        for (const H& h : c.P) {
            point e = euclid(h);
            s = std::max({s, std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
        }
    return s;
}

double dist4(const H& a, const H& b);

// The knots of the union of two knot vectors that each one lacks. With
// both in order (and free of NaN) these are the other's knots less its own,
// the same knots in the same order: a value found m times in x and n times
// in y is in the union as x's m and then y's last n - m, and so in the
// union less x as y's last n - m, which is y less x.
void knots_lacking(const std::vector<double>& xU, const std::vector<double>& yU, std::vector<double>& dx,
                   std::vector<double>& dy)
{
    auto const ordered = [](const std::vector<double>& U) {
        for (size_t i = 1; i < U.size(); ++i)
            if (!(U[i - 1] <= U[i]))
                return false;
        return U.empty() || U[0] == U[0];
    };
    if (ordered(xU) && ordered(yU)) {
        dx.reserve(yU.size());
        dy.reserve(xU.size());
        std::set_difference(yU.begin(), yU.end(), xU.begin(), xU.end(), std::back_inserter(dx));
        std::set_difference(xU.begin(), xU.end(), yU.begin(), yU.end(), std::back_inserter(dy));
    } else {
        std::vector<double> both;
        both.reserve(xU.size() + yU.size());
        std::set_union(xU.begin(), xU.end(), yU.begin(), yU.end(), std::back_inserter(both));
        dx.reserve(both.size());
        dy.reserve(both.size());
        std::set_difference(both.begin(), both.end(), xU.begin(), xU.end(), std::back_inserter(dx));
        std::set_difference(both.begin(), both.end(), yU.begin(), yU.end(), std::back_inserter(dy));
    }
}

// The bound of deviation below from the control points of two curves on one
// degree and one knot vector (only their points and rationality are read).
double deviation_refined(const Crv& x, const Crv& y)
{
    if (x.P.size() != y.P.size())
        return DBL_MAX;
    double d = 0.0;
    if (!x.rat && !y.rat) {
        // The root of the largest square is the largest root (the root is
        // monotone and correctly rounded), and a point of weight 1 is its
        // own Euclidean point: one root for the curve, no divisions.
        auto plain = [](const H& h) { return h.w == 1.0 ? point{h.x, h.y, h.z} : euclid(h); };
        double square = 0.0;
        for (size_t i = 0; i < x.P.size(); ++i) {
            point const a = plain(x.P[i]), b = plain(y.P[i]);
            double const s = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
            square = std::max(square, s);
        }
        return std::sqrt(square);
    }
    double wmin = DBL_MAX, pmax = 0.0;
    for (size_t i = 0; i < x.P.size(); ++i) {
        d = std::max(d, dist4(x.P[i], y.P[i]));
        wmin = std::min({wmin, x.P[i].w, y.P[i].w});
        point e = euclid(x.P[i]);
        pmax = std::max(pmax, std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z));
    }
    if (!(wmin > 0.0))
        return DBL_MAX;
    return d * (1.0 + pmax) / wmin;
}

// A bound on the distance between two curves of one domain at equal
// parameters: both are brought to one degree and one knot vector (elevation
// and refinement leave them unchanged) and their control points compared.
// By the partition of unity the distance of the control points bounds the
// distance of the curves; rational curves go through the homogeneous bound
// |C - D| <= |Pw - Qw| (1 + |P|max) / wmin.
double deviation(const Crv& a, const Crv& b, double = -DBL_MAX, double = DBL_MAX)
{
    // Curves of one degree are refined from where they are, not from copies
    // (snapped knots make every knot of a long curve a refining one).
    Crv ea, eb;
    const Crv* x0 = &a;
    const Crv* y0 = &b;
    if (a.p < b.p) {
        ea = a;
        elevate(ea, b.p - a.p);
        x0 = &ea;
    } else if (b.p < a.p) {
        eb = b;
        elevate(eb, a.p - b.p);
        y0 = &eb;
    }
    std::vector<double> dx, dy;
    knots_lacking(x0->U, y0->U, dx, dy);
    Crv rx, ry;
    if (!dx.empty()) {
        refine_into(*x0, dx, rx);
        x0 = &rx;
    }
    if (!dy.empty()) {
        refine_into(*y0, dy, ry);
        y0 = &ry;
    }
    return deviation_refined(*x0, *y0);
}

// deviation(c, c on the knots was): the curve's knots moved, its control
// points stayed. The curve is refined on its knots and then on the knots it
// had, which it holds for the while, rather than from a copy of it.
double deviation_moved(Crv& c, std::vector<double>& was)
{
    std::vector<double> dx, dy;
    knots_lacking(c.U, was, dx, dy);
    Crv rx, ry;
    if (!dx.empty())
        refine_into(c, dx, rx);
    if (!dy.empty()) {
        c.U.swap(was);
        refine_into(c, dy, ry);
        c.U.swap(was);
    }
    return deviation_refined(dx.empty() ? c : rx, dy.empty() ? c : ry);
}

double deviation(const Rows& a, const Rows& b, double lo = -DBL_MAX, double hi = DBL_MAX)
{
    double d = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        d = std::max(d, deviation(a[k], b[k], lo, hi));
    return d;
}

// deviation(rows, rows before) for rows whose knots alone moved, from the
// knots they had (was[k] those of rows[k]).
double deviation_moved(Rows& rows, std::vector<std::vector<double>>& was)
{
    double d = 0.0;
    for (size_t k = 0; k < rows.size(); ++k)
        d = std::max(d, deviation_moved(rows[k], was[k]));
    return d;
}

double dist4(const H& a, const H& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z) +
                     (a.w - b.w) * (a.w - b.w));
}

// A5.8 over rows sharing one knot vector: removes u up to num times while
// every row passes the test. Returns the number removed.
int remove_knot(Rows& rows, double u, int num, double tol)
{
    Crv& c0 = rows[0];
    const int p = c0.p, n = c0.n(), m = n + p + 1, ord = p + 1;
    const std::vector<double> U = c0.U;
    int r = -1;
    for (int i = 0; i <= m; ++i)
        if (U[i] == u)
            r = i;
    const int s = multiplicity(U, u);
    if (r < 0 || u <= U[0] || u >= U[m] || num <= 0 || s > p)
        return 0;
    num = std::min(num, s);
    // Homogeneous tolerance (P&T eq. 5.30) for rational rows.
    double wmin = 1.0, pmax = 0.0;
    for (const Crv& c : rows)
        for (const H& h : c.P) {
            wmin = std::min(wmin, h.w);
            point e = euclid(h);
            pmax = std::max(pmax, std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z));
        }
    const double TOL = c0.rat ? tol * wmin / (1.0 + pmax) : tol;
    const int fout = (2 * r - s - p) / 2;
    int last = r - s, first = r - p;
    int t = 0;
    std::vector<std::vector<H>> temps(rows.size(), std::vector<H>(2 * p + 1));
    for (t = 0; t < num; ++t) {
        const int off = first - 1;
        bool ok = true;
        int iiS = 0, jjS = 0, iS = 0, jS = 0;
        for (size_t k = 0; k < rows.size() && ok; ++k) {
            std::vector<H>& Pw = rows[k].P;
            std::vector<H>& temp = temps[k];
            temp[0] = Pw[off];
            temp[last + 1 - off] = Pw[last + 1];
            int i = first, j = last, ii = 1, jj = last - off;
            while (j - i > t) {
                double alfi = (u - U[i]) / (U[i + ord + t] - U[i]);
                double alfj = (u - U[j - t]) / (U[j + ord] - U[j - t]);
                temp[ii] = (1.0 / alfi) * (Pw[i] - (1.0 - alfi) * temp[ii - 1]);
                temp[jj] = (1.0 / (1.0 - alfj)) * (Pw[j] - alfj * temp[jj + 1]);
                ++i;
                ++ii;
                --j;
                --jj;
            }
            if (j - i < t) {
                ok = dist4(temp[ii - 1], temp[jj + 1]) <= TOL;
            } else {
                double alfi = (u - U[i]) / (U[i + ord + t] - U[i]);
                ok = dist4(Pw[i], alfi * temp[ii + t + 1] + (1.0 - alfi) * temp[ii - 1]) <= TOL;
            }
            iiS = ii;
            jjS = jj;
            iS = i;
            jS = j;
        }
        (void)iiS;
        (void)jjS;
        (void)iS;
        (void)jS;
        if (!ok)
            break;
        for (size_t k = 0; k < rows.size(); ++k) {
            std::vector<H>& Pw = rows[k].P;
            int i = first, j = last;
            while (j - i > t) {
                Pw[i] = temps[k][i - off];
                Pw[j] = temps[k][j - off];
                ++i;
                --j;
            }
        }
        --first;
        ++last;
    }
    if (t == 0)
        return 0;
    for (Crv& c : rows) {
        std::vector<double> Un = U;
        for (int k = r + 1; k <= m; ++k)
            Un[k - t] = Un[k];
        Un.resize(m + 1 - t);
        int j = fout, i = j;
        for (int k = 1; k < t; ++k) {
            if (k % 2 == 1)
                ++i;
            else
                --j;
        }
        for (int k = i + 1; k <= n; ++k) {
            c.P[j] = c.P[k];
            ++j;
        }
        c.P.resize(n + 1 - t);
        c.U.swap(Un);
    }
    return t;
}

// Removes u up to num times keeping the sampled deviation from the original
// rows within tol; answers the count removed. Earlier changes were checked
// already, so only the parameters this removal can move are sampled.
int remove_checked(Rows& rows, const Rows& orig, double u, int num, double tol)
{
    const std::vector<double>& U = rows[0].U;
    const int m = (int)U.size() - 1, p = rows[0].p;
    int fi = -1, li = -1;
    for (int i = 0; i <= m; ++i)
        if (U[i] == u) {
            if (fi < 0)
                fi = i;
            li = i;
        }
    if (fi < 0)
        return 0;
    const double lo = U[std::max(0, fi - p - num - 1)], hi = U[std::min(m, li + p + num + 1)];
    for (int want = num; want > 0; --want) {
        Rows trial = rows;
        int got = remove_knot(trial, u, want, tol);
        if (got == 0)
            return 0;
        if (deviation(trial, orig, lo, hi) <= tol) {
            rows.swap(trial);
            return got;
        }
        want = std::min(want, got);
    }
    return 0;
}

// Every distinct interior knot removed as often as the deviation from the
// original stays within tol; stops after limit removals (limit < 0: none).
int remove_all(Rows& rows, double tol, int limit)
{
    const Rows orig = rows;
    int total = 0;
    bool again = true;
    while (again && (limit < 0 || total < limit)) {
        again = false;
        std::vector<double> knots;
        const std::vector<double>& U = rows[0].U;
        for (size_t i = 1; i + 1 < U.size(); ++i)
            if (U[i] > U.front() && U[i] < U.back() && (knots.empty() || knots.back() != U[i]))
                knots.push_back(U[i]);
        for (double k : knots) {
            if (limit >= 0 && total >= limit)
                break;
            int want = multiplicity(rows[0].U, k);
            if (limit >= 0)
                want = std::min(want, limit - total);
            int got = remove_checked(rows, orig, k, want, tol);
            if (got > 0) {
                total += got;
                again = true;
            }
        }
    }
    return total;
}

void insert_rows(Rows& rows, double u, int r)
{
    for (Crv& c : rows)
        insert_knot(c, u, r);
}

void refine_rows(Rows& rows, const std::vector<double>& X)
{
    for (Crv& c : rows)
        refine(c, X);
}

void elevate_rows(Rows& rows, int t)
{
    for (Crv& c : rows)
        elevate(c, t);
}

// Bezier degree reduction of one segment b[0..p] (P&T eq. 5.41-5.46): the
// reduced points and the error bound.
double reduce_segment(const std::vector<H>& b, std::vector<H>& q)
{
    const int p = (int)b.size() - 1;
    const int r = (p - 1) / 2;
    q.assign(p, H{0, 0, 0, 0});
    q[0] = b[0];
    q[p - 1] = b[p];
    for (int i = 1; i <= r; ++i) {
        double a = (double)i / p;
        q[i] = (1.0 / (1.0 - a)) * (b[i] - a * q[i - 1]);
    }
    for (int i = p - 2; i >= r + 1; --i) {
        double a = (double)(i + 1) / p;
        q[i] = (1.0 / a) * (b[i + 1] - (1.0 - a) * q[i + 1]);
    }
    double err;
    if (p % 2 == 0) {
        H mid = 0.5 * (q[r] + q[r + 1]);
        err = dist4(b[r + 1], mid);
    } else {
        double a = (double)(r + 1) / p;
        H right = (1.0 / a) * (b[r + 1] - (1.0 - a) * q[r + 1]);
        H left = q[r];
        err = 0.5 * (1.0 - (double)r / p) * dist4(left, right);
        q[r] = 0.5 * (left + right);
    }
    return err;
}

// Degree reduction by one of rows (A5.11 by Bezier segments): false when the
// deviation exceeds tol. bound receives the deviation.
bool reduce_rows_piece(Rows& rows, double tol, double* bound);

bool reduce_rows(Rows& rows, double tol, double* bound)
{
    if (rows[0].p < 2)
        return false;
    const size_t pieces = split_at_breaks(rows[0]).size();
    if (pieces == 1)
        return reduce_rows_piece(rows, tol, bound);
    // Each piece between breaks on its own, then joined again.
    std::vector<std::vector<Crv>> split;
    for (const Crv& c : rows)
        split.push_back(split_at_breaks(c));
    double worst = 0.0;
    for (size_t k = 0; k < pieces; ++k) {
        Rows part;
        for (auto& sp : split)
            part.push_back(sp[k]);
        double b = 0.0;
        if (!reduce_rows_piece(part, tol, &b)) {
            if (bound)
                *bound = b;
            return false;
        }
        worst = std::max(worst, b);
        for (size_t r = 0; r < split.size(); ++r)
            split[r][k] = part[r];
    }
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = join_pieces(split[r]);
    if (bound)
        *bound = worst;
    return true;
}

bool reduce_rows_piece(Rows& rows, double tol, double* bound)
{
    const int p = rows[0].p;
    if (p < 2)
        return false;
    const Rows orig = rows;
    std::vector<double> U0 = rows[0].U;
    // Original multiplicities of the interior knots.
    std::vector<std::pair<double, int>> interior;
    for (size_t i = p + 1; i + p + 1 < U0.size(); ++i)
        if (interior.empty() || interior.back().first != U0[i])
            interior.push_back({U0[i], multiplicity(U0, U0[i])});
    // Bezier segments.
    for (auto& kv : interior)
        if (kv.second < p)
            insert_rows(rows, kv.first, p - kv.second);
    const int segs = (int)interior.size() + 1;
    std::vector<double> brk{U0.front()};
    for (auto& kv : interior)
        brk.push_back(kv.first);
    brk.push_back(U0.back());
    Rows red = rows;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Crv& c = rows[k];
        Crv out;
        out.p = p - 1;
        out.d2 = c.d2;
        out.rat = c.rat;
        for (int sgi = 0; sgi < segs; ++sgi) {
            std::vector<H> b(c.P.begin() + sgi * p, c.P.begin() + sgi * p + p + 1), q;
            reduce_segment(b, q);
            for (int i = (sgi == 0 ? 0 : 1); i < p; ++i)
                out.P.push_back(q[i]);
        }
        for (int i = 0; i < p; ++i)
            out.U.push_back(brk.front());
        for (int sgi = 1; sgi < segs; ++sgi)
            for (int i = 0; i < p - 1; ++i)
                out.U.push_back(brk[sgi]);
        for (int i = 0; i < p; ++i)
            out.U.push_back(brk.back());
        red[k] = std::move(out);
    }
    double err = deviation(red, orig);
    if (bound)
        *bound = err;
    if (err > tol)
        return false;
    // Restore continuity where the knots allow, within what tol leaves.
    for (auto& kv : interior) {
        const int extra = (p - 1) - std::max(kv.second, 1);
        if (extra > 0)
            remove_checked(red, orig, kv.first, extra, tol);
    }
    if (bound)
        *bound = deviation(red, orig);
    rows.swap(red);
    return true;
}

// The rows' knots as they stand, kept for the bound of a change when one is
// asked (tol below DBL_MAX).
std::vector<std::vector<double>> knots_before(const Rows& rows, double tol)
{
    std::vector<std::vector<double>> before;
    if (tol < DBL_MAX) {
        before.reserve(rows.size());
        for (const Crv& c : rows)
            before.push_back(c.U);
    }
    return before;
}

// Sets whose every curve lies knot by knot within ptol of the first set's
// knots, where the first's distinct interior knots lie more than 4 ptol
// apart and every interior knot is a number other than 0 between the end
// knots: each knot then joins the first's knot at its place and no other,
// no set's multiplicity there exceeds the first's, and the merging below
// would move every knot onto the first's, insert nothing and bound the move
// set after set as here. 1: done so (false stands in -1: the move exceeded
// tol); 0: the merging below decides.
int snap_onto_first(std::vector<Rows*>& sets, int p, double ptol, double tol)
{
    const std::vector<double> U0 = (*sets[0])[0].U;
    const size_t n = U0.size(), ends = (size_t)p + 1;
    if (!(ptol >= 0.0) || p < 0 || n < 2 * ends + 1)
        return 0;
    // Interior knots between the end knots, in order, free of NaN and 0.
    auto const plain_interior = [&](const std::vector<double>& U) {
        if (!(U[ends - 1] < U[ends]) || !(U[n - ends - 1] < U[n - ends]))
            return false;
        for (size_t i = ends; i + ends < n; ++i)
            if (!(U[i] == U[i]) || U[i] == 0.0 || (i > ends && !(U[i - 1] <= U[i])))
                return false;
        return true;
    };
    if (!std::is_sorted(U0.begin(), U0.end()) || !plain_interior(U0))
        return 0;
    for (size_t i = ends + 1; i + ends < n; ++i)
        if (U0[i] != U0[i - 1] && !(std::fabs(U0[i] - U0[i - 1]) > 4.0 * ptol))
            return 0;
    for (Rows* r : sets)
        for (const Crv& c : *r) {
            const std::vector<double>& U = c.U;
            if (U.size() != n || !std::is_sorted(U.begin(), U.end()) || !plain_interior(U) ||
                std::memcmp(U.data(), U0.data(), sizeof(double) * ends) != 0 ||
                std::memcmp(U.data() + (n - ends), U0.data() + (n - ends), sizeof(double) * ends) != 0)
                return 0;
            for (size_t i = ends; i + ends < n; ++i)
                if (!(std::fabs(U[i] - U0[i]) <= ptol))
                    return 0;
        }
    // As below, a set left as it was puts its first row's knots (the
    // first's then) among the untouched ones, and a later set whose first
    // row has those knots is passed over.
    bool untouched = false;
    for (Rows* r : sets) {
        if (untouched && (*r)[0].U == U0)
            continue;
        bool moved = false;
        for (const Crv& c : *r)
            moved = moved || c.U != U0;
        if (!moved) {
            untouched = true;
            continue;
        }
        std::vector<std::vector<double>> before = knots_before(*r, tol);
        for (Crv& c : *r)
            c.U = U0;
        if (tol < DBL_MAX && deviation_moved(*r, before) > tol)
            return -1;
    }
    return 1;
}

} // namespace

namespace {
// Whether no knot is a negative zero or a NaN: the map of a domain from 0
// onto itself gives every other knot back to the bit (x - 0, times the scale
// b / b of 1, plus 0), while a negative zero comes back positive and a NaN
// may come back quieted. The zero test keeps a zero's sign bit, a NaN's
// unordered test all of them.
bool knots_map_onto_themselves(const double* k, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    __m128d marked = _mm_setzero_pd();
    for (; i + 2 <= n; i += 2) {
        const __m128d x = _mm_loadu_pd(k + i);
        marked = _mm_or_pd(marked, _mm_or_pd(_mm_cmpunord_pd(x, x), _mm_and_pd(_mm_cmpeq_pd(x, zero), x)));
    }
    if (_mm_movemask_pd(marked) != 0)
        return false;
#endif
    for (; i < n; ++i)
        if (std::isnan(k[i]) || (k[i] == 0.0 && std::signbit(k[i])))
            return false;
    return true;
}
} // namespace

void spx::reparam_knots(std::vector<double>& U, double a, double b)
{
    const double a0 = U.front(), b0 = U.back();
    double* const k = U.data();
    const size_t n = U.size();
    // A domain from 0 mapped onto itself (as skins and compatibility do
    // with domains of 0 to 1, there and back) leaves its knots as they are.
    if (a == 0.0 && !std::signbit(a) && a0 == 0.0 && b == b0 && std::isfinite(b) && b != 0.0 &&
        knots_map_onto_themselves(k, n))
        return;
    const double s = (b - a) / (b0 - a0);
    size_t i = 0;
#if defined(__SSE2__)
    // Two knots at a time: the mapped value and the two end values are
    // chosen between by masks, the start value taking precedence, as the
    // knot-by-knot choice below makes it.
    const __m128d A0 = _mm_set1_pd(a0), B0 = _mm_set1_pd(b0), A = _mm_set1_pd(a), B = _mm_set1_pd(b),
                  S = _mm_set1_pd(s);
    for (; i + 2 <= n; i += 2) {
        const __m128d x = _mm_loadu_pd(k + i);
        __m128d r = _mm_add_pd(A, _mm_mul_pd(_mm_sub_pd(x, A0), S));
        const __m128d atB = _mm_cmpeq_pd(x, B0);
        r = _mm_or_pd(_mm_and_pd(atB, B), _mm_andnot_pd(atB, r));
        const __m128d atA = _mm_cmpeq_pd(x, A0);
        r = _mm_or_pd(_mm_and_pd(atA, A), _mm_andnot_pd(atA, r));
        _mm_storeu_pd(k + i, r);
    }
#endif
    for (; i < n; ++i)
        k[i] = (k[i] == a0) ? a : (k[i] == b0) ? b : a + (k[i] - a0) * s;
}

void spx::reparam(Crv& c, double a, double b) { reparam_knots(c.U, a, b); }

void spx::reverse_knots(std::vector<double>& U)
{
    const double a = U.front(), b = U.back();
    std::reverse(U.begin(), U.end());
    for (double& k : U)
        k = (k == a) ? b : (k == b) ? a : a + b - k;
}

void spx::reverse(Crv& c)
{
    reverse_knots(c.U);
    std::reverse(c.P.begin(), c.P.end());
}

// Compatibility of a set of row groups sharing each a knot vector: one degree
// and one knot vector; snapping of knots closer than ptol; tol bounds the
// geometric change of snapping (fails when exceeded).
bool spx::make_compatible(std::vector<Rows*>& sets, double tol, double snap)
{
    int p = 0;
    for (Rows* r : sets)
        p = std::max(p, (*r)[0].p);
    for (Rows* r : sets)
        if ((*r)[0].p < p)
            elevate_rows(*r, p - (*r)[0].p);
    const double a = (*sets[0])[0].U.front(), b = (*sets[0])[0].U.back();
    for (Rows* r : sets)
        for (Crv& c : *r)
            reparam(c, a, b);
    const double ptol = snap >= 0.0 ? std::min(1e-9 * (b - a), snap) : 1e-9 * (b - a);
    // Sets already on one knot vector whose distinct interior knots lie
    // farther apart than the snapping distance gain nothing from merging:
    // skins of many like sections are the common case.
    {
        const std::vector<double>& U0 = (*sets[0])[0].U;
        bool same = true;
        for (Rows* r : sets) {
            for (const Crv& c : *r)
                if (c.U != U0) {
                    same = false;
                    break;
                }
            if (!same)
                break;
        }
        if (same && std::is_sorted(U0.begin(), U0.end())) {
            for (size_t i = p + 2; same && i + p + 1 < U0.size(); ++i)
                if (U0[i] != U0[i - 1] && !(std::fabs(U0[i] - U0[i - 1]) > 2.0 * ptol))
                    same = false;
            if (same)
                return true;
        }
    }
    // Sets on the first one's knots but for knots within the snapping
    // distance of its own (skins of like sections bring their new profiles
    // onto the first one so) need no merging.
    if (int const snapped = snap_onto_first(sets, p, ptol, tol))
        return snapped > 0;
    // Merged knot values with the largest multiplicity. A knot joins the
    // earliest merged value within ptol; the merged values are also kept
    // sorted (with their order of merging) so that the candidates are found
    // by bisection rather than by scanning, sets of many long knot vectors
    // being common (skinning).
    auto count_in = [](const std::vector<double>& sorted, double k) {
        auto range = std::equal_range(sorted.begin(), sorted.end(), k);
        return (int)(range.second - range.first);
    };
    auto without_nan = [](const std::vector<double>& U) {
        for (double k : U)
            if (k != k)
                return false;
        return true;
    };
    // The knots equal to U[i] in ordered knots: they lie next to it.
    auto run_at = [](const std::vector<double>& U, size_t i) {
        size_t lo = i, hi = i + 1;
        while (lo > 0 && !(U[lo - 1] < U[i]))
            --lo;
        while (hi < U.size() && !(U[i] < U[hi]))
            ++hi;
        return (int)(hi - lo);
    };
    std::vector<std::pair<double, int>> merged;
    std::vector<std::pair<double, size_t>> byValue;
    // A knot vector met again merges to nothing new: its knots find the
    // values they made or joined the first time, with the same counts.
    // A few are remembered: sets of old and new sections interleave.
    std::vector<const std::vector<double>*> seen;
    auto met = [](const std::vector<const std::vector<double>*>& known, const std::vector<double>& U) {
        for (const std::vector<double>* k : known)
            if (*k == U)
                return true;
        return false;
    };
    for (Rows* r : sets) {
        const std::vector<double>& U = (*r)[0].U;
        if (met(seen, U))
            continue;
        if (seen.size() < 8)
            seen.push_back(&U);
        std::vector<double> sortedU(U);
        // Knots in order and without a NaN: a knot's count is the run of
        // equal knots around it, which is what the bisection finds.
        const bool ordered = std::is_sorted(sortedU.begin(), sortedU.end()) && without_nan(U);
        if (!std::is_sorted(sortedU.begin(), sortedU.end()))
            std::sort(sortedU.begin(), sortedU.end());
        for (size_t i = p + 1; i + p + 1 < U.size(); ++i) {
            double k = U[i];
            // A repeat of the knot just merged finds the value it made or
            // joined, with the same count: nothing changes.
            if (i > (size_t)p + 1 && U[i - 1] == k)
                continue;
            int mult = ordered ? run_at(U, i) : count_in(sortedU, k);
            auto lo = std::lower_bound(byValue.begin(), byValue.end(), std::make_pair(k - ptol, (size_t)0));
            size_t first = merged.size();
            for (auto it = lo; it != byValue.end(); ++it) {
                if (std::fabs(it->first - k) <= ptol) {
                    if (it->second < first)
                        first = it->second;
                } else if (it->first > k) {
                    break;
                }
            }
            // Values just below k - ptol by rounding of the subtraction.
            for (auto it = lo; it != byValue.begin();) {
                --it;
                if (std::fabs(it->first - k) > ptol)
                    break;
                if (it->second < first)
                    first = it->second;
            }
            if (first == merged.size()) {
                merged.push_back({k, mult});
                auto at = std::lower_bound(byValue.begin(), byValue.end(), std::make_pair(k, first));
                byValue.insert(at, {k, first});
            } else {
                merged[first].second = std::max(merged[first].second, mult);
            }
        }
    }
    std::sort(merged.begin(), merged.end());
    std::vector<double> mergedValues;
    for (auto& e : merged)
        mergedValues.push_back(e.first);
    const bool mergedWithoutNan = without_nan(mergedValues);
    // Knots equal to those of a set before that neither moved nor took
    // knots stay as they are too (the knots of such a set never change).
    std::vector<const std::vector<double>*> untouched;
    for (Rows* r : sets) {
        if (met(untouched, (*r)[0].U))
            continue;
        // Snap knots onto the merged values, visited in ascending order as
        // a knot moves along them. Only the knots move: the ones before are
        // kept for the bound of the change, the points are the rows' own.
        std::vector<std::vector<double>> before = knots_before(*r, tol);
        bool moved = false;
        for (Crv& c : *r) {
            // A repeat of the knot before it moves where that one moved.
            double previous = 0.0, previousTo = 0.0;
            bool havePrevious = false;
            // Knots in order and free of NaN look their merged values up
            // from where the knot before found its own: the first value not
            // below the knot less ptol, as the bisection finds it.
            const bool ascending = mergedWithoutNan && without_nan(c.U) && std::is_sorted(c.U.begin(), c.U.end());
            size_t cursor = 0;
            for (size_t i = p + 1; i + p + 1 < c.U.size(); ++i) {
                double const original = c.U[i];
                if (havePrevious && original == previous) {
                    c.U[i] = previousTo;
                    continue;
                }
                double const key = c.U[i] - ptol;
                size_t j = 0;
                if (ascending) {
                    while (cursor < mergedValues.size() && mergedValues[cursor] < key)
                        ++cursor;
                    j = cursor;
                } else {
                    j = (size_t)(std::lower_bound(mergedValues.begin(), mergedValues.end(), key) -
                                 mergedValues.begin());
                }
                while (j > 0 && std::fabs(c.U[i] - mergedValues[j - 1]) <= ptol)
                    --j;
                for (; j < mergedValues.size(); ++j) {
                    double const e = mergedValues[j];
                    if (c.U[i] != e && std::fabs(c.U[i] - e) <= ptol) {
                        c.U[i] = e;
                        moved = true;
                    } else if (e > c.U[i] && std::fabs(c.U[i] - e) > ptol) {
                        break;
                    }
                }
                previous = original;
                previousTo = c.U[i];
                havePrevious = true;
            }
        }
        if (moved && tol < DBL_MAX && deviation_moved(*r, before) > tol)
            return false;
        std::vector<double> X;
        std::vector<double> U((*r)[0].U);
        if (!std::is_sorted(U.begin(), U.end()))
            std::sort(U.begin(), U.end());
        // The merged values ascend: with knots free of NaN their counts are
        // read in one walk along the knots, as the bisections find them.
        const bool walk = mergedWithoutNan && without_nan(U);
        size_t at = 0;
        for (auto& e : merged) {
            int have = 0;
            if (walk) {
                while (at < U.size() && U[at] < e.first)
                    ++at;
                size_t end = at;
                while (end < U.size() && !(e.first < U[end]))
                    ++end;
                have = (int)(end - at);
            } else {
                have = count_in(U, e.first);
            }
            for (int i = have; i < std::min(e.second, p); ++i)
                X.push_back(e.first);
        }
        if (!X.empty())
            refine_rows(*r, X);
        else if (!moved && untouched.size() < 8)
            untouched.push_back(&(*r)[0].U);
    }
    return true;
}

namespace {

short curves_in(curve** set, int n, const char* rname)
{
    if (!set || n < 0 || n > kMaxCount)
        return fail(7, rname);
    for (int i = 0; i <= n; ++i)
        if (check_curve(set[i], rname))
            return 1;
    return 0;
}

// The part of rows between u1 < u2 (A5.1 to full multiplicity, extraction).
void segment_rows(Rows& rows, double u1, double u2)
{
    const int p = rows[0].p;
    const double a = rows[0].U.front(), b = rows[0].U.back();
    if (u1 > a) {
        int s = multiplicity(rows[0].U, u1);
        if (s < p)
            insert_rows(rows, u1, p - s);
    }
    if (u2 < b) {
        int s = multiplicity(rows[0].U, u2);
        if (s < p)
            insert_rows(rows, u2, p - s);
    }
    const std::vector<double> U = rows[0].U;
    int f = 0;
    for (double k : U)
        if (k <= u1)
            ++f;
    std::vector<double> Un(p + 1, u1);
    for (double k : U)
        if (k > u1 && k < u2)
            Un.push_back(k);
    for (int i = 0; i <= p; ++i)
        Un.push_back(u2);
    const int start = f - p - 1, count = (int)Un.size() - p - 1;
    for (Crv& c : rows) {
        std::vector<H> P(c.P.begin() + start, c.P.begin() + start + count);
        c.P.swap(P);
        c.U = Un;
    }
}

void reverse_rows(Rows& rows)
{
    for (Crv& c : rows)
        reverse(c);
}

bool valid_param(double t) { return std::isfinite(t); }

// Surface operation in one or both directions through row groups.
short surface_op(const surface* s, short direction, surface* out, stacks* ws1, stacks* ws2, const char* rname,
                 const std::function<short(Rows&, int)>& op, bool allow_both = false)
{
    if (check_surface(s, rname))
        return 1;
    if (!(direction == 1 || direction == 2 || (allow_both && direction == 3)))
        return fail(7, rname);
    Srf w = load(s);
    for (int dir = 1; dir <= 2; ++dir) {
        if (!(direction & dir))
            continue;
        Rows rows = rows_of(w, dir);
        if (op(rows, dir))
            return 1;
        put_rows(w, dir, rows);
    }
    return store(w, out, out == s, rname, ws1, ws2);
}

short curve_op(const curve* c, curve* out, stacks* ws1, stacks* ws2, const char* rname,
               const std::function<short(Rows&)>& op)
{
    if (check_curve(c, rname))
        return 1;
    Rows rows{load(c)};
    if (op(rows))
        return 1;
    return store(rows[0], out, out == c, rname, ws1, ws2);
}

// Checks of an insertion of u r times.
// insertion_ok for rows whose knots hold u s times.
short insertion_ok(const Rows& rows, double u, int r, int s, const char* rname)
{
    const Crv& c = rows[0];
    if (!valid_param(u) || u <= c.U.front() || u >= c.U.back())
        return fail(6, rname);
    if (r < 0 || r > kMaxDegree)
        return fail(7, rname);
    if (s + r > c.p)
        return fail(4, rname);
    return 0;
}

short insertion_ok(const Rows& rows, double u, int r, const char* rname)
{
    return insertion_ok(rows, u, r, multiplicity(rows[0].U, u), rname);
}

// The point checks a surface's record passes (finite coordinates, weights
// above 0, no 3-D point taken for a 2-D one), on points first..last of the
// working rows.
short points_bad(const Rows& rows, int first, int last, const char* rname)
{
    for (const Crv& c : rows)
        for (int i = first < 0 ? 0 : first; i <= last && i <= c.n(); ++i) {
            const H& q = c.P[i];
            if (!c.d2 && q.z == DBL_MAX)
                return fail(2, rname);
            if (c.rat && !(q.w > 0.0 && std::isfinite(q.w)))
                return fail(5, rname);
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || (!c.d2 && !std::isfinite(q.z)))
                return fail(14, rname);
        }
    return 0;
}

short refinement_ok(const Rows& rows, const knotvector* x, std::vector<double>& X, const char* rname)
{
    if (!x || x->last < -1 || x->last > kMaxCount || (x->last >= 0 && !x->knots))
        return fail(4, rname);
    const Crv& c = rows[0];
    X.assign(x->knots, x->knots + x->last + 1);
    for (size_t i = 0; i < X.size(); ++i) {
        if (!valid_param(X[i]) || (i > 0 && X[i] < X[i - 1]))
            return fail(4, rname);
        if (X[i] <= c.U.front() || X[i] >= c.U.back())
            return fail(6, rname);
    }
    for (size_t i = 0; i < X.size(); ++i) {
        int count = multiplicity(c.U, X[i]);
        for (double y : X)
            if (y == X[i])
                ++count;
        if (count > c.p)
            return fail(4, rname);
    }
    return 0;
}

} // namespace

extern "C" {

short N_kntfsm(const knotvector* k, short degree, double t, short side, int* span, int* mult)
{
    clear();
    const char* rname = "N_kntfsm";
    if (!k || !k->knots || k->last < 1 || k->last > kMaxCount + 64)
        return fail(4, rname);
    if (degree < 1 || degree > kMaxDegree)
        return fail(3, rname);
    if (side != 1 && side != 2)
        return fail(7, rname);
    const int n = k->last - degree - 1;
    if (n < degree)
        return fail(4, rname);
    if (!valid_param(t) || t < k->knots[0] || t > k->knots[k->last])
        return fail(6, rname);
    const int s = find_span(k->knots, n, degree, t, side);
    int r = 0;
    for (int i = 0; i <= k->last; ++i)
        if (k->knots[i] == t)
            ++r;
    if (span)
        *span = s;
    if (mult)
        *mult = r;
    return 0;
}

short N_toocki(const curve* c, double u, int r, curve* out, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toocki";
    return curve_op(c, out, ws1, ws2, rname, [&](Rows& rows) -> short {
        if (insertion_ok(rows, u, r, rname))
            return 1;
        insert_rows(rows, u, r);
        return 0;
    });
}

short N_tooski(const surface* s, double u, int r, short direction, surface* out, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_tooski";
    return surface_op(s, direction, out, ws1, ws2, rname, [&](Rows& rows, int) -> short {
        if (insertion_ok(rows, u, r, rname))
            return 1;
        insert_rows(rows, u, r);
        return 0;
    });
}

short N_toosks(const surface* s, const double* u, const int* r, int count, short direction, surface* out,
               stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toosks";
    if (count < 0 || (count > 0 && (!u || !r)))
        return fail(7, rname);
    return surface_op(s, direction, out, ws1, ws2, rname, [&](Rows& rows, int) -> short {
        // Every row grows to its final size in place.
        long grow = 0;
        for (int k = 0; k < count; ++k)
            grow += r[k] > 0 ? r[k] : 0;
        // Rows whose knots ascend find a knot's multiplicity next to its
        // span rather than over all their knots.
        bool ascending = true;
        for (Crv& c : rows) {
            c.U.reserve(c.U.size() + (size_t)grow);
            c.P.reserve(c.P.size() + (size_t)grow);
            for (size_t i = 1; i < c.U.size() && ascending; ++i)
                ascending = c.U[i - 1] <= c.U[i];
        }
        for (int k = 0; k < count; ++k) {
            const Crv& c = rows[0];
            const int span = find_span(c.U, c.n(), c.p, u[k], 1);
            int s = 0;
            if (ascending && c.U[span] <= u[k] && u[k] < c.U[span + 1]) {
                for (int i = span; i >= 0 && c.U[i] == u[k]; --i)
                    ++s;
            } else {
                s = multiplicity(c.U, u[k]);
            }
            if (insertion_ok(rows, u[k], r[k], s, rname))
                return 1;
            if (ascending) {
                for (Crv& row : rows)
                    ascending = insert_knot_in_order(row, u[k], r[k]) && ascending;
            } else {
                insert_rows(rows, u[k], r[k]);
            }
            // The next insertion on its own would check the net it is given:
            // of it only the points written anew can have changed.
            if (k + 1 < count && points_bad(rows, span - c.p + 1, span - s + r[k] - 1, rname))
                return 1;
        }
        return 0;
    });
}

short N_toocrf(const curve* c, const knotvector* x, curve* out, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toocrf";
    return curve_op(c, out, ws1, ws2, rname, [&](Rows& rows) -> short {
        std::vector<double> X;
        if (refinement_ok(rows, x, X, rname))
            return 1;
        refine_rows(rows, X);
        return 0;
    });
}

short N_toosrf(const surface* s, const knotvector* x, short direction, surface* out, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toosrf";
    return surface_op(s, direction, out, ws1, ws2, rname, [&](Rows& rows, int) -> short {
        std::vector<double> X;
        if (refinement_ok(rows, x, X, rname))
            return 1;
        refine_rows(rows, X);
        return 0;
    });
}

short N_toocde(const curve* c, int t, curve* out, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toocde";
    return curve_op(c, out, ws1, ws2, rname, [&](Rows& rows) -> short {
        if (t < 0 || rows[0].p + (long)t > kMaxDegree)
            return fail(3, rname);
        elevate_rows(rows, t);
        return 0;
    });
}

short N_toosde(const surface* s, int t, short direction, surface* out, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toosde";
    return surface_op(
        s, direction, out, ws1, ws2, rname,
        [&](Rows& rows, int) -> short {
            if (t < 0 || rows[0].p + (long)t > kMaxDegree)
                return fail(3, rname);
            elevate_rows(rows, t);
            return 0;
        },
        true);
}

short N_toocrm(const curve* c, double u, int count, double tol, int* removed, curve* out, stacks* ws)
{
    clear();
    const char* rname = "N_toocrm";
    if (removed)
        *removed = 0;
    return curve_op(c, out, ws, ws, rname, [&](Rows& rows) -> short {
        if (!valid_param(u))
            return fail(6, rname);
        if (count < 0)
            return fail(7, rname);
        if (!(tol >= 0.0))
            return fail(19, rname);
        const Rows orig = rows;
        int got = remove_checked(rows, orig, u, count, tol);
        if (removed)
            *removed = got;
        return 0;
    });
}

short N_toosrm(const surface* s, double u, int count, double tol, short direction, int* removed, surface* out,
               stacks* ws)
{
    clear();
    const char* rname = "N_toosrm";
    if (removed)
        *removed = 0;
    return surface_op(s, direction, out, ws, ws, rname, [&](Rows& rows, int) -> short {
        if (!valid_param(u))
            return fail(6, rname);
        if (count < 0)
            return fail(7, rname);
        if (!(tol >= 0.0))
            return fail(19, rname);
        const Rows orig = rows;
        int got = remove_checked(rows, orig, u, count, tol);
        if (removed)
            *removed = got;
        return 0;
    });
}

short N_toocrd(const curve* c, double tol, short code, int number, curve* out, stacks* ws)
{
    clear();
    const char* rname = "N_toocrd";
    return curve_op(c, out, ws, ws, rname, [&](Rows& rows) -> short {
        if (!(tol >= 0.0))
            return fail(19, rname);
        if (code != 0 && code != 3)
            return fail(13, rname);
        if (code == 3 && number < 0)
            return fail(7, rname);
        remove_all(rows, tol, code == 3 ? number : -1);
        return 0;
    });
}

short N_toocra(const curve* c, double tol, curve* out, stacks* ws)
{
    clear();
    const char* rname = "N_toocra";
    return curve_op(c, out, ws, ws, rname, [&](Rows& rows) -> short {
        if (!(tol >= 0.0))
            return fail(19, rname);
        remove_all(rows, tol, -1);
        return 0;
    });
}

short N_toosra(const surface* s, double tol, short direction, surface* out, stacks* ws)
{
    clear();
    const char* rname = "N_toosra";
    return surface_op(
        s, direction, out, ws, ws, rname,
        [&](Rows& rows, int) -> short {
            if (!(tol >= 0.0))
                return fail(19, rname);
            remove_all(rows, tol, -1);
            return 0;
        },
        true);
}

short N_toosrk(const surface* s, const double* uk, int ul, const double* vk, int vl, double tol, short direction,
               surface* out, stacks* ws)
{
    clear();
    const char* rname = "N_toosrk";
    return surface_op(
        s, direction, out, ws, ws, rname,
        [&](Rows& rows, int dir) -> short {
            if (!(tol >= 0.0))
                return fail(19, rname);
            const double* list = dir == 1 ? uk : vk;
            const int last = dir == 1 ? ul : vl;
            if (!list) {
                remove_all(rows, tol, -1);
                return 0;
            }
            if (last < 0 || last > kMaxCount)
                return fail(7, rname);
            const Rows orig = rows;
            for (int i = 0; i <= last; ++i) {
                if (!valid_param(list[i]))
                    return fail(6, rname);
                remove_checked(rows, orig, list[i], multiplicity(rows[0].U, list[i]), tol);
            }
            return 0;
        },
        true);
}

short N_toocdr(const curve* c, double tol, short* reduced, curve* out, double* bound, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toocdr";
    if (reduced)
        *reduced = 0;
    return curve_op(c, out, ws1, ws2, rname, [&](Rows& rows) -> short {
        if (!(tol >= 0.0))
            return fail(19, rname);
        double b = 0.0;
        Rows trial = rows;
        bool ok = reduce_rows(trial, tol, &b);
        if (bound)
            *bound = b;
        if (ok) {
            rows.swap(trial);
            if (reduced)
                *reduced = 1;
        }
        return 0;
    });
}

short N_toosdr(const surface* s, double tol, short direction, short* reduced, surface* out, double* bound,
               stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toosdr";
    if (reduced)
        *reduced = 0;
    return surface_op(s, direction, out, ws1, ws2, rname, [&](Rows& rows, int) -> short {
        if (!(tol >= 0.0))
            return fail(19, rname);
        double b = 0.0;
        Rows trial = rows;
        bool ok = reduce_rows(trial, tol, &b);
        if (bound)
            *bound = b;
        if (ok) {
            rows.swap(trial);
            if (reduced)
                *reduced = 1;
        }
        return 0;
    });
}

short N_toocda(const curve* c, double tol, curve* out, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toocda";
    return curve_op(c, out, ws1, ws2, rname, [&](Rows& rows) -> short {
        if (!(tol >= 0.0))
            return fail(19, rname);
        const Rows orig = rows;
        while (rows[0].p > 1) {
            Rows trial = rows;
            double b;
            if (!reduce_rows(trial, tol, &b))
                break;
            // The bound is against the previous curve; check against the input.
            // Elevating back to compare is avoided: sample both at equal
            // parameters (same domain).
            if (deviation(trial, orig) > tol)
                break;
            rows.swap(trial);
        }
        return 0;
    });
}

short N_toosda(const surface* s, double tol, surface* out, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toosda";
    return surface_op(
        s, 3, out, ws1, ws2, rname,
        [&](Rows& rows, int) -> short {
            if (!(tol >= 0.0))
                return fail(19, rname);
            const Rows orig = rows;
            // Each direction gets half the tolerance.
            while (rows[0].p > 1) {
                Rows trial = rows;
                double b;
                if (!reduce_rows(trial, 0.5 * tol, &b) || deviation(trial, orig) > 0.5 * tol)
                    break;
                rows.swap(trial);
            }
            return 0;
        },
        true);
}

// The curves of a set, each loaded into a group of its own, made
// compatible (knots shared, within tol, snapping at snap): false where they
// cannot be.
static bool compatible_groups(const curve* const* set, int n, double tol, double snap, std::vector<Rows>& groups)
{
    // Each curve is moved into its group: a group made from a list of one
    // would copy it (the list's elements are constant).
    groups.assign((size_t)n + 1, Rows{});
    for (int i = 0; i <= n; ++i)
        groups[(size_t)i].push_back(load(set[i]));
    std::vector<Rows*> ptrs;
    for (Rows& g : groups)
        ptrs.push_back(&g);
    return make_compatible(ptrs, tol, snap);
}

// checked: every curve of the set passed check_curve and is unchanged since
// (a fresh copy of a curve that U_curcop took), so that only the set itself
// is looked at again.
static short compat_curves(curve** set, int n, double tol, stacks* ws, const char* rname, double snap = -1.0,
                           bool checked = false)
{
    if (checked) {
        if (!set || n < 0 || n > kMaxCount)
            return fail(7, rname);
    } else if (curves_in(set, n, rname)) {
        return 1;
    }
    if (!ws)
        return fail(9, rname);
    std::vector<Rows> groups;
    if (!compatible_groups(set, n, tol, snap, groups))
        return fail(19, rname);
    for (int i = 0; i <= n; ++i)
        if (store(groups[i][0], set[i], true, rname, ws, ws))
            return 1;
    return 0;
}

short N_toocco(curve** set, int n, stacks* ws)
{
    clear();
    double size = 0.0;
    if (set && n >= 0 && n <= kMaxCount)
        for (int i = 0; i <= n; ++i)
            if (set[i] && !check_curve(set[i], "N_toocco"))
                size = std::max(size, size_of(Rows{load(set[i])}));
    clear();
    return compat_curves(set, n, 1e-9 * std::max(1.0, size), ws, "N_toocco");
}

short N_toocct(curve** set, int n, double tol, stacks* ws)
{
    clear();
    if (!(tol >= 0.0))
        return fail(19, "N_toocct");
    // Knots closer than tol are one; a caller that retries with a smaller
    // tol so keeps near knots apart instead of snapping them beyond it.
    return compat_curves(set, n, tol, ws, "N_toocct", tol);
}

short N_toocct_copies(curve** set, int n, double tol, stacks* ws)
{
    clear();
    if (!(tol >= 0.0))
        return fail(19, "N_toocct");
    return compat_curves(set, n, tol, ws, "N_toocct", tol, true);
}

short N_toocct_records(const curve* const* set, int n, double tol, stacks* ws, curve* out)
{
    clear();
    if (!(tol >= 0.0))
        return fail(19, "N_toocct");
    if (!set || !out || n < 0 || n > kMaxCount)
        return fail(7, "N_toocct");
    if (!ws)
        return fail(9, "N_toocct");
    for (int i = 0; i <= n; ++i)
        if (check_curve(set[i], "U_curcop"))
            return 1;
    std::vector<Rows> groups;
    if (!compatible_groups(set, n, tol, tol, groups)) {
        fail(19, "N_toocct");
        return 2;
    }
    for (int i = 0; i <= n; ++i)
        if (store(groups[i][0], &out[i], true, "N_toocct", ws, ws))
            return 3;
    return 0;
}

short N_toocco1(curve** set, int n, double tol, stacks* ws)
{
    clear();
    if (!(tol >= 0.0))
        return fail(19, "N_toocco1");
    return compat_curves(set, n, tol, ws, "N_toocco1", tol);
}

short N_toosco(surface** set, int n, stacks* ws)
{
    clear();
    const char* rname = "N_toosco";
    if (!set || n < 0 || n > kMaxCount)
        return fail(7, rname);
    if (!ws)
        return fail(9, rname);
    std::vector<Srf> srfs;
    double size = 0.0;
    for (int i = 0; i <= n; ++i) {
        if (check_surface(set[i], rname))
            return 1;
        srfs.push_back(load(set[i]));
    }
    for (int dir = 1; dir <= 2; ++dir) {
        std::vector<Rows> groups;
        for (Srf& s : srfs)
            groups.push_back(rows_of(s, dir));
        std::vector<Rows*> ptrs;
        for (Rows& g : groups) {
            ptrs.push_back(&g);
            size = std::max(size, size_of(g));
        }
        if (!make_compatible(ptrs, 1e-9 * std::max(1.0, size)))
            return fail(19, rname);
        for (size_t i = 0; i < srfs.size(); ++i)
            put_rows(srfs[i], dir, groups[i]);
    }
    for (int i = 0; i <= n; ++i)
        if (store(srfs[i], set[i], true, rname, ws, ws))
            return 1;
    return 0;
}

short N_toocsg(const curve* c, double u1, double u2, curve* out, stacks* ws1, stacks* ws2)
{
    clear();
    const char* rname = "N_toocsg";
    if (check_curve(c, rname))
        return 1;
    if (!valid_param(u1) || !valid_param(u2))
        return fail(6, rname);
    if (!(u1 < u2))
        return fail(14, rname);
    const int p = c->degree, n = c->polygon->last;
    const double* K = c->knotvector->knots;
    u1 = std::max(u1, K[0]);
    u2 = std::min(u2, K[c->knotvector->last]);
    if (!(u1 < u2))
        return fail(6, rname);
    // Only the points from p before the span of u1 to the span of u2, with
    // their knots, take part: the insertions at u1 and u2 read and change
    // nothing outside them, and the piece is cut from them. Working on that
    // part alone gives the same piece as working on the whole curve, and
    // cutting a long curve into many pieces costs each piece its own size.
    const int s1 = int(std::upper_bound(K, K + n + 1, u1) - K) - 1;
    const int s2 = int(std::upper_bound(K, K + n + 1, u2) - K) - 1;
    const int lo = s1 - p, hi = s2;
    Crv w;
    w.p = p;
    w.U.assign(K + lo, K + hi + p + 2);
    w.P.resize(hi - lo + 1);
    for (int i = lo; i <= hi; ++i)
        w.P[i - lo] = toH(c->polygon->points[i]);
    w.d2 = is2d(c->polygon->points[0]);
    w.rat = israt(c->polygon->points[0]);
    Rows rows{std::move(w)};
    segment_rows(rows, u1, u2);
    return store(rows[0], out, out == c, rname, ws1, ws2);
}

short N_toossg(const surface* s, double u1, double u2, double v1, double v2, surface* out, stacks* ws1,
               stacks* ws2)
{
    clear();
    const char* rname = "N_toossg";
    return surface_op(
        s, 3, out, ws1, ws2, rname,
        [&](Rows& rows, int dir) -> short {
            double a1 = dir == 1 ? u1 : v1, a2 = dir == 1 ? u2 : v2;
            if (!valid_param(a1) || !valid_param(a2))
                return fail(6, rname);
            if (!(a1 < a2))
                return fail(14, rname);
            a1 = std::max(a1, rows[0].U.front());
            a2 = std::min(a2, rows[0].U.back());
            if (!(a1 < a2))
                return fail(6, rname);
            segment_rows(rows, a1, a2);
            return 0;
        },
        true);
}

short N_tooscx(const surface* s, double t, short direction, curve* out, stacks* ws)
{
    clear();
    const char* rname = "N_tooscx";
    if (check_surface(s, rname) || dir_ok(direction, rname))
        return 1;
    Srf w = load(s);
    // Direction 1: the curve along u at v = t, from the columns in v.
    const int other = direction == 1 ? 2 : 1;
    Rows cols = rows_of(w, other);
    const std::vector<double>& K = cols[0].U;
    if (!valid_param(t))
        return fail(6, rname);
    t = std::min(K.back(), std::max(K.front(), t));
    Crv c;
    c.p = direction == 1 ? w.pu : w.pv;
    c.U = direction == 1 ? w.U : w.V;
    c.d2 = w.d2;
    c.rat = w.rat;
    const int side = t < K.back() ? 1 : 2;
    for (Crv& col : cols) {
        const int span = find_span(col.U, col.n(), col.p, t, side);
        double N[kMaxDegree + 1];
        basis(col.U.data(), span, t, col.p, N);
        H r{0, 0, 0, 0};
        for (int j = 0; j <= col.p; ++j)
            r = r + N[j] * col.P[span - col.p + j];
        // Exact at the clamped ends.
        if (t == K.front())
            r = col.P.front();
        else if (t == K.back())
            r = col.P.back();
        c.P.push_back(r);
    }
    return store(c, out, false, rname, ws, ws);
}

short N_toosdc(const surface* s, surface*** patches, int* last_u, int* last_v, stacks* ws)
{
    clear();
    const char* rname = "N_toosdc";
    if (check_surface(s, rname))
        return 1;
    if (!patches || !ws)
        return fail(!ws ? 9 : 7, rname);
    Srf w = load(s);
    std::vector<std::vector<double>> brk(2);
    for (int dir = 1; dir <= 2; ++dir) {
        Rows rows = rows_of(w, dir);
        const int p = rows[0].p;
        std::vector<double> U = rows[0].U;
        std::vector<double> X;
        brk[dir - 1].push_back(U.front());
        for (size_t i = p + 1; i + p + 1 < U.size(); ++i)
            if (U[i] != U[i - 1] || i == (size_t)p + 1) {
                int mlt = multiplicity(U, U[i]);
                for (int k = mlt; k < p; ++k)
                    X.push_back(U[i]);
                brk[dir - 1].push_back(U[i]);
            }
        brk[dir - 1].push_back(U.back());
        if (!X.empty())
            refine_rows(rows, X);
        put_rows(w, dir, rows);
    }
    const int su = (int)brk[0].size() - 1, sv = (int)brk[1].size() - 1;
    surface** all = S_getsua(su * sv - 1, ws);
    if (!all)
        return fail(15, rname);
    for (int i = 0; i < su; ++i) {
        for (int j = 0; j < sv; ++j) {
            Srf b;
            b.pu = w.pu;
            b.pv = w.pv;
            b.nu = w.pu;
            b.nv = w.pv;
            b.d2 = w.d2;
            b.rat = w.rat;
            b.U.assign(w.pu + 1, brk[0][i]);
            b.U.insert(b.U.end(), w.pu + 1, brk[0][i + 1]);
            b.V.assign(w.pv + 1, brk[1][j]);
            b.V.insert(b.V.end(), w.pv + 1, brk[1][j + 1]);
            b.P.resize((size_t)(w.pu + 1) * (w.pv + 1));
            for (int a = 0; a <= w.pu; ++a)
                for (int c = 0; c <= w.pv; ++c)
                    b.at(a, c) = w.at(i * w.pu + a, j * w.pv + c);
            surface* rec = S_getsus(ws);
            if (!rec)
                return fail(15, rname);
            U_inisur(rec);
            if (store(b, rec, false, rname, ws, ws))
                return 1;
            all[(size_t)i * sv + j] = rec;
        }
    }
    *patches = all;
    if (last_u)
        *last_u = su - 1;
    if (last_v)
        *last_v = sv - 1;
    return 0;
}

short N_toojts(const surface* first, const surface* second, short direction, double tol, surface* out,
               stacks* ws)
{
    clear();
    const char* rname = "N_toojts";
    if (check_surface(first, rname) || check_surface(second, rname) || dir_ok(direction, rname))
        return 1;
    if (!(tol >= 0.0))
        return fail(19, rname);
    if (!ws)
        return fail(9, rname);
    Srf a = load(first), b = load(second);
    const int along = direction, across = direction == 1 ? 2 : 1;
    // Compatible across the joint.
    {
        Rows ra = rows_of(a, across), rb = rows_of(b, across);
        std::vector<Rows*> ptrs{&ra, &rb};
        double size = std::max(size_of(ra), size_of(rb));
        if (!make_compatible(ptrs, 1e-9 * std::max(1.0, size)))
            return fail(19, rname);
        put_rows(a, across, ra);
        put_rows(b, across, rb);
    }
    Rows ra = rows_of(a, along), rb = rows_of(b, along);
    const int p = std::max(ra[0].p, rb[0].p);
    if (ra[0].p < p)
        elevate_rows(ra, p - ra[0].p);
    if (rb[0].p < p)
        elevate_rows(rb, p - rb[0].p);
    if (ra.size() != rb.size())
        return fail(17, rname);
    const double b1 = ra[0].U.back();
    for (size_t k = 0; k < ra.size(); ++k)
        if (dist3(euclid(ra[k].P.back()), euclid(rb[k].P.front())) > std::max(tol, 1e-12))
            return fail(17, rname);
    Rows joined = ra;
    for (size_t k = 0; k < ra.size(); ++k) {
        Crv& c = joined[k];
        Crv sb = rb[k];
        const double shift = b1 - sb.U.front();
        for (double& u : sb.U)
            u += shift;
        c.U.pop_back();
        c.U.insert(c.U.end(), sb.U.begin() + p + 1, sb.U.end());
        // Rescale the second's weights to meet the first's at the joint.
        const double f = c.P.back().w / sb.P.front().w;
        for (size_t i = 1; i < sb.P.size(); ++i)
            c.P.push_back(f * sb.P[i]);
    }
    const Rows orig = joined;
    remove_checked(joined, orig, b1, p - 1, tol);
    put_rows(a, along, joined);
    return store(a, out, out == first, rname, ws, ws);
}

short N_currev(const curve* c, curve* out, stacks* ws)
{
    clear();
    return curve_op(c, out, ws, ws, "N_currev", [](Rows& rows) -> short {
        reverse_rows(rows);
        return 0;
    });
}

short N_surrev(const surface* s, surface* out, short direction, stacks* ws)
{
    clear();
    return surface_op(
        s, direction, out, ws, ws, "N_surrev",
        [](Rows& rows, int) -> short {
            reverse_rows(rows);
            return 0;
        },
        true);
}

static short transform_points(cpoint* P, int count, const rmatrix* m, const char* rname)
{
    if (!m || !m->rows || m->last_row < 3 || m->last_col < 3)
        return fail(7, rname);
    for (int i = 0; i < count; ++i) {
        cpoint& q = P[i];
        const bool d2 = is2d(q), rat = israt(q);
        const double w = A_extwei(q);
        point e = A_exteco(q), r;
        A_trapoi(e, m, &r);
        cpoint o;
        if (rat)
            A_weight(r, w, &o);
        else
            A_poicpt(r, &o);
        if (d2)
            o.z = DBL_MAX;
        q = o;
    }
    return 0;
}

short N_curtra(curve* c, const rmatrix* m)
{
    clear();
    if (check_curve(c, "N_curtra"))
        return 1;
    return transform_points(c->polygon->points, c->polygon->last + 1, m, "N_curtra");
}

short N_surtra(surface* s, const rmatrix* m)
{
    clear();
    if (check_surface(s, "N_surtra"))
        return 1;
    for (int i = 0; i <= s->net->last_u; ++i)
        if (transform_points(s->net->rows[i], s->net->last_v + 1, m, "N_surtra"))
            return 1;
    return 0;
}

short N_sursca(surface* s, point centre, point scale)
{
    clear();
    const char* rname = "N_sursca";
    if (check_surface(s, rname))
        return 1;
    if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z))
        return fail(14, rname);
    for (int i = 0; i <= s->net->last_u; ++i)
        for (int j = 0; j <= s->net->last_v; ++j) {
            cpoint& q = s->net->rows[i][j];
            const bool d2 = is2d(q), rat = israt(q);
            const double w = A_extwei(q);
            point e = A_exteco(q);
            point r{centre.x + scale.x * (e.x - centre.x), centre.y + scale.y * (e.y - centre.y),
                    centre.z + scale.z * (e.z - centre.z)};
            cpoint o;
            if (rat)
                A_weight(r, w, &o);
            else
                A_poicpt(r, &o);
            if (d2)
                o.z = DBL_MAX;
            q = o;
        }
    return 0;
}

// Matrix taking Bezier points over [a, b] to the coefficients of t^i in the
// raw parameter: M[i][j].
static void bezier_to_power(int p, double a, double b, std::vector<std::vector<double>>& M)
{
    auto bin = [](int n, int k) {
        double r = 1.0;
        for (int i = 1; i <= k; ++i)
            r = r * (n - k + i) / i;
        return r;
    };
    // In s = (t - a)/h: coefficient of s^i from point j: C(p,i) C(i,j) (-1)^(i-j).
    std::vector<std::vector<double>> S(p + 1, std::vector<double>(p + 1, 0.0));
    for (int i = 0; i <= p; ++i)
        for (int j = 0; j <= i; ++j)
            S[i][j] = bin(p, i) * bin(i, j) * (((i - j) % 2) ? -1.0 : 1.0);
    // s^i = (t - a)^i / h^i = sum_k C(i,k) t^k (-a)^(i-k) / h^i.
    const double h = b - a;
    M.assign(p + 1, std::vector<double>(p + 1, 0.0));
    for (int i = 0; i <= p; ++i) {
        const double hi = std::pow(h, -i);
        for (int k = 0; k <= i; ++k) {
            const double f = bin(i, k) * std::pow(-a, i - k) * hi;
            for (int j = 0; j <= p; ++j)
                M[k][j] += f * S[i][j];
        }
    }
}

short B_sbepow(cpoint** src, short pu, short pv, rmatrix* m1, rmatrix* m2, double u0, double u1, double v0,
               double v1, cpoint** dst, stacks* ws)
{
    clear();
    const char* rname = "B_sbepow";
    if (!src || !dst)
        return fail(7, rname);
    if (pu < 1 || pu > kMaxDegree || pv < 1 || pv > kMaxDegree)
        return fail(3, rname);
    if (!valid_param(u0) || !valid_param(u1) || !valid_param(v0) || !valid_param(v1) || !(u1 > u0) || !(v1 > v0))
        return fail(6, rname);
    for (int i = 0; i <= pu; ++i)
        if (!src[i] || !dst[i])
            return fail(7, rname);
    std::vector<std::vector<double>> Mu, Mv;
    bezier_to_power(pu, u0, u1, Mu);
    bezier_to_power(pv, v0, v1, Mv);
    const bool d2 = is2d(src[0][0]), rat = israt(src[0][0]);
    std::vector<H> T((size_t)(pu + 1) * (pv + 1), H{0, 0, 0, 0});
    for (int i = 0; i <= pu; ++i)
        for (int l = 0; l <= pv; ++l) {
            H acc{0, 0, 0, 0};
            for (int k = 0; k <= pu; ++k)
                acc = acc + Mu[i][k] * toH(src[k][l]);
            T[(size_t)i * (pv + 1) + l] = acc;
        }
    for (int i = 0; i <= pu; ++i)
        for (int j = 0; j <= pv; ++j) {
            H acc{0, 0, 0, 0};
            for (int l = 0; l <= pv; ++l)
                acc = acc + Mv[j][l] * T[(size_t)i * (pv + 1) + l];
            cpoint o = fromH(acc, d2, rat);
            dst[i][j] = o;
        }
    for (int k = 0; k < 2; ++k) {
        rmatrix* m = k == 0 ? m1 : m2;
        const auto& M = k == 0 ? Mu : Mv;
        const int p = k == 0 ? pu : pv;
        if (!m)
            continue;
        if (M_getrma(m, p, p, 0, 0, ws))
            return 1;
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= p; ++j)
                m->rows[i][j] = M[i][j];
    }
    return 0;
}

short N_kntand(const knotvector* k, short degree, double* nodes)
{
    clear();
    const char* rname = "N_kntand";
    if (!k || !k->knots)
        return fail(4, rname);
    if (degree < 0 || degree > kMaxDegree)
        return fail(3, rname);
    if (!nodes)
        return fail(7, rname);
    const int last = k->last;
    if (last < 2 * degree + 1 || last > kMaxCount)
        return fail(4, rname);
    const double* U = k->knots;
    for (int j = 0; j <= last; ++j)
        if (!std::isfinite(U[j]) || (j > 0 && U[j] < U[j - 1]))
            return fail(4, rname);
    const int n = last - degree - 1;
    for (int i = 0; i <= n; ++i) {
        if (degree == 0) {
            nodes[i] = U[i];
            continue;
        }
        double s = 0.0;
        for (int j = 1; j <= degree; ++j)
            s += U[i + j];
        nodes[i] = s / degree;
    }
    return 0;
}

short N_kntbas(const knotvector* k, int i, short degree, double t, short side, double* value)
{
    clear();
    const char* rname = "N_kntbas";
    if (!k || !k->knots)
        return fail(4, rname);
    const int p = degree;
    if (p < 0 || p > kMaxDegree)
        return fail(3, rname);
    const int m = k->last;
    if (m < 2 * p + 1 || m > kMaxCount)
        return fail(4, rname);
    if (i < 0 || i > m - p - 1)
        return fail(7, rname);
    if (side != 1 && side != 2)
        return fail(6, rname);
    if (!value || !std::isfinite(t))
        return fail(6, rname);
    const double* U = k->knots;
    for (int j = i; j <= i + p + 1; ++j)
        if (!std::isfinite(U[j]) || (j > i && U[j] < U[j - 1]))
            return fail(4, rname);
    // the clamped ends belong to the first and last function whatever the side
    if (t == U[p]) {
        *value = i == 0 ? 1.0 : 0.0;
        return 0;
    }
    if (t == U[m - p]) {
        *value = i == m - p - 1 ? 1.0 : 0.0;
        return 0;
    }
    const bool left = side == 1;
    auto in_span = [&](int j) {
        return left ? (U[j] <= t && t < U[j + 1]) : (U[j] < t && t <= U[j + 1]);
    };
    std::vector<double> N(p + 1);
    for (int j = 0; j <= p; ++j)
        N[j] = in_span(i + j) ? 1.0 : 0.0;
    // Cox-de Boor on the one triangle of N(i, p)
    for (int d = 1; d <= p; ++d) {
        for (int j = 0; j + d <= p; ++j) {
            const int a = i + j;
            double v = 0.0;
            const double l = U[a + d] - U[a], r = U[a + d + 1] - U[a + 1];
            if (l != 0.0)
                v += (t - U[a]) / l * N[j];
            if (r != 0.0)
                v += (U[a + d + 1] - t) / r * N[j + 1];
            N[j] = v;
        }
    }
    *value = N[0];
    return 0;
}

short N_toordp(surface* s, double tol, short direction, int* removed_u, int* removed_v, surface* out,
               stacks* workspace, stacks* work2)
{
    (void)work2;
    clear();
    const char* rname = "N_toordp";
    if (check_surface(s, rname))
        return 1;
    if (!out)
        return fail(2, rname);
    if (direction < 1 || direction > 3)
        return fail(6, rname);
    const int ku = s->knotvector_u->last, kv = s->knotvector_v->last;
    if (N_toosra(s, tol, direction, out, workspace)) {
        E_seterr(E_errtyp(), rname);
        return 1;
    }
    if (removed_u)
        *removed_u = ku - out->knotvector_u->last;
    if (removed_v)
        *removed_v = kv - out->knotvector_v->last;
    return 0;
}

} // extern "C"
