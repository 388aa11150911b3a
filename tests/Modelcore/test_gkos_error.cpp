/*
 * Provokes reports through the gkos calls and compares what a ReportCapture collects, the written
 * pieces and the reported codes, with exact text. A parameterised table covers the narrow and the
 * wide form of gkos_ErrorMessage; single tests cover the callbacks, cutting of long text,
 * GK_ASSERT and the debug writers. The callbacks are process-wide state, so a capture is opened
 * before the call it watches, and callbacks that a test sets itself are put back to null.
 */
#include "gkos_error.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

typedef unsigned short const* wide;
// Changes the pointer type only, to select the wide overload. The bytes stay single chars, and the
// expected texts show that they are read as such.
wide W(char const* s) { return reinterpret_cast<wide>(s); }

// One call of gkos_ErrorMessage, with the line number fixed at 12 by the test body.
struct ReportCase {
    const char* name;
    long code;
    const char* file; // null: no file
    bool wideForm;
    const char* text;
    // The pieces joined together. Numbers stand right-aligned in six columns, so code 42 appears
    // as four blanks and two digits.
    const char* expected;
};

const ReportCase kCases[] = {
    {"error_narrow", 1001, "a.c", false, nullptr, "a.c(    12): Error #  1001\n            "},
    {"error_narrow_text", 1001, "a.c", false, "bad", "a.c(    12): Error #  1001\n                     Message=bad\n"},
    {"error_wide", 1001, "a.c", true, nullptr, "a.c(    12): Error #  1001\n            "},
    {"warning_narrow", 1023, "a.c", false, nullptr, "a.c(    12): Warning\n         "},
    {"warning_wide", 1023, "a.c", true, nullptr, "a.c(    12): Warning\n          "},
    {"message_narrow", 1024, "a.c", false, "hello", "a.c(    12): Message\n                   Message=hello\n"},
    {"message_wide", 1024, "a.c", true, "hello", "a.c(    12): Message - hello\n"},
    {"message_wide_null_text", 1024, "a.c", true, nullptr, "a.c(    12): Message - \n"},
    {"assert_narrow", 1005, "a.c", false, nullptr, "a.c(    12): Error - Assert Failure\n         "},
    {"assert_wide", 1005, "a.c", true, nullptr, "a.c(    12): Error - Assert Failure\n            "},
    {"nofile_error", 42, nullptr, false, nullptr, "Error #    42 -- \n           "},
    {"nofile_warning", 1023, nullptr, true, nullptr, "Warning -- \n           "},
    {"nofile_message_narrow", 1024, nullptr, false, nullptr, "Message -- \n           "},
    {"nofile_message_wide", 1024, nullptr, true, "hi", "Message - hi \n"},
    {"nofile_assert", 1005, nullptr, false, nullptr, "Assert Failure -- \n           "},
    {"success_is_generic", 1000, "a.c", false, nullptr, "a.c(    12): Error #  1000\n            "},
    // The blanks that end a first line indent the "Message=" line after it.
    {"error_wide_text", 1001, "a.c", true, "bad", "a.c(    12): Error #  1001\n                     Message=bad\n"},
    {"warning_narrow_text", 1023, "a.c", false, "w", "a.c(    12): Warning\n                  Message=w\n"},
    {"warning_wide_text", 1023, "a.c", true, "w", "a.c(    12): Warning\n                   Message=w\n"},
    {"assert_wide_text", 1005, "a.c", true, "GK_ASSERT",
     "a.c(    12): Error - Assert Failure\n                     Message=GK_ASSERT\n"},
    {"nofile_error_text", 7, nullptr, false, "t", "Error #     7 -- \n                    Message=t\n"},
    {"nofile_message_narrow_text", 1024, nullptr, false, "hi", "Message -- \n                    Message=hi\n"},
    {"nofile_message_wide_null_text", 1024, nullptr, true, nullptr, "Message -  \n"},
    {"nofile_assert_wide", 1005, nullptr, true, nullptr, "Assert Failure -- \n           "},
    {"small_nurbs_number", 13, "my_nurbs", true, nullptr, "my_nurbs(    12): Error #    13\n            "},
};

