// Tests of the translators' common tools: character and binary input, the
// token and card readers, character output, logging, progress tracking, file
// kinds, units, identifiers, header information, options and fixed fields.

#include "QxTranslatorGeneric.h"

#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

// The text of a string, after the check that makes it readable.
std::string Text(QxStdString const& s)
{
    EXPECT_EQ(1000, QxFOIsOkay(s));
    std::uint32_t n = s.size();
    // The length is passed along, so zero bytes survive, and begin() is used only when there is
    // something to read.
    return n ? std::string(s.begin(), n) : std::string();
}

// A directory of its own for the files of one test, removed with it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal. Each call makes a new directory, which keeps tests
        // running side by side apart.
        char pattern[] = "/tmp/qxtgXXXXXX";
        char* made = mkdtemp(pattern);
        EXPECT_NE(nullptr, made);
        path = made ? made : "/tmp";
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(char const* name) const { return path + "/" + name; }
    std::string path;
};

// Binary mode and an explicit length keep carriage returns and zero bytes as given. The stream
// closes on return, so the file is complete when the code under test opens it.
void WriteFile(std::string const& name, std::string const& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

// A file that cannot be opened reads as an empty string, just like an empty file. Where the
// difference matters the tests ask Exists.
std::string ReadFile(std::string const& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool Exists(std::string const& name)
{
    struct stat info;
    return stat(name.c_str(), &info) == 0;
}

// A host's character source with only the two operations every source has.
class StringInput : public QxLowLevelAsciiInput {
public:
    explicit StringInput(std::string text) : bytes(std::move(text)) {}
    // Running out of text is not a failure: the call answers 1000, leaves c alone and sets atEnd.
    // Callers must therefore ask EndOfFile after the read and before they use c, and the last
    // character itself still shows no end.
    long GetChar(char& c) override
    {
        // Counts the calls at the end as well, so a test can tell how much a reader really asked
        // for.
        ++reads;
        if (position < bytes.size()) {
            c = bytes[position++];
            return 1000;
        }
        atEnd = true;
        return 1000;
    }
    bool EndOfFile() override { return atEnd; }

    std::string bytes;
    std::size_t position = 0;
    bool atEnd = false;
    int reads = 0;
};

// A host's character source that fails its read at a given character.
class FailingInput : public StringInput {
public:
    FailingInput(std::string text, std::size_t failAt, long code)
        : StringInput(std::move(text)), failAt(failAt), code(code)
    {
    }
    // failAt is the number of characters delivered before the failure. The position does not move
    // on, so the failure comes again at each later call, and such calls are not counted in reads.
    long GetChar(char& c) override
    {
        if (position == failAt)
            return code;
        return StringInput::GetChar(c);
    }
    std::size_t failAt;
    long code;
};

// A host's byte source over a byte string.
class BytesInput : public QxLowLevelBinaryInput {
public:
    explicit BytesInput(std::vector<unsigned char> data) : bytes(std::move(data)) {}
    // Follows the same rule for the end as StringInput: 1000, the byte untouched, and EndOfFile
    // true afterwards.
    long GetChar(unsigned char& b) override
    {
        if (position < bytes.size()) {
            b = bytes[position++];
            return 1000;
        }
        atEnd = true;
        return 1000;
    }
    bool EndOfFile() override { return atEnd; }

    std::vector<unsigned char> bytes;
    std::size_t position = 0;
    bool atEnd = false;
};

// A host's sink that records what it gets and fails at a given character.
class RecordingOutput : public QxLowLevelAsciiOutput {
public:
    explicit RecordingOutput(int failAt = -1, long code = 2004) : failAt(failAt), code(code) {}
    // destroyed points at the object's own counter unless a test redirects it to a variable that
    // outlives the object.
    ~RecordingOutput() override { ++*destroyed; }
    long PutChar(char c) override
    {
        // The length of the text so far is the index of the character being offered. The default
        // of -1 matches no length, so such a sink accepts everything.
        if ((int)text.size() == failAt)
            return code;
        text += c;
        return 1000;
    }
    std::string text;
    int failAt;
    long code;
    int ownCount = 0;
    int* destroyed = &ownCount;
};

// The numbered identifier of a test format (code 3).
class TestIdentifier : public QxIdentifierNumbers {
public:
    explicit TestIdentifier(unsigned int number) : QxIdentifierNumbers(number) {}
    TestIdentifier(unsigned int number, QxStdVector<unsigned int> const& owners)
        : QxIdentifierNumbers(number, owners)
    {
    }
    QxTranslatorCode GetConcreteType() const override { return QX_TRANSLATOR_STEP; }
    // The caller owns the new object. Its number 0 is only a placeholder, which MakeSameTypeNewId
    // replaces with the number it was given.
    long MakeSameType(QxAbstractIdentifier*& id) const override
    {
        id = new TestIdentifier(0);
        return 1000;
    }
};

// The identifier's own check (through the form for numbered identifiers).
long Check(QxIdentifierNumbers const& id)
{
    return QxFOIsOkay(id);
}

// The check must come before the list is read, because the list's begin and end exit the process
// while its flag is set.
std::vector<unsigned int> Owners(QxIdentifierNumbers const& id)
{
    EXPECT_EQ(1000, Check(id));
    QxStdVector<unsigned int> const& list = id.GetOwningDEs();
    return std::vector<unsigned int>(list.begin(), list.end());
}

// ===========================================================================
// Character input sources
// ===========================================================================

TEST(QxAsciiInput, FileDeliversEveryByteThenReportsItsEnd)
{
    TempDir dir;
    std::string name = dir.File("in.txt");
    // The bytes include a carriage return, a line feed and a value above 127, which text
    // translation or a signed comparison with the end marker could lose.
    WriteFile(name, std::string("a\r\nb\xE9", 5));

    QxLowLevelAsciiFileInput in;
    ASSERT_EQ(1000, in.Open(QxStdString(name.c_str())));
    std::string got;
    for (int i = 0; i < 5; ++i) {
        char c = 0;
        EXPECT_EQ(1000, in.GetChar(c));
        EXPECT_FALSE(in.EndOfFile()); // looks back, not ahead
        got += c;
    }
    EXPECT_EQ(std::string("a\r\nb\xE9", 5), got);
    // The letter serves as a marker: still being there after the read proves that the end delivers
    // nothing.
    char c = 'q';
    EXPECT_EQ(1000, in.GetChar(c));
    EXPECT_EQ('q', c);
    EXPECT_TRUE(in.EndOfFile());
    // Reading on after the end is allowed and keeps giving the same answer.
    EXPECT_EQ(1000, in.GetChar(c));
    EXPECT_TRUE(in.EndOfFile());
}

TEST(QxAsciiInput, EmptyFileEndsAtFirstReadAndOpenFailures)
{
    TempDir dir;
    std::string name = dir.File("empty");
    WriteFile(name, "");
    QxLowLevelAsciiFileInput in;
    ASSERT_EQ(1000, in.Open(QxStdString(name.c_str())));
    char c = 'k';
    EXPECT_EQ(1000, in.GetChar(c));
    EXPECT_EQ('k', c);
    EXPECT_TRUE(in.EndOfFile());

    ReportCapture capture;
    QxLowLevelAsciiFileInput missing;
    // A file that cannot be opened gives 1001, while a name already in its error state gives 1002
    // further down.
    EXPECT_EQ(1001, missing.Open(QxStdString(dir.File("none").c_str())));
    QxLowLevelAsciiFileInput broken;
    EXPECT_EQ(1002, broken.Open(QxStdString((char const*)nullptr)));
    // A name with a zero byte inside would name another file.
    QxLowLevelAsciiFileInput embedded;
    // The C library would stop at the zero byte and open the existing file named empty, so the
    // full length has to be looked at before opening.
    std::string withZero = name + std::string("\0x", 2);
    EXPECT_EQ(1001, embedded.Open(QxStdString(withZero.data(), (std::uint32_t)withZero.size())));
    EXPECT_GE(capture.Count(1001), 2);
    EXPECT_GE(capture.Count(1002), 1);
}

TEST(QxAsciiInput, BaseSourceOffersNoOptionalOperation)
{
    StringInput in("abc");
    ReportCapture capture;
    QxStdString chunk("keep");
    EXPECT_FALSE(in.IsGetStringAvailable());
    EXPECT_FALSE(in.IsPutBackCharAvailable());
    EXPECT_FALSE(in.IsRewindAvailable());
    // A refused GetString leaves the caller's string as it was, and each of the three refusals is
    // reported once.
    EXPECT_EQ(1001, in.GetString(10, chunk));
    EXPECT_EQ("keep", Text(chunk));
    EXPECT_EQ(1001, in.PutBackChar('x'));
    EXPECT_EQ(1001, in.Rewind());
    EXPECT_EQ(3, capture.Count(1001));
}

// Asks for the end after each read and before it keeps the character. A count equal to the
// remaining text does not reach the end, so EndOfFile is still false afterwards.
std::string ReadAll(QxLowLevelAsciiInput& in, int count)
{
    std::string got;
    for (int i = 0; i < count; ++i) {
        char c = 0;
        EXPECT_EQ(1000, in.GetChar(c));
        if (in.EndOfFile())
            break;
        got += c;
    }
    return got;
}

std::string Digits(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (char)('0' + (i % 10));
    return text;
}

TEST(QxSmarterInput, GetStringLimitsAndLineFeeds)
{
    StringInput source("ab\ncd\nef");
    QxSmarterLowLevelAsciiInput in(source);
    QxStdString chunk;
    // As with fgets, the limit includes room for a terminator: a limit of 10 allows nine
    // characters, and a limit of 1 or 0 allows none and must not touch the source.
    EXPECT_EQ(1000, in.GetString(1, chunk));
    EXPECT_EQ("", Text(chunk));
    EXPECT_EQ(1000, in.GetString(0, chunk));
    EXPECT_EQ("", Text(chunk));
    EXPECT_EQ(0, source.reads); // nothing consumed

    EXPECT_EQ(1000, in.GetString(10, chunk));
    EXPECT_EQ("ab\n", Text(chunk));
    // The limit leaves the line feed after cd unread; nothing is lost by cutting a line.
    EXPECT_EQ(1000, in.GetString(3, chunk)); // at most n - 1 characters
    EXPECT_EQ("cd", Text(chunk));

    // A buffered line feed ends the chunk; the buffered rest comes next time.
    ASSERT_EQ(1000, in.Rewind());
    EXPECT_EQ(1000, in.GetString(10, chunk));
    EXPECT_EQ("ab\n", Text(chunk));
    EXPECT_EQ(1000, in.GetString(10, chunk));
    EXPECT_EQ("cd\n", Text(chunk));
    // The end met while characters were gathered is not an error: the chunk comes with 1000 and
    // EndOfFile turns true. Only a call that finds nothing at all answers 1001.
    EXPECT_EQ(1000, in.GetString(10, chunk));
    EXPECT_EQ("ef", Text(chunk));
    EXPECT_TRUE(in.EndOfFile());

    ReportCapture capture;
    EXPECT_EQ(1001, in.GetString(10, chunk)); // nothing buffered, source ended
    EXPECT_EQ("", Text(chunk));
    EXPECT_EQ(1, capture.Count(1001));
}

TEST(QxSmarterInput, RewindReplaysTheRecordThenContinues)
{
    StringInput source(Digits(30));
    QxSmarterLowLevelAsciiInput in(source);
    EXPECT_EQ(Digits(20), ReadAll(in, 20));
    ASSERT_EQ(1000, in.Rewind());
    EXPECT_EQ(Digits(25), ReadAll(in, 25)); // 20 from the record, 5 from the source
    // 20 + 25 characters were delivered but only 25 were fetched, so the replay did not go back to
    // the source.
    EXPECT_EQ(25, source.reads);
}

TEST(QxSmarterInput, RecordHoldsTheFirstThousandCharacters)
{
    std::string text;
    // The repeating alphabet makes a jump visible: character 1000 is M and character 1200 is E.
    for (int i = 0; i < 1300; ++i)
        text += (char)('A' + (i % 26));
    StringInput source(text);
    QxSmarterLowLevelAsciiInput in(source);
    EXPECT_EQ(text.substr(0, 1200), ReadAll(in, 1200));
    // The record stops at 1000 characters while the source has moved on to 1200. After the rewind
    // the replay therefore gives characters 0 to 999 and goes on with 1200; the 200 in between do
    // not come back.
    ASSERT_EQ(1000, in.Rewind());
    std::string again = ReadAll(in, 1010);
    EXPECT_EQ(text.substr(0, 1000) + text.substr(1200, 10), again);
}

TEST(QxSmarterInput, PutBackComesBeforeTheReplayAndEndIsNotRecorded)
{
    StringInput source("pq");
    QxSmarterLowLevelAsciiInput in(source);
    EXPECT_EQ("pq", ReadAll(in, 2));
    char c = 'z';
    EXPECT_EQ(1000, in.GetChar(c)); // the end: nothing delivered or recorded
    EXPECT_EQ('z', c);
    EXPECT_TRUE(in.EndOfFile());
    // Putting a character back ends the end state, since there is something to read again.
    ASSERT_EQ(1000, in.PutBackChar('x'));
    EXPECT_FALSE(in.EndOfFile());
    ASSERT_EQ(1000, in.Rewind());
    // The put-back x comes first and then the recorded p and q. Rewinding does not throw the x
    // away, and the earlier read at the end left nothing in the record.
    EXPECT_EQ("xpq", ReadAll(in, 3));
    EXPECT_EQ(1000, in.GetChar(c));
    EXPECT_TRUE(in.EndOfFile());
}

TEST(QxSmarterInput, SourceFailureIsPassedOn)
{
    // The source delivers a and then fails each time it is asked, so GetChar and GetString both
    // meet the same failure.
    FailingInput source("abc", 1, 1003);
    QxSmarterLowLevelAsciiInput in(source);
    ReportCapture capture;
    char c = 0;
    EXPECT_EQ(1000, in.GetChar(c));
    EXPECT_EQ('a', c);
    EXPECT_EQ(1003, in.GetChar(c));
    QxStdString chunk;
    EXPECT_EQ(1003, in.GetString(5, chunk));
    EXPECT_GE(capture.Count(1003), 2);
}

// Readers take whole files through GetString: past the thousand characters
// the record keeps, lines still end at their line feed or the limit, a line
// longer than any internal run and a zero byte come through whole, the end
// shows as before, a rewind still replays the record, and a source failure
// there is passed on with what was read before it.
TEST(QxSmarterInput, GetStringPastTheRecord)
{
    // The first fourteen lines have 90 characters each, so line i begins at character 90 * i,
    // which places the limits and failures used below.
    std::vector<std::string> lines;
    for (int i = 0; i < 14; ++i)
        lines.push_back(std::string(89, (char)('a' + i)) + "\n"); // line 11 spans characters 990-1079
    lines.push_back(std::string(150, 'x') + std::string(1, '\0') + std::string(149, 'y') + "\n");
    lines.push_back("tail");
    std::string text;
    for (std::string const& line : lines)
        text += line;
    StringInput source(text);
    QxSmarterLowLevelAsciiInput in(source);
    QxStdString chunk;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 11) {
            ASSERT_EQ(1000, in.GetString(50, chunk));
            EXPECT_EQ(lines[i].substr(0, 49), Text(chunk));
            ASSERT_EQ(1000, in.GetString(400, chunk));
            EXPECT_EQ(lines[i].substr(49), Text(chunk));
            continue;
        }
        ASSERT_EQ(1000, in.GetString(400, chunk));
        EXPECT_EQ(lines[i], Text(chunk)) << "line " << i;
        // Only the last line, which has no line feed, runs into the end. The lines before it stop
        // at their line feed and must not look further.
        EXPECT_EQ(i + 1 == lines.size(), in.EndOfFile()) << "line " << i;
    }
    {
        ReportCapture capture;
        EXPECT_EQ(1001, in.GetString(400, chunk));
        EXPECT_EQ("", Text(chunk));
    }
    // The record was filled by GetString as well as by GetChar, so the first line is there again
    // although the source is at its end.
    ASSERT_EQ(1000, in.Rewind());
    ASSERT_EQ(1000, in.GetString(400, chunk));
    EXPECT_EQ(lines[0], Text(chunk));

    FailingInput failing(text, 1200, 1003);
    QxSmarterLowLevelAsciiInput broken(failing);
    for (int i = 0; i < 13; ++i)
        ASSERT_EQ(1000, broken.GetString(400, chunk));
    ReportCapture capture;
    EXPECT_EQ(1003, broken.GetString(400, chunk));
    EXPECT_EQ(lines[13].substr(0, 1200 - 13 * 90), Text(chunk));
}

