#ifndef GKOWNINGTOPOLOGYINTERNAL_H
#define GKOWNINGTOPOLOGYINTERNAL_H

// Reading an owner's children in place, without the list GetAllAs copies
// them into: on a large body the copy fetches every child only for the
// caller to read them all again.

#include "GkOwningTopology.h"

// Whether a list's links agree with its count, as GetAllAs finds them when
// it neither reports nor stops early. A missing list is sound and empty.
inline bool gktopo_ListSound(GkOwningTopology const* owner)
{
    GkTopology* const head = owner ? owner->GetList() : nullptr;
    if (!head)
        return true;
    unsigned long const count = owner->GetSize();
    unsigned long listed = 0;
    GkTopology* t = head;
    do {
        if (++listed > count)
            return false;
        t = t->GetNext();
    } while (t && t != head);
    return listed == count;
}

// Each child of a list found sound, in list order, as GetAllAs lists them.
template <class T, class Visit> inline void gktopo_EachOfSound(GkOwningTopology const* owner, Visit visit)
{
    GkTopology* const head = owner ? owner->GetList() : nullptr;
    if (!head)
        return;
    GkTopology* t = head;
    do {
        visit(static_cast<T*>(t));
        t = t->GetNext();
    } while (t && t != head);
}

#endif
