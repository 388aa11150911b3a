// Field values, nodes and field readers of Parasolid transmit files.

#include "QxParasolidAuto.h"
#include "QxParasolidFile.h"

#include "QxParasolidInternal.h"

#include <cstring>
#include <iostream>
#include <new>

namespace {

// Stores the field values of transmit-file nodes and moves them between those nodes and a token
// reader or writer. The traits, datums, node accessors and field readers are all expanded from the
// one list QX_PARASOLID_KINDS, so they stay in step. On reading, a field reader takes a value
// through its kind's trait and hands it to the node, which wraps it in a heap datum and puts it in
// the slot that the name index gives for the field; writing goes the same way backwards. Nodes
// refer to their index and share it, so it must outlive them. Status 1000 means success
// throughout.
char const* const s_source = "QxParasolidAuto";

// One element as the dumps write it: bytes as characters, the rest as numbers
// or records.
void my_Dump(unsigned char v) { std::cout << static_cast<char>(v); }
void my_Dump(char v) { std::cout << v; }
void my_Dump(bool v) { std::cout << v; }
void my_Dump(short v) { std::cout << v; }
void my_Dump(int v) { std::cout << v; }
void my_Dump(unsigned int v) { std::cout << v; }
void my_Dump(double v) { std::cout << v; }
void my_Dump(QxPsInterval const& v) { std::cout << v; }
void my_Dump(QxPsVector const& v) { std::cout << v; }
void my_Dump(QxPsBox const& v) { std::cout << v; }

} // namespace

std::ostream& operator<<(std::ostream& stream, QxPsInterval const& interval)
{
    return stream << "(" << interval.first << ", " << interval.second << ")";
}

std::ostream& operator<<(std::ostream& stream, QxPsVector const& vector)
{
    return stream << "(" << vector.x << ", " << vector.y << ", " << vector.z << ")";
}

std::ostream& operator<<(std::ostream& stream, QxPsBox const& box)
{
    return stream << "[" << box.intervals[0] << ", " << box.intervals[1] << ", " << box.intervals[2] << "]";
}

// ---------------------------------------------------------------------------
// Kind traits
// ---------------------------------------------------------------------------

#define PS_TRAIT_DEF(K, T, P, CODE, L)                                                                     \
    long QxParasolidKind##K::Read(QxParasolidReader& reader, T& value) { return reader.Read##K(value); }   \
    long QxParasolidKind##K::Write(QxParasolidWriter& writer, P value) { return writer.Write##K(value); }  \
    long QxParasolidKind##K::Set(QxParasolidData& node, QxStdString const& name, P value)                  \
    {                                                                                                      \
        return node.Set##K(name, value);                                                                   \
    }                                                                                                      \
    long QxParasolidKind##K::Get(QxParasolidData const& node, QxStdString const& name, T& value)           \
    {                                                                                                      \
        return node.Get##K(name, value);                                                                   \
    }                                                                                                      \
    long QxParasolidKind##K::SetRun(QxParasolidData& node, QxStdString const& name, QxStdVector<T> const& run) \
    {                                                                                                      \
        return node.Set##K##Vector(name, run);                                                             \
    }                                                                                                      \
    long QxParasolidKind##K::GetRun(QxParasolidData const& node, QxStdString const& name, QxStdVector<T>& run) \
    {                                                                                                      \
        return node.Get##K##Vector(name, run);                                                             \
    }
// Each trait forwards to the reader, writer and node methods that carry its kind's name, so the
// templates below are written once over K. A kind added to the list therefore needs matching
// methods on all three classes, with the run forms on the node.
QX_PARASOLID_KINDS(PS_TRAIT_DEF)
#undef PS_TRAIT_DEF

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

template <class K>
void QxParasolidScalarDatum<K>::DebugDump() const
{
    my_Dump(value);
}

template <class K>
long QxParasolidScalarDatum<K>::MakeCopy(QxParasolidDatum*& copy) const
{
    QxParasolidDatum* made = new (std::nothrow) QxParasolidScalarDatum<K>(value);
    if (made == nullptr)
        PS_FAIL(1002);
    copy = made;
    return 1000;
}

