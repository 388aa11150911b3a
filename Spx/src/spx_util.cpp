// Record utilities and control point helpers.
#include "spx_core.hpp"

#include <algorithm>

using namespace spx;

extern "C" {

// Only detaches the pointers; nothing is freed, so arrays the record pointed to stay with whoever
// allocated them.
void U_inicur(curve* c)
{
    if (!c)
        return;
    c->polygon = nullptr;
    c->knotvector = nullptr;
    c->degree = 0;
}

void U_inisur(surface* s)
{
    if (!s)
        return;
    s->net = nullptr;
    s->knotvector_u = s->knotvector_v = nullptr;
    s->degree_u = s->degree_v = 0;
}

void U_inicfn(curve* c) { U_inicur(c); }
void U_inisfn(surface* s) { U_inisur(s); }

// Null means that both parts are missing. A curve with a polygon but no knot vector is not null
// here, so callers still need check_curve before using both.
short U_iscurn(const curve* c) { return (!c || (!c->polygon && !c->knotvector)) ? 1 : 0; }
short U_issurn(const surface* s) { return (!s || (!s->net && !s->knotvector_u && !s->knotvector_v)) ? 1 : 0; }

short U_curcop(const curve* src, curve* dst, stacks* ws)
{
    clear();
    const char* rname = "U_curcop";
    if (check_curve(src, rname))
        return 1;
    if (!dst)
        return fail(1, rname);
    if (src == dst)
        return 0;
    // The sizes are highest indices, hence the + 1 in the copies below.
    const int n = src->polygon->last, m = src->knotvector->last;
    if (U_curchk(dst, n, src->degree, m, rname, ws))
        return 1;
    std::copy(src->polygon->points, src->polygon->points + n + 1, dst->polygon->points);
    std::copy(src->knotvector->knots, src->knotvector->knots + m + 1, dst->knotvector->knots);
    return 0;
}

short U_surcop(const surface* src, surface* dst, stacks* ws)
{
    clear();
    const char* rname = "U_surcop";
    if (check_surface(src, rname))
        return 1;
    if (!dst)
        return fail(2, rname);
    if (src == dst)
        return 0;
    const int n = src->net->last_u, m = src->net->last_v;
    const int ku = src->knotvector_u->last, kv = src->knotvector_v->last;
    if (U_surchk(dst, n, m, src->degree_u, src->degree_v, ku, kv, rname, ws))
        return 1;
    // The net is reached through an array of row pointers, so points are copied row by row into
    // dst's own rows; copying the pointers would make both surfaces share points.
    for (int i = 0; i <= n; ++i)
        std::copy(src->net->rows[i], src->net->rows[i] + m + 1, dst->net->rows[i]);
    std::copy(src->knotvector_u->knots, src->knotvector_u->knots + ku + 1, dst->knotvector_u->knots);
    std::copy(src->knotvector_v->knots, src->knotvector_v->knots + kv + 1, dst->knotvector_v->knots);
    return 0;
}

// Every output is optional, and a missing part reads as -1, null or 0 instead of failing. The
// pointers handed out are the curve's own arrays, so writing through them changes the curve. The
// smaller curve readers below call this with null for what they don't need.
void U_curbre(const curve* c, int* n, cpoint** points, short* degree, int* m, double** knots)
{
    if (n)
        *n = (c && c->polygon) ? c->polygon->last : -1;
    if (points)
        *points = (c && c->polygon) ? c->polygon->points : nullptr;
    if (degree)
        *degree = c ? c->degree : 0;
    if (m)
        *m = (c && c->knotvector) ? c->knotvector->last : -1;
    if (knots)
        *knots = (c && c->knotvector) ? c->knotvector->knots : nullptr;
}

// Surface counterpart of U_curbre with the same conventions: null outputs are skipped, missing
// parts give -1, null or 0, and arrays are not copied.
void U_surbre(const surface* s, int* n, int* m, cpoint*** rows, short* degree_u, short* degree_v, int* ku, int* kv,
              double** knots_u, double** knots_v)
{
    if (n)
        *n = (s && s->net) ? s->net->last_u : -1;
    if (m)
        *m = (s && s->net) ? s->net->last_v : -1;
    if (rows)
        *rows = (s && s->net) ? s->net->rows : nullptr;
    if (degree_u)
        *degree_u = s ? s->degree_u : 0;
    if (degree_v)
        *degree_v = s ? s->degree_v : 0;
    if (ku)
        *ku = (s && s->knotvector_u) ? s->knotvector_u->last : -1;
    if (kv)
        *kv = (s && s->knotvector_v) ? s->knotvector_v->last : -1;
    if (knots_u)
        *knots_u = (s && s->knotvector_u) ? s->knotvector_u->knots : nullptr;
    if (knots_v)
        *knots_v = (s && s->knotvector_v) ? s->knotvector_v->knots : nullptr;
}

void U_curpwu(const curve* c, cpoint** points, double** knots) { U_curbre(c, nullptr, points, nullptr, nullptr, knots); }
void U_surpwu(const surface* s, cpoint*** rows, double** ku, double** kv)
{
    U_surbre(s, nullptr, nullptr, rows, nullptr, nullptr, nullptr, nullptr, ku, kv);
}
void U_curpol(const curve* c, int* n, cpoint** points) { U_curbre(c, n, points, nullptr, nullptr, nullptr); }
void U_curknt(const curve* c, int* m, double** knots) { U_curbre(c, nullptr, nullptr, nullptr, m, knots); }
// Hands out the knot vector record itself, where U_curknt gives its last index and array.
void U_curknp(const curve* c, knotvector** k)
{
    if (k)
        *k = c ? c->knotvector : nullptr;
}
void U_curdeg(const curve* c, short* degree) { U_curbre(c, nullptr, nullptr, degree, nullptr, nullptr); }
void U_surnet(const surface* s, int* n, int* m, cpoint*** rows)
{
    U_surbre(s, n, m, rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}
void U_surknt(const surface* s, int* ku, double** knots_u, int* kv, double** knots_v)
{
    U_surbre(s, nullptr, nullptr, nullptr, nullptr, nullptr, ku, kv, knots_u, knots_v);
}
void U_surknp(const surface* s, knotvector** a, knotvector** b)
{
    if (a)
        *a = s ? s->knotvector_u : nullptr;
    if (b)
        *b = s ? s->knotvector_v : nullptr;
}
void U_surdeg(const surface* s, short* du, short* dv)
{
    U_surbre(s, nullptr, nullptr, nullptr, du, dv, nullptr, nullptr, nullptr, nullptr);
}

// Reads the first and last entries of the whole knot vector; the degree plays no part. A missing
// or empty vector gives 0 for both ends.
void U_curpar(const curve* c, double* start, double* end)
{
    const knotvector* k = c ? c->knotvector : nullptr;
    bool ok = k && k->knots && k->last >= 0;
    if (start)
        *start = ok ? k->knots[0] : 0.0;
    if (end)
        *end = ok ? k->knots[k->last] : 0.0;
}

void U_surpar(const surface* s, double* us, double* ue, double* vs, double* ve)
{
    const knotvector* a = s ? s->knotvector_u : nullptr;
    const knotvector* b = s ? s->knotvector_v : nullptr;
    bool oa = a && a->knots && a->last >= 0, ob = b && b->knots && b->last >= 0;
    if (us)
        *us = oa ? a->knots[0] : 0.0;
    if (ue)
        *ue = oa ? a->knots[a->last] : 0.0;
    if (vs)
        *vs = ob ? b->knots[0] : 0.0;
    if (ve)
        *ve = ob ? b->knots[b->last] : 0.0;
}

// Maps the knots linearly onto [a, b] in place, keeping their relative spacing: 0 0 1 2 2 sent to
// [10, 20] has s = 5 and becomes 10 10 15 20 20. Control points need no change, since the shape
// doesn't depend on such a mapping.
static short map_knots(knotvector* k, double a, double b, const char* rname)
{
    if (!k || !k->knots || k->last < 1)
        return fail(4, rname);
    // Written as a negated comparison so that NaN is refused along with empty and reversed ranges.
    if (!(a < b) || !std::isfinite(a) || !std::isfinite(b))
        return fail(6, rname);
    const double k0 = k->knots[0], k1 = k->knots[k->last];
    // Without a positive old length the scale below would divide by zero or turn the knots round.
    if (!(k1 > k0))
        return fail(4, rname);
    const double s = (b - a) / (k1 - k0);
    for (int i = 0; i <= k->last; ++i)
        k->knots[i] = a + (k->knots[i] - k0) * s;
    // The ends come out exact.
    for (int i = 0; i <= k->last && k->knots[i] <= a; ++i)
        k->knots[i] = a;
    for (int i = k->last; i >= 0 && k->knots[i] >= b; --i)
        k->knots[i] = b;
    return 0;
}

short U_curkts(curve* c, double a, double b)
{
    clear();
    if (!c)
        return fail(1, "U_curkts");
    // A missing knot vector is caught in map_knots, so only the record itself is tested here.
    return map_knots(c->knotvector, a, b, "U_curkts");
}

// direction works as a bit mask: 1 maps the u knots, 2 the v knots and 3 both, u first. The range
// for a direction that isn't selected is neither read nor checked.
short U_surkts(surface* s, double us, double ue, double vs, double ve, short direction)
{
    clear();
    const char* rname = "U_surkts";
    if (!s)
        return fail(2, rname);
    if (direction < 1 || direction > 3)
        return fail(7, rname);
    if ((direction & 1) && map_knots(s->knotvector_u, us, ue, rname))
        return 1;
    if ((direction & 2) && map_knots(s->knotvector_v, vs, ve, rname))
        return 1;
    return 0;
}

// Makes the closeness tolerance follow the size of the coordinates, with a floor of 1e-10 for
// small shapes. A largest coordinate of 500 gives 5e-8. count is a number of points, so callers
// pass last index + 1.
static double span_tol(const cpoint* pts, int count)
{
    double size = 0.0;
    for (int i = 0; i < count; ++i) {
        point e = A_exteco(pts[i]);
        size = std::max({size, std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
    }
    return 1e-10 * std::max(1.0, size);
}

// Compares places after dividing by the weights, so (2, 0, 0, 2) and (1, 0, 0, 1) are the same
// point.
static bool same_point(cpoint a, cpoint b, double tol)
{
    point p = A_exteco(a), q = A_exteco(b);
    return dist3(p, q) <= tol;
}

// Closed means that the first and last control points coincide; knots and tangents are not looked
// at. A single point doesn't count as closed.
short U_iscurc(const curve* c)
{
    if (!c || !c->polygon || !c->polygon->points || c->polygon->last < 1)
        return 0;
    const cpoint* P = c->polygon->points;
    const int n = c->polygon->last;
    return same_point(P[0], P[n], span_tol(P, n + 1)) ? 1 : 0;
}

// Direction 1 compares the first and last rows of the net, direction 2 its first and last columns.
// Every pair must match; any other direction answers 0.
short U_issurc(const surface* s, short direction)
{
    if (!s || !s->net || !s->net->rows || s->net->last_u < 1 || s->net->last_v < 1)
        return 0;
    const int n = s->net->last_u, m = s->net->last_v;
    // The largest of the row tolerances serves every pair, so the answer doesn't depend on which
    // row holds the big coordinates.
    double tol = 0.0;
    for (int i = 0; i <= n; ++i)
        tol = std::max(tol, span_tol(s->net->rows[i], m + 1));
    if (direction == 1) {
        for (int j = 0; j <= m; ++j)
            if (!same_point(s->net->rows[0][j], s->net->rows[n][j], tol))
                return 0;
        return 1;
    }
    if (direction == 2) {
        for (int i = 0; i <= n; ++i)
            if (!same_point(s->net->rows[i][0], s->net->rows[i][m], tol))
                return 0;
        return 1;
    }
    return 0;
}

// Only the first control point is examined, which relies on a curve's points being all rational or
// all not. U_curnrr brings a mixed polygon to that state.
short U_iscurr(const curve* c)
{
    return (c && c->polygon && c->polygon->points && c->polygon->last >= 0 && israt(c->polygon->points[0])) ? 1 : 0;
}

// Judges the whole net by its first corner point, as U_iscurr does with a polygon.
short U_issurr(const surface* s)
{
    return (s && s->net && s->net->rows && s->net->rows[0] && israt(s->net->rows[0][0])) ? 1 : 0;
}

short U_iscur3(const curve* c)
{
    return (c && c->polygon && c->polygon->points && c->polygon->last >= 0 && !is2d(c->polygon->points[0])) ? 1
                                                                                                            : 0;
}

// Answers whether all curves share degree and knots; control points are not compared. n is the
// highest index, so n = 0 passes a single curve if it has knots. Every entry is checked for null
// first, since the comparison below dereferences them freely.
short U_arecco(curve* const* set, int n)
{
    if (!set || n < 0)
        return 0;
    for (int i = 0; i <= n; ++i)
        if (!set[i] || !set[i]->knotvector || !set[i]->knotvector->knots)
            return 0;
    const curve* a = set[0];
    for (int i = 1; i <= n; ++i) {
        const curve* b = set[i];
        if (b->degree != a->degree || b->knotvector->last != a->knotvector->last)
            return 0;
        const double* U = a->knotvector->knots;
        const double* V = b->knotvector->knots;
        // The tolerance grows with the knot range but never drops below 1e-10: a range of 1000
        // allows knots to differ by 1e-7.
        const double tol = 1e-10 * std::max(1.0, std::fabs(U[a->knotvector->last] - U[0]));
        for (int k = 0; k <= a->knotvector->last; ++k)
            if (std::fabs(U[k] - V[k]) > tol)
                return 0;
    }
    return 1;
}

// DBL_MAX in z is the mark of a 2D point, so the former z values are lost and U_cur2t3 brings back
// zeros, not the old heights.
void U_cur3t2(curve* c)
{
    if (!c || !c->polygon || !c->polygon->points)
        return;
    for (int i = 0; i <= c->polygon->last; ++i)
        c->polygon->points[i].z = DBL_MAX;
}

void U_cur2t3(curve* c)
{
    if (!c || !c->polygon || !c->polygon->points)
        return;
    // Points that already have a z keep it; only those carrying the 2D mark are moved to the plane
    // z = 0.
    for (int i = 0; i <= c->polygon->last; ++i)
        if (is2d(c->polygon->points[i]))
            c->polygon->points[i].z = 0.0;
}

short U_curnrr(curve* c)
{
    clear();
    if (check_curve(c, "U_curnrr"))
        return 1;
    // A weight of 1 leaves the point where it was, since A_exteco then divides by 1. Points that
    // already have a weight keep it.
    for (int i = 0; i <= c->polygon->last; ++i)
        if (!israt(c->polygon->points[i]))
            c->polygon->points[i].w = 1.0;
    return 0;
}

// Exchanges the parameter directions by building a transposed surface and then overwriting the
// record. The old arrays are not freed or altered, so pointers taken from s earlier still show the
// old layout.
short U_swapuv(surface* s, stacks* ws)
{
    clear();
    const char* rname = "U_swapuv";
    if (check_surface(s, rname))
        return 1;
    if (!ws)
        return fail(9, rname);
    const int n = s->net->last_u, m = s->net->last_v;
    surface t;
    // The temporary must start empty, or U_getsur would be handed uninitialised pointers.
    U_inisur(&t);
    if (U_getsur(&t, m, n, s->degree_v, s->degree_u, s->knotvector_v->last, s->knotvector_u->last, ws))
        return fail(15, rname);
    // Point [i][j] moves to [j][i]: a net with n = 2 and m = 4, three rows of five, becomes five
    // rows of three. Degrees and knot vectors change places to match.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            t.net->rows[j][i] = s->net->rows[i][j];
    std::copy(s->knotvector_v->knots, s->knotvector_v->knots + s->knotvector_v->last + 1, t.knotvector_u->knots);
    std::copy(s->knotvector_u->knots, s->knotvector_u->knots + s->knotvector_u->last + 1, t.knotvector_v->knots);
    *s = t;
    return 0;
}

// Control points.

void A_getcpt(double x, double y, double z, double w, cpoint* r)
{
    if (r)
        *r = cpoint{x, y, z, w};
}
void A_getpoi(double x, double y, double z, point* r)
{
    if (r)
        *r = point{x, y, z};
}
void A_initcp(cpoint p, cpoint* r)
{
    if (r)
        *r = p;
}
void A_initpo(point p, point* r)
{
    if (r)
        *r = p;
}
void A_extcpc(cpoint p, double* x, double* y, double* z, double* w)
{
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
    if (z)
        *z = p.z;
    if (w)
        *w = p.w;
}
double A_extwei(cpoint p) { return israt(p) ? p.w : 1.0; }
// Divides out the weight, so (4, 6, 2, 2) becomes (2, 3, 1). The 2D mark must not reach the result
// as a coordinate, so such points get z = 0.
point A_exteco(cpoint p)
{
    const double w = israt(p) ? p.w : 1.0;
    return point{p.x / w, p.y / w, is2d(p) ? 0.0 : p.z / w};
}
void A_euclid(cpoint p, point* r)
{
    if (r)
        *r = A_exteco(p);
}
void A_euccpt(cpoint p, point* r) { A_euclid(p, r); }
void A_poicpt(point p, cpoint* r)
{
    // -DBL_MAX in w marks the point as having no weight, which lets A_exteco read x, y and z
    // undivided.
    if (r)
        *r = cpoint{p.x, p.y, p.z, -DBL_MAX};
}
void A_weight(point p, double w, cpoint* r)
{
    // The inverse of A_exteco for nonzero w: coordinates are stored already multiplied by the
    // weight. A z of DBL_MAX is passed on untouched because scaling it would destroy the 2D mark.
    if (r)
        *r = cpoint{p.x * w, p.y * w, p.z == DBL_MAX ? DBL_MAX : p.z * w, w};
}

// Combines the stored, weighted coordinates. p alone decides whether the result is 2D and whether
// it has a weight, so q must be of the same kind; otherwise its marks would enter the sums as huge
// numbers.
void A_comcpt(double a, cpoint p, double b, cpoint q, cpoint* r)
{
    if (!r)
        return;
    cpoint o;
    o.x = a * p.x + b * q.x;
    o.y = a * p.y + b * q.y;
    o.z = is2d(p) ? DBL_MAX : a * p.z + b * q.z;
    o.w = israt(p) ? a * p.w + b * q.w : -DBL_MAX;
    *r = o;
}
// The weight is scaled too, so for a rational point and nonzero s the place stays the same and
// only its pull changes: (2, 4, 0, 1) times 3 is (6, 12, 0, 3). A point without a weight does
// move.
void A_scacpt(double s, cpoint p, cpoint* r)
{
    if (!r)
        return;
    *r = cpoint{s * p.x, s * p.y, is2d(p) ? DBL_MAX : s * p.z, israt(p) ? s * p.w : -DBL_MAX};
}
// Adds into r, whose own marks decide whether z and w take part. The accumulator must therefore be
// set up as the right kind of point before the first call.
void A_updcpt(double s, cpoint p, cpoint* r)
{
    if (!r)
        return;
    r->x += s * p.x;
    r->y += s * p.y;
    if (!is2d(*r))
        r->z += s * p.z;
    if (israt(*r))
        r->w += s * p.w;
}
// Computes p + a q + b rr with p setting the kind of the result, as in A_comcpt.
void A_circpt(cpoint p, double a, cpoint q, double b, cpoint rr, cpoint* r)
{
    if (!r)
        return;
    cpoint o;
    o.x = p.x + a * q.x + b * rr.x;
    o.y = p.y + a * q.y + b * rr.y;
    o.z = is2d(p) ? DBL_MAX : p.z + a * q.z + b * rr.z;
    o.w = israt(p) ? p.w + a * q.w + b * rr.w : -DBL_MAX;
    *r = o;
}
// Forms a + b - c + s t, the sum used when two boundary contributions are added and their shared
// corner c is taken off once. Here t may lack a weight, in which case it adds nothing to w.
void A_bilcpt(cpoint a, cpoint b, cpoint c, double s, cpoint t, cpoint* r)
{
    if (!r)
        return;
    cpoint o;
    o.x = a.x + b.x - c.x + s * t.x;
    o.y = a.y + b.y - c.y + s * t.y;
    o.z = is2d(a) ? DBL_MAX : a.z + b.z - c.z + s * t.z;
    o.w = israt(a) ? a.w + b.w - c.w + s * (israt(t) ? t.w : 0.0) : -DBL_MAX;
    *r = o;
}
void A_compoi(double a, point p, double b, point q, point* r)
{
    if (r)
        *r = point{a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z};
}
void A_updpoi(double s, point p, point* r)
{
    if (!r)
        return;
    r->x += s * p.x;
    r->y += s * p.y;
    r->z += s * p.z;
}
// With perpendicular unit vectors u and v, a = r cos t and b = r sin t give the point at angle t
// on a circle round c.
void A_cirpoi(point c, double a, point u, double b, point v, point* r)
{
    if (r)
        *r = point{c.x + a * u.x + b * v.x, c.y + a * u.y + b * v.y, c.z + a * u.z + b * v.z};
}
// Applies a 4 by 4 matrix to the column (x, y, z, 1), so translation sits in column 3: an identity
// with T[0][3] = 5 moves (1, 2, 3) to (6, 2, 3). A missing or smaller matrix leaves the point
// unchanged.
void A_trapoi(point p, const rmatrix* m, point* r)
{
    if (!r)
        return;
    if (!m || !m->rows || m->last_row < 3 || m->last_col < 3) {
        *r = p;
        return;
    }
    double* const* T = m->rows;
    double d = T[3][0] * p.x + T[3][1] * p.y + T[3][2] * p.z + T[3][3];
    // A zero divisor means that the image lies at infinity; dividing by 1 keeps the result free of
    // a division by zero.
    if (d == 0.0)
        d = 1.0;
    point o;
    o.x = (T[0][0] * p.x + T[0][1] * p.y + T[0][2] * p.z + T[0][3]) / d;
    o.y = (T[1][0] * p.x + T[1][1] * p.y + T[1][2] * p.z + T[1][3]) / d;
    o.z = (T[2][0] * p.x + T[2][1] * p.y + T[2][2] * p.z + T[2][3]) / d;
    *r = o;
}

} // extern "C"

extern "C" {

void U_inigcp(gcpsettings* s)
{
    if (!s)
        return;
    s->max_iterations = 50;
    s->samples = 0;
    s->step = 0.0;
}

// Measures each point against the first, not against each other, so two points may lie up to twice
// tol apart. An empty list counts as collapsed and pts[0] is then never read.
static bool collapsed(const std::vector<point>& pts, double tol)
{
    for (const point& q : pts)
        if (dist3(q, pts[0]) > tol)
            return false;
    return true;
}

short E_curcpd(const curve* c, double tol, short* flag)
{
    clear();
    // Cleared before the checks, so a failing call also leaves a defined answer.
    if (flag)
        *flag = 0;
    if (check_curve(c, "E_curcpd"))
        return 1;
    // The negated test refuses NaN as well as negative values; zero is allowed and asks for
    // coinciding points.
    if (!(tol >= 0.0))
        return fail(19, "E_curcpd");
    std::vector<point> pts;
    for (int i = 0; i <= c->polygon->last; ++i)
        pts.push_back(A_exteco(c->polygon->points[i]));
    if (flag)
        *flag = collapsed(pts, tol) ? 1 : 0;
    return 0;
}

// Bits 0 and 1 of the mask stand for the first and last net rows, bits 2 and 3 for the first and
// last columns; second receives the number of bits set. A surface pinched at both column ends
// gives 4 + 8 = 12 and a count of 2.
short E_surcpd(const surface* s, double tol, unsigned* first, unsigned* second)
{
    clear();
    if (check_surface(s, "E_surcpd"))
        return 1;
    if (!(tol >= 0.0))
        return fail(19, "E_surcpd");
    const int n = s->net->last_u, m = s->net->last_v;
    unsigned bits = 0, count = 0;
    std::vector<point> a, b, c, d;
    // Each side is collected as places without weights, since poles often repeat one place under
    // different weights. The order a, b, c, d fixes the bit numbers below.
    for (int j = 0; j <= m; ++j) {
        a.push_back(A_exteco(s->net->rows[0][j]));
        b.push_back(A_exteco(s->net->rows[n][j]));
    }
    for (int i = 0; i <= n; ++i) {
        c.push_back(A_exteco(s->net->rows[i][0]));
        d.push_back(A_exteco(s->net->rows[i][m]));
    }
    const std::vector<point>* sides[4] = {&a, &b, &c, &d};
    for (int k = 0; k < 4; ++k)
        if (collapsed(*sides[k], tol)) {
            bits |= 1u << k;
            ++count;
        }
    if (first)
        *first = bits;
    if (second)
        *second = count;
    return 0;
}

} // extern "C"
