// Token readers of both forms, the text writer, the string-keyed map, values
// and nodes.

#include "QxParasolidFile.h"
#include "support/MemoryStreams.h"
#include "support/ParasolidTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using qxtest::MemoryInput;
using qxtest::PsBytes;
using qxtest::TextSink;

namespace {

// A text token reader over a text, with the character reader kept for
// looking at what is left.
struct TextTokens {
    // The members refer to one another: tokens is bound to characters, and characters reads from
    // input once attached. Input must therefore be declared before characters and characters
    // before tokens, and the struct must stay where it was built while it is in use.
    explicit TextTokens(std::string text) : input(std::move(text)), characters(false)
    {
        characters.AttachInput(input);
    }
    MemoryInput input;
    QxLowLevelAsciiReader characters;
    QxParasolidASCIIInput tokens{characters};
};

// The same arrangement for the binary form. The byte strings of these tests put the high byte
// first, so "\x00\x05" means 5, and the reader has to swap bytes on a host that stores the low
// byte first.
struct BinaryTokens {
    explicit BinaryTokens(std::string bytes) : input(std::move(bytes))
    {
        converted.reset(new QxLowLevelBinaryConversionInput(input));
        binary.AttachInput(*converted);
        // Finds the host's byte order: of the two bytes of the number 1, the one at the lower
        // address is 1 on a little-endian host and 0 on a big-endian one. Only the first case
        // needs the flip.
        std::uint16_t one = 1;
        unsigned char first = 0;
        std::memcpy(&first, &one, 1);
        if (first == 1)
            binary.NeedToFlip();
    }
    MemoryInput input;
    QxStdAutoPtr<QxLowLevelBinaryConversionInput> converted;
    QxLowLevelBinaryReader binary;
    QxParasolidNeutralBinaryInput tokens{binary};
};

} // namespace

// Setting a known key again overwrites its value, so two calls leave one entry holding 2. The
// caller's key string is changed afterwards and the lookup by the old text must still work, which
// it could not if the map merely referred to that string.
TEST(ParasolidStringMap, KeepsOneEntryPerKeyInByteOrderAndOwnsItsKeys)
{
    QxStringMap<unsigned int> map;
    QxStdString key("res_linear");
    ASSERT_EQ(map.SetValue(key, 1), 1000);
    ASSERT_EQ(map.SetValue(QxStdString("res_linear"), 2), 1000);
    key = "changed";
    EXPECT_EQ(map.size(), 1u);
    ASSERT_NE(map.Find("res_linear"), map.End());
    EXPECT_EQ(map.Find("res_linear")->second, 2u);

    QxStringMap<QxStdString> order;
    // The order is by character code, not alphabetical: 'A' is 65, 'B' is 66 and 'a' is 97, so the
    // walk gives "ABa" whatever the order of insertion.
    for (char const* k : {"B", "a", "A"})
        ASSERT_EQ(order.SetValue(QxStdString(k), QxStdString(k)), 1000);
    std::string seen;
    for (auto const* e = order.Begin(); e != order.End(); ++e)
        seen += e->first.get();
    EXPECT_EQ(seen, "ABa");
}

