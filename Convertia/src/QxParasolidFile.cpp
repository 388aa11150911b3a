// Parasolid transmit files: header, token readers and writer, schema and
// layouts, and the file image.

#include "QxParasolidFile.h"
#include "QxParasolidAutoSchema.h"

#include "QxParasolidInternal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

namespace {

// Reads a transmit file into nodes kept by index, and writes such an image back in the text form.
// QxParasolidFile::Read skips an optional header, picks a token reader by the form character,
// builds the schema from the version string and then calls ReadNode until the node with index 0. A
// node's type selects a layout, a list of field readers, which changes embedded in the file can
// alter before the first node of that type. Tokens carry no marks of their own, so everything must
// be taken in stream order. The schema owns the layouts; the file owns the nodes and one name
// index per type.
char const* const s_source = "QxParasolidFile";

// What the text reader gives for an index written as '?': the null int's bits seen as an unsigned
// number.
unsigned int const s_nullIndex = static_cast<unsigned int>(QxParasolidNullInt);

bool my_LittleEndianHost()
{
    // A little-endian host stores the 16-bit value 1 as the bytes 1, 0, so the first byte is 1; a
    // big-endian host has 0 there.
    std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// The blank is left out on purpose of the test in ReadPointerIndex, which treats one blank and a
// row of these characters differently.
bool my_IsControlWhite(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

long my_Log(QxAbstractMessageLogger& logger, QxMessageSeverityClass level, char const* text)
{
    PS_PASS_ON(logger.Send(level, text));
    return 1000;
}

// The bytes of a binary transmit file, taken through the character reader so
// that what it already holds (its put-back characters) comes first.
class my_CharacterBytes : public QxLowLevelBinaryInput {
public:
    // The input may be null. Characters then come one at a time through the reader, and any
    // failure of that reader is taken as the end of the bytes.
    my_CharacterBytes(QxLowLevelAsciiReader& reader, QxLowLevelAsciiInput* input)
        : characters(reader), input(input), atEnd(false)
    {
    }
    long GetChar(unsigned char& b) override
    {
        // The end is told by EndOfFile and not by the status: the call still returns 1000 and
        // leaves b as it was. A caller must ask EndOfFile after each call before it uses the byte.
        if (atEnd)
            return 1000;
        char c = 0;
        if (input != nullptr) {
            PS_PASS_ON(input->GetChar(c));
            // The input raises its flag only once a read has gone past the last character, so the
            // test comes after GetChar, and c holds nothing usable when it is set.
            if (input->EndOfFile()) {
                atEnd = true;
                return 1000;
            }
        } else if (characters.GetChar(c) != 1000) {
            atEnd = true;
            return 1000;
        }
        b = static_cast<unsigned char>(c);
        return 1000;
    }
    bool EndOfFile() override { return atEnd; }

private:
    QxLowLevelAsciiReader& characters;
    QxLowLevelAsciiInput* input;
    bool atEnd;
};

// Characters of a text held in memory.
class my_HeldText : public QxLowLevelAsciiInput {
public:
    // Keeps a reference to the text, so the string must outlive this object and stay unchanged
    // while it is read.
    explicit my_HeldText(std::string const& text) : text(text), position(0), atEnd(false) {}
    long GetChar(char& c) override
    {
        // The flag goes up on the call after the last character: a text of three characters gives
        // all three, and the fourth call reports the end.
        if (position < text.size()) {
            c = text[position++];
            return 1000;
        }
        atEnd = true;
        return 1000;
    }
    bool EndOfFile() override { return atEnd; }

private:
    std::string const& text;
    std::size_t position;
    bool atEnd;
};

} // namespace

// ===========================================================================
// Header
// ===========================================================================

long ReadToSemicolon(QxLowLevelAsciiReader& reader, QxStdString& text)
{
    // Appends to text without clearing it. The semicolon is consumed but not stored, and nothing
    // else ends the loop except a failed read.
    for (;;) {
        char c = 0;
        PS_PASS_ON(reader.GetChar(c));
        if (c == ';')
            break;
        text += c;
    }
    PS_PASS_ON(QxFOIsOkay(text));
    return 1000;
}

// The header is two lines of 80 characters, three keyword parts and one more line of 80. The parts
// are kept in file order, and that position is the number GetKeyword takes.
long QxParasolidHeader::Read(QxLowLevelAsciiReader& reader)
{
    PS_PASS_ON(Read80Line(reader));
    PS_PASS_ON(Read80Line(reader));
    for (int i = 0; i < 3; ++i)
        PS_PASS_ON(ReadPart(reader, parts[i]));
    PS_PASS_ON(Read80Line(reader));
    return 1000;
}

// Counts 80 characters instead of looking for a line end, and does not check what they are. The
// line end that follows goes with the whitespace.
long QxParasolidHeader::Read80Line(QxLowLevelAsciiReader& reader) const
{
    for (int i = 0; i < 80; ++i) {
        char c = 0;
        PS_PASS_ON(reader.GetChar(c));
    }
    PS_PASS_ON(reader.SkipWhitespace());
    return 1000;
}

// A part is a title up to a semicolon, then entries of the form name=value; until a '*'. That
// character is looked at and put back, because it already belongs to what follows: the next part's
// title or the closing line.
long QxParasolidHeader::ReadPart(QxLowLevelAsciiReader& reader, QxStringMap<QxStdString>& part) const
{
    QxStdString title;
    PS_PASS_ON(ReadToSemicolon(reader, title));
    PS_PASS_ON(reader.SkipWhitespace());
    for (;;) {
        char c = 0;
        PS_PASS_ON(reader.GetChar(c));
        PS_PASS_ON(reader.PutBackChar(c));
        if (c == '*')
            return 1000;
        QxStdString name;
        PS_PASS_ON(ReadName(reader, name));
        // Takes the '=' that ReadName found and put back; without this step it would become the
        // first character of the value.
        PS_PASS_ON(reader.GetChar(c));
        QxStdString value;
        PS_PASS_ON(ReadValue(reader, value));
        PS_PASS_ON(part.SetValue(name, value));
        PS_PASS_ON(reader.SkipWhitespace());
    }
}

long QxParasolidHeader::ReadName(QxLowLevelAsciiReader& reader, QxStdString& name) const
{
    for (;;) {
        char c = 0;
        PS_PASS_ON(reader.GetChar(c));
        if (c == '=') {
            PS_PASS_ON(reader.PutBackChar(c));
            break;
        }
        name += c;
    }
    PS_PASS_ON(QxFOIsOkay(name));
    return 1000;
}

// Decodes a value up to its semicolon. After '^', an underscore gives a blank, n gives a line end,
// and any other character stands for itself, so '^;' puts a semicolon into the value and '^^' a
// caret. The text a^_b^;c; reads as "a b;c".
long QxParasolidHeader::ReadValue(QxLowLevelAsciiReader& reader, QxStdString& value) const
{
    bool escaped = false;
    for (;;) {
        char c = 0;
        PS_PASS_ON(reader.GetChar(c));
        if (c == '\r' || c == '\n') {
            // Several line ends in a row count as one. A '*' behind them ends a value that has no
            // semicolon, and it is put back so that ReadPart sees the end of the part.
            while (c == '\r' || c == '\n')
                PS_PASS_ON(reader.GetChar(c));
            if (c == '*') {
                PS_PASS_ON(reader.PutBackChar(c));
                break;
            }
            // The first character of a continuation line is a marker, not text.
            continue;
        }
        // The flag outlasts a line break, so an escape whose '^' is the last character of a line
        // is completed by the second character of the next one.
        if (escaped) {
            escaped = false;
            value += c == '_' ? ' ' : c == 'n' ? '\n' : c;
        } else if (c == '^') {
            escaped = true;
        } else if (c == ';') {
            break;
        } else {
            value += c;
        }
    }
    PS_PASS_ON(QxFOIsOkay(value));
    return 1000;
}

// Belongs to schema files: after the 'T' come a count and that many strings ended by semicolons,
// all read only to get past them. A count of zero or less reads none.
long QxParasolidHeader::ReadSchemaInfo(QxLowLevelAsciiReader& reader) const
{
    char c = 0;
    PS_PASS_ON(reader.GetChar(c));
    if (c != 'T')
        PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    PS_PASS_ON(reader.SkipWhitespace());
    int count = 0;
    PS_PASS_ON(reader.ReadInt(count));
    PS_PASS_ON(reader.SkipWhitespace());
    for (int i = 0; i < count; ++i) {
        QxStdString scratch;
        PS_PASS_ON(ReadToSemicolon(reader, scratch));
        PS_PASS_ON(reader.SkipWhitespace());
    }
    return 1000;
}

long QxParasolidHeader::ReadStandardFileInfo(QxLowLevelAsciiReader&) const
{
    return 1000;
}

// Parts are numbered 0 to 2. A higher number gives 1007 before the array is touched, and a name
// the part lacks gives 1001.
long QxParasolidHeader::GetKeyword(unsigned int part, QxStdString const& name, QxStdString& value) const
{
    PS_PASS_ON(QxFOIsOkay(name));
    if (part > 2)
        PS_FAIL(1007);
    QxStringMap<QxStdString>::Entry const* found = parts[part].Find(name);
    if (found == parts[part].End())
        PS_FAIL(1001);
    value = found->second;
    PS_PASS_ON(QxFOIsOkay(value));
    return 1000;
}

// Answers false, not with a status, for a part out of range or a name in a failed state. The tests
// run left to right, so parts[part] is not reached with a part of 3 or more.
bool QxParasolidHeader::IsKeywordPresent(unsigned int part, QxStdString const& name) const
{
    return part <= 2 && QxFOIsOkay(name) == 1000 && parts[part].Find(name) != parts[part].End();
}

bool QxParasolidHeader::IsKeywordPresent(unsigned int part, char const* name) const
{
    return part <= 2 && name != nullptr && parts[part].Find(name) != parts[part].End();
}

// ===========================================================================
// Token readers
// ===========================================================================

QxParasolidReader::QxParasolidReader() : locale("C") {}

QxParasolidReader::~QxParasolidReader() {}

// Default for a form that has no blanks between its tokens; the text reader overrides it. Callers
// can thus skip whitespace without knowing which form they read.
long QxParasolidReader::SkipWhitespace()
{
    return 1000;
}

// ReadNode takes run lengths through this method. A negative number is refused, since -1 would
// otherwise turn into a length of 4294967295.
long QxParasolidReader::ReadIntUnsigned(unsigned int& value)
{
    int read = 0;
    PS_PASS_ON(ReadInt(read));
    if (read < 0)
        PS_FAIL(1001);
    value = static_cast<unsigned int>(read);
    return 1000;
}

QxParasolidASCIIInput::QxParasolidASCIIInput(QxLowLevelAsciiReader& reader)
    : characters(reader), input(reader.GetInput()), at(0), filled(0), ended(false), backCount(0)
{
}

// Called when the block is used up, so resetting both positions loses nothing. It can return 1000
// with the block still empty, when the input had already run out, and Get has to test for that.
long QxParasolidASCIIInput::Refill()
{
    at = filled = 0;
    if (input == nullptr) {
        // No input of its own: one character at a time through the reader.
        char c = 0;
        if (characters.GetChar(c) != 1000) {
            ended = true;
            return 1000;
        }
        block[filled++] = c;
        return 1000;
    }
    // Reads ahead by up to a whole block. From the first call on, the characters belong to this
    // token reader, and taking them from the character reader as well would leave gaps in both.
    while (filled < sizeof block) {
        char c = 0;
        PS_PASS_ON(input->GetChar(c));
        if (input->EndOfFile()) {
            ended = true;
            break;
        }
        block[filled++] = c;
    }
    return 1000;
}

// The next character; line ends carry no meaning in the text form.
long QxParasolidASCIIInput::Get(char& c)
{
    // Characters put back are returned first, the latest one before the others, and they do not
    // pass the test for line ends again.
    if (backCount != 0) {
        c = back[--backCount];
        return 1000;
    }
    for (;;) {
        if (at == filled) {
            // An empty block with the input at its end gives 1001, and so does each later call;
            // most token readers here rely on that to finish a number at the end of the text.
            if (ended)
                PS_FAIL(1001);
            PS_PASS_ON(Refill());
            if (at == filled)
                PS_FAIL(1001);
        }
        char got = block[at++];
        // Because line ends vanish here, a token may run over them: a line that ends in 12
        // followed by one that begins with 34 reads as 1234. The writer breaks its lines at a
        // fixed width in just that way.
        if (got != '\r' && got != '\n') {
            c = got;
            return 1000;
        }
    }
}

long QxParasolidASCIIInput::SkipBlanks()
{
    for (;;) {
        char c = 0;
        if (backCount == 0 && at == filled && ended)
            return 1000;
        if (Get(c) != 1000)
            return 1000; // the end of the input ends the blanks
        unsigned char u = static_cast<unsigned char>(c);
        // Blanks are the space and the codes 9 to 13. Of these, 10 and 13 are line ends, which Get
        // has mostly removed before.
        if (!(u == 32 || (u >= 9 && u <= 13))) {
            PutBack(c);
            return 1000;
        }
    }
}

long QxParasolidASCIIInput::SkipWhitespace()
{
    PS_PASS_ON(SkipBlanks());
    return 1000;
}

// Blanks, an optional sign and digits; the character after them stays.
long QxParasolidASCIIInput::ReadTextLong(long long& value)
{
    PS_PASS_ON(SkipBlanks());
    char c = 0;
    PS_PASS_ON(Get(c));
    bool negative = c == '-';
    if (c == '+' || c == '-')
        PS_PASS_ON(Get(c));
    // At least one digit is needed, so a lone sign or a letter gives 1001. The character that was
    // refused has been consumed by then.
    if (c < '0' || c > '9')
        PS_FAIL(1001);
    unsigned long long magnitude = 0;
    for (;;) {
        // Tested before the multiplication, so the unsigned product cannot wrap. A number too long
        // for that gives 1007.
        if (magnitude > 922337203685477580ull)
            PS_FAIL(1007);
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (Get(c) != 1000)
            break; // the number ends the input
        if (c < '0' || c > '9') {
            PutBack(c);
            break;
        }
    }
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return 1000;
}

// A text integer kept to its low 32 bits: tags and indexes are written as
// unsigned numbers, the rest as signed ones.
long QxParasolidASCIIInput::ReadTextInt(int& value)
{
    char c = 0;
    PS_PASS_ON(Get(c));
    // A '?' stands alone with no blank behind it, as WriteRawInt writes it, so none is skipped.
    // Blanks before the token are not skipped for this test either: the preceding number has to
    // have taken its own, as this method does at its end.
    if (c == '?') {
        value = QxParasolidNullInt;
        return 1000;
    }
    PutBack(c);
    long long read = 0;
    PS_PASS_ON(ReadTextLong(read));
    // Example: 4294967295 reads as -1, and ReadTag turns that back into 4294967295, so the full
    // unsigned range survives the trip through an int.
    value = static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(read)));
    PS_PASS_ON(SkipBlanks());
    return 1000;
}

