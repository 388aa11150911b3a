#ifndef MY_NURBS_SRF_H
#define MY_NURBS_SRF_H

// The kernel's NURBS surface routines: single-block surface records, point
// and derivative evaluation, Bezier decomposition, iso curves and split,
// control-net measures and power-basis evaluation.
//
// Control point (i, j) is row i (the u direction), element j (v). Degrees are
// 1 to DMAX - 1 in each direction: a larger one is refused with error number 3
// before any fixed table is touched. Records that reach these routines from
// files and other outside data are checked before they are indexed; a record
// that is refused is reported through gkos_C_ErrorMessage with the source
// "my_nurbs_srf" and an error number of my_nurbs.h (2 for missing parts or
// sizes that do not make a surface, 3 for a degree, 4 for knots, 5 for a
// weight of 0 or below, 7 for a negative or oversized index), and the routine
// answers its failure status.

#include "GkTArray.h"
#include "GkVector3d.h"
#include "my_nurbs.h"

class GkContext;
class GkExtent2d;
class GkExtent3d;
class GkMemPool;
class GkPseudoBox;
class GkSurface;

// ---------------------------------------------------------------------------
// Single-block surface records: the qd_surface, its net and two knot vector
// records, the u and v knots, the row pointers and the control points (row
// after row) in one pool block, each part starting 8-byte aligned. One
// gkos_Free on the same pool releases everything.
//
// Sizes are checked: n (last_u) at least degree_u, m (last_v) at least
// degree_v, ku = n + degree_u + 1, kv = m + degree_v + 1, degrees 1 to
// DMAX - 1, and the block no larger than MY_NURB_SURFACE_MAX_BLOCK.

// Largest block the surface allocators ask for at once.
constexpr unsigned long MY_NURB_SURFACE_MAX_BLOCK = 1UL << 30;

// Block size in bytes for net last indices n, m and last knot indices ku, kv;
// 0 when an index is negative or the block would exceed
// MY_NURB_SURFACE_MAX_BLOCK.
unsigned long my_compute_nurb_surface_size(int n, int m, int ku, int kv);

// Lays out a surface inside the memory at surface (at least
// my_compute_nurb_surface_size(n, m, ku, kv) bytes), sets its sizes and
// degrees and fills the row pointers; knots and points are not touched.
// 0 success, 1 refused sizes (reported; the memory is left untouched).
short my_init_nurb_surface_memory(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku,
                                  int kv);

// One zero-filled block laid out for the sizes; null (1006 reported) when the
// sizes are refused or no memory is had.
qd_surface* my_allocate_nurb_surface(int n, int m, short degree_u, short degree_v, int ku, int kv,
                                     GkMemPool const* pool);

// count surfaces of the same sizes in one block; records receives the count
// surface addresses, one block stride apart. Returns the first surface (the
// block start, freed with one gkos_Free), or null (1006 reported) with records
// emptied.
qd_surface* my_allocate_block_of_nurb_surfaces(long count, GkMemPool const* pool, int n, int m, short degree_u,
                                               short degree_v, int ku, int kv, GkTA<void*>& records);

// Lays out target (memory of sufficient size) with the source's sizes and
// degrees and copies the u knots, the v knots and the control points: 1000.
// A source that is not a usable surface (missing parts, refused sizes,
// decreasing knots, a rational point of weight 0 or below, rationality
// changing across the net) is reported and answers 1007, target untouched.
long my_copy_nurb_surface(qd_surface const* source, qd_surface* target);

// A new single-block copy of the source (its rows need not be contiguous);
// null (reported) for a source that my_copy_nurb_surface refuses or when no
// memory is had.
qd_surface* my_allocate_and_copy_nurb_surface(qd_surface const* source, GkMemPool const* pool);

// ---------------------------------------------------------------------------
// Point and derivative evaluation at (u, v). side 1 takes the span to the
// right of a knot, side 2 the span to the left; any other value is error 13.
// Parameters are not clamped. Results are Euclidean; a 2-D net gives z = 0.
// out[k][l] is the partial derivative of order k in u and l in v (out[0][0]
// the point). A triangular request (flag 1 with d_u == d_v == d) computes
// only the entries with k + l <= d; the others are left as they were.