// ===========================================================================
// Token reader
// ===========================================================================

struct ReaderOnText {
    // The reader keeps referring to the member input. Members are destroyed in reverse order, so
    // input, declared first, outlives the reader; a copy of this object would still read from the
    // original's input.
    explicit ReaderOnText(std::string text, bool comments = false) : input(std::move(text)), reader(comments)
    {
        reader.AttachInput(input);
    }
    // The reader answers 1001 at the end, unlike the sources, which answer 1000 and only set
    // EndOfFile. The loop can therefore go by the status alone.
    std::string Chars()
    {
        std::string got;
        char c = 0;
        while (reader.GetChar(c) == 1000)
            got += c;
        return got;
    }
    StringInput input;
    QxLowLevelAsciiReader reader;
};

TEST(QxTokenReader, WordsEndAtWhiteSpaceOrTheEnd)
{
    ReportCapture capture;
    {
        ReaderOnText r("  hello world");
        QxStdString word;
        EXPECT_EQ(1000, r.reader.ReadWord(word));
        EXPECT_EQ("hello", Text(word));
        // The word is delivered although the status is 1001: the status says that the end was met
        // before a closing white space character.
        EXPECT_EQ(1001, r.reader.ReadWord(word)); // no character after it
        EXPECT_EQ("world", Text(word));
    }
    {
        ReaderOnText r("  hello world\n");
        QxStdString word;
        EXPECT_EQ(1000, r.reader.ReadWord(word));
        EXPECT_EQ(1000, r.reader.ReadWord(word));
        EXPECT_EQ("world", Text(word));
        EXPECT_EQ("\n", r.Chars()); // the line feed stays unread
    }
    {
        ReaderOnText r("   \t ");
        // Reaching the end while skipping is a success; the following GetChar is the one that
        // reports it.
        EXPECT_EQ(1000, r.reader.SkipWhitespace());
        char c = 0;
        EXPECT_EQ(1001, r.reader.GetChar(c));
        QxStdString word("old");
        EXPECT_EQ(1001, r.reader.ReadWord(word));
        // A word that finds no character empties the string instead of leaving the old text.
        EXPECT_EQ("", Text(word));
    }
    {
        // With comment removal on, a comment inside a word disappears without splitting it, while
        // a semicolon is an ordinary word character.
        ReaderOnText r("abc; ab/*x*/cd ", true);
        QxStdString word;
        EXPECT_EQ(1000, r.reader.ReadWord(word));
        EXPECT_EQ("abc;", Text(word));
        EXPECT_EQ(1000, r.reader.ReadWord(word));
        EXPECT_EQ("abcd", Text(word));
    }
}

TEST(QxTokenReader, CommentRemovalTable)
{
    struct Case {
        char const* text;
        bool comments;
        char const* delivered;
    };
    Case const cases[] = {
        {"a/*x*/b", true, "ab"},       {"a/b", true, "a/b"},       {"/**/", true, ""},
        {"a/", true, "a"},             {"/*x*/", false, "/*x*/"},  {"a/**/b", true, "ab"},
        {"a/*x**/b/***/c", true, "abc"}, {"/*a*//*b*/c", true, "c"}, {"a/*open", true, "a"},
        {"//*x*/y", true, "/y"},       {"a*/b", true, "a*/b"},
    };
    for (Case const& c : cases) {
        ReaderOnText r(c.text, c.comments);
        EXPECT_EQ(std::string(c.delivered), r.Chars()) << c.text;
    }
}

TEST(QxTokenReader, IntegersAndLineEnds)
{
    {
        ReaderOnText r("12\r\n34 ");
        // Line ends now vanish even inside a number, so 12 and 34 join to 1234. Without this call,
        // as in the next block, a line end closes the number like other white space.
        r.reader.SkipNewlines();
        int v = 0;
        EXPECT_EQ(1000, r.reader.ReadInt(v));
        EXPECT_EQ(1234, v);
    }
    {
        ReaderOnText r("12\r\n34 ");
        int v = 0;
        EXPECT_EQ(1000, r.reader.ReadInt(v));
        EXPECT_EQ(12, v);
        EXPECT_EQ(1000, r.reader.ReadInt(v));
        EXPECT_EQ(34, v);
    }
    {
        ReaderOnText r("-17,");
        int v = 0;
        EXPECT_EQ(1000, r.reader.ReadInt(v));
        EXPECT_EQ(-17, v);
        // The character that ends a number is put back, so the separator is still there for the
        // caller.
        EXPECT_EQ(",", r.Chars());
    }
    {
        ReaderOnText r("x1 ");
        ReportCapture capture;
        int v = 5;
        // A character that cannot begin a number is taken from the input, yet the variable keeps
        // its value. A caller that tries again thus moves on by one character.
        EXPECT_EQ(1001, r.reader.ReadInt(v));
        EXPECT_EQ(5, v);
        EXPECT_EQ("1 ", r.Chars()); // the offending character is consumed
    }
    {
        // A sign without digits reads as 0 when something follows it. The second sign touches the
        // end, which gives 1001 and leaves the variable alone.
        ReaderOnText r("+ -");
        int v = 9;
        EXPECT_EQ(1000, r.reader.ReadInt(v));
        EXPECT_EQ(0, v);
        long w = 9;
        ReportCapture capture;
        EXPECT_EQ(1001, r.reader.ReadLong(w)); // the sign runs into the end
        EXPECT_EQ(9, w);
    }
    {
        // Each number is followed by a blank, because a number that touches the end answers 1001
        // even when all its digits were read.
        ReaderOnText r("-2147483648 2147483647 9223372036854775807 ");
        int v = 0;
        EXPECT_EQ(1000, r.reader.ReadInt(v));
        EXPECT_EQ(INT32_MIN, v);
        EXPECT_EQ(1000, r.reader.ReadInt(v));
        EXPECT_EQ(INT32_MAX, v);
        long w = 0;
        EXPECT_EQ(1000, r.reader.ReadLong(w));
        EXPECT_EQ(LONG_MAX, w);
    }
    {
        QxStdString digits("ab");
        ReaderOnText r(" -12x");
        EXPECT_EQ(1000, r.reader.ReadNumberAsString(digits));
        // The text is appended to what the string held, without the leading blank, and the sign is
        // kept.
        EXPECT_EQ("ab-12", Text(digits));
    }
}

TEST(QxTokenReader, DoublesTable)
{
    struct Case {
        char const* text;
        bool whitespaceInDoubles;
        double value;
        char const* rest;
    };
    // A small letter l counts as the digit one. In 1.2.3 the whole run is taken but the value ends
    // at the second point, while a D ends the number and stays unread. When white space is
    // allowed, 1.5 2.5 is gathered as 1.52.5, which gives 1.52, and 1.23 45 gives 1.2345.
    Case const cases[] = {
        {"l.5 ", false, 1.5, " "},       {"-2.5E-3;", false, -0.0025, ";"}, {"1.5e+3 ", false, 1500.0, " "},
        {"1.2.3 ", false, 1.2, " "},     {"1.0D3 ", false, 1.0, "D3 "},    {". ", false, 0.0, " "},
        {"- ", false, 0.0, " "},         {"1.5 2.5;", false, 1.5, " 2.5;"}, {"1.5 2.5;", true, 1.52, ";"},
        {"1.23 45,", true, 1.2345, ","}, {"  +7 ", false, 7.0, " "},
    };
    for (Case const& c : cases) {
        ReaderOnText r(c.text);
        if (c.whitespaceInDoubles)
            r.reader.AllowWhitespaceInDoubles();
        double v = -1;
        EXPECT_EQ(1000, r.reader.ReadDouble(v)) << c.text;
        EXPECT_DOUBLE_EQ(c.value, v) << c.text;
        EXPECT_EQ(std::string(c.rest), r.Chars()) << c.text;
    }
    // The same text as in the table, without the white space option, yields two separate numbers.
    ReaderOnText twice("1.5 2.5;");
    double a = 0, b = 0;
    EXPECT_EQ(1000, twice.reader.ReadDouble(a));
    EXPECT_EQ(1000, twice.reader.ReadDouble(b));
    EXPECT_EQ(1.5, a);
    EXPECT_EQ(2.5, b);

    ReportCapture capture;
    // An exponent letter cannot begin a number, so it is consumed and refused, and the 5 behind it
    // is left.
    ReaderOnText bad("E5 ");
    double v = 3;
    EXPECT_EQ(1001, bad.reader.ReadDouble(v));
    EXPECT_EQ(3, v);
    EXPECT_EQ("5 ", bad.Chars());
}

// Tokens short and long (a long one outgrows any fixed block the reader may
// gather in), signs, zero bytes and the edges of the numeric ranges: the
// values must be those of the C library's conversions, to the last bit.
TEST(QxTokenReader, TokensOfEveryLengthAndNumericEdges)
{
    for (std::size_t length : {1u, 126u, 127u, 128u, 129u, 300u}) {
        std::string const text(length, 'w');
        ReaderOnText r(text + " x");
        // The old text must be replaced at every length, not extended.
        QxStdString word("old");
        EXPECT_EQ(1000, r.reader.ReadWord(word)) << length;
        EXPECT_EQ(text, std::string(word.c_str(), word.size())) << length;
        EXPECT_EQ(" x", r.Chars());
    }
    {
        ReaderOnText r(std::string("ab\0cd ", 6));
        QxStdString word;
        EXPECT_EQ(1000, r.reader.ReadWord(word));
        // The length is passed because c_str alone would end at the zero byte.
        EXPECT_EQ(std::string("ab\0cd", 5), std::string(word.c_str(), word.size()));
    }

    ReportCapture capture;
    // A value of 5 in the overflow rows is the variable's preset and shows that it was left alone.
    // 9223372036854775808 is one beyond LONG_MAX, while its negative is just LONG_MIN and fits.
    // The rows with many zeros show that range is judged by value and not by length.
    struct Integer {
        std::string text;
        long status;
        long value;
    } const integers[] = {
        {"+12 ", 1000, 12},
        {"-0 ", 1000, 0},
        {"+ ", 1000, 0},
        {"- ", 1000, 0},
        {std::string(200, '0') + "42 ", 1000, 42},
        {"-" + std::string(130, '0') + "7 ", 1000, -7},
        {"9223372036854775807 ", 1000, LONG_MAX},
        {"-9223372036854775808 ", 1000, LONG_MIN},
        {"9223372036854775808 ", 1007, 5},
        {"99999999999999999999999 ", 1007, 5},
    };
    for (Integer const& c : integers) {
        ReaderOnText r(c.text);
        long v = 5;
        EXPECT_EQ(c.status, r.reader.ReadLong(v)) << c.text;
        EXPECT_EQ(c.value, v) << c.text;
    }
    // One step beyond either end of a 32-bit int. Both fit in a long, so ReadInt needs a range
    // check of its own.
    for (char const* text : {"2147483648 ", "-2147483649 "}) {
        ReaderOnText r(text);
        int v = 5;
        EXPECT_EQ(1007, r.reader.ReadInt(v)) << text;
        EXPECT_EQ(5, v);
    }

    // Too large a number answers 1007 and keeps the preset 9.0, while one too small becomes zero
    // with 1000 and keeps its sign. Two signs in a row, or a sign and point without a digit, read
    // as 0.0. The .5 behind 1e150 is far below the precision of a double.
    struct Real {
        std::string text;
        long status;
        double value;
    } const reals[] = {
        {"+.5 ", 1000, 0.5},
        {"0.1 ", 1000, 0.1},
        {"0.30000000000000004 ", 1000, 0.30000000000000004},
        {"2.2250738585072014e-308 ", 1000, 2.2250738585072014e-308},
        {"4.9e-324 ", 1000, 4.9e-324},
        {"1e-400 ", 1000, 0.0},
        {"-1e-400 ", 1000, -0.0},
        {"1.7976931348623157e308 ", 1000, 1.7976931348623157e308},
        {"1e400 ", 1007, 9.0},
        {"+-5 ", 1000, 0.0},
        {"-.e5 ", 1000, 0.0},
        {"0." + std::string(198, '0') + "1 ", 1000, 1e-199},
        {"1" + std::string(150, '0') + ".5 ", 1000, 1e150},
    };
    for (Real const& c : reals) {
        ReaderOnText r(c.text);
        double v = 9.0;
        EXPECT_EQ(c.status, r.reader.ReadDouble(v)) << c.text;
        EXPECT_EQ(c.value, v) << c.text;
        // Zero and minus zero compare equal, so the sign has to be compared separately.
        EXPECT_EQ(std::signbit(c.value), std::signbit(v)) << c.text;
    }
}

TEST(QxTokenReader, PutBackIsLastFirstAndEndOfFileLooksBack)
{
    ReaderOnText r("cd");
    EXPECT_EQ(1000, r.reader.PutBackChar('b'));
    // The last character put back is the first to be read, and both come before anything from the
    // source.
    EXPECT_EQ(1000, r.reader.PutBackChar('a'));
    EXPECT_EQ("abcd", r.Chars());

    ReaderOnText s("x");
    char c = 0;
    EXPECT_EQ(1000, s.reader.GetChar(c));
    // The only character has been read, yet the end shows only after a read that found nothing.
    EXPECT_FALSE(s.reader.EndOfFile());
    ReportCapture capture;
    EXPECT_EQ(1001, s.reader.GetChar(c));
    EXPECT_TRUE(s.reader.EndOfFile());
    EXPECT_EQ(&s.input, s.reader.GetInput());
}

