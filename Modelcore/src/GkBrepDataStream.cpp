// Checked field readers and writers of the native B-rep and part files, and
// the NURBS record bodies that carry curve and surface records.

#include "GkBrepDataIO.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkos_error.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"

#include <cfloat>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>

// Moves numbers, vectors, strings, attribute lists and NURBS records between memory and a stream,
// in a text or a binary form chosen by GetFileType. The field functions answer with a status, 1000
// for success, and record bodies stop at the first other one through MY_CHECK or GKBD_PASS. Counts
// read from the file pass CountFits before memory is taken for them. The larger readers are built
// on the small ones plus SkipLine, and must take fields in the order the matching writer put them.
// A per-thread counter, raised while a DetachedAttributeTable lives, changes how ReadAttributeList
// judges its indices.
#define MY_SOURCE "GkBrepData"

namespace gkbrepdata {

namespace {

// Reports 1007 and returns it, so a refusal is a single return statement. The line comes in as an
// argument because MY_DAMAGED expands __LINE__ where it stands, which makes the report name the
// check that refused.
long my_damaged(unsigned long line)
{
    gkos_ErrorMessage(1007L, MY_SOURCE, line, (char const*)0);
    return 1007;
}

#define MY_DAMAGED() my_damaged((unsigned long)__LINE__)

// A stream whose reads have all arrived whole.
int my_intact(GkDatabaseIO& stream)
{
    std::istream* in = stream.GetInStreamPtr();
    // The two forms fail differently: a binary read that came up short is remembered by the stream
    // object itself, while a text read that could not be parsed leaves failbit on the istream. End
    // of file alone does not count as damage here; the text readers test for it themselves.
    if (stream.GetFileType() != GK_FILE_TEXT)
        return !stream.HadShortRead() && in && !in->bad();
    return in && !in->fail();
}

// Text: one signed decimal within 32 bits.
long my_read_text_integer(std::istream& in, long long low, long long high, long long& value)
{
    in >> std::ws;
    // Read as long long so that a number just outside 32 bits still parses and is refused by the
    // range test. With the bounds of ReadShort, 40000 parses and is then refused for being above
    // 32767.
    long long read = 0;
    in >> read;
    // Every value of a text file is followed by a blank or a line end: one
    // that runs into the end of the file was cut off.
    if (in.fail() || in.eof() || read < low || read > high) {
        // A value that parsed but is out of range leaves the stream good, so failbit is set by
        // hand. Later text reads then fail as well instead of going on from a wrong position.
        in.setstate(std::ios::failbit);
        return MY_DAMAGED();
    }
    value = read;
    return 1000;
}

} // namespace

// The same report for a status the caller picks. Returning the status lets a caller report and
// leave in one statement.
long Report(long status, unsigned long line)
{
    gkos_ErrorMessage(status, MY_SOURCE, line, (char const*)0);
    return status;
}

namespace {

// The defaults are finite, so one test serves one, two or three numbers.
int my_finite(double a, double b = 0.0, double c = 0.0) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

} // namespace

// The WriteFinite overloads test the components before the stream is touched, so a refused value
// leaves no partial field behind. They keep the writers in step with ReadDouble, which refuses
// infinities and NaN.
long WriteFinite(GkDatabaseIO& stream, double value)
{
    return my_finite(value) ? stream.ABWriteDouble(value) : MY_DAMAGED();
}

long WriteFinite(GkDatabaseIO& stream, const GkVector3d& value)
{
    return my_finite(value.x, value.y, value.z) ? stream.ABWriteVector3d(value) : MY_DAMAGED();
}

long WriteFinite(GkDatabaseIO& stream, const GkVector2d& value)
{
    return my_finite(value.x, value.y) ? stream.ABWriteVector2d(value) : MY_DAMAGED();
}

long WriteFinite(GkDatabaseIO& stream, const GkExtent1d& value)
{
    return my_finite(value.GetMin(), value.GetMax()) ? stream.ABWriteExtent1d(value) : MY_DAMAGED();
}

long WriteFinite(GkDatabaseIO& stream, const GkExtent2d& value)
{
    return my_finite(value.GetMin().x, value.GetMin().y) && my_finite(value.GetMax().x, value.GetMax().y)
               ? stream.ABWriteExtent2d(value)
               : MY_DAMAGED();
}

// The origin and the X and Y axes are what gets tested, the same three vectors ReadPlacement takes
// back.
long WriteFinite(GkDatabaseIO& stream, const GkAxis2Placement& value)
{
    GkVector3d const o = value.GetOrigin(), x = value.GetXAxis(), y = value.GetYAxis();
    if (!my_finite(o.x, o.y, o.z) || !my_finite(x.x, x.y, x.z) || !my_finite(y.x, y.y, y.z))
        return MY_DAMAGED();
    return stream.ABWriteAxis2Placement(value);
}

// Text that exists only in the readable form. A binary file gets no bytes and still answers 1000,
// so callers need not ask for the file type first.
long WriteText(GkDatabaseIO& stream, char const* text)
{
    if (stream.GetFileType() != GK_FILE_TEXT)
        return 1000;
    std::ostream* out = stream.GetOutStreamPtr();
    if (!out)
        return Report(1006, (unsigned long)__LINE__);
    *out << text;
    return 1000;
}

// Measures by seeking to the end and back, so the read position is the same afterwards. A stream
// that cannot tell or seek gives 2^40, which is more than CountFits can ask for with the record
// sizes used here (at most 20 bytes times 2^31), so such a stream passes the size test.
unsigned long long BytesLeft(GkDatabaseIO& stream)
{
    std::istream* in = stream.GetInStreamPtr();
    const unsigned long long unknown = 1ull << 40;
    // A stream already at end of file or failed has nothing to offer: 0 lets only a count of zero
    // through CountFits.
    if (!in || !in->good())
        return 0;
    std::istream::pos_type here = in->tellg();
    if (here == std::istream::pos_type(-1))
        return unknown;
    in->seekg(0, std::ios::end);
    std::istream::pos_type end = in->tellg();
    in->seekg(here);
    if (end == std::istream::pos_type(-1) || !in->good()) {
        // The failed seek left an error flag that would make the following field reads fail, so it
        // is cleared before going back to the old position.
        in->clear();
        in->seekg(here);
        return unknown;
    }
    return end >= here ? (unsigned long long)(end - here) : 0;
}

// Asks whether a count read from the file can be true, before anything is allocated for it. A
// count of 100 at 8 bytes each needs 800 bytes left in a binary file, but 200 in a text file,
// where a number may be as short as one digit and a blank. It is a lower bound: passing does not
// mean that the records are there.
int CountFits(GkDatabaseIO& stream, unsigned long long count, unsigned long long bytesEach)
{
    // Beyond 2^31 nothing in the kernel can hold the records anyway.
    if (count > 0x7FFFFFFFull)
        return 0;
    // A text number takes a digit and its separator; characters (one byte
    // each) stand as themselves in both forms.
    unsigned long long const each =
        stream.GetFileType() == GK_FILE_TEXT ? (bytesEach < 2 ? bytesEach : 2) : bytesEach;
    // With the count below 2^31 and the small record sizes passed here, the product stays far
    // inside 64 bits.
    return count * each <= BytesLeft(stream);
}

namespace {

// One integer: in text a decimal within [low, high]; in binary the stream's
// primitive for the type, whose value must have arrived whole.
template <class T>
long my_read_integer(GkDatabaseIO& stream, T& value, long long low, long long high,
                     GkStatus (GkDatabaseIO::*primitive)(T&))
{
    std::istream* in = stream.GetInStreamPtr();
    if (!in)
        return Report(1006, (unsigned long)__LINE__);
    if (stream.GetFileType() == GK_FILE_TEXT) {
        long long read = 0;
        // The range is tested while the number is still 64 bits wide, so the cast to T below
        // cannot change it.
        long status = my_read_text_integer(*in, low, high, read);
        if (status == 1000)
            value = (T)read;
        return status;
    }
    // The binary path does not use low and high; the primitive for T sets the width. Reading into
    // a local keeps the caller's value as it was when the read fails or comes up short.
    T read = 0;
    long status = (stream.*primitive)(read);
    if (status != 1000)
        return status;
    if (!my_intact(stream))
        return MY_DAMAGED();
    value = read;
    return 1000;
}

} // namespace

// In text, 4294967295 is accepted while -1 and 4294967296 are refused as damage. The template
// argument also picks which overload of GkDatabaseIO::ReadLong is passed, here the one taking an
// unsigned long.
long ReadULong(GkDatabaseIO& stream, unsigned long& value)
{
    return my_read_integer<unsigned long>(stream, value, 0, 0xFFFFFFFFll, &GkDatabaseIO::ReadLong);
}

long ReadLong(GkDatabaseIO& stream, long& value)
{
    return my_read_integer<long>(stream, value, INT32_MIN, INT32_MAX, &GkDatabaseIO::ReadLong);
}

// A flag is not held to 0 and 1: in text any 32-bit value goes through, and the caller decides
// what nonzero means.
long ReadFlag(GkDatabaseIO& stream, int& value)
{
    return my_read_integer<int>(stream, value, INT32_MIN, INT32_MAX, &GkDatabaseIO::ReadBoolean);
}

long ReadShort(GkDatabaseIO& stream, short& value)
{
    return my_read_integer<short>(stream, value, INT16_MIN, INT16_MAX, &GkDatabaseIO::ReadShort);
}

long ReadDouble(GkDatabaseIO& stream, double& value)
{
    std::istream* in = stream.GetInStreamPtr();
    if (!in) {
        gkos_ErrorMessage(1006L, MY_SOURCE, (unsigned long)__LINE__, (char const*)0);
        return 1006;
    }
    double read = 0.0;
    if (stream.GetFileType() == GK_FILE_TEXT) {
        *in >> read;
        // As with integers, a number that runs into the end of the file may have lost digits, so
        // it is turned into a failed read.
        if (in->eof())
            in->setstate(std::ios::failbit);
    } else {
        long status = stream.ReadDouble(read);
        if (status != 1000)
            return status;
    }
    // Nothing the kernel writes is infinite or not a number.
    if (!my_intact(stream) || !std::isfinite(read)) {
        // Set for both forms: afterwards BytesLeft gives 0, and a text SkipLine refuses.
        in->setstate(std::ios::failbit);
        return MY_DAMAGED();
    }
    value = read;
    return 1000;
}

// Ends a text line after its fields have been read; binary files have no lines, so the call does
// nothing there. It is the counterpart of EndLine.
long SkipLine(GkDatabaseIO& stream)
{
    if (stream.GetFileType() != GK_FILE_TEXT)
        return 1000;
    std::istream* in = stream.GetInStreamPtr();
    if (!in) {
        gkos_ErrorMessage(1006L, MY_SOURCE, (unsigned long)__LINE__, (char const*)0);
        return 1006;
    }
    // This must come before ignore: on a failed stream ignore takes nothing and sets no
    // end-of-file flag, so the test after it would let the failure through.
    if (in->fail())
        return MY_DAMAGED();
    // Drops what is left of the line, line feed included, up to 256 characters. Finding the line
    // feed as the very last character of the file does not set the end-of-file flag, so a properly
    // ended last line passes.
    in->ignore(256, '\n');
    // Every line ends in a line feed; a file that ends first was cut off.
    if (in->bad() || in->eof())
        return MY_DAMAGED();
    return 1000;
}

// Stops at the first line that cannot be skipped; a count of zero succeeds without touching the
// stream.
long SkipLines(GkDatabaseIO& stream, unsigned long count)
{
    for (unsigned long i = 0; i < count; ++i) {
        long status = SkipLine(stream);
        if (status != 1000)
            return status;
    }
    return 1000;
}

namespace {

// Text: the value after a blank when asked; binary: the stream's primitive.
template <class T, class P> long my_write_value(GkDatabaseIO& stream, T value, int blank, P binary)
{
    if (stream.GetFileType() != GK_FILE_TEXT)
        return binary();
    std::ostream* out = stream.GetOutStreamPtr();
    if (!out)
        return Report(1006, (unsigned long)__LINE__);
    // The blank is a separator in front of the value, wanted from the second value of a line on;
    // binary fields stand without any.
    if (blank)
        *out << ' ';
    *out << value;
    return 1000;
}

} // namespace

// The mask keeps the text form within the 4294967295 that ReadULong accepts, also where unsigned
// long is 64 bits wide.
long WriteULong(GkDatabaseIO& stream, unsigned long value, int blank)
{
    return my_write_value(stream, value & 0xFFFFFFFFul, blank, [&] { return stream.WriteLong((long)value); });
}

long WriteLong(GkDatabaseIO& stream, long value, int blank)
{
    return my_write_value(stream, value, blank, [&] { return stream.WriteLong(value); });
}

long WriteFlag(GkDatabaseIO& stream, int value, int blank)
{
    return my_write_value(stream, value, blank, [&] { return stream.WriteBoolean(value); });
}

// The test comes before the separating blank is written, so a refused number leaves the line
// unchanged. The number of digits in text follows the precision set on the output stream, which is
// not set here.
long WriteDouble(GkDatabaseIO& stream, double value, int blank)
{
    // The readers refuse what is not a finite number; the writer never makes it.
    if (!std::isfinite(value))
        return MY_DAMAGED();
    return my_write_value(stream, value, blank, [&] { return stream.WriteDouble(value); });
}

// Writes the line feed that SkipLine insists on; a text line without it would be read back as cut
// off.
long EndLine(GkDatabaseIO& stream)
{
    if (stream.GetFileType() != GK_FILE_TEXT)
        return 1000;
    std::ostream* out = stream.GetOutStreamPtr();
    if (!out) {
        gkos_ErrorMessage(1006L, MY_SOURCE, (unsigned long)__LINE__, (char const*)0);
        return 1006;
    }
    *out << '\n';
    return 1000;
}

// Evaluates its argument once and leaves the enclosing function with any status but 1000. Since it
// returns on the spot, it is used here only where the function owns no memory yet; once something
// is allocated, the status is kept and the cleanup runs first.
#define MY_CHECK(expr)                                                                                           \
    do {                                                                                                         \
        long my_status_ = (expr);                                                                                \
        if (my_status_ != 1000)                                                                                  \
            return my_status_;                                                                                   \
    } while (0)

// The numbers go to a local array, and the caller's vector changes only after the line end has
// been read too. ReadVector2d and the extent readers work the same way.
long ReadVector3d(GkDatabaseIO& stream, GkVector3d& value)
{
    double v[3];
    for (int i = 0; i < 3; ++i)
        MY_CHECK(ReadDouble(stream, v[i]));
    MY_CHECK(SkipLine(stream));
    value = GkVector3d(v[0], v[1], v[2]);
    return 1000;
}

long ReadVector2d(GkDatabaseIO& stream, GkVector2d& value)
{
    double v[2];
    for (int i = 0; i < 2; ++i)
        MY_CHECK(ReadDouble(stream, v[i]));
    MY_CHECK(SkipLine(stream));
    value = GkVector2d(v[0], v[1]);
    return 1000;
}

long ReadExtent1d(GkDatabaseIO& stream, GkExtent1d& value)
{
    double v[2];
    for (int i = 0; i < 2; ++i)
        MY_CHECK(ReadDouble(stream, v[i]));
    MY_CHECK(SkipLine(stream));
    // A minimum above the maximum leaves the extent as it was (reported there).
    value.SetMinMax(v[0], v[1]);
    return 1000;
}

// The order is minimum corner, then maximum corner: 1 2 5 6 gives (1, 2) and (5, 6).
long ReadExtent2d(GkDatabaseIO& stream, GkExtent2d& value)
{
    double v[4];
    for (int i = 0; i < 4; ++i)
        MY_CHECK(ReadDouble(stream, v[i]));
    MY_CHECK(SkipLine(stream));
    value.SetMinMax(GkVector2d(v[0], v[1]), GkVector2d(v[2], v[3]));
    return 1000;
}

// Three vectors, each on its own line in text. They are stored one after another, so after a
// failure the earlier ones may already hold new values: use them only when the status is 1000.
long ReadPlacement(GkDatabaseIO& stream, GkVector3d& origin, GkVector3d& xAxis, GkVector3d& yAxis)
{
    MY_CHECK(ReadVector3d(stream, origin));
    MY_CHECK(ReadVector3d(stream, xAxis));
    MY_CHECK(ReadVector3d(stream, yAxis));
    return 1000;
}

// Reads a number that text files wrap in a label and binary files store bare. The pattern is a
// scanf format that must hold exactly one conversion, for a long: with "Count %ld" the line "Count
// 12" gives 12.
long ReadLabelled(GkDatabaseIO& stream, char const* pattern, long& value)
{
    if (stream.GetFileType() != GK_FILE_TEXT) {
        long read = 0;
        MY_CHECK(ReadLong(stream, read));
        value = read;
        return 1000;
    }
    std::istream* in = stream.GetInStreamPtr();
    if (!in) {
        gkos_ErrorMessage(1006L, MY_SOURCE, (unsigned long)__LINE__, (char const*)0);
        return 1006;
    }
    char line[260];
    // Stores at most 256 characters and a terminating null, which fits the buffer. It also
    // consumes the line feed, so no SkipLine follows.
    in->getline(line, 257);
    // A line longer than 256 characters, or none at all, is not one of ours.
    if (in->fail() || in->eof())
        return MY_DAMAGED();
    long read = 0;
    // A label that differs from the pattern ends the scan before the number, so the result is not
    // 1 and the line counts as damaged.
    if (std::sscanf(line, pattern, &read) != 1 || read < INT32_MIN || read > INT32_MAX)
        return MY_DAMAGED();
    value = read;
    return 1000;
}

// Reads a length and then that many characters. On success the caller owns the text and gives it
// back with gkos_Free and the pool of the same context; on failure the pointer is null. An empty
// string comes back as null from a text file, but as an allocated empty string from a binary one.
long ReadString(GkContext const& context, GkDatabaseIO& stream, char*& text)
{
    text = nullptr;
    unsigned long length = 0;
    MY_CHECK(ReadULong(stream, length));
    int const binary = stream.GetFileType() != GK_FILE_TEXT;
    if (!binary) {
        // In text the length has a line of its own, and the characters follow on the next. For
        // length zero no second line is read.
        MY_CHECK(SkipLine(stream));
        if (length == 0)
            return 1000;
    }
    if (!CountFits(stream, length, 1))
        return MY_DAMAGED();
    // One zeroed byte more than the length keeps the text terminated, also when a text line turns
    // out shorter than announced. CountFits has bounded the length, so adding 1 cannot wrap.
    char* made = static_cast<char*>(gkos_Calloc(length + 1, 1, context.GetMemPool()));
    if (!made) {
        gkos_ErrorMessage(1006L, MY_SOURCE, (unsigned long)__LINE__, (char const*)0);
        return 1006;
    }
    std::istream* in = stream.GetInStreamPtr();
    long status = 1000;
    if (binary) {
        if (length)
            status = stream.ReadCharacters(made, length);
        if (status == 1000 && !my_intact(stream))
            status = MY_DAMAGED();
    } else {
        // At most length characters, stopping before a line feed.
        unsigned long taken = 0;
        // With length 5 and the line "abc", three characters are taken and the rest of the buffer
        // stays zero. The line feed is left for SkipLine, which also refuses when the file ended
        // first.
        while (taken < length && in->peek() != '\n' && in->peek() != std::char_traits<char>::eof())
            made[taken++] = (char)in->get();
        status = SkipLine(stream);
    }
    if (status != 1000) {
        gkos_Free(made, context.GetMemPool());
        return status;
    }
    text = made;
    return 1000;
}

// Recognises the attribute that ReadAttributeList puts into an empty table slot. The id and the
// behaviour tested here are those it is constructed with there, so the two places must change
// together.
int IsPlaceholder(GkAttribute const* attribute)
{
    return attribute && attribute->GetType() == 12070 && attribute->GetAttributeID() == 104 &&
           attribute->GetBehavior() == GK_ATTR_SHARE_KEEP;
}

namespace {
// A count rather than a flag, so that nested DetachedAttributeTable objects work: the relaxed
// index rule ends when the outermost one is gone. Being per thread, it does not affect reads on
// other threads.
thread_local int t_detachedTables = 0;
}

// While such an object lives, ReadAttributeList on this thread takes the table as belonging to one
// record alone, and compares indices with the list's own count instead of the bytes left.
DetachedAttributeTable::DetachedAttributeTable()
{
    ++t_detachedTables;
}

DetachedAttributeTable::~DetachedAttributeTable()
{
    --t_detachedTables;
}

// Reads a count and that many table indices, then makes sure that each named slot holds an
// attribute. The caller owns the returned list and deletes it; it is null when the count is zero
// or the read fails. The table is not touched until the whole list and its line end have been
// read, so a damaged list does not grow it.
long ReadAttributeList(GkContext const& context, GkTA<GkAttribute*>& table, GkTA<unsigned long>*& list,
                       GkDatabaseIO& stream)
{
    list = nullptr;
    unsigned long count = 0;
    MY_CHECK(ReadULong(stream, count));
    if (!CountFits(stream, count, 4))
        return MY_DAMAGED();
    GkTA<unsigned long>* indices = count ? new (context) GkTA<unsigned long>(context) : nullptr;
    for (unsigned long i = 0; i < count; ++i) {
        unsigned long index = 0;
        long status = ReadULong(stream, index);
        // The table's records come after everything that names them: an
        // index must leave room for that many records. A table of its own
        // (fresh for the record) holds one entry per index of the list.
        if (status == 1000 &&
            (t_detachedTables ? index >= count : !CountFits(stream, (unsigned long long)index + 1, 20)))
            status = MY_DAMAGED();
        if (status != 1000) {
            delete indices;
            return status;
        }
        indices->Add(index);
    }
    long status = SkipLine(stream);
    if (status != 1000) {
        delete indices;
        return status;
    }
    for (unsigned long i = 0; i < count; ++i) {
        unsigned long const index = indices->GetAt(i);
        if (table.GetSize() <= index)
            table.SetSize(index + 1);
        // Asks again after SetSize, since a table that did not grow would be indexed past its end.
        if (table.GetSize() <= index) {
            delete indices;
            return MY_DAMAGED();
        }
        // A slot that is already filled is left alone, so lists naming the same index share one
        // attribute.
        if (!table[index])
            table[index] = new (context) GkAttribute(104, GK_ATTR_SHARE_KEEP);
    }
    list = indices;
    return 1000;
}

// Attaches the attributes named by the object's list. Versions below 31 carry no list, so nothing
// is read for them; WriteObjectAttributes has the same limit, and the two must stay equal or the
// fields after it shift.
long ReadObjectAttributes(GkContext const& context, GkAObject* object, unsigned long version,
                          GkTA<GkAttribute*>& table, GkDatabaseIO& stream)
{
    if (version < 31)
        return 1000;
    GkTA<unsigned long>* list = nullptr;
    MY_CHECK(ReadAttributeList(context, table, list, stream));
    long status = 1000;
    // The slots are checked in a loop of their own before the first AddAttribute, so a missing
    // entry leaves the object without any of the list's attributes instead of with some of them.
    for (unsigned long i = 0; list && i < list->GetSize(); ++i)
        if (!table[list->GetAt(i)])
            status = 1006;
    for (unsigned long i = 0; status == 1000 && list && i < list->GetSize(); ++i)
        object->AddAttribute(table[list->GetAt(i)]);
    // Only the list of indices goes; the attributes stay in the table.
    delete list;
    if (status != 1000)
        gkos_ErrorMessage(status, MY_SOURCE, (unsigned long)__LINE__, (char const*)0);
    return status;
}

long WriteObjectAttributes(GkContext const& context, GkAObject const* object, unsigned long version,
                           GkTA<GkAttribute*>& table, GkMapPtrToPtr& map, GkDatabaseIO& stream)
{
    if (version < 31)
        return 1000;
    GkTA<unsigned long>* list = nullptr;
    MY_CHECK(my_extract_attributes(context, object, list, table, map));
    // The status is kept in a local so that the list is deleted whether or not the write
    // succeeded.
    long const status = GkAttributeData::WriteIndexedAttributesToDB(list, stream);
    delete list;
    return status;
}

} // namespace gkbrepdata

