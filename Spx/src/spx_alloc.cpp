// Workspace allocators and record storage.
#include "spx_core.hpp"

#include <cstring>

using namespace spx;

namespace {

constexpr unsigned long kMaxBlock = 1UL << 31;

// Bytes of count elements of size, or 0 when the count is refused.
unsigned long bytes(long count, unsigned long size)
{
    if (count <= 0 || (unsigned long)count > kMaxBlock / size)
        return 0;
    return (unsigned long)count * size;
}

unsigned long round16(unsigned long b) { return (b + 15) & ~15UL; }

// The element count for a last index: n + 1, and 1 for n = -1.
long count_of(int n) { return n == -1 ? 1 : (long)n + 1; }

void* get(stacks* ws, int slot, int n, unsigned long size, const char* rname)
{
    if (!ws) {
        fail(9, rname);
        return nullptr;
    }
    if (n < -1) {
        fail(7, rname);
        return nullptr;
    }
    unsigned long b = bytes(count_of(n), size);
    if (!b) {
        fail(15, rname);
        return nullptr;
    }
    void* block = S_alloc(ws, slot, b);
    if (!block)
        fail(15, rname);
    return block;
}

template <class T> T** get2(stacks* ws, int slot, int n, int m, const char* rname)
{
    if (!ws) {
        fail(9, rname);
        return nullptr;
    }
    if (n < -1 || m < -1) {
        fail(7, rname);
        return nullptr;
    }
    long rows = count_of(n), cols = count_of(m);
    if ((double)rows * cols * sizeof(T) > (double)kMaxBlock) {
        fail(15, rname);
        return nullptr;
    }
    unsigned long head = round16(rows * sizeof(T*));
    char* block = (char*)S_alloc(ws, slot, head + rows * cols * sizeof(T));
    if (!block) {
        fail(15, rname);
        return nullptr;
    }
    T** r = (T**)block;
    T* data = (T*)(block + head);
    for (long i = 0; i < rows; ++i)
        r[i] = data + i * cols;
    return r;
}

} // namespace

