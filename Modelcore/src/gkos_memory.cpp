#include "gkos_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

long s_lFailures = 0;

// The heap's answer, or null while a test simulates exhaustion.
bool my_heap_exhausted()
{
    if (s_lFailures == 0)
        return false;
    if (s_lFailures > 0)
        --s_lFailures;
    return true;
}

// Watch list of gkos_IsBadMem: addresses of interest while debugging.
void* const s_pWatch[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Blocks up to this size are taken with malloc and cleared here: the C
// library's calloc passes by its per-thread cache of freed small blocks, so
// every small object made and deleted in a loop (analytic results of the
// closed-form intersections, above all) went through the full allocator.
// Larger blocks keep calloc, which can hand out pages already zero.
constexpr unsigned long kClearedByHand = 1024;

void* my_zeroed(unsigned long count, unsigned long size)
{
    unsigned long bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes) || bytes > kClearedByHand)
        return calloc(count, size);
    void* block = malloc(bytes);
    // Hidden from the optimiser, which would fold malloc and memset back
    // into calloc.
    asm volatile("" : "+r"(block));
    if (block)
        std::memset(block, 0, bytes);
    return block;
}

} // namespace

void gkos_SetAllocationFailures(long count) { s_lFailures = count; }

void* gkos_Malloc(unsigned long size, GkMemPool const*)
{
    void* block = my_heap_exhausted() ? nullptr : malloc(size ? size : 1);
    if (block)
        return block;
    gkos_InvokeMemroryErrorCallback(size);
    GK_REPORT(1002);
    throw std::bad_alloc();
}

void* gkos_Calloc(unsigned long count, unsigned long size, GkMemPool const*)
{
    void* block = my_heap_exhausted() ? nullptr : my_zeroed(count ? count : 1, size ? size : 1);
    if (block)
        return block;
    gkos_InvokeMemroryErrorCallback(size);
    throw std::bad_alloc();
}

void* gkos_Realloc(void* block, unsigned long size, GkMemPool const*)
{
    void* moved = my_heap_exhausted() ? nullptr : realloc(block, size ? size : 1);
    if (moved)
        return moved;
    gkos_InvokeMemroryErrorCallback(size);
    GK_REPORT(1002);
    throw std::bad_alloc();
}

void gkos_Free(void* block, GkMemPool const*)
{
    free(block);
}

GkStatus gkos_HeapCheck(char const*, long) { return 1000; }
GkStatus gkos_HeapLeakCheck() { return 1000; }
unsigned long gkos_HeapGetSizeUsed() { return 0; }
unsigned long gkos_HeapGetTotalCount() { return 0; }
void gkos_FreeAllMemory() {}

int gkos_IsBadMem(void* address)
{
    if (!address)
        return 0;
    for (void* p : s_pWatch)
        if (p == address)
            return 1;
    return 0;
}
