#include "gkos_memory.h"
#include "gkos_memory_kept.h"
#include "gkos_memory_large.h"
#include "gkos_memory_uncleared.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

long gkos_kept::s_failures = 0;
__thread gkos_kept::Lists* gkos_kept::t_lists = nullptr;

namespace {

using namespace gkos_kept;

// The heap's answer, or null while a test simulates exhaustion.
bool my_heap_exhausted()
{
    if (s_failures == 0)
        return false;
    if (s_failures > 0)
        --s_failures;
    return true;
}

// Watch list of gkos_IsBadMem: addresses of interest while debugging.
void* const s_pWatch[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Larger blocks, up to kLargestKept, go by their exact usable size on lists
// of their own (see below). The list of a usable size is looked for from its
// hash, a few places on; a list holding no block serves whichever size comes
// to keep one next, and a size that finds no place is not kept.
LargeList* my_large_list(Lists* kept, size_t usable, bool make)
{
    unsigned const first = (unsigned)(((uint32_t)(usable >> 4) * 0x9E3779B1u) >> 27);
    LargeList* empty = nullptr;
    for (unsigned probe = 0; probe < 8; ++probe) {
        LargeList& list = kept->large[(first + probe) % kLargeSizes];
        if (list.usable == usable)
            return &list;
        if (!empty && !list.head)
            empty = &list;
    }
    if (!make || !empty)
        return nullptr;
    empty->usable = usable;
    return empty;
}

// The usable size the heap gives a request of more than the small lists'
// sizes: its chunk (the request and a header word, in steps of 16) less the
// word. A block kept under it is at least that large, whatever the heap.
size_t my_usable_for(unsigned long bytes) { return ((size_t(bytes) + 8 + 15) & ~size_t(15)) - 8; }

// Out of line, so that the small requests' path stays as it was.
__attribute__((noinline)) void* my_take_large(unsigned long bytes)
{
    if (!kKeepFreedBlocks || bytes > kLargestKept)
        return nullptr;
    Lists* kept = t_lists;
    if (!kept)
        return nullptr;
    LargeList* list = my_large_list(kept, my_usable_for(bytes), false);
    if (!list || !list->head)
        return nullptr;
    void* block = list->head;
    list->head = *static_cast<void**>(block);
    --list->count;
    kept->largeBytes -= list->usable;
    return block;
}

__attribute__((noinline)) bool my_keep_large(Lists* kept, void* block, size_t usable)
{
    if (usable > kLargestKept || kept->largeBytes + usable > kLargeBytes)
        return false;
    LargeList* list = my_large_list(kept, usable, true);
    if (!list || list->count >= kLargePerSize)
        return false;
    *static_cast<void**>(block) = list->head;
    list->head = block;
    ++list->count;
    kept->largeBytes += usable;
    return true;
}

// A kept block for a request of bytes, or null.
inline void* my_take_kept(unsigned long bytes)
{
    return bytes <= 24 + 16 * (kKeptSizes - 1) ? Take(bytes) : my_take_large(bytes);
}

// Blocks up to kClearedByHand are taken with malloc and cleared here: the C
// library's calloc passes by its per-thread cache of freed small blocks, so
// every small object made and deleted in a loop (analytic results of the
// closed-form intersections, above all) went through the full allocator.
// Larger blocks are cleared here when a list keeps one of their size, and
// else keep calloc, which can hand out pages already zero.
void* my_zeroed(unsigned long count, unsigned long size)
{
    unsigned long bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
        return calloc(count, size);
    void* block = my_take_kept(bytes);
    if (!block) {
        if (bytes > kClearedByHand)
            return calloc(count, size);
        block = malloc(bytes);
    }
    // Hidden from the optimiser, which would fold malloc and memset back
    // into calloc.
    asm volatile("" : "+r"(block));
    if (block)
        std::memset(block, 0, bytes);
    return block;
}

// Freed small blocks wait in a per-thread list by size before they go back to
// the heap. A solid is some hundreds of small objects made together and
// deleted together, more than the C library's per-thread cache keeps; past it
// every block went through the full allocator, and the large requests between
// merged the freed small ones each time (malloc and free were a quarter of
// the instructions of a box). The blocks stay the heap's own: what is taken
// from the lists is handed back to free or realloc like any other. Under the
// address sanitizer the lists are left out, so that a block used after its
// release is still caught.
//
// The lists go by usable size (gkos_memory_kept.h), in steps of 16 up to the
// sizes that cleared requests clear by hand. Larger blocks, to 64 kB, are
// kept on a few lists by their exact usable size, which every request of
// that size (cleared or not) takes from: the tree and span pools of every
// build take blocks of a handful of sizes (a few kilobytes each) and give
// them back at its end, and each block went through the full allocator both
// ways.
// The caps hold one copy of a solid of a few thousand faces: the hidden-curve
// removal copies its solid for every view and deletes the copy after, and a
// copy of 851 faces frees some 13,000 blocks of its most common size (4.5 MB
// in all). Past the caps the rest went back through the full allocator, which
// merged them on the way and split them again for the next view's copy.
//
// A release that finds the lists full is a deletion larger than they are,
// and then every kept block goes back to the heap (Drain) and so does the
// rest of the deletion. Kept, the blocks are scattered over the whole freed
// solid, one list each size: the next solid took its elements from them one
// here and one there, and between them they held apart the freed runs the
// heap would have merged. Given back, the heap merges the solid's blocks,
// and the next one is laid out in the order it is made: a sweep of a
// profile of 4,096 edges, made after another, took 45 % longer with the
// blocks kept.
//
// The list pointer and the flag below are reached on every allocation and
// release. The lists themselves are taken from the heap when the thread
// first keeps a block and given back when it ends.
thread_local int t_keptEnded = 0; // blocks freed after the lists went go straight back

void my_release_kept()
{
    Lists* kept = t_lists;
    t_lists = nullptr;
    t_keptEnded = 1;
    if (!kept)
        return;
    Drain(kept, nullptr);
    for (unsigned k = 0; k < kLargeSizes; ++k) {
        void* block = kept->large[k].head;
        while (block) {
            void* next = *static_cast<void**>(block);
            free(block);
            block = next;
        }
    }
    free(kept);
}

struct my_KeptAtExit {
    ~my_KeptAtExit() { my_release_kept(); }
};

bool my_keep(void* block)
{
    if (!kKeepFreedBlocks)
        return false;
    Lists* kept = t_lists;
    if (!kept) {
        if (t_keptEnded)
            return false;
        kept = static_cast<Lists*>(calloc(1, sizeof(Lists)));
        if (!kept)
            return false;
        t_lists = kept;
        thread_local my_KeptAtExit atExit;
        (void)atExit;
    }
    size_t const usable = malloc_usable_size(block);
    if (usable < 24 + 16 * size_t(kKeptSizes))
        return KeepSized(kept, block, usable);
    return my_keep_large(kept, block, usable);
}

} // namespace

bool gkos_kept::Drain(Lists* kept, void* block)
{
    for (unsigned k = 0; kept->bytes != kDraining && k < kKeptSizes; ++k) {
        void* each = kept->head[k];
        while (each) {
            void* next = *static_cast<void**>(each);
            free(each);
            each = next;
        }
        kept->head[k] = nullptr;
        kept->count[k] = 0;
    }
    kept->bytes = kDraining;
    free(block);
    return true;
}

void gkos_SetAllocationFailures(long count) { s_failures = count; }

void gkos_AdviseLargePages(void* block, unsigned long bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    uintptr_t const page = uintptr_t(2) << 20;
    uintptr_t const from = ((uintptr_t)block + page - 1) & ~(page - 1);
    uintptr_t const to = ((uintptr_t)block + bytes) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

#if defined(__linux__) && defined(MADV_HUGEPAGE)
namespace {
constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
// Whole small pages: what the mappings are made and unmade in.
uintptr_t my_mapped_bytes(unsigned long bytes) { return (uintptr_t(bytes) + 4095) & ~uintptr_t(4095); }
} // namespace

// Mapped apart from the heap, so that the large pages the block starts on
// are its own and untouched when advised: a heap block's neighbours write
// their headers into the pages around it, and a page touched once before
// the advice is backed by small pages for good.
void* gkos_MallocLargePages(unsigned long bytes, GkMemPool const*)
{
    if (my_heap_exhausted()) {
        gkos_InvokeMemroryErrorCallback(bytes);
        GK_REPORT(1002);
        throw std::bad_alloc();
    }
    uintptr_t const size = my_mapped_bytes(bytes ? bytes : 1);
    uintptr_t const span = size + kLargePage;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A refused mapping (the process's count of mappings at its limit, say)
    // is no exhaustion of the heap: the caller takes a heap block instead.
    if (mapped == MAP_FAILED)
        return nullptr;
    uintptr_t const from = (uintptr_t)mapped;
    uintptr_t const at = (from + kLargePage - 1) & ~(kLargePage - 1);
    if (at > from)
        munmap(mapped, at - from);
    if (from + span > at + size)
        munmap(reinterpret_cast<void*>(at + size), from + span - (at + size));
    gkos_AdviseLargePages(reinterpret_cast<void*>(at), size);
    return reinterpret_cast<void*>(at);
}

void gkos_FreeLargePages(void* block, unsigned long bytes, GkMemPool const*)
{
    if (block)
        munmap(block, my_mapped_bytes(bytes ? bytes : 1));
}

// Each block is a mapping of its own, fresh from the system: zeros.
void* gkos_CallocLargePages(unsigned long bytes, GkMemPool const* pool) { return gkos_MallocLargePages(bytes, pool); }
#else
void* gkos_MallocLargePages(unsigned long bytes, GkMemPool const* pool) { return gkos_Malloc(bytes, pool); }
void* gkos_CallocLargePages(unsigned long bytes, GkMemPool const* pool)
{
    void* block = gkos_Malloc(bytes, pool);
    if (block)
        std::memset(block, 0, bytes);
    return block;
}
void gkos_FreeLargePages(void* block, unsigned long, GkMemPool const* pool) { gkos_Free(block, pool); }
#endif

void* gkos_Malloc(unsigned long size, GkMemPool const*)
{
    void* block = nullptr;
    if (!my_heap_exhausted()) {
        block = my_take_kept(size ? size : 1);
        if (!block)
            block = malloc(size ? size : 1);
    }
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

void* gkos_CallocUncleared(unsigned long count, unsigned long size, GkMemPool const*)
{
    void* block = nullptr;
    if (!my_heap_exhausted()) {
        // The block my_zeroed takes for the same request, left uncleared
        // where my_zeroed would clear it by hand or take it from calloc.
        unsigned long const c = count ? count : 1;
        unsigned long const s = size ? size : 1;
        unsigned long bytes = 0;
        if (__builtin_mul_overflow(c, s, &bytes)) {
            block = calloc(c, s);
        } else {
            block = my_take_kept(bytes);
            if (!block)
                block = malloc(bytes);
        }
    }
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

// The new block is taken as gkos_Calloc takes it (from the lists or by
// malloc up to kClearedByHand; above it by malloc where calloc would clear
// it whole), and the old one goes the way gkos_Free sends it, after the new
// one is taken, as when the growth was a cleared request, a copy and a
// release. Only the bytes that the copy and the caller leave are cleared:
// the cleared request cleared the copied part for nothing.
void* gkos_Regrow(void* block, unsigned long keep, unsigned long clear, unsigned long bytes, GkMemPool const*)
{
    void* grown = nullptr;
    if (!my_heap_exhausted()) {
        unsigned long const size = bytes ? bytes : 1;
        grown = my_take_kept(size);
        if (!grown)
            grown = malloc(size);
        if (grown) {
            if (keep)
                std::memcpy(grown, block, keep);
            if (clear < bytes)
                std::memset(static_cast<char*>(grown) + clear, 0, bytes - clear);
            if (block)
                gkos_Free(block, nullptr);
        }
    }
    if (grown)
        return grown;
    gkos_InvokeMemroryErrorCallback(bytes);
    throw std::bad_alloc();
}

void gkos_Free(void* block, GkMemPool const*)
{
    if (block && my_keep(block))
        return;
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
