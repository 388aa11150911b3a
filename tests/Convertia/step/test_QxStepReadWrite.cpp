/*
 * Checks the STEP text reader and writer from single tokens up to whole files, comparing both the
 * result and the status: 1000 for success, 1001 for text or values that are refused, 2004 for
 * output that cannot be delivered. The lexer tests attach a string in memory to a reader and look
 * at the value, the characters left or the state after a fault. The writer tests send values
 * through a QxStepOutput into a sink in memory, or into a file, and compare the text. The file
 * tests join both ends: text is read into a QxStepFile, written, read again and written again, and
 * the two written texts must agree.
 */
#include "test_QxStepSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include <unistd.h>

namespace {

// Runs one typed read over a text.
template <class T>
long ReadValue(std::string const& text, T& value)
{
    QxStepInput in;
    // The length is passed beside the pointer, so a NUL byte in the text counts as a character;
    // the round trip over all 256 byte values needs this.
    in.AttachMemory(text.data(), text.size());
    // The type of value selects the Read overload, so one helper serves numbers, strings,
    // references and nested lists. How much of the text was used is not reported: "#12a" gives 12
    // with status 1000 although the "a" is left over.
    return in.Read(value);
}

// Hands back the decoded string whatever the status is, so that a failed read can be checked for
// leaving it empty. The result is built from pointer and size to keep NUL bytes.
std::string ReadString(std::string const& text, long& status)
{
    QxStdString value;
    status = ReadValue(text, value);
    QxFOIsOkay(value);
    return std::string(value.c_str(), value.size());
}

// Runs one write on a fresh output and returns the text it produced. The callback must return the
// write's status, which is expected to be 1000; a write that should fail needs its own output
// instead.
template <class F>
std::string WriteWith(F write)
{
    StepTestSink sink;
    {
        // The output is destroyed before the text is taken, so whatever its destructor might still
        // add would show up in the comparison.
        QxStepOutput out;
        out.AttachOutput(sink);
        EXPECT_EQ(write(out), 1000);
    }
    return sink.text;
}

std::string WriteString(std::string const& s)
{
    QxStdString value(s.data(), static_cast<std::uint32_t>(s.size()));
    QxFOIsOkay(value);
    return WriteWith([&](QxStepOutput& out) { return out.Write(value); });
}

// One file with the awkward cases together: #30 stands before #10, CRTPNT is a short keyword, #10
// has two coordinates, #12 is a complex instance, comments lie inside and outside literals, and
// #13 refers to #1 and #2, which no record defines. Reading it must still give no message.
char const* const kSmallFile =
    "ISO-10303-21;\n"
    "HEADER;\n"
    "/* a comment */\n"
    "FILE_DESCRIPTION(('a /* not a comment */ b'),'2;1');\n"
    "FILE_NAME('part.stp','2026-01-01',('me'),('us'),'pre','sys','');\n"
    "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\n"
    "ENDSEC;\n"
    "DATA;\n"
    "#30=CARTESIAN_POINT('origin',(0.,0.,0.));\n"
    "#10=CRTPNT('',(1.,2.));  /* 2-D stays 2-D */\n"
    "#11=DIRECTION('',(0.,0.,1.));\n"
    "#12=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
    "#13=APPLIED_GROUP_ASSIGNMENT('It''s','a\\X\\0Ab;c',(#1,#2),$,*,.T.,LENGTH_MEASURE(2.5),\"0F\",(((1))));\n"
    "#14=LINE('',#10,#11);\n"
    "#15=PRESENTATION_AREA('x\\X2\\00E9\\X0\\y',(-1.5E-3,+2.));\n"
    "ENDSEC;\n"
    "END-ISO-10303-21;\n";

} // namespace

TEST(QxStepLexer, StringLiterals)
{
    struct Case {
        char const* input;
        std::string value;
    } const cases[] = {
        {"'It''s'", "It's"},
        {"''", ""},
        {"'a\\\\b'", "a\\b"},
        {"'\\X\\41'", "A"},
        {"'\\X\\E9'", std::string(1, char(233))},
        {"'\\S\\a'", std::string(1, char(225))},
        {"'\\PA\\\\S\\a'", std::string(1, char(225))},
        {"'\\PB\\\\S\\a'", "\\PB\\\\S\\a"},
        {"'\\X2\\00E9\\X0\\'", "\\X2\\00E9\\X0\\"},
        {"'x\\ny'", "x\\ny"},
        {"'a/*b*/c'", "a/*b*/c"}, // comments stay inside literals
        {"'a\nb'", "a\nb"},
    };
    for (Case const& c : cases) {
        long status = 0;
        EXPECT_EQ(ReadString(c.input, status), c.value) << c.input;
        EXPECT_EQ(status, 1000) << c.input;
    }
    // A missing closing quote and a missing opening one both fail with 1001 and leave the string
    // empty.
    long status = 0;
    EXPECT_EQ(ReadString("'abc", status), "");
    EXPECT_EQ(status, 1001);
    EXPECT_EQ(ReadString("abc'", status), "");
    EXPECT_EQ(status, 1001);
}

