// The pending error, record checks, working copies and basis functions.
#include "spx_core.hpp"

#include <algorithm>
#include <cstring>

namespace {
// The only state of the library: the pending error of the calling thread.
thread_local int t_type = 0;
// Holds 63 characters and the closing zero. The name is copied in, so the string passed to
// E_seterr need not outlive the call.
thread_local char t_name[64] = {0};
} // namespace

extern "C" {

// A later error replaces an earlier one that is still pending. A null routine leaves the name
// empty but still records the type.
void E_seterr(int type, const char* routine)
{
    t_type = type;
    if (routine) {
        // strncpy writes no closing zero when the name fills the space, so the next line sets one.
        // A name of 70 characters is kept as its first 63.
        std::strncpy(t_name, routine, sizeof t_name - 1);
        t_name[sizeof t_name - 1] = 0;
    } else {
        t_name[0] = 0;
    }
}

int E_errtyp(void) { return t_type; }

// Returns the thread's own buffer, not a copy: the next E_seterr or E_clrerr on this thread
// changes the text under the caller's pointer.
const char* E_errnam(void) { return t_name; }

void E_clrerr(void)
{
    t_type = 0;
    t_name[0] = 0;
}

// Clears first, so that after a 0 return no older error is still pending. The spx check functions
// do not clear, which lets them run in the middle of a larger routine.
short E_kntinp(const knotvector* k, short degree, int n, const char* rname)
{
    spx::clear();
    return spx::check_knots(k, degree, n, rname);
}

short E_curinp(const curve* c, const char* rname)
{
    spx::clear();
    return spx::check_curve(c, rname);
}

short E_surinp(const surface* s, const char* rname)
{
    spx::clear();
    return spx::check_surface(s, rname);
}

} // extern "C"

namespace spx {

void clear() { E_clrerr(); }

// Returns 1 so that a check can record and leave in one statement; callers treat nonzero as
// failure.
short fail(int type, const char* rname)
{
    E_seterr(type, rname);
    return 1;
}

short check_ws(const stacks* ws, const char* rname)
{
    return ws ? 0 : fail(9, rname);
}

// The order of the tests matters: degree, pointers and n are settled before the knot count is
// computed, and the count before a knot is read.
short check_knots(const knotvector* k, short p, int n, const char* rname)
{
    if (p < 1 || p > kMaxDegree)
        return fail(3, rname);
    if (!k || !k->knots)
        return fail(4, rname);
    // With n at most 2^24 and p at most 31, the sum n + p + 1 below cannot overflow an int.
    if (n < 0 || n > kMaxCount)
        return fail(7, rname);
    if (n < p)
        return fail(1, rname);
    // m is the last knot index, not the count: n = 4 and p = 2 give m = 7, so eight knots.
    const int m = n + p + 1;
    if (k->last != m)
        return fail(4, rname);
    const double* U = k->knots;
    for (int i = 0; i <= m; ++i)
        if (!std::isfinite(U[i]) || (i > 0 && U[i] < U[i - 1]))
            return fail(4, rname);
    // Both ends must be clamped, p + 1 equal knots each. For p = 2 and m = 7 these are U[0] to
    // U[2] and U[5] to U[7]. The evaluation and extension code counts on it when it takes U[0] and
    // U[m] as the range.
    for (int i = 1; i <= p; ++i)
        if (U[i] != U[0] || U[m - i] != U[m])
            return fail(4, rname);
    // Guarantees at least one span of positive length, without which find_span would have nothing
    // to settle on.
    if (!(U[m] > U[0]))
        return fail(4, rname);
    // No knot run beyond full multiplicity p + 1.
    int run = 1;
    // For p = 2 the knots 0 0 0 1 1 1 1 2 2 2 fail when the run of ones reaches 4. A run of p + 1
    // passes and marks a break, which split_at_breaks deals with.
    for (int i = 1; i <= m; ++i) {
        run = (U[i] == U[i - 1]) ? run + 1 : 1;
        if (run > p + 1)
            return fail(4, rname);
    }
    return 0;
}

// Each point must match the dimension and rationality given by the caller, taken there from the
// first point. This is why load may read both flags from one point. deftype is the error for a
// mixed record: 1 for curves, 2 for surfaces.
static short check_points(const cpoint* P, int count, bool d2, bool rat, int deftype, const char* rname)
{
    for (int i = 0; i < count; ++i) {
        const cpoint& q = P[i];
        if (is2d(q) != d2 || israt(q) != rat)
            return fail(deftype, rname);
        // Weights are divided by later, and positive ones keep the curve inside the hull of its
        // control points. The negated test also turns away NaN.
        if (rat && !(q.w > 0.0 && std::isfinite(q.w)))
            return fail(5, rname);
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || (!d2 && !std::isfinite(q.z)))
            return fail(14, rname);
    }
    return 0;
}