// The form is a length, exactly one separating character and then that many characters as they
// stand. From "3 a b" it reads "a b". Skipping all blanks after the length instead would eat
// blanks that begin the text. The text is appended to, and a length of 0 adds nothing.
long QxParasolidASCIIInput::ReadTextString(QxStdString& text)
{
    long long length = 0;
    PS_PASS_ON(ReadTextLong(length));
    char c = 0;
    PS_PASS_ON(Get(c));
    for (long long i = 0; i < length; ++i) {
        PS_PASS_ON(Get(c));
        text += c;
    }
    PS_PASS_ON(QxFOIsOkay(text));
    return 1000;
}

// The text form has a single layout for strings, so the three methods read alike. They differ only
// in the binary form, by the width of the length.
long QxParasolidASCIIInput::ReadShortString(QxStdString& text) { return ReadTextString(text); }
long QxParasolidASCIIInput::ReadMidString(QxStdString& text) { return ReadTextString(text); }
long QxParasolidASCIIInput::ReadLongString(QxStdString& text) { return ReadTextString(text); }

// The text form writes a byte as a number, not as a character, and only its low 8 bits are kept:
// 257 reads as 1.
long QxParasolidASCIIInput::ReadUnsignedByte(unsigned char& value)
{
    int read = 0;
    PS_PASS_ON(ReadTextInt(read));
    value = static_cast<unsigned char>(read & 0xFF);
    return 1000;
}

// Takes one character as it is. Blanks are neither skipped before it nor after it, because a blank
// can itself be the value.
long QxParasolidASCIIInput::ReadChar(char& value)
{
    PS_PASS_ON(Get(value));
    return 1000;
}

// Only 'T' is true; any other character reads as false and is not refused.
long QxParasolidASCIIInput::ReadLogical(bool& value)
{
    char c = 0;
    PS_PASS_ON(Get(c));
    value = c == 'T';
    return 1000;
}

// Keeps the low 16 bits, so 40000 reads as -25536.
long QxParasolidASCIIInput::ReadShortInt(short& value)
{
    int read = 0;
    PS_PASS_ON(ReadTextInt(read));
    value = static_cast<short>(static_cast<std::uint16_t>(read & 0xFFFF));
    return 1000;
}

long QxParasolidASCIIInput::ReadUnicodeCharacter(short& value)
{
    PS_PASS_ON(ReadShortInt(value));
    return 1000;
}

long QxParasolidASCIIInput::ReadInt(int& value)
{
    PS_PASS_ON(ReadTextInt(value));
    return 1000;
}

long QxParasolidASCIIInput::ReadTag(unsigned int& value)
{
    int read = 0;
    PS_PASS_ON(ReadTextInt(read));
    value = static_cast<unsigned int>(read);
    return 1000;
}

long QxParasolidASCIIInput::ReadMysteryQ(unsigned int& value)
{
    PS_PASS_ON(ReadTag(value));
    return 1000;
}

long QxParasolidASCIIInput::ReadPointerIndex(unsigned int& value)
{
    char c = 0;
    PS_PASS_ON(Get(c));
    if (c == '?') {
        value = s_nullIndex;
        return 1000;
    }
    PutBack(c);
    long long read = 0;
    PS_PASS_ON(ReadTextLong(read));
    value = static_cast<unsigned int>(static_cast<unsigned long long>(read));
    // ReadTextLong has already tried to read beyond the last digit, so an input that ends with the
    // number is known to have ended here.
    if (backCount == 0 && at == filled && ended)
        return 1000; // the index ends the input
    PS_PASS_ON(Get(c));
    // Exactly one blank is taken as the separator. Skipping more would lose a blank that is the
    // value of a character field right after the index, which is why this method does not use
    // ReadTextInt.
    if (c == ' ')
        return 1000;
    if (!my_IsControlWhite(c))
        PS_FAIL(1001);
    // After a control character, the whole row of them goes, but a blank stops the loop and stays
    // for the next field. A digit or letter directly behind the index was already refused above.
    for (;;) {
        if (Get(c) != 1000)
            break;
        if (!my_IsControlWhite(c)) {
            PutBack(c);
            break;
        }
    }
    return 1000;
}

