/*
 * Builds, checks, edits, converts and stores NURBS curves and surfaces whose memory belongs to a
 * workspace, a set of linked lists with one list for each kind of block. Control points are
 * homogeneous, x, y and z already multiplied by w; a z of DBL_MAX marks a 2-D point and a w of
 * -DBL_MAX a non-rational one, and the arithmetic carries both marks along. Sizes are held as last
 * indices, so a curve of degree p with last point n has last knot n + p + 1. A construction checks
 * its input, gets storage through a routine that fills an empty record or accepts a large enough
 * one, then writes points and knots. Workspaces must be opened by qd_N_inurbs before use, and
 * qd_N_enurbs frees whatever is still listed.
 */
#include "my_nurbs.h"

#include "gkos_error.h"
#include "gkos_math.h"
#include "gkos_memory.h"
#include "gkos_memory_uncleared.h"
#include "my_nurbs_arc.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_kernels.h"
#include "my_nurbs_uncleared.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

// The kernel hands its records to the outside library unchanged, so their
// field order and widths are fixed: check them where the compiler can.
static_assert(sizeof(qd_point) == 3 * sizeof(double) && offsetof(qd_point, x) == 0 && offsetof(qd_point, y) == 8 &&
                  offsetof(qd_point, z) == 16,
              "qd_point layout");
static_assert(sizeof(qd_cpoint) == 4 * sizeof(double) && offsetof(qd_cpoint, x) == 0 &&
                  offsetof(qd_cpoint, y) == 8 && offsetof(qd_cpoint, z) == 16 && offsetof(qd_cpoint, w) == 24,
              "qd_cpoint layout");
static_assert(sizeof(qd_interval) == 16 && offsetof(qd_interval, start) == 0 && offsetof(qd_interval, end) == 8,
              "qd_interval layout");
// The index takes four bytes and the pointer starts at sizeof(void*), so on a 64-bit target four
// bytes of padding lie between them. The polygon records below follow the same pattern, while the
// net records fill that gap with their second index.
static_assert(sizeof(qd_knotvector::last) == 4 && offsetof(qd_knotvector, last) == 0 &&
                  offsetof(qd_knotvector, knots) == sizeof(void*),
              "qd_knotvector layout");
static_assert(sizeof(qd_cpolygon::last) == 4 && offsetof(qd_cpolygon, last) == 0 &&
                  offsetof(qd_cpolygon, points) == sizeof(void*),
              "qd_cpolygon layout");
static_assert(sizeof(qd_epolygon::last) == 4 && offsetof(qd_epolygon, last) == 0 &&
                  offsetof(qd_epolygon, points) == sizeof(void*),
              "qd_epolygon layout");
static_assert(sizeof(qd_cnet::last_u) == 4 && sizeof(qd_cnet::last_v) == 4 && offsetof(qd_cnet, last_u) == 0 &&
                  offsetof(qd_cnet, last_v) == 4 && offsetof(qd_cnet, rows) == 8,
              "qd_cnet layout");
static_assert(sizeof(qd_enet::last_u) == 4 && sizeof(qd_enet::last_v) == 4 && offsetof(qd_enet, last_u) == 0 &&
                  offsetof(qd_enet, last_v) == 4 && offsetof(qd_enet, rows) == 8,
              "qd_enet layout");
static_assert(sizeof(qd_curve::degree) == 2 && offsetof(qd_curve, polygon) == 0 &&
                  offsetof(qd_curve, degree) == sizeof(void*) && offsetof(qd_curve, knotvector) == 2 * sizeof(void*),
              "qd_curve layout");
// The two degrees share one pointer-sized cell: on a 64-bit target they sit at offsets 8 and 10,
// and the u knot vector starts at 16. Widening a degree to int would move the second one and break
// the agreed layout.
static_assert(sizeof(qd_surface::degree_u) == 2 && sizeof(qd_surface::degree_v) == 2 &&
                  offsetof(qd_surface, net) == 0 && offsetof(qd_surface, degree_u) == sizeof(void*) &&
                  offsetof(qd_surface, degree_v) == sizeof(void*) + 2 &&
                  offsetof(qd_surface, knotvector_u) == 2 * sizeof(void*) &&
                  offsetof(qd_surface, knotvector_v) == 3 * sizeof(void*),
              "qd_surface layout");
static_assert(sizeof(qd_lineseg::bounded) == 2 && offsetof(qd_lineseg, origin) == 0 &&
                  offsetof(qd_lineseg, direction) == 24 && offsetof(qd_lineseg, bounded) == 48,
              "qd_lineseg layout");
static_assert(offsetof(qd_plane, point) == 0 && offsetof(qd_plane, normal) == 24, "qd_plane layout");
// With 8-byte pointers the fields fall at 0, 4, 8, 16 and 20. The kind of matrix is checked as
// four bytes wide, so its enumeration must not be given a wider base type.
static_assert(sizeof(rmatrix::last_row) == 4 && sizeof(rmatrix::last_col) == 4 && sizeof(rmatrix::kind) == 4 &&
                  sizeof(rmatrix::band) == 4 && offsetof(rmatrix, last_row) == 0 && offsetof(rmatrix, last_col) == 4 &&
                  offsetof(rmatrix, rows) == 8 && offsetof(rmatrix, kind) == 8 + sizeof(void*) &&
                  offsetof(rmatrix, band) == 12 + sizeof(void*),
              "rmatrix layout");
static_assert(offsetof(qd_stacknode, block) == 0 && offsetof(qd_stacknode, next) == sizeof(void*),
              "qd_stacknode layout");
// The list heads must fill the front of the workspace record with the pool right behind them. A
// new list therefore goes in by raising QD_STACK_SLOTS, not by adding a member before the pool.
static_assert(offsetof(qd_stacks, pool) == QD_STACK_SLOTS * sizeof(void*), "qd_stacks layout");

// Both macros take __LINE__ where they are used, so a report names the failing test and not this
// definition. The second differs only in the name it reports under, which the surface text reader
// and writer use.
#define MY_REPORT(code) gkos_C_ErrorMessage((long)(code), "my_nurbs", __LINE__, nullptr)
#define MY_REPORT_SRF(code) gkos_C_ErrorMessage((long)(code), "my_nurbs_srf", __LINE__, nullptr)

namespace {

// The list each kind of block is kept on.
enum {
    // These numbers index the workspace's lists, so each must stay below QD_STACK_SLOTS. A block
    // has to be released from the same slot it was taken on, because my_release searches that one
    // list and ignores a block it does not find there.
    SLOT_INT = 0,
    SLOT_INT_ROWS = 1,
    SLOT_REAL = 2,
    SLOT_REAL_ROWS = 3, // also the third level of 4-D arrays
    SLOT_REAL4_SECOND = 4,
    SLOT_REAL4_TOP = 5,
    SLOT_POINT = 6,
    SLOT_POINT_ROWS = 7,
    SLOT_CPOINT = 8,
    SLOT_CPOINT_ROWS = 9,
    SLOT_RECORDS = 13,
    SLOT_POLYGON = 15,
    SLOT_NET = 16,
    SLOT_KNOTVECTOR = 17
};

// Largest element count of one workspace block: far above any real record,
// low enough that a size never overflows once multiplied by an element size.
constexpr unsigned long long MY_MAX_ELEMENTS = 1ULL << 40;

// Element count of an array with the given last indices, or 0 when a last
// index is negative (error number 7) or the count is beyond reach (15).
unsigned long long my_count(int const* lasts, int dimensions)
{
    // Each last index stands for one element more than its value: lasts of 2 and 3 give 3 * 4 =
    // 12. As every factor is at least 1, a result of 0 can only mean a refusal, which is why
    // callers test for it alone.
    unsigned long long count = 1;
    for (int i = 0; i < dimensions; ++i) {
        if (lasts[i] < 0) {
            qd_E_seterr(QD_ERR_RANGE, nullptr);
            return 0;
        }
        unsigned long long next = (unsigned long long)lasts[i] + 1ULL;
        // The limit is tested by division before the product is formed, so the multiplication
        // cannot wrap round. The running count stays within 2^40 after every step.
        if (count > MY_MAX_ELEMENTS / next) {
            qd_E_seterr(QD_ERR_ALLOCATION, nullptr);
            return 0;
        }
        count *= next;
    }
    return count;
}

// Puts a block on a list. A node that cannot be had leaves the block on no
// list, so it is given back here before the failure goes on.
bool my_push(qd_stacks* workspace, int slot, void* block)
{
    // Takes charge of the block: after this call it is either on the list or freed. The nodes
    // inside the workspace record are used first, which spares small workspaces a heap request for
    // each block; the heap supplies nodes only once those are all in use.
    qd_stacknode* node = nullptr;
    static_assert(QD_STACK_SPARE_NODES <= 32, "a bit for each spare node");
    // The case of 32 nodes is written out because shifting a 32-bit value by 32 places is
    // undefined in C++.
    unsigned const all = QD_STACK_SPARE_NODES == 32 ? ~0u : (1u << QD_STACK_SPARE_NODES) - 1u;
    if (workspace->spareTaken != all) {
        // Finds the lowest spare node not in use. With spareTaken at binary 0111 the inverted word
        // has its lowest set bit at 3, so node 3 is taken and the mask becomes 1111. The test
        // above guarantees that a free bit exists, which __builtin_ctz needs, since its answer for
        // zero is undefined.
        int const k = __builtin_ctz(~workspace->spareTaken);
        workspace->spareTaken |= 1u << k;
        node = &workspace->spare[k];
    } else {
        try {
            node = static_cast<qd_stacknode*>(gkos_Calloc(1, sizeof(qd_stacknode), workspace->pool));
        } catch (...) {
            gkos_Free(block, workspace->pool);
            throw;
        }
    }
    if (!node) {
        gkos_Free(block, workspace->pool);
        qd_E_seterr(QD_ERR_ALLOCATION, nullptr);
        return false;
    }
    node->block = block;
    // New nodes go to the head, so the blocks taken last are found first when my_release walks the
    // list. Temporary arrays released soon after they were taken cost few steps.
    node->next = workspace->lists[slot];
    workspace->lists[slot] = node;
    return true;
}

// A block of count elements of the given size, kept on a slot: zero-filled,
// or left as it comes for a caller that writes every element before reading
// any; taken and failing alike either way.
void* my_take(qd_stacks* workspace, int slot, unsigned long long count, unsigned long size, bool cleared = true)
{
    // A zero count arrives here when my_count has refused the size, so nothing further is
    // recorded. The two heap calls throw std::bad_alloc when memory runs out, so that failure
    // usually leaves as an exception and not as a null; blocks taken earlier stay on their lists
    // and go when the workspace is closed.
    if (!workspace || count == 0)
        return nullptr;
    void* block = cleared ? gkos_Calloc((unsigned long)count, size, workspace->pool)
                          : gkos_CallocUncleared((unsigned long)count, size, workspace->pool);
    if (!block) {
        qd_E_seterr(QD_ERR_ALLOCATION, nullptr);
        return nullptr;
    }
    if (!my_push(workspace, slot, block))
        return nullptr;
    return block;
}

// Takes a block off a slot and frees it; a block not found there is ignored.
void my_release(qd_stacks* workspace, int slot, void const* block)
{
    if (!workspace || !block)
        return;
    qd_stacknode** link = &workspace->lists[slot];
    // The variable link holds the address of the pointer that leads to the current node, at first
    // the list head itself. Unlinking is thus the same assignment for the first node as for one
    // further down.
    while (*link) {
        qd_stacknode* node = *link;
        if (node->block == block) {
            *link = node->next;
            gkos_Free(node->block, workspace->pool);
            qd_S_dropnode(workspace, node);
            return;
        }
        link = &node->next;
    }
}

// A 2-D array: the element block (on its slot) and row pointers into it (on
// the row slot), row i starting at element i(m + 1). The elements are left
// uncleared when not cleared (see my_take).
template <class T, bool cleared = true> T** my_take2d(int n, int m, int element_slot, int row_slot, qd_stacks* workspace)
{
    // The arguments are last indices, so n = 1 and m = 2 give six elements, with row 0 at element
    // 0 and row 1 at element 3. Because the elements are one run, code may release them through
    // rows[0]. If the row pointers cannot be had, the element block stays listed until the
    // workspace is closed.
    int const lasts[2] = {n, m};
    unsigned long long count = my_count(lasts, 2);
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(my_take(workspace, element_slot, count, sizeof(T), cleared));
    if (!elements)
        return nullptr;
    T** rows = static_cast<T**>(my_take(workspace, row_slot, (unsigned long long)n + 1, sizeof(T*)));
    if (!rows)
        return nullptr;
    // The counter and the product are 64-bit: with int, i * (m + 1) could overflow for a large
    // array, and the loop could not end for the largest n.
    for (long long i = 0; i <= n; ++i)
        rows[i] = elements + i * ((long long)m + 1);
    return rows;
}

// Both marks are compared exactly, so they must be stored as they are and never come out of a
// calculation. Scaling a z of DBL_MAX by 0.5 would turn a 2-D point into a 3-D one with an
// enormous height.
bool my_is3d(qd_cpoint const& p) { return p.z != DBL_MAX; }
bool my_isrational(qd_cpoint const& p) { return p.w != -DBL_MAX; }

} // namespace

// ---------------------------------------------------------------------------
// Workspace

short qd_N_inurbs(qd_stacks* workspace, GkMemPool const* pool)
{
    // Only resets the record and frees nothing, so it is meant for a new workspace or one already
    // closed; on one that still holds blocks it would lose track of them. The spare nodes need no
    // clearing, as my_push writes both fields when it hands one out.
    if (!workspace)
        return 0;
    for (int i = 0; i < QD_STACK_SLOTS; ++i)
        workspace->lists[i] = nullptr;
    workspace->pool = pool;
    workspace->spareTaken = 0;
    return 0;
}

void qd_S_dropnode(qd_stacks* workspace, qd_stacknode* node)
{
    if (!node)
        return;
    // Whether a node came from the record or from the heap is told by its address alone. The
    // comparison is made on integers because ordering pointers into different objects has no
    // defined result. A node at index 2 of the spare array clears bit 2 of the mask; any other
    // node goes back to the heap.
    std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(node);
    std::uintptr_t const first = reinterpret_cast<std::uintptr_t>(&workspace->spare[0]);
    if (at >= first && at < first + sizeof workspace->spare) {
        workspace->spareTaken &= ~(1u << ((at - first) / sizeof(qd_stacknode)));
        return;
    }
    gkos_Free(node, workspace->pool);
}

short qd_N_enurbs(qd_stacks* workspace)
{
    // Pops every list until it is empty, reading each successor before the node is given up.
    // Records that pointed into the workspace keep addresses that are no longer valid. The list
    // heads end up null and the mask is cleared node by node, so a second close finds nothing and
    // the workspace can be used again without reopening.
    if (!workspace)
        return 0;
    for (int i = 0; i < QD_STACK_SLOTS; ++i) {
        while (workspace->lists[i]) {
            qd_stacknode* node = workspace->lists[i];
            workspace->lists[i] = node->next;
            gkos_Free(node->block, workspace->pool);
            qd_S_dropnode(workspace, node);
        }
    }
    return 0;
}

// As in the other array getters, the argument is the last index and not the count: n = 4 gives
// five zeroed integers. A negative index answers null.
int* qd_S_geti1d(int n, qd_stacks* workspace)
{
    unsigned long long count = my_count(&n, 1);
    return count ? static_cast<int*>(my_take(workspace, SLOT_INT, count, sizeof(int))) : nullptr;
}

double* qd_S_getr1d(int n, qd_stacks* workspace)
{
    unsigned long long count = my_count(&n, 1);
    return count ? static_cast<double*>(my_take(workspace, SLOT_REAL, count, sizeof(double))) : nullptr;
}

qd_point* qd_S_getp1d(int n, qd_stacks* workspace)
{
    unsigned long long count = my_count(&n, 1);
    return count ? static_cast<qd_point*>(my_take(workspace, SLOT_POINT, count, sizeof(qd_point))) : nullptr;
}

// The caller must write all n + 1 points before reading any, since the memory may still hold an
// earlier block's contents. It goes on the same list as qd_S_getp1d's blocks and is freed the same
// way.
qd_point* qd_S_getp1d_uncleared(int n, qd_stacks* workspace)
{
    unsigned long long count = my_count(&n, 1);
    return count ? static_cast<qd_point*>(my_take(workspace, SLOT_POINT, count, sizeof(qd_point), false)) : nullptr;
}

qd_cpoint* qd_S_getc1d(int n, qd_stacks* workspace)
{
    unsigned long long count = my_count(&n, 1);
    return count ? static_cast<qd_cpoint*>(my_take(workspace, SLOT_CPOINT, count, sizeof(qd_cpoint))) : nullptr;
}

// Holds pointers to records of whatever type the caller keeps. Freeing this array does not free
// what its entries point to; those blocks have to be listed or released in their own right.
void** qd_S_getsua(int n, qd_stacks* workspace)
{
    unsigned long long count = my_count(&n, 1);
    return count ? static_cast<void**>(my_take(workspace, SLOT_RECORDS, count, sizeof(void*))) : nullptr;
}

int** qd_S_geti2d(int n, int m, qd_stacks* workspace)
{
    return my_take2d<int>(n, m, SLOT_INT, SLOT_INT_ROWS, workspace);
}

double** qd_S_getr2d(int n, int m, qd_stacks* workspace)
{
    return my_take2d<double>(n, m, SLOT_REAL, SLOT_REAL_ROWS, workspace);
}

qd_point** qd_S_getp2d(int n, int m, qd_stacks* workspace)
{
    return my_take2d<qd_point>(n, m, SLOT_POINT, SLOT_POINT_ROWS, workspace);
}

qd_cpoint** qd_S_getc2d(int n, int m, qd_stacks* workspace)
{
    return my_take2d<qd_cpoint>(n, m, SLOT_CPOINT, SLOT_CPOINT_ROWS, workspace);
}

double**** qd_S_getr4d(int n, int m, int k, int l, qd_stacks* workspace)
{
    int const lasts[4] = {n, m, k, l};
    unsigned long long elements_count = my_count(lasts, 4);
    if (elements_count == 0)
        return nullptr;
    // These partial products cannot overflow: each divides the element count, which my_count has
    // already held to 2^40. For last indices 1, 2, 3 and 4 there are 2 top entries, 6
    // second-level, 24 third-level and 120 elements.
    unsigned long long const top_count = (unsigned long long)n + 1;
    unsigned long long const second_count = top_count * ((unsigned long long)m + 1);
    unsigned long long const third_count = second_count * ((unsigned long long)k + 1);
    // Each block goes on its list as soon as it exists, so a failure part way
    // leaves nothing that closing the workspace would not free.
    double* elements = static_cast<double*>(my_take(workspace, SLOT_REAL, elements_count, sizeof(double)));
    if (!elements)
        return nullptr;
    double** third = static_cast<double**>(my_take(workspace, SLOT_REAL_ROWS, third_count, sizeof(double*)));
    if (!third)
        return nullptr;
    double*** second = static_cast<double***>(my_take(workspace, SLOT_REAL4_SECOND, second_count, sizeof(double**)));
    if (!second)
        return nullptr;
    double**** top = static_cast<double****>(my_take(workspace, SLOT_REAL4_TOP, top_count, sizeof(double***)));
    if (!top)
        return nullptr;
    // Each level points into the next at even steps, so a[i][j][k][l] and a plain walk over the
    // elements reach the same memory. With the sizes 2, 3, 4 and 5, third[1] starts at element 5,
    // second[1] at third[4] and top[1] at second[3].
    for (unsigned long long i = 0; i < third_count; ++i)
        third[i] = elements + i * ((unsigned long long)l + 1);
    for (unsigned long long i = 0; i < second_count; ++i)
        second[i] = third + i * ((unsigned long long)k + 1);
    for (unsigned long long i = 0; i < top_count; ++i)
        top[i] = second + i * ((unsigned long long)m + 1);
    return top;
}

// The record comes zeroed, which leaves its point array null and its last index 0. It cannot be
// used until qd_U_makpl1 has given it an array, as qd_S_getpol does.
qd_cpolygon* qd_S_getpos(qd_stacks* workspace)
{
    return static_cast<qd_cpolygon*>(my_take(workspace, SLOT_POLYGON, 1, sizeof(qd_cpolygon)));
}

qd_cnet* qd_S_getnes(qd_stacks* workspace)
{
    return static_cast<qd_cnet*>(my_take(workspace, SLOT_NET, 1, sizeof(qd_cnet)));
}

qd_knotvector* qd_S_getkns(qd_stacks* workspace)
{
    return static_cast<qd_knotvector*>(my_take(workspace, SLOT_KNOTVECTOR, 1, sizeof(qd_knotvector)));
}

qd_cpolygon* qd_S_getpol(int n, qd_stacks* workspace)
{
    // Takes the record first and the points second. When the second request fails the record is
    // still on its list, so the caller has nothing to undo and closing the workspace frees it.
    qd_cpolygon* polygon = qd_S_getpos(workspace);
    if (!polygon)
        return nullptr;
    qd_cpoint* points = qd_S_getc1d(n, workspace);
    if (!points)
        return nullptr;
    qd_U_makpl1(polygon, n, points);
    return polygon;
}

qd_knotvector* qd_S_getknt(int n, qd_stacks* workspace)
{
    qd_knotvector* knot_vector = qd_S_getkns(workspace);
    if (!knot_vector)
        return nullptr;
    double* knots = qd_S_getr1d(n, workspace);
    if (!knots)
        return nullptr;
    qd_U_makknt(knot_vector, n, knots);
    return knot_vector;
}

qd_cnet* qd_S_getnet(int n, int m, qd_stacks* workspace)
{
    qd_cnet* net = qd_S_getnes(workspace);
    if (!net)
        return nullptr;
    qd_cpoint** rows = qd_S_getc2d(n, m, workspace);
    if (!rows)
        return nullptr;
    qd_U_maknt1(net, rows, n, m);
    return net;
}

