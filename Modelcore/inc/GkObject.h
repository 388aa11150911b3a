#ifndef GKOBJECT_H
#define GKOBJECT_H

#include "GkContext.h"
#include "gkos_error.h"

#include <cstddef>

class GkContext;
class GkMemPool;

// Passed to Notify when an object is copied, split, merged, edited, created or destroyed.
enum GkNotifyOperation {
    GK_NOTIFY_COPY = 0,
    GK_NOTIFY_SPLIT = 1,
    GK_NOTIFY_MERGE = 2,
    GK_NOTIFY_PRE_EDIT = 3,
    GK_NOTIFY_POST_EDIT = 4,
    GK_NOTIFY_CREATE = 5,
    GK_NOTIFY_DESTROY = 6
};

// The root of every kernel object: its context, its type id and the common
// virtual operations. Objects are created with new (context) T(...), which
// stores the context before the constructor runs; the constructors leave it.
class GkObject {
public:
    GkObject() {}
    virtual ~GkObject() {}

    virtual void Notify(GkNotifyOperation, void*, void*) {}
    virtual long GetType() const { return 11001; }
    virtual int IsKindOf(long id) const { return id == 11001; }
    virtual void Dump() const;
    virtual void AssertValid() const {}

    static void* operator new(size_t size);
    static void* operator new(size_t size, GkContext const& context);
    static void* operator new(size_t size, GkContext const* context);
    static void operator delete(void* block);
    static void operator delete(void* block, GkContext const&);
    static void operator delete(void* block, GkContext const*);

    void OnStack(GkContext const* context) { m_pContext = context; }
    void SetContext(GkContext const* context) { m_pContext = context; }
    GkContext const* GetContext() const { return m_pContext; }
    GkMemPool* GetMemPool() const { return m_pContext ? m_pContext->GetMemPool() : nullptr; }

    GkObject& operator=(GkObject const& other)
    {
        m_pContext = other.m_pContext;
        return *this;
    }

protected:
    // Classes whose constructors clear the context of objects made outside
    // the allocation record here the blocks their allocation forms hand out,
    // and a constructor claims its own block: a block is claimed once, by the
    // object made in it. The record holds every block still waiting for its
    // constructor, so that objects made while the arguments of another
    // allocation are evaluated (new (context) T(f()) where f makes objects
    // of its own) leave that allocation's block recorded.
    static void* MarkFreshBlock(void* block);
    static int ClaimFreshBlock(void const* object);

    // Only the allocation forms, OnStack, SetContext and assignment write it.
    GkContext const* m_pContext;
};

#endif
