#ifndef MY_NURBS_CRV_H
#define MY_NURBS_CRV_H

// The kernel's NURBS curve routines: single-block curve records, curve point
// and derivative evaluation, single basis functions with their maxima and
// per-span bounds, Bezier decomposition, split and segment, knot tidying and
// knot removal within a tolerance.
//
// Evaluation works in fixed tables of DMAX entries per row on the stack: a
// degree of DMAX or more is refused with error number 3 and nothing is
// allocated. Failures are reported through gkos_C_ErrorMessage with the
// source "my_nurbs_crv" and the error numbers of my_nurbs.h.

#include "GkTArray.h"
#include "my_nurbs.h"

#include <vector>

class GkAxis2Placement;
class GkBSplineCurve;
class GkMemPool;
class GkVector3d;

// ---------------------------------------------------------------------------
// Single-block curve records: the qd_curve, its polygon and knot vector
// records, the knots and the control points in one pool block, each part
// starting 8-byte aligned. One gkos_Free on the same pool releases all.
//
// Sizes reach these routines from files and other outside data, so they are
// checked: the degree must be 1 to DMAX - 1, the last point index n at least
// the degree and at most MY_NURB_CURVE_MAX_LAST, and the last knot index m
// equal to n + degree + 1. A refused size is reported (error number 7 for a
// negative or oversized index, 3 for the degree, 1 for sizes that do not
// make a curve) and nothing is allocated.

// Largest last control point index of a single-block curve.
constexpr int MY_NURB_CURVE_MAX_LAST = 4000000;
// Largest block the curve allocators ask for at once.
constexpr unsigned long MY_NURB_CURVE_MAX_BLOCK = 1UL << 30;

// Block size in bytes for last point index n and last knot index m; 0 when
// either is negative or the block would be larger than MY_NURB_CURVE_MAX_BLOCK.
unsigned long my_compute_nurb_curve_size(int n, int m);

// Lays out a curve inside the memory at curve (at least
// my_compute_nurb_curve_size(n, m) bytes) and sets its sizes and degree;
// knots and points are neither cleared nor copied. 0 success, 1 refused sizes
// (the memory is then left untouched).
short my_init_nurb_curve_memory(qd_curve* curve, int n, short degree, int m);

// One zero-filled block laid out for the sizes; null (reported) when the
// sizes are refused or no memory is had.
qd_curve* my_allocate_nurb_curve(int n, short degree, int m, GkMemPool const* pool);

// count curves of the same sizes in one block; records receives the count
// curve addresses, one block stride apart. Returns the first curve (the block
// start, freed with one gkos_Free), or null (reported) with records emptied.
qd_curve* my_allocate_block_of_nurb_curves(long count, int n, short degree, int m, GkMemPool const* pool,
                                           GkTA<void*>& records);

// Lays out target (memory of sufficient size) with the source's sizes and
// degree and copies its knots and points: 1000. A source that is not a
// usable curve (missing parts, refused sizes, decreasing knots, a rational
// point of weight 0 or below, or rationality changing along the polygon) is
// reported and answers 1007 with target untouched.
long my_copy_nurb_curve(qd_curve const* source, qd_curve* target);

// A new single-block copy of the source; null (reported) for a source that
// my_copy_nurb_curve refuses or when no memory is had.
qd_curve* my_allocate_and_copy_nurb_curve(qd_curve const* source, GkMemPool const* pool);
// Whether a copy of the record would be made and pass the copy's checks
// without a report.
bool my_nurb_curve_copies_valid(qd_curve const* source);

// ---------------------------------------------------------------------------
// Curve point and derivative evaluation. side 1: the span to the right of a
// knot; side 2: the span to the left; any other value is error 13. The
// parameter is not clamped. Results are Euclidean; a 2-D curve gives z = 0.

// The p + 1 non-zero basis functions at u (N[0..p]) and the span index.
short my_N_kntalb(qd_knotvector const* knot_vector, short degree, double u, short side, double* N, long* span);

// The curve point at u.
short my_N_curevn(qd_curve const* curve, double u, short side, qd_point* point);

// The basis functions of the point evaluation at one parameter, made once
// for curves of one degree and one knot vector (the iso curves of a surface
// in one direction). ready is 0 when the parameter or curve is left to the
// general evaluation.
struct my_curve_basis {
    int ready;
    int degree;
    int span;
    short side;
    long long last;
    double u;
    double const* knots; // the knots it was made from, kept by the caller
    double N[DMAX];
};

