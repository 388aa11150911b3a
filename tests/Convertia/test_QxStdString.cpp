/*
 * Tests a string that reports failure through its state instead of exceptions. Construction from
 * text and the changing operators leave a flag set, QxFOIsOkay clears it and answers 1000 or 1002,
 * and reading before that check ends the process. A null text, a failed allocation or an oversized
 * length gives a lasting error state that passes on to copies and sums. The last group covers
 * short texts shared between strings: holders read one common copy, and a change first has to give
 * the string its own block.
 */
#include "QxStdString.h"

#include "Modelcore/support/GkTestSupport.h"
#include "support/QxTestAllocation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::ExitedWithCode;

// The text of a checked string as a std::string (embedded zeros kept).
std::string Bytes(QxStdString const& s)
{
    // The check must come before begin() and end(). It also makes this helper unfit for strings in
    // the error state, whose 1002 would fail the test.
    EXPECT_EQ(1000, QxFOIsOkay(s));
    return std::string(s.begin(), s.end());
}

TEST(QxStdString, DefaultIsFreshAndReadable)
{
    QxStdString s;
    EXPECT_TRUE(s.NotDirty());
    EXPECT_EQ(0u, s.size());
    EXPECT_STREQ("", s.c_str());
    // A default string owns no block, yet c_str() returns a readable empty text and not this null
    // pointer.
    EXPECT_EQ(nullptr, s.storage);
    EXPECT_EQ(0u, s.capacity);
    EXPECT_EQ(nullptr, s.begin());
    EXPECT_EQ(s.begin(), s.end());
    EXPECT_FALSE(s.InError());
}

TEST(QxStdString, EmptyTextNeedsACheckAndHoldsABlock)
{
    QxStdString s("");
    EXPECT_FALSE(s.NotDirty());
    EXPECT_EQ(1000, QxFOIsOkay(s));
    EXPECT_TRUE(s.NotDirty());
    EXPECT_EQ(0u, s.size());
    EXPECT_STREQ("", s.c_str());
    // Even an empty text takes the smallest block, room for 7 characters plus the terminator. This
    // sets it apart from a default string, whose capacity is 0.
    EXPECT_EQ(7u, s.capacity);
}

TEST(QxStdString, Constructors)
{
    QxStdString fromText("abc");
    EXPECT_EQ("abc", Bytes(fromText));
    EXPECT_EQ(7u, fromText.capacity);

    // A null pointer is accepted when the length is 0, as nothing is read from it; no block is
    // taken either. With length 2 the same pointer gives the error state.
    QxStdString zeroLength(static_cast<char const*>(nullptr), 0u);
    EXPECT_FALSE(zeroLength.NotDirty());
    EXPECT_EQ(1000, QxFOIsOkay(zeroLength));
    EXPECT_EQ(nullptr, zeroLength.storage);
    EXPECT_EQ(0u, zeroLength.capacity);

    QxStdString repeated(3u, 'x');
    EXPECT_EQ("xxx", Bytes(repeated));
    QxStdString none(0u, 'x');
    EXPECT_EQ("", Bytes(none));
    EXPECT_EQ(7u, none.capacity);

    QxStdString copy(fromText);
    EXPECT_FALSE(copy.NotDirty());
    EXPECT_EQ("abc", Bytes(copy));
    // The copy has its own block, so later changes to one string cannot reach the other.
    EXPECT_NE(fromText.storage, copy.storage);

    QxStdString fresh;
    // Copying does not reproduce the blockless state: the copy of a default string holds an empty
    // text in a block of 7.
    QxStdString copyOfFresh(fresh);
    EXPECT_EQ("", Bytes(copyOfFresh));
    EXPECT_EQ(7u, copyOfFresh.capacity);
}

// The length is given and not searched for, so the zero byte is an ordinary character. Comparing
// with "a" has to use the stored length of 3, since a comparison that stopped at the zero would
// call them equal.
TEST(QxStdString, EmbeddedZeroByte)
{
    QxStdString s("a\0b", 3u);
    ASSERT_EQ(1000, QxFOIsOkay(s));
    EXPECT_EQ(3u, s.size());
    EXPECT_FALSE(s == "a");
    EXPECT_TRUE(s != "a");
    EXPECT_EQ(1u, std::strlen(s.c_str()));
    EXPECT_EQ('b', s[2]);
}

