// Point and vector geometry, lines, planes, frames and boxes.
#include "spx_core.hpp"

#include <algorithm>

using namespace spx;

extern "C" {

// The point arguments here are copies, so r may be the address of a variable also passed as an
// input; a null r makes the call do nothing. The small vector routines below follow the same
// pattern.
void G_vecmak(double x, double y, double z, point* r)
{
    if (r)
        *r = point{x, y, z};
}
void G_vecdif(point p, point q, point* r)
{
    if (r)
        *r = point{p.x - q.x, p.y - q.y, p.z - q.z};
}
// Runs from p to q, the opposite sign of G_vecdif: for p = (1,0,0) and q = (4,0,0) this gives x =
// 3, while G_vecdif gives -3. Swapping the two flips directions and line parameters.
void G_vecdir(point p, point q, point* r)
{
    if (r)
        *r = point{q.x - p.x, q.y - p.y, q.z - p.z};
}
void G_veccro(point p, point q, point* r)
{
    if (r)
        *r = point{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
void G_veccmb(double a, point p, double b, point q, point* r)
{
    if (r)
        *r = point{a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z};
}
void G_vecscp(point p, double s, point* r)
{
    if (r)
        *r = point{p.x * s, p.y * s, p.z * s};
}
void G_vecpfv(point p, double s, point v, point* r)
{
    if (r)
        *r = point{p.x + s * v.x, p.y + s * v.y, p.z + s * v.z};
}
// The value is both returned and stored, so callers that need only the return value pass a null r.
double G_vecdot(point p, point q, double* r)
{
    double d = p.x * q.x + p.y * q.y + p.z * q.z;
    if (r)
        *r = d;
    return d;
}
double G_vecmag(point p, double* r)
{
    double d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (r)
        *r = d;
    return d;
}
double G_dispop(point p, point q, double* r)
{
    double d = dist3(p, q);
    if (r)
        *r = d;
    return d;
}
double G_discpp(cpoint p, cpoint q, double* r)
{
    double d = dist3(A_exteco(p), A_exteco(q));
    if (r)
        *r = d;
    return d;
}
short G_vecnor(point p, point* unit)
{
    clear();
    double l = G_vecmag(p, nullptr);
    // Written as a negated comparison so that a NaN length fails too. On failure unit keeps its
    // old contents.
    if (!(l > 1e-14) || !std::isfinite(l))
        return fail(17, "G_vecnor");
    if (unit)
        *unit = point{p.x / l, p.y / l, p.z / l};
    return 0;
}
short G_vecnip(point* p)
{
    clear();
    if (!p)
        return fail(17, "G_vecnip");
    double l = G_vecmag(*p, nullptr);
    if (!(l > 1e-14) || !std::isfinite(l))
        return fail(17, "G_vecnip");
    *p = point{p->x / l, p->y / l, p->z / l};
    return 0;
}
// Compares axis by axis, so the tolerance region is a cube and not a sphere: with tol = 1, (0,0,0)
// and (1,1,1) match although they lie about 1.73 apart.
short G_arepos(point p, point q, double tol)
{
    return (std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol && std::fabs(p.z - q.z) <= tol) ? 1 : 0;
}

// The normal is stored at whatever length it is given; G_reflcp scales its own copy to unit
// length.
void G_makpln(plane* r, point p, point normal)
{
    if (r) {
        r->point = p;
        r->normal = normal;
    }
}
void G_makln1(lineseg* r, point a, point b, short bounded)
{
    if (r) {
        r->origin = a;
        // The direction keeps the full length from a to b, so parameter 0 is a and parameter 1 is
        // b. The bounded tests in G_intlnl and G_prjpln depend on this; normalising here would
        // change what their 0 to 1 range covers.
        G_vecdir(a, b, &r->direction);
        r->bounded = bounded;
    }
}
void G_makln2(lineseg* r, point o, point d, short bounded)
{
    if (r) {
        r->origin = o;
        r->direction = d;
        r->bounded = bounded;
    }
}
void G_linbre(lineseg l, point* o, point* d, short* bounded)
{
    if (o)
        *o = l.origin;
    if (d)
        *d = l.direction;
    if (bounded)
        *bounded = l.bounded;
}
// Mirrors the point given by A_exteco, then puts the weight back for rational input. With the
// plane z = 1 and a point at z = 3, d is 2 and the image lands at z = 3 - 4 = -1.
void G_reflcp(cpoint p, plane pl, cpoint* r)
{
    if (!r)
        return;
    point n = pl.normal;
    double l = G_vecmag(n, nullptr);
    // A zero normal defines no mirror plane, so the input is handed back unchanged instead of
    // dividing by zero.
    if (!(l > 0.0)) {
        *r = p;
        return;
    }
    n = point{n.x / l, n.y / l, n.z / l};
    const double w = A_extwei(p);
    point e = A_exteco(p);
    double d = (e.x - pl.point.x) * n.x + (e.y - pl.point.y) * n.y + (e.z - pl.point.z) * n.z;
    point m{e.x - 2 * d * n.x, e.y - 2 * d * n.y, e.z - 2 * d * n.z};
    cpoint o;
    if (israt(p))
        A_weight(m, w, &o);
    else
        A_poicpt(m, &o);
    // The reflection computes an ordinary z, so 2D input gets its DBL_MAX z back as the last step.
    if (is2d(p))
        o.z = DBL_MAX;
    *r = o;
}

// Finds the parameters of closest approach of the two lines and blends the two nearest points with
// equal weights. Skew lines therefore also report found = 1. A return of 0 with found = 0 means
// parallel lines or a parameter outside a bounded line, not an error. Example: origin (0,0,0) with
// direction (2,0,0) and origin (1,-1,0) with direction (0,4,0) give det = 64, s1 = 32/64 = 0.5, s2
// = 16/64 = 0.25, and both points are (1,0,0).
short G_intlnl(lineseg a, lineseg b, point* result, double* ta, double* tb, short* found)
{
    clear();
    const char* rname = "G_INTLNL";
    if (found)
        *found = 0;
    const point d1 = a.direction, d2 = b.direction;
    const double d11 = G_vecdot(d1, d1, nullptr), d22 = G_vecdot(d2, d2, nullptr), d12 = G_vecdot(d1, d2, nullptr);
    if (!(d11 > 0.0) || !(d22 > 0.0))
        return fail(17, rname);
    point w;
    G_vecdif(b.origin, a.origin, &w);
    const double w1 = G_vecdot(w, d1, nullptr), w2 = G_vecdot(w, d2, nullptr);
    const double det = d11 * d22 - d12 * d12;
    // det equals d11 * d22 times the squared sine of the angle between the lines, so scaling by
    // d11 * d22 makes the test independent of direction lengths; the limit is a sine of about
    // 1e-6.
    if (std::fabs(det) <= 1e-12 * d11 * d22)
        return 0; // parallel
    const double n1 = w1 * d22 - d12 * w2, n2 = w1 * d12 - d11 * w2;
    if (M_chkfop(n1, det, 4) || M_chkfop(n2, det, 4))
        return fail(11, rname);
    const double s1 = n1 / det, s2 = n2 / det;
    // Slack in parameter units, so that segments meeting at an end point are not lost to rounding.
    // An accepted parameter is not clamped and may lie slightly outside 0 to 1.
    const double eps = 1e-12;
    if ((a.bounded && (s1 < -eps || s1 > 1 + eps)) || (b.bounded && (s2 < -eps || s2 > 1 + eps)))
        return 0;
    point q1, q2;
    G_vecpfv(a.origin, s1, d1, &q1);
    G_vecpfv(b.origin, s2, d2, &q2);
    if (result)
        A_compoi(0.5, q1, 0.5, q2, result);
    if (ta)
        *ta = s1;
    if (tb)
        *tb = s2;
    if (found)
        *found = 1;
    return 0;
}

short G_prjpln(lineseg l, point p, point* foot, double* t, short* found)
{
    clear();
    if (found)
        *found = 0;
    const double dd = G_vecdot(l.direction, l.direction, nullptr);
    if (!(dd > 0.0))
        return fail(17, "G_prjpln");
    point w;
    G_vecdif(p, l.origin, &w);
    // Dividing by the squared length gives the parameter in units of the direction vector,
    // whatever its length.
    const double s = G_vecdot(w, l.direction, nullptr) / dd;
    // The range check is exact, and a foot beyond a bounded line leaves foot and t untouched, with
    // found = 0 and a return of 0.
    if (l.bounded && (s < 0.0 || s > 1.0))
        return 0;
    if (foot)
        G_vecpfv(l.origin, s, l.direction, foot);
    if (t)
        *t = s;
    if (found)
        *found = 1;
    return 0;
}

short G_displn(point origin, point direction, short bounded, point p, double* distance)
{
    clear();
    const double dd = G_vecdot(direction, direction, nullptr);
    if (!(dd > 0.0))
        return fail(17, "G_displn");
    point w;
    G_vecdif(p, origin, &w);
    double s = G_vecdot(w, direction, nullptr) / dd;
    // Clamping moves a foot beyond either end to that end, so a bounded line always yields a
    // distance where G_prjpln would report nothing found.
    if (bounded)
        s = std::min(1.0, std::max(0.0, s));
    point f;
    G_vecpfv(origin, s, direction, &f);
    if (distance)
        *distance = dist3(p, f);
    return 0;
}

short G_disqab(point p, point a, point b, double* distance)
{
    clear();
    point d;
    G_vecdir(a, b, &d);
    const double dd = G_vecdot(d, d, nullptr);
    // Coinciding a and b leave no direction to project on, so the distance to a is used.
    if (!(dd > 0.0)) {
        if (distance)
            *distance = dist3(p, a);
        return 0;
    }
    point w;
    G_vecdif(p, a, &w);
    const double s = G_vecdot(w, d, nullptr) / dd;
    if (s < 0.0 || s > 1.0) {
        // -1.0 signals that the perpendicular foot misses the segment; the return value is still
        // 0, so callers must test the distance itself. G_dispab gives the distance to the nearer
        // end instead.
        if (distance)
            *distance = -1.0;
        return 0;
    }
    point f;
    G_vecpfv(a, s, d, &f);
    if (distance)
        *distance = dist3(p, f);
    return 0;
}

short G_dispab(point p, point a, point b, double* distance)
{
    clear();
    point d;
    G_vecdir(a, b, &d);
    const double dd = G_vecdot(d, d, nullptr);
    // Stays 0 when a and b coincide, which makes f equal to a and avoids the division.
    double s = 0.0;
    if (dd > 0.0) {
        point w;
        G_vecdif(p, a, &w);
        s = std::min(1.0, std::max(0.0, G_vecdot(w, d, nullptr) / dd));
    }
    point f;
    G_vecpfv(a, s, d, &f);
    if (distance)
        *distance = dist3(p, f);
    return 0;
}

// Makes sure indices 0 to 3 exist in both directions before a caller writes through m->rows.
// Matrices accepted by M_isrman are requested through M_getrma; others must already be large
// enough. It calls fail itself, so callers just return 1.
static short prepare44(rmatrix* m, stacks* ws, const char* rname)
{
    if (!m)
        return fail(9, rname);
    if (M_isrman(m)) {
        if (M_getrma(m, 3, 3, 0, 4, ws)) {
            int e = E_errtyp();
            return fail(e ? e : 15, rname);
        }
        return 0;
    }
    if (m->last_row < 3 || m->last_col < 3)
        return fail(9, rname);
    return 0;
}

// Builds the matrix that carries frame A onto frame B, for column vectors with the translation in
// the last column. Only axis lengths are adjusted, so each triad must already be perpendicular.
// With equal axes, oa = (1,0,0) and ob = (0,0,5), the translation is (-1,0,5), which takes oa to
// ob.
short G_traort(point oa, point xa, point ya, point za, point ob, point xb, point yb, point zb, rmatrix* m,
               stacks* ws)
{
    clear();
    const char* rname = "G_traort";
    point a[3] = {xa, ya, za}, b[3] = {xb, yb, zb};
    for (int i = 0; i < 3; ++i)
        if (G_vecnip(&a[i]) || G_vecnip(&b[i]))
            return fail(17, rname);
    if (prepare44(m, ws, rname))
        return 1;
    // x_B-frame point = ob + sum_k c_k b_k with c_k = a_k . (p - oa):
    // R = B A^T, t = ob - R oa.
    double R[3][3];
    const double A[3][3] = {{a[0].x, a[0].y, a[0].z}, {a[1].x, a[1].y, a[1].z}, {a[2].x, a[2].y, a[2].z}};
    const double Bc[3][3] = {{b[0].x, b[0].y, b[0].z}, {b[1].x, b[1].y, b[1].z}, {b[2].x, b[2].y, b[2].z}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                s += Bc[k][i] * A[k][j];
            R[i][j] = s;
        }
    const double o[3] = {oa.x, oa.y, oa.z}, t0[3] = {ob.x, ob.y, ob.z};
    double** T = m->rows;
    for (int i = 0; i < 3; ++i) {
        double s = t0[i];
        for (int j = 0; j < 3; ++j) {
            T[i][j] = R[i][j];
            s -= R[i][j] * o[j];
        }
        T[i][3] = s;
        T[3][i] = 0.0;
    }
    T[3][3] = 1.0;
    return 0;
}

short G_tratrl(point from, point to, rmatrix* m, stacks* ws)
{
    clear();
    const char* rname = "G_tratrl";
    if (prepare44(m, ws, rname))
        return 1;
    double** T = m->rows;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            T[i][j] = (i == j) ? 1.0 : 0.0;
    T[0][3] = to.x - from.x;
    T[1][3] = to.y - from.y;
    T[2][3] = to.z - from.z;
    return 0;
}

void G_boxbre(const minmaxbox* b, double* xmin, double* ymin, double* zmin, double* xmax, double* ymax,
              double* zmax)
{
    if (!b)
        return;
    if (xmin)
        *xmin = b->xmin;
    if (ymin)
        *ymin = b->ymin;
    if (zmin)
        *zmin = b->zmin;
    if (xmax)
        *xmax = b->xmax;
    if (ymax)
        *ymax = b->ymax;
    if (zmax)
        *zmax = b->zmax;
}

double G_boxdia(const minmaxbox* b, double* r)
{
    double d = b ? dist3(point{b->xmin, b->ymin, b->zmin}, point{b->xmax, b->ymax, b->zmax}) : 0.0;
    if (r)
        *r = d;
    return d;
}

// Measures the counterclockwise turn from u to v in the xy plane, in degrees from 0 up to but
// excluding 360; z is ignored. For u = (1,0) and v = (0,-1), atan2 gives -90, which becomes 270.
short G_vecdan(point u, point v, double* angle)
{
    clear();
    const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
    if (!(lu > 1e-14) || !(lv > 1e-14) || !std::isfinite(lu) || !std::isfinite(lv))
        return fail(17, "G_vecdan");
    double a = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y) * (180.0 / 3.14159265358979323846);
    if (a < 0.0)
        a += 360.0;
    // a tiny negative turn rounds up to 360, which the range excludes
    if (a >= 360.0)
        a = 0.0;
    if (angle)
        *angle = a;
    return 0;
}

short G_veccos(point u, point v, double* cosine)
{
    clear();
    const double lu = G_vecmag(u, nullptr), lv = G_vecmag(v, nullptr);
    if (!(lu > 1e-14) || !(lv > 1e-14) || !std::isfinite(lu) || !std::isfinite(lv))
        return fail(17, "G_veccos");
    double c = (u.x * v.x + u.y * v.y + u.z * v.z) / (lu * lv);
    // rounding may leave the quotient just outside the range of acos
    c = std::max(-1.0, std::min(1.0, c));
    if (cosine)
        *cosine = c;
    return 0;
}

// Tests whether b lies within tol of the infinite line through a and c, so b may lie beyond either
// point. The result is a yes or no, not an error status.
short G_aretrl(point a, point b, point c, double tol)
{
    clear();
    const point ac{c.x - a.x, c.y - a.y, c.z - a.z};
    const point ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const double l = G_vecmag(ac, nullptr);
    double d;
    // With a and c practically equal there is no line to measure from, so the distance from a to b
    // decides.
    if (!(l > 1e-14)) {
        d = G_vecmag(ab, nullptr);
    } else {
        point x;
        G_veccro(ab, ac, &x);
        // The cross product length is base times height, so dividing by the base leaves the
        // height: a = (0,0,0), b = (2,3,0), c = (4,0,0) give 12 / 4 = 3.
        d = G_vecmag(x, nullptr) / l;
    }
    return d <= tol ? 1 : 0;
}

} // extern "C"