short qd_U_getcur(qd_curve* curve, int n, short degree, int m, qd_stacks* workspace)
{
    // The curve is written only after every part has been obtained, so a failed call leaves it as
    // it was. The relation m = n + degree + 1 is not tested here; the caller has to pass sizes
    // that agree.
    qd_cpolygon* polygon = qd_S_getpol(n, workspace);
    if (!polygon)
        return 1;
    qd_knotvector* knot_vector = qd_S_getknt(m, workspace);
    if (!knot_vector)
        return 1;
    qd_U_makcu1(curve, polygon, degree, knot_vector);
    return 0;
}

namespace {

// qd_U_curchk for a maker that writes every control point and every knot
// before reading any: a curve without storage takes qd_U_getcur's blocks in
// its order, on its lists, failing as it fails, with the control points and
// the knots left uncleared; a curve with storage is checked and used as
// qd_U_curchk uses it.
short my_curchk_uncleared(qd_curve* curve, int n, short degree, int m, char const* routine_name,
                          qd_stacks* workspace)
{
    if (!qd_U_iscurn(curve)) {
        if (qd_E_cursto(curve, n, m, routine_name))
            return 1;
        qd_U_defcur(curve, n, degree, m);
        return 0;
    }
    qd_cpolygon* polygon = qd_S_getpos(workspace);
    if (!polygon)
        return 1;
    // The array is requested by hand because qd_S_getc1d clears what it gives. The count must
    // still go through my_count, which turns a negative last index into a zero and so into a null.
    unsigned long long const point_count = my_count(&n, 1);
    qd_cpoint* points =
        point_count ? static_cast<qd_cpoint*>(my_take(workspace, SLOT_CPOINT, point_count, sizeof(qd_cpoint), false))
                    : nullptr;
    if (!points)
        return 1;
    qd_U_makpl1(polygon, n, points);
    qd_knotvector* knot_vector = qd_S_getkns(workspace);
    if (!knot_vector)
        return 1;
    unsigned long long const knot_count = my_count(&m, 1);
    double* knots =
        knot_count ? static_cast<double*>(my_take(workspace, SLOT_REAL, knot_count, sizeof(double), false)) : nullptr;
    if (!knots)
        return 1;
    qd_U_makknt(knot_vector, m, knots);
    qd_U_makcu1(curve, polygon, degree, knot_vector);
    return 0;
}

} // namespace

namespace {

// qd_U_getsur's blocks, taken in its order; the control points are left
// uncleared when not cleared, for a maker that writes every one of them
// before reading any.
short my_getsur(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv,
                qd_stacks* workspace, bool cleared)
{
    // Like qd_U_getcur, joins the parts to the surface only at the end, so a failure part way does
    // not leave it half replaced. The knots are cleared whatever the flag says; it concerns the
    // control points alone.
    qd_cnet* net = qd_S_getnes(workspace);
    if (!net)
        return 1;
    // Clearing is a template argument of my_take2d, fixed when the code is compiled, so the
    // run-time flag has to choose between two calls.
    qd_cpoint** rows = cleared ? my_take2d<qd_cpoint>(n, m, SLOT_CPOINT, SLOT_CPOINT_ROWS, workspace)
                               : my_take2d<qd_cpoint, false>(n, m, SLOT_CPOINT, SLOT_CPOINT_ROWS, workspace);
    if (!rows)
        return 1;
    qd_U_maknt1(net, rows, n, m);
    qd_knotvector* knot_vector_u = qd_S_getknt(ku, workspace);
    if (!knot_vector_u)
        return 1;
    qd_knotvector* knot_vector_v = qd_S_getknt(kv, workspace);
    if (!knot_vector_v)
        return 1;
    qd_U_maksu1(surface, net, degree_u, degree_v, knot_vector_u, knot_vector_v);
    return 0;
}

} // namespace

short qd_U_getsur(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv,
                  qd_stacks* workspace)
{
    return my_getsur(surface, n, m, degree_u, degree_v, ku, kv, workspace, true);
}

short qd_U_defcur(qd_curve* curve, int n, short degree, int m)
{
    // Rewrites the sizes inside existing storage. The last index is also the only record of how
    // much room there is, so a curve cut from 10 to 5 is afterwards refused for 8 by qd_E_cursto,
    // although its block could still hold that many.
    curve->polygon->last = n;
    curve->degree = degree;
    curve->knotvector->last = m;
    return 0;
}

short qd_U_defsur(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv)
{
    // The row pointers are left alone: in a net made narrower each row keeps its old distance from
    // the next. Code must therefore reach points through rows[i][j] and not assume that one row
    // follows directly on another.
    surface->net->last_u = n;
    surface->net->last_v = m;
    surface->degree_u = degree_u;
    surface->degree_v = degree_v;
    surface->knotvector_u->last = ku;
    surface->knotvector_v->last = kv;
    return 0;
}

void qd_U_kilr1d(double* array, qd_stacks* workspace) { my_release(workspace, SLOT_REAL, array); }

void qd_U_kilc1d(qd_cpoint* array, qd_stacks* workspace) { my_release(workspace, SLOT_CPOINT, array); }

void qd_U_kilc2d(qd_cpoint** rows, qd_stacks* workspace)
{
    if (!rows)
        return;
    // The element block is known only by its first address, which rows[0] holds for arrays made by
    // my_take2d. Row pointers that have been reordered, or that start inside a block, would match
    // nothing on the list.
    qd_cpoint* elements = rows[0]; // read before the row pointers may go
    my_release(workspace, SLOT_CPOINT_ROWS, rows);
    qd_U_kilc1d(elements, workspace);
}

void qd_U_kilpol(qd_cpolygon* polygon, qd_stacks* workspace) { my_release(workspace, SLOT_POLYGON, polygon); }

void qd_U_kilnet(qd_cnet* net, qd_stacks* workspace) { my_release(workspace, SLOT_NET, net); }

void qd_U_kilknt(qd_knotvector* knot_vector, qd_stacks* workspace)
{
    my_release(workspace, SLOT_KNOTVECTOR, knot_vector);
}

void qd_U_kilcur(qd_curve* curve, qd_stacks* workspace)
{
    if (!curve)
        return;
    // All four addresses are read before the first release, because the points and the knots can
    // be reached only through records that are about to be freed. The curve itself is not cleared:
    // its pointers must be overwritten, or reset with qd_U_inicur, before it is used again.
    qd_cpolygon* polygon = curve->polygon;
    qd_knotvector* knot_vector = curve->knotvector;
    qd_cpoint* points = polygon ? polygon->points : nullptr;
    double* knots = knot_vector ? knot_vector->knots : nullptr;
    qd_U_kilpol(polygon, workspace);
    qd_U_kilc1d(points, workspace);
    qd_U_kilknt(knot_vector, workspace);
    qd_U_kilr1d(knots, workspace);
}

void qd_U_kilsur(qd_surface* surface, qd_stacks* workspace)
{
    if (!surface)
        return;
    // Everything is read up front for the same reason as in qd_U_kilcur. It also covers a surface
    // whose two directions share one knot vector: the second release then finds nothing on the
    // list and does nothing.
    qd_cnet* net = surface->net;
    qd_knotvector* knot_vector_u = surface->knotvector_u;
    qd_knotvector* knot_vector_v = surface->knotvector_v;
    qd_cpoint** rows = net ? net->rows : nullptr;
    double* knots_u = knot_vector_u ? knot_vector_u->knots : nullptr;
    double* knots_v = knot_vector_v ? knot_vector_v->knots : nullptr;
    qd_U_kilnet(net, workspace);
    qd_U_kilc2d(rows, workspace);
    qd_U_kilknt(knot_vector_u, workspace);
    qd_U_kilr1d(knots_u, workspace);
    qd_U_kilknt(knot_vector_v, workspace);
    qd_U_kilr1d(knots_v, workspace);
}

// ---------------------------------------------------------------------------
// Validation

void qd_E_seterr(int, char const*) {}

short qd_E_curdef(qd_curve const* curve, char const*)
{
    // A record without its parts cannot be looked at, let alone used.
    if (!curve || !curve->polygon || !curve->knotvector || !curve->polygon->points || !curve->knotvector->knots ||
        curve->polygon->last < 0) {
        MY_REPORT(QD_ERR_CURVE);
        return 1;
    }
    // From here on the pointers are known to be present. The size rule is worked in 64 bits so
    // that a last index near the int limit cannot wrap: four points of degree 3 have last indices
    // 3 and 3 + 3 + 1 = 7, which means eight knots.
    qd_cpolygon const* polygon = curve->polygon;
    if ((long long)curve->knotvector->last != (long long)polygon->last + curve->degree + 1) {
        MY_REPORT(QD_ERR_CURVE);
        return 1;
    }
    // The evaluators' tables hold DMAX entries per row.
    if (curve->degree < 1 || curve->degree >= DMAX) {
        MY_REPORT(QD_ERR_DEGREE);
        return 1;
    }
    qd_cpoint const* points = polygon->points;
    // The first point fixes what kind the others must be. Routines such as qd_U_iscurr and
    // qd_U_iscur3 look at that point alone, so a curve mixing kinds would be treated wrongly
    // everywhere after this check.
    bool const three = my_is3d(points[0]);
    bool const rational = my_isrational(points[0]);
    for (int i = 1; i <= polygon->last; ++i) {
        qd_cpoint const& p = points[i];
        if (my_is3d(p) != three) {
            MY_REPORT(QD_ERR_CURVE);
            return 1;
        }
        if (my_isrational(p) != rational) {
            MY_REPORT(QD_ERR_CURVE);
            return 1;
        }
        // Written as a negated comparison so that a coordinate that is not a number fails too; a
        // plain test for more than 1e100 would let it through.
        if (!(std::fabs(p.x) <= 1e100)) {
            MY_REPORT(QD_ERR_CURVE);
            return 1;
        }
        if (!(std::fabs(p.y) <= 1e100)) {
            MY_REPORT(QD_ERR_CURVE);
            return 1;
        }
    }
    return 0;
}

namespace {

// qd_E_surdef's tests of the record's shape, those made before its points.
short my_surdef_shape(qd_surface const* surface)
{
    if (!surface || !surface->net || !surface->knotvector_u || !surface->knotvector_v || !surface->net->rows ||
        !surface->knotvector_u->knots || !surface->knotvector_v->knots || surface->net->last_u < 0 ||
        surface->net->last_v < 0) {
        MY_REPORT(QD_ERR_SURFACE);
        return 1;
    }
    // The same size rule holds in each direction: last_u = 3 with degree_u = 2 needs a last u knot
    // of 6. These tests come before any that look at points, since those read rows[0][0] without
    // asking whether it exists.
    qd_cnet const* net = surface->net;
    if ((long long)surface->knotvector_u->last != (long long)net->last_u + surface->degree_u + 1 ||
        (long long)surface->knotvector_v->last != (long long)net->last_v + surface->degree_v + 1) {
        MY_REPORT(QD_ERR_SURFACE);
        return 1;
    }
    if (surface->degree_u < 1 || surface->degree_u >= DMAX || surface->degree_v < 1 || surface->degree_v >= DMAX) {
        MY_REPORT(QD_ERR_DEGREE);
        return 1;
    }
    return 0;
}

// qd_E_surdef's test of its points: one kind across the net.
short my_surdef_kinds(qd_surface const* surface)
{
    // Relies on the shape having been tested. Every weight is compared with the first point's
    // kind, and the walk ends at the first that differs, so one report is made for a net however
    // many points disagree.
    qd_cnet const* net = surface->net;
    bool const rational = my_isrational(net->rows[0][0]);
    for (int i = 0; i <= net->last_u; ++i) {
        for (int j = 0; j <= net->last_v; ++j) {
            if (my_isrational(net->rows[i][j]) != rational) {
                MY_REPORT(QD_ERR_SURFACE);
                return 1;
            }
        }
    }
    return 0;
}

// Whether every point of a shaped net passes both the kinds test and the
// weights test, found without a branch a point and without a report. A
// weight in [0.001, 100] is no -DBL_MAX, so a rational first point with all
// weights in range is a rational net; a net of no weights is not rational.
bool my_net_points_pass(qd_cnet const* net)
{
    // Both comparisons are joined with a single ampersand, which evaluates each side without
    // branching and lets the compiler treat several points at a time. A weight that is not a
    // number fails both comparisons and so clears the flag.
    bool const rational = my_isrational(net->rows[0][0]);
    bool pass = true;
    for (int i = 0; i <= net->last_u; ++i) {
        qd_cpoint const* const row = net->rows[i];
        if (rational) {
            for (int j = 0; j <= net->last_v; ++j)
                pass &= (row[j].w >= 0.001) & (row[j].w <= 100.0);
        } else {
            for (int j = 0; j <= net->last_v; ++j)
                pass &= row[j].w == -DBL_MAX;
        }
    }
    return pass;
}

} // namespace

short qd_E_surdef(qd_surface const* surface, char const*)
{
    if (my_surdef_shape(surface))
        return 1;
    return my_surdef_kinds(surface);
}

short qd_E_kntdef(qd_knotvector const* knot_vector, short degree, char const* routine_name)
{
    // Accepts clamped vectors only. For degree 2 and knots 0, 0, 0, 0.5, 1, 1, 1 the start run
    // ends at index 2 = p, the end run begins at index 4 = 6 - 2, and the single interior knot
    // forms a run of 1. A fault is passed to qd_E_seterr, whose body is empty here, so callers
    // learn of it from the return value.
    int const p = degree;
    // A clamped vector needs at least 2(p + 1) knots; anything shorter would
    // make the runs below overlap or read outside the array.
    if (!knot_vector || !knot_vector->knots || p < 0 || (long long)knot_vector->last < 2LL * p + 1) {
        qd_E_seterr(QD_ERR_KNOTS, routine_name);
        return 1;
    }
    int const last = knot_vector->last;
    double const* u = knot_vector->knots;

    // Start run: exactly p + 1 equal knots.
    int i = 0;
    // Counts how often the first knot repeats. A vector whose knots are all equal runs through to
    // the last index, which is more than p, so a range of zero width is refused here as well.
    while (i < last && u[i + 1] == u[0])
        ++i;
    if (i != p) {
        qd_E_seterr(QD_ERR_KNOTS, routine_name);
        return 1;
    }
    // End run: exactly p + 1 equal knots.
    int j = last;
    while (j > 0 && u[j - 1] == u[last])
        --j;
    if (j != last - p) {
        qd_E_seterr(QD_ERR_KNOTS, routine_name);
        return 1;
    }
    // Interior runs: non-decreasing, none longer than p. The negated
    // comparisons also refuse knots that are not numbers.
    double previous = u[p];
    int index = p + 1;
    while (index < last - p) {
        if (!(u[index] >= previous)) {
            qd_E_seterr(QD_ERR_KNOTS, routine_name);
            return 1;
        }
        int run = 1;
        while (index + run < last - p && u[index + run] == u[index])
            ++run;
        // An interior knot repeated p times lets the curve have a corner there; repeated once more
        // it would let the curve break in two, which the routines built on this check do not
        // expect.
        if (run > p) {
            qd_E_seterr(QD_ERR_KNOTS, routine_name);
            return 1;
        }
        previous = u[index + run - 1];
        index += run;
    }
    // The loop compares interior knots only with those before them, so the step from the last
    // interior knot up to the end run needs this test of its own. With no interior knots it
    // compares the start with the end.
    if (!(u[last - p] >= previous)) {
        qd_E_seterr(QD_ERR_KNOTS, routine_name);
        return 1;
    }
    return 0;
}

short qd_E_curwei(qd_curve const* curve, char const* routine_name)
{
    // Reads the points without checking them, so qd_E_curdef has to pass first. A non-rational
    // curve is accepted at once. The limits 0.001 and 100 are themselves allowed, and the negated
    // comparisons refuse a weight that is not a number.
    qd_cpoint const* points = curve->polygon->points;
    if (!my_isrational(points[0]))
        return 0;
    for (int i = 0; i <= curve->polygon->last; ++i) {
        double const w = points[i].w;
        if (!(w >= 0.001)) {
            qd_E_seterr(QD_ERR_WEIGHT, routine_name);
            return 1;
        }
        if (!(w <= 100.0)) {
            qd_E_seterr(QD_ERR_WEIGHT, routine_name);
            return 1;
        }
    }
    return 0;
}

short qd_E_surwei(qd_surface const* surface, char const* routine_name)
{
    qd_cnet const* net = surface->net;
    if (!my_isrational(net->rows[0][0]))
        return 0;
    // Unlike the curve check, this one goes on after a bad weight: the rest of that row is left
    // out and the next row is examined, so qd_E_seterr is called once for each faulty row. The
    // answer is 1 however many there are.
    short result = 0;
    for (int i = 0; i <= net->last_u; ++i) {
        for (int j = 0; j <= net->last_v; ++j) {
            double const w = net->rows[i][j].w;
            if (!(w >= 0.001) || !(w <= 100.0)) {
                qd_E_seterr(QD_ERR_WEIGHT, routine_name);
                result = 1;
                break; // on to the next row
            }
        }
    }
    return result;
}

short qd_E_curinp(qd_curve const* curve, char const* routine_name)
{
    // The order matters: the definition check shows that the parts exist and agree in size, and
    // the weight and knot checks then read them without asking again.
    if (qd_E_curdef(curve, routine_name))
        return 1;
    if (qd_E_curwei(curve, routine_name))
        return 1;
    if (qd_E_kntdef(curve->knotvector, curve->degree, routine_name))
        return 1;
    return 0;
}

short qd_E_surinp(qd_surface const* surface, char const* routine_name)
{
    // The shape comes first because the point tests read rows[0][0]. A mixture of kinds is
    // reported through gkos_C_ErrorMessage, while weight and knot faults reach only qd_E_seterr;
    // all of them answer 1.
    if (my_surdef_shape(surface))
        return 1;
    // A net whose points all pass skips the two point-by-point walks, which
    // are left to find and report the first fault of one that does not.
    if (!my_net_points_pass(surface->net)) {
        if (my_surdef_kinds(surface))
            return 1;
        if (qd_E_surwei(surface, routine_name))
            return 1;
    }
    if (qd_E_kntdef(surface->knotvector_u, surface->degree_u, routine_name))
        return 1;
    if (qd_E_kntdef(surface->knotvector_v, surface->degree_v, routine_name))
        return 1;
    return 0;
}

// Accepts only parameters strictly inside the knot range, while qd_E_parval below also accepts
// both ends. For knots from 0 to 1 the value 1.0 is refused here and allowed there. A parameter
// that is not a number is refused by both.
short qd_E_endpar(qd_knotvector const* knot_vector, double t, char const* routine_name)
{
    double const* u = knot_vector->knots;
    if (!(t > u[0] && t < u[knot_vector->last])) {
        qd_E_seterr(QD_ERR_PARAMETER, routine_name);
        return 1;
    }
    return 0;
}

short qd_E_parval(qd_knotvector const* knot_vector, double t, char const* routine_name)
{
    double const* u = knot_vector->knots;
    if (!(t >= u[0] && t <= u[knot_vector->last])) {
        qd_E_seterr(QD_ERR_PARAMETER, routine_name);
        return 1;
    }
    return 0;
}

// The current last indices are taken as the room available, in points and in knots separately. An
// array with more room than its record states is judged by the record.
short qd_E_cursto(qd_curve const* curve, int n, int m, char const* routine_name)
{
    if (curve->polygon->last >= n && curve->knotvector->last >= m)
        return 0;
    qd_E_seterr(QD_ERR_STORAGE, routine_name);
    return 1;
}

short qd_E_sursto(qd_surface const* surface, int n, int m, int ku, int kv, char const* routine_name)
{
    if (surface->net->last_u >= n && surface->net->last_v >= m && surface->knotvector_u->last >= ku &&
        surface->knotvector_v->last >= kv)
        return 0;
    qd_E_seterr(QD_ERR_STORAGE, routine_name);
    return 1;
}

short qd_E_rmasto(rmatrix const* matrix, int r, int c, char const* routine_name)
{
    if (matrix->last_row >= r && matrix->last_col >= c)
        return 0;
    qd_E_seterr(QD_ERR_STORAGE, routine_name);
    return 1;
}

// ---------------------------------------------------------------------------
// Record accessors and builders

void qd_U_curbre(qd_curve const* curve, int* n, qd_cpoint** points, short* degree, int* m, double** knots)
{
    *n = curve->polygon->last;
    *points = curve->polygon->points;
    *degree = curve->degree;
    *m = curve->knotvector->last;
    *knots = curve->knotvector->knots;
}

// Like the other routines that take a record apart, this hands out the record's own parts and not
// copies. Writing through them changes the curve, and they stop being valid once its blocks are
// released.
void qd_U_curppk(qd_curve const* curve, qd_cpolygon** polygon, short* degree, qd_knotvector** knot_vector)
{
    *polygon = curve->polygon;
    *degree = curve->degree;
    *knot_vector = curve->knotvector;
}

void qd_U_curpku(qd_curve const* curve, qd_cpoint** points, qd_knotvector** knot_vector, double** knots)
{
    *points = curve->polygon->points;
    *knot_vector = curve->knotvector;
    *knots = curve->knotvector->knots;
}

void qd_U_curpwu(qd_curve const* curve, qd_cpoint** points, double** knots)
{
    *points = curve->polygon->points;
    *knots = curve->knotvector->knots;
}

void qd_U_curpol(qd_curve const* curve, int* n, qd_cpoint** points)
{
    *n = curve->polygon->last;
    *points = curve->polygon->points;
}

void qd_U_curknt(qd_curve const* curve, int* m, double** knots)
{
    *m = curve->knotvector->last;
    *knots = curve->knotvector->knots;
}

void qd_U_curknp(qd_curve const* curve, qd_knotvector** knot_vector) { *knot_vector = curve->knotvector; }

void qd_U_curind(qd_curve const* curve, int* n, int* m)
{
    *n = curve->polygon->last;
    *m = curve->knotvector->last;
}

// Exchanges the arrays and leaves the sizes alone, so the new arrays must hold at least as many
// entries as the records state. The old ones are not released: the caller has to keep their
// addresses beforehand, as qd_U_curcmp does.
void qd_U_curspu(qd_curve* curve, qd_cpoint* points, double* knots)
{
    curve->polygon->points = points;
    curve->knotvector->knots = knots;
}

