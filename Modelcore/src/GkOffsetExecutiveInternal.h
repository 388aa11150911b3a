#ifndef GKOFFSETEXECUTIVEINTERNAL_H
#define GKOFFSETEXECUTIVEINTERNAL_H

// The report-and-return of the offset executive's sources, whichever source
// a failure comes from.

#include "GkMapPtrToPtr.h"
#include "GkTArray.h"
#include "gkos_error.h"

#define GKOE_REPORT(code) gkos_ErrorMessage((long)(code), "GkOffsetExecutive", __LINE__, (unsigned short const*)0)
#define GKOE_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkoe_code = (code);                                                                                 \
        GKOE_REPORT(gkoe_code);                                                                                        \
        return gkoe_code;                                                                                              \
    } while (0)

// Puts the uses in the order a walk over the input's elements meets them
// (usesOf lists one element's uses in its own order). The relations list
// their uses in the order of their hash, which follows the objects'
// addresses: walked in that order, the answers would change from run to run
// with the heap's layout. Any use the walk does not reach keeps its place
// after the others.
template <class Use, class Element, class UsesOf>
void gkoe_OrderAsInput(GkContext const& context, GkTA<Element*> const& elements, GkTA<Use*>& uses, UsesOf usesOf)
{
    if (uses.GetSize() < 2)
        return;
    GkMapPtrToPtr listed(uses.GetSize() + 1, &context);
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        listed.SetAt(uses[i], uses[i]);
    GkTA<Use*> ordered(context);
    GkTA<Use*> ofElement(context);
    for (unsigned long e = 0; e < elements.GetSize(); ++e) {
        ofElement.ReSet();
        usesOf(elements[e], ofElement);
        for (unsigned long k = 0; k < ofElement.GetSize(); ++k)
            if (listed.RemoveKey(ofElement[k]))
                ordered.Add(ofElement[k]);
    }
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (listed.GetValueAt(uses[i]))
            ordered.Add(uses[i]);
    uses.ReSet();
    uses.Append(ordered);
}

#endif
