// The polygonal B-rep: elements, pooled allocation, rings, collectors and
// accessors. Operations whose algorithms are not in place yet report and
// answer 1001 so that callers see a failure rather than a silent no-op.

#include "GkOwningTopologyInternal.h"
#include "GkPoly.h"
#include "GkPolyWalkInternal.h"

#include "GkAxis2Placement.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "gkos_error.h"
#include "gkos_memory.h"
#include "gkos_memory_large.h"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace {

// The context field of every kernel object lies right after its table pointer;
// pooled elements get it written before their constructor runs, as the
// context allocation does.
void my_store_context(void* block, const GkContext* context)
{
    *reinterpret_cast<const GkContext**>(static_cast<char*>(block) + sizeof(void*)) = context;
}

// Whether a topology element is a T, asked of its class record before the
// virtual test: the links of a plain polygon model hold elements of exactly
// these classes, and the mesh walks follow them for every step.
template <class T> bool my_is_kind(const GkTopology* t, long type)
{
    return &typeid(*t) == &typeid(T) || t->IsKindOf(type);
}

// Elements of a B-rep without block pools are carved from zeroed slabs of
// the context's memory: one heap allocation per element was most of what a
// tessellation's output paid to grow its mesh. A slab counts the elements in
// it that are still alive, plus one while it is the thread's slab to carve
// from, and goes back to its pool with the last of them, so an element may
// still be deleted on its own at any time, and outlive its B-rep. Each
// element is preceded by the address of its slab, and is cleared when it is
// carved; carved memory is never handed out twice.
struct my_Slab {
    GkMemPool const* pool;
    std::atomic<long> live;
    size_t bytes;
    // Mapped on large pages of its own (gkos_MallocLargePages), not a heap
    // block: it goes back the way it came, whatever its size.
    bool mapped;
};

constexpr size_t kSlabHeader = 16;
constexpr size_t kSlabBytes = 32768;
// The slab's own record before the first element carved from it.
constexpr size_t kSlabStart = 2 * kSlabHeader;
static_assert(sizeof(my_Slab) <= kSlabStart && alignof(my_Slab) <= kSlabHeader, "slab header");

// Once the slabs alive hold this much, fresh slabs are whole large pages:
// the elements of a model of a hundred megabytes, read all over by the
// mesh walks, waited for the address translation as much as for the
// memory. Below it slabs stay small, so that a process of small models
// holds no more memory than before; past it a thread's slab being carved
// (one per context it builds in) wastes at most an eighth of what is alive.
constexpr size_t kLargeSlabBytes = size_t(2) << 20;
constexpr size_t kLargeSlabsAfter = 8 * kLargeSlabBytes;
std::atomic<size_t> s_slabBytesAlive{0};

void my_slab_release(my_Slab* slab, long count = 1)
{
    if (slab && slab->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        GkMemPool const* pool = slab->pool;
        size_t const bytes = slab->bytes;
        bool const mapped = slab->mapped;
        slab->~my_Slab();
        s_slabBytesAlive.fetch_sub(bytes, std::memory_order_relaxed);
        if (mapped)
            gkos_FreeLargePages(slab, bytes, pool);
        else
            gkos_Free(slab, pool);
    }
}

// A slab starts counted for more elements than it can hold, so that
// carving one needs no atomic step: the cursor keeps the count not yet
// carved and gives it back with its hold. Elements deleted meanwhile still
// leave the count above zero, as the carved ones never exceed the reserve.
constexpr long my_slab_reserve(size_t bytes) { return (long)(bytes / kSlabHeader); }

struct my_SlabCursor {
    my_Slab* slab = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    long reserve = 0; // counted in the slab's live count, not yet carved
};

// A few slabs at a time, one per pool, the latest used first: work that
// builds in two contexts by turns must not start a slab at every switch.
// Plain data, so that reaching it costs no initialisation test per element;
// the thread lets go of its slabs through a second object, made with the
// thread's first slab.
struct my_SlabCursors {
    static constexpr unsigned kCount = 4;
    my_SlabCursor cursor[kCount];
};

thread_local my_SlabCursors t_slabs;

struct my_SlabsAtExit {
    ~my_SlabsAtExit()
    {
        for (my_SlabCursor& c : t_slabs.cursor) {
            my_slab_release(c.slab, 1 + c.reserve);
            c = my_SlabCursor();
        }
    }
};

void my_release_slabs_at_exit()
{
    thread_local my_SlabsAtExit atExit;
    (void)atExit;
}

my_Slab* my_make_slab(size_t bytes, GkMemPool const* pool, bool mapped)
{
    // Cleared piece by piece as it is carved: a slab is mostly written soon
    // after it is cleared, and clearing it whole is a pass over memory that
    // the carving then reads again cold.
    void* memory = mapped ? gkos_MallocLargePages(bytes, pool) : nullptr;
    if (!memory) {
        mapped = false;
        memory = gkos_Malloc(bytes, pool);
    }
    s_slabBytesAlive.fetch_add(bytes, std::memory_order_relaxed);
    return new (memory) my_Slab{pool, {1}, bytes, mapped};
}

// The thread's cursor for the pool, brought to the front with room for
// need bytes: the pool's slab when it has the room, else a fresh one.
my_SlabCursor* my_slab_cursor(my_SlabCursors& slabs, GkMemPool const* pool, size_t need)
{
    unsigned at = my_SlabCursors::kCount - 1;
    for (unsigned i = 0; i < my_SlabCursors::kCount; ++i)
        if (slabs.cursor[i].slab && slabs.cursor[i].slab->pool == pool) {
            at = i;
            break;
        }
    my_SlabCursor found = slabs.cursor[at];
    if (!found.slab || found.slab->pool != pool || (size_t)(found.end - found.next) < need) {
        // Made before the cursors move: a throwing allocation leaves them whole.
        my_release_slabs_at_exit();
        bool const large = s_slabBytesAlive.load(std::memory_order_relaxed) >= kLargeSlabsAfter;
        size_t const bytes = large ? kLargeSlabBytes : kSlabBytes;
        my_Slab* fresh = my_make_slab(bytes, pool, large);
        fresh->live.store(1 + my_slab_reserve(bytes), std::memory_order_relaxed);
        my_slab_release(found.slab, 1 + found.reserve);
        found.reserve = my_slab_reserve(bytes);
        found.slab = fresh;
        found.next = reinterpret_cast<char*>(fresh) + kSlabStart;
        found.end = reinterpret_cast<char*>(fresh) + bytes;
    }
    for (unsigned i = at; i > 0; --i)
        slabs.cursor[i] = slabs.cursor[i - 1];
    slabs.cursor[0] = found;
    return &slabs.cursor[0];
}

// The carved piece's slab address before the element, the context in it.
inline __attribute__((always_inline)) void* my_stamp(char* at, my_Slab* slab, const GkContext* context)
{
    *reinterpret_cast<my_Slab**>(at) = slab;
    void* block = at + kSlabHeader;
    my_store_context(block, context);
    return block;
}

// Inlined into both carvers so that a clearing of known size stays a few
// stores rather than a library call.
inline __attribute__((always_inline)) void* my_clear_and_stamp(char* at, my_Slab* slab, size_t need,
                                                               const GkContext* context)
{
    std::memset(at, 0, need);
    return my_stamp(at, slab, context);
}

// A clearing of a size known when compiled, as plain 16-byte stores (carved
// memory is 16-aligned): the compiler makes the library's clearing of such a
// size a string store, whose start-up costs more than the ten or so stores
// of an element, and the edges of a mesh are carved by the hundred thousand.
using my_Clear16 = long long __attribute__((vector_size(16), may_alias));

template <size_t N> inline __attribute__((always_inline)) void* my_clear_and_stamp(char* at, my_Slab* slab,
                                                                                  const GkContext* context)
{
    static_assert(N % 16 == 0, "carved sizes are multiples of the slab header");
    my_Clear16* p = static_cast<my_Clear16*>(__builtin_assume_aligned(at, 16));
#pragma GCC unroll 64
    for (size_t i = 0; i < N / 16; ++i)
        p[i] = my_Clear16{};
    return my_stamp(at, slab, context);
}

// Need 0: a size known only when run, in need; else Need bytes.
template <size_t Need = 0>
inline __attribute__((always_inline)) void* my_carve(my_SlabCursor* cursor, size_t need, const GkContext* context)
{
    my_Slab* slab = cursor->slab;
    char* at = cursor->next;
    cursor->next += need;
    if (cursor->reserve > 0)
        --cursor->reserve;
    else
        slab->live.fetch_add(1, std::memory_order_relaxed);
    if constexpr (Need != 0)
        return my_clear_and_stamp<Need>(at, slab, context);
    else
        return my_clear_and_stamp(at, slab, need, context);
}

