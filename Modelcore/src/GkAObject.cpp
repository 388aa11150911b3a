#include "GkAObject.h"

#include "GkAttribute.h"
#include "GkContext.h"
#include "GkTArray.h"

#include <new>

namespace {

// Most objects carry few attributes: gathering them needs no allocation.
const unsigned long kStackAttributes = 64;

int my_is_single(GkObject const* slot)
{
    return slot->IsKindOf(12070);
}

// Attributes living in a context that holds attribute handling back are
// neither copied nor told of notifications.
int my_held_back(GkAttribute const* attribute)
{
    GkContext const* context = attribute->GetContext();
    return context && context->GetAttributeHold();
}

// Hands each attribute of the object, in order, to act; the walk ends at the
// first attribute that is held back.
template <class Act>
void my_for_each_live_attribute(GkAObject const& object, Act act)
{
    GkAttribute* buffer[kStackAttributes];
    GkTA<GkAttribute*> attributes(kStackAttributes, buffer, 0);
    object.GetAttributes(attributes);
    for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
        GkAttribute* attribute = attributes[i];
        if (!attribute)
            continue;
        if (my_held_back(attribute))
            break;
        act(attribute);
    }
}

} // namespace

GkAObject::GkAObject(GkAObject const& source) : GkObject(), m_pAttributes(nullptr)
{
    // Nearly every copy is of an object without attributes (the curves and
    // surfaces of a whole B-rep copy): an empty slot has nothing to offer.
    if (source.my_Slot())
        my_for_each_live_attribute(source, [&](GkAttribute* attribute) { attribute->Copy(&source, this); });
}

void GkAObject::my_ReleaseSlot()
{
    GkObject* slot = my_Slot();
    int borrowed = my_SlotBorrowed();
    m_pAttributes = nullptr;
    // A slot taken over by assignment belongs to the object assigned from.
    if (!slot || borrowed)
        return;
    if (my_is_single(slot)) {
        static_cast<GkAttribute*>(slot)->RemoveUser(this, 0);
        return;
    }
    GkTA<GkAttribute*>* array = static_cast<GkTA<GkAttribute*>*>(slot);
    for (unsigned long i = 0; i < array->GetSize(); ++i) {
        GkAttribute* attribute = (*array)[i];
        if (attribute)
            attribute->RemoveUser(this, 0);
    }
    delete array;
}

void gkpoly_ReleaseAttributeSlot(GkAObject* object)
{
    if (object)
        object->my_ReleaseSlot();
}

void GkAObject::AddAttribute(GkAttribute* attribute)
{
    GK_ASSERT(attribute != nullptr);
    if (!attribute)
        return;
    if (FindAttribute(attribute->GetAttributeID()) == attribute)
        return;
    // A heap that gives out on the way leaves the object and the attribute as
    // they were: an object must never hold an attribute that does not list it
    // among its users, which would then never be deleted, or be deleted under it.
    GkObject* const before = m_pAttributes;
    GkTA<GkAttribute*>* made = nullptr;
    GkTA<GkAttribute*>* grown = nullptr;
    try {
        // Attaching to an object that only views another object's slot gives it a
        // slot of its own; the shared one is left to its owner.
        if (my_SlotBorrowed())
            m_pAttributes = nullptr;

        GkObject* slot = my_Slot();
        if (!slot) {
            my_SetSlot(attribute);
        } else if (my_is_single(slot)) {
            GkTA<GkAttribute*>* array;
            if (m_pContext)
                array = new (*m_pContext) GkTA<GkAttribute*>(*m_pContext);
            else
                array = new GkTA<GkAttribute*>(0, nullptr, 0);
            made = array;
            array->SetDataSize(4);
            array->Add(static_cast<GkAttribute*>(slot));
            array->Add(attribute);
            my_SetSlot(array);
        } else {
            static_cast<GkTA<GkAttribute*>*>(slot)->Add(attribute);
            grown = static_cast<GkTA<GkAttribute*>*>(slot);
        }
        attribute->AddUser(this);
    } catch (std::bad_alloc const&) {
        if (grown && grown->GetSize() && (*grown)[grown->GetSize() - 1] == attribute)
            grown->RemoveAt(grown->GetSize() - 1, 1);
        if (!grown)
            m_pAttributes = before;
        delete made;
        throw;
    }
}

