#ifndef MY_NURBS_H
#define MY_NURBS_H

// The kernel's own NURBS routines: the records they work on, the workspace
// their temporaries and results live in, record checks, accessors and
// builders, point arithmetic, knot utilities and the NURBS text files.
//
// The records are the outside NURBS library's own records, not copies: a
// kernel curve or surface is handed to Spx unchanged. Sizes are stored as last
// indices; w == -DBL_MAX marks a non-rational control point, z == +DBL_MAX a
// two-dimensional one, and rational points hold weighted coordinates.
//
// Every routine with a short result answers 0 on success and 1 on failure.
// Failures either hand an error number to qd_E_seterr (which records nothing)
// or are reported through gkos_C_ErrorMessage with the source "my_nurbs"
// (surface text files: "my_nurbs_srf") and one of the numbers below.

#include "spx.h"

#include <cstdint>
#include <cstdio>

class GkMemPool;

// ---------------------------------------------------------------------------
// Records

typedef point qd_point;           // x, y, z
typedef cpoint qd_cpoint;         // x, y, z, w (weighted when rational)
typedef interval qd_interval;     // start, end
typedef knotvector qd_knotvector; // last, knots
typedef cpolygon qd_cpolygon;     // last, points
typedef cnet qd_cnet;             // last_u, last_v, rows (row i, element j)
typedef epolygon qd_epolygon;     // last, points (Euclidean)
typedef enet qd_enet;             // last_u, last_v, rows (Euclidean)
typedef curve qd_curve;           // polygon, degree, knotvector
typedef surface qd_surface;       // net, degree_u, degree_v, knotvector_u, knotvector_v
typedef lineseg qd_lineseg;       // origin, direction, bounded
typedef plane qd_plane;           // point, normal
typedef MATRIXTYPE qd_MATRIXTYPE; // 0 full, 3 banded
// rmatrix: last_row, last_col, rows, kind, band (the library's own name).

// Entries per row of the evaluators' fixed tables. A usable degree is 1 to
// DMAX - 1: a degree of DMAX or more is refused with error number 3.
constexpr short DMAX = 32;
// Iteration limit of the point inversion.
constexpr int ITLIM = 50;

// Error numbers of the NURBS routines.
enum {
    QD_ERR_CURVE = 1,       // curve definition invalid (reported)
    QD_ERR_SURFACE = 2,     // surface definition invalid (reported)
    QD_ERR_DEGREE = 3,      // degree outside 1 to DMAX - 1
    QD_ERR_KNOTS = 4,       // knot vector invalid
    QD_ERR_WEIGHT = 5,      // weight outside [0.001, 100]
    QD_ERR_PARAMETER = 6,   // parameter outside the knot range
    QD_ERR_RANGE = 7,       // index range invalid
    QD_ERR_STORAGE = 9,     // existing record or matrix too small
    QD_ERR_OVERFLOW = 11,   // a floating-point operation would overflow
    QD_ERR_CONVERGE = 12,   // no convergence (reported)
    QD_ERR_OPTION = 13,     // no such option (reported)
    QD_ERR_EMPTY = 14,      // empty or degenerate range or result (reported)
    QD_ERR_ALLOCATION = 15, // a workspace allocation yielded nothing
    QD_ERR_SHORT = 17,      // vector too short to normalise
    QD_ERR_NOFILE = 18      // no file given to a text reader or writer (reported)
};

// ---------------------------------------------------------------------------
// Workspace

constexpr int QD_STACK_SLOTS = 25;

// A node of a workspace list: the block, then the next node.
struct qd_stacknode {
    void* block;
    qd_stacknode* next;
};

constexpr int QD_STACK_SPARE_NODES = 16;

// The workspace of one routine call: every block taken from it sits on one of
// the lists (slot fixed by the kind of block) until qd_N_enurbs frees it.
// Blocks come zero-filled from pool (null: the process heap). The list nodes
// of the first blocks are the workspace's own spare ones: a call takes a few
// blocks, and a node of their own from the heap for each was as many
// allocations again.
struct qd_stacks {
    qd_stacknode* lists[QD_STACK_SLOTS];
    GkMemPool const* pool;
    qd_stacknode spare[QD_STACK_SPARE_NODES];
    unsigned spareTaken; // a bit for each spare node on a list
};