TEST(QxStdString, Substring)
{
    QxStdString hello("hello");
    ASSERT_EQ(1000, QxFOIsOkay(hello));
    // The count 0xFFFFFFFF stands for all that is left. Position 1 of "hello" leaves "ello", and
    // position 5, just past the last character, is still allowed and leaves an empty text.
    EXPECT_EQ("ello", Bytes(QxStdString(hello, 1u, 0xFFFFFFFFu)));
    QxStdString tail(hello, 5u, 0xFFFFFFFFu);
    EXPECT_EQ("", Bytes(tail));
    EXPECT_EQ(7u, tail.capacity);
    EXPECT_EQ("ll", Bytes(QxStdString(hello, 2u, 2u)));
}

// Capacity counts characters without the terminator. 3 + 5 = 8 exceeds 7 and doubles it to 14; 8 +
// 8 = 16 exceeds 14 and doubles it to 28.
TEST(QxStdString, GrowthDoublesFromTheFirstBlock)
{
    QxStdString s("abc");
    EXPECT_EQ(7u, s.capacity);
    s += "defgh"; // needs 8
    EXPECT_EQ(1000, QxFOIsOkay(s));
    EXPECT_EQ(14u, s.capacity);
    s += "ijklmnop"; // needs 16
    EXPECT_EQ(1000, QxFOIsOkay(s));
    EXPECT_EQ(28u, s.capacity);

    QxStdString t("abcdefg");
    t += 'h';
    EXPECT_EQ(14u, t.capacity);
    EXPECT_EQ("abcdefgh", Bytes(t));

    // Length 6 of capacity 7: growing to 7 takes a new block of the same capacity.
    QxStdString u("abcdef");
    // Makes no request fail and only records them. It is created after u, so the block of the
    // constructor is not in the list.
    AllocationFailures observe(0);
    u += 'g';
    EXPECT_EQ(7u, u.capacity);
    ASSERT_EQ(1u, observe.Requests().size());
    // Eight bytes are 7 characters and the terminator.
    EXPECT_EQ(8u, observe.Requests()[0]);
    EXPECT_EQ("abcdefg", Bytes(u));
}

// One append may need several doublings: 3 + 12 = 15 passes both 7 and 14, so the capacity goes to
// 28 in a single step.
TEST(QxStdString, FifteenCharactersFromThreeGiveTwentyEight)
{
    QxStdString s("abc");
    s += "defghijklmno";
    ASSERT_EQ(1000, QxFOIsOkay(s));
    EXPECT_EQ(15u, s.size());
    EXPECT_EQ(28u, s.capacity);
}

TEST(QxStdString, AppendToItself)
{
    QxStdString s("ab");
    // Source and target are one object, so the length to append must be fixed before the string
    // grows; otherwise the end would run away from the copy.
    s += s;
    EXPECT_EQ("abab", Bytes(s));
    for (int i = 0; i < 3; ++i)
        s += s; // grows each time
    // The lengths run 2, 4, 8, 16, 32. The append of 2 fits the first block of 7, while the three
    // in the loop need capacities of 14, 28 and 56.
    EXPECT_EQ("abababababababababababababababab", Bytes(s));
}

TEST(QxStdString, CTextFromTheOwnBlock)
{
    QxStdString s("abcdefg"); // capacity 7, full
    ASSERT_EQ(1000, QxFOIsOkay(s));
    s += s.c_str(); // grows: the text must be read before the old block goes
    EXPECT_EQ("abcdefgabcdefg", Bytes(s));

    QxStdString t("abcdefghijklmn"); // capacity 14, full
    ASSERT_EQ(1000, QxFOIsOkay(t));
    // Source and target overlap in the same block, shifted by one character, so the copy must
    // allow for overlap. c_str() is valid here because the string was checked above.
    t = t.c_str() + 1;
    EXPECT_EQ("bcdefghijklmn", Bytes(t));
    t = t.c_str();
    EXPECT_EQ("bcdefghijklmn", Bytes(t));
}

