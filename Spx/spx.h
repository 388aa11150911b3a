#ifndef SPX_H
#define SPX_H

/* The NURBS C library shared by the kernel and the exchange library. Its
 * records are laid out exactly as the kernel's qd_ records: the kernel hands
 * them across unchanged. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A Euclidean point or vector. */
typedef struct point {
    double x;
    double y;
    double z;
} point;

/* A homogeneous control point: w == -DBL_MAX marks a non-rational point,
 * z == +DBL_MAX a two-dimensional one. */
typedef struct cpoint {
    double x;
    double y;
    double z;
    double w;
} cpoint;

typedef struct interval {
    double start;
    double end;
} interval;

/* Array lengths are stored as the index of the last element. */
typedef struct knotvector {
    int32_t last;
    double* knots;
} knotvector;

typedef struct cpolygon {
    int32_t last;
    cpoint* points;
} cpolygon;

typedef struct cnet {
    int32_t last_u;
    int32_t last_v;
    cpoint** rows;
} cnet;

typedef struct epolygon {
    int32_t last;
    point* points;
} epolygon;

typedef struct enet {
    int32_t last_u;
    int32_t last_v;
    point** rows;
} enet;

typedef struct curve {
    cpolygon* polygon;
    int16_t degree;
    struct knotvector* knotvector;
} curve;

typedef struct surface {
    cnet* net;
    int16_t degree_u;
    int16_t degree_v;
    knotvector* knotvector_u;
    knotvector* knotvector_v;
} surface;

typedef struct lineseg {
    point origin;
    point direction;
    int16_t bounded;
} lineseg;

typedef struct plane {
    struct point point;
    struct point normal;
} plane;

typedef int32_t MATRIXTYPE;

typedef struct rmatrix {
    int32_t last_row;
    int32_t last_col;
    double** rows;
    MATRIXTYPE kind;
    int32_t band;
} rmatrix;

/* An axis-aligned box: the lower and upper bound of x, then of y, then of z. Callers and files
   that see it as six doubles rely on this order. */
typedef struct minmaxbox {
    double xmin;
    double xmax;
    double ymin;
    double ymax;
    double zmin;
    double zmax;
} minmaxbox;

/* Settings of the point projection onto a curve (U_inigcp). */
typedef struct gcpsettings {
    int max_iterations;
    int samples;
    double step;
} gcpsettings;

/* A node of a workspace list: the block and the next node. */
typedef struct stacknode {
    void* block;
    struct stacknode* next;
} stacknode;

#define SPX_STACK_SLOTS 25

/* The workspace of the library calls of one operation. pool is passed to the
 * allocator hooks untouched; with no hooks, blocks come from the C heap. */
typedef struct stacks {
    stacknode* lists[SPX_STACK_SLOTS];
    void* pool;
} stacks;

/* Opens a workspace: every list empty, nothing allocated. Answers 0. */
int N_inurbs(stacks* workspace);
/* Frees every block still held by the workspace, slot 0 first. Answers 0. */
int N_enurbs(stacks* workspace);

/* A zero-filled block of size bytes, held on the given slot of the workspace
 * until N_enurbs; null when the heap gives nothing. */
void* S_alloc(stacks* workspace, int slot, unsigned long size);
/* Releases one block early; a block not on the slot is ignored. */
void S_free(stacks* workspace, int slot, void* block);
/* Number of blocks a workspace holds. */
long S_count(stacks const* workspace);

/* Where workspace blocks come from. The kernel installs its pool-aware
 * routines here; null hooks mean the C heap. */
typedef void* (*spx_calloc_fn)(unsigned long count, unsigned long size, void* pool);
typedef void (*spx_free_fn)(void* block, void* pool);
void S_setalloc(spx_calloc_fn calloc_fn, spx_free_fn free_fn);

#ifdef __cplusplus
}
#endif

#endif

/* The routine families. */
#include "spx/alloc.h"
#include "spx/util.h"
#include "spx/geom.h"
#include "spx/matrix.h"
#include "spx/error.h"
#include "spx/eval.h"
#include "spx/knots.h"
#include "spx/fit.h"
#include "spx/approx.h"
#include "spx/construct.h"
#include "spx/iges.h"
#include "spx/misc.h"

/* --- TOPOT --- */
/* Trimmed-surface tessellation (N_tessur, N_tesbat; prototypes in spx/misc.h).
 * N_tessur takes, per outer loop g (0..last_outer), the curves 0..
 * outer_last_curve[g] of outer[g] and the inner loops 0..inner_last[g] of
 * inner[g], inner loop k having curves 0..inner_counts[g][k]; every curve is
 * a 2-D record in the surface's UV space. tol1 is the chord height on the
 * surface (trim polygons, and the bulge of a triangle's centre and inner
 * edges: more bulge gets Steiner points, at most SPX_TESS_MAX_STEINER); tol2
 * must be positive (kept for the caller's second tolerance); tol3 merges
 * consecutive UV points closer than it. Results: *u and *v receive the UV
 * points 0..last, result3 (int*) that last point index, result4 (int**) a
 * table of three corner indices per triangle, result5 (int*) the last
 * triangle index (-1: none). Triangles run counter-clockwise in UV.
 * N_tesbat takes those same three addresses (result4, result5, result3) and
 * gives the three corner arrays and the last triangle index. Both answer 0,
 * or 1 with the error recorded. */
#define SPX_TESS_MAX_STEINER 20000
/* --- end TOPOT --- */