// Opens a workspace on a pool: all lists empty, nothing allocated.
short qd_N_inurbs(qd_stacks* workspace, GkMemPool const* pool);
// Frees every block still on the lists, slot 0 first, each list from its head.
short qd_N_enurbs(qd_stacks* workspace);
// Gives back a node taken off one of the workspace's lists (its block is not
// touched): a spare node to the workspace, any other to the pool.
void qd_S_dropnode(qd_stacks* workspace, qd_stacknode* node);

// Allocators: every size is a last index (n + 1 elements). Zero-filled
// storage, or null (error number 15; 7 for a negative size).
int* qd_S_geti1d(int n, qd_stacks* workspace);
double* qd_S_getr1d(int n, qd_stacks* workspace);
qd_point* qd_S_getp1d(int n, qd_stacks* workspace);
qd_cpoint* qd_S_getc1d(int n, qd_stacks* workspace);
void** qd_S_getsua(int n, qd_stacks* workspace);
int** qd_S_geti2d(int n, int m, qd_stacks* workspace);
double** qd_S_getr2d(int n, int m, qd_stacks* workspace);
qd_point** qd_S_getp2d(int n, int m, qd_stacks* workspace);
qd_cpoint** qd_S_getc2d(int n, int m, qd_stacks* workspace);
double**** qd_S_getr4d(int n, int m, int k, int l, qd_stacks* workspace);
qd_cpolygon* qd_S_getpos(qd_stacks* workspace);
qd_cnet* qd_S_getnes(qd_stacks* workspace);
qd_knotvector* qd_S_getkns(qd_stacks* workspace);
qd_cpolygon* qd_S_getpol(int n, qd_stacks* workspace);
qd_knotvector* qd_S_getknt(int n, qd_stacks* workspace);
qd_cnet* qd_S_getnet(int n, int m, qd_stacks* workspace);

// Record builders.
short qd_U_getcur(qd_curve* curve, int n, short degree, int m, qd_stacks* workspace);
short qd_U_getsur(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv,
                  qd_stacks* workspace);
short qd_U_defcur(qd_curve* curve, int n, short degree, int m);
short qd_U_defsur(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv);

// Early release; a block that is not on its slot is ignored.
void qd_U_kilr1d(double* array, qd_stacks* workspace);
void qd_U_kilc1d(qd_cpoint* array, qd_stacks* workspace);
void qd_U_kilc2d(qd_cpoint** rows, qd_stacks* workspace);
void qd_U_kilpol(qd_cpolygon* polygon, qd_stacks* workspace);
void qd_U_kilnet(qd_cnet* net, qd_stacks* workspace);
void qd_U_kilknt(qd_knotvector* knot_vector, qd_stacks* workspace);
void qd_U_kilcur(qd_curve* curve, qd_stacks* workspace);
void qd_U_kilsur(qd_surface* surface, qd_stacks* workspace);

// ---------------------------------------------------------------------------
// Validation

// Records an error number; has no effect.
void qd_E_seterr(int number, char const* routine_name);
short qd_E_curdef(qd_curve const* curve, char const* routine_name);
short qd_E_surdef(qd_surface const* surface, char const* routine_name);
short qd_E_kntdef(qd_knotvector const* knot_vector, short degree, char const* routine_name);
short qd_E_curwei(qd_curve const* curve, char const* routine_name);
short qd_E_surwei(qd_surface const* surface, char const* routine_name);
short qd_E_curinp(qd_curve const* curve, char const* routine_name);
short qd_E_surinp(qd_surface const* surface, char const* routine_name);
short qd_E_endpar(qd_knotvector const* knot_vector, double t, char const* routine_name);
short qd_E_parval(qd_knotvector const* knot_vector, double t, char const* routine_name);
short qd_E_cursto(qd_curve const* curve, int n, int m, char const* routine_name);
short qd_E_sursto(qd_surface const* surface, int n, int m, int ku, int kv, char const* routine_name);
short qd_E_rmasto(rmatrix const* matrix, int r, int c, char const* routine_name);

// ---------------------------------------------------------------------------
// Record accessors and builders

void qd_U_curbre(qd_curve const* curve, int* n, qd_cpoint** points, short* degree, int* m, double** knots);
void qd_U_curppk(qd_curve const* curve, qd_cpolygon** polygon, short* degree, qd_knotvector** knot_vector);
void qd_U_curpku(qd_curve const* curve, qd_cpoint** points, qd_knotvector** knot_vector, double** knots);
void qd_U_curpwu(qd_curve const* curve, qd_cpoint** points, double** knots);
void qd_U_curpol(qd_curve const* curve, int* n, qd_cpoint** points);
void qd_U_curknt(qd_curve const* curve, int* m, double** knots);
void qd_U_curknp(qd_curve const* curve, qd_knotvector** knot_vector);
void qd_U_curind(qd_curve const* curve, int* n, int* m);
void qd_U_curspu(qd_curve* curve, qd_cpoint* points, double* knots);
void qd_U_surbre(qd_surface const* surface, int* n, int* m, qd_cpoint*** rows, short* degree_u, short* degree_v,
                 int* ku, int* kv, double** knots_u, double** knots_v);
