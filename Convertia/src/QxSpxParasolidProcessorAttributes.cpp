// The attribute chains of faces, bodies and assemblies as neutral colours,
// names and identifiers; unsupported definitions are reported once each.

#include "QxSpxParasolidProcessor.h"
#include "QxParasolidInternal.h"

#include <cstdio>
#include <new>

namespace {

// ProcessAttributes walks a chain of nodes and gathers what ProcessAttribute makes of them into
// one list, in chain order. ProcessAttribute looks at the type number of the attribute's
// definition and builds a colour, a name or nothing. For other types it sends a warning and
// remembers the definition in reportedDefinitions, which is shared by later calls on the same
// processor. AddIdProperty puts an identifier on the same kind of list, independently of the
// chain.
char const* const s_source = "QxSpxParasolidProcessor";

// These are compared with "type_id" of the definition node, not with the node type that
// ProcessAttributes filters on.
int const s_colour = 8001;
int const s_name = 8017;

// Puts attribute at the end of list, or at its head when it is empty.
void my_Append(QxStdAutoPtr<QxSpxAttribute>& list, QxSpxAttribute* attribute)
{
    // An empty list has no head on which AddAttribute could be called, so the first attribute
    // becomes the head itself.
    if (list.get() == nullptr)
        list.reset(attribute);
    else
        list->AddAttribute(attribute);
}

// The one field of a colour or name attribute.
long my_OnlyField(QxStdVector<unsigned int> const& fields, unsigned int& field)
{
    // The count must be checked before fields[0] is read, since the vector may be empty.
    if (fields.size() != 1)
        PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    field = fields[0];
    return 1000;
}

} // namespace

// Builds the text one character at a time from a counted vector, so no terminator is needed.
// Earlier content of text is replaced, and an empty vector gives an empty string.
long QxConvertString(QxParasolidData const& node, QxStdString const& field, QxStdString& text)
{
    QxStdVector<char> characters;
    PS_PASS_ON(node.GetCharVector(field, characters));
    text = "";
    for (std::uint32_t i = 0; i < characters.size(); ++i)
        text += characters[i];
    PS_PASS_ON(QxFOIsOkay(text));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessAttributes(unsigned int first, QxStdAutoPtr<QxSpxAttribute>& list)
{
    QxParasolidLinkedListIterator chain(file, "next", first);
    // Index 0 ends the chain. Nodes of other types are passed over without ending the walk.
    for (unsigned int a = chain.Next(); a != 0; a = chain.Next()) {
        if (chain.GetNode()->GetType() != 81)
            continue;
        QxStdAutoPtr<QxSpxAttribute> made;
        // A failing attribute is dropped; its owner goes on without it.
        if (ProcessAttribute(a, made) == 1000 && made.get() != nullptr)
            my_Append(list, made.release());
    }
    return 1000;
}

// Success with an empty result is a valid outcome and means that there is nothing to attach; the
// caller therefore tests both the status and the pointer.
long QxSpxParasolidProcessor::ProcessAttribute(unsigned int index, QxStdAutoPtr<QxSpxAttribute>& result)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    QxStdVector<unsigned int> fields;
    PS_PASS_ON(node->GetPointerIndexVector(QxStdString("fields"), fields));
    QxParasolidData const* definition = nullptr;
    PS_PASS_ON(FollowPointer(*node, "definition", definition));
    int type = 0;
    PS_PASS_ON(definition->GetInt(QxStdString("type_id"), type));
    if (type == s_colour) {
        unsigned int field = 0;
        PS_PASS_ON(my_OnlyField(fields, field));
        QxParasolidData const* values = NodeOf(field);
        if (values == nullptr)
            PS_FAIL(1001);
        QxStdVector<double> rgb;
        PS_PASS_ON(values->GetDoubleVector(QxStdString("values"), rgb));
        // Fewer than three values make no colour.
        if (rgb.size() < 3)
            PS_FAIL(1001);
        // The components are scaled by 100, so 0.2, 0.5 and 1 become 20, 50 and 100. Values after
        // the third are ignored.
        QxSpxAttribute* colour = new (std::nothrow) QxSpxColor(100 * rgb[0], 100 * rgb[1], 100 * rgb[2]);
        if (colour == nullptr)
            PS_FAIL(1002);
        result.reset(colour);
        return 1000;
    }
    if (type == s_name) {
        unsigned int field = 0;
        PS_PASS_ON(my_OnlyField(fields, field));
        // A name without a value node is not an error; the attribute is simply left out.
        if (field == 0)
            return 1000;
        QxParasolidData const* values = NodeOf(field);
        if (values == nullptr)
            PS_FAIL(1001);
        QxStdString text;
        PS_PASS_ON(QxConvertString(*values, QxStdString("values"), text));
        QxStdAutoPtr<QxSpxNameProperty> name(new (std::nothrow) QxSpxNameProperty());
        if (name.get() == nullptr)
            PS_FAIL(1002);
        PS_PASS_ON(name->SetName(text));
        result.reset(name.release());
        return 1000;
    }
    unsigned int definitionIndex = 0;
    PS_PASS_ON(node->GetPointerIndex(QxStdString("definition"), definitionIndex));
    // The definition's index is the key, so 500 faces sharing one unsupported definition cause one
    // warning. Testing here also spares repeats the reading of the identifier.
    if (reportedDefinitions.find(definitionIndex) != reportedDefinitions.end())
        return 1000;
    QxParasolidData const* identifier = nullptr;
    PS_PASS_ON(FollowPointer(*definition, "identifier", identifier));
    QxStdString text;
    PS_PASS_ON(QxConvertString(*identifier, QxStdString("string"), text));
    QxStdString message("Don't know how to handle attribute type ");
    message += text;
    PS_PASS_ON(QxFOIsOkay(message));
    PS_PASS_ON(logger.Send(QX_MESSAGE_WARNING, message));
    // Recorded only after the message was sent; if sending fails, the next attribute with this
    // definition tries again.
    reportedDefinitions.insert(definitionIndex);
    PS_PASS_ON(QxFOIsOkay(reportedDefinitions));
    return 1000;
}

// Unlike a failing attribute in the chain, a failure here is returned to the caller.
long QxSpxParasolidProcessor::AddIdProperty(unsigned int index, QxStdAutoPtr<QxSpxAttribute>& list)
{
    QxParasolidIdentifier* id = new (std::nothrow) QxParasolidIdentifier(index);
    if (id == nullptr)
        PS_FAIL(1002);
    QxSpxAttribute* property = new (std::nothrow) QxSpxIdProperty(id);
    if (property == nullptr) {
        // No property was constructed to take id, so it still belongs to this routine and has to
        // be freed here.
        delete id;
        PS_FAIL(1002);
    }
    my_Append(list, property);
    return 1000;
}