extern "C" {

int* S_geti1d(int n, stacks* ws)
{
    clear();
    return (int*)get(ws, kSlotInt, n, sizeof(int), "S_geti1d");
}

double* S_getr1d(int n, stacks* ws)
{
    clear();
    return (double*)get(ws, kSlotReal, n, sizeof(double), "S_getr1d");
}

point* S_getp1d(int n, stacks* ws)
{
    clear();
    return (point*)get(ws, kSlotPoint, n, sizeof(point), "S_getp1d");
}

cpoint* S_getc1d(int n, stacks* ws)
{
    clear();
    return (cpoint*)get(ws, kSlotCpoint, n, sizeof(cpoint), "S_getc1d");
}

int** S_geti2d(int n, int m, stacks* ws)
{
    clear();
    return get2<int>(ws, kSlotInt, n, m, "S_geti2d");
}

double** S_getr2d(int n, int m, stacks* ws)
{
    clear();
    return get2<double>(ws, kSlotReal, n, m, "S_getr2d");
}

point** S_getp2d(int n, int m, stacks* ws)
{
    clear();
    return get2<point>(ws, kSlotPoint, n, m, "S_getp2d");
}

cpoint** S_getc2d(int n, int m, stacks* ws)
{
    clear();
    return get2<cpoint>(ws, kSlotCpoint, n, m, "S_getc2d");
}

double*** S_getr3d(int n, int m, int k, stacks* ws)
{
    clear();
    if (n < -1 || m < -1 || k < -1) {
        fail(7, "S_getr3d");
        return nullptr;
    }
    long a = count_of(n), b = count_of(m), c = count_of(k);
    if ((double)a * b * c * sizeof(double) > (double)kMaxBlock) {
        fail(15, "S_getr3d");
        return nullptr;
    }
    double*** top = (double***)get(ws, kSlotPointers, (int)(a - 1), sizeof(double**), "S_getr3d");
    if (!top)
        return nullptr;
    double** mid = (double**)get(ws, kSlotPointers, (int)(a * b - 1), sizeof(double*), "S_getr3d");
    double* data = mid ? (double*)get(ws, kSlotReal, (int)(a * b * c - 1), sizeof(double), "S_getr3d") : nullptr;
    if (!data)
        return nullptr;
    for (long i = 0; i < a; ++i) {
        top[i] = mid + i * b;
        for (long j = 0; j < b; ++j)
            top[i][j] = data + (i * b + j) * c;
    }
    return top;
}

curve** S_getcua(int n, stacks* ws)
{
    clear();
    return (curve**)get(ws, kSlotPointers, n, sizeof(curve*), "S_getcua");
}

curve*** S_getcub(int n, stacks* ws)
{
    clear();
    return (curve***)get(ws, kSlotPointers, n, sizeof(curve**), "S_getcub");
}

curve**** S_getcuc(int n, stacks* ws)
{
    clear();
    return (curve****)get(ws, kSlotPointers, n, sizeof(curve***), "S_getcuc");
}

surface** S_getsua(int n, stacks* ws)
{
    clear();
    return (surface**)get(ws, kSlotPointers, n, sizeof(surface*), "S_getsua");
}

curve* S_getcus(stacks* ws)
{
    clear();
    return (curve*)get(ws, kSlotCurve, 0, sizeof(curve), "S_getcus");
}

surface* S_getsus(stacks* ws)
{
    clear();
    return (surface*)get(ws, kSlotSurface, 0, sizeof(surface), "S_getsus");
}

knotvector* S_getknt(int n, stacks* ws)
{
    clear();
    if (n < -1) {
        fail(7, "S_getknt");
        return nullptr;
    }
    unsigned long b = bytes(count_of(n), sizeof(double));
    if (!ws || !b) {
        fail(ws ? 15 : 9, "S_getknt");
        return nullptr;
    }
    unsigned long head = round16(sizeof(knotvector));
    char* block = (char*)S_alloc(ws, kSlotKnots, head + b);
    if (!block) {
        fail(15, "S_getknt");
        return nullptr;
    }
    knotvector* k = (knotvector*)block;
    k->last = n;
    k->knots = (double*)(block + head);
    return k;
}

static cpolygon* get_polygon(int n, stacks* ws, const char* rname)
{
    unsigned long b = bytes(count_of(n), sizeof(cpoint));
    if (!b) {
        fail(15, rname);
        return nullptr;
    }
    unsigned long head = round16(sizeof(cpolygon));
    char* block = (char*)S_alloc(ws, kSlotPolygon, head + b);
    if (!block) {
        fail(15, rname);
        return nullptr;
    }
    cpolygon* pol = (cpolygon*)block;
    pol->last = n;
    pol->points = (cpoint*)(block + head);
    return pol;
}

static cnet* get_net(int n, int m, stacks* ws, const char* rname)
{
    long rows = count_of(n), cols = count_of(m);
    if ((double)rows * cols * sizeof(cpoint) > (double)kMaxBlock) {
        fail(15, rname);
        return nullptr;
    }
    unsigned long head = round16(sizeof(cnet)), ptrs = round16(rows * sizeof(cpoint*));
    char* block = (char*)S_alloc(ws, kSlotNet, head + ptrs + rows * cols * sizeof(cpoint));
    if (!block) {
        fail(15, rname);
        return nullptr;
    }
    cnet* net = (cnet*)block;
    net->last_u = n;
    net->last_v = m;
    net->rows = (cpoint**)(block + head);
    cpoint* data = (cpoint*)(block + head + ptrs);
    for (long i = 0; i < rows; ++i)
        net->rows[i] = data + i * cols;
    return net;
}

curve* S_getcur(int n, short degree, int m, stacks* ws)
{
    clear();
    curve* c = (curve*)get(ws, kSlotCurve, 0, sizeof(curve), "S_getcur");
    if (!c)
        return nullptr;
    if (U_getcur(c, n, degree, m, ws)) {
        S_free(ws, kSlotCurve, c);
        return nullptr;
    }
    return c;
}

surface* S_getsur(int n, int m, short degree_u, short degree_v, int ku, int kv, stacks* ws)
{
    clear();
    surface* s = (surface*)get(ws, kSlotSurface, 0, sizeof(surface), "S_getsur");
    if (!s)
        return nullptr;
    if (U_getsur(s, n, m, degree_u, degree_v, ku, kv, ws)) {
        S_free(ws, kSlotSurface, s);
        return nullptr;
    }
    return s;
}

rmatrix* S_getrma(int r, int c, MATRIXTYPE kind, int band, stacks* ws)
{
    clear();
    rmatrix* mat = (rmatrix*)get(ws, kSlotMatrix, 0, sizeof(rmatrix), "S_getrma");
    if (!mat)
        return nullptr;
    M_inirma(mat);
    if (M_getrma(mat, r, c, kind, band, ws))
        return nullptr;
    return mat;
}

short U_getcur(curve* c, int n, short degree, int m, stacks* ws)
{
    clear();
    const char* rname = "U_getcur";
    if (!c)
        return fail(1, rname);
    if (!ws)
        return fail(9, rname);
    if (n < -1 || m < -1 || n > kMaxCount || m > kMaxCount + 64)
        return fail(7, rname);
    cpolygon* pol = get_polygon(n, ws, rname);
    if (!pol)
        return 1;
    knotvector* k = S_getknt(m, ws);
    if (!k) {
        S_free(ws, kSlotPolygon, pol);
        return fail(15, rname);
    }
    c->polygon = pol;
    c->knotvector = k;
    c->degree = degree;
    return 0;
}

short U_getsur(surface* s, int n, int m, short degree_u, short degree_v, int ku, int kv, stacks* ws)
{
    clear();
    const char* rname = "U_getsur";
    if (!s)
        return fail(2, rname);
    if (!ws)
        return fail(9, rname);
    if (n < -1 || m < -1 || ku < -1 || kv < -1 || n > kMaxCount || m > kMaxCount || ku > kMaxCount + 64 ||
        kv > kMaxCount + 64)
        return fail(7, rname);
    cnet* net = get_net(n, m, ws, rname);
    if (!net)
        return 1;
    knotvector* a = S_getknt(ku, ws);
    knotvector* b = a ? S_getknt(kv, ws) : nullptr;
    if (!b) {
        S_free(ws, kSlotNet, net);
        if (a)
            S_free(ws, kSlotKnots, a);
        return fail(15, rname);
    }
    s->net = net;
    s->knotvector_u = a;
    s->knotvector_v = b;
    s->degree_u = degree_u;
    s->degree_v = degree_v;
    return 0;
}

void U_kilcur(curve* c, stacks* ws)
{
    if (!c)
        return;
    if (ws) {
        if (c->polygon) {
            S_free(ws, kSlotCpoint, c->polygon->points);
            S_free(ws, kSlotPolygon, c->polygon);
        }
        if (c->knotvector) {
            S_free(ws, kSlotReal, c->knotvector->knots);
            S_free(ws, kSlotKnots, c->knotvector);
        }
    }
    U_inicur(c);
}

void U_kilsur(surface* s, stacks* ws)
{
    if (!s)
        return;
    if (ws) {
        if (s->net)
            S_free(ws, kSlotNet, s->net);
        if (s->knotvector_u) {
            S_free(ws, kSlotReal, s->knotvector_u->knots);
            S_free(ws, kSlotKnots, s->knotvector_u);
        }
        if (s->knotvector_v) {
            S_free(ws, kSlotReal, s->knotvector_v->knots);
            S_free(ws, kSlotKnots, s->knotvector_v);
        }
    }
    U_inisur(s);
}

short U_curchk(curve* c, int n, short degree, int m, const char* rname, stacks* ws)
{
    clear();
    if (!c)
        return fail(1, rname);
    if (n < 0 || m < 0)
        return fail(7, rname);
    if (U_iscurn(c)) {
        if (U_getcur(c, n, degree, m, ws)) {
            int e = E_errtyp();
            return fail(e ? e : 15, rname);
        }
        return 0;
    }
    if (!c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots)
        return fail(1, rname);
    if (c->polygon->last < n || c->knotvector->last < m)
        return fail(9, rname);
    c->polygon->last = n;
    c->knotvector->last = m;
    c->degree = degree;
    return 0;
}

short U_surchk(surface* s, int n, int m, short degree_u, short degree_v, int ku, int kv, const char* rname,
               stacks* ws)
{
    clear();
    if (!s)
        return fail(2, rname);
    if (n < 0 || m < 0 || ku < 0 || kv < 0)
        return fail(7, rname);
    if (U_issurn(s)) {
        if (U_getsur(s, n, m, degree_u, degree_v, ku, kv, ws)) {
            int e = E_errtyp();
            return fail(e ? e : 15, rname);
        }
        return 0;
    }
    if (!s->net || !s->knotvector_u || !s->knotvector_v || !s->net->rows || !s->knotvector_u->knots ||
        !s->knotvector_v->knots)
        return fail(2, rname);
    if (s->net->last_u < n || s->net->last_v < m || s->knotvector_u->last < ku || s->knotvector_v->last < kv)
        return fail(9, rname);
    s->net->last_u = n;
    s->net->last_v = m;
    s->knotvector_u->last = ku;
    s->knotvector_v->last = kv;
    s->degree_u = degree_u;
    s->degree_v = degree_v;
    return 0;
}

} // extern "C"
