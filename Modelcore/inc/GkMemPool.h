#ifndef GKMEMPOOL_H
#define GKMEMPOOL_H

#include "gkos_error.h"

class GkMapPtrToPtr;
class GkContext;
template <class T> class GkTA;

// A memory pool record. Blocks always come from the system heap (the handle is
// 0); the record carries the state of the leak check.
class GkMemPool {
public:
    GkMemPool();
    // A copy carries the creation values and flags but none of the leak-check
    // maps: the pool that installed them owns and deletes them.
    GkMemPool(GkMemPool const& other);
    GkMemPool& operator=(GkMemPool const& other);
    ~GkMemPool();

    static GkMemPool* CreateMemPool(int first, unsigned long second, unsigned long third);
    static void DestroyMemPool(GkMemPool* pool);

    long GetMemPoolHndl() const { return m_lHandle; }
    void SetMemoryChecking(int on) { m_iChecking = on; }
    void CompactPool() {}
    void Free() {}

    // Leak check.
    static void StartHeapLeakCheck(GkMemPool* pool, GkContext const& context, GkTA<unsigned long> const& testNumbers);
    static void CheckInMemory(void* block, GkMemPool* pool);
    static void CheckOutMemory(void* block, GkMemPool* pool);
    static int IsMemoryAllocated(void* block, GkContext const& context);
    static void FinishHeapLeakCheck(GkMemPool* pool, GkTA<unsigned long>& numbers, GkTA<void*>& blocks);

    int GetMemoryChecking() const { return m_iChecking; }
    long GetAllocationCounter() const { return m_lCounter; }
    GkMapPtrToPtr* GetTestNumberMap() const { return m_pTestMap; }
    GkMapPtrToPtr* GetLiveBlockMap() const { return m_pLiveMap; }

private:
    long m_lHandle;
    int m_iFirst;
    unsigned long m_ulSecond;
    unsigned long m_ulThird;
    int m_iChecking;
    GkMapPtrToPtr* m_pTestMap;
    GkMapPtrToPtr* m_pLiveMap;
    long m_lCounter;
};

#endif