TEST(QxStepLexer, CommentsOutsideLiteralsAreRemoved)
{
    QxStepInput in;
    // Covers a comment before the list, an empty one directly before a number, and one whose end
    // has an extra star.
    std::string text = "/* x */ ( /**/1 , 2/* y **/)";
    in.AttachMemory(text.data(), text.size());
    QxStdVector<int> list;
    ASSERT_EQ(in.Read(list), 1000);
    QxFOIsOkay(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 2);
}

TEST(QxStepLexer, NumbersConvertWholeAndInRange)
{
    // Each text includes what follows the number, because that takes part in the verdict: "1.0;"
    // is refused though its digits are good. Blanks inside a number are skipped, so "1.5 E 3" is
    // 1500, and a leading letter l is taken as the digit 1. Too large a value (1e400) is a fault,
    // while one too small (1e-400) becomes 0.
    struct RealCase {
        char const* input;
        long status;
        double value;
    } const reals[] = {
        {"1. ,", 1000, 1.0},        {".5,", 1000, 0.5},     {"1.E-5)", 1000, 1e-5},
        {"1.5 E 3 ,", 1000, 1500.}, {"l.5,", 1000, 1.5},    {"+2.5)", 1000, 2.5},
        {"1-2,", 1001, 0.0},       {"1e400,", 1001, 0.0},  {"-,", 1001, 0.0},
        {"$ ", 1001, 0.0},         {"1.0;", 1001, 1.0},    {"1e-400,", 1000, 0.0},
    };
    for (RealCase const& c : reals) {
        double value = 0.0;
        EXPECT_EQ(ReadValue(c.input, value), c.status) << c.input;
        // A failing row checks the status alone; its value column is not compared.
        if (c.status == 1000)
            EXPECT_DOUBLE_EQ(value, c.value) << c.input;
    }
    // 2147483647 is the largest int, and one more must be refused, not wrapped. "*" reads as 0,
    // but "$" is a fault, unlike for a reference.
    struct IntCase {
        char const* input;
        long status;
        int value;
    } const ints[] = {
        {"+7 ", 1000, 7},     {"-12)", 1000, -12}, {"12;", 1001, 0},         {"1.0 ", 1001, 0},
        {"2147483647 ", 1000, 2147483647}, {"2147483648 ", 1001, 0}, {"* ", 1000, 0}, {"$ ", 1001, 0},
    };
    for (IntCase const& c : ints) {
        int value = 0;
        EXPECT_EQ(ReadValue(c.input, value), c.status) << c.input;
        if (c.status == 1000)
            EXPECT_EQ(value, c.value) << c.input;
    }
    // Number 0 means no instance was named: "#" without digits, "$" and "*" all give it with
    // status 1000. "#-1)" does too, since the digits end before the minus. 4294967295 is the
    // largest 32-bit number and the next one is refused.
    struct RefCase {
        char const* input;
        long status;
        unsigned int value;
    } const refs[] = {
        // The number ends at the first non-digit, which the caller's separator read judges.
        {"#12,", 1000, 12}, {"#12a", 1000, 12}, {"#)", 1000, 0}, {"$", 1000, 0}, {"*", 1000, 0},
        {"#4294967295)", 1000, 4294967295u}, {"#4294967296)", 1001, 0}, {"#-1)", 1000, 0},
    };
    for (RefCase const& c : refs) {
        // Starts from 7, so a row that expects 0 also proves that the read stored it.
        QxStepPointer pointer(7);
        EXPECT_EQ(ReadValue(c.input, pointer), c.status) << c.input;
        if (c.status == 1000)
            EXPECT_EQ(pointer.number, c.value) << c.input;
    }
}

