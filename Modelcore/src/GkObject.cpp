#include "GkObject.h"

#include "GkContext.h"
#include "gkos_memory.h"

#include <cstddef>
#include <cstdio>

namespace {

// The context field is the first field, right after the table pointer; the
// allocation fills it before any constructor runs.
const size_t kContextOffset = sizeof(void*);

void my_store_context(void* block, GkContext const* context)
{
    *reinterpret_cast<GkContext const**>(static_cast<char*>(block) + kContextOffset) = context;
}

GkContext const* my_read_context(void* block)
{
    return *reinterpret_cast<GkContext const**>(static_cast<char*>(block) + kContextOffset);
}

} // namespace

void* GkObject::operator new(size_t size)
{
    void* block = gkos_Calloc(size, 1, nullptr);
    my_store_context(block, nullptr);
    return block;
}

void* GkObject::operator new(size_t size, GkContext const& context)
{
    return GkObject::operator new(size, &context);
}

void* GkObject::operator new(size_t size, GkContext const* context)
{
    GkMemPool const* pool = nullptr;
    if (!context)
        gkos_ErrorMessage(1001L, "GkObject", __LINE__, (unsigned short const*)0);
    else
        pool = context->GetMemPool();
    void* block = gkos_Calloc(size, 1, pool);
    my_store_context(block, context);
    return block;
}

void GkObject::operator delete(void* block)
{
    if (!block)
        return;
    GkContext const* context = my_read_context(block);
    gkos_Free(block, context ? context->GetMemPool() : nullptr);
}

void GkObject::operator delete(void* block, GkContext const&)
{
    GkObject::operator delete(block);
}

void GkObject::operator delete(void* block, GkContext const*)
{
    GkObject::operator delete(block);
}

GkMemPool* GkObject::GetMemPool() const
{
    return m_pContext ? m_pContext->GetMemPool() : nullptr;
}

void GkObject::Dump() const
{
    char buf[256];
    snprintf(buf, sizeof buf, "  Type = %ld, Context = ", GetType());
    gkos_WriteBuffer(buf);
    if (m_pContext)
        gkos_WriteBuffer("  Memory Pool = ");
    gkos_WriteBuffer(" \n");
}