void qd_U_surbre(qd_surface const* surface, int* n, int* m, qd_cpoint*** rows, short* degree_u, short* degree_v,
                 int* ku, int* kv, double** knots_u, double** knots_v)
{
    *n = surface->net->last_u;
    *m = surface->net->last_v;
    *rows = surface->net->rows;
    *degree_u = surface->degree_u;
    *degree_v = surface->degree_v;
    *ku = surface->knotvector_u->last;
    *kv = surface->knotvector_v->last;
    *knots_u = surface->knotvector_u->knots;
    *knots_v = surface->knotvector_v->knots;
}

void qd_U_surnpk(qd_surface const* surface, qd_cnet** net, short* degree_u, short* degree_v,
                 qd_knotvector** knot_vector_u, qd_knotvector** knot_vector_v)
{
    *net = surface->net;
    *degree_u = surface->degree_u;
    *degree_v = surface->degree_v;
    *knot_vector_u = surface->knotvector_u;
    *knot_vector_v = surface->knotvector_v;
}

void qd_U_surpwu(qd_surface const* surface, qd_cpoint*** rows, double** knots_u, double** knots_v)
{
    *rows = surface->net->rows;
    *knots_u = surface->knotvector_u->knots;
    *knots_v = surface->knotvector_v->knots;
}

void qd_U_surnet(qd_surface const* surface, int* n, int* m, qd_cpoint*** rows)
{
    *n = surface->net->last_u;
    *m = surface->net->last_v;
    *rows = surface->net->rows;
}

void qd_U_surind(qd_surface const* surface, int* n, int* m, int* ku, int* kv)
{
    *n = surface->net->last_u;
    *m = surface->net->last_v;
    *ku = surface->knotvector_u->last;
    *kv = surface->knotvector_v->last;
}

void qd_U_surspu(qd_surface* surface, qd_cpoint** rows, double* knots_u, double* knots_v)
{
    surface->net->rows = rows;
    surface->knotvector_u->knots = knots_u;
    surface->knotvector_v->knots = knots_v;
}

void qd_U_kntbre(qd_knotvector const* knot_vector, int* last, double** knots)
{
    *last = knot_vector->last;
    *knots = knot_vector->knots;
}

void qd_G_itvbre(qd_interval const* range, double* start, double* end)
{
    *start = range->start;
    *end = range->end;
}

void qd_U_makpl1(qd_cpolygon* polygon, int last, qd_cpoint* points)
{
    polygon->last = last;
    polygon->points = points;
}

void qd_U_makknt(qd_knotvector* knot_vector, int last, double* knots)
{
    knot_vector->last = last;
    knot_vector->knots = knots;
}

void qd_U_maknt1(qd_cnet* net, qd_cpoint** rows, int last_u, int last_v)
{
    net->rows = rows;
    net->last_u = last_u;
    net->last_v = last_v;
}

// Stores the pointers it is given and copies nothing, so two curves built on one polygon share it.
// Ownership stays with the workspace the parts were taken from.
void qd_U_makcu1(qd_curve* curve, qd_cpolygon* polygon, short degree, qd_knotvector* knot_vector)
{
    curve->polygon = polygon;
    curve->degree = degree;
    curve->knotvector = knot_vector;
}

void qd_U_maksu1(qd_surface* surface, qd_cnet* net, short degree_u, short degree_v, qd_knotvector* knot_vector_u,
                 qd_knotvector* knot_vector_v)
{
    surface->net = net;
    surface->degree_u = degree_u;
    surface->degree_v = degree_v;
    surface->knotvector_u = knot_vector_u;
    surface->knotvector_v = knot_vector_v;
}

void qd_M_rmaind(rmatrix const* matrix, int* last_row, int* last_col)
{
    *last_row = matrix->last_row;
    *last_col = matrix->last_col;
}

void qd_M_rmabre(rmatrix const* matrix, int* last_row, int* last_col, double*** rows, qd_MATRIXTYPE* kind,
                 int* band)
{
    *last_row = matrix->last_row;
    *last_col = matrix->last_col;
    *rows = matrix->rows;
    *kind = matrix->kind;
    *band = matrix->band;
}

void qd_M_rmarmp(rmatrix const* matrix, double*** rows) { *rows = matrix->rows; }

// Restates sizes and kind for storage that is already there and keeps the row pointers, where
// qd_M_makrma below sets them too.
void qd_M_rmadef(rmatrix* matrix, int last_row, int last_col, qd_MATRIXTYPE kind, int band)
{
    matrix->last_row = last_row;
    matrix->last_col = last_col;
    matrix->kind = kind;
    matrix->band = band;
}

void qd_M_makrma(rmatrix* matrix, int last_row, int last_col, double** rows, qd_MATRIXTYPE kind, int band)
{
    matrix->last_row = last_row;
    matrix->last_col = last_col;
    matrix->rows = rows;
    matrix->kind = kind;
    matrix->band = band;
}

// A curve on the stack must pass through here before it goes to a routine that asks qd_U_iscurn,
// which would otherwise read pointers with no set value. Parts the record already had are not
// released.
void qd_U_inicur(qd_curve* curve)
{
    curve->polygon = nullptr;
    curve->degree = -1;
    curve->knotvector = nullptr;
}

void qd_U_inisur(qd_surface* surface)
{
    surface->net = nullptr;
    surface->degree_u = -1;
    surface->degree_v = -1;
    surface->knotvector_u = nullptr;
    surface->knotvector_v = nullptr;
}

// Leaves the kind untouched, which is why the elevation routines below set it themselves before
// calling this. A band of 0 is enough to make qd_M_isrman call the matrix empty.
void qd_M_inirma(rmatrix* matrix)
{
    matrix->last_row = -1;
    matrix->last_col = -1;
    matrix->rows = nullptr;
    matrix->band = 0;
}

// One missing part makes the whole curve count as empty. qd_U_curchk then fetches a complete new
// set and overwrites what pointers there were; parts already on the workspace stay there until it
// is closed.
short qd_U_iscurn(qd_curve const* curve)
{
    return (!curve->polygon || curve->degree == -1 || !curve->knotvector) ? 1 : 0;
}

short qd_U_issurn(qd_surface const* surface)
{
    return (!surface->net || surface->degree_u == -1 || surface->degree_v == -1 || !surface->knotvector_u ||
            !surface->knotvector_v)
               ? 1
               : 0;
}

// Because a band of 0 counts as empty, an elevation matrix made for degree 0 is looked on as empty
// too, and qd_B_cdegel works such a matrix out for itself.
short qd_M_isrman(rmatrix const* matrix)
{
    return (matrix->last_row < 0 || matrix->last_col < 0 || !matrix->rows || matrix->band <= 0) ? 1 : 0;
}

short qd_U_iscurr(qd_curve const* curve) { return my_isrational(curve->polygon->points[0]) ? 1 : 0; }

short qd_U_issurr(qd_surface const* surface) { return my_isrational(surface->net->rows[0][0]) ? 1 : 0; }

short qd_U_iscur3(qd_curve const* curve) { return my_is3d(curve->polygon->points[0]) ? 1 : 0; }

short qd_U_iscurc(qd_curve const* curve)
{
    // Compares the ends as Euclidean points, so different end weights do not matter. Only the gap
    // is measured: a curve whose ends lie within 1e-7 counts as closed whether or not its
    // directions agree there.
    qd_point first, last;
    qd_A_euclid(curve->polygon->points[0], &first);
    qd_A_euclid(curve->polygon->points[curve->polygon->last], &last);
    return qd_G_dispop(first, last) < 1e-7 ? 1 : 0;
}

// Drops the height and keeps x, y and the weight, which amounts to viewing the curve along the z
// axis. The heights cannot be recovered: qd_U_cur2t3 puts the curve in the plane z = 0, where the
// homogeneous height is 0 whatever the weight.
void qd_U_cur3t2(qd_curve* curve)
{
    for (int i = 0; i <= curve->polygon->last; ++i)
        curve->polygon->points[i].z = DBL_MAX;
}

void qd_U_cur2t3(qd_curve* curve)
{
    for (int i = 0; i <= curve->polygon->last; ++i)
        curve->polygon->points[i].z = 0.0;
}

// The usual way for a construction to get its result's storage. An empty record receives new
// blocks from the workspace; one with parts keeps them if they are large enough and only has its
// sizes and degree restated, its contents remaining until they are overwritten.
short qd_U_curchk(qd_curve* curve, int n, short degree, int m, char const* routine_name, qd_stacks* workspace)
{
    if (qd_U_iscurn(curve))
        return qd_U_getcur(curve, n, degree, m, workspace);
    if (qd_E_cursto(curve, n, m, routine_name))
        return 1;
    qd_U_defcur(curve, n, degree, m);
    return 0;
}

short qd_U_surchk(qd_surface* surface, int n, int m, short degree_u, short degree_v, int ku, int kv,
                  char const* routine_name, qd_stacks* workspace)
{
    if (qd_U_issurn(surface))
        return qd_U_getsur(surface, n, m, degree_u, degree_v, ku, kv, workspace);
    if (qd_E_sursto(surface, n, m, ku, kv, routine_name))
        return 1;
    qd_U_defsur(surface, n, m, degree_u, degree_v, ku, kv);
    return 0;
}

short qd_M_rmachk(rmatrix* matrix, int r, int c, qd_MATRIXTYPE kind, int band, char const* routine_name,
                  qd_stacks* workspace)
{
    if (qd_M_isrman(matrix))
        return qd_M_getrma(matrix, r, c, kind, band, workspace);
    if (qd_E_rmasto(matrix, r, c, routine_name))
        return 1;
    qd_M_rmadef(matrix, r, c, kind, band);
    return 0;
}

short qd_M_getrma(rmatrix* matrix, int r, int c, qd_MATRIXTYPE kind, int band, qd_stacks* workspace)
{
    // For kind 3 each row holds only its band, so a band of 3 gives columns 0 to 2 whatever c is.
    // Code reading such a matrix has to turn its column numbers into places within the band.
    double** rows = qd_S_getr2d(r, kind == 3 ? band - 1 : c, workspace);
    if (!rows)
        return 1;
    qd_M_makrma(matrix, r, c, rows, kind, band);
    return 0;
}

short qd_U_curcmp(qd_curve* curve, qd_stacks* workspace)
{
    if (qd_U_iscurn(curve))
        return 1;
    int const n = curve->polygon->last;
    int const m = curve->knotvector->last;
    // Both new arrays are obtained before the curve is touched, so a failure leaves it whole. The
    // exchange then comes before the release, so the curve does not point at freed memory in
    // between. The effect is to fit the blocks to sizes that have been reduced.
    qd_cpoint* points = qd_S_getc1d(n, workspace);
    if (!points)
        return 1;
    double* knots = qd_S_getr1d(m, workspace);
    if (!knots)
        return 1;
    qd_cpoint* old_points = curve->polygon->points;
    double* old_knots = curve->knotvector->knots;
    std::memcpy(points, old_points, ((size_t)n + 1) * sizeof(qd_cpoint));
    std::memcpy(knots, old_knots, ((size_t)m + 1) * sizeof(double));
    qd_U_curspu(curve, points, knots);
    qd_U_kilc1d(old_points, workspace);
    qd_U_kilr1d(old_knots, workspace);
    return 0;
}

short qd_U_surcmp(qd_surface* surface, qd_stacks* workspace)
{
    if (qd_U_issurn(surface))
        return 1;
    int const n = surface->net->last_u;
    int const m = surface->net->last_v;
    int const ku = surface->knotvector_u->last;
    int const kv = surface->knotvector_v->last;
    qd_cpoint** rows = qd_S_getc2d(n, m, workspace);
    if (!rows)
        return 1;
    double* knots_u = qd_S_getr1d(ku, workspace);
    if (!knots_u)
        return 1;
    double* knots_v = qd_S_getr1d(kv, workspace);
    if (!knots_v)
        return 1;
    qd_cpoint** old_rows = surface->net->rows;
    double* old_knots_u = surface->knotvector_u->knots;
    double* old_knots_v = surface->knotvector_v->knots;
    // Copied row by row because the old rows may lie further apart than the new ones. A net made
    // with ten columns and reduced to eight still has its rows ten points apart, whereas the new
    // block has them eight apart.
    for (int i = 0; i <= n; ++i)
        std::memcpy(rows[i], old_rows[i], ((size_t)m + 1) * sizeof(qd_cpoint));
    std::memcpy(knots_u, old_knots_u, ((size_t)ku + 1) * sizeof(double));
    std::memcpy(knots_v, old_knots_v, ((size_t)kv + 1) * sizeof(double));
    qd_U_surspu(surface, rows, knots_u, knots_v);
    qd_U_kilc2d(old_rows, workspace);
    qd_U_kilr1d(old_knots_u, workspace);
    qd_U_kilr1d(old_knots_v, workspace);
    return 0;
}

short qd_U_curcop(qd_curve const* source, qd_curve* target, qd_stacks* workspace)
{
    int n, m;
    short degree;
    qd_cpoint* points;
    double* knots;
    // The source is taken apart before the target is prepared. When both are the same record the
    // preparation finds enough room and writes the same sizes back, so these addresses stay good.
    qd_U_curbre(source, &n, &points, &degree, &m, &knots);
    if (qd_U_curchk(target, n, degree, m, "qd_U_curcop", workspace))
        return 1;
    // memmove: a curve may be copied onto itself.
    std::memmove(target->polygon->points, points, ((size_t)n + 1) * sizeof(qd_cpoint));
    std::memmove(target->knotvector->knots, knots, ((size_t)m + 1) * sizeof(double));
    return 0;
}

short qd_U_mapcpl(qd_curve const* curve, int first, int end, qd_epolygon* view, qd_stacks* workspace)
{
    if (end < first || first < 0 || end > curve->polygon->last) {
        qd_E_seterr(QD_ERR_RANGE, "qd_U_mapcpl");
        return 1;
    }
    // Both limits are included: for first = 2 and end = 5 the view has last index 3, and its point
    // 0 is the curve's point 2. The points are Euclidean copies on the workspace, so later changes
    // to the curve do not reach them.
    qd_point* points = qd_S_getp1d(end - first, workspace);
    if (!points)
        return 1;
    for (int i = first; i <= end; ++i)
        qd_A_euclid(curve->polygon->points[i], &points[i - first]);
    view->last = end - first;
    view->points = points;
    return 0;
}

short qd_U_mapcnt(qd_surface const* surface, int first_u, int end_u, int first_v, int end_v, qd_enet* view,
                  qd_stacks* workspace)
{
    qd_cnet const* net = surface->net;
    if (end_u < first_u || first_u < 0 || end_u > net->last_u || end_v < first_v || first_v < 0 ||
        end_v > net->last_v) {
        qd_E_seterr(QD_ERR_RANGE, "qd_U_mapcnt");
        return 1;
    }
    // The view is written only after its storage has been obtained, and it counts from zero in
    // both directions: net point (first_u, first_v) becomes rows[0][0].
    qd_point** rows = qd_S_getp2d(end_u - first_u, end_v - first_v, workspace);
    if (!rows)
        return 1;
    for (int i = first_u; i <= end_u; ++i)
        for (int j = first_v; j <= end_v; ++j)
            qd_A_euclid(net->rows[i][j], &rows[i - first_u][j - first_v]);
    view->last_u = end_u - first_u;
    view->last_v = end_v - first_v;
    view->rows = rows;
    return 0;
}

// ---------------------------------------------------------------------------
// Point, vector and matrix arithmetic

void qd_A_getcpt(double x, double y, double z, double w, qd_cpoint* result)
{
    result->x = x;
    result->y = y;
    result->z = z;
    result->w = w;
}

void qd_A_extcpc(qd_cpoint point, double* x, double* y, double* z, double* w)
{
    *x = point.x;
    *y = point.y;
    *z = point.z;
    *w = point.w;
}

double qd_A_extwei(qd_cpoint point) { return point.w; }

void qd_A_initcp(qd_cpoint point, qd_cpoint* result) { *result = point; }

void qd_A_setcpz(double z, qd_cpoint* point) { point->z = z; }

// The result is 3-D even for a point taken from a 2-D curve, because qd_A_euclid turns the missing
// height into 0. To stay 2-D, DBL_MAX has to be set as z afterwards.
void qd_A_poicpt(qd_point point, qd_cpoint* result)
{
    qd_A_getcpt(point.x, point.y, point.z, -DBL_MAX, result);
}

void qd_A_weight(qd_point point, double w, qd_cpoint* result)
{
    // Point (2, 4, 6) with weight 0.5 is stored as (1, 2, 3, 0.5), and qd_A_euclid divides it
    // back. Passing -DBL_MAX as the weight stores a non-rational point, so a weight read from
    // another control point can be handed on without asking its kind.
    if (w != -DBL_MAX)
        qd_A_getcpt(w * point.x, w * point.y, w * point.z, w, result);
    else
        qd_A_getcpt(point.x, point.y, point.z, -DBL_MAX, result);
}

void qd_A_euclid(qd_cpoint point, qd_point* result)
{
    // The z mark is examined before dividing, since DBL_MAX over a weight would be an ordinary
    // large number. A rational point needs a weight other than 0; none is checked for here.
    double const z = point.z;
    if (my_isrational(point)) {
        result->x = point.x / point.w;
        result->y = point.y / point.w;
        result->z = z == DBL_MAX ? 0.0 : z / point.w;
    } else {
        result->x = point.x;
        result->y = point.y;
        result->z = z == DBL_MAX ? 0.0 : z;
    }
}

// The points are passed by value, so the result may be one of them; the knot insertion and
// elevation loops rely on that when they blend a point into its own place. A mark on either
// operand is carried to the result, and a and b need not add up to 1.
void qd_A_comcpt(double a, qd_cpoint p, double b, qd_cpoint q, qd_cpoint* result)
{
    result->x = a * p.x + b * q.x;
    result->y = a * p.y + b * q.y;
    result->z = (my_is3d(p) && my_is3d(q)) ? a * p.z + b * q.z : DBL_MAX;
    result->w = (my_isrational(p) && my_isrational(q)) ? a * p.w + b * q.w : -DBL_MAX;
}

void qd_A_sumcpt(qd_cpoint p, qd_cpoint q, qd_cpoint* result)
{
    result->x = p.x + q.x;
    result->y = p.y + q.y;
    // The height is treated differently from qd_A_comcpt: one 3-D operand is enough for a 3-D sum,
    // the flat one counting as height 0. The weight still needs both operands to be rational.
    if (my_is3d(p) && my_is3d(q))
        result->z = p.z + q.z;
    else if (my_is3d(p))
        result->z = p.z;
    else if (my_is3d(q))
        result->z = q.z;
    else
        result->z = DBL_MAX;
    result->w = (my_isrational(p) && my_isrational(q)) ? p.w + q.w : -DBL_MAX;
}

void qd_A_scacpt(double s, qd_cpoint p, qd_cpoint* result)
{
    result->x = s * p.x;
    result->y = s * p.y;
    result->z = my_is3d(p) ? s * p.z : DBL_MAX;
    result->w = my_isrational(p) ? s * p.w : -DBL_MAX;
}

void qd_A_updcpt(double s, qd_cpoint p, qd_cpoint* r)
{
    // Meant for building a sum: the accumulator must start as zeros and not as marks, as in
    // qd_B_cdegel. Each 2-D or non-rational term sets the mark again, so the sum ends with the
    // kind of its terms.
    r->x += s * p.x;
    r->y += s * p.y;
    if (my_is3d(p))
        r->z += s * p.z;
    else
        r->z = DBL_MAX;
    if (my_isrational(p))
        r->w += s * p.w;
    else
        r->w = -DBL_MAX;
}

void qd_M_cpswap(qd_cpoint* a, qd_cpoint* b)
{
    qd_cpoint const t = *a;
    *a = *b;
    *b = t;
}

void qd_A_initpo(qd_point p, qd_point* result) { *result = p; }

void qd_G_veccop(qd_point p, qd_point* result) { *result = p; }

void qd_A_extpoc(qd_point p, double* x, double* y, double* z)
{
    *x = p.x;
    *y = p.y;
    *z = p.z;
}

void qd_A_sumpoi(qd_point p, qd_point q, qd_point* result)
{
    result->x = p.x + q.x;
    result->y = p.y + q.y;
    result->z = p.z + q.z;
}

void qd_G_vecsum(qd_point p, qd_point q, qd_point* result) { qd_A_sumpoi(p, q, result); }

void qd_A_difpoi(qd_point p, qd_point q, qd_point* result)
{
    result->x = p.x - q.x;
    result->y = p.y - q.y;
    result->z = p.z - q.z;
}

void qd_G_vecdif(qd_point p, qd_point q, qd_point* result) { qd_A_difpoi(p, q, result); }

// Gives q - p, the vector leading from the first point to the second, where qd_G_vecdif gives p -
// q. Exchanging the two names in a call reverses a direction without any error.
void qd_G_vecdir(qd_point p, qd_point q, qd_point* result) { qd_A_difpoi(q, p, result); }

void qd_A_scapoi(double s, qd_point p, qd_point* result)
{
    result->x = s * p.x;
    result->y = s * p.y;
    result->z = s * p.z;
}

void qd_G_vecsca(qd_point p, double s, qd_point* result) { qd_A_scapoi(s, p, result); }

void qd_G_vecscp(qd_point const* p, double s, qd_point* result) { qd_A_scapoi(s, *p, result); }

void qd_A_compoi(double a, qd_point p, double b, qd_point q, qd_point* result)
{
    result->x = a * p.x + b * q.x;
    result->y = a * p.y + b * q.y;
    result->z = a * p.z + b * q.z;
}

void qd_A_updpoi(double s, qd_point p, qd_point* r)
{
    r->x += s * p.x;
    r->y += s * p.y;
    r->z += s * p.z;
}

void qd_G_vecpfv(qd_point p, double s, qd_point v, qd_point* result)
{
    result->x = p.x + s * v.x;
    result->y = p.y + s * v.y;
    result->z = p.z + s * v.z;
}

