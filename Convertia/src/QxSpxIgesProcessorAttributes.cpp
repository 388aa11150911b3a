// Turns the presentation data of an IGES entity into a chain of neutral attributes and hangs it on
// the converted object. Attributes gathers three sources in turn: the chain stored in the context
// for the entity, the properties named by its trailing pointers, and the values of its directory
// entry. Referenced colour and property entities are requested through QxSpxIges::Process, which
// builds a further processor and may recurse, so the context keeps a set of entities in progress.
// Chains are raw pointers that pass from owner to owner, with guards freeing them on early
// returns.
#define QX_IGES_SOURCE "QxSpxIgesProcessor"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxIges.h"

#include <cstdint>
#include <cstdio>
#include <new>

// The presentation and identity of an IGES entity as a neutral attribute
// chain: what its directory entry says, what its trailing property pointers
// name, and the levels layer groups stored for it beforehand.

namespace {

// Entities and properties nested deeper than this (the same bound as the
// entity dispatch) are no presentation a writer means: the chain ends there,
// as a cycle does, instead of running the call stack out.
std::uint32_t const s_maxAttributeNesting = 256;

// Colours 1 to 8 of the directory entry, red, green, blue in percent.
double const s_colorTable[8][3] = {
    {0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {100, 100, 0}, {100, 0, 100}, {0, 100, 100}, {100, 100, 100}};

// The DE number a negative directory field points to (the field is minus it).
unsigned int my_PointedDE(std::int32_t field)
{
    // Widening comes before the negation because the lowest 32-bit value has no positive
    // counterpart in 32 bits. A field of -17 gives DE 17.
    return static_cast<unsigned int>(-static_cast<std::int64_t>(field));
}

// A chain under construction goes with any early return; a finished one is
// handed on by setting the held pointer to null.
struct ChainGuard {
    // Held by reference, so the guard frees whatever the variable points to at scope exit, not
    // what it held at construction. The variable must therefore be null or owned at that moment.
    QxSpxAttribute*& chain;
    ~ChainGuard() { delete chain; }
};

// Makes a default-constructed T; exhausted memory comes back as status 1002 with a null pointer
// instead of an exception.
template <class T>
long my_New(T*& made)
{
    made = new (std::nothrow) T;
    if (!made)
        return QX_FAIL(1002);
    return 1000;
}

} // namespace

// ===========================================================================
// Chains
// ===========================================================================

long AddAttribute(QxSpxAttribute*& chain, QxSpxAttribute* attribute)
{
    // A null attribute counts as success, so callers can pass on the result of a request that
    // yielded nothing without testing it.
    if (!attribute)
        return 1000;
    if (!chain)
        chain = attribute;
    else
        chain->AddAttribute(attribute);
    return 1000;
}

// Puts the number into each level attribute already in the chain, and appends a new one if there
// is none. An empty chain is refused because the new attribute would have no head to hang from.
long AddLevel(QxSpxAttribute* chain, unsigned int level)
{
    if (!chain)
        return QX_FAIL(1007);
    bool found = false;
    for (QxSpxAttribute* a = chain; a; a = a->GetNextAttribute()) {
        if (a->GetType() != QxSpxLevel::TypeNumber)
            continue;
        found = true;
        QX_CHECK(static_cast<QxSpxLevel*>(a)->AddLevel(level));
    }
    if (found)
        return 1000;
    QxSpxLevel* made = nullptr;
    QX_CHECK(my_New(made));
    // The holder frees the new attribute if SetLevel fails, since it joins the chain only
    // afterwards.
    QxStdAutoPtr<QxSpxAttribute> holder(made);
    QX_CHECK(made->SetLevel(level));
    chain->AddAttribute(holder.release());
    return 1000;
}

// Takes ownership of the chain on success and failure alike, so a caller must not touch or delete
// it afterwards. Level numbers go into the first level attribute the object already has; other
// attributes are moved over one by one.
long AddAttributesAndMergeLevels(QxSpxObject* object, QxSpxAttribute* chain)
{
    if (!chain)
        return 1000;
    QxStdAutoPtr<QxSpxAttribute> rest(chain);
    if (!object)
        return QX_FAIL(1007);
    QxSpxLevel* level = nullptr;
    for (QxSpxAttribute* a = object->GetFirstAttribute(); a && !level; a = a->GetNextAttribute())
        if (a->GetType() == QxSpxLevel::TypeNumber)
            level = static_cast<QxSpxLevel*>(a);
    if (!level) {
        // With no level on the object there is nothing to merge into, so the chain is attached
        // whole.
        object->AddAttribute(rest.release());
        return 1000;
    }
    while (rest.get()) {
        QxSpxAttribute* head = rest.release();
        // The successor must be secured before the head is unlinked, as the head no longer leads
        // to it afterwards.
        rest.reset(head->GetNextAttribute());
        QxStdAutoPtr<QxSpxAttribute> single(head->Unlink());
        if (single->GetType() != QxSpxLevel::TypeNumber) {
            object->AddAttribute(single.release());
            continue;
        }
        // The numbers belong to the detached attribute, which is freed at the end of this pass. If
        // it holds 5 and 7, both are added to the object's level attribute and the emptied-out
        // carrier is dropped.
        QxStdVector<unsigned int> const& numbers = static_cast<QxSpxLevel*>(single.get())->GetLevels();
        for (std::uint32_t i = 0; i < numbers.size(); ++i)
            QX_CHECK(level->AddLevel(numbers[i]));
    }
    return 1000;
}

// ===========================================================================
// Directory-entry attributes
// ===========================================================================

long QxSpxIgesProcessor::MakeIdAttribute(unsigned int de, QxSpxAttribute*& out)
{
    out = nullptr;
    QxStdAutoPtr<QxGTIgesIdentifier> id(new (std::nothrow) QxGTIgesIdentifier(de));
    if (!id.get())
        return QX_FAIL(1002);
    QX_CHECK(QxFOIsOkay(*id));
    QxSpxIdProperty* property = new (std::nothrow) QxSpxIdProperty(id.get());
    if (!property)
        return QX_FAIL(1002);
    // The identifier is let go only once the property that holds it exists; until then a failed
    // allocation still frees it.
    id.release();
    out = property;
    return 1000;
}

// Builds the chain in a local head and sets out only at the end, so a failure leaves out null and
// frees what was made.
long QxSpxIgesProcessor::MakeAttributesFromDirectory(QxIgesDirectoryEntry const& entry, QxSpxAttribute*& out)
{
    out = nullptr;
    QxSpxAttribute* head = nullptr;
    ChainGuard guard{head};

    // In IGES, 0 is independent and 2 logically dependent. Physically dependent entities (1 and 3)
    // get no identity here.
    if (entry.subordinateEntitySwitch == 0 || entry.subordinateEntitySwitch == 2) {
        QxSpxAttribute* id = nullptr;
        QX_CHECK(MakeIdAttribute(p_de, id));
        AddAttribute(head, id);
    }
    if (entry.entityUseFlag == 1) {
        QxSpxAnnotationProperty* annotation = nullptr;
        QX_CHECK(my_New(annotation));
        AddAttribute(head, annotation);
    }
    // An empty label and one of eight blanks both count as no label, but a non-zero subscript is
    // enough to keep the attribute.
    QxStdString const& label = entry.entityLabel;
    if ((!(label == "") && !(label == "        ")) || entry.entitySubscriptNumber != 0) {
        QxSpxLabel* made = nullptr;
        QX_CHECK(my_New(made));
        // Joining the chain before the value is set puts the attribute under the guard, so a
        // failing setter does not leak it. The level, line weight and line font below follow the
        // same order.
        AddAttribute(head, made);
        QX_CHECK(made->SetLabel(label, entry.entitySubscriptNumber));
    }
    // Composite curves and subfigure instances under global defer leave their
    // presentation to the entities they hold.
    bool const deferred = entry.hierarchy == 1 && (entry.entityType == 102 || entry.entityType == 408);
    if (!deferred) {
        // A negative number points to a colour entity: -45 requests DE 45. If that request yields
        // nothing, the null result is ignored. Zero and numbers above 8 add no colour.
        if (entry.colorNumber < 0) {
            QxStdAutoPtr<QxSpxAttribute> color;
            QX_CHECK(p_context.Process(my_PointedDE(entry.colorNumber), color));
            AddAttribute(head, color.release());
        } else if (entry.colorNumber >= 1 && entry.colorNumber <= 8) {
            // Numbers count from 1 and rows from 0: colour 2 takes row 1, which is pure red.
            double const* rgb = s_colorTable[entry.colorNumber - 1];
            QxSpxColor* made = new (std::nothrow) QxSpxColor(rgb[0], rgb[1], rgb[2]);
            if (!made)
                return QX_FAIL(1002);
            AddAttribute(head, made);
        }
        if (entry.level < 0) {
            QxStdAutoPtr<QxSpxAttribute> level;
            QX_CHECK(p_context.Process(my_PointedDE(entry.level), level));
            AddAttribute(head, level.release());
        } else if (entry.level > 0) {
            QxSpxLevel* made = nullptr;
            QX_CHECK(my_New(made));
            AddAttribute(head, made);
            QX_CHECK(made->SetLevel(static_cast<unsigned int>(entry.level)));
        }
        if (entry.lineWeightNumber != 0) {
            // Zero gradations are taken as one to avoid dividing by zero. With a maximum width of
            // 1.0, 8 gradations and weight number 2, the width is 1.0 / 8 * 2 = 0.25.
            double const gradations = p_global.lineWeightGradations == 0 ? 1.0 : p_global.lineWeightGradations;
            QxSpxLineWeight* made = nullptr;
            QX_CHECK(my_New(made));
            AddAttribute(head, made);
            QX_CHECK(made->SetLineWeight(p_global.maxLineWidth / gradations * entry.lineWeightNumber));
        }
        if (entry.lineFontPattern != 0) {
            QxSpxLineFont* made = nullptr;
            QX_CHECK(my_New(made));
            AddAttribute(head, made);
            // Patterns outside 1 to 5, negative ones included, all become font 6.
            long const font = (entry.lineFontPattern >= 1 && entry.lineFontPattern <= 5) ? entry.lineFontPattern : 6;
            QX_CHECK(made->SetLineFont(font));
        }
        if (entry.blankStatus != 0) {
            QxSpxBlankedProperty* made = nullptr;
            QX_CHECK(my_New(made));
            AddAttribute(head, made);
        }
    }
    out = head;
    // Clearing the head disarms the guard; without this the chain just handed out would be deleted
    // on return.
    head = nullptr;
    return 1000;
}

long QxSpxIgesProcessor::AddAttributesFromDirectory(QxSpxObject* object)
{
    if (!object)
        return 1000;
    QxSpxAttribute* chain = nullptr;
    QX_CHECK(MakeAttributesFromDirectory(p_entry, chain));
    if (chain)
        QX_CHECK(AddAttributesAndMergeLevels(object, chain));
    return 1000;
}

// ===========================================================================
// Associated data
// ===========================================================================

long QxSpxIgesProcessor::ReadAssociatedAttributes(unsigned int de, QxFFDIterator& iterator, QxSpxAttribute*& out)
{
    out = nullptr;
    QxIgesAITEPAInfo info;
    long status = info.CreateFromParameterData(iterator);
    if (status == 1000)
        status = QxFOIsOkay(info);
    // Unreadable associated data costs the entity its properties, not its conversion: a warning is
    // logged and success returned with a null chain. Running out of memory is the exception and
    // ends with 1002.
    if (status != 1000) {
        char text[96];
        std::snprintf(text, sizeof text, "Problem reading associated data, entity %d (no directory info available)",
                      static_cast<int>(de));
        QX_CHECK(p_context.GetLogger()->SendWithReason(QX_MESSAGE_WARNING, text, status));
        if (status == 1002) {
            QX_CHECK(p_context.GetLogger()->Send(QX_MESSAGE_ERROR,
                                                 "Cannot continue when out of memory.  Aborting processing"));
            return QX_FAIL(1002);
        }
        return 1000;
    }
    QX_CHECK(p_context.SetAssociatedData(de, info));
    QxSpxAttribute* head = nullptr;
    ChainGuard guard{head};
    for (std::uint32_t i = 0; i < info.propertyPointers.size(); ++i) {
        QxStdAutoPtr<QxSpxAttribute> property;
        QX_CHECK(p_context.Process(info.propertyPointers[i], property));
        AddAttribute(head, property.release());
    }
    out = head;
    head = nullptr;
    return 1000;
}

// Wanted for its side effects: the iterator advances and the associated data is recorded in the
// context, while the attributes are discarded.
long QxSpxIgesProcessor::ReadAssociatedAttributes(QxFFDIterator& iterator)
{
    QxSpxAttribute* chain = nullptr;
    QX_CHECK(ReadAssociatedAttributes(p_de, iterator, chain));
    delete chain;
    return 1000;
}

long QxSpxIgesProcessor::ReadAssociatedAttributes(QxSpxObject* object, QxFFDIterator& iterator)
{
    QxSpxAttribute* chain = nullptr;
    QX_CHECK(ReadAssociatedAttributes(p_de, iterator, chain));
    if (!chain)
        return 1000;
    // Without an object the data has still been read and recorded; just the chain has to be freed.
    if (!object) {
        delete chain;
        return 1000;
    }
    object->AddAttribute(chain);
    return 1000;
}

// The directory comes last because its step merges levels: a level already brought in by the
// stored chain or a property receives the directory's level number instead of a second level
// attribute being added.
long QxSpxIgesProcessor::Attributes(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object)
{
    QxSpxAttribute* stored = nullptr;
    QX_CHECK(p_context.GetStoredAttributes(p_de, stored));
    if (stored && object.get()) {
        // The stored chain stays with the context, so the object gets a copy. A copy that fails
        // midway may be partly built and is deleted.
        QxSpxAttribute* copy = nullptr;
        long status = stored->MakeCopyChain(copy);
        if (status != 1000) {
            delete copy;
            return QX_FAIL(status);
        }
        object->AddAttribute(copy);
    }
    QX_CHECK(ReadAssociatedAttributes(object.get(), iterator));
    QX_CHECK(AddAttributesFromDirectory(object.get()));
    return 1000;
}

long QxSpxIgesProcessor::AttributesAndTransformations(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object)
{
    QX_CHECK(Attributes(iterator, object));
    QX_CHECK(ApplyTransformation(object.get()));
    return 1000;
}

// ===========================================================================
// Attribute requests
// ===========================================================================

long QxSpxIgesProcessor::Process(QxStdAutoPtr<QxSpxAttribute>& out)
{
    switch (p_entry.entityType) {
    case 314:
        QX_CHECK(Process314(out));
        return 1000;
    case 406:
        QX_CHECK(Process406(out));
        return 1000;
    default:
        // Other entity types are no error; they yield an empty result.
        out.reset(nullptr);
        return 1000;
    }
}

// Drops the inner status and reports success, so callers must look at the pointer, not the status,
// to learn whether an attribute was made.
long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxAttribute>& out)
{
    // A property that cannot be had leaves the referring entity without it.
    ProcessInternal(de, out);
    return 1000;
}