template <class K>
void QxParasolidVectorDatum<K>::DebugDump() const
{
    std::cout << "[";
    for (std::uint32_t i = 0; i < values.size(); ++i) {
        // A blank goes before each element but the first: three ints print as [1 2 3] and an empty
        // run as [].
        if (i != 0)
            std::cout << " ";
        my_Dump(values[i]);
    }
    std::cout << "]";
}

// Copies the whole run and then asks the copy for its state, because the vector reports a failed
// assignment through QxFOIsOkay and not by itself. On failure the values are cleared, and the
// status returned is that of the failed copy, not that of the cleared vector.
template <class K>
long QxParasolidVectorDatum<K>::SetValues(QxStdVector<typename K::Value> const& given)
{
    values = given;
    long status = QxFOIsOkay(values);
    if (status != 1000) {
        values.clear();
        QxFOIsOkay(values);
        PS_FAIL(status);
    }
    return 1000;
}

// The datum is built empty and filled afterwards, since filling can fail and a constructor could
// not return a status. The holder frees it when SetValues fails, and copy is set only once the run
// is in place; the caller then owns it.
template <class K>
long QxParasolidVectorDatum<K>::MakeCopy(QxParasolidDatum*& copy) const
{
    QxStdAutoPtr<QxParasolidVectorDatum<K>> made(new (std::nothrow) QxParasolidVectorDatum<K>());
    if (made.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(made->SetValues(values));
    copy = made.release();
    return 1000;
}

#define PS_VALUE_INSTANCES(K, T, P, CODE, L)                                   \
    template class QxParasolidScalarDatum<QxParasolidKind##K>;                 \
    template class QxParasolidVectorDatum<QxParasolidKind##K>;
// The member bodies stand in a source file, so other sources can link only to the kinds
// instantiated here.
QX_PARASOLID_KINDS(PS_VALUE_INSTANCES)
#undef PS_VALUE_INSTANCES

// ---------------------------------------------------------------------------
// Field-name index
// ---------------------------------------------------------------------------

long QxParasolidDataMapIndex::GetIndex(QxStdString const& name, unsigned int& slot) const
{
    PS_PASS_ON(QxFOIsOkay(name));
    // A caller that asks for names in slot order takes this path each time: after slot 2 was
    // returned hint is 3, and the next name costs one string comparison instead of a map search. A
    // wrong hint does no harm because the name is compared, and the range check covers a hint one
    // past the last slot. Lookups move hint even though the method is const, so reading through a
    // shared index also writes to it.
    if (hint < bySlot.size() && std::strcmp(bySlot[hint], name.c_str()) == 0) {
        slot = hint++;
        return 1000;
    }
    QxStringMap<unsigned int>::Entry const* found = names.Find(name);
    if (found == names.End())
        PS_FAIL(1001);
    slot = found->second;
    // Points just past the name found, so that in-order lookups pick up the quick path again from
    // here.
    hint = slot + 1;
    return 1000;
}

// Gives a new name the next free slot: the first name gets 0, the second 1. Slots are not
// renumbered later, which lets nodes filled earlier keep their arrays while the index grows. A
// name that is already present is refused, as a second slot would hide the value stored under the
// first.
long QxParasolidDataMapIndex::AddIndex(QxStdString const& name)
{
    if (names.Find(name) != names.End())
        PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    // The size is taken before the insertion, so the slot number equals the position the name gets
    // in bySlot. Both containers must grow together or the hint would compare against the wrong
    // name.
    PS_PASS_ON(names.SetValue(name, names.size()));
    // The map's own copy of the name, which lives as long as the index.
    bySlot.push_back(names.Find(name)->first.get());
    PS_PASS_ON(QxFOIsOkay(bySlot));
    return 1000;
}

// Looks a name up as GetIndex does, but adds one that is not there yet. Storing a value uses this
// method and fetching one uses GetIndex, so asking a node for an unknown field does not grow the
// table its fellow nodes share.
long QxParasolidDataMapIndex::GetOrCreateIndex(QxStdString const& name, unsigned int& slot)
{
    PS_PASS_ON(QxFOIsOkay(name));
    if (hint < bySlot.size() && std::strcmp(bySlot[hint], name.c_str()) == 0) {
        slot = hint++;
        return 1000;
    }
    QxStringMap<unsigned int>::Entry const* found = names.Find(name);
    if (found == names.End()) {
        PS_PASS_ON(AddIndex(name));
        // AddIndex gives back no slot, so the name is looked up again.
        found = names.Find(name);
        if (found == names.End())
            PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    }
    slot = found->second;
    hint = slot + 1;
    return 1000;
}

// ---------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------

#define PS_BASE_REFUSE(K, T, P, CODE, L)                                                      \
    long QxParasolidData::Set##K(QxStdString const&, P) { PS_FAIL(1001); }                    \
    long QxParasolidData::Set##K##Vector(QxStdString const&, QxStdVector<T> const&) { PS_FAIL(1001); } \
    long QxParasolidData::Get##K(QxStdString const&, T&) const { PS_FAIL(1001); }             \
    long QxParasolidData::Get##K##Vector(QxStdString const&, QxStdVector<T>&) const { PS_FAIL(1001); }
// The base node refuses every typed access with 1001. QxParasolidDataMap overrides the whole set
// from the same kind list, so a new kind gets its refusal and its override together.
QX_PARASOLID_KINDS(PS_BASE_REFUSE)
#undef PS_BASE_REFUSE

QxParasolidDataMap::QxParasolidDataMap(int type, QxParasolidDataMapIndex& index)
    : QxParasolidData(type), index(index), slots()
{
}

// The node owns its datums. Slots without a value are null, which delete accepts; a vector in a
// failed state is not walked at all.
QxParasolidDataMap::~QxParasolidDataMap()
{
    if (QxFOIsOkay(slots) != 1000)
        return;
    for (std::uint32_t i = 0; i < slots.size(); ++i)
        delete slots[i];
}

// Grows this node's slots to the size of the shared index, which other nodes may have extended
// since the last call. With 3 slots and 5 names, slots 3 and 4 are added and set to null, the mark
// for a field this node has no value for. It does not shrink the array.
long QxParasolidDataMap::EnsureDataIsSetup()
{
    std::uint32_t have = slots.size();
    std::uint32_t want = index.GetSize();
    if (have >= want)
        return 1000;
    slots.resize(want);
    PS_PASS_ON(QxFOIsOkay(slots));
    for (std::uint32_t i = have; i < want; ++i)
        slots[i] = nullptr;
    return 1000;
}

// Takes ownership of value on every path, failures included, so a caller passes a fresh datum and
// forgets it. Null stands for a failed allocation, which is why SetScalar can hand over the result
// of new without a test of its own.
long QxParasolidDataMap::Store(QxStdString const& name, QxParasolidDatum* value)
{
    QxStdAutoPtr<QxParasolidDatum> held(value);
    if (value == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(QxFOIsOkay(name));
    unsigned int slot = 0;
    PS_PASS_ON(index.GetOrCreateIndex(name, slot));
    // The slot can lie beyond this node's array when the name is new or came in through another
    // node, so the array must grow before it is indexed.
    PS_PASS_ON(EnsureDataIsSetup());
    // Setting a field again replaces the earlier datum, whatever its kind was.
    delete slots[slot];
    slots[slot] = held.release();
    return 1000;
}

// Lends out the stored datum; the node stays its owner, and the pointer is good until the field is
// set again or the node goes. An unknown name, a field without a value here and a value of another
// kind all give 1001, so a caller cannot tell them apart.
long QxParasolidDataMap::Find(QxStdString const& name, int code, QxParasolidDatum const*& value) const
{
    PS_PASS_ON(QxFOIsOkay(name));
    unsigned int slot = 0;
    PS_PASS_ON(index.GetIndex(name, slot));
    // The comparison of the code is what makes the static casts in GetScalar and GetRun valid. The
    // slot may be past the end when another node added the name after this node was filled.
    if (slot >= slots.size() || slots[slot] == nullptr || slots[slot]->GetType() != code)
        PS_FAIL(1001);
    value = slots[slot];
    return 1000;
}

template <class K>
long QxParasolidDataMap::SetScalar(QxStdString const& name, typename K::Param value)
{
    PS_PASS_ON(Store(name, new (std::nothrow) QxParasolidScalarDatum<K>(value)));
    return 1000;
}

// The run is copied into the new datum before Store is called, so a copy that fails leaves the
// field's earlier value in the node.
template <class K>
long QxParasolidDataMap::SetRun(QxStdString const& name, QxStdVector<typename K::Value> const& values)
{
    QxStdAutoPtr<QxParasolidVectorDatum<K>> made(new (std::nothrow) QxParasolidVectorDatum<K>());
    if (made.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(made->SetValues(values));
    PS_PASS_ON(Store(name, made.release()));
    return 1000;
}

template <class K>
long QxParasolidDataMap::GetScalar(QxStdString const& name, typename K::Value& value) const
{
    QxParasolidDatum const* found = nullptr;
    PS_PASS_ON(Find(name, K::Code, found));
    value = static_cast<QxParasolidScalarDatum<K> const*>(found)->GetValue();
    return 1000;
}

template <class K>
long QxParasolidDataMap::GetRun(QxStdString const& name, QxStdVector<typename K::Value>& values) const
{
    QxParasolidDatum const* found = nullptr;
    // A run answers to its element kind's code plus one: a kind with code 4 would have runs of
    // code 5. Codes in the kind list must leave that gap, or a run could pass for a single value
    // of the next kind.
    PS_PASS_ON(Find(name, K::Code + 1, found));
    values = static_cast<QxParasolidVectorDatum<K> const*>(found)->GetValues();
    PS_PASS_ON(QxFOIsOkay(values));
    return 1000;
}

#define PS_NODE_DEF(K, T, P, CODE, L)                                                              \
    long QxParasolidDataMap::Set##K(QxStdString const& name, P value)                              \
    {                                                                                              \
        return SetScalar<QxParasolidKind##K>(name, value);                                         \
    }                                                                                              \
    long QxParasolidDataMap::Set##K##Vector(QxStdString const& name, QxStdVector<T> const& values) \
    {                                                                                              \
        return SetRun<QxParasolidKind##K>(name, values);                                           \
    }                                                                                              \
    long QxParasolidDataMap::Get##K(QxStdString const& name, T& value) const                       \
    {                                                                                              \
        return GetScalar<QxParasolidKind##K>(name, value);                                         \
    }                                                                                              \
    long QxParasolidDataMap::Get##K##Vector(QxStdString const& name, QxStdVector<T>& values) const \
    {                                                                                              \
        return GetRun<QxParasolidKind##K>(name, values);                                           \
    }
// Virtual methods cannot be templates, so each named override is a one-line step to the template
// that does the work.
QX_PARASOLID_KINDS(PS_NODE_DEF)
#undef PS_NODE_DEF

long QxParasolidDataMap::GetKeysOfType(QxParasolidDatumType kind, QxStdVector<QxStdString>& names) const
{
    // Walks every name of the shared index, not just this node's fields. One name without a value
    // here fails the call with 1001, and the names found up to then are already in the list. The
    // list is not cleared first, so matches are added to what the caller passed in.
    for (QxStringMap<unsigned int>::Entry const* e = index.Begin(); e != index.End(); ++e) {
        unsigned int slot = e->second;
        if (slot >= slots.size() || slots[slot] == nullptr)
            PS_FAIL(1001);
        if (slots[slot]->GetType() == kind) {
            QxStdString name(e->first.get());
            PS_PASS_ON(QxFOIsOkay(name));
            names.push_back(name);
            PS_PASS_ON(QxFOIsOkay(names));
        }
    }
    for (std::uint32_t i = 0; i < names.size(); ++i)
        PS_PASS_ON(QxFOIsOkay(names[i]));
    return 1000;
}

// The copy uses the same index, so its datums must sit at the same slots. Empty slots are
// therefore pushed as null instead of being left out; dropping one would shift all later values to
// the wrong names.
long QxParasolidDataMap::MakeCopy(QxParasolidData*& copy) const
{
    QxStdAutoPtr<QxParasolidDataMap> made(new (std::nothrow) QxParasolidDataMap(GetType(), index));
    if (made.get() == nullptr)
        PS_FAIL(1002);
    for (std::uint32_t i = 0; i < slots.size(); ++i) {
        QxParasolidDatum* value = nullptr;
        if (slots[i] != nullptr)
            PS_PASS_ON(slots[i]->MakeCopy(value));
        made->slots.push_back(value);
        long status = QxFOIsOkay(made->slots);
        // After a failed push the new datum belongs to no container, so it is freed by hand.
        if (status != 1000) {
            delete value;
            PS_FAIL(status);
        }
    }
    copy = made.release();
    return 1000;
}

// Lists each name of the shared index, so a field that only other nodes have shows up here as
// NULL.
void QxParasolidDataMap::DebugDump(bool withType) const
{
    if (withType)
        std::cout << "Node type: " << GetType() << "\n";
    for (QxStringMap<unsigned int>::Entry const* e = index.Begin(); e != index.End(); ++e) {
        std::cout << "    " << e->first.get() << ": ";
        unsigned int slot = e->second;
        if (slot < slots.size() && slots[slot] != nullptr)
            slots[slot]->DebugDump();
        else
            std::cout << "NULL";
        std::cout << "\n";
    }
}

// ---------------------------------------------------------------------------
// Field readers
// ---------------------------------------------------------------------------

void QxParasolidDatumIO::SetLength(unsigned int)
{
    // Base version for field readers without a length of their own; a call that lands here is a
    // programming error. Only the run field that the layout reports as variable is meant to get a
    // length.
    qx_assert(false, s_source, __LINE__);
}

unsigned int QxParasolidDatumIO::GetLength() const
{
    qx_assert(false, s_source, __LINE__);
    return 0;
}

long QxParasolidDatumIO::SetFieldName(QxStdString const& name)
{
    PS_PASS_ON(QxFOIsOkay(name));
    fieldName = name;
    PS_PASS_ON(QxFOIsOkay(fieldName));
    return 1000;
}

namespace {

// Picks the form of the field from its count: 0 is a single value, 1 a run whose length each node
// gives, and n from 2 up a run of exactly n. A fixed run of one element has no count of its own.
// The count must not be negative, since it is cast to unsigned; Make checks that.
template <class K>
QxParasolidDatumIO* my_MakeReader(int count)
{
    if (count == 0)
        return new (std::nothrow) QxParasolidScalarIO<K>();
    if (count == 1)
        return new (std::nothrow) QxParasolidRunIO<K>();
    return new (std::nothrow) QxParasolidFixedRunIO<K>(static_cast<std::uint32_t>(count));
}

} // namespace

// The kind is matched against the letters of the kind list, and an unknown letter or a negative
// count gives 1001 with result untouched. On success result owns the new reader, which still has
// to be given its field name.
long QxParasolidDatumIO::Make(char kind, int count, QxStdAutoPtr<QxParasolidDatumIO>& result)
{
    if (count < 0)
        PS_FAIL(1001);
    QxParasolidDatumIO* made = nullptr;
    switch (kind) {
#define PS_MAKE_CASE(K, T, P, CODE, L)                                         \
    case L:                                                                    \
        made = my_MakeReader<QxParasolidKind##K>(count);                       \
        break;
        QX_PARASOLID_KINDS(PS_MAKE_CASE)
#undef PS_MAKE_CASE
    default:
        PS_FAIL(1001);
    }
    result.reset(made);
    if (result.get() == nullptr)
        PS_FAIL(1002);
    return 1000;
}

template <class K>
long QxParasolidScalarIO<K>::Read(QxParasolidReader& reader, QxParasolidData& node)
{
    typename K::Value value{};
    PS_PASS_ON(K::Read(reader, value));
    PS_PASS_ON(K::Set(node, GetFieldName(), value));
    return 1000;
}

// A node that lacks the field, or holds it as another kind, fails at Get, before anything of this
// field reaches the writer.
template <class K>
long QxParasolidScalarIO<K>::Write(QxParasolidWriter& writer, QxParasolidData const& node)
{
    typename K::Value value{};
    PS_PASS_ON(K::Get(node, GetFieldName(), value));
    PS_PASS_ON(K::Write(writer, value));
    return 1000;
}

namespace {

// Elements are appended as they arrive: a length taken from the file never
// reserves storage, so a lying count ends at the end of the input instead.
template <class K>
long my_ReadRun(QxParasolidReader& reader, QxParasolidData& node, QxStdString const& name, std::uint32_t n)
{
    QxStdVector<typename K::Value> run;
    for (std::uint32_t i = 0; i < n; ++i) {
        typename K::Value element{};
        PS_PASS_ON(K::Read(reader, element));
        run.push_back(element);
        PS_PASS_ON(QxFOIsOkay(run));
    }
    // The node gets the run only after all n elements have arrived, so a run that breaks off
    // stores nothing. With n at 0 an empty run is stored and the field still counts as present.
    PS_PASS_ON(K::SetRun(node, name, run));
    return 1000;
}

// The run must hold at least n elements, which is not tested here: one caller passes the run's own
// size and the other compares with its count first.
template <class K>
long my_WriteRun(QxParasolidWriter& writer, QxStdVector<typename K::Value> const& run, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i)
        PS_PASS_ON(K::Write(writer, run[i]));
    return 1000;
}

} // namespace

// Uses the length last given to SetLength. The reader object serves all nodes of its type, so the
// length has to be set anew for each node before its fields are read.
template <class K>
long QxParasolidRunIO<K>::Read(QxParasolidReader& reader, QxParasolidData& node)
{
    PS_PASS_ON(my_ReadRun<K>(reader, node, GetFieldName(), length));
    return 1000;
}

// Goes by the size of the stored run and not by length, which still belongs to whichever node was
// read last.
template <class K>
long QxParasolidRunIO<K>::Write(QxParasolidWriter& writer, QxParasolidData const& node)
{
    QxStdVector<typename K::Value> run;
    PS_PASS_ON(K::GetRun(node, GetFieldName(), run));
    PS_PASS_ON(my_WriteRun<K>(writer, run, run.size()));
    return 1000;
}

template <class K>
long QxParasolidFixedRunIO<K>::Read(QxParasolidReader& reader, QxParasolidData& node)
{
    PS_PASS_ON(my_ReadRun<K>(reader, node, GetFieldName(), count));
    return 1000;
}

template <class K>
long QxParasolidFixedRunIO<K>::Write(QxParasolidWriter& writer, QxParasolidData const& node)
{
    QxStdVector<typename K::Value> run;
    PS_PASS_ON(K::GetRun(node, GetFieldName(), run));
    // A reader of this field takes exactly count elements and finds no length in the stream. A
    // shorter run is therefore refused, and of a longer one only the first count elements are
    // written: with a count of 3, a run of 5 loses its last two.
    if (run.size() < count)
        PS_FAIL(1001);
    PS_PASS_ON(my_WriteRun<K>(writer, run, count));
    return 1000;
}

#define PS_IO_INSTANCES(K, T, P, CODE, L)                                      \
    template class QxParasolidScalarIO<QxParasolidKind##K>;                    \
    template class QxParasolidRunIO<QxParasolidKind##K>;                       \
    template class QxParasolidFixedRunIO<QxParasolidKind##K>;
// QxParasolidFile.cpp also names the run readers, in the dynamic casts that find a run's kind, so
// they are needed there for every kind in the list.
QX_PARASOLID_KINDS(PS_IO_INSTANCES)
#undef PS_IO_INSTANCES
