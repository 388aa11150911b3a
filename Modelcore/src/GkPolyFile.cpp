// The indexed image of a polygon B-rep and its file: conversion from a
// polygon B-rep, rebuilding one from an image, and the text and binary forms.
//
// Files come from outside: the reader treats every count, index and ring as
// untrusted. A count is accepted only when its records can still fit in the
// bytes left, every value must arrive whole, and the rebuild checks the whole
// image before it makes the first element, so a damaged file never touches
// the target.

#include "GkPoly.h"

#include "GkAttribute.h"
#include "GkContext.h"
#include "GkMapPtrToPtr.h"
#include "GkObjDelete.h"
#include "GkOwningTopologyInternal.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <fstream>
#include <limits>
#include <locale>
#include <new>
#include <vector>

// Being a macro, it puts the line where it is used into the report. It only reports and changes no
// control flow, so a caller that must stop still has to return the code itself.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", (unsigned long)__LINE__, (char const*)0)
#define GK_POLY_REPORT_TEXT(code, text) gkos_ErrorMessage((long)(code), "GkPoly", (unsigned long)__LINE__, text)

namespace {

// Stands for "no index" in the image: a vertex with no first edge, and the face and B-rep indices
// that the conversion leaves unset. Code that meets it must test for it before any range check or
// array access.
const uint32_t kNone = 99999999u;

// Smallest binary record sizes, counted from the fields that every record
// carries (an attribute list is at least its 4-byte count).
const unsigned long long kRegionBytes = 12, kShellBytes = 12, kFaceBytes = 56, kLoopBytes = 20, kEdgeBytes = 28,
                         kVertexBytes = 40, kAuxBytes = 40, kAuxBytes43 = 44;
// A text record is never shorter than this many characters.
const unsigned long long kTextRecordChars = 8;

// The stream's locale for the duration of a write or read: numbers are always
// in the classic form, whatever the process locale.
class my_classic_locale {
public:
    // A null stream is accepted and makes both the constructor and the destructor do nothing.
    explicit my_classic_locale(std::ios* stream) : m_pStream(stream)
    {
        // imbue answers the locale that was in place before, which is what the destructor puts
        // back.
        if (m_pStream)
            m_sSaved = m_pStream->imbue(std::locale::classic());
    }
    // Runs on each way out of the scope, so the early returns hidden in GK_POLY_CHECK and any
    // exception also restore the caller's locale.
    ~my_classic_locale()
    {
        if (m_pStream)
            m_pStream->imbue(m_sSaved);
    }
    // A copy would put the saved locale back a second time, possibly while the first guard is
    // still meant to be in force.
    my_classic_locale(const my_classic_locale&) = delete;
    my_classic_locale& operator=(const my_classic_locale&) = delete;

private:
    // Not owned. The stream must outlive this object, because the destructor still writes to it.
    std::ios* m_pStream;
    // Holds a meaningful value only when m_pStream is set; the destructor tests that same pointer
    // before using it.
    std::locale m_sSaved;
};

// ---- reading primitives --------------------------------------------------------
// Each answers 1000 or 1001 (reported); a value that did not arrive whole, or
// a double that is not finite, is a failure.

long my_fail(unsigned long line)
{
    // The line comes in from GK_POLY_FAIL, so the report names the check that failed and not this
    // helper.
    gkos_ErrorMessage(1001L, "GkPoly", line, (char const*)0);
    return 1001;
}

// Reports and yields 1001 as an expression, so a failed check can be written as a single return
// statement.
#define GK_POLY_FAIL() my_fail((unsigned long)__LINE__)
// Evaluates the expression once and, for anything but 1000, returns from the function or lambda it
// stands in. Whatever must be released on that path therefore needs a guard object or a caller
// that cleans up. The do-while form makes it one statement, which the unbraced if and else
// branches in FromPolyBrep rely on.
#define GK_POLY_CHECK(expr)              \
    do {                                 \
        long my_status_ = (expr);        \
        if (my_status_ != 1000)          \
            return my_status_;           \
    } while (0)

// Value is written only on success, so a caller's default survives a failed read. Binary goes
// through the database stream and text is parsed here, because a text number needs its own sign
// and range checks.
long my_read_u32(GkDatabaseIO& db, uint32_t& value)
{
    std::istream* in = db.GetInStreamPtr();
    if (!in) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    if (db.GetFileType() != GK_FILE_TEXT) {
        // The stream call fills an unsigned long, whose width differs between platforms; the cast
        // below keeps the low 32 bits.
        unsigned long raw = 0;
        long status = db.ReadLong(raw);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        // Looks at the stream itself as well as the status, so a number cut off by the end of the
        // file is refused even if the call answered 1000.
        if (in->fail())
            return GK_POLY_FAIL();
        value = (uint32_t)raw;
        return 1000;
    }
    *in >> std::ws;
    // Extraction into an unsigned type accepts a minus sign and wraps, so "-18446744073709551615"
    // would arrive as 1; a sign is therefore refused before the parse. good() is also false when
    // skipping blanks ran into the end of the file, which catches a missing number.
    if (!in->good() || in->peek() == '-' || in->peek() == '+')
        return GK_POLY_FAIL();
    // Wider than the result, so that 4294967295 passes and 4294967296 is refused by the range
    // test, whatever the width of unsigned long.
    unsigned long long raw = 0;
    *in >> raw;
    if (in->fail() || raw > 0xFFFFFFFFull)
        return GK_POLY_FAIL();
    value = (uint32_t)raw;
    return 1000;
}

// Used for the two loop flags. In text the number is kept as written, sign included, while in
// binary any nonzero value becomes 1. Code that uses the result should therefore test for zero or
// nonzero and not compare with 1.
long my_read_i32(GkDatabaseIO& db, int32_t& value)
{
    std::istream* in = db.GetInStreamPtr();
    if (!in) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    if (db.GetFileType() != GK_FILE_TEXT) {
        // Goes through ReadBoolean because my_write_flag stores the value with WriteBoolean; the
        // two must use the same pair of calls for the bytes to line up.
        int flag = 0;
        long status = db.ReadBoolean(flag);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (in->fail())
            return GK_POLY_FAIL();
        // The stream hands over the int as stored; the polygon file's flags are 0 or 1.
        value = flag ? 1 : 0;
        return 1000;
    }
    // Read as 64 bits and then narrowed, so 2147483648 is refused and not wrapped to a negative
    // flag.
    long long raw = 0;
    *in >> raw;
    if (in->fail() || raw < INT32_MIN || raw > INT32_MAX)
        return GK_POLY_FAIL();
    value = (int32_t)raw;
    return 1000;
}

// Both forms end in the same test, so infinities and NaNs held in a binary file are refused just
// like unreadable text. A -0.0 is finite and keeps its sign, which my_read_image needs in order to
// recognise the version mark.
long my_read_double(GkDatabaseIO& db, double& value)
{
    std::istream* in = db.GetInStreamPtr();
    if (!in) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    double raw = 0.0;
    if (db.GetFileType() != GK_FILE_TEXT) {
        long status = db.ReadDouble(raw);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    } else {
        *in >> raw;
    }
    // A text number beyond the range of a double, such as 1e999, sets the fail state during
    // extraction and is refused here as well.
    if (in->fail() || !std::isfinite(raw))
        return GK_POLY_FAIL();
    value = raw;
    return 1000;
}

// Stops at the first bad value. Entries before it have already been overwritten, so after a
// failure the array must not be used.
long my_read_doubles(GkDatabaseIO& db, double* values, int count)
{
    for (int i = 0; i < count; ++i)
        GK_POLY_CHECK(my_read_double(db, values[i]));
    return 1000;
}

// Text only: the rest of the line, at most 256 characters through its end.
void my_skip_line(GkDatabaseIO& db)
{
    // Does nothing for binary, so the readers can call it after each group of fields without
    // asking for the file type. The tail of a line longer than the limit stays in the stream for
    // the next read, so titles and comment lines must be kept short; those written here stay below
    // 100 characters.
    std::istream* in = db.GetInStreamPtr();
    if (in && db.GetFileType() == GK_FILE_TEXT)
        in->ignore(256, '\n');
}

// The table is shared by the whole image, while the list belongs to one record and holds positions
// in that table. The list is deleted with the image; the attributes themselves are left to whoever
// owns the table.
long my_read_attributes(const GkContext& context, GkTA<GkAttribute*>& table, GkTA<unsigned long>*& list,
                        GkDatabaseIO& db)
{
    long status = GkAttributeData::ReadIndexedAttributesFromDB(context, table, list, db);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return 1000;
}

// Text only: the record's index, read and discarded.
long my_read_index(GkDatabaseIO& db)
{
    // Binary records carry no index, just as my_write_records writes one for text only.
    if (db.GetFileType() != GK_FILE_TEXT)
        return 1000;
    // A record's position in the file alone decides its index. The printed number is there for
    // people, and one that disagrees with the position changes nothing, though it must still be a
    // valid unsigned number.
    uint32_t index = 0;
    return my_read_u32(db, index);
}

// ---- writing primitives --------------------------------------------------------

long my_write_u32(GkDatabaseIO& db, uint32_t value)
{
    // Text always starts with a blank, which separates the value from the index or field before it
    // on the line.
    if (db.GetFileType() != GK_FILE_TEXT) {
        long status = db.WriteLong((long)value);
        if (status != 1000)
            GK_POLY_REPORT(status);
        return status;
    }
    std::ostream* out = db.GetOutStreamPtr();
    if (!out) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    *out << ' ' << (unsigned long)value;
    return 1000;
}

// Text writes the number as held and binary reduces it to 0 or 1, so a flag of 2 appears as "2" in
// one form and as 1 in the other. my_read_i32 mirrors this.
long my_write_flag(GkDatabaseIO& db, int32_t value)
{
    if (db.GetFileType() != GK_FILE_TEXT) {
        // The stream writes the int as held; the polygon file's flags are 0 or 1.
        long status = db.WriteBoolean(value ? 1 : 0);
        if (status != 1000)
            GK_POLY_REPORT(status);
        return status;
    }
    std::ostream* out = db.GetOutStreamPtr();
    if (!out) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    *out << ' ' << (long)value;
    return 1000;
}

// Text: a blank before the value unless it starts a line.
long my_write_double(GkDatabaseIO& db, double value, int leadingBlank = 1)
{
    if (db.GetFileType() != GK_FILE_TEXT) {
        long status = db.WriteDouble(value);
        if (status != 1000)
            GK_POLY_REPORT(status);
        return status;
    }
    // The number of digits and the notation come from the stream's own settings, which WriteToFile
    // chooses; nothing is set here.
    std::ostream* out = db.GetOutStreamPtr();
    if (!out) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    if (leadingBlank)
        *out << ' ';
    *out << value;
    return 1000;
}

// Silent for binary, so the record writers can put out line ends and labels without a branch on
// the file type.
long my_write_text(GkDatabaseIO& db, const char* text)
{
    if (db.GetFileType() != GK_FILE_TEXT)
        return 1000;
    std::ostream* out = db.GetOutStreamPtr();
    if (!out) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    *out << text;
    return 1000;
}

long my_write_attributes(GkTA<unsigned long>* list, GkDatabaseIO& db)
{
    long status = GkAttributeData::WriteIndexedAttributesToDB(list, db);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// The element's index from the map, which holds index + 1 so that a missing
// key (null) is told apart from index 0. A missing element is reported.
long my_get_map(GkMapPtrToPtr& map, void* element, uint32_t& index)
{
    // A null element is answered here without a lookup and is treated like an unknown one. The
    // index is left untouched on failure.
    void* value = element ? map.GetValueAt(element) : nullptr;
    if (!value) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    // Undoes my_map_value: a stored 8 gives index 7 and a stored 1 gives index 0.
    index = (uint32_t)((uintptr_t)value - 1);
    return 1000;
}

// The pointer is only a carrier for a number and must never be followed. Index 0 becomes the value
// 1, so null is left free to mean "not in the map".
void* my_map_value(unsigned long index)
{
    return reinterpret_cast<void*>((uintptr_t)index + 1);
}

// Bytes from the stream's position to its end; 0 when the stream cannot tell.
unsigned long long my_bytes_left(std::istream& in)
{
    // A stream that has already failed answers -1 here. The result 0 then makes my_check_count
    // refuse a count of 1 or more, while an empty section still passes.
    std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1))
        return 0;
    // The distance is measured by going to the end and coming back. The position must be put back
    // on both ways out, or the next record would be read from the wrong place.
    in.seekg(0, std::ios::end);
    std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (end == std::istream::pos_type(-1) || end < here || in.fail()) {
        // Takes back only the fail state caused by this measurement. A bad state is kept, so the
        // reads that follow still meet it.
        in.clear(in.rdstate() & ~std::ios::failbit);
        in.seekg(here);
        return 0;
    }
    return (unsigned long long)(end - here);
}