TEST(QxStdString, AssignmentForms)
{
    QxStdString s("hello");
    QxStdString t;
    t = s;
    EXPECT_FALSE(t.NotDirty());
    EXPECT_EQ("hello", Bytes(t));
    t = "x";
    EXPECT_EQ("x", Bytes(t));
    EXPECT_EQ(7u, t.capacity); // growth never shrinks
    char* block = t.storage;
    // Self-assignment keeps the block and the text but still sets the flag, so the caller's habit
    // of checking after each assignment holds without exception.
    t = t;
    EXPECT_FALSE(t.NotDirty());
    EXPECT_EQ(block, t.storage);
    EXPECT_EQ("x", Bytes(t));
}

TEST(QxStdString, NullTextGivesTheStickyErrorState)
{
    QxStdString s(static_cast<char const*>(nullptr));
    EXPECT_TRUE(s.InError());
    EXPECT_EQ(1002, QxFOIsOkay(s));
    EXPECT_STREQ("", s.c_str());
    EXPECT_EQ(0u, s.size());
    // Assigning a good text does not repair the string. A run of operations can therefore be
    // checked once at its end without losing an earlier failure.
    s = "a";
    EXPECT_EQ(1002, QxFOIsOkay(s));
    s += "b";
    s += 'c';
    s += QxStdString("d");
    EXPECT_EQ(1002, QxFOIsOkay(s));
    EXPECT_EQ(nullptr, s.storage);
    // Null storage with capacity 1 marks the error state. A default string also has null storage
    // but capacity 0, and an owned block starts at 7, so the three cannot be confused.
    EXPECT_EQ(1u, s.capacity);
    EXPECT_EQ(0u, s.used);

    // A string that was good until now enters the error state too, whether the null text is
    // assigned or appended.
    QxStdString good("fine");
    good = static_cast<char const*>(nullptr);
    EXPECT_EQ(1002, QxFOIsOkay(good));
    QxStdString appended("fine");
    appended += static_cast<char const*>(nullptr);
    EXPECT_EQ(1002, QxFOIsOkay(appended));
    QxStdString pointerAndLength(static_cast<char const*>(nullptr), 2u);
    EXPECT_EQ(1002, QxFOIsOkay(pointerAndLength));
}

// An error in any source reaches the result by assignment, by copy construction and by append, so
// checking the final string is enough.
TEST(QxStdString, ErrorStatePassesThroughAssignmentAndCopies)
{
    QxStdString bad(static_cast<char const*>(nullptr));
    QxStdString good("fine");
    good = bad;
    EXPECT_TRUE(good.InError());
    EXPECT_EQ(nullptr, good.storage);
    EXPECT_EQ(1002, QxFOIsOkay(good));

    QxStdString copy(bad); // the source's flag is not asserted
    EXPECT_EQ(1002, QxFOIsOkay(copy));
    QxStdString other("x");
    other += bad;
    EXPECT_EQ(1002, QxFOIsOkay(other));
}

TEST(QxStdString, FailedAllocationGivesTheErrorState)
{
    {
        AllocationFailures fail(1);
        QxStdString s("abc");
        EXPECT_EQ(1002, QxFOIsOkay(s));
    }
    QxStdString grow("abcdefg");
    {
        AllocationFailures fail(1);
        grow += 'h';
    }
    EXPECT_EQ(1002, QxFOIsOkay(grow));
    // The old text is given up as well: a failed append does not leave "abcdefg" behind.
    EXPECT_EQ(nullptr, grow.storage);
    EXPECT_EQ(1u, grow.capacity);

    // Built and checked before the failures are switched on, so the cases below fail in their own
    // requests only. Its 18 characters need a block of 28.
    QxStdString source("a long enough text");
    ASSERT_EQ(1000, QxFOIsOkay(source));
    // skip is the number of requests that succeed before the one that fails. For "assign" the
    // first request belongs to the string being assigned to. For "plus-append" the copy of the
    // left side succeeds, and the append then fails because 18 + 18 = 36 characters outgrow 28.
    struct Case {
        char const* name;
        long skip;
    } const cases[] = {{"copy", 0}, {"count", 0}, {"assign", 1}, {"substring", 0}, {"plus", 0}, {"plus-append", 1}};
    for (Case const& c : cases) {
        AllocationFailures fail(1, c.skip);
        std::string name = c.name;
        if (name == "copy") {
            QxStdString s(source);
            EXPECT_EQ(1002, QxFOIsOkay(s)) << name;
        } else if (name == "count") {
            QxStdString s(3u, 'x');
            EXPECT_EQ(1002, QxFOIsOkay(s)) << name;
        } else if (name == "assign") {
            QxStdString s("x");
            s = source;
            EXPECT_EQ(1002, QxFOIsOkay(s)) << name;
        } else if (name == "substring") {
            QxStdString s(source, 2u, 3u);
            EXPECT_EQ(1002, QxFOIsOkay(s)) << name;
        } else if (name == "plus") {
            QxStdString s = source + "x";
            EXPECT_EQ(1002, QxFOIsOkay(s)) << name;
        } else {
            QxStdString s = source + source;
            EXPECT_EQ(1002, QxFOIsOkay(s)) << name;
        }
    }
}

