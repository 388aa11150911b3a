// Converts property and colour records into attributes, and turns membership in a layer group into
// a level attribute on the member. The processor methods build one attribute from their record,
// read the associated attributes behind it and only then hand it out; success with a null result
// means that the property is ignored. The group method works per member instead and collects its
// results in p_stored_attributes, a map from directory entry number to a chain of attributes.
// Counts taken from a record are held against its size before values are stored.
#define QX_IGES_SOURCE "QxSpxIgesProcessor"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxIges.h"

#include <cstdint>
#include <new>

// Property entities, colour definitions and layer groups become attributes of
// the objects made for the entities that refer to them, not objects of their
// own.

namespace {

// A count read from the file must fit the values that follow it: anything
// else would read defaults for ever.
long my_CheckCount(std::int32_t count, QxFFDIterator const& iterator, QxFreeFormattedData const& record)
{
    // Tested first, because the cast to unsigned below would turn a negative count into a huge
    // one.
    if (count < 0)
        return QX_FAIL(1001);
    // Gives 0 when the iterator is at or past the end, where a plain subtraction would wrap. With
    // 10 values and the iterator at 4, up to 6 may follow. The iterator must already have moved
    // off the count.
    std::uint32_t const remaining = record.Size() > iterator.Position() ? record.Size() - iterator.Position() : 0;
    if (static_cast<std::uint32_t>(count) > remaining)
        return QX_FAIL(1001);
    return 1000;
}

// Levels given to the members of a group labelled as a layer.
std::uint32_t const s_layerBase = 100000000;

// Whether the stored chain's levels end with this one: a group that names a
// member more than once puts it on the group's layer once, instead of
// growing a list that every later copy of the member's object carries.
bool my_EndsWithLevel(QxSpxAttribute const* chain, unsigned int level)
{
    for (QxSpxAttribute const* a = chain; a; a = a->GetNextAttribute()) {
        // Other attributes in the chain are passed over; the first level attribute found gives the
        // answer.
        if (a->GetType() != QxSpxLevel::TypeNumber)
            continue;
        QxStdVector<unsigned int> const& levels = static_cast<QxSpxLevel const*>(a)->GetLevels();
        // The size is tested first because size() - 1 would wrap on an empty list. Levels 3,
        // 100000007 end with 100000007, but 100000007, 3 do not: only the last level is compared.
        return levels.size() != 0 && levels[levels.size() - 1] == level;
    }
    return false;
}

} // namespace

// ===========================================================================
// Property entity (406) and colour definition (314)
// ===========================================================================

long QxSpxIgesProcessor::Process406(QxStdAutoPtr<QxSpxAttribute>& out)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    std::int32_t const form = p_entry.formNumber;
    QxStdAutoPtr<QxSpxAttribute> made;

    if (form == 1) {
        int const count = iterator.GetInteger(0);
        QX_CHECK(iterator++);
        QX_CHECK(my_CheckCount(count, iterator, p_parameters));
        QxStdVector<long> levels;
        levels.Reserve(static_cast<std::uint32_t>(count));
        // The containers report a failed allocation through QxFOIsOkay, so it is asked after each
        // step that may grow them.
        QX_CHECK(QxFOIsOkay(levels));
        for (int i = 0; i < count; ++i) {
            levels.push_back(iterator.GetInteger(0));
            QX_CHECK(QxFOIsOkay(levels));
            QX_CHECK(iterator++);
        }
        QxSpxLevel* level = new (std::nothrow) QxSpxLevel;
        if (!level)
            return QX_FAIL(1002);
        // The auto pointer takes over before SetLevels can fail. The typed pointer is kept only to
        // reach the derived class's setter.
        made.reset(level);
        QX_CHECK(level->SetLevels(levels));
    } else if (form == 15 || form == 7222) {
        // Steps over value 1, so the text is taken from value 2.
        QX_CHECK(iterator++);
        QxStdString const text = iterator.GetString(QxStdString());
        if (QxFOIsOkay(text) != 1000)
            return QX_FAIL(1002);
        QX_CHECK(iterator++);
        if (form == 15) {
            QxSpxNameProperty* name = new (std::nothrow) QxSpxNameProperty;
            if (!name)
                return QX_FAIL(1002);
            made.reset(name);
            QX_CHECK(name->SetName(text));
        } else {
            QxSpxCommentProperty* comment = new (std::nothrow) QxSpxCommentProperty;
            if (!comment)
                return QX_FAIL(1002);
            made.reset(comment);
            QX_CHECK(comment->SetComment(text));
        }
    } else if (form == 7223) {
        QX_CHECK(iterator++);
        long const number = iterator.GetInteger(0);
        QX_CHECK(iterator++);
        QxSpxFaceNumberProperty* face = new (std::nothrow) QxSpxFaceNumberProperty;
        if (!face)
            return QX_FAIL(1002);
        made.reset(face);
        QX_CHECK(face->SetFaceNumber(number));
    } else if (form >= 5001) {
        // Forms 7222 and 7223 are above 5001 as well, so their branches have to stay ahead of this
        // one.
        int const count = iterator.GetInteger(0);
        QX_CHECK(iterator++);
        if (count < 0)
            return QX_FAIL(1001);
        // Values 2 to count + 1 must all be reals before any is taken.
        for (std::int64_t position = 2; position <= static_cast<std::int64_t>(count) + 1; ++position) {
            // Value 1 is the count, so a count of 3 checks positions 2, 3 and 4. The 64-bit
            // position keeps count + 1 from overflowing, and this test also bounds the count
            // before memory is reserved for it.
            if (position >= static_cast<std::int64_t>(p_parameters.Size()))
                return QX_FAIL(1001);
            // A value of another type does not fail the import; the property is dropped and
            // success returned.
            if (p_parameters.GetTag(static_cast<std::uint32_t>(position)) != FFDReal) {
                out.reset(nullptr);
                return 1000;
            }
        }
        QxStdVector<double> values;
        values.Reserve(static_cast<std::uint32_t>(count));
        QX_CHECK(QxFOIsOkay(values));
        for (int i = 0; i < count; ++i) {
            values.push_back(iterator.GetReal(0.0));
            QX_CHECK(QxFOIsOkay(values));
            QX_CHECK(iterator++);
        }
        QxSpxDoublesProperty* doubles = new (std::nothrow) QxSpxDoublesProperty;
        if (!doubles)
            return QX_FAIL(1002);
        made.reset(doubles);
        // The form number is stored with the values, since many forms share this one attribute
        // class.
        QX_CHECK(doubles->SetDoubles(static_cast<unsigned int>(form), values));
    } else {
        out.reset(nullptr);
        return 1000;
    }
    // The branches that get here have left the iterator behind their own values, which is where
    // the associated lists begin. The result is handed out only if this succeeds.
    QX_CHECK(ReadAssociatedAttributes(iterator));
    out.reset(made.release());
    return 1000;
}