// A real whose text lies plainly in the block is parsed where it lies; the
// character-wise road (taken here by capturing) must read the same value, the
// same status and leave the same next character.
TEST(QxStepLexer, RealsReadAlikeInPlaceAndCharacterWise)
{
    // 2 + 1022 + 1 = 1025 characters. The value lies far below the smallest double and reads as 0;
    // with one more digit, 1026 characters, the text is refused.
    std::string const longest = "0." + std::string(1022, '0') + "1"; // the longest text taken
    struct Case {
        std::string input;
        long status;
        double value;
    } const cases[] = {
        {"1.5,", 1000, 1.5},         {"1.5 \n ,", 1000, 1.5},    {"-2.5E+3)", 1000, -2500.0},
        {"1. 5,", 1000, 1.5},        {"2.0/*c*/,", 1000, 2.0},   {"2.0 /*c*/ ,", 1000, 2.0},
        {"1.0'x'", 1000, 1.0},       {"3.25", 1001, 0.0},        {"l.5,", 1000, 1.5},
        {".5)", 1000, 0.5},          {"1-2,", 1001, 0.0},        {"E5,", 1001, 0.0},
        {"+,", 1001, 0.0},           {"1e400,", 1001, 0.0},      {longest + ",", 1000, 0.0},
        {longest + "0,", 1001, 0.0},
    };
    for (Case const& c : cases) {
        long status[2], nextStatus[2];
        double value[2];
        char next[2];
        // Road 0 is the plain read and road 1 the captured one; both start on a fresh input with
        // the same text.
        for (int road = 0; road < 2; ++road) {
            QxStepLowLevelInput low;
            low.AttachMemory(c.input.data(), c.input.size());
            std::string captured;
            if (road == 1)
                low.StartCapture(&captured);
            // A value no case expects, so a read that reports success without storing a result is
            // caught.
            value[road] = -7.0;
            status[road] = low.ReadDouble(value[road]);
            next[road] = 0;
            // The next character shows how far the read went: both roads must have skipped the
            // same blanks and comments behind the number.
            nextStatus[road] = low.GetChar(next[road]);
        }
        // Shortened because the longest cases would fill the failure message with a thousand
        // zeros.
        std::string const shown = c.input.substr(0, 12);
        EXPECT_EQ(status[0], c.status) << shown;
        EXPECT_EQ(status[1], c.status) << shown;
        // After a fault only the statuses have to agree; the value and the place where the read
        // stopped are left open.
        if (c.status == 1000) {
            EXPECT_DOUBLE_EQ(value[0], c.value) << shown;
            // Exact equality on purpose: the two roads may not differ even in the last bit, where
            // the check against the expected value allows a small rounding difference.
            EXPECT_EQ(value[0], value[1]) << shown;
            EXPECT_EQ(next[0], next[1]) << shown;
            EXPECT_EQ(nextStatus[0], nextStatus[1]) << shown;
        }
    }
}

// A character put back is read again, whether the reader steps back over it
// in the block or keeps it aside: the characters, the literal state and the
// positions are those of a plain read.
TEST(QxStepLexer, PutBackCharactersAreReadAgain)
{
    // Mixes what makes stepping back hard: a comment opener inside a literal, a line break, a real
    // comment to be skipped, and an empty literal whose two quotes follow each other.
    std::string const text = "#1=A('x/*y',\n/*c*/ 2.5 ,'');";
    struct Step {
        char c;
        bool quoted;
        std::uint64_t line, column;
    };
    // Reads the whole text and notes the state after each character. With putBack set, each
    // character is returned and fetched again first, so a literal state toggled twice or a column
    // counted twice would differ from the plain run.
    auto run = [&text](bool putBack) {
        std::vector<Step> steps;
        QxStepLowLevelInput low;
        low.AttachMemory(text.data(), text.size());
        char c = 0;
        // A character after which AtEnd holds ends the loop and is neither put back nor noted, the
        // same way in both runs.
        while (low.GetChar(c) == 1000 && !low.AtEnd()) {
            if (putBack) {
                EXPECT_EQ(low.PutBackChar(c), 1000);
                char again = 0;
                EXPECT_EQ(low.GetChar(again), 1000);
                EXPECT_EQ(again, c);
            }
            Step step{c, low.InQuote(), 0, 0};
            low.GetPosition(step.line, step.column);
            steps.push_back(step);
        }
        return steps;
    };
    std::vector<Step> plain = run(false), again = run(true);
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the size of
    // the first.
    ASSERT_EQ(plain.size(), again.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].c, again[i].c) << i;
        EXPECT_EQ(plain[i].quoted, again[i].quoted) << i;
        EXPECT_EQ(plain[i].line, again[i].line) << i;
        EXPECT_EQ(plain[i].column, again[i].column) << i;
    }
}