TEST(QxStdString, OversizedLengthGivesTheErrorStateNotAnExit)
{
    AllocationFailures observe(0);
    QxStdString repeated(2147483647u, 'x');
    EXPECT_EQ(1002, QxFOIsOkay(repeated));
    // The length claims far more than the literal holds, so it has to be refused before any
    // character is read.
    QxStdString counted("abc", 0xFFFFFFFFu);
    EXPECT_EQ(1002, QxFOIsOkay(counted));
    EXPECT_TRUE(observe.Requests().empty()); // refused before any block is asked for
}

TEST(QxStdString, Comparison)
{
    QxStdString abc("abc"), abd("abd"), ab("ab"), abc2("abc"), empty, bad(static_cast<char const*>(nullptr));
    // Bytes compare as unsigned values. Where char is signed, 200 is stored as a negative number
    // and would sort before 100.
    char const high[] = {char(200), 0};
    char const low[] = {char(100), 0};
    QxStdString h(high), l(low);
    // The comparisons read their operands, so each string is checked first. The result is not
    // compared with 1000 because bad answers 1002.
    for (QxStdString* s : {&abc, &abd, &ab, &abc2, &empty, &bad, &h, &l})
        QxFOIsOkay(*s);
    EXPECT_TRUE(abc < abd);
    EXPECT_FALSE(abd < abc);
    // A text that is the beginning of another sorts before it.
    EXPECT_TRUE(ab < abc);
    EXPECT_FALSE(abc < ab);
    EXPECT_FALSE(abc < abc2);
    EXPECT_TRUE(l < h);
    EXPECT_FALSE(h < l);
    EXPECT_TRUE(abc == abc2);
    EXPECT_FALSE(abc != abc2);
    EXPECT_TRUE(abc != abd);
    EXPECT_TRUE(abc != ab);
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE(abc != "abcd");
    EXPECT_TRUE(empty == bad); // an error state compares as empty
    EXPECT_TRUE(empty == "");
    // Neither is less than the other, which agrees with their being equal above; a sorted
    // container needs both to hold.
    EXPECT_FALSE(empty < bad);
}

TEST(QxStdString, ReadingAndFind)
{
    QxStdString s("abc");
    ASSERT_EQ(1000, QxFOIsOkay(s));
    EXPECT_EQ(3u, s.length());
    EXPECT_EQ('b', static_cast<QxStdString const&>(s)[1]);
    // The reference cannot tell the string about the write, so the flag stays clear and the new
    // character is readable at once.
    s[1] = 'x'; // writes through without setting the flag
    EXPECT_TRUE(s.NotDirty());
    EXPECT_STREQ("axc", s.c_str());
    // 0xFFFFFFFF means not found. A default string gives the same answer although it has no block
    // to search.
    EXPECT_EQ(0xFFFFFFFFu, s.find('z'));
    EXPECT_EQ(1u, s.find('x'));
    EXPECT_EQ(0xFFFFFFFFu, QxStdString().find('a'));
    std::ostringstream out;
    out << s;
    EXPECT_EQ("axc", out.str());
}

TEST(QxStdString, Erase)
{
    QxStdString s("abc");
    ASSERT_EQ(1000, QxFOIsOkay(s));
    s.erase(1u, 1u);
    // Erasing only moves characters down inside the block and needs no memory, so no check is due
    // and the capacity stays.
    EXPECT_TRUE(s.NotDirty());
    EXPECT_STREQ("ac", s.c_str());
    EXPECT_EQ(7u, s.capacity);

    QxStdString t("hello");
    ASSERT_EQ(1000, QxFOIsOkay(t));
    // The iterator form counts from the given place: dropping 3 characters after the "h" of
    // "hello" leaves "ho".
    t.erase(t.begin() + 1, 3u);
    EXPECT_STREQ("ho", t.c_str());
    t.erase(0, 2u);
    EXPECT_EQ(0u, t.size());
}

