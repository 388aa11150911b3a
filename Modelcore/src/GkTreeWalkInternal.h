#ifndef GKTREEWALKINTERNAL_H
#define GKTREEWALKINTERNAL_H

// The walk of a tree's nodes whose boxes meet a query, for the searches that
// run it in their inner loops (written in line there).

#include "GkTree.h"

// Hands visit every node meets accepts below an accepted top, in the order
// of a walk that stacks both children and tests each as it comes off: the
// child that would come off next is taken at once, never stacked, which
// halves the stack's traffic. meets takes a null node (a missing child) and
// answers false; push stacks a node; pop answers the node last stacked, or
// null once none is left.
template <class Meets, class Push, class Pop, class Visit>
inline void gktree_WalkMet(GkTreeNode* top, Meets&& meets, Push&& push, Pop&& pop, Visit&& visit)
{
    GkTreeNode* node = meets(top) ? top : nullptr;
    while (node) {
        visit(node);
        GkTreeNode* next = nullptr;
        if (GkTreeNode* const first = node->m_pChild1) {
            GkTreeNode* const second = node->m_pChild2;
            const bool meetsFirst = meets(first);
            if (meets(second)) {
                if (meetsFirst)
                    push(first);
                next = second;
            } else if (meetsFirst) {
                next = first;
            }
        }
        if (!next)
            next = pop();
        node = next;
    }
}

#endif
