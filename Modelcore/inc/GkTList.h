#ifndef GKTLIST_H
#define GKTLIST_H

// The kernel's intrusive list: a circular, doubly linked ring of nodes whose
// links (m_pNext, m_pPrev) live in the nodes themselves. The list holds only
// its first node; the last node is the first node's predecessor. It never
// allocates, copies or frees a node: nodes belong to their users, and a node
// is in at most one list at a time. Every member is inline.

#include "GkObject.h"
#include "GkTArray.h"
#include "gkos_error.h"

template <class T> class GkTList : public GkObject {
public:
    GkTList() : m_pFirstNode(nullptr) {}
    // The nodes and their links are left as they are.
    virtual ~GkTList() {}

    // Forgets every node at once; the nodes keep their now stale links, which
    // Append and Prepend overwrite when the nodes are added again.
    void Init() { m_pFirstNode = nullptr; }

    // Links the node in as the last node.
    void Append(T* node)
    {
        GK_ASSERT(node != nullptr);
        if (!node)
            return;
        my_Link(node);
    }

    // Links the node in as the first node.
    void Prepend(T* node)
    {
        GK_ASSERT(node != nullptr);
        if (!node)
            return;
        my_Link(node);
        m_pFirstNode = node;
    }

    // Unlinks a node of this list and clears its links.
    void Remove(T* node)
    {
        GK_ASSERT(node != nullptr);
        GK_ASSERT(m_pFirstNode != nullptr);
        if (!node)
            return;
        if (m_pFirstNode && (!node->m_pNext || !node->m_pPrev)) {
            // A node with a null link is in no list (never added, or already
            // removed); following its links would dereference null.
            GK_ASSERT(node->m_pNext != nullptr && node->m_pPrev != nullptr);
            return;
        }
        if (m_pFirstNode) {
            T* next = static_cast<T*>(node->m_pNext);
            T* prev = static_cast<T*>(node->m_pPrev);
            if (node == m_pFirstNode)
                m_pFirstNode = next != node ? next : nullptr;
            if (m_pFirstNode) {
                next->m_pPrev = prev;
                prev->m_pNext = next;
            }
        }
        node->m_pNext = nullptr;
        node->m_pPrev = nullptr;
    }

    // Unlinks the last node.
    void RemoveLast()
    {
        GK_ASSERT(m_pFirstNode != nullptr);
        if (!m_pFirstNode)
            return;
        Remove(static_cast<T*>(m_pFirstNode->m_pPrev));
    }

    T* GetFirstNode() const { return m_pFirstNode; }

    T* GetLastNode() const { return m_pFirstNode ? static_cast<T*>(m_pFirstNode->m_pPrev) : nullptr; }

    // The node's predecessor; the ring has no end, so for the first node it is
    // the last node.
    T* GetPrevNode(T* node) const
    {
        if (!node) {
            gkos_ErrorMessage(1001L, GK_FILE, __LINE__, (unsigned short const*)0);
            return nullptr;
        }
        return static_cast<T*>(node->m_pPrev);
    }

    // Fills the array with the nodes from the first to the last.
    void GetAllNodes(GkTA<T*>& nodes) const
    {
        nodes.ReSet();
        T* node = m_pFirstNode;
        while (node) {
            nodes.Add(node);
            node = static_cast<T*>(node->m_pNext);
            if (node == m_pFirstNode)
                break;
        }
    }

private:
    // Puts the node between the last node and the first (an empty list gets a
    // one-node ring); the first node is left as it was unless the list was empty.
    void my_Link(T* node)
    {
        if (!m_pFirstNode) {
            m_pFirstNode = node;
            node->m_pNext = node;
            node->m_pPrev = node;
            return;
        }
        T* first = m_pFirstNode;
        T* last = static_cast<T*>(first->m_pPrev);
        node->m_pPrev = last;
        last->m_pNext = node;
        first->m_pPrev = node;
        node->m_pNext = first;
    }

    T* m_pFirstNode;
};

#endif
