#ifndef GK_OWNING_TOPOLOGY_INTERNAL_H
#define GK_OWNING_TOPOLOGY_INTERNAL_H

#include "GkOwningTopology.h"

// Deletes a list's children head first, each handed to del, until the list
// is empty: the walk of a teardown whose lists could not be had from an
// exhausted heap, as it needs no memory. Each child leaves the list as it
// goes (and may take others along). One that would not leave it stops the
// walk, its rest left behind, rather than be met again once deleted.
template <class T, class Del> void gkowning_Drain(GkOwningTopology* list, Del&& del)
{
    while (list && list->GetList()) {
        GkTopology* const head = list->GetList();
        if (!head->GetNext() || !head->GetLast()) {
            list->UpdateList(nullptr);
            return;
        }
        if (head->GetOwner() != list) {
            head->SetOwner(list);
            list->Remove(head);
        }
        del(static_cast<T*>(head));
    }
}

#endif