void* my_slab_new(size_t size, const GkContext* context)
{
    GkMemPool const* pool = nullptr;
    if (!context)
        GK_REPORT(1001);
    else
        pool = context->GetMemPool();
    const size_t need = kSlabHeader + ((size + kSlabHeader - 1) & ~(kSlabHeader - 1));
    if (need > kSlabBytes / 4) {
        // An outsized element has a slab of its own, never carved further.
        my_Slab* slab = my_make_slab(kSlabStart + need, pool, false);
        slab->live.store(1, std::memory_order_relaxed);
        return my_clear_and_stamp(reinterpret_cast<char*>(slab) + kSlabStart, slab, need, context);
    }
    // The slab last carved from comes first.
    my_SlabCursors& slabs = t_slabs;
    my_SlabCursor* cursor = &slabs.cursor[0];
    if (!(cursor->slab && cursor->slab->pool == pool && (size_t)(cursor->end - cursor->next) >= need))
        cursor = my_slab_cursor(slabs, pool, need);
    return my_carve(cursor, need, context);
}

// my_slab_new for a request of exactly N bytes (an element of its own class)
// while the thread's latest slab has room: the same carving, with a clearing
// of known size in plain stores. Anything else goes the general
// way, which then asks the same questions afresh.
template <size_t N> void* my_slab_new_sized(size_t size, const GkContext* context)
{
    constexpr size_t need = kSlabHeader + ((N + kSlabHeader - 1) & ~(kSlabHeader - 1));
    if (size != N || need > kSlabBytes / 4 || !context)
        return my_slab_new(size, context);
    GkMemPool const* pool = context->GetMemPool();
    my_SlabCursor* cursor = &t_slabs.cursor[0];
    if (!(cursor->slab && cursor->slab->pool == pool && (size_t)(cursor->end - cursor->next) >= need))
        return my_slab_new(size, context);
    if constexpr (need <= 512)
        return my_carve<need>(cursor, need, context);
    else
        return my_carve(cursor, need, context);
}

void my_slab_delete(void* block)
{
    if (block)
        my_slab_release(*reinterpret_cast<my_Slab**>(static_cast<char*>(block) - kSlabHeader));
}

// The pool's accessor is a template argument, not a run-time member pointer,
// so that it is inlined: the edges of a mesh are made by the hundred thousand.
// An element that cannot be had throws std::bad_alloc, as every kernel
// object does: the operation unwinds to its entry instead of ending the
// process in a noexcept allocator or building on a null block.
template <size_t N, GkMemBlockMgr& (GkPolyBrep::*pool)()> void* my_poly_new(size_t size, GkPolyBrep* brep)
{
    constexpr size_t poolSize = N;
    GK_ASSERT(brep);
    if (!brep)
        throw std::bad_alloc();
    if (brep->GetUseBlockManager()) {
        // The pool hands out elements of its class's size only.
        if (size > poolSize) {
            GK_REPORT(1001);
            throw std::bad_alloc();
        }
        void* block = (brep->*pool)().GetNewElement();
        if (!block)
            throw std::bad_alloc();
        my_store_context(block, brep->GetContext());
        return block;
    }
    return my_slab_new_sized<N>(size, brep->GetContext());
}

// The B-rep-aware delete: the element's (virtual) destructor unlinks it from
// its owner, rings and composite before its memory goes; pooled memory goes
// back with the whole pool.
template <class T> void my_poly_delete(void* block, GkPolyBrep* brep)
{
    if (!block)
        return;
    static_cast<T*>(block)->~T();
    if (!(brep && brep->GetUseBlockManager()))
        my_slab_delete(block);
    else
        // The record stays in its pool until the B-rep goes, and the B-rep
        // then asks every record whether it carries attributes: it is left
        // an object that carries none.
        ::new (block) GkAObject();
}

template <class T> void my_delete_element(T* element, GkPolyBrep* brep)
{
    T::operator delete(element, brep);
}

// Cheap edge classification of the dumps: lamina first, else manifold.
void my_count_edge_kinds(const GkTA<GkPolyEdge*>& edges, long& lamina, long& manifold, long& nonManifold)
{
    lamina = manifold = nonManifold = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (edges[i]->IsLamina())
            ++lamina;
        else if (edges[i]->IsManifold())
            ++manifold;
        else
            ++nonManifold;
    }
}

// Every edge of the ring of each of the vertices, vertex by vertex.
template <class F> void my_for_each_ring_edge(const GkTA<GkPolyVertex*>& vertices, F f)
{
    for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
        GkPolyEdge* first = vertices[v]->GetFirstPolyEdge();
        GkPolyEdge* e = first;
        unsigned long guard = 0;
        while (e) {
            f(e);
            e = e->GetNextEdgeAtV();
            // A broken ring must not hang the walk.
            if (e == first || ++guard > 100000000UL)
                break;
        }
    }
}

// Every edge of every vertex ring, vertex by vertex.
template <class F> void my_for_each_ring_edge(const GkPolyBrep& brep, F f)
{
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    vertices.SetContext(brep.GetContext());
    brep.GetPolyVertices(vertices);
    my_for_each_ring_edge(vertices, f);
}

// Lists each corner record held along the rings of the vertices once, in
// the order the rings first reach it, with its long value set to the number
// of ring edges that hold it: one pass clears the values, the next lists and
// counts. When the first pass meets no record the second would list none.
void my_list_and_count_aux(const GkTA<GkPolyVertex*>& vertices, GkTA<GkPolyVertAuxData*>& records)
{
    records.ReSet();
    bool any = false;
    my_for_each_ring_edge(vertices, [&any](GkPolyEdge* e) {
        if (GkPolyVertAuxData* data = e->GetAuxData()) {
            data->SetLongValue(0);
            any = true;
        }
    });
    if (!any)
        return;
    my_for_each_ring_edge(vertices, [&records](GkPolyEdge* e) {
        if (GkPolyVertAuxData* data = e->GetAuxData()) {
            if (data->GetLongValue() == 0)
                records.Add(data);
            data->SetLongValue(data->GetLongValue() + 1);
        }
    });
}

// The edges of a face's loops, outer loop first, each loop from its first
// edge along the successor link.
void my_add_face_edges(const GkPolyFace* face, GkTA<GkPolyEdge*>& edges)
{
    gkpoly_WalkList(face, [&edges](GkTopology* loop) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [&edges](GkTopology* e) {
            edges.Add(static_cast<GkPolyEdge*>(e));
        });
    });
}

// Each child of an owner handed to take, head first. When the children
// make a sound ring of exactly the owner's count (each one the owner's and
// its successor's predecessor), GetAllAs would list just these, without a
// report, and taking one (its owner's Remove relinks only the ring round
// it, which stays sound) leaves the successor link of every later one as
// it was: they are taken in place, each successor read before its child
// goes. Any other list is listed by list(children), as always.
template <class Child, class List, class Take> void my_take_all(const GkOwningTopology* owner, List&& list, Take&& take)
{
    GkTopology* const head = owner->GetList();
    if (!head)
        return; // the listing is empty
    if (gkpoly_SoundRing(owner)) {
        GkTopology* next = head;
        unsigned long const count = owner->GetSize();
        for (unsigned long i = 0; i < count; ++i) {
            Child* const child = static_cast<Child*>(next);
            next = child->GetNext();
            take(child);
        }
        return;
    }
    list([&take](auto& children) {
        for (unsigned long i = 0; i < children.GetSize(); ++i)
            take(static_cast<Child*>(children[i]));
    });
}

// An element's destructor takes it out of its owner's list itself when it
// is linked there and the list's count agrees (one for an only child, more
// otherwise): the steps of the owner's Remove for those cases, with the
// same result, so that the base destructor finds no owner left and makes
// no call. Any other state (no links, a count that disagrees) is left to
// Remove, with its reports. The lists are the owner's, hence the member
// pointers.
struct my_owner_list : GkOwningTopology {
    static inline __attribute__((always_inline)) void Unlink(GkTopology* child)
    {
        constexpr auto owner = &my_owner_list::m_pOwner;
        constexpr auto next = &my_owner_list::m_pNext;
        constexpr auto last = &my_owner_list::m_pLast;
        constexpr auto head = &my_owner_list::m_pHead;
        constexpr auto size = &my_owner_list::m_ulSize;
        GkOwningTopology* const list = child->*owner;
        GkTopology* const after = child->*next;
        GkTopology* const before = child->*last;
        if (!list || !after || !before)
            return;
        uint32_t const count = list->*size;
        if (after == child) {
            // The only child: the list is left empty.
            if (count != 1)
                return;
            list->*size = 0;
            list->*head = nullptr;
        } else {
            if (count <= 1)
                return;
            if (list->*head == child)
                list->*head = after;
            after->*last = before;
            before->*next = after;
            list->*size = count - 1;
        }
        child->*owner = nullptr;
        child->*next = nullptr;
        child->*last = nullptr;
    }
};

} // namespace

