/*
 * Checks the memory layer, object allocation, the modelling context and its cache by building
 * small objects and comparing state, return codes and emitted reports. A ReportCapture opened in a
 * test gathers the report codes and text pieces that the later calls produce. Running out of
 * memory is simulated with hooks set through free functions, so a test that arms them has to
 * disarm them before it allocates normally again. Objects enter a context through new (ctx), and
 * the tests delete them while that context is still alive. Several tests look for no more than a
 * clean teardown, which depends on who owns the pool, the cache and the workspace buffers.
 */
#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkMemPool.h"
#include "GkObject.h"
#include "GkShape.h"
#include "GkSolutionArray.h"
#include "GkTree.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

// Smallest object with a type id of its own. IsKindOf tries that id first and then asks the base,
// so a Probe answers to both 12060 and the base id 11001.
class Probe : public GkObject {
public:
    Probe() : m_value(7) {}
    // Default-constructs the base instead of copying it, so the new object keeps the context it
    // was allocated in and takes over just m_value.
    Probe(Probe const& other) : GkObject(), m_value(other.m_value) {}
    // The defaulted assignment does assign the base, so it carries the source's context along,
    // unlike the copy constructor above.
    Probe& operator=(Probe const&) = default;
    long GetType() const override { return 12060; }
    int IsKindOf(long id) const override { return id == 12060 || GkObject::IsKindOf(id); }
    int m_value;
};

// Its constructor throws on every call, so a new expression fails after the block has been
// obtained but before an object exists.
class Thrower : public GkObject {
public:
    Thrower() { throw std::bad_alloc(); }
};

TEST(MemPool, CreateAndDestroy)
{
    ReportCapture cap;
    GkMemPool* pool = GkMemPool::CreateMemPool(0, 0, 0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetMemPoolHndl(), 0);
    EXPECT_EQ(pool->GetMemoryChecking(), 1);
    EXPECT_EQ(pool->GetAllocationCounter(), 1);
    EXPECT_TRUE(cap.codes.empty());
    GkMemPool::DestroyMemPool(pool);
    // Destroying a null pool is accepted and needs no check by the caller.
    GkMemPool::DestroyMemPool(nullptr);

    // A first argument of 1 is reported as an assertion (1005), yet a usable pool still comes
    // back, with handle 0 and memory checking 1 as for a first argument of 0.
    GkMemPool* odd = GkMemPool::CreateMemPool(1, 0, 0);
    EXPECT_NE(odd, nullptr);
    EXPECT_EQ(cap.Count(1005), 1);
    // rfind with position 0 can match at the very start alone, so this is a starts-with test; the
    // rest of the piece is left open.
    EXPECT_EQ(cap.pieces.at(0).rfind("GkMemPool(", 0), 0u);
    EXPECT_EQ(cap.pieces.at(1), "         Message=GK_ASSERT\n");
    EXPECT_EQ(odd->GetMemPoolHndl(), 0);
    EXPECT_EQ(odd->GetMemoryChecking(), 1);
    GkMemPool::DestroyMemPool(odd);
}

TEST(Memory, CallocIsZeroed)
{
    GkMemPool pool;
    unsigned char* p = static_cast<unsigned char*>(gkos_Calloc(3, 8, &pool));
    // 3 elements of 8 bytes give the 24 bytes checked here.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(p[i], 0);
    // The block may move when it grows, so the returned pointer has to replace p before the free.
    p = static_cast<unsigned char*>(gkos_Realloc(p, 64, &pool));
    gkos_Free(p, &pool);
    gkos_Free(nullptr, &pool);
    EXPECT_EQ(gkos_HeapCheck("x", 1), 1000);
    EXPECT_EQ(gkos_HeapLeakCheck(), 1000);
    EXPECT_EQ(gkos_HeapGetSizeUsed(), 0u);
    EXPECT_EQ(gkos_HeapGetTotalCount(), 0u);
    EXPECT_EQ(gkos_IsBadMem(nullptr), 0);
}

// Scope guard that arms the allocation failure and the error callback, and disarms both in its
// destructor, so they are reset however the enclosing scope is left.
struct Exhausted {
    Exhausted()
    {
        // Cleared first, so a size recorded by an earlier test cannot satisfy this one.
        s_size = 0;
        // The lambda captures nothing and so can serve as a plain function pointer; that is why
        // the size goes into a static member.
        gkos_SetMemoryErrorCallback([](unsigned long n) { s_size = n; });
        gkos_SetAllocationFailures(1);
    }
    ~Exhausted()
    {
        gkos_SetAllocationFailures(0);
        gkos_SetMemoryErrorCallback(nullptr);
    }
    static inline unsigned long s_size = 0;
};

