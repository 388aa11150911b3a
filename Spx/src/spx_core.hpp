// Shared helpers of the core routines: homogeneous arithmetic, record checks,
// result preparation and basis functions.
#ifndef SPX_CORE_HPP
#define SPX_CORE_HPP

#include "spx.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace spx {

constexpr int kMaxDegree = 31;
constexpr int kMaxCount = 1 << 24;

enum Slot { kSlotReal = 1, kSlotInt, kSlotPoint, kSlotCpoint, kSlotPolygon, kSlotKnots, kSlotNet, kSlotCurve,
            kSlotSurface, kSlotPointers, kSlotMatrix };

// A homogeneous point with every coordinate present: 2-D points get z = 0,
// non-rational ones w = 1.
struct H {
    double x, y, z, w;
};

inline bool is2d(const cpoint& p) { return p.z == DBL_MAX; }
inline bool israt(const cpoint& p) { return p.w != -DBL_MAX; }
inline H toH(const cpoint& p) { return H{p.x, p.y, is2d(p) ? 0.0 : p.z, israt(p) ? p.w : 1.0}; }
inline cpoint fromH(const H& h, bool d2, bool rat)
{
    return cpoint{h.x, h.y, d2 ? DBL_MAX : h.z, rat ? h.w : -DBL_MAX};
}
inline H operator+(H a, H b) { return H{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline H operator-(H a, H b) { return H{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline H operator*(double s, H a) { return H{s * a.x, s * a.y, s * a.z, s * a.w}; }
inline point euclid(const H& h) { return point{h.x / h.w, h.y / h.w, h.z / h.w}; }
inline double dist3(point a, point b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Pending error helpers.
void clear();
short fail(int type, const char* rname);

// Checks; 0 when usable, else 1 with the error recorded.
short check_knots(const knotvector* k, short p, int n, const char* rname);
short check_curve(const curve* c, const char* rname);
short check_surface(const surface* s, const char* rname);
short check_ws(const stacks* ws, const char* rname);

// Working copy of a curve in homogeneous form.
struct Crv {
    int p = 0;
    std::vector<double> U;
    std::vector<H> P;
    bool d2 = false, rat = false;
    int n() const { return (int)P.size() - 1; }
};
// Working copy of a surface: P[i * (m + 1) + j], row i in u.
struct Srf {
    int pu = 0, pv = 0;
    std::vector<double> U, V;
    int nu = 0, nv = 0; // last indices
    std::vector<H> P;
    bool d2 = false, rat = false;
    H& at(int i, int j) { return P[(size_t)i * (nv + 1) + j]; }
    const H& at(int i, int j) const { return P[(size_t)i * (nv + 1) + j]; }
};
Crv load(const curve* c);
Srf load(const surface* s);
// Writes the working copy into out: in-place (out == in) gets new storage on
// ws1, an empty record on ws2, an existing one is reused when large enough.
short store(const Crv& w, curve* out, bool inplace, const char* rname, stacks* ws1, stacks* ws2);
short store(const Srf& w, surface* out, bool inplace, const char* rname, stacks* ws1, stacks* ws2);
// Row v of a surface along u as a curve (direction 1) or column.
Crv row_curve(const Srf& s, int index, int direction);

// Span index for t in [U[p], U[n+1]] (clamped), side 1 right limit, 2 left;
// in line, as every evaluation and fit asks for it.
inline int find_span(const double* U, int n, int p, double t, int side)
{
    if (t <= U[p]) {
        // First non-empty span.
        int s = p;
        while (s < n && U[s + 1] == U[s])
            ++s;
        return s;
    }
    if (t >= U[n + 1]) {
        int s = n;
        while (s > p && U[s] == U[s + 1])
            --s;
        return s;
    }
    if (side == 2) {
        // U[s] < t <= U[s+1]
        int lo = p, hi = n + 1;
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (t <= U[mid])
                hi = mid;
            else
                lo = mid;
        }
        return lo;
    }
    // U[s] <= t < U[s+1]
    int lo = p, hi = n + 1;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (t < U[mid])
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

inline int find_span(const std::vector<double>& U, int n, int p, double t, int side)
{
    return find_span(U.data(), n, p, t, side);
}
void basis(const double* U, int span, double t, int p, double* N);
// ders[k][j], k = 0..d (d <= p gives the rest zero).
void basis_ders(const double* U, int span, double t, int p, int d, std::vector<std::vector<double>>& ders);
// The same into the caller's rows without allocating: only the rows
// k = 0..min(d, p) are written.
void basis_ders(const double* U, int span, double t, int p, int d, double (*ders)[kMaxDegree + 1]);
// basis_ders for p = 1: the general recurrence unrolled operation for
// operation, the lengths and speeds of linear curves asking for nothing
// else; the derivative row only when d >= 1.
inline void basis_ders_line(const double* U, int span, double t, int d, double (*ders)[kMaxDegree + 1])
{
    double const left = t - U[span], right = U[span + 1] - t;
    double const width = right + left;
    double const temp = width != 0.0 ? 1.0 / width : 0.0;
    ders[0][0] = 0.0 + right * temp;
    ders[0][1] = left * temp;
    if (d >= 1) {
        double const down = width != 0.0 ? -1.0 / width : 0.0;
        double const up = width != 0.0 ? 1.0 / width : 0.0;
        ders[1][0] = (0.0 + down * 1.0) * 1.0;
        ders[1][1] = (up * 1.0) * 1.0;
    }
}
// basis_ders for p = 2 and d <= 1 the same way: the speeds of conics.
inline void basis_ders_quadratic(const double* U, int span, double t, int d, double (*ders)[kMaxDegree + 1])
{
    double const left1 = t - U[span], right1 = U[span + 1] - t;
    double const n10 = right1 + left1;
    double temp = n10 != 0.0 ? 1.0 / n10 : 0.0;
    double const n01 = 0.0 + right1 * temp;
    double const n11 = left1 * temp;
    double const left2 = t - U[span - 1], right2 = U[span + 2] - t;
    double const n20 = right1 + left2;
    temp = n20 != 0.0 ? n01 / n20 : 0.0;
    ders[0][0] = 0.0 + right1 * temp;
    double saved = left2 * temp;
    double const n21 = right2 + left1;
    temp = n21 != 0.0 ? n11 / n21 : 0.0;
    ders[0][1] = saved + right2 * temp;
    ders[0][2] = left1 * temp;
    if (d >= 1) {
        double a = n20 != 0.0 ? -1.0 / n20 : 0.0;
        ders[1][0] = 0.0 + a * n01;
        a = n20 != 0.0 ? 1.0 / n20 : 0.0;
        double sum = a * n01;
        a = n21 != 0.0 ? -1.0 / n21 : 0.0;
        sum += a * n11;
        ders[1][1] = sum;
        a = n21 != 0.0 ? 1.0 / n21 : 0.0;
        ders[1][2] = a * n11;
        for (int j = 0; j <= 2; ++j)
            ders[1][j] *= 2.0;
    }
}

// Knot insertion r times of u into a working curve (A5.1).
void insert_knot(Crv& c, double u, int r);
// insert_knot for a curve whose knots ascend (U[i] <= U[i + 1] throughout),
// the same points and knots; whether they still ascend afterwards as the
// insertion can tell (false: take them as they come from then on).
bool insert_knot_in_order(Crv& c, double u, int r);
void refine(Crv& c, const std::vector<double>& X);
// c refined by the knots X (ascending) into out, c left as it is.
void refine_into(const Crv& c, const std::vector<double>& X, Crv& out);
void elevate(Crv& c, int t);
// A curve with interior knots of multiplicity p + 1 as its pieces, and back.
std::vector<Crv> split_at_breaks(const Crv& c);
Crv join_pieces(const std::vector<Crv>& pieces);
// Maps the domain to [a, b]; the end knots become a and b exactly.
void reparam_knots(std::vector<double>& U, double a, double b);
void reparam(Crv& c, double a, double b);
// Reverses the direction on the same domain, whose ends stay exact.
void reverse_knots(std::vector<double>& U);
void reverse(Crv& c);
// One degree and one knot vector for groups of curves, each group sharing
// its knots already: all go onto the domain of the first group, knots closer
// than 1e-9 of its length (and, with snap not negative, than snap) snap
// together; fails when snapping moves a group by more than tol (DBL_MAX: no
// bound).
bool make_compatible(std::vector<std::vector<Crv>*>& sets, double tol, double snap = -1.0);

} // namespace spx

#endif