TEST(QxStepLexer, ListsAndKeywords)
{
    // "*" in place of an inner list counts as a member and gives an empty list, so the size is 3
    // and not 2.
    QxStdVector<QxStdVector<double> > nested;
    ASSERT_EQ(ReadValue("((1.,2.),*,(3.))", nested), 1000);
    QxFOIsOkay(nested);
    ASSERT_EQ(nested.size(), 3u);
    EXPECT_EQ(nested[1].size(), 0u);
    QxStdVector<int> ints;
    // A comma promises another member, so "(1,)" fails. For the list as a whole "$" is a fault
    // although "*" is accepted.
    EXPECT_EQ(ReadValue("(1,)", ints), 1001);
    QxStdVector<int> dollar;
    EXPECT_EQ(ReadValue("$", dollar), 1001);
    // A reference list starts empty, also for "*".
    QxStdVector<QxStepPointer> refs;
    refs.push_back(QxStepPointer(9));
    QxFOIsOkay(refs);
    ASSERT_EQ(ReadValue("*", refs), 1000);
    QxFOIsOkay(refs);
    EXPECT_EQ(refs.size(), 0u);

    // A short keyword comes back in its long form, CRTPNT as CARTESIAN_POINT, so callers see one
    // spelling. Hyphens and digits belong to a keyword; lower case is refused.
    struct KeywordCase {
        char const* input;
        long status;
        char const* keyword;
    } const keywords[] = {
        {"CRTPNT(", 1000, "CARTESIAN_POINT"},
        {"ISO-10303-21;", 1000, "ISO-10303-21"},
        {"cartesian_point", 1001, ""},
        {"FCTBRP ", 1000, "FACETTED_BREP"},
    };
    for (KeywordCase const& c : keywords) {
        QxStepInput in;
        std::string text = c.input;
        in.AttachMemory(text.data(), text.size());
        QxStdString keyword;
        EXPECT_EQ(in.ReadKeyword(keyword), c.status) << c.input;
        QxFOIsOkay(keyword);
        if (c.status == 1000)
            EXPECT_TRUE(keyword == c.keyword) << c.input;
    }
    QxStdMap<QxStdString, QxStdString> map;
    ASSERT_EQ(LoadShortcuts(map), 1000);
    // Loading into a map that is already filled must succeed and add nothing: the size is still
    // 149 afterwards.
    ASSERT_EQ(LoadShortcuts(map), 1000);
    EXPECT_EQ(map.size(), 149u);
    QxStdString key("SL");
    QxFOIsOkay(key);
    QxStdString& value = map[key];
    QxFOIsOkay(map);
    QxFOIsOkay(value);
    EXPECT_TRUE(value == "SURFACE_OF_LINEAR_EXTRUSION");
}

TEST(QxStepLexer, ListsOfReferenceLists)
{
    // The shape of every B-spline surface's control-point grid.
    struct Case {
        // In the expected lists 0 stands for "$". "()" is a grid without rows, while "()" inside
        // the outer parentheses is a row without members. A comma with nothing behind it and a
        // missing comma between rows are both faults.
        char const* input;
        long status;
        std::vector<std::vector<unsigned int> > lists;
    } const cases[] = {
        {"((#1,#2),(#3),())", 1000, {{1, 2}, {3}, {}}},
        {" ( (#4) , * , ( #5 , #6 ) ) ", 1000, {{4}, {}, {5, 6}}},
        {"(($,#7))", 1000, {{0, 7}}},
        {"()", 1000, {}},
        {"((#1),(#2,))", 1001, {}},
        {"((#1)(#2))", 1001, {}},
    };
    for (Case const& c : cases) {
        QxStdVector<QxStdVector<QxStepPointer> > lists;
        ASSERT_EQ(ReadValue(c.input, lists), c.status) << c.input;
        QxFOIsOkay(lists);
        // For a fault only the status counts here; AMemberThatFailsToReadIsNotAppended checks what
        // remains in the lists.
        if (c.status != 1000)
            continue;
        std::vector<std::vector<unsigned int> > got;
        for (std::uint32_t i = 0; i < lists.size(); ++i) {
            QxFOIsOkay(lists[i]);
            got.emplace_back();
            for (std::uint32_t j = 0; j < lists[i].size(); ++j)
                got.back().push_back(lists[i][j].number);
        }
        EXPECT_EQ(got, c.lists) << c.input;
    }
}