// The basis of curve's knot vector at u for side.
void my_N_curbas(qd_curve const* curve, double u, short side, my_curve_basis* basis);

// The curve point at the basis's parameter, as my_N_curevn gives it: from
// the basis when the curve has its degree and knots, else evaluated anew.
// knotsEqual tells that the caller knows the curve's knots to equal the
// basis's to the bit, so that they need not be compared again.
short my_N_curevn_basis(qd_curve const* curve, my_curve_basis const* basis, qd_point* point,
                        bool knotsEqual = false);

// The basis rows of the derivative evaluation (my_N_curder) at one
// parameter, side and order, made once for curves of one degree and one knot
// vector. ready is 0 when the parameter, degree or curve is left to the
// general evaluation (degrees 2 and 3 are made).
struct my_curve_derivative_basis {
    int ready;
    int degree;
    int span;
    int top; // rows made: the order, at most the degree
    short side;
    long order;
    long long last;
    double u;
    double const* knots; // the knots it was made from, kept by the caller
    double D2[5][3];
    double D3[5][4];
};

// The derivative basis of curve's knot vector at u for side and order d.
void my_N_curdbas(qd_curve const* curve, double u, short side, long d, my_curve_derivative_basis* basis);

// The point and derivatives 1..d at the basis's parameter, as my_N_curder
// gives them: from the basis when the curve has its degree and knots and the
// span's points are of the curve's kind, else evaluated anew. knotsEqual as
// for my_N_curevn_basis.
short my_N_curder_basis(qd_curve const* curve, my_curve_derivative_basis const* basis, qd_point* out,
                        bool knotsEqual = false);

// The basis functions of one parameter kept for the point evaluations of
// several curves of one degree and one knot vector, with a copy of the
// knots they were made from.
struct my_shared_point_basis {
    bool made = false;
    my_curve_basis basis;
    std::vector<double> knots;
    long knotClass = -1; // the class of the curve the basis was made for
};

// The curve's point at t as its EvaluatePoint gives it (its polling, count,
// clamping to the ends and status), the basis functions taken from shared
// when they were made at t for the curve's knots, else made there first.
// Curves the caller gives one class of 0 or more have knots equal to the
// bit: between them the knots are not compared again; -1 is no class.
long my_evaluate_point_shared(const GkBSplineCurve& curve, double t, my_shared_point_basis& shared,
                              GkVector3d& point, long knotClass = -1);

// The derivative basis of one parameter kept for the evaluations of several
// curves of one degree and one knot vector, with a copy of the knots.
struct my_shared_derivative_basis {
    bool made = false;
    my_curve_derivative_basis basis;
    std::vector<double> knots;
    long knotClass = -1; // the class of the curve the basis was made for
};

// The curve's point and derivatives 1..d at t as its Evaluate(t, d,
// leftEval, out) gives them (its polling, count, clamping to the ends and
// status), the basis rows taken from shared when they were made at t for
// the curve's knots, side and order, else made there first. knotClass as
// for my_evaluate_point_shared. For curves whose own Evaluate is
// GkBSplineCurve's.
long my_evaluate_derivatives_shared(const GkBSplineCurve& curve, double t, unsigned long d, int leftEval,
                                    my_shared_derivative_basis& shared, GkVector3d* out, long knotClass = -1);

// Basis functions at u (N) and at u + d (M) over the span of u, where the
// signed step d is +h when the span leaves room to the right, else -h when
// it leaves room to the left; 1 without a message when it leaves neither.
short s_N_kntalb(qd_knotvector const* knot_vector, short degree, short side, double u, double h, double* N,
                 double* M, long* span, double* d);

// The point at u and a one-sided difference estimate of the first derivative.
short my_N_curevn_approx(qd_curve const* curve, double u, short side, double h, qd_point* point,
                         qd_point* tangent);

// Derivatives of orders 0..d of the non-zero basis functions: D[k][0..p] is
// order k (the caller's rows); orders above p are zero.
short my_N_kntadb(qd_knotvector const* knot_vector, short degree, double u, short side, long d, double** D,
                  long* span);