long QxSpxIges::ProcessInternal(unsigned int de, QxStdAutoPtr<QxSpxAttribute>& out)
{
    if (!DirectoryPresent(de))
        return 2315;
    if (!ParametersPresent(de))
        return 2316;
    // Colour and property entities read their own property lists through this
    // request: a list that leads back to an entity on the current path, or one
    // nested without end, gives no attribute.
    // The set is settled after the marks of finished scopes before it is read.
    QX_CHECK(p_in_process.IsOkay());
    // If property A lists B and B lists A, the second request for A finds its mark and stops, and
    // B is finished without A.
    if (p_in_process.find(de) != p_in_process.end())
        return 2325;
    // The size of the set serves as the nesting depth: with 256 entities marked, the next one is
    // refused.
    if (p_in_process.size() >= s_maxAttributeNesting)
        return 2325;
    if (!TakeProcessorRun(GetParameters(de)))
        return 1001;
    // The mark has to live until the processor returns, since nested requests made during that
    // call are checked against it. It is set after the refusals above, so those leave no mark
    // behind.
    QxMarkBeingProcessed mark(de, p_in_process);
    QX_CHECK(mark.IsOkay());
    QxSpxIgesProcessor processor(*this, de, p_file->GetGlobalSection(), GetDirectory(de), GetParameters(de));
    return processor.Process(out);
}
