#ifndef GK_OBJECT_UNCLEARED_H
#define GK_OBJECT_UNCLEARED_H

#include "GkObject.h"

#include <cstddef>
#include <new>
#include <utility>

// The block GkObject::operator new(size, context) gives, context stored and
// failing the same way, but not cleared: only for a class whose constructors
// (its bases' and members' included) write every field before anything
// reads it, so that the object made in it is the one a cleared block gives.
void* GkObjectBlockUncleared(size_t size, GkContext const* context);

// new (context) T(args...) in an uncleared block; a constructor that throws
// gives the block back as that form does.
template <class T, class... Args>
T* GkNewUncleared(GkContext const* context, Args&&... args)
{
    void* block = GkObjectBlockUncleared(sizeof(T), context);
    try {
        return ::new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        GkObject::operator delete(block);
        throw;
    }
}

// A B-rep element its owner would make with new (owner): the same block from
// the same pool, left uncleared, for the element classes whose constructors
// (their bases' included) write every field: the edge, vertex, face, loop,
// shell, region and list classes and their uses, the padding alone left as
// the block held it. An offset's pieces and every merge make thousands of
// them, and clearing each block came to a quarter of its allocation. An
// exhausted heap throws std::bad_alloc, as the placement form through the
// owner does.
template <class T>
T* GkNewUnclearedElement(GkObject const* owner)
{
    return GkNewUncleared<T>(owner->GetContext());
}

#endif