void qd_A_cirpoi(qd_point c, double a, qd_point u, double b, qd_point v, qd_point* result)
{
    // With u and v at right angles and of unit length, a = r cos and b = r sin, this is a point of
    // the circle about c. With two different radii it is a point of an ellipse.
    result->x = c.x + a * u.x + b * v.x;
    result->y = c.y + a * u.y + b * v.y;
    result->z = c.z + a * u.z + b * v.z;
}

double qd_G_vecdot(qd_point p, qd_point q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

double qd_G_vecdop(qd_point const* p, qd_point const* q) { return qd_G_vecdot(*p, *q); }

void qd_G_veccro(qd_point p, qd_point q, qd_point* result)
{
    // Right-handed: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). As p and q are copies, the result may
    // be stored over either operand.
    result->x = p.y * q.z - q.y * p.z;
    result->y = p.z * q.x - q.z * p.x;
    result->z = p.x * q.y - q.x * p.y;
}

double qd_G_vecmag(qd_point p) { return std::sqrt(qd_G_vecdot(p, p)); }

double qd_G_vecmap(qd_point const* p) { return qd_G_vecmag(*p); }

short qd_G_vecnor(qd_point p, qd_point* unit, double* length)
{
    double const l = std::sqrt(qd_G_vecdot(p, p));
    // Refuses vectors shorter than about 1e-12, whose direction would be mostly rounding. The unit
    // vector and the length are then left unwritten, so the caller must look at the return value
    // before using them.
    if (l * l < 1e-24) {
        qd_E_seterr(QD_ERR_SHORT, "qd_G_vecnor");
        return 1;
    }
    qd_A_scapoi(1.0 / l, p, unit);
    *length = l;
    return 0;
}

short qd_G_vecnip(qd_point* p)
{
    double const l = std::sqrt(qd_G_vecdot(*p, *p));
    if (l * l < 1e-24) {
        qd_E_seterr(QD_ERR_SHORT, "qd_G_vecnip");
        return 1;
    }
    qd_A_scapoi(1.0 / l, *p, p);
    return 0;
}

double qd_G_dispop(qd_point p, qd_point q)
{
    qd_point d;
    qd_A_difpoi(p, q, &d);
    return qd_G_vecmag(d);
}

double qd_G_discpo(qd_cpoint p, qd_cpoint q)
{
    // Measures the distance in homogeneous space without dividing by the weights. Two control
    // points for the same place with weights 1 and 2 therefore lie apart here, while qd_G_dispop
    // on their Euclidean points would give 0.
    double const dx = p.x - q.x;
    double const dy = p.y - q.y;
    double sum = dx * dx + dy * dy;
    // The first point alone decides which coordinates count.
    if (my_is3d(p)) {
        double const dz = p.z - q.z;
        sum += dz * dz;
    }
    if (my_isrational(p)) {
        double const dw = p.w - q.w;
        sum += dw * dw;
    }
    return std::sqrt(sum);
}

void qd_G_makpln(qd_plane* plane, qd_point point, qd_point normal)
{
    plane->point = point;
    plane->normal = normal;
}

// In the intersection routines below a bounded value of 1 limits the line to parameters 0 to 1,
// from its origin to the origin plus its direction; any other value leaves it endless.
void qd_G_makln2(qd_lineseg* line, qd_point origin, qd_point direction, short bounded)
{
    line->origin = origin;
    line->direction = direction;
    line->bounded = bounded;
}

void qd_M_inswap(int* a, int* b)
{
    int const t = *a;
    *a = *b;
    *b = t;
}

// Fills the table so that table[i][j] is the number of ways to choose j of i. The caller supplies
// rows 0 to n, row i with at least i + 1 entries. Entries to the right of the diagonal are not
// written, and for n above 33 the rows past 33 keep what they held.
void qd_M_pastri(int** table, int n)
{
    // Row 34 holds C(34, 17) = 2333606220, beyond a 32-bit integer.
    constexpr int LAST_ROW = 33;
    if (!table || n < 0)
        return;
    table[0][0] = 1;
    if (n >= 1) {
        table[1][0] = 1;
        table[1][1] = 1;
    }
    int const top = n < LAST_ROW ? n : LAST_ROW;
    for (int i = 2; i <= top; ++i) {
        int* row = table[i];
        int const* above = table[i - 1];
        row[0] = 1;
        row[i] = 1;
        // Each row is symmetric, so only half of it is added up. Row 4 from 1, 3, 3, 1: j = 1
        // gives 1 + 3 = 4 for places 1 and 3, and j = 2 gives 3 + 3 = 6 for the middle place,
        // written twice.
        for (int j = 1; j <= i / 2; ++j) {
            int const value = above[j - 1] + above[j];
            row[j] = value;
            row[i - j] = value;
        }
    }
    if (n > LAST_ROW) {
        qd_E_seterr(QD_ERR_OVERFLOW, "qd_M_pastri");
        MY_REPORT(QD_ERR_OVERFLOW);
    }
}

namespace {

// Operands of this size either way (1e-150 to 1e150, not zero, infinite or
// NaN) can neither overflow nor underflow a product or a quotient: their
// logarithms differ by some 690 at most, far inside the 708 of the double's
// range, so the tests below would find nothing and need not take four
// logarithms. Line intersections ask this of every pair they solve.
bool my_moderate(double x)
{
    double const m = std::fabs(x);
    return m >= 1e-150 && m <= 1e150;
}

} // namespace

// Answers 1 when the operation must not be carried out. The numbers 1 to 4 stand for a + b, a - b,
// a * b and a / b; an unknown number is refused as well. A result too small for a normal double
// counts as a failure just like one too large, but an exact zero operand in a product or a
// numerator passes.
short qd_M_chkfop(double a, double b, short operation)
{
    if ((operation == 3 || operation == 4) && my_moderate(a) && my_moderate(b))
        return 0;
    switch (operation) {
    case 1:
    case 2: {
        double const sa = a > 0.0 ? 1.0 : -1.0;
        double const sb = b > 0.0 ? 1.0 : -1.0;
        bool const same = sa == sb;
        // Addition overflows only with equal signs, subtraction with opposite ones.
        if ((operation == 1) != same)
            return 0;
        // Rearranged so that the test itself cannot overflow: adding the two magnitudes first
        // could already give infinity.
        return (DBL_MAX - std::fabs(a) > std::fabs(b)) ? 0 : 1;
    }
    case 3: {
        if (a == 0.0 || b == 0.0)
            return 0;
        // Logarithms make the size of the product visible without forming it. For 1e200 times
        // 1e200 they add up to about 921, above the 709.8 of DBL_MAX, so the product is refused.
        double const s = std::log(std::fabs(a)) + std::log(std::fabs(b));
        if (s >= std::log(DBL_MAX))
            return 1;
        if (s <= std::log(DBL_MIN))
            return 1;
        return 0;
    }
    case 4: {
        if (b == 0.0)
            return 1;
        if (a == 0.0)
            return 0;
        double const la = std::log(std::fabs(a));
        double const lb = std::log(std::fabs(b));
        // The quotient's logarithm la - lb is compared with the limits after lb has been moved to
        // the other side. For 1e200 over 1e-200 that reads 460.5 >= 709.8 - 460.5 = 249.3, so the
        // division is refused.
        if (la >= std::log(DBL_MAX) + lb)
            return 1;
        if (std::log(DBL_MIN) + lb >= la)
            return 1;
        return 0;
    }
    default:
        return 1;
    }
}

// ---------------------------------------------------------------------------
// Knot utilities

namespace {

// A knot vector the span searches can walk: at least 2(p + 1) knots.
bool my_walkable(qd_knotvector const* knot_vector, int p)
{
    // Degree 3 needs a last index of at least 7. That leaves at least one span between indices p
    // and last - p, so the searches' first middle index and its successor both lie within the
    // array.
    return knot_vector && knot_vector->knots && p >= 0 && (long long)knot_vector->last >= 2LL * p + 1;
}

} // namespace

// Side 1 finds the span with u[i] <= t < u[i + 1], side 2 the one with u[i] < t <= u[i + 1], so
// they differ only when t is a knot. For degree 2 and knots 0, 0, 0, 0.5, 1, 1, 1 the parameter
// 0.5 gives span 3 on side 1 and span 2 on side 2.
short qd_N_kntfsp(qd_knotvector const* knot_vector, short degree, double t, short side, int* span)
{
    if (side != 1 && side != 2) {
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    int const p = degree;
    if (!my_walkable(knot_vector, p)) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    int const last = knot_vector->last;
    double const* u = knot_vector->knots;
    int low = p;
    int high = last - p;
    int mid = (low + high) / 2;
    int previous = mid;
    if (side == 1) {
        // No half-open span contains the closing end, so it is assigned to the last span before
        // the end run. Side 2 has the same exception for the start of the range.
        if (t == u[last - p]) {
            *span = last - p - 1;
            return 0;
        }
        while (t < u[mid] || t >= u[mid + 1]) {
            if (t < u[mid])
                high = mid;
            else
                low = mid;
            mid = (low + high) / 2;
            // The halving stops once the middle no longer moves. With ordered knots this happens
            // for a parameter outside the range, which therefore gets the nearest end span and no
            // error; with disordered knots it keeps the loop from running for ever.
            if (mid == previous)
                break;
            previous = mid;
        }
    } else {
        if (t == u[p]) {
            *span = p;
            return 0;
        }
        while (t <= u[mid] || t > u[mid + 1]) {
            if (t > u[mid])
                low = mid;
            else
                high = mid;
            mid = (low + high) / 2;
            if (mid == previous)
                break;
            previous = mid;
        }
    }
    *span = mid;
    return 0;
}

short qd_N_kntfsm(qd_knotvector const* knot_vector, short degree, double t, short side, int* span,
                  int* multiplicity)
{
    // Starts at the span found and counts the knots equal to t, downwards for side 1 and upwards
    // from the next knot for side 2, the directions in which equal knots must lie. In the vector
    // 0, 0, 0, 0.5, 1, 1, 1 the value 0.5 has multiplicity 1 and 0.25 has 0. The comparison is
    // exact, so a parameter off by rounding counts as no knot.
    int s = 0;
    if (qd_N_kntfsp(knot_vector, degree, t, side, &s))
        return 1;
    int const p = degree;
    int const last = knot_vector->last;
    double const* u = knot_vector->knots;
    int count = 0;
    if (side == 1) {
        if (t == u[last - p]) {
            count = p + 1;
        } else {
            for (int i = s; i >= 0 && u[i] == t; --i)
                ++count;
        }
    } else {
        if (t == u[p]) {
            count = p + 1;
        } else {
            for (int i = s + 1; i <= last && u[i] == t; ++i)
                ++count;
        }
    }
    *span = s;
    *multiplicity = count;
    return 0;
}

short qd_N_kntnsp(qd_knotvector const* knot_vector, short degree, int* count)
{
    // Counts the spans of non-zero length within the curve's range, which are its Bezier pieces:
    // knots 0, 0, 0, 0.5, 1, 1, 1 of degree 2 have two. An unusable vector gives a count of 0 and
    // still returns 0, so the count is what the caller must look at.
    int const p = degree;
    int spans = 0;
    if (my_walkable(knot_vector, p)) {
        double const* u = knot_vector->knots;
        for (int i = p; i <= knot_vector->last - p - 1; ++i)
            if (u[i] != u[i + 1])
                ++spans;
    }
    *count = spans;
    return 0;
}

short qd_N_kntsca(qd_knotvector* knot_vector, short degree, qd_interval const* range)
{
    int const p = degree;
    if (!my_walkable(knot_vector, p)) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    int const last = knot_vector->last;
    double* u = knot_vector->knots;
    double const start = range->start;
    double const end = range->end;
    // A vector that already has the wanted ends is left untouched to the last bit, so that
    // repeated calls do not add rounding to its interior knots.
    if (u[0] == start && u[last] == end)
        return 0;
    double const u0 = u[0];
    double const width = u[last] - u[0];
    // No range to map from: leave the knots as they are.
    if (!(width != 0.0) || !std::isfinite(width)) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    // Interior knots keep their proportions: mapping 0, 0, 0, 0.5, 1, 1, 1 onto 2 to 6 gives a
    // factor of 4 and an interior knot of 2 + 0.5 * 4 = 4. The end runs are assigned and not
    // calculated, so that they equal the range's limits exactly, as span searches and clamping
    // tests need.
    double const factor = (end - start) / width;
    for (int j = p + 1; j <= last - p - 1; ++j)
        u[j] = start + (u[j] - u0) * factor;
    for (int j = 0; j <= p; ++j)
        u[j] = start;
    for (int j = last - p; j <= last; ++j)
        u[j] = end;
    return 0;
}

short qd_N_igsvkb(double const* knots, int last, short degree, double const range[2])
{
    int const p = degree;
    // Looser than qd_E_kntdef: knots must not decrease and the range must lie between knots[p] and
    // knots[last - p], but neither clamped ends nor a limit on repeated knots is asked for.
    // Clipping and simplifying take care of those after a conversion.
    bool valid = knots && range && p >= 0 && (long long)last >= 2LL * p + 1;
    if (valid) {
        double const v0 = range[0];
        double const v1 = range[1];
        valid = knots[p] <= v0 && v0 < v1 && v1 <= knots[last - p];
        for (int i = 0; valid && i < last; ++i)
            valid = knots[i] <= knots[i + 1];
    }
    if (!valid) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igsvkb");
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// NURBS text files

namespace {

// Most control points one text may describe: far beyond any real record, and
// a bound on what an untrusted header can make us allocate.
constexpr long long MY_MAX_TEXT_POINTS = 1LL << 20;

// Longest word read: a double printed in fixed notation takes at most 327.
constexpr size_t MY_WORD_SIZE = 512;

// The set is written out, not asked of the C library, so that splitting into words does not depend
// on the locale either.
bool my_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next white-space separated word; false at the end of the data, on a
// read error or for a word too long to be a number.
bool my_word(FILE* stream, char* word)
{
    // The buffer must hold MY_WORD_SIZE characters; a word may have at most 511, which leaves room
    // for the closing zero. The character that ended the word is put back. An overlong word is
    // refused with part of it already consumed, so reading cannot go on from there.
    int c;
    do {
        c = std::getc(stream);
    } while (c != EOF && my_space(c));
    if (c == EOF)
        return false;
    size_t length = 0;
    while (c != EOF && !my_space(c)) {
        if (length + 1 >= MY_WORD_SIZE)
            return false;
        word[length++] = (char)c;
        c = std::getc(stream);
    }
    if (c != EOF)
        std::ungetc(c, stream);
    word[length] = 0;
    return true;
}

// A leading plus sign is accepted as the C library's readers accept it.
char const* my_skip_plus(char const* word)
{
    // std::from_chars does not accept a plus sign, so one is stepped over. In front of a second
    // sign it is kept, which makes a word such as +-5 fail instead of being read as -5.
    return (word[0] == '+' && word[1] != '-' && word[1] != '+') ? word + 1 : word;
}

// Numbers are read in the "C" form whatever the locale: from_chars ignores it.
bool my_read_long(FILE* stream, long& value)
{
    char word[MY_WORD_SIZE];
    if (!my_word(stream, word))
        return false;
    char const* first = my_skip_plus(word);
    char const* last = word + std::strlen(word);
    auto result = std::from_chars(first, last, value);
    // The whole word must have been used: 12x and 3.0 are refused as integers instead of being
    // read as 12 and 3.
    return result.ec == std::errc() && result.ptr == last;
}

bool my_read_int(FILE* stream, int& value)
{
    // Reads through long and tests the range before narrowing, so a number too large is refused
    // and does not wrap into a plausible small one. The target keeps its old value on failure.
    long v = 0;
    if (!my_read_long(stream, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = (int)v;
    return true;
}

bool my_read_short(FILE* stream, short& value)
{
    long v = 0;
    if (!my_read_long(stream, v) || v < INT16_MIN || v > INT16_MAX)
        return false;
    value = (short)v;
    return true;
}

// A finite double; "inf", "nan" and values beyond the double range are refused.
bool my_read_double(FILE* stream, double& value)
{
    char word[MY_WORD_SIZE];
    if (!my_word(stream, word))
        return false;
    char const* first = my_skip_plus(word);
    char const* last = word + std::strlen(word);
    double v = 0.0;
    auto result = std::from_chars(first, last, v, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool my_read_doubles(FILE* stream, double* values, int count)
{
    // Stops at the first word that is no number. Values read before it have already been stored,
    // so after a failure the array is partly filled.
    for (int i = 0; i < count; ++i)
        if (!my_read_double(stream, values[i]))
            return false;
    return true;
}

// Appends value as "%18.16f" would print it in the "C" locale.
char* my_put_double(char* out, char const* end, double value)
{
    // Sixteen decimals make even the shortest finite value 18 characters long, 1.5 becoming
    // 1.5000000000000000, so the padding shows only for a shorter text such as that of an
    // infinity. The copying stops at the end pointer, and the caller adds the line's ending.
    char digits[400];
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 16);
    size_t length = result.ec == std::errc() ? (size_t)(result.ptr - digits) : 0;
    for (size_t pad = length; pad < 18 && out < end; ++pad)
        *out++ = ' ';
    for (size_t i = 0; i < length && out < end; ++i)
        *out++ = digits[i];
    return out;
}

// Writes one line of doubles separated by single blanks.
void my_write_line(FILE* stream, double const* values, int count)
{
    // Sized for four numbers of up to 400 characters each, the most a control point has. The end
    // pointer holds back two places, which is why the newline and the closing zero can be added
    // without another test.
    char line[4 * 400 + 8];
    char* out = line;
    char const* end = line + sizeof line - 2;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && out < end)
            *out++ = ' ';
        out = my_put_double(out, end, values[i]);
    }
    *out++ = '\n';
    *out = 0;
    std::fputs(line, stream);
}

// Writes a knot vector, one knot a line.
void my_write_knots(FILE* stream, qd_knotvector const* knot_vector)
{
    for (int i = 0; i <= knot_vector->last; ++i)
        my_write_line(stream, &knot_vector->knots[i], 1);
}

} // namespace

short qd_U_outcur(qd_curve const* curve, FILE* stream)
{
    if (!stream) {
        MY_REPORT(QD_ERR_NOFILE);
        return 1;
    }
    // The knot lines follow from the sizes: a record whose knot vector does
    // not match its polygon would be written past its knots.
    if (!curve || qd_U_iscurn(curve) || !curve->polygon->points || !curve->knotvector->knots ||
        curve->polygon->last < 0 ||
        (long long)curve->knotvector->last != (long long)curve->polygon->last + curve->degree + 1) {
        MY_REPORT(QD_ERR_CURVE);
        return 1;
    }
    // The layout is the last point index, the degree, the rational flag, the dimension, then one
    // line for each control point and one for each knot. qd_U_inpcur reads the same sequence, so
    // the two must change together.
    int const n = curve->polygon->last;
    short const degree = curve->degree;
    short const rational = qd_U_iscurr(curve);
    short const dimension = qd_U_iscur3(curve) ? 3 : 2;
    std::fprintf(stream, "%d\n", n);
    std::fprintf(stream, "%hd\n", degree);
    std::fprintf(stream, "%hd\n", rational);
    std::fprintf(stream, "%hd\n", dimension);
    for (int i = 0; i <= n; ++i) {
        qd_cpoint const& c = curve->polygon->points[i];
        // The marks for a missing height or weight are not written; the flag and the dimension say
        // how many numbers a line has, and the reader puts the marks back. Points go out in
        // homogeneous form, so no division is needed here and no multiplication when they are
        // read.
        if (!rational && dimension == 2) {
            double const v[2] = {c.x, c.y};
            my_write_line(stream, v, 2);
        } else if (!rational) {
            double const v[3] = {c.x, c.y, c.z};
            my_write_line(stream, v, 3);
        } else if (dimension == 2) {
            double const v[3] = {c.x, c.y, c.w};
            my_write_line(stream, v, 3);
        } else {
            double const v[4] = {c.x, c.y, c.z, c.w};
            my_write_line(stream, v, 4);
        }
    }
    my_write_knots(stream, curve->knotvector);
    return 0;
}

short qd_U_inpcur(qd_curve* curve, FILE* stream, qd_stacks* workspace)
{
    if (!stream) {
        MY_REPORT(QD_ERR_NOFILE);
        return 1;
    }
    int n = 0;
    short degree = 0, rational = 0, dimension = 0;
    if (!my_read_int(stream, n) || !my_read_short(stream, degree) || !my_read_short(stream, rational) ||
        !my_read_short(stream, dimension)) {
        MY_REPORT(QD_ERR_CURVE);
        return 1;
    }
    // The header comes from outside: check it before it sizes anything.
    if (n < 0 || n + 1LL > MY_MAX_TEXT_POINTS) {
        MY_REPORT(QD_ERR_RANGE);
        return 1;
    }
    // DMAX bounds the tables the evaluators work with, so a degree it does not cover is turned
    // away before any storage is requested.
    if (degree < 1 || degree >= DMAX) {
        MY_REPORT(QD_ERR_DEGREE);
        return 1;
    }
    if (n < degree) { // fewer control points than the order
        MY_REPORT(QD_ERR_CURVE);
        return 1;
    }
    // Cannot overflow, since n is below 2^20 and the degree below DMAX by now.
    int const m = n + degree + 1;
    if (qd_U_curchk(curve, n, degree, m, "qd_U_inpcur", workspace))
        return 1;
    qd_cpoint* points = curve->polygon->points;
    for (int i = 0; i <= n; ++i) {
        // A line holds two, three or four numbers depending on the header: a non-zero flag means
        // rational, and a dimension other than 2 is read as 3. The third number of a flat rational
        // point is its weight, so it goes to w and the height gets its mark.
        double v[4] = {0.0, 0.0, 0.0, 0.0};
        bool read;
        if (!rational && dimension == 2) {
            read = my_read_doubles(stream, v, 2);
            qd_A_getcpt(v[0], v[1], DBL_MAX, -DBL_MAX, &points[i]);
        } else if (!rational) {
            read = my_read_doubles(stream, v, 3);
            qd_A_getcpt(v[0], v[1], v[2], -DBL_MAX, &points[i]);
        } else if (dimension == 2) {
            read = my_read_doubles(stream, v, 3);
            qd_A_getcpt(v[0], v[1], DBL_MAX, v[2], &points[i]);
        } else {
            read = my_read_doubles(stream, v, 4);
            qd_A_getcpt(v[0], v[1], v[2], v[3], &points[i]);
        }
        // Tested after the point has been stored, which does no harm because missing numbers are 0
        // by then. A curve whose reading fails here has new sizes and only some of its points.
        if (!read) {
            MY_REPORT(QD_ERR_CURVE);
            return 1;
        }
    }
    if (!my_read_doubles(stream, curve->knotvector->knots, m + 1)) {
        MY_REPORT(QD_ERR_CURVE);
        return 1;
    }
    // What was read must be a curve the evaluators can use. The weight and
    // knot checks only hand their numbers (5, 4) to qd_E_seterr; the reader
    // reports the text as not describing a valid curve.
    if (qd_E_curdef(curve, "qd_U_inpcur"))
        return 1;
    if (qd_E_curwei(curve, "qd_U_inpcur") || qd_E_kntdef(curve->knotvector, degree, "qd_U_inpcur")) {
        MY_REPORT(QD_ERR_CURVE);
        return 1;
    }
    return 0;
}

short qd_U_outsur(qd_surface const* surface, FILE* stream)
{
    if (!stream) {
        MY_REPORT_SRF(QD_ERR_NOFILE);
        return 1;
    }
    if (!surface || qd_U_issurn(surface) || !surface->net->rows || !surface->knotvector_u->knots ||
        !surface->knotvector_v->knots || surface->net->last_u < 0 || surface->net->last_v < 0 ||
        (long long)surface->knotvector_u->last != (long long)surface->net->last_u + surface->degree_u + 1 ||
        (long long)surface->knotvector_v->last != (long long)surface->net->last_v + surface->degree_v + 1) {
        MY_REPORT_SRF(QD_ERR_SURFACE);
        return 1;
    }
    // Differs from the curve layout: both directions share a line for the sizes and another for
    // the degrees, and there is no dimension, as x, y and z are written for every point. The
    // points follow with the v index running fastest, then the u knots and the v knots.
    qd_cnet const* net = surface->net;
    short const rational = qd_U_issurr(surface);
    std::fprintf(stream, "%d %d\n", net->last_u, net->last_v);
    std::fprintf(stream, "%hd %hd\n", surface->degree_u, surface->degree_v);
    std::fprintf(stream, "%hd\n", rational);
    for (int i = 0; i <= net->last_u; ++i) {
        for (int j = 0; j <= net->last_v; ++j) {
            qd_cpoint const& c = net->rows[i][j];
            double const v[4] = {c.x, c.y, c.z, c.w};
            my_write_line(stream, v, rational ? 4 : 3);
        }
    }
    my_write_knots(stream, surface->knotvector_u);
    my_write_knots(stream, surface->knotvector_v);
    return 0;
}

short qd_U_inpsur(qd_surface* surface, FILE* stream, qd_stacks* workspace)
{
    if (!stream) {
        MY_REPORT_SRF(QD_ERR_NOFILE);
        return 1;
    }
    int n = 0, m = 0;
    short degree_u = 0, degree_v = 0, rational = 0;
    if (!my_read_int(stream, n) || !my_read_int(stream, m) || !my_read_short(stream, degree_u) ||
        !my_read_short(stream, degree_v) || !my_read_short(stream, rational)) {
        MY_REPORT_SRF(QD_ERR_SURFACE);
        return 1;
    }
    // The product is formed in 64 bits: two int sizes multiplied together stay below 2^63, so an
    // excessive header is recognised and cannot wrap into a small number.
    if (n < 0 || m < 0 || (n + 1LL) * (m + 1LL) > MY_MAX_TEXT_POINTS) {
        MY_REPORT_SRF(QD_ERR_RANGE);
        return 1;
    }
    if (degree_u < 1 || degree_u >= DMAX || degree_v < 1 || degree_v >= DMAX) {
        MY_REPORT_SRF(QD_ERR_DEGREE);
        return 1;
    }
    if (n < degree_u || m < degree_v) {
        MY_REPORT_SRF(QD_ERR_SURFACE);
        return 1;
    }
    int const ku = n + degree_u + 1;
    int const kv = m + degree_v + 1;
    if (qd_U_surchk(surface, n, m, degree_u, degree_v, ku, kv, "qd_U_inpsur", workspace))
        return 1;
    if (rational != 0 && rational != 1) {
        MY_REPORT_SRF(QD_ERR_OPTION);
        return 1;
    }
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            // The weight starts as the non-rational mark. Reading three numbers leaves it in
            // place, and reading four overwrites it, so both kinds can be stored by the same call
            // below.
            double v[4] = {0.0, 0.0, 0.0, -DBL_MAX};
            if (!my_read_doubles(stream, v, rational ? 4 : 3)) {
                MY_REPORT_SRF(QD_ERR_SURFACE);
                return 1;
            }
            qd_A_getcpt(v[0], v[1], v[2], v[3], &surface->net->rows[i][j]);
        }
    }
    if (!my_read_doubles(stream, surface->knotvector_u->knots, ku + 1) ||
        !my_read_doubles(stream, surface->knotvector_v->knots, kv + 1)) {
        MY_REPORT_SRF(QD_ERR_SURFACE);
        return 1;
    }
    // What was read must be a surface the evaluators can use: sizes and
    // degrees are right by construction, so what is left is one rationality
    // for the whole net (a weight written as the non-rational sentinel
    // breaks it), the weights and the knots. Every failure is reported here,
    // under the surface files' own name, as a text not describing a valid
    // surface; the weight and knot checks hand 5 and 4 to qd_E_seterr.
    bool const first_rational = my_isrational(surface->net->rows[0][0]);
    bool same_kind = true;
    for (int i = 0; i <= n && same_kind; ++i)
        for (int j = 0; j <= m && same_kind; ++j)
            same_kind = my_isrational(surface->net->rows[i][j]) == first_rational;
    if (!same_kind || qd_E_surwei(surface, "qd_U_inpsur") ||
        qd_E_kntdef(surface->knotvector_u, degree_u, "qd_U_inpsur") ||
        qd_E_kntdef(surface->knotvector_v, degree_v, "qd_U_inpsur")) {
        MY_REPORT_SRF(QD_ERR_SURFACE);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Shared by the constructions below

namespace {

constexpr double MY_PI = 3.141592653589793;
// Geometric tolerance of the constructions.
constexpr double MTOL = 1e-7;
// Below this a denominator of the line routines counts as zero.
constexpr double LTOL = 1e-12;
// Accepted weights of converted entities.
constexpr double WMIN = 0.001;
constexpr double WMAX = 100.0;

// A curve record whose parts can be read: present, sizes consistent, degree
// within the evaluators' tables.
bool my_curve_usable(qd_curve const* curve)
{
    // Tests only what is needed to index the arrays, and reports nothing, so callers choose their
    // own error. Whether the knots are ordered and the weights in range is left to the qd_E
    // checks.
    if (!curve || qd_U_iscurn(curve) || !curve->polygon->points || !curve->knotvector->knots)
        return false;
    int const n = curve->polygon->last;
    int const p = curve->degree;
    return n >= 0 && p >= 1 && p < DMAX && n >= p && (long long)curve->knotvector->last == (long long)n + p + 1;
}

// The parts of an input curve that can be read, when there is somewhere for
// the answer to go; else a curve fault is reported and false answered.
bool my_input_curve(qd_curve const* in, bool has_out, int& n, qd_cpoint*& P, short& p, int& m, double*& U)
{
    // The five references are set only on success. They refer to the curve's own storage, so a
    // routine working in place must have read an entry before it overwrites it.
    if (!my_curve_usable(in) || !has_out) {
        MY_REPORT(QD_ERR_CURVE);
        return false;
    }
    qd_U_curbre(in, &n, &P, &p, &m, &U);
    return true;
}

bool my_surface_usable(qd_surface const* surface)
{
    if (!surface || qd_U_issurn(surface) || !surface->net->rows || !surface->knotvector_u->knots ||
        !surface->knotvector_v->knots)
        return false;
    int const n = surface->net->last_u;
    int const m = surface->net->last_v;
    int const pu = surface->degree_u;
    int const pv = surface->degree_v;
    return n >= pu && m >= pv && pu >= 1 && pu < DMAX && pv >= 1 && pv < DMAX &&
           (long long)surface->knotvector_u->last == (long long)n + pu + 1 &&
           (long long)surface->knotvector_v->last == (long long)m + pv + 1;
}

qd_point my_point(double x, double y, double z)
{
    qd_point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// The control point of Euclidean point e with the weight of model: weighted
// when model is rational, else non-rational.
void my_store_like(qd_point e, qd_cpoint const& model, qd_cpoint* result)
{
    // Lets a construction move Euclidean points about and still give a result of the input's kind.
    // The height is always stored as a number, so a point modelled on a 2-D one comes out 3-D.
    if (my_isrational(model))
        qd_A_weight(e, model.w, result);
    else
        qd_A_poicpt(e, result);
}

// The spans and multiplicities of a cut between lo and hi, as both the
// segment extraction and the entity clipping find them: k1 the span of lo
// (r1 its multiplicity), k2 that of hi (r2), of a knot vector U[0..m] of
// degree p. The piece has last point index k2 - r2 - k1 + p.
struct MyCut {
    // For degree 2 and knots 0, 0, 0, 0.5, 1, 1, 1, a cut from 0.25 to 0.75 has k1 = 2, r1 = 0, k2
    // = 3 and r2 = 0. Its last point index is 3 - 0 - 2 + 2 = 3, which fits the knots 0.25 three
    // times, 0.5, and 0.75 three times.
    int k1, r1, k2, r2;
};

// Whether the cut reads only inside the arrays of a curve with last point
// index n and last knot index m = n + p + 1.
bool my_cut_fits(MyCut const& c, int n, int p)
{
    // my_cut_points reads P from k1 - p up to k2 - r2. The first and fourth conditions keep those
    // two indices between 0 and n, and the last one leaves the piece at least p + 1 points.
    return c.k1 >= p && c.r1 >= 0 && c.r2 >= 0 && c.k2 - c.r2 <= n && c.k1 <= c.k2 - c.r2;
}

// Knot insertion that raises lo and hi to full multiplicity for one sequence
// of control points: Q[0..nn] from P, where src(i) reads P[i] and dst(i)
// writes Q[i]. Q must not share storage with P.
template <class Src, class Dst>
void my_cut_points(MyCut const& c, double const* U, int p, double lo, double hi, Src src, Dst dst)
{
    // Works on a copy of just the points that influence the piece, from k1 - p to k2 - r2. An end
    // that already has multiplicity p or more needs no insertion, and its loop below does not run.
    int const nn = c.k2 - c.r2 - c.k1 + p;
    for (int j = 0; j <= nn; ++j)
        dst(j) = src(c.k1 - p + j);
    // Each pass inserts lo once more. In the MyCut example the first pass blends with 0.25 / 0.5 =
    // 0.5 and 0.25 / 1 = 0.25, the second with 0.5 again, after which dst(0) is the curve's point
    // at 0.25. The index j has to rise, because dst(j + 1) must still hold the previous pass's
    // value.
    for (int i = 1; i <= p - c.r1; ++i) {
        for (int j = 0; j <= p - i - c.r1; ++j) {
            double const a = U[c.k1 - p + i + j];
            double const alpha = (lo - a) / (U[c.k1 + 1 + j] - a);
            qd_A_comcpt(alpha, dst(j + 1), 1.0 - alpha, dst(j), &dst(j));
        }
    }
    for (int i = 1; i <= p - c.r2; ++i) {
        // The mirror image for hi, running downwards because dst(r - 1) must still be the previous
        // pass's value.
        for (int j = p - i - c.r2; j >= 0; --j) {
            double a = U[c.k2 - p + i + j];
            // The vector U still has its old knots, but the piece now starts with lo repeated.
            // Knots below lo must therefore be read as lo, or the blend would belong to a vector
            // that no longer applies. In the example the knot 0 is read as 0.25, giving 0.5 / 0.75
            // = 2/3.
            if (a < lo)
                a = lo;
            double const alpha = (hi - a) / (U[c.k2 + 1 + j] - a);
            int const r = nn - p + c.r2 + i + j;
            qd_A_comcpt(alpha, dst(r), 1.0 - alpha, dst(r - 1), &dst(r));
        }
    }
}

// The knots of the cut: p + 1 times lo, U[k1 + 1..k2 - r2], p + 1 times hi.
void my_cut_knots(MyCut const& c, double const* U, int p, double lo, double hi, double* out)
{
    // Writes 2 * (p + 1) + k2 - r2 - k1 values, the number the callers reserve through their last
    // index mm. In the example that is 6 + 1 = 7.
    int k = 0;
    for (int i = 0; i <= p; ++i)
        out[k++] = lo;
    for (int i = c.k1 + 1; i <= c.k2 - c.r2; ++i)
        out[k++] = U[i];
    for (int i = 0; i <= p; ++i)
        out[k++] = hi;
}

} // namespace

// ---------------------------------------------------------------------------
// Line and plane intersection

namespace {

// Where the lines P + s A and Q + t B come nearest, A and B of unit length
// (La and Lb long before): 0 with s and t, 1 when the lines are parallel, 2
// when a quotient would overflow (reported as the line intersection's).
// qd_M_chkfop answers 0 at once for a quotient of moderate sizes.
inline __attribute__((always_inline)) int my_lines_meet(qd_point const& P, qd_point const& A, double La,
                                                        qd_point const& Q, qd_point const& B, double Lb, double& s,
                                                        double& t)
{
    // At the nearest points the connecting line is perpendicular to both directions, which gives
    // two linear equations in s and t. For P at the origin along x, and Q = (2, -3, 0) along y, d
    // is 2, e is -3 and the denominator 1, so s = 2 and t = 3: the lines cross at (2, 0, 0).
    qd_point w;
    qd_A_difpoi(Q, P, &w);
    double const aa = qd_G_vecdot(A, A);
    double const bb = qd_G_vecdot(A, B);
    double const cc = qd_G_vecdot(B, B);
    double const d = qd_G_vecdot(A, w);
    double const e = qd_G_vecdot(B, w);
    double const den = aa * cc - bb * bb;
    // For unit directions the denominator is the squared sine of the angle between them, so the
    // limit of 1e-12 treats lines within about a millionth of a radian as parallel.
    if (std::fabs(den) < LTOL)
        return 1;
    double const sn = d * cc - bb * e;
    double const tn = d * bb - aa * e;
    auto overflows = [](double a, double b) { return !(my_moderate(a) && my_moderate(b)) && qd_M_chkfop(a, b, 4); };
    if (overflows(sn, den) || overflows(tn, den)) {
        qd_E_seterr(QD_ERR_OVERFLOW, "qd_G_intlnl");
        return 2;
    }
    s = sn / den;
    t = tn / den;
    // The caller will divide by the original lengths to express the results in units of the given
    // directions, so those divisions are tested here as well.
    if (overflows(s, La) || overflows(t, Lb)) {
        qd_E_seterr(QD_ERR_OVERFLOW, "qd_G_intlnl");
        return 2;
    }
    return 0;
}

} // namespace

short qd_G_intlnl(qd_lineseg a, qd_lineseg b, qd_point* point, double* parameter_a, double* parameter_b,
                  short* found)
{
    qd_point A, B;
    double La = 0.0, Lb = 0.0;
    if (qd_G_vecnor(a.direction, &A, &La))
        return 1;
    if (qd_G_vecnor(b.direction, &B, &Lb))
        return 1;
    double s = 0.0, t = 0.0;
    int const meet = my_lines_meet(a.origin, A, La, b.origin, B, Lb, s, t);
    // Parallel lines are an answer and not an error: the return value is 0, found is 0, and the
    // point and parameters are left unwritten. Callers have to test both.
    if (meet == 1) {
        *found = 0;
        return 0;
    }
    if (meet)
        return 1;
    double const sa = s / La;
    double const sb = t / Lb;
    if ((a.bounded == 1 && (sa < 0.0 || sa > 1.0)) || (b.bounded == 1 && (sb < 0.0 || sb > 1.0))) {
        *found = 0;
        return 0;
    }
    // The answer is the midpoint between the two nearest points. No test is made of how far apart
    // they are, so lines that pass one another in space also count as found; a caller that needs a
    // true crossing must measure the gap itself.
    qd_point pa, pb;
    qd_G_vecpfv(a.origin, s, A, &pa);
    qd_G_vecpfv(b.origin, t, B, &pb);
    qd_A_compoi(0.5, pa, 0.5, pb, point);
    *parameter_a = sa;
    *parameter_b = sb;
    *found = 1;
    return 0;
}

short qd_G_intlnp(qd_lineseg line, qd_plane plane, qd_point* point, double* parameter, short* found)
{
    qd_point D, N;
    double L = 0.0, length_n = 0.0;
    if (qd_G_vecnor(line.direction, &D, &L))
        return 1;
    if (qd_G_vecnor(plane.normal, &N, &length_n))
        return 1;
    qd_point v;
    qd_A_difpoi(plane.point, line.origin, &v);
    // With both vectors of unit length this is the cosine between the line and the plane's normal,
    // so a value near 0 means that the line runs parallel to the plane. A line lying in the plane
    // is answered the same way, as not found.
    double const dn = qd_G_vecdot(D, N);
    if (std::fabs(dn) < LTOL) {
        *found = 0;
        return 0;
    }
    double const num = qd_G_vecdot(v, N);
    // The second test divides num by dn itself, which is allowed only because the first has
    // already passed; the order of the two matters.
    if (qd_M_chkfop(num, dn, 4) || qd_M_chkfop(num / dn, L, 4)) {
        qd_E_seterr(QD_ERR_OVERFLOW, "qd_G_intlnp");
        return 1;
    }
    double const t = num / dn;
    // Counted in lengths of the given direction. It is stored before the bounds are tested, so a
    // bounded line that misses the plane still tells the caller where it would have met it.
    double const s = t / L;
    *parameter = s;
    if (line.bounded == 1 && (s < 0.0 || s > 1.0)) {
        *found = 0;
        return 0;
    }
    qd_G_vecpfv(line.origin, t, D, point);
    *found = 1;
    return 0;
}

short qd_G_prjpln(qd_lineseg line, qd_point p, qd_point* foot, double* parameter, short* found)
{
    // The foot of p is where the line crosses the plane through p at right angles to it. For a
    // line from the origin along (2, 0, 0) and p = (3, 5, 0), the foot is (3, 0, 0) and the
    // parameter 1.5.
    qd_plane plane;
    qd_G_makpln(&plane, p, line.direction);
    return qd_G_intlnp(line, plane, foot, parameter, found);
}

// ---------------------------------------------------------------------------
// Curve segment, point inversion and degree elevation

namespace {

// Prepares the result of a curve routine: a new record on workspace1 when
// the result is the input (its old parts released later by my_finish_result),
// otherwise the result record itself on workspace2.
short my_prepare_result(qd_curve const* in, qd_curve* out, qd_curve* fresh, int n, short p, int m,
                        char const* routine, qd_stacks* workspace1, qd_stacks* workspace2)
{
    // In place, the old points are still needed while the new ones are worked out, so the result
    // gets its own blocks. Otherwise fresh is a copy of the output's record that shares its
    // arrays, and writing through fresh fills the output directly.
    if (out == in) {
        qd_U_inicur(fresh);
        return qd_U_getcur(fresh, n, p, m, workspace1);
    }
    if (qd_U_curchk(out, n, p, m, routine, workspace2))
        return 1;
    *fresh = *out;
    return 0;
}

// In place: the input takes the new parts and its old ones leave workspace1.
void my_finish_result(qd_curve const* in, qd_curve* out, qd_curve const& fresh, qd_stacks* workspace1)
{
    // The curve takes its new parts before the old ones are released. For this to free them, the
    // input's blocks must have been taken from workspace1, since my_release ignores a block it
    // does not know.
    if (out == in) {
        qd_curve old = *out;
        *out = fresh;
        qd_U_kilcur(&old, workspace1);
    }
}

} // namespace

short qd_N_toocsg(qd_curve const* in, double u1, double u2, qd_curve* out, qd_stacks* workspace1,
                  qd_stacks* workspace2)
{
    if (!(u2 > u1)) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    int n, m;
    short p;
    qd_cpoint* P;
    double* U;
    if (!my_input_curve(in, out != nullptr, n, P, p, m, U))
        return 1;
    // Both ends are searched from side 1, so a limit that falls on a knot is counted with the span
    // that starts there, which is the convention MyCut expects.
    MyCut cut;
    if (qd_N_kntfsm(in->knotvector, p, u1, 1, &cut.k1, &cut.r1))
        return 1;
    if (qd_N_kntfsm(in->knotvector, p, u2, 1, &cut.k2, &cut.r2))
        return 1;
    // For the end of the range the search answers the last span, m - p - 1, while the cut needs
    // the whole end run. With k2 = m and r2 = p + 1, the difference k2 - r2 becomes n, the last
    // control point, and no knot is inserted at that end.
    if (U[m - p] == u2) {
        cut.k2 = m;
        cut.r2 = p + 1;
    }
    // Knots that are not in order can make the searches answer spans the
    // cut cannot use.
    if (!my_cut_fits(cut, n, p)) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    int const nn = cut.k2 - cut.r2 - cut.k1 + p;
    int const mm = cut.k2 + 2 * p - cut.k1 - cut.r2 + 1;
    qd_curve fresh;
    if (my_prepare_result(in, out, &fresh, nn, p, mm, "qd_N_toocsg", workspace1, workspace2))
        return 1;
    // A result that is another record may still share nothing with the input.
    qd_cpoint* Q = fresh.polygon->points;
    my_cut_points(
        cut, U, p, u1, u2, [P](int i) -> qd_cpoint const& { return P[i]; },
        [Q](int i) -> qd_cpoint& { return Q[i]; });
    my_cut_knots(cut, U, p, u1, u2, fresh.knotvector->knots);
    my_finish_result(in, out, fresh, workspace1);
    return 0;
}

short qd_N_gprpin(qd_curve const* curve, qd_point x, double u0, double e1, double e2, double* u, qd_point* c)
{
    if (!my_curve_usable(curve)) {
        MY_REPORT(QD_ERR_CURVE);
        return 1;
    }
    int m;
    double* U;
    qd_U_curknt(curve, &m, &U);
    // Newton's method on the dot product of the tangent with the vector from x to the curve, which
    // is zero where the distance is smallest. It finds the solution near the starting guess u0,
    // not necessarily the nearest of all, so the guess has to be good. On failure u and c are left
    // unwritten.
    double const first = U[0];
    double const last = U[m];
    double const range = last - first;
    // The width is tested as well because it serves as the divisor when a parameter is wrapped
    // round.
    bool const closed = qd_U_iscurc(curve) == 1 && range > 0.0;
    double t = u0;
    qd_point D[3];
    for (int iteration = 0; iteration < ITLIM; ++iteration) {
        if (my_N_curder(curve, t, 1, 2, D))
            return 1;
        qd_point r;
        qd_A_difpoi(D[0], x, &r);
        double const distance = qd_G_vecmag(r);
        // First way to finish: the point lies on the curve within e1. It also keeps a distance of
        // 0 out of the division below.
        if (distance <= e1) {
            *u = t;
            *c = D[0];
            return 0;
        }
        double const speed = qd_G_vecmag(D[1]);
        double const num = qd_G_vecdot(D[1], r);
        if (qd_M_chkfop(num, distance * speed, 4)) {
            MY_REPORT(QD_ERR_CONVERGE);
            return 1;
        }
        // Second way: the cosine of the angle between the tangent and the vector to x is at most
        // e2, so the curve point is a foot of x even though x may lie far from the curve.
        if (std::fabs(num) / (distance * speed) <= e2) {
            *u = t;
            *c = D[0];
            return 0;
        }
        // The derivative of the dot product: the second derivative times the offset, plus the
        // squared speed.
        double const den = qd_G_vecdot(D[2], r) + speed * speed;
        if (qd_M_chkfop(num, den, 4)) {
            MY_REPORT(QD_ERR_CONVERGE);
            return 1;
        }
        double next = t - num / den;
        if (!std::isfinite(next)) {
            MY_REPORT(QD_ERR_CONVERGE);
            return 1;
        }
        if (closed) {
            // Wraps by whole knot ranges, as many as needed at once.
            if (next < first) {
                // With a range of 0 to 1, a step to -0.25 has remainder -0.25 and ends at 0.75;
                // one to 2.25 exceeds the end by 1.25, leaves 0.25 and ends at 0.25. An excess of
                // whole ranges lands on the end, not the start.
                next = first + std::fmod(next - first, range);
                if (next < first)
                    next += range;
            } else if (next > last) {
                double const rest = std::fmod(next - last, range);
                next = rest == 0.0 ? last : last - range + rest;
            }
        } else {
            if (next < first)
                next = first;
            if (next > last)
                next = last;
        }
        // Third way: the step would move the point by no more than e1. The parameter from before
        // the step is returned, because D[0] was worked out for that one and the two must belong
        // together.
        if (std::fabs((next - t) * speed) <= e1) {
            *u = t;
            *c = D[0];
            return 0;
        }
        t = next;
    }
    MY_REPORT(QD_ERR_CONVERGE);
    return 1;
}

short qd_B_cdemat(short p, long t, rmatrix* e, qd_stacks* workspace)
{
    if (p < 0 || t < 0 || (long)p + t >= DMAX || !e) {
        qd_E_seterr(QD_ERR_DEGREE, "qd_B_cdemat");
        return 1;
    }
    // Builds the weights that express the points of a Bezier piece of degree p + t through those
    // of degree p: E[i][j] = C(p, j) * C(t, i - j) / C(p + t, i). For p = 1 and t = 1 the rows are
    // (1, 0), (0.5, 0.5) and (0, 1), so the new middle point is the midpoint of the segment.
    int const ph = p + (int)t;
    if (qd_M_rmachk(e, ph, p, 0, p, "qd_B_cdemat", workspace))
        return 1;
    // The binomial table is needed only during this call, so it lives in a workspace of its own,
    // which every way out from here closes. The matrix itself stays on the caller's workspace.
    qd_stacks own;
    qd_N_inurbs(&own, workspace ? workspace->pool : nullptr);
    int** B = qd_S_geti2d(ph, ph, &own);
    if (!B) {
        qd_N_enurbs(&own);
        return 1;
    }
    qd_M_pastri(B, ph);
    double** E = e->rows;
    E[0][0] = 1.0;
    E[ph][p] = 1.0;
    int const tt = (int)t;
    for (int i = 1; i <= ph / 2; ++i) {
        double const inv = 1.0 / B[ph][i];
        // The binomials are zero outside these limits, so those entries are not written. A reused
        // matrix may hold old numbers there; qd_B_cdegel reads with the same limits and does not
        // meet them.
        int const low = i - tt > 0 ? i - tt : 0;
        int const high = p < i ? p : i;
        for (int j = low; j <= high; ++j)
            E[i][j] = B[tt][i - j] * (B[p][j] * inv);
    }
    // Reversing a curve reverses its control points, so the lower half of the matrix is the upper
    // half read backwards. Only rows up to ph / 2 were calculated, and the first and last rows
    // were set directly.
    for (int i = ph / 2 + 1; i <= ph - 1; ++i) {
        int const low = i - tt > 0 ? i - tt : 0;
        int const high = p < i ? p : i;
        for (int j = low; j <= high; ++j)
            E[i][j] = E[ph - i][p - j];
    }
    qd_N_enurbs(&own);
    return 0;
}

short qd_B_cdegel(qd_cpoint const* b, short p, long t, rmatrix* e, long first, long last, qd_cpoint* q)
{
    if (!b || !q || !e || p < 0 || t < 0 || (long)p + t >= DMAX) {
        qd_E_seterr(QD_ERR_DEGREE, "qd_B_cdegel");
        return 1;
    }
    // Computes elevated points first to last only and stores each at its own index, so q needs
    // room up to last even when the range starts later. The knot removal in qd_N_toocde uses this
    // to leave out points it would not read.
    long const ph = p + t;
    if (first < 0 || last > ph || first > last) {
        qd_E_seterr(QD_ERR_RANGE, "qd_B_cdegel");
        return 1;
    }
    // An empty matrix is built for this call only; the caller's record stays
    // empty rather than pointing at storage that is gone when we return.
    qd_stacks own;
    qd_N_inurbs(&own, nullptr);
    rmatrix local;
    local.kind = 0;
    qd_M_inirma(&local);
    rmatrix const* matrix = e;
    if (qd_M_isrman(e)) {
        if (qd_B_cdemat(p, t, &local, &own)) {
            qd_N_enurbs(&own);
            return 1;
        }
        matrix = &local;
    } else if (e->last_row < ph || e->last_col < p) {
        qd_N_enurbs(&own);
        qd_E_seterr(QD_ERR_STORAGE, "qd_B_cdegel");
        return 1;
    }
    for (long i = first; i <= last; ++i) {
        // Starts from true zeros in all four places. qd_A_updcpt then restores the marks for flat
        // or non-rational input, so the sum comes out in the kind of b.
        qd_A_getcpt(0.0, 0.0, 0.0, 0.0, &q[i]);
        long const low = i - t > 0 ? i - t : 0;
        long const high = p < i ? p : i;
        for (long j = low; j <= high; ++j)
            qd_A_updcpt(matrix->rows[i][j], b[j], &q[i]);
    }
    qd_N_enurbs(&own);
    return 0;
}

short qd_N_toocde(qd_curve const* in, long t, qd_curve* out, qd_stacks* workspace1, qd_stacks* workspace2)
{
    int n, m;
    short p;
    qd_cpoint* P;
    double* U;
    if (!my_input_curve(in, out != nullptr, n, P, p, m, U))
        return 1;
    if (t < 0 || (long)p + t >= DMAX) {
        MY_REPORT(QD_ERR_DEGREE);
        return 1;
    }
    // The algorithm takes the end runs and the interior multiplicities for granted, so the knots
    // must pass the full check first.
    if (qd_E_kntdef(in->knotvector, p, "qd_N_toocde"))
        return 1;
    int segs = 0;
    qd_N_kntnsp(in->knotvector, p, &segs);
    short const ph = (short)(p + t);
    // Each span gains t points, and each distinct knot t repetitions. Degree 2 with knots 0, 0, 0,
    // 0.5, 1, 1, 1 raised by 1 has two spans, so the last point goes from 3 to 5 and the last knot
    // from 6 to 9: four zeros, 0.5 twice and four ones.
    long long const nh = (long long)n + t * (long long)segs;
    long long const mh = (long long)m + t * ((long long)segs + 1);
    if (mh > INT32_MAX) {
        MY_REPORT(QD_ERR_RANGE);
        return 1;
    }
    qd_curve fresh;
    if (my_prepare_result(in, out, &fresh, (int)nh, ph, (int)mh, "qd_N_toocde", workspace1, workspace2))
        return 1;
    qd_cpoint* Qw = fresh.polygon->points;
    double* Uh = fresh.knotvector->knots;
    // Nothing to elevate, so the curve is copied as it is. In place this still exchanges the
    // blocks, as in the general case.
    if (t == 0) {
        std::memmove(Qw, P, ((size_t)n + 1) * sizeof(qd_cpoint));
        std::memmove(Uh, U, ((size_t)m + 1) * sizeof(double));
        my_finish_result(in, out, fresh, workspace1);
        return 0;
    }

    // Scratch arrays in a separate workspace: the current Bezier piece, the start of the next one,
    // the elevated piece, and the blending factors. All go together on every later return, so none
    // has to be released singly.
    qd_stacks own;
    qd_N_inurbs(&own, workspace2 ? workspace2->pool : nullptr);
    qd_cpoint* bpts = qd_S_getc1d(p, &own);
    qd_cpoint* nextbpts = qd_S_getc1d(p, &own);
    qd_cpoint* ebpts = qd_S_getc1d(ph, &own);
    double* alfs = qd_S_getr1d(p, &own);
    rmatrix e;
    e.kind = 0;
    qd_M_inirma(&e);
    if (!bpts || !nextbpts || !ebpts || !alfs || qd_B_cdemat(p, t, &e, &own)) {
        qd_N_enurbs(&own);
        return 1;
    }

    for (int i = 0; i <= ph; ++i)
        Uh[i] = U[p];
    Qw[0] = P[0];
    for (int i = 0; i <= p; ++i)
        bpts[i] = P[i];
    // The indices a and b bound the current knot span, and r is the number of times its right-hand
    // knot must be inserted to cut the piece off. cind and kind are the next free places in the
    // output points and knots; the first point and the ph + 1 start knots are already written.
    int a = p;
    int b = p + 1;
    int r = -1;
    int cind = 1;
    int kind = ph + 1;
    // Each round cuts one Bezier piece from the curve, elevates it, removes the superfluous knots
    // at its left joint, and writes the points that can no longer change. Working piece by piece,
    // the loop needs only a few points beyond the output itself.
    while (b < m) {
        int const i0 = b;
        // Moves b to the last of several equal knots, so mul is the multiplicity at the right-hand
        // end. For the final knot it is p + 1, which makes r equal to -1 and switches off the
        // insertion.
        while (b < m && U[b] == U[b + 1])
            ++b;
        int const mul = b - i0 + 1;
        double const ua = U[a];
        double const ub = U[b];
        int const oldr = r;
        r = p - mul;
        // lbz and rbz are the first and last elevated points to be written in this round. Points
        // nearer a joint still depend on the knot removal there. In the example above the first
        // piece stores its points 1 and 2 and the second its points 1 to 3, which with the start
        // point makes six.
        int const lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
        int const rbz = r > 0 ? ph - (r + 1) / 2 : ph;
        // Inserts the right-hand knot until the piece stands alone. The factors are prepared first
        // because they stay the same through all r rounds.
        if (r > 0) {
            double const numer = ub - ua;
            for (int k = p; k > mul; --k)
                alfs[k - mul - 1] = numer / (U[a + k] - ua);
            for (int j = 1; j <= r; ++j) {
                int const s = mul + j;
                // Runs downwards so that bpts[k - 1] is still the previous round's value when it
                // is blended in.
                for (int k = p; k >= s; --k)
                    qd_A_comcpt(alfs[k - s], bpts[k], 1.0 - alfs[k - s], bpts[k - 1], &bpts[k]);
                // The last point of each round belongs to the next piece and is put aside at once,
                // since the coming rounds would overwrite it.
                nextbpts[r - j] = bpts[p];
            }
        }
        if (qd_B_cdegel(bpts, p, t, &e, lbz, ph, ebpts)) {
            qd_N_enurbs(&own);
            return 1;
        }
        // Cutting at the left-hand knot inserted it more often than the result should have it. One
        // superfluous copy is left out by the choice of points to store; the rest are removed
        // here, oldr - 1 of them.
        if (oldr > 1) {
            int first = kind - 2;
            int last = kind;
            double const den = ub - ua;
            double const bet = (ub - Uh[kind - 1]) / den;
            for (int tr = 1; tr < oldr; ++tr) {
                int i = first;
                int j = last;
                int kj = j - kind + 1;
                // Works from both sides of the joint towards the middle, i over points already
                // written and kj over those of the new piece. Each round reaches one place further
                // out on either side, which is what first and last keep track of.
                while (j - i > tr) {
                    if (i < cind) {
                        double const alf = (ub - Uh[i]) / (ua - Uh[i]);
                        qd_A_comcpt(alf, Qw[i], 1.0 - alf, Qw[i - 1], &Qw[i]);
                    }
                    if (j >= lbz) {
                        if (j - tr <= kind - ph + oldr) {
                            double const gam = (ub - Uh[j - tr]) / den;
                            qd_A_comcpt(gam, ebpts[kj], 1.0 - gam, ebpts[kj + 1], &ebpts[kj]);
                        } else {
                            qd_A_comcpt(bet, ebpts[kj], 1.0 - bet, ebpts[kj + 1], &ebpts[kj]);
                        }
                    }
                    ++i;
                    --j;
                    --kj;
                }
                --first;
                ++last;
            }
        }
        // The left-hand knot had multiplicity p - oldr and must gain t, hence ph - oldr copies:
        // for the 0.5 in the example 3 - 1 = 2. In the first round the knot is the start of the
        // curve, which has already been written.
        if (a != p) {
            for (int i = 0; i < ph - oldr; ++i)
                Uh[kind++] = ua;
        }
        for (int j = lbz; j <= rbz; ++j)
            Qw[cind++] = ebpts[j];
        // Sets up the next piece: its first r points are those put aside during insertion, and the
        // others come unchanged from the input. After the last piece only the ph + 1 end knots
        // remain to be written.
        if (b < m) {
            for (int j = 0; j < r; ++j)
                bpts[j] = nextbpts[j];
            for (int j = r; j <= p; ++j)
                bpts[j] = P[b - p + j];
            a = b;
            ++b;
        } else {
            for (int i = 0; i <= ph; ++i)
                Uh[kind + i] = ub;
        }
    }
    qd_N_enurbs(&own);
    my_finish_result(in, out, fresh, workspace1);
    return 0;
}

// ---------------------------------------------------------------------------
// Conic arcs

namespace {

// Makes a1 - a0 lie in [0, 360]: an end not above the start goes round once.
void my_normalise_sweep(double a0, double& a1)
{
    // An arc from 350 to 10 degrees becomes 350 to 370, a sweep of 20. Equal angles become a full
    // turn and not an empty arc.
    if (a1 <= a0)
        a1 += 360.0;
    if (a1 - a0 > 360.0)
        a1 = a0 + 360.0;
}

// Angles and radii the constructions can use: a non-finite value would only
// spread through every control point.
bool my_arc_input_usable(double r, double a0, double a1)
{
    return std::isfinite(r) && std::isfinite(a0) && std::isfinite(a1);
}

// The point of the circle about c at angle theta (radians) and its unit tangent.
void my_circle_point(qd_point c, qd_point x, qd_point y, double r, double theta, qd_point* point, qd_point* tangent)
{
    // The axes must be of unit length and at right angles for the point to lie on the circle and
    // the tangent to have length 1. The callers normalise them first; the right angle is up to
    // whoever supplies them.
    double const co = std::cos(theta);
    double const si = std::sin(theta);
    qd_A_cirpoi(c, r * co, x, r * si, y, point);
    if (tangent)
        qd_A_compoi(-si, x, co, y, tangent);
}

} // namespace

short qd_N_concir(qd_point c, qd_point x, qd_point y, double r, double a0, double a1, short type, qd_curve* out,
                  qd_stacks* workspace)
{
    if (type == QD_CIRCLE_QUADRATIC)
        return qd_N_conci2(c, x, y, r, a0, a1, out, workspace);
    if (type == QD_CIRCLE_QUINTIC)
        return qd_N_conci5(c, x, y, r, a0, a1, out, workspace);
    MY_REPORT(QD_ERR_OPTION);
    return 1;
}

namespace {

// The control points of the quadratic arc of the turns about c in the unit
// frame x, y: the circle points weighted 1 and the corners of their
// tangents weighted w. 1 when two tangents do not meet.
short my_conci2_points(qd_point c, qd_point x, qd_point y, double r, const qd_conci2_turns& turns,
                       qd_cpoint* points)
{
    // Writes 2k + 1 points: those with even index lie on the circle with weight 1, those with odd
    // index are corners with the weight turns.w. The axes must already be of unit length.
    int const k = turns.k;
    qd_point P, T;
    qd_A_cirpoi(c, r * turns.co[0], x, r * turns.si[0], y, &P);
    qd_A_compoi(-turns.si[0], x, turns.co[0], y, &T);
    qd_point const first = P;
    // The starting point is also kept aside, so that a closed circle can end on exactly the same
    // numbers and not on a sine and cosine that differ in the last places.
    qd_A_weight(P, 1.0, &points[0]);
    // Each corner is where the tangent lines at a turn's ends meet, found by
    // qd_G_intlnl's steps (its unbounded lines, its parameters not needed);
    // a turn's end tangent, normalized there, is the next turn's start one.
    qd_point A;
    double La = 0.0;
    if (qd_G_vecnor(T, &A, &La))
        return 1;
    for (int i = 1; i <= k; ++i) {
        qd_point Q, S;
        qd_A_cirpoi(c, r * turns.co[i], x, r * turns.si[i], y, &Q);
        qd_A_compoi(-turns.si[i], x, turns.co[i], y, &S);
        qd_point B;
        double Lb = 0.0;
        if (qd_G_vecnor(S, &B, &Lb))
            return 1;
        double s = 0.0, t = 0.0;
        int const meet = my_lines_meet(P, A, La, Q, B, Lb, s, t);
        // Only parallel tangents are reported here; they arise when an arc covers a half turn. An
        // overflow has already been passed to qd_E_seterr by my_lines_meet.
        if (meet == 1)
            MY_REPORT(QD_ERR_EMPTY);
        if (meet)
            return 1;
        qd_point pa, pb, corner;
        qd_G_vecpfv(P, s, A, &pa);
        qd_G_vecpfv(Q, t, B, &pb);
        qd_A_compoi(0.5, pa, 0.5, pb, &corner);
        qd_A_weight(corner, turns.w, &points[2 * i - 1]);
        qd_A_weight(Q, 1.0, &points[2 * i]);
        // A full turn ends exactly where it started.
        if (i == k && turns.closes)
            qd_A_weight(first, 1.0, &points[2 * k]);
        // The end of this arc, with its tangent and length, starts the next one, so each tangent
        // is normalised once and neighbouring arcs use identical numbers at their joint.
        P = Q;
        A = B;
        La = Lb;
    }
    return 0;
}

} // namespace

void qd_N_conci2_turns(double a0, double a1, qd_conci2_turns* turns)
{
    my_normalise_sweep(a0, a1);
    double const sweep = a1 - a0;
    // About a quarter turn for each arc, with a degree of slack so that 90 degrees plus some
    // rounding does not cost an additional arc. A sweep of 180 gives two arcs of 90.
    int const k = sweep <= 91.0 ? 1 : sweep <= 181.0 ? 2 : sweep <= 271.0 ? 3 : 4;
    double const d = sweep / k;
    turns->k = k;
    // The corner weight is the cosine of half the arc's angle: d is in degrees, so d * pi / 360 is
    // that half in radians. For a quarter turn it is cos 45 = 0.7071.
    turns->w = std::cos(d * MY_PI / 360.0);
    double theta = a0 * MY_PI / 180.0;
    turns->co[0] = std::cos(theta);
    turns->si[0] = std::sin(theta);
    for (int i = 1; i <= k; ++i) {
        theta += d * MY_PI / 180.0;
        turns->co[i] = std::cos(theta);
        turns->si[i] = std::sin(theta);
    }
    // Two conditions must hold for the end to be replaced by the start: the sweep is practically
    // 360 degrees, and the final angle has come to within 1e-8 of 2 pi or beyond it.
    turns->closes = theta > 6.283185297179586 && sweep > 359.9;
}

short qd_N_conci2(qd_point c, qd_point x, qd_point y, double r, double a0, double a1, qd_curve* out,
                  qd_stacks* workspace)
{
    return qd_N_conci2_turned(c, x, y, r, a0, a1, nullptr, out, workspace);
}

short qd_N_conci2_turned(qd_point c, qd_point x, qd_point y, double r, double a0, double a1,
                         const qd_conci2_turns* given, qd_curve* out, qd_stacks* workspace)
{
    if (!my_arc_input_usable(r, a0, a1) || !out) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    // Turns supplied by the caller replace the sines and cosines worked out here, so several arcs
    // over the same angles share them. The angles a0 and a1 are then only tested for being finite;
    // it is the caller's part to pass turns that match them.
    qd_conci2_turns own;
    if (!given) {
        qd_N_conci2_turns(a0, a1, &own);
        given = &own;
    }
    qd_conci2_turns const& turns = *given;
    int const k = turns.k;
    int const n = 2 * k;
    // For k arcs there are 2k + 1 points and 2k + 4 knots, so the last indices are 2k and 2k + 3.
    // The output already has its sizes when the axes are tested, so a later failure leaves a curve
    // with unfinished points.
    if (qd_U_curchk(out, n, 2, n + 3, "qd_N_conci2", workspace))
        return 1;
    if (qd_G_vecnip(&x) || qd_G_vecnip(&y))
        return 1;
    if (my_conci2_points(c, x, y, r, turns, out->polygon->points))
        return 1;
    qd_N_conci2_knots(k, out->knotvector->knots);
    return 0;
}

void qd_N_conci2_knots(int k, double* knots)
{
    static double const interior[5][3] = {
        {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.5, 0.0, 0.0}, {0.3333333333333333, 0.6666666666666666, 0.0},
        {0.25, 0.5, 0.75}};
    // Every interior knot is doubled, its multiplicity equal to the degree, which keeps the arcs
    // separate quadratic pieces. Two arcs give 0, 0, 0, 0.5, 0.5, 1, 1, 1. The table has rows for
    // k up to 4, which is the most qd_N_conci2_turns gives.
    int index = 0;
    for (int i = 0; i < 3; ++i)
        knots[index++] = 0.0;
    for (int i = 0; i < k - 1; ++i) {
        knots[index++] = interior[k][i];
        knots[index++] = interior[k][i];
    }
    for (int i = 0; i < 3; ++i)
        knots[index++] = 1.0;
}

short qd_N_conci2_points(qd_point c, qd_point x, qd_point y, double r, double a0, double a1,
                         const qd_conci2_turns* turns, qd_cpoint* points, int* last)
{
    // Fills the caller's array without building a curve, so it needs no workspace. The array must
    // hold 2k + 1 points, up to nine for a full turn, and the matching knots come from
    // qd_N_conci2_knots.
    if (!my_arc_input_usable(r, a0, a1) || !turns || !points || !last) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    if (qd_G_vecnip(&x) || qd_G_vecnip(&y))
        return 1;
    if (my_conci2_points(c, x, y, r, *turns, points))
        return 1;
    *last = 2 * turns->k;
    return 0;
}

short qd_N_conci5(qd_point c, qd_point x, qd_point y, double r, double a0, double a1, qd_curve* out,
                  qd_stacks* workspace)
{
    if (!my_arc_input_usable(r, a0, a1) || !out) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    if (qd_U_curchk(out, 5, 5, 11, "qd_N_conci5", workspace))
        return 1;
    // The seam lies opposite the middle of the arc.
    double const middle = 0.5 * (a0 + a1);
    // This has to be worked out before the sweep is normalised. When the end is not above the
    // start, it will be raised by 360 and the middle by 180, so the point opposite is the unraised
    // middle: for 350 to 10 degrees that is 180. A full turn from 0 to 360 has its seam at 360,
    // which is its own start.
    double const seam = a1 > a0 ? middle + 180.0 : middle;
    my_normalise_sweep(a0, a1);
    if (qd_G_vecnip(&x) || qd_G_vecnip(&y))
        return 1;
    qd_point start, end, S;
    my_circle_point(c, x, y, r, a0 * MY_PI / 180.0, &start, nullptr);
    my_circle_point(c, x, y, r, a1 * MY_PI / 180.0, &end, nullptr);
    double const s = seam * MY_PI / 180.0;
    my_circle_point(c, x, y, r, s, &S, nullptr);
    qd_point T, N;
    qd_A_compoi(-std::sin(s), x, std::cos(s), y, &T);
    // T is the direction of travel at the seam and N points from the seam to the centre, so the
    // circle's far side is at c + r N.
    qd_A_compoi(-std::cos(s), x, -std::sin(s), y, &N);
    if (qd_G_vecnip(&T) || qd_G_vecnip(&N))
        return 1;
    qd_cpoint* points = out->polygon->points;
    qd_point q;
    // The whole circle as one piece of degree 5 with weights 5, 1, 1, 1, 1, 5. At parameter 0.5
    // the binomial factors 1, 5, 10, 10, 5, 1 give a total weight of 40. Relative to the centre
    // the T terms cancel and -20 r N + 60 r N remain, so the point is c + r N, exactly opposite
    // the seam.
    qd_A_weight(S, 5.0, &points[0]);
    qd_G_vecpfv(S, 4.0 * r, T, &q);
    qd_A_weight(q, 1.0, &points[1]);
    qd_A_cirpoi(c, 3.0 * r, N, 2.0 * r, T, &q);
    qd_A_weight(q, 1.0, &points[2]);
    qd_A_cirpoi(c, 3.0 * r, N, -2.0 * r, T, &q);
    qd_A_weight(q, 1.0, &points[3]);
    qd_G_vecpfv(S, -4.0 * r, T, &q);
    qd_A_weight(q, 1.0, &points[4]);
    qd_A_weight(S, 5.0, &points[5]);
    double* knots = out->knotvector->knots;
    for (int i = 0; i <= 5; ++i) {
        knots[i] = 0.0;
        knots[i + 6] = 1.0;
    }
    // A full turn is the whole curve; cutting it at two equal points would leave an empty range.
    if (a1 - a0 == 360.0)
        return 0;
    // The angle from the seam, as a fraction of a turn, is a first guess at the parameter. The
    // curve does not advance evenly with the angle, so qd_N_gprpin improves it. For 350 to 370
    // degrees with the seam at 180, the guesses are 170 / 360 and 190 / 360.
    double g0 = a0 - seam;
    if (g0 < 0.0)
        g0 += 360.0;
    double g1 = a1 - seam;
    if (g1 < 0.0)
        g1 += 360.0;
    double u0 = 0.0, u1 = 0.0;
    qd_point found;
    if (qd_N_gprpin(out, start, g0 / 360.0, MTOL, MTOL, &u0, &found))
        return 1;
    if (qd_N_gprpin(out, end, g1 / 360.0, MTOL, MTOL, &u1, &found))
        return 1;
    // Cuts in place: the arc gets new blocks and the full circle's are released. The seam lies
    // outside the arc, so the first parameter is the smaller one, as the cut requires.
    return qd_N_toocsg(out, u0, u1, out, workspace, workspace);
}

// The foot of a point on the ellipse's major axis and its parameter there;
// a point without one is refused as an empty result.
static short my_axis_foot(qd_lineseg axis, qd_point E, qd_point* F, double* t)
{
    // A routine that found nothing still returns 0, so both answers are looked at. The parameter
    // equals a length here because the ellipse's axis has been normalised before it is passed in.
    short found = 0;
    if (qd_G_prjpln(axis, E, F, t, &found))
        return 1;
    if (!found) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    return 0;
}

short qd_N_conell(qd_point c, qd_point x, qd_point y, double ra, double rb, double a0, double a1, short type,
                  qd_curve* out, qd_stacks* workspace)
{
    if (!my_arc_input_usable(ra, a0, a1) || !std::isfinite(rb) || !(ra > 0.0) || !out) {
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    if (qd_G_vecnip(&x) || qd_G_vecnip(&y))
        return 1;
    // The ellipse is made as a circle of radius ra that is then flattened towards the major axis.
    // An unbounded axis lets points project onto it anywhere, as the corners of the arcs can lie
    // beyond the ellipse.
    qd_lineseg axis;
    qd_G_makln2(&axis, c, x, 0);
    // The foot below carries the rounding of the centre's coordinates, far
    // above the arc's own for a small arc far out; read back through the arc
    // cosine, which magnifies an error near the ends of the axis to its
    // square root, an end at 0 or 180 degrees came back off by that much and
    // a whole circle no longer closed. A cosine within that rounding of the
    // axis is taken as the axis.
    double const reach = std::fmax(std::fabs(c.x), std::fmax(std::fabs(c.y), std::fabs(c.z))) + ra;
    double const rounding = 8.0 * DBL_EPSILON * (reach / ra);
    // The circle angle whose point projects onto the major axis where the
    // ellipse point at the same angle does.
    double angles[2] = {a0, a1};
    for (double& angle : angles) {
        double const theta = angle * MY_PI / 180.0;
        qd_point E, F;
        qd_A_cirpoi(c, ra * std::cos(theta), x, rb * std::sin(theta), y, &E);
        double t = 0.0;
        if (my_axis_foot(axis, E, &F, &t))
            return 1;
        double cosine = t / ra;
        if (cosine > 0.999999999999 || (rounding > 1e-12 && cosine > 1.0 - rounding))
            cosine = 1.0;
        if (cosine < -0.999999999999 || (rounding > 1e-12 && cosine < -1.0 + rounding))
            cosine = -1.0;
        // The arc cosine only gives angles from 0 to 180, so the lower half is recovered from the
        // angle that came in: 270 degrees has cosine 0, is read back as 90, and becomes 360 - 90 =
        // 270.
        double const input = angle;
        angle = gkos_ArcCosine(cosine) * 180.0 / MY_PI;
        if (input > 180.0)
            angle = 360.0 - angle;
    }
    if (qd_N_concir(c, x, y, ra, angles[0], angles[1], type, out, workspace))
        return 1;
    // Each control point moves towards its foot on the major axis until rb / ra of the distance is
    // left. With ra = 2 and rb = 1 the corner (2, 2) moves to (2, 1). The weights stay, because a
    // rational curve follows such a linear change of its control points exactly.
    double const k = rb / ra;
    qd_cpoint* points = out->polygon->points;
    for (int i = 0; i <= out->polygon->last; ++i) {
        qd_point E, F;
        qd_A_euclid(points[i], &E);
        double t = 0.0;
        if (my_axis_foot(axis, E, &F, &t))
            return 1;
        qd_point moved;
        qd_A_compoi(k, E, 1.0 - k, F, &moved);
        qd_A_weight(moved, points[i].w, &points[i]);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Rational B-spline entity conversion

namespace {

// Where a clip to [lo, hi] cuts a knot vector U[0..m] of degree p. A single
// knot outlying either end is snapped onto it in U itself. keep: the vector
// already starts at lo and ends at hi with full multiplicity. false when the
// range does not lie within the knots.
bool my_clip_plan(double* U, int m, int p, double lo, double hi, MyCut& cut, bool& keep)
{
    // Counts from both ends instead of searching, since these vectors need not be clamped. k1 ends
    // at the last knot not above lo, j at the last one below hi, so that k2 - r2 is j. For knots
    // 0, 0, 0, 0.5, 1, 1, 1 and a clip of 0.25 to 1, k1 is 2, j is 3 and k2 is 6.
    int index = 0;
    int r1 = 0;
    while (index <= m && !(U[index] > lo)) {
        if (U[index] == lo)
            ++r1;
        ++index;
    }
    int const k1 = index - 1;
    int j = m;
    int r2 = 0;
    while (j >= 0 && !(U[j] < hi)) {
        if (U[j] == hi)
            ++r2;
        --j;
    }
    int k2 = j + r2;
    int const n = m - p - 1;
    if (k1 < p || j > n || j < k1)
        return false;
    // The outermost knot has no influence on the curve within its range, so it may be moved. For
    // degree 2 and knots -0.1, 0, 0, 0.5, 1, 1, 1.1 clipped to 0 and 1, both ends are snapped, the
    // vector is clamped, and keep comes out true.
    if (r1 == k1) { // only U[0] lies before lo
        U[0] = lo;
        ++r1;
    }
    if (m == k2 + 1 && r2 >= p) { // only U[m] lies after hi
        U[m] = hi;
        ++k2;
        ++r2;
    }
    cut.k1 = k1;
    cut.r1 = r1;
    cut.k2 = k2;
    cut.r2 = r2;
    keep = r1 == k1 + 1 && k2 == m && r2 >= p + 1;
    return my_cut_fits(cut, n, p);
}

// Knot simplification of one direction. Control point i of the direction is
// handled through ops: ops.average(first, count) sets point first to the
// mean of points first..first + count - 1, ops.move(to, from) copies a point.
template <class Ops> void my_simplify_knots(double* U, int& n, int& m, int p, Ops& ops)
{
    double const a = U[0];
    double const b = U[m];
    // Interior runs longer than the degree lose their excess; the control
    // points between the pieces merge into their mean.
    int c = p + 1;
    while (c <= m && U[c] == U[c - 1])
        ++c;
    while (c <= m && U[c] < b) {
        int e = 1;
        while (c + e <= m && U[c + e] == U[c])
            ++e;
        int const j = c + e;
        // For degree 2 and knots 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1 the run of three is one too long.
        // Points 2 and 3 are averaged into point 2, points 4 and 5 move down by one, and so do the
        // end knots. The last indices fall from 5 and 8 to 4 and 7.
        if (e > p) {
            int const x = e - p;
            ops.average(c - 1, x + 1);
            for (int i = j - p; i <= n; ++i)
                ops.move(i - x, i);
            for (int i = j; i <= m; ++i)
                U[i - x] = U[i];
            n -= x;
            m -= x;
            e = p;
        }
        c += e;
    }
    // A start run longer than p + 1: the basis functions of its first extra
    // control points vanish on the whole domain, so those points go and the
    // one that carries the start stays.
    int i = 0;
    while (p + 1 + i <= m && U[p + 1 + i] == a)
        ++i;
    // The first p + 1 knots keep their value, and the knots beyond the run close up behind them.
    // The points shift by the same number, so the size relation between n, m and p still holds.
    if (i > 0) {
        for (int s = p + 1 + i; s <= m; ++s)
            U[s - i] = U[s];
        for (int s = i; s <= n; ++s)
            ops.move(s - i, s);
        n -= i;
        m -= i;
    }
    // Likewise at the end: the last extra control points go.
    int k = 0;
    while (m - p - 1 - k >= 0 && U[m - p - 1 - k] == b)
        ++k;
    // Cutting the sizes is enough here: the run is longer than p + 1, so the knots that are now
    // last still have the end value. The arrays themselves are not moved.
    if (k > 0) {
        m -= k;
        n -= k;
    }
}

// One curve's control points as the simplifier sees them.
struct MyCurveOps {
    qd_cpoint* P;
    void average(int first, int count)
    {
        // Sums in a local copy, because the first point is also where the mean is written. The
        // mean is taken of the homogeneous coordinates, weights included, without dividing first.
        qd_cpoint sum = P[first];
        for (int i = 1; i < count; ++i)
            qd_A_sumcpt(sum, P[first + i], &sum);
        qd_A_scacpt(1.0 / count, sum, &P[first]);
    }
    void move(int to, int from) { P[to] = P[from]; }
};

// The rows of a net (u direction) or its columns (v direction).
struct MyNetOps {
    qd_cpoint** rows;
    int last_u;
    int last_v;
    bool along_u;
    // Turns a position along the treated direction and one across it into a net point, so that the
    // simplifier can treat rows and columns alike.
    qd_cpoint& at(int i, int other) { return along_u ? rows[i][other] : rows[other][i]; }
    void average(int first, int count)
    {
        // Points across the treated direction are walked using the sizes stored in this record.
        // After one direction has been shortened, a new record with the new size is needed for the
        // other, as qd_N_igsssk makes one.
        int const others = along_u ? last_v : last_u;
        for (int o = 0; o <= others; ++o) {
            qd_cpoint sum = at(first, o);
            for (int i = 1; i < count; ++i)
                qd_A_sumcpt(sum, at(first + i, o), &sum);
            qd_A_scacpt(1.0 / count, sum, &at(first, o));
        }
    }
    void move(int to, int from)
    {
        int const others = along_u ? last_v : last_u;
        for (int o = 0; o <= others; ++o)
            at(to, o) = at(from, o);
    }
};

// Entity data checks shared by both directions: degree, then (after the
// weights) the knots and the range. The knot count follows from K and M.
bool my_iges_degree_ok(short M) { return M >= 1 && M < DMAX; }

bool my_iges_knots_ok(long K, short M, double const* T, double const* range)
{
    if (!T || !range || K < M)
        return false;
    // There are K + M + 2 knots, so K = 3 and M = 2 have a last index of 6. Each is tested for
    // being finite first, because the ordering test that follows would accept an infinity at
    // either end.
    long long const last = (long long)K + M + 1;
    for (long long i = 0; i <= last; ++i)
        if (!std::isfinite(T[i]))
            return false;
    return qd_N_igsvkb(T, (int)last, M, range) == 0;
}

} // namespace

short qd_N_igsccp(qd_curve* curve, double const* V, qd_stacks* workspace)
{
    if (!my_curve_usable(curve) || !V) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igsccp");
        return 1;
    }
    int n, m;
    short p;
    qd_cpoint* P;
    double* U;
    // Cuts the curve to the range V[0] to V[1] and leaves it clamped there. It differs from
    // qd_N_toocsg in accepting knot vectors without full end runs and in working on the curve in
    // place. my_clip_plan may change the curve's outer knots even when no cut follows.
    qd_U_curbre(curve, &n, &P, &p, &m, &U);
    double const lo = V[0];
    double const hi = V[1];
    MyCut cut;
    bool keep = false;
    if (!(lo < hi) || !my_clip_plan(U, m, p, lo, hi, cut, keep)) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igsccp");
        return 1;
    }
    if (keep)
        return 0;
    int const nn = cut.k2 + p - cut.r2 - cut.k1;
    int const mm = cut.k2 + 2 * p - cut.k1 - cut.r2 + 1;
    // The new parts are complete before the curve is changed. The old record is then kept just
    // long enough to release its blocks, which must be on this same workspace.
    qd_curve fresh;
    qd_U_inicur(&fresh);
    if (qd_U_getcur(&fresh, nn, p, mm, workspace))
        return 1;
    qd_cpoint* Q = fresh.polygon->points;
    my_cut_points(
        cut, U, p, lo, hi, [P](int i) -> qd_cpoint const& { return P[i]; },
        [Q](int i) -> qd_cpoint& { return Q[i]; });
    my_cut_knots(cut, U, p, lo, hi, fresh.knotvector->knots);
    qd_curve old = *curve;
    *curve = fresh;
    qd_U_kilcur(&old, workspace);
    return 0;
}

short qd_N_igsscp(qd_surface* surface, double const* U, double const* V, qd_stacks* workspace)
{
    if (!my_surface_usable(surface) || !U || !V) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igsscp");
        return 1;
    }
    // The u direction is cut first and then v. The surface is taken apart anew in each round,
    // since the first may have replaced the net and the u knots that the second works from. When v
    // fails, the surface keeps its cut in u.
    for (int direction = 0; direction < 2; ++direction) {
        bool const along_u = direction == 0;
        int n, m, ku, kv;
        short pu, pv;
        qd_cpoint** rows;
        double *knots_u, *knots_v;
        qd_U_surbre(surface, &n, &m, &rows, &pu, &pv, &ku, &kv, &knots_u, &knots_v);
        double* knots = along_u ? knots_u : knots_v;
        int const last = along_u ? ku : kv;
        int const p = along_u ? pu : pv;
        double const lo = along_u ? U[0] : V[0];
        double const hi = along_u ? U[1] : V[1];
        MyCut cut;
        bool keep = false;
        if (!(lo < hi) || !my_clip_plan(knots, last, p, lo, hi, cut, keep)) {
            qd_E_seterr(QD_ERR_KNOTS, "qd_N_igsscp");
            return 1;
        }
        if (keep)
            continue;
        int const nn = cut.k2 + p - cut.r2 - cut.k1;
        int const mm = cut.k2 + 2 * p - cut.k1 - cut.r2 + 1;
        qd_cnet* net = qd_S_getnet(along_u ? nn : n, along_u ? m : nn, workspace);
        if (!net)
            return 1;
        qd_knotvector* knot_vector = qd_S_getknt(mm, workspace);
        if (!knot_vector)
            return 1;
        qd_cpoint** fresh = net->rows;
        int const others = along_u ? m : n;
        // Every line of points along the treated direction is cut with the same plan and knots,
        // and each is independent of its neighbours. The lambdas only decide which index runs.
        for (int o = 0; o <= others; ++o) {
            if (along_u)
                my_cut_points(
                    cut, knots, p, lo, hi, [rows, o](int i) -> qd_cpoint const& { return rows[i][o]; },
                    [fresh, o](int i) -> qd_cpoint& { return fresh[i][o]; });
            else
                my_cut_points(
                    cut, knots, p, lo, hi, [rows, o](int i) -> qd_cpoint const& { return rows[o][i]; },
                    [fresh, o](int i) -> qd_cpoint& { return fresh[o][i]; });
        }
        my_cut_knots(cut, knots, p, lo, hi, knot_vector->knots);
        // A copy of the record keeps the old addresses while the new parts are put in. The
        // untouched direction keeps its knot vector; only the old net and the knots of this
        // direction are released.
        qd_surface const old = *surface;
        surface->net = net;
        if (along_u)
            surface->knotvector_u = knot_vector;
        else
            surface->knotvector_v = knot_vector;
        qd_U_kilnet(old.net, workspace);
        qd_U_kilc2d(rows, workspace);
        qd_knotvector* old_knots = along_u ? old.knotvector_u : old.knotvector_v;
        qd_U_kilknt(old_knots, workspace);
        qd_U_kilr1d(knots, workspace);
    }
    return 0;
}

short qd_N_igscsk(qd_curve* curve, qd_stacks* workspace)
{
    if (!my_curve_usable(curve)) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igscsk");
        return 1;
    }
    int n, m;
    short p;
    qd_cpoint* P;
    double* U;
    qd_U_curbre(curve, &n, &P, &p, &m, &U);
    int const start_n = n;
    MyCurveOps ops{P};
    my_simplify_knots(U, n, m, p, ops);
    // An unchanged point count means that no knot was removed, since the simplifier lowers both
    // sizes together. The curve then needs neither new sizes nor new blocks.
    if (n >= start_n)
        return 0;
    // The reduced sizes have to be stored before compacting, because qd_U_curcmp takes the size of
    // its new blocks from the records.
    qd_U_makpl1(curve->polygon, n, P);
    qd_U_makknt(curve->knotvector, m, U);
    return qd_U_curcmp(curve, workspace);
}

short qd_N_igsssk(qd_surface* surface, qd_stacks* workspace)
{
    if (!my_surface_usable(surface)) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igsssk");
        return 1;
    }
    int n, m, ku, kv;
    short pu, pv;
    qd_cpoint** rows;
    double *knots_u, *knots_v;
    qd_U_surbre(surface, &n, &m, &rows, &pu, &pv, &ku, &kv, &knots_u, &knots_v);
    int const start_n = n;
    int const start_m = m;
    MyNetOps along_u{rows, n, m, true};
    my_simplify_knots(knots_u, n, ku, pu, along_u);
    // Created only now so that it sees the reduced n: the rows dropped in the u direction must not
    // take part in averaging the columns.
    MyNetOps along_v{rows, n, m, false};
    my_simplify_knots(knots_v, m, kv, pv, along_v);
    if (n >= start_n && m >= start_m)
        return 0;
    qd_U_maknt1(surface->net, rows, n, m);
    qd_U_makknt(surface->knotvector_u, ku, knots_u);
    qd_U_makknt(surface->knotvector_v, kv, knots_v);
    return qd_U_surcmp(surface, workspace);
}

short qd_N_igs126(long K, short M, double const* T, double const* W, qd_point const* P, double const* V,
                  qd_curve* out, qd_stacks* workspace)
{
    if (!my_iges_degree_ok(M)) {
        qd_E_seterr(QD_ERR_DEGREE, "qd_N_igs126");
        return 1;
    }
    // Counts come from the file: refuse what could not be a curve before
    // anything is read or sized from them.
    if (K < M || !W || !P || !out) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igs126");
        return 1;
    }
    if (K + 1 > QD_IGES_MAX_POINTS) {
        qd_E_seterr(QD_ERR_ALLOCATION, "qd_N_igs126");
        return 1;
    }
    // Weights that are all equal cancel out of the curve, so it is stored as non-rational and the
    // common value is dropped. One weight different from the first makes it rational.
    bool rational = false;
    for (long i = 0; i <= K; ++i) {
        double const w = W[i];
        if (!(w >= WMIN) || !(w <= WMAX)) {
            qd_E_seterr(QD_ERR_WEIGHT, "qd_N_igs126");
            return 1;
        }
        if (w != W[0])
            rational = true;
    }
    if (!my_iges_knots_ok(K, M, T, V)) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igs126");
        return 1;
    }
    int const n = (int)K;
    int const m = n + M + 1;
    // Every knot and every control point is written here before the
    // curve is read: its blocks need no clearing.
    if (my_curchk_uncleared(out, n, M, m, "qd_N_igs126", workspace))
        return 1;
    // K is the last point index and M the degree, with Euclidean points, separate weights, and V
    // as the range to keep. The data is first copied as given, which may include loose ends or too
    // many repeated knots; clipping then clamps the ends, and simplifying removes the excess
    // repetitions.
    std::memcpy(out->knotvector->knots, T, ((size_t)m + 1) * sizeof(double));
    for (int i = 0; i <= n; ++i) {
        if (rational)
            qd_A_weight(P[i], W[i], &out->polygon->points[i]);
        else
            qd_A_poicpt(P[i], &out->polygon->points[i]);
    }
    if (qd_N_igsccp(out, V, workspace))
        return 1;
    return qd_N_igscsk(out, workspace);
}

short qd_N_igs128(long K1, long K2, short M1, short M2, double const* S, double const* T, double const* const* W,
                  qd_point const* const* P, double const* U, double const* V, qd_surface* out,
                  qd_stacks* workspace)
{
    if (!my_iges_degree_ok(M1) || !my_iges_degree_ok(M2)) {
        qd_E_seterr(QD_ERR_DEGREE, "qd_N_igs128");
        return 1;
    }
    if (K1 < M1 || K2 < M2 || !W || !P || !out) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igs128");
        return 1;
    }
    // Each count is limited on its own before the two are multiplied, so that the product is
    // formed only from numbers already known to be moderate.
    if (K1 + 1 > QD_IGES_MAX_POINTS || K2 + 1 > QD_IGES_MAX_POINTS ||
        (K1 + 1) * (K2 + 1) > QD_IGES_MAX_POINTS) {
        qd_E_seterr(QD_ERR_ALLOCATION, "qd_N_igs128");
        return 1;
    }
    // One flag serves the whole net, because a surface with both kinds of point fails the later
    // checks. A single weight different from W[0][0] therefore makes every point rational.
    bool rational = false;
    for (long i = 0; i <= K1; ++i) {
        if (!W[i] || !P[i]) {
            qd_E_seterr(QD_ERR_WEIGHT, "qd_N_igs128");
            return 1;
        }
        for (long j = 0; j <= K2; ++j) {
            double const w = W[i][j];
            if (!(w >= WMIN) || !(w <= WMAX)) {
                qd_E_seterr(QD_ERR_WEIGHT, "qd_N_igs128");
                return 1;
            }
            if (w != W[0][0])
                rational = true;
        }
    }
    if (!my_iges_knots_ok(K1, M1, S, U) || !my_iges_knots_ok(K2, M2, T, V)) {
        qd_E_seterr(QD_ERR_KNOTS, "qd_N_igs128");
        return 1;
    }
    int const n = (int)K1;
    int const m = (int)K2;
    int const ku = n + M1 + 1;
    int const kv = m + M2 + 1;
    // Every control point is written below before anything reads the net:
    // a net taken from the workspace is not cleared first (see qd_U_surchk).
    if (qd_U_issurn(out) ? my_getsur(out, n, m, M1, M2, ku, kv, workspace, false)
                         : qd_U_surchk(out, n, m, M1, M2, ku, kv, "qd_N_igs128", workspace))
        return 1;
    std::memcpy(out->knotvector_u->knots, S, ((size_t)ku + 1) * sizeof(double));
    std::memcpy(out->knotvector_v->knots, T, ((size_t)kv + 1) * sizeof(double));
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            if (rational)
                qd_A_weight(P[i][j], W[i][j], &out->net->rows[i][j]);
            else
                qd_A_poicpt(P[i][j], &out->net->rows[i][j]);
        }
    }
    // Clipping comes before simplifying: it gives each vector its full end runs, from which the
    // simplifier takes the start and end values it compares with.
    if (qd_N_igsscp(out, U, V, workspace))
        return 1;
    return qd_N_igsssk(out, workspace);
}

