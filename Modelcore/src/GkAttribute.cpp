/*
 * Attaches extra data to objects and decides what becomes of it when those objects are copied,
 * split, merged or saved. Each attribute lists its users, and its behaviour value settles whether
 * another object gets a copy or the same attribute, and whether the attribute dies with its last
 * user. Copy, Split and Merge all end in GiveTo, which relies on MakeCopy of the concrete kind.
 * For files, the attributes of an object become a list of indices into a common table, written and
 * read by GkAttributeData.
 */
#include "GkAttribute.h"

#include "GkDatabaseIO.h"
#include "GkMapPtrToPtr.h"
#include "GkObjDelete.h"
#include "gkos_memory.h"

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <new>
#include <ostream>

namespace {

// Most attributes have few users: gathering them needs no allocation.
const unsigned long kStackUsers = 16;
// The same for the attributes of one object, gathered in my_extract.
const unsigned long kStackAttributes = 64;

// Counts and indices of the attribute index lists read from a file must lie
// below this bound (a table of 4,194,304 entries), so that a damaged file
// cannot make the reader grow a list or the table without bound.
const unsigned long kIndexLimit = 1UL << 22;

// Binary index values are read in blocks of this many, so that a list grows
// only as far as the file actually holds values.
const unsigned long kReadBlock = 256;

// Reports a failure of this family under its own name, whatever the file.
void my_report(long code, int line)
{
    gkos_ErrorMessage(code, "GkAttribute", line, (unsigned short const*)0);
}

// Gives two messages: the text under code 1003, then the plain 1001 report. The casts change only
// the pointer type; the characters stay narrow.
void my_report_corrupt(char const* text, int line)
{
    gkos_ErrorMessage(1003L, reinterpret_cast<unsigned short const*>("GkAttribute"), (unsigned long)line,
                      reinterpret_cast<unsigned short const*>(text));
    my_report(1001L, line);
}

} // namespace

// ---- GkAttribute ------------------------------------------------------------

GkAttribute::GkAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : m_lAttributeID(id), m_eBehavior(behaviour), m_Users(0, nullptr, 0)
{
    m_Users.SetContext(GetContext());
}

// Takes over the id and the behaviour but not the users: a copy starts attached to nothing, and
// the derived copy constructors inherit this.
GkAttribute::GkAttribute(GkAttribute const& other)
    : GkObject(), m_lAttributeID(other.m_lAttributeID), m_eBehavior(other.m_eBehavior), m_Users(0, nullptr, 0)
{
    m_Users.SetContext(GetContext());
}

GkAttribute::~GkAttribute()
{
    // The users are walked in a local copy because detaching an attribute can shrink m_Users,
    // which would make an index into it skip entries.
    if (m_Users.GetSize()) {
        GkAObject* buffer[kStackUsers];
        GkTA<GkAObject*> users(kStackUsers, buffer, 0);
        users.Append(m_Users);
        for (unsigned long i = 0; i < users.GetSize(); ++i)
            if (users[i])
                users[i]->RemoveAttribute(this, 1);
    }
}

void GkAttribute::Dump() const
{
    gkos_WriteBuffer("GkAttribute\n");
}

void GkAttribute::AddUser(GkAObject* user)
{
    unsigned long index;
    if (m_Users.FindElement(user, index))
        my_report(1001L, __LINE__);
    m_Users.Add(user);
}

// May delete this attribute: when the last user goes, keep is 0 and the behaviour is one of the
// two DELETE kinds. A caller that passes 0 must not touch the attribute afterwards. With keep set,
// or with a KEEP behaviour, it lives on without users.
void GkAttribute::RemoveUser(GkAObject* user, int keep)
{
    unsigned long index;
    if (!m_Users.FindElement(user, index)) {
        my_report(1001L, __LINE__);
        return;
    }
    m_Users.RemoveAt(index, 1);
    if (m_Users.GetSize() == 0 && !keep && m_eBehavior != GK_ATTR_COPY_KEEP && m_eBehavior != GK_ATTR_SHARE_KEEP)
        delete this;
}

void GkAttribute::GetUsers(GkTA<GkAObject*>& users) const
{
    users.ReSet();
    users.Append(m_Users);
}

// Kinds that carry values need their own version; through this one they would be copied as a plain
// attribute and lose their values.
GkAttribute* GkAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) GkAttribute(m_lAttributeID, m_eBehavior);
}