TEST(QxStdString, Concatenation)
{
    QxStdString a("ab"), b("cd");
    QxFOIsOkay(a);
    // b has not been checked, which the right operand does not need. The sum is a new string and
    // needs its own check.
    QxStdString sum = a + b;
    EXPECT_FALSE(sum.NotDirty());
    EXPECT_EQ("abcd", Bytes(sum));
    EXPECT_EQ("xyab", Bytes("xy" + a));
    EXPECT_EQ("abxy", Bytes(a + "xy"));
    EXPECT_EQ("abz", Bytes(a + 'z'));
    // Either side can spoil the sum: a null text or a string in the error state gives 1002 on the
    // left as on the right.
    EXPECT_EQ(1002, QxFOIsOkay(static_cast<char const*>(nullptr) + a));
    EXPECT_EQ(1002, QxFOIsOkay(a + static_cast<char const*>(nullptr)));
    QxStdString bad(static_cast<char const*>(nullptr));
    EXPECT_EQ(1002, QxFOIsOkay(a + bad));
    EXPECT_EQ(1002, QxFOIsOkay(bad + a));
}

// The first case reads a string that was never checked. The others break a range or pointer rule,
// or take a substring of an unchecked string, where the constructor has no valid length to work
// with.
TEST(QxStdStringDeathTest, BrokenPreconditionsEndTheProcess)
{
    char const* const where = "Assertation failure in QxStdString, line ";
    EXPECT_EXIT(
        {
            QxStdString s("abc");
            s.size();
        },
        ExitedWithCode(1), where);
    // Position 2 plus count 2 gives 4, past the length of 3. The range must fit and is not cut
    // short.
    EXPECT_EXIT(
        {
            QxStdString s("abc");
            QxFOIsOkay(s);
            s.erase(2u, 2u);
        },
        ExitedWithCode(1), where);
    // The terminator lies at index 3, but indexes stop at size() - 1.
    EXPECT_EXIT(
        {
            QxStdString s("abc");
            QxFOIsOkay(s);
            s[3];
        },
        ExitedWithCode(1), where);
    EXPECT_EXIT(
        {
            QxStdString s("abc");
            QxFOIsOkay(s);
            (void)(s == static_cast<char const*>(nullptr));
        },
        ExitedWithCode(1), where);
    EXPECT_EXIT(
        {
            QxStdString s("hello");
            QxStdString sub(s, 1u, 2u);
        },
        ExitedWithCode(1), where);
    // 4 + 2 = 6 exceeds the length of 5. Only the count 0xFFFFFFFF is taken as the rest of the
    // string.
    EXPECT_EXIT(
        {
            QxStdString s("hello");
            QxFOIsOkay(s);
            QxStdString sub(s, 4u, 2u);
        },
        ExitedWithCode(1), where);
}

} // namespace

namespace {

// A string holding a shared copy of text (checked).
QxStdString SharedCopy(char const* text)
{
    QxStdString s;
    // Sharing is possible only into an empty string, so a default one is used. The result is
    // tested because a refused text would leave it empty.
    EXPECT_TRUE(QxStdStringShare(s, text, static_cast<std::uint32_t>(std::strlen(text))));
    EXPECT_EQ(1000, QxFOIsOkay(s));
    return s;
}

} // namespace

TEST(QxStdStringShared, EqualShortTextsShareOneCopy)
{
    QxStdString a = SharedCopy("NONE"), b = SharedCopy("NONE");
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_TRUE(QxIsSharedText(a.c_str()));
    // Looking the text up directly leads to the same address, so equal shared texts can be
    // compared by pointer.
    EXPECT_EQ(QxSharedText("NONE", 4), a.c_str());
    EXPECT_EQ("NONE", Bytes(a));
    QxStdString other = SharedCopy("NONE2");
    EXPECT_NE(a.c_str(), other.c_str());
    // A copy of a shared string shares too; an owned string is no shared text.
    QxStdString copy(a);
    EXPECT_EQ(1000, QxFOIsOkay(copy));
    EXPECT_EQ(a.c_str(), copy.c_str());
    // Built the usual way, the same characters go into a private block, so equal content alone
    // does not make a text shared.
    QxStdString owned("NONE");
    EXPECT_EQ(1000, QxFOIsOkay(owned));
    EXPECT_FALSE(QxIsSharedText(owned.c_str()));
    EXPECT_FALSE(QxIsSharedText(nullptr));
}

