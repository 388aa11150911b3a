#ifndef GKTOPOLOGYWALKINTERNAL_H
#define GKTOPOLOGYWALKINTERNAL_H

// In-place walks of an owning list of the B-rep (an edge's edgeuses, a
// vertex's vertexuses) for the queries that only read it: head first, along
// the successor links, and never past one more child than the list records
// should its links not close.

#include "GkOwningTopology.h"
#include "GkTArray.h"

// Calls visit with each child, as Child; a visit that answers true ends the walk.
template <class Child, class Visit> void gktopo_EachChild(const GkOwningTopology* owner, Visit&& visit)
{
    GkTopology* head = owner->GetList();
    if (!head)
        return;
    GkTopology* e = head;
    unsigned long guard = 0;
    unsigned long const size = owner->GetSize();
    do {
        if (visit(static_cast<Child*>(e)))
            return;
        e = e->GetNext();
    } while (e && e != head && ++guard <= size);
}

// The children in walk order, without the size checks of GetAll.
template <class Child> void gktopo_CollectChildren(const GkOwningTopology* owner, GkTA<Child*>& children)
{
    children.ReSet();
    gktopo_EachChild<Child>(owner, [&children](Child* child) {
        children.Add(child);
        return false;
    });
}

#endif
