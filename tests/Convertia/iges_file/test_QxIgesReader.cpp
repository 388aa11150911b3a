/*
 * Feeds text to the IGES parser and file reader and checks the values, statuses and log messages
 * that come out. Small strings go through ParseIgesFFDString and QxIgesGetSeparators first, then
 * whole files are assembled from fixed-column lines, with one section at a time left out or
 * damaged. A status of 1000 does not mean an undamaged file: the reader logs what it had to skip
 * and keeps the entities it could complete. The last test reads a folder of files, compares them
 * with a separate count of their directory lines and sends each through the writer and back.
 */
#include "IgesTestSupport.h"

#include <dirent.h>
#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace igestest;

namespace {

// Hands over a new record that the caller owns, which is why the tests wrap it in a unique_ptr. A
// failed parse is reported, but the record is still returned, so the caller's own checks run as
// well.
QxFreeFormattedData* Parse(std::string const& text, char p = ',', char r = ';')
{
    QxFreeFormattedData* record = new QxFreeFormattedData;
    EXPECT_EQ(1000, ParseIgesFFDString(S(text.c_str()), p, r, *record));
    return record;
}

// Compares a record with its copy after writing and reading. The order matters: a is the original
// and b the copy, since only an empty string in a may have turned into a default in b.
bool SameRecord(QxFreeFormattedData const& a, QxFreeFormattedData const& b)
{
    if (a.Size() != b.Size())
        return false;
    for (std::uint32_t i = 0; i < a.Size(); ++i) {
        QxFFDTaggedDataType t = a.GetTag(i);
        // An empty string is written as an empty field.
        if (t == FFDString && a.GetString(i)[0] == 0) {
            if (b.GetTag(i) != FFDDefault)
                return false;
            continue;
        }
        if (t != b.GetTag(i))
            return false;
        if (t == FFDInteger && a.GetInteger(i) != b.GetInteger(i))
            return false;
        if (t == FFDString && std::string(a.GetString(i)) != b.GetString(i))
            return false;
        // The tolerance is relative to the original value, so it scales with large and small
        // numbers. For an original of 0 it is 0 too, and the copy must then be exactly 0.
        if (t == FFDReal && std::fabs(a.GetReal(i) - b.GetReal(i)) > 1e-14 * std::fabs(a.GetReal(i)))
            return false;
    }
    return true;
}

} // namespace

TEST(ParseIgesFFDString, ValuesOfEveryKind)
{
    // The comma inside the counted text "A,B" does not separate values, and D serves as an
    // exponent letter, so 1.5D-3 is 0.0015. Two delimiters in a row leave a default.
    std::unique_ptr<QxFreeFormattedData> r(Parse("3HA,B,1.5D-3,,-7;"));
    ASSERT_EQ(4u, r->Size());
    EXPECT_EQ(FFDString, r->GetTag(0));
    EXPECT_STREQ("A,B", r->GetString(0));
    EXPECT_DOUBLE_EQ(0.0015, r->GetReal(1));
    EXPECT_EQ(FFDDefault, r->GetTag(2));
    EXPECT_EQ(-7, r->GetInteger(3));

    // An exponent makes a real even without a decimal point, blanks inside a number are dropped,
    // and a lone sign is the integer 0. 0H is an empty string, which differs from a default.
    // Reading stops at the record delimiter, so "ignored,5" adds nothing.
    std::unique_ptr<QxFreeFormattedData> n(Parse("1.E2,1E2,12 34,.5,+,0H,1d1;ignored,5"));
    ASSERT_EQ(7u, n->Size());
    EXPECT_DOUBLE_EQ(100.0, n->GetReal(0));
    EXPECT_EQ(FFDReal, n->GetTag(1));
    EXPECT_DOUBLE_EQ(100.0, n->GetReal(1));
    EXPECT_EQ(1234, n->GetInteger(2));
    EXPECT_DOUBLE_EQ(0.5, n->GetReal(3));
    EXPECT_EQ(FFDInteger, n->GetTag(4));
    EXPECT_EQ(0, n->GetInteger(4));
    EXPECT_EQ(FFDString, n->GetTag(5));
    EXPECT_STREQ("", n->GetString(5));
    EXPECT_DOUBLE_EQ(10.0, n->GetReal(6));
}

