#ifndef GKMERGEINTERNAL_H
#define GKMERGEINTERNAL_H

// Shared by the source files of the boolean engine.

#include "GkBrep.h"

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

#endif
