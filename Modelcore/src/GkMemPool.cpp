#include "GkMemPool.h"

#include <new>

GkMemPool::GkMemPool()
    : m_lHandle(0), m_iFirst(0), m_ulSecond(0), m_ulThird(0), m_iChecking(1), m_pTestMap(nullptr),
      m_pLiveMap(nullptr), m_lCounter(1)
{
}

GkMemPool::~GkMemPool()
{
    Free();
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