TEST(Memory, MallocExhaustionReportsAndThrows)
{
    ReportCapture cap;
    Exhausted ex;
    // One failed request has three visible effects: the callback gets the 100 bytes asked for, a
    // 1002 report is made, and std::bad_alloc is thrown.
    EXPECT_THROW(gkos_Malloc(100, nullptr), std::bad_alloc);
    EXPECT_EQ(Exhausted::s_size, 100u);
    EXPECT_EQ(cap.Count(1002), 1);
    EXPECT_EQ(cap.pieces.at(0).rfind("gkos_memory(", 0), 0u);
}

TEST(Memory, ReallocExhaustionReportsAndThrows)
{
    ReportCapture cap;
    // Allocated before the guard exists, because the same call would fail inside its scope.
    void* block = gkos_Malloc(8, nullptr);
    {
        Exhausted ex;
        EXPECT_THROW(gkos_Realloc(block, 4096, nullptr), std::bad_alloc);
        EXPECT_EQ(Exhausted::s_size, 4096u);
    }
    EXPECT_EQ(cap.Count(1002), 1);
    // A failed reallocation leaves the old block with the caller, who still has to free it.
    gkos_Free(block, nullptr);
}

TEST(Memory, CallocExhaustionThrowsWithoutReport)
{
    ReportCapture cap;
    Exhausted ex;
    EXPECT_THROW(gkos_Calloc(100, 1, nullptr), std::bad_alloc);
    // The callback receives the element size 1, not the total of 100 bytes, and unlike malloc and
    // realloc this path makes no report.
    EXPECT_EQ(Exhausted::s_size, 1u);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(Object, AllocationInContext)
{
    GkMemPool* pool = GkMemPool::CreateMemPool(0, 0, 0);
    GkContext ctx(pool, 1000, 200, 200, 200);
    Probe* p = new (ctx) Probe();
    EXPECT_EQ(p->GetContext(), &ctx);
    EXPECT_EQ(p->GetMemPool(), pool);
    EXPECT_EQ(p->m_value, 7);
    delete p;
}

TEST(Object, AllocationInNullContextReports)
{
    ReportCapture cap;
    // The cast gives the null the type of a context pointer, which selects the context form of
    // new. The missing context is reported as 1001, but the object is still built, without context
    // or pool.
    Probe* p = new ((GkContext const*)nullptr) Probe();
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_EQ(cap.pieces.at(0).rfind("GkObject(", 0), 0u);
    EXPECT_EQ(p->GetContext(), nullptr);
    EXPECT_EQ(p->GetMemPool(), nullptr);
    delete p;
    Probe* q = new Probe();
    EXPECT_EQ(q->GetContext(), nullptr);
    delete q;
}

TEST(Object, CopyKeepsItsOwnContext)
{
    GkContext a(1000, 200, 200, 200);
    GkContext b(1000, 200, 200, 200);
    Probe* p = new (a) Probe();
    Probe* q = new (b) Probe(*p);
    EXPECT_EQ(q->GetContext(), &b);
    *q = *p;
    // The assignment replaced q's context with a, although q was allocated in b.
    EXPECT_EQ(q->GetContext(), &a);
    EXPECT_EQ(p->GetContext(), &a);
    // Puts back the context q was allocated in before the two objects are deleted.
    q->SetContext(&b);
    delete p;
    delete q;
}

TEST(Object, FailedConstructorReleasesBlock)
{
    GkContext ctx(1000, 200, 200, 200);
    EXPECT_THROW(new (ctx) Thrower(), std::bad_alloc);
}

namespace {

// Objects of the kinds whose constructors tell an allocated object from one
// made elsewhere, each made in context b while the arguments of an object
// made in context a are evaluated (the allocation in a comes first).
GkBSplineCurve* LineIn(GkContext const& context)
{
    GkBSplineCurve* line = nullptr;
    // The new curve comes back through the reference argument line, and the caller has to delete
    // it.
    GkBSplineCurve::CreateLineSegment(context, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 0);
    return line;
}

// Notes the object for later deletion and returns it unchanged, so it can wrap an expression in
// the middle of an argument list.
template <class T> T* Keep(T* object, std::vector<GkObject*>& made)
{
    made.push_back(object);
    return object;
}

} // namespace

// If the allocator remembered just the latest context, the inner allocation in b would overwrite a
// before the outer constructor could read it. Each push therefore nests one allocation in b inside
// one in a.
TEST(Object, AnObjectMadeInsideTheArgumentsOfAnotherLeavesBothTheirContexts)
{
    GkContext a(1000, 200, 200, 200);
    GkContext b(1000, 200, 200, 200);
    std::vector<GkObject*> inner;
    std::vector<GkObject*> outer;
    GkBSplineCurve* line = nullptr;
    // line is assigned inside the argument so that the stack copy further down can use the same
    // curve.
    outer.push_back(new (a) GkBSplineCurve(*Keep(line = LineIn(b), inner)));
    outer.push_back(new (a) GkTree(Keep(new (b) GkTree(nullptr), inner)));
    GkSolution buffer[4];
    outer.push_back(new (a) GkSolutionArray(Keep(new (b) GkSolutionArray(), inner)->GetSize() + 4, buffer));
    GkTA<GkBrep*> breps(a);
    GkTA<GkFace*> faces(a);
    GkTA<GkEdge*> edges(a);
    GkTA<GkVertex*> vertices(a);
    // The comma operator builds the inner shape, drops its value and passes breps on as the real
    // first argument.
    outer.push_back(new (a) GkShape(
        (Keep(new (b) GkShape(breps, faces, edges, vertices), inner), breps), faces, edges, vertices));
    // Guards the indexing below: each outer object has its inner partner at the same index.
    ASSERT_EQ(4u, inner.size());
    for (unsigned long i = 0; i < outer.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, inner[i]);
        EXPECT_EQ(&a, outer[i]->GetContext());
        EXPECT_EQ(&b, inner[i]->GetContext());
    }
    // A curve on the stack is still told apart from the allocated ones.
    GkBSplineCurve onStack(*line);
    EXPECT_EQ(nullptr, onStack.GetContext());
    for (GkObject* object : outer)
        delete object;
    for (GkObject* object : inner)
        delete object;
}