void qd_U_surnpk(qd_surface const* surface, qd_cnet** net, short* degree_u, short* degree_v,
                 qd_knotvector** knot_vector_u, qd_knotvector** knot_vector_v);
void qd_U_surpwu(qd_surface const* surface, qd_cpoint*** rows, double** knots_u, double** knots_v);
void qd_U_surnet(qd_surface const* surface, int* n, int* m, qd_cpoint*** rows);
void qd_U_surind(qd_surface const* surface, int* n, int* m, int* ku, int* kv);
void qd_U_surspu(qd_surface* surface, qd_cpoint** rows, double* knots_u, double* knots_v);
void qd_U_kntbre(qd_knotvector const* knot_vector, int* last, double** knots);
void qd_G_itvbre(qd_interval const* range, double* start, double* end);
void qd_U_makpl1(qd_cpolygon* polygon, int last, qd_cpoint* points);
void qd_U_makknt(qd_knotvector* knot_vector, int last, double* knots);
void qd_U_maknt1(qd_cnet* net, qd_cpoint** rows, int last_u, int last_v);
void qd_U_makcu1(qd_curve* curve, qd_cpolygon* polygon, short degree, qd_knotvector* knot_vector);
void qd_U_maksu1(qd_surface* surface, qd_cnet* net, short degree_u, short degree_v, qd_knotvector* knot_vector_u,
                 qd_knotvector* knot_vector_v);
void qd_M_rmaind(rmatrix const* matrix, int* last_row, int* last_col);
void qd_M_rmabre(rmatrix const* matrix, int* last_row, int* last_col, double*** rows, qd_MATRIXTYPE* kind,
                 int* band);
void qd_M_rmarmp(rmatrix const* matrix, double*** rows);
void qd_M_rmadef(rmatrix* matrix, int last_row, int last_col, qd_MATRIXTYPE kind, int band);
void qd_M_makrma(rmatrix* matrix, int last_row, int last_col, double** rows, qd_MATRIXTYPE kind, int band);

// State tests and changes (tests answer 1 for yes, 0 for no).
void qd_U_inicur(qd_curve* curve);
void qd_U_inisur(qd_surface* surface);
void qd_M_inirma(rmatrix* matrix);
short qd_U_iscurn(qd_curve const* curve);
short qd_U_issurn(qd_surface const* surface);
short qd_M_isrman(rmatrix const* matrix);
short qd_U_iscurr(qd_curve const* curve);
short qd_U_issurr(qd_surface const* surface);
short qd_U_iscur3(qd_curve const* curve);
short qd_U_iscurc(qd_curve const* curve);
void qd_U_cur3t2(qd_curve* curve);
void qd_U_cur2t3(qd_curve* curve);

// Result preparation: an empty record is allocated on the workspace, an
// existing one reused when large enough (never grown; error number 9).
short qd_U_curchk(qd_curve* curve, int n, short degree, int m, char const* routine_name, qd_stacks* workspace);
short qd_U_surchk(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv,
                  char const* routine_name, qd_stacks* workspace);
short qd_M_rmachk(rmatrix* matrix, int r, int c, qd_MATRIXTYPE kind, int band, char const* routine_name,
                  qd_stacks* workspace);
short qd_M_getrma(rmatrix* matrix, int r, int c, qd_MATRIXTYPE kind, int band, qd_stacks* workspace);

// Compaction, copy and Euclidean views.
short qd_U_curcmp(qd_curve* curve, qd_stacks* workspace);
short qd_U_surcmp(qd_surface* surface, qd_stacks* workspace);
short qd_U_curcop(qd_curve const* source, qd_curve* target, qd_stacks* workspace);
short qd_U_mapcpl(qd_curve const* curve, int first, int end, qd_epolygon* view, qd_stacks* workspace);
short qd_U_mapcnt(qd_surface const* surface, int first_u, int end_u, int first_v, int end_v, qd_enet* view,
                  qd_stacks* workspace);