class ReportFormat : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportFormat, WritesExactLines)
{
    ReportCase const& c = GetParam();
    ReportCapture cap;
    // The conditional expressions have type wide even when they yield null, so a missing file or
    // text still reaches the wide overload.
    if (c.wideForm)
        gkos_ErrorMessage(c.code, c.file ? W(c.file) : nullptr, 12UL, c.text ? W(c.text) : nullptr);
    else
        gkos_ErrorMessage(c.code, c.file, 12UL, c.text);
    EXPECT_EQ(cap.Text(), c.expected);
    // Stops here unless exactly one code came in, because the next line indexes the list.
    ASSERT_EQ(cap.codes.size(), 1u);
    EXPECT_EQ(cap.codes[0], c.code);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(All, ReportFormat, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReportCase>& i) { return std::string(i.param.name); });

TEST(Report, CallbackRunsBeforeFormatting)
{
    // Static because a lambda that converts to a plain function pointer cannot capture locals. The
    // start value -1 shows whether the callback ran at all.
    static int piecesAtCallback = -1;
    static ReportCapture* cap = nullptr;
    ReportCapture c;
    cap = &c;
    // Takes the place of the capture's own callback; the pieces are still collected.
    gkos_SetErrorCallback([](long) { piecesAtCallback = (int)cap->pieces.size(); });
    gkos_ErrorMessage(1001L, "a.c", 1UL, (char const*)nullptr);
    EXPECT_EQ(piecesAtCallback, 0);
    EXPECT_EQ(c.pieces.size(), 1u);
}

TEST(Report, WithoutCallbackOnlyFormats)
{
    ReportCapture cap;
    // The capture learns codes through the error callback, so with none set its code list stays
    // empty while the text still arrives.
    gkos_SetErrorCallback(nullptr);
    gkos_ErrorMessage(1001L, "a.c", 3UL, (char const*)nullptr);
    EXPECT_TRUE(cap.codes.empty());
    EXPECT_EQ(cap.pieces.size(), 1u);
}

TEST(Report, CEntryUsesWideForm)
{
    ReportCapture cap;
    // A one-line "Message - note" is what the wide form writes; the narrow form would put
    // "Message=note" on a second line.
    gkos_C_ErrorMessage(1024, "n.c", 7, "note");
    EXPECT_EQ(cap.Text(), "n.c(     7): Message - note\n");
    cap.Clear();
    gkos_C_ErrorMessage(3, "n.c", 7, nullptr);
    EXPECT_EQ(cap.Text(), "n.c(     7): Error #     3\n            ");
}

// The header form, used by GK_REPORT and GK_ASSERT, is the narrow report: code
// 1024 with a text gives the "Message" line and then the "Message=" line.
TEST(Report, HeaderFormIsTheNarrowReport)
{
    ReportCapture cap;
    // A char file name with a wide text is a combination that neither call in WritesExactLines
    // uses.
    gkos_ErrorMessage(1024L, "h.c", 5, W("note"));
    ASSERT_EQ(cap.pieces.size(), 2u);
    EXPECT_EQ(cap.pieces[0], "h.c(     5): Message\n          ");
    EXPECT_EQ(cap.pieces[1], "         Message=note\n");
    EXPECT_EQ(cap.codes, std::vector<long>{1024});
    cap.Clear();
    gkos_ErrorMessage(1001L, "h.c", 5, (unsigned short const*)0);
    EXPECT_EQ(cap.Text(), "h.c(     5): Error #  1001\n            ");
}

TEST(Report, AssertReportsFamilyAndGoesOn)
{
    ReportCapture cap;
    int after = 0;
    // The failing assertion must return to the caller, which the assignment after it proves.
    GK_ASSERT(1 == 2);
    after = 1;
    EXPECT_EQ(after, 1);
    ASSERT_EQ(cap.pieces.size(), 2u);
    std::string first = cap.pieces[0];
    // A search from position 0 backwards tests for a prefix. The line number after the bracket is
    // left out of the comparison because it moves with edits.
    EXPECT_EQ(first.rfind("test_gkos_error(", 0), 0u) << first;
    EXPECT_NE(first.find("): Error - Assert Failure\n         "), std::string::npos);
    EXPECT_EQ(cap.pieces[1], "         Message=GK_ASSERT\n");
    EXPECT_EQ(cap.Count(1005), 1);
    cap.Clear();
    GK_ASSERT(2 == 2);
    EXPECT_TRUE(cap.pieces.empty());
}

