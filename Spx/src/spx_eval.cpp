// Evaluation, derivatives, normals, boxes, extension beyond the range,
// arc length and point inversion.
#include "spx_core.hpp"

#include <algorithm>
#include <limits>

using namespace spx;

namespace {

double binom(int a, int b)
{
    // Multiplying before dividing keeps each intermediate value a whole binomial: for a = 5, b = 2
    // it goes 4, then 4 * 5 / 2 = 10. b = 0 gives 1.
    double r = 1.0;
    for (int i = 1; i <= b; ++i)
        r = r * (a - b + i) / i;
    return r;
}

// Parameters beyond the range are clamped to it; only non-finite ones fail.
short clamp_param(double& t, double a, double b, const char* rname)
{
    // Without this test a NaN would come out of max and min as a, since comparisons with it are
    // false, and would pass as the start of the range. In the range [0, 1] a finite 1.7 becomes 1.
    if (!std::isfinite(t))
        return fail(6, rname);
    t = std::min(b, std::max(a, t));
    return 0;
}

// Homogeneous derivatives 0..d of a checked curve at t.
void curve_hders(const curve* c, double t, int side, int d, std::vector<H>& A)
{
    // Needs a checked curve and t within its range. Only the p + 1 points ending at the span index
    // have influence on t.
    const int p = c->degree, n = c->polygon->last;
    const double* U = c->knotvector->knots;
    const int span = find_span(U, n, p, t, side);
    std::vector<std::vector<double>> nd;
    basis_ders(U, span, t, p, std::min(d, p), nd);
    // Orders above the degree stay zero here. For a rational curve the Euclidean derivatives of
    // those orders need not vanish, so rational_ders still works them out.
    A.assign(d + 1, H{0, 0, 0, 0});
    for (int k = 0; k <= std::min(d, p); ++k)
        for (int j = 0; j <= p; ++j)
            A[k] = A[k] + nd[k][j] * toH(c->polygon->points[span - p + j]);
}

// Euclidean derivatives from homogeneous ones (A4.2).
void rational_ders(const std::vector<H>& A, std::vector<point>& C)
{
    // Differentiating A = w * C by the product rule and solving for the k-th derivative of C gives
    // the sum below. It uses the lower orders of C, so k must ascend. With constant weight 1 the
    // correction terms are zero and A is passed on.
    const int d = (int)A.size() - 1;
    C.assign(d + 1, point{0, 0, 0});
    for (int k = 0; k <= d; ++k) {
        point v{A[k].x, A[k].y, A[k].z};
        for (int i = 1; i <= k; ++i) {
            const double f = binom(k, i) * A[i].w;
            v.x -= f * C[k - i].x;
            v.y -= f * C[k - i].y;
            v.z -= f * C[k - i].z;
        }
        C[k] = point{v.x / A[0].w, v.y / A[0].w, v.z / A[0].w};
    }
}

// Side 1 takes the span to the right of a knot and side 2 the one to the left; this matters where
// derivatives jump.
short side_ok(short side, const char* rname) { return (side == 1 || side == 2) ? 0 : fail(7, rname); }

// Surface homogeneous partials Skl for k <= du, l <= dv.
void surface_hders(const surface* s, double u, double v, int su, int sv, int du, int dv,
                   std::vector<std::vector<H>>& S)
{
    const int p = s->degree_u, q = s->degree_v, n = s->net->last_u, m = s->net->last_v;
    const double* U = s->knotvector_u->knots;
    const double* V = s->knotvector_v->knots;
    const int uspan = find_span(U, n, p, u, su), vspan = find_span(V, m, q, v, sv);
    std::vector<std::vector<double>> Nu, Nv;
    // As for curves, partials of an order above the degree are left at zero in the homogeneous
    // result.
    const int du2 = std::min(du, p), dv2 = std::min(dv, q);
    basis_ders(U, uspan, u, p, du2, Nu);
    basis_ders(V, vspan, v, q, dv2, Nv);
    S.assign(du + 1, std::vector<H>(dv + 1, H{0, 0, 0, 0}));
    // The net is first summed in u into q + 1 points, then these in v for each l. temp depends on
    // k alone, so it is reused across the whole row of v orders.
    std::vector<H> temp(q + 1);
    for (int k = 0; k <= du2; ++k) {
        for (int sIdx = 0; sIdx <= q; ++sIdx) {
            temp[sIdx] = H{0, 0, 0, 0};
            for (int r = 0; r <= p; ++r)
                temp[sIdx] = temp[sIdx] + Nu[k][r] * toH(s->net->rows[uspan - p + r][vspan - q + sIdx]);
        }
        for (int l = 0; l <= dv2; ++l)
            for (int sIdx = 0; sIdx <= q; ++sIdx)
                S[k][l] = S[k][l] + Nv[l][sIdx] * temp[sIdx];
    }
}

// A4.4
void rational_sders(const std::vector<std::vector<H>>& A, std::vector<std::vector<point>>& S)
{
    const int du = (int)A.size() - 1, dv = (int)A[0].size() - 1;
    S.assign(du + 1, std::vector<point>(dv + 1, point{0, 0, 0}));
    const double w = A[0][0].w;
    // The order of the loops is needed: each entry uses entries with smaller k or l that must be
    // finished. For k = l = 1 the result is (A11 - w01 * S10 - w10 * S01 - w11 * S00) / w.
    for (int k = 0; k <= du; ++k)
        for (int l = 0; l <= dv; ++l) {
            point v{A[k][l].x, A[k][l].y, A[k][l].z};
            for (int j = 1; j <= l; ++j) {
                double f = binom(l, j) * A[0][j].w;
                v.x -= f * S[k][l - j].x;
                v.y -= f * S[k][l - j].y;
                v.z -= f * S[k][l - j].z;
            }
            for (int i = 1; i <= k; ++i) {
                double f = binom(k, i) * A[i][0].w;
                v.x -= f * S[k - i][l].x;
                v.y -= f * S[k - i][l].y;
                v.z -= f * S[k - i][l].z;
                point v2{0, 0, 0};
                // Collects the terms with weight derivatives in both directions; they share the
                // factor binom(k, i), applied after the loop.
                for (int j = 1; j <= l; ++j) {
                    double g = binom(l, j) * A[i][j].w;
                    v2.x += g * S[k - i][l - j].x;
                    v2.y += g * S[k - i][l - j].y;
                    v2.z += g * S[k - i][l - j].z;
                }
                v.x -= binom(k, i) * v2.x;
                v.y -= binom(k, i) * v2.y;
                v.z -= binom(k, i) * v2.z;
            }
            S[k][l] = point{v.x / w, v.y / w, v.z / w};
        }
}

point cross(point a, point b) { return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(point a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
point add(point a, point b) { return point{a.x + b.x, a.y + b.y, a.z + b.z}; }

} // namespace

extern "C" {

// ders must have room for d + 1 points, the first being the curve point itself. t beyond the range
// is clamped, not refused. d may exceed the degree, up to kMaxDegree.
short N_curder(const curve* c, double t, short side, int d, point* ders)
{
    clear();
    const char* rname = "N_curder";
    if (check_curve(c, rname) || side_ok(side, rname))
        return 1;
    if (d < 0 || d > kMaxDegree)
        return fail(8, rname);
    if (!ders)
        return fail(7, rname);
    const double* U = c->knotvector->knots;
    if (clamp_param(t, U[0], U[c->knotvector->last], rname))
        return 1;
    std::vector<H> A;
    curve_hders(c, t, side, d, A);
    std::vector<point> C;
    rational_ders(A, C);
    for (int k = 0; k <= d; ++k)
        ders[k] = C[k];
    return 0;
}

// The zero-order case of N_curder: no derivative rule is needed, just the division by the weight.
short N_curevn(const curve* c, double t, short side, point* result)
{
    clear();
    const char* rname = "N_curevn";
    if (check_curve(c, rname) || side_ok(side, rname))
        return 1;
    if (!result)
        return fail(7, rname);
    const double* U = c->knotvector->knots;
    if (clamp_param(t, U[0], U[c->knotvector->last], rname))
        return 1;
    std::vector<H> A;
    curve_hders(c, t, side, 0, A);
    *result = euclid(A[0]);
    return 0;
}

// ders is an array of du + 1 row pointers, each to at least dv + 1 points; entry [k][l] is the
// partial of order k in u and l in v.
short N_surder(const surface* s, double u, double v, short su, short sv, short triangular, int du, int dv,
               point** ders)
{
    clear();
    const char* rname = "N_surder";
    if (check_surface(s, rname) || side_ok(su, rname) || side_ok(sv, rname))
        return 1;
    if (du < 0 || dv < 0 || du > kMaxDegree || dv > kMaxDegree)
        return fail(8, rname);
    if (!ders)
        return fail(7, rname);
    for (int k = 0; k <= du; ++k)
        if (!ders[k])
            return fail(7, rname);
    const double* U = s->knotvector_u->knots;
    const double* V = s->knotvector_v->knots;
    if (clamp_param(u, U[0], U[s->knotvector_u->last], rname) ||
        clamp_param(v, V[0], V[s->knotvector_v->last], rname))
        return 1;
    std::vector<std::vector<H>> A;
    surface_hders(s, u, v, su, sv, du, dv, A);
    std::vector<std::vector<point>> S;
    rational_sders(A, S);
    // With triangular equal to 1, entries above the total order are left unwritten. For du = 2 and
    // dv = 1, dmax is 2 and just [2][1] is skipped.
    const int dmax = std::max(du, dv);
    for (int k = 0; k <= du; ++k)
        for (int l = 0; l <= dv; ++l)
            if (triangular != 1 || k + l <= dmax)
                ders[k][l] = S[k][l];
    return 0;
}

short N_surevn(const surface* s, double u, double v, short su, short sv, point* result)
{
    clear();
    const char* rname = "N_surevn";
    if (check_surface(s, rname) || side_ok(su, rname) || side_ok(sv, rname))
        return 1;
    if (!result)
        return fail(7, rname);
    const double* U = s->knotvector_u->knots;
    const double* V = s->knotvector_v->knots;
    if (clamp_param(u, U[0], U[s->knotvector_u->last], rname) ||
        clamp_param(v, V[0], V[s->knotvector_v->last], rname))
        return 1;
    std::vector<std::vector<H>> A;
    surface_hders(s, u, v, su, sv, 0, 0, A);
    *result = euclid(A[0][0]);
    return 0;
}

// The four outputs are optional. The point and the tangents are written before the normal is
// known, so they are valid even when the call then fails with type 17. Errors in the input carry
// the name of N_surder, which does the checking.
short N_surnor(const surface* s, double u, double v, short su, short sv, point* result, point* pu, point* pv,
               point* normal)
{
    clear();
    const char* rname = "N_surnor";
    point d0[3], d1[3], d2[3];
    point* D[3] = {d0, d1, d2};
    if (N_surder(s, u, v, su, sv, 0, 2, 2, D))
        return 1;
    if (result)
        *result = D[0][0];
    if (pu)
        *pu = D[1][0];
    if (pv)
        *pv = D[0][1];
    point n = cross(D[1][0], D[0][1]);
    // Dividing the cross product's length by this product gives the sine of the angle between the
    // tangents, so the test does not depend on the size of the surface. The floor keeps scale
    // positive when a tangent vanishes.
    const double scale = std::max(norm(D[1][0]) * norm(D[0][1]), 1e-300);
    if (norm(n) <= 1e-12 * scale || norm(n) < 1e-280) {
        // Degenerate point: the limit of the normal moving into the surface.
        const double hu = (su == 2) ? -1.0 : 1.0, hv = (sv == 2) ? -1.0 : 1.0;
        // a and b are the u and v derivatives of the cross product of the tangents. A small step
        // into the surface changes the vanishing normal by about hu * a + hv * b, and side 2 steps
        // backwards, hence the signs.
        point a = add(cross(D[2][0], D[0][1]), cross(D[1][0], D[1][1]));
        point b = add(cross(D[1][1], D[0][1]), cross(D[1][0], D[0][2]));
        n = point{hu * a.x + hv * b.x, hu * a.y + hv * b.y, hu * a.z + hv * b.z};
        // The two contributions can cancel or both vanish; each direction is then tried by itself,
        // u first.
        if (norm(n) < 1e-280)
            n = point{hu * a.x, hu * a.y, hu * a.z};
        if (norm(n) < 1e-280)
            n = point{hv * b.x, hv * b.y, hv * b.z};
    }
    const double l = norm(n);
    // The negated comparison also catches NaN. No direction could be found, for instance where the
    // first and second partials all vanish.
    if (!(l > 0.0) || !std::isfinite(l))
        return fail(17, rname);
    if (normal)
        *normal = point{n.x / l, n.y / l, n.z / l};
    return 0;
}

static void grow(minmaxbox& b, point p)
{
    b.xmin = std::min(b.xmin, p.x);
    b.ymin = std::min(b.ymin, p.y);
    b.zmin = std::min(b.zmin, p.z);
    b.xmax = std::max(b.xmax, p.x);
    b.ymax = std::max(b.ymax, p.y);
    b.zmax = std::max(b.zmax, p.z);
}

// With the positive weights check_curve demands, the curve lies in the hull of its control points.
// The box therefore encloses the curve but can be larger than it.
short N_curbox(const curve* c, minmaxbox* box)
{
    clear();
    const char* rname = "N_curbox";
    if (check_curve(c, rname))
        return 1;
    if (!box)
        return fail(7, rname);
    // Starts inside out, so that the first point sets both limits in each direction.
    minmaxbox b{DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
    for (int i = 0; i <= c->polygon->last; ++i)
        grow(b, A_exteco(c->polygon->points[i]));
    *box = b;
    return 0;
}

short N_surbox(const surface* s, minmaxbox* box)
{
    clear();
    const char* rname = "N_surbox";
    if (check_surface(s, rname))
        return 1;
    if (!box)
        return fail(7, rname);
    minmaxbox b{DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
    for (int i = 0; i <= s->net->last_u; ++i)
        for (int j = 0; j <= s->net->last_v; ++j)
            grow(b, A_exteco(s->net->rows[i][j]));
    *box = b;
    return 0;
}

short N_surtyp(const surface* s, double, short* type, point* vector)
{
    clear();
    if (check_surface(s, "N_surtyp"))
        return 1;
    if (type)
        *type = 0;
    if (vector)
        *vector = point{0, 0, 0};
    return 0;
}

// Fills a, b and c with the values for the second u, the mixed and the second v partial; null
// pointers are skipped. The double after the surface is not read.
short N_surbod(const surface* s, double, double* a, double* b, double* c)
{
    clear();
    const char* rname = "N_surbod";
    if (check_surface(s, rname))
        return 1;
    const int p = s->degree_u, q = s->degree_v, n = s->net->last_u, m = s->net->last_v;
    const double* U = s->knotvector_u->knots;
    const double* V = s->knotvector_v->knots;
    std::vector<point> E((size_t)(n + 1) * (m + 1));
    // The points are converted once up front because each takes part in several differences below.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            E[(size_t)i * (m + 1) + j] = A_exteco(s->net->rows[i][j]);
    auto at = [&](int i, int j) { return E[(size_t)i * (m + 1) + j]; };
    auto diff = [](point x, point y, double f) { return point{(x.x - y.x) * f, (x.y - y.y) * f, (x.z - y.z) * f}; };
    // Derivative nets of the B-spline (control points of the derivative
    // surfaces); their largest norms bound the derivatives.
    double buu = 0.0, buv = 0.0, bvv = 0.0;
    // Below degree 2 there is no second derivative in this direction, and the bound stays 0.
    for (int j = 0; j <= m; ++j)
        for (int i = 0; p >= 2 && i + 2 <= n; ++i) {
            // d1 and d2 belong to two neighbouring first-derivative points, d3 to the
            // second-derivative point between them. For p = 2, knots 0 0 0 1 1 1 and x values 0,
            // 1, 4: the first differences are 2 and 6, the second is 4.
            double d1 = U[i + p + 1] - U[i + 1], d2 = U[i + p + 2] - U[i + 2], d3 = U[i + p + 1] - U[i + 2];
            // Repeated knots can make a length zero; no such derivative point exists, and dividing
            // would give infinity.
            if (d1 <= 0 || d2 <= 0 || d3 <= 0)
                continue;
            point q0 = diff(at(i + 1, j), at(i, j), p / d1), q1 = diff(at(i + 2, j), at(i + 1, j), p / d2);
            buu = std::max(buu, norm(diff(q1, q0, (p - 1) / d3)));
        }
    for (int i = 0; i <= n; ++i)
        for (int j = 0; q >= 2 && j + 2 <= m; ++j) {
            double d1 = V[j + q + 1] - V[j + 1], d2 = V[j + q + 2] - V[j + 2], d3 = V[j + q + 1] - V[j + 2];
            if (d1 <= 0 || d2 <= 0 || d3 <= 0)
                continue;
            point q0 = diff(at(i, j + 1), at(i, j), q / d1), q1 = diff(at(i, j + 2), at(i, j + 1), q / d2);
            bvv = std::max(bvv, norm(diff(q1, q0, (q - 1) / d3)));
        }
    // The mixed partial comes from the twist of each net cell, the amount by which its fourth
    // corner leaves the parallelogram of the others. A unit bilinear patch with one corner lifted
    // by 1 gives 1.
    for (int i = 0; i + 1 <= n; ++i)
        for (int j = 0; j + 1 <= m; ++j) {
            double du = U[i + p + 1] - U[i + 1], dv = V[j + q + 1] - V[j + 1];
            if (du <= 0 || dv <= 0)
                continue;
            point x = at(i + 1, j + 1), y = at(i, j + 1), z = at(i + 1, j), w = at(i, j);
            point t{x.x - y.x - z.x + w.x, x.y - y.y - z.y + w.y, x.z - y.z - z.z + w.z};
            buv = std::max(buv, norm(t) * p * q / (du * dv));
        }
    if (a)
        *a = buu;
    if (b)
        *b = buv;
    if (c)
        *c = bvv;
    return 0;
}

} // extern "C"

namespace {

// The working curve continued to t beyond its range: kind 6 linearly (a
// straight segment on the end tangent), otherwise the end polynomial itself.
short extend_crv(Crv& w, double t, int kind, const char* rname)
{
    const int p = w.p;
    const double a = w.U.front(), b = w.U.back();
    // Both callers have already dealt with t in [a, b], so what follows works strictly outside the
    // range and t - a or t - b is not zero.
    if (t > a && t < b)
        return 0;
    const bool atEnd = t >= b;
    if (kind == 6) {
        // Tangent at the end from the end leg.
        const int n = w.n();
        std::vector<double> Uo = w.U;
        if (atEnd) {
            H B = w.P[n], N = w.P[n - 1];
            point pb = euclid(B), pn = euclid(N);
            // Euclidean derivative at the end of a rational or polynomial curve.
            const double f = p * (N.w / B.w) / (Uo[n + p] - Uo[n]);
            // The last leg of the polygon gives the direction, and f turns it into the derivative
            // with respect to the parameter, so the segment carries on at the same speed.
            point d{(pb.x - pn.x) * f, (pb.y - pn.y) * f, (pb.z - pn.z) * f};
            // p new points at equal steps along the tangent; equal spacing makes a Bezier segment
            // of degree p a line at constant speed. For p = 3 and t - b = 3 the steps are 1, 2, 3.
            // They share the end weight, so the segment is polynomial.
            for (int i = 1; i <= p; ++i) {
                double s = (t - b) * i / p;
                point e{pb.x + s * d.x, pb.y + s * d.y, pb.z + s * d.z};
                w.P.push_back(B.w * H{e.x, e.y, e.z, 1.0});
            }
            // Old end had p+1 copies of b; keep p of them, then p+1 copies of t.
            std::vector<double> K2(Uo.begin(), Uo.end() - 1);
            // For p = 2, knots 0 0 0 1 1 1 and t = 1.5 the result is 0 0 0 1 1 1.5 1.5 1.5, and
            // the points grow from 3 to 5, which fits n + p + 1.
            for (int i = 0; i <= p; ++i)
                K2.push_back(t);
            w.U = K2;
        } else {
            H B = w.P[0], N = w.P[1];
            point pb = euclid(B), pn = euclid(N);
            const double f = p * (N.w / B.w) / (Uo[p + 1] - Uo[1]);
            point d{(pn.x - pb.x) * f, (pn.y - pb.y) * f, (pn.z - pb.z) * f};
            std::vector<H> P2;
            // Counts down because the farthest point, the one at t, becomes the first point of the
            // curve.
            for (int i = p; i >= 1; --i) {
                double s = (t - a) * i / p; // negative
                point e{pb.x + s * d.x, pb.y + s * d.y, pb.z + s * d.z};
                P2.push_back(B.w * H{e.x, e.y, e.z, 1.0});
            }
            P2.insert(P2.end(), w.P.begin(), w.P.end());
            w.P.swap(P2);
            // Mirror of the other end: p + 1 copies of t, then the old knots less one copy of a.
            std::vector<double> K2(p + 1, t);
            K2.insert(K2.end(), Uo.begin() + 1, Uo.end());
            w.U = K2;
        }
        return 0;
    }
    // Natural continuation: make the end span a Bezier segment and extrapolate
    // it by de Casteljau's algorithm.
    const int n0 = w.n();
    if (atEnd) {
        // The last knot before the end run, so [c, b] is the last span. In 0 0 0 0.5 1 1 1 with p
        // = 2, n0 is 3 and c is 0.5.
        const double c = w.U[n0];
        int mult = 0;
        for (double k : w.U)
            if (k == c)
                ++mult;
        // With c at multiplicity p, the last p + 1 points are the Bezier points of [c, b]. If c is
        // a itself, the curve has a single span and the points are that already.
        if (c > a && mult < p)
            insert_knot(w, c, p - mult);
        const int n = w.n();
        // The local parameter of t, above 1 here: c = 0.5, b = 1 and t = 1.5 give s = 2. Computed
        // after the insertion, but it depends on c, b and t alone.
        const double s = (t - c) / (b - c);
        std::vector<H> T(w.P.begin() + (n - p), w.P.end());
        std::vector<H> left(p + 1);
        left[0] = T[0];
        // Each round leaves in T[0] one more point of the polygon for [c, t]. The segment is the
        // same polynomial on a longer interval, so the shape up to b does not change.
        for (int r = 1; r <= p; ++r) {
            for (int i = 0; i <= p - r; ++i)
                T[i] = (1.0 - s) * T[i] + s * T[i + 1];
            left[r] = T[0];
        }
        for (int i = 0; i <= p; ++i)
            w.P[n - p + i] = left[i];
        // The whole end run moves from b to t; b does not remain as a knot.
        for (int i = 0; i <= p; ++i)
            w.U[w.U.size() - 1 - i] = t;
    } else {
        // The first knot after the start run, so [a, c] is the first span; the steps mirror those
        // at the end.
        const double c = w.U[p + 1];
        int mult = 0;
        for (double k : w.U)
            if (k == c)
                ++mult;
        if (c < b && mult < p)
            insert_knot(w, c, p - mult);
        // Negative, as t lies before a. The polygon for [t, c] is read off the last entry of each
        // round instead of the first.
        const double s = (t - a) / (c - a);
        std::vector<H> T(w.P.begin(), w.P.begin() + p + 1);
        std::vector<H> right(p + 1);
        right[p] = T[p];
        for (int r = 1; r <= p; ++r) {
            for (int i = 0; i <= p - r; ++i)
                T[i] = (1.0 - s) * T[i] + s * T[i + 1];
            right[p - r] = T[p - r];
        }
        for (int i = 0; i <= p; ++i)
            w.P[i] = right[i];
        for (int i = 0; i <= p; ++i)
            w.U[i] = t;
    }
    // Extrapolated weights can reach zero or less. For p = 1 with weights 1 and 0.5 on [0, 1],
    // extending to t = 2 gives -1 + 1 = 0 and the call fails. The linear kind returns earlier and
    // reuses a positive weight.
    if (w.rat)
        for (const H& h : w.P)
            if (!(h.w > 0.0))
                return fail(5, rname);
    return 0;
}

} // namespace

extern "C" {

// Within the range it just evaluates: out is not touched and flag stays 0. Beyond it, the extended
// curve goes to out, which may be c itself, and flag becomes 1. result may be null.
short N_cureve(const curve* c, double t, point* result, short kind, curve* out, short* flag, point*, stacks* ws)
{
    clear();
    const char* rname = "N_cureve";
    if (flag)
        *flag = 0;
    if (check_curve(c, rname))
        return 1;
    if (kind != 2 && kind != 3 && kind != 4 && kind != 6)
        return fail(13, rname);
    if (!std::isfinite(t))
        return fail(6, rname);
    const double* U = c->knotvector->knots;
    const double a = U[0], b = U[c->knotvector->last];
    if (t >= a && t <= b) {
        if (result)
            return N_curevn(c, t, t < b ? 1 : 2, result);
        return 0;
    }
    if (!out)
        return fail(1, rname);
    Crv w = load(c);
    if (extend_crv(w, t, kind, rname))
        return 1;
    // w is a separate copy, so it stays valid while store replaces the parts of c when out is c.
    if (store(w, out, out == c, rname, ws, ws))
        return 1;
    if (flag)
        *flag = 1;
    if (result) {
        // t is now an end of the stored curve's range, so this evaluates exactly at the new end.
        return N_curevn(out, t, 1, result);
    }
    return 0;
}

short N_sureve(const surface* s, double u, double v, short, short kind, surface* out, short* flag, point* result,
               short, stacks* ws)
{
    clear();
    const char* rname = "N_sureve";
    if (flag)
        *flag = 0;
    if (check_surface(s, rname))
        return 1;
    if (kind != 2 && kind != 3 && kind != 4 && kind != 6)
        return fail(13, rname);
    if (!std::isfinite(u) || !std::isfinite(v))
        return fail(6, rname);
    // out is required even when u and v lie in the range: unlike N_cureve, this routine stores the
    // surface in either case and tells through flag whether it grew.
    if (!out)
        return fail(2, rname);
    Srf w = load(s);
    bool extended = false;
    // u is handled first, and the v pass then works on the surface already extended in u. This
    // fills the corner when both parameters lie outside.
    for (int dir = 1; dir <= 2; ++dir) {
        const double t = dir == 1 ? u : v;
        const std::vector<double>& K = dir == 1 ? w.U : w.V;
        if (t >= K.front() && t <= K.back())
            continue;
        const int count = dir == 1 ? w.nv : w.nu;
        std::vector<Crv> rows;
        // The surface is taken as a family of curves running in the extended direction, one for
        // each index of the other direction.
        for (int k = 0; k <= count; ++k) {
            Crv c = row_curve(w, k, dir);
            if (extend_crv(c, t, kind, rname))
                return 1;
            rows.push_back(std::move(c));
        }
        // The knots of the first curve serve for the whole family: the extension changes knots
        // according to degree, knots and t, which the curves share, and not according to points.
        Srf x = w;
        if (dir == 1) {
            x.U = rows[0].U;
            x.nu = rows[0].n();
        } else {
            x.V = rows[0].U;
            x.nv = rows[0].n();
        }
        // The new counts must be set before this, since at() finds its place by nv.
        x.P.assign((size_t)(x.nu + 1) * (x.nv + 1), H{0, 0, 0, 0});
        for (int k = 0; k <= count; ++k)
            for (int i = 0; i <= rows[k].n(); ++i) {
                if (dir == 1)
                    x.at(i, k) = rows[k].P[i];
                else
                    x.at(k, i) = rows[k].P[i];
            }
        w = std::move(x);
        extended = true;
    }
    if (store(w, out, out == s, rname, ws, ws))
        return 1;
    if (flag)
        *flag = extended ? 1 : 0;
    if (result) {
        // The side is chosen so that a parameter at the upper end of the stored surface is taken
        // from the left.
        const double* U = out->knotvector_u->knots;
        const double* V = out->knotvector_v->knots;
        return N_surevn(out, u, v, u < U[out->knotvector_u->last] ? 1 : 2, v < V[out->knotvector_v->last] ? 1 : 2,
                        result);
    }
    return 0;
}

} // extern "C"

namespace {

// Gauss-Legendre, 8 nodes on [-1, 1].
const double kGx[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                       0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
// The weights add up to 2, the length of [-1, 1]. Eight nodes integrate polynomials up to degree
// 15 exactly, save for rounding.
const double kGw[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                       0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

// Length of the first derivative, so its integral over the parameter is arc length. At a knot the
// right-hand span counts.
double speed(const curve* c, double t)
{
    std::vector<H> A;
    curve_hders(c, t, 1, 1, A);
    std::vector<point> C;
    rational_ders(A, C);
    return norm(C[1]);
}

double gauss(const curve* c, double a, double b)
{
    // Maps the nodes onto [a, b]: m is the midpoint and h half the width, which also scales the
    // sum.
    const double h = 0.5 * (b - a), m = 0.5 * (a + b);
    double s = 0.0;
    for (int i = 0; i < 8; ++i)
        s += kGw[i] * speed(c, m + h * kGx[i]);
    return s * h;
}

// whole is the estimate for [a, b] that the caller already has. When the two halves agree with it
// within tol, their sum is returned; otherwise each half is refined with half the tolerance. The
// depth limit ends the recursion where a cusp prevents agreement.
double adaptive(const curve* c, double a, double b, double whole, double tol, int depth)
{
    const double m = 0.5 * (a + b);
    const double l = gauss(c, a, m), r = gauss(c, m, b);
    if (depth >= 12 || std::fabs(l + r - whole) <= tol)
        return l + r;
    return adaptive(c, a, m, l, 0.5 * tol, depth + 1) + adaptive(c, m, b, r, 0.5 * tol, depth + 1);
}

// Arc length from t0 to t1 (t0 <= t1), span by span.
double length(const curve* c, double t0, double t1, double tol)
{
    const double* U = c->knotvector->knots;
    const int m = c->knotvector->last;
    double total = 0.0, a = t0;
    // The speed is smooth inside a span but can jump at a knot, so no integral crosses one. For
    // knots 0 0 0 1 2 2 2, t0 = 0.5 and t1 = 1.5 the parts are [0.5, 1] and [1, 1.5]. tol applies
    // to each part.
    for (int i = 0; i < m && a < t1; ++i) {
        if (U[i + 1] <= a || U[i + 1] == U[i])
            continue;
        double b = std::min(U[i + 1], t1);
        if (b > a)
            total += adaptive(c, a, b, gauss(c, a, b), tol, 0);
        a = b;
    }
    return total;
}

} // namespace

extern "C" {

// Parameters outside the range are refused here, not clamped as in the evaluators. t0 equal to t1
// is allowed and gives 0.
short N_curlen(const curve* c, double t0, double t1, double tol, double* len)
{
    clear();
    const char* rname = "N_curlen";
    if (check_curve(c, rname))
        return 1;
    if (!len)
        return fail(7, rname);
    const double* U = c->knotvector->knots;
    const double a = U[0], b = U[c->knotvector->last];
    if (!std::isfinite(t0) || !std::isfinite(t1) || t0 < a || t1 > b || t0 > t1)
        return fail(6, rname);
    // Written as a negation so that NaN, like zero and negative values, is replaced by the
    // default.
    if (!(tol > 0.0))
        tol = 1e-9;
    *len = length(c, t0, t1, tol);
    return 0;
}

// Divides the stretch into count parts of equal length, so points and params need count + 1
// entries each when given; either may be null.
short N_curesp(const curve* c, double t0, double t1, int count, double tol, point* points, double* params)
{
    clear();
    const char* rname = "N_curesp";
    if (check_curve(c, rname))
        return 1;
    if (count < 1 || count > kMaxCount)
        return fail(7, rname);
    const double* U = c->knotvector->knots;
    const double a = U[0], b = U[c->knotvector->last];
    if (!std::isfinite(t0) || !std::isfinite(t1) || t0 < a || t1 > b || !(t0 < t1))
        return fail(6, rname);
    if (!(tol > 0.0))
        tol = 1e-9;
    // Breaks: t0, the knots inside (t0, t1), t1; cumulative lengths at each.
    std::vector<double> brk{t0};
    // The strict comparison with the last entry drops repeated knots and those up to t0.
    for (int i = 0; i <= c->knotvector->last; ++i)
        if (U[i] > brk.back() && U[i] < t1)
            brk.push_back(U[i]);
    brk.push_back(t1);
    std::vector<double> cum(brk.size(), 0.0);
    // The lengths are computed finer than the Newton stop of tol * 1e-2 below, so that their error
    // does not decide when it ends.
    for (size_t i = 1; i < brk.size(); ++i)
        cum[i] = cum[i - 1] + length(c, brk[i - 1], brk[i], tol * 1e-3);
    const double L = cum.back();
    std::vector<double> T(count + 1);
    // The ends are stored as given and need no search; the loop finds the count - 1 parameters
    // between them.
    T[0] = t0;
    T[count] = t1;
    size_t piece = 0;
    // For a total length of 10 and count 4 the targets are 2.5, 5 and 7.5.
    for (int k = 1; k < count; ++k) {
        const double target = L * k / count;
        // Targets ascend, so piece moves forward and is not reset. The size test keeps piece + 1 a
        // valid index even if rounding puts the target above the total.
        while (piece + 2 < brk.size() && cum[piece + 1] < target)
            ++piece;
        const double a0 = brk[piece], want = target - cum[piece];
        // Newton on the length from a0, kept inside the piece's bracket.
        double lo = std::max(a0, T[k - 1]), hi = brk[piece + 1];
        const double span_len = cum[piece + 1] - cum[piece];
        // First guess as if the speed were constant on the piece: from a0 = 1 to hi = 2 with
        // length 4 and want = 1 this gives 1.25.
        double t = span_len > 0 ? a0 + (hi - a0) * want / span_len : a0;
        t = std::min(hi, std::max(lo, t));
        for (int it = 0; it < 60; ++it) {
            const double f = length(c, a0, t, tol * 1e-3) - want;
            if (std::fabs(f) <= tol * 1e-2)
                break;
            // Length grows with t, so the sign of f tells which end of the bracket t replaces.
            if (f > 0)
                hi = t;
            else
                lo = t;
            const double sp = speed(c, t);
            // The derivative of the length is the speed, which gives the Newton step. Where the
            // speed is zero, or the step leaves the bracket, the midpoint is taken, so the bracket
            // still shrinks.
            double next = sp > 0 ? t - f / sp : 0.5 * (lo + hi);
            if (!(next > lo && next < hi))
                next = 0.5 * (lo + hi);
            if (next == t)
                break;
            t = next;
        }
        T[k] = t;
    }
    for (int k = 0; k <= count; ++k) {
        if (params)
            params[k] = T[k];
        // The last point is taken from the left side, since t1 may be the end of the range.
        if (points && N_curevn(c, T[k], k == count ? 2 : 1, &points[k]))
            return 1;
    }
    clear();
    return 0;
}

// Finds a parameter whose curve point is close to p: sampling picks a starting value and Newton's
// method improves it. t and foot are optional.
short N_curinv(const curve* c, point p, double tol, double* t, point* foot)
{
    clear();
    const char* rname = "N_curinv";
    if (check_curve(c, rname))
        return 1;
    const double* U = c->knotvector->knots;
    const int m = c->knotvector->last, deg = c->degree;
    const double a = U[0], b = U[m];
    if (!(tol > 0.0))
        tol = 1e-10;
    // Seeds: samples across every non-empty (Bezier) span.
    double best = a, bestd = DBL_MAX;
    for (int i = 0; i < m; ++i) {
        if (!(U[i + 1] > U[i]))
            continue;
        // The number of samples grows with the degree, as a span can bend more often: degree 3
        // gives 8 steps, so 9 samples per span.
        const int ns = 2 * deg + 2;
        for (int k = 0; k <= ns; ++k) {
            double s = U[i] + (U[i + 1] - U[i]) * k / ns;
            std::vector<H> A;
            curve_hders(c, s, 1, 0, A);
            double d = dist3(euclid(A[0]), p);
            // Strictly smaller, so among equally near samples the one with the lowest parameter is
            // kept.
            if (d < bestd) {
                bestd = d;
                best = s;
            }
        }
    }
    double u = best;
    for (int it = 0; it < 100; ++it) {
        std::vector<H> A;
        curve_hders(c, u, 1, 2, A);
        std::vector<point> C;
        rational_ders(A, C);
        point r{C[0].x - p.x, C[0].y - p.y, C[0].z - p.z};
        // f is the tangent times the offset from p, zero where the offset is perpendicular to the
        // curve; df is its derivative, hence the second derivative of the curve in it.
        const double f = C[1].x * r.x + C[1].y * r.y + C[1].z * r.z;
        const double df = C[2].x * r.x + C[2].y * r.y + C[2].z * r.z + norm(C[1]) * norm(C[1]);
        // Stops when the point is hit within tol, when the cosine of the angle between offset and
        // tangent is within tol, or when df is zero and no step can be formed.
        if (norm(r) <= tol || std::fabs(f) <= tol * norm(C[1]) * std::max(norm(r), 1e-300) || df == 0.0)
            break;
        // Clamping lets the nearest point be an end of the curve: once u sits there and the step
        // points outward, next equals u and the loop ends.
        double next = std::min(b, std::max(a, u - f / df));
        if (std::fabs((next - u) * norm(C[1])) <= tol) {
            u = next;
            break;
        }
        u = next;
    }
    if (t)
        *t = u;
    if (foot)
        return N_curevn(c, u, u < b ? 1 : 2, foot);
    return 0;
}

// Surface counterpart of N_curinv, with a grid of samples and a Newton step in two unknowns. uo,
// vo and foot are optional.
short N_surinv(const surface* s, point p, double tol, double* uo, double* vo, point* foot)
{
    clear();
    const char* rname = "N_surinv";
    if (check_surface(s, rname))
        return 1;
    const double* U = s->knotvector_u->knots;
    const double* V = s->knotvector_v->knots;
    const int ku = s->knotvector_u->last, kv = s->knotvector_v->last;
    const double ua = U[0], ub = U[ku], va = V[0], vb = V[kv];
    if (!(tol > 0.0))
        tol = 1e-10;
    double bu = ua, bv = va, bd = DBL_MAX;
    for (int i = 0; i < ku; ++i) {
        if (!(U[i + 1] > U[i]))
            continue;
        for (int j = 0; j < kv; ++j) {
            if (!(V[j + 1] > V[j]))
                continue;
            // For degrees 3 and 3 there are 5 by 5 samples on each patch of positive size; empty
            // knot spans are skipped in both directions.
            const int nsu = s->degree_u + 1, nsv = s->degree_v + 1;
            for (int a = 0; a <= nsu; ++a)
                for (int b = 0; b <= nsv; ++b) {
                    double u = U[i] + (U[i + 1] - U[i]) * a / nsu, v = V[j] + (V[j + 1] - V[j]) * b / nsv;
                    std::vector<std::vector<H>> A;
                    surface_hders(s, u, v, 1, 1, 0, 0, A);
                    double d = dist3(euclid(A[0][0]), p);
                    if (d < bd) {
                        bd = d;
                        bu = u;
                        bv = v;
                    }
                }
        }
    }
    double u = bu, v = bv;
    for (int it = 0; it < 100; ++it) {
        std::vector<std::vector<H>> A;
        surface_hders(s, u, v, 1, 1, 2, 2, A);
        std::vector<std::vector<point>> S;
        rational_sders(A, S);
        point r{S[0][0].x - p.x, S[0][0].y - p.y, S[0][0].z - p.z};
        auto dot = [](point x, point y) { return x.x * y.x + x.y * y.y + x.z * y.z; };
        // Both are zero where the offset from p is perpendicular to the two tangents. a11, a12 and
        // a22 are the derivatives of f and g; the matrix is symmetric, so a12 serves twice.
        const double f = dot(r, S[1][0]), g = dot(r, S[0][1]);
        const double a11 = dot(S[1][0], S[1][0]) + dot(r, S[2][0]);
        const double a12 = dot(S[1][0], S[0][1]) + dot(r, S[1][1]);
        const double a22 = dot(S[0][1], S[0][1]) + dot(r, S[0][2]);
        const double det = a11 * a22 - a12 * a12;
        // A zero determinant leaves no unique step, so the current parameters are kept.
        if (norm(r) <= tol || det == 0.0)
            break;
        // Solves the two linear equations by Cramer's rule with -f and -g on the right-hand side.
        const double du = (-f * a22 + g * a12) / det, dv = (-g * a11 + f * a12) / det;
        double nu = std::min(ub, std::max(ua, u + du)), nv = std::min(vb, std::max(va, v + dv));
        // Measured as a distance in space with the clamped parameters, so that tol has the same
        // meaning whatever the parameter range, and a point held at a border counts as not moving.
        const double step = norm(point{(nu - u) * S[1][0].x + (nv - v) * S[0][1].x,
                                       (nu - u) * S[1][0].y + (nv - v) * S[0][1].y,
                                       (nu - u) * S[1][0].z + (nv - v) * S[0][1].z});
        u = nu;
        v = nv;
        if (step <= tol)
            break;
    }
    if (uo)
        *uo = u;
    if (vo)
        *vo = v;
    // At an upper border the left side is used, as in N_curinv.
    if (foot)
        return N_surevn(s, u, v, u < ub ? 1 : 2, v < vb ? 1 : 2, foot);
    return 0;
}

} // extern "C"