// A count of records is believable only when that many records of the
// smallest size still fit in what is left of the stream.
long my_check_count(GkDatabaseIO& db, uint32_t count, unsigned long long binaryBytes)
{
    std::istream* in = db.GetInStreamPtr();
    if (!in)
        return GK_POLY_FAIL();
    // Text uses one low minimum for all kinds of record, while binary uses the size passed in for
    // the kind being read. For a face that size is 56: 8 for the tolerance, 12 for three indices,
    // 32 for four doubles and 4 for the attribute count.
    unsigned long long each = db.GetFileType() == GK_FILE_TEXT ? kTextRecordChars : binaryBytes;
    // The product is made in 64 bits and cannot overflow: the largest count times 56 is
    // 240518168520. As an example, 1000 binary vertices need at least 40000 bytes, so a count of
    // 1000 with 39999 bytes left is refused.
    if ((unsigned long long)count * each > my_bytes_left(*in))
        return GK_POLY_FAIL();
    return 1000;
}

// The size is read back after the request, because the loops that follow index up to count without
// another test.
template <class R> long my_size_records(GkSArray<R>* records, uint32_t count)
{
    records->SetSize(count);
    if (records->GetSize() != count)
        return GK_POLY_FAIL();
    return 1000;
}

// Sizes the array and lets each record read itself. If one fails, those before it keep their
// attribute lists, which the image's destructor deletes; the caller must therefore discard the
// image and not go on with it.
template <class R> long my_read_records(const GkContext& context, unsigned long version,
                                        GkTA<GkAttribute*>& attributes, GkDatabaseIO& db, GkSArray<R>* records,
                                        uint32_t count, unsigned long long binaryBytes)
{
    // Must come before the sizing, so that a damaged count cannot ask for a huge array first.
    GK_POLY_CHECK(my_check_count(db, count, binaryBytes));
    GK_POLY_CHECK(my_size_records(records, count));
    for (uint32_t i = 0; i < count; ++i)
        GK_POLY_CHECK((*records)[i].ReadFromDB(context, version, attributes, db));
    return 1000;
}

// Text: skips the empty line and the title, reads the count, skips the rest
// of its line and the comment lines. Binary: the count.
long my_read_section_count(GkDatabaseIO& db, uint32_t& count, int comments)
{
    // The first skip passes the line end that my_write_count puts before the title, and the second
    // passes the title itself. Both do nothing in binary, where the count follows the last record
    // directly.
    my_skip_line(db);
    my_skip_line(db);
    GK_POLY_CHECK(my_read_u32(db, count));
    my_skip_line(db);
    // The number must equal the lines in the comments string that WriteToDB gives for the same
    // section: two for faces and vertices, one for shells, loops, edges and corner data. A
    // mismatch would shift each read after it.
    for (int i = 0; i < comments; ++i)
        my_skip_line(db);
    return 1000;
}

// In text the index goes out first and the record's own WriteToDB continues the line with a blank.
// The stream pointer is not tested here because GkPolyBrepData::WriteToDB has already refused a
// null one.
template <class R> long my_write_records(unsigned long version, GkDatabaseIO& db, GkSArray<R>* records)
{
    std::ostream* out = db.GetOutStreamPtr();
    for (unsigned long i = 0; i < records->GetSize(); ++i) {
        if (db.GetFileType() == GK_FILE_TEXT)
            *out << i;
        GK_POLY_CHECK((*records)[i].WriteToDB(version, db));
    }
    return 1000;
}

// Binary holds nothing but the count. In text the count starts its line and the label follows, so
// the reader can take the number and skip the rest.
long my_write_count(GkDatabaseIO& db, unsigned long count, const char* title, const char* label,
                    const char* comments)
{
    if (db.GetFileType() != GK_FILE_TEXT)
        return my_write_u32(db, (uint32_t)count);
    std::ostream* out = db.GetOutStreamPtr();
    *out << "\n" << title << "\n" << count << label << "\n" << comments;
    return 1000;
}

// Gives back corner data made by a read that no edge took.
void my_release_unused_aux(GkTA<GkPolyVertAuxData*>* table)
{
    // A null table is accepted, since an image made without a context has none.
    if (!table)
        return;
    for (unsigned long i = 0; i < table->GetSize(); ++i) {
        GkPolyVertAuxData* data = (*table)[i];
        // An edge that took the data counts as a user, so what the rebuilt B-rep holds stays
        // alive. The slot is cleared before the object goes, so the table never keeps a pointer to
        // a deleted one.
        if (data && data->GetUserCount() == 0) {
            (*table)[i] = nullptr;
            data->DeleteIfNoUsers();
        }
    }
}

// Deletes the attributes themselves, so it may be called only while no element holds them. In the
// copy constructor that means after a failure, not after a rebuild that succeeded.
void my_release_attribute_table(GkTA<GkAttribute*>& table)
{
    for (unsigned long i = 0; i < table.GetSize(); ++i)
        delete table[i];
    table.ReSet();
}

} // namespace

// ---- the records ------------------------------------------------------------------

long GkPolyRegionData::WriteToDB(unsigned long, GkDatabaseIO& stream)
{
    // The order of these writes is the file format, and ReadFromDB must follow it field by field.
    // The two numbers describe a run: first shell 2 with 3 shells means shells 2, 3 and 4.
    GK_POLY_CHECK(my_write_u32(stream, m_ulNumShells));
    GK_POLY_CHECK(my_write_u32(stream, m_ulFirstShell));
    GK_POLY_CHECK(my_write_text(stream, "\n"));
    return my_write_attributes(m_pAttributes, stream);
}

long GkPolyRegionData::ReadFromDB(const GkContext& context, unsigned long, GkTA<GkAttribute*>& attributes,
                                  GkDatabaseIO& stream)
{
    // Reads nothing in binary. In text it takes the index that my_write_records put at the start
    // of the line.
    GK_POLY_CHECK(my_read_index(stream));
    GK_POLY_CHECK(my_read_u32(stream, m_ulNumShells));
    GK_POLY_CHECK(my_read_u32(stream, m_ulFirstShell));
    // Finishes the text line, so that the attribute list starts on the line after it, as it was
    // written.
    my_skip_line(stream);
    return my_read_attributes(context, attributes, m_pAttributes, stream);
}

// Laid out like a region, with a run of faces in place of the run of shells.
long GkPolyShellData::WriteToDB(unsigned long, GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_write_u32(stream, m_ulNumFaces));
    GK_POLY_CHECK(my_write_u32(stream, m_ulFirstFace));
    GK_POLY_CHECK(my_write_text(stream, "\n"));
    return my_write_attributes(m_pAttributes, stream);
}

long GkPolyShellData::ReadFromDB(const GkContext& context, unsigned long, GkTA<GkAttribute*>& attributes,
                                 GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_read_index(stream));
    GK_POLY_CHECK(my_read_u32(stream, m_ulNumFaces));
    GK_POLY_CHECK(my_read_u32(stream, m_ulFirstFace));
    my_skip_line(stream);
    return my_read_attributes(context, attributes, m_pAttributes, stream);
}

// In text a face takes two lines before its attributes: tolerance, loop run and face index, then
// the normal and the deviation. The sphere centre of the record is not stored, so an image that
// was read has no centre taken from the file.
long GkPolyFaceData::WriteToDB(unsigned long, GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_write_double(stream, m_dTolerance));
    GK_POLY_CHECK(my_write_u32(stream, m_ulNumLoops));
    GK_POLY_CHECK(my_write_u32(stream, m_ulFirstLoop));
    GK_POLY_CHECK(my_write_u32(stream, m_ulFaceIndex));
    GK_POLY_CHECK(my_write_text(stream, "\n"));
    GK_POLY_CHECK(my_write_double(stream, m_dNormal[0], 0));
    GK_POLY_CHECK(my_write_double(stream, m_dNormal[1]));
    GK_POLY_CHECK(my_write_double(stream, m_dNormal[2]));
    GK_POLY_CHECK(my_write_double(stream, m_dMaxDeviation));
    GK_POLY_CHECK(my_write_text(stream, "\n"));
    return my_write_attributes(m_pAttributes, stream);
}