TEST(ParasolidTextTokens, NullsAndNumbers)
{
    {
        // A '?' is a complete token and needs no separator after it. The blank that follows is
        // still unread, and the test skips it explicitly before the next number.
        TextTokens t("? 12 ");
        int a = 0, b = 0;
        ASSERT_EQ(t.tokens.ReadInt(a), 1000);
        ASSERT_EQ(t.tokens.SkipWhitespace(), 1000);
        ASSERT_EQ(t.tokens.ReadInt(b), 1000);
        // The null of an integer is a value in the ordinary range of int, not a separate state; a
        // caller has to compare with it.
        EXPECT_EQ(a, -32764);
        EXPECT_EQ(b, 12);
    }
    {
        TextTokens t("? 12 ");
        double d = 0;
        int b = 0;
        ASSERT_EQ(t.tokens.ReadDouble(d), 1000);
        ASSERT_EQ(t.tokens.SkipWhitespace(), 1000);
        ASSERT_EQ(t.tokens.ReadInt(b), 1000);
        EXPECT_EQ(d, -31415800000000.0);
        EXPECT_EQ(b, 12);
    }
    {
        // The narrower kinds keep the low bits of the null.
        TextTokens t("???");
        // Three nulls in a row without blanks are three tokens. As 32 bits, -32764 is 0xFFFF8004:
        // the lowest byte is 4, and read unsigned the whole is 4294967296 - 32764 = 4294934532.
        unsigned char u = 0;
        unsigned int tag = 0, index = 0;
        ASSERT_EQ(t.tokens.ReadUnsignedByte(u), 1000);
        ASSERT_EQ(t.tokens.ReadTag(tag), 1000);
        ASSERT_EQ(t.tokens.ReadPointerIndex(index), 1000);
        EXPECT_EQ(u, 4);
        EXPECT_EQ(tag, 4294934532u);
        EXPECT_EQ(index, 4294934532u);
    }
    {
        // One '?' stands for a whole interval or vector, not for one number of it. The first read
        // fills both ends with the null and leaves 1.5 and 2.5 to the second; the last '?' alone
        // is enough for a vector's three components.
        TextTokens t("?1.5 2.5 ?");
        QxPsInterval a{}, b{};
        QxPsVector v{};
        ASSERT_EQ(t.tokens.ReadInterval(a), 1000);
        ASSERT_EQ(t.tokens.ReadInterval(b), 1000);
        EXPECT_EQ(a.first, -31415800000000.0);
        EXPECT_EQ(a.second, -31415800000000.0);
        EXPECT_EQ(b.first, 1.5);
        EXPECT_EQ(b.second, 2.5);
        ASSERT_EQ(t.tokens.ReadVector(v), 1000);
        EXPECT_EQ(v.z, -31415800000000.0);
    }
}

// Exactly one whitespace character after the digits belongs to the index. Here that is the tab, so
// the next character read is the first of the two blanks. Digits followed directly by something
// else, as in "7x", are refused.
TEST(ParasolidTextTokens, PointerIndexTakesOneSeparator)
{
    TextTokens t("7\t  x");
    unsigned int index = 0;
    ASSERT_EQ(t.tokens.ReadPointerIndex(index), 1000);
    EXPECT_EQ(index, 7u);
    char next = 0;
    ASSERT_EQ(t.tokens.ReadChar(next), 1000);
    EXPECT_EQ(next, ' ');

    TextTokens bad("7x");
    EXPECT_EQ(bad.tokens.ReadPointerIndex(index), 1001);
}

TEST(ParasolidTextTokens, StringsCharactersAndLogicals)
{
    // A string is its length, one separator character and then that many characters. The separator
    // is dropped whatever it is, so the x of "3xabc" is lost and "abc" remains. Length 0 gives an
    // empty string and is no failure.
    struct Case {
        char const* text;
        char const* expected;
    } const cases[] = {{"5 hello", "hello"}, {"3xabc", "abc"}, {"0 ", ""}};
    for (auto const& c : cases) {
        TextTokens t(c.text);
        QxStdString s;
        ASSERT_EQ(t.tokens.ReadShortString(s), 1000) << c.text;
        EXPECT_STREQ(s.c_str(), c.expected) << c.text;
    }
    // The length promises nine characters and three are left: the read fails and does not deliver
    // a shortened string.
    TextTokens cut("9 abc");
    QxStdString s;
    EXPECT_EQ(cut.tokens.ReadLongString(s), 1001);

    // Logicals are single letters without separators, so two of them and a character can stand
    // side by side. Reading 'x' last shows that neither logical took more than its own letter.
    TextTokens t("TFx");
    bool a = false, b = true;
    char c = 0;
    ASSERT_EQ(t.tokens.ReadLogical(a), 1000);
    ASSERT_EQ(t.tokens.ReadLogical(b), 1000);
    ASSERT_EQ(t.tokens.ReadChar(c), 1000);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(c, 'x');
}