// The COPY behaviours attach a new attribute made by MakeCopy, the SHARE behaviours attach this
// very one, and any other value attaches nothing.
void GkAttribute::GiveTo(GkAObject* object)
{
    switch (m_eBehavior) {
    case GK_ATTR_COPY_DELETE:
    case GK_ATTR_COPY_KEEP: {
        // An object that already has an attribute with this id keeps its own, and no copy is made.
        if (object->FindAttribute(m_lAttributeID))
            return;
        // The copy lives where the object lives; an object without a context
        // takes it in this attribute's context.
        GkContext const* context = object->GetContext() ? object->GetContext() : GetContext();
        if (!context) {
            my_report(1001L, __LINE__);
            return;
        }
        // A refused attachment leaves the copy unattached (see AddAttribute).
        GkAttribute* copy = MakeCopy(*context);
        // Until it is attached the copy belongs to nobody, so running out of memory here would
        // leak it.
        try {
            object->AddAttribute(copy);
        } catch (std::bad_alloc const&) {
            delete copy;
            throw;
        }
        return;
    }
    case GK_ATTR_SHARE_DELETE:
    case GK_ATTR_SHARE_KEEP:
        object->AddAttribute(this);
        return;
    default:
        return;
    }
}

void GkAttribute::Copy(GkAObject const*, GkAObject* copy)
{
    GK_ASSERT(copy != nullptr);
    if (copy)
        GiveTo(copy);
}

// A piece that is the split object itself is passed over, since it already carries this attribute.
void GkAttribute::Split(GkAObject* object, GkAObject* first, GkAObject* second)
{
    GK_ASSERT(first != nullptr);
    GK_ASSERT(second != nullptr);
    // A missing piece gets nothing; the other piece still does.
    if (first && first != object)
        GiveTo(first);
    if (second && second != object)
        GiveTo(second);
}

// Only the last object receives anything, and its own attribute of the same id wins over this one.
void GkAttribute::Merge(GkAObject*, GkAObject*, GkAObject* second)
{
    GK_ASSERT(second != nullptr);
    if (!second || second->FindAttribute(m_lAttributeID))
        return;
    GiveTo(second);
}

// Registered factories are asked first, in order, and the first one that returns an attribute
// decides. A factory can therefore take over the built-in ids 100 and 106 as well; returning null
// passes the record on.
GkAttribute* GkAttribute::CreateAttribute(GkContext const& context, unsigned long id, GkAttributeBehaviorType behaviour,
                                          GkTA<long> const& longs, GkTA<double> const& doubles,
                                          GkTA<char> const& characters)
{
    GkTA<void*>* factories = context.GetAttributeCallbacks();
    if (factories) {
        for (unsigned long i = 0; i < factories->GetSize(); ++i) {
            GkAttributeFactory factory = reinterpret_cast<GkAttributeFactory>(factories->GetAt(i));
            if (!factory)
                continue;
            GkAttribute* made = factory(context, id, behaviour, longs, doubles, characters);
            if (made)
                return made;
        }
    }
    // Doubles {1.5, 2.5} give the vector (1.5, 2.5, 0); a fourth value would be ignored, as are
    // the longs and characters.
    if (id == 100) {
        // Missing components of a short record read as 0.
        double v[3] = {0.0, 0.0, 0.0};
        for (unsigned long i = 0; i < 3 && i < doubles.GetSize(); ++i)
            v[i] = doubles.GetAt(i);
        return new (context) GkVector3dAttribute(100, GkVector3d(v[0], v[1], v[2]), behaviour);
    }
    if (id == 106) {
        long v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (unsigned long i = 0; i < 8 && i < longs.GetSize(); ++i)
            v[i] = longs.GetAt(i);
        return new (context) GkTagAttribute(106, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], behaviour);
    }
    // Any other id keeps all three arrays as they came, so its data is not lost for want of a
    // special class.
    return new (context) GkGenericAttribute(id, behaviour, longs, doubles, characters);
}

// ---- GkLongAttribute --------------------------------------------------------

