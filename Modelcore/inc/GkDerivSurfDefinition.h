#ifndef GKDERIVSURFDEFINITION_H
#define GKDERIVSURFDEFINITION_H

// Derivative-surface definitions and the curve chains they are built from.

// The base of every node of the intrusive list GkTList: the two ring links,
// typed as pointers to the node class itself, so that a node class N derives
// from GkListNode<N>. The list reads and writes both links directly; callers
// walk forward through m_pNext. A node in no list has null links.
template <class T> class GkListNode {
public:
    GkListNode() : m_pNext(nullptr), m_pPrev(nullptr) {}

    T* m_pNext; // next node of the ring
    T* m_pPrev; // previous node of the ring
};

#endif