// Must read in the order of WriteToDB, with a line skip at each place where that writes a line
// end.
long GkPolyFaceData::ReadFromDB(const GkContext& context, unsigned long, GkTA<GkAttribute*>& attributes,
                                GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_read_index(stream));
    GK_POLY_CHECK(my_read_double(stream, m_dTolerance));
    GK_POLY_CHECK(my_read_u32(stream, m_ulNumLoops));
    GK_POLY_CHECK(my_read_u32(stream, m_ulFirstLoop));
    GK_POLY_CHECK(my_read_u32(stream, m_ulFaceIndex));
    my_skip_line(stream);
    GK_POLY_CHECK(my_read_doubles(stream, m_dNormal, 3));
    GK_POLY_CHECK(my_read_double(stream, m_dMaxDeviation));
    my_skip_line(stream);
    GK_POLY_CHECK(my_read_attributes(context, attributes, m_pAttributes, stream));
    GkVector3d normal(m_dNormal[0], m_dNormal[1], m_dNormal[2]);
    // A face without a usable normal is reported and still accepted. The conversion itself records
    // such faces with a zero normal, so refusing them would make files written here unreadable.
    if (normal.Length() < 1e-12) {
        GK_POLY_REPORT_TEXT(1024, "Degenerate polygon found");
        GK_POLY_REPORT(1001);
    }
    return 1000;
}

// A text line such as "0 4 12 1 1" is loop 0 with four edges, records 12 to 15, orientation 1 and
// the closed flag set.
long GkPolyLoopData::WriteToDB(unsigned long, GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_write_u32(stream, m_ulNumEdges));
    GK_POLY_CHECK(my_write_u32(stream, m_ulStartEdge));
    GK_POLY_CHECK(my_write_flag(stream, m_lOrientation));
    GK_POLY_CHECK(my_write_flag(stream, m_bClosed));
    GK_POLY_CHECK(my_write_text(stream, "\n"));
    return my_write_attributes(m_pAttributes, stream);
}

// The two flags go through my_read_i32, so the text form keeps other numbers than 0 and 1; the
// rebuild tests the orientation for nonzero only.
long GkPolyLoopData::ReadFromDB(const GkContext& context, unsigned long, GkTA<GkAttribute*>& attributes,
                                GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_read_index(stream));
    GK_POLY_CHECK(my_read_u32(stream, m_ulNumEdges));
    GK_POLY_CHECK(my_read_u32(stream, m_ulStartEdge));
    GK_POLY_CHECK(my_read_i32(stream, m_lOrientation));
    GK_POLY_CHECK(my_read_i32(stream, m_bClosed));
    my_skip_line(stream);
    return my_read_attributes(context, attributes, m_pAttributes, stream);
}

// A binary edge is 8 bytes of tolerance, four 4-byte indices and the attribute count, 28 bytes at
// least. The last index points into the corner data table, where 0 means none.
long GkPolyEdgeData::WriteToDB(unsigned long, GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_write_double(stream, m_dTolerance));
    GK_POLY_CHECK(my_write_u32(stream, m_ulStartVertex));
    GK_POLY_CHECK(my_write_u32(stream, m_ulRadial));
    GK_POLY_CHECK(my_write_u32(stream, m_ulNextAtVertex));
    GK_POLY_CHECK(my_write_u32(stream, m_ulAux));
    GK_POLY_CHECK(my_write_text(stream, " \n"));
    return my_write_attributes(m_pAttributes, stream);
}

// The indices are taken as they come. Whether they name existing vertices, edges and corner data
// can be told only when the whole image is there, which is the work of my_check_image.
long GkPolyEdgeData::ReadFromDB(const GkContext& context, unsigned long, GkTA<GkAttribute*>& attributes,
                                GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_read_index(stream));
    GK_POLY_CHECK(my_read_double(stream, m_dTolerance));
    GK_POLY_CHECK(my_read_u32(stream, m_ulStartVertex));
    GK_POLY_CHECK(my_read_u32(stream, m_ulRadial));
    GK_POLY_CHECK(my_read_u32(stream, m_ulNextAtVertex));
    GK_POLY_CHECK(my_read_u32(stream, m_ulAux));
    my_skip_line(stream);
    return my_read_attributes(context, attributes, m_pAttributes, stream);
}

// Two text lines, the point on the second. The first edge may be kNone, which is written as an
// ordinary number.
long GkPolyVertexData::WriteToDB(unsigned long, GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_write_double(stream, m_dTolerance));
    GK_POLY_CHECK(my_write_u32(stream, m_ulFirstEdge));
    GK_POLY_CHECK(my_write_text(stream, "\n"));
    GK_POLY_CHECK(my_write_double(stream, m_dPoint[0], 0));
    GK_POLY_CHECK(my_write_double(stream, m_dPoint[1]));
    GK_POLY_CHECK(my_write_double(stream, m_dPoint[2]));
    GK_POLY_CHECK(my_write_text(stream, "\n"));
    return my_write_attributes(m_pAttributes, stream);
}

long GkPolyVertexData::ReadFromDB(const GkContext& context, unsigned long, GkTA<GkAttribute*>& attributes,
                                  GkDatabaseIO& stream)
{
    GK_POLY_CHECK(my_read_index(stream));
    GK_POLY_CHECK(my_read_double(stream, m_dTolerance));
    GK_POLY_CHECK(my_read_u32(stream, m_ulFirstEdge));
    my_skip_line(stream);
    GK_POLY_CHECK(my_read_doubles(stream, m_dPoint, 3));
    my_skip_line(stream);
    return my_read_attributes(context, attributes, m_pAttributes, stream);
}

// ---- the image ------------------------------------------------------------------

GkPolyBrepData::GkPolyBrepData()
    : m_dTolerance(0.0), m_ulStartRegion(0), m_ulNumRegions(0), m_sColor(0.0, 0.0, 0.0), m_pRegions(nullptr),
      m_pShells(nullptr), m_pFaces(nullptr), m_pLoops(nullptr), m_pEdges(nullptr), m_pVertices(nullptr),
      m_pAuxData(nullptr), m_pAttributes(nullptr), m_ulBrepIndex(0)
{
    // Without a context the arrays stay null. That is why the methods that use the image test the
    // pointers before following them.
    const GkContext* context = GetContext();
    if (!context) {
        GK_POLY_REPORT(1001);
        return;
    }
    // A constructor that throws runs no destructor: the arrays made before a
    // refused one are given back here.
    try {
        m_pRegions = new (*context) GkSArray<GkPolyRegionData>(*context);
        m_pShells = new (*context) GkSArray<GkPolyShellData>(*context);
        m_pFaces = new (*context) GkSArray<GkPolyFaceData>(*context);
        m_pLoops = new (*context) GkSArray<GkPolyLoopData>(*context);
        m_pEdges = new (*context) GkSArray<GkPolyEdgeData>(*context);
        m_pVertices = new (*context) GkSArray<GkPolyVertexData>(*context);
        // Made last, so the handler below never has to give it back. An array added after it would
        // have to be deleted there together with this one.
        m_pAuxData = new (*context) GkTA<GkPolyVertAuxData*>(*context);
    } catch (...) {
        // The arrays not reached yet are still null from the initializer list, and deleting null
        // does nothing.
        delete m_pRegions;
        delete m_pShells;
        delete m_pFaces;
        delete m_pLoops;
        delete m_pEdges;
        delete m_pVertices;
        throw;
    }
}

namespace {

// The records do not delete their index lists themselves, so this has to happen before the array
// goes. Only the lists of indices are deleted, not the attributes they refer to.
template <class R> void my_delete_records(GkSArray<R>* records)
{
    if (!records)
        return;
    for (unsigned long i = 0; i < records->GetSize(); ++i)
        delete (*records)[i].m_pAttributes;
    delete records;
}

// Empties the array but keeps it for another conversion. The pointers are nulled so that no record
// is left with a deleted list. The caller must already have ruled out a null array.
template <class R> void my_clear_records(GkSArray<R>* records)
{
    for (unsigned long i = 0; i < records->GetSize(); ++i) {
        delete (*records)[i].m_pAttributes;
        (*records)[i].m_pAttributes = nullptr;
    }
    records->SetSize(0);
}

} // namespace

GkPolyBrepData::~GkPolyBrepData()
{
    // Arrays that were never made are null here and are skipped by the helper.
    my_delete_records(m_pRegions);
    my_delete_records(m_pShells);
    my_delete_records(m_pFaces);
    my_delete_records(m_pLoops);
    my_delete_records(m_pEdges);
    my_delete_records(m_pVertices);
    // The corner data objects belong to the B-rep or to the rebuilt edges.
    delete m_pAuxData;
    // The B-rep's own list of indices; like the lists in the records, it does not own the
    // attributes.
    delete m_pAttributes;
}