using namespace gkbrepdata;

namespace {

// The largest last index a body may claim before the bytes left are asked.
const long kMaxLastIndex = 1L << 24;

// One point's values in the layout of the rational flag and the dimension.
long my_write_point(GkDatabaseIO& stream, qd_cpoint const& point, int rational, int threeD)
{
    double x, y, z, w;
    qd_A_extcpc(point, &x, &y, &z, &w);
    // The values are packed without gaps: a rational 2D point is x y w, a plain 3D point x y z, a
    // rational 3D point x y z w. The file does not mark which is which, so my_read_point must be
    // given the same two flags.
    double values[4] = {x, y, 0.0, 0.0};
    int count = 2;
    if (threeD)
        values[count++] = z;
    if (rational)
        values[count++] = w;
    for (int i = 0; i < count; ++i)
        GKBD_PASS(WriteDouble(stream, values[i], i > 0));
    return EndLine(stream);
}

long my_read_point(GkDatabaseIO& stream, qd_cpoint& point, int rational, int threeD)
{
    // A z or weight that the file does not carry keeps its extreme value from here and is handed
    // to qd_A_getcpt in that form.
    double values[4] = {0.0, 0.0, DBL_MAX, -DBL_MAX};
    GKBD_PASS(ReadDouble(stream, values[0]));
    GKBD_PASS(ReadDouble(stream, values[1]));
    if (threeD)
        GKBD_PASS(ReadDouble(stream, values[2]));
    if (rational)
        GKBD_PASS(ReadDouble(stream, values[3]));
    GKBD_PASS(SkipLine(stream));
    qd_A_getcpt(values[0], values[1], values[2], values[3], &point);
    return 1000;
}

// Here last is the last index, not a count: last + 1 knots are written, in text one per line.
long my_write_knots(GkDatabaseIO& stream, double const* knots, int last)
{
    for (int i = 0; i <= last; ++i) {
        GKBD_PASS(WriteDouble(stream, knots[i], 0));
        GKBD_PASS(EndLine(stream));
    }
    return 1000;
}

long my_read_knots(GkDatabaseIO& stream, double* knots, long last)
{
    for (long i = 0; i <= last; ++i) {
        GKBD_PASS(ReadDouble(stream, knots[i]));
        GKBD_PASS(SkipLine(stream));
    }
    return 1000;
}

} // namespace

