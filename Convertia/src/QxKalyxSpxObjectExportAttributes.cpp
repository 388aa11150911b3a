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

} // namespace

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
            result = new QxSpxColor(rgb.x * 100.0, rgb.y * 100.0, rgb.z * 100.0);
            if (!result)
                QXEXPORT_FAIL(1002);
        }
        return 1000;
    case 9501:
    case 9502:
        if (my_IsText(attribute)) {
            QxStdString text;
            QXEXPORT_CHECK(my_Text(attribute, text));
            if (attribute->GetAttributeID() == 9501) {
                QxStdAutoPtr<QxSpxNameProperty> name(new QxSpxNameProperty());
                if (!name.get())
                    QXEXPORT_FAIL(1002);
                QXEXPORT_CHECK(name->SetName(text));
                result = name.release();
            } else {
                QxStdAutoPtr<QxSpxCommentProperty> comment(new QxSpxCommentProperty());
                if (!comment.get())
                    QXEXPORT_FAIL(1002);
                QXEXPORT_CHECK(comment->SetComment(text));
                result = comment.release();
            }
        }
        return 1000;
    case 9508:
        if (attribute->IsKindOf(12071)) {
            QxStdAutoPtr<QxSpxLineFont> font(new QxSpxLineFont());
            if (!font.get())
                QXEXPORT_FAIL(1002);
            QXEXPORT_CHECK(font->SetLineFont(static_cast<GkLongAttribute const*>(attribute)->GetValue()));
            result = font.release();
        }
        return 1000;
    case 9518:
        if (attribute->IsKindOf(12071)) {
            QxStdAutoPtr<QxSpxFaceNumberProperty> number(new QxSpxFaceNumberProperty());
            if (!number.get())
                QXEXPORT_FAIL(1002);
            QXEXPORT_CHECK(number->SetFaceNumber(static_cast<GkLongAttribute const*>(attribute)->GetValue()));
            result = number.release();
        }
        return 1000;
    case 9510:
        if (attribute->IsKindOf(12071)) {
            result = new QxSpxBlankedProperty();
            if (!result)
                QXEXPORT_FAIL(1002);
        }
        return 1000;
    case 9513:
        if (attribute->IsKindOf(12071)) {
            result = new QxSpxExplodedProperty();
            if (!result)
                QXEXPORT_FAIL(1002);
        }
        return 1000;
    case 9514:
        if (attribute->IsKindOf(12071)) {
            result = new QxSpxAnnotationProperty();
            if (!result)
                QXEXPORT_FAIL(1002);
        }
        return 1000;
    default:
        return 1000;
    }
}

long QxKalyxToSpxObject::ConvertGkAttributes(GkAObject const* object, QxSpxObject* neutral)
{
    if (!object || !neutral)
        QXEXPORT_FAIL(1006);
    GkContext const* context = object->GetContext();
    if (!context)
        return 1000;
    GkTA<GkAttribute*> attributes(*context);
    object->GetAttributes(attributes);
    for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
        QxSpxAttribute* property = nullptr;
        QXEXPORT_CHECK(ConvertGkAttribute(attributes[i], property));
        if (property)
            neutral->AddAttribute(property);
    }
    return 1000;
}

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
        if (chain.get())
            chain->AddAttribute(property);
        else
            chain.reset(property);
    }
    first = chain.release();
    return 1000;
}
