// The SAT token reader and writer.

#include "SatTestSupport.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using sattest::Reader;
using sattest::Writer;
using sattest::DecimalCommaLocale;

// A whole number is written without a point, other values with sixteen significant digits, zeros
// at the end included. So 1.5 has fifteen digits after the point, and 0.1 has sixteen, as its
// leading zero does not count.
TEST(QxSatCodec, RealsAreWrittenWholeOrWithSixteenDigits)
{
    struct Case {
        double value;
        char const* text;
    } const cases[] = {
        {1.0, "1 "},
        {0.0, "0 "},
        {-2.0, "-2 "},
        {1e20, "1e+20 "},
        {1234567.0, "1234567 "},
        {123456789012.0, "123456789012 "},
        {0.1, "0.1000000000000000 "},
        {1.5, "1.500000000000000 "},
        {-0.25, "-0.2500000000000000 "},
        // Within the last of sixteen digits of a whole number: written whole,
        // as its sixteen-digit text would read back.
        {1.0000000000000002, "1 "},
        {-2.9999999999999996, "-3 "},
        // Next to a power of ten sixteen digits read back as another value
        // with other sixteen digits: seventeen, which read back exactly.
        {1.0000000000000001e-106, "1.0000000000000001e-106 "},
        {1e-106, "9.999999999999999e-107 "},
    };
    for (Case const& c : cases) {
        // A new writer for each value keeps the sink to a single token.
        Writer w;
        EXPECT_EQ(1000, w.output.WriteReal(c.value));
        EXPECT_EQ(c.text, w.sink.text) << c.value;
    }
}

// A real written, read back and written again is the same text: the fuzz
// input that found a header resolution moving at every writing, and values
// either side of powers of ten across the range.
TEST(QxSatCodec, AWrittenRealReadsBackAndWritesAsTheSameText)
{
    std::vector<double> values = {1.00000000000000010e-106, 1e-106, 1e-10, 1e-6, 0.3, 1e15 + 0.5, 123.456};
    // The exponent runs from -300 to 295 in steps of 7, which is 86 powers with four factors each:
    // just below the power, on it, just above it, and just below the next one. With the seven
    // values above that makes 351.
    for (int e = -300; e <= 300; e += 7)
        for (double f : {0.99999999999999989, 1.0, 1.0000000000000002, 9.9999999999999982})
            values.push_back(f * std::pow(10.0, e));
    for (double v : values) {
        Writer first;
        ASSERT_EQ(1000, first.output.WriteReal(v));
        Reader r(first.sink.text);
        double back = 0.0;
        ASSERT_EQ(1000, r.input.ReadReal(back)) << first.sink.text;
        // Texts are compared, not values. The first writing may round, as 1.0000000000000002
        // becomes 1, but a second one must change nothing more, or a file would drift each time it
        // is saved.
        Writer second;
        ASSERT_EQ(1000, second.output.WriteReal(back));
        EXPECT_EQ(first.sink.text, second.sink.text) << v;
    }
}

// Such a value has no token the reader could take back. It is refused before anything reaches the
// sink, so no half-written token is left.
TEST(QxSatCodec, NonFiniteRealsAreNotWritten)
{
    double const values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        Writer w;
        EXPECT_EQ(1001, w.output.WriteReal(v));
        EXPECT_EQ("", w.sink.text);
    }
}

