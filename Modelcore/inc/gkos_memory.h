#ifndef GKOS_MEMORY_H
#define GKOS_MEMORY_H

#include "gkos_error.h"

class GkMemPool;

// All kernel memory goes through these routines. Exhaustion calls the host's
// memory-error callback and throws std::bad_alloc; no null block is returned.
void* gkos_Malloc(unsigned long size, GkMemPool const* pool);
void* gkos_Calloc(unsigned long count, unsigned long size, GkMemPool const* pool);
void* gkos_Realloc(void* block, unsigned long size, GkMemPool const* pool);
void gkos_Free(void* block, GkMemPool const* pool);

// The growth of an array's buffer: block (owned, or null) becomes bytes long,
// its first keep bytes as they were and the bytes from clear on zero; the
// bytes between are left for the caller to write. Moved, the old block is
// freed. Fails as gkos_Calloc does, leaving block as it was.
void* gkos_Regrow(void* block, unsigned long keep, unsigned long clear, unsigned long bytes, GkMemPool const* pool);

GkStatus gkos_HeapCheck(char const* where, long line);
GkStatus gkos_HeapLeakCheck();
unsigned long gkos_HeapGetSizeUsed();
unsigned long gkos_HeapGetTotalCount();
void gkos_FreeAllMemory();
int gkos_IsBadMem(void* address);

// Test hook: while set, the next allocations answer as an exhausted heap would.
// count < 0 fails every allocation; 0 (the default) fails none.
void gkos_SetAllocationFailures(long count);

// Asks the system to back the whole large pages (2 MB) inside the block with
// large pages: arrays that are read all over at random then seldom wait for
// the address translation as well as for the memory. A hint only: declined,
// or on a system without them, it changes nothing but the speed.
void gkos_AdviseLargePages(void* block, unsigned long bytes);

#endif