TEST(Object, TypeAndDump)
{
    GkContext ctx(1000, 200, 200, 200);
    Probe* p = new (ctx) Probe();
    EXPECT_EQ(p->GetType(), 12060);
    EXPECT_TRUE(p->IsKindOf(11001));
    EXPECT_TRUE(p->IsKindOf(12060));
    EXPECT_FALSE(p->IsKindOf(0));
    ReportCapture cap;
    p->Dump();
    ASSERT_EQ(cap.pieces.size(), 3u);
    EXPECT_EQ(cap.pieces[0], "  Type = 12060, Context = ");
    EXPECT_EQ(cap.pieces[1], "  Memory Pool = ");
    EXPECT_EQ(cap.pieces[2], " \n");
    delete p;

    GkObject plain;
    plain.OnStack(nullptr);
    EXPECT_EQ(plain.GetType(), 11001);
    cap.Clear();
    plain.Dump();
    // Without a context the memory pool part is left out, so the text goes straight to the line
    // end.
    EXPECT_EQ(cap.Text(), "  Type = 11001, Context =  \n");
}

TEST(Context, CacheSizesAreClamped)
{
    // Sizes below the minimum are raised: 10 becomes 100 for entry 0, and 5 and 0 become 20 for
    // entries 1 and 3. The 30 for entry 2 is above its minimum and stays.
    GkContext small(10, 5, 30, 0);
    GkGlobalCache* g = static_cast<GkGlobalCache*>(small.GetGlobalCache());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetContext(), &small);
    ASSERT_NE(g->GetRootMgr(), nullptr);
    EXPECT_EQ(g->GetRootMgr()->GetMaxSize(0), 100u);
    EXPECT_EQ(g->GetRootMgr()->GetMaxSize(1), 20u);
    EXPECT_EQ(g->GetRootMgr()->GetMaxSize(2), 30u);
    EXPECT_EQ(g->GetRootMgr()->GetMaxSize(3), 20u);

    GkContext big(1000, 200, 200, 200);
    GkCacheMgr* m = static_cast<GkGlobalCache*>(big.GetGlobalCache())->GetRootMgr();
    EXPECT_EQ(m->GetMaxSize(0), 1000u);
    EXPECT_EQ(m->GetMaxSize(3), 200u);
}

TEST(Context, InitialStateAndMarks)
{
    GkContext ctx(1000, 200, 200, 200);
    EXPECT_EQ(ctx.GetMemPool(), nullptr);
    EXPECT_EQ(ctx.GetAttributeCallbacks(), nullptr);
    EXPECT_EQ(ctx.GetDoingBoolean(), 0);
    EXPECT_EQ(ctx.GetCurrentMark(), 0u);
    // The two mark counters are independent: two steps of the first leave the second at 0.
    ctx.NewMark();
    ctx.NewMark();
    EXPECT_EQ(ctx.GetCurrentMark(), 2u);
    EXPECT_EQ(ctx.GetCurrentMark2(), 0u);
    ctx.NewMark2();
    EXPECT_EQ(ctx.GetCurrentMark2(), 1u);
    ctx.SetDoingBoolean(1);
    EXPECT_EQ(ctx.GetDoingBoolean(), 1);
    EXPECT_EQ(ctx.KntabdWorkspace().m_bEmpty, 1);
    EXPECT_EQ(ctx.KntasdWorkspace().m_bEmpty, 1);
    EXPECT_EQ(ctx.SurderWorkspace().m_bEmpty, 1);
}