// Works level by level: the regions give the shell list, that gives the faces, then the loops,
// then the edges. Each parent's record gets the list size before its children were added and their
// number. Vertices and edges are mapped to their indices, and the links between edges follow in a
// second pass. After a failure the image is partly filled and must be discarded; the copied
// attributes stay in the caller's table.
long GkPolyBrepData::FromPolyBrep(const GkPolyBrep& brep, GkTA<GkAttribute*>& attributes)
{
    const GkContext* context = brep.GetContext();
    if (!context || !m_pRegions || !m_pShells || !m_pFaces || !m_pLoops || !m_pEdges || !m_pVertices ||
        !m_pAuxData) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    // Needed only during the conversion. The guard objects delete both maps on each return,
    // including those inside GK_POLY_CHECK.
    GkMapPtrToPtr* elementMap = new (*context) GkMapPtrToPtr(100, context);
    GkObjDelete elementGuard(elementMap);
    GkMapPtrToPtr* attributeMap = new (*context) GkMapPtrToPtr(100, context);
    GkObjDelete attributeGuard(attributeMap);
    // Every element is mapped to its index: a table sized to the model keeps
    // the chains short (a triangle mesh has about eleven elements a vertex).
    const unsigned long vertexCount = brep.GetVertexList() ? brep.GetVertexList()->GetSize() : 0;
    // The map receives vertices, edges and corner data. A model of 1000 vertices gets 12 * 1000 +
    // 1021 = 13021 slots, while one of 256 or fewer keeps the table it was made with.
    if (elementMap && vertexCount > 256)
        elementMap->InitHashTable(12 * vertexCount + 1021, 1);

    // A second conversion into the same image starts from nothing.
    my_clear_records(m_pRegions);
    my_clear_records(m_pShells);
    my_clear_records(m_pFaces);
    my_clear_records(m_pLoops);
    my_clear_records(m_pEdges);
    my_clear_records(m_pVertices);
    // Goes before the first extract below, which would otherwise replace the pointer and lose the
    // old list.
    delete m_pAttributes;
    m_pAttributes = nullptr;

    m_dTolerance = brep.GetTolerance();
    // A fixed value, not taken from the B-rep. WriteToDB puts the colour out only for versions up
    // to 30.
    m_sColor = GkVector3d(1.0, 0.0, 0.0);
    m_ulStartRegion = 0;
    m_ulBrepIndex = kNone;

    // The list is passed as a reference to the pointer, so the call fills the record's own field.
    // The copies from each call are gathered in the one table of the caller, to which the index
    // lists refer.
    auto extract = [&](const GkAObject* object, GkTA<unsigned long>*& list) -> long {
        long status = my_copy_and_extract_attributes(*context, object, list, attributes, *attributeMap);
        if (status != 1000)
            GK_POLY_REPORT(status);
        return status;
    };
    GK_POLY_CHECK(extract(&brep, m_pAttributes));

    GkTA<GkPolyRegion*> regions(*context);
    GkTA<GkPolyShell*> shells(*context);
    GkTA<GkPolyFace*> faces(*context);
    GkTA<GkPolyLoop*> loops(*context);
    GkTA<GkPolyEdge*> edges(*context);
    GkTA<GkPolyVertex*> vertices(*context);

    brep.GetPolyRegions(regions);
    m_ulNumRegions = (uint32_t)regions.GetSize();
    // Sized before the loop because each turn holds a reference into the records; inside the loop
    // only the shell list grows.
    GK_POLY_CHECK(my_size_records(m_pRegions, (uint32_t)regions.GetSize()));
    for (unsigned long r = 0; r < regions.GetSize(); ++r) {
        GkPolyRegionData& record = (*m_pRegions)[r];
        GkTA<GkPolyShell*> some(*context);
        regions[r]->GetPolyShells(some);
        // Must be taken before the append. With two regions of 2 and 3 shells, the records become
        // first 0, count 2 and first 2, count 3. Runs built this way follow one another without
        // gaps, which is what my_check_image demands.
        record.m_ulFirstShell = (uint32_t)shells.GetSize();
        record.m_ulNumShells = (uint32_t)some.GetSize();
        shells.Append(some);
        GK_POLY_CHECK(extract(regions[r], record.m_pAttributes));
    }

    // Can be sized only now, when the regions have delivered all their shells. The same holds for
    // faces, loops and edges below.
    GK_POLY_CHECK(my_size_records(m_pShells, (uint32_t)shells.GetSize()));
    for (unsigned long s = 0; s < shells.GetSize(); ++s) {
        GkPolyShellData& record = (*m_pShells)[s];
        GkTA<GkPolyFace*> some(*context);
        shells[s]->GetPolyFaces(some);
        record.m_ulFirstFace = (uint32_t)faces.GetSize();
        record.m_ulNumFaces = (uint32_t)some.GetSize();
        faces.Append(some);
        GK_POLY_CHECK(extract(shells[s], record.m_pAttributes));
    }

    GK_POLY_CHECK(my_size_records(m_pFaces, (uint32_t)faces.GetSize()));
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkPolyFace* face = faces[f];
        GkPolyFaceData& record = (*m_pFaces)[f];
        GkTA<GkPolyLoop*> some(*context);
        face->GetPolyLoops(some);
        record.m_dTolerance = face->GetTolerance();
        record.m_ulFirstLoop = (uint32_t)loops.GetSize();
        record.m_ulNumLoops = (uint32_t)some.GetSize();
        loops.Append(some);
        // A face whose normal or deviation cannot be worked out (points so
        // far out that the products overflow) is recorded as degenerate: the
        // file must hold only values it can be read back from.
        GkVector3d normal = face->GetNormal(0, 0);
        // The reader refuses numbers that are not finite, so one such component would make the
        // whole file unreadable. The complete normal is set to zero, not just the bad part.
        if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
            normal = GkVector3d(0.0, 0.0, 0.0);
        record.m_dNormal[0] = normal.x;
        record.m_dNormal[1] = normal.y;
        record.m_dNormal[2] = normal.z;
        const double deviation = face->GetMaxDeviation();
        record.m_dMaxDeviation = std::isfinite(deviation) ? deviation : 0.0;
        // The sphere's centre, worked out here rather than through the face's
        // cache: the source is const and stays as it was.
        GkTA<GkPolyEdge*> faceEdges(*context);
        face->GetPolyEdges(faceEdges);
        // Each point is scaled before it is summed, so that far-out points do
        // not overflow the sum.
        GkVector3d centre(0.0, 0.0, 0.0);
        // A face without edges gets a share of 0, which avoids a division by zero and leaves the
        // centre at the origin. For the corners (0,0,0), (4,0,0), (4,2,0) and (0,2,0) the share is
        // 0.25 and the centre comes out as (2,1,0).
        const double share = faceEdges.GetSize() ? 1.0 / (double)faceEdges.GetSize() : 0.0;
        for (unsigned long e = 0; e < faceEdges.GetSize(); ++e)
            centre = centre + share * faceEdges[e]->GetStartPoint();
        record.m_dSphereCentre[0] = centre.x;
        record.m_dSphereCentre[1] = centre.y;
        record.m_dSphereCentre[2] = centre.z;
        record.m_ulFaceIndex = kNone;
        GK_POLY_CHECK(extract(face, record.m_pAttributes));
    }

    GK_POLY_CHECK(my_size_records(m_pLoops, (uint32_t)loops.GetSize()));
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        GkPolyLoopData& record = (*m_pLoops)[l];
        GkTA<GkPolyEdge*> some(*context);
        loops[l]->GetPolyEdges(some);
        record.m_ulStartEdge = (uint32_t)edges.GetSize();
        record.m_ulNumEdges = (uint32_t)some.GetSize();
        edges.Append(some);
        // The file has 0 for orientation 2 and 1 for anything else. The rebuild turns 0 back into
        // 2 and a nonzero value into 1.
        record.m_lOrientation = loops[l]->GetOrientation() == 2 ? 0 : 1;
        record.m_bClosed = 1;
        GK_POLY_CHECK(extract(loops[l], record.m_pAttributes));
    }

    // Vertices are mapped before the edges are recorded, because each edge looks up the index of
    // its start vertex.
    brep.GetPolyVertices(vertices);
    GK_POLY_CHECK(my_size_records(m_pVertices, (uint32_t)vertices.GetSize()));
    for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
        GkPolyVertexData& record = (*m_pVertices)[v];
        elementMap->SetAt(vertices[v], my_map_value(v));
        record.m_dTolerance = vertices[v]->GetTolerance();
        const GkVector3d& point = vertices[v]->GetPoint();
        record.m_dPoint[0] = point.x;
        record.m_dPoint[1] = point.y;
        record.m_dPoint[2] = point.z;
        GK_POLY_CHECK(extract(vertices[v], record.m_pAttributes));
    }

    // Position 0 is a null entry, so an index of 0 in an edge record can mean "no corner data" and
    // the real entries start at 1.
    m_pAuxData->ReSet();
    m_pAuxData->Add(nullptr);
    GK_POLY_CHECK(my_size_records(m_pEdges, (uint32_t)edges.GetSize()));
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        GkPolyEdge* edge = edges[e];
        GkPolyEdgeData& record = (*m_pEdges)[e];
        elementMap->SetAt(edge, my_map_value(e));
        // Edges that share one corner data object also share one table entry. The first object met
        // finds a table size of 1 and gets index 1, stored in the map as 2; a later edge with the
        // same object finds that value. The table only points to the source's object and counts no
        // user of it.
        if (GkPolyVertAuxData* aux = edge->GetAuxData()) {
            void* known = elementMap->GetValueAt(aux);
            if (!known) {
                known = my_map_value(m_pAuxData->GetSize());
                m_pAuxData->Add(aux);
                elementMap->SetAt(aux, known);
            }
            record.m_ulAux = (uint32_t)((uintptr_t)known - 1);
        }
        record.m_dTolerance = edge->GetTolerance();
        // Fails when the start vertex is missing from the B-rep's vertex list, since no valid
        // index could be written for it.
        GK_POLY_CHECK(my_get_map(*elementMap, edge->GetStartVertex(), record.m_ulStartVertex));
        // An edge with no radial partner links to itself, so the record always names an existing
        // edge. The second pass replaces this where there is a partner.
        record.m_ulRadial = (uint32_t)e;
        GK_POLY_CHECK(extract(edge, record.m_pAttributes));
    }

    // A separate pass, because a link may lead to an edge with a higher index, and that one is in
    // the map only when the first pass is complete.
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        GkPolyEdge* edge = edges[e];
        GkPolyEdgeData& record = (*m_pEdges)[e];
        GkPolyEdge* radial = edge->GetRadial();
        // A missing radial neighbour is allowed and leaves the link to itself. A neighbour that no
        // loop of this B-rep delivered is an error.
        if (radial && radial != edge)
            GK_POLY_CHECK(my_get_map(*elementMap, radial, record.m_ulRadial));
        GkPolyEdge* next = edge->GetNextEdgeAtV();
        // Unlike the radial link, a null next edge is not accepted: my_get_map reports it and the
        // conversion fails.
        if (next == edge)
            record.m_ulNextAtVertex = (uint32_t)e;
        else
            GK_POLY_CHECK(my_get_map(*elementMap, next, record.m_ulNextAtVertex));
    }

    // Comes last because the first edge is looked up in the map that the edge pass filled.
    for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
        GkPolyVertexData& record = (*m_pVertices)[v];
        GkPolyEdge* first = vertices[v]->GetFirstPolyEdge();
        // A vertex that no edge leaves is kept, with no first edge.
        if (!first)
            record.m_ulFirstEdge = kNone;
        else
            GK_POLY_CHECK(my_get_map(*elementMap, first, record.m_ulFirstEdge));
    }
    return 1000;
}

