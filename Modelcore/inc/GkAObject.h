#ifndef GKAOBJECT_H
#define GKAOBJECT_H

// A kernel object that can carry attributes. The attribute slot is empty, holds
// one attribute, or holds an array of attributes in the order of attachment;
// once an array, it stays one.

#include "GkObject.h"

#include <cstdint>

class GkAttribute;
template <class T> class GkTA;

class GkAObject : public GkObject {
public:
    // Inline with the constructors built on it: polygon meshes make their
    // elements by the hundred thousand.
    GkAObject() : m_pAttributes(nullptr) {}
    // The copy keeps the context of its own allocation; the source's attributes
    // are offered to it by their behaviour.
    GkAObject(GkAObject const& source);
    // Inline too: a B-rep's teardown runs it for every element, and nearly
    // none has an attribute slot to release.
    virtual ~GkAObject()
    {
        if (m_pAttributes)
            my_ReleaseSlot();
    }

    virtual void Notify(GkNotifyOperation operation, void* first, void* second);
    virtual long GetType() const { return 12060; }
    virtual int IsKindOf(long id) const { return id == 12060 || GkObject::IsKindOf(id); }
    virtual void Dump() const;

    void AddAttribute(GkAttribute* attribute);
    // keep non-zero: the attribute must not delete itself when this was its last user.
    void RemoveAttribute(GkAttribute* attribute, int keep);
    GkAttribute* FindAttribute(unsigned long id) const;
    void GetAttributes(GkTA<GkAttribute*>& attributes) const;
    // False only for an object that carries no attribute, answered without
    // listing them: teardown passes ask it of every element of a mesh, and
    // nearly none carries one.
    int HasAttributeSlot() const { return m_pAttributes != nullptr; }

    // Takes the other's context and refers to the other's attribute slot,
    // without becoming a user of its attributes.
    GkAObject& operator=(GkAObject const& other);

private:
    // Polygon meshes free their elements in bulk, without destructors, once
    // the attributes are taken off: an emptied attribute list must go first.
    friend void gkpoly_ReleaseAttributeSlot(GkAObject* object);
    // The slot as stored: the low bit marks a slot borrowed through assignment,
    // which this object neither owns nor is listed in as a user.
    GkObject* my_Slot() const
    {
        return reinterpret_cast<GkObject*>(reinterpret_cast<uintptr_t>(m_pAttributes) & ~(uintptr_t)1);
    }
    int my_SlotBorrowed() const { return (int)(reinterpret_cast<uintptr_t>(m_pAttributes) & 1); }
    void my_SetSlot(GkObject* slot) { m_pAttributes = slot; }
    void my_ReleaseSlot();

    GkObject* m_pAttributes;
};

#endif