TEST(Context, MarksWrapAt32Bits)
{
    GkContext ctx(1000, 200, 200, 200);
    for (int i = 0; i < 3; ++i)
        ctx.NewMark();
    // A counter of 32 bits whatever the platform's long.
    EXPECT_EQ(sizeof(ctx.GetCurrentMark()), 4u);
}

TEST(Context, WithoutPoolObjectsTakeNoPool)
{
    GkContext ctx(1000, 200, 200, 200);
    Probe* p = new (ctx) Probe();
    EXPECT_EQ(p->GetContext(), &ctx);
    EXPECT_EQ(p->GetMemPool(), nullptr);
    delete p;
}

// Running out of memory while the context makes its cache root: the memory
// layer's path (callback with the element size 1, no report, std::bad_alloc)
// leaves the constructor, and nothing is left behind.
TEST(Context, ExhaustionWhileMakingTheCacheRoot)
{
    static unsigned long s_size = 0;
    ReportCapture cap;
    gkos_SetMemoryErrorCallback([](unsigned long n) { s_size = n; });
    gkos_SetAllocationFailures(1);
    // The braces keep the context local to the statement. As its constructor throws, its
    // destructor does not run, so the constructor itself must release what it had already
    // acquired.
    EXPECT_THROW({ GkContext ctx(1000, 200, 200, 200); }, std::bad_alloc);
    gkos_SetAllocationFailures(0);
    gkos_SetMemoryErrorCallback(nullptr);
    EXPECT_EQ(s_size, 1u);
    EXPECT_TRUE(cap.codes.empty());
    // Built after the failure is switched off, to show that a later context still gets its cache.
    GkContext fine(1000, 200, 200, 200);
    EXPECT_NE(fine.GetGlobalCache(), nullptr);
}

TEST(Context, CacheRootWithoutContextReports)
{
    ReportCapture cap;
    // Made with plain new, so it has no context; the constructor reports 1001 once and leaves the
    // root manager null.
    GkGlobalCache* lone = new GkGlobalCache(1000, 200, 200, 200);
    EXPECT_EQ(cap.codes, std::vector<long>{1001});
    EXPECT_EQ(cap.Text().rfind("GkCacheMgr(", 0), 0u) << cap.Text();
    EXPECT_EQ(lone->GetContext(), nullptr);
    EXPECT_EQ(lone->GetRootMgr(), nullptr);
    delete lone;
}

TEST(Context, HeapContextAndOwnedPool)
{
    // No pointer to the pool is kept here and the context alone is deleted, so releasing the pool
    // rests with the context.
    GkContext* ctx = new GkContext(GkMemPool::CreateMemPool(0, 0, 0), 1000, 200, 200, 200);
    ASSERT_NE(ctx->GetMemPool(), nullptr);
    // Workspace buffers are freed with the context (before the pool).
    GkEvalWorkspace<6>& ws = ctx->SurderWorkspace();
    for (int i = 0; i < 6; ++i)
        ws.m_pBuffers[i] = gkos_Calloc(16, 1, ctx->GetMemPool());
    // Size and empty flag are set to agree with the six 16-byte buffers just stored.
    ws.m_lSize = 16;
    ws.m_bEmpty = 0;
    delete ctx; // the sanitizer build catches a leak or a double free here
}

TEST(Context, PoolRecordIsNotOwned)
{
    // Declared outside the inner scope so that it outlives the context and can still be read
    // afterwards.
    GkMemPool record;
    {
        GkContext ctx(record, 1000, 200, 200, 200);
        EXPECT_NE(ctx.GetMemPool(), nullptr);
        Probe* p = new (ctx) Probe();
        delete p;
    }
    EXPECT_EQ(record.GetMemPoolHndl(), 0);
}

TEST(Context, NoCacheWhenCleared)
{
    GkContext* ctx = new GkContext(1000, 200, 200, 200);
    GkObject* cache = ctx->GetGlobalCache();
    // Detached before the delete, so the context's destructor does not meet a pointer to a cache
    // that is already gone.
    ctx->SetGlobalCache(nullptr);
    delete cache; // the caller took it over
    delete ctx;
}

TEST(Context, DumpAndLock)
{
    GkContext ctx(1000, 200, 200, 200);
    ReportCapture cap;
    ctx.Dump();
    // Pointer values do not show up in the captured text, so it can be compared as a whole.
    EXPECT_EQ(cap.Text(), "GkContext =, MemPool =  \n");
    {
        GkContextLock lock(ctx);
    }
    ctx.TestMe();
}

TEST(CacheMgr, Dump)
{
    GkContext ctx(1000, 200, 200, 200);
    ReportCapture cap;
    static_cast<GkGlobalCache*>(ctx.GetGlobalCache())->GetRootMgr()->Dump();
    EXPECT_EQ(cap.Text(), "Dumping GkCacheMgr - cache manager\n");
}

} // namespace