// Writes n, degree, rational flag and dimension, then n + 1 points and m + 1 knots. The knot count
// itself is not written: my_U_inpcur derives it from n and the degree.
long my_U_outcur(qd_curve* record, GkDatabaseIO& stream)
{
    if (!record)
        GKBD_FAIL(1006);
    int n = 0, m = 0;
    short p = 0;
    qd_cpoint* points = nullptr;
    double* knots = nullptr;
    qd_U_curbre(record, &n, &points, &p, &m, &knots);
    int const rational = qd_U_iscurr(record) ? 1 : 0;
    int const threeD = qd_U_iscur3(record) ? 1 : 0;
    if (stream.GetFileType() == GK_FILE_TEXT) {
        std::ostream* out = stream.GetOutStreamPtr();
        if (!out)
            GKBD_FAIL(1006);
        *out << n << '\n' << p << '\n' << rational << '\n' << (threeD ? 3 : 2) << '\n';
    } else {
        GKBD_PASS(stream.WriteLong(n));
        GKBD_PASS(stream.WriteShort(p));
        GKBD_PASS(stream.WriteShort((short)rational));
        GKBD_PASS(stream.WriteShort((short)(threeD ? 3 : 2)));
    }
    for (int i = 0; i <= n; ++i)
        GKBD_PASS(my_write_point(stream, points[i], rational, threeD));
    return my_write_knots(stream, knots, m);
}