TEST(QxStdStringShared, OnlyShortTextsWithoutZerosIntoEmptyStrings)
{
    QxStdString s;
    // Refusals are harmless: s stays empty after each and still accepts a text later. Length 0, a
    // zero byte and 25 characters are refused; 24 is the longest length accepted.
    EXPECT_FALSE(QxStdStringShare(s, "", 0));
    EXPECT_FALSE(QxStdStringShare(s, "a\0b", 3));
    std::string longText(25, 'x');
    EXPECT_FALSE(QxStdStringShare(s, longText.c_str(), 25));
    EXPECT_TRUE(QxStdStringShare(s, longText.c_str(), 24));
    QxStdString full("abc");
    // A string that already holds text is refused and keeps it.
    EXPECT_FALSE(QxStdStringShare(full, "def", 3));
    EXPECT_EQ("abc", Bytes(full));
}

// Every way of changing a string that holds a shared text leaves the shared
// text, and so every other holder of it, as it was.
TEST(QxStdStringShared, ChangesNeverReachTheSharedText)
{
    // One way of changing a string and the text it must lead to, starting from "ONEXX".
    struct Case {
        char const* what;
        std::function<void(QxStdString&)> change;
        char const* expected;
    };
    std::vector<Case> cases = {
        {"append a character", [](QxStdString& s) { s += 'X'; }, "ONEXXX"},
        {"append text", [](QxStdString& s) { s += "XY"; }, "ONEXXXY"},
        {"append itself", [](QxStdString& s) { s += s; }, "ONEXXONEXX"},
        {"write through []", [](QxStdString& s) { s[0] = 'Z'; }, "ZNEXX"},
        {"write through begin", [](QxStdString& s) { *s.begin() = 'Z'; }, "ZNEXX"},
        {"erase", [](QxStdString& s) { s.erase(0u, 2u); }, "EXX"},
        {"assign text", [](QxStdString& s) { s = "fresh"; }, "fresh"},
        {"assign its own tail", [](QxStdString& s) { s = s.c_str() + 3; }, "XX"},
        {"assign an owned string", [](QxStdString& s) { s = QxStdString("own"); }, "own"},
    };
    for (Case const& c : cases) {
        // Both strings start on the same shared address, so a change that wrote in place would
        // show up in holder.
        QxStdString holder = SharedCopy("ONEXX"), s = SharedCopy("ONEXX");
        EXPECT_EQ(1000, QxFOIsOkay(holder));
        // The checks come before the change because indexing and c_str() inside it read the
        // string.
        EXPECT_EQ(1000, QxFOIsOkay(s));
        c.change(s);
        EXPECT_EQ(c.expected, Bytes(s)) << c.what;
        EXPECT_EQ("ONEXX", Bytes(holder)) << c.what;
        // Looks the text up anew, which would catch a shared copy altered behind an unchanged
        // holder.
        EXPECT_STREQ("ONEXX", QxSharedText("ONEXX", 5)) << c.what;
    }
}

TEST(QxStdStringShared, AssigningASharedStringReleasesTheOwnedBlock)
{
    QxStdString s("a much longer text than any shared one");
    EXPECT_EQ(1000, QxFOIsOkay(s));
    QxStdString shared = SharedCopy("short");
    s = shared;
    EXPECT_EQ(1000, QxFOIsOkay(s));
    // s now points at the shared text in place of its former block, which it has to give back
    // itself.
    EXPECT_EQ(shared.c_str(), s.c_str());
    // Appending must move s to a block of its own first; written in place, it would turn "short"
    // into "short!" for the other holder.
    s += "!";
    EXPECT_EQ("short!", Bytes(s));
    EXPECT_EQ("short", Bytes(shared));
}
