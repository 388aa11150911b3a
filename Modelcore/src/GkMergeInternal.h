#ifndef GKMERGEINTERNAL_H
#define GKMERGEINTERNAL_H

// Shared by the source files of the boolean engine.

#include "GkBrep.h"
#include "GkOwningTopology.h"

// Holds a B-rep's editing flag at a value and restores the former value on
// every exit: the topology solver refuses a B-rep under edit, so a solve
// against an operand being edited clears the flag for that one solve.
class GkEditFlagScope {
public:
    GkEditFlagScope(GkBrep* brep, int value) : m_pBrep(brep), m_nSaved(brep ? brep->GetEditInProgress() : 0)
    {
        if (m_pBrep)
            m_pBrep->SetEditInProgress(value);
    }
    ~GkEditFlagScope()
    {
        if (m_pBrep)
            m_pBrep->SetEditInProgress(m_nSaved);
    }
    // The B-rep is about to be deleted: nothing is restored.
    void Release() { m_pBrep = nullptr; }
    GkEditFlagScope(const GkEditFlagScope&) = delete;
    GkEditFlagScope& operator=(const GkEditFlagScope&) = delete;

private:
    GkBrep* m_pBrep;
    int m_nSaved;
};

// Both operands of an intersection or boolean make composite faces from
// here on: the switch is set and left set.
inline void GkSetMakeComposites(GkBrep* primary, GkBrep* other)
{
    primary->SetMakeComposites(1);
    other->SetMakeComposites(1);
}

// Whether a child of one of a B-rep's lists, walked in list order as
// GetAllAs lists them, passes the test; the walk stops at the first that
// does. The questions the engine asks of every element of a large B-rep
// are mostly answered no for all of them.
template <class T, class Test> bool gkmg_AnyListed(const GkOwningTopology* list, Test test)
{
    GkTopology* const head = list ? list->GetList() : nullptr;
    if (!head)
        return false;
    unsigned long const count = list->GetSize();
    unsigned long listed = 0;
    GkTopology* e = head;
    do {
        if (test(static_cast<T*>(e)))
            return true;
        if (++listed > count)
            return false;
        e = e->GetNext();
    } while (e && e != head);
    return false;
}

#endif