// The surface point. Allocates nothing.
short my_N_surevn(qd_surface const* surface, double u, double v, short side_u, short side_v, qd_point* point);

// The point and one-sided difference estimates of the two first partial
// derivatives with the step h; 1 without a message when a knot span leaves
// room for h on neither side of the parameter. Allocates nothing.
short my_N_surevn_approx(qd_surface const* surface, double u, double v, short side_u, short side_v, double h,
                         qd_point* point, qd_point* derivative_u, qd_point* derivative_v);

// The point and the partial derivatives up to order d_u in u and d_v in v
// (0 to 5 each; another order answers 1 without a message and writes
// nothing). The working tables live in the context and are allocated on its
// first derivative evaluation; later calls allocate nothing. One derivative
// evaluation at a time per context.
short my_N_surder(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                  short side_v, short triangular, long d_u, long d_v, qd_point** out);

// R[k][l][i][j]: the coefficient of the Euclidean control point (span_u - p +
// i, span_v - q + j) in the partial derivative of order (k, l), for a
// non-rational surface (my_N_kntabd) or a rational one (my_N_kntasd). R has
// room for orders 0..5 and indices 0..max(p, q).
short my_N_kntabd(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                  short side_v, short triangular, long d_u, long d_v, double**** R, long* span_u, long* span_v);
short my_N_kntasd(GkContext const* context, qd_surface const* surface, double u, double v, short side_u,
                  short side_v, short triangular, long d_u, long d_v, double**** R, long* span_u, long* span_v);

// Euclidean copies of the control points of rows first_u..last_u and columns
// first_v..last_v into the view's rows (which must already point at storage);
// the view's last indices are set. Error number 7 (not reported) for a bad
// rectangle; 1 without a message when the view has no rows.
short my_U_mapcnt(qd_surface const* surface, long first_u, long last_u, long first_v, long last_v, qd_enet* view);

// ---------------------------------------------------------------------------
// Bezier decomposition, iso curves and split. Knot vectors must be clamped
// (error number 4 otherwise). direction: 1 u, 2 v; another value is error 13.

// Fills the prepared patch records (degrees p and q, nets of at least
// (p + 1) x (q + 1) points, knot vectors of at least 2p + 2 and 2q + 2
// knots): patch (iu, iv) is element iu * nv + iv, nu and nv being the numbers
// of non-empty spans in u and v. Working storage comes from a workspace on
// the pool, closed before the return.
short my_N_toosdc(qd_surface const* surface, GkTA<void*>& patches, GkMemPool const* pool);

// The iso curve into a prepared curve record: direction 1 gives the curve
// along u at v = t (degree p, n + 1 points, the u knots), direction 2 the
// curve along v at u = t. Writes the points and knots; sets no sizes.
short my_N_tooscx(qd_surface const* surface, double t, short direction, qd_curve* curve);

// The two pieces of the surface at t strictly inside the knot range of the
// direction. A null *left or *right receives a new single-block record from
// the pool (the caller frees it with gkos_Free); a supplied record is reused
// when large enough, and a supplied empty record receives separate pool
// blocks for its parts, which then belong to it. On failure nothing made
// here is left behind and the pointers are as they came.
short my_N_toossp(qd_surface const* surface, double t, short direction, qd_surface** left, qd_surface** right,
                  GkMemPool const* pool);

// ---------------------------------------------------------------------------
// Control-net measures. Flatness of a row or column: the largest distance of
// its points from the chord between its ends; turning: the sum of the angles
// between its consecutive steps, in degrees. u measures run over the columns
// (points running in u), v measures over the rows. Null outputs are not
// wanted and their work is skipped.

// The count control points nearest to point (ascending squared distances)
// and the count farthest (descending), with their (row, element) index
// pairs; ties keep the point visited first in front. Always 1000.
long my_find_net_extrema(qd_surface const* surface, GkVector3d const& point, unsigned long count,
                         double* nearest_distances, unsigned long (*nearest_indices)[2],
                         double* farthest_distances, unsigned long (*farthest_indices)[2],
                         unsigned long& nearest_count, unsigned long& farthest_count);