// A small letter l counts as the digit 1, so l.5 is 1.5, and a second point ends the number, so
// 1.2.3 is 1.2. A value too large for a double has a status of its own, 1007, apart from the 1001
// for text that is no number.
TEST(QxSatCodec, RealTokens)
{
    struct Case {
        char const* text;
        long status;
        double value;
    } const cases[] = {
        {"1.5 ", 1000, 1.5},
        {"  -2e3 ", 1000, -2000.0},
        {"l.5 ", 1000, 1.5},
        {"1.2.3 ", 1000, 1.2},
        {".25 ", 1000, 0.25},
        {"x ", 1001, 7.0},
        {"1e999 ", 1007, 7.0},
        {"", 1001, 7.0},
    };
    for (Case const& c : cases) {
        Reader r(c.text);
        // No case reads 7, so finding it afterwards shows that a failed read left the caller's
        // value alone.
        double value = 7.0;
        EXPECT_EQ(c.status, r.input.ReadReal(value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
}

// A plus sign is accepted. The -5 does not fit an unsigned value, so it is refused and u keeps the
// 4 from before; the read after it fails too, at the x.
TEST(QxSatCodec, IntegerTokens)
{
    Reader r(" 12 -3 +4 -5 x");
    int i = 0;
    unsigned int u = 9;
    long l = 0;
    EXPECT_EQ(1000, r.input.ReadInt(i));
    EXPECT_EQ(12, i);
    EXPECT_EQ(1000, r.input.ReadLong(l));
    EXPECT_EQ(-3, l);
    EXPECT_EQ(1000, r.input.ReadInt(u));
    EXPECT_EQ(4u, u);
    EXPECT_EQ(1001, r.input.ReadInt(u));
    EXPECT_EQ(4u, u);
    EXPECT_EQ(1001, r.input.ReadInt(i));

    Writer w;
    EXPECT_EQ(1000, w.output.WriteInt(-7));
    EXPECT_EQ(1000, w.output.WriteInt(7u));
    EXPECT_EQ(1000, w.output.WriteLong(8L));
    // A sequence number is written with its sign turned: 12 becomes -12.
    EXPECT_EQ(1000, w.output.WriteSequenceNumber(12));
    EXPECT_EQ("-7 7 8 -12 ", w.sink.text);
}

// Input is taken in blocks of some tens of kilobytes: tokens read the same
// wherever a block ends, within a number, a word, a string or between a
// string's length and its text.
TEST(QxSatCodec, TokensReadTheSameWhereverTheInputBreaks)
{
    std::string const tokens = "12345 -0.25e+1 word @5 hello l.5 $-7 # ";
    // The tokens are 39 characters long, so the padding runs from 65497, where they end exactly at
    // offset 65536, to 65537, where they start one past it. In between, that offset falls once on
    // each character of the text.
    for (std::size_t pad = 65536 - tokens.size(); pad <= 65536 + 1; ++pad) {
        Reader r(std::string(pad, ' ') + tokens);
        int i = 0, pointer = 0;
        double a = 0.0, b = 0.0;
        QxStdString word, text;
        ASSERT_EQ(1000, r.input.ReadInt(i)) << pad;
        EXPECT_EQ(12345, i) << pad;
        ASSERT_EQ(1000, r.input.ReadReal(a)) << pad;
        EXPECT_EQ(-2.5, a) << pad;
        ASSERT_EQ(1000, r.input.ReadWord(word)) << pad;
        ASSERT_EQ(1000, QxFOIsOkay(word));
        EXPECT_STREQ("word", word.c_str()) << pad;
        ASSERT_EQ(1000, r.input.ReadString(text)) << pad;
        ASSERT_EQ(1000, QxFOIsOkay(text));
        EXPECT_STREQ("hello", text.c_str()) << pad;
        ASSERT_EQ(1000, r.input.ReadReal(b)) << pad;
        EXPECT_EQ(1.5, b) << pad;
        ASSERT_EQ(1000, r.input.ReadPointer(pointer)) << pad;
        EXPECT_EQ(-7, pointer) << pad;
        EXPECT_EQ(1000, r.input.ReadTerminator()) << pad;
        // A single blank is left after the terminator, so a further word is refused at the end of
        // the input.
        EXPECT_EQ(1001, r.input.ReadWord(word)) << pad;
    }
}

// The length may have an @ in front and must have whitespace behind it, so 5hello is refused. More
// than one blank or line end may stand there, as in the case with 3. The counted characters are
// taken as they are: in a {b}#c the braces and the # are text, not marks.
TEST(QxSatCodec, StringTokens)
{
    struct Case {
        char const* text;
        long status;
        // A length of zero or less is an empty string and not an error; the x that follows must
        // still be read as the next word.
        char const* value;
        char const* next; // the word that follows
    } const cases[] = {
        {"@5 hello x ", 1000, "hello", "x"},
        {"5 hello x ", 1000, "hello", "x"},
        {"5\nhello x ", 1000, "hello", "x"},
        {"5hello x ", 1001, "", nullptr},
        {"3 \r\nabc x ", 1000, "abc", "x"},
        {"0 x ", 1000, "", "x"},
        {"-2 x ", 1000, "", "x"},
        {"7 a {b}#c x ", 1000, "a {b}#c", "x"},
        {"9 short", 1001, "", nullptr},
    };
    for (Case const& c : cases) {
        Reader r(c.text);
        // Starting from a string that is not empty shows that an empty result was really stored.
        QxStdString value("before");
        EXPECT_EQ(c.status, r.input.ReadString(value)) << c.text;
        if (c.status != 1000)
            continue;
        ASSERT_EQ(1000, QxFOIsOkay(value));
        EXPECT_STREQ(c.value, value.c_str()) << c.text;
        QxStdString next;
        EXPECT_EQ(1000, r.input.ReadWord(next));
        ASSERT_EQ(1000, QxFOIsOkay(next));
        EXPECT_STREQ(c.next, next.c_str()) << c.text;
    }
    Writer w;
    EXPECT_EQ(1000, w.output.WriteString("hello"));
    EXPECT_EQ(1000, w.output.WriteString(""));
    // The empty string has two blanks, one after its length and one after its text of no
    // characters.
    EXPECT_EQ("5 hello 0  ", w.sink.text);
}

TEST(QxSatCodec, WordsPointersAndMarks)
{
    // Blanks may stand between the $ and the number. A number without the $ is refused but
    // consumed, because the next read finds the brace.
    Reader r("word $-1 $ 7 7 { } # ");
    QxStdString word;
    int pointer = 0;
    EXPECT_EQ(1000, r.input.ReadWord(word));
    ASSERT_EQ(1000, QxFOIsOkay(word));
    EXPECT_STREQ("word", word.c_str());
    EXPECT_EQ(1000, r.input.ReadPointer(pointer));
    EXPECT_EQ(-1, pointer);
    EXPECT_EQ(1000, r.input.ReadPointer(pointer));
    EXPECT_EQ(7, pointer);
    EXPECT_EQ(1001, r.input.ReadPointer(pointer));
    EXPECT_EQ(1000, r.input.ReadSubtypeStart());
    EXPECT_EQ(1000, r.input.ReadSubtypeEnd());
    EXPECT_EQ(1000, r.input.ReadTerminator());

    // Each failed read takes the mark it looked at. Otherwise ReadSubtypeEnd would find the } that
    // ReadSubtypeStart had refused, and succeed.
    Reader mismatch("} { x");
    EXPECT_EQ(1001, mismatch.input.ReadSubtypeStart());
    EXPECT_EQ(1001, mismatch.input.ReadSubtypeEnd());
    EXPECT_EQ(1001, mismatch.input.ReadTerminator());

    // A word must be followed by whitespace.
    Reader atEnd("last");
    EXPECT_EQ(1001, atEnd.input.ReadWord(word));

    Writer w;
    EXPECT_EQ(1000, w.output.WritePointer(-1));
    EXPECT_EQ(1000, w.output.WriteWord("plane"));
    EXPECT_EQ(1000, w.output.WriteId("id"));
    EXPECT_EQ(1000, w.output.WriteEnum("en"));
    // Words, ids and enums are written alike, as the bare text and a blank.
    EXPECT_EQ("$-1 plane id en ", w.sink.text);
}

// Besides the two words given by the caller, 0 and F are read as false and 1 and T as true. The
// word reversed_v is taken as true where the caller asks for reverse_v, but not where it asks for
// reversed. If both words are the same the result is false, so the false word takes precedence.
TEST(QxSatCodec, Logicals)
{
    struct Case {
        char const* word;
        char const* falseWord;
        char const* trueWord;
        long status;
        bool value;
    } const cases[] = {
        {"forward", "forward", "reversed", 1000, false},
        {"0", "forward", "reversed", 1000, false},
        {"F", "forward", "reversed", 1000, false},
        {"reversed", "forward", "reversed", 1000, true},
        {"1", "forward", "reversed", 1000, true},
        {"T", "forward", "reversed", 1000, true},
        {"reversed_v", "forward", "reversed", 1001, false},
        {"reversed_v", "forward_v", "reverse_v", 1000, true},
        {"same", "same", "same", 1000, false},
        {"maybe", "forward", "reversed", 1001, false},
    };
    for (Case const& c : cases) {
        Reader r(std::string(c.word) + " ");
        bool value = false;
        EXPECT_EQ(c.status, r.input.ReadLogical(value, c.falseWord, c.trueWord)) << c.word;
        EXPECT_EQ(c.value, value) << c.word;
    }
    Writer w;
    EXPECT_EQ(1000, w.output.WriteLogical(true, "forward", "reversed"));
    EXPECT_EQ(1000, w.output.WriteLogical(false, "forward", "reversed"));
    EXPECT_EQ("reversed forward ", w.sink.text);
}

// Below version 200 a bool is a number, and 5 is as true as 1. From 200 on it is a word, and the
// three that begin with no_ are read as false; the word rotate is refused.
TEST(QxSatCodec, BoolsFollowTheVersion)
{
    struct Case {
        char const* text;
        unsigned int version;
        long status;
        bool value;
    } const cases[] = {
        {"0 ", 199, 1000, false},
        {"5 ", 199, 1000, true},
        {"no_rotate ", 200, 1000, false},
        {"no_reflect ", 700, 1000, false},
        {"no_shear ", 700, 1000, false},
        {"rotate ", 700, 1001, true},
    };
    for (Case const& c : cases) {
        Reader r(c.text, c.version);
        // Starting from true shows that a false was stored, and that the refused word left the
        // value as it was.
        bool value = true;
        EXPECT_EQ(c.status, r.input.ReadBool(value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
    Writer old(199);
    EXPECT_EQ(1000, old.output.WriteBool(true));
    EXPECT_EQ(1000, old.output.WriteBool(false));
    EXPECT_EQ("1 0 ", old.sink.text);
    Writer recent(200);
    // From version 200 on, true is refused with nothing written, where 199 writes 1.
    EXPECT_EQ(1001, recent.output.WriteBool(true));
    EXPECT_EQ("", recent.sink.text);
}

// An end that is not there is written as I, and its stored number is ignored: the 9 does not
// appear in the text. An end that is there is F and its value.
TEST(QxSatCodec, Intervals)
{
    QxSatInterval interval;
    interval.m_hasStart = false;
    interval.m_start = 9.0;
    interval.m_hasEnd = true;
    interval.m_end = 2.5;
    Writer w;
    EXPECT_EQ(1000, w.output.WriteInterval(interval));
    EXPECT_EQ("I F 2.500000000000000 ", w.sink.text);

    Reader r("F -1 I X ");
    QxSatInterval read;
    read.m_end = 4.0;
    EXPECT_EQ(1000, r.input.ReadInterval(read));
    EXPECT_TRUE(read.m_hasStart);
    EXPECT_EQ(-1.0, read.m_start);
    EXPECT_FALSE(read.m_hasEnd);
    EXPECT_EQ(4.0, read.m_end);
    EXPECT_EQ(1001, r.input.ReadInterval(read));
}

TEST(QxSatCodec, PositionsAndVectors)
{
    // Nine numbers for three reads of three; a read that took one too many or too few would shift
    // the values checked below.
    Reader r("1 2.5 -3 4 5 6 0 0 1 ");
    QxSatPosition p;
    QxSatVector v;
    QxSatUnitVector u;
    EXPECT_EQ(1000, r.input.ReadPosition(p));
    EXPECT_EQ(1000, r.input.ReadVector(v));
    EXPECT_EQ(1000, r.input.ReadUnitVector(u));
    EXPECT_EQ(2.5, p.y);
    EXPECT_EQ(-3.0, p.z);
    EXPECT_EQ(6.0, v.z);
    EXPECT_EQ(1.0, u.z);
    Writer w;
    EXPECT_EQ(1000, w.output.WritePosition(p));
    EXPECT_EQ(1000, w.output.WriteUnitVector(u));
    EXPECT_EQ("1 2.500000000000000 -3 0 0 1 ", w.sink.text);
}

TEST(QxSatCodec, UnknownDataKeepsInfinityTokens)
{
    // The # inside 1.#INF does not end the data, the one after the blank does. The blanks around
    // the text are dropped, and the ending # stays in the input for ReadTerminator.
    Reader r(" 1.#INF 2 #rest");
    QxStdString text;
    EXPECT_EQ(1000, r.input.ReadUnknownData(text));
    ASSERT_EQ(1000, QxFOIsOkay(text));
    EXPECT_STREQ("1.#INF 2", text.c_str());
    EXPECT_EQ(1000, r.input.ReadTerminator());

    // Data that ends at once is an empty text and a success; without any # the read is refused.
    Reader first("#");
    EXPECT_EQ(1000, first.input.ReadUnknownData(text));
    ASSERT_EQ(1000, QxFOIsOkay(text));
    EXPECT_STREQ("", text.c_str());

    Reader unterminated(" 1 2 ");
    EXPECT_EQ(1001, unterminated.input.ReadUnknownData(text));
}

TEST(QxSatCodec, NewLinesIndentInsideSubtypes)
{
    // Four calls of WriteNewLine account for four of the five line ends expected, and the
    // terminator brings the fifth. Inside two open subtypes the indent is still four blanks, the
    // same as inside one.
    Writer w;
    EXPECT_EQ(1000, w.output.WriteNewLine());
    EXPECT_EQ(1000, w.output.WriteSubtypeStart());
    EXPECT_EQ(1000, w.output.WriteNewLine());
    EXPECT_EQ(1000, w.output.WriteSubtypeStart());
    EXPECT_EQ(1000, w.output.WriteNewLine());
    EXPECT_EQ(1000, w.output.WriteTerminator());
    EXPECT_EQ(1000, w.output.WriteNewLine());
    EXPECT_EQ("\n{ \n    { \n    #\n    \n", w.sink.text);
}

TEST(QxSatCodec, SubtypeReferencesNeedAnEarlierSubtype)
{
    // Nothing has been read before this reference, so the index 0 names no subtype. The read fails
    // and the pointer stays null.
    Reader r("{ ref 0 }");
    QxSatSubtype* subtype = nullptr;
    EXPECT_EQ(1001, r.input.ReadSubtype(subtype));
    EXPECT_EQ(nullptr, subtype);
}

// References count from 0 in the order of first writing: the first object is ref 0, the second ref
// 1. A reader numbers subtypes as it meets them, so the order of writing is part of the format.
TEST(QxSatCodec, ASubtypeIsWrittenOnceThenByReference)
{
    QxSatSubtypeUnknown first;
    first.m_typeName = "abc";
    first.m_unknownText = "1 2";
    QxSatSubtypeUnknown second;
    second.m_typeName = "def";
    ASSERT_EQ(1000, QxFOIsOkay(first.m_typeName));
    ASSERT_EQ(1000, QxFOIsOkay(first.m_unknownText));
    ASSERT_EQ(1000, QxFOIsOkay(second.m_typeName));
    Writer w;
    EXPECT_EQ(1000, w.output.WriteSubtype(&first));
    EXPECT_EQ(1000, w.output.WriteSubtype(&second));
    EXPECT_EQ(1000, w.output.WriteSubtype(&first));
    EXPECT_EQ(1000, w.output.WriteSubtype(&second));
    EXPECT_EQ("{ abc 1 2 } { def } { ref 0 } { ref 1 } ", w.sink.text);
}

TEST(QxSatCodec, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    // Without such a locale the test could not fail, so it is reported as skipped and not as
    // passed.
    char const* found = DecimalCommaLocale();
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Under such a locale printf would write 0,5 and strtod would stop at the point of 2.25 and
    // give 2. Neither may happen here, since the tokens have a point whatever the locale.
    QxTempLocale german(found);
    Writer w;
    EXPECT_EQ(1000, w.output.WriteReal(0.5));
    EXPECT_EQ("0.5000000000000000 ", w.sink.text);
    Reader r("2.25 ");
    double value = 0.0;
    EXPECT_EQ(1000, r.input.ReadReal(value));
    EXPECT_EQ(2.25, value);
}