#define GK_POLY_LATER()    \
    do {                   \
        GK_REPORT(1001);   \
        return 1001;       \
    } while (0)

#define GK_POLY_LATER_VOID() \
    do {                     \
        GK_REPORT(1001);     \
        return;              \
    } while (0)

// ---- allocation of the elements ------------------------------------------------

#define GK_POLY_DEFINE_ALLOCATION(T, POOL)                                           \
    void* T::operator new(size_t size, GkPolyBrep* brep)                             \
    {                                                                                \
        return my_poly_new<sizeof(T), &GkPolyBrep::POOL>(size, brep);              \
    }                                                                                \
    void* T::operator new(size_t) noexcept                                           \
    {                                                                                \
        GK_REPORT(1001);                                                             \
        return nullptr;                                                              \
    }                                                                                \
    void T::operator delete(void* block, GkPolyBrep* brep) { my_poly_delete<T>(block, brep); } \
    void T::operator delete(void* block) { my_slab_delete(block); }

GK_POLY_DEFINE_ALLOCATION(GkPolyRegion, GetRegionPool)
GK_POLY_DEFINE_ALLOCATION(GkPolyShell, GetShellPool)
GK_POLY_DEFINE_ALLOCATION(GkPolyFace, GetFacePool)
GK_POLY_DEFINE_ALLOCATION(GkCPolyFace, GetCPolyFacePool)
GK_POLY_DEFINE_ALLOCATION(GkPolyLoop, GetLoopPool)
GK_POLY_DEFINE_ALLOCATION(GkPolyEdge, GetEdgePool)
GK_POLY_DEFINE_ALLOCATION(GkPolyVertex, GetVertexPool)

// The B-rep-aware delete runs the destructor, so no new-expression may call
// it for a constructor that threw (see GkPoly.h).
static_assert(std::is_nothrow_constructible<GkPolyRegion, GkPolyBrep*>::value &&
                  std::is_nothrow_constructible<GkPolyShell, GkPolyRegion*>::value &&
                  std::is_nothrow_constructible<GkPolyFace, double, GkPolyBrep*, GkPolyRegion*, GkPolyShell*>::value &&
                  std::is_nothrow_default_constructible<GkPolyFace>::value &&
                  std::is_nothrow_constructible<GkCPolyFace, GkPolyFace*>::value &&
                  std::is_nothrow_constructible<GkPolyLoop, GkPolyFace*>::value &&
                  std::is_nothrow_constructible<GkPolyEdge, double>::value &&
                  std::is_nothrow_constructible<GkPolyVertex, const GkVector3d&, double>::value,
              "polygon element constructors must not throw");

// ---- GkPolyBrep ----------------------------------------------------------------

GkPolyBrep::GkPolyBrep(double tolerance, unsigned long vertices, unsigned long edges, unsigned long loops,
                       unsigned long compositeFaces, unsigned long faces, unsigned long shells,
                       unsigned long regions)
    : m_pVertexList(nullptr), m_pCPolyFaceList(nullptr), m_dTolerance(tolerance), m_bUseBlockManager(0),
      m_pDeletedFaces(nullptr)
{
    const GkContext* context = GetContext();
    m_pVertexList = new (static_cast<GkObject*>(this)) GkOwningTopology();
    // A constructor that throws runs no destructor: the first list goes here.
    try {
        m_pCPolyFaceList = new (static_cast<GkObject*>(this)) GkOwningTopology();
    } catch (...) {
        delete m_pVertexList;
        throw;
    }
    m_sVertexPool.Initialize(sizeof(GkPolyVertex), vertices, context);
    m_sEdgePool.Initialize(sizeof(GkPolyEdge), edges, context);
    m_sLoopPool.Initialize(sizeof(GkPolyLoop), loops, context);
    m_sCPolyFacePool.Initialize(sizeof(GkCPolyFace), compositeFaces, context);
    m_sFacePool.Initialize(sizeof(GkPolyFace), faces, context);
    m_sShellPool.Initialize(sizeof(GkPolyShell), shells, context);
    m_sRegionPool.Initialize(sizeof(GkPolyRegion), regions, context);
}

namespace {

// What my_list_and_count_aux and the release of the records after it do,
// walked in place when the list of vertices or of records is refused: each
// record is released at the last ring edge that holds it, so that no later
// edge reads it once it is gone.
void my_release_aux_in_place(const GkOwningTopology* vertexList)
{
    auto eachRingEdge = [vertexList](auto&& f) {
        gkpoly_WalkList(vertexList, [&f](GkTopology* v) {
            GkPolyEdge* first = static_cast<GkPolyVertex*>(v)->GetFirstPolyEdge();
            GkPolyEdge* e = first;
            unsigned long guard = 0;
            while (e) {
                f(e);
                e = e->GetNextEdgeAtV();
                if (e == first || ++guard > 100000000UL)
                    break;
            }
        });
    };
    eachRingEdge([](GkPolyEdge* e) {
        if (GkPolyVertAuxData* data = e->GetAuxData())
            data->SetLongValue(0);
    });
    eachRingEdge([](GkPolyEdge* e) {
        if (GkPolyVertAuxData* data = e->GetAuxData())
            data->SetLongValue(data->GetLongValue() + 1);
    });
    // First met: a record given back to other users is done with at once
    // (zero); one to go is flagged and counts down its holders left.
    unsigned long const pending = 0x80000000UL;
    eachRingEdge([pending](GkPolyEdge* e) {
        GkPolyVertAuxData* const data = e->GetAuxData();
        unsigned long value = data ? data->GetLongValue() : 0;
        if (!value)
            return;
        if (!(value & pending)) {
            if (data->GetUserCount() > value) {
                for (unsigned long k = 0; k < value; ++k)
                    data->RemoveUser();
                data->SetLongValue(0);
                return;
            }
            value |= pending;
        }
        unsigned long const left = (value & ~pending) - 1;
        if (left) {
            data->SetLongValue(pending | left);
            return;
        }
        data->m_lUsers = 0;
        data->DeleteIfNoUsers();
    });
}

} // namespace