// Measures of the part of the net from (i0, j0) to (i1, j1): its corner
// points, extent, oriented box, flatness and turning. 1001 (reported) when
// i0 >= i1, j0 >= j1 or the rectangle leaves the net.
long my_compute_partial_net_constants(qd_surface const* surface, unsigned long i0, unsigned long j0,
                                      unsigned long i1, unsigned long j1, GkExtent3d* extent, GkPseudoBox* box,
                                      GkVector3d& p00, GkVector3d& p10, GkVector3d& p01, GkVector3d& p11,
                                      double* flatness_u, double* flatness_v, double* turning_u,
                                      double* turning_v);

// Measures of the whole net, joined (when a surface object is given with its
// parameter box) by those of the surface sampled on a 5 x 5 grid; sets
// twisted to 1 for a net straight along every line whose corners are not
// coplanar (callers clear it). 1000 or the failing step's status.
long my_compute_net_constants(GkSurface const* surface_object, GkExtent2d const* uv_box, qd_surface const* surface,
                              double* flatness_u, double* flatness_v, double* turning_u, double* turning_v,
                              int& twisted);

// What my_compute_net_constants finds of one net (with one surface object and
// box, or none), kept by the net's owner between requests: the four maxima
// of the lines and the corner test. All zero: nothing known yet; the owner
// clears it whenever the net changes.
struct my_NetMeasureMemo {
    int measured;
    int twist_known;
    int twist_found;
    int twist_along_u;
    double flatness2_u, flatness2_v; // squared distances
    double turning_u, turning_v;     // radians
    double twist_e, twist_angle;
    // The two flatness maxima alone are known (measured is 0): a later
    // measure takes them and scans the lines for their turning only.
    int flatness_known;
};

// A small net's control points in Euclidean space, as every measure below
// takes them from the net (the same divisions of the same numbers), kept by
// the net's owner so that the measures of one net convert it once. count 0:
// nothing held; the owner clears it whenever the net changes. Nets of more
// than MY_HELD_NET points are not held.
constexpr long MY_HELD_NET = 16;
struct my_NetPoints {
    long count; // (last_u + 1) * (last_v + 1) once held
    GkVector3d points[MY_HELD_NET];
};

// my_N_toossp of a small net whose halves' points are then read in
// Euclidean space from their stores (left_held, right_held): where the split
// copies points of the net (held: the net's own store, if it holds them) or
// the halves share them, they are converted once, and the stores take the
// halves' points as my_compute_net_boxes_and_flatness would take them.
// Stores are left as they are where the split is not of a single span, or
// the net is too large to be held.
short my_N_toossp_held(qd_surface const* surface, my_NetPoints const* held, double t, short direction,
                       qd_surface** left, qd_surface** right, GkMemPool const* pool, my_NetPoints* left_held,
                       my_NetPoints* right_held);

// my_compute_net_constants answered from and into a memo (none: measured
// afresh); the same outputs, bit for bit, whatever was asked before.
// With held, the net's points are read from it (or taken into it).
long my_compute_net_constants_memo(GkSurface const* surface_object, GkExtent2d const* uv_box,
                                   qd_surface const* surface, my_NetMeasureMemo* memo, double* flatness_u,
                                   double* flatness_v, double* turning_u, double* turning_v, int& twisted,
                                   my_NetPoints* held = nullptr);

// While one lives on a thread, the degenerate-step test of the net measures
// on that thread takes no point as farther than size from the origin. A step
// counts as degenerate below a ten-thousandth of its end's largest coordinate
// plus one: far from the origin that passed over every step of a face's nets
// and left its turning unmeasured, the angle test off. The tessellator's
// surface caches give their face's own size, so that a face meshes with the
// same angle control wherever it lies.
class my_NetStepScaleScope {
public:
    explicit my_NetStepScaleScope(double size);
    ~my_NetStepScaleScope();
    my_NetStepScaleScope(const my_NetStepScaleScope&) = delete;
    my_NetStepScaleScope& operator=(const my_NetStepScaleScope&) = delete;
    // The largest scale of the test: size + 1, or infinity without a scope.
    static double Cap();

private:
    double m_dOuter;
};