GkLongAttribute::GkLongAttribute(unsigned long id, long value, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_lValue(value)
{
}

void GkLongAttribute::Dump() const
{
    gkos_WriteLong("GkLongAttribute =", (unsigned long)m_lValue);
}

// The copy is always GK_ATTR_COPY_DELETE, whatever the behaviour here, so it goes away with its
// last user. Kinds copied through their copy constructor keep their behaviour instead.
GkAttribute* GkLongAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) GkLongAttribute(m_lAttributeID, m_lValue, GK_ATTR_COPY_DELETE);
}

// ---- GkVector3dAttribute ----------------------------------------------------

GkVector3dAttribute::GkVector3dAttribute(unsigned long id, GkVector3d const& value, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_dValue{value.x, value.y, value.z}
{
}

GkVector3dAttribute::GkVector3dAttribute(GkVector3dAttribute const& other)
    : GkAttribute(other), m_dValue{other.m_dValue[0], other.m_dValue[1], other.m_dValue[2]}
{
}

void GkVector3dAttribute::Dump() const
{
    gkos_WriteBuffer("GkVector3dAttribute - ");
    GetValue().Dump();
    gkos_WriteBuffer("\n");
}

GkAttribute* GkVector3dAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) GkVector3dAttribute(m_lAttributeID, GetValue(), GK_ATTR_COPY_DELETE);
}

// ---- GkGenericAttribute -----------------------------------------------------

GkGenericAttribute::GkGenericAttribute(unsigned long id, GkAttributeBehaviorType behaviour, GkTA<long> const& longs,
                                       GkTA<double> const& doubles, GkTA<char> const& characters)
    : GkAttribute(id, behaviour), m_Longs(0, nullptr, 0), m_Doubles(0, nullptr, 0), m_Characters(0, nullptr, 0)
{
    my_Fill(longs, doubles, characters);
}

GkGenericAttribute::GkGenericAttribute(GkGenericAttribute const& other)
    : GkAttribute(other), m_Longs(0, nullptr, 0), m_Doubles(0, nullptr, 0), m_Characters(0, nullptr, 0)
{
    my_Fill(other.m_Longs, other.m_Doubles, other.m_Characters);
}

// Serves both constructors and expects empty arrays, since Append adds to what is there. The
// contexts must be set before the first Append, which may need memory.
void GkGenericAttribute::my_Fill(GkTA<long> const& longs, GkTA<double> const& doubles, GkTA<char> const& characters)
{
    // The arrays' memory comes from the attribute's context.
    m_Longs.SetContext(GetContext());
    m_Doubles.SetContext(GetContext());
    m_Characters.SetContext(GetContext());
    m_Longs.Append(longs);
    m_Doubles.Append(doubles);
    m_Characters.Append(characters);
}

void GkGenericAttribute::Dump() const
{
    gkos_WriteBuffer("GkGenericAttribute - ");
    m_Longs.Dump();
    m_Doubles.Dump();
    m_Characters.Dump();
    gkos_WriteBuffer("\n");
}

GkAttribute* GkGenericAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) GkGenericAttribute(*this);
}

// ---- GkPointerAttribute -----------------------------------------------------

GkPointerAttribute::GkPointerAttribute(unsigned long id, void* pointer, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_pPointer(pointer)
{
}

// Copies the address only: both attributes then refer to the same data.
GkPointerAttribute::GkPointerAttribute(GkPointerAttribute const& other)
    : GkAttribute(other), m_pPointer(other.m_pPointer)
{
}

void GkPointerAttribute::Dump() const
{
    gkos_WriteBuffer("GkPointerAttribute\n");
}

GkAttribute* GkPointerAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) GkPointerAttribute(*this);
}

// ---- GkTagAttribute ---------------------------------------------------------

GkTagAttribute::GkTagAttribute(unsigned long id, long value1, long value2, long value3, long value4, long value5,
                               long value6, long value7, long value8, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_lValues{value1, value2, value3, value4, value5, value6, value7, value8}
{
}

GkTagAttribute::GkTagAttribute(GkTagAttribute const& other) : GkAttribute(other)
{
    for (int i = 0; i < 8; ++i)
        m_lValues[i] = other.m_lValues[i];
}

void GkTagAttribute::Dump() const
{
    gkos_WriteBuffer("GkTagAttribute - ");
    gkos_WriteBuffer("\n");
}

GkAttribute* GkTagAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) GkTagAttribute(*this);
}

