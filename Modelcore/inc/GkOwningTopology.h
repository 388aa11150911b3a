#ifndef GKOWNINGTOPOLOGY_H
#define GKOWNINGTOPOLOGY_H

// An element that holds a circular list of children: the head and the count.
// The list does not own its children's memory; the B-rep's operators delete
// children before their owners.

#include "GkTArray.h"
#include "GkTopology.h"

class GkOwningTopology : public GkTopology {
public:
    GkOwningTopology() : m_pHead(nullptr), m_ulSize(0) {}
    // Inline, as its bases' are: the lists of a mesh go by the hundred
    // thousand, and nothing is left to do here.
    virtual ~GkOwningTopology() {}

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;

    // Links the child as the new head.
    long PreInsert(GkTopology* child);
    // Links the child as the new tail. A child joining a sound list (or an
    // empty one) is linked in place: every element of a mesh joins its list
    // so. Anything else goes the way of PreInsert with its reports.
    long PostInsert(GkTopology* child)
    {
        gktopo_NoteEdit(this);
        GkTopology* const head = m_pHead;
        if (child && head && head->m_pLast && m_ulSize != 0) {
            GkTopology* const tail = head->m_pLast;
            child->m_pNext = head;
            child->m_pLast = tail;
            tail->m_pNext = child;
            head->m_pLast = child;
            child->m_pOwner = this;
            ++m_ulSize;
            return 1000;
        }
        if (child && !head && m_ulSize == 0) {
            child->m_pNext = child;
            child->m_pLast = child;
            child->m_pOwner = this;
            m_pHead = child;
            m_ulSize = 1;
            return 1000;
        }
        return PostInsertByHead(child);
    }
    // Links the child directly after a sibling of this list; 1001 when it can't.
    long InsertAfter(GkTopology* child, GkTopology* after);
    // Unlinks a child of this list; 1001, unreported, when it isn't linked.
    long Remove(GkTopology* child);
    // Adopts a ring already linked among itself as the whole child list;
    // 1001 for a broken ring.
    long UpdateList(GkTopology* first);
    // The children in list order, head first.
    long GetAll(GkTA<GkTopology*>& children) const;
    // The same for a list whose children are all of one class.
    template <class T> long GetAllAs(GkTA<T*>& children) const
    {
        if (m_ulSize)
            children.SetSize(m_ulSize);
        children.ReSet();
        if (!m_pHead)
            return 1000;
        GkTopology* e = m_pHead;
        do {
            children.Add(static_cast<T*>(e));
            if (children.GetSize() > m_ulSize) {
                GK_REPORT(1001);
                return 1001;
            }
            e = e->GetNext();
        } while (e && e != m_pHead);
        GK_ASSERT(children.GetSize() == m_ulSize);
        return 1000;
    }

    GkTopology* GetList() const { return m_pHead; }
    unsigned long GetSize() const { return m_ulSize; }

protected:
    // PostInsert for a list in any other state.
    long PostInsertByHead(GkTopology* child);

    GkTopology* m_pHead;
    uint32_t m_ulSize;
};

#endif