// Derivatives of orders 0..d (d at most 4) of the non-zero rational basis
// functions of a rational curve into the caller's rows R[0..d].
short my_N_kntacd(qd_curve const* curve, double u, short side, long d, double** R, long* span);

// Euclidean copies of the control points first..last into buffer (last -
// first + 1 points); the view is set to them. Error 7 for a bad range.
short my_U_mapcpl(qd_curve const* curve, long first, long last, qd_epolygon* view, qd_point* buffer);

// The point (out[0]) and the derivatives of orders 1..d (d at most 4).
short my_N_curder(qd_curve const* curve, double u, short side, long d, qd_point* out);

// ---------------------------------------------------------------------------
// One basis function N(i, p) of a knot vector: valid i are 0..last - p - 1
// (error 7 otherwise). Parameters outside its support give 0.

// Iteration limit and samples per knot span of the maximum search.
constexpr int MY_NURBS_ITL = 20;
constexpr int MY_NURBS_NOK = 10;

short my_N_kntbas(qd_knotvector const* knot_vector, long i, short degree, double u, short side, double* value);
// Value and derivatives of orders 1..n into ders[0..n].
short my_N_kntbad(qd_knotvector const* knot_vector, long i, short degree, double u, short side, long n,
                  double* ders);
// Height and parameter of the maximum.
short my_N_kntmax(qd_knotvector const* knot_vector, long i, short degree, double tolerance, double* maximum,
                  double* parameter);
// Lower and upper bounds of the function on each span k = 0..p of its support
// (lower[0..p], upper[0..p]) and the parameter of its maximum.
short my_N_kntmma(qd_knotvector const* knot_vector, long i, short degree, double tolerance, double* lower,
                  double* upper, double* parameter);

// ---------------------------------------------------------------------------
// Bezier decomposition, split, segment and knot utilities. Result records are
// single-block curves, supplied with exactly the right sizes or allocated on
// the pool (the caller then frees them with gkos_Free on that pool).

// Fills the prepared records (last point index p, degree p, last knot index
// 2p + 1 each) with the Bezier segments of the curve in order.
short my_N_toocdc(qd_curve const* curve, GkTA<qd_curve*>& segments);

// The two halves of the curve at u, strictly inside the knot range. A split
// at an interior knot of multiplicity p + 1 (a break) gives the parts on
// either side of the break.
short my_N_toocsp(qd_curve const* curve, double u, qd_curve** left, qd_curve** right, GkMemPool const* pool,
                  qd_curve* supplied_left = nullptr, qd_curve* supplied_right = nullptr);

// The points of the halves of a Bezier piece of degree p (1 to DMAX - 1) at
// u, strictly inside it, as my_N_toocsp makes them: knots holds the piece's
// 2p + 2 knots, p + 1 equal ones at each end; left and right take p + 1
// points each.
void my_N_halve_bezier_points(int p, qd_cpoint const* points, double const* knots, double u, qd_cpoint* left,
                              qd_cpoint* right);

// The piece between u1 and u2: 0 success, 1 failure, 14 when u1 >= u2.
short my_N_toocsg(qd_curve const* curve, double u1, double u2, qd_curve** piece, GkMemPool const* pool,
                  qd_curve* supplied = nullptr);

// Snaps each knot closer than tolerance to its (snapped) predecessor onto it.
void my_fixup_knotvector(qd_knotvector* knot_vector, double tolerance);

// The distinct knots (within 1e-12 of the last kept one) and, when asked,
// their multiplicities: 1000.
long my_get_knots(qd_knotvector const* knot_vector, GkTA<double>& knots,
                  GkTA<unsigned long>* multiplicities = nullptr);

// The placement's origin, X axis and Y axis as NURBS points.
void my_extract_frame(GkAxis2Placement const& frame, qd_point* origin, qd_point* x_axis, qd_point* y_axis);

// ---------------------------------------------------------------------------
// Knot removal within a tolerance.

// Removes interior knots of C while a running bound on the deviation stays
// within tolerance; Q may be C (in place). Q's final arrays live on the
// caller's workspace.
short my_N_toocra(qd_curve* C, double tolerance, qd_curve* Q, qd_stacks* workspace);

// The bound of removing once the knot U[r] (r the last index of a run of s
// equal interior knots).
short my_N_toocrb(qd_curve const* curve, long r, long s, double* bound);

#endif
