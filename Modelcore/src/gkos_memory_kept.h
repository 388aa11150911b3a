#ifndef GKOS_MEMORY_KEPT_H
#define GKOS_MEMORY_KEPT_H

// The per-thread lists of freed small blocks behind gkos_Malloc, gkos_Calloc
// and gkos_Free (see gkos_memory.cpp), open to the object allocation forms:
// every kernel object is made and deleted through them, and the three calls
// between an object's allocation and its list cost as much as the list.

#include <cstddef>
#include <cstdint>
#include <malloc.h>

// GCC names the address sanitizer with a macro, clang only through
// __has_feature. Under it no block is kept, so that a block used after its
// release is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define GK_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GK_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace gkos_kept {

#if defined(GK_UNDER_ADDRESS_SANITIZER)
constexpr bool kKeepFreedBlocks = false;
#else
constexpr bool kKeepFreedBlocks = true;
#endif

// Blocks up to this size are taken with malloc (or from the lists) and
// cleared by hand; larger ones keep calloc.
constexpr unsigned long kClearedByHand = 1024;

// Lists by usable size 24 + 16 k: a block of list k serves any request of at
// most that many bytes. The caps are explained in gkos_memory.cpp.
constexpr unsigned kKeptSizes = 63; // up to 1016 bytes, below kClearedByHand
constexpr unsigned kKeptPerSize = 32768;
constexpr size_t kKeptBytes = size_t(1) << 24;
static_assert(24 + 16 * (kKeptSizes - 1) <= kClearedByHand, "every kept size is one a cleared request can take");

// Blocks above the lists' sizes, up to kLargestKept bytes of usable size,
// are kept by their exact usable size on a few lists of their own (see
// gkos_memory.cpp): a slot names its size once it has kept one.
constexpr unsigned kLargeSizes = 32;
constexpr size_t kLargestKept = 65536;
constexpr uint32_t kLargePerSize = 256;
constexpr size_t kLargeBytes = size_t(1) << 23;

struct LargeList {
    size_t usable;
    void* head;
    uint32_t count;
};

struct Lists {
    void* head[kKeptSizes];
    uint32_t count[kKeptSizes];
    // kDraining from the release that found the lists full until the next
    // request of a kept size: the deletion under way goes back to the heap
    // whole. Every release meanwhile finds the lists full, and a release
    // checks nothing more than before.
    size_t bytes;
    LargeList large[kLargeSizes];
    size_t largeBytes;
};
constexpr size_t kDraining = size_t(1) << 62;

// Gives every kept block back to the heap, unless draining already, then the
// block whose release found the lists full (if any), and starts draining
// (why: see gkos_memory.cpp). True: the block is dealt with.
bool Drain(Lists* kept, void* block) __attribute__((visibility("hidden"), cold));

// Null until the thread first keeps a block, and again once its lists are
// gone.
// Plain thread storage (__thread): a thread_local defined in another file
// is reached through a call that asks whether it needs initialising first.
extern __thread Lists* t_lists __attribute__((visibility("hidden")));

// The count of simulated exhaustions still to come (gkos_SetAllocationFailures).
extern long s_failures __attribute__((visibility("hidden")));

// The list a request of bytes is served from, or kKeptSizes when none is.
inline unsigned SizeFor(unsigned long bytes)
{
    if (bytes <= 24)
        return 0;
    unsigned long const k = (bytes - 24 + 15) / 16;
    return k < kKeptSizes ? (unsigned)k : kKeptSizes;
}

// A kept block for a request of bytes (at most kClearedByHand), or null.
inline void* Take(unsigned long bytes)
{
    if (!kKeepFreedBlocks)
        return nullptr;
    Lists* kept = t_lists;
    if (!kept)
        return nullptr;
    unsigned const k = SizeFor(bytes);
    if (k == kKeptSizes)
        return nullptr;
    void* block = kept->head[k];
    if (!block) {
        // Draining, every list is empty.
        if (kept->bytes == kDraining)
            kept->bytes = 0;
        return nullptr;
    }
    void* const next = *static_cast<void**>(block);
    kept->head[k] = next;
    // Each block names the next one, which is all the list knows of it: taken
    // one after the other from blocks gone cold, every request would wait for
    // its block before it learnt the next. The next is asked for now, so that
    // it is on its way while this block's object is built.
    if (next)
        __builtin_prefetch(next, 1);
    --kept->count[k];
    kept->bytes -= 24 + 16 * k;
    return block;
}

// Keeps a freed block of the usable size on the lists by size; false when
// it goes elsewhere.
inline bool KeepSized(Lists* kept, void* block, size_t usable)
{
    if (usable < 24)
        return false;
    size_t const k = (usable - 24) / 16;
    if (k >= kKeptSizes)
        return false;
    if (kept->count[k] >= kKeptPerSize || kept->bytes + 24 + 16 * k > kKeptBytes)
        return Drain(kept, block);
    *static_cast<void**>(block) = kept->head[k];
    kept->head[k] = block;
    ++kept->count[k];
    kept->bytes += 24 + 16 * k;
    return true;
}

// Keeps a freed block on the thread's lists that exist already; false when
// the block goes elsewhere (the caller then hands it to gkos_Free, which
// starts the lists, keeps a larger block or gives the block back to the
// heap).
inline bool KeepOnLists(void* block)
{
    if (!kKeepFreedBlocks)
        return false;
    Lists* kept = t_lists;
    if (!kept)
        return false;
    return KeepSized(kept, block, malloc_usable_size(block));
}

} // namespace gkos_kept

#endif
