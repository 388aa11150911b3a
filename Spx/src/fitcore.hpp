// Private working forms of the fitting and construction routines: curves and
// surfaces as homogeneous control points in plain vectors, the basis
// functions, the knot operations the constructions need, and the conversion
// from and to the library records. Nothing here is part of the C interface.
#ifndef SPX_FITCORE_HPP
#define SPX_FITCORE_HPP

#include "spx.h"

#include <Eigen/Dense>
#include <Eigen/SparseCore>

#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

namespace spxfit {

using V3 = Eigen::Vector3d;
using V4 = Eigen::Vector4d;

constexpr int kMaxDegree = 31;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// Error types of the library.
enum Err {
    eCurve = 1, eSurface = 2, eDegree = 3, eKnots = 4, eWeight = 5,
    eParam = 6, eIndex = 7, eDerivValue = 8, eStorage = 9, eMath = 10,
    eNumeric = 11, eConverge = 12, eCalled = 13, eCorrupt = 14, eAlloc = 15,
    eEquations = 16, eGeometry = 17, eFile = 18, eTolerance = 19,
};

// Records the error type under the routine's name; always answers 1 so that
// failure paths read `return fail(...)`.
short fail(int type, const char* name);
// Clears the pending error on entry of a public routine.
void clear_error();

// A curve in homogeneous form: P[i] = (w x, w y, w z, w); w = 1 when the
// curve is not rational.
struct Crv {
    int p = 0;
    std::vector<double> U;
    std::vector<V4> P;
    bool rational = false;
    bool two_d = false;
    int n() const { return int(P.size()) - 1; }
    double a() const { return U[p]; }
    double b() const { return U[U.size() - 1 - p]; }
};

// A surface: net[i * nv + j], i along u (rows), j along v.
struct Srf {
    int p = 0, q = 0;
    std::vector<double> U, V;
    std::vector<V4> net;
    int nu = 0, nv = 0;  // counts
    bool rational = false;
    V4& at(int i, int j) { return net[size_t(i) * nv + j]; }
    const V4& at(int i, int j) const { return net[size_t(i) * nv + j]; }
};

inline V3 euclid(const V4& h) { return h.head<3>() / h[3]; }
inline V3 toV3(const point& p) { return V3(p.x, p.y, p.z); }
inline point toPoint(const V3& v) { return point{v[0], v[1], v[2]}; }
inline bool finite3(const point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Reads and validates a record (definition, knots, weights). Answers 0 or
// the failure of fail().
short read_curve(const curve* c, Crv& out, const char* name);
// read_curve, where like (if not null) is a curve read_curve has passed and
// that is unchanged since: knots the same to the bit as its, for the same
// degree and count, are not tested again.
short read_curve_like(const curve* c, Crv& out, const char* name, const Crv* like);
short read_surface(const surface* s, Srf& out, const char* name);
// Writes a working form into a record: an empty record gets storage on the
// workspace, an existing one is reused when large enough (else error 9),
// unless grow is set, in which case it gets fresh storage on the workspace.
short write_curve(const Crv& c, curve* out, stacks* ws, const char* name,
                  bool grow = false);
short write_surface(const Srf& s, surface* out, stacks* ws, const char* name,
                    bool grow = false);
// A working control point as a record's (non-rational: Euclidean, weight
// -DBL_MAX; two_d: z DBL_MAX).
inline cpoint write_cp(const V4& h, bool rational, bool two_d)
{
    cpoint c;
    if (rational) {
        c = cpoint{h[0], h[1], h[2], h[3]};
    } else {
        V3 e = euclid(h);
        c = cpoint{e[0], e[1], e[2], -DBL_MAX};
    }
    if (two_d)
        c.z = DBL_MAX;
    return c;
}
bool curve_empty(const curve* c);
bool surface_empty(const surface* s);

// Basis functions (The NURBS Book A2.1-A2.3).
int find_span(int n, int p, double u, const std::vector<double>& U);
void basis_funs(int span, double u, int p, const std::vector<double>& U,
                double* N);
// ders[k][j], k = 0..d, j = 0..p.
void ders_basis_funs(int span, double u, int p, int d,
                     const std::vector<double>& U,
                     std::vector<std::vector<double>>& ders);

// Euclidean point and derivatives of a curve (A4.2 for rational curves).
V3 curve_point(const Crv& c, double u);
std::vector<V3> curve_derivs(const Crv& c, double u, int d);
// curve_derivs(c, u, 1)[1] to the bit, without allocating: the first
// derivative that lengths and speeds are measured by; and [0], the point,
// where asked for.
V3 curve_tangent(const Crv& c, double u, V3* point = nullptr);
V4 curve_point_h(const Crv& c, double u);
V3 surface_point(const Srf& s, double u, double v);
// Euclidean derivatives S^(k,l), k + l <= d, as skl[k][l].
void surface_derivs(const Srf& s, double u, double v, int d,
                    std::vector<std::vector<V3>>& skl);

// Knot operations on the working forms.
void insert_knot(Crv& c, double u, int r);
void refine_knots(Crv& c, const std::vector<double>& X);
void elevate_degree(Crv& c, int t);
void reparam(Crv& c, double a, double b);
// reparam of every curve; a curve whose knots are those of the first, to
// the bit, is given the first's mapped knots, which its own mapping would
// make again. True when every curve's knots were the first's (and so are).
bool reparam_all(std::vector<Crv>& cs, double a, double b);
// Maps a knot vector onto [a, b], the end knots exactly onto a and b.
void reparam_knots(std::vector<double>& U, double a, double b);
void reverse(Crv& c);
// Common degree, domain [0, 1] and knots; answers false when impossible.
bool make_compatible(std::vector<Crv>& cs);
// Whether make_compatible(cs) would leave every control point and degree
// as they are, setting only the knots (onto [0, 1]) and the rational and
// two_d flags: curves of one degree on knots the same to the bit, which the
// mapping brings to a knot vector it takes as it is. False says nothing.
bool compatible_in_place(const std::vector<Crv>& cs);
// Row / column views of a surface as curves.
Crv surface_row_u(const Srf& s, int j);  // curve along u of column j
Crv surface_row_v(const Srf& s, int i);  // curve along v of row i
void surface_refine(Srf& s, int dir, const std::vector<double>& X);
void surface_elevate(Srf& s, int dir, int t);
// The control points of a curve as column (dir 1: along u at fixed v index)
// ... helpers to assemble a surface from curves compatible along one
// direction: curves[k] become row k (dir 2: each curve along v) .
Srf surface_from_rows(const std::vector<Crv>& rows, const std::vector<double>& U,
                      int p);

// Parameters of points by code (1 chord, 2 centripetal, 3 uniform) on [0,1].
bool parameters(const std::vector<V3>& Q, int code, std::vector<double>& t);
// Knots by averaging (eq. 9.8) for n + 1 control points at parameters t.
std::vector<double> knots_average(const std::vector<double>& t, int p,
                                  int ncp);
// The same knots into U (ncp + p + 1 entries) from ncp parameters t.
void knots_average_into(const double* t, int p, int ncp, double* U);
// Knots for least squares with ncp control points (eqs. 9.68-9.69).
std::vector<double> knots_approx(const std::vector<double>& t, int p, int ncp);
// Clamped uniform knots.
std::vector<double> knots_uniform(int ncp, int p, double a = 0, double b = 1);

// Solves A X = B in place of B for a square band matrix A of n rows given by
// its entries (duplicates summed): elimination with partial pivoting kept
// inside the band, so a collocation system costs O(n) rather than a general
// sparse factorisation. Answers false when A is singular or X not finite.
bool band_solve(int n, const std::vector<Eigen::Triplet<double>>& entries, Eigen::MatrixXd& B);
// The same with B stored by rows, for many right-hand sides.
using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
bool band_solve(int n, const std::vector<Eigen::Triplet<double>>& entries, RowMatrix& B);
// The same over right-hand sides stored by rows in memory the caller keeps:
// rows rows of columns entries, stride apart.
bool band_solve(int n, const std::vector<Eigen::Triplet<double>>& entries, double* rows, Eigen::Index stride,
                Eigen::Index columns, Eigen::Index count);

// Global interpolation through Q at t with derivative constraints:
// dstart[k] (k = 1..ks) and dend[k] (k = 1..ke) are the derivatives of
// order k at the ends. Answers false when the system is singular.
bool interpolate(const std::vector<V3>& Q, const std::vector<double>& t,
                 int p, const std::vector<V3>& dstart,
                 const std::vector<V3>& dend, Crv& out,
                 const std::vector<double>* knots = nullptr);
// Interpolation of several point lists at the same parameters t on the given
// knots: one factorisation for all, the control points of list k into
// out[k] (ends exactly at the lists' ends). Answers false when singular.
bool interpolate_many(const std::vector<std::vector<V3>>& lists, const std::vector<double>& t, int p,
                      const std::vector<double>& knots, std::vector<std::vector<V3>>& out);
// interpolate_many over right-hand sides laid out by rows already: row i of R
// holds the i-th point of every list, three columns a list; R receives the
// control points in the same layout (the end points as the solve leaves them).
bool interpolate_rows(const std::vector<double>& t, int p, const std::vector<double>& knots, RowMatrix& R);
// The same on count rows of columns entries, stride apart, that the caller
// holds.
bool interpolate_rows(const std::vector<double>& t, int p, const std::vector<double>& knots, double* data,
                      Eigen::Index stride, Eigen::Index columns, Eigen::Index count);
// The same with the points parameters and knotCount knots read in place.
bool interpolate_rows(const double* t, int points, int p, const double* knots, int knotCount, double* data,
                      Eigen::Index stride, Eigen::Index columns, Eigen::Index count);
// Least squares with ncp control points, ends interpolated, end derivative
// constraints as interpolate(). Answers false when singular.
bool least_squares(const std::vector<V3>& Q, const std::vector<double>& t,
                   int p, int ncp, const std::vector<V3>& dstart,
                   const std::vector<V3>& dend, Crv& out,
                   const std::vector<double>* knots = nullptr);
// Error-bounded approximation: least squares with growing control count,
// at most maxcp control points when maxcp > 0.
bool approximate_tol(const std::vector<V3>& Q, const std::vector<double>& t,
                     int p, double tol, const std::vector<V3>& dstart,
                     const std::vector<V3>& dend, Crv& out, int maxcp = 0);
// Largest distance of the points from the curve at their parameters.
double max_error(const Crv& c, const std::vector<V3>& Q,
                 const std::vector<double>& t);

// Reading helpers for the point arrays of the C interface.
short read_points(const point* pts, int n, std::vector<V3>& Q,
                  const char* name, int min_last = 1);
short check_degree(int p, const char* name);

// The knots of `target` missing from `have` (both sorted, values within tol
// equal), with their multiplicities; `have` is snapped onto the target's values.
std::vector<double> missing_knots(std::vector<double>& have, const std::vector<double>& target,
                                  double tol);

// Cuts a (possibly unclamped) curve to [s, e] and clamps it there.
bool clamp_window(Crv& c, double s, double e);
// Two-stage grid fit with cu x cv control points at the given parameters.
bool grid_fit(const std::vector<std::vector<V3>>& G, const std::vector<double>& u,
              const std::vector<double>& v, int p, int q, int cu, int cv, Srf& out);
double grid_error(const Srf& s, const std::vector<std::vector<V3>>& G,
                  const std::vector<double>& u, const std::vector<double>& v);

// Rational quadratic arc sectors.
void circle_arc(const V3& c, const V3& x, const V3& y, double a, double b,
                double start_deg, double end_deg, Crv& out);

}  // namespace spxfit

#endif