TEST(ParseIgesFFDString, EndsAndEdgeCases)
{
    // No record delimiter: the last value still counts; a trailing parameter
    // delimiter gives a final default; blanks alone give nothing.
    std::unique_ptr<QxFreeFormattedData> a(Parse("1,2"));
    EXPECT_EQ(2u, a->Size());
    std::unique_ptr<QxFreeFormattedData> b(Parse("1,"));
    ASSERT_EQ(2u, b->Size());
    EXPECT_EQ(FFDDefault, b->GetTag(1));
    std::unique_ptr<QxFreeFormattedData> c(Parse("      "));
    EXPECT_EQ(0u, c->Size());
    // A record delimiter before any value is an empty record (the writer's
    // form of one); after a parameter delimiter it closes a default.
    std::unique_ptr<QxFreeFormattedData> e(Parse("  ;  "));
    EXPECT_EQ(0u, e->Size());
    // One default is closed by the parameter delimiter and one by the record delimiter, which
    // makes two.
    std::unique_ptr<QxFreeFormattedData> d(Parse(",;"));
    EXPECT_EQ(2u, d->Size());

    // A Hollerith count beyond the text stops at its end; a negative one is 0;
    // garbage after the counted characters is passed over.
    std::unique_ptr<QxFreeFormattedData> h(Parse("99HAB"));
    ASSERT_EQ(1u, h->Size());
    EXPECT_STREQ("AB", h->GetString(0));
    // With the count taken as 0, "ABC" is leftover text and is skipped up to the comma, so the 4
    // is still read as the second value.
    std::unique_ptr<QxFreeFormattedData> neg(Parse("-3HABC,4;"));
    ASSERT_EQ(2u, neg->Size());
    EXPECT_STREQ("", neg->GetString(0));
    EXPECT_EQ(4, neg->GetInteger(1));
    std::unique_ptr<QxFreeFormattedData> g(Parse("2HAB  ,4;"));
    ASSERT_EQ(2u, g->Size());
    EXPECT_STREQ("AB", g->GetString(0));
    // The count is too large for any integer type in use here. It has to act as a very long count,
    // so the comma and the 1 do not become a second value.
    std::unique_ptr<QxFreeFormattedData> big(Parse("99999999999999999999H,1;"));
    EXPECT_EQ(1u, big->Size());
    // Integers beyond 32 bits become reals, which integer getters refuse.
    std::unique_ptr<QxFreeFormattedData> wide(Parse("4294967296,-2147483648;"));
    ASSERT_EQ(2u, wide->Size());
    EXPECT_EQ(FFDReal, wide->GetTag(0));
    EXPECT_DOUBLE_EQ(4294967296.0, wide->GetReal(0));
    EXPECT_EQ(FFDInteger, wide->GetTag(1));
    EXPECT_EQ(-2147483647 - 1, wide->GetInteger(1));

    // With other delimiters in force, the semicolon separates values and the slash ends the
    // record, so the 3 is not read.
    std::unique_ptr<QxFreeFormattedData> other(Parse("1;2/3", ';', '/'));
    ASSERT_EQ(2u, other->Size());
    EXPECT_EQ(2, other->GetInteger(1));
}