// The answer is in match; the status is 1000 on every path and index stays 0. Apart from the first
// value, a 0 in the pattern means any value. The pattern's third value turns on the tests of the
// fourth and fifth, its sixth those of the seventh and eighth. Pattern (7,0,1,4,0,0,9,9) matches
// (7,5,0,4,2,0,1,1): the 9s are not looked at because the sixth value is 0.
GkStatus GkTagAttribute::MatchCheck(GkTagAttribute const& pattern, int& match, unsigned long& index) const
{
    match = 0;
    index = 0;
    long const* v = m_lValues;
    long const* p = pattern.m_lValues;
    // Values 3 and 6 are switches: they are not compared themselves.
    if (v[0] != p[0])
        return 1000;
    if (p[1] != 0 && v[1] != p[1])
        return 1000;
    if (p[2] != 0) {
        if (p[3] != 0 && v[3] != p[3])
            return 1000;
        if (p[4] != 0 && v[4] != p[4])
            return 1000;
    }
    if (p[5] != 0) {
        if (p[6] != 0 && v[6] != p[6])
            return 1000;
        if (p[7] != 0 && v[7] != p[7])
            return 1000;
    }
    match = 1;
    return 1000;
}

// Works like MatchCheck with both bounds included: with low (1,10,0,0,0,0,0,0) and high
// (5,20,0,0,0,0,0,0), a second value of 20 passes and 21 fails. Apart from the first value, a low
// bound of 0 turns its test off, whatever the high bound says.
GkStatus GkTagAttribute::RangeCheck(GkTagAttribute const& low, GkTagAttribute const& high, int& match,
                                    unsigned long& index) const
{
    match = 0;
    index = 0;
    long const* v = m_lValues;
    long const* lo = low.m_lValues;
    long const* hi = high.m_lValues;
    // The low tag decides which tests apply.
    auto outside = [&](int i) { return v[i] < lo[i] || v[i] > hi[i]; };
    if (outside(0))
        return 1000;
    if (lo[1] != 0 && outside(1))
        return 1000;
    if (lo[2] != 0) {
        if (lo[3] != 0 && outside(3))
            return 1000;
        if (lo[4] != 0 && outside(4))
            return 1000;
    }
    if (lo[5] != 0) {
        if (lo[6] != 0 && outside(6))
            return 1000;
        if (lo[7] != 0 && outside(7))
            return 1000;
    }
    match = 1;
    return 1000;
}

// ---- GkDrawingAttribute -----------------------------------------------------

GkDrawingAttribute::GkDrawingAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_dValues{}
{
}

GkDrawingAttribute::GkDrawingAttribute(GkDrawingAttribute const& other) : GkAttribute(other)
{
    for (int i = 0; i < 14; ++i)
        m_dValues[i] = other.m_dValues[i];
}

void GkDrawingAttribute::Dump() const
{
    gkos_WriteBuffer("GkDrawingAttribute - Diffuse");
    GkVector3d(m_dValues[0], m_dValues[1], m_dValues[2]).Dump();
    gkos_WriteBuffer("\n");
}

GkAttribute* GkDrawingAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) GkDrawingAttribute(*this);
}

// ---- Attribute index lists --------------------------------------------------

namespace {

// Reads one unsigned decimal with the stream's extraction. A sign, a missing
// number and a value that the stream cannot hold are refused.
int my_read_text_value(std::istream& in, unsigned long& value)
{
    in >> std::ws;
    // The minus sign must be caught before the extraction, because a stream accepts "-1" for an
    // unsigned type and wraps it to a huge number.
    if (!in.good() || in.peek() == '-')
        return 0;
    unsigned long read = 0;
    in >> read;
    // A value too large for the type also sets the fail state. The caller's variable is written
    // only on success.
    if (in.fail())
        return 0;
    value = read;
    return 1;
}

// Consumes the rest of a text line, through its line end.
GkStatus my_skip_line(std::istream& in)
{
    unsigned long count = 0;
    for (;;) {
        int got = in.get();
        // The end of the stream reads as the character 255.
        unsigned char c = got == std::char_traits<char>::eof() ? 255 : (unsigned char)got;
        if (c == '\n')
            return 1000;
        // A line end after exactly 1000 other characters is still accepted; the 1001st character
        // is an error.
        ++count;
        if (count > 1000) {
            my_report_corrupt("Corrupt file - No Carriage return in 1000 characters\n", __LINE__);
            return 1001;
        }
        // A real byte of value 255 in the file ends the reading here too.
        if (c == 255) {
            my_report_corrupt("Illegal End Of File - Corrupt file\n", __LINE__);
            return 1001;
        }
    }
}

} // namespace