TEST(QxTokenReader, OpensFilesByName)
{
    TempDir dir;
    std::string name = dir.File("numbers.txt");
    WriteFile(name, "/* head */ 42 3.25\n");
    // The argument switches comment removal on, which lets the first number be read straight past
    // the heading.
    QxLowLevelAsciiReader reader(true);
    ASSERT_EQ(1000, reader.Open(QxStdString(name.c_str())));
    int i = 0;
    double d = 0;
    EXPECT_EQ(1000, reader.ReadInt(i));
    // A file that cannot be opened leaves the reader with the source it had.
    QxLowLevelAsciiInput* owned = reader.GetInput();
    {
        ReportCapture quiet;
        EXPECT_EQ(1001, reader.Open(QxStdString(dir.File("none").c_str())));
    }
    EXPECT_EQ(owned, reader.GetInput());
    // The second number is read after the failed Open, so both the old source and its position
    // must have been kept.
    EXPECT_EQ(1000, reader.ReadDouble(d));
    EXPECT_EQ(42, i);
    EXPECT_EQ(3.25, d);

    ReportCapture capture;
    QxLowLevelAsciiReader missing(false);
    EXPECT_EQ(1001, missing.Open(QxStdString(dir.File("none").c_str())));
    EXPECT_EQ(nullptr, missing.GetInput());
    EXPECT_GE(capture.Count(1001), 2); // the file source and the reader each trace it
}

// Malformed input: every case ends with a status, never a crash or a hang,
// and leaves the number it could not read untouched.
TEST(QxTokenReader, BadInputTable)
{
    enum Op { WORD, INT, LONG, DOUBLE };
    struct Case {
        std::string text;
        Op op;
        long status;
        std::string word; // the word read, for WORD
    };
    std::string longWord(200000, 'w');
    std::string manyDigits(5000, '9');
    // The status tells the failures apart: 1001 when no number could be read or it touched the
    // end, and 1007 when it was complete but out of range. A word may be filled in although its
    // status is 1001.
    std::vector<Case> cases = {
        {"12", INT, 1001, ""},                           // truncated: the number touches the end
        {"3.5", DOUBLE, 1001, ""},                       //
        {"", INT, 1001, ""},                             // empty input
        {"abc", WORD, 1001, "abc"},                      // a last word without a line end
        {longWord + " ", WORD, 1000, longWord},          // longer than any fixed buffer
        {"99999999999 ", INT, 1007, ""},                 // beyond int
        {"-99999999999999999999 ", LONG, 1007, ""},      // beyond long
        {manyDigits + " ", INT, 1007, ""},               //
        {"1e999 ", DOUBLE, 1007, ""},                    // beyond double
        {"-1e999 ", DOUBLE, 1007, ""},                   //
        {manyDigits + ".5 ", DOUBLE, 1007, ""},          //
        {"\xC3\xA9t\xE9\xA0x y", WORD, 1000, "\xC3\xA9t\xE9\xA0x"}, // bytes above 127 are word bytes
        {"\xFF" "12 ", INT, 1001, ""},                   //
        {"\xB9 ", DOUBLE, 1001, ""},                     // a superscript one is no digit
        {std::string("a\0b c", 5), WORD, 1000, std::string("a\0b", 3)},
    };
    ReportCapture capture;
    for (Case const& c : cases) {
        ReaderOnText r(c.text);
        long status = 0;
        if (c.op == WORD) {
            // The word is compared whatever the status, because a last word without a line end is
            // delivered along with 1001.
            QxStdString word;
            status = r.reader.ReadWord(word);
            EXPECT_EQ(c.word, Text(word)) << c.text.substr(0, 20);
        } else if (c.op == INT) {
            // The number is set to 77 beforehand and compared only on failure, to prove that a
            // refused read writes nothing.
            int v = 77;
            status = r.reader.ReadInt(v);
            if (status != 1000) {
                EXPECT_EQ(77, v);
            }
        } else if (c.op == LONG) {
            long v = 77;
            status = r.reader.ReadLong(v);
            if (status != 1000) {
                EXPECT_EQ(77, v);
            }
        } else {
            double v = 77;
            status = r.reader.ReadDouble(v);
            if (status != 1000) {
                EXPECT_EQ(77, v);
            }
        }
        EXPECT_EQ(c.status, status) << c.text.substr(0, 20);
    }
}

TEST(QxTokenReader, SourceFailureIsTracedAtEveryLevel)
{
    // Character 3 is the c. The word ab is closed by the blank before it, so the first read
    // succeeds and the failure belongs to the second.
    FailingInput source("ab cd", 3, 1003);
    QxLowLevelAsciiReader reader(false);
    reader.AttachInput(source);
    ReportCapture capture;
    QxStdString word;
    EXPECT_EQ(1000, reader.ReadWord(word));
    EXPECT_EQ(1003, reader.ReadWord(word));
    EXPECT_GE(capture.Count(1003), 3);
}

// Refuses raw requests above a byte count, as an exhausted allocator would.
std::uint64_t s_nRefuseAbove = 0;
// The hook is a plain function that receives only the byte count, so its limit has to be passed
// through the variable above. A request of exactly the limit is still granted.
bool RefuseLarge(std::uint64_t bytes)
{
    return bytes <= s_nRefuseAbove;
}

TEST(QxTokenReader, NumberScratchRecoversAfterFailedGrowth)
{
    s_nRefuseAbove = 9000; // above every number the other tests read
    // The hook applies to the whole process. The previous one is kept and put back before the last
    // reads, which could otherwise be refused too.
    QxAllocationHook previous = QxSetAllocationHook(&RefuseLarge);
    {
        // The number has more than 20000 characters, so gathering it must ask for a block beyond
        // the limit. The answer is 1002 for lack of memory, not a status about the number.
        ReaderOnText r("0." + std::string(20000, '0') + "1 ");
        ReportCapture capture;
        double v = 4;
        EXPECT_EQ(1002, r.reader.ReadDouble(v));
        EXPECT_EQ(4, v);
        int i = 4;
        ReaderOnText s(std::string(20000, '0') + "1 ");
        EXPECT_EQ(1002, s.reader.ReadInt(i));
    }
    QxSetAllocationHook(previous);
    // New readers succeed afterwards, so the failed growth has left nothing behind that later
    // numbers would stumble over.
    ReaderOnText r("2.5 17 ");
    double v = 0;
    int i = 0;
    EXPECT_EQ(1000, r.reader.ReadDouble(v));
    EXPECT_EQ(1000, r.reader.ReadInt(i));
    EXPECT_EQ(2.5, v);
    EXPECT_EQ(17, i);
}

// ===========================================================================
// 80-column line reader
// ===========================================================================

std::string Card(int n, char fill = 'x')
{
    char number[16];
    // The letter and a number right-justified in seven columns make 8 characters, which with the
    // 72 before them give a card of exactly 80.
    std::snprintf(number, sizeof number, "S%7d", n);
    return std::string(72, fill) + number;
}

// An empty line with status 1000 is the reader's sign for the end. This is unambiguous because
// empty lines in the input are skipped. The maximum keeps a reader that never ends from hanging
// the test.
std::vector<std::string> ReadLines(QxLowLevelAscii80Reader& reader, int maximum = 1000)
{
    std::vector<std::string> lines;
    for (int i = 0; i < maximum; ++i) {
        QxStdString line;
        EXPECT_EQ(1000, reader.ReadLine(line));
        std::string text = Text(line);
        if (text.empty())
            break;
        lines.push_back(text);
    }
    return lines;
}

// Reads the text through a source in memory and then once more past the end, where a further
// ReadLine must give the same empty line and replace the old text.
std::vector<std::string> ReadText(std::string const& text)
{
    StringInput source(text);
    QxLowLevelAscii80Reader reader;
    EXPECT_EQ(1000, reader.AttachInput(source));
    std::vector<std::string> lines = ReadLines(reader);
    QxStdString line("x");
    EXPECT_EQ(1000, reader.ReadLine(line)); // the end stays the end
    EXPECT_EQ("", Text(line));
    return lines;
}

TEST(QxCardReader, LineEndLayouts)
{
    std::vector<std::string> cards = {Card(1), Card(2), Card(3)};
    std::string lf, crlf, cr;
    // The same three cards with each kind of line end. A card fills 80 columns, so the carriage
    // return of a pair stands in column 81 and does not reach the caller.
    for (auto const& c : cards) {
        lf += c + "\n";
        crlf += c + "\r\n";
        cr += c + "\r";
    }
    EXPECT_EQ(cards, ReadText(lf));
    EXPECT_EQ(cards, ReadText(crlf));
    EXPECT_EQ(cards, ReadText(cr));
    EXPECT_EQ(cards, ReadText(Card(1) + "\n\n\n" + Card(2) + "\n\n" + Card(3) + "\n")); // empty lines skipped
    EXPECT_EQ(cards, ReadText(Card(1) + "\n" + Card(2) + "\n" + Card(3)));             // last without line end
    // A short line keeps the carriage return of its pair.
    EXPECT_EQ(std::vector<std::string>({"abc\r", Card(2)}), ReadText("abc\r\n" + Card(2) + "\r\n"));
}

TEST(QxCardReader, OverlongLinesAreCut)
{
    // Everything between column 80 and the line end is dropped, and the next line must begin at
    // the next card, not at the word EXTRA.
    std::string text = Card(1) + "EXTRA\n" + Card(2) + "\n";
    EXPECT_EQ(std::vector<std::string>({Card(1), Card(2)}), ReadText(text));
    std::string crlf = Card(1) + "EXTRA\r\n" + Card(2) + "\r\n";
    EXPECT_EQ(std::vector<std::string>({Card(1), Card(2)}), ReadText(crlf));
}

TEST(QxCardReader, FileLinesAreThoseOfAnyOtherSource)
{
    // Past the first thousand characters a file is read line by line from
    // its handle; every layout must come out as through any other source.
    std::string text;
    // Fourteen cards of 81 characters make 1134, so the mixed lines that follow all lie past the
    // first thousand characters.
    for (int i = 0; i < 14; ++i)
        text += Card(i + 1) + "\n";
    // Three hard cases in a row: a line end of two characters, a line longer than a card, and a
    // card that begins with a zero byte and a byte of 255, which reading by C string functions
    // could cut short.
    text += Card(15) + "\r\n" + Card(16) + "EXTRA\n" + std::string(1, '\0') + "\xff" + Card(17).substr(2) + "\n";
    text += "\n\nshort\n" + Card(18);
    TempDir dir;
    std::string name = dir.File("mixed.igs");
    WriteFile(name, text);
    QxLowLevelAscii80Reader reader;
    ASSERT_EQ(1000, reader.Open(QxStdString(name.c_str())));
    std::vector<std::string> fromFile = ReadLines(reader);
    EXPECT_TRUE(reader.EndOfFile());
    // The same text read from memory serves as the reference; the single lines checked below guard
    // against both ways being wrong together.
    std::vector<std::string> expected = ReadText(text);
    // Fourteen plain cards, three special ones, the short line and the last card make 19; the two
    // empty lines do not count.
    ASSERT_EQ(19u, expected.size());
    EXPECT_EQ(Card(15), expected[14]);
    EXPECT_EQ(Card(16), expected[15]);
    EXPECT_EQ("short", expected[17]);
    EXPECT_EQ(Card(18), expected[18]);
    EXPECT_EQ(expected, fromFile);
}

TEST(QxCardReader, FixedRecords)
{
    std::string records;
    for (int i = 0; i < 25; ++i)
        records += Card(i + 1);
    std::vector<std::string> lines = ReadText(records); // 2000 characters without a line end
    ASSERT_EQ(25u, lines.size());
    EXPECT_EQ(Card(25), lines[24]);
    // 960 characters are twelve records, so the input ends before the look-ahead is full and must
    // still be recognized as records.
    EXPECT_EQ(12u, ReadText(records.substr(0, 960)).size()); // ends within the look-ahead

    // No line end in the first 997 characters, line feeds further on.
    std::string late = records.substr(0, 1040) + "ab\n" + Card(99);
    // Thirteen records fill 1040 characters, so the first line feed stands at 1042, too late to
    // influence the choice of layout. The rest is then cut as records too: 13 + 1 + 1 lines.
    lines = ReadText(late);
    ASSERT_EQ(15u, lines.size());
    EXPECT_EQ(Card(13), lines[12]);
    EXPECT_EQ("ab\n", lines[13]); // the line feed comes first and is kept
    EXPECT_EQ(Card(99), lines[14]);

    // Twelve records and one line feed read as one long line.
    lines = ReadText(records.substr(0, 960) + "\n");
    // This line feed stands at character 960, inside the look-ahead, so the text counts as lines.
    // Its single line is 960 characters long and is cut to the first card.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(Card(1), lines[0]);
}

TEST(QxCardReader, FilesByNameAndSourcesWithTheirOwnBuffering)
{
    TempDir dir;
    std::string name = dir.File("part.igs");
    WriteFile(name, Card(1) + "\r\n" + Card(2) + "\r\n");
    QxLowLevelAscii80Reader reader;
    ASSERT_EQ(1000, reader.Open(QxStdString(name.c_str())));
    EXPECT_EQ(std::vector<std::string>({Card(1), Card(2)}), ReadLines(reader));
    EXPECT_TRUE(reader.EndOfFile());

    std::string empty = dir.File("empty.igs");
    WriteFile(empty, "");
    QxLowLevelAscii80Reader none;
    // An empty file opens without error, and its first line is already the empty one that marks
    // the end.
    EXPECT_EQ(1000, none.Open(QxStdString(empty.c_str())));
    QxStdString line;
    EXPECT_EQ(1000, none.ReadLine(line));
    EXPECT_EQ("", Text(line));

    // A source that buffers for itself is used as it is.
    StringInput inner(Card(5) + "\n" + Card(6) + "\n");
    QxSmarterLowLevelAsciiInput buffered(inner);
    QxLowLevelAscii80Reader direct;
    ASSERT_EQ(1000, direct.AttachInput(buffered));
    EXPECT_EQ(std::vector<std::string>({Card(5), Card(6)}), ReadLines(direct));

    ReportCapture capture;
    QxLowLevelAscii80Reader missing;
    EXPECT_EQ(1001, missing.Open(QxStdString(dir.File("none").c_str())));
    StringInput ended("");
    char c;
    // Reading once makes the source notice its end. An empty source that has not been read yet is
    // accepted, as the empty file above shows, but one known to be finished is refused.
    ended.GetChar(c);
    QxLowLevelAscii80Reader late;
    EXPECT_EQ(1001, late.AttachInput(ended)); // already at its end
}

TEST(QxCardReader, BadInputTable)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    std::string longLine(500, 'h');
    // Besides plain truncation, the rows cover line ends of every mix without text between them,
    // which must give no line at all, and a single last character after a line end, which must not
    // be taken for part of it.
    std::vector<Case> cases = {
        {"short", {"short"}},                                         // truncated card, no line end
        {Card(1) + "\n" + "1234", {Card(1), "1234"}},                 //
        {longLine + "\n" + Card(2) + "\n", {longLine.substr(0, 80), Card(2)}}, // far longer than a card
        {"abc\r\nd", {"abc\r", "d"}},                              // the last character after a line end
        {"abc\r\n\r\nd", {"abc\r", "d"}},                          //
        {Card(1) + "\n" + "\xFF", {Card(1), "\xFF"}},                //
        {"\xC3\xA9\xFF\x80\n" + Card(2) + "\n", {"\xC3\xA9\xFF\x80", Card(2)}}, // non-ASCII bytes
        {std::string("ab\0cd\n", 6) + Card(2) + "\n", {std::string("ab\0cd", 5), Card(2)}},
        {"\n\n\r\r\n\n", {}},                                         // line ends only
        {std::string(3000, '\n'), {}},                                //
        {"\r", {}},                                                   //
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.lines, ReadText(c.text)) << c.text.substr(0, 12);

    // No line end within the look-ahead: cut into records, the later line feed kept.
    std::vector<std::string> lines = ReadText(std::string(10000, 'h') + "\n" + Card(2) + "\n");
    // 10000 characters give 125 records of 80. The line feed, Card(2) and the final line feed
    // follow as three more entries, which makes 128.
    ASSERT_EQ(128u, lines.size());
    EXPECT_EQ(std::string(80, 'h'), lines[124]);
    EXPECT_EQ("\n", lines[125]);
    EXPECT_EQ(Card(2), lines[126]);
}