TEST(ParseIgesFFDString, NumbersAreTheLibraryConversionsBitForBit)
{
    // Each value against the C library's conversion of the same characters,
    // with the exponent letter as "e": short plain decimals and the forms
    // around them (long mantissas, far exponents, stray signs and blanks).
    locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    ASSERT_TRUE(c != (locale_t)0);
    // Takes the same number in two spellings, since strtod_l knows "e" but not "D" as an exponent
    // letter. An ASSERT in here leaves only this lambda, so the remaining values are still
    // checked.
    auto check = [&](std::string const& iges, std::string const& library) {
        std::unique_ptr<QxFreeFormattedData> r(Parse(iges + ";"));
        ASSERT_EQ(1u, r->Size()) << iges;
        ASSERT_EQ(FFDReal, r->GetTag(0)) << iges;
        double got = r->GetReal(0);
        double want = strtod_l(library.c_str(), nullptr, c);
        // Comparing bytes also tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(0, std::memcmp(&got, &want, sizeof got)) << iges << " " << got << " " << want;
    };
    struct Case {
        char const* iges;
        char const* library;
    };
    // The values sit where a shortcut could round differently. 9007199254740993 is 2^53 + 1 and
    // has no exact double, 10^22 is the largest power of ten that has one, 1.D-320 is subnormal
    // and 1.D400 overflows to infinity. Malformed tails end the number as in the C library:
    // "1.5-3" gives 1.5 and "1.5E1.5" gives 15. Integers past 32 bits come out as reals.
    Case const cases[] = {
        {"0.1", "0.1"},
        {"-0.0", "-0.0"},
        {"-.0D5", "-.0e5"},
        {"9007199254740992.", "9007199254740992."},
        {"9007199254740993.", "9007199254740993."},
        {"1234567890123456789.", "1234567890123456789."},
        {"12345678901234567890.", "12345678901234567890."},
        {"0.00000000000000000000000001234", "0.00000000000000000000000001234"},
        {"1.5D22", "1.5e22"},
        {"1.5D23", "1.5e23"},
        {"1.5D-22", "1.5e-22"},
        {"1.5D-23", "1.5e-23"},
        {"123.456E-25", "123.456e-25"},
        {"1.D-320", "1.e-320"},
        {"1.D400", "1.e400"},
        {"0.D99999", "0.e99999"},
        {"4.9406564584124654D-324", "4.9406564584124654e-324"},
        {"1.7976931348623157D308", "1.7976931348623157e308"},
        {"+2.5", "+2.5"},
        {"1.5-3", "1.5-3"},
        {"1.5E", "1.5e"},
        {"1.5E+", "1.5e+"},
        {"1.5E 01", "1.5e 01"},
        {"1.5E1.5", "1.5e1.5"},
        {"1 . 2 5", "1.25"},
        {"4294967296", "4294967296"},
        {"-2147483649", "-2147483649"},
        {"999999999999999999", "999999999999999999"},
        {"99999999999999999999999", "99999999999999999999999"},
    };
    for (Case const& k : cases)
        check(k.iges, k.library);

    // A fixed-seed sweep of plain decimals with D and E exponents.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // The state wraps around in 64 bits by design, and the upper bits are used because the low
    // bits of such a generator repeat quickly. The argument must not be 0.
    auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % n;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string iges = next(2) ? "-" : "";
        int digits = 1 + static_cast<int>(next(20));
        // The point may fall before any digit or after the last one; in the second case it is
        // added after the loop. Each text thus has a point and is read as a real, as check
        // demands.
        int point = static_cast<int>(next(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                iges += '.';
            // One digit in three is forced to 0, which produces runs of leading and trailing
            // zeros.
            iges += static_cast<char>('0' + (next(3) ? next(10) : 0));
        }
        if (point == digits)
            iges += '.';
        // Copied before the exponent is added, so the two spellings differ in the exponent letter
        // alone.
        std::string library = iges;
        if (next(2)) {
            char letter = "DdEe"[next(4)];
            // Three quarters of the exponents stay below 30. The rest go up to 399, beyond the
            // range of a double in both directions.
            std::string exponent = (next(2) ? "-" : "+") + std::to_string(next(4) ? next(30) : next(400));
            iges += letter + exponent;
            library += "e" + exponent;
        }
        check(iges, library);
    }
    freelocale(c);
}