GkPolyBrep::~GkPolyBrep()
{
    // Each step reads its elements into a list before it deletes them. An
    // exhausted heap may refuse a list: the step then goes on off the
    // B-rep's own lists, which needs no memory. A B-rep goes whole, and a
    // destructor may not throw.
    // Composite faces first: their members lose their composite pointer.
    GkTA<GkCPolyFace*> composites(0, nullptr, 0);
    composites.SetContext(GetContext());
    bool compositesListed = true;
    try {
        if (m_pCPolyFaceList)
            m_pCPolyFaceList->GetAllAs(composites);
    } catch (std::bad_alloc const&) {
        composites.RemoveAll();
        compositesListed = false;
    }

    if (m_bUseBlockManager) {
        // While the composites are whole: their destructors leave their
        // records without objects.
        //
        // Pooled elements go with their pools, without destructors; of what
        // those do, taking each element off its attributes' user lists is all
        // that is seen outside the B-rep, and an attribute left to list a
        // freed element would walk it when it is deleted. Every record a pool
        // handed out holds an object: its element, or what the element's
        // deletion left there (which carries no attribute), so the slot alone
        // tells the records that carry attributes: nearly none does, and the
        // others cost the one test. The records are read in their blocks, in
        // the order the pool lists them: a list of them cost more than the
        // tests, and could be refused its room.
        auto releaseSlots = [](GkMemBlockMgr& pool, auto* kind) {
            using T = std::remove_pointer_t<decltype(kind)>;
            unsigned long count = pool.m_lActiveElements;
            unsigned long const perBlock = pool.m_lElementsPerBlock;
            if (!count || !perBlock)
                return;
            // The blocks made hold this many records (their bytes were had).
            unsigned long const blocks = pool.m_Blocks.GetSize();
            if (blocks * perBlock < count)
                count = blocks * perBlock;
            unsigned long const size = pool.m_lElementSize;
            for (unsigned long b = 0; count; ++b) {
                char* record = static_cast<char*>(pool.m_Blocks.GetAt(b));
                unsigned long const n = count < perBlock ? count : perBlock;
                for (char* const end = record + n * size; record != end; record += size) {
                    GkAObject* element = static_cast<T*>(static_cast<void*>(record));
                    if (element->HasAttributeSlot())
                        gkpoly_ReleaseAttributeSlot(element);
                }
                count -= n;
            }
        };
        releaseSlots(m_sCPolyFacePool, static_cast<GkCPolyFace*>(nullptr));
        releaseSlots(m_sEdgePool, static_cast<GkPolyEdge*>(nullptr));
        releaseSlots(m_sLoopPool, static_cast<GkPolyLoop*>(nullptr));
        releaseSlots(m_sFacePool, static_cast<GkPolyFace*>(nullptr));
        releaseSlots(m_sShellPool, static_cast<GkPolyShell*>(nullptr));
        releaseSlots(m_sRegionPool, static_cast<GkPolyRegion*>(nullptr));
        releaseSlots(m_sVertexPool, static_cast<GkPolyVertex*>(nullptr));
        for (unsigned long i = 0; i < composites.GetSize(); ++i)
            composites[i]->~GkCPolyFace();
        if (!compositesListed)
            gkowning_Drain<GkCPolyFace>(m_pCPolyFaceList, [](GkCPolyFace* composite) { composite->~GkCPolyFace(); });
        // Every element's memory goes at once, without element destructors.
        m_sVertexPool.ReSet();
        m_sEdgePool.ReSet();
        m_sLoopPool.ReSet();
        m_sCPolyFacePool.ReSet();
        m_sFacePool.ReSet();
        m_sShellPool.ReSet();
        m_sRegionPool.ReSet();
        // The lists' children are gone: forget them before the lists go.
        if (m_pCPolyFaceList)
            m_pCPolyFaceList->UpdateList(nullptr);
        if (m_pVertexList)
            m_pVertexList->UpdateList(nullptr);
        // Regions are children of this object's own list.
        UpdateList(nullptr);
        delete m_pCPolyFaceList;
        delete m_pVertexList;
        m_pCPolyFaceList = m_pVertexList = nullptr;
        // The deferred faces' memory went with their pool; the array is the caller's.
        if (m_pDeletedFaces)
            m_pDeletedFaces->ReSet();
        return;
    }

    // Each edge holds one user of its corner data: all of them are given
    // back, so that data shared by several edges is not left behind. The
    // records are listed and their holders counted in two passes over the
    // rings (the rings of a mesh are most of its memory, read cold).
    GkTA<GkPolyVertAuxData*> aux(0, nullptr, 0);
    aux.SetContext(GetContext());
    try {
        GkTA<GkPolyVertex*> ringVertices(0, nullptr, 0);
        ringVertices.SetContext(GetContext());
        GetPolyVertices(ringVertices);
        my_list_and_count_aux(ringVertices, aux);
    } catch (std::bad_alloc const&) {
        // Nothing was released yet: the counts are made again in place.
        aux.RemoveAll();
        my_release_aux_in_place(m_pVertexList);
    }
    for (unsigned long i = 0; i < aux.GetSize(); ++i) {
        GkPolyVertAuxData* data = aux[i];
        unsigned long holders = data->GetLongValue();
        if (data->GetUserCount() <= holders) {
            data->m_lUsers = 0;
            data->DeleteIfNoUsers();
        } else {
            for (unsigned long k = 0; k < holders; ++k)
                data->RemoveUser();
        }
    }

    for (unsigned long i = 0; i < composites.GetSize(); ++i)
        my_delete_element(composites[i], this);
    if (!compositesListed)
        gkowning_Drain<GkCPolyFace>(m_pCPolyFaceList, [this](GkCPolyFace* composite) { my_delete_element(composite, this); });
    delete m_pCPolyFaceList;
    m_pCPolyFaceList = nullptr;

    // Deferred faces still sit in their shells: they go once, with the array below.
    if (m_pDeletedFaces) {
        for (unsigned long i = 0; i < m_pDeletedFaces->GetSize(); ++i) {
            GkPolyFace* face = (*m_pDeletedFaces)[i];
            if (face && face->GetOwner())
                face->GetOwner()->Remove(face);
        }
    }

    try {
        GkTA<GkPolyRegion*> regions(0, nullptr, 0);
        regions.SetContext(GetContext());
        GetPolyRegions(regions);
        for (unsigned long r = 0; r < regions.GetSize(); ++r) {
            GkTA<GkPolyShell*> shells(0, nullptr, 0);
            shells.SetContext(GetContext());
            regions[r]->GetPolyShells(shells);
            for (unsigned long s = 0; s < shells.GetSize(); ++s) {
                GkTA<GkPolyFace*> faces(0, nullptr, 0);
                faces.SetContext(GetContext());
                shells[s]->GetPolyFaces(faces);
                for (unsigned long f = 0; f < faces.GetSize(); ++f) {
                    // A face's loops and a loop's edges are taken in place when
                    // their rings are sound; any other list is made as before, on
                    // the stack: a list on the heap for each would cost more than
                    // the deletions it serves (a larger one grows there).
                    GkPolyFace* const face = faces[f];
                    auto takeLoop = [this](GkPolyLoop* loop) {
                        my_take_all<GkPolyEdge>(
                            loop,
                            [this, loop](auto&& take) {
                                GkTopology* edgesBuffer[64];
                                GkTA<GkTopology*> edges(64, edgesBuffer, 0);
                                edges.SetContext(GetContext());
                                loop->GetAll(edges);
                                take(edges);
                            },
                            [this](GkPolyEdge* e) { my_delete_element(e, this); });
                        my_delete_element(loop, this);
                    };
                    my_take_all<GkPolyLoop>(
                        face,
                        [this, face](auto&& take) {
                            GkPolyLoop* loopsBuffer[16];
                            GkTA<GkPolyLoop*> loops(16, loopsBuffer, 0);
                            loops.SetContext(GetContext());
                            face->GetPolyLoops(loops);
                            take(loops);
                        },
                        takeLoop);
                    my_delete_element(face, this);
                }
                my_delete_element(shells[s], this);
            }
            my_delete_element(regions[r], this);
        }
    } catch (std::bad_alloc const&) {
        // What is left is whole down to the last element deleted: each goes
        // off its owner's list, from the regions down.
        auto const deleteEdge = [this](GkPolyEdge* e) { my_delete_element(e, this); };
        auto const deleteLoop = [this, &deleteEdge](GkPolyLoop* loop) {
            gkowning_Drain<GkPolyEdge>(loop, deleteEdge);
            my_delete_element(loop, this);
        };
        auto const deleteFace = [this, &deleteLoop](GkPolyFace* face) {
            gkowning_Drain<GkPolyLoop>(face, deleteLoop);
            my_delete_element(face, this);
        };
        auto const deleteShell = [this, &deleteFace](GkPolyShell* shell) {
            gkowning_Drain<GkPolyFace>(shell, deleteFace);
            my_delete_element(shell, this);
        };
        gkowning_Drain<GkPolyRegion>(this, [this, &deleteShell](GkPolyRegion* region) {
            gkowning_Drain<GkPolyShell>(region, deleteShell);
            my_delete_element(region, this);
        });
    }

    try {
        GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
        vertices.SetContext(GetContext());
        GetPolyVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            my_delete_element(vertices[i], this);
    } catch (std::bad_alloc const&) {
        gkowning_Drain<GkPolyVertex>(m_pVertexList, [this](GkPolyVertex* vertex) { my_delete_element(vertex, this); });
    }
    delete m_pVertexList;
    m_pVertexList = nullptr;

    if (m_pDeletedFaces) {
        for (unsigned long i = 0; i < m_pDeletedFaces->GetSize(); ++i)
            my_delete_element((*m_pDeletedFaces)[i], this);
        m_pDeletedFaces->ReSet();
    }
}

void* GkPolyBrep::operator new(size_t size, const GkContext& context)
{
    return GkObject::operator new(size, context);
}

void* GkPolyBrep::operator new(size_t) noexcept
{
    GK_REPORT(1001);
    return nullptr;
}

void GkPolyBrep::operator delete(void* block, const GkContext&)
{
    GkObject::operator delete(block);
}

void GkPolyBrep::operator delete(void* block)
{
    GkObject::operator delete(block);
}

void GkPolyBrep::Notify(GkNotifyOperation operation, void* first, void* second)
{
    if (operation == GK_NOTIFY_PRE_EDIT || operation == GK_NOTIFY_POST_EDIT || operation == GK_NOTIFY_DESTROY)
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, this);
    GkSAGObject::Notify(operation, first, second);
}

long GkPolyBrep::GetType() const
{
    return GK_TYPE_POLY_BREP;
}

int GkPolyBrep::IsKindOf(long id) const
{
    return id == GK_TYPE_POLY_BREP || GkSAGObject::IsKindOf(id);
}

