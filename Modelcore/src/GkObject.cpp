#include "GkObject.h"
#include "GkObjectUncleared.h"

#include "GkContext.h"
#include "gkos_memory.h"
#include "gkos_memory_kept.h"
#include "gkos_memory_uncleared.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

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

// A block for an object of the context's pool, the context stored in it;
// cleared unless its class's constructors write every field. Most objects
// are small and find a block on the thread's kept lists: that block, the one
// the pool's call would take first, is taken here directly, and the call is
// made for anything else.
void* my_context_block(size_t size, GkContext const* context, bool cleared)
{
    if (!context)
        gkos_ErrorMessage(1001L, "GkObject", __LINE__, (unsigned short const*)0);
    void* block = nullptr;
    if (gkos_kept::s_failures == 0 && size - 1 < gkos_kept::kClearedByHand) {
        block = gkos_kept::Take(size);
        if (block && cleared)
            std::memset(block, 0, size);
    }
    if (!block) {
        GkMemPool const* pool = context ? context->GetMemPool() : nullptr;
        block = cleared ? gkos_Calloc(size, 1, pool) : gkos_CallocUncleared(size, 1, pool);
    }
    my_store_context(block, context);
    return block;
}

// The blocks handed out by the marking allocation forms whose constructors
// have not claimed them yet, the latest last. Nested allocations pending at
// one time are few; past the capacity the oldest is forgotten, and its
// object starts without a context as one made outside the allocation does.
// The count is read at every object allocation and deletion. The table and
// its count are one thread variable, whose address each call asks for once:
// every thread variable of a library that may be loaded at run time is
// reached through a descriptor call, made again at each access.
const unsigned kFreshCapacity = 64;
struct my_FreshBlocks {
    void* block[kFreshCapacity];
    unsigned count;
};
thread_local my_FreshBlocks t_fresh = {};

// The variable's address, asked for once: left to itself, the optimiser
// takes a reference to it for the variable and asks again at each access.
inline my_FreshBlocks& my_fresh_blocks()
{
    my_FreshBlocks* fresh = &t_fresh;
    asm("" : "+r"(fresh));
    return *fresh;
}

// Out of line: the deletion that rarely needs it spares the registers.
__attribute__((noinline)) int my_forget_fresh(void const* block)
{
    my_FreshBlocks& fresh = my_fresh_blocks();
    unsigned const count = fresh.count;
    for (unsigned i = count; i-- > 0;) {
        if (fresh.block[i] != block)
            continue;
        for (unsigned k = i + 1; k < count; ++k)
            fresh.block[k - 1] = fresh.block[k];
        fresh.count = count - 1;
        return 1;
    }
    return 0;
}

} // namespace

void* GkObject::MarkFreshBlock(void* block)
{
    if (!block)
        return block;
    my_FreshBlocks& fresh = my_fresh_blocks();
    unsigned count = fresh.count;
    if (count == kFreshCapacity) {
        for (unsigned k = 1; k < kFreshCapacity; ++k)
            fresh.block[k - 1] = fresh.block[k];
        --count;
    }
    fresh.block[count] = block;
    fresh.count = count + 1;
    return block;
}

// Nearly always the object claims the block marked last (its own allocation,
// nothing made in between): that one is taken off the end without a search.
int GkObject::ClaimFreshBlock(void const* object)
{
    my_FreshBlocks& fresh = my_fresh_blocks();
    unsigned const count = fresh.count;
    if (count == 0)
        return 0;
    if (fresh.block[count - 1] == object) {
        fresh.count = count - 1;
        return 1;
    }
    return my_forget_fresh(object);
}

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
    return my_context_block(size, context, true);
}

void GkObject::operator delete(void* block)
{
    if (!block)
        return;
    // A block whose constructor never ran (it threw) must not be taken for
    // a fresh one when its address comes back.
    if (t_fresh.count != 0)
        my_forget_fresh(block);
    // Kept as gkos_Free would keep it, when the thread's lists take it.
    if (gkos_kept::KeepOnLists(block))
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

void GkObject::Dump() const
{
    char buf[256];
    snprintf(buf, sizeof buf, "  Type = %ld, Context = ", GetType());
    gkos_WriteBuffer(buf);
    if (m_pContext)
        gkos_WriteBuffer("  Memory Pool = ");
    gkos_WriteBuffer(" \n");
}

void* GkObjectBlockUncleared(size_t size, GkContext const* context)
{
    return my_context_block(size, context, false);
}