// Reads what my_U_outcur wrote. The header is checked first, then the size is compared with the
// bytes left, and only then is the curve allocated and filled. The caller's record stays null
// unless the whole body was read and accepted.
long my_U_inpcur(GkContext const& context, qd_curve*& record, GkDatabaseIO& stream)
{
    record = nullptr;
    long n = 0;
    short p = 0, rationalField = 0, dimension = 0;
    GKBD_PASS(ReadLong(stream, n));
    GKBD_PASS(ReadShort(stream, p));
    GKBD_PASS(ReadShort(stream, rationalField));
    GKBD_PASS(ReadShort(stream, dimension));
    // One skip ends the four header lines: the number reads pass over the line feeds between them
    // as white space, and only the last one is left.
    GKBD_PASS(SkipLine(stream));
    int const rational = rationalField != 0;
    // Any dimension but 2 is read as 3D, and any nonzero rational field as rational.
    int const threeD = dimension != 2;
    // A degree the evaluators cannot take, or fewer points than the degree
    // needs, makes no curve; the counts must fit the bytes still to come.
    if (p < 1 || p >= DMAX || n < p || n > kMaxLastIndex)
        GKBD_FAIL(1007);
    // Counts the numbers still to come. A 3D cubic without weights and with n = 3 has 4 * 3
    // coordinates and 3 + 3 + 2 = 8 knots, 20 values, so at least 160 bytes in binary or 40 in
    // text. The limit on n keeps these sums and the int casts below in range.
    unsigned long long const values =
        (unsigned long long)(n + 1) * (unsigned long long)(2 + threeD + rational) + (unsigned long long)(n + p + 2);
    if (!CountFits(stream, values, 8))
        GKBD_FAIL(1007);
    qd_curve* made = my_allocate_nurb_curve((int)n, p, (int)(n + p + 1), context.GetMemPool());
    if (!made)
        GKBD_FAIL(1006);
    qd_cpoint* points = nullptr;
    double* knots = nullptr;
    // Fetches the point and knot arrays of the new curve, which the loops below fill in place.
    qd_U_curpwu(made, &points, &knots);
    long status = 1000;
    for (long i = 0; status == 1000 && i <= n; ++i)
        status = my_read_point(stream, points[i], rational, threeD);
    if (status == 1000)
        status = my_read_knots(stream, knots, n + p + 1);
    // Knots that run backwards or weights at or below zero make no curve.
    if (status == 1000 && my_copy_nurb_curve(made, made) != 1000)
        status = 1007;
    if (status != 1000) {
        // From the allocation on, errors are gathered in status instead of returned at once, so
        // that the half-filled curve goes back to its pool here.
        gkos_Free(made, context.GetMemPool());
        GKBD_FAIL(status);
    }
    record = made;
    return 1000;
}