void GkPolyBrep::Dump() const
{
    GkTA<GkPolyRegion*> regions(0, nullptr, 0);
    GkTA<GkPolyShell*> shells(0, nullptr, 0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    regions.SetContext(GetContext());
    shells.SetContext(GetContext());
    faces.SetContext(GetContext());
    edges.SetContext(GetContext());
    vertices.SetContext(GetContext());
    GetPolyRegions(regions);
    GetPolyShells(shells);
    GetPolyFaces(faces);
    GetPolyEdges(edges);
    GetPolyVertices(vertices);
    long lamina, manifold, nonManifold;
    my_count_edge_kinds(edges, lamina, manifold, nonManifold);
    char buf[256];
    snprintf(buf, sizeof buf, "\n\nPolyBrep =   # PolyRegions = %ld, # PolyShells = %ld\n", (long)regions.GetSize(),
             (long)shells.GetSize());
    gkos_WriteBuffer(buf);
    snprintf(buf, sizeof buf, "  # PolyFaces = %ld, # PolyEdges = %ld, # PolyVertices = %ld\n",
             (long)faces.GetSize(), (long)edges.GetSize(), (long)vertices.GetSize());
    gkos_WriteBuffer(buf);
    snprintf(buf, sizeof buf, "     Lamina Edges = %ld,  Manifold Edges = %ld,  Non-Manifold Edges = %ld\n", lamina,
             manifold, nonManifold);
    gkos_WriteBuffer(buf);
}

long GkPolyBrep::OutputBrepMesh(GkTA<unsigned long>& faceSizes, GkTA<unsigned long>& vertexIndices,
                                GkTA<unsigned long>& normalIndices, GkTA<GkVector3d>& points,
                                GkTA<GkVector3d>& normals, GkTA<GkFace*>& sourceFaces)
{
    faceSizes.ReSet();
    vertexIndices.ReSet();
    normalIndices.ReSet();
    points.ReSet();
    normals.ReSet();
    sourceFaces.ReSet();
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    GkTA<GkPolyVertAuxData*> records(0, nullptr, 0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    vertices.SetContext(GetContext());
    records.SetContext(GetContext());
    faces.SetContext(GetContext());
    edges.SetContext(GetContext());
    GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        vertices[i]->SetLongValue((long)i);
        points.Add(vertices[i]->GetPoint());
    }
    GetAuxDataList(records);
    for (unsigned long i = 0; i < records.GetSize(); ++i) {
        records[i]->SetLongValue(i);
        normals.Add(records[i]->GetNormal());
    }
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        faceSizes.Add(edges.GetSize());
        sourceFaces.Add(faces[i]->GetOriginalFace());
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyVertAuxData* data = edges[k]->GetAuxData();
            if (!data) {
                GK_REPORT(1006);
                return 1006;
            }
            normalIndices.Add(data->GetLongValue());
            vertexIndices.Add((unsigned long)edges[k]->GetStartVertex()->GetLongValue());
        }
    }
    return 1000;
}

long GkPolyBrep::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    // As for the B-rep: a mirror would turn every face inside out, a zero
    // factor folds the model flat onto faces that cannot validate, and one
    // not finite puts its points at NaN. Nothing is touched before the test.
    if (scale && !(scale->x > 0.0 && std::isfinite(scale->x) && scale->y > 0.0 && std::isfinite(scale->y) &&
                   scale->z > 0.0 && std::isfinite(scale->z))) {
        GK_REPORT(1007);
        return 1007;
    }
    const double f = scale ? scale->GetMaxDimension() : 1.0;
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    GkTA<GkPolyVertAuxData*> records(0, nullptr, 0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    vertices.SetContext(GetContext());
    records.SetContext(GetContext());
    faces.SetContext(GetContext());
    edges.SetContext(GetContext());
    GetPolyVertices(vertices);
    // A move so far that neighbouring doubles lie further apart than the
    // model's tolerance, as they did not where it stood, rounds its points
    // together: the faces fall flat or fold, and the model answered 1000.
    // Such a placement is refused before anything is moved.
    {
        double before = 0.0, after = 0.0;
        auto largest = [](const GkVector3d& p, double& reach) {
            reach = std::max({reach, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        };
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            GkVector3d p = vertices[i]->GetPoint();
            largest(p, before);
            if (scale)
                p.Set(p.x * scale->x, p.y * scale->y, p.z * scale->z);
            GkVector3d world;
            placement.TransformPoint(p, world);
            largest(world, after);
        }
        if (vertices.GetSize() && m_dTolerance > 0.0) {
            const double spacingBefore = std::nextafter(before, HUGE_VAL) - before;
            const double spacingAfter = std::nextafter(after, HUGE_VAL) - after;
            if (!std::isfinite(after) || (spacingAfter > f * m_dTolerance &&
                                          spacingAfter / (f * m_dTolerance) > spacingBefore / m_dTolerance)) {
                GK_REPORT(1007);
                return 1007;
            }
        }
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    m_dTolerance *= f;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkPolyVertex* v = vertices[i];
        GkVector3d p = v->GetPoint();
        if (scale) {
            p.Set(p.x * scale->x, p.y * scale->y, p.z * scale->z);
            v->SetTolerance(v->GetTolerance() * f);
        }
        GkVector3d world;
        placement.TransformPoint(p, world);
        v->SetPoint(world);
    }
    GetAuxDataList(records);
    for (unsigned long i = 0; i < records.GetSize(); ++i) {
        GkVector3d turned;
        placement.TransformVector(records[i]->GetNormal(), turned);
        records[i]->SetNormal(turned);
    }
    GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        edges[i]->SetTolerance(edges[i]->GetTolerance() * f);
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->SetTolerance(faces[i]->GetTolerance() * f);
        faces[i]->GetNormal(1, 0);
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

void GkPolyBrep::SetUseBlockManager()
{
    m_bUseBlockManager = 1;
}

long GkPolyBrep::AddVertex(GkPolyVertex* vertex)
{
    return m_pVertexList->PostInsert(vertex);
}

void GkPolyBrep::GetPolyRegions(GkTA<GkPolyRegion*>& regions) const
{
    GetAllAs(regions);
}

void GkPolyBrep::GetPolyVertices(GkTA<GkPolyVertex*>& vertices) const
{
    if (m_pVertexList)
        m_pVertexList->GetAllAs(vertices);
    else
        vertices.ReSet();
}

void GkPolyBrep::GetCPolyFaces(GkTA<GkCPolyFace*>& faces) const
{
    if (m_pCPolyFaceList)
        m_pCPolyFaceList->GetAllAs(faces);
    else
        faces.ReSet();
}

void GkPolyBrep::GetPolyShells(GkTA<GkPolyShell*>& shells) const
{
    shells.ReSet();
    gkpoly_WalkList(this, [&shells](GkTopology* region) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region),
                [&shells](GkTopology* shell) { shells.Add(static_cast<GkPolyShell*>(shell)); });
    });
}

void GkPolyBrep::GetPolyFaces(GkTA<GkPolyFace*>& faces) const
{
    // The walk takes at most each shell's count of faces: the list is given
    // room for them all at once, as a list of one owner's children is,
    // instead of doubling its way there through a copy at each step (the
    // capacity reached is the same).
    unsigned long total = 0;
    gkpoly_WalkList(this, [&total](GkTopology* region) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&total](GkTopology* shell) {
            total += static_cast<GkOwningTopology*>(shell)->GetSize();
        });
    });
    if (total && total < 100000000UL)
        faces.SetSize(total);
    faces.ReSet();
    gkpoly_WalkList(this, [&faces](GkTopology* region) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&faces](GkTopology* shell) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(shell),
                    [&faces](GkTopology* face) { faces.Add(static_cast<GkPolyFace*>(face)); });
        });
    });
}

void GkPolyBrep::GetPolyEdges(GkTA<GkPolyEdge*>& edges) const
{
    edges.ReSet();
    // Faces in shells are plain faces: their edges are their loops' edges.
    gkpoly_WalkList(this, [&edges](GkTopology* region) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&edges](GkTopology* shell) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(shell),
                    [&edges](GkTopology* face) { my_add_face_edges(static_cast<GkPolyFace*>(face), edges); });
        });
    });
}

void GkPolyBrep::GetAuxDataList(GkTA<GkPolyVertAuxData*>& records) const
{
    records.ReSet();
    // The records' long values mark the ones listed already.
    my_for_each_ring_edge(*this, [](GkPolyEdge* e) {
        if (GkPolyVertAuxData* data = e->GetAuxData())
            data->SetLongValue(0);
    });
    my_for_each_ring_edge(*this, [&records](GkPolyEdge* e) {
        GkPolyVertAuxData* data = e->GetAuxData();
        if (data && data->GetLongValue() == 0) {
            data->SetLongValue(1);
            records.Add(data);
        }
    });
}