// ---------------------------------------------------------------------------
// Point, vector and matrix arithmetic. Points go in by value; point results
// come out through the last argument, which may be an input's own record.

void qd_A_getcpt(double x, double y, double z, double w, qd_cpoint* result);
void qd_A_extcpc(qd_cpoint point, double* x, double* y, double* z, double* w);
double qd_A_extwei(qd_cpoint point);
void qd_A_initcp(qd_cpoint point, qd_cpoint* result);
void qd_A_setcpz(double z, qd_cpoint* point);
void qd_A_poicpt(qd_point point, qd_cpoint* result);
void qd_A_weight(qd_point point, double w, qd_cpoint* result);
void qd_A_euclid(qd_cpoint point, qd_point* result);
void qd_A_comcpt(double a, qd_cpoint p, double b, qd_cpoint q, qd_cpoint* result);
void qd_A_sumcpt(qd_cpoint p, qd_cpoint q, qd_cpoint* result);
void qd_A_scacpt(double s, qd_cpoint p, qd_cpoint* result);
void qd_A_updcpt(double s, qd_cpoint p, qd_cpoint* r);
void qd_M_cpswap(qd_cpoint* a, qd_cpoint* b);

void qd_A_initpo(qd_point p, qd_point* result);
void qd_G_veccop(qd_point p, qd_point* result);
void qd_A_extpoc(qd_point p, double* x, double* y, double* z);
void qd_A_sumpoi(qd_point p, qd_point q, qd_point* result);
void qd_G_vecsum(qd_point p, qd_point q, qd_point* result);
void qd_A_difpoi(qd_point p, qd_point q, qd_point* result);
void qd_G_vecdif(qd_point p, qd_point q, qd_point* result);
void qd_G_vecdir(qd_point p, qd_point q, qd_point* result);
void qd_A_scapoi(double s, qd_point p, qd_point* result);
void qd_G_vecsca(qd_point p, double s, qd_point* result);
void qd_G_vecscp(qd_point const* p, double s, qd_point* result);
void qd_A_compoi(double a, qd_point p, double b, qd_point q, qd_point* result);
void qd_A_updpoi(double s, qd_point p, qd_point* r);
void qd_G_vecpfv(qd_point p, double s, qd_point v, qd_point* result);
void qd_A_cirpoi(qd_point c, double a, qd_point u, double b, qd_point v, qd_point* result);
double qd_G_vecdot(qd_point p, qd_point q);
double qd_G_vecdop(qd_point const* p, qd_point const* q);
void qd_G_veccro(qd_point p, qd_point q, qd_point* result);
double qd_G_vecmag(qd_point p);
double qd_G_vecmap(qd_point const* p);
short qd_G_vecnor(qd_point p, qd_point* unit, double* length);
short qd_G_vecnip(qd_point* p);
double qd_G_dispop(qd_point p, qd_point q);
double qd_G_discpo(qd_cpoint p, qd_cpoint q);
void qd_G_makpln(qd_plane* plane, qd_point point, qd_point normal);
void qd_G_makln2(qd_lineseg* line, qd_point origin, qd_point direction, short bounded);

void qd_M_inswap(int* a, int* b);
// Binomial coefficients: row i of table (at least i + 1 entries) for i = 0..n.
void qd_M_pastri(int** table, int n);
// 1 when a (op) b would overflow or lose range: 1 add, 2 subtract, 3 multiply,
// 4 divide a by b; any other operation answers 1.
short qd_M_chkfop(double a, double b, short operation);

// ---------------------------------------------------------------------------
// Knot utilities. side 1: spans closed on the left; side 2: closed on the right.

short qd_N_kntfsp(qd_knotvector const* knot_vector, short degree, double t, short side, int* span);
short qd_N_kntfsm(qd_knotvector const* knot_vector, short degree, double t, short side, int* span,
                  int* multiplicity);
short qd_N_kntnsp(qd_knotvector const* knot_vector, short degree, int* count);
short qd_N_kntsca(qd_knotvector* knot_vector, short degree, qd_interval const* range);
// IGES rational B-spline knot data: last + 1 knots and the range (V0, V1).
short qd_N_igsvkb(double const* knots, int last, short degree, double const range[2]);