// Writes both last indices, both degrees and the rational flag, then the points, then the U knots
// and the V knots. In text the indices share one line and the degrees another, which is why
// my_U_inpsur skips a line after each pair.
long my_U_outsur(qd_surface* record, GkDatabaseIO& stream)
{
    if (!record)
        GKBD_FAIL(1006);
    int nu = 0, nv = 0, ku = 0, kv = 0;
    short pu = 0, pv = 0;
    qd_cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    qd_U_surbre(record, &nu, &nv, &rows, &pu, &pv, &ku, &kv, &knotsU, &knotsV);
    int const rational = qd_U_issurr(record) ? 1 : 0;
    if (stream.GetFileType() == GK_FILE_TEXT) {
        std::ostream* out = stream.GetOutStreamPtr();
        if (!out)
            GKBD_FAIL(1006);
        *out << nu << ' ' << nv << '\n' << pu << ' ' << pv << '\n' << rational << '\n';
    } else {
        GKBD_PASS(stream.WriteLong(nu));
        GKBD_PASS(stream.WriteLong(nv));
        GKBD_PASS(stream.WriteShort(pu));
        GKBD_PASS(stream.WriteShort(pv));
        GKBD_PASS(stream.WriteShort((short)rational));
    }
    // V runs fastest: the row for i = 0 is written whole before i = 1 starts. Surface points carry
    // a z without exception, so no dimension is stored.
    for (int i = 0; i <= nu; ++i)
        for (int j = 0; j <= nv; ++j)
            GKBD_PASS(my_write_point(stream, rows[i][j], rational, 1));
    GKBD_PASS(my_write_knots(stream, knotsU, ku));
    return my_write_knots(stream, knotsV, kv);
}