// Writes the header, then regions, shells, faces, loops, edges, vertices and corner data. The
// version decides three things: colour or attribute list, the version mark on the tolerance, and
// the form of the corner data. A change here needs the same change in my_read_image.
long GkPolyBrepData::WriteToDB(const GkContext&, unsigned long version, GkTA<GkAttribute*>&,
                               GkDatabaseIO& stream) const
{
    if (!m_pRegions || !m_pShells || !m_pFaces || !m_pLoops || !m_pEdges || !m_pVertices || !m_pAuxData) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    const int text = stream.GetFileType() == GK_FILE_TEXT;
    std::ostream* out = stream.GetOutStreamPtr();
    if (!out) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // Set up only after the stream is known to exist. It covers binary too, where the locale has
    // no effect on the raw values.
    my_classic_locale classic(out);

    GK_POLY_CHECK(my_write_text(stream, version >= 43 ? "//PolyBrep With Version Starts\n" : "//PolyBrep Starts\n"));
    // Up to version 30 the colour stands where later versions put the B-rep's attribute list. The
    // reader decides by the version passed to it, as nothing in the file has told it otherwise at
    // this point.
    if (version <= 30) {
        GK_POLY_CHECK(my_write_double(stream, m_sColor.x, 0));
        GK_POLY_CHECK(my_write_double(stream, m_sColor.y));
        GK_POLY_CHECK(my_write_double(stream, m_sColor.z));
        GK_POLY_CHECK(my_write_text(stream, " - Color\n"));
    } else {
        GK_POLY_CHECK(my_write_attributes(m_pAttributes, stream));
    }
    // From version 43 the tolerance is stored negated as the mark of a
    // version field; a zero tolerance is stored as -0.0 and told by its sign.
    double tolerance = version >= 43 ? -m_dTolerance : m_dTolerance;
    // With version 43 a tolerance of 0.001 goes out as -0.001. The tolerance itself must not be
    // negative, because in an older version the reader would take its sign for the mark and expect
    // a version number next.
    GK_POLY_CHECK(my_write_double(stream, tolerance, 0));
    GK_POLY_CHECK(my_write_text(stream, " - PolyBrep Tolerance\n"));
    if (version >= 43) {
        if (text)
            *out << version << " - Version Number\n";
        else
            GK_POLY_CHECK(my_write_u32(stream, (uint32_t)version));
    }
    // The B-rep index exists in text only; binary goes straight to the region count and the start
    // region.
    if (text) {
        *out << (unsigned long)m_ulBrepIndex << " - Brep Index\n";
        *out << "\n//Region Data\n" << (unsigned long)m_ulNumRegions << " PolyRegions In PolyBrep\n"
             << (unsigned long)m_ulStartRegion << " - Start PolyRegion\n"
             << "//Index, # Of PolyShells, First PolyShell\n";
    } else {
        GK_POLY_CHECK(my_write_u32(stream, m_ulNumRegions));
        GK_POLY_CHECK(my_write_u32(stream, m_ulStartRegion));
    }
    // The region count is what was converted or read; the array holds as many.
    if (m_ulNumRegions > m_pRegions->GetSize()) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    // Not done by my_write_records, because the number of regions comes from the image's own field
    // and may be smaller than the array.
    for (unsigned long i = 0; i < m_ulNumRegions; ++i) {
        if (text)
            *out << i;
        GK_POLY_CHECK((*m_pRegions)[i].WriteToDB(version, stream));
    }

    // The comments argument also sets how many lines the reader skips: one line here, so
    // my_read_image passes 1 for this section.
    GK_POLY_CHECK(my_write_count(stream, m_pShells->GetSize(), "//PolyShell Data", " PolyShells In PolyBrep",
                                 "//Index, # Of PolyFaces, First PolyFace\n"));
    GK_POLY_CHECK(my_write_records(version, stream, m_pShells));
    GK_POLY_CHECK(my_write_count(stream, m_pFaces->GetSize(), "//PolyFace Data", " PolyFaces In PolyBrep",
                                 "//Index, Tolerance, # Of PolyLoops, First PolyLoop, Face Index\n"
                                 "//Normal-X, Normal-Y, Normal-Z, MaxDeviation\n"));
    GK_POLY_CHECK(my_write_records(version, stream, m_pFaces));
    GK_POLY_CHECK(my_write_count(stream, m_pLoops->GetSize(), "//PolyLoop Data", " PolyLoops In PolyBrep",
                                 "//Index, # Of PolyEdges, Start PolyEdge, Orientation, Is Closed Loop\n"));
    GK_POLY_CHECK(my_write_records(version, stream, m_pLoops));
    GK_POLY_CHECK(my_write_count(
        stream, m_pEdges->GetSize(), "//PolyEdge Data", " PolyEdges In PolyBrep",
        "//Index, Tolerance, Start PolyVertex, Next Radial PolyEdge, Next Edge Of Vertex, Aux Data\n"));
    GK_POLY_CHECK(my_write_records(version, stream, m_pEdges));
    GK_POLY_CHECK(my_write_count(stream, m_pVertices->GetSize(), "//PolyVertex Data", " PolyVertices In PolyBrep",
                                 "//Index, Tolerance, Edge List, Point\n//X, Y, Z\n"));
    GK_POLY_CHECK(my_write_records(version, stream, m_pVertices));

    // The table always starts with its null entry; an image that lost it
    // still counts one.
    unsigned long tableSize = m_pAuxData->GetSize() ? m_pAuxData->GetSize() : 1;
    // Up to version 42 the count includes the null entry. With three corner records the table has
    // four entries, so version 43 writes 3 and older versions write 4, although three records
    // follow in both cases.
    unsigned long auxCount = version >= 43 ? tableSize - 1 : tableSize;
    GK_POLY_CHECK(my_write_count(stream, auxCount, "//PolyVertex Aux Data",
                                 " Poly Vertex Auxillary Data In PolyBrep",
                                 version >= 43 ? "//Index, Normal:X, Y, Z, Surface:U, V, UserLongValue\n"
                                               : "//Index, Normal:X, Y, Z, Surface:U, V\n"));
    // Starts behind the null entry, so the printed index equals the one the edge records use.
    for (unsigned long i = 1; i < m_pAuxData->GetSize(); ++i) {
        // An empty slot is written as zeros and not left out, because leaving it out would shift
        // the index of each entry after it.
        GkPolyVertAuxData* aux = (*m_pAuxData)[i];
        GkVector3d normal = aux ? aux->GetNormal() : GkVector3d(0.0, 0.0, 0.0);
        GkVector2d uv = aux ? aux->GetUV() : GkVector2d(0.0, 0.0);
        if (text)
            *out << i;
        GK_POLY_CHECK(my_write_double(stream, normal.x));
        GK_POLY_CHECK(my_write_double(stream, normal.y));
        GK_POLY_CHECK(my_write_double(stream, normal.z));
        GK_POLY_CHECK(my_write_double(stream, uv.x));
        GK_POLY_CHECK(my_write_double(stream, uv.y));
        if (version >= 43)
            GK_POLY_CHECK(my_write_u32(stream, aux ? (uint32_t)aux->GetLongValue() : 0u));
        GK_POLY_CHECK(my_write_text(stream, "\n"));
    }
    return 1000;
}