long GkPolyBrep::DeleteStandalonePolyVertex(GkPolyVertex* vertex)
{
    if (!vertex || vertex->GetFirstPolyEdge()) {
        GK_REPORT(1001);
        return 1001;
    }
    // A plain vertex without attributes, in this B-rep's list and taken out
    // of it as Remove takes it: its destructor would find nothing to do, so
    // of its deletion only the memory's release is left.
    if (vertex->GetOwner() == m_pVertexList && &typeid(*vertex) == &typeid(GkPolyVertex) &&
        !vertex->HasAttributeSlot()) {
        my_owner_list::Unlink(vertex);
        if (!vertex->GetOwner()) {
            if (!m_bUseBlockManager)
                my_slab_delete(vertex);
            return 1000;
        }
    }
    m_pVertexList->Remove(vertex);
    my_delete_element(vertex, this);
    return 1000;
}

long GkPolyBrep::CalculateBoundingBox(GkExtent3d& box) const
{
    GkExtent3d result;
    // The vertices walked in place, in the order of the model's list of
    // them: a mesh boolean boxes both operands, and a list of a million
    // vertices was made only to be read once.
    bool first = true;
    gkpoly_WalkList(m_pVertexList, [&](GkTopology* t) {
        const GkPolyVertex* const v = static_cast<GkPolyVertex*>(t);
        GkExtent3d one(v->GetPoint());
        one.ExpandAbsolute(v->GetTolerance());
        if (first)
            result = one;
        else
            result.Union(one, result);
        first = false;
    });
    box = result;
    return 1000;
}

// ---- GkPolyRegion and GkPolyShell ------------------------------------------------

GkPolyRegion::GkPolyRegion(GkPolyBrep* brep) noexcept
{
    GK_ASSERT(brep);
    if (brep) {
        long status = brep->PostInsert(this);
        if (status != 1000)
            GK_REPORT(status);
    }
}

GkPolyRegion::~GkPolyRegion()
{
    my_owner_list::Unlink(this);
}

long GkPolyRegion::GetType() const
{
    return GK_TYPE_POLY_REGION;
}

int GkPolyRegion::IsKindOf(long id) const
{
    return id == GK_TYPE_POLY_REGION || GkOwningTopology::IsKindOf(id);
}

void GkPolyRegion::Dump() const
{
    gkos_WriteBuffer("GkPolyRegion\n");
}

GkPolyBrep* GkPolyRegion::GetPolyBrep() const
{
    return static_cast<GkPolyBrep*>(GetOwner());
}

void GkPolyRegion::GetPolyShells(GkTA<GkPolyShell*>& shells) const
{
    GetAllAs(shells);
}

GkPolyShell::GkPolyShell(GkPolyRegion* region) noexcept
{
    if (region) {
        long status = region->PostInsert(this);
        if (status != 1000)
            GK_REPORT(status);
    }
}

GkPolyShell::~GkPolyShell()
{
    my_owner_list::Unlink(this);
}

long GkPolyShell::GetType() const
{
    return GK_TYPE_POLY_SHELL;
}

int GkPolyShell::IsKindOf(long id) const
{
    return id == GK_TYPE_POLY_SHELL || GkOwningTopology::IsKindOf(id);
}

void GkPolyShell::Dump() const
{
    char buf[128];
    snprintf(buf, sizeof buf, "\n\nGkPolyShell = ,  # PolyFaces = %ld\n", (long)GetSize());
    gkos_WriteBuffer(buf);
}

GkPolyRegion* GkPolyShell::GetPolyRegion() const
{
    return static_cast<GkPolyRegion*>(GetOwner());
}

GkPolyBrep* GkPolyShell::GetPolyBrep() const
{
    GkPolyRegion* region = GetPolyRegion();
    return region ? region->GetPolyBrep() : nullptr;
}

void GkPolyShell::GetPolyFaces(GkTA<GkPolyFace*>& faces) const
{
    GetAllAs(faces);
}

// ---- GkPolyFace ------------------------------------------------------------------

GkPolyFace::GkPolyFace(double tolerance, GkPolyBrep* brep, GkPolyRegion* region, GkPolyShell* shell) noexcept
    : m_pCPolyFace(nullptr), m_pOriginalFace(nullptr), m_dTolerance(tolerance), m_sNormal(0.0, 0.0, 0.0),
      m_dMaxDeviation(-1e20), m_sCentre(1e20, 1e20, 1e20), m_dSphereRadius(0.0)
{
    // The region and shell made for the face may be refused on an exhausted
    // heap, and a constructor here may not throw: the face is then left
    // whole in no shell, a region made for it given back, and its maker
    // tells by the missing shell.
    GkPolyRegion* newRegion = nullptr;
    try {
        if (!shell && region) {
            GkPolyBrep* owner = region->GetPolyBrep();
            shell = owner ? new (owner) GkPolyShell(region) : nullptr;
            if (!shell) {
                GK_REPORT(1001);
                return;
            }
        } else if (!shell && brep) {
            newRegion = new (brep) GkPolyRegion(brep);
            shell = newRegion ? new (brep) GkPolyShell(newRegion) : nullptr;
            if (!shell) {
                GK_REPORT(1001);
                return;
            }
        }
    } catch (std::bad_alloc const&) {
        if (newRegion)
            GkPolyRegion::operator delete(newRegion, brep);
        GK_REPORT(1002);
        return;
    }
    if (shell) {
        long status = shell->PostInsert(this);
        if (status != 1000)
            GK_REPORT(status);
    }
}

GkPolyFace::GkPolyFace() noexcept
    : m_pCPolyFace(nullptr), m_pOriginalFace(nullptr), m_dTolerance(0.0), m_sNormal(0.0, 0.0, 0.0),
      m_dMaxDeviation(-1e20), m_sCentre(1e20, 1e20, 1e20), m_dSphereRadius(0.0)
{
}

GkPolyFace::~GkPolyFace()
{
    if (m_pCPolyFace && m_pCPolyFace != this)
        m_pCPolyFace->RemovePolyFace(this);
    my_owner_list::Unlink(this);
}

long GkPolyFace::GetType() const
{
    return GK_TYPE_POLY_FACE;
}

int GkPolyFace::IsKindOf(long id) const
{
    return id == GK_TYPE_POLY_FACE || GkOwningTopology::IsKindOf(id);
}

void GkPolyFace::Dump() const
{
    gkos_WriteBuffer("\nPolyFace = \n");
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    GetPolyEdges(edges);
    long lamina, manifold, nonManifold;
    my_count_edge_kinds(edges, lamina, manifold, nonManifold);
    char buf[160];
    snprintf(buf, sizeof buf, "# Manifold Edges = %ld, # Lamina Edges = %ld, # Non-Manifold Edges = %ld\n", manifold,
             lamina, nonManifold);
    gkos_WriteBuffer(buf);
}

// Out of line, so that the walk below keeps its six sides in six registers:
// stored in pairs at its end, they were packed and unpacked at every vertex.
static __attribute__((noinline)) void my_set_box(GkExtent3d& box, double lox, double loy, double loz,
                                                 double hix, double hiy, double hiz)
{
    box.m_vMin.Set(lox, loy, loz);
    box.m_vMax.Set(hix, hiy, hiz);
}

long GkPolyFace::CalculateBoundingBox(GkExtent3d& box) const
{
    // The triangulators box every face they cut and the mesh booleans every
    // face they meet, again and again: the loops are read in place, in the
    // order the face lists its edges, and each vertex's box joins the result
    // as GkExtent3d::Union joins it (the running box's side kept unless the
    // vertex's lies strictly beyond it), without a list or a call per vertex.
    // The six sides are held apart, each joined with the same comparison as
    // gkext_JoinBox's.
    GkExtent3d result;
    double lox = result.m_vMin.x, loy = result.m_vMin.y, loz = result.m_vMin.z;
    double hix = result.m_vMax.x, hiy = result.m_vMax.y, hiz = result.m_vMax.z;
    gkpoly_WalkList(this, [&](GkTopology* loop) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [&](GkTopology* e) {
            const GkPolyVertex* v = static_cast<GkPolyEdge*>(e)->GetStartVertex();
            if (!v)
                return;
            const GkVector3d& p = v->GetPoint();
            const double d = v->GetTolerance();
            const double ax = p.x - d, ay = p.y - d, az = p.z - d;
            const double bx = p.x + d, by = p.y + d, bz = p.z + d;
            lox = lox < ax ? lox : ax;
            loy = loy < ay ? loy : ay;
            loz = loz < az ? loz : az;
            hix = hix > bx ? hix : bx;
            hiy = hiy > by ? hiy : by;
            hiz = hiz > bz ? hiz : bz;
        });
    });
    my_set_box(box, lox, loy, loz, hix, hiy, hiz);
    return 1000;
}

GkCPolyFace* GkPolyFace::GetCPolyFace() const
{
    return m_pCPolyFace;
}