long QxSpxIgesProcessor::Process314(QxStdAutoPtr<QxSpxAttribute>& out)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    // IGES gives the components as percentages from 0 to 100; they are passed on as read.
    double const red = iterator.GetReal(0.0);
    QX_CHECK(iterator++);
    double const green = iterator.GetReal(0.0);
    QX_CHECK(iterator++);
    double const blue = iterator.GetReal(0.0);
    QX_CHECK(iterator++);
    // The colour name is not kept, but it stands before the associated lists and must be stepped
    // over.
    QX_CHECK(iterator++); // CNAME
    QxStdAutoPtr<QxSpxAttribute> made(new (std::nothrow) QxSpxColor(red, green, blue));
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(ReadAssociatedAttributes(iterator));
    out.reset(made.release());
    return 1000;
}

// ===========================================================================
// Stored attributes and layer groups
// ===========================================================================

long QxSpxIges::StoreAttribute(unsigned int de, QxSpxAttribute* attribute)
{
    // Takes ownership at once, so the attribute is freed on a failure as well and the caller must
    // not touch it after the call.
    QxStdAutoPtr<QxSpxAttribute> held(attribute);
    if (!held.get())
        return QX_FAIL(1007);
    auto* found = p_stored_attributes.find(de);
    // An entry may exist with a null pointer; it is then filled below like a new one.
    if (found != p_stored_attributes.end() && found->second) {
        // The map keeps pointing to the first attribute, and later ones are added to its chain.
        found->second->AddAttribute(held.release());
        return 1000;
    }
    // Indexing inserts an empty slot if there is none. The map is checked before the slot is
    // written, because the insertion itself may have failed.
    QxSpxAttribute*& slot = p_stored_attributes[de];
    QX_CHECK(QxFOIsOkay(p_stored_attributes));
    slot = held.release();
    return 1000;
}

long QxSpxIges::Process402Layer(QxIgesDirectoryEntry const& entry, QxFreeFormattedData const& parameters)
{
    std::int32_t const form = entry.formNumber;
    // These are the group forms of entity 402; its other forms are passed over without an error.
    if (form != 1 && form != 7 && form != 14 && form != 15)
        return 1000;
    // The label must match in full, including the three blanks that pad it to eight characters.
    bool const layer = entry.entityLabel == "   LAYER";
    // Subscript 7 gives level 100000007. The sum is done in 64 bits so that a large subscript
    // cannot overflow a signed int.
    unsigned int const layerNumber =
        static_cast<unsigned int>(static_cast<std::int64_t>(s_layerBase) + entry.entitySubscriptNumber);

    QxFFDIterator iterator(parameters);
    QX_CHECK(iterator++);
    int const count = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    QX_CHECK(my_CheckCount(count, iterator, parameters));
    for (int i = 0; i < count; ++i) {
        int const member = iterator.GetInteger(0);
        QX_CHECK(iterator++);
        // A null or negative pointer names no entity.
        if (member <= 0)
            continue;
        unsigned int const de = static_cast<unsigned int>(member);
        if (layer) {
            QxSpxAttribute* stored = nullptr;
            QX_CHECK(GetStoredAttributes(de, stored));
            if (stored) {
                // Only a repeat of the level added last is skipped. The chain is changed in place
                // and stays in the map.
                if (!my_EndsWithLevel(stored, layerNumber))
                    AddLevel(stored, layerNumber);
            } else {
                QxSpxLevel* level = new (std::nothrow) QxSpxLevel;
                if (!level)
                    return QX_FAIL(1002);
                // The holder frees the level if SetLevel fails; after that StoreAttribute takes it
                // over.
                QxStdAutoPtr<QxSpxAttribute> holder(level);
                QX_CHECK(level->SetLevel(layerNumber));
                QX_CHECK(StoreAttribute(de, holder.release()));
            }
        }
        // Done for every group form accepted above, whether or not the group is labelled as a
        // layer.
        if (!IndependentEntity(de)) {
            p_dependent_in_group.insert(de);
            QX_CHECK(QxFOIsOkay(p_dependent_in_group));
        }
    }
    return 1000;
}
