#ifndef GKOS_MEMORY_UNCLEARED_H
#define GKOS_MEMORY_UNCLEARED_H

class GkMemPool;

// The block gkos_Calloc(count, size) would give, taken the same way and
// failing the same way (the memory-error callback, then std::bad_alloc,
// nothing reported), but not cleared: for a caller that writes every byte of
// it before anything reads it.
void* gkos_CallocUncleared(unsigned long count, unsigned long size, GkMemPool const* pool);

#endif