// ---------------------------------------------------------------------------
// Lines, reversal, projection and transforms of NURBS records

short qd_N_curlin(qd_point start, qd_point vector, qd_curve* out, qd_stacks* workspace)
{
    if (!out || qd_U_curchk(out, 1, 1, 3, "qd_N_curlin", workspace))
        return 1;
    // The vector is taken at full length and is not normalised, so parameter 1 is exactly start +
    // vector and the parameter measures fractions of it.
    qd_point end;
    qd_A_sumpoi(start, vector, &end);
    qd_A_poicpt(start, &out->polygon->points[0]);
    qd_A_poicpt(end, &out->polygon->points[1]);
    double* knots = out->knotvector->knots;
    knots[0] = knots[1] = 0.0;
    knots[2] = knots[3] = 1.0;
    return 0;
}

short qd_N_currev(qd_curve const* in, qd_curve* out, qd_stacks* workspace)
{
    int n, m;
    short p;
    qd_cpoint* P;
    double* U;
    if (!my_input_curve(in, out != nullptr, n, P, p, m, U))
        return 1;
    // Every knot u becomes s - u, which reverses the order of the knots and keeps the same range.
    // A knot at 0.25 between 0 and 1 moves to 0.75.
    double const s = U[0] + U[m];
    if (out == in) {
        for (int i = 0; i <= n / 2; ++i)
            qd_M_cpswap(&P[i], &P[n - i]);
        // Exchanges interior knots in pairs from the outside in, reading both before either is
        // written. When one knot sits in the middle, both indices meet on it and it is reflected
        // by itself. The end runs are left alone, as they are unchanged by the reflection in a
        // clamped vector.
        for (int i = 1; i <= m / 2 - p; ++i) {
            double const low = U[p + i];
            double const high = U[m - p - i];
            U[p + i] = s - high;
            U[m - p - i] = s - low;
        }
        return 0;
    }
    if (qd_U_curchk(out, n, p, m, "qd_N_currev", workspace))
        return 1;
    qd_cpoint* Q = out->polygon->points;
    double* V = out->knotvector->knots;
    for (int i = 0; i <= p; ++i) {
        V[i] = U[i];
        V[m - i] = U[m - i];
    }
    for (int i = 0; i <= n; ++i)
        Q[i] = P[n - i];
    // The separate result is filled directly, the interior knots from the far end. This loop and
    // the one for the points need the input unaltered, which is why reversal in place has its own
    // branch above.
    for (int i = 1; i <= m - 2 * p - 1; ++i)
        V[m - p - i] = s - U[p + i];
    return 0;
}

