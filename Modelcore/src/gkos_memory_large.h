#ifndef GKOS_MEMORY_LARGE_H
#define GKOS_MEMORY_LARGE_H

class GkMemPool;

// A block of bytes starting on a large page (2 MB) and advised to be backed
// by large pages, where the system has them (elsewhere a plain heap block),
// for memory of which a model holds many megabytes. An exhausted heap fails
// as gkos_Malloc does; a mapping the system refuses answers null, for the
// caller to take a heap block instead. The block is not cleared by the
// caller's request (though fresh, it reads as zeros) and goes back with
// gkos_FreeLargePages of the same size only, never with gkos_Free.
void* gkos_MallocLargePages(unsigned long bytes, GkMemPool const* pool);
// The same block, all zeros: a fresh mapping is zeros already, so only the
// heap block taken where the system has no large pages is cleared.
void* gkos_CallocLargePages(unsigned long bytes, GkMemPool const* pool);
void gkos_FreeLargePages(void* block, unsigned long bytes, GkMemPool const* pool);

#endif