namespace {

// Reads the sections in the order of WriteToDB. The version is a local copy, since a mark in the
// file may raise it. A failure leaves the image partly filled, and ReadFromDB then throws it away.
long my_read_image(const GkContext& context, unsigned long version, GkTA<GkAttribute*>& attributes,
                   GkPolyBrepData& image, GkDatabaseIO& stream)
{
    std::istream* in = stream.GetInStreamPtr();
    const int text = stream.GetFileType() == GK_FILE_TEXT;

    // Passes the opening title line without looking at it, so either of the two titles is
    // accepted.
    my_skip_line(stream);
    if (version < 31) {
        double colour[3];
        GK_POLY_CHECK(my_read_doubles(stream, colour, 3));
        image.m_sColor = GkVector3d(colour[0], colour[1], colour[2]);
        my_skip_line(stream);
    } else {
        GK_POLY_CHECK(my_read_attributes(context, attributes, image.m_pAttributes, stream));
    }

    double tolerance = 0.0;
    GK_POLY_CHECK(my_read_double(stream, tolerance));
    my_skip_line(stream);
    // A comparison with zero would miss -0.0, which is how a zero tolerance carries the mark.
    if (std::signbit(tolerance)) {
        image.m_dTolerance = -tolerance;
        uint32_t fileVersion = 0;
        GK_POLY_CHECK(my_read_u32(stream, fileVersion));
        my_skip_line(stream);
        // Only a version that writes the mark may follow it.
        if (fileVersion < 43)
            return GK_POLY_FAIL();
        // From here on the file's own version governs, so a caller passing 30 still reads marked
        // corner data correctly. The choice between colour and attribute list above was already
        // made with the version passed in.
        version = fileVersion;
    } else {
        image.m_dTolerance = tolerance;
    }

    if (text) {
        GK_POLY_CHECK(my_read_u32(stream, image.m_ulBrepIndex));
        // Three lines are passed: the rest of the index line, the blank line and the region title.
        my_skip_line(stream);
        my_skip_line(stream);
        my_skip_line(stream);
    }
    uint32_t count = 0;
    GK_POLY_CHECK(my_read_u32(stream, count));
    my_skip_line(stream);
    GK_POLY_CHECK(my_read_u32(stream, image.m_ulStartRegion));
    my_skip_line(stream);
    // Passes the line of column names above the first region, after the call before it has
    // finished the start region's line.
    my_skip_line(stream);
    // Kept apart from the array size because the rebuild and the writer loop over this field.
    // my_check_image later confirms that it does not exceed the array.
    image.m_ulNumRegions = count;
    GK_POLY_CHECK(my_read_records(context, version, attributes, stream, image.m_pRegions, count, kRegionBytes));

    // The last argument of each of these calls is the number of comment lines in that section, and
    // the size passed with the records is the smallest binary one of that kind.
    GK_POLY_CHECK(my_read_section_count(stream, count, 1));
    GK_POLY_CHECK(my_read_records(context, version, attributes, stream, image.m_pShells, count, kShellBytes));
    GK_POLY_CHECK(my_read_section_count(stream, count, 2));
    GK_POLY_CHECK(my_read_records(context, version, attributes, stream, image.m_pFaces, count, kFaceBytes));
    GK_POLY_CHECK(my_read_section_count(stream, count, 1));
    GK_POLY_CHECK(my_read_records(context, version, attributes, stream, image.m_pLoops, count, kLoopBytes));
    GK_POLY_CHECK(my_read_section_count(stream, count, 1));
    GK_POLY_CHECK(my_read_records(context, version, attributes, stream, image.m_pEdges, count, kEdgeBytes));
    GK_POLY_CHECK(my_read_section_count(stream, count, 2));
    GK_POLY_CHECK(my_read_records(context, version, attributes, stream, image.m_pVertices, count, kVertexBytes));

    GK_POLY_CHECK(my_read_section_count(stream, count, 1));
    image.m_pAuxData->ReSet();
    image.m_pAuxData->Add(nullptr);
    if (version <= 42) {
        // The count includes the null entry.
        if (count == 0)
            return GK_POLY_FAIL();
        // An older count of 4 means the null entry and three records. The null entry is never in
        // the file, so three are read; a count of 0 is refused above, since the subtraction would
        // wrap.
        --count;
    }
    // No array is sized here, but the count is still tested first, so a damaged one stops before
    // any object is made.
    GK_POLY_CHECK(my_check_count(stream, count, version >= 43 ? kAuxBytes43 : kAuxBytes));
    for (uint32_t i = 0; i < count; ++i) {
        GK_POLY_CHECK(my_read_index(stream));
        double values[5];
        GK_POLY_CHECK(my_read_doubles(stream, values, 5));
        uint32_t longValue = 0;
        if (version >= 43)
            GK_POLY_CHECK(my_read_u32(stream, longValue));
        my_skip_line(stream);
        // Starts without a user and belongs to no one but the table until an edge takes it. On a
        // failure ReadFromDB gives back those already in the table.
        GkPolyVertAuxData* aux = new (context) GkPolyVertAuxData();
        if (!aux) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        aux->SetNormal(GkVector3d(values[0], values[1], values[2]));
        aux->SetUV(GkVector2d(values[3], values[4]));
        aux->SetLongValue(longValue);
        // Added in file order behind the null entry, so the first record gets index 1, matching
        // the index the writer used.
        image.m_pAuxData->Add(aux);
    }
    (void)in;
    return 1000;
}

} // namespace

// Builds into a private image and hands it out only when the read was complete; on failure the
// caller's pointer is left as it was. On success the caller owns the image and also has to look
// after the corner data, which the image's destructor does not delete.
long GkPolyBrepData::ReadFromDB(const GkContext& context, unsigned long version, GkTA<GkAttribute*>& attributes,
                                GkPolyBrepData*& image, GkDatabaseIO& stream)
{
    std::istream* in = stream.GetInStreamPtr();
    if (!in) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyBrepData* made = new (context) GkPolyBrepData();
    // Testing the first and the last array is enough: without a context none is made, and a
    // refused allocation on the way leaves the constructor by an exception.
    if (!made || !made->m_pRegions || !made->m_pAuxData) {
        delete made;
        GK_POLY_REPORT(1006);
        return 1006;
    }
    long status;
    try {
        // Lives only inside the try block, so the stream has its own locale back before the image
        // is judged or released.
        my_classic_locale classic(in);
        status = my_read_image(context, version, attributes, *made, stream);
    } catch (...) {
        // As a refused image: nothing of it is handed out.
        my_release_unused_aux(made->m_pAuxData);
        delete made;
        throw;
    }
    if (status != 1000) {
        // Must come before the delete: the destructor drops the table but leaves the corner
        // objects, and after that nothing would point to them.
        my_release_unused_aux(made->m_pAuxData);
        delete made;
        GK_POLY_REPORT(status);
        return status;
    }
    image = made;
    return 1000;
}

// Appends to whatever the file holds already. GkPolyBrep::WriteToFile empties the file first in
// order to have a single image in it.
long GkPolyBrepData::WriteToFile(const char* name, GkFileType type) const
{
    if (!name) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    std::ios::openmode mode = std::ios::out | std::ios::app;
    // Keeps platforms that translate line ends from changing bytes inside the binary values.
    if (type != GK_FILE_TEXT)
        mode |= std::ios::binary;
    std::ofstream file(name, mode);
    if (!file.good()) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    file.imbue(std::locale::classic());
    if (type == GK_FILE_TEXT) {
        // Fixed notation with 16 places writes 1.5 as 1.5000000000000000. The setting belongs to
        // this stream, so each double in the text form follows it.
        file.setf(std::ios::fixed, std::ios::floatfield);
        file.precision(16);
    }
    GkDatabaseIO stream(type, static_cast<std::ostream*>(&file));
    long status = stream.BeginWriting();
    if (status == 1000) {
        const GkContext* context = GetContext();
        // WriteToDB asks for a table but does not use it, so an empty one is enough.
        GkTA<GkAttribute*> unused(*context);
        // Version 30 selects the layout with the colour and without the version mark, and is the
        // version that ReadFromFile assumes.
        status = WriteToDB(*context, 30, unused, stream);
    }
    if (status == 1000)
        status = stream.EndWriting();
    if (status == 1000) {
        // Buffered bytes may not have reached the disk yet. The flush makes a full disk or a
        // similar error show up in the stream state while it can still change the status.
        file.flush();
        if (!file.good())
            status = 1001;
    }
    file.close();
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return 1000;
}