short qd_N_curprj(qd_curve const* in, qd_point q, qd_point n_plane, qd_point v, short type, qd_curve* out,
                  qd_stacks* workspace)
{
    int n, m;
    short p;
    qd_cpoint* P;
    double* U;
    if (!my_input_curve(in, out != nullptr, n, P, p, m, U))
        return 1;
    // In place no storage is needed: each point is read completely before its own place is
    // written, and the knots stay the same.
    if (out != in && qd_U_curchk(out, n, p, m, "qd_N_curprj", workspace))
        return 1;
    qd_cpoint* Q = out->polygon->points;
    bool const rational = my_isrational(P[0]);
    if (type == 1) {
        qd_point unit_n, unit_v;
        double length = 0.0;
        if (qd_G_vecnor(n_plane, &unit_n, &length) || qd_G_vecnor(v, &unit_v, &length))
            return 1;
        // Tests the unit vectors, so that the limit measures the angle between the direction and
        // the plane and not the lengths that were passed in.
        if (std::fabs(qd_G_vecdot(unit_n, unit_v)) < 1e-12) {
            MY_REPORT(QD_ERR_EMPTY);
            return 1;
        }
        // The vectors as given will do here: the length of the normal cancels between numerator
        // and denominator, and that of v between the quotient and the step.
        double const d = qd_G_vecdot(n_plane, v);
        for (int i = 0; i <= n; ++i) {
            qd_point e, to_plane, projected;
            qd_A_euclid(P[i], &e);
            qd_A_difpoi(q, e, &to_plane);
            qd_G_vecpfv(e, qd_G_vecdot(n_plane, to_plane) / d, v, &projected);
            my_store_like(projected, P[i], &Q[i]);
        }
    } else if (type == 2) {
        qd_point eye_offset;
        qd_A_difpoi(v, q, &eye_offset);
        // For the central projection v is the eye. With the eye at height 10 over the plane and a
        // point at height 5, de is 10, di is 5 and t = 2, so the point moves to twice itself minus
        // the eye, at height 10 - 10 = 0. A point level with the eye has di = 0 and is refused by
        // the division test.
        double const de = qd_G_vecdot(n_plane, eye_offset);
        for (int i = 0; i <= n; ++i) {
            qd_point e, offset, projected;
            qd_A_euclid(P[i], &e);
            qd_A_difpoi(v, e, &offset);
            double const di = qd_G_vecdot(n_plane, offset);
            if (qd_M_chkfop(de, di, 4)) {
                MY_REPORT(QD_ERR_OVERFLOW);
                return 1;
            }
            double const t = de / di;
            qd_A_compoi(t, e, 1.0 - t, v, &projected);
            // A central projection divides by a depth that varies along the curve. Multiplying
            // each weight by its own di carries that division into the rational form.
            if (rational)
                qd_A_weight(projected, P[i].w * di, &Q[i]);
            else
                qd_A_poicpt(projected, &Q[i]);
        }
    } else {
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    if (out != in)
        std::memcpy(out->knotvector->knots, U, ((size_t)m + 1) * sizeof(double));
    return 0;
}

void qd_A_tracpt(qd_cpoint point, rmatrix const* m, qd_cpoint* result)
{
    // The point is passed by value and serves as the working copy, so the result may be the place
    // it came from, as the two routines below use it. Marks for missing coordinates are left to
    // the kernel routine.
    my_kernels::TransformPoint(point, m->rows);
    qd_A_getcpt(point.x, point.y, point.z, point.w, result);
}

void qd_N_curtra(qd_curve* curve, rmatrix const* m)
{
    if (!curve || qd_U_iscurn(curve) || !curve->polygon->points || !m || !m->rows)
        return;
    // Only the control points are transformed; the knots and the degree do not depend on where the
    // curve lies. Missing input makes this routine return without a report, so callers have to
    // check beforehand if that matters.
    qd_cpoint* P = curve->polygon->points;
    for (int i = 0; i <= curve->polygon->last; ++i)
        qd_A_tracpt(P[i], m, &P[i]);
}

void qd_N_surtra(qd_surface* surface, rmatrix const* m)
{
    if (!surface || qd_U_issurn(surface) || !surface->net->rows || !m || !m->rows)
        return;
    qd_cnet* net = surface->net;
    for (int i = 0; i <= net->last_u; ++i)
        for (int j = 0; j <= net->last_v; ++j)
            qd_A_tracpt(net->rows[i][j], m, &net->rows[i][j]);
}

void qd_N_curmwp(qd_curve const* curve, double* smallest_weight, double* largest_weight, double* smallest_spread,
                 double* fourth)
{
    *fourth = 0.0;
    if (!my_curve_usable(curve)) {
        *smallest_weight = -DBL_MAX;
        *largest_weight = -DBL_MAX;
        *smallest_spread = 0.0;
        return;
    }
    // The weight limits are the marks -DBL_MAX for a non-rational curve, so a caller must not take
    // them for real weights. An unusable curve gives the same marks and a spread of 0.
    int const n = curve->polygon->last;
    qd_cpoint const* P = curve->polygon->points;
    if (qd_U_iscurr(curve)) {
        double low = P[0].w;
        double high = P[0].w;
        for (int i = 1; i <= n; ++i) {
            if (P[i].w < low)
                low = P[i].w;
            if (P[i].w > high)
                high = P[i].w;
        }
        *smallest_weight = low;
        *largest_weight = high;
    } else {
        *smallest_weight = -DBL_MAX;
        *largest_weight = -DBL_MAX;
    }
    qd_point centroid = my_point(0.0, 0.0, 0.0);
    for (int i = 0; i <= n; ++i) {
        qd_point e;
        qd_A_euclid(P[i], &e);
        qd_A_updpoi(1.0, e, &centroid);
    }
    qd_A_scapoi(1.0 / (n + 1), centroid, &centroid);
    // The smallest distance from a Euclidean control point to the mean of them all. For points at
    // 0, 1 and 5 on a line the mean is 2, the distances are 2, 1 and 3, and the answer is 1.
    double spread = DBL_MAX;
    for (int i = 0; i <= n; ++i) {
        qd_point e;
        qd_A_euclid(P[i], &e);
        double const distance = qd_G_dispop(e, centroid);
        if (distance < spread)
            spread = distance;
    }
    *smallest_spread = spread;
}

// ---------------------------------------------------------------------------
// Bilinear, swept and conical surface constructions

short qd_N_cmsbil(qd_point a, qd_point b, qd_point c, qd_point d, qd_surface* out, qd_stacks* workspace)
{
    if (!out || qd_U_surchk(out, 1, 1, 1, 1, 3, 3, "qd_N_cmsbil", workspace))
        return 1;
    qd_cpoint** rows = out->net->rows;
    // The first index runs in u, so a to b is the edge along u at v = 0, and c to d the one at v =
    // 1. Giving the corners in order round the patch would twist it.
    qd_A_poicpt(a, &rows[0][0]);
    qd_A_poicpt(b, &rows[1][0]);
    qd_A_poicpt(c, &rows[0][1]);
    qd_A_poicpt(d, &rows[1][1]);
    for (double* knots : {out->knotvector_u->knots, out->knotvector_v->knots}) {
        knots[0] = knots[1] = 0.0;
        knots[2] = knots[3] = 1.0;
    }
    return 0;
}

short qd_N_cmsgcl(qd_curve const* curve, qd_point direction, double length, short orientation, qd_surface* out,
                  qd_stacks* workspace)
{
    int n, m;
    short p;
    qd_cpoint* P;
    double* U;
    if (!my_input_curve(curve, out != nullptr, n, P, p, m, U))
        return 1;
    if (orientation != 1 && orientation != 2) {
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    // Orientation 1 puts the extrusion along u and the curve along v; 2 exchanges them. The sizes,
    // the order of the points and the two knot arrays all follow this one flag, so they have to be
    // changed together.
    bool const along_v = orientation == 1;
    if (along_v ? qd_U_surchk(out, 1, n, 1, p, 3, m, "qd_N_cmsgcl", workspace)
                : qd_U_surchk(out, n, 1, p, 1, m, 3, "qd_N_cmsgcl", workspace))
        return 1;
    // Only the direction comes from the vector; the distance is the length argument, and a
    // negative one extrudes the other way.
    qd_point unit = direction;
    if (qd_G_vecnip(&unit))
        return 1;
    qd_cpoint** rows = out->net->rows;
    for (int i = 0; i <= n; ++i) {
        // The lower row keeps the curve's homogeneous points as they are, apart from giving a flat
        // curve a real height of 0. The upper row goes through Euclidean form and gets its weight
        // back, so both ends of each straight line have the same weight.
        qd_cpoint base = P[i];
        if (!my_is3d(base))
            base.z = 0.0; // a 2-D curve lies in z = 0
        qd_point e, moved;
        qd_A_euclid(P[i], &e);
        qd_G_vecpfv(e, length, unit, &moved);
        qd_cpoint top;
        my_store_like(moved, P[i], &top);
        if (along_v) {
            rows[0][i] = base;
            rows[1][i] = top;
        } else {
            rows[i][0] = base;
            rows[i][1] = top;
        }
    }
    double* linear = along_v ? out->knotvector_u->knots : out->knotvector_v->knots;
    double* curved = along_v ? out->knotvector_v->knots : out->knotvector_u->knots;
    linear[0] = linear[1] = 0.0;
    linear[2] = linear[3] = 1.0;
    std::memcpy(curved, U, ((size_t)m + 1) * sizeof(double));
    return 0;
}

short qd_N_cmsccp(qd_point c, qd_point x, qd_point y, double r1, double r2, double a0, double a1, double h,
                  short type, short orientation, qd_surface* out, qd_stacks* workspace)
{
    // A radius of at most 1e-7 stands for a point, which makes the surface a cone; two of them
    // would leave nothing to build.
    if (!(r1 > MTOL) && !(r2 > MTOL)) {
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    if (!out) {
        MY_REPORT(QD_ERR_SURFACE);
        return 1;
    }
    qd_point z;
    qd_G_veccro(x, y, &z);
    if (qd_G_vecnip(&z))
        return 1;
    // The axis is x cross y, so h is measured along the right-handed normal of the base plane, and
    // a negative h puts the top on the other side.
    qd_point top_centre;
    qd_G_vecpfv(c, h, z, &top_centre);
    bool const has_base = r1 > MTOL;
    bool const has_top = r2 > MTOL;
    // The arcs live only while the surface is filled.
    qd_stacks own;
    qd_N_inurbs(&own, workspace ? workspace->pool : nullptr);
    qd_curve base, top;
    qd_U_inicur(&base);
    qd_U_inicur(&top);
    if ((has_base && qd_N_concir(c, x, y, r1, a0, a1, type, &base, &own)) ||
        (has_top && qd_N_concir(top_centre, x, y, r2, a0, a1, type, &top, &own))) {
        qd_N_enurbs(&own);
        return 1;
    }
    // Every return from here on must close the local workspace first, or the arcs already built
    // would be lost.
    if (orientation != 1 && orientation != 2) {
        qd_N_enurbs(&own);
        MY_REPORT(QD_ERR_OPTION);
        return 1;
    }
    // Sizes, degree and knots of the surface come from whichever arc exists. When both do, their
    // knots agree as well, since these depend on the angles and the type and not on the radius.
    qd_curve const& arc = has_base ? base : top;
    // Arcs of the same angles and type match point for point.
    if (has_base && has_top && top.polygon->last != base.polygon->last) {
        qd_N_enurbs(&own);
        MY_REPORT(QD_ERR_EMPTY);
        return 1;
    }
    int const n = arc.polygon->last;
    short const q = arc.degree;
    int const m = arc.knotvector->last;
    bool const arcs_in_u = orientation == 1;
    if (arcs_in_u ? qd_U_surchk(out, n, 1, q, 1, m, 3, "qd_N_cmsccp", workspace)
                  : qd_U_surchk(out, 1, n, 1, q, 3, m, "qd_N_cmsccp", workspace)) {
        qd_N_enurbs(&own);
        return 1;
    }
    qd_cpoint** rows = out->net->rows;
    for (int i = 0; i <= n; ++i) {
        // An end without an arc repeats its centre once for each control point, each time with the
        // weight of the opposite point. Equal weights keep the straight lines evenly divided, and
        // the net stays rational throughout.
        qd_cpoint low, high;
        if (has_base)
            low = base.polygon->points[i];
        else
            qd_A_weight(c, top.polygon->points[i].w, &low);
        if (has_top)
            high = top.polygon->points[i];
        else
            qd_A_weight(top_centre, base.polygon->points[i].w, &high);
        if (arcs_in_u) {
            rows[i][0] = low;
            rows[i][1] = high;
        } else {
            rows[0][i] = low;
            rows[1][i] = high;
        }
    }
    double* along_arc = arcs_in_u ? out->knotvector_u->knots : out->knotvector_v->knots;
    double* linear = arcs_in_u ? out->knotvector_v->knots : out->knotvector_u->knots;
    // The knots must be copied while the arc is still alive: it belongs to the local workspace,
    // which is closed just below.
    std::memcpy(along_arc, arc.knotvector->knots, ((size_t)m + 1) * sizeof(double));
    linear[0] = linear[1] = 0.0;
    linear[2] = linear[3] = 1.0;
    qd_N_enurbs(&own);
    return 0;
}