void GkPolyFace::GetFacesOfComposite(GkTA<GkPolyFace*>& faces) const
{
    faces.ReSet();
    faces.Add(const_cast<GkPolyFace*>(this));
}

void GkPolyFace::GetPolyEdges(GkTA<GkPolyEdge*>& edges) const
{
    edges.ReSet();
    my_add_face_edges(this, edges);
}

GkPolyBrep* GkPolyFace::GetPolyBrep() const
{
    if (m_pCPolyFace == this) {
        // A composite face hangs in its model's list of composites, not in
        // a shell: its member faces know the model.
        GkPolyFace* buffer[8];
        GkTA<GkPolyFace*> members(8, buffer, 0);
        GetFacesOfComposite(members);
        return members.GetSize() && members[0] != this ? members[0]->GetPolyBrep() : nullptr;
    }
    GkPolyShell* shell = GetPolyShell();
    return shell ? shell->GetPolyBrep() : nullptr;
}

void GkPolyFace::GetPolyLoops(GkTA<GkPolyLoop*>& loops) const
{
    GetAllAs(loops);
}

void GkPolyFace::Draw(int) const
{
    // Nothing is drawn in any mode.
}

// ---- GkCPolyFace -----------------------------------------------------------------

GkCPolyFace::GkCPolyFace(GkPolyFace* face) noexcept : m_pFaces(nullptr)
{
    m_pCPolyFace = this;
    if (!face) {
        GK_REPORT(1001);
        return;
    }
    const GkContext* context = face->GetContext();
    // An exhausted heap may refuse the member list or its first entry, and
    // a constructor here may not throw: the composite is then left without
    // members and outside the B-rep, and the face does not name it as its
    // composite, which tells the maker.
    try {
        m_pFaces = context ? new (*context) GkTA<GkPolyFace*>(*context) : nullptr;
        if (!m_pFaces) {
            GK_REPORT(1001);
            return;
        }
        m_pOriginalFace = face->m_pOriginalFace;
        m_dTolerance = face->m_dTolerance;
        m_sNormal = face->m_sNormal;
        m_dMaxDeviation = face->m_dMaxDeviation;
        AddPolyFace(face);
    } catch (std::bad_alloc const&) {
        delete m_pFaces;
        m_pFaces = nullptr;
        GK_REPORT(1002);
        return;
    }
    GkPolyBrep* brep = face->GetPolyBrep();
    if (brep && brep->GetCPolyFaceList())
        brep->GetCPolyFaceList()->PostInsert(this);
}

GkCPolyFace::~GkCPolyFace()
{
    if (m_pFaces) {
        for (unsigned long i = 0; i < m_pFaces->GetSize(); ++i)
            (*m_pFaces)[i]->m_pCPolyFace = nullptr;
        delete m_pFaces;
        m_pFaces = nullptr;
    }
    // The base destructor must not try to leave this composite.
    m_pCPolyFace = nullptr;
}

long GkCPolyFace::GetType() const
{
    return GK_TYPE_CPOLY_FACE;
}

int GkCPolyFace::IsKindOf(long id) const
{
    return id == GK_TYPE_CPOLY_FACE || GkPolyFace::IsKindOf(id);
}

void GkCPolyFace::Dump() const
{
    gkos_WriteBuffer("GkCPolyFace\n");
}

long GkCPolyFace::CalculateBoundingBox(GkExtent3d& box) const
{
    GkExtent3d result;
    for (unsigned long i = 0; m_pFaces && i < m_pFaces->GetSize(); ++i) {
        GkExtent3d one;
        long status = (*m_pFaces)[i]->CalculateBoundingBox(one);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        result.Union(one, result);
    }
    box = result;
    return 1000;
}

GkCPolyFace* GkCPolyFace::GetCPolyFace() const
{
    return const_cast<GkCPolyFace*>(this);
}

void GkCPolyFace::GetFacesOfComposite(GkTA<GkPolyFace*>& faces) const
{
    faces.ReSet();
    for (unsigned long i = 0; m_pFaces && i < m_pFaces->GetSize(); ++i)
        faces.Add((*m_pFaces)[i]);
}

void GkCPolyFace::GetPolyEdges(GkTA<GkPolyEdge*>& edges) const
{
    edges.ReSet();
    // Each member face's edges pass through here on their way to the list:
    // a member has few, so they are gathered on the stack.
    GkPolyEdge* someBuffer[256];
    GkTA<GkPolyEdge*> some(256, someBuffer, 0);
    some.SetContext(GetContext());
    for (unsigned long i = 0; m_pFaces && i < m_pFaces->GetSize(); ++i) {
        (*m_pFaces)[i]->GetPolyEdges(some);
        for (unsigned long e = 0; e < some.GetSize(); ++e)
            edges.Add(some[e]);
    }
}

GkVector3d GkCPolyFace::GetPoint(int recompute) const
{
    if (m_pFaces && m_pFaces->GetSize())
        return (*m_pFaces)[0]->GetPoint(recompute);
    GK_REPORT(1001);
    return m_sCentre;
}

long GkCPolyFace::AddPolyFace(GkPolyFace* face)
{
    if (!face || !m_pFaces) {
        GK_REPORT(1001);
        return 1001;
    }
    unsigned long i = 0;
    while (i < m_pFaces->GetSize() && (*m_pFaces)[i] != face)
        ++i;
    if (i == m_pFaces->GetSize())
        m_pFaces->Add(face);
    face->m_pCPolyFace = this;
    return 1000;
}

long GkCPolyFace::RemovePolyFace(GkPolyFace* face)
{
    for (unsigned long i = 0; m_pFaces && i < m_pFaces->GetSize(); ++i) {
        if ((*m_pFaces)[i] == face) {
            m_pFaces->RemoveAt(i, 1);
            break;
        }
    }
    return 1000;
}

// ---- GkPolyLoop ------------------------------------------------------------------

GkPolyLoop::GkPolyLoop(GkPolyFace* face) noexcept : m_eOrientation(1), m_bClosed(0)
{
    if (face) {
        long status = face->PostInsert(this);
        if (status != 1000)
            GK_REPORT(status);
        if (face->GetSize() > 1)
            m_eOrientation = 2;
    }
}

GkPolyLoop::~GkPolyLoop()
{
    my_owner_list::Unlink(this);
}

long GkPolyLoop::GetType() const
{
    return GK_TYPE_POLY_LOOP;
}

int GkPolyLoop::IsKindOf(long id) const
{
    return id == GK_TYPE_POLY_LOOP || GkOwningTopology::IsKindOf(id);
}

void GkPolyLoop::Dump() const
{
    gkos_WriteBuffer("GkPolyLoop\n");
}

GkPolyBrep* GkPolyLoop::GetPolyBrep() const
{
    GkPolyFace* face = GetPolyFace();
    return face ? face->GetPolyBrep() : nullptr;
}

void GkPolyLoop::GetPolyEdges(GkTA<GkPolyEdge*>& edges) const
{
    GetAllAs(edges);
}

GkPolyEdge* GkPolyLoop::GetFirstPolyEdge() const
{
    GkTopology* first = GetList();
    return first && my_is_kind<GkPolyEdge>(first, GK_TYPE_POLY_EDGE) ? static_cast<GkPolyEdge*>(first) : nullptr;
}

int GkPolyLoop::IsVertexLoop() const
{
    GkPolyEdge* first = GetFirstPolyEdge();
    if (!first)
        return 1;
    GkPolyEdge* next = first->GetCCWPolyEdge();
    return next && next->GetStartVertex() == first->GetStartVertex() ? 1 : 0;
}

void GkPolyLoop::Draw() const
{
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        edges[i]->Draw();
}

// ---- GkPolyEdge ------------------------------------------------------------------

GkPolyEdge::~GkPolyEdge()
{
    // Out of the vertex ring, when still in one.
    if (m_pPrevAtV && m_pPrevAtV->m_pNextAtV == this) {
        GkPolyEdge* prev = m_pPrevAtV;
        GkPolyEdge* next = m_pNextAtV;
        prev->m_pNextAtV = next;
        if (next)
            next->m_pPrevAtV = prev;
    }
    if (m_pStartVertex && m_pStartVertex->m_pFirstEdge == this)
        m_pStartVertex->m_pFirstEdge = (m_pNextAtV && m_pNextAtV != this) ? m_pNextAtV : nullptr;
    // Out of the radial ring.
    if (m_pRadialNext && m_pRadialNext != this) {
        m_pRadialNext->m_pRadialPrev = m_pRadialPrev;
        m_pRadialPrev->m_pRadialNext = m_pRadialNext;
    }
    my_owner_list::Unlink(this);
}

