// Kernel attributes into neutral properties.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectExportInternal.h"

#include "QxCommon.h"
#include "QxSpxObject.h"
#include "QxStdAutoPtr.h"

#include "GkAObject.h"
#include "GkAttribute.h"
#include "GkContext.h"
#include "GkTArray.h"

namespace {

// The text a name or comment attribute carries: an exchange string
// attribute, or a generic one holding the characters.
long my_Text(GkAttribute const* attribute, QxStdString& text)
{
    // The length is passed along with the address, so the characters need no terminator. No
    // address or a count of zero gives an empty text and still counts as success. The caller's
    // text is assigned only once the local copy has passed its check.
    char const* characters = attribute->GetCharacterElementsAddress();
    unsigned long const count = attribute->GetNumCharacterElements();
    QxStdString value;
    if (characters && count)
        value = QxStdString(characters, static_cast<std::uint32_t>(count));
    QXEXPORT_CHECK(QxFOIsOkay(value));
    text = value;
    QXEXPORT_CHECK(QxFOIsOkay(text));
    return 1000;
}

bool my_IsText(GkAttribute const* attribute)
{
    return attribute->IsKindOf(12951) || attribute->IsKindOf(12073);
}

// A new property of the kind holding the value.
template <class P, class Setter, class V>
long my_Make(Setter set, V const& value, QxSpxAttribute*& result)
{
    // The auto pointer holds the property until the setter has accepted the value. When the setter
    // fails, result is left as the caller set it, which is null when called from
    // ConvertGkAttribute.
    QxStdAutoPtr<P> property(new P());
    if (!property.get())
        QXEXPORT_FAIL(1002);
    QXEXPORT_CHECK((property.get()->*set)(value));
    result = property.release();
    return 1000;
}

// A property whose presence is the mark.
template <class P>
long my_Mark(QxSpxAttribute*& result)
{
    result = new P();
    if (!result)
        QXEXPORT_FAIL(1002);
    return 1000;
}

} // namespace

// Success with a null result means the attribute has no neutral counterpart: its number is not
// listed here, or its kind does not fit its number. Callers must therefore test the pointer as
// well as the status. A non-null result belongs to the caller.
long QxKalyxToSpxObject::ConvertGkAttribute(GkAttribute const* attribute, QxSpxAttribute*& result)
{
    result = nullptr;
    if (!attribute)
        QXEXPORT_FAIL(1006);
    // The class is told by its kind, never by the number alone: a host may
    // number an attribute of its own like one of ours.
    switch (attribute->GetAttributeID()) {
    case 100:
        if (attribute->IsKindOf(12072)) {
            GkVector3d const rgb = static_cast<GkVector3dAttribute const*>(attribute)->GetValue();
            // Each component is multiplied by 100, so (1.0, 0.5, 0.0) becomes (100, 50, 0).
            result = new QxSpxColor(rgb.x * 100.0, rgb.y * 100.0, rgb.z * 100.0);
            if (!result)
                QXEXPORT_FAIL(1002);
        }
        return 1000;
    case 9501:
    case 9502: {
        if (!my_IsText(attribute))
            return 1000;
        QxStdString text;
        QXEXPORT_CHECK(my_Text(attribute, text));
        if (attribute->GetAttributeID() == 9501)
            return my_Make<QxSpxNameProperty>(&QxSpxNameProperty::SetName, text, result);
        return my_Make<QxSpxCommentProperty>(&QxSpxCommentProperty::SetComment, text, result);
    }
    case 9508:
    case 9518:
    case 9510:
    case 9513:
    case 9514: {
        if (!attribute->IsKindOf(12071))
            return 1000;
        // Only the line font and the face number carry this value over. For the three marks below,
        // the attribute's existence is enough and its value plays no part.
        long const value = static_cast<GkLongAttribute const*>(attribute)->GetValue();
        switch (attribute->GetAttributeID()) {
        case 9508:
            return my_Make<QxSpxLineFont>(&QxSpxLineFont::SetLineFont, value, result);
        case 9518:
            return my_Make<QxSpxFaceNumberProperty>(&QxSpxFaceNumberProperty::SetFaceNumber, value, result);
        case 9510:
            return my_Mark<QxSpxBlankedProperty>(result);
        case 9513:
            return my_Mark<QxSpxExplodedProperty>(result);
        default:
            return my_Mark<QxSpxAnnotationProperty>(result);
        }
    }
    default:
        return 1000;
    }
}

// Hangs the whole chain on the neutral object in one call. An object without convertible
// attributes is left untouched and still reports success.
long QxKalyxToSpxObject::ConvertGkAttributes(GkAObject const* object, QxSpxObject* neutral)
{
    if (!object || !neutral)
        QXEXPORT_FAIL(1006);
    QxSpxAttribute* chain = nullptr;
    QXEXPORT_CHECK(ConvertGkAttributes(object, chain));
    if (chain)
        neutral->AddAttribute(chain);
    return 1000;
}

// Builds one chain from the convertible attributes and hands its head to the caller, who then owns
// it. The head is null when nothing converted or the object has no context, and also after a
// failure, because first is set only at the very end.
long QxKalyxToSpxObject::ConvertGkAttributes(GkAObject const* object, QxSpxAttribute*& first)
{
    first = nullptr;
    if (!object)
        QXEXPORT_FAIL(1006);
    GkContext const* context = object->GetContext();
    if (!context)
        return 1000;
    GkTA<GkAttribute*> attributes(*context);
    object->GetAttributes(attributes);
    QxStdAutoPtr<QxSpxAttribute> chain;
    for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
        QxSpxAttribute* property = nullptr;
        QXEXPORT_CHECK(ConvertGkAttribute(attributes[i], property));
        if (!property)
            continue;
        // The first property becomes the head and later ones are attached through it, so the head
        // pointer stays the same while the chain grows.
        if (chain.get())
            chain->AddAttribute(property);
        else
            chain.reset(property);
    }
    first = chain.release();
    return 1000;
}
