/*
 * Gives topology elements their allocation, their reaction to copy, split and merge notices, and
 * two stamps drawn from counters in the context. Memory comes from the context of an owner, so an
 * element cannot be created on the heap without one. A stamp is taken in two steps: NewMark or
 * NewMark2 has the context start a new value, then Mark or Mark2 copies the current one into the
 * element.
 */
#include "GkTopology.h"

#include "GkContext.h"
#include "GkOwningTopology.h"

#include <new>

// Being noexcept, a null return makes the whole new expression yield null and the constructor is
// skipped.
void* GkTopology::operator new(size_t) noexcept
{
    GK_REPORT(1001);
    return nullptr;
}

void* GkTopology::operator new(size_t size, GkObject* owner)
{
    GK_ASSERT(owner);
    // This form may not return null: the constructor would then run on a null address, hence the
    // throw.
    if (!owner)
        throw std::bad_alloc();
    return GkObject::operator new(size, owner->GetContext());
}

void GkTopology::operator delete(void* block)
{
    GkObject::operator delete(block);
}

// Called by the language when a constructor throws after the owner form of new, so the block is
// not leaked.
void GkTopology::operator delete(void* block, GkObject*)
{
    GkObject::operator delete(block);
}

// Requires an owner, as m_pOwner is used unchecked.
void GkTopology::my_LeaveOwner()
{
    m_pOwner->Remove(this);
}

void GkTopology::Notify(GkNotifyOperation operation, void* p, void* q)
{
    // The void pointers must have been made from GkTopology pointers, since the cast back adjusts
    // nothing.
    GkTopology* first = static_cast<GkTopology*>(p);
    GkTopology* second = static_cast<GkTopology*>(q);
    switch (operation) {
    case GK_NOTIFY_COPY:
        if (first) {
            first->m_ulFlags = m_ulFlags;
            first->m_ulMark = m_ulMark;
            first->m_ulMark2 = m_ulMark2;
            first->m_ulUserIndex1 = m_ulUserIndex1;
            first->m_ulUserIndex2 = m_ulUserIndex2;
        }
        break;
    case GK_NOTIFY_SPLIT:
        if (first && second) {
            GkTopology* pieces[2] = {first, second};
            for (GkTopology* piece : pieces) {
                // A split may reuse this element as one of the pieces; it already holds the
                // values.
                if (piece == this)
                    continue;
                piece->m_ulFlags = m_ulFlags;
                piece->m_ulMark = m_ulMark;
                piece->m_ulMark2 = m_ulMark2;
                piece->m_ulUserIndex1 = m_ulUserIndex1;
                piece->m_ulUserIndex2 = m_ulUserIndex2;
            }
        }
        break;
    case GK_NOTIFY_MERGE:
        // Announced on the element that goes away: the survivor keeps both
        // flag words and takes this element's marks and user indices.
        if (first && second) {
            second->m_ulFlags = m_ulFlags | first->m_ulFlags;
            second->m_ulMark = m_ulMark;
            second->m_ulMark2 = m_ulMark2;
            second->m_ulUserIndex1 = m_ulUserIndex1;
            second->m_ulUserIndex2 = m_ulUserIndex2;
        }
        break;
    default:
        break;
    }
    GkAObject::Notify(operation, p, q);
}

long GkTopology::GetType() const
{
    return GK_TYPE_TOPOLOGY;
}

int GkTopology::IsKindOf(long id) const
{
    return id == GK_TYPE_TOPOLOGY || GkAObject::IsKindOf(id);
}

void GkTopology::Dump() const
{
    gkos_WriteBuffer("GkTopology object\n");
}

GkShell* GkTopology::GetShell() const
{
    GK_REPORT(1001);
    return nullptr;
}

GkBrep* GkTopology::GetBrep() const
{
    GK_REPORT(1001);
    return nullptr;
}

// An element without a context (one made on the stack) has no counters:
// reported, and it never counts as marked.

void GkTopology::Mark()
{
    if (!m_pContext) {
        GK_REPORT(1001);
        return;
    }
    m_ulMark = m_pContext->GetCurrentMark();
}

unsigned long GkTopology::NewMark() const
{
    if (!m_pContext) {
        GK_REPORT(1001);
        return 0;
    }
    // Changes the context's counter only; this element keeps its old stamp until Mark is called.
    m_pContext->NewMark();
    return m_pContext->GetCurrentMark();
}

void GkTopology::Mark2()
{
    if (!m_pContext) {
        GK_REPORT(1001);
        return;
    }
    m_ulMark2 = m_pContext->GetCurrentMark2();
}

unsigned long GkTopology::NewMark2() const
{
    if (!m_pContext) {
        GK_REPORT(1001);
        return 0;
    }
    m_pContext->NewMark2();
    return m_pContext->GetCurrentMark2();
}