TEST(ParasolidBinaryTokens, PointerIndexesLogicalsAndStrings)
{
    // An index is stored one higher, so 5 reads as 4, and a stored 0 wraps round to 4294967295. A
    // negative first short announces a second one: 0xFFFD is -3 and the next short is 2, which
    // gives 3 + 2 * 32767 - 1 = 65536.
    struct Case {
        std::string bytes;
        unsigned int expected;
    } const cases[] = {
        {std::string("\x00\x05", 2), 4u},
        {std::string("\x00\x00", 2), 4294967295u},
        {std::string("\xFF\xFD\x00\x02", 4), 65536u},
        {std::string("\x00\x01", 2), 0u},
    };
    for (auto const& c : cases) {
        BinaryTokens t(c.bytes);
        unsigned int index = 1;
        ASSERT_EQ(t.tokens.ReadPointerIndex(index), 1000);
        EXPECT_EQ(index, c.expected);
    }
    // Writes and reads back the values around the changes of form. 32766 is stored as 32767, the
    // largest positive short, so 32767 is the first to need two shorts. By the same sum 65533 is
    // 32767 + 1 * 32767 - 1 and 65534 is 1 + 2 * 32767 - 1, where the second short steps up.
    for (unsigned int index : {32766u, 32767u, 65533u, 65534u, 65535u, 1000000u}) {
        BinaryTokens two(PsBytes().ptr(index).bytes);
        unsigned int read = 0;
        ASSERT_EQ(two.tokens.ReadPointerIndex(read), 1000);
        EXPECT_EQ(read, index);
    }
    // A logical is one byte and here 2 reads as false while 1 reads as true, so it is not a test
    // for nonzero. The variables start with the opposite values, so a read that stored nothing
    // would show.
    BinaryTokens t(PsBytes().u8(2).u8(1).i16(3).text("abc").i16(-2).u8(7).bytes);
    bool a = true, b = false;
    QxStdString s;
    short n = 0;
    ASSERT_EQ(t.tokens.ReadLogical(a), 1000);
    ASSERT_EQ(t.tokens.ReadLogical(b), 1000);
    ASSERT_EQ(t.tokens.ReadMidString(s), 1000);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_STREQ(s.c_str(), "abc");
    // A negative mid-string length taken unsigned runs past the end: refused.
    EXPECT_EQ(t.tokens.ReadMidString(s), 1001);
    // The refused length was 65534 with one byte left. That byte is gone after the failure, so the
    // reader stands at the end and a further read fails too.
    EXPECT_TRUE(t.tokens.ReachedEnd());
    EXPECT_NE(t.tokens.ReadShortInt(n), 1000);
}