TEST(QxCardReader, SourceFailureIsReported)
{
    ReportCapture capture;
    // Character 40 lies in the first card, and AttachInput already reads ahead to find the layout,
    // so it is the call that fails.
    FailingInput early(Card(1) + "\n" + Card(2) + "\n", 40, 1003);
    QxLowLevelAscii80Reader reader;
    EXPECT_EQ(1003, reader.AttachInput(early)); // fails inside the look-ahead
    EXPECT_GE(capture.Count(1003), 2);

    // Character 100 lies in the second card. Attaching succeeds, the first card must still come
    // out whole, and the failure shows only with the line it belongs to.
    FailingInput late(Card(1) + "\n" + Card(2) + "\n", 100, 1003);
    QxLowLevelAscii80Reader second;
    ASSERT_EQ(1000, second.AttachInput(late));
    QxStdString line;
    EXPECT_EQ(1000, second.ReadLine(line));
    EXPECT_EQ(Card(1), Text(line));
    EXPECT_EQ(1003, second.ReadLine(line));
}

TEST(QxCardReader, SequenceNumberField)
{
    // The field begins at column 73 counted from zero and ends before column 80, which leaves
    // seven characters for the number.
    std::string base(73, 'x');
    struct Case {
        std::string field;
        bool proper;
    };
    // A proper number is right-justified: blanks first, then digits up to the last column. Blanks
    // between or after the digits, letters, a sign and an empty field are refused.
    Case const cases[] = {
        {"   1234", true}, {"0000001", true}, {"      7", true}, {"       ", false},
        {"  12 34", false}, {"  12a34", false}, {"1234   ", false}, {"+000012", false},
    };
    for (Case const& c : cases) {
        QxStdString line((base + c.field).c_str());
        EXPECT_EQ(c.proper, QxLowLevelAscii80Reader::HasProperLineNumber(line, 73, 80)) << c.field;
    }
    // At 79 characters the line ends one column before the field does, so it is refused although
    // it holds nothing but digits.
    QxStdString shortLine(std::string(79, '1').c_str());
    EXPECT_FALSE(QxLowLevelAscii80Reader::HasProperLineNumber(shortLine, 73, 80));
}

// ===========================================================================
// Character output and text writer
// ===========================================================================

TEST(QxAsciiOutput, FileSinkCreatesEmptiesAndAppends)
{
    TempDir dir;
    std::string name = dir.File("out.txt");
    WriteFile(name, "old text");
    {
        // The second argument chooses between emptying the file (false) and writing behind what it
        // holds (true). The inner scopes close the file, so the text is complete when it is read
        // back.
        QxLowLevelAsciiFileOutput out;
        ASSERT_EQ(1000, out.Open(QxStdString(name.c_str()), false));
        EXPECT_EQ(1000, out.PutString(QxStdString("new")));
        EXPECT_EQ(1000, out.PutString(QxStdString("")));
    }
    EXPECT_EQ("new", ReadFile(name));
    {
        QxLowLevelAsciiFileOutput out;
        ASSERT_EQ(1000, out.Open(QxStdString(name.c_str()), true));
        EXPECT_EQ(1000, out.PutChar('!'));
    }
    EXPECT_EQ("new!", ReadFile(name));

    ReportCapture capture;
    QxLowLevelAsciiFileOutput nowhere;
    EXPECT_EQ(2004, nowhere.Open(QxStdString(dir.File("no/such/dir").c_str()), false));
    // After a failed Open the sink is still usable as an object; each write answers 2004 and
    // nothing is written.
    EXPECT_EQ(2004, nowhere.PutChar('a'));
    EXPECT_EQ(1002, nowhere.Open(QxStdString((char const*)nullptr), true));
    EXPECT_EQ(1002, nowhere.PutString(QxStdString((char const*)nullptr)));
}

TEST(QxAsciiOutput, FileSinkBufferAndFlush)
{
    TempDir dir;
    std::string name = dir.File("buffered.txt");
    {
        QxLowLevelAsciiWriter writer;
        ASSERT_EQ(1000, writer.Open(QxStdString(name.c_str())));
        // Must follow Open, since the buffer belongs to the open file; without one the call
        // answers 2004, as shown below.
        ASSERT_EQ(1000, writer.SetFileBuffer(1 << 16));
        EXPECT_EQ(1000, writer.PutString(QxStdString("held ")));
        EXPECT_EQ(1000, writer.PutChar('x'));
        // The six characters are far fewer than the 65536 of the buffer, so the file on disk is
        // still empty.
        EXPECT_EQ("", ReadFile(name)); // still in the buffer
        EXPECT_EQ(1000, writer.Flush());
        EXPECT_EQ("held x", ReadFile(name));
        EXPECT_EQ(1000, writer.PutString(QxStdString("!")));
    }
    EXPECT_EQ("held x!", ReadFile(name)); // closing hands over the rest

    ReportCapture capture;
    // A caller's sink is the caller's: neither call touches it.
    std::ostringstream stream;
    QxLowLevelAsciiStreamOutput sink(stream);
    QxLowLevelAsciiWriter attached;
    attached.AttachOutput(sink);
    // On a sink attached by the caller both calls answer 1000 and do nothing, so code that writes
    // need not know which kind of sink it has.
    EXPECT_EQ(1000, attached.SetFileBuffer(16));
    EXPECT_EQ(1000, attached.Flush());
    QxLowLevelAsciiWriter none;
    EXPECT_EQ(2004, none.Flush());
    EXPECT_EQ(2004, none.SetFileBuffer(16));
    QxLowLevelAsciiFileOutput closed;
    EXPECT_EQ(2004, closed.Flush());
    EXPECT_EQ(2004, closed.SetBuffer(16));
    EXPECT_EQ(2004, closed.PutString(QxStdString("a")));
    // A device that takes no byte fails when the buffer is handed over.
    QxLowLevelAsciiFileOutput full;
    // On Linux each write to this device fails for lack of space. The condition skips the check on
    // hosts where it cannot be opened.
    if (full.Open(QxStdString("/dev/full"), false) == 1000) {
        // The text fits in the buffer and so seems to be written; the loss shows only at the
        // flush. A caller who needs to know must flush before closing.
        EXPECT_EQ(1000, full.PutString(QxStdString("abc")));
        EXPECT_EQ(2004, full.Flush());
    }
}

TEST(QxAsciiOutput, PutStringStopsAtTheFirstFailure)
{
    RecordingOutput out(2, 1003);
    ReportCapture capture;
    // The sink takes a and b, refuses c, and is not offered d and e. The sink's own code is handed
    // back and reported once.
    EXPECT_EQ(1003, out.PutString(QxStdString("abcde")));
    EXPECT_EQ("ab", out.text);
    EXPECT_EQ(1, capture.Count(1003));
}

TEST(QxAsciiOutput, StreamSinkAndWriter)
{
    std::ostringstream stream;
    int destroyed = 0;
    {
        QxLowLevelAsciiStreamOutput sink(stream);
        {
            QxLowLevelAsciiWriter writer;
            EXPECT_EQ(1000, writer.AttachOutput(sink));
            EXPECT_EQ(1000, writer.PutString(QxStdString("a")));
            EXPECT_EQ(1000, writer.WriteComma());
            EXPECT_EQ(1000, writer.PutChar('b'));
        }
        EXPECT_EQ(1000, sink.PutChar('c')); // the sink outlives the writer
    }
    // WriteComma writes a comma and a blank, and the c arrives after the writer is gone, so the
    // writer closed neither the sink nor the stream.
    EXPECT_EQ("a, bc", stream.str());

    RecordingOutput* recording = new RecordingOutput;
    // Redirects the counter to a local variable, because it is read after the object has been
    // deleted.
    recording->destroyed = &destroyed;
    {
        QxLowLevelAsciiWriter writer;
        writer.AttachOutput(*recording);
        EXPECT_EQ(1000, writer.WriteComma());
    }
    // The writer has been destroyed by now; a count of zero shows that it does not own a sink
    // attached by the caller.
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(", ", recording->text);
    delete recording;
    EXPECT_EQ(1, destroyed);

    TempDir dir;
    std::string name = dir.File("w.txt");
    WriteFile(name, "previous");
    {
        QxLowLevelAsciiWriter writer;
        ASSERT_EQ(1000, writer.Open(QxStdString(name.c_str())));
        EXPECT_EQ(1000, writer.PutString(QxStdString("x")));
    }
    EXPECT_EQ("x", ReadFile(name));

    ReportCapture capture;
    QxLowLevelAsciiWriter failing;
    EXPECT_EQ(2004, failing.Open(QxStdString(dir.File("no/dir/f").c_str())));
    EXPECT_EQ(2004, failing.PutChar('a'));
    RecordingOutput refusing(0, 2004);
    // Attaching a sink after a failed Open gives the writer a new target. This one refuses the
    // first character, and the writer passes on that status.
    failing.AttachOutput(refusing);
    EXPECT_EQ(2004, failing.WriteComma());
}

// ===========================================================================
// Binary input and reader
// ===========================================================================