long QxParasolidASCIIInput::ReadDouble(double& value)
{
    char c = 0;
    PS_PASS_ON(Get(c));
    if (c == '?') {
        value = QxParasolidNullDouble;
        return 1000;
    }
    PutBack(c);
    PS_PASS_ON(SkipBlanks());
    // Room for 79 characters and the closing zero; a longer token gives 1007.
    char text[80];
    std::uint32_t n = 0;
    for (;;) {
        if (Get(c) != 1000)
            break;
        // Gathers all characters that may occur in a number without looking at their order. The
        // check comes later, when strtod must have used the whole text: 1-2 is gathered, strtod
        // stops after the 1, and the token is refused.
        bool part = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!part) {
            PutBack(c);
            break;
        }
        if (n + 1 >= sizeof text)
            PS_FAIL(1007);
        text[n++] = c;
    }
    text[n] = 0;
    char* stop = nullptr;
    // strtod goes by the C library's locale for the decimal mark. The base class sets up the "C"
    // locale for the reader's lifetime, and under another one 1.5 could stop at the point.
    double read = std::strtod(text, &stop);
    if (n == 0 || stop != text + n)
        PS_FAIL(1001);
    value = read;
    PS_PASS_ON(SkipBlanks());
    return 1000;
}

long QxParasolidASCIIInput::ReadInterval(QxPsInterval& value)
{
    char c = 0;
    PS_PASS_ON(Get(c));
    // One '?' stands for both ends. WriteInterval puts out the same short form, so the second end
    // must not be read here.
    if (c == '?') {
        value.first = value.second = QxParasolidNullDouble;
        return 1000;
    }
    PutBack(c);
    PS_PASS_ON(ReadDouble(value.first));
    PS_PASS_ON(ReadDouble(value.second));
    return 1000;
}

long QxParasolidASCIIInput::ReadVector(QxPsVector& value)
{
    char c = 0;
    PS_PASS_ON(Get(c));
    // One '?' stands for all three coordinates. ReadIntersectionPoint has no such short form and
    // would expect a '?' or a number for each coordinate, so the test has to be made before it is
    // called.
    if (c == '?') {
        value.x = value.y = value.z = QxParasolidNullDouble;
        return 1000;
    }
    PutBack(c);
    PS_PASS_ON(ReadIntersectionPoint(value));
    return 1000;
}

long QxParasolidASCIIInput::ReadBox(QxPsBox& value)
{
    for (int i = 0; i < 3; ++i)
        PS_PASS_ON(ReadInterval(value.intervals[i]));
    return 1000;
}

long QxParasolidASCIIInput::ReadIntersectionPoint(QxPsVector& value)
{
    PS_PASS_ON(ReadDouble(value.x));
    PS_PASS_ON(ReadDouble(value.y));
    PS_PASS_ON(ReadDouble(value.z));
    return 1000;
}

QxParasolidNeutralBinaryInput::QxParasolidNeutralBinaryInput(QxLowLevelBinaryReader& reader)
    : bytes(reader), atEnd(false)
{
}

// The binary reader fails only when its input has run out.
long QxParasolidNeutralBinaryInput::Failed(long status)
{
    // Remembered so that QxParasolidFile::Read can tell a binary file that was cut short from one
    // whose content it cannot interpret.
    atEnd = true;
    return status;
}

// Wraps calls on the byte reader, so that its failures set atEnd before they are returned.
// Refusals that come from the tokens' content go through PS_FAIL or PS_PASS_ON and leave atEnd
// alone; wrapping them here would make a bad node look like the end of the file.
#define PS_BINARY(expression)                                                          \
    do {                                                                               \
        long ps_status_ = (expression);                                                \
        if (ps_status_ != 1000)                                                        \
            PS_FAIL(Failed(ps_status_));                                               \
    } while (0)

long QxParasolidNeutralBinaryInput::ReadString(unsigned int count, QxStdString& text)
{
    // The old text is dropped first, unlike in the text form's ReadTextString, which appends.
    text = "";
    for (unsigned int i = 0; i < count; ++i) {
        char c = 0;
        PS_BINARY(bytes.ReadChar(c));
        text += c;
    }
    PS_PASS_ON(QxFOIsOkay(text));
    return 1000;
}