namespace {

// The fields the bare-triangle deletion below reads to tell whether the
// destructors would do anything beyond unlinking the elements from each other.
struct my_bare_edge : GkPolyEdge {
    // What a lamina edge on no vertex holds, for the destructor to find.
    static void Clear(GkPolyEdge* e)
    {
        e->*(&my_bare_edge::m_pStartVertex) = nullptr;
        e->*(&my_bare_edge::m_pNextAtV) = nullptr;
        e->*(&my_bare_edge::m_pPrevAtV) = nullptr;
        e->*(&my_bare_edge::m_pRadialNext) = e;
        e->*(&my_bare_edge::m_pRadialPrev) = e;
    }
};

struct my_bare_face : GkPolyFace {
    static GkCPolyFace* Composite(const GkPolyFace* f) { return f->*(&my_bare_face::m_pCPolyFace); }
};

} // namespace

void gkpoly_DeleteBareTriangle(GkPolyBrep* brep, GkPolyFace* face, GkPolyEdge* const edges[3])
{
    // The element-by-element deletion of the edges once they are cleared
    // leaves nothing of them and the loop but their memory's release: each
    // edge's destructor finds no ring to leave and takes it out of the loop,
    // which goes next, out of its face. So for plain elements without attributes only the releases are
    // made, in the same order; the face goes as its own deletion takes it.
    // Anything else (another class, an attribute, a loop that is not the
    // face's only one or does not hold exactly these edges in this order)
    // goes the element-by-element way.
    GkPolyLoop* const loop = static_cast<GkPolyLoop*>(face->GetList());
    bool plain = brep && loop && &typeid(*face) == &typeid(GkPolyFace) && &typeid(*loop) == &typeid(GkPolyLoop) &&
                 face->GetSize() == 1 && !face->HasAttributeSlot() && !loop->HasAttributeSlot() &&
                 loop->GetOwner() == face && loop->GetNext() == loop && loop->GetLast() == loop &&
                 loop->GetSize() == 3 && loop->GetList() == edges[0];
    for (int k = 0; k < 3 && plain; ++k) {
        const GkPolyEdge* e = edges[k];
        plain = &typeid(*e) == &typeid(GkPolyEdge) && !e->HasAttributeSlot() && e->GetOwner() == loop &&
                e->GetNext() == edges[(k + 1) % 3] && e->GetLast() == edges[(k + 2) % 3];
    }
    GkTA<GkPolyFace*>* const kept = brep ? brep->GetDeletedFaces() : nullptr;
    if (!plain) {
        for (int k = 0; k < 3; ++k)
            my_bare_edge::Clear(edges[k]);
        for (int k = 0; k < 3; ++k)
            GkPolyEdge::operator delete(edges[k], brep);
        GkPolyLoop::operator delete(loop, brep);
        if (kept)
            kept->Add(face);
        else
            GkPolyFace::operator delete(face, brep);
        return;
    }
    const bool slabs = !brep->GetUseBlockManager();
    if (slabs)
        for (int k = 0; k < 3; ++k)
            my_slab_delete(edges[k]);
    if (kept) {
        // The face stays, without its loop.
        my_owner_list::Unlink(loop);
        if (slabs)
            my_slab_delete(loop);
        kept->Add(face);
        return;
    }
    if (slabs)
        my_slab_delete(loop);
    // The face's destructor: no composite to leave, then out of its shell;
    // when its list's state is not one the quick unlink takes, the whole
    // deletion, which unlinks it the long way.
    if (my_bare_face::Composite(face))
        return GkPolyFace::operator delete(face, brep);
    my_owner_list::Unlink(face);
    if (face->GetOwner())
        return GkPolyFace::operator delete(face, brep);
    if (slabs)
        my_slab_delete(face);
}

long GkPolyEdge::GetType() const
{
    return GK_TYPE_POLY_EDGE;
}

int GkPolyEdge::IsKindOf(long id) const
{
    return id == GK_TYPE_POLY_EDGE || GkTopology::IsKindOf(id);
}

void GkPolyEdge::Dump() const
{
    gkos_WriteBuffer("\n\nPolyEdge = \n");
    if (m_pStartVertex)
        m_pStartVertex->Dump();
    GkPolyEdge* next = GetCCWPolyEdge();
    if (next && next->GetStartVertex())
        next->GetStartVertex()->Dump();
}

GkPolyVertex* GkPolyEdge::GetEndVertexOffLoop() const
{
    GK_REPORT(1001);
    return nullptr;
}

GkVector3d GkPolyEdge::GetEndPointOffLoop() const
{
    GkPolyEdge* radial = GetRadial();
    if (radial && radial->GetStartVertex())
        return radial->GetStartVertex()->GetPoint();
    GK_REPORT(1001);
    return GetStartPoint();
}

long GkPolyEdge::GetEnds(GkVector3d& start, GkVector3d& end) const
{
    start = GetStartPoint();
    end = GetEndPoint();
    return 1000;
}

GkPolyVertex* GkPolyEdge::GetOtherVertex(const GkPolyVertex* vertex) const
{
    return vertex == m_pStartVertex ? GetEndVertex() : m_pStartVertex;
}

void GkPolyEdge::SetTolerance(double tolerance)
{
    // From a zero tolerance the 1000-times rule would refuse every value.
    if (m_dTolerance > 1e-12 && tolerance > 1000.0 * m_dTolerance) {
        GK_REPORT(1001);
        return;
    }
    m_dTolerance = tolerance;
}

int GkPolyEdge::IsManifold() const
{
    return m_pRadialNext != this && m_pRadialNext->m_pRadialNext == this ? 1 : 0;
}

GkPolyBrep* GkPolyEdge::GetPolyBrep() const
{
    GkPolyLoop* loop = GetPolyLoop();
    return loop ? loop->GetPolyBrep() : nullptr;
}

GkPolyVertAuxData* GkPolyEdge::AddAuxData(GkPolyVertAuxData* data)
{
    m_pAuxData = data;
    return data ? data->AddUser() : nullptr;
}

long GkPolyEdge::CalculateBoundingBox(GkExtent3d& box) const
{
    GkExtent3d result(GetStartPoint());
    result.AddPoint3d(GetEndPoint());
    box = result;
    return 1000;
}

// ---- GkPolyVertex ----------------------------------------------------------------

GkPolyVertex::~GkPolyVertex()
{
    my_owner_list::Unlink(this);
}

long GkPolyVertex::GetType() const
{
    return GK_TYPE_POLY_VERTEX;
}

int GkPolyVertex::IsKindOf(long id) const
{
    return id == GK_TYPE_POLY_VERTEX || GkTopology::IsKindOf(id);
}

void GkPolyVertex::Dump() const
{
    gkos_WriteBuffer("PolyVertex = ");
    m_sPoint.Dump();
    gkos_WriteBuffer("\n");
}

void GkPolyVertex::SetTolerance(double tolerance)
{
    // From a zero tolerance the 1000-times rule would refuse every value.
    if (m_dTolerance > 1e-12 && tolerance > 1000.0 * m_dTolerance) {
        GK_REPORT(1001);
        return;
    }
    m_dTolerance = tolerance;
}

GkPolyVertex* GkPolyVertex::AddNoPolyEdge()
{
    GK_REPORT(1001);
    return this;
}

long GkPolyVertex::RemoveOddPolyEdge(GkPolyEdge* edge)
{
    if (!edge || edge->m_pStartVertex != this) {
        GK_REPORT(1001);
        return 1001;
    }
    GkPolyEdge* prev = edge->m_pPrevAtV;
    GkPolyEdge* next = edge->m_pNextAtV;
    edge->m_pPrevAtV = nullptr;
    edge->m_pNextAtV = nullptr;
    if (m_pFirstEdge == edge)
        m_pFirstEdge = next;
    if (prev == edge) {
        if (next != edge) {
            GK_REPORT(1001);
            return 1001;
        }
        m_pFirstEdge = nullptr;
    } else if (prev && next) {
        next->m_pPrevAtV = prev;
        prev->m_pNextAtV = next;
    }
    edge->m_pStartVertex = nullptr;
    return 1000;
}

// ---- GkPolyVertAuxData -------------------------------------------------------------

GkPolyVertAuxData::GkPolyVertAuxData() : m_lUsers(0), m_ulLongValue(0), m_sNormal(0.0, 0.0, 0.0), m_sUV(0.0, 0.0) {}

GkPolyVertAuxData::~GkPolyVertAuxData() {}

GkPolyVertAuxData* GkPolyVertAuxData::AddUser()
{
    ++m_lUsers;
    return this;
}

void GkPolyVertAuxData::RemoveUser()
{
    if (m_lUsers > 0)
        --m_lUsers;
    DeleteIfNoUsers();
}

void GkPolyVertAuxData::DeleteIfNoUsers()
{
    if (m_lUsers == 0)
        delete this;
}