bool LittleEndianHost()
{
    // On a little-endian host the low byte of 1 comes first in memory. Copying the bytes with
    // memcpy looks at them without breaking the aliasing rules.
    std::uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

TEST(QxBinaryReader, NumbersInEitherByteOrder)
{
    // The expected values of the rows without a flip hold only on such a host.
    ASSERT_TRUE(LittleEndianHost());
    struct Case {
        std::vector<unsigned char> bytes;
        bool flip;
        int width;
        double expected;
    };
    // The bytes 12 34 are 0x1234 = 4660 when flipped and 0x3412 = 13330 when taken as they are. FF
    // FE flipped is -2, so the sign must survive. 3F F0 and C0 04 begin the IEEE forms of 1.0 and
    // -2.5.
    Case const cases[] = {
        {{0x12, 0x34}, true, 2, 4660},
        {{0x12, 0x34}, false, 2, 13330},
        {{0xFF, 0xFE}, true, 2, -2},
        {{0x00, 0x00, 0x01, 0x00}, true, 4, 256},
        {{0x00, 0x00, 0x01, 0x00}, false, 4, 65536},
        {{0xFF, 0xFF, 0xFF, 0xFE}, true, 4, -2},
        {{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, true, 8, 1.0},
        {{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, false, 8, 1.0},
        {{0xC0, 0x04, 0, 0, 0, 0, 0, 0}, true, 8, -2.5},
    };
    for (Case const& c : cases) {
        BytesInput in(c.bytes);
        QxLowLevelBinaryReader reader;
        EXPECT_EQ(1000, reader.AttachInput(in));
        if (c.flip)
            reader.NeedToFlip();
        // A double holds each short and int exactly, so one variable serves for all widths.
        double got = 0;
        if (c.width == 2) {
            short v = 0;
            EXPECT_EQ(1000, reader.ReadShortInt(v));
            got = v;
        } else if (c.width == 4) {
            int v = 0;
            EXPECT_EQ(1000, reader.ReadInt(v));
            got = v;
        } else {
            EXPECT_EQ(1000, reader.ReadDouble(got));
        }
        EXPECT_EQ(c.expected, got);
    }
}

TEST(QxBinaryReader, BytesAndCharactersPassUnchanged)
{
    BytesInput in({0xFF, 0x00, 0x80});
    QxLowLevelBinaryReader reader;
    reader.AttachInput(in);
    char c = 0;
    EXPECT_EQ(1000, reader.ReadChar(c));
    // The byte is compared as a char, because on hosts where char is signed 0xFF reads as -1.
    EXPECT_EQ((char)0xFF, c);
    unsigned char b = 9;
    EXPECT_EQ(1000, reader.GetChar(b));
    EXPECT_EQ(0, b);
    EXPECT_EQ(1000, reader.GetChar(b));
    EXPECT_EQ(0x80, b);

    TempDir dir;
    std::string name = dir.File("body.bin");
    // A carriage return, a line feed and byte 26 are the ones a text mode might translate or take
    // for an end of file. A file opened for characters must still deliver them when it is read as
    // binary.
    WriteFile(name, std::string("\r\n\x1A", 3));
    QxLowLevelAsciiFileInput characters;
    ASSERT_EQ(1000, characters.Open(QxStdString(name.c_str())));
    QxLowLevelBinaryConversionInput bytes(characters);
    std::vector<int> got;
    // The end shows only after a read that delivered nothing, so the test for it stands between
    // the read and the use of v.
    for (;;) {
        unsigned char v = 0;
        EXPECT_EQ(1000, bytes.GetChar(v));
        if (bytes.EndOfFile())
            break;
        got.push_back(v);
    }
    EXPECT_EQ(std::vector<int>({13, 10, 26}), got);

    QxLowLevelBinaryReader byName;
    ASSERT_EQ(1000, byName.Open(QxStdString(name.c_str())));
    short s = 0;
    EXPECT_EQ(1000, byName.ReadShortInt(s));
    // The file begins with 0D 0A, and without a flip the first byte is the low one.
    EXPECT_EQ(0x0A0D, s);
    ReportCapture capture;
    QxLowLevelBinaryReader missing;
    EXPECT_EQ(1001, missing.Open(QxStdString(dir.File("none").c_str())));
}

// Reading past the end never answers success with stale bytes: the value is
// left whole as it was, 1001 when no byte came, 1007 when it ended inside.
TEST(QxBinaryReader, InputEndingInsideAValueTable)
{
    ReportCapture capture;
    for (int width : {1, 2, 4, 8}) {
        // Tries each possible shortfall: for a width of 4 there are 0, 1, 2 or 3 bytes. Only 0
        // gives 1001, which lets a caller tell a clean end from a value cut in two.
        for (int have = 0; have < width; ++have) {
            std::vector<unsigned char> data(have, 0x11);
            for (bool flip : {false, true}) {
                BytesInput in(data);
                QxLowLevelBinaryReader reader;
                reader.AttachInput(in);
                if (flip)
                    reader.NeedToFlip();
                long expected = have == 0 ? 1001 : 1007;
                long status = 0;
                if (width == 1) {
                    char c = 'q';
                    status = reader.ReadChar(c);
                    EXPECT_EQ('q', c);
                    // The first read has used up its input, so GetChar gets a fresh source and is
                    // held to the same rule as ReadChar.
                    BytesInput again(data);
                    QxLowLevelBinaryReader second;
                    second.AttachInput(again);
                    unsigned char b = 7;
                    EXPECT_EQ(expected, second.GetChar(b));
                    EXPECT_EQ(7, b);
                } else if (width == 2) {
                    // The preset differs from the data bytes 0x11 in each byte, so even a partly
                    // written value would show.
                    short v = 0x5555;
                    status = reader.ReadShortInt(v);
                    EXPECT_EQ(0x5555, v);
                } else if (width == 4) {
                    int v = 0x55555555;
                    status = reader.ReadInt(v);
                    EXPECT_EQ(0x55555555, v);
                } else {
                    double v = 12.5;
                    status = reader.ReadDouble(v);
                    EXPECT_EQ(12.5, v);
                }
                EXPECT_EQ(expected, status) << width << " " << have;
            }
        }
    }
    // Values before the end are delivered; the one that runs out is refused.
    BytesInput in({0, 0, 0, 5, 0, 0});
    QxLowLevelBinaryReader reader;
    reader.AttachInput(in);
    reader.NeedToFlip();
    int v = 0;
    EXPECT_EQ(1000, reader.ReadInt(v));
    EXPECT_EQ(5, v);
    // The two bytes left are used up by this refused read. The next one therefore finds no byte at
    // all and answers 1001.
    EXPECT_EQ(1007, reader.ReadInt(v));
    EXPECT_EQ(5, v);
    EXPECT_EQ(1001, reader.ReadInt(v));
}

// ===========================================================================
// Message logging
// ===========================================================================

// The lines written to a stream logger after its first line.
std::vector<std::string> LinesAfterFirst(std::string const& all)
{
    std::vector<std::string> lines;
    std::istringstream in(all);
    std::string line;
    // The first line carries the date and cannot be compared with a fixed text, so it is dropped
    // here.
    std::getline(in, line);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

TEST(QxMessageLogger, FirstLineAndSeverityPrefixes)
{
    std::ostringstream stream;
    {
        QxMessageLogger log(&stream);
        // Captured from after the construction on, so that only the eight messages can show up on
        // the error stream.
        testing::internal::CaptureStderr();
        for (int level = 0; level <= 7; ++level)
            EXPECT_EQ(1000, log.Send((QxMessageSeverityClass)level, "m"));
        std::string echoed = testing::internal::GetCapturedStderr();
        EXPECT_EQ("m\n", echoed); // only the headline
    }
    std::string all = stream.str();
    std::string first = all.substr(0, all.find('\n') + 1);
    // ctime form: weekday, month, day, time, year.
    EXPECT_TRUE(first.rfind("Started logging messages at ", 0) == 0) << first;
    // The fixed words take 28 characters and the date from ctime 25, including its own line feed;
    // no second one may follow.
    EXPECT_EQ(28u + 25u, first.size()) << first;
    EXPECT_EQ(std::vector<std::string>({"Info:    m", "Info:      m", "Info:    m", "Info:    m", "Warning: m",
                                        "Error:   m", "Reason:      m", "Info:    m"}),
              LinesAfterFirst(all));
}

TEST(QxMessageLogger, EntitiesIndentAndNameTheirKind)
{
    std::ostringstream stream;
    QxMessageLogger log(&stream);
    TestIdentifier curve(17);
    QxNoIdentifier none;
    {
        // The wrapper writes the Working on line when it is made and moves later messages in by
        // four blanks until its scope ends, so an early return cannot leave the log indented.
        QxMessageEntityIdentifierWrapper outer(log, QX_ENTITY_CURVE, curve);
        EXPECT_EQ(1000, log.SendEntityCreated());
        {
            QxMessageEntityIdentifierWrapper inner(log, QX_ENTITY_MESH, none);
            // Two entities are open here, so the message stands eight blanks in.
            EXPECT_EQ(1000, log.Send(QX_MESSAGE_WARNING, "w"));
        }
        EXPECT_EQ(1000, log.SendEntityCreated()); // the kind is the inner one's
        // 1001 has no text of its own, so the line ends after the kind. 2313 has one, so a colon
        // is added and the reason follows on a line of its own.
        EXPECT_EQ(1000, log.SendEntityNotCreated(1001));
        EXPECT_EQ(1000, log.SendEntityNotCreated(2313));
    }
    EXPECT_EQ(1000, log.Send(QX_MESSAGE_INFO, "after"));
    EXPECT_EQ(std::vector<std::string>({
                  "Info:    Working on curve 17",
                  "Info:        Created curve ",
                  "Info:        Working on mesh No name available",
                  "Warning:         w",
                  "Info:        Created mesh ",
                  "Error:       Unable to create mesh ",
                  "Error:       Unable to create mesh :",
                  "Reason:          No usable loops found",
                  "Info:    after",
              }),
              LinesAfterFirst(stream.str()));
}

TEST(QxMessageLogger, KindWordsOfEveryEntityType)
{
    // Both tables are indexed by the number of the entity kind. Blanks at the end of an entry
    // belong to the expected text and are not the same for all kinds.
    char const* created[9] = {"Created ",          "Created point ",   "Created coordinate system ",
                              "Created annotation ", "Created curve ", "Created surface ",
                              "Created trimmed surface ", "Created BRep ", "Created mesh "};
    char const* failed[9] = {"Unable to create",          "Unable to create point",
                             "Unable to create coordinate system ", "Unable to create annotation ",
                             "Unable to create curve",    "Unable to create surface",
                             "Unable to create trimmed surface", "Unable to create BRep",
                             "Unable to create mesh "};
    for (int kind = 0; kind <= 8; ++kind) {
        std::ostringstream stream;
        QxMessageLogger log(&stream);
        TestIdentifier id(3);
        log.SendBeginEntity((QxMessageEntityType)kind, id);
        log.SendEntityCreated();
        log.SendEntityNotCreated(1001);
        log.SendEndEntity();
        std::vector<std::string> lines = LinesAfterFirst(stream.str());
        ASSERT_EQ(3u, lines.size());
        // Skipping the 8 characters of "Created " leaves the word for the kind with its blank; for
        // kind 0 nothing is left, and the number follows directly.
        EXPECT_EQ(std::string("Info:    Working on ") + (created[kind] + 8) + "3", lines[0]);
        EXPECT_EQ(std::string("Info:        ") + created[kind], lines[1]);
        EXPECT_EQ(std::string("Error:       ") + failed[kind], lines[2]);
    }
}

TEST(QxMessageLogger, ReasonsFollowTheirMessage)
{
    std::ostringstream stream;
    QxMessageLogger log(&stream);
    // Without a text for the code the message stands alone; with one, as on the next line, it gets
    // a colon and a further line.
    EXPECT_EQ(1000, log.SendWithReason(QX_MESSAGE_ERROR, "no text", 1001));
    EXPECT_EQ(1000, log.SendWithReason(QX_MESSAGE_WARNING, QxStdString("loops"), 2313));
    EXPECT_EQ(std::vector<std::string>({"Error:   no text", "Warning: loops:", "Reason:      No usable loops found"}),
              LinesAfterFirst(stream.str()));
}

// SendEndEntity without a begin that took effect keeps the indentation at zero.
class BrokenNameIdentifier : public QxNoIdentifier {
public:
    QxStdString GetName() const override { return QxStdString((char const*)nullptr); }
};

TEST(QxMessageLogger, DepthNeverGoesBelowZero)
{
    std::ostringstream stream;
    QxMessageLogger log(&stream);
    ReportCapture capture;
    {
        BrokenNameIdentifier broken;
        QxMessageEntityIdentifierWrapper wrapper(log, QX_ENTITY_CURVE, broken); // its begin fails
        // The constructor cannot return a status, so the report is the only trace of the failed
        // begin.
        EXPECT_GE(capture.Count(1002), 1);
    }
    log.SendEndEntity();
    EXPECT_EQ(1000, log.Send(QX_MESSAGE_WARNING, "flat"));
    TestIdentifier id(1);
    log.SendBeginEntity(QX_ENTITY_POINT, id);
    EXPECT_EQ(1000, log.Send(QX_MESSAGE_INFO, "in"));
    log.SendEndEntity();
    // One end more than there were begins. It must not bring the depth below zero, or the next
    // message would be indented wrongly.
    log.SendEndEntity();
    EXPECT_EQ(1000, log.Send(QX_MESSAGE_INFO, "out"));
    EXPECT_EQ(std::vector<std::string>({"Warning: flat", "Info:    Working on point 1", "Info:        in", "Info:    out"}),
              LinesAfterFirst(stream.str()));
}

TEST(QxMessageLogger, LongMessagesAreWrittenWhole)
{
    std::ostringstream stream;
    QxMessageLogger log(&stream);
    // Far longer than a fixed line buffer would hold, so any cutting of the text would show.
    std::string longText(100000, 'L');
    EXPECT_EQ(1000, log.Send(QX_MESSAGE_INFO, longText.c_str()));
    std::string label(300, 'b');
    {
        QxTimeLogger timer(log, label.c_str());
        // Reports once here, and the destructor adds a second line with a later time. The
        // unlabelled timer after it writes only from its destructor, which gives four lines with
        // the long message.
        EXPECT_EQ(1000, timer.Report());
    }
    {
        QxTimeLogger timer(log);
    }
    std::vector<std::string> lines = LinesAfterFirst(stream.str());
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("Info:    " + longText, lines[0]);
    std::string timed = "Info:    Elapsed time " + label + ": ";
    EXPECT_EQ(timed, lines[1].substr(0, timed.size()));
    EXPECT_EQ(lines[1].substr(0, timed.size()), lines[2].substr(0, timed.size())); // the destructor reports once more
    char* end = nullptr;
    double seconds = std::strtod(lines[2].c_str() + timed.size(), &end);
    // The rest of the line must be one number and nothing else, so strtod has to stop at the end
    // of the text.
    EXPECT_EQ('\0', *end);
    EXPECT_GE(seconds, 0.0);
    EXPECT_EQ(0u, lines[3].rfind("Info:    Elapsed time: ", 0));
}

TEST(QxMessageLogger, EntityCountsAreEightLines)
{
    std::ostringstream stream;
    QxMessageLogger log(&stream);
    // Five different counts show that each number lands in its own line. The empty messages before
    // and after set the block apart in the log, which makes eight.
    EXPECT_EQ(1000, ReportEntityCounts(log, 0, 1, 2, 3, 4, 0));
    EXPECT_EQ(std::vector<std::string>({"Info:    ", "Info:    Found 0 points in file", "Info:    Found 1 curves in file",
                                        "Info:    Found 2 surfaces in file", "Info:    Found 3 trimmed surfaces in file",
                                        "Info:    Found 4 B-reps in file", "Info:    Found 0 B-rep faces in file",
                                        "Info:    "}),
              LinesAfterFirst(stream.str()));
}

TEST(QxMessageLogger, FileLoggerAndItsFailures)
{
    TempDir dir;
    std::string name = dir.File("qx.log");
    WriteFile(name, "stale\n");
    {
        // With false the old content goes, so the stale line must not come back. With true, as
        // below, the new first line is written behind the existing text.
        QxMessageLogger log(name.c_str(), false);
        EXPECT_EQ(1000, log.Send(QX_MESSAGE_DETAIL, "x"));
    }
    std::string written = ReadFile(name);
    EXPECT_EQ(0u, written.rfind("Started logging messages at ", 0));
    EXPECT_EQ("Info:      x\n", written.substr(written.find('\n') + 1));
    {
        QxMessageLogger log(name.c_str(), true);
    }
    EXPECT_EQ(0u, ReadFile(name).rfind(written, 0)); // appended behind

    ReportCapture capture;
    // The constructor cannot answer, so a log file that could not be opened shows at each later
    // call instead.
    QxMessageLogger nowhere(dir.File("no/dir/qx.log").c_str(), false);
    EXPECT_EQ(2004, nowhere.Send(QX_MESSAGE_INFO, "lost"));
    EXPECT_EQ(2004, nowhere.SendWithReason(QX_MESSAGE_ERROR, "lost", 2313));
    std::ostringstream stream;
    QxMessageLogger log(&stream);
    EXPECT_EQ(1002, log.Send(QX_MESSAGE_INFO, (char const*)nullptr));
    EXPECT_EQ(1002, log.SendWithReason(QX_MESSAGE_ERROR, (char const*)nullptr, 2313));
    EXPECT_TRUE(LinesAfterFirst(stream.str()).empty()); // nothing of a failed message is written
}

TEST(QxMessageLogger, FileLoggerEchoesHeadlinesAndDatesItsFirstLine)
{
    TempDir dir;
    std::string name = dir.File("headline.log");
    std::string echoed;
    {
        QxMessageLogger log(name.c_str(), false);
        TestIdentifier id(12);
        testing::internal::CaptureStderr();
        EXPECT_EQ(1000, log.Send(QX_MESSAGE_HEADLINE, "Reader 1.0"));
        // Opens an entity so that the second headline is indented in the file; on the error stream
        // it must still come out bare.
        log.SendBeginEntity(QX_ENTITY_SURFACE, id);
        EXPECT_EQ(1000, log.Send(QX_MESSAGE_HEADLINE, "inner"));
        EXPECT_EQ(1000, log.Send(QX_MESSAGE_ERROR, "not echoed"));
        log.SendEndEntity();
        echoed = testing::internal::GetCapturedStderr();
    }
    // The standard error stream gets the bare texts, without prefix or indentation.
    EXPECT_EQ("Reader 1.0\ninner\n", echoed);
    std::string written = ReadFile(name);
    std::string first = written.substr(0, written.find('\n') + 1);
    // "Started logging messages at " and the date as ctime writes it, e.g.
    // "Wed Jun 30 21:49:08 1993\n".
    ASSERT_EQ(53u, first.size()) << first;
    EXPECT_EQ("Started logging messages at ", first.substr(0, 28));
    std::string date = first.substr(28);
    static char const* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static char const* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    EXPECT_NE(std::end(days), std::find(std::begin(days), std::end(days), date.substr(0, 3))) << date;
    EXPECT_NE(std::end(months), std::find(std::begin(months), std::end(months), date.substr(4, 3))) << date;
    for (std::size_t k : {3u, 7u, 19u})
        EXPECT_EQ(' ', date[k]) << date;
    EXPECT_EQ(':', date[13]) << date;
    EXPECT_EQ(':', date[16]) << date;
    // Position 8 is left out on purpose: ctime writes a day below 10 with a blank there, so a
    // digit is certain only at position 9.
    for (std::size_t k : {9u, 11u, 12u, 14u, 15u, 17u, 18u, 20u, 21u, 22u, 23u})
        EXPECT_TRUE(date[k] >= '0' && date[k] <= '9') << date;
    EXPECT_EQ('\n', date[24]);
    // The file holds the headlines as ordinary Info lines among the rest, so echoing one does not
    // take it out of the log.
    EXPECT_EQ("Info:    Reader 1.0\n"
              "Info:    Working on surface 12\n"
              "Info:        inner\n"
              "Error:       not echoed\n",
              written.substr(first.size()));
}

TEST(QxMessageLogger, NullLoggerAcceptsEverything)
{
    QxNullLogger log;
    TestIdentifier id(2);
    EXPECT_EQ(1000, log.Send(QX_MESSAGE_ERROR, "x"));
    EXPECT_EQ(1000, log.Send(QX_MESSAGE_ERROR, QxStdString("x")));
    EXPECT_EQ(1000, log.SendWithReason(QX_MESSAGE_ERROR, "x", 2313));
    EXPECT_EQ(1000, log.SendWithReason(QX_MESSAGE_ERROR, "x", 1001));
    log.SendBeginEntity(QX_ENTITY_BREP, id);
    EXPECT_EQ(1000, log.SendEntityCreated());
    EXPECT_EQ(1000, log.SendEntityNotCreated(2313));
    log.SendEndEntity();
    EXPECT_EQ(1000, ReportEntityCounts(log, 1, 2, 3, 4, 5, 6));
    // The texts for reasons are available without any log to write to, and a code that has none
    // gives an empty string, not a failure.
    EXPECT_EQ("User signaled an abort", Text(log.LookupReason(2319)));
    EXPECT_EQ("", Text(log.LookupReason(1001)));
}

// A host logger whose Send fails at its n-th call.
class FailingLogger : public QxNullLogger {
public:
    explicit FailingLogger(int failAt) : failAt(failAt) {}
    using QxNullLogger::Send;
    // Only this one call fails; earlier and later ones succeed. The tests rely on the other ways
    // of sending ending up here, which the using declaration above keeps callable.
    long Send(QxMessageSeverityClass, QxStdString const&) override { return ++calls == failAt ? 1003 : 1000; }
    int failAt;
    int calls = 0;
};

TEST(QxMessageLogger, FailuresStopAndAreHandedBack)
{
    ReportCapture capture;
    FailingLogger counts(3);
    // The third of eight lines fails, and the count of three shows that the remaining five are not
    // attempted.
    EXPECT_EQ(1003, ReportEntityCounts(counts, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(3, counts.calls); // nothing after the failure
    // Sending with a reason takes two calls, the message and then its reason. Failing the second
    // shows that a lost reason is passed back as well.
    FailingLogger reason(2);
    EXPECT_EQ(1003, reason.SendWithReason(QX_MESSAGE_ERROR, "m", 2313));
    FailingLogger timer(1);
    QxTimeLogger t(timer);
    EXPECT_EQ(1003, t.Report());
    EXPECT_GE(capture.Count(1003), 3);
}

TEST(QxMessageLoggerDeath, UnknownSeverityOrKindEndsTheProcess)
{
    // The severities run from 0 to 7, so 8 is the first number outside them.
    EXPECT_EXIT(
        {
            std::ostringstream stream;
            QxMessageLogger log(&stream);
            log.Send((QxMessageSeverityClass)8, "x");
        },
        testing::ExitedWithCode(1), "Unknown level level");
    // The kinds run from 0 to 8. An unknown one counts as an error in the calling program, not in
    // the data, and therefore ends the process instead of giving a status.
    EXPECT_EXIT(
        {
            std::ostringstream stream;
            QxMessageLogger log(&stream);
            QxNoIdentifier none;
            log.SendBeginEntity((QxMessageEntityType)9, none);
        },
        testing::ExitedWithCode(1), "Unknown entity type");
}

// ===========================================================================
// Progress tracking
// ===========================================================================

class CountingTracker : public QxProgressTrackerInterface {
public:
    // The first beat is number 1, so the default of 0 never matches and such a tracker does not
    // abort.
    explicit CountingTracker(int abortAt = 0, long code = 2319) : abortAt(abortAt), code(code) {}
    long Heartbeat() override { return ++beats == abortAt ? code : 1000; }
    int beats = 0;
    int abortAt;
    long code;
};

class FullTracker : public QxProgressTrackerInterface {
public:
    long Heartbeat() override { return 1000; }
    long StartCountdown(unsigned int steps) override
    {
        started = steps;
        return 1000;
    }
    long Tick() override { return tickAnswer; }
    long EndCountdown() override
    {
        ++ends;
        return 1000;
    }
    // Set to a value no test passes in, so that a countdown started with 0 can be told from one
    // never started.
    unsigned int started = 99;
    long tickAnswer = 1000;
    int ends = 0;
};

TEST(QxProgress, CountdownOfAHeartbeatOnlyTracker)
{
    CountingTracker tracker(3);
    ReportCapture capture;
    // The tracker has only a heartbeat, so starting the countdown and each tick count as one beat.
    // The start is beat 1 and the first tick beat 2, which makes the second tick the third beat,
    // where it aborts.
    EXPECT_EQ(1000, tracker.StartCountdown(5));
    EXPECT_EQ(1000, tracker.Tick());
    EXPECT_EQ(2319, tracker.Tick());
    EXPECT_EQ(1, capture.Count(2319));
    EXPECT_EQ(1000, tracker.EndCountdown());
}

TEST(QxProgress, WrapperEndsTheCountdownOnce)
{
    {
        // A host without a tracker passes null. The wrapper then answers 1000 to everything, so
        // the code that counts needs no test of its own.
        QxProgressTrackerCountdownWrapper none(nullptr);
        EXPECT_EQ(1000, none.StartCountdown(3));
        EXPECT_EQ(1000, none.Tick());
        EXPECT_EQ(1000, none.EndCountdown());
    }
    FullTracker tracker;
    {
        QxProgressTrackerCountdownWrapper wrapper(&tracker);
        EXPECT_EQ(1000, wrapper.StartCountdown(0));
        EXPECT_EQ(0u, tracker.started);
    }
    // Nobody called EndCountdown here; the wrapper's destructor did.
    EXPECT_EQ(1, tracker.ends);
    {
        QxProgressTrackerCountdownWrapper wrapper(&tracker);
        EXPECT_EQ(1000, wrapper.EndCountdown());
        EXPECT_EQ(1000, wrapper.EndCountdown());
    }
    // Both explicit calls are passed on, 1 + 2 = 3, and the destructor adds none after them.
    EXPECT_EQ(3, tracker.ends);
    tracker.tickAnswer = 2319;
    {
        QxProgressTrackerCountdownWrapper wrapper(&tracker);
        EXPECT_EQ(2319, wrapper.Tick());
    }
    // The destructor ends the countdown even when a tick has asked for an abort and the caller
    // leaves early.
    EXPECT_EQ(4, tracker.ends);
}

TEST(QxProgress, VerboseTrackerPrintsThenPassesOn)
{
    FullTracker inner;
    inner.tickAnswer = 1001;
    QxVerboseTracker verbose(&inner);
    testing::internal::CaptureStdout();
    EXPECT_EQ(1000, verbose.Heartbeat());
    EXPECT_EQ(1000, verbose.StartCountdown(12345));
    // The inner tracker's answer is returned unchanged, so tracing does not hide an abort.
    EXPECT_EQ(1001, verbose.Tick());
    EXPECT_EQ(1000, verbose.EndCountdown());
    EXPECT_EQ("Heartbeat\nStartCountdown: 12345\nTick\nEndCountdown\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(12345u, inner.started);
}

// ===========================================================================
// File kinds, temporary files and persistent counters
// ===========================================================================

TEST(QxFileKinds, KindFromTheName)
{
    struct Case {
        char const* name;
        int code;
    };
    // The last extension decides, whatever its case, except that .qxo anywhere in the name wins,
    // as in dump.qxo.igs. An unknown extension is no failure: it gives kind 0 with status 1000,
    // and so does a dot that stands only in a directory name.
    Case const cases[] = {
        {"part.IGS", 1},       {"a.iges", 1},       {"s.VDAFS", 2},          {"part.Step", 3},
        {"b.ste", 3},          {"a.b.sat", 4},      {"m.gkb", 5},            {"m.gk", 5},
        {"m.gkp", 6},          {"z.zof", 7},        {"r.3dm", 8},            {"c.session", 9},
        {"model.CATPart", 10}, {"d.catdrawing", 10}, {"model.x_t", 11},     {"m.XMP_BIN", 11},
        {"box.SLDPRT", 14},    {"dump.qxo", 15},    {"dump.qxo.igs", 15},    {"x.qxobak", 15},
        {"DUMP.QXO", 15},      {"part.prt", 16},    {"a.ASM", 16},           {"part.dwg", 0},
        {"dir.old/file", 0},   {"x.", 0},
    };
    for (Case const& c : cases) {
        // Preset to a kind whose number is 4, so a call that forgot to set the result would show
        // up in the other rows.
        QxTranslatorCode code = QX_TRANSLATOR_SAT;
        EXPECT_EQ(1000, QxDetermineFileType(QxStdString(c.name), code)) << c.name;
        EXPECT_EQ(c.code, (int)code) << c.name;
    }
    ReportCapture capture;
    QxTranslatorCode code = QX_TRANSLATOR_SAT;
    // Only a name without any dot is refused, and the result then keeps its earlier value.
    EXPECT_EQ(1001, QxDetermineFileType(QxStdString("nodot"), code));
    EXPECT_EQ(QX_TRANSLATOR_SAT, code);
    EXPECT_EQ(1002, QxDetermineFileType(QxStdString((char const*)nullptr), code));
    QxStdString extension("keep");
    EXPECT_EQ(1001, QxGetExtensionLC(QxStdString("none"), extension));
    EXPECT_EQ("keep", Text(extension));
    EXPECT_EQ(1000, QxGetExtensionLC(QxStdString("A.B\xC9X"), extension));
    EXPECT_EQ(".b\xC9x", Text(extension)); // only A to Z are lowered
}

TEST(QxFileKinds, AmbiguousExtensionsListTheirCandidates)
{
    QxStdVector<QxTranslatorCode> codes;
    // The calls add to the list without emptying it. The prt and ASM names contribute 13 and 12
    // each; igs and qxo have one meaning and contribute nothing.
    EXPECT_EQ(1000, QxDetermineFileTypeMultiple(QxStdString("part.prt"), codes));
    EXPECT_EQ(1000, QxDetermineFileTypeMultiple(QxStdString("part.igs"), codes));
    EXPECT_EQ(1000, QxDetermineFileTypeMultiple(QxStdString("x.qxo"), codes));
    EXPECT_EQ(1000, QxDetermineFileTypeMultiple(QxStdString("x.ASM"), codes));
    ASSERT_EQ(1000, QxFOIsOkay(codes));
    EXPECT_EQ(std::vector<int>({13, 12, 13, 12}), std::vector<int>(codes.begin(), codes.end()));
    ReportCapture capture;
    EXPECT_EQ(1001, QxDetermineFileTypeMultiple(QxStdString("nodot"), codes));
}

TEST(QxFileKinds, FilesRemovedAtTheEndOfTheirScope)
{
    TempDir dir;
    std::string first = dir.File("a"), second = dir.File("b");
    WriteFile(first, "1");
    WriteFile(second, "2");
    {
        QxDeleteFileDuringDestruction remover;
        EXPECT_EQ(1000, remover.SetFile(QxStdString(first.c_str())));
        EXPECT_EQ(1000, remover.SetFile(QxStdString(second.c_str())));
    }
    EXPECT_TRUE(Exists(first)); // replaced, not removed
    EXPECT_FALSE(Exists(second));
    {
        // An object that was never given a name has nothing to remove, and a name whose file does
        // not exist must not disturb the destructor either.
        QxDeleteFileDuringDestruction never;
        QxDeleteFileDuringDestruction missing;
        EXPECT_EQ(1000, missing.SetFile(QxStdString(dir.File("never-made").c_str())));
    }

    std::string a, b;
    {
        QxRandomTemporaryFilename one, two;
        QxStdString name1, name2;
        ASSERT_EQ(1000, one.GetFilename(name1));
        ASSERT_EQ(1000, two.GetFilename(name2));
        a = Text(name1);
        b = Text(name2);
        EXPECT_NE(a, b);
        EXPECT_TRUE(Exists(a)); // made already, so no other process can take the name
        struct stat info;
        ASSERT_EQ(0, stat(a.c_str(), &info));
        // The mask 077 covers all rights of the group and of others; none of them may be set.
        EXPECT_EQ(0u, (unsigned)(info.st_mode & 077)); // private to its user
        // The file is removed with its content, although another stream has written to it in the
        // meantime.
        WriteFile(a, "scratch");
    }
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
}

TEST(QxPersistentCounter, LoadsAndWritesBack)
{
    TempDir dir;
    std::string name = dir.File("counter");
    {
        QxPersistentCounter counter;
        ASSERT_EQ(1000, counter.Open(QxStdString(name.c_str())));
        // A file that does not exist yet is no error: the counter starts at 1 and writes its value
        // when it is destroyed.
        EXPECT_EQ(1, counter.GetValue());
    }
    EXPECT_EQ("1\n", ReadFile(name));
    WriteFile(name, "41\n");
    {
        QxPersistentCounter counter;
        ASSERT_EQ(1000, counter.Open(QxStdString(name.c_str())));
        EXPECT_EQ(41, counter.GetValue());
        counter.SetValue(-42);
    }
    EXPECT_EQ("-42\n", ReadFile(name));
}

// A counter that could not read its file must leave the file as it was.
TEST(QxPersistentCounter, UnreadableFileIsNeverOverwritten)
{
    TempDir dir;
    ReportCapture capture;
    char const* contents[] = {"not a number\n", "99999999999\n", "", "7"};
    // The number must be followed by a line feed or another character, so even a plain 7 answers
    // 1001, as the token reader does for a number that touches the end. Only the value beyond int
    // gives 1007.
    long statuses[] = {1001, 1007, 1001, 1001};
    for (int i = 0; i < 4; ++i) {
        std::string name = dir.File("counter");
        WriteFile(name, contents[i]);
        {
            QxPersistentCounter counter;
            EXPECT_EQ(statuses[i], counter.Open(QxStdString(name.c_str()))) << contents[i];
            // The new value must not reach the file: after a failed Open the counter has no right
            // to replace a content it did not understand.
            counter.SetValue(5);
        }
        EXPECT_EQ(contents[i], ReadFile(name));
    }
    // A directory in place of the file.
    std::string folder = dir.File("folder");
    // Opening a directory may succeed on some systems and fail only when it is read, so just a
    // status other than 1000 is expected.
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    {
        QxPersistentCounter counter;
        EXPECT_NE(1000, counter.Open(QxStdString(folder.c_str())));
    }
    {
        QxPersistentCounter never; // never opened: nothing written anywhere
        never.SetValue(3);
    }
    QxPersistentCounter broken;
    EXPECT_EQ(1002, broken.Open(QxStdString((char const*)nullptr)));
}

// ===========================================================================
// Length units
// ===========================================================================

TEST(QxUnitsTest, LengthsAndFactors)
{
    EXPECT_EQ(0.0254 * 12.0, LengthInMeters(QX_FEET));
    // Compared to the last bit. The literal is what 0.0254 * 12.0 gives in double arithmetic;
    // writing 0.3048 in the table would change each converted length slightly.
    EXPECT_EQ(0.30479999999999996, LengthInMeters(QX_FEET));
    EXPECT_EQ(1609.3439999999998, LengthInMeters(QX_MILES));
    EXPECT_EQ(0.0254 * 0.001, LengthInMeters(QX_MILS));
    EXPECT_EQ(0.0254 * 1e-6, LengthInMeters(QX_MICROINCHES));
    EXPECT_EQ(1.0, LengthInMeters(QX_NO_UNITS));
    EXPECT_EQ(1e-6, LengthInMeters(QX_MICRONS));
    EXPECT_DOUBLE_EQ(25.4, ConversionFactor(QX_MILLIMETERS, QX_INCHES));
    // The factor is the length of the second unit divided by that of the first, and the division
    // of these two doubles falls just short of 12.
    EXPECT_EQ(11.999999999999998, ConversionFactor(QX_INCHES, QX_FEET));
    // No units on either side means that nothing is known to convert, so the factor is 1 even
    // though the other unit is feet.
    EXPECT_EQ(1.0, ConversionFactor(QX_NO_UNITS, QX_FEET));
    EXPECT_EQ(1.0, ConversionFactor(QX_FEET, QX_FEET));
    EXPECT_EQ(1.0, ConversionFactor(QX_FEET, QX_NO_UNITS));
    for (int u : {1, 4, 5, 7, 8})
        EXPECT_TRUE(IsMetric((QxUnits)u)) << u;
    for (int u : {0, 2, 3, 6, 9})
        EXPECT_FALSE(IsMetric((QxUnits)u)) << u;
    EXPECT_TRUE(IsMetric(QX_NO_UNITS)); // counted as metres
    TestUnits();
}

TEST(QxUnitsTest, SimplifyAndNames)
{
    // Preset to a unit that none of the successful calls below gives, so a result left unset would
    // show.
    QxUnits r = QX_MILES;
    EXPECT_TRUE(SimplifyUnits(QX_MILLIMETERS, 25.4, r));
    EXPECT_EQ(QX_INCHES, r);
    EXPECT_TRUE(SimplifyUnits(QX_MILLIMETERS, 10.0, r));
    EXPECT_EQ(QX_CENTIMETERS, r);
    EXPECT_TRUE(SimplifyUnits(QX_MILLIMETERS, 1000000.0, r));
    EXPECT_EQ(QX_KILOMETERS, r);
    // The match allows a little less or more: 25.6 is about 0.8 percent above 25.4 and still taken
    // for inches, while 25.7 is about 1.2 percent above and refused below.
    EXPECT_TRUE(SimplifyUnits(QX_MILLIMETERS, 25.6, r));
    EXPECT_EQ(QX_INCHES, r);
    r = QX_MILES;
    EXPECT_FALSE(SimplifyUnits(QX_MILLIMETERS, 25.7, r));
    // Two millimetres are no unit of their own, so the caller has to keep the scale; the result is
    // left as it was.
    EXPECT_FALSE(SimplifyUnits(QX_MILLIMETERS, 2.0, r));
    EXPECT_EQ(QX_MILES, r);
    // A scale of practically 1 gives back the unit that was passed in, even when that is no unit
    // at all.
    EXPECT_TRUE(SimplifyUnits(QX_NO_UNITS, 1.000000001, r));
    EXPECT_EQ(QX_NO_UNITS, r);
    EXPECT_TRUE(SimplifyUnits(QX_FEET, 1.000000001, r));
    EXPECT_EQ(QX_FEET, r);
    EXPECT_TRUE(SimplifyUnits(QX_NO_UNITS, 1000.0, r)); // counted as one metre
    EXPECT_EQ(QX_KILOMETERS, r);

    // The position in the table is the number of the unit, which also explains the numbers used
    // for the metric check above.
    char const* names[11] = {"inches", "millimeters", "feet",    "miles",       "meters",           "kilometers",
                             "mils",   "microns",     "centimeters", "microinches", "no units specified"};
    for (int u = 0; u <= 10; ++u) {
        QxStdString name;
        EXPECT_EQ(1000, UnitsName((QxUnits)u, name));
        EXPECT_EQ(names[u], Text(name));
    }
    QxStdString name;
    // A number outside the list gets the last name here, whereas asking for its length ends the
    // process, as the next test shows.
    EXPECT_EQ(1000, UnitsName((QxUnits)42, name));
    EXPECT_EQ("no units specified", Text(name));
}

TEST(QxUnitsDeath, UnknownUnitEndsTheProcess)
{
    EXPECT_EXIT(LengthInMeters((QxUnits)11), testing::ExitedWithCode(1), "Unknown unit type");
}

// ===========================================================================
// Entity identifiers
// ===========================================================================

TEST(QxIdentifiers, NoIdentifier)
{
    QxNoIdentifier none;
    EXPECT_EQ("No name available", Text(none.GetName()));
    EXPECT_EQ(QX_TRANSLATOR_NONE, none.GetConcreteType());
    TestIdentifier owner(4);
    // Accepted and without effect, so callers may set an owner without asking which kind of
    // identifier they hold.
    EXPECT_EQ(1000, none.SetAsOwner(&owner));
    QxAbstractIdentifier* copy = nullptr;
    // The new number is dropped, since this kind has no place for one. The object made belongs to
    // the caller, who deletes it.
    ASSERT_EQ(1000, MakeSameTypeNewId(&none, 5u, copy));
    EXPECT_EQ("No name available", Text(copy->GetName()));
    delete copy;
    copy = nullptr;
    ASSERT_EQ(1000, none.MakeSameTypeNewId(QxStdString("n"), copy));
    EXPECT_EQ(QX_TRANSLATOR_NONE, copy->GetConcreteType());
    delete copy;
}

TEST(QxIdentifiers, OwnersAndNames)
{
    TestIdentifier id(5);
    EXPECT_EQ("5", Text(id.GetName()));
    QxStdVector<unsigned int> outer;
    outer.push_back(1);
    TestIdentifier owner(9, outer);
    ASSERT_EQ(1000, Check(owner));
    // The list takes over the owner's own owners followed by the owner itself, outermost first,
    // which gives 1 9. The name lists them from the back, so the nearest owner 9 comes first.
    ASSERT_EQ(1000, id.SetAsOwner(&owner));
    EXPECT_EQ(std::vector<unsigned int>({1, 9}), Owners(id));
    EXPECT_EQ("5 (9 1)", Text(id.GetName()));

    TestIdentifier twice(5);
    TestIdentifier nine(9), twenty(20);
    ASSERT_EQ(1000, twice.SetAsOwner(&nine));
    // A second owner is put in front of the entries already there: 20 comes before 9. The name,
    // read from the back, then gives 9 20.
    ASSERT_EQ(1000, twice.SetAsOwner(&twenty));
    EXPECT_EQ(std::vector<unsigned int>({20, 9}), Owners(twice));
    EXPECT_EQ("5 (9 20)", Text(twice.GetName()));

    // The list 20 9 is followed by its own number 5 and then by the earlier entries 20 9. Reading
    // the list while it grows would pick up entries just added.
    ASSERT_EQ(1000, twice.SetAsOwner(&twice)); // its own list, copied before it grows
    EXPECT_EQ(std::vector<unsigned int>({20, 9, 5, 20, 9}), Owners(twice));

    QxNoIdentifier none;
    EXPECT_EQ(1000, id.SetAsOwner(&none)); // adds nothing
    EXPECT_EQ(std::vector<unsigned int>({1, 9}), Owners(id));
    ReportCapture capture;
    // A missing owner is refused with 1006, unlike an owner without a number, which is accepted
    // and adds nothing.
    EXPECT_EQ(1006, id.SetAsOwner(nullptr));
}

TEST(QxIdentifiers, CopiesAndNewIds)
{
    QxStdVector<unsigned int> owners;
    owners.push_back(3);
    owners.push_back(7);
    TestIdentifier id(12, owners);
    ASSERT_EQ(1000, Check(id));
    EXPECT_EQ("12 (7 3)", Text(id.GetName()));

    QxAbstractIdentifier* copy = nullptr;
    ASSERT_EQ(1000, id.MakeCopy(copy));
    // The cast shows that the copy was made through the derived class's MakeSameType and is not
    // just its numbered base.
    ASSERT_NE(nullptr, dynamic_cast<TestIdentifier*>(copy));
    EXPECT_EQ(QX_TRANSLATOR_STEP, copy->GetConcreteType());
    EXPECT_EQ("12 (7 3)", Text(copy->GetName()));
    delete copy;

    QxAbstractIdentifier* made = nullptr;
    ASSERT_EQ(1000, MakeSameTypeNewId(&id, 33u, made));
    ASSERT_NE(nullptr, dynamic_cast<TestIdentifier*>(made));
    // Only the kind is taken over; the owners 3 and 7 do not follow to an identifier with a new
    // number.
    EXPECT_EQ("33", Text(made->GetName()));
    EXPECT_EQ(33u, static_cast<TestIdentifier*>(made)->GetDE());
    delete made;

    ReportCapture capture;
    made = nullptr;
    // A numbered identifier cannot be given a text as its id, and the refusal leaves no object
    // behind for the caller to delete.
    EXPECT_EQ(1001, MakeSameTypeNewId(&id, QxStdString("name"), made));
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ(1006, MakeSameTypeNewId(nullptr, 1u, made));
}

// Refuses each raw request, whatever its size, while it is installed as the hook.
bool RefuseAll(std::uint64_t)
{
    return false;
}

TEST(QxIdentifiers, OwnerListInItsErrorState)
{
    QxStdVector<unsigned int> owners;
    owners.push_back(3);
    ASSERT_EQ(1000, QxFOIsOkay(owners));
    // Installed for the construction only. The source list was built and checked before, so the
    // failure can come only from copying it.
    QxAllocationHook previous = QxSetAllocationHook(&RefuseAll);
    TestIdentifier broken(8, owners); // the copy of the list finds no memory
    QxSetAllocationHook(previous);
    ReportCapture capture;
    EXPECT_EQ(1002, Check(broken));
    TestIdentifier owner(1);
    EXPECT_EQ(1002, broken.SetAsOwner(&owner));
    QxAbstractIdentifier* copy = nullptr;
    EXPECT_EQ(1002, broken.MakeCopy(copy));
    EXPECT_EQ(nullptr, copy);
    // The number does not depend on the list, so the name is still given, just without the owners
    // in brackets.
    EXPECT_EQ("8", Text(broken.GetName()));
    EXPECT_GE(capture.Count(1002), 3);
}

// A format's identifier as the formats build theirs: derived from the numbered
// identifier, with a default constructor so that it can be held by value in
// the library's containers and optional values.
class FormatIdentifier : public QxIdentifierNumbers {
public:
    FormatIdentifier() : QxIdentifierNumbers(0) {}
    FormatIdentifier(unsigned int number, QxStdVector<unsigned int> const& owners)
        : QxIdentifierNumbers(number, owners)
    {
    }
    FormatIdentifier(FormatIdentifier const& other) : QxIdentifierNumbers(other) {}
    // Passes the work on to the numbered base; this class adds no member of its own, so nothing
    // else needs copying.
    FormatIdentifier& operator=(FormatIdentifier const& other)
    {
        QxIdentifierNumbers::operator=(other);
        return *this;
    }
    QxTranslatorCode GetConcreteType() const override { return QX_TRANSLATOR_IGES; }
    long MakeSameType(QxAbstractIdentifier*& id) const override
    {
        id = new FormatIdentifier();
        return 1000;
    }
};

// One level further down, as a format may refine its identifier.
class RefinedIdentifier : public FormatIdentifier {
public:
    using FormatIdentifier::FormatIdentifier;
};

TEST(QxIdentifiers, DerivedIdentifierIsAskedForItsOwnCheck)
{
    QxStdVector<unsigned int> owners;
    owners.push_back(4);
    ASSERT_EQ(1000, QxFOIsOkay(owners));
    QxStdVector<unsigned int> broken;
    broken.MarkInError();

    // Called on the derived types themselves, never through a base reference:
    // the check must not fall to the form that answers 1000 for any value.
    FormatIdentifier good(7, owners);
    EXPECT_FALSE(good.GetOwningDEs().NotDirty()); // the copied list awaits its check
    EXPECT_EQ(1000, QxFOIsOkay(good));
    EXPECT_TRUE(good.GetOwningDEs().NotDirty()); // the check reached the list
    EXPECT_EQ(1u, good.GetOwningDEs().size());

    ReportCapture capture;
    FormatIdentifier bad(7, broken);
    // A const and a non-const object can select different overloads of the check, so the same
    // broken identifier is asked in both ways.
    FormatIdentifier const& constBad = bad;
    RefinedIdentifier refined(8, broken);
    EXPECT_EQ(1002, QxFOIsOkay(bad));
    EXPECT_EQ(1002, QxFOIsOkay(constBad));
    EXPECT_EQ(1002, QxFOIsOkay(refined));
    EXPECT_EQ(3, capture.Count(1002)); // the identifier's own check reports
    // Starts the count again, so that the three reports above cannot satisfy the expectation at
    // the end.
    capture.Clear();

    // The containers and optional values reach the same check for their elements.
    QxStdVector<FormatIdentifier> ids;
    ids.push_back(good);
    ids.push_back(bad);
    ASSERT_EQ(1000, QxFOIsOkay(ids)); // placing an element does not check it
    QxStdVector<FormatIdentifier> copy(ids);
    EXPECT_EQ(1002, QxFOIsOkay(copy)); // copying does, and finds the broken list

    QxOptional<FormatIdentifier> optional;
    EXPECT_EQ(1000, optional.Set(good));
    // Set checks the value it has stored. The failure stays with the optional value, whose own
    // check answers 1002 afterwards although the value set before was sound.
    EXPECT_EQ(1002, optional.Set(bad));
    EXPECT_EQ(1002, QxFOIsOkay(optional));
    EXPECT_GE(capture.Count(1002), 3);
}

// ===========================================================================
// Header information, layers and notes
// ===========================================================================

class TestNote : public QxGenericNote {
public:
    explicit TestNote(std::string t, int* deaths = nullptr) : text(std::move(t)), deaths(deaths) {}
    // Counts in a variable of the test, which outlives the note and shows who destroyed it and
    // when.
    ~TestNote() override
    {
        if (deaths)
            ++*deaths;
    }
    QxTranslatorCode GetConcreteType() const override { return QX_TRANSLATOR_IGES; }
    long MakeCopy(QxGenericNote*& copy) const override
    {
        // A copy shares the counter, so its destruction would be counted like that of the
        // original.
        copy = new TestNote(text, deaths);
        return 1000;
    }
    std::string text;
    int* deaths;
};

// The layer comes from new because a header that accepts it takes it over and deletes it later. If
// AddLayer fails the caller still has to do so.
QxLayerInfo* Layer(char const* name, int level)
{
    QxLayerInfo* layer = new QxLayerInfo;
    EXPECT_EQ(1000, layer->SetName(QxStdString(name)));
    layer->SetIGESLevel(level);
    return layer;
}

TEST(QxHeader, FreshRecordAndSetters)
{
    QxHeaderInfo header;
    EXPECT_FALSE(header.IsGlobalTolerancePresent());
    EXPECT_FALSE(header.IsGlobalUnitsPresent());
    EXPECT_FALSE(header.IsProductNamePresent());
    EXPECT_FALSE(header.IsSoftwareNamePresent());
    EXPECT_FALSE(header.IsPreprocessorNamePresent());
    EXPECT_FALSE(header.IsAuthorPresent());
    EXPECT_FALSE(header.IsOrganizationPresent());
    // Layers may be asked for by any number, also a negative one; one that was never added gives
    // null.
    EXPECT_EQ(nullptr, header.GetLayer(0));
    EXPECT_EQ(nullptr, header.GetLayer(-5));

    EXPECT_EQ(1000, header.SetGlobalTolerance(0.01));
    EXPECT_EQ(1000, header.SetGlobalUnits(QX_FEET, 2.0));
    EXPECT_EQ(1000, header.SetAuthor(QxStdString("ann")));
    EXPECT_EQ(1000, header.SetProductName(QxStdString("p")));
    EXPECT_TRUE(header.IsGlobalTolerancePresent());
    EXPECT_EQ(0.01, header.GetGlobalTolerance());
    QxUnits unit = QX_INCHES;
    double scale = 0;
    header.GetGlobalUnits(unit, scale);
    EXPECT_EQ(QX_FEET, unit);
    EXPECT_EQ(2.0, scale);
    EXPECT_EQ("ann", Text(header.GetAuthor()));
    EXPECT_EQ("p", Text(header.GetProductName()));

    ReportCapture capture;
    // The name is stored although its check fails. The field therefore counts as present, and
    // whoever reads it must check the string.
    EXPECT_EQ(1002, header.SetOrganization(QxStdString((char const*)nullptr)));
    EXPECT_TRUE(header.IsOrganizationPresent());
    EXPECT_EQ(1002, QxFOIsOkay(header.GetOrganization()));
}

TEST(QxHeader, LayersReplaceAndNotesAppend)
{
    int deaths = 0;
    {
        QxHeaderInfo header;
        EXPECT_EQ(1000, header.AddNote(new TestNote("one", &deaths)));
        EXPECT_EQ(1000, header.AddNote(nullptr)); // skipped by the destructor
        QxLayerInfo* a = Layer("a", 1);
        QxLayerInfo* b = Layer("b", 2);
        EXPECT_EQ(1000, header.AddLayer(5, a));
        EXPECT_EQ(1000, header.AddLayer(5, b)); // a is deleted
        EXPECT_EQ(b, header.GetLayer(5));
        // Replacing a layer deletes the old one. Without a test for the same pointer this call
        // would delete the layer it is about to keep.
        EXPECT_EQ(1000, header.AddLayer(5, b)); // the same layer again is kept
        EXPECT_EQ(b, header.GetLayer(5));
        EXPECT_EQ("b", Text(b->GetName()));
    }
    // One note was destroyed with the header, and the empty entry beside it did no harm.
    EXPECT_EQ(1, deaths);
}

TEST(QxHeader, CopyFromKeepsNotesAndReplacesLayers)
{
    int deaths = 0;
    QxHeaderInfo target;
    target.SetAuthor(QxStdString("old author"));
    target.AddNote(new TestNote("mine", &deaths));
    target.AddLayer(1, Layer("gone", 1));
    {
        QxHeaderInfo source;
        source.SetGlobalTolerance(0.5);
        source.SetGlobalUnits(QX_MILLIMETERS, 1.0);
        source.SetSoftwareName(QxStdString("tool"));
        source.AddNote(new TestNote("theirs", &deaths));
        source.AddLayer(7, Layer("seven", 70));
        source.AddLayer(3, Layer("three", 30));
        ASSERT_EQ(1000, target.CopyFrom(source));
        // Copying onto itself must not clear the fields and layers first; the checks after this
        // block would find them empty.
        EXPECT_EQ(1000, target.CopyFrom(target));
    }
    EXPECT_EQ(1, deaths); // only the source's own note went with it
    // The source has no author, so the target's old one goes: the fields are replaced as a whole
    // and not merged.
    EXPECT_FALSE(target.IsAuthorPresent());
    EXPECT_TRUE(target.IsSoftwareNamePresent());
    EXPECT_EQ("tool", Text(target.GetSoftwareName()));
    EXPECT_EQ(0.5, target.GetGlobalTolerance());
    EXPECT_EQ(nullptr, target.GetLayer(1));
    // Layers are copied, not shared, so this one is still there after the source header has been
    // destroyed.
    ASSERT_NE(nullptr, target.GetLayer(7));
    EXPECT_EQ("seven", Text(target.GetLayer(7)->GetName()));
    EXPECT_EQ(70, target.GetLayer(7)->GetIGESLevel());
    EXPECT_EQ(30, target.GetLayer(3)->GetIGESLevel());

    QxLayerInfo* copy = nullptr;
    ASSERT_EQ(1000, target.GetLayer(3)->MakeCopy(copy));
    EXPECT_EQ("three", Text(copy->GetName()));
    EXPECT_EQ(30, copy->GetIGESLevel());
    delete copy;
}

TEST(QxHeader, FailedGrowthLeavesTheObjectWithTheCaller)
{
    int deaths = 0;
    TestNote* note = new TestNote("n", &deaths);
    QxLayerInfo* layer = Layer("l", 4);
    ReportCapture capture;
    {
        QxHeaderInfo header;
        // The note and the layer were made before this line, so only the header's own growth can
        // fail.
        QxAllocationHook previous = QxSetAllocationHook(&RefuseAll);
        EXPECT_EQ(1002, header.AddNote(note));
        EXPECT_EQ(1002, header.AddLayer(9, layer));
        QxSetAllocationHook(previous);
        EXPECT_EQ(nullptr, header.GetLayer(9));
    }
    // The header has been destroyed by now. Had it kept the note despite the failure, the deletion
    // further down would be the second one.
    EXPECT_EQ(0, deaths); // still the caller's
    delete note;
    delete layer;
    QxLayerInfo named;
    EXPECT_EQ(1002, named.SetName(QxStdString((char const*)nullptr)));
    // A failed SetName leaves the layer with a sound name, so later readers do not meet the error.
    EXPECT_EQ(1000, QxFOIsOkay(named.GetName()));
}

// ===========================================================================
// Import and export options records
// ===========================================================================

class CountedSorter : public QxKalyxSimpleReceptacleFaceSorter {
public:
    explicit CountedSorter(int* deaths) : deaths(deaths) {}
    ~CountedSorter() override { ++*deaths; }
    long SortIntoPosition(GkTA<GkBrep*>&, GkBrep*) override { return 1000; }
    int* deaths;
};

TEST(QxOptions, FieldsAbsentUntilSetAndPointersStayTheHosts)
{
    int deaths = 0;
    // These objects live on the stack, so an options record that deleted them would break the
    // program and also raise the count.
    CountedSorter sorter(&deaths);
    StringInput input("x");
    RecordingOutput sink;
    {
        QxImportOptions in;
        EXPECT_FALSE(in.inputSource.IsDataPresent());
        EXPECT_FALSE(in.toleranceOverride.IsDataPresent());
        EXPECT_FALSE(in.splitCurves.IsDataPresent());
        EXPECT_FALSE(in.faceSorter.IsDataPresent());
        EXPECT_FALSE(in.extraText4.IsDataPresent());
        EXPECT_EQ(1000, QxFOIsOkay(in.extraText1));
        in.faceSorter = &sorter;
        in.inputSource = &input;
        // Whether a field was set is kept apart from its value, so an option switched off
        // explicitly differs from one left to the default.
        in.splitCurves = false;
        in.extraText2 = QxStdString("t");
        EXPECT_TRUE(in.faceSorter.IsDataPresent());
        EXPECT_EQ(&sorter, in.faceSorter.Get());
        EXPECT_FALSE(in.splitCurves.Get());
        EXPECT_EQ(1000, QxFOIsOkay(in.extraText2));

        QxExportOptions out;
        EXPECT_FALSE(out.outputSink.IsDataPresent());
        EXPECT_FALSE(out.satVersion.IsDataPresent());
        EXPECT_FALSE(out.analyticSurfaces.IsDataPresent());
        out.outputSink = &sink;
        out.satVersion = 700;
        EXPECT_EQ(700, out.satVersion.Get());
    }
    // The sorter is still alive here, so the zero shows that the end of the records did not
    // destroy it.
    EXPECT_EQ(0, deaths);
}

// ===========================================================================
// Fixed-width fields and colour numbers
// ===========================================================================

TEST(QxFixedFields, LenientAndStrictValues)
{
    struct Lenient {
        char const* field;
        int value;
    };
    // Characters ahead of the number are skipped, as in A12, and the number ends at the first
    // character that is no digit, so 1 2 gives 1. A minus must touch its digits: "-  3" gives 0.
    // Values beyond int stop at the nearest limit.
    Lenient const lenient[] = {{"  12", 12}, {"+7", 7}, {"A12", 12}, {"1 2", 1}, {"-  3", 0},
                               {"    ", 0},  {"", 0},   {"  -45x", -45}, {"99999999999", INT32_MAX},
                               {"-99999999999", INT32_MIN}};
    for (Lenient const& c : lenient) {
        EXPECT_EQ(c.value, FixedStringToInt(c.field)) << c.field;
        EXPECT_EQ(c.value, FixedStringToInt(QxStdString(c.field))) << c.field;
    }
    EXPECT_EQ(0, FixedStringToInt((char const*)nullptr));

    struct Strict {
        char const* field;
        unsigned int width;
        bool accepted;
        int value;
    };
    // The text must have exactly the given width and hold only leading blanks, an optional minus
    // and digits up to the last column. An empty field and a lone minus count as 0. A plus, a
    // blank after a digit and a value beyond int are refused.
    Strict const strict[] = {
        {"    -123", 8, true, -123}, {"  12  ", 6, false, 0}, {"12", 3, false, 0},  {"      ", 6, true, 0},
        {"     -", 6, true, 0},      {"+12", 3, false, 0},    {"1 2", 3, false, 0}, {"00042", 5, true, 42},
        {"99999999999", 11, false, 0}, {"-2147483648", 11, true, INT32_MIN},
    };
    for (Strict const& c : strict) {
        int value = 555;
        EXPECT_EQ(c.accepted, FixedStringToInt(QxStdString(c.field), c.width, value)) << c.field;
        // The preset 555 must come through a refusal unchanged, so a caller can keep a default
        // there.
        EXPECT_EQ(c.accepted ? c.value : 555, value) << c.field;
    }
}

TEST(QxFixedFields, ColumnRanges)
{
    // Sixteen columns counted from zero, with the 1 in column 7 and the 2 in column 15.
    QxStdString line("       1       2");
    EXPECT_EQ(2, FieldToInt(line, 8, 8));
    EXPECT_EQ(1, FieldToInt(line, 0, 8));
    // The x stands in column 8, just behind the field, and must not be looked at.
    EXPECT_EQ(0, FieldToInt(QxStdString("        x"), 0, 8));
    EXPECT_EQ(2, FieldToInt(line, 12, 14)); // past the end of the line counts as blank
    EXPECT_EQ(0, FieldToInt(line, 40, 8));
}

TEST(QxFixedFields, FieldsOfEveryForm)
{
    struct Case {
        std::string field;
        int value;
    };
    // The lenient rules again, now on a range of columns. A plus may stand apart from its digits,
    // but a minus may not: "  +   12" gives 12 and "  -   3 " gives 0. The row with a zero byte
    // stops there, so the 9 behind it does not count.
    Case const cases[] = {
        {"       7", 7},        {"      -7", -7},       {"00000012", 12},      {"12345678", 12345678},
        {"  +   12", 12},       {"     12 ", 12},       {"       -", 0},       {"  --5   ", 0},
        {"  -   3 ", 0},        {"  A12   ", 12},       {"1 2     ", 1},       {"        ", 0},
        {std::string("  1\0 9  ", 8), 1}, {"99999999999999", INT32_MAX}, {"-9999999999999", INT32_MIN},
        {"   -2147483648", INT32_MIN},
    };
    for (Case const& c : cases) {
        // Built with the length so that the row with the zero byte arrives whole.
        QxStdString line(c.field.data(), static_cast<std::uint32_t>(c.field.size()));
        unsigned int width = std::min<unsigned int>(14u, static_cast<unsigned int>(c.field.size()));
        EXPECT_EQ(c.value, FieldToInt(line, 0, width)) << c.field;
    }
}

TEST(QxFixedFields, FormattedFields)
{
    EXPECT_EQ("     42", Text(IntToFixedString(42, 7, false)));
    EXPECT_EQ("0000042", Text(IntToFixedString(42, 7, true)));
    EXPECT_EQ("1234567", Text(IntToFixedString(1234567, 7, false)));
    // The zeros are filled in ahead of the finished text, so they come before the minus sign.
    EXPECT_EQ("00-5", Text(IntToFixedString(-5, 4, true)));
    EXPECT_EQ("a" + std::string(71, ' '), Text(PadString(QxStdString("a"), 72)));
    EXPECT_EQ("a" + std::string(71, ' '), Text(PadString("a", 72)));
    EXPECT_EQ("abc", Text(PadString("abc", 3)));
    EXPECT_EQ("      12", Text(PadStringRightJustified(QxStdString("12"), 8)));
    EXPECT_EQ("12", Text(PadStringRightJustified(QxStdString("12"), 2)));
    // Only PadTruncateString cuts; a text that already has the width comes back unchanged.
    EXPECT_EQ("abcde", Text(PadTruncateString(QxStdString("abcdefgh"), 5)));
    EXPECT_EQ("ab   ", Text(PadTruncateString(QxStdString("ab"), 5)));
    EXPECT_EQ("abcde", Text(PadTruncateString(QxStdString("abcde"), 5)));

    ReportCapture capture;
    QxStdString broken((char const*)nullptr);
    // These functions return the string itself, so the error state of the result is the only way
    // to report a bad input.
    EXPECT_EQ(1002, QxFOIsOkay(PadString(broken, 5)));
    EXPECT_EQ(1002, QxFOIsOkay(PadStringRightJustified(broken, 5)));
    EXPECT_EQ(1002, QxFOIsOkay(PadTruncateString(broken, 5)));
    EXPECT_EQ(1002, QxFOIsOkay(PadString((char const*)nullptr, 5)));
}

TEST(QxColours, PaletteEntries)
{
    struct Case {
        int number;
        unsigned int r, g, b;
    };
    // Numbers repeat after 256, so 263 gives the same colour as 7.
    Case const cases[] = {
        {0, 0, 0, 0},          {1, 254, 0, 0},     {7, 254, 254, 254},  {263, 254, 254, 254}, {8, 84, 84, 84},
        {9, 170, 170, 170},    {11, 254, 129, 129}, {21, 254, 157, 129}, {44, 153, 117, 0},    {141, 129, 222, 254},
        {249, 52, 28, 32},     {250, 72, 72, 72},   {255, 254, 254, 254},
    };
    for (Case const& c : cases) {
        // Preset to 9, a value that occurs in no expected colour, so a channel left unset would
        // show.
        unsigned int r = 9, g = 9, b = 9;
        GetIntColor(c.number, r, g, b);
        EXPECT_EQ(c.r, r) << c.number;
        EXPECT_EQ(c.g, g) << c.number;
        EXPECT_EQ(c.b, b) << c.number;
    }
    // Every channel of every entry is one of the palette's levels.
    unsigned int const levels[] = {0,   12,  24,  28,  32,  40,  44,  52,  64,  72,  76,  84,  89,  97,  101,
                                   105, 109, 117, 129, 133, 145, 153, 157, 170, 182, 190, 206, 218, 222, 254};
    for (int n = 0; n < 256; ++n) {
        unsigned int rgb[3];
        GetIntColor(n, rgb[0], rgb[1], rgb[2]);
        for (unsigned int v : rgb)
            EXPECT_NE(std::end(levels), std::find(std::begin(levels), std::end(levels), v)) << n;
    }
}

// A negative colour number wraps into the palette instead of reading outside it.
TEST(QxColours, NegativeNumbersWrap)
{
    for (int number : {-1, -256, -257, -1000, INT32_MIN}) {
        unsigned int r, g, b, r2, g2, b2;
        GetIntColor(number, r, g, b);
        // The remainder of a negative number is negative in C++, so 256 is added and the remainder
        // taken again: -257 gives -1 and then 255, while -256 gives 0 and then 256, which the
        // second remainder brings back to 0.
        int wrapped = ((number % 256) + 256) % 256;
        GetIntColor(wrapped, r2, g2, b2);
        EXPECT_EQ(r2, r) << number;
        EXPECT_EQ(g2, g) << number;
        EXPECT_EQ(b2, b) << number;
    }
    unsigned int r, g, b;
    // -255 + 256 = 1, the entry whose colour is known from the table above.
    GetIntColor(-255, r, g, b);
    EXPECT_EQ(254u, r); // entry 1, red
    EXPECT_EQ(0u, g);
}

} // namespace
