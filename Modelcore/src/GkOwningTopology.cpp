/*
 * Keeps child topologies in a circular, doubly linked list with a head, a count and an owner
 * pointer in each child. The links live in the children themselves, so a child can be in only one
 * such list at a time. Edits are noted before links or owners change.
 */
#include "GkOwningTopology.h"

#include "GkTArray.h"

long GkOwningTopology::GetType() const
{
    return GK_TYPE_OWNING_TOPOLOGY;
}

int GkOwningTopology::IsKindOf(long id) const
{
    return id == GK_TYPE_OWNING_TOPOLOGY || GkTopology::IsKindOf(id);
}

void GkOwningTopology::Dump() const
{
    gkos_WriteBuffer("GkOwningTopology object\n");
}

long GkOwningTopology::PreInsert(GkTopology* child)
{
    gktopo_NoteEdit(this);
    if (!child) {
        GK_ASSERT(child);
        return 1001;
    }
    if (!m_pHead) {
        GK_ASSERT(m_ulSize == 0);
        // A lone child is its own neighbour on both sides, so the ring has no null links.
        child->m_pNext = child;
        child->m_pLast = child;
    } else {
        GK_ASSERT(m_ulSize != 0);
        GK_ASSERT(m_pHead->m_pLast);
        GkTopology* tail = m_pHead->m_pLast ? m_pHead->m_pLast : m_pHead;
        child->m_pNext = m_pHead;
        child->m_pLast = tail;
        tail->m_pNext = child;
        m_pHead->m_pLast = child;
    }
    child->m_pOwner = this;
    m_pHead = child;
    ++m_ulSize;
    return 1000;
}

// In a ring the place before the head is also the end. With A, B in the list, C goes in between B
// and A, and giving the head back to A leaves C last.
long GkOwningTopology::PostInsertByHead(GkTopology* child)
{
    const long status = PreInsert(child);
    if (status == 1000)
        m_pHead = child->m_pNext;
    return status;
}

long GkOwningTopology::InsertAfter(GkTopology* child, GkTopology* after)
{
    if (!after || !after->m_pNext || !child) {
        GK_REPORT(1001);
        return 1001;
    }
    if (gktopo_Noting()) {
        gktopo_NoteEditOf(this);
        gktopo_NoteEditOf(after->m_pOwner);
    }
    // The old neighbour is read through after->m_pNext, so that link is overwritten only once the
    // neighbour has been updated.
    child->m_pNext = after->m_pNext;
    after->m_pNext->m_pLast = child;
    child->m_pLast = after;
    after->m_pNext = child;
    child->m_pOwner = after->m_pOwner;
    ++m_ulSize;
    return 1000;
}

long GkOwningTopology::Remove(GkTopology* child)
{
    if (!child || !child->m_pNext || !child->m_pLast || !child->m_pOwner)
        return 1001;
    if (gktopo_Noting()) {
        gktopo_NoteEditOf(this);
        if (child->m_pOwner != this)
            gktopo_NoteEditOf(child->m_pOwner);
    }
    if (child->m_pNext == child) {
        GK_ASSERT(m_ulSize == 1);
        if (m_ulSize)
            --m_ulSize;
        m_pHead = nullptr;
    } else {
        GK_ASSERT(m_ulSize > 1);
        if (m_pHead == child)
            m_pHead = child->m_pNext;
        child->m_pNext->m_pLast = child->m_pLast;
        child->m_pLast->m_pNext = child->m_pNext;
        if (m_ulSize)
            --m_ulSize;
    }
    // Cleared links make a second Remove of the same child return 1001.
    child->m_pOwner = nullptr;
    child->m_pNext = nullptr;
    child->m_pLast = nullptr;
    return 1000;
}

// Takes over a ring that is already linked, recounting it and claiming each child.
long GkOwningTopology::UpdateList(GkTopology* first)
{
    gktopo_NoteEdit(this);
    m_ulSize = 0;
    m_pHead = first;
    if (!first)
        return 1000;
    GkTopology* e = first;
    bool const noting = gktopo_Noting();
    do {
        if (noting)
            gktopo_NoteEditOf(e->m_pOwner);
        e->m_pOwner = this;
        // Stops at a broken link; children reached so far, this one included, already have the new
        // owner.
        if (!e->m_pNext || e->m_pNext->m_pLast != e) {
            GK_REPORT(1001);
            return 1001;
        }
        ++m_ulSize;
        e = e->m_pNext;
    } while (e != first);
    return 1000;
}

long GkOwningTopology::GetAll(GkTA<GkTopology*>& children) const
{
    return GetAllAs<GkTopology>(children);
}
