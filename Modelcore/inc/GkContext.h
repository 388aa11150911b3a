#ifndef GKCONTEXT_H
#define GKCONTEXT_H

#include "gkos_error.h"
#include "GkMemPool.h"

#include <cstddef>
#include <cstdint>

class GkObject;
class GkAttribute;
template <class T> class GkTA;

// How an attribute follows copies of its object and when it is deleted.
enum GkAttributeBehaviorType : int32_t {
    GK_ATTR_COPY_DELETE = 0,
    GK_ATTR_SHARE_DELETE = 1,
    GK_ATTR_COPY_KEEP = 2,
    GK_ATTR_SHARE_KEEP = 3
};

typedef GkAttribute* (*GkAttributeFactory)(GkContext const&, unsigned long, GkAttributeBehaviorType,
                                           GkTA<long> const&, GkTA<double> const&, GkTA<char> const&);

// Buffers that a NURBS surface evaluator keeps between calls.
template <int N> struct GkEvalWorkspace {
    int m_bEmpty;
    long m_lSize;
    void* m_pBuffers[N];
};

// The working environment of the kernel: the pool of its objects, the root of
// the evaluation caches, marks, flags and evaluation workspaces.
class GkContext {
public:
    GkContext(unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces, unsigned long breps);
    GkContext(GkMemPool* pool, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
              unsigned long breps);
    // The record is copied into the context, which never destroys it.
    GkContext(GkMemPool pool, unsigned long curves, unsigned long surfaces, unsigned long trimmedSurfaces,
              unsigned long breps);
    virtual ~GkContext();

    static void* operator new(size_t size);
    static void operator delete(void* block);

    GkMemPool* GetMemPool() const { return m_pMemPool; }
    // Elements advance the counters through const contexts: a mark is bookkeeping, not state.
    void NewMark() const { ++m_ulCurrentMark; }
    uint32_t GetCurrentMark() const { return m_ulCurrentMark; }
    void NewMark2() const { ++m_ulCurrentMark2; }
    uint32_t GetCurrentMark2() const { return m_ulCurrentMark2; }
    GkObject* GetGlobalCache() const { return m_pGlobalCache; }
    void SetGlobalCache(GkObject* cache) { m_pGlobalCache = cache; }
    GkTA<void*>* GetAttributeCallbacks() const { return m_pAttributeCallbacks; }
    // The caller keeps ownership of the list; null removes it.
    void SetAttributeCallbacks(GkTA<void*>* list) { m_pAttributeCallbacks = list; }
    void SetDoingBoolean(int on) { m_iDoingBoolean = on; }
    int GetDoingBoolean() const { return m_iDoingBoolean; }
    void SetAttributeHold(int on) { m_iAttributeHold = on; }
    int GetAttributeHold() const { return m_iAttributeHold; }

    void Lock() {}
    void UnLock() {}
    void StartThreading() {}
    void EndThreading() {}
    void TestMe() const {}
    void Dump() const;

    // Workspaces of the NURBS surface evaluators.
    GkEvalWorkspace<4>& KntabdWorkspace() { return m_kntabd; }
    GkEvalWorkspace<8>& KntasdWorkspace() { return m_kntasd; }
    GkEvalWorkspace<6>& SurderWorkspace() { return m_surder; }

private:
    void Init(GkMemPool* pool, int notOwned, unsigned long curves, unsigned long surfaces,
              unsigned long trimmedSurfaces, unsigned long breps);

    int m_iDoingBoolean;
    uint32_t m_ulReserved;
    int m_iAttributeHold;
    GkEvalWorkspace<4> m_kntabd;
    GkEvalWorkspace<8> m_kntasd;
    GkEvalWorkspace<6> m_surder;
    mutable uint32_t m_ulCurrentMark;
    mutable uint32_t m_ulCurrentMark2;
    GkMemPool* m_pMemPool;
    int m_iPoolNotOwned;
    GkTA<void*>* m_pAttributeCallbacks;
    GkObject* m_pGlobalCache;
    uint32_t m_ulReserved2[2];
    GkMemPool m_PoolRecord; // holds the record given to the by-value constructor
};

// Holds the context's lock for its lifetime.
class GkContextLock {
public:
    explicit GkContextLock(GkContext& context) : m_pContext(&context) { m_pContext->Lock(); }
    ~GkContextLock() { m_pContext->UnLock(); }

private:
    GkContext* m_pContext;
};

#endif