TEST(ParseIgesFFDString, IntegersAtTheirLimits)
{
    struct Case {
        char const* text;
        int value;
    };
    // Leading zeros do not count towards the size, so the long text ending in 42 stays an integer.
    // Both ends of the 32-bit range are still integers as well.
    Case const cases[] = {{"+", 0},       {"-", 0},         {"-0", 0},           {"007", 7},
                          {"+12", 12},    {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
                          {"000000000000000000000042", 42}};
    for (Case const& k : cases) {
        std::unique_ptr<QxFreeFormattedData> r(Parse(std::string(k.text) + ";"));
        ASSERT_EQ(1u, r->Size()) << k.text;
        ASSERT_EQ(FFDInteger, r->GetTag(0)) << k.text;
        EXPECT_EQ(k.value, r->GetInteger(0)) << k.text;
    }
}

TEST(QxIgesGetSeparators, Table)
{
    // An omitted field takes its default: ",,4HTEST" gives comma and semicolon. Text that breaks
    // off in the second field, such as "1H,,1H", is accepted with the default semicolon, but
    // "1H,,7" is refused because another value stands there. In "1H,;" the comma just named does
    // not follow, so that is refused too.
    struct Case {
        char const* text;
        long status;
        char p;
        char r;
    } const cases[] = {
        {"1H,,1H;,4HTEST", 1000, ',', ';'}, {",,4HTEST", 1000, ',', ';'},      {"  1H;;1H/;", 1000, ';', '/'},
        {"1H,,", 1000, ',', ';'},           {"1H,,1", 1000, ',', ';'},         {"1H,,1H", 1000, ',', ';'},
        {"2H,,", 2020, 0, 0},               {"1X", 2020, 0, 0},                {"     ", 2020, 0, 0},
        {"1H,;", 2020, 0, 0},               {"1H;;;", 2020, 0, 0},             {"1H,,7", 2020, 0, 0},
        {"", 2020, 0, 0},                   {"1H", 2020, 0, 0},
        // one character for both delimiters, named twice or taken by default
        {"1H,,1H,,4HTEST", 2020, 0, 0},     {",1H,,4HTEST", 2020, 0, 0},       {"1H;;1H;;", 2020, 0, 0},
    };
    for (Case const& c : cases) {
        char p = 0;
        char r = 0;
        EXPECT_EQ(c.status, QxIgesGetSeparators(S(c.text), p, r)) << c.text;
        // The delimiters are compared only on success; the zeros in the refused rows are fillers.
        if (c.status == 1000) {
            EXPECT_EQ(c.p, p) << c.text;
            EXPECT_EQ(c.r, r) << c.text;
        }
    }
}

TEST(QxIgesFileReader, ReadsEverySection)
{
    QxIgesFile file;
    KeepLogger log;
    ASSERT_EQ(1000, ReadText(SmallFile(), file, log));
    EXPECT_TRUE(log.Has("Reading memory"));
    EXPECT_TRUE(log.Has("File completely read"));
    // Exactly two messages, the start and the end, show that nothing in this file drew a warning.
    EXPECT_EQ(2u, log.messages.size());
    ASSERT_EQ(1u, file.GetStartSection().size());
    EXPECT_EQ("A small test file", Str(file.GetStartSection()[0]).substr(0, 17));
    QxIgesGlobalSection const& g = file.GetGlobalSection();
    EXPECT_EQ("TEST", Str(g.sendingProductId));
    EXPECT_EQ("test.igs", Str(g.fileName));
    EXPECT_EQ(2, g.unitsFlag);
    EXPECT_DOUBLE_EQ(0.001, g.resolution);
    EXPECT_EQ("20240101.120000", Str(g.modelDate));
    EXPECT_EQ(2u, file.CountValidEntities());
    EXPECT_EQ(110, file.GetDirectory(3).entityType);
    QxFreeFormattedData const& line = file.GetParameters(3);
    // The type and six coordinates make seven values, so index 6 is the last coordinate.
    ASSERT_EQ(7u, line.Size());
    EXPECT_DOUBLE_EQ(1.0, line.GetReal(6));
}

TEST(QxIgesFileReader, OtherDelimitersApplyToEveryRecord)
{
    // The global section names ";" and "/", and the parameter record must then be split with them:
    // "116;1.;2.;3./" gives four values.
    std::string text = Line("", 'S', 1) + Line("1H;;1H/;4HTEST/", 'G', 1) + DLines(116, 1, 1, 1) +
                       PLine("116;1.;2.;3./", 1, 1) + Line("S      1G      1D      2P      1", 'T', 1);
    QxIgesFile file;
    KeepLogger log;
    ASSERT_EQ(1000, ReadText(text, file, log));
    EXPECT_EQ("TEST", Str(file.GetGlobalSection().sendingProductId));
    ASSERT_TRUE(file.ParametersPresent(1));
    EXPECT_EQ(4u, file.GetParameters(1).Size());
}

// Each malformed input gives its status and its messages; none crashes.
TEST(QxIgesFileReader, MalformedInputs)
{
    // These lines form a complete file with one entity of type 116; most cases below drop, repeat
    // or alter one of them.
    std::string const s = Line("start", 'S', 1);
    std::string const g = Global();
    std::string const d = DLines(116, 1, 1, 1);
    std::string const p = PLine("116,1.,2.,3.;", 1, 1);
    std::string const t = Line("S      1G      2D      2P      1", 'T', 1);
    std::string stripped;
    {
        std::istringstream in(SmallFile());
        std::string l;
        while (std::getline(in, l)) {
            while (!l.empty() && l.back() == ' ')
                l.pop_back();
            // Cutting at 60 characters removes the section letter, which stands in column 73, so
            // no line can be assigned to a section.
            stripped += l.substr(0, 60) + "\n";
        }
    }
    struct Case {
        char const* name;
        std::string text;
        long status;
        std::vector<std::string> messages;
        unsigned entities;
    } const cases[] = {
        {"empty", "", 2001, {}, 0},
        {"no T line", s + g + d + p, 1000, {"Incomplete file read:"}, 1},
        {"short lines", stripped, 2003, {"File is not an IGES file"}, 0},
        {"garbage first", "header text\nmore\n" + s + g + d + p + t, 1000, {"Garbage at beginning of file"}, 1},
        {"compressed", Line("x", 'C', 1), 2002, {"File is IGES compressed format"}, 0},
        {"no start", g + d + p + t, 1000, {"No start section"}, 1},
        {"start numbering", Line("a", 'S', 1) + Line("b", 'S', 3) + g + d + p + t, 1000,
         {"Line numbers not in sequence in start section"}, 1},
        {"damaged start", s + "bad line\n" + Line("b", 'S', 2) + g + d + p + t, 1000,
         {"Damanged lines in start section"}, 1},
        {"no global", s + d + p + t, 1000, {"No global section"}, 1},
        {"global from 2", s + Line("1H,,1H;;", 'G', 2) + d + p + t, 1000, {"Beginning of global section missing"}, 1},
        {"global numbering", s + Line("1H,,1H;,", 'G', 1) + Line("4HTEST;", 'G', 5) + d + p + t, 1000,
         {"Line numbers not in sequence in global section"}, 1},
        {"garbled global", s + Line("2H,,", 'G', 1) + d + p + t, 2020, {}, 0},
        {"no directory", s + g + p + t, 1000,
         {"No directory section",
          "First entry of parameter data for DE 1 is not the type.  Possibly incomplete.  Discarding."},
         0},
        {"unpaired D", s + g + Line("     116       1", 'D', 1) + Line("     116", 'D', 4) + DLines(116, 1, 1, 5) +
                           PLine("116,1.,2.,3.;", 5, 1) + t,
         1000, {"Missing lines in directory section"}, 1},
        {"no parameters", s + g + d + t, 1000, {"No parameter section"}, 0},
        {"P numbering", s + g + DLines(110, 1, 2, 1) + PLine("110,0.,0.,0.,", 1, 1) + PLine("1.,1.,1.;", 1, 3) + t,
         1000, {"Missing lines in parameter data for DE 1"}, 0},
        {"type mismatch", s + g + DLines(110, 1, 1, 1) + PLine("100,0.,0.,0.;", 1, 1) + t, 1000,
         {"First entry of parameter data for DE 1 is not the type.  Possibly incomplete.  Discarding."}, 0},
        {"negative DE pointer", s + g + d + PLine("0,1.;", -5, 1) + PLine("116,1.,2.,3.;", 1, 2) + t, 1000,
         {"Directory parameter line address is incorrect for DE 1"}, 1},
        {"ends in global", s + Line("1H,,1H;,", 'G', 1), 1000, {"Incomplete file read:"}, 0},
        {"count beyond data", s + g + DLines(116, 1, 2000000000, 1) + p + t, 1000, {"File completely read"}, 1},
        {"huge fields", s + g + Line("99999999999999999999999999999999", 'D', 1) + Line("", 'D', 2) + t, 1000,
         {"No parameter section"}, 0},
        {"T missing", s + g + d + p + Line("x", 'S', 9), 1000, {"Missing terminate section"}, 1},
    };
    for (Case const& c : cases) {
        QxIgesFile file;
        KeepLogger log;
        EXPECT_EQ(c.status, ReadText(c.text, file, log)) << c.name;
        // Only the listed messages are required; further ones do not fail a case.
        for (std::string const& m : c.messages)
            EXPECT_TRUE(log.Has(m)) << c.name << ": " << m;
        EXPECT_EQ(c.entities, file.CountValidEntities()) << c.name;
    }
}

TEST(QxIgesFileReader, IncompleteFileKeepsWhatWasRead)
{
    QxIgesFile file;
    KeepLogger log;
    std::string text = SmallFile();
    // The cut starts at the last match, so earlier text cannot be hit. The terminate line must be
    // present, because erase throws when rfind finds nothing.
    text.erase(text.rfind("S      1G"));
    ASSERT_EQ(1000, ReadText(text, file, log));
    // A missing end is logged once, with reason 2013 and severity 5, and not reported again as a
    // missing terminate section.
    ASSERT_EQ(1u, log.reasons.size());
    EXPECT_EQ(2013, log.reasons[0]);
    EXPECT_EQ(5, log.SeverityOf("Incomplete file read:"));
    EXPECT_FALSE(log.Has("Missing terminate section"));
    EXPECT_EQ(2u, file.CountValidEntities());
}

TEST(QxIgesFileReader, UnpairedDirectoryLinesLogOnce)
{
    // A pair is an odd number followed by the next even one. Here 1 meets 4 and 5 meets 8, so both
    // entries are dropped under a single message, while the proper pair from 9 on is kept.
    std::string text = Line("", 'S', 1) + Global() + Line("     116", 'D', 1) + Line("     116", 'D', 4) +
                       Line("     116", 'D', 5) + Line("     116", 'D', 8) + DLines(116, 1, 1, 9) +
                       PLine("116,1.,2.,3.;", 9, 1) + Line("S      1G      2D     10P      1", 'T', 1);
    QxIgesFile file;
    KeepLogger log;
    ASSERT_EQ(1000, ReadText(text, file, log));
    EXPECT_EQ(1, log.Count("Missing lines in directory section"));
    EXPECT_FALSE(file.DirectoryPresent(1));
    EXPECT_FALSE(file.DirectoryPresent(5));
    EXPECT_TRUE(file.DataPresent(9));
}

TEST(QxIgesFileReader, EmptyRecordsAndOrphanRecords)
{
    // DE 1 gets a record without values, which is kept with size 0. DE 7 and 9 have no directory
    // entry: the record starting with 0 is kept, while the one starting with 116 is discarded
    // since no directory type matches it.
    std::string text = Line("", 'S', 1) + Global() + DLines(116, 1, 1, 1) + PLine("", 1, 1) +
                       PLine("0,5;", 7, 2) + PLine("116,5;", 9, 3) + Line("S      1G      2D      2P      3", 'T', 1);
    QxIgesFile file;
    KeepLogger log;
    ASSERT_EQ(1000, ReadText(text, file, log));
    ASSERT_TRUE(file.ParametersPresent(1));
    EXPECT_EQ(0u, file.GetParameters(1).Size());
    EXPECT_TRUE(file.ParametersPresent(7));
    EXPECT_FALSE(file.ParametersPresent(9));
}

namespace {

class StopTracker : public QxProgressTrackerInterface {
public:
    // The first beat lets the reader go on, and later ones ask it to stop. Read must hand this
    // 2319 back unchanged.
    long Heartbeat() override { return ++beats >= 2 ? 2319 : 1000; }
    int beats = 0;
};

} // namespace

TEST(QxIgesFileReader, TrackerAbortEndsTheRead)
{
    QxIgesFile file;
    KeepLogger log;
    StringInput input(SmallFile());
    StopTracker tracker;
    QxIgesFileReader reader(file, S("memory"), log, &tracker);
    ASSERT_EQ(1000, reader.AttachInput(input));
    EXPECT_EQ(2319, reader.Read());
}

TEST(QxIgesReadGlobal, ReadsOnlyTheHeader)
{
    std::string path = ::testing::TempDir() + "igesf_header.igs";
    {
        std::ofstream out(path);
        out << SmallFile();
    }
    QxIgesGlobalSection g;
    ASSERT_EQ(1000, QxIgesReadGlobal(S(path.c_str()), g));
    EXPECT_EQ("TEST", Str(g.sendingProductId));
    QxIgesGlobalSection untouched;
    // A file that cannot be opened gives an error status and leaves the section as it was
    // constructed.
    EXPECT_NE(1000, QxIgesReadGlobal(S((path + ".absent").c_str()), untouched));
    EXPECT_EQ("", Str(untouched.sendingProductId));
    std::remove(path.c_str());
}

// Every real file reads without a crash, and the entities stored by type
// match what its directory section declares.
TEST(QxIgesFileReader, CorpusFiles)
{
    std::string dir = std::string(GK_CORPUS_DIR) + "/iges";
    DIR* folder = opendir(dir.c_str());
    // A missing folder skips the test, but a folder without matching files fails it further down,
    // so an empty run cannot pass unnoticed.
    if (!folder)
        GTEST_SKIP() << "IGES corpus not present at " << dir;
    std::vector<std::string> names;
    while (dirent* e = readdir(folder)) {
        std::string n = e->d_name;
        // The length check has to come first: with at least five characters neither subtraction
        // can wrap below zero.
        if (n.size() > 4 && (n.substr(n.size() - 4) == ".igs" || n.substr(n.size() - 5) == ".iges"))
            names.push_back(n);
    }
    closedir(folder);
    ASSERT_FALSE(names.empty());
    for (std::string const& n : names) {
        std::string path = dir + "/" + n;
        QxIgesFile file;
        QxNullLogger log;
        QxStdString name(path.c_str());
        QxFOIsOkay(name);
        QxIgesFileReader reader(file, name, log, nullptr);
        ASSERT_EQ(1000, reader.Open(name)) << n;
        long status = reader.Read();
        EXPECT_EQ(1000, status) << n;
        // The failed status is already recorded, so the loop moves on to the next file.
        if (status != 1000)
            continue;

        // Directory entries as declared, counted by type straight from the D lines.
        std::map<int, int> declared;
        // Binary mode keeps the carriage returns on each platform, and they are then removed by
        // hand.
        std::ifstream in(path, std::ios::binary);
        std::string l;
        std::string first;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            // Index 72 is column 73, the section letter, and the seven characters after it are the
            // sequence number.
            if (l.size() < 80 || l[72] != 'D')
                continue;
            int number = std::atoi(l.substr(73, 7).c_str());
            // An odd line opens a directory entry and carries the type in its first eight columns.
            // It is kept until the even line arrives, and only then is the type counted.
            if (number % 2 == 1)
                first = l;
            else if (!first.empty())
                ++declared[std::atoi(first.substr(0, 8).c_str())];
        }
        std::map<int, int> stored;
        for (auto const* it = file.BeginDirectory(); it != file.EndDirectory(); ++it)
            if (file.ParametersPresent(it->first))
                ++stored[it->second->entityType];
        // Comparing whole maps finds missing and surplus types as well as wrong counts.
        EXPECT_EQ(declared, stored) << n;

        // Written back and read again, the model keeps its entities and values
        // (reals to the 15 digits the writer keeps).
        std::string written;
        ASSERT_EQ(1000, WriteText(file, written)) << n;
        QxIgesFile again;
        KeepLogger againLog;
        ASSERT_EQ(1000, ReadText(written, again, againLog)) << n;
        EXPECT_TRUE(againLog.Has("File completely read")) << n;
        EXPECT_TRUE(file.GetGlobalSection() == again.GetGlobalSection()) << n;
        // Equal counts, together with the check below that each DE is present, mean that both
        // models hold the same set of numbers.
        ASSERT_EQ(file.CountDirectoryEntities(), again.CountDirectoryEntities()) << n;
        for (auto const* it = file.BeginDirectory(); it != file.EndDirectory(); ++it) {
            // This ends the test on failure, because the entry is fetched right after it.
            ASSERT_TRUE(again.DirectoryPresent(it->first)) << n << " DE " << it->first;
            EXPECT_TRUE(*it->second == again.GetDirectory(it->first)) << n << " DE " << it->first;
            // A directory entry may stand without parameters; then there is no record to compare.
            if (!file.ParametersPresent(it->first))
                continue;
            ASSERT_TRUE(again.ParametersPresent(it->first)) << n << " DE " << it->first;
            EXPECT_TRUE(SameRecord(file.GetParameters(it->first), again.GetParameters(it->first)))
                << n << " DE " << it->first;
        }
    }
}
