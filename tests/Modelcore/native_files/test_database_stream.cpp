// The kernel database stream: the binary widths and byte order of every
// primitive, the text form of the AB operations, the slot order that
// subclasses rely on, and what a short or misdirected read leaves behind.

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkDatabaseIO.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkos_memory.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace {

// Gives each byte as two upper-case digits with single blanks between, so the bytes FE FF become
// "FE FF" and an empty string stays empty. The width and byte order cases compare against this
// form.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Taking the bytes as unsigned char keeps c >> 4 within 0 to 15. As a signed char, FE would be
    // negative and would index in front of the digit table.
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A writer over a string in the given form; text is prepared as the file
// functions prepare their files.
struct Writer {
    // The body runs after both members exist, so a text stream is prepared before the first write
    // through db but after db has been given its address.
    explicit Writer(GkFileType type) : db(type, static_cast<std::ostream*>(&out))
    {
        if (type == GK_FILE_TEXT)
            GkDatabaseIO::PrepareTextStream(out);
    }
    // Declared before db because members are initialised in declaration order and db receives the
    // address of this stream. It is also destroyed after db.
    std::ostringstream out{std::ios::out | std::ios::binary};
    GkDatabaseIO db;
};

// The same order as in Writer: in must exist before db takes its address. The stream stays visible
// so that a test can ask how far it has been read.
struct Reader {
    Reader(GkFileType type, const std::string& bytes) : in(bytes, std::ios::in | std::ios::binary), db(type, &in) {}
    std::istringstream in;
    GkDatabaseIO db;
};

// The primitives hold the slots 0 to 20 without a gap, so a virtual function inserted or moved
// among them shifts the ones behind it and fails here. The AB operations are expected at -1,
// outside that order.
TEST(DatabaseStream, SlotOrderIsFixed)
{
    EXPECT_SLOT(0, &GkDatabaseIO::BeginWriting);
    EXPECT_SLOT(1, &GkDatabaseIO::EndWriting);
    EXPECT_SLOT(2, &GkDatabaseIO::BeginReading);
    EXPECT_SLOT(3, &GkDatabaseIO::EndReading);
    EXPECT_SLOT(4, &GkDatabaseIO::WriteLongs);
    EXPECT_SLOT(5, &GkDatabaseIO::WriteDoubles);
    EXPECT_SLOT(6, &GkDatabaseIO::WriteFloats);
    EXPECT_SLOT(7, &GkDatabaseIO::WriteCharacters);
    EXPECT_SLOT(8, &GkDatabaseIO::WriteLong);
    EXPECT_SLOT(9, &GkDatabaseIO::WriteBoolean);
    EXPECT_SLOT(10, &GkDatabaseIO::WriteDouble);
    EXPECT_SLOT(11, &GkDatabaseIO::WriteShort);
    EXPECT_SLOT(12, &GkDatabaseIO::ReadLongs);
    EXPECT_SLOT(13, &GkDatabaseIO::ReadDoubles);
    EXPECT_SLOT(14, &GkDatabaseIO::ReadFloats);
    EXPECT_SLOT(15, &GkDatabaseIO::ReadCharacters);
    // ReadLong is overloaded, and the address of an overloaded name needs a target type. The casts
    // pick the signed version for slot 16 and the unsigned one for slot 17.
    EXPECT_SLOT(16, static_cast<GkStatus (GkDatabaseIO::*)(long&)>(&GkDatabaseIO::ReadLong));
    EXPECT_SLOT(17, static_cast<GkStatus (GkDatabaseIO::*)(unsigned long&)>(&GkDatabaseIO::ReadLong));
    EXPECT_SLOT(18, &GkDatabaseIO::ReadBoolean);
    EXPECT_SLOT(19, &GkDatabaseIO::ReadDouble);
    EXPECT_SLOT(20, &GkDatabaseIO::ReadShort);
    EXPECT_SLOT(-1, &GkDatabaseIO::ABWriteDouble);
    EXPECT_SLOT(-1, &GkDatabaseIO::ABReadULONG);
}

// The AB operations reach the primitives through their slots.
class CountingStream : public GkDatabaseIO {
public:
    using GkDatabaseIO::GkDatabaseIO;
    // Counts the call and then names the base class explicitly. An unqualified call would come
    // back to this override and never end.
    GkStatus WriteDouble(double value) override
    {
        ++doubles;
        return GkDatabaseIO::WriteDouble(value);
    }
    // Overrides the unsigned version alone, the one ABReadULONG is expected to reach. It hides the
    // signed ReadLong for calls made on a CountingStream itself, though not for calls through a
    // GkDatabaseIO reference.
    GkStatus ReadLong(unsigned long& value) override
    {
        ++longs;
        return GkDatabaseIO::ReadLong(value);
    }
    int doubles = 0;
    int longs = 0;
};

TEST(DatabaseStream, AbOperationsCallOverriddenPrimitives)
{
    std::ostringstream out;
    CountingStream writer(GK_FILE_BINARY, static_cast<std::ostream*>(&out));
    GkExtent1d extent;
    extent.SetMinMax(1.0, 2.0);
    EXPECT_EQ(1000, writer.ABWriteExtent1d(extent));
    EXPECT_EQ(1000, writer.ABWriteDouble(3.0));
    // The extent accounts for two calls, its minimum and its maximum, and the single double for
    // the third.
    EXPECT_EQ(3, writer.doubles);
    // The length 4 is passed because the literal contains zero bytes; without it the string would
    // end after 05. Low byte first, 05 00 00 00 reads as 5.
    std::istringstream in(std::string("\x05\0\0\0", 4));
    CountingStream reader(GK_FILE_BINARY, static_cast<std::istream*>(&in));
    unsigned long v = 0;
    EXPECT_EQ(1000, reader.ABReadULONG(v));
    EXPECT_EQ(5UL, v);
    EXPECT_EQ(1, reader.longs);
}

TEST(DatabaseStream, BinaryWidthsAndByteOrder)
{
    // A lambda without captures converts to a plain function pointer, so one loop can run
    // differently typed writes from a single table.
    struct Case {
        const char* what;
        GkStatus (*write)(GkDatabaseIO&);
        const char* hex;
    };
    const Case cases[] = {
        {"long -1", [](GkDatabaseIO& db) { return db.WriteLong(-1); }, "FF FF FF FF"},
        {"double 1", [](GkDatabaseIO& db) { return db.WriteDouble(1.0); }, "00 00 00 00 00 00 F0 3F"},
        {"ulong 1000", [](GkDatabaseIO& db) { return db.ABWriteULONG(1000); }, "E8 03 00 00"},
        {"boolean as held", [](GkDatabaseIO& db) { return db.WriteBoolean(7); }, "07 00 00 00"},
        {"boolean -1", [](GkDatabaseIO& db) { return db.ABWriteBoolean(-1); }, "FF FF FF FF"},
        {"short -2", [](GkDatabaseIO& db) { return db.WriteShort(-2); }, "FE FF"},
        {"float 1", [](GkDatabaseIO& db) {
             // 1.0f has the bits 3F800000 and -2.0f the bits C0000000. Each value is turned low
             // byte first on its own, and the two follow one another without padding.
             const float f[2] = {1.0f, -2.0f};
             return db.WriteFloats(f, 2);
         }, "00 00 80 3F 00 00 00 C0"},
        {"characters", [](GkDatabaseIO& db) { return db.WriteCharacters("ab\0c", 4); }, "61 62 00 63"},
        {"string", [](GkDatabaseIO& db) {
             // A string is its four-byte count followed by that many characters. No terminator is
             // written, so n = 2 gives six bytes in all.
             unsigned long n = 2;
             char text[] = "hi";
             return db.ABWriteString(n, text);
         }, "02 00 00 00 68 69"},
        {"empty string", [](GkDatabaseIO& db) {
             // A count of zero is still written, since a reader needs the four bytes to know that
             // no characters follow.
             unsigned long n = 0;
             char text[] = "";
             return db.ABWriteString(n, text);
         }, "00 00 00 00"},
        {"long 2^32 + 5 keeps its low bytes", [](GkDatabaseIO& db) {
             // This needs an unsigned long of 64 bits. The value is 0x100000005; the upper half is
             // dropped and 5 remains, with status 1000 all the same.
             const unsigned long v[1] = {(1UL << 32) + 5};
             return db.WriteLongs(v, 1);
         }, "05 00 00 00"},
    };
    for (const Case& c : cases) {
        // A new writer for each case, so that the string compared holds the bytes of one write and
        // nothing from the case before.
        Writer w(GK_FILE_BINARY);
        EXPECT_EQ(1000, c.write(w.db)) << c.what;
        EXPECT_EQ(c.hex, Hex(w.out.str())) << c.what;
    }
}

TEST(DatabaseStream, BinaryReadsExtendByType)
{
    // The 18 bytes divide into 4 and 4 for the longs, 2 for the short, 4 for the boolean and 4 for
    // the float. The reads below must keep this order, since the bytes carry no marks of type. The
    // explicit length keeps the zero bytes in.
    Reader r(GK_FILE_BINARY, std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\x07\0\0\0\0\0\x80\x3f", 18));
    long s = 0;
    unsigned long u = 0;
    short h = 0;
    int flag = 0;
    float f = 0;
    EXPECT_EQ(1000, r.db.ReadLong(s));
    EXPECT_EQ(1000, r.db.ReadLong(u));
    EXPECT_EQ(1000, r.db.ReadShort(h));
    EXPECT_EQ(1000, r.db.ReadBoolean(flag));
    EXPECT_EQ(1000, r.db.ReadFloats(&f, 1));
    // Both longs come from the same four FF bytes. The signed read extends the sign to -1, the
    // unsigned one fills with zeros and gives 4294967295.
    EXPECT_EQ(-1L, s);
    EXPECT_EQ(0xFFFFFFFFUL, u);
    EXPECT_EQ(-2, h);
    // The boolean arrives as stored; 7 is not reduced to 1.
    EXPECT_EQ(7, flag);
    EXPECT_EQ(1.0f, f);
    EXPECT_EQ(0, r.db.HadShortRead());
}

TEST(DatabaseStream, ShortReadZeroesAndIsRecorded)
{
    // Six bytes for three longs: the first arrives, the cut one and the rest are zero.
    Reader r(GK_FILE_BINARY, std::string("\x01\0\0\0\x02\0", 6));
    // Filled with 9 so that the zeros checked below can come only from the read.
    unsigned long values[3] = {9, 9, 9};
    // A short read still returns 1000. A caller who must know whether the data was complete has to
    // ask HadShortRead.
    EXPECT_EQ(1000, r.db.ReadLongs(values, 3));
    EXPECT_EQ(1UL, values[0]);
    // The two bytes 02 00 that did arrive for this value are discarded; a partial value of 2 is
    // not handed out.
    EXPECT_EQ(0UL, values[1]);
    EXPECT_EQ(0UL, values[2]);
    EXPECT_EQ(1, r.db.HadShortRead());
    // With the input used up, a further read still overwrites its whole buffer, here turning x, y
    // and z into zero bytes.
    char text[3] = {'x', 'y', 'z'};
    EXPECT_EQ(1000, r.db.ReadCharacters(text, 3));
    EXPECT_EQ(std::string(3, '\0'), std::string(text, 3));
}

TEST(DatabaseStream, WrongDirectionGives1006AndTouchesNothing)
{
    Writer w(GK_FILE_BINARY);
    Reader r(GK_FILE_BINARY, std::string(8, '\x11'));
    long s = 5;
    short h = 5;
    float f = 5;
    char c = 'q';
    // Stands before the first refused call, so that the reports of all of them are collected.
    ReportCapture rc;
    EXPECT_EQ(1006, w.db.ReadLong(s));
    EXPECT_EQ(1006, w.db.ReadShort(h));
    EXPECT_EQ(1006, w.db.ReadFloats(&f, 1));
    EXPECT_EQ(1006, w.db.ReadCharacters(&c, 1));
    EXPECT_EQ(1006, r.db.WriteShort(1));
    EXPECT_EQ(1006, r.db.WriteFloats(&f, 1));
    EXPECT_EQ(1006, r.db.WriteCharacters(&c, 1));
    // Four reads on the writer and three writes on the reader have each reported once. The AB call
    // at the end comes after this count.
    EXPECT_EQ(7, rc.Count(1006));
    EXPECT_EQ(5L, s);
    EXPECT_EQ(5, h);
    EXPECT_EQ(5.0f, f);
    EXPECT_EQ('q', c);
    // The refused writes have not moved the read position of the stream they share.
    EXPECT_EQ(0, r.in.tellg());
    // The AB operations hand the status on.
    EXPECT_EQ(1006, r.db.ABWriteDouble(1.0));
}

// A decimal comma for every stream that takes it.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(DatabaseStream, TextLinesAreFixedSixteenDigitsInTheClassicLocale)
{
    Writer w(GK_FILE_TEXT);
    // The locale takes ownership of the facet and deletes it, so there is no delete here. This
    // replaces the locale set when Writer prepared the stream.
    w.out.imbue(std::locale(std::locale::classic(), new CommaPoint));
    // A second database object over the same stream, built after the comma locale is in place and
    // without another call to PrepareTextStream. The points expected below show that the comma
    // does not reach the output.
    GkDatabaseIO db(GK_FILE_TEXT, static_cast<std::ostream*>(&w.out));
    GkExtent2d box;
    box.SetMinMax(GkVector2d(1, 2), GkVector2d(3, 4));
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    unsigned long empty = 0, two = 2;
    char hi[] = "hi";
    EXPECT_EQ(1000, db.ABWriteDouble(0.1));
    EXPECT_EQ(1000, db.ABWriteDouble(-1.5));
    // Below half a unit of the sixteenth decimal, which is 5e-17, so it prints as plain zero.
    EXPECT_EQ(1000, db.ABWriteDouble(4e-17));
    EXPECT_EQ(1000, db.ABWriteExtent2d(box));
    EXPECT_EQ(1000, db.ABWriteVector2d(GkVector2d(0.5, 0)));
    EXPECT_EQ(1000, db.ABWriteBoolean(1));
    // Larger than 2147483647, so it would come out negative if it passed through a signed 32-bit
    // value.
    EXPECT_EQ(1000, db.ABWriteULONG(4000000000UL));
    // The count decides what is written, not the text: with a count of 0 the line "0" stands alone
    // although hi is not empty.
    EXPECT_EQ(1000, db.ABWriteString(empty, hi));
    EXPECT_EQ(1000, db.ABWriteString(two, hi));
    // Takes three lines: the origin, the x axis and the y axis.
    EXPECT_EQ(1000, db.ABWriteAxis2Placement(placement));
    const std::string z = "0.0000000000000000";
    EXPECT_EQ(std::string("0.1000000000000000\n"
                          "-1.5000000000000000\n") +
                  z + "\n"
              "1.0000000000000000 2.0000000000000000 3.0000000000000000 4.0000000000000000\n"
              "0.5000000000000000 " + z + "\n"
              "1\n"
              "4000000000\n"
              "0\n"
              "2\nhi\n"
              "1.0000000000000000 2.0000000000000000 3.0000000000000000\n"
              "1.0000000000000000 " + z + " " + z + "\n" +
              z + " 1.0000000000000000 " + z + "\n",
              w.out.str());
}

TEST(DatabaseStream, TextReadsTakeTheLineAndSkipItsRest)
{
    GkContext context{100, 10, 10, 10};
    const std::string text = "0.0000000000000000 tail\n"
                             "-0.0000000000000000\n"
                             "3.0000000000000000 1.0000000000000000 extra\n"
                             "7 tail\n"
                             "5\nab\ncd\n"
                             "0\n"
                             "1.5 2.5\n";
    Reader r(GK_FILE_TEXT, text);
    double tiny = 9, negativeZero = 9;
    GkExtent1d backwards;
    // Starts as a valid -1 to 1. The line offers 3 and 1, which is refused, and the minimum
    // checked later must still be -1.
    backwards.SetMinMax(-1, 1);
    unsigned long u = 0, length = 9;
    char* s = nullptr;
    EXPECT_EQ(1000, r.db.ABReadDouble(tiny));
    EXPECT_EQ(1000, r.db.ABReadDouble(negativeZero));
    {
        ReportCapture rc;
        EXPECT_EQ(1000, r.db.ABReadExtent1d(backwards)); // min above max: reported, left
        EXPECT_EQ(1, rc.Count(1007));
    }
    EXPECT_EQ(1000, r.db.ABReadULONG(u));
    EXPECT_EQ(1000, r.db.ABReadString(context, length, s));
    ASSERT_NE(nullptr, s);
    // The length stays the 5 from the file although the text holds two characters, so it must not
    // be taken for the length of the string.
    EXPECT_EQ(5UL, length);
    EXPECT_STREQ("ab", s); // stops at the line feed
    gkos_Free(s, context.GetMemPool());
    unsigned long cd = 0;
    EXPECT_EQ(1000, r.db.ABReadString(context, cd, s)); // "cd" is no number: the stream fails
    EXPECT_EQ(0.0, tiny);
    EXPECT_EQ(0.0, negativeZero);
    EXPECT_EQ(-1.0, backwards.GetMin());
    EXPECT_EQ(7UL, u);
    EXPECT_EQ(nullptr, s);

    // A new reader, because the stream of the first has failed. The vector line behind the zero
    // count shows that an empty string consumes its own line and no more.
    Reader r2(GK_FILE_TEXT, "0\n1.5 2.5\n");
    EXPECT_EQ(1000, r2.db.ABReadString(context, length, s));
    EXPECT_EQ(0UL, length);
    EXPECT_EQ(nullptr, s); // nothing allocated for an empty text string
    GkVector2d v;
    EXPECT_EQ(1000, r2.db.ABReadVector2d(v));
    EXPECT_EQ(GkVector2d(1.5, 2.5), v);
}

TEST(DatabaseStream, StringsRoundTripInBinary)
{
    GkContext context{100, 10, 10, 10};
    Writer w(GK_FILE_BINARY);
    unsigned long n0 = 0, n3 = 3;
    char abc[] = "abc";
    EXPECT_EQ(1000, w.db.ABWriteString(n0, abc));
    EXPECT_EQ(1000, w.db.ABWriteString(n3, abc));
    Reader r(GK_FILE_BINARY, w.out.str());
    unsigned long length = 9;
    char* s = nullptr;
    EXPECT_EQ(1000, r.db.ABReadString(context, length, s));
    // Unlike the text form, which leaves the pointer null, the binary form allocates even for
    // length 0, so the caller has to free the result here too.
    ASSERT_NE(nullptr, s); // an allocated empty string
    EXPECT_EQ(0UL, length);
    EXPECT_STREQ("", s);
    gkos_Free(s, context.GetMemPool());
    EXPECT_EQ(1000, r.db.ABReadString(context, length, s));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(3UL, length);
    EXPECT_STREQ("abc", s);
    gkos_Free(s, context.GetMemPool());
    EXPECT_EQ(0, r.db.HadShortRead());
}

TEST(DatabaseStream, StringLengthBeyondTheFileIsRefused)
{
    GkContext context{100, 10, 10, 10};
    // The literal is split after \x7f because a hex escape would otherwise swallow the letters a
    // and b. The binary count is 2147483647 with two bytes behind it.
    const std::string cases[] = {std::string("\xff\xff\xff\x7f" "ab", 6), "4000000000\nab\n"};
    for (int i = 0; i < 2; ++i) {
        Reader r(i == 0 ? GK_FILE_BINARY : GK_FILE_TEXT, cases[i]);
        unsigned long length = 9;
        char* s = nullptr;
        ReportCapture rc;
        EXPECT_EQ(1007, r.db.ABReadString(context, length, s)) << i;
        // The refusal clears the length, which was 9, so a caller does not go on with the
        // impossible count.
        EXPECT_EQ(0UL, length);
        EXPECT_EQ(nullptr, s);
    }
}

TEST(DatabaseStream, BinaryVectorsAndPlacementRoundTrip)
{
    Writer w(GK_FILE_BINARY);
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
    GkExtent2d box;
    box.SetMinMax(GkVector2d(-1, -2), GkVector2d(3, 4));
    EXPECT_EQ(1000, w.db.ABWriteAxis2Placement(placement));
    EXPECT_EQ(1000, w.db.ABWriteExtent2d(box));
    EXPECT_EQ(1000, w.db.ABWriteVector3d(GkVector3d(0.1, 0.2, 0.3)));
    // Nine doubles for the placement, four for the extent and three for the vector make 128 bytes.
    // That leaves no room for tags, so the reads must follow the order of the writes.
    EXPECT_EQ(9u * 8 + 4 * 8 + 3 * 8, w.out.str().size());
    Reader r(GK_FILE_BINARY, w.out.str());
    GkAxis2Placement back;
    GkExtent2d box2;
    GkVector3d v;
    EXPECT_EQ(1000, r.db.ABReadAxis2Placement(back));
    EXPECT_EQ(1000, r.db.ABReadExtent2d(box2));
    EXPECT_EQ(1000, r.db.ABReadVector3d(v));
    EXPECT_EQ(GkVector3d(1, 2, 3), back.GetOrigin());
    EXPECT_EQ(GkVector3d(0, 1, 0), back.GetXAxis());
    EXPECT_EQ(GkVector3d(0, 0, 1), back.GetYAxis());
    EXPECT_EQ(GkVector2d(-1, -2), box2.GetMin());
    EXPECT_EQ(GkVector2d(3, 4), box2.GetMax());
    // Exact equality holds even for 0.1, since the binary form carries the bits of the double and
    // does not round through decimal text.
    EXPECT_EQ(GkVector3d(0.1, 0.2, 0.3), v);
}

} // namespace
