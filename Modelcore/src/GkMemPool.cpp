#include "GkMemPool.h"

#include "GkContext.h"
#include "GkMapPtrToPtr.h"
#include "GkTArray.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

GkMemPool::GkMemPool()
    : m_lHandle(0), m_iFirst(0), m_ulSecond(0), m_ulThird(0), m_iChecking(1), m_pTestMap(nullptr),
      m_pLiveMap(nullptr), m_lCounter(1)
{
}

GkMemPool::GkMemPool(GkMemPool const& other)
    : m_lHandle(other.m_lHandle), m_iFirst(other.m_iFirst), m_ulSecond(other.m_ulSecond),
      m_ulThird(other.m_ulThird), m_iChecking(other.m_iChecking), m_pTestMap(nullptr), m_pLiveMap(nullptr),
      m_lCounter(other.m_lCounter)
{
}

GkMemPool& GkMemPool::operator=(GkMemPool const& other)
{
    if (this != &other) {
        m_lHandle = other.m_lHandle;
        m_iFirst = other.m_iFirst;
        m_ulSecond = other.m_ulSecond;
        m_ulThird = other.m_ulThird;
        m_iChecking = other.m_iChecking;
        m_lCounter = other.m_lCounter;
    }
    return *this;
}

GkMemPool* GkMemPool::CreateMemPool(int first, unsigned long second, unsigned long third)
{
    GkMemPool* pool = new (std::nothrow) GkMemPool();
    if (!pool) {
        gkos_ErrorMessage(1006L, "GkMemPool", __LINE__, (unsigned short const*)0);
        return nullptr;
    }
    pool->m_iFirst = first;
    pool->m_ulSecond = second;
    pool->m_ulThird = third;
    pool->m_lHandle = 0;
    GK_ASSERT(!(first != 0 && second == 0));
    return pool;
}

void GkMemPool::DestroyMemPool(GkMemPool* pool)
{
    delete pool;
}

// ---- Leak check -------------------------------------------------------------

namespace {

// The leak check used when no pool is given.
GkMapPtrToPtr* s_pPtrMap = nullptr;
GkMapPtrToPtr* s_pTestMemMap = nullptr;
long s_lCounter = 1;

// Takes a live-block map out of its slot while the map itself may allocate,
// so that its own memory is never recorded in it, and puts it back on every
// way out, an exhausted heap included.
class my_MapOut {
public:
    explicit my_MapOut(GkMapPtrToPtr*& slot) : m_pSlot(&slot), m_pMap(slot) { slot = nullptr; }
    ~my_MapOut() { *m_pSlot = m_pMap; }
    my_MapOut(const my_MapOut&) = delete;
    my_MapOut& operator=(const my_MapOut&) = delete;
    GkMapPtrToPtr* Map() const { return m_pMap; }

private:
    GkMapPtrToPtr** m_pSlot;
    GkMapPtrToPtr* m_pMap;
};

void* my_number_key(long number)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(number));
}

} // namespace

GkMemPool::~GkMemPool()
{
    if (m_pTestMap) {
        delete m_pTestMap;
        m_pTestMap = nullptr;
    }
    if (m_pLiveMap) {
        delete m_pLiveMap;
        m_pLiveMap = nullptr;
    }
    Free();
}

void GkMemPool::StartHeapLeakCheck(GkMemPool* pool, GkContext const& context, GkTA<unsigned long> const& testNumbers)
{
    // Until both maps are installed, an exhausted heap gives their memory back.
    std::unique_ptr<GkMapPtrToPtr> live(new (context) GkMapPtrToPtr(1000, &context));
    std::unique_ptr<GkMapPtrToPtr> test(new (context) GkMapPtrToPtr(1000, &context));
    for (unsigned long i = 0; i < testNumbers.GetSize(); ++i) {
        void* number = my_number_key((long)testNumbers.GetAt(i));
        test->SetAt(number, number);
    }
    if (pool) {
        pool->m_pTestMap = test.release();
        pool->m_pLiveMap = live.release();
    } else {
        s_pTestMemMap = test.release();
        s_pPtrMap = live.release();
    }
}

void GkMemPool::CheckInMemory(void* block, GkMemPool* pool)
{
    GkMapPtrToPtr** liveSlot = &s_pPtrMap;
    GkMapPtrToPtr* testMap = s_pTestMemMap;
    long* counter = &s_lCounter;
    if (pool) {
        if (!pool->m_iChecking)
            return;
        liveSlot = &pool->m_pLiveMap;
        testMap = pool->m_pTestMap;
        counter = &pool->m_lCounter;
    }

    if (*liveSlot)
        ++*counter;
    void* found;
    if (testMap && testMap->Lookup(my_number_key(*counter), found))
        gkos_WriteLong("Found Debug Memory", (unsigned long)*counter);
    if (!*liveSlot)
        return;

    my_MapOut out(*liveSlot);
    void* earlier;
    if (out.Map()->Lookup(block, earlier)) {
        if (pool) {
            char text[256];
            snprintf(text, sizeof text, "sTestNumbers[?] = %ld;\n", (long)reinterpret_cast<intptr_t>(earlier));
            gkos_WriteBuffer(text);
        }
        gkos_ErrorMessage(1001L, "GkMemPool", __LINE__, (unsigned short const*)0);
    }
    out.Map()->SetAt(block, my_number_key(*counter));
}

void GkMemPool::CheckOutMemory(void* block, GkMemPool* pool)
{
    GkMapPtrToPtr** liveSlot = &s_pPtrMap;
    if (pool) {
        if (!pool->m_iChecking)
            return;
        liveSlot = &pool->m_pLiveMap;
    }
    if (!*liveSlot)
        return;
    my_MapOut out(*liveSlot);
    out.Map()->RemoveKey(block);
}

int GkMemPool::IsMemoryAllocated(void* block, GkContext const& context)
{
    GkMemPool* pool = context.GetMemPool();
    GkMapPtrToPtr* live = (pool && pool->m_pLiveMap) ? pool->m_pLiveMap : s_pPtrMap;
    return live && live->GetValueAt(block) != nullptr;
}

void GkMemPool::FinishHeapLeakCheck(GkMemPool* pool, GkTA<unsigned long>& numbers, GkTA<void*>& blocks)
{
    GkMapPtrToPtr** liveSlot = pool ? &pool->m_pLiveMap : &s_pPtrMap;
    GkMapPtrToPtr** testSlot = pool ? &pool->m_pTestMap : &s_pTestMemMap;

    if (*liveSlot) {
        // Out of the pool for good: deleted also when the arrays cannot grow.
        std::unique_ptr<GkMapPtrToPtr> live(*liveSlot);
        *liveSlot = nullptr;
        numbers.ReSet();
        blocks.ReSet();
        __MY_POSITION* pos = live->GetStartPosition();
        while (pos) {
            void* block = nullptr;
            void* number = nullptr;
            live->GetNextAssoc(pos, block, number);
            numbers.Add((unsigned long)reinterpret_cast<uintptr_t>(number));
            blocks.Add(block);
        }
    }
    if (*testSlot) {
        delete *testSlot;
        *testSlot = nullptr;
    }
}