// The three string methods differ in the length in front of the characters: a byte here, a short
// in ReadMidString and an int in ReadLongString. A caller that picks the wrong one misreads the
// string and all that follows.
long QxParasolidNeutralBinaryInput::ReadShortString(QxStdString& text)
{
    unsigned char length = 0;
    PS_PASS_ON(ReadUnsignedByte(length));
    PS_PASS_ON(ReadString(length, text));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadMidString(QxStdString& text)
{
    short length = 0;
    PS_PASS_ON(ReadShortInt(length));
    PS_PASS_ON(ReadString(static_cast<unsigned int>(static_cast<int>(length)), text));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadLongString(QxStdString& text)
{
    int length = 0;
    PS_PASS_ON(ReadInt(length));
    PS_PASS_ON(ReadString(static_cast<unsigned int>(length), text));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadUnsignedByte(unsigned char& value)
{
    PS_BINARY(bytes.GetChar(value));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadChar(char& value)
{
    PS_BINARY(bytes.ReadChar(value));
    return 1000;
}

// Only the byte 1 is true; 2 or 255 read as false.
long QxParasolidNeutralBinaryInput::ReadLogical(bool& value)
{
    unsigned char b = 0;
    PS_BINARY(bytes.GetChar(b));
    value = b == 1;
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadShortInt(short& value)
{
    PS_BINARY(bytes.ReadShortInt(value));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadUnicodeCharacter(short& value)
{
    PS_BINARY(bytes.ReadShortInt(value));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadInt(int& value)
{
    PS_BINARY(bytes.ReadInt(value));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadTag(unsigned int& value)
{
    int read = 0;
    PS_BINARY(bytes.ReadInt(read));
    value = static_cast<unsigned int>(read);
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadMysteryQ(unsigned int& value)
{
    PS_PASS_ON(ReadTag(value));
    return 1000;
}

// A positive short holds the index plus one, so 5 gives index 4 and 1 gives index 0, the
// terminating node. A negative short says that a second one follows, which counts multiples of
// 32767: -3 followed by 2 gives 2 * 32767 + 3 - 1 = 65536. A stored 0 wraps round to 4294967295.
long QxParasolidNeutralBinaryInput::ReadPointerIndex(unsigned int& value)
{
    short s = 0;
    PS_BINARY(bytes.ReadShortInt(s));
    std::uint32_t high = 0;
    if (s < 0) {
        short t = 0;
        PS_BINARY(bytes.ReadShortInt(t));
        s = static_cast<short>(static_cast<std::uint16_t>(-static_cast<int>(s)));
        high = static_cast<std::uint32_t>(static_cast<int>(t)) * 32767u;
    }
    value = high + static_cast<std::uint32_t>(static_cast<int>(s)) - 1u;
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadDouble(double& value)
{
    PS_BINARY(bytes.ReadDouble(value));
    return 1000;
}

// The binary form has no short form for null values: an interval is two doubles and a vector
// three, whatever they hold.
long QxParasolidNeutralBinaryInput::ReadInterval(QxPsInterval& value)
{
    PS_PASS_ON(ReadDouble(value.first));
    PS_PASS_ON(ReadDouble(value.second));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadVector(QxPsVector& value)
{
    PS_PASS_ON(ReadDouble(value.x));
    PS_PASS_ON(ReadDouble(value.y));
    PS_PASS_ON(ReadDouble(value.z));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadBox(QxPsBox& value)
{
    for (int i = 0; i < 3; ++i)
        PS_PASS_ON(ReadInterval(value.intervals[i]));
    return 1000;
}

long QxParasolidNeutralBinaryInput::ReadIntersectionPoint(QxPsVector& value)
{
    PS_PASS_ON(ReadVector(value));
    return 1000;
}

#undef PS_BINARY

// ===========================================================================
// Text writer
// ===========================================================================

QxParasolidASCIIOutput::QxParasolidASCIIOutput(QxLowLevelAsciiWriter& writer) : output(writer), column(0) {}

// Writes the line end past WriteRawChar, which would count it as a column, and starts the count
// again.
long QxParasolidASCIIOutput::WriteNewLine()
{
    PS_PASS_ON(output.PutChar('\n'));
    column = 0;
    return 1000;
}

// Every character except the line end goes out through here, so column stays true to the line. The
// eightieth character ends the line even inside a number or a string, which a reader undoes by
// dropping line ends.
long QxParasolidASCIIOutput::WriteRawChar(char c)
{
    PS_PASS_ON(output.PutChar(c));
    if (++column >= 80)
        PS_PASS_ON(WriteNewLine());
    return 1000;
}

long QxParasolidASCIIOutput::WriteRawSpace()
{
    PS_PASS_ON(WriteRawChar(' '));
    return 1000;
}

long QxParasolidASCIIOutput::WriteRawString(QxStdString const& text)
{
    PS_PASS_ON(QxFOIsOkay(text));
    std::uint32_t n = text.size();
    // With column at 79 the closing blank would be the eightieth character of its line. The line
    // end then goes out first and the blank opens the next line. Only a blank that ends the text
    // is treated so, as in "12 " from WriteRawInt.
    for (std::uint32_t i = 0; i < n; ++i) {
        // A separating blank never ends a line, where a reader would lose it.
        if (i + 1 == n && text[i] == ' ' && column == 79)
            PS_PASS_ON(WriteNewLine());
        PS_PASS_ON(WriteRawChar(text[i]));
    }
    return 1000;
}

long QxParasolidASCIIOutput::WriteRawInt(int value)
{
    // A null is a bare '?' without a blank, since ReadTextInt goes straight on to the next token
    // after it.
    if (value == QxParasolidNullInt) {
        PS_PASS_ON(WriteRawChar('?'));
        return 1000;
    }
    char buffer[32];
    // The blank ends the number; without it, 12 followed by 34 would be read back as 1234.
    std::snprintf(buffer, sizeof buffer, "%d ", value);
    PS_PASS_ON(WriteRawString(QxStdString(buffer)));
    return 1000;
}

long QxParasolidASCIIOutput::WriteRawDouble(double value)
{
    // An exact comparison, because the null double is a marker value that is stored and copied but
    // not computed.
    if (value == QxParasolidNullDouble) {
        PS_PASS_ON(WriteRawChar('?'));
        return 1000;
    }
    char buffer[64];
    // Seventeen significant digits are enough to get the same double back from its text, and
    // eighteen keep that property.
    QxDoubleToString(buffer, "%.18g ", value);
    PS_PASS_ON(WriteRawString(QxStdString(buffer)));
    return 1000;
}

// Puts out the length, the blank that belongs to it and the characters, with nothing behind them:
// "abc" becomes "3 abc". ReadTextString depends on the length alone to find the end, so the text
// may contain blanks.
long QxParasolidASCIIOutput::WriteString(QxStdString const& text)
{
    PS_PASS_ON(QxFOIsOkay(text));
    PS_PASS_ON(WriteRawInt(static_cast<int>(text.size())));
    PS_PASS_ON(WriteRawString(text));
    return 1000;
}

long QxParasolidASCIIOutput::WriteShortString(QxStdString const& text) { return WriteString(text); }
long QxParasolidASCIIOutput::WriteMidString(QxStdString const& text) { return WriteString(text); }
long QxParasolidASCIIOutput::WriteLongString(QxStdString const& text) { return WriteString(text); }
// The byte is widened to an int and written as a number: 65 goes out as "65 " and not as the
// letter A.
long QxParasolidASCIIOutput::WriteUnsignedByte(unsigned char value) { return WriteRawInt(value); }
long QxParasolidASCIIOutput::WriteChar(char value) { return WriteRawChar(value); }
long QxParasolidASCIIOutput::WriteLogical(bool value) { return WriteRawChar(value ? 'T' : 'F'); }
long QxParasolidASCIIOutput::WriteShortInt(short value) { return WriteRawInt(value); }
long QxParasolidASCIIOutput::WriteUnicodeCharacter(short value) { return WriteRawInt(value); }
long QxParasolidASCIIOutput::WriteInt(int value) { return WriteRawInt(value); }
// Values above the int range go out as negative numbers, and reading them back restores them:
// 4000000000 is written as -294967296, whose low 32 bits are 4000000000 again. A value with the
// bits of the null int is written as '?'.
long QxParasolidASCIIOutput::WriteTag(unsigned int value) { return WriteRawInt(static_cast<int>(value)); }
long QxParasolidASCIIOutput::WriteMysteryQ(unsigned int value) { return WriteRawInt(static_cast<int>(value)); }
long QxParasolidASCIIOutput::WritePointerIndex(unsigned int value) { return WriteRawInt(static_cast<int>(value)); }
long QxParasolidASCIIOutput::WriteDouble(double value) { return WriteRawDouble(value); }

long QxParasolidASCIIOutput::WriteInterval(QxPsInterval const& value)
{
    // The first end alone decides. When it is null, one '?' stands for the whole interval and the
    // second end is not written.
    if (value.first == QxParasolidNullDouble)
        return WriteRawChar('?');
    PS_PASS_ON(WriteRawDouble(value.first));
    PS_PASS_ON(WriteRawDouble(value.second));
    return 1000;
}

long QxParasolidASCIIOutput::WriteVector(QxPsVector const& value)
{
    // As with intervals, one member decides for all: a null x writes a single '?' and leaves y and
    // z out.
    if (value.x == QxParasolidNullDouble)
        return WriteRawChar('?');
    PS_PASS_ON(WriteIntersectionPoint(value));
    return 1000;
}

long QxParasolidASCIIOutput::WriteBox(QxPsBox const& value)
{
    for (int i = 0; i < 3; ++i)
        PS_PASS_ON(WriteInterval(value.intervals[i]));
    return 1000;
}

long QxParasolidASCIIOutput::WriteIntersectionPoint(QxPsVector const& value)
{
    PS_PASS_ON(WriteRawDouble(value.x));
    PS_PASS_ON(WriteRawDouble(value.y));
    PS_PASS_ON(WriteRawDouble(value.z));
    return 1000;
}

// ===========================================================================
// Layouts
// ===========================================================================

QxParasolidObjectIO::QxParasolidObjectIO(bool embedded, bool needed)
    : type(0), name(""), description(""), fields(), variable(nullptr), deltaPending(true), embedded(embedded),
      needed(needed)
{
    QxFOIsOkay(name);
    QxFOIsOkay(description);
}

// The layout owns its field readers. The variable member only points at one of them, so it is not
// deleted separately.
QxParasolidObjectIO::~QxParasolidObjectIO()
{
    if (QxFOIsOkay(fields) != 1000)
        return;
    for (std::uint32_t i = 0; i < fields.size(); ++i)
        delete fields[i];
}

long QxParasolidObjectIO::SetInfo(int number, QxStdString const& upper, QxStdString const& mixed)
{
    PS_PASS_ON(QxFOIsOkay(upper));
    PS_PASS_ON(QxFOIsOkay(mixed));
    type = number;
    name = upper;
    PS_PASS_ON(QxFOIsOkay(name));
    description = mixed;
    PS_PASS_ON(QxFOIsOkay(description));
    return 1000;
}

long QxParasolidObjectIO::AddField(QxStdString const& fieldName, QxStdString const& kind, int count, int flag)
{
    PS_PASS_ON(QxFOIsOkay(fieldName));
    PS_PASS_ON(QxFOIsOkay(kind));
    // A field flagged 0 gets no reader and is passed over without an error, which means the nodes
    // are read as if the stream held nothing for it.
    if (flag == 0)
        return 1000;
    if (kind.size() == 0)
        PS_FAIL(1001);
    QxStdAutoPtr<QxParasolidDatumIO> field;
    PS_PASS_ON(QxParasolidDatumIO::Make(kind[0], count, field));
    PS_PASS_ON(field->SetFieldName(fieldName));
    // A count of 1 marks the run whose length each node gives, the same rule by which Make chooses
    // the reader. The other overload takes ownership, so the field is released here whatever comes
    // of it.
    PS_PASS_ON(AddField(field.release(), count == 1));
    return 1000;
}

// Owns the field from the first line on, also when it fails. The holder lets go only after the
// list has proved good. The variable field is remembered because a node's length comes before its
// index and fields, so ReadNode and WriteNode need it ahead of the rest.
long QxParasolidObjectIO::AddField(QxParasolidDatumIO* field, bool isVariable)
{
    QxStdAutoPtr<QxParasolidDatumIO> held(field);
    if (field == nullptr)
        PS_FAIL(1006);
    // A second run would leave no way to tell which length a node gives.
    if (isVariable && variable != nullptr)
        PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    fields.push_back(field);
    PS_PASS_ON(QxFOIsOkay(fields));
    held.release();
    if (isVariable)
        variable = field;
    return 1000;
}

// The order of the fields is the order of the stream. Values carry no names or marks, so a layout
// with one field too many or too few misreads everything after that point. The length of the
// variable field must be set before this call.
long QxParasolidObjectIO::Read(QxParasolidReader& reader, QxParasolidData& node) const
{
    for (std::uint32_t i = 0; i < fields.size(); ++i)
        PS_PASS_ON(fields[i]->Read(reader, node));
    return 1000;
}

long QxParasolidObjectIO::Write(QxParasolidWriter& writer, QxParasolidData const& node) const
{
    for (std::uint32_t i = 0; i < fields.size(); ++i)
        PS_PASS_ON(fields[i]->Write(writer, node));
    return 1000;
}

// The position must be within the list; the callers see to that. The variable pointer is cleared
// before the reader is deleted, as ReadNode would otherwise set a length on a freed object.
void QxParasolidObjectIO::RemoveField(std::uint32_t position)
{
    QxParasolidDatumIO* gone = fields[position];
    if (gone == variable)
        variable = nullptr; // no length is read for later nodes
    fields.erase(fields.begin() + position);
    QxFOIsOkay(fields);
    delete gone;
}

// The element count of a field description. The text form writes 0 for a
// single value, 1 for a run whose length each node gives and n for exactly n
// values; the binary form writes each of these one higher. A delta of the
// text form takes 1 as a single value too.
long QxParasolidObjectIO::ReadFieldDescription(QxParasolidReader& reader, bool definition,
                                               QxStdAutoPtr<QxParasolidDatumIO>& field, bool& isVariable)
{
    QxStdString fieldName;
    PS_PASS_ON(reader.ReadShortString(fieldName));
    short pointerClass = 0;
    PS_PASS_ON(reader.ReadShortInt(pointerClass));
    short n = 0;
    PS_PASS_ON(reader.ReadShortInt(n));
    int count = n;
    // Binary counts 0 and 1 both become 0, 2 becomes 1 and 4 becomes 3. In a text delta 1 becomes
    // 0, so such a delta cannot bring in a run of variable length. A negative count stays negative
    // and is refused by Make.
    if (reader.IsBinary())
        count = n == 0 || n == 1 ? 0 : n - 1;
    else if (!definition && n == 1)
        count = 0;
    isVariable = count == 1;
    // A non-zero class means a pointer field, and the stream then has no kind string. Reading one
    // anyway would take the start of the next item.
    if (pointerClass != 0) {
        PS_PASS_ON(QxParasolidDatumIO::Make('p', count, field));
    } else {
        QxStdString kind;
        PS_PASS_ON(reader.ReadShortString(kind));
        // A field without a kind is the file's fault: the node is not read.
        if (kind.size() == 0)
            PS_FAIL(definition ? 1001 : 1005);
        PS_PASS_ON(QxParasolidDatumIO::Make(kind[0], count, field));
    }
    PS_PASS_ON(field->SetFieldName(fieldName));
    return 1000;
}

// Reads one description by the rules for a delta, not those for a full type definition, which
// matters for a text count of 1.
long QxParasolidObjectIO::ReadFieldInfo(QxParasolidReader& reader, QxStdAutoPtr<QxParasolidDatumIO>& field)
{
    bool isVariable = false;
    PS_PASS_ON(ReadFieldDescription(reader, false, field, isVariable));
    return 1000;
}

long QxParasolidObjectIO::LogLayout(QxAbstractMessageLogger& logger) const
{
    char line[96];
    std::snprintf(line, sizeof line, "Using the following new schema (embedded in file) for type %d:", type);
    PS_PASS_ON(my_Log(logger, QX_MESSAGE_INFO, line));
    for (std::uint32_t i = 0; i < fields.size(); ++i) {
        QxStdString entry("    ");
        entry += fields[i]->GetFieldName();
        PS_PASS_ON(QxFOIsOkay(entry));
        PS_PASS_ON(logger.Send(QX_MESSAGE_INFO, entry));
    }
    PS_PASS_ON(my_Log(logger, QX_MESSAGE_INFO, ""));
    return 1000;
}

// Takes the schema changes of a type off the stream, once and before its first node. Whether they
// are also applied depends on needed: a built-in layout that already fits the file's version stays
// as it is, but the changes still have to be read past.
long QxParasolidObjectIO::ReadSchemaUpdateIfNeeded(QxParasolidReader& reader, QxAbstractMessageLogger& logger)
{
    if (!deltaPending)
        return 1000;
    // Cleared before any early return, so the stream is asked for changes only at the first node
    // of the type. A later node has no marker, and looking for one would eat its first byte.
    deltaPending = false;
    // Type 1 has no marker even in a file with an embedded schema.
    if (!embedded || type == 1)
        return 1000;
    unsigned char marker = 0;
    PS_PASS_ON(reader.ReadUnsignedByte(marker));
    // 255 means no changes. With any other value the edit codes follow, up to the closing Z; the
    // value itself is not used further.
    if (marker == 255)
        return 1000;
    std::uint32_t position = 0;
    for (bool done = false; !done;) {
        char code = 0;
        PS_PASS_ON(reader.ReadChar(code));
        switch (code) {
        case 'A':
        case 'I': {
            QxStdAutoPtr<QxParasolidDatumIO> field;
            bool isVariable = false;
            PS_PASS_ON(ReadFieldDescription(reader, false, field, isVariable));
            // The description has been read by now in either case, since its bytes must leave the
            // stream. Without a need for it, the field is simply freed with its holder.
            if (needed) {
                if (isVariable && variable != nullptr)
                    PS_FAIL(1001); // a node could give only one of the two lengths
                if (code == 'A') {
                    fields.push_back(field.get());
                } else {
                    // A position equal to the size is allowed and inserts at the end.
                    if (position > fields.size())
                        PS_FAIL(1001);
                    fields.insert(fields.begin() + position, field.get());
                }
                PS_PASS_ON(QxFOIsOkay(fields));
                if (isVariable)
                    variable = field.get();
                // The list owns the field from here on; until its state was checked, the holder
                // still did.
                field.release();
            }
            // Steps over the added field, also after A, so that a closing Z does not cut it off
            // again.
            ++position;
            break;
        }
        case 'C':
            ++position;
            break;
        case 'D':
            if (needed) {
                if (position >= fields.size())
                    PS_FAIL(1001);
                RemoveField(position);
            }
            break;
        case 'Z':
            if (needed)
                while (fields.size() > position)
                    RemoveField(fields.size() - 1);
            done = true;
            break;
        default:
            PS_FAIL(1001);
        }
    }
    if (needed)
        PS_PASS_ON(LogLayout(logger));
    return 1000;
}

// Reads the full layout of a type the built-in schema lacks. Its fields are complete as given and
// no changes follow, so deltaPending is cleared; ReadNode calls ReadSchemaUpdateIfNeeded right
// afterwards, and that would otherwise take the node's first byte for a marker.
long QxParasolidObjectIO::ReadTypeDefinition(int number, QxParasolidReader& reader, QxAbstractMessageLogger& logger)
{
    deltaPending = false;
    unsigned char count = 0;
    PS_PASS_ON(reader.ReadUnsignedByte(count));
    QxStdString upper, mixed;
    PS_PASS_ON(reader.ReadShortString(upper));
    PS_PASS_ON(reader.ReadShortString(mixed));
    PS_PASS_ON(SetInfo(number, upper, mixed));
    for (unsigned int i = 0; i < count; ++i) {
        QxStdAutoPtr<QxParasolidDatumIO> field;
        bool isVariable = false;
        PS_PASS_ON(ReadFieldDescription(reader, true, field, isVariable));
        // Tested ahead of AddField, which treats a second variable run as a programming error.
        // Here the file's content is to blame, so it ends in a plain status.
        if (isVariable && variable != nullptr)
            PS_FAIL(1001);
        PS_PASS_ON(AddField(field.release(), isVariable));
    }
    bool closing = false;
    // The closing value is read only to get it off the stream; the node's own data begins behind
    // it.
    PS_PASS_ON(reader.ReadLogical(closing));
    PS_PASS_ON(LogLayout(logger));
    return 1000;
}

// Adds one single-value field per letter, named by position: two letters add unknown_1 and
// unknown_2. The numbering begins at 1 on each call. The count of 0 means that no run can be added
// this way.
long QxParasolidObjectIO::AddTrailingFields(QxStdString const& kinds)
{
    PS_PASS_ON(QxFOIsOkay(kinds));
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "unknown_%u", static_cast<unsigned>(i + 1));
        char kind[2] = {kinds[i], 0};
        PS_PASS_ON(AddField(QxStdString(name), QxStdString(kind), 0, 1));
    }
    return 1000;
}

// ===========================================================================
// Schema
// ===========================================================================

QxParasolidSchema::QxParasolidSchema()
    : modellerVersion(0), schemaVersion(0), baseVersion(0), embedded(false), needed(false), layouts()
{
}

QxParasolidSchema::~QxParasolidSchema()
{
    if (QxFOIsOkay(layouts) != 1000)
        return;
    for (QxStdPair<int, QxParasolidObjectIO*>* e = layouts.begin(); e != layouts.end(); ++e)
        delete e->second;
}

// Splits the schema string at its underscores. What stands before the first is dropped, the next
// three pieces go to modeller, version and base, and anything after a fourth underscore is
// ignored. SCH_1200_34_5 gives 1200, 34 and 5, while SCH_1200_34 leaves base empty. Pieces are
// appended, so the three strings should come in empty.
long QxParasolidSchema::GetVersion(QxStdString const& schema, QxStdString& modeller, QxStdString& version,
                                   QxStdString& base)
{
    PS_PASS_ON(QxFOIsOkay(schema));
    QxStdString* parts[3] = {&modeller, &version, &base};
    int underscores = 0;
    for (std::uint32_t i = 0; i < schema.size(); ++i) {
        char c = schema[i];
        if (c == '_') {
            ++underscores;
            continue;
        }
        if (underscores >= 1 && underscores <= 3)
            *parts[underscores - 1] += c;
    }
    for (int i = 0; i < 3; ++i)
        PS_PASS_ON(QxFOIsOkay(*parts[i]));
    return 1000;
}

namespace {

// An optional sign and digits, kept modulo 2^32; anything else reads as 0.
unsigned int my_VersionNumber(QxStdString const& text)
{
    // Stops at the first character that is no digit and keeps the value up to there: 12a gives 12
    // and -1 gives 4294967295.
    std::uint32_t i = 0;
    std::uint32_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    return negative ? 0u - value : value;
}

} // namespace

long QxParasolidSchema::GetVersion(QxStdString const& schema, unsigned int& modeller, unsigned int& version,
                                   unsigned int& base)
{
    QxStdString texts[3];
    PS_PASS_ON(GetVersion(schema, texts[0], texts[1], texts[2]));
    modeller = my_VersionNumber(texts[0]);
    version = my_VersionNumber(texts[1]);
    // A schema string without a third piece gives 0 here, which SetFrameFromVersion takes to mean
    // that the file carries no schema changes.
    base = my_VersionNumber(texts[2]);
    return 1000;
}

long QxParasolidSchema::SetFrameFromVersion(QxStdString const& kernel, QxStdString const& schema,
                                            QxAbstractMessageLogger& logger)
{
    PS_PASS_ON(QxFOIsOkay(kernel));
    if (kernel.size() == 0) {
        // A file's fault, not the reader's: refused with a message.
        PS_PASS_ON(my_Log(logger, QX_MESSAGE_ERROR, "The transmit file gives no kernel string"));
        PS_FAIL(1005);
    }
    PS_PASS_ON(GetVersion(schema, modellerVersion, schemaVersion, baseVersion));
    unsigned int highest = QxParasolidInlineSchema::HighestKnownVersion();
    // A third number in the schema string is the sign that the file brings its schema changes
    // along.
    if (baseVersion != 0) {
        embedded = true;
        PS_PASS_ON(my_Log(logger, QX_MESSAGE_INFO, "Embedded schema parsing turned on"));
    }
    char line[256];
    // Suppose the highest built-in version is 30. A file of version 35 with base 13 sets
    // schemaVersion to 13 and needed, and the changes in the file lead from 13 to 35. A file of
    // version 25 with base 13 keeps 25 with needed unset, because the built-in schema knows 25
    // itself; its changes are read and dropped.
    if (embedded && schemaVersion > highest) {
        schemaVersion = baseVersion;
        needed = true;
        std::snprintf(line, sizeof line, "Embedded schema processing turned on, using base schema %u", baseVersion);
        PS_PASS_ON(my_Log(logger, QX_MESSAGE_INFO, line));
        unsigned int newer = 0, ignored = 0;
        // The member schemaVersion holds the base by now, so the file's own version is parsed once
        // more for the message.
        PS_PASS_ON(GetVersion(schema, ignored, newer, ignored));
        std::snprintf(line, sizeof line,
                      "Schema version %u is newer than the built-in schema %u; node types are read as the schema "
                      "changes in the file give them",
                      newer, highest);
        PS_PASS_ON(my_Log(logger, QX_MESSAGE_WARNING, line));
    } else if (schemaVersion > highest) {
        std::snprintf(line, sizeof line,
                      "Schema version %u is newer than the built-in schema %u and the file carries no schema "
                      "changes; nodes are read with the built-in fields of their types, and in the text form "
                      "values after them are skipped",
                      schemaVersion, highest);
        PS_PASS_ON(my_Log(logger, QX_MESSAGE_WARNING, line));
    }
    return 1000;
}

long QxParasolidSchema::BuildInline(QxStdString const& kernel, QxStdString const& schema,
                                    QxAbstractMessageLogger& logger)
{
    PS_PASS_ON(QxFOIsOkay(schema));
    // The versions and flags are settled first, because MakeSchema is handed this object to fill.
    PS_PASS_ON(SetFrameFromVersion(kernel, schema, logger));
    PS_PASS_ON(QxParasolidInlineSchema::MakeSchema(*this));
    return 1000;
}

long QxParasolidSchema::GetSchemaString(QxStdString& text) const
{
    // No base number is written. A file with this string is read back as one without schema
    // changes, which suits Write, as it puts out none.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "SCH_%d_%d", static_cast<int>(modellerVersion),
                  static_cast<int>(schemaVersion));
    text = buffer;
    PS_PASS_ON(QxFOIsOkay(text));
    return 1000;
}

// Takes ownership of the layout, also on failure. An earlier layout of the type is deleted once
// the new one is in place, so pointers got from GetTypeIO for that type must not be kept over this
// call. Adding the same object again deletes nothing.
long QxParasolidSchema::AddType(int type, QxParasolidObjectIO* layout)
{
    QxStdAutoPtr<QxParasolidObjectIO> held(layout);
    QxParasolidObjectIO* displaced = nullptr;
    QxStdPair<int, QxParasolidObjectIO*>* found = layouts.find(type);
    if (found != layouts.end())
        displaced = found->second;
    layouts[type] = layout;
    PS_PASS_ON(QxFOIsOkay(layouts)); // the incoming layout goes with the holder
    held.release();
    if (displaced != layout)
        delete displaced;
    return 1000;
}

// Lends out the layout; the schema stays its owner. This overload allows changes, which ReadNode
// needs for embedded schema changes and run lengths.
long QxParasolidSchema::GetTypeIO(int type, QxParasolidObjectIO*& layout)
{
    QxStdPair<int, QxParasolidObjectIO*>* found = layouts.find(type);
    if (found == layouts.end())
        PS_FAIL(1001);
    layout = found->second;
    return 1000;
}

long QxParasolidSchema::GetTypeIO(int type, QxParasolidObjectIO const*& layout) const
{
    QxStdPair<int, QxParasolidObjectIO*> const* found = layouts.find(type);
    if (found == layouts.end())
        PS_FAIL(1001);
    layout = found->second;
    return 1000;
}

long QxParasolidSchema::GetName(int type, QxStdString& name) const
{
    QxParasolidObjectIO const* layout = nullptr;
    PS_PASS_ON(GetTypeIO(type, layout));
    name = layout->GetTypeName();
    PS_PASS_ON(QxFOIsOkay(name));
    return 1000;
}

// Reads the layouts from a schema file in folder instead of the built-in schema. The file is named
// after the version piece of the schema string: 34 gives folder/sch_34.s_t.
long QxParasolidSchema::Read(QxStdString const& folder, QxStdString const& kernel, QxStdString const& schema,
                             QxAbstractMessageLogger& logger)
{
    PS_PASS_ON(QxFOIsOkay(folder));
    PS_PASS_ON(QxFOIsOkay(kernel));
    PS_PASS_ON(QxFOIsOkay(schema));
    PS_PASS_ON(SetFrameFromVersion(kernel, schema, logger));
    QxStdString modeller, version, base;
    // The name is made from the string itself because SetFrameFromVersion may already have put the
    // base version into schemaVersion.
    PS_PASS_ON(GetVersion(schema, modeller, version, base));
    QxStdString name(folder);
    name += "/sch_";
    name += version;
    name += ".s_t";
    PS_PASS_ON(QxFOIsOkay(name));
    QxLowLevelAsciiReader reader(false);
    PS_PASS_ON(reader.Open(name));
    PS_PASS_ON(Read(reader));
    return 1000;
}

// After the header come four numbers, of which only the first is used, and then the types. Reading
// goes on until a type number reaches that limit less one: with 100, type 99 is the last. Gaps in
// the numbering do no harm, but a file without such a last type ends in a read error.
long QxParasolidSchema::Read(QxLowLevelAsciiReader& reader)
{
    QxParasolidHeader scratch;
    PS_PASS_ON(scratch.Read(reader));
    PS_PASS_ON(scratch.ReadSchemaInfo(reader));
    PS_PASS_ON(reader.SkipWhitespace());
    int limit = 0;
    PS_PASS_ON(reader.ReadInt(limit));
    for (int i = 0; i < 3; ++i) {
        int ignored = 0;
        PS_PASS_ON(reader.SkipWhitespace());
        PS_PASS_ON(reader.ReadInt(ignored));
    }
    PS_PASS_ON(reader.SkipWhitespace());
    for (;;) {
        int type = 0;
        PS_PASS_ON(ReadType(reader, type));
        // Widened before the addition, so the largest int cannot overflow.
        if (static_cast<long long>(type) + 1 >= limit)
            break;
    }
    return 1000;
}

// Reads one type: its number, two names ended by semicolons and three numbers, of which the second
// is the count of fields. The fields follow directly, and the finished layout is handed to the
// schema only when all of them were read.
long QxParasolidSchema::ReadType(QxLowLevelAsciiReader& reader, int& type)
{
    PS_PASS_ON(reader.SkipWhitespace());
    PS_PASS_ON(reader.ReadInt(type));
    PS_PASS_ON(reader.SkipWhitespace());
    QxStdString upper, mixed;
    PS_PASS_ON(ReadToSemicolon(reader, upper));
    PS_PASS_ON(reader.SkipWhitespace());
    PS_PASS_ON(ReadToSemicolon(reader, mixed));
    PS_PASS_ON(reader.SkipWhitespace());
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        PS_PASS_ON(reader.ReadInt(numbers[i]));
        PS_PASS_ON(reader.SkipWhitespace());
    }
    // The layout copies both flags now, so the schema's frame has to be set before any type is
    // read.
    QxStdAutoPtr<QxParasolidObjectIO> layout(new (std::nothrow) QxParasolidObjectIO(embedded, needed));
    if (layout.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(layout->SetInfo(type, upper, mixed));
    for (int f = 0; f < numbers[1]; ++f) {
        QxStdString fieldName, kind;
        PS_PASS_ON(ReadToSemicolon(reader, fieldName));
        PS_PASS_ON(reader.SkipWhitespace());
        PS_PASS_ON(ReadToSemicolon(reader, kind));
        PS_PASS_ON(reader.SkipWhitespace());
        // The third number is the element count and the first the flag that tells whether the
        // field is present in nodes; the second is read only to get past it.
        int a = 0, b = 0, c = 0;
        PS_PASS_ON(reader.ReadInt(a));
        PS_PASS_ON(reader.SkipWhitespace());
        PS_PASS_ON(reader.ReadInt(b));
        PS_PASS_ON(reader.SkipWhitespace());
        PS_PASS_ON(reader.ReadInt(c));
        PS_PASS_ON(reader.SkipWhitespace());
        PS_PASS_ON(layout->AddField(fieldName, kind, c, a));
    }
    PS_PASS_ON(AddType(type, layout.release()));
    return 1000;
}

// ===========================================================================
// File image
// ===========================================================================

QxParasolidFile::QxParasolidFile() : header(), schema(), tables(), nodes(), complete(false) {}

QxParasolidFile::~QxParasolidFile()
{
    // Nodes go before the index tables, because each node holds a reference to the table of its
    // type.
    if (QxFOIsOkay(nodes) == 1000)
        for (QxStdPair<unsigned int, QxParasolidData*>* e = nodes.begin(); e != nodes.end(); ++e)
            delete e->second;
    if (QxFOIsOkay(tables) == 1000)
        for (QxStdPair<int, QxParasolidDataMapIndex*>* e = tables.begin(); e != tables.end(); ++e)
            delete e->second;
}

bool QxParasolidFile::NodePresent(unsigned int index) const
{
    return nodes.find(index) != nodes.end();
}

// The index must be present: a missing one is caught by an assertion and not reported by a status,
// so NodePresent should be asked first when in doubt. The file stays the owner of the node.
QxParasolidData* QxParasolidFile::GetNode(unsigned int index) const
{
    QxStdPair<unsigned int, QxParasolidData*> const* found = nodes.find(index);
    qx_assert(found != nodes.end(), s_source, __LINE__);
    return found->second;
}

// Takes ownership of the node, also when storing it fails. Pointers from GetNode for the same
// index are dead after a replacement.
long QxParasolidFile::SetNode(unsigned int index, QxParasolidData* node)
{
    QxStdAutoPtr<QxParasolidData> held(node);
    std::uint32_t count = nodes.size();
    // An index above the largest key cannot be present yet, so no earlier node has to be looked
    // for. The count is tested first because an empty map has no last entry.
    if (count != 0 && QxStdMapLastIterator(nodes)->first < index) {
        // Files mostly number their nodes upwards: the new node goes last.
        nodes[index] = node;
        PS_PASS_ON(QxFOIsOkay(nodes));
        held.release();
        return 1000;
    }
    QxParasolidData* displaced = nullptr;
    QxStdPair<unsigned int, QxParasolidData*>* found = nodes.find(index);
    if (found != nodes.end())
        displaced = found->second;
    nodes[index] = node;
    PS_PASS_ON(QxFOIsOkay(nodes));
    held.release();
    if (displaced != node)
        delete displaced; // a later node of the same index replaces the earlier one
    return 1000;
}

// Makes the name table of a type at its first use. All nodes of the type share it, so a field name
// leads to the same slot in each of them.
long QxParasolidFile::IndexOfType(int type, QxParasolidDataMapIndex*& index)
{
    QxStdPair<int, QxParasolidDataMapIndex*>* found = tables.find(type);
    if (found == tables.end()) {
        QxStdAutoPtr<QxParasolidDataMapIndex> made(new (std::nothrow) QxParasolidDataMapIndex());
        if (made.get() == nullptr)
            PS_FAIL(1002);
        tables[type] = made.get();
        PS_PASS_ON(QxFOIsOkay(tables));
        made.release();
        found = tables.find(type);
        if (found == tables.end())
            PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    }
    index = found->second;
    return 1000;
}

// Takes one node off the stream in a fixed order: type, schema information if it is the first of
// its type, run length if the layout has a variable field, index, fields. WriteNode follows the
// same order.
long QxParasolidFile::ReadNode(QxParasolidReader& reader, QxAbstractMessageLogger& logger, short& type, bool& last)
{
    PS_PASS_ON(reader.ReadShortInt(type));
    QxParasolidObjectIO* layout = nullptr;
    if (schema.GetLayouts().find(type) == schema.GetLayouts().end()) {
        // A node type newer than the built-in schema: a file with an embedded
        // schema defines it before its first node.
        if (!schema.GetEmbeddedSchemaFlag() || type == 1)
            PS_FAIL(1001);
        QxStdAutoPtr<QxParasolidObjectIO> made(new (std::nothrow) QxParasolidObjectIO(
            schema.GetEmbeddedSchemaFlag(), schema.GetEmbeddedSchemaNeededFlag()));
        if (made.get() == nullptr)
            PS_FAIL(1002);
        PS_PASS_ON(made->ReadTypeDefinition(type, reader, logger));
        PS_PASS_ON(schema.AddType(type, made.release()));
    }
    PS_PASS_ON(schema.GetTypeIO(type, layout));
    // Must come before the variable field is asked for, since the changes may add or remove that
    // very field and with it the length in the stream.
    PS_PASS_ON(layout->ReadSchemaUpdateIfNeeded(reader, logger));
    QxParasolidDatumIO* run = layout->GetVariableLengthField();
    if (run != nullptr) {
        unsigned int length = 0;
        PS_PASS_ON(reader.ReadIntUnsigned(length));
        // The run reader serves every node of the type, so its length is set again for each one
        // before the fields are read.
        run->SetLength(length);
    }
    unsigned int index = 0;
    PS_PASS_ON(reader.ReadPointerIndex(index));
    // Index 0 marks the terminating node. It has fields like the others and is stored as well.
    last = index == 0;
    QxParasolidDataMapIndex* table = nullptr;
    PS_PASS_ON(IndexOfType(type, table));
    QxStdAutoPtr<QxParasolidData> node(new (std::nothrow) QxParasolidDataMap(type, *table));
    if (node.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(layout->Read(reader, *node));
    // Stored last, so a node whose fields could not all be read does not get into the image.
    PS_PASS_ON(SetNode(index, node.release()));
    return 1000;
}

long QxParasolidFile::Read(QxLowLevelAsciiReader& reader, QxAbstractMessageLogger& logger,
                           QxProgressTrackerInterface* tracker)
{
    char c = 0;
    PS_PASS_ON(reader.GetChar(c));
    PS_PASS_ON(reader.PutBackChar(c));
    // The header is optional: only a file that begins with '*' has one. The character was put back
    // above, so the header's first line is still whole.
    if (c == '*')
        PS_PASS_ON(header.Read(reader));
    PS_PASS_ON(reader.SkipWhitespace());
    PS_PASS_ON(reader.GetChar(c));

    // A newer text schema without its changes is read again from memory
    // once the values its types add are known (held, with its input and
    // reader, outlives the token reader over it).
    std::string held;
    QxStdAutoPtr<my_HeldText> heldInput;
    QxStdAutoPtr<QxLowLevelAsciiReader> heldReader;
    QxStdAutoPtr<QxParasolidReader> tokens;
    QxStdAutoPtr<my_CharacterBytes> byteSource;
    QxStdAutoPtr<QxLowLevelBinaryReader> binary;
    bool isBinary = false;
    if (c == 'T') {
        // The token reader takes the characters from here on, in blocks and
        // without line ends; the character reader holds none back after the
        // form character.
        reader.SkipNewlines();
        tokens.reset(new (std::nothrow) QxParasolidASCIIInput(reader));
        if (tokens.get() == nullptr)
            PS_FAIL(1002);
        PS_PASS_ON(tokens->SkipWhitespace());
    } else if (c == 'P' || c == 'B') {
        // The character reader holds nothing back once it has given the form
        // character, so the bytes go on straight from its input. The neutral
        // form (P) is big-endian after three more characters; the bare form
        // (B) is in the byte order of the machine that wrote it, here taken
        // as little-endian, and starts at once.
        byteSource.reset(new (std::nothrow) my_CharacterBytes(reader, reader.GetInput()));
        if (byteSource.get() == nullptr)
            PS_FAIL(1002);
        for (int i = 0; c == 'P' && i < 3; ++i) {
            unsigned char skipped = 0;
            PS_PASS_ON(byteSource->GetChar(skipped));
            // GetChar returns 1000 even at the end of the bytes, so a file that stops within these
            // characters shows only through this flag.
            if (byteSource->EndOfFile())
                PS_FAIL(1001);
        }
        binary.reset(new (std::nothrow) QxLowLevelBinaryReader());
        if (byteSource.get() == nullptr || binary.get() == nullptr)
            PS_FAIL(1002);
        PS_PASS_ON(binary->AttachInput(*byteSource));
        // Flips when the order of the file differs from that of the host. On a little-endian host
        // that is so for P, as both sides are true; on a big-endian host for B, as both are false.
        if (my_LittleEndianHost() == (c == 'P'))
            binary->NeedToFlip();
        tokens.reset(new (std::nothrow) QxParasolidNeutralBinaryInput(*binary));
        isBinary = true;
    } else {
        char text[120];
        unsigned char code = static_cast<unsigned char>(c);
        // Printable characters are shown as they are. Others, such as a zero byte or a control
        // character, are given as a number to keep them out of the log text.
        if (code > 32 && code < 127)
            std::snprintf(text, sizeof text,
                          "Not a transmit file this reader knows: form character '%c' is none of T, P and B", c);
        else
            std::snprintf(text, sizeof text,
                          "Not a transmit file this reader knows: form character %u is none of T, P and B",
                          static_cast<unsigned>(code));
        PS_PASS_ON(my_Log(logger, QX_MESSAGE_ERROR, text));
        PS_FAIL(1005);
    }
    if (tokens.get() == nullptr)
        PS_FAIL(1002);

    QxStdString kernel, schemaText;
    // The bare binary form gives the kernel string a four-byte length.
    PS_PASS_ON(c == 'B' ? tokens->ReadLongString(kernel) : tokens->ReadMidString(kernel));
    PS_PASS_ON(tokens->SkipWhitespace());
    PS_PASS_ON(tokens->ReadLongString(schemaText));
    PS_PASS_ON(tokens->SkipWhitespace());
    QxStdString line("Parasolid kernel string: ");
    line += kernel;
    PS_PASS_ON(QxFOIsOkay(line));
    PS_PASS_ON(logger.Send(QX_MESSAGE_INFO, line));
    line = "Parasolid schema string: ";
    line += schemaText;
    PS_PASS_ON(QxFOIsOkay(line));
    PS_PASS_ON(logger.Send(QX_MESSAGE_INFO, line));
    PS_PASS_ON(schema.BuildInline(kernel, schemaText, logger));
    // A file with an embedded schema has one more number at this place. It is not used, but
    // leaving it would make it pass for the count of user fields.
    if (schema.GetEmbeddedSchemaFlag()) {
        int ignored = 0;
        PS_PASS_ON(tokens->ReadInt(ignored));
    }
    int userFields = 0;
    // The width of this count depends on the schema version, so BuildInline must have run. In the
    // binary form the wrong width would put all later tokens out of step.
    if (schema.GetShortUserfieldFlag()) {
        short count = 0;
        PS_PASS_ON(tokens->ReadShortInt(count));
        userFields = count;
    } else {
        PS_PASS_ON(tokens->ReadInt(userFields));
    }
    if (userFields < 0)
        PS_FAIL(1001);
    PS_PASS_ON(tokens->SkipWhitespace());

    // Such a text file may give nodes more values than the built-in layouts know. The rest of the
    // text is held in memory, searched for these extra values, and then read as nodes by a second
    // token reader.
    if (!isBinary && !schema.GetEmbeddedSchemaFlag() &&
        schema.GetSchemaVersion() > QxParasolidInlineSchema::HighestKnownVersion()) {
        for (;;) {
            // Characters come from the token reader, which has dropped the line ends, so the held
            // text is one long line that starts at the first node.
            char next = 0;
            if (tokens->ReadChar(next) != 1000)
                break; // the end of the text
            held += next;
        }
        // Maps a node type to the kind letters of the values that follow its known fields. The
        // layouts must be extended before the first node is read, or its extra values would be
        // taken for the next node.
        QxStdMap<int, QxStdString> trailing;
        PS_PASS_ON(QxPsFindTrailingFields(schema, held, trailing));
        for (QxStdPair<int, QxStdString> const* e = trailing.begin(); e != trailing.end(); ++e) {
            QxParasolidObjectIO* layout = nullptr;
            PS_PASS_ON(schema.GetTypeIO(e->first, layout));
            PS_PASS_ON(layout->AddTrailingFields(e->second));
        }
        heldInput.reset(new (std::nothrow) my_HeldText(held));
        heldReader.reset(new (std::nothrow) QxLowLevelAsciiReader(false));
        if (heldInput.get() == nullptr || heldReader.get() == nullptr)
            PS_FAIL(1002);
        PS_PASS_ON(heldReader->AttachInput(*heldInput));
        // A single reset with a new object would construct the second reader while the first still
        // exists, and the two locales would then be undone in the wrong order.
        tokens.reset(nullptr); // its locale first, so that the host's comes back at the end
        tokens.reset(new (std::nothrow) QxParasolidASCIIInput(*heldReader));
        if (tokens.get() == nullptr)
            PS_FAIL(1002);
    }

    std::uint32_t read = 0;
    for (;;) {
        short type = 0;
        bool last = false;
        long status = ReadNode(*tokens, logger, type, last);
        // A node that cannot be read ends the image but not the call: the nodes read so far are
        // kept and 1000 is returned, with complete left false. Success of this method alone does
        // not mean that the file was read to its end.
        if (status != 1000) {
            if (isBinary && tokens->ReachedEnd())
                PS_FAIL(1001); // a binary file cut short: not a complete image
            char text[160];
            std::snprintf(text, sizeof text, "Node of type %d could not be read (status %ld); %u nodes were read",
                          static_cast<int>(type), status, read);
            PS_PASS_ON(my_Log(logger, QX_MESSAGE_WARNING, text));
            return 1000;
        }
        ++read;
        // The terminating node is the only way to a complete image. No user fields are read after
        // it.
        if (last) {
            complete = true;
            return 1000;
        }
        // Each node but the last is followed by this many numbers, which are read only to reach
        // the next node's type.
        for (int i = 0; i < userFields; ++i) {
            int ignored = 0;
            PS_PASS_ON(tokens->ReadInt(ignored));
        }
        if (tracker != nullptr)
            PS_PASS_ON(tracker->Heartbeat());
    }
}

// Type names come from the schema, so a node whose type has no layout ends the dump with that
// status.
long QxParasolidFile::DebugDump() const
{
    for (QxStdPair<unsigned int, QxParasolidData*> const* e = nodes.begin(); e != nodes.end(); ++e) {
        QxStdString name;
        PS_PASS_ON(schema.GetName(e->second->GetType(), name));
        std::cout << e->first << ": " << name.c_str() << "\n";
        e->second->DebugDump(false);
    }
    return 1000;
}

namespace {

// A field reader does not say which kind of run it is, so each kind of the list is tried by a
// cast. The one that fits fetches the node's stored run and counts its elements. The reader's own
// length is used only if no kind fits.
long my_RunLength(QxParasolidDatumIO& run, QxParasolidData const& node, unsigned int& length)
{
#define PS_RUN_LENGTH(K, T, P, CODE, L)                                                        \
    if (dynamic_cast<QxParasolidRunIO<QxParasolidKind##K>*>(&run) != nullptr) {                \
        QxStdVector<T> values;                                                                 \
        PS_PASS_ON(node.Get##K##Vector(run.GetFieldName(), values));                           \
        length = values.size();                                                                \
        return 1000;                                                                           \
    }
    QX_PARASOLID_KINDS(PS_RUN_LENGTH)
#undef PS_RUN_LENGTH
    length = run.GetLength();
    return 1000;
}

} // namespace

// Writes type, run length, index and fields in the order in which ReadNode takes them. The type
// must have a layout in the schema, and its number goes out as a short.
long QxParasolidFile::WriteNode(QxParasolidWriter& writer, unsigned int index, QxParasolidData const* node)
{
    if (node == nullptr)
        PS_FAIL(1006);
    int type = node->GetType();
    PS_PASS_ON(writer.WriteShortInt(static_cast<short>(type)));
    QxParasolidObjectIO* layout = nullptr;
    PS_PASS_ON(schema.GetTypeIO(type, layout));
    if (layout->GetVariableLengthField() != nullptr) {
        // This node's own element count: the reader's length is that of the
        // last node read, which would put every other node out of step.
        unsigned int length = 0;
        PS_PASS_ON(my_RunLength(*layout->GetVariableLengthField(), *node, length));
        PS_PASS_ON(writer.WriteInt(static_cast<int>(length)));
    }
    PS_PASS_ON(writer.WritePointerIndex(index));
    QxParasolidDataMapIndex* table = nullptr;
    PS_PASS_ON(IndexOfType(type, table));
    PS_PASS_ON(layout->Write(writer, *node));
    return 1000;
}

long QxParasolidFile::Write(QxLowLevelAsciiWriter& writer)
{
    QxStdAutoPtr<QxParasolidASCIIOutput> out(new (std::nothrow) QxParasolidASCIIOutput(writer));
    if (out.get() == nullptr)
        PS_FAIL(1002);
    if (nodes.size() == 0)
        PS_FAIL(1001); // an image without a terminating node is no transmit file
    PS_PASS_ON(out->WriteChar('T'));
    PS_PASS_ON(out->WriteMidString(QxStdString(": TRANSMIT FILE created by modeller version 1000000")));
    QxStdString schemaText;
    PS_PASS_ON(schema.GetSchemaString(schemaText));
    PS_PASS_ON(out->WriteLongString(schemaText));
    if (schema.GetModellerVersion() > 1400000u)
        PS_PASS_ON(out->WriteInt(static_cast<int>(nodes.size())));
    // Nodes are written without user fields, so the count is 0. In the text form both calls put
    // out the same "0 ".
    if (schema.GetSchemaVersion() > 13006u)
        PS_PASS_ON(out->WriteShortInt(0));
    else
        PS_PASS_ON(out->WriteInt(0));
    // The map is in order of index, so its first entry is the lowest one, index 0 in a complete
    // image. It is held back and written last, because a reader stops at index 0 and would ignore
    // whatever came after it. With a single node the loop does nothing.
    QxStdPair<unsigned int, QxParasolidData*> const* first = nodes.begin();
    for (QxStdPair<unsigned int, QxParasolidData*> const* e = first + 1; e != nodes.end(); ++e)
        PS_PASS_ON(WriteNode(*out, e->first, e->second));
    PS_PASS_ON(WriteNode(*out, first->first, first->second));
    return 1000;
}

// ===========================================================================
// Identifier
// ===========================================================================

QxParasolidIdentifier::QxParasolidIdentifier(unsigned int index) : QxIdentifierNumbers(index) {}

QxTranslatorCode QxParasolidIdentifier::GetConcreteType() const
{
    return QX_TRANSLATOR_PARASOLID;
}

// Makes an identifier of the same class with the number 0, not a copy of this one's number. The
// caller owns it, and id is untouched when the allocation fails.
long QxParasolidIdentifier::MakeSameType(QxAbstractIdentifier*& id) const
{
    QxAbstractIdentifier* made = new (std::nothrow) QxParasolidIdentifier(0);
    if (made == nullptr)
        PS_FAIL(1002);
    id = made;
    return 1000;
}
