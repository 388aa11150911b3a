#ifndef GKNAMECOPY_H
#define GKNAMECOPY_H

// Names of assemblies and instances live in the memory pool of their
// object's context.

#include "GkObject.h"
#include "gkos_memory.h"

#include <cstring>

// A copy of the name in the pool of the owner's context; null for no name or
// when the memory cannot be had.
inline char* gk_CopyNameInPool(const GkObject* owner, const char* name)
{
    if (!name)
        return nullptr;
    size_t length = strlen(name) + 1;
    char* copy = static_cast<char*>(gkos_Calloc(length, 1, owner->GetMemPool()));
    if (copy)
        memcpy(copy, name, length);
    return copy;
}

#endif