// A model holds a list or more per instance: a list read keeps no spare slot,
// an empty one no block, and what was read before a fault stays.
TEST(QxStepLexer, ReadListsKeepNoSpareSlots)
{
    // With 17 members, storage that grows by doubling would end at 32 slots, so a capacity of 17
    // shows that the spare ones were given up. The row that ends in ";" asks the same of a failed
    // read: two values kept, capacity 2.
    struct Case {
        char const* input;
        long status;
        std::vector<double> values;
    } const cases[] = {
        {"(1.,2.5,-3.)", 1000, {1.0, 2.5, -3.0}},
        {"(1.,2.,3.,4.,5.,6.,7.,8.,9.,10.,11.,12.,13.,14.,15.,16.,17.)", 1000,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {" ( ) ", 1000, {}},
        {"*", 1000, {}},
        {"(1.,2.;", 1001, {1.0, 2.0}},
    };
    for (Case const& c : cases) {
        QxStdVector<double> reals;
        EXPECT_EQ(ReadValue(c.input, reals), c.status) << c.input;
        QxFOIsOkay(reals);
        EXPECT_EQ(std::vector<double>(reals.begin(), reals.end()), c.values) << c.input;
        EXPECT_EQ(reals.capacity, c.values.size()) << c.input;
        EXPECT_EQ(reals.storage == nullptr, c.values.empty()) << c.input;
    }

    // An appending set keeps what it held, in one block for all.
    QxStdVector<QxStepPointer> set;
    // Read replaces the contents and ReadAppend adds to them. The first append brings 2 + 3 = 5
    // members; the second continues in the same input, finds "*" and adds none, so the capacity
    // stays 5.
    ASSERT_EQ(ReadValue("(#1,#2)", set), 1000);
    QxStepInput in;
    std::string text = "(#3,#4,#5) *";
    in.AttachMemory(text.data(), text.size());
    ASSERT_EQ(in.ReadAppend(set), 1000);
    ASSERT_EQ(in.ReadAppend(set), 1000);
    QxFOIsOkay(set);
    std::vector<unsigned int> numbers;
    for (QxStepPointer const& p : set)
        numbers.push_back(p.number);
    EXPECT_EQ(numbers, (std::vector<unsigned int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(set.capacity, 5u);

    // The inner lists of a grid are exact too.
    QxStdVector<QxStdVector<double> > grid;
    ASSERT_EQ(ReadValue("((1.,2.),(3.))", grid), 1000);
    QxFOIsOkay(grid);
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[0].capacity, 2u);
    EXPECT_EQ(grid[1].capacity, 1u);
}

// A list whose read fails keeps the members read before the failure and
// nothing for the member that failed, in every kind of list.
TEST(QxStepLexer, AMemberThatFailsToReadIsNotAppended)
{
    // Takes the list by non-const reference, as the lists are passed to QxFOIsOkay here before
    // they are walked.
    auto numbers = [](QxStdVector<QxStepPointer>& list) {
        QxFOIsOkay(list);
        std::vector<unsigned int> got;
        for (QxStepPointer const& p : list)
            got.push_back(p.number);
        return got;
    };
    QxStdVector<QxStepPointer> refs;
    EXPECT_EQ(ReadValue("(#3,)", refs), 1001);
    EXPECT_EQ(numbers(refs), (std::vector<unsigned int>{3}));
    QxStdVector<QxStepPointer> set;
    // The member 7 was there before the read. A failed append must leave it in front of the 3 that
    // was read before the fault.
    set.push_back(QxStepPointer(7));
    QxFOIsOkay(set);
    {
        QxStepInput in;
        std::string text = "(#3,x)";
        in.AttachMemory(text.data(), text.size());
        EXPECT_EQ(in.ReadAppend(set), 1001);
    }
    EXPECT_EQ(numbers(set), (std::vector<unsigned int>{7, 3}));
    QxStdVector<int> ints;
    EXPECT_EQ(ReadValue("(1,2,x)", ints), 1001);
    QxFOIsOkay(ints);
    EXPECT_EQ(std::vector<int>(ints.begin(), ints.end()), (std::vector<int>{1, 2}));
    QxStdVector<double> reals;
    EXPECT_EQ(ReadValue("(1.5,x)", reals), 1001);
    QxFOIsOkay(reals);
    EXPECT_EQ(std::vector<double>(reals.begin(), reals.end()), (std::vector<double>{1.5}));
    QxStdVector<QxStdString> strings;
    EXPECT_EQ(ReadValue("('a','b',x)", strings), 1001);
    QxFOIsOkay(strings);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_TRUE(strings[1] == "b");
    // The unit that is dropped is the member of the outer list: #2 was read, but its row failed,
    // so the whole row goes and only (#1) remains. The grid of reals below behaves alike.
    QxStdVector<QxStdVector<QxStepPointer> > rows;
    EXPECT_EQ(ReadValue("((#1),(#2,))", rows), 1001);
    QxFOIsOkay(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(numbers(rows[0]), (std::vector<unsigned int>{1}));
    QxStdVector<QxStdVector<double> > grid;
    EXPECT_EQ(ReadValue("((1.),(2.,x))", grid), 1001);
    QxFOIsOkay(grid);
    EXPECT_EQ(grid.size(), 1u);
    // A select member follows the same rule; the reference #3 ends up in its point_reference.
    QxStdVector<QxStepSelect_trimming_select> trims;
    EXPECT_EQ(ReadValue("(#3,x)", trims), 1001);
    QxFOIsOkay(trims);
    ASSERT_EQ(trims.size(), 1u);
    EXPECT_EQ(trims[0].point_reference.number, 3u);

    // An entity's set: the elements (#3,) of a geometric set leave the one
    // member read.
    QxStep_geometric_set geometric;
    {
        QxStepInput in;
        // ReadLong starts behind the record's opening parenthesis, so the text begins with the
        // name and ends with the parenthesis that closes the record.
        std::string text = "'',(#3,))";
        in.AttachMemory(text.data(), text.size());
        EXPECT_EQ(geometric.ReadLong(in), 1001);
    }
    EXPECT_EQ(numbers(geometric.elements), (std::vector<unsigned int>{3}));
}

TEST(QxStepWriter, RealsAndFaults)
{
    // A real always carries a decimal point, and negative zero loses its sign. At most 15
    // significant digits are written, as one third shows. 0.0001 and 123456789012345 are still
    // written plainly, while 0.00001 and 1e15 change to the exponent form.
    struct Case {
        double value;
        char const* text;
    } const cases[] = {
        {0.0, "0."},        {-0.0, "0."},       {1.0, "1."},           {-1.0, "-1."},
        {0.5, "0.5"},       {2.0, "2."},        {100.0, "100."},       {25.4, "25.4"},
        {0.0001, "0.0001"}, {1.0 / 3.0, "0.333333333333333"},     {0.00001, "1.E-5"},
        {1e-7, "1.E-7"},    {1.5e-10, "1.5E-10"}, {-2.5e20, "-2.5E+20"}, {1e15, "1.E+15"},
        {123456789012345.0, "123456789012345."},  {1e100, "1.E+100"},
    };
    for (Case const& c : cases) {
        QxStdString text;
        ASSERT_EQ(MakeDoubleString(c.value, text), 1000);
        QxFOIsOkay(text);
        EXPECT_STREQ(text.c_str(), c.text) << c.value;
    }
    QxStdString text;
    // STEP has no notation for these values, so making a string of them fails.
    EXPECT_EQ(MakeDoubleString(std::numeric_limits<double>::quiet_NaN(), text), 1001);
    EXPECT_EQ(MakeDoubleString(std::numeric_limits<double>::infinity(), text), 1001);
    StepTestSink sink;
    {
        QxStepOutput out;
        out.AttachOutput(sink);
        EXPECT_EQ(out.Write(-std::numeric_limits<double>::infinity()), 1001);
    }
    // The value is refused before its first character goes out, so not even a minus sign reaches
    // the sink.
    EXPECT_EQ(sink.text, "");
}

TEST(QxStepWriter, StringsAndLists)
{
    EXPECT_EQ(WriteString("It's"), "'It''s'");
    EXPECT_EQ(WriteString("a\nb"), "'a\\X\\0Ab'");
    EXPECT_EQ(WriteString("\\"), "'\\\\'");
    EXPECT_EQ(WriteString(""), "''");
    EXPECT_EQ(WriteString("\x7f"), "'\x7f'");
    EXPECT_EQ(WriteString("\x80"), "'\\X\\80'");
    EXPECT_EQ(WriteString("x\\X2\\00E9\\X0\\y"), "'x\\X2\\00E9\\X0\\y'"); // kept group passes through
    EXPECT_EQ(WriteWith([](QxStepOutput& out) {
                  QxStdVector<QxStdVector<QxStepPointer> > lists;
                  lists.resize(2);
                  QxFOIsOkay(lists);
                  lists[0].push_back(1);
                  lists[0].push_back(2);
                  lists[1].push_back(3);
                  QxFOIsOkay(lists[0]);
                  QxFOIsOkay(lists[1]);
                  return out.Write(lists);
              }),
              "((#1, #2), (#3))");
    // Number 0 is written as "*", which the reader turns back into 0.
    EXPECT_EQ(WriteWith([](QxStepOutput& out) { return out.WriteIndex(0); }), "*");

    // Every string the reader can give reads back unchanged after writing.
    std::vector<std::string> samples = {"", "'", "''", "\\", "\\\\X\\", "a/*b*/c", "\\X2\\00E9\\X0\\",
                                        "\\X2\\00E9", "\\X4\\\\X0\\", "\\PB\\", "\\S\\a", "x;y", "\n\t\r"};
    // One string with every byte value once, NUL, quote and backslash included.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    samples.push_back(all);
    // The samples include groups that are cut short, such as \X2\00E9 without its \X0\. They must
    // not pass for complete groups, or the text read back would differ.
    for (std::string const& s : samples) {
        long status = 0;
        std::string written = WriteString(s);
        EXPECT_EQ(ReadString(written, status), s) << written;
        EXPECT_EQ(status, 1000);
    }
}

namespace {

// Takes limit characters, then refuses every further one with 2004.
class LimitedSink : public QxLowLevelAsciiOutput {
public:
    explicit LimitedSink(std::size_t limit) : limit(limit) {}
    // The limit is tested before the character is added, so text holds exactly what was accepted,
    // and once full the sink refuses each later character as well.
    long PutChar(char c) override
    {
        if (text.size() >= limit)
            return 2004;
        text += c;
        return 1000;
    }
    std::size_t limit;
    std::string text;
};

// Written out, the list is "(1, 2, 3, 4, 5)", 15 characters, so the limits up to 14 used below all
// strike before the closing parenthesis.
QxStdVector<int> FiveIntegers()
{
    QxStdVector<int> list;
    for (int i = 1; i <= 5; ++i)
        list.push_back(i);
    QxFOIsOkay(list);
    return list;
}

} // namespace

TEST(QxStepWriter, WritesThroughToTheSink)
{
    // Each write is in the sink when it returns, with its own status.
    LimitedSink sink(1000);
    {
        QxStepOutput out;
        ASSERT_EQ(out.AttachOutput(sink), 1000);
        EXPECT_EQ(out.WriteIndex(7), 1000);
        EXPECT_EQ(sink.text, "#7");
        EXPECT_EQ(out.Write(FiveIntegers()), 1000);
        EXPECT_EQ(sink.text, "#7(1, 2, 3, 4, 5)");
        EXPECT_EQ(out.Write(QxStdString("a long string literal")), 1000);
        EXPECT_EQ(sink.text, "#7(1, 2, 3, 4, 5)'a long string literal'");
    }
    EXPECT_EQ(sink.text, "#7(1, 2, 3, 4, 5)'a long string literal'"); // nothing left for the destructor

    // A sink that fails after three characters fails the list there.
    struct Case {
        std::size_t limit;
        char const* written;
    } const cases[] = {{0, ""}, {3, "(1,"}, {6, "(1, 2,"}, {14, "(1, 2, 3, 4, 5"}};
    // The sink's own status 2004 must come back from the list write. The text is compared again
    // after the output is gone, because the destructor must not try to deliver the rest.
    for (Case const& c : cases) {
        LimitedSink limited(c.limit);
        {
            QxStepOutput out;
            out.AttachOutput(limited);
            EXPECT_EQ(out.Write(FiveIntegers()), 2004) << c.limit;
            EXPECT_EQ(limited.text, c.written) << c.limit;
        }
        EXPECT_EQ(limited.text, c.written) << c.limit;
    }

    // The writer outlives a caller's sink without touching it again.
    LimitedSink* early = new LimitedSink(1000);
    {
        QxStepOutput out;
        out.AttachOutput(*early);
        EXPECT_EQ(out.WriteIndex(12), 1000);
        EXPECT_EQ(early->text, "#12");
        delete early;
    }

    // Without a sink nothing can be written.
    QxStepOutput none;
    EXPECT_EQ(none.PutChar('x'), 2004);
    EXPECT_EQ(none.Write(FiveIntegers()), 2004);
}

TEST(QxStepWriter, FileWritesReportTheirFailure)
{
    QxStepFile model;
    ASSERT_EQ(model.GetHeader().SetSchema("AUTOMOTIVE_DESIGN"), 1000);
    // The same model written to memory gives the text that the file must contain.
    std::string expected;
    ASSERT_EQ(StepWriteText(model, expected), 1000);

    // The whole file is on disk when the write answers, before the output goes.
    char name[] = "/tmp/step_writer_XXXXXX";
    // mkstemp creates the file and opens it; only the unique name is wanted, so the descriptor is
    // closed and SetFile gets the name.
    int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    {
        QxStepOutput out;
        ASSERT_EQ(out.SetFile(name), 1000);
        EXPECT_EQ(model.Write(out, false), 1000);
        // Read while the output is still alive: this fails if the last buffered text reaches the
        // disk only in the destructor.
        std::ifstream in(name, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, expected);
    }
    std::remove(name);

    // A device that takes no byte: the buffered text fails to reach it.
    if (std::FILE* probe = std::fopen("/dev/full", "w")) {
        // The probe only tells whether the device can be opened; where it does not exist, this
        // part is skipped.
        std::fclose(probe);
        QxStepOutput out;
        // Opening succeeds, since the device refuses bytes only when they are written. Write must
        // therefore pass its buffer on and check the outcome before it answers.
        ASSERT_EQ(out.SetFile("/dev/full"), 1000);
        EXPECT_EQ(model.Write(out, false), 2004);
    }
}

TEST(QxStepFile, RoundTripIsStable)
{
    QxStepFile first;
    StepTestLogger logger;
    ASSERT_EQ(StepReadText(kSmallFile, first, logger), 1000);
    EXPECT_TRUE(logger.lines.empty());
    std::string text1;
    ASSERT_EQ(StepWriteText(first, text1), 1000);
    QxStepFile second;
    ASSERT_EQ(StepReadText(text1, second, logger), 1000);
    std::string text2;
    ASSERT_EQ(StepWriteText(second, text2), 1000);
    // The written form is the stable one, not the input: the first write may change the layout,
    // the second must change nothing.
    EXPECT_EQ(text1, text2);
    EXPECT_EQ(first.GetData().Size(), second.GetData().Size());

    // Instances come out in order of their numbers, comments are gone and the short keyword is
    // spelled out. Records of a known type get a blank after each comma; #13 and #15 keep their
    // parameters as they were read, down to the plus sign in "+2.".
    char const* const expected =
        "ISO-10303-21;\n"
        "HEADER;\n"
        "FILE_DESCRIPTION (('a /* not a comment */ b'), '2;1');\n"
        "FILE_NAME ('part.stp', '2026-01-01', ('me'), ('us'), 'pre', 'sys', '');\n"
        "FILE_SCHEMA (('CONFIG_CONTROL_DESIGN'));\n"
        "ENDSEC;\n"
        "\n"
        "DATA;\n"
        "#10 = CARTESIAN_POINT ('', (1., 2.));\n"
        "#11 = DIRECTION ('', (0., 0., 1.));\n"
        "#12 = (\n"
        "   LENGTH_UNIT ()\n"
        "   NAMED_UNIT (*)\n"
        "   SI_UNIT (.MILLI., .METRE.)\n"
        ");\n"
        "#13 = APPLIED_GROUP_ASSIGNMENT ('It''s','a\\X\\0Ab;c',(#1,#2),$,*,.T.,LENGTH_MEASURE(2.5),\"0F\",(((1))));\n"
        "#14 = LINE ('', #10, #11);\n"
        "#15 = PRESENTATION_AREA ('x\\X2\\00E9\\X0\\y',(-1.5E-3,+2.));\n"
        "#30 = CARTESIAN_POINT ('origin', (0., 0., 0.));\n"
        "ENDSEC;\n"
        "END-ISO-10303-21;\n";
    EXPECT_EQ(text1, expected);

    // With two coordinates #10 has a type of its own and does not pass for a cartesian_point,
    // although it is written under that keyword. Both #10 and the three-coordinate #30 are reached
    // as QxStep3Doubles.
    QxStepBase const* point = first.GetEntity(10);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetType(), 248);
    EXPECT_FALSE(point->CanSafelyCastToType(QxStepType_cartesian_point));
    EXPECT_EQ(point->Get_cartesian_point(), nullptr);
    EXPECT_STREQ(point->GetTypeString(), "cartesian point");
    EXPECT_EQ(static_cast<QxStep3Doubles const*>(point)->GetCountRead(), 2);
    EXPECT_STREQ(static_cast<QxStep3Doubles const*>(first.GetEntity(30))->GetName(), "origin");
    // IsType answers yes for a complex instance while CanSafelyCastToType answers no, so its parts
    // are reached through QxStepMulti and GetPieces, in the order of the text.
    QxStepBase const* complex = first.GetEntity(12);
    ASSERT_TRUE(complex->IsType(QxStepType_complex));
    EXPECT_FALSE(complex->CanSafelyCastToType(QxStepType_complex));
    QxStdVector<QxStepBase*> const& pieces = static_cast<QxStepMulti const*>(complex)->GetPieces();
    ASSERT_EQ(pieces.size(), 3u);
    // Pieces with a generated class are typed; the rest stay unknown and keep their text.
    EXPECT_EQ(pieces[0]->GetType(), QxStepType_length_unit);
    EXPECT_STREQ(pieces[0]->GetTypeString(), "length_unit");
    ASSERT_NE(pieces[2]->Get_si_unit(), nullptr);
    // The prefix is optional, so its present flag is checked before its value.
    EXPECT_TRUE(pieces[2]->Get_si_unit()->prefix.present);
    EXPECT_EQ(pieces[2]->Get_si_unit()->prefix.value.code, 12);
    EXPECT_EQ(pieces[2]->Get_si_unit()->name.code, 26);
    EXPECT_EQ(first.GetEntity(13)->GetType(), 250);
    EXPECT_STREQ(first.GetEntity(13)->GetTypeString(), "UNKNOWN");

    QxStep_file_name* name = first.GetHeader().GetFileName();
    ASSERT_NE(name, nullptr);
    QxFOIsOkay(name->name);
    EXPECT_TRUE(name->name == "part.stp");
}

TEST(QxStepFile, BlankHeaderAndMissingFileName)
{
    QxStepFile file;
    // A new file has no header entries, and writing it is refused with 1001. SetSchema fills in
    // the blank FILE_DESCRIPTION and FILE_NAME along with the schema, after which the empty model
    // can be written.
    EXPECT_EQ(file.GetHeader().GetFileName(), nullptr);
    std::string text;
    EXPECT_EQ(StepWriteText(file, text), 1001);
    ASSERT_EQ(file.GetHeader().SetSchema("AUTOMOTIVE_DESIGN"), 1000);
    ASSERT_NE(file.GetHeader().GetFileName(), nullptr);
    ASSERT_EQ(StepWriteText(file, text), 1000);
    EXPECT_EQ(text,
              "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION ((), '1');\nFILE_NAME ('', '', (), (), '', '', '');\n"
              "FILE_SCHEMA (('AUTOMOTIVE_DESIGN'));\nENDSEC;\n\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n");
    EXPECT_EQ(file.GetEntity(5), nullptr); // absent numbers come from files: no exit
}