// The surface counterpart of my_U_inpcur, with the same order of checks, allocation, filling and
// final test; the caller's record is set last.
long my_U_inpsur(GkContext const& context, qd_surface*& record, GkDatabaseIO& stream)
{
    record = nullptr;
    long nu = 0, nv = 0;
    short pu = 0, pv = 0, rational = 0;
    GKBD_PASS(ReadLong(stream, nu));
    GKBD_PASS(ReadLong(stream, nv));
    GKBD_PASS(SkipLine(stream));
    GKBD_PASS(ReadShort(stream, pu));
    GKBD_PASS(ReadShort(stream, pv));
    GKBD_PASS(SkipLine(stream));
    GKBD_PASS(ReadShort(stream, rational));
    GKBD_PASS(SkipLine(stream));
    // The flag must be exactly 0 or 1, as it is added as a number in the size below; the curve
    // reader instead takes any nonzero value as rational.
    if (rational != 0 && rational != 1) {
        gkos_C_ErrorMessage(13L, "my_nurbs_srf", (unsigned long)__LINE__, (char const*)0);
        GKBD_FAIL(1001);
    }
    if (pu < 1 || pu >= DMAX || pv < 1 || pv >= DMAX || nu < pu || nv < pv || nu > kMaxLastIndex ||
        nv > kMaxLastIndex)
        GKBD_FAIL(1007);
    // A bicubic patch without weights, nu = nv = 3, gives 16 * 3 + 8 + 8 = 64 values, 512 bytes in
    // binary. At the largest indices allowed the product is near 2^50, which 64 bits hold, and
    // CountFits then refuses it as beyond 2^31.
    unsigned long long const values = (unsigned long long)(nu + 1) * (unsigned long long)(nv + 1) * (3 + rational) +
                                      (unsigned long long)(nu + pu + 2) + (unsigned long long)(nv + pv + 2);
    if (!CountFits(stream, values, 8))
        GKBD_FAIL(1007);
    qd_surface* made = my_allocate_nurb_surface((int)nu, (int)nv, pu, pv, (int)(nu + pu + 1), (int)(nv + pv + 1),
                                                context.GetMemPool());
    if (!made)
        GKBD_FAIL(1006);
    qd_cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    qd_U_surpwu(made, &rows, &knotsU, &knotsV);
    long status = 1000;
    // Both loops test the status, so a bad point ends the whole grid and not just its row.
    for (long i = 0; status == 1000 && i <= nu; ++i)
        for (long j = 0; status == 1000 && j <= nv; ++j)
            status = my_read_point(stream, rows[i][j], rational, 1);
    if (status == 1000)
        status = my_read_knots(stream, knotsU, nu + pu + 1);
    if (status == 1000)
        status = my_read_knots(stream, knotsV, nv + pv + 1);
    // As for curves, copying the record onto itself serves as the validity test, and a refusal is
    // turned into 1007, the status for damaged data.
    if (status == 1000 && my_copy_nurb_surface(made, made) != 1000)
        status = 1007;
    if (status != 1000) {
        gkos_Free(made, context.GetMemPool());
        GKBD_FAIL(status);
    }
    record = made;
    return 1000;
}