void GkAObject::RemoveAttribute(GkAttribute* attribute, int keep)
{
    GkObject* slot = my_Slot();
    // An object viewing another object's slot carries no attribute of its own.
    if (!slot || my_SlotBorrowed()) {
        GK_REPORT(1001);
        return;
    }
    if (my_is_single(slot)) {
        if (slot != attribute) {
            GK_REPORT(1001);
            return;
        }
        my_SetSlot(nullptr);
        attribute->RemoveUser(this, keep);
        return;
    }
    GkTA<GkAttribute*>* array = static_cast<GkTA<GkAttribute*>*>(slot);
    unsigned long index;
    if (!array->FindElement(attribute, index)) {
        GK_REPORT(1001);
        return;
    }
    array->RemoveAt(index, 1);
    if (attribute)
        attribute->RemoveUser(this, keep);
}

GkAttribute* GkAObject::FindAttribute(unsigned long id) const
{
    // Looked up where the attributes live: the mesh algorithms ask this for
    // every vertex and edge they touch, and a copy of the list costs more
    // than the search.
    GkObject* slot = my_Slot();
    if (!slot)
        return nullptr;
    if (my_is_single(slot)) {
        GkAttribute* attribute = static_cast<GkAttribute*>(slot);
        return attribute->GetAttributeID() == id ? attribute : nullptr;
    }
    const GkTA<GkAttribute*>& attributes = *static_cast<const GkTA<GkAttribute*>*>(slot);
    for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
        GkAttribute* attribute = attributes[i];
        if (attribute && attribute->GetAttributeID() == id)
            return attribute;
    }
    return nullptr;
}

void GkAObject::GetAttributes(GkTA<GkAttribute*>& attributes) const
{
    attributes.ReSet();
    GkObject* slot = my_Slot();
    if (!slot)
        return;
    if (my_is_single(slot))
        attributes.Add(static_cast<GkAttribute*>(slot));
    else
        attributes.Append(*static_cast<GkTA<GkAttribute*>*>(slot));
}

void GkAObject::Notify(GkNotifyOperation operation, void* first, void* second)
{
    if (my_Slot()) {
        GkAObject* one = static_cast<GkAObject*>(first);
        GkAObject* two = static_cast<GkAObject*>(second);
        my_for_each_live_attribute(*this, [&](GkAttribute* attribute) {
            switch (operation) {
            case GK_NOTIFY_COPY:
                attribute->Copy(this, one);
                break;
            case GK_NOTIFY_SPLIT:
                attribute->Split(this, one, two);
                break;
            case GK_NOTIFY_MERGE:
                attribute->Merge(this, one, two);
                break;
            case GK_NOTIFY_PRE_EDIT:
                attribute->Edit(this);
                break;
            case GK_NOTIFY_DESTROY:
                attribute->Destruction(this);
                break;
            default:
                break;
            }
        });
    }
    GkObject::Notify(operation, first, second);
}

void GkAObject::Dump() const
{
    gkos_WriteBuffer("GkAObject - attributes =\n");
    GkAttribute* buffer[kStackAttributes];
    GkTA<GkAttribute*> attributes(kStackAttributes, buffer, 0);
    GetAttributes(attributes);
    for (unsigned long i = 0; i < attributes.GetSize(); ++i)
        if (attributes[i])
            attributes[i]->Dump();
}

GkAObject& GkAObject::operator=(GkAObject const& other)
{
    GkObject::operator=(other);
    GkObject* shared = other.my_Slot();
    if (&other == this || shared == my_Slot())
        return *this;
    // The attributes this object carried let it go, as on its destruction, so
    // that none of them keeps listing an object that no longer refers to it.
    my_ReleaseSlot();
    if (shared)
        m_pAttributes = reinterpret_cast<GkObject*>(reinterpret_cast<uintptr_t>(shared) | 1);
    return *this;
}