// ---------------------------------------------------------------------------
// NURBS text files (numbers in the "C" form whatever the process locale).
// A missing stream is error 18 and a surface rational flag other than 0 or
// 1 error 13. The readers refuse a text that does not describe a valid
// record before anything is sized from a bad header: a header that cannot
// be read or a text that ends early or holds no valid record is reported as
// 1 (curves) or 2 (surfaces), a count out of reach as 7, a degree outside
// 1 to DMAX - 1 as 3. Curve reports name "my_nurbs", surface reports
// "my_nurbs_srf".

short qd_U_outcur(qd_curve const* curve, FILE* stream);
short qd_U_inpcur(qd_curve* curve, FILE* stream, qd_stacks* workspace);
short qd_U_outsur(qd_surface const* surface, FILE* stream);
short qd_U_inpsur(qd_surface* surface, FILE* stream, qd_stacks* workspace);

// ---------------------------------------------------------------------------
// Line and plane intersection. Lines and planes go in by value; a parameter
// counts in units of the line's own direction vector. found answers 1 when a
// point exists, 0 when there is none (parallel, or outside a bounded
// segment); found = 0 is a success. Status 1 only for a zero direction or
// normal (error number 17) or a division that would overflow (11).

// The midpoint of the shortest connection of two lines and its parameters.
short qd_G_intlnl(qd_lineseg a, qd_lineseg b, qd_point* point, double* parameter_a, double* parameter_b,
                  short* found);
// The meeting point of a line and a plane.
short qd_G_intlnp(qd_lineseg line, qd_plane plane, qd_point* point, double* parameter, short* found);
// The foot of the perpendicular from p onto the line.
short qd_G_prjpln(qd_lineseg line, qd_point p, qd_point* foot, double* parameter, short* found);

// ---------------------------------------------------------------------------
// Curve segment, point inversion and degree elevation. A result record that
// is the input record is rebuilt on the first workspace (the old parts are
// released from it); another result record is prepared on the second.

// out = the piece of in between u1 and u2 (u1 < u2, else error 14 reported),
// clamped, of the same degree; the parameters are kept, not renormalised.
short qd_N_toocsg(qd_curve const* in, double u1, double u2, qd_curve* out, qd_stacks* workspace1,
                  qd_stacks* workspace2);
// Newton search from u0 for the parameter u and point c of the curve nearest
// to x: e1 bounds the distance and the step, e2 the cosine between the
// tangent and the offset. No convergence within ITLIM steps: error 12.
short qd_N_gprpin(qd_curve const* curve, qd_point x, double u0, double e1, double e2, double* u, qd_point* c);
// out = in raised by t degrees (t >= 0, p + t below DMAX, else error 3),
// same shape and parameterisation.
short qd_N_toocde(qd_curve const* in, long t, qd_curve* out, qd_stacks* workspace1, qd_stacks* workspace2);
// The Bezier elevation matrix of degree p raised by t: rows 0..p + t,
// columns 0..p, prepared on the workspace when empty.
short qd_B_cdemat(short p, long t, rmatrix* e, qd_stacks* workspace);
// q[first..last] of the Bezier segment b[0..p] raised by t with the matrix e;
// an empty e is built for this call only and left empty.
short qd_B_cdegel(qd_cpoint const* b, short p, long t, rmatrix* e, long first, long last, qd_cpoint* q);

// ---------------------------------------------------------------------------
// Conic arcs: exact rational arcs about centre c with axes x and y (any
// length, normalised here), angles in degrees from x towards y. An end angle
// not above the start gets 360 added; a sweep above 360 is cut to 360, so
// equal angles give the full circle. Results are rational and 3-D.

// The arc construction of an arc of a circle or an ellipse.
enum GkNurbCircleParam {
    GK_NURB_CIRCLE_QUADRATIC = 0, // 1 to 4 rational quadratic spans, parameters [0, 1]
    GK_NURB_CIRCLE_QUINTIC = 1    // one rational span of degree 5 cut from a full circle
};

// The circle arc construction numbers of qd_N_concir and qd_N_conell.
enum { QD_CIRCLE_QUADRATIC = 2, QD_CIRCLE_QUINTIC = 5 };

// type 2: qd_N_conci2; type 5: qd_N_conci5; another type: error 13.
short qd_N_concir(qd_point c, qd_point x, qd_point y, double r, double a0, double a1, short type, qd_curve* out,
                  qd_stacks* workspace);
short qd_N_conci2(qd_point c, qd_point x, qd_point y, double r, double a0, double a1, qd_curve* out,
                  qd_stacks* workspace);
short qd_N_conci5(qd_point c, qd_point x, qd_point y, double r, double a0, double a1, qd_curve* out,
                  qd_stacks* workspace);
