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
// halves(node, first, second, meetsFirst, meetsSecond), when given, may
// answer for both children of an accepted node at once (true), as meets
// would.
template <class Meets, class Push, class Pop, class Visit, class Halves>
inline void gktree_WalkMet(GkTreeNode* top, Meets&& meets, Push&& push, Pop&& pop, Visit&& visit, Halves&& halves)
{
    GkTreeNode* node = meets(top) ? top : nullptr;
    while (node) {
        visit(node);
        GkTreeNode* next = nullptr;
        if (GkTreeNode* const first = node->m_pChild1) {
            GkTreeNode* const second = node->m_pChild2;
            bool meetsFirst = false, meetsSecond = false;
            if (!halves(node, first, second, meetsFirst, meetsSecond)) {
                meetsFirst = meets(first);
                meetsSecond = meets(second);
            }
            if (meetsSecond) {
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

template <class Meets, class Push, class Pop, class Visit>
inline void gktree_WalkMet(GkTreeNode* top, Meets&& meets, Push&& push, Pop&& pop, Visit&& visit)
{
    gktree_WalkMet(top, meets, push, pop, visit,
                   [](const GkTreeNode*, const GkTreeNode*, const GkTreeNode*, bool&, bool&) { return false; });
}

#endif