TEST(ParasolidTextWriter, NullsBlanksAndEightyColumns)
{
    {
        QxLowLevelAsciiWriter writer;
        TextSink sink;
        writer.AttachOutput(sink);
        QxParasolidASCIIOutput out(writer);
        // Nulls and logicals are written without a blank after them, while an ordinary number
        // brings its own. The mixed sequence therefore comes out as "?5 T?".
        ASSERT_EQ(out.WriteInt(-32764), 1000);
        ASSERT_EQ(out.WriteInt(5), 1000);
        ASSERT_EQ(out.WriteLogical(true), 1000);
        ASSERT_EQ(out.WriteDouble(-31415800000000.0), 1000);
        writer.Flush();
        EXPECT_EQ(sink.text, "?5 T?");
    }
    {
        QxLowLevelAsciiWriter writer;
        TextSink sink;
        writer.AttachOutput(sink);
        QxParasolidASCIIOutput out(writer);
        // Twenty times "100 " is 80 characters. The last blank would be the 80th, but the line is
        // broken before it: the first line has 19 * 4 + 3 = 79 characters, the newline is at
        // offset 79 and the blank opens the next line.
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(out.WriteInt(100), 1000);
        writer.Flush();
        std::string first = sink.text.substr(0, sink.text.find('\n'));
        EXPECT_EQ(first.size(), 79u);
        EXPECT_EQ(sink.text.substr(80, 1), " ");
    }
    {
        QxLowLevelAsciiWriter writer;
        TextSink sink;
        writer.AttachOutput(sink);
        QxParasolidASCIIOutput out(writer);
        // A raw string gets neither a length nor a blank, and it is broken in its middle as soon
        // as 80 columns are full, leaving five characters for the second line.
        ASSERT_EQ(out.WriteRawString(QxStdString(std::string(85, 'a').c_str())), 1000);
        writer.Flush();
        EXPECT_EQ(sink.text, std::string(80, 'a') + "\n" + std::string(5, 'a'));
    }
}

TEST(ParasolidValues, CodesDumpsAndCopies)
{
    EXPECT_EQ(QxParasolidInt(3).GetType(), 10);
    EXPECT_EQ(QxParasolidIntVector().GetType(), 11);
    EXPECT_EQ(QxParasolidIntersectionPoint(QxPsVector{1, 2, 3}).GetType(), 26);
    EXPECT_EQ(QxParasolidVector(QxPsVector{1, 2, 3}).GetType(), 22);
    EXPECT_EQ(QxParasolidUnsignedByteVector().GetType(), 1);

    // The table owns its values through plain pointers; the loop below deletes each one. It uses
    // EXPECT and not ASSERT there, because an early return would leak the values still to come.
    struct Case {
        QxParasolidDatum* value;
        char const* dump;
    } cases[] = {
        {new QxParasolidChar(65), "A"},
        {new QxParasolidUnsignedByte(65), "A"},
        {new QxParasolidUnicodeCharacter(65), "65"},
        {new QxParasolidLogical(true), "1"},
        {new QxParasolidInterval(QxPsInterval{0, 1}), "(0, 1)"},
        {new QxParasolidBox(QxPsBox{{{0, 1}, {0, 2}, {0, 3}}}), "[(0, 1), (0, 2), (0, 3)]"},
        {new QxParasolidIntVector(), "[]"},
    };
    for (auto& c : cases) {
        testing::internal::CaptureStdout();
        c.value->DebugDump();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.dump);
        delete c.value;
    }

    // The copy must be deep: the source is emptied after copying, and the copy still prints both
    // vectors. MakeCopy hands the new object to the caller, who deletes it.
    QxParasolidVectorVector source;
    QxStdVector<QxPsVector> two;
    two.push_back(QxPsVector{1, 2, 3});
    two.push_back(QxPsVector{4, 5, 6});
    QxFOIsOkay(two);
    ASSERT_EQ(source.SetValues(two), 1000);
    QxParasolidDatum* copy = nullptr;
    ASSERT_EQ(source.MakeCopy(copy), 1000);
    QxStdVector<QxPsVector> none;
    ASSERT_EQ(source.SetValues(none), 1000);
    testing::internal::CaptureStdout();
    copy->DebugDump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[(1, 2, 3) (4, 5, 6)]");
    delete copy;
}