// A missing list is written as a count of 0, which the reader turns back into a null list. Binary
// files hold the count and then the values; text files hold the same on one line.
GkStatus GkAttributeData::WriteIndexedAttributesToDB(GkTA<unsigned long>* list, GkDatabaseIO& stream)
{
    unsigned long count = list ? list->GetSize() : 0;
    if (stream.GetFileType() != GK_FILE_TEXT) {
        GkStatus status = stream.WriteLong((long)count);
        if (status != 1000) {
            my_report(status, __LINE__);
            return status;
        }
        if (list) {
            status = stream.WriteLongs(list->GetDataArray(), count);
            if (status != 1000) {
                my_report(status, __LINE__);
                return status;
            }
        }
        return 1000;
    }

    std::ostream* out = stream.GetOutStreamPtr();
    if (!out) {
        my_report(1006L, __LINE__);
        return 1006;
    }
    char text[64];
    // Twelve blanks, at most 20 digits of a 64-bit count and one blank fit the buffer. The list
    // {4, 7} gives "2 4 7 " after the blanks.
    snprintf(text, sizeof text, "            %lu ", count);
    *out << text;
    for (unsigned long i = 0; i < count; ++i) {
        snprintf(text, sizeof text, "%ld ", (long)list->GetAt(i));
        *out << text;
    }
    *out << "\n";
    return 1000;
}

// Reads what WriteIndexedAttributesToDB wrote and makes sure that the table has an attribute at
// every index in the list. A failure before the list is created leaves it null.
GkStatus GkAttributeData::ReadIndexedAttributesFromDB(GkContext const& context, GkTA<GkAttribute*>& table,
                                                      GkTA<unsigned long>*& list, GkDatabaseIO& stream)
{
    list = nullptr;
    int text = stream.GetFileType() == GK_FILE_TEXT;
    std::istream* in = stream.GetInStreamPtr();

    unsigned long count = 0;
    if (!text) {
        GkStatus status = stream.ReadLong(count);
        if (status != 1000) {
            my_report(status, __LINE__);
            return status;
        }
        // A stream that ended inside the count.
        if (in && in->fail()) {
            my_report(1001L, __LINE__);
            return 1001;
        }
    } else {
        if (!in) {
            my_report(1006L, __LINE__);
            return 1006;
        }
        if (!my_read_text_value(*in, count)) {
            my_report(1001L, __LINE__);
            return 1001;
        }
    }
    // Also a negative count of the binary form, which reads as a value of 2^31 or more.
    if (count >= kIndexLimit) {
        my_report(1001L, __LINE__);
        return 1001;
    }

    if (count == 0) {
        if (!text)
            return 1000;
        // Even an empty text list has a line end, which must be consumed so that the next read
        // starts on a fresh line.
        GkStatus status = my_skip_line(*in);
        return status;
    }

    GkTA<unsigned long>* indices = new (context) GkTA<unsigned long>(context);
    // Handed over before it is filled: on any later failure the caller holds the partly read list
    // and has to dispose of it.
    list = indices;

    if (!text) {
        // The list grows block by block as values arrive, so a count larger
        // than the data costs no more than the data.
        unsigned long done = 0;
        while (done < count) {
            // A count of 600 is read in blocks of 256, 256 and 88.
            unsigned long n = count - done < kReadBlock ? count - done : kReadBlock;
            indices->SetSize(done + n);
            if (indices->GetSize() != done + n) {
                my_report(1001L, __LINE__);
                return 1001;
            }
            GkStatus status = stream.ReadLongs(indices->GetDataArray() + done, n);
            if (status != 1000) {
                my_report(status, __LINE__);
                return status;
            }
            if (in && in->fail()) {
                // The values of the block that did not arrive are not kept.
                indices->SetSize(done);
                my_report(1001L, __LINE__);
                return 1001;
            }
            done += n;
        }
    } else {
        for (unsigned long i = 0; i < count; ++i) {
            unsigned long value;
            if (!my_read_text_value(*in, value)) {
                my_report(1001L, __LINE__);
                return 1001;
            }
            indices->Add(value);
        }
        GkStatus status = my_skip_line(*in);
        if (status != 1000)
            return status;
    }

    // An index far beyond any table a file can describe is damage, not growth.
    for (unsigned long i = 0; i < indices->GetSize(); ++i) {
        // All indices are checked before the table is touched, so a bad one leaves the table as it
        // was.
        if (indices->GetAt(i) >= kIndexLimit) {
            my_report(1001L, __LINE__);
            return 1001;
        }
    }

    for (unsigned long i = 0; i < indices->GetSize(); ++i) {
        unsigned long n = indices->GetAt(i);
        // Index 5 with a table of 2 grows it to 6 entries and fills slot 5 with a plain attribute
        // of id 104; slots 2 to 4 stay empty unless another index names them. The bound checked
        // above keeps n + 1 from overflowing.
        if (table.GetSize() < n + 1) {
            table.SetSize(n + 1);
            if (table.GetSize() < n + 1) {
                my_report(1001L, __LINE__);
                return 1001;
            }
        }
        if (!table[n])
            table[n] = new (context) GkAttribute(104, GK_ATTR_SHARE_DELETE);
    }
    return 1000;
}