long GkPolyBrepData::ReadFromFile(const GkContext& context, const char* name, GkPolyBrepData*& image,
                                  GkFileType type)
{
    if (!name) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    std::ios::openmode mode = std::ios::in;
    if (type != GK_FILE_TEXT)
        mode |= std::ios::binary;
    std::ifstream file(name, mode);
    if (!file.good()) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    file.imbue(std::locale::classic());
    GkDatabaseIO stream(type, static_cast<std::istream*>(&file));
    // Holds the attributes made during the read, and the image's index lists refer to positions in
    // it. It lives only as long as this call.
    GkTA<GkAttribute*> table(context);
    long status;
    try {
        status = stream.BeginReading();
        // The version is only a starting value: a file that carries the version mark switches the
        // reader to its own version.
        if (status == 1000)
            status = ReadFromDB(context, 30, table, image, stream);
        if (status == 1000)
            status = stream.EndReading();
    } catch (...) {
        // The attributes read so far have no other owner.
        my_release_attribute_table(table);
        throw;
    }
    // Done on success as well, so the image goes out with index lists but without the attributes
    // they name. A rebuild from it must be given an empty table, which makes it ignore those
    // lists.
    my_release_attribute_table(table);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- the polygon B-rep ------------------------------------------------------------

// The B-rep is whole (its lists and pools made) before the copy starts: an
// exception in the copy then runs the destructor, which deletes every element
// made so far, instead of leaving them and the lists behind.
GkPolyBrep::GkPolyBrep(const GkPolyBrep& source) : GkPolyBrep(source.m_dTolerance, 50, 50, 30, 20, 30, 20, 20)
{
    const GkContext* context = GetContext();
    if (!context) {
        GK_POLY_REPORT(1001);
        return;
    }
    // The copy goes through the indexed image; corner data is shared with the
    // source (each edge holds a user of it), attributes are copied.
    GkPolyBrepData* image = new (*context) GkPolyBrepData();
    if (!image) {
        GK_POLY_REPORT(1001);
        return;
    }
    GkTA<GkAttribute*> table(*context);
    long status;
    try {
        image->FromPolyBrep(source, table);
        // Takes the attributes from the table and the corner data from the image. On success the
        // new elements hold both, so the table is not released in that case.
        status = MakeTopologyFromData(image, table);
    } catch (...) {
        my_release_attribute_table(table);
        delete image;
        throw;
    }
    if (status != 1000) {
        GK_POLY_REPORT(status);
        // Copied attributes that no element took.
        my_release_attribute_table(table);
    }
    // The image gives up only its records and tables; the corner data objects stay with the edges
    // that use them.
    delete image;
}

// Converts to an image first and touches the file only when that worked. The image and the copied
// attributes are temporary and are released before the result is returned.
long GkPolyBrep::WriteToFile(const char* name, GkFileType type) const
{
    const GkContext* context = GetContext();
    if (!name || !context) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    GkPolyBrepData* image = new (*context) GkPolyBrepData();
    // Deletes the image on each return. Its corner data still belongs to this B-rep's edges, which
    // the image's destructor respects.
    GkObjDelete imageGuard(image);
    GkTA<GkAttribute*> table(*context);
    // A conversion that failed part way would write a damaged image: nothing
    // is written and the file is left as it was.
    long status = image->FromPolyBrep(*this, table);
    if (status == 1000) {
        // The file holds one image: it is emptied before the append.
        std::ofstream empty(name, std::ios::out | std::ios::trunc | (type != GK_FILE_TEXT ? std::ios::binary
                                                                                         : std::ios::openmode()));
        // Closed before the image is written, because WriteToFile opens the same name again for
        // appending.
        empty.close();
        status = image->WriteToFile(name, type);
    }
    my_release_attribute_table(table);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return 1000;
}

// The elements read are added to those the B-rep holds already; nothing is cleared first. Damage
// in the file is found either by the reader or by the check at the start of the rebuild.
long GkPolyBrep::ReadFromFile(const GkContext& context, const char* name, GkFileType type)
{
    GkPolyBrepData* image = nullptr;
    long status = GkPolyBrepData::ReadFromFile(context, name, image, type);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    // Left empty on purpose of the rebuild: the attributes were released with the reader's own
    // table, and an empty table makes the rebuild skip the index lists in the image.
    GkTA<GkAttribute*> table(context);
    try {
        status = MakeTopologyFromData(image, table);
    } catch (...) {
        // The rebuild's undo has already lowered the user counts of the edges it took out, so
        // their corner data is found without users here and is given back.
        my_release_unused_aux(image->m_pAuxData);
        delete image;
        throw;
    }
    // Corner data that no rebuilt edge took (or all of it, when the rebuild
    // refused the image) has no other owner.
    my_release_unused_aux(image->m_pAuxData);
    delete image;
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return 1000;
}

namespace {

// The face's caches as stored in the image: the face class keeps them for
// its own geometry code, so they are reached through a derived view.
struct my_face_caches : public GkPolyFace {
    static void Set(GkPolyFace& face, const double* normal, double maxDeviation)
    {
        // A pointer to member named through the derived class may reach a protected member, yet
        // its type belongs to the base. It can therefore be applied to a plain GkPolyFace without
        // a cast.
        face.*(&my_face_caches::m_sNormal) = GkVector3d(normal[0], normal[1], normal[2]);
        face.*(&my_face_caches::m_dMaxDeviation) = maxDeviation;
    }
};

// The whole image is checked before anything is built: a run, index or ring
// that the rebuild would follow outside the records gives 1001.
long my_check_image(const GkPolyBrepData& image, const GkTA<GkAttribute*>& attributes)
{
    if (!image.m_pRegions || !image.m_pShells || !image.m_pFaces || !image.m_pLoops || !image.m_pEdges ||
        !image.m_pVertices || !image.m_pAuxData)
        return GK_POLY_FAIL();
    const GkSArray<GkPolyRegionData>& regions = *image.m_pRegions;
    const GkSArray<GkPolyShellData>& shells = *image.m_pShells;
    const GkSArray<GkPolyFaceData>& faces = *image.m_pFaces;
    const GkSArray<GkPolyLoopData>& loops = *image.m_pLoops;
    const GkSArray<GkPolyEdgeData>& edges = *image.m_pEdges;
    const GkSArray<GkPolyVertexData>& vertices = *image.m_pVertices;
    const unsigned long long nEdges = edges.GetSize(), nVertices = vertices.GetSize();
    const unsigned long long nAux = image.m_pAuxData->GetSize();
    // With an empty table the rebuild attaches nothing, so the index lists are not followed and
    // need no range check.
    const int withAttributes = attributes.GetSize() != 0;

    // Accepts a missing list. With a table of three attributes the indices 0, 1 and 2 pass and 3
    // is refused.
    auto attributesOk = [&](const GkTA<unsigned long>* list) {
        if (!withAttributes || !list)
            return true;
        for (unsigned long i = 0; i < list->GetSize(); ++i)
            if (list->GetAt(i) >= attributes.GetSize())
                return false;
        return true;
    };
    if (!attributesOk(image.m_pAttributes))
        return GK_POLY_FAIL();

    if (image.m_ulNumRegions > regions.GetSize())
        return GK_POLY_FAIL();
    // Edges are made in the order the rebuild reaches them, so their runs
    // must follow one another from record 0 and cover every record. Shells,
    // faces and loops follow the same rule, as the conversion writes them:
    // no record is reached twice, and the rebuild stays linear in the file.
    unsigned long long nextShell = 0, nextFace = 0, nextLoop = 0, nextEdge = 0;
    // Walks the tree in the order of the rebuild. Each run must start exactly where the previous
    // one ended: loops with edges 0 to 3 and 4 to 6 pass, while a second loop starting at 3 would
    // use an edge twice and one starting at 5 would leave a gap.
    for (unsigned long r = 0; r < image.m_ulNumRegions; ++r) {
        GkPolyRegionData region = regions.GetAt(r);
        // The sum is made in 64 bits. In 32 bits a first index of 4294967295 with a count of 1
        // would wrap to 0 and pass the bound.
        if (region.m_ulFirstShell != nextShell ||
            (unsigned long long)region.m_ulFirstShell + region.m_ulNumShells > shells.GetSize() ||
            !attributesOk(region.m_pAttributes))
            return GK_POLY_FAIL();
        nextShell += region.m_ulNumShells;
        for (uint32_t s = 0; s < region.m_ulNumShells; ++s) {
            GkPolyShellData shell = shells.GetAt(region.m_ulFirstShell + s);
            if (shell.m_ulFirstFace != nextFace ||
                (unsigned long long)shell.m_ulFirstFace + shell.m_ulNumFaces > faces.GetSize() ||
                !attributesOk(shell.m_pAttributes))
                return GK_POLY_FAIL();
            nextFace += shell.m_ulNumFaces;
            for (uint32_t f = 0; f < shell.m_ulNumFaces; ++f) {
                GkPolyFaceData face = faces.GetAt(shell.m_ulFirstFace + f);
                if (face.m_ulFirstLoop != nextLoop ||
                    (unsigned long long)face.m_ulFirstLoop + face.m_ulNumLoops > loops.GetSize() ||
                    !attributesOk(face.m_pAttributes))
                    return GK_POLY_FAIL();
                nextLoop += face.m_ulNumLoops;
                for (uint32_t l = 0; l < face.m_ulNumLoops; ++l) {
                    GkPolyLoopData loop = loops.GetAt(face.m_ulFirstLoop + l);
                    if (loop.m_ulStartEdge != nextEdge ||
                        (unsigned long long)loop.m_ulStartEdge + loop.m_ulNumEdges > nEdges ||
                        !attributesOk(loop.m_pAttributes))
                        return GK_POLY_FAIL();
                    nextEdge += loop.m_ulNumEdges;
                }
            }
        }
    }
    // The rebuild finds edges by record number in a list filled as the loops are walked. An edge
    // that no loop reaches would make that list shorter than the records, and the linking at the
    // end would run past it.
    if (nextEdge != nEdges)
        return GK_POLY_FAIL();

    // One mark for each edge that has been named by a link. As there are as many links as edges,
    // refusing a second hit means that each edge is named exactly once: for three edges the links
    // 1, 2, 0 pass and 1, 1, 0 fail.
    std::vector<unsigned char> radialHit(nEdges, 0), ringHit(nEdges, 0);
    // The number of edges that start at each vertex, compared further down with the length of the
    // vertex's ring.
    std::vector<unsigned long> edgesAtVertex(nVertices, 0);
    for (unsigned long m = 0; m < nEdges; ++m) {
        GkPolyEdgeData edge = edges.GetAt(m);
        if (edge.m_ulStartVertex >= nVertices || edge.m_ulRadial >= nEdges || edge.m_ulNextAtVertex >= nEdges ||
            edge.m_ulAux >= nAux || !attributesOk(edge.m_pAttributes))
            return GK_POLY_FAIL();
        // Index 0 is the null entry and means none. For any other index the rebuild hands the
        // object to the edge, so an empty slot cannot be accepted.
        if (edge.m_ulAux != 0 && !(*image.m_pAuxData)[edge.m_ulAux])
            return GK_POLY_FAIL();
        // Each link names every edge once: a permutation, whose inverse gives
        // the previous links.
        if (radialHit[edge.m_ulRadial]++ || ringHit[edge.m_ulNextAtVertex]++)
            return GK_POLY_FAIL();
        // A ring at a vertex may contain only edges that start there; otherwise the rings of two
        // vertices would be joined into one.
        if (edges.GetAt(edge.m_ulNextAtVertex).m_ulStartVertex != edge.m_ulStartVertex)
            return GK_POLY_FAIL();
        ++edgesAtVertex[edge.m_ulStartVertex];
    }
    for (unsigned long v = 0; v < nVertices; ++v) {
        GkPolyVertexData vertex = vertices.GetAt(v);
        if (!attributesOk(vertex.m_pAttributes))
            return GK_POLY_FAIL();
        // Tested before the range check, which would refuse this value in an image of ordinary
        // size.
        if (vertex.m_ulFirstEdge == kNone) {
            // Edges that leave a vertex without a ring head could never be
            // reached from it.
            if (edgesAtVertex[v])
                return GK_POLY_FAIL();
            continue;
        }
        if (vertex.m_ulFirstEdge >= nEdges || edges.GetAt(vertex.m_ulFirstEdge).m_ulStartVertex != v)
            return GK_POLY_FAIL();
        // The ring from the head holds every edge that leaves the vertex.
        unsigned long length = 0;
        uint32_t e = vertex.m_ulFirstEdge;
        // The walk stops after at most one step more than the vertex has edges, so the total work
        // stays in proportion to the number of edges. Four edges split into two rings of two give
        // a length of 2 from the head, which differs from 4 and is refused.
        do {
            ++length;
            e = edges.GetAt(e).m_ulNextAtVertex;
        } while (e != vertex.m_ulFirstEdge && length <= edgesAtVertex[v]);
        if (length != edgesAtVertex[v])
            return GK_POLY_FAIL();
    }
    return 1000;
}

// The users of an attribute, read in place: the undo below runs while the
// heap gives out, where a listed copy could not be made.
struct my_attribute_users : GkAttribute {
    // Uses the same pointer-to-member access as my_face_caches. It returns a reference to the
    // attribute's own list, so the undo sees that list shrink as users are removed.
    static GkTA<GkAObject*>& Of(GkAttribute* attribute) { return attribute->*(&my_attribute_users::m_Users); }
};

} // namespace

// Checks the image, then makes the vertices, then regions, shells, faces, loops and edges from the
// top down, and links the edges at the end. The image stays the caller's, while attached
// attributes and corner data are held by the new elements. An exception on the way triggers the
// undo below.
long GkPolyBrep::MakeTopologyFromData(GkPolyBrepData* image, GkTA<GkAttribute*>& attributes)
{
    if (!image) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    // Nothing below tests an index again, so this has to come before the first element is made or
    // attached.
    GK_POLY_CHECK(my_check_image(*image, attributes));

    // The image's elements join the ends of the B-rep's lists, after any it
    // holds already, and are linked to each other only once all are made.
    // An exhausted heap on the way takes out those made so far, so that the
    // B-rep is as it was when the exception goes on: left, they sat unlinked
    // among the elements held before. The corner data they took keeps no
    // user of theirs; the image's table gives back what no one else holds.
    GkTopology* const lastRegion = GetList() ? GetList()->GetLast() : nullptr;
    // Together with the last region, this marks where the old content ends. The undo removes from
    // the back of each list until it meets the mark; a null mark means the list was empty and is
    // emptied again.
    GkTopology* const lastVertex = m_pVertexList->GetList() ? m_pVertexList->GetList()->GetLast() : nullptr;
    double const toleranceBefore = m_dTolerance;
    // The two marks and the tolerance are captured by value, as they were on entry. The order
    // inside matters: attributes are detached first, while the elements that use them still exist,
    // then the regions with their contents go, and the vertices the edges point to go last.
    auto undo = [this, &attributes, lastRegion, lastVertex, toleranceBefore]() {
        // The table's attributes stay the caller's, who releases them after
        // a failure: the elements taken out, and the B-rep itself, give them
        // back without deleting them.
        for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
            GkAttribute* const attribute = attributes[i];
            if (!attribute)
                continue;
            GkTA<GkAObject*>& users = my_attribute_users::Of(attribute);
            // Takes the last user each time and reads the size again, since removing a user
            // shortens the very list being walked.
            for (unsigned long n = users.GetSize(); n; n = users.GetSize()) {
                users[n - 1]->RemoveAttribute(attribute, 1);
                // If a removal did not shorten the list, going on would repeat the same step for
                // ever.
                if (users.GetSize() >= n)
                    break;
            }
        }
        // The edge's hold on its corner data is given up by lowering the count directly. The
        // object is not deleted even at 0, because the image's table still points to it and the
        // caller releases it from there.
        auto const deleteEdge = [this](GkPolyEdge* e) {
            if (GkPolyVertAuxData* data = e->GetAuxData())
                if (data->m_lUsers > 0)
                    --data->m_lUsers;
            // Calling operator delete directly runs no destructor, so anything the edge should
            // give back must have been done by hand before this.
            GkPolyEdge::operator delete(e, this);
        };
        // Each of these lambdas empties its element of children before deleting it, so the removal
        // runs from the edges up to the region.
        auto const deleteLoop = [this, &deleteEdge](GkPolyLoop* loop) {
            gkowning_Drain<GkPolyEdge>(loop, deleteEdge);
            GkPolyLoop::operator delete(loop, this);
        };
        auto const deleteFace = [this, &deleteLoop](GkPolyFace* face) {
            gkowning_Drain<GkPolyLoop>(face, deleteLoop);
            GkPolyFace::operator delete(face, this);
        };
        auto const deleteShell = [this, &deleteFace](GkPolyShell* shell) {
            gkowning_Drain<GkPolyFace>(shell, deleteFace);
            GkPolyShell::operator delete(shell, this);
        };
        // Newest first; one that would not leave its list ends the walk.
        while (GetList() && GetList()->GetLast() != lastRegion) {
            // Read again on each turn, because the previous region has left the list by then.
            GkPolyRegion* const region = static_cast<GkPolyRegion*>(GetList()->GetLast());
            gkowning_Drain<GkPolyShell>(region, deleteShell);
            GkPolyRegion::operator delete(region, this);
            if (GetList() && GetList()->GetLast() == region)
                break;
        }
        while (m_pVertexList->GetList() && m_pVertexList->GetList()->GetLast() != lastVertex) {
            GkPolyVertex* const vertex = static_cast<GkPolyVertex*>(m_pVertexList->GetList()->GetLast());
            GkPolyVertex::operator delete(vertex, this);
            if (m_pVertexList->GetList() && m_pVertexList->GetList()->GetLast() == vertex)
                break;
        }
        m_dTolerance = toleranceBefore;
    };
    // Ties the undo to the scope: it runs when the function is left by an exception and not on an
    // ordinary return.
    struct my_undo_guard {
        decltype(undo)& run;
        // The number of exceptions already in flight on entry. Comparing with it keeps the undo
        // quiet when this function is called during the unwinding of another exception and then
        // ends normally.
        int const unwinding = std::uncaught_exceptions();
        ~my_undo_guard()
        {
            if (std::uncaught_exceptions() > unwinding)
                run();
        }
    } undoGuard{undo};

    const int withAttributes = attributes.GetSize() != 0;
    // Empty slots in the table are passed over. The indices need no test here because
    // my_check_image has compared them with the table's size.
    auto attach = [&](GkAObject* element, const GkTA<unsigned long>* list) {
        if (!withAttributes || !list)
            return;
        for (unsigned long i = 0; i < list->GetSize(); ++i)
            if (GkAttribute* attribute = attributes[list->GetAt(i)])
                element->AddAttribute(attribute);
    };
    // The B-rep itself takes part like an element, which is why the undo detaches attributes from
    // all their users and not only from the new elements.
    attach(this, image->m_pAttributes);
    m_dTolerance = image->m_dTolerance;

    const GkContext* context = GetContext();
    GkSArray<GkPolyVertexData>& vertexRecords = *image->m_pVertices;
    GkSArray<GkPolyEdgeData>& edgeRecords = *image->m_pEdges;
    // Both lists are later indexed by record number, so elements must be added in exactly the
    // order of the records.
    GkTA<GkPolyVertex*> madeVertices(*context);
    GkTA<GkPolyEdge*> madeEdges(*context);
    madeVertices.SetDataSize(vertexRecords.GetSize());
    madeEdges.SetDataSize(edgeRecords.GetSize());

    for (unsigned long v = 0; v < vertexRecords.GetSize(); ++v) {
        const GkPolyVertexData& record = vertexRecords[v];
        GkPolyVertex* vertex = new (this) GkPolyVertex(
            GkVector3d(record.m_dPoint[0], record.m_dPoint[1], record.m_dPoint[2]), record.m_dTolerance);
        if (!vertex) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        attach(vertex, record.m_pAttributes);
        // Added at the end, behind the mark taken on entry, which is what lets the undo find the
        // new vertices.
        m_pVertexList->PostInsert(vertex);
        madeVertices.Add(vertex);
    }

    for (unsigned long r = 0; r < image->m_ulNumRegions; ++r) {
        const GkPolyRegionData& regionRecord = (*image->m_pRegions)[r];
        GkPolyRegion* region = new (this) GkPolyRegion(this);
        if (!region) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        attach(region, regionRecord.m_pAttributes);
        for (uint32_t s = 0; s < regionRecord.m_ulNumShells; ++s) {
            const GkPolyShellData& shellRecord = (*image->m_pShells)[regionRecord.m_ulFirstShell + s];
            GkPolyShell* shell = new (this) GkPolyShell(region);
            if (!shell) {
                GK_POLY_REPORT(1006);
                return 1006;
            }
            attach(shell, shellRecord.m_pAttributes);
            for (uint32_t f = 0; f < shellRecord.m_ulNumFaces; ++f) {
                const GkPolyFaceData& faceRecord = (*image->m_pFaces)[shellRecord.m_ulFirstFace + f];
                GkPolyFace* face = new (this) GkPolyFace(faceRecord.m_dTolerance, nullptr, nullptr, shell);
                if (!face) {
                    GK_POLY_REPORT(1006);
                    return 1006;
                }
                // Puts the recorded normal and deviation into the face as they are, including the
                // zero normal of a face recorded as degenerate.
                my_face_caches::Set(*face, faceRecord.m_dNormal, faceRecord.m_dMaxDeviation);
                attach(face, faceRecord.m_pAttributes);
                for (uint32_t l = 0; l < faceRecord.m_ulNumLoops; ++l) {
                    const GkPolyLoopData& loopRecord = (*image->m_pLoops)[faceRecord.m_ulFirstLoop + l];
                    GkPolyLoop* loop = new (this) GkPolyLoop(face);
                    if (!loop) {
                        GK_POLY_REPORT(1006);
                        return 1006;
                    }
                    // Undoes the conversion's mapping: a nonzero flag becomes orientation 1 and
                    // zero becomes 2.
                    loop->SetOrientation(loopRecord.m_lOrientation ? 1 : 2);
                    loop->SetClosed(loopRecord.m_bClosed);
                    attach(loop, loopRecord.m_pAttributes);
                    for (uint32_t k = 0; k < loopRecord.m_ulNumEdges; ++k) {
                        const GkPolyEdgeData& edgeRecord = edgeRecords[loopRecord.m_ulStartEdge + k];
                        GkPolyEdge* edge = new (this) GkPolyEdge(edgeRecord.m_dTolerance);
                        if (!edge) {
                            GK_POLY_REPORT(1006);
                            return 1006;
                        }
                        // The vertices were made before this walk, so the recorded index can be
                        // turned into a pointer at once. The links to other edges have to wait
                        // until all edges exist.
                        edge->m_pStartVertex = madeVertices[edgeRecord.m_ulStartVertex];
                        // Index 0 is the table's null entry, so such an edge gets no corner data.
                        // Edges with the same index share one object, each counting as a user.
                        if (edgeRecord.m_ulAux >= 1 && edgeRecord.m_ulAux < kNone)
                            edge->AddAuxData((*image->m_pAuxData)[edgeRecord.m_ulAux]);
                        attach(edge, edgeRecord.m_pAttributes);
                        // The runs were checked to follow one another from record 0, so the edge
                        // added here lands at the position of its own record.
                        madeEdges.Add(edge);
                        loop->PostInsert(edge);
                    }
                }
            }
        }
    }

    // The first edge can have any index, so the heads are set only after the walk has made all
    // edges. A vertex without edges keeps none.
    for (unsigned long v = 0; v < vertexRecords.GetSize(); ++v) {
        uint32_t first = vertexRecords[v].m_ulFirstEdge;
        if (first != kNone)
            madeVertices[v]->AddPolyEdge(madeEdges[first]);
    }
    // The rings as recorded: each link and the inverse link it implies.
    for (unsigned long m = 0; m < edgeRecords.GetSize(); ++m) {
        const GkPolyEdgeData& record = edgeRecords[m];
        GkPolyEdge* edge = madeEdges[m];
        GkPolyEdge* radial = madeEdges[record.m_ulRadial];
        // For two partner edges 0 and 1, record 0 sets 0's next to 1 and 1's previous to 0, and
        // record 1 sets the other two. An edge alone is linked to itself both ways.
        edge->m_pRadialNext = radial;
        radial->m_pRadialPrev = edge;
        GkPolyEdge* next = madeEdges[record.m_ulNextAtVertex];
        edge->m_pNextAtV = next;
        next->m_pPrevAtV = edge;
    }
    return 1000;
}