TEST(ParasolidNodes, SlotsKindsAndCopies)
{
    // Both nodes share one index from field names to slots. The first node's calls give a, b and c
    // the slots 0, 1 and 2; the second node sets c alone, finds it in slot 2 and adds no name, so
    // the size stays 3.
    QxParasolidDataMapIndex index;
    QxParasolidDataMap first(12, index);
    ASSERT_EQ(first.SetInt(QxStdString("a"), 1), 1000);
    ASSERT_EQ(first.SetShortInt(QxStdString("b"), 2), 1000);
    ASSERT_EQ(first.SetPointerIndex(QxStdString("c"), 3), 1000);
    QxParasolidDataMap second(12, index);
    ASSERT_EQ(second.SetPointerIndex(QxStdString("c"), 4), 1000);
    unsigned int slot = 9;
    ASSERT_EQ(index.GetIndex(QxStdString("c"), slot), 1000);
    EXPECT_EQ(slot, 2u);
    EXPECT_EQ(index.GetSize(), 3u);

    // Getters do not convert: a short is not an int and a pointer index is not a tag. A name known
    // to the index but unset in this node fails like an unknown one. After each failure the output
    // still holds its 77.
    int i = 77;
    unsigned int tag = 77;
    EXPECT_EQ(first.GetInt(QxStdString("b"), i), 1001);
    EXPECT_EQ(first.GetTag(QxStdString("c"), tag), 1001);
    EXPECT_EQ(second.GetInt(QxStdString("a"), i), 1001);
    EXPECT_EQ(first.GetInt(QxStdString("zz"), i), 1001);
    EXPECT_EQ(i, 77);
    EXPECT_EQ(tag, 77u);

    // Another kind under a known name replaces the value.
    ASSERT_EQ(first.SetDouble(QxStdString("a"), 2.5), 1000);
    double d = 0;
    EXPECT_EQ(first.GetInt(QxStdString("a"), i), 1001);
    ASSERT_EQ(first.GetDouble(QxStdString("a"), d), 1000);
    EXPECT_EQ(d, 2.5);

    // The copy takes over the unset slots as well: c is 4 as in the second node, and a still has
    // no value.
    QxParasolidData* copy = nullptr;
    ASSERT_EQ(second.MakeCopy(copy), 1000);
    unsigned int p = 0;
    ASSERT_EQ(copy->GetPointerIndex(QxStdString("c"), p), 1000);
    EXPECT_EQ(p, 4u);
    EXPECT_EQ(copy->GetInt(QxStdString("a"), i), 1001);
    delete copy;

    QxStdVector<QxStdString> names;
    EXPECT_EQ(second.GetKeysOfType(QxParasolidPointerIndexType, names), 1001);
    testing::internal::CaptureStdout();
    // The dump goes through the names of the shared index, so a and b, which only the first node
    // set, appear here as NULL.
    second.DebugDump(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Node type: 12\n    a: NULL\n    b: NULL\n    c: 4\n");
}

TEST(ParasolidFieldReaders, MakeByLetterAndCount)
{
    // The count picks the family: 0 a single value, 1 a vector whose length is 0 until something
    // is read, and a larger count such as 8192 a fixed vector of that many elements. Letters are
    // case-sensitive, so 'd' works and 'D' does not.
    QxStdAutoPtr<QxParasolidDatumIO> made;
    ASSERT_EQ(QxParasolidDatumIO::Make('d', 0, made), 1000);
    EXPECT_NE(dynamic_cast<QxParasolidIntIO*>(made.get()), nullptr);
    ASSERT_EQ(QxParasolidDatumIO::Make('d', 1, made), 1000);
    ASSERT_NE(dynamic_cast<QxParasolidIntVectorIO*>(made.get()), nullptr);
    EXPECT_EQ(made->GetLength(), 0u);
    ASSERT_EQ(QxParasolidDatumIO::Make('p', 8192, made), 1000);
    auto* fixed = dynamic_cast<QxParasolidPointerIndexFixedVectorIO*>(made.get());
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetCount(), 8192u);
    for (char bad : {'D', 'e', 's', 'z'})
        EXPECT_EQ(QxParasolidDatumIO::Make(bad, 0, made), 1001) << bad;
    EXPECT_EQ(QxParasolidDatumIO::Make('d', -1, made), 1001);
    // The failed calls must leave the previous reader in place. The pointer fixed, which the
    // holder still owns, stays valid for the same reason.
    EXPECT_EQ(made.get(), fixed);
}