// How far the middle of a single-span net's surface lies from the middle of
// either diagonal of its corners, across the cell (along the normal of both
// diagonals): the sag of the cell's two triangles there, whichever diagonal
// cuts it. 0 for a net of more than one span, one that cannot be read, or
// whose diagonals are parallel. With held, the corners are read from it
// when it holds the net's points.
double my_net_diagonal_sag(qd_surface const* surface, my_NetPoints const* held = nullptr);

// The whole net's extent and oriented box, as my_compute_partial_net_constants
// gives them over the whole net, and, when the net is small enough to be
// taken into Euclidean space once for both, its flatness along u and v as
// my_compute_net_constants gives it without a surface object and without
// turning: decisive is then 1, unless that routine would go on to examine
// the net's corners for a twist (a net straight along every line), which is
// left to it. 1000 or the failing status of the box measures.
// With a memo, a small net's turning is measured in the same pass and the
// memo filled as my_compute_net_constants_memo would fill it (left as it
// is for a net too large to be held); with flatness_only too, the memo
// takes the net's flatness alone (flatness_known), once measured whole.
// With within, asked for the extent alone (no oriented box, no memo): a held
// net that cannot bow by chord (every point within half the chord of every
// other) and whose flatness would be decisive (some line surely bowed past
// the straightness tolerance) gets its extent only, its flatness left
// unmeasured (0) and decisive 0, and within 1; otherwise within is 0.
long my_compute_net_boxes_and_flatness(qd_surface const* surface, GkExtent3d* extent, GkPseudoBox* box,
                                       double& flatness_u, double& flatness_v, int& decisive,
                                       my_NetMeasureMemo* memo = nullptr, double chord = 0.0,
                                       int* within = nullptr, bool flatness_only = false,
                                       my_NetPoints* held = nullptr);

// The extent my_compute_net_boxes_and_flatness gives the net, bit for bit,
// without measuring anything else. 1000 or the failing status.
long my_compute_net_extent(qd_surface const* surface, GkExtent3d& extent);

// 1 when my_compute_net_constants, asked for the turning of the net alone
// (no surface object), would surely find both turnings below limit
// (radians) and would not examine the net's corners for a twist (some line
// surely turns by more than 0.001); 0 when that is not sure. The turning
// of a passing leaf is found from its steps' dot products alone, without a
// unit vector or an arc cosine.
int my_net_turning_surely_below(qd_surface const* surface, double limit, my_NetPoints* held = nullptr);

// The length of the third interval of the net's oriented box, as
// my_compute_partial_net_constants makes that box over the whole net: the
// net's thickness across its mean plane. 1000 or the failing status.
long my_compute_net_thickness(qd_surface const* surface, double& thickness, my_NetPoints* held = nullptr);

// ---------------------------------------------------------------------------
// Power-basis surfaces: control point (i, j) is the coefficient of u^i v^j;
// the surface is their sum, divided by the sum of the w coefficients unless
// the w are the non-rational sentinel. Evaluated where given, not clamped.

// The point from the net's sizes by Horner's rule. 1 (reported) only for a
// record without a net.
short my_N_splevn(qd_surface const* surface, double u, double v, qd_point* point);

// The point and partial derivatives up to (d_u, d_v) from the degrees (orders
// 0 to 5: error 14 otherwise). The powers of u and v share one table of
// MY_POWER_TABLE doubles: degrees whose (p + 1) + (min(d_v, q) + 1)(q + 1)
// exceeds it are refused with error 3. Nothing is written on a refusal.
constexpr int MY_POWER_TABLE = 160;
short my_N_splder(qd_surface const* surface, double u, double v, short triangular, long d_u, long d_v,
                  qd_point** out);

#endif