short check_curve(const curve* c, const char* rname)
{
    if (!c || !c->polygon || !c->knotvector)
        return fail(1, rname);
    if (c->degree < 1 || c->degree > kMaxDegree)
        return fail(3, rname);
    const int n = c->polygon->last;
    if (n < 0 || n > kMaxCount)
        return fail(7, rname);
    if (!c->polygon->points)
        return fail(1, rname);
    if (check_knots(c->knotvector, c->degree, n, rname))
        return 1;
    const cpoint* P = c->polygon->points;
    return check_points(P, n + 1, is2d(P[0]), israt(P[0]), 1, rname);
}

short check_surface(const surface* s, const char* rname)
{
    if (!s || !s->net || !s->knotvector_u || !s->knotvector_v)
        return fail(2, rname);
    if (s->degree_u < 1 || s->degree_u > kMaxDegree || s->degree_v < 1 || s->degree_v > kMaxDegree)
        return fail(3, rname);
    const int n = s->net->last_u, m = s->net->last_v;
    // The product is formed in double because the int product could overflow. It limits the whole
    // net: 5000 by 5000 points is 25000000, above 16777216, and fails although each direction
    // alone would pass.
    if (n < 0 || m < 0 || n > kMaxCount || m > kMaxCount || (double)(n + 1) * (m + 1) > kMaxCount)
        return fail(7, rname);
    if (!s->net->rows)
        return fail(2, rname);
    // Row pointers are tested before check_points and the read of rows[0][0] follow them.
    for (int i = 0; i <= n; ++i)
        if (!s->net->rows[i])
            return fail(2, rname);
    // check_knots would report the same shortage as type 1; testing here first gives the surface
    // type 2.
    if (n < s->degree_u || m < s->degree_v)
        return fail(2, rname);
    if (check_knots(s->knotvector_u, s->degree_u, n, rname) || check_knots(s->knotvector_v, s->degree_v, m, rname))
        return 1;
    const cpoint& f = s->net->rows[0][0];
    for (int i = 0; i <= n; ++i)
        if (check_points(s->net->rows[i], m + 1, is2d(f), israt(f), 2, rname))
            return 1;
    return 0;
}

// Makes no checks of its own, so the record must have passed check_curve. The result shares no
// storage with it, which allows the record to be overwritten later.
Crv load(const curve* c)
{
    Crv w;
    w.p = c->degree;
    const int n = c->polygon->last;
    // last is an index, so the end of the range is one past it.
    w.U.assign(c->knotvector->knots, c->knotvector->knots + c->knotvector->last + 1);
    w.P.resize(n + 1);
    for (int i = 0; i <= n; ++i)
        w.P[i] = toH(c->polygon->points[i]);
    w.d2 = is2d(c->polygon->points[0]);
    w.rat = israt(c->polygon->points[0]);
    return w;
}

// Needs a record that passed check_surface. The net's separate rows become one block, row after
// row in u.
Srf load(const surface* s)
{
    Srf w;
    w.pu = s->degree_u;
    w.pv = s->degree_v;
    w.nu = s->net->last_u;
    w.nv = s->net->last_v;
    w.U.assign(s->knotvector_u->knots, s->knotvector_u->knots + s->knotvector_u->last + 1);
    w.V.assign(s->knotvector_v->knots, s->knotvector_v->knots + s->knotvector_v->last + 1);
    w.P.resize((size_t)(w.nu + 1) * (w.nv + 1));
    for (int i = 0; i <= w.nu; ++i)
        for (int j = 0; j <= w.nv; ++j)
            w.at(i, j) = toH(s->net->rows[i][j]);
    w.d2 = is2d(s->net->rows[0][0]);
    w.rat = israt(s->net->rows[0][0]);
    return w;
}