TEST(Report, SourceNameIsBareFamily)
{
    // Directories and the extension are dropped; a name with neither comes back unchanged.
    EXPECT_STREQ(gkos_SourceName("/x/y/GkTArray.h"), "GkTArray");
    EXPECT_STREQ(gkos_SourceName("gkos_memory.cpp"), "gkos_memory");
    EXPECT_STREQ(gkos_SourceName("noext"), "noext");
}

TEST(Report, LongTextIsCutNotOverflowed)
{
    ReportCapture cap;
    // File name and text are each longer than a piece may be, so both pieces are cut, each to 1999
    // characters.
    std::string big(5000, 'x');
    gkos_ErrorMessage(1001L, big.c_str(), 1UL, big.c_str());
    ASSERT_EQ(cap.pieces.size(), 2u);
    EXPECT_EQ(cap.pieces[0].size(), 1999u);
    EXPECT_EQ(cap.pieces[1].size(), 1999u);
}

TEST(Escape, NoCallbackOrZeroAnswerReturnsZero)
{
    gkos_SetExcapeCallback(nullptr);
    EXPECT_EQ(gkos_ExcapeCallback(), 0);
    gkos_SetExcapeCallback([]() { return 0; });
    EXPECT_EQ(gkos_ExcapeCallback(), 0);
    // A non-zero answer makes the call throw instead of returning.
    gkos_SetExcapeCallback([]() { return 1; });
    EXPECT_THROW(gkos_ExcapeCallback(), std::bad_alloc);
    gkos_SetExcapeCallback(nullptr);
}

TEST(Callbacks, InvokersCallWhatIsSet)
{
    // The callbacks below are captureless and can reach static variables only.
    static long seen = 0;
    static int ui = 0;
    static unsigned long mem = 0;
    static unsigned long assertLine = 0;
    gkos_InvokeUICallback(); // none set: nothing happens
    gkos_SetUICallback([]() { ++ui; });
    gkos_InvokeUICallback();
    EXPECT_EQ(ui, 1);
    gkos_SetUICallback(nullptr);

    gkos_SetMemoryErrorCallback([](unsigned long n) { mem = n; });
    gkos_InvokeMemroryErrorCallback(77);
    EXPECT_EQ(mem, 77u);
    gkos_SetMemoryErrorCallback(nullptr);

    gkos_SetAssertCallback([](long c, char const*, unsigned long l) {
        seen = c;
        assertLine = l;
    });
    gkos_AssertCallback(1005, "f", 9);
    EXPECT_EQ(seen, 1005);
    EXPECT_EQ(assertLine, 9u);
    gkos_SetAssertCallback(nullptr);

    // Reuses seen, which still holds 1005 from the assert callback, so 1022 can only come from
    // this call.
    gkos_SetErrorCallback([](long c) { seen = c; });
    gkos_InvokeErrorCallback(1022);
    EXPECT_EQ(seen, 1022);
    gkos_SetErrorCallback(nullptr);
}

TEST(DebugWriters, ExactText)
{
    ReportCapture cap;
    // Each writer sends the label and the value as separate pieces; the double gets sixteen
    // decimals and no line end.
    gkos_WriteLong("n =", 5);
    gkos_WriteDouble("x", 0.5);
    ASSERT_EQ(cap.pieces.size(), 4u);
    EXPECT_EQ(cap.pieces[0], "n =");
    EXPECT_EQ(cap.pieces[1], " 5\n");
    EXPECT_EQ(cap.pieces[2], "x");
    EXPECT_EQ(cap.pieces[3], "0.5000000000000000");
}

TEST(DebugWriters, PrintTimeWrapsIn32Bits)
{
    ReportCapture cap;
    // The difference is in millionths of a second: 3500000 - 1000000 gives 2.5.
    my_print_time("Total", 1000000, 3500000);
    EXPECT_EQ(cap.Text(), "Total - 2.500000\n");
    cap.Clear();
    // 0xFFFFFFFF -> 999999 wraps to 1000000 ticks.
    my_print_time("W", 0xFFFFFFFFUL, 999999UL);
    EXPECT_EQ(cap.Text(), "W - 1.000000\n");
}

TEST(DebugWriters, DebugFileNameSetAndClear)
{
    gkos_SetDebugFileName(nullptr); // nothing open: only clears the flag
    gkos_SetDebugFileName("debug.txt");
    gkos_SetDebugFileName(nullptr);
    SUCCEED();
}

} // namespace
