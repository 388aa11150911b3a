/*
 * Sets up and tears down a context: a memory pool, a global cache and three evaluation workspaces.
 * The three constructors meet in Init and differ in the pool: none, a caller's pointer that the
 * destructor later deletes, or a record copied into the context itself, which is flagged as not to
 * be deleted. The destructor must free the workspace buffers before the pool, because they go back
 * into it. The context's own block is zero-filled and comes from no pool.
 */
#include "GkContext.h"

#include "GkCacheMgr.h"
#include "GkObject.h"
#include "gkos_memory.h"

GkContext::GkContext(unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces, unsigned long breps)
{
    Init(nullptr, 0, curves, surfaces, trimmedSurfaces, breps);
}

GkContext::GkContext(GkMemPool* pool, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
                     unsigned long breps)
{
    Init(pool, 0, curves, surfaces, trimmedSurfaces, breps);
}

GkContext::GkContext(GkMemPool pool, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
                     unsigned long breps)
    : m_PoolRecord(pool)
{
    Init(&m_PoolRecord, 1, curves, surfaces, trimmedSurfaces, breps);
}

void GkContext::Init(GkMemPool* pool, int notOwned, unsigned long curves, unsigned long surfaces,
                     unsigned long trimmedSurfaces, unsigned long breps)
{
    m_iDoingBoolean = 0;
    m_ulReserved = 0;
    m_iAttributeHold = 0;
    m_kntabd.m_bEmpty = 1;
    m_kntasd.m_bEmpty = 1;
    m_surder.m_bEmpty = 1;
    m_ulCurrentMark = 0;
    m_ulCurrentMark2 = 0;
    m_pMemPool = pool;
    m_iPoolNotOwned = notOwned;
    m_pAttributeCallbacks = nullptr;
    m_pGlobalCache = nullptr;
    m_ulReserved2[0] = m_ulReserved2[1] = 0;

    // Smaller requests are raised to a floor: 30 curves and 50 surfaces become 100 and 50.
    if (curves < 100)
        curves = 100;
    if (surfaces < 20)
        surfaces = 20;
    if (trimmedSurfaces < 20)
        trimmedSurfaces = 20;
    if (breps < 20)
        breps = 20;

    // The placement release gives the block back when the constructor throws.
    GkGlobalCache* cache = new (this) GkGlobalCache(curves, surfaces, trimmedSurfaces, breps);
    SetGlobalCache(cache);
}

namespace {

template <int N> void my_free_workspace(GkEvalWorkspace<N>& ws, GkMemPool* pool)
{
    // Init sets only this flag and leaves the buffer pointers alone, so the flag alone tells
    // whether they may be freed.
    if (ws.m_bEmpty)
        return;
    for (int i = 0; i < N; ++i)
        gkos_Free(ws.m_pBuffers[i], pool);
    ws.m_bEmpty = 1;
}

} // namespace

GkContext::~GkContext()
{
    if (m_pGlobalCache) {
        delete m_pGlobalCache;
        m_pGlobalCache = nullptr;
    }
    my_free_workspace(m_surder, m_pMemPool);
    my_free_workspace(m_kntasd, m_pMemPool);
    my_free_workspace(m_kntabd, m_pMemPool);
    if (m_pMemPool && !m_iPoolNotOwned) {
        delete m_pMemPool;
        m_pMemPool = nullptr;
    }
}

void* GkContext::operator new(size_t size)
{
    return gkos_Calloc(size, 1, nullptr);
}

void GkContext::operator delete(void* block)
{
    gkos_Free(block, nullptr);
}

void GkContext::Dump() const
{
    gkos_WriteBuffer("GkContext =, MemPool = ");
    gkos_WriteBuffer(" \n");
}