// w must be complete before the call, since in place the old parts of out are released here.
// Returns 0, or 1 with the error recorded.
short store(const Crv& w, curve* out, bool inplace, const char* rname, stacks* ws1, stacks* ws2)
{
    const int n = w.n(), m = (int)w.U.size() - 1;
    if (!out)
        return fail(1, rname);
    if (inplace) {
        if (check_ws(ws1, rname))
            return 1;
        curve fresh;
        // The new parts are obtained before the old ones are given up, so a failed request leaves
        // out as it was.
        U_inicur(&fresh);
        if (U_getcur(&fresh, n, (short)w.p, m, ws1))
            return fail(15, rname);
        // The old parts go back to the workspace they came from, if it is this one.
        U_kilcur(out, ws1);
        *out = fresh;
    } else {
        if (U_curchk(out, n, (short)w.p, m, rname, ws2))
            return 1;
    }
    for (int i = 0; i <= n; ++i)
        out->polygon->points[i] = fromH(w.P[i], w.d2, w.rat);
    std::copy(w.U.begin(), w.U.end(), out->knotvector->knots);
    return 0;
}

short store(const Srf& w, surface* out, bool inplace, const char* rname, stacks* ws1, stacks* ws2)
{
    const int ku = (int)w.U.size() - 1, kv = (int)w.V.size() - 1;
    if (!out)
        return fail(2, rname);
    if (inplace) {
        if (check_ws(ws1, rname))
            return 1;
        surface fresh;
        // Same order as for curves: obtain, then release, then replace.
        U_inisur(&fresh);
        if (U_getsur(&fresh, w.nu, w.nv, (short)w.pu, (short)w.pv, ku, kv, ws1))
            return fail(15, rname);
        U_kilsur(out, ws1);
        *out = fresh;
    } else {
        if (U_surchk(out, w.nu, w.nv, (short)w.pu, (short)w.pv, ku, kv, rname, ws2))
            return 1;
    }
    for (int i = 0; i <= w.nu; ++i)
        for (int j = 0; j <= w.nv; ++j)
            out->net->rows[i][j] = fromH(w.at(i, j), w.d2, w.rat);
    std::copy(w.U.begin(), w.U.end(), out->knotvector_u->knots);
    std::copy(w.V.begin(), w.V.end(), out->knotvector_v->knots);
    return 0;
}