// Map entries are one above the index they mean, so that null can stand for no entry: a stored 3
// gives index 2.
int my_find_attribute(GkAttribute* attribute, GkTA<GkAttribute*> const&, GkMapPtrToPtr& map, unsigned long& index)
{
    index = 0;
    void* value = nullptr;
    if (map.Lookup(attribute, value) && value)
        index = (unsigned long)reinterpret_cast<uintptr_t>(value) - 1;
    return 0;
}

namespace {

// Appends the object's attributes to the table and returns their positions there: with 10 entries
// in the table, an object with 3 attributes gets the list {10, 11, 12}. An object without
// attributes succeeds with a null list. If an exception leaves the loop, entries already added
// stay in the table.
GkStatus my_extract(GkContext const& context, GkAObject const* object, GkTA<unsigned long>*& list,
                    GkTA<GkAttribute*>& table, GkMapPtrToPtr& map, int copy)
{
    list = nullptr;
    if (!object) {
        my_report(1006L, __LINE__);
        return 1006;
    }
    GkAttribute* buffer[kStackAttributes];
    GkTA<GkAttribute*> attributes(kStackAttributes, buffer, 0);
    object->GetAttributes(attributes);
    unsigned long n = attributes.GetSize();
    if (n == 0)
        return 1000;

    GkTA<unsigned long>* indices = new (context) GkTA<unsigned long>(context);
    if (!indices) {
        my_report(1006L, __LINE__);
        return 1006;
    }
    // Deletes the index list if an exception leaves the loop; cleared once the list can go to the
    // caller.
    GkObjDelete guard(indices);
    indices->SetDataSize(n);

    for (unsigned long i = 0; i < n; ++i) {
        GkAttribute* attribute = attributes[i];
        // Set only for a fresh copy, which has no owner until the table holds it. An original
        // stays unguarded, because it is still attached to its object and must not be deleted
        // here.
        GkObjDelete copyGuard;
        if (copy && attribute) {
            attribute = attribute->MakeCopy(context);
            copyGuard.SetObj(attribute);
        }
        unsigned long found;
        my_find_attribute(attribute, table, map, found);
        unsigned long index = table.GetSize();
        table.Add(attribute);
        copyGuard.Clear();
        indices->Add(index);
        map.SetAt(attribute, reinterpret_cast<void*>((uintptr_t)(i + 1)));
    }

    guard.Clear();
    list = indices;
    return 1000;
}

} // namespace

// The table receives the very attributes that are attached to the object.
GkStatus my_extract_attributes(GkContext const& context, GkAObject const* object, GkTA<unsigned long>*& list,
                               GkTA<GkAttribute*>& table, GkMapPtrToPtr& map)
{
    return my_extract(context, object, list, table, map, 0);
}

// The table receives new attributes made in the given context; they have no users, and the object
// keeps its own.
GkStatus my_copy_and_extract_attributes(GkContext const& context, GkAObject const* object,
                                        GkTA<unsigned long>*& list, GkTA<GkAttribute*>& table, GkMapPtrToPtr& map)
{
    return my_extract(context, object, list, table, map, 1);
}