// The elliptic arc with semi-axes ra along x and rb along y.
short qd_N_conell(qd_point c, qd_point x, qd_point y, double ra, double rb, double a0, double a1, short type,
                  qd_curve* out, qd_stacks* workspace);

// ---------------------------------------------------------------------------
// Rational B-spline entity conversion (IGES entities 126 and 128). The data
// comes from outside files: the counts, degrees, knots, weights and ranges
// are checked before anything is sized from them (degree outside 1 to
// DMAX - 1: error 3; a weight outside [0.001, 100]: 5; knots decreasing, too
// few, not finite, or a range not within them: 4; more control points than
// QD_IGES_MAX_POINTS: 15). The arrays must hold the entries the counts say.

// Most control points one converted entity may have.
constexpr long QD_IGES_MAX_POINTS = 1L << 22;

// K last point index, M degree, T[0..K + M + 1] knots, W[0..K] weights,
// P[0..K] points, V[0..1] the parameter range.
short qd_N_igs126(long K, short M, double const* T, double const* W, qd_point const* P, double const* V,
                  qd_curve* out, qd_stacks* workspace);
// W[i][j] and P[i][j] for i = 0..K1 (u, the rows) and j = 0..K2.
short qd_N_igs128(long K1, long K2, short M1, short M2, double const* S, double const* T, double const* const* W,
                  qd_point const* const* P, double const* U, double const* V, qd_surface* out,
                  qd_stacks* workspace);
// Clips in place to the range (V[0], V[1]) with full end multiplicities.
short qd_N_igsccp(qd_curve* curve, double const* V, qd_stacks* workspace);
short qd_N_igsscp(qd_surface* surface, double const* U, double const* V, qd_stacks* workspace);
// Removes surplus knots in place: interior runs above the degree, end runs
// above the degree + 1.
short qd_N_igscsk(qd_curve* curve, qd_stacks* workspace);
short qd_N_igsssk(qd_surface* surface, qd_stacks* workspace);

// ---------------------------------------------------------------------------
// Lines, reversal, projection and transforms of NURBS records. Matrices are
// full 4 x 4 rmatrix records, row 3 holding the projective terms.

// The degree-1 curve from start to start + vector, knots 0, 0, 1, 1.
short qd_N_curlin(qd_point start, qd_point vector, qd_curve* out, qd_stacks* workspace);
// out = in with its direction reversed (out may be in); u becomes U[0] + U[m] - u.
short qd_N_currev(qd_curve const* in, qd_curve* out, qd_stacks* workspace);
// Projection onto the plane through q with normal n: type 1 in parallel along
// v, type 2 centrally from the eye point v (out may be in).
short qd_N_curprj(qd_curve const* in, qd_point q, qd_point n, qd_point v, short type, qd_curve* out,
                  qd_stacks* workspace);
// The control point mapped by the matrix; its weight is kept.
void qd_A_tracpt(qd_cpoint point, rmatrix const* m, qd_cpoint* result);
void qd_N_curtra(qd_curve* curve, rmatrix const* m);
void qd_N_surtra(qd_surface* surface, rmatrix const* m);
// Smallest and largest weight (both -DBL_MAX for a non-rational curve), the
// smallest distance of a control point from their centroid, and 0.
void qd_N_curmwp(qd_curve const* curve, double* smallest_weight, double* largest_weight, double* smallest_spread,
                 double* fourth);

// ---------------------------------------------------------------------------
// Bilinear, swept and conical surfaces. Orientation 1 or 2; another value is
// error 13.

// Corners a (u 0, v 0), b (u 1, v 0), c (u 0, v 1), d (u 1, v 1).
short qd_N_cmsbil(qd_point a, qd_point b, qd_point c, qd_point d, qd_surface* out, qd_stacks* workspace);
// The curve swept along direction for length: orientation 1 puts the curve
// along v, 2 along u. The curve record itself is not changed.
short qd_N_cmsgcl(qd_curve const* curve, qd_point direction, double length, short orientation, qd_surface* out,
                  qd_stacks* workspace);
// The patch between the arc of radius r1 about c and the arc of radius r2
// about c + h times the unit normal of x cross y; a radius of at most 1e-7
// gives an apex.
// Orientation 1 puts the arcs along u, 2 along v.
short qd_N_cmsccp(qd_point c, qd_point x, qd_point y, double r1, double r2, double a0, double a1, double h,
                  short type, short orientation, qd_surface* out, qd_stacks* workspace);

#endif