namespace {
// The basis values; at a degree fixed here (P > 0) the loops are laid out
// for it: the same steps.
template <int P> inline void basis_steps(const double* U, int span, double t, int p, double* N)
{
    // With P > 0 the loop bound is a compile-time constant that the compiler can unroll; P = 0
    // falls back to the run-time p.
    int const degree = P > 0 ? P : p;
    double left[kMaxDegree + 2], right[kMaxDegree + 2];
    // N is raised in place from degree 0 to the full degree. For p = 1, knots 0 0 1 1, span 1 and
    // t = 0.25: left[1] = 0.25, right[1] = 0.75, so N[0] = 0.75 and N[1] = 0.25. The values add up
    // to 1.
    N[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[j] = t - U[span + 1 - j];
        right[j] = U[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // an empty span (zero-length knot interval) contributes nothing
            const double den = right[r + 1] + left[j - r];
            double temp = den != 0.0 ? N[r] / den : 0.0;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}
} // namespace

// Writes p + 1 values; N[j] belongs to control point span - p + j.
void basis(const double* U, int span, double t, int p, double* N)
{
    if (p == 3)
        basis_steps<3>(U, span, t, 3, N);
    else
        basis_steps<0>(U, span, t, p, N);
}

// Writes rows 0 to min(n, p) and leaves further rows of the caller's array untouched. The two
// short forms below cover low degrees; the rest goes through the general scheme.
void basis_ders(const double* U, int span, double t, int p, int n, double (*ders)[kMaxDegree + 1])
{
    if (p == 1) {
        basis_ders_line(U, span, t, n, ders);
        return;
    }
    if (p == 2 && n <= 1) {
        basis_ders_quadratic(U, span, t, n, ders);
        return;
    }
    // A2.3
    double ndu[kMaxDegree + 1][kMaxDegree + 1], a[2][kMaxDegree + 1];
    double left[kMaxDegree + 2], right[kMaxDegree + 2];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U[span + 1 - j];
        right[j] = U[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // One table serves two purposes: below the diagonal it keeps knot differences, on and
            // above it the basis values of degree j in column j. The derivative loop reads both.
            ndu[j][r] = right[r + 1] + left[j - r];
            double temp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        ders[0][j] = ndu[j][p];
    // Derivatives of order above p vanish for a polynomial of degree p, so they are not computed.
    const int dn = std::min(n, p);
    for (int r = 0; r <= p; ++r) {
        // Two rows of a are enough, since order k needs just the coefficients of order k - 1; the
        // swap at the end of each round exchanges them.
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= dn; ++k) {
            double d = 0.0;
            int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = ndu[pk + 1][rk] != 0.0 ? a[s1][0] / ndu[pk + 1][rk] : 0.0;
                d = a[s2][0] * ndu[rk][pk];
            }
            // The limits keep the indices inside the table. For p = 3, r = 0, k = 2: rk = -2 and
            // pk = 1, so j1 = 2 and j2 = 1, the loop is empty, and the r <= pk branch alone
            // contributes.
            int j1 = (rk >= -1) ? 1 : -rk;
            int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = ndu[pk + 1][rk + j] != 0.0 ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j] : 0.0;
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = ndu[pk + 1][r] != 0.0 ? -a[s1][k - 1] / ndu[pk + 1][r] : 0.0;
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    // The factor for order k is p! / (p - k)!. For p = 3 it runs 3, 6, 6.
    double r = p;
    for (int k = 1; k <= dn; ++k) {
        for (int j = 0; j <= p; ++j)
            ders[k][j] *= r;
        r *= (p - k);
    }
}

void basis_ders(const double* U, int span, double t, int p, int n, std::vector<std::vector<double>>& ders)
{
    double fixed[kMaxDegree + 1][kMaxDegree + 1];
    basis_ders(U, span, t, p, n, fixed);
    // Sized for the full n + 1 rows and zeroed, so that orders above p read as zero, unlike in the
    // fixed-array form.
    ders.assign(n + 1, std::vector<double>(p + 1, 0.0));
    const int dn = std::min(n, p);
    for (int k = 0; k <= dn; ++k)
        std::copy(fixed[k], fixed[k] + p + 1, ders[k].begin());
}

namespace {

// A5.1 at span k of u, which the knots hold s times.
void insert_at(Crv& c, double u, int r, int k, int s)
{
    // In place: the points before k - p + 1 stay, those from k - s on move
    // up by r, and the ones between are all written anew from R and the old
    // knots (for r <= p - s, as every caller inserts).
    const int p = c.p, np = c.n();
    // R holds the p - s + 1 old points that the insertion affects, saved because their places in
    // c.P are overwritten.
    H R[kMaxDegree + 1];
    for (int i = 0; i <= p - s; ++i)
        R[i] = c.P[k - p + i];
    c.P.resize(np + r + 1);
    // Source and target overlap with the target higher up, so the copy has to run from the back.
    std::copy_backward(c.P.begin() + (k - s), c.P.begin() + (np + 1), c.P.end());
    int L = k - p + 1;
    for (int j = 1; j <= r; ++j) {
        L = k - p + j;
        for (int i = 0; i <= p - j - s; ++i) {
            // Uses the old knots, which is why u enters c.U last. For p = 2, knots 0 0 0 1 1 1, u
            // = 0.5, r = 1: k = 2, L = 1 and both alphas are 0.5, so the middle point is replaced
            // by the midpoints of the two legs.
            double alpha = (u - c.U[L + i]) / (c.U[i + k + 1] - c.U[L + i]);
            R[i] = alpha * R[i + 1] + (1.0 - alpha) * R[i];
        }
        c.P[L] = R[0];
        c.P[k + r - j - s] = R[p - j - s];
    }
    for (int i = L + 1; i < k - s; ++i)
        c.P[i] = R[i - L];
    c.U.insert(c.U.begin() + (k + 1), (size_t)r, u);
}

} // namespace

void insert_knot(Crv& c, double u, int r)
{
    if (r <= 0)
        return;
    const int k = find_span(c.U, c.n(), c.p, u, 1);
    int s = 0;
    // Counts over the whole vector and so does not depend on the knots being in order, unlike
    // insert_knot_in_order.
    for (int i = 0; i < (int)c.U.size(); ++i)
        if (c.U[i] == u)
            ++s;
    insert_at(c, u, r, k, s);
}

bool insert_knot_in_order(Crv& c, double u, int r)
{
    if (r <= 0)
        return true;
    const int k = find_span(c.U, c.n(), c.p, u, 1);
    // Ascending knots with U[k] <= u < U[k + 1] hold u only in the run
    // ending at k; the insertion at k + 1 keeps them ascending.
    const bool within = c.U[k] <= u && u < c.U[k + 1];
    // When u lies within the span, walking back from k finds the whole run without scanning the
    // vector; otherwise the full count of insert_knot is used.
    int s = 0;
    if (within) {
        for (int i = k; i >= 0 && c.U[i] == u; --i)
            ++s;
    } else {
        for (int i = 0; i < (int)c.U.size(); ++i)
            if (c.U[i] == u)
                ++s;
    }
    insert_at(c, u, r, k, s);
    return within;
}

void refine(Crv& c, const std::vector<double>& X)
{
    if (X.empty())
        return;
    // Built aside and swapped in, because the refinement reads the old points and knots while it
    // writes the new ones.
    Crv out;
    refine_into(c, X, out);
    c.U.swap(out.U);
    c.P.swap(out.P);
}

void refine_into(const Crv& c, const std::vector<double>& X, Crv& out)
{
    // A5.4, read from c and written into out
    out.p = c.p;
    out.d2 = c.d2;
    out.rat = c.rat;
    if (X.empty()) {
        out.U = c.U;
        out.P = c.P;
        return;
    }
    const int p = c.p, n = c.n(), m = n + p + 1, r = (int)X.size() - 1;
    const std::vector<double>& U = c.U;
    // Points up to a - p and from b - 1 on are unaffected and are copied as they are. X must
    // ascend, since its first and last entries alone set this range.
    int a = find_span(U, n, p, X[0], 1), b = find_span(U, n, p, X[r], 1) + 1;
    std::vector<H> Q(n + r + 2);
    std::vector<double> Ub(m + r + 2);
    for (int j = 0; j <= a - p; ++j)
        Q[j] = c.P[j];
    for (int j = b - 1; j <= n; ++j)
        Q[j + r + 1] = c.P[j];
    for (int j = 0; j <= a; ++j)
        Ub[j] = U[j];
    for (int j = b + p; j <= m; ++j)
        Ub[j + r + 1] = U[j];
    int i = b + p - 1, k = b + p + r;
    // Works from the last new knot down, so old points are moved up before their places are
    // needed. For p = 1, knots 0 0 1 1 and X = {0.5}, alfa is 0.5 / 1 and the new point is the
    // midpoint of the two old ones.
    for (int j = r; j >= 0; --j) {
        while (X[j] <= U[i] && i > a) {
            Q[k - p - 1] = c.P[i - p - 1];
            Ub[k] = U[i];
            --k;
            --i;
        }
        Q[k - p - 1] = Q[k - p];
        for (int l = 1; l <= p; ++l) {
            int ind = k - p + l;
            double alfa = Ub[k + l] - X[j];
            // The new knot coincides with one already placed: the point is taken over whole, which
            // also avoids a division that could be 0 / 0.
            if (std::fabs(alfa) == 0.0)
                Q[ind - 1] = Q[ind];
            else {
                alfa = alfa / (Ub[k + l] - U[i - p + l]);
                Q[ind - 1] = alfa * Q[ind - 1] + (1.0 - alfa) * Q[ind];
            }
        }
        Ub[k] = X[j];
        --k;
    }
    out.U.swap(Ub);
    out.P.swap(Q);
}

static void elevate_piece(Crv& c, int t);

std::vector<Crv> split_at_breaks(const Crv& c)
{
    std::vector<Crv> pieces;
    const int p = c.p;
    const std::vector<double>& U = c.U;
    const int m = (int)U.size() - 1;
    int start = 0; // knot index of the first of the piece's p + 1 start knots
    // The bounds leave out the clamped runs at both ends, so just interior breaks are found.
    for (int i = p + 1; i + p + 1 <= m - p; ++i) {
        bool brk = true;
        for (int k = 1; k <= p; ++k)
            if (U[i + k] != U[i])
                brk = false;
        // The second test accepts a run at its first knot alone.
        if (!brk || U[i] == U[i - 1])
            continue;
        // Knots i..i+p equal: the piece ends here.
        Crv a;
        a.p = p;
        a.d2 = c.d2;
        a.rat = c.rat;
        // The run of p + 1 knots goes to both pieces, the points to one. With p = 1 and knots 0 0
        // 1 1 2 2 the pieces are 0 0 1 1 with points 0 and 1, and 1 1 2 2 with points 2 and 3.
        a.U.assign(U.begin() + start, U.begin() + i + p + 1);
        a.P.assign(c.P.begin() + start, c.P.begin() + i);
        pieces.push_back(std::move(a));
        start = i;
        i += p;
    }
    Crv a;
    a.p = p;
    a.d2 = c.d2;
    a.rat = c.rat;
    a.U.assign(U.begin() + start, U.end());
    a.P.assign(c.P.begin() + start, c.P.end());
    pieces.push_back(std::move(a));
    return pieces;
}

// Needs at least one piece, and pieces of one degree with matching end knots. Each later piece
// drops its p + 1 start knots, which the piece before already supplies.
Crv join_pieces(const std::vector<Crv>& pieces)
{
    Crv c = pieces[0];
    for (size_t k = 1; k < pieces.size(); ++k) {
        c.U.insert(c.U.end(), pieces[k].U.begin() + c.p + 1, pieces[k].U.end());
        c.P.insert(c.P.end(), pieces[k].P.begin(), pieces[k].P.end());
    }
    return c;
}

void elevate(Crv& c, int t)
{
    if (t <= 0)
        return;
    // elevate_piece raises interior knots to multiplicity p by insertion, which supposes that they
    // have at most p to begin with. Breaks of p + 1 are therefore cut out first.
    std::vector<Crv> pieces = split_at_breaks(c);
    if (pieces.size() == 1) {
        elevate_piece(c, t);
        return;
    }
    for (Crv& q : pieces)
        elevate_piece(q, t);
    c = join_pieces(pieces);
}

// Goes span by span: cut out a Bezier segment by knot insertion, elevate it, then remove the
// surplus knots at the joint to the segment before.
static void elevate_piece(Crv& c, int t)
{
    // A5.9
    const int p = c.p, n = c.n(), m = n + p + 1, ph = p + t, ph2 = ph / 2;
    const std::vector<double>& U = c.U;
    const std::vector<H>& Pw = c.P;
    std::vector<std::vector<double>> bez(ph + 1, std::vector<double>(p + 1, 0.0));
    // Binomials in doubles.
    auto bin = [](int a, int b) {
        double r = 1.0;
        for (int i = 1; i <= b; ++i)
            r = r * (a - b + i) / i;
        return r;
    };
    bez[0][0] = bez[ph][p] = 1.0;
    // Row i gives elevated point i as a blend of the old ones. For p = 2 and t = 1, row 1 is 1/3,
    // 2/3, 0. The upper half follows by symmetry.
    for (int i = 1; i <= ph2; ++i) {
        double inv = 1.0 / bin(ph, i);
        int mpi = std::min(p, i);
        for (int j = std::max(0, i - t); j <= mpi; ++j)
            bez[i][j] = inv * bin(p, j) * bin(t, i - j);
    }
    for (int i = ph2 + 1; i <= ph - 1; ++i) {
        int mpi = std::min(p, i);
        for (int j = std::max(0, i - t); j <= mpi; ++j)
            bez[i][j] = bez[ph - i][p - j];
    }
    // Upper bounds of the result.
    int segs = 0;
    for (int i = p; i < m - p; ++i)
        if (U[i + 1] > U[i])
            ++segs;
    std::vector<H> Qw((size_t)(n + 1) + (size_t)segs * t + 1);
    std::vector<double> Uh((size_t)m + 1 + (size_t)(segs + 1) * t + 1);
    std::vector<H> bpts(p + 1), ebpts(ph + 1), Nextbpts(std::max(p - 1, 1));
    std::vector<double> alfs(std::max(p - 1, 1));
    // kind and cind are the next free places in Uh and Qw; a and b mark the knots bounding the
    // current segment. r = -1 says that no earlier segment left knots to remove.
    int mh = ph, kind = ph + 1, r = -1, a = p, b = p + 1, cind = 1;
    double ua = U[0];
    Qw[0] = Pw[0];
    for (int i = 0; i <= ph; ++i)
        Uh[i] = ua;
    for (int i = 0; i <= p; ++i)
        bpts[i] = Pw[i];
    while (b < m) {
        int i = b;
        while (b < m && U[b] == U[b + 1])
            ++b;
        int mul = b - i + 1;
        // Each distinct knot gains t copies. For one segment with p = 2 and t = 1, mh goes from 3
        // to 3 + 3 + 1 = 7, which gives 4 points.
        mh = mh + mul + t;
        double ub = U[b];
        int oldr = r;
        r = p - mul;
        int lbz = (oldr > 0) ? (oldr + 2) / 2 : 1;
        int rbz = (r > 0) ? ph - (r + 1) / 2 : ph;
        if (r > 0) {
            double numer = ub - ua;
            for (int k = p; k > mul; --k)
                alfs[k - mul - 1] = numer / (U[a + k] - ua);
            for (int j = 1; j <= r; ++j) {
                int save = r - j, s = mul + j;
                for (int k = p; k >= s; --k)
                    bpts[k] = alfs[k - s] * bpts[k] + (1.0 - alfs[k - s]) * bpts[k - 1];
                // The insertion also yields the first points of the next segment; they are kept
                // until bpts is free.
                Nextbpts[save] = bpts[p];
            }
        }
        for (int ii = lbz; ii <= ph; ++ii) {
            ebpts[ii] = H{0, 0, 0, 0};
            int mpi = std::min(p, ii);
            for (int j = std::max(0, ii - t); j <= mpi; ++j)
                ebpts[ii] = ebpts[ii] + bez[ii][j] * bpts[j];
        }
        // The joint at ua received oldr inserted knots. They are taken out again oldr - 1 times
        // here, working on points already in Qw and on the new segment from both sides.
        if (oldr > 1) {
            int first = kind - 2, last = kind;
            double den = ub - ua;
            double bet = (ub - Uh[kind - 1]) / den;
            for (int tr = 1; tr < oldr; ++tr) {
                int ii = first, j = last, kj = j - kind + 1;
                while (j - ii > tr) {
                    if (ii < cind) {
                        double alf = (ub - Uh[ii]) / (ua - Uh[ii]);
                        Qw[ii] = alf * Qw[ii] + (1.0 - alf) * Qw[ii - 1];
                    }
                    if (j >= lbz) {
                        if (j - tr <= kind - ph + oldr) {
                            double gam = (ub - Uh[j - tr]) / den;
                            ebpts[kj] = gam * ebpts[kj] + (1.0 - gam) * ebpts[kj + 1];
                        } else
                            ebpts[kj] = bet * ebpts[kj] + (1.0 - bet) * ebpts[kj + 1];
                    }
                    ++ii;
                    --j;
                    --kj;
                }
                --first;
                ++last;
            }
        }
        // The first segment is left out, as its start knots were written before the loop. Later
        // ones write ph - oldr copies, the old multiplicity plus t.
        if (a != p)
            for (int ii = 0; ii < ph - oldr; ++ii) {
                Uh[kind] = ua;
                ++kind;
            }
        for (int j = lbz; j <= rbz; ++j) {
            Qw[cind] = ebpts[j];
            ++cind;
        }
        if (b < m) {
            for (int j = 0; j < r; ++j)
                bpts[j] = Nextbpts[j];
            for (int j = r; j <= p; ++j)
                bpts[j] = Pw[b - p + j];
            a = b;
            ++b;
            ua = ub;
        } else {
            for (int ii = 0; ii <= ph; ++ii)
                Uh[kind + ii] = ub;
        }
    }
    const int nh = mh - ph - 1;
    // The arrays were sized by upper bounds; they are cut to the true counts here. The swaps come
    // last because U and Pw refer to the vectors of c.
    Qw.resize(nh + 1);
    Uh.resize(mh + 1);
    c.p = ph;
    c.P.swap(Qw);
    c.U.swap(Uh);
}

// index is a v index for direction 1 and a u index otherwise. The curve is a copy, so changing it
// leaves the surface alone.
Crv row_curve(const Srf& s, int index, int direction)
{
    Crv c;
    c.d2 = s.d2;
    c.rat = s.rat;
    if (direction == 1) {
        // Along u: column index of v fixed.
        c.p = s.pu;
        c.U = s.U;
        c.P.resize(s.nu + 1);
        for (int i = 0; i <= s.nu; ++i)
            c.P[i] = s.at(i, index);
    } else {
        c.p = s.pv;
        c.U = s.V;
        c.P.resize(s.nv + 1);
        for (int j = 0; j <= s.nv; ++j)
            c.P[j] = s.at(index, j);
    }
    return c;
}

} // namespace spx
