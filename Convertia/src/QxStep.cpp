/*
 * Turns the clear text of an ISO 10303-21 exchange file into a table of numbered instances, and
 * writes such a table back as text. Reading runs through three layers: a lexer that delivers bytes
 * without comments and takes characters back, a typed reader that parses values, lists and
 * keywords from it, and the header and data index that create instances and let these read their
 * own attributes. Nearly every call answers 1000 for success and another code for failure, so
 * steps are chained on that status. A bad instance in the data section is logged and skipped to
 * its semicolon, while exhausted memory (1002) or a refusing logger or tracker ends the read. The
 * index owns the instances; units, scale, angle factor and tolerance are worked out afterwards by
 * following references through it.
 */
#include "QxStep.h"

#include "QxStepAuto2.h"
#include "QxStepMulti.h"

#include "gkos_error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Hands the code back unchanged, so that a failure is reported and returned in one statement.
// Across these functions 1000 is success, 1001 the general refusal or end of input, and 1002
// exhausted memory, which callers treat differently from 1001.
long my_Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxStep", line, (unsigned short const*)0);
    return code;
}

// The C classification of white space, byte-wise, whatever the locale.
inline bool my_IsSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
inline bool my_IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool my_IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool my_IsLetter(unsigned char c) { return my_IsUpper(c) || (c >= 'a' && c <= 'z'); }
inline bool my_IsHex(unsigned char c)
{
    return my_IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Answers 0 for a byte that is no hexadecimal digit, so a caller that has to tell '0' from a wrong
// character must ask my_IsHex first.
inline int my_HexDigit(unsigned char c)
{
    if (my_IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Longest number text accepted; anything longer is no number of a real file.
std::size_t const kMaxNumberText = 1024;
// Also sizes the stack buffer in ReadKeyword, which adds one byte for the closing zero; a longer
// keyword is refused, not cut.
std::size_t const kMaxKeyword = 4096;
// 65536 bytes. Lines are counted and numbers parsed in place within one such block, so the block's
// end is an edge case for both.
std::size_t const kBlock = 1 << 16;
// The C library buffer of a file the writer opens itself.
std::size_t const kFileBuffer = 1 << 20;
// Written texts up to this length go to the sink character by character.
std::size_t const kShortText = 8;

// Appends and does not assign: whatever the target held stays in front. The outcome of the append
// is fetched afterwards with QxFOIsOkay, the way strings and vectors are checked all through this
// code.
long my_AppendText(QxStdString& target, std::string const& text)
{
    // The length is cast to 32 bits below; a longer text would lose its upper bits there.
    if (text.size() > 0xFFFFFFF0u)
        return my_Report(1001, __LINE__);
    // An empty literal leaves the string as it is: no block for it.
    if (text.empty())
        return 1000;
    // Models repeat a few short names ('NONE', '') thousands of times: those
    // share one copy instead of a block each.
    if (!QxStdStringShare(target, text.data(), static_cast<std::uint32_t>(text.size()))) {
        // Straight onto the target, unless a zero byte would end the text early.
        if (text.find('\0') == std::string::npos)
            target += text.c_str();
        else
            target += QxStdString(text.data(), static_cast<std::uint32_t>(text.size()));
    }
    long status = QxFOIsOkay(target);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

} // namespace

// ===========================================================================
// Lexer
// ===========================================================================

QxStepLowLevelInput::QxStepLowLevelInput()
    : m_pFile(nullptr), m_pInput(nullptr), m_pMemory(nullptr), m_nMemory(0), m_nPos(0), m_nLen(0), m_nBase(0),
      m_nCounted(0), m_nLines(0), m_nLineStart(0), m_nTotal(0), m_bInQuote(false), m_pCapture(nullptr)
{
}

// Closes the file only. The attached character source and the attached bytes are borrowed and stay
// with the caller.
QxStepLowLevelInput::~QxStepLowLevelInput()
{
    if (m_pFile)
        std::fclose(m_pFile);
}

// The new file is opened and measured before the old one is closed, so a failed call leaves the
// earlier file in use.
long QxStepLowLevelInput::Open(QxStdString const& name)
{
    long status = QxFOIsOkay(name);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // Binary mode keeps every byte as stored, so offsets agree with the measured length and line
    // counting sees the real '\n' bytes.
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return my_Report(1001, __LINE__);
    // The length only guides how much room the data index takes at once; a
    // stream that cannot seek simply leaves it unknown.
    std::uint64_t total = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long length = std::ftell(file);
        // A file that went to its end and cannot come back would read as empty, so it is refused
        // here instead of being taken for one of unknown length.
        if (std::fseek(file, 0, SEEK_SET) != 0) {
            std::fclose(file);
            return my_Report(1001, __LINE__);
        }
        // ftell answers -1 on failure. Both that and an empty file leave the total at 0, which
        // GetExtent reports as unknown.
        if (length > 0)
            total = static_cast<std::uint64_t>(length);
    }
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = file;
    // Attached bytes are read before the file (see Refill).
    if (!m_pMemory)
        m_nTotal = total;
    return 1000;
}

// Keeps a pointer to the source, so it must outlive the reading. It is asked for characters only
// when neither memory nor a file is there (see Refill).
long QxStepLowLevelInput::AttachInput(QxLowLevelAsciiInput& input)
{
    m_pInput = &input;
    return 1000;
}

// The bytes are not copied and must stay valid until reading ends. A null pointer leaves the file
// or the character source in use, while a non-null pointer with length 0 is an empty input and
// hides both.
long QxStepLowLevelInput::AttachMemory(char const* bytes, std::size_t length)
{
    m_pMemory = bytes;
    m_nMemory = bytes ? length : 0;
    m_nTotal = m_nMemory;
    return 1000;
}

// Counts newlines lazily and remembers how far it got, so each byte is looked at once however
// often a position is asked for. The state moves forward only: an offset before m_nCounted changes
// nothing.
void QxStepLowLevelInput::CountLinesTo(std::uint64_t offset)
{
    // Only bytes of the current block can be counted; earlier ones already are.
    std::uint64_t end = std::min<std::uint64_t>(offset, m_nBase + m_nLen);
    if (m_nCounted >= end)
        return;
    char const* block = m_pMemory ? m_pMemory : m_aBlock.data();
    for (std::uint64_t i = m_nCounted; i < end; ++i) {
        if (block[i - m_nBase] == '\n') {
            ++m_nLines;
            m_nLineStart = i + 1;
        }
    }
    m_nCounted = end;
}

// Gives the one-based line and column of the next character to deliver, moved back by the further
// characters the caller has already taken. With 120 bytes consumed, one put back and a back of 1,
// the offset looked at is 118.
void QxStepLowLevelInput::GetPosition(std::uint64_t& line, std::uint64_t& column, std::size_t back)
{
    // Characters put back or looked ahead at are not yet delivered; around a
    // removed comment this is only close, which is all a message needs.
    std::uint64_t pending = m_aPutBack.size() + m_aLookahead.size() + back;
    std::uint64_t consumed = m_nBase + m_nPos;
    // The values are unsigned: without the test, more pending characters than consumed bytes would
    // wrap round to a huge offset.
    std::uint64_t at = consumed > pending ? consumed - pending : 0;
    CountLinesTo(at);
    line = m_nLines + 1;
    // If counting has already passed a later line start, the offset lies before it and the column
    // falls back to 1 instead of wrapping.
    column = (at > m_nLineStart ? at - m_nLineStart : 0) + 1;
}

// Tells how many bytes have been taken and how many there are. The answer is true only if the
// total can be relied on for a projection, as my_MakeRoom needs it; offset and total are set
// either way.
bool QxStepLowLevelInput::GetExtent(std::uint64_t& offset, std::uint64_t& total) const
{
    offset = m_nBase + m_nPos;
    total = m_nTotal;
    // A caller's character source is read only when neither of the others is there.
    return m_nTotal != 0 && (m_pMemory || m_pFile);
}

// Replaces the used-up block by the next one and answers false at the end of the input. Memory
// goes before the file and the file before the character source. Another call at the end does no
// harm: the length is 0 by then, so the base offset stands still.
bool QxStepLowLevelInput::Refill()
{
    // Must come before the block is overwritten: its newlines could not be counted later.
    CountLinesTo(m_nBase + m_nLen);
    // m_nBase is the offset of the block's first byte in the whole input, so m_nBase + m_nPos
    // gives the bytes consumed, in every mode.
    m_nBase += m_nLen;
    m_nPos = 0;
    m_nLen = 0;
    if (m_pMemory) {
        if (m_nMemory == 0)
            return false;
        // The caller's bytes serve as one block.
        m_aBlock.clear();
        // All bytes are delivered at once and m_nMemory is set to 0, which makes the next call
        // find the end. m_nTotal keeps the full length.
        m_nLen = m_nMemory;
        m_nMemory = 0;
        return true;
    }
    if (m_pFile) {
        if (m_aBlock.size() != kBlock)
            m_aBlock.resize(kBlock);
        m_nLen = std::fread(m_aBlock.data(), 1, kBlock, m_pFile);
        return m_nLen != 0;
    }
    if (m_pInput) {
        if (m_aBlock.size() != kBlock)
            m_aBlock.resize(kBlock);
        // The source is asked for one character at a time, up to 4096 per refill. The end is
        // tested after the call, so the character that comes together with the end flag is not
        // stored. Characters gathered before a stop are still delivered; the end shows at the
        // following refill.
        while (m_nLen < 4096) {
            char c = 0;
            if (m_pInput->GetChar(c) != 1000 || m_pInput->EndOfFile())
                break;
            m_aBlock[m_nLen++] = c;
        }
        return m_nLen != 0;
    }
    return false;
}

// The lowest level: bytes as they are, comments and quotes included. Bytes in m_aLookahead were
// read by NextFiltered but not yet filtered, so they go first.
bool QxStepLowLevelInput::RawByte(char& c)
{
    if (!m_aLookahead.empty()) {
        c = m_aLookahead.back();
        m_aLookahead.pop_back();
        return true;
    }
    // The position is compared before Refill is called, since Refill discards the current block.
    if (m_nPos >= m_nLen && !Refill())
        return false;
    c = m_pMemory ? m_pMemory[m_nPos++] : m_aBlock[m_nPos++];
    return true;
}

// Comments are removed only outside string literals: an apostrophe toggles the
// literal state (a doubled one toggles twice), so "/*" inside a name is text.
bool QxStepLowLevelInput::NextFiltered(char& c)
{
    for (;;) {
        if (!RawByte(c))
            return false;
        if (m_bInQuote) {
            if (c == '\'')
                m_bInQuote = false;
            return true;
        }
        if (c == '\'') {
            m_bInQuote = true;
            return true;
        }
        if (c != '/')
            return true;
        char d;
        // A "/" as the last byte opens no comment and is delivered as it is; the end shows at the
        // next call.
        if (!RawByte(d))
            return true;
        if (d != '*') {
            // Goes back as a raw byte so that it passes the filter itself: an apostrophe after a
            // "/" must still toggle the literal state.
            m_aLookahead.push_back(d);
            return true;
        }
        char previous = 0;
        bool closed = false;
        while (RawByte(d)) {
            if (previous == '*' && d == '/') {
                closed = true;
                break;
            }
            previous = d;
        }
        // A comment without its end swallows the rest of the input, which then counts as ended.
        if (!closed)
            return false;
    }
}

// Delivers put-back characters first. They have passed the filter once and must not pass it again,
// or an apostrophe would toggle the literal state twice. With m_pCapture set, every character
// delivered here is recorded there.
long QxStepLowLevelInput::GetCharSlow(char& c)
{
    if (!m_aPutBack.empty()) {
        c = m_aPutBack.back();
        m_aPutBack.pop_back();
    } else if (!NextFiltered(c)) {
        return 1001;
    }
    if (m_pCapture)
        m_pCapture->push_back(c);
    return 1000;
}

// Gives one character back so that the next GetChar delivers it again; several come back last in,
// first out. It must be the character just read, since both the capture and the step back in the
// block rely on that.
long QxStepLowLevelInput::PutBackChar(char c)
{
    // The byte just taken from the block is taken again by stepping back over
    // it; the readers' common look at the next character then leaves the plain
    // road open. Apostrophes and slashes changed the filter's state and go
    // through the put-back characters.
    if (m_aPutBack.empty() && m_aLookahead.empty() && !m_pCapture && m_nPos > 0 && c != '\'' && c != '/' &&
        (m_pMemory ? m_pMemory : m_aBlock.data())[m_nPos - 1] == c) {
        --m_nPos;
        return 1000;
    }
    try {
        m_aPutBack.push_back(c);
    } catch (std::bad_alloc const&) {
        return my_Report(1002, __LINE__);
    }
    // The character will be recorded again when it is read again, so its first record is taken
    // off.
    if (m_pCapture && !m_pCapture->empty())
        m_pCapture->pop_back();
    return 1000;
}

// Tells whether the next character to be delivered lies inside a literal. An opening apostrophe
// that was read and put back has already set m_bInQuote; its toggle is undone here and the answer
// is false.
bool QxStepLowLevelInput::InQuote() const
{
    // Apostrophes put back are read again: undo their toggles.
    bool quoted = m_bInQuote;
    for (char c : m_aPutBack)
        if (c == '\'')
            quoted = !quoted;
    return quoted;
}

// Finds out whether anything but comments is left, by fetching one character and holding it for
// the next read. Blanks count as input, so ReadSection and Read skip white space first.
bool QxStepLowLevelInput::AtEnd()
{
    if (!m_aPutBack.empty())
        return false;
    char c;
    if (!NextFiltered(c))
        return true;
    // Pushed directly, not through PutBackChar, which would also take a character off the capture
    // although none was recorded for this fetch.
    m_aPutBack.push_back(c);
    return false;
}

// Stops in front of the first character that is not white space; comments vanish in the filter on
// the way. The end of the input is no failure here: the answer is 1000 and the caller's next
// GetChar fails.
long QxStepLowLevelInput::SkipWhitespace()
{
    // The common case: the blanks of the current block are passed over and the
    // next plain byte stays where it is, with nothing put back.
    if (m_aPutBack.empty() && m_aLookahead.empty() && !m_pCapture) {
        char const* bytes = m_pMemory ? m_pMemory : m_aBlock.data();
        while (m_nPos < m_nLen) {
            char b = bytes[m_nPos];
            // Both may change the filter's state or open a comment, so they are left to
            // NextFiltered in the loop below. That loop also takes over when the block runs out.
            if (b == '\'' || b == '/')
                break;
            if (!my_IsSpace(static_cast<unsigned char>(b)))
                return 1000;
            ++m_nPos;
        }
    }
    char c;
    for (;;) {
        if (!m_aPutBack.empty()) {
            c = m_aPutBack.back();
            if (!my_IsSpace(static_cast<unsigned char>(c)))
                return 1000;
            // White space that was put back is dropped and, if a capture runs, recorded, because
            // skipping it here counts as reading it.
            m_aPutBack.pop_back();
            if (m_pCapture)
                m_pCapture->push_back(c);
            continue;
        }
        if (!NextFiltered(c))
            return 1000;
        if (!my_IsSpace(static_cast<unsigned char>(c))) {
            // Pushed directly for the same reason as in AtEnd: the character has not been recorded
            // yet.
            m_aPutBack.push_back(c);
            return 1000;
        }
        if (m_pCapture)
            m_pCapture->push_back(c);
    }
}

// Reads the "," or ")" that follows a value and tells which it was. endOfList is set only if one
// of them was found; another character is consumed and refused.
long QxStepLowLevelInput::ReadSeparator(bool& endOfList)
{
    SkipWhitespace();
    char c;
    long status = GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c == ')')
        endOfList = true;
    else if (c == ',')
        endOfList = false;
    else
        return my_Report(1001, __LINE__);
    return 1000;
}

// For places where another value must follow: the end of the list is a failure.
long QxStepLowLevelInput::ReadComma()
{
    bool end = false;
    long status = ReadSeparator(end);
    if (status != 1000)
        return status;
    if (end)
        return my_Report(1001, __LINE__);
    return 1000;
}

long QxStepLowLevelInput::ReadSemi()
{
    SkipWhitespace();
    char c;
    long status = GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c != ';')
        return my_Report(1001, __LINE__);
    return 1000;
}

// Called right after "(" to recognise an empty list. The ")" is consumed, whereas the first
// character of an element is put back for the element's own read.
long QxStepLowLevelInput::CheckForSupriseEndOfList(bool& endOfList)
{
    SkipWhitespace();
    char c;
    long status = GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    endOfList = (c == ')');
    if (!endOfList)
        return PutBackChar(c);
    return 1000;
}

// Looks at the character after a number without taking it, so that "12a" is refused where the
// number stands. White space passes, as the separator read skips it anyway.
long QxStepLowLevelInput::VerifySeparatorNext()
{
    char c;
    long status = GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    long put = PutBackChar(c);
    if (put != 1000)
        return put;
    if (c == ',' || c == ')' || my_IsSpace(static_cast<unsigned char>(c)))
        return 1000;
    return my_Report(1001, __LINE__);
}

// Reads an optional sign and digits into the scratch text and converts them. value is written only
// on success. A character has to follow the number: the input ending right after the digits is a
// failure.
long QxStepLowLevelInput::ReadInt(int& value)
{
    SkipWhitespace();
    char c;
    long status = GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (!my_IsDigit(static_cast<unsigned char>(c)) && c != '+' && c != '-')
        return my_Report(1001, __LINE__);
    m_sScratch.clear();
    // std::from_chars takes a leading "-" but no "+", so the plus is dropped. "+12" becomes "12",
    // and "+-5" leaves an empty text, which is refused below.
    if (c != '+')
        m_sScratch += c;
    for (;;) {
        status = GetChar(c);
        if (status != 1000)
            return my_Report(status, __LINE__);
        if (!my_IsDigit(static_cast<unsigned char>(c)))
            break;
        // Bounds what a damaged file can make the scratch text grow to.
        if (m_sScratch.size() > kMaxNumberText)
            return my_Report(1001, __LINE__);
        m_sScratch += c;
    }
    status = PutBackChar(c);
    if (status != 1000)
        return status;
    // An integer is an optional sign and at least one digit.
    if (m_sScratch.empty() || m_sScratch == "-")
        return my_Report(1001, __LINE__);
    // Parsed wider than int so that the range test can see the true value: 2147483648 parses and
    // is then refused. Texts beyond 64 bits come back with an error code.
    long long wide = 0;
    std::from_chars_result result = std::from_chars(m_sScratch.data(), m_sScratch.data() + m_sScratch.size(), wide);
    if (result.ec != std::errc() || result.ptr != m_sScratch.data() + m_sScratch.size() || wide < INT32_MIN ||
        wide > INT32_MAX)
        return my_Report(1001, __LINE__);
    value = static_cast<int>(wide);
    return 1000;
}

namespace {

// Only the set of characters a real may consist of; whether they stand in a sensible order is
// decided by my_ParseReal.
inline bool my_IsNumberChar(unsigned char c)
{
    return my_IsDigit(c) || c == '.' || c == 'E' || c == 'e' || c == '+' || c == '-';
}

// The whole text from first to last must be one real: "1-2" is no real.
long my_ParseReal(char const* first, char const* last, double& value)
{
    // Needs at least one character, which both callers make sure of. std::from_chars takes no
    // leading "+", so one is skipped; a second one, or nothing after it, is refused.
    if (*first == '+')
        ++first;
    if (first == last || *first == '+')
        return my_Report(1001, __LINE__);
    double parsed = 0.0;
    std::from_chars_result result = std::from_chars(first, last, parsed, std::chars_format::general);
    // The parser stops where the number ends. For "1-2" it stops at the "-", so text is left over
    // and the whole is refused.
    if (result.ptr != last)
        return my_Report(1001, __LINE__);
    // The same error code stands for a value too large and one too small, such as 1E400 and
    // 1E-400, and leaves parsed unset. The second conversion tells them apart.
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest value, overflow is no number.
        parsed = QxStringToDouble(std::string(first, last).c_str());
        if (!std::isfinite(parsed))
            return my_Report(1001, __LINE__);
    } else if (result.ec != std::errc()) {
        return my_Report(1001, __LINE__);
    }
    if (!std::isfinite(parsed))
        return my_Report(1001, __LINE__);
    value = parsed;
    return 1000;
}

} // namespace

// Reads a real, from the block where possible and character by character otherwise. White space
// inside the number is passed over, so "1 .5" reads as 1.5. The white space after the number is
// consumed too, on both ways.
long QxStepLowLevelInput::ReadDouble(double& value)
{
    SkipWhitespace();
    // The common case, a number whose text and the white space after it lie in
    // the current block with nothing put back: parsed where it lies. Anything
    // else (a comment or literal next to it, white space inside it, the block's
    // end) takes the character-wise road below, which reads the same.
    if (m_aPutBack.empty() && m_aLookahead.empty() && !m_pCapture && m_nPos < m_nLen) {
        char const* block = m_pMemory ? m_pMemory : m_aBlock.data();
        char const* first = block + m_nPos;
        char const* end = block + m_nLen;
        char const* last = first;
        while (last < end && my_IsNumberChar(static_cast<unsigned char>(*last)))
            ++last;
        char const* next = last;
        while (next < end && my_IsSpace(static_cast<unsigned char>(*next)))
            ++next;
        unsigned char first0 = static_cast<unsigned char>(*first);
        // next has to be inside the block, or the number might go on in the following one. A
        // number character after white space means a blank inside the number, and a leading
        // exponent letter is left for the loop to refuse. The length limit is one more than
        // kMaxNumberText because the loop below accepts that many: the first character is stored
        // before any test.
        if (next < end && *next != '/' && *next != '\'' && !my_IsNumberChar(static_cast<unsigned char>(*next)) &&
            last > first && static_cast<std::size_t>(last - first) <= kMaxNumberText + 1 && first0 != 'E' &&
            first0 != 'e') {
            // Moved on before parsing, so refused text is consumed just as in the character-wise
            // loop.
            m_nPos = static_cast<std::size_t>(next - block);
            return my_ParseReal(first, last, value);
        }
    }
    char c;
    long status = GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // A small letter l in first place is taken for the digit 1, so "l.5" reads as 1.5. It is no
    // number character, which is why such text does not take the short way above.
    if (c == 'l')
        c = '1';
    if (!my_IsDigit(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
        return my_Report(1001, __LINE__);
    m_sScratch.clear();
    m_sScratch += c;
    for (;;) {
        status = GetChar(c);
        if (status != 1000)
            return my_Report(status, __LINE__);
        unsigned char u = static_cast<unsigned char>(c);
        if (my_IsSpace(u))
            continue;
        // The first other character ends the number. It is put back below for the caller's
        // separator read.
        if (!my_IsNumberChar(u))
            break;
        if (m_sScratch.size() > kMaxNumberText)
            return my_Report(1001, __LINE__);
        m_sScratch += c;
    }
    status = PutBackChar(c);
    if (status != 1000)
        return status;
    return my_ParseReal(m_sScratch.data(), m_sScratch.data() + m_sScratch.size(), value);
}

// ===========================================================================
// Typed reader
// ===========================================================================

QxStepInput::QxStepInput() : m_Locale("C") {}

// The typed reader adds no clean-up of its own: the lexer it holds closes the file.
QxStepInput::~QxStepInput() {}

long QxStepInput::SetFile(QxStdString const& name) { return m_Low.Open(name); }

long QxStepInput::AttachInput(QxLowLevelAsciiInput& input) { return m_Low.AttachInput(input); }

long QxStepInput::AttachMemory(char const* bytes, std::size_t length) { return m_Low.AttachMemory(bytes, length); }

// Accepts the names "t" and "f", with "$" counting as false. The unknown value "u" is refused
// here; the QxStepLogical read takes it. value is written only on success.
long QxStepInput::Read(bool& value)
{
    QxStdString name;
    long status = QxStepEnum::Read(*this, name);
    if (status != 1000)
        return status;
    if (name == "t")
        value = true;
    else if (name == "f" || name == "$")
        value = false;
    else
        return my_Report(1001, __LINE__);
    return 1000;
}

// As the bool read, with "u" as a third value of its own, so that unknown is not turned into
// false.
long QxStepInput::Read(QxStepLogical& value)
{
    QxStdString name;
    long status = QxStepEnum::Read(*this, name);
    if (status != 1000)
        return status;
    if (name == "u")
        value.SetUnknown();
    else if (name == "t")
        value.SetValue(true);
    else if (name == "f" || name == "$")
        value.SetValue(false);
    else
        return my_Report(1001, __LINE__);
    return 1000;
}

// "*" is a success that leaves value as the caller set it; anything else must be an integer. What
// follows is not checked here, because ReadList reads the separator right away; the public Read
// adds the check.
long QxStepInput::ReadNumber(int& value)
{
    m_Low.SkipWhitespace();
    char c;
    long status = m_Low.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c == '*')
        return 1000;
    status = m_Low.PutBackChar(c);
    if (status != 1000)
        return status;
    return m_Low.ReadInt(value);
}

long QxStepInput::Read(int& value)
{
    long const status = ReadNumber(value);
    if (status != 1000)
        return status;
    return m_Low.VerifySeparatorNext();
}

// Goes through the signed read, starting from the present value so that "*" keeps it. Accepted
// numbers therefore end at 2147483647, and negative ones are refused.
long QxStepInput::Read(unsigned int& value)
{
    int signedValue = static_cast<int>(value);
    long status = Read(signedValue);
    if (status != 1000)
        return status;
    if (signedValue < 0)
        return my_Report(1001, __LINE__);
    value = static_cast<unsigned int>(signedValue);
    return 1000;
}

// The same contract as for integers: "*" keeps the value, and the check of the next character is
// left to the caller.
long QxStepInput::ReadNumber(double& value)
{
    m_Low.SkipWhitespace();
    char c;
    long status = m_Low.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c == '*')
        return 1000;
    status = m_Low.PutBackChar(c);
    if (status != 1000)
        return status;
    return m_Low.ReadDouble(value);
}

long QxStepInput::Read(double& value)
{
    long const status = ReadNumber(value);
    if (status != 1000)
        return status;
    return m_Low.VerifySeparatorNext();
}

long QxStepInput::Read(QxStdString& value)
{
    m_Low.SkipWhitespace();
    char c;
    long status = m_Low.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // Leaves value as it was, so a caller that wants an empty string has to pass one.
    if (c == '*' || c == '$')
        return 1000;
    if (c != '\'')
        return my_Report(1001, __LINE__);
    std::string& text = m_sText;
    text.clear();
    int page = 1;
    for (;;) {
        if (m_Low.GetChar(c) != 1000)
            return my_Report(1001, __LINE__);
        // One apostrophe may close the literal or be the first of a pair; only the next character
        // tells. 'it''s' yields it's, while the "," after a closing apostrophe goes back to the
        // lexer.
        if (c == '\'') {
            char d;
            if (m_Low.GetChar(d) != 1000)
                break; // the literal closes at the end of the input
            if (d == '\'') {
                text += '\'';
                continue;
            }
            status = m_Low.PutBackChar(d);
            if (status != 1000)
                return status;
            break;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        char e;
        if (m_Low.GetChar(e) != 1000)
            return my_Report(1001, __LINE__);
        // Inside the literal the lexer removes no comments, so every escape arrives here character
        // by character.
        if (e == '\\') {
            text += '\\';
        } else if (e == 'X') {
            char f;
            if (m_Low.GetChar(f) != 1000)
                return my_Report(1001, __LINE__);
            if (f == '\\') {
                char h1, h2;
                if (m_Low.GetChar(h1) != 1000 || m_Low.GetChar(h2) != 1000)
                    return my_Report(1001, __LINE__);
                // An apostrophe is never a hexadecimal digit: leave it to close the literal.
                if (h1 == '\'' || h2 == '\'')
                    return my_Report(1001, __LINE__);
                // One byte from two digits: E9 gives 16 * 14 + 9 = 233.
                text += static_cast<char>(16 * my_HexDigit(static_cast<unsigned char>(h1)) +
                                          my_HexDigit(static_cast<unsigned char>(h2)));
            } else if (f == '\'') {
                // The literal ends right after \X. The two characters are kept as text, and the
                // apostrophe goes back so that the loop sees it and closes the literal.
                text += "\\X";
                status = m_Low.PutBackChar(f);
                if (status != 1000)
                    return status;
            } else {
                // Long forms are kept as written.
                char g;
                if (m_Low.GetChar(g) != 1000)
                    return my_Report(1001, __LINE__);
                text += "\\X";
                text += f;
                // The literal may end inside the escape as well; the apostrophe must reach the
                // main loop, or the literal would run on into the following text.
                if (g == '\'') {
                    status = m_Low.PutBackChar(g);
                    if (status != 1000)
                        return status;
                    continue;
                }
                text += g;
                char h;
                for (;;) {
                    if (m_Low.GetChar(h) != 1000)
                        return my_Report(1001, __LINE__);
                    if (!my_IsHex(static_cast<unsigned char>(h)))
                        break;
                    text += h;
                }
                if (h == '\\') {
                    text += h;
                    char const* closing = "X0\\";
                    for (int i = 0; i < 3; ++i) {
                        if (m_Low.GetChar(h) != 1000)
                            return my_Report(1001, __LINE__);
                        if (h != closing[i])
                            break;
                        text += h;
                        // Zeroed after each match, so h is 0 after the loop only if all three
                        // characters were found. On a mismatch h still holds the odd character,
                        // which is put back below.
                        h = 0;
                    }
                    if (h == 0)
                        continue;
                }
                status = m_Low.PutBackChar(h);
                if (status != 1000)
                    return status;
            }
        } else if (e == 'S') {
            char s1, s2;
            if (m_Low.GetChar(s1) != 1000 || m_Low.GetChar(s2) != 1000)
                return my_Report(1001, __LINE__);
            if (s1 == '\'' || s2 == '\'')
                return my_Report(1001, __LINE__);
            // The shifted character is decoded only under the first code page: "i" (105) becomes
            // byte 233. Under any other page the sequence is kept as written, because the byte
            // alone would lose which page it belongs to.
            if (page == 1) {
                text += static_cast<char>((static_cast<unsigned char>(s2) + 128) & 0xFF);
            } else {
                text += "\\S";
                text += s1;
                text += s2;
            }
        } else if (e == 'P') {
            char letter, d;
            if (m_Low.GetChar(letter) != 1000)
                return my_Report(1001, __LINE__);
            // The literal ends after \P: kept as text, with the apostrophe put back to close it.
            if (letter == '\'') {
                text += "\\P";
                status = m_Low.PutBackChar(letter);
                if (status != 1000)
                    return status;
                continue;
            }
            if (m_Low.GetChar(d) != 1000)
                return my_Report(1001, __LINE__);
            if (d == '\\') {
                // The page is the letter's place in the alphabet: "A" (65) gives 1, "B" gives 2.
                // It holds to the end of this literal. The switch to page 1 is dropped since its
                // characters are decoded; other switches stay in the text with the sequences they
                // govern.
                page = static_cast<unsigned char>(letter) - 64;
                if (page != 1) {
                    text += "\\P";
                    text += letter;
                    text += '\\';
                }
            } else {
                // No backslash follows the letter, so this selects no page; the text is kept and d
                // is read again, as it may be the closing apostrophe.
                text += "\\P";
                text += letter;
                status = m_Low.PutBackChar(d);
                if (status != 1000)
                    return status;
            }
        } else {
            // An unknown escape keeps its backslash, and the character after it is read again as
            // ordinary text. An apostrophe there still closes the literal.
            text += '\\';
            status = m_Low.PutBackChar(e);
            if (status != 1000)
                return status;
        }
    }
    return my_AppendText(value, text);
}

// Reads "#" and digits. "*" and "$" both give 0, the number that stands for no reference;
// WriteIndex writes it as "*". A "#" without digits also gives 0.
long QxStepInput::ReadIndex(unsigned int& number)
{
    m_Low.SkipWhitespace();
    char c;
    long status = m_Low.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c == '*' || c == '$') {
        number = 0;
        return 1000;
    }
    if (c != '#')
        return my_Report(1001, __LINE__);
    // The number ends at the first non-digit, which stays for the caller: a
    // separator that does not belong there is refused by the separator read.
    std::uint64_t value = 0;
    for (;;) {
        // The input may end right after the digits; the number read so far counts, and the
        // caller's next read meets the end.
        if (m_Low.GetChar(c) != 1000)
            break;
        unsigned char u = static_cast<unsigned char>(c);
        if (!my_IsDigit(u)) {
            status = m_Low.PutBackChar(c);
            if (status != 1000)
                return status;
            break;
        }
        value = value * 10 + (u - '0');
        // Tested after every digit, so value stays below 2^36 and the 64-bit arithmetic cannot
        // overflow, however many digits follow.
        if (value > 4294967295ull)
            return my_Report(1001, __LINE__);
    }
    number = static_cast<unsigned int>(value);
    return 1000;
}

long QxStepInput::Read(QxStepPointer& pointer) { return ReadIndex(pointer.number); }

namespace {

// Carries ReadList to the Read overload of the element type.
template <class T>
long my_ReadElement(QxStepInput& in, T& element)
{
    return in.Read(element);
}

// The form for nested lists; the inner list is read by its own public Read and so follows that
// overload's rules for "*" and clearing.
template <class T>
long my_ReadElement(QxStepInput& in, QxStdVector<T>& element)
{
    return in.Read(element);
}

} // namespace

// Appends the elements of a parenthesised list to what list already holds. "*" and "()" succeed
// and leave it unchanged. Since the definition is in this source file, a new element type needs a
// Read overload below to be usable elsewhere.
template <class T>
long QxStepInput::ReadList(QxStdVector<T>& list)
{
    m_Low.SkipWhitespace();
    char c;
    long status = m_Low.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c == '*')
        return 1000;
    if (c != '(')
        return my_Report(1001, __LINE__);
    bool end = false;
    status = m_Low.CheckForSupriseEndOfList(end);
    // The ")" of an empty list has been consumed by now, so there is nothing left to read.
    if (status != 1000 || end)
        return status;
    if constexpr (std::is_trivially_copyable<T>::value) {
        // Plain elements gather in a scratch list kept from one list to the next,
        // so that the list gets one block of its exact size: a model holds a list
        // or more per instance. Elements read before a failure stay, as they would
        // one by one; the element whose read failed is not one of them.
        std::vector<T>& read = std::get<std::vector<T> >(m_Scratch);
        // One scratch list per element type is enough: a list of lists takes the other branch and
        // holds no scratch while its inner lists are filled. std::get looks the list up by type,
        // so m_Scratch must name each such element type exactly once.
        read.clear();
        try {
            while (!end && status == 1000) {
                // The element starts as T(), so "*" among numbers leaves a zero: (1,*,3) becomes
                // 1, 0, 3.
                read.push_back(T());
                // Numbers skip the look at the next character, as ReadSeparator refuses a wrong
                // one straight afterwards.
                if constexpr (std::is_same<T, int>::value || std::is_same<T, double>::value)
                    status = ReadNumber(read.back());
                else
                    status = my_ReadElement(*this, read.back());
                if (status == 1000)
                    status = m_Low.ReadSeparator(end);
                else
                    read.pop_back();
            }
        } catch (std::bad_alloc const&) {
            return my_Report(1002, __LINE__);
        }
        // The count has to fit the list's 32-bit size.
        if (read.size() >= 2147483647u)
            return my_Report(1002, __LINE__);
        list.AppendExact(read.data(), static_cast<std::uint32_t>(read.size()));
        long state = QxFOIsOkay(list);
        if (state != 1000)
            return my_Report(state, __LINE__);
        // Still holds the status that ended the loop: the elements are stored first, then the
        // failure is answered.
        return status;
    } else {
        while (!end) {
            // Elements with storage of their own are appended first and read in place, which
            // spares copying a filled string or inner list.
            list.push_back(T());
            status = QxFOIsOkay(list);
            // The appended element is a copy with its own pending check (an inner
            // list, a string): settle it before the element read touches it.
            if (status == 1000)
                status = QxFOIsOkay(list.back());
            if (status != 1000)
                return my_Report(status, __LINE__);
            status = my_ReadElement(*this, list.back());
            if (status != 1000) {
                // An element that failed to read must not stay in the list as if it were complete.
                list.pop_back();
                return status;
            }
            // The element's read may have left a check open, both in the element and in the list,
            // so both are settled before the next push_back.
            status = QxFOIsOkay(list);
            if (status == 1000)
                status = QxFOIsOkay(list.back());
            if (status != 1000)
                return my_Report(status, __LINE__);
            status = m_Low.ReadSeparator(end);
            if (status != 1000)
                return status;
        }
        return 1000;
    }
}

long QxStepInput::Read(QxStdVector<int>& list) { return ReadList(list); }
long QxStepInput::Read(QxStdVector<double>& list) { return ReadList(list); }
long QxStepInput::Read(QxStdVector<QxStdString>& list) { return ReadList(list); }

long QxStepInput::Read(QxStdVector<QxStepPointer>& list)
{
    // This list read starts from an empty list, "*" included.
    list.clear();
    long status = QxFOIsOkay(list);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return ReadList(list);
}

// The form for callers that need the present contents kept; unlike Read it does not clear first.
long QxStepInput::ReadAppend(QxStdVector<QxStepPointer>& list) { return ReadList(list); }

long QxStepInput::Read(QxStdVector<QxStdVector<double> >& list) { return ReadList(list); }
long QxStepInput::Read(QxStdVector<QxStdVector<QxStepPointer> >& list) { return ReadList(list); }
// A trimming set appends what it reads; "*" leaves it unchanged and the read goes on.
long QxStepInput::Read(QxStdVector<QxStepSelect_trimming_select>& list) { return ReadList(list); }

// Reads a keyword and replaces a short name by its long one, so callers compare and create by long
// names only. The first character must be a capital. The keyword is emptied at the start, so a
// failure does not leave the previous one in a reused string.
long QxStepInput::ReadKeyword(QxStdString& keyword)
{
    keyword = "";
    QxFOIsOkay(keyword);
    m_Low.SkipWhitespace();
    char c;
    long status = m_Low.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (!my_IsUpper(static_cast<unsigned char>(c)))
        return my_Report(1001, __LINE__);
    // Every instance has a keyword: gathered on the stack, not a character at a
    // time into a growable string.
    char text[kMaxKeyword + 1];
    std::size_t size = 0;
    text[size++] = c;
    for (;;) {
        // A keyword may be the last thing in the input, as at the end of a file without a final
        // ";"; the end simply closes it.
        if (m_Low.GetChar(c) != 1000)
            break;
        unsigned char u = static_cast<unsigned char>(c);
        // The hyphen is taken so that ISO-10303-21 arrives as one keyword.
        if (my_IsUpper(u) || my_IsDigit(u) || c == '_' || c == '-') {
            if (size >= kMaxKeyword)
                return my_Report(1001, __LINE__);
            text[size++] = c;
            continue;
        }
        status = m_Low.PutBackChar(c);
        if (status != 1000)
            return status;
        break;
    }
    text[size] = '\0';
    // A null answer means that the text is no short name and is used as it stands.
    char const* longName = QxStepLookupShortName(text, static_cast<std::uint32_t>(size));
    // Assigned in place, so that a reused keyword string keeps its block.
    keyword = longName ? longName : text;
    status = QxFOIsOkay(keyword);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

long QxStepInput::ReadComment()
{
    char c;
    for (;;) {
        long status = m_Low.GetChar(c);
        if (status != 1000)
            return my_Report(status, __LINE__);
        if (c != '*')
            continue;
        do {
            status = m_Low.GetChar(c);
            if (status != 1000)
                return my_Report(status, __LINE__);
        } while (c == '*');
        if (c == '/')
            return 1000;
    }
}

// ===========================================================================
// Writer
// ===========================================================================

QxStepOutput::QxStepOutput() : m_Locale("C") {}

QxStepOutput::~QxStepOutput() {}

long QxStepOutput::SetFile(QxStdString const& name)
{
    long status = m_Writer.Open(name);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // Every character goes straight to the file sink: its C library buffer is
    // what makes that cheap, so it is a large one. Without it the default serves.
    m_Writer.SetFileBuffer(kFileBuffer);
    return 1000;
}

// A sink given in the options takes precedence, and the file name is then not opened at all.
long QxStepOutput::Open(QxStdString const& name, QxExportOptions const& options)
{
    if (options.outputSink.IsDataPresent() && options.outputSink.Get())
        return AttachOutput(*options.outputSink.Get());
    return SetFile(name);
}

long QxStepOutput::AttachOutput(QxLowLevelAsciiOutput& output) { return m_Writer.AttachOutput(output); }

// Must be called once the text is complete, as QxStepFile::Write does, since the sinks may still
// hold characters.
long QxStepOutput::Flush()
{
    long status = m_Writer.Flush();
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// All text that is built here, numbers and punctuation included, leaves through this method or
// through PutChar and PutString, so a failing sink shows in the status of the very call that met
// it.
long QxStepOutput::PutText(char const* text, std::size_t length)
{
    // Short pieces (separators, punctuation) go character by character, which
    // spares a string for each; longer ones as one string.
    long status = 1000;
    if (length <= kShortText) {
        for (std::size_t i = 0; status == 1000 && i < length; ++i)
            status = m_Writer.PutChar(text[i]);
    } else {
        // The string takes a 32-bit length; a longer text would be cut by the cast.
        if (length > 0xFFFFFFF0u)
            return my_Report(1001, __LINE__);
        QxStdString piece(text, static_cast<std::uint32_t>(length));
        status = QxFOIsOkay(piece);
        if (status == 1000)
            status = m_Writer.PutString(piece);
    }
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

long QxStepOutput::PutText(char const* text) { return PutText(text, std::strlen(text)); }

long QxStepOutput::PutChar(char c)
{
    long status = m_Writer.PutChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

long QxStepOutput::PutString(QxStdString const& text)
{
    long status = QxFOIsOkay(text);
    if (status == 1000)
        status = m_Writer.PutString(text);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

long QxStepOutput::WriteComma() { return PutText(", ", 2); }

long QxStepOutput::WriteKeyword(QxStdString const& keyword) { return PutString(keyword); }

long QxStepOutput::Write(bool value) { return PutText(value ? ".T." : ".F.", 3); }

long QxStepOutput::Write(QxStepLogical const& value)
{
    // Unknown is asked for first, as it has no true or false to write.
    if (value.IsUnknown())
        return PutText(".U.", 3);
    return Write(value.GetValue());
}

// The longest value, -2147483648, takes 11 characters, so the buffer suffices and the error code
// needs no test. std::to_chars writes no closing zero; the length comes from the end pointer.
long QxStepOutput::Write(int value)
{
    char buffer[16];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return PutText(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

long QxStepOutput::Write(unsigned int value)
{
    char buffer[16];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return PutText(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

// Infinities and NaN have no spelling in the file and are refused by MakeDoubleString before
// anything is written.
long QxStepOutput::Write(double value)
{
    QxStdString text;
    long status = MakeDoubleString(value, text);
    if (status != 1000)
        return status;
    return PutString(text);
}

namespace {

// A long hexadecimal group kept by the reader ("\X2\" or "\X4\", digits, "\X0\"):
// its length at position, or 0.
std::size_t my_KeptGroup(char const* text, std::size_t size, std::size_t position)
{
    if (position + 4 > size || text[position] != '\\' || text[position + 1] != 'X' ||
        (text[position + 2] != '2' && text[position + 2] != '4') || text[position + 3] != '\\')
        return 0;
    std::size_t i = position + 4;
    while (i < size && my_IsHex(static_cast<unsigned char>(text[i])))
        ++i;
    if (i + 4 > size || std::memcmp(text + i, "\\X0\\", 4) != 0)
        return 0;
    return i + 4 - position;
}

} // namespace

// The counterpart of the string read: apostrophes and backslashes are doubled, bytes outside plain
// text are escaped, and groups the reader kept go out unchanged. The literal is built completely
// before any of it reaches the sink.
long QxStepOutput::Write(QxStdString const& value)
{
    long status = QxFOIsOkay(value);
    if (status != 1000)
        return my_Report(status, __LINE__);
    std::string text("'");
    char const* bytes = value.c_str();
    std::size_t size = value.size();
    for (std::size_t i = 0; i < size; ++i) {
        char c = bytes[i];
        // As a signed char every byte from 128 up is negative, so one comparison catches these as
        // well as the control characters. Byte 233 goes out as \X\E9; the cast to unsigned keeps
        // the sign from spilling into further digits.
        if (static_cast<signed char>(c) <= 31) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\X\\%02X", static_cast<unsigned char>(c));
            text += escape;
        } else if (c == '\'') {
            text += "''";
        } else if (c == '\\') {
            // Doubling the backslashes of a kept group would turn it into plain text for the next
            // reader.
            std::size_t group = my_KeptGroup(bytes, size, i);
            if (group) {
                text.append(bytes + i, group);
                // The loop's own increment adds the last step past the group.
                i += group - 1;
            } else {
                text += "\\\\";
            }
        } else {
            text += c;
        }
    }
    text += '\'';
    return PutText(text.data(), text.size());
}

long QxStepOutput::Write(QxStepPointer const& pointer) { return WriteIndex(pointer.number); }

// 0 means no reference and is written as "*". The buffer holds the "#" and up to ten digits.
long QxStepOutput::WriteIndex(unsigned int number)
{
    if (number == 0)
        return PutChar('*');
    char buffer[16];
    buffer[0] = '#';
    std::to_chars_result result = std::to_chars(buffer + 1, buffer + sizeof(buffer), number);
    return PutText(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

namespace {

template <class T>
long my_WriteElement(QxStepOutput& out, T const& element)
{
    return out.Write(element);
}

} // namespace

// Writes "()" for an empty list. The status stands in the loop condition, so the first failure
// stops the output and is returned. Nested lists recurse through the Write overloads.
template <class T>
long QxStepOutput::WriteList(QxStdVector<T> const& list)
{
    long status = QxFOIsOkay(list);
    if (status != 1000)
        return my_Report(status, __LINE__);
    status = PutChar('(');
    for (std::uint32_t i = 0; status == 1000 && i < list.size(); ++i) {
        if (i)
            status = WriteComma();
        if (status == 1000)
            status = my_WriteElement(*this, list[i]);
    }
    if (status == 1000)
        status = PutChar(')');
    return status;
}

long QxStepOutput::Write(QxStdVector<QxStdString> const& list) { return WriteList(list); }
long QxStepOutput::Write(QxStdVector<QxStepPointer> const& list) { return WriteList(list); }
long QxStepOutput::Write(QxStdVector<QxStdVector<QxStepPointer> > const& list) { return WriteList(list); }
long QxStepOutput::Write(QxStdVector<int> const& list) { return WriteList(list); }
long QxStepOutput::Write(QxStdVector<double> const& list) { return WriteList(list); }
long QxStepOutput::Write(QxStdVector<QxStdVector<double> > const& list) { return WriteList(list); }
long QxStepOutput::Write(QxStdVector<QxStepSelect_trimming_select> const& list) { return WriteList(list); }

// Writes at most 15 significant digits, always with a decimal point so that the text reads as a
// real: 100 becomes "100.", 0.1 stays "0.1", and 1e-7 becomes "1.E-7".
long MakeDoubleString(double value, QxStdString& result)
{
    if (!std::isfinite(value))
        return my_Report(1001, __LINE__);
    char const* fixed = nullptr;
    // The two most frequent values skip the conversion. Negative zero compares equal to 0.0 and so
    // loses its sign here.
    if (value == 0.0)
        fixed = "0.";
    else if (value == 1.0)
        fixed = "1.";
    if (fixed) {
        result = fixed;
        return QxFOIsOkay(result);
    }
    // The shortest form of 15 significant digits ("%.15g", independent of the
    // locale), then given the decimal point that "%#.15g" would keep.
    char buffer[64];
    std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 15);
    std::string text(buffer, written.ptr);
    std::size_t e = text.find('e');
    std::size_t point = text.find('.');
    // The point goes in front of the exponent if there is one, else to the end: "1e+20" becomes
    // "1.e+20".
    if (point == std::string::npos || (e != std::string::npos && point > e))
        text.insert(e == std::string::npos ? text.size() : e, 1, '.');
    // Searched again because the inserted point has moved the exponent letter.
    e = text.find('e');
    std::size_t mantissaEnd = text.size();
    if (e != std::string::npos) {
        text[e] = 'E';
        mantissaEnd = e;
        std::size_t digit = e + 1;
        while (digit < text.size() && (text[digit] == '+' || text[digit] == '-'))
            ++digit;
        // Leading zeros of the exponent go, but its last digit stays: "E-07" becomes "E-7".
        while (digit + 1 < text.size() && text[digit] == '0')
            text.erase(digit, 1);
        qx_assert(digit < text.size() && my_IsDigit(static_cast<unsigned char>(text[digit])), "QxStep", __LINE__);
    }
    // Only zeros of the fraction can be removed: the mantissa contains a point by now, and the
    // loop stops there. "100." keeps its zeros.
    std::size_t trim = mantissaEnd;
    while (trim > 1 && text[trim - 1] == '0')
        --trim;
    text.erase(trim, mantissaEnd - trim);
    result = text.c_str();
    return QxFOIsOkay(result);
}

// For callers that want the text directly; a value without a spelling yields an empty string, so
// the failure shows only in that.
QxStdString MakeDoubleString(double value)
{
    QxStdString text;
    if (MakeDoubleString(value, text) != 1000) {
        text = "";
        QxFOIsOkay(text);
    }
    return text;
}

// Changes the letters a to z in place and leaves all other bytes alone, whatever the locale.
void uc(QxStdString& text)
{
    for (std::uint32_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            text[i] = static_cast<char>(c - 'a' + 'A');
    }
    QxFOIsOkay(text);
}

// Writes a simple instance as its keyword and its attributes in parentheses. The instance writes
// only the attributes, so both parentheses are the caller's business; the reading side splits the
// work differently (see ReadObjectLong).
long WriteObjectLong(QxStepOutput& out, QxStepBase* instance)
{
    QxStdString keyword;
    long status = QxStepInstanceKeyword(instance, keyword);
    if (status != 1000)
        return status;
    status = out.WriteKeyword(keyword);
    if (status == 1000)
        status = out.PutText(" (", 2);
    if (status == 1000)
        status = instance->WriteLong(out);
    if (status == 1000)
        status = out.PutChar(')');
    return status;
}

// Writes one complete line "#n = ...;". A null instance is refused before anything is written, so
// no half line is left.
long WriteEntity(QxStepOutput& out, unsigned int number, QxStepBase* instance)
{
    if (!instance)
        return my_Report(1001, __LINE__);
    long status = out.WriteIndex(number);
    if (status == 1000)
        status = out.PutText(" = ", 3);
    // A complex instance consists of several keyword parts and writes its own frame, so it gets no
    // keyword here.
    if (status == 1000)
        status = instance->IsType(QxStepType_complex) ? instance->WriteLong(out) : WriteObjectLong(out, instance);
    if (status == 1000)
        status = out.PutText(";\n", 2);
    return status;
}

// Creates the instance and reads its attributes between the parentheses. Unlike ReadObjectLong it
// hands the instance over even if the read fails afterwards: the caller must start with a null
// pointer and delete whatever it finds there.
long ReadObjectShort(QxStepInput& in, QxStdString const& keyword, QxStepBase*& instance)
{
    in.SkipWhitespace();
    char c;
    long status = in.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c != '(')
        return my_Report(1001, __LINE__);
    status = CreateObject(keyword, instance);
    if (status != 1000)
        return status;
    try {
        status = instance->ReadShort(in);
    } catch (std::bad_alloc const&) {
        // Turned into a status so that no exception passes this function while the caller does not
        // yet know about the instance.
        status = 1002;
    }
    if (status != 1000)
        return status;
    in.SkipWhitespace();
    status = in.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c != ')')
        return my_Report(1001, __LINE__);
    return 1000;
}

// Moves on to the next ";" and leaves it unread, for the caller's ReadSemi. If the input ends
// first, the answer is the failing status of the last read.
long ReadToNextSemicolon(QxStepInput& in)
{
    // Quoted text is passed over whole: a ";" inside a name ends nothing. The
    // lexer leaves comments inside literals alone for the same reason.
    bool quoted = in.Low().InQuote();
    char c;
    for (;;) {
        long status = in.GetChar(c);
        if (status != 1000)
            return status;
        // A doubled apostrophe toggles twice and so stays inside the literal, just as in the
        // lexer.
        if (c == '\'')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            return in.PutBackChar(c);
    }
}

// ===========================================================================
// File model
// ===========================================================================

QxStepHeader::QxStepHeader() {}

QxStepHeader::~QxStepHeader() {}

// Empties the header; Write then refuses until the three entries are there again.
void QxStepHeader::Release()
{
    m_pDescription.reset(nullptr);
    m_pName.reset(nullptr);
    m_pSchema.reset(nullptr);
}

// Replaces all three entries by fresh ones. If one cannot be made, those made before it stay in
// place.
long QxStepHeader::SetBlank()
{
    try {
        QxStepBase* made = nullptr;
        long status = QxStepBase_file_description::Make(made);
        if (status != 1000)
            return my_Report(status, __LINE__);
        QxStepBase_file_description* description = static_cast<QxStepBase_file_description*>(made);
        description->Data()->implementation_level = "1";
        status = QxFOIsOkay(description->Data()->implementation_level);
        // Taken over before the status is tested, so the instance has an owner on the failing way
        // out too.
        m_pDescription.reset(made);
        if (status != 1000)
            return my_Report(status, __LINE__);
        status = QxStepBase_file_name::Make(made);
        if (status != 1000)
            return my_Report(status, __LINE__);
        m_pName.reset(made);
        status = QxStepBase_file_schema::Make(made);
        if (status != 1000)
            return my_Report(status, __LINE__);
        m_pSchema.reset(made);
    } catch (std::bad_alloc const&) {
        return my_Report(1002, __LINE__);
    }
    return 1000;
}

// Adds a schema name to those already present. If the description or the schema entry is missing,
// SetBlank makes all three anew, which also replaces a file name set earlier; a caller filling in
// the name should therefore do so after this call.
long QxStepHeader::SetSchema(QxStdString const& name)
{
    long status = QxFOIsOkay(name);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (!m_pDescription.get() || !m_pSchema.get()) {
        status = SetBlank();
        if (status != 1000)
            return status;
    }
    QxStepBase_file_schema* schema = static_cast<QxStepBase_file_schema*>(m_pSchema.get());
    schema->Data()->schema_identifiers.push_back(name);
    status = QxFOIsOkay(schema->Data()->schema_identifiers);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Null until a file name entry has been read or made by SetBlank, so callers have to test it.
QxStep_file_name* QxStepHeader::GetFileName()
{
    if (!m_pName.get())
        return nullptr;
    return static_cast<QxStepBase_file_name*>(m_pName.get())->Data();
}

// Reads header entries up to "ENDSEC;". Missing entries are not noticed here; it is Write that
// insists on all three.
long QxStepHeader::Read(QxStepInput& in)
{
    for (;;) {
        in.SkipWhitespace();
        char c;
        long status = in.GetChar(c);
        if (status != 1000)
            return my_Report(status, __LINE__);
        // The character is only looked at: ReadKeyword needs to see it again.
        status = in.PutBackChar(c);
        if (status != 1000)
            return status;
        if (!my_IsLetter(static_cast<unsigned char>(c)))
            return my_Report(1001, __LINE__);
        QxStdString keyword;
        status = in.ReadKeyword(keyword);
        if (status != 1000)
            return status;
        if (keyword == "ENDSEC")
            return in.ReadSemi();
        QxStepBase* instance = nullptr;
        status = ReadObjectShort(in, keyword, instance);
        // The type of the instance decides its place, not the order in the file, and a repeated
        // entry replaces the earlier one. Entries of other types are dropped without a message.
        if (status == 1000) {
            switch (instance->GetType()) {
            case QxStepType_file_description:
                m_pDescription.reset(instance);
                break;
            case QxStepType_file_name:
                m_pName.reset(instance);
                break;
            case QxStepType_file_schema:
                m_pSchema.reset(instance);
                break;
            default:
                delete instance;
                break;
            }
        } else {
            // An unreadable entry does not end the header. The instance may be half filled or
            // null, and deleting works for both. The skip stops in front of the ";" that is read
            // below for both outcomes.
            delete instance;
            status = ReadToNextSemicolon(in);
            if (status != 1000)
                return status;
        }
        status = in.ReadSemi();
        if (status != 1000)
            return status;
    }
}

// Presence is tested before the first character goes out. The order is fixed: description, name,
// schema.
long QxStepHeader::Write(QxStepOutput& out) const
{
    if (!m_pDescription.get() || !m_pName.get() || !m_pSchema.get())
        return my_Report(1001, __LINE__);
    long status = out.PutText("HEADER;\n");
    if (status == 1000)
        status = Write(out, m_pDescription.get());
    if (status == 1000)
        status = Write(out, m_pName.get());
    if (status == 1000)
        status = Write(out, m_pSchema.get());
    if (status == 1000)
        status = out.PutText("ENDSEC;\n");
    return status;
}

long QxStepHeader::Write(QxStepOutput& out, QxStepBase const* instance) const
{
    QxStdString keyword;
    long status = QxStepInstanceKeyword(instance, keyword);
    if (status == 1000)
        status = out.WriteKeyword(keyword);
    if (status == 1000)
        status = out.PutText(" (", 2);
    if (status == 1000)
        status = instance->WriteShort(out);
    if (status == 1000)
        status = out.PutText(");\n", 3);
    return status;
}

QxStepDataIndex::QxStepDataIndex() {}

QxStepDataIndex::~QxStepDataIndex() { ReleaseMemory(); }

// Takes ownership of instance and deletes the one held so far under that number. If the map fails,
// instance stays with the caller, on which Store relies.
long QxStepDataIndex::Set(unsigned int number, QxStepBase* instance)
{
    QxStepBase*& slot = m_Map[number];
    long status = QxFOIsOkay(m_Map);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // Setting the same instance again must not delete it.
    if (slot && slot != instance)
        delete slot;
    slot = instance;
    return 1000;
}

// Reports an error for an unknown number; where a missing instance is normal, ask IsPresent first,
// as QxStepFile::my_Find does.
QxStepBase* QxStepDataIndex::GetEntity(unsigned int number) const
{
    QxStdPair<unsigned int, QxStepBase*> const* entry = m_Map.find(number);
    if (entry == m_Map.end()) {
        my_Report(1001, __LINE__);
        return nullptr;
    }
    return entry->second;
}

bool QxStepDataIndex::IsPresent(unsigned int number) const { return m_Map.find(number) != m_Map.end(); }

// Deletes the instances before clearing the map that is their only record. It may be called again:
// the cleared map has nothing left to delete.
void QxStepDataIndex::ReleaseMemory()
{
    if (QxFOIsOkay(m_Map) == 1000)
        for (Entry* entry = m_Map.begin(); entry != m_Map.end(); ++entry)
            delete entry->second;
    m_Map.clear();
    QxFOIsOkay(m_Map);
}

QxStepDataIndex::Entry const* QxStepDataIndex::Begin() const { return m_Map.begin(); }
QxStepDataIndex::Entry const* QxStepDataIndex::End() const { return m_Map.end(); }
std::uint32_t QxStepDataIndex::Size() const { return m_Map.size(); }

// Compares the numbers rather than subtracting them, because the difference of two unsigned
// numbers cannot be negative.
int CompareIndexAndQxStepBase(void const* a, void const* b)
{
    unsigned int first = static_cast<QxStepDataIndex::Entry const*>(a)->first;
    unsigned int second = static_cast<QxStepDataIndex::Entry const*>(b)->first;
    return first < second ? -1 : (first > second ? 1 : 0);
}

namespace {

// Callers pass the logger's answer on, so any answer but 1000 stops the reading of the data
// section.
long my_Send(QxAbstractMessageLogger& logger, int severity, char const* text)
{
    return logger.Send(static_cast<QxMessageSeverityClass>(severity), text);
}

// Skips the parameter list that may follow the keyword DATA.
long my_ReadDataParameters(QxStepInput& in)
{
    // Without an opening parenthesis the character is put back, normally the ";" that the caller
    // reads next.
    in.SkipWhitespace();
    char c;
    long status = in.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c != '(')
        return in.PutBackChar(c);
    status = ReadAndDiscardList(in);
    if (status != 1000)
        return status;
    // ReadAndDiscardList leaves the closing parenthesis for nobody here.
    return 1000;
}

// Reports text of the data section that is no instance, comment or keyword and
// passes over it up to and including the next ";". back counts the characters
// of it already read. The input ending first answers 1001 with keepGathered set.
long my_SkipBadItem(QxStepInput& in, QxAbstractMessageLogger& logger, std::size_t back, bool& keepGathered)
{
    // The position has to be taken before the skip, which moves past the item. A bad item costs
    // one message and everything up to its semicolon; the read then goes on.
    std::uint64_t line = 0, column = 0;
    in.Low().GetPosition(line, column, back);
    char text[96];
    std::snprintf(text, sizeof(text), "Error reading data section at line %llu, column %llu, skipped",
                  static_cast<unsigned long long>(line), static_cast<unsigned long long>(column));
    long status = my_Send(logger, 5, text);
    if (status != 1000)
        return status;
    if (ReadToNextSemicolon(in) != 1000) {
        keepGathered = true;
        return 1001;
    }
    return in.ReadSemi();
}

// Before an entry is gathered into a full block: a block sized for the whole
// data section, projected from the bytes per instance read since start, with a
// little to spare, in place of the doubling that would leave its earlier blocks
// behind and up to half of the last one unused (the index is the model's
// largest single block). The first instances only double: too few to project
// from. An input of unknown length doubles throughout.
void my_MakeRoom(QxStepLowLevelInput& low, std::uint64_t start, QxStdVector<QxStepDataIndex::Entry>& gathered)
{
    std::uint32_t used = gathered.size();
    std::uint64_t at = 0, total = 0;
    // Nothing to do while there is room. at has to lie beyond start because their difference is
    // the divisor below.
    if (used + 1 < gathered.capacity || used < 1024 || !low.GetExtent(at, total) || at <= start)
        return;
    // With 1024 entries from the first 100000 bytes and 900000 bytes to come, this adds 1024 *
    // 900000 / 100000 = 9216 and gives 10240; the next line raises that to 10576.
    std::uint64_t projected = used + static_cast<std::uint64_t>(used) * (total > at ? total - at : 0) / (at - start);
    projected += projected / 32 + 16;
    // A projection that falls short still grows by a quarter, so a file whose
    // instances shrink towards its end is not copied over and over.
    projected = std::max<std::uint64_t>(projected, used + used / 4);
    // Keeps the cast to 32 bits within range for a very large projection.
    gathered.ReserveExact(static_cast<std::uint32_t>(std::min<std::uint64_t>(projected, 2147483646u)));
}

} // namespace

// One data section after "DATA;", up to and including "ENDSEC;". When it ends
// early (no ENDSEC, or no ";" after it) the answer is 1001 with keepGathered
// set: what was read stays. Any other failure ends the whole read.
long QxStepDataIndex::ReadSection(QxStepInput& in, QxAbstractMessageLogger& logger,
                                  QxProgressTrackerInterface* tracker, std::uint64_t start,
                                  QxStdVector<Entry>& gathered, bool& keepGathered)
{
    // Each turn of the loop handles one item, told by its first character: "#" starts an instance,
    // a capital a keyword, anything else is skipped as bad. Only the ways out that set
    // keepGathered let the caller store what has been read.
    keepGathered = false;
    for (;;) {
        in.SkipWhitespace();
        // Only the end of the input counts as an early end; a failing read further on ends the
        // whole read.
        if (in.AtEnd()) {
            keepGathered = true;
            return 1001;
        }
        char c;
        long status = in.GetChar(c);
        if (status != 1000)
            return status;
        status = in.PutBackChar(c);
        if (status != 1000)
            return status;
        if (c == '#') {
            bool read = false;
            unsigned int number = 0;
            QxStepBase* instance = nullptr;
            // Two answers come back: read says whether there is an instance, status whether its
            // ";" followed. An instance without its semicolon is still stored, and only the text
            // after it is treated as bad.
            status = ReadEntity(in, read, number, instance);
            if (read && number != 0) {
                my_MakeRoom(in.Low(), start, gathered);
                gathered.push_back(Entry(number, instance));
                long state = QxFOIsOkay(gathered);
                if (state != 1000) {
                    // The entry may not have reached the list, so the guard on the list cannot be
                    // relied on to delete the instance.
                    delete instance;
                    return my_Report(state, __LINE__);
                }
            } else if (read) {
                // #0 cannot be referenced: treat it like an unreadable instance.
                delete instance;
                read = false;
            }
            // Tested before the recovery below, which would otherwise hide a lack of memory behind
            // a skipped item.
            if (status == 1002)
                return status;
            if (status != 1000) {
                // The input ending right after an instance is a missing ENDSEC.
                if (in.AtEnd()) {
                    keepGathered = true;
                    return 1001;
                }
                if (status != 1001)
                    return status;
                // No ";" after the instance: the character read in its place
                // starts a bad item.
                status = my_SkipBadItem(in, logger, 1, keepGathered);
                if (status != 1000)
                    return status;
            } else if (!read) {
                // The semicolon was found but the instance was unreadable. Its number is known if
                // the text got as far as "#n".
                char text[64];
                if (number)
                    std::snprintf(text, sizeof(text), "Error reading entity #%u, skipped", number);
                else
                    std::snprintf(text, sizeof(text), "Error reading entity, skipped");
                status = my_Send(logger, 5, text);
                if (status != 1000)
                    return status;
            }
        } else if (my_IsUpper(static_cast<unsigned char>(c))) {
            QxStdString keyword;
            status = in.ReadKeyword(keyword);
            if (status != 1000)
                return status;
            // Any other keyword is passed over, and what follows it is judged by the next turns of
            // the loop.
            if (keyword == "ENDSEC") {
                status = in.ReadSemi();
                if (status != 1000)
                    keepGathered = true; // the section has ended all the same
                return status;
            }
        } else {
            // A stray token, a "/" that opens no comment, any other character.
            status = my_SkipBadItem(in, logger, 0, keepGathered);
            if (status != 1000)
                return status;
        }
        // Called once for each item handled. A refusal leaves keepGathered unset, so everything
        // gathered so far is given up.
        if (tracker) {
            status = tracker->Heartbeat();
            if (status != 1000)
                return status;
        }
    }
}

namespace {

// Room for the merges of a sort: the spare slots after the entries while they
// suffice, else a block of its own that grows only as far as a merge needs.
class my_MergeRoom {
public:
    my_MergeRoom(QxStepDataIndex::Entry* spare, std::uint32_t spareCount) : m_pSpare(spare), m_nSpare(spareCount) {}
    // Gives room for n entries with unspecified contents. Calls may hand out the same room, so a
    // merge has to be finished before the next one asks; the sort does so, as its recursive calls
    // return before it merges.
    QxStepDataIndex::Entry* Get(std::uint32_t n)
    {
        if (n <= m_nSpare)
            return m_pSpare;
        if (m_aOwn.size() < n)
            m_aOwn.resize(n);
        return m_aOwn.data();
    }

private:
    QxStepDataIndex::Entry* m_pSpare;
    std::uint32_t m_nSpare;
    std::vector<QxStepDataIndex::Entry> m_aOwn;
};

// Sorts n entries by number, keeping the order of equal numbers. A merge moves
// only the entries out of place across the join, so a file that is in order but
// for local swaps needs little room: the index is complete by then and any room
// taken comes on top of the whole model at its peak.
void my_StableSortByNumber(QxStepDataIndex::Entry* entries, std::uint32_t n, my_MergeRoom& room)
{
    typedef QxStepDataIndex::Entry Entry;
    // Short runs are sorted by insertion, which needs no room. The strict comparison stops at an
    // equal number, so the earlier entry stays in front.
    if (n <= 16) {
        for (std::uint32_t i = 1; i < n; ++i) {
            Entry entry = entries[i];
            std::uint32_t j = i;
            for (; j > 0 && entry.first < entries[j - 1].first; --j)
                entries[j] = entries[j - 1];
            entries[j] = entry;
        }
        return;
    }
    // The left half gets the odd entry: 17 entries split into 9 and 8.
    std::uint32_t left = n - n / 2;
    my_StableSortByNumber(entries, left, room);
    my_StableSortByNumber(entries + left, n - left, room);
    // If the first right number is not below the last left one, the halves already join in order
    // and no room is asked for.
    if (!(entries[left].first < entries[left - 1].first))
        return;
    auto byNumber = [](Entry const& a, Entry const& b) { return a.first < b.first; };
    // Left entries up to the first right one, and right entries from the last
    // left one on, are in place already (equal numbers keep left before right).
    Entry* lo = std::upper_bound(entries, entries + left, entries[left], byNumber);
    Entry* hi = std::lower_bound(entries + left, entries + n, entries[left - 1], byNumber);
    Entry* mid = entries + left;
    std::uint32_t leftCount = static_cast<std::uint32_t>(mid - lo), rightCount = static_cast<std::uint32_t>(hi - mid);
    if (leftCount <= rightCount) {
        // The left part waits in the room; the merge fills from the front and
        // never overtakes the right part still to be read.
        Entry* buffer = room.Get(leftCount);
        std::copy(lo, mid, buffer);
        Entry *a = buffer, *aEnd = buffer + leftCount, *b = mid, *out = lo;
        while (a < aEnd && b < hi)
            *out++ = b->first < a->first ? *b++ : *a++;
        // Right entries that remain are in their final place already; only waiting left ones have
        // to be copied.
        std::copy(a, aEnd, out);
    } else {
        // The right part waits; the merge fills from the back.
        Entry* buffer = room.Get(rightCount);
        std::copy(mid, hi, buffer);
        Entry *a = mid, *b = buffer + rightCount, *out = hi;
        while (a > lo && b > buffer)
            *--out = b[-1].first < a[-1].first ? *--a : *--b;
        std::copy_backward(buffer, b, out);
    }
}

} // namespace

// Moves the gathered instances into the index. Ownership passes entry by entry: each pointer taken
// over or deleted is nulled in gathered, because the caller's guard deletes whatever is still
// there on any way out.
long QxStepDataIndex::Store(QxStdVector<Entry>& gathered, QxAbstractMessageLogger& logger)
{
    std::uint32_t count = gathered.size();
    if (count == 0)
        return 1000;
    // Stable: of two instances with one number the first in the file stays.
    // Most files number their instances in order: no sort (nor its buffer) then.
    auto byNumber = [](Entry const& a, Entry const& b) { return a.first < b.first; };
    if (!std::is_sorted(gathered.begin(), gathered.end(), byNumber)) {
        // The unused slots behind the entries serve as merge room; my_MakeRoom usually leaves
        // some.
        my_MergeRoom room(gathered.storage + count, gathered.capacity - count);
        my_StableSortByNumber(gathered.storage, count, room);
    }
    // The sort wrote straight into the storage, so the list's check is settled before the list is
    // used again.
    QxFOIsOkay(gathered);
    long status = QxFOIsOkay(m_Map);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (m_Map.size() == 0) {
        // The first section: the gathered entries become the index itself, so each
        // instance has one index entry, never a second copy.
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            Entry entry = gathered[i];
            // Equal numbers are neighbours after the sort, so a look at the last kept entry finds
            // every duplicate. Of #5, #5, #7 the first and third are kept.
            if (kept > 0 && gathered[kept - 1].first == entry.first) {
                char text[80];
                std::snprintf(text, sizeof(text), "Duplicate entity #%u, later one ignored", entry.first);
                delete entry.second;
                gathered[i].second = nullptr;
                status = my_Send(logger, 4, text);
                // On a failure the caller's guard deletes what is still owned here.
                if (status != 1000)
                    return status;
                continue;
            }
            // Nulled before the store: while nothing has been dropped, kept equals i, and the
            // other order would wipe the entry just stored.
            gathered[i].second = nullptr;
            gathered[kept++] = entry;
        }
        // Cuts off the tail, whose entries have all been moved or deleted by now.
        gathered.resize(kept);
        status = QxFOIsOkay(gathered);
        if (status != 1000)
            return my_Report(status, __LINE__);
        // The entries have to be in ascending order without duplicates, which the sort and the
        // loop above have brought about.
        m_Map.AdoptSorted(gathered);
        return QxFOIsOkay(m_Map);
    }
    // The index already holds entries from an earlier read. Within the gathered list the first of
    // equal numbers wins, but against the index the new instance does, as Set deletes the one held
    // so far.
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry& entry = gathered[i];
        // The previous entry's pointer may be null already, but its number is still there to
        // compare with.
        if (i > 0 && gathered[i - 1].first == entry.first) {
            char text[80];
            std::snprintf(text, sizeof(text), "Duplicate entity #%u, later one ignored", entry.first);
            delete entry.second;
            entry.second = nullptr;
            long status = my_Send(logger, 4, text);
            if (status != 1000)
                return status;
            continue;
        }
        long status = Set(entry.first, entry.second);
        if (status != 1000)
            return status;
        // Only after Set has succeeded: until then the guard is responsible for the instance.
        entry.second = nullptr;
    }
    return 1000;
}

// Gathers the instances of all data sections and stores them in one go, so numbers repeated across
// sections are treated like those within one. An input that ends early answers 1001 but still
// stores what was read; other section failures store nothing.
long QxStepDataIndex::Read(QxStepInput& in, QxAbstractMessageLogger& logger, QxProgressTrackerInterface* tracker)
{
    QxStdVector<Entry> gathered;
    // Deletes the instances left in gathered on every way out, exceptions included.
    QxVectorIndexAndQxStepBaseDelete guard(gathered);
    long result = 1000;
    std::uint64_t start = 0, total = 0;
    // Marks where the data begin, so that my_MakeRoom does not count the header's bytes as
    // instances.
    in.Low().GetExtent(start, total);
    try {
        for (;;) {
            bool keepGathered = false;
            long status = ReadSection(in, logger, tracker, start, gathered, keepGathered);
            if (status != 1000) {
                if (!keepGathered)
                    return status;
                result = status;
                break;
            }
            // Further data sections go into the same index.
            in.SkipWhitespace();
            if (in.AtEnd())
                break;
            char c;
            if (in.GetChar(c) != 1000)
                break;
            in.PutBackChar(c);
            // Whatever follows the last section is not judged: END-ISO-10303-21, other text or
            // nothing at all ends the loop with result still 1000.
            if (!my_IsUpper(static_cast<unsigned char>(c)))
                break;
            QxStdString keyword;
            if (in.ReadKeyword(keyword) != 1000 || !(keyword == "DATA"))
                break;
            status = my_ReadDataParameters(in);
            if (status == 1000)
                status = in.ReadSemi();
            // A further section whose head cannot be read does not cost the sections before it;
            // they are stored and the failure is answered afterwards.
            if (status != 1000) {
                result = status;
                break;
            }
        }
        long status = Store(gathered, logger);
        // A failure to store outranks the early end in result, since QxStepFile::Read would turn
        // the latter into a success.
        if (status != 1000)
            return status;
    } catch (std::bad_alloc const&) {
        return my_Report(1002, __LINE__);
    }
    return result;
}

// Writes the entries in index order or in reverse. With three entries descending takes 2, 1, 0;
// the loop condition keeps the unsigned subtraction from wrapping.
long QxStepDataIndex::Write(QxStepOutput& out, bool descending) const
{
    long status = out.PutText("DATA;\n");
    std::uint32_t count = m_Map.size();
    Entry const* entries = m_Map.begin();
    for (std::uint32_t i = 0; status == 1000 && i < count; ++i) {
        Entry const& entry = entries[descending ? count - 1 - i : i];
        status = WriteEntity(out, entry.first, entry.second);
    }
    if (status == 1000)
        status = out.PutText("ENDSEC;\n");
    return status;
}

QxStepFile::QxStepFile() {}

// The member's own destructor releases once more, which finds an empty index.
QxStepFile::~QxStepFile() { m_Data.ReleaseMemory(); }

namespace {

// Demands exactly this keyword next; whatever else was read is consumed and the read fails.
long my_ExpectKeyword(QxStepInput& in, char const* expected)
{
    in.SkipWhitespace();
    QxStdString keyword;
    long status = in.ReadKeyword(keyword);
    if (status != 1000)
        return status;
    if (!(keyword == expected))
        return my_Report(1001, __LINE__);
    return 1000;
}

} // namespace

// Strict up to "DATA;": any deviation in the frame or a failing header read ends the call. From
// there on the read is lenient and may succeed with part of the data.
long QxStepFile::Read(QxStepInput& in, QxAbstractMessageLogger& logger, QxProgressTrackerInterface* tracker)
{
    long status = my_ExpectKeyword(in, "ISO-10303-21");
    if (status == 1000)
        status = in.ReadSemi();
    if (status == 1000)
        status = my_ExpectKeyword(in, "HEADER");
    if (status == 1000)
        status = in.ReadSemi();
    if (status == 1000)
        status = m_Header.Read(in);
    if (status == 1000)
        status = my_ExpectKeyword(in, "DATA");
    if (status == 1000)
        status = my_ReadDataParameters(in);
    if (status == 1000)
        status = in.ReadSemi();
    if (status != 1000)
        return status;
    status = m_Data.Read(in, logger, tracker);
    if (status == 1000)
        return 1000;
    if (status != 1001)
        return status; // a refused heartbeat or exhausted memory
    // An incomplete data section becomes a success once the logger has accepted both messages, so
    // a caller learns of the loss from the log and not from the status.
    status = my_Send(logger, 5, "Unable to read entire data section");
    if (status == 1000)
        status = my_Send(logger, 0, "Continuing with the data read in");
    return status;
}

long QxStepFile::Write(QxStepOutput& out, bool descending) const
{
    long status = out.PutText("ISO-10303-21;\n");
    if (status == 1000)
        status = m_Header.Write(out);
    if (status == 1000)
        status = out.PutChar('\n');
    if (status == 1000)
        status = m_Data.Write(out, descending);
    if (status == 1000)
        status = out.PutText("END-ISO-10303-21;\n");
    // Flushed after a failure too, so that the text written so far gets out; the earlier failure
    // is the one answered.
    long flushed = out.Flush();
    return status != 1000 ? status : flushed;
}

// Reads one "#n = ...;" and recovers from an unreadable one by skipping to its semicolon. read
// tells whether instance was set, the status whether the semicolon was there; on 1000 with read
// false the instance was skipped.
long ReadEntity(QxStepInput& in, bool& read, unsigned int& number, QxStepBase*& instance)
{
    read = false;
    number = 0;
    QxStepBase* made = nullptr;
    long status = ReadEntityInternal(in, number, made);
    if (status == 1000) {
        read = true;
        instance = made;
    } else if (status == 1002) {
        // Memory ran out, which says nothing against the entity: skipping it
        // would report a read that lost it as a success.
        return status;
    } else if (ReadToNextSemicolon(in) != 1000) {
        // read stays false, so the caller logs the instance as skipped before it meets the end.
        return 1000; // the input ended: the next read meets the end
    }
    in.SkipWhitespace();
    char c;
    status = in.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // The wrong character is consumed, which is why ReadSection tells my_SkipBadItem that one
    // character of the bad item has already been read.
    if (c != ';')
        return my_Report(1001, __LINE__);
    return 1000;
}

// number is set as soon as "#n" has been read, so the caller can name the instance even if the
// rest fails. instance is set only on success.
long ReadEntityInternal(QxStepInput& in, unsigned int& number, QxStepBase*& instance)
{
    long status = in.ReadIndex(number);
    if (status != 1000)
        return status;
    in.SkipWhitespace();
    char c;
    status = in.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c != '=')
        return my_Report(1001, __LINE__);
    in.SkipWhitespace();
    status = in.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // A letter starts the keyword of a simple instance and is given back to be read as part of it.
    // An opening parenthesis starts a complex instance and stays consumed; ReadLong goes on behind
    // it.
    if (my_IsLetter(static_cast<unsigned char>(c))) {
        status = in.PutBackChar(c);
        if (status != 1000)
            return status;
        return ReadObjectLong(in, instance);
    }
    if (c != '(')
        return my_Report(1001, __LINE__);
    QxStepMulti* multi = nullptr;
    try {
        multi = new QxStepMulti();
        status = multi->ReadLong(in);
    } catch (std::bad_alloc const&) {
        status = 1002;
    }
    if (status != 1000) {
        // multi is still null if its creation itself ran out of memory; deleting null does
        // nothing.
        delete multi;
        return status;
    }
    instance = multi;
    return 1000;
}

// Creates the instance for the keyword and reads its attributes. The holder owns it until all has
// been read, so every failing return deletes it and leaves the caller's pointer alone.
long ReadObjectLong(QxStepInput& in, QxStdString const& keyword, QxStepBase*& instance)
{
    QxStepBase* made = nullptr;
    long status = CreateObject(keyword, made);
    if (status != 1000)
        return status;
    QxStdAutoPtr<QxStepBase> holder(made);
    in.SkipWhitespace();
    char c;
    status = in.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c != '(')
        return my_Report(1001, __LINE__);
    try {
        status = made->ReadLong(in);
    } catch (std::bad_alloc const&) {
        status = 1002;
    }
    if (status != 1000)
        return status;
    in.SkipWhitespace();
    status = in.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // A missing ")" before the ";" is tolerated: the instance counts as read, and the semicolon
    // goes back for ReadEntity.
    if (c == ';') {
        status = in.PutBackChar(c);
        if (status != 1000)
            return status;
    } else if (c != ')') {
        return my_Report(1001, __LINE__);
    }
    instance = holder.release();
    return 1000;
}

long ReadObjectLong(QxStepInput& in, QxStepBase*& instance)
{
    // The reader's own string is reused for each instance to spare an allocation. It is needed
    // only until CreateObject has run, so reads of the attributes may overwrite it.
    QxStdString& keyword = in.KeywordScratch();
    long status = in.ReadKeyword(keyword);
    if (status != 1000)
        return status;
    return ReadObjectLong(in, keyword, instance);
}

// The same ownership as in the form with a keyword: on failure an instance may still have been
// handed over.
long ReadObjectShort(QxStepInput& in, QxStepBase*& instance)
{
    QxStdString keyword;
    long status = in.ReadKeyword(keyword);
    if (status != 1000)
        return status;
    return ReadObjectShort(in, keyword, instance);
}

// ---------------------------------------------------------------------------
// Units and tolerance
// ---------------------------------------------------------------------------

namespace {

// Chains of conversion-based units deeper than this are taken for cycles.
int const kMaxUnitDepth = 32;

// Compared with the kind of a measure's value, so these must stay equal to the codes that the
// reading of such a value stores.
int const kLengthMeasure = 7;
int const kPlaneAngleMeasure = 12;
int const kPositiveLengthMeasure = 13;

// Codes of the unit prefixes and names as the enumerations store them. 0 is taken for "no prefix"
// in the two functions that use the prefixes.
int const kPrefixCenti = 6;
int const kPrefixMicro = 9;
int const kPrefixMilli = 12;
int const kPrefixKilo = 15;
int const kNameRadian = 24;
int const kNameMetre = 26;

// 180 divided by pi: plane angle factors are expressed in degrees.
double const kDegreesPerRadian = 57.29577951308232;

// The part of type type of an instance (the instance itself, or a piece of a complex one), or null.
QxStepBase const* my_Part(QxStepBase const* instance, QxStepBaseTypes type)
{
    if (!IsClassInfoPresent(instance, type))
        return nullptr;
    QxStepBase const* found = nullptr;
    if (ExtractClassInfo(instance, type, found) != 1000)
        return nullptr;
    return found;
}

} // namespace

QxStepBase const* QxStepFile::my_Find(unsigned int number) const
{
    // GetEntity would report an error for an unknown number. References to missing instances are
    // for the callers to judge, so presence is asked for first.
    return m_Data.IsPresent(number) ? m_Data.GetEntity(number) : nullptr;
}

// Finds the units and the tolerance of a representation context. The results are set to defaults
// first, and entries the context does not give keep them: no units, scale 1, angle factor 1 and
// tolerance 0.00001.
long QxStepFile::GetContext(unsigned int context, double& tolerance, QxUnits& units, double& scale,
                            double& angleFactor) const
{
    units = QX_NO_UNITS;
    scale = 1.0;
    angleFactor = 1.0;
    tolerance = 0.00001;
    QxStepBase const* instance = my_Find(context);
    // The unit list and the uncertainty are pieces of one combined instance, so a simple instance
    // is refused.
    if (!instance || !instance->IsType(QxStepType_complex))
        return my_Report(1001, __LINE__);
    QxStdVector<QxStepBase*> const& pieces = static_cast<QxStepMulti const*>(instance)->GetPieces();
    for (std::uint32_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i] || !pieces[i]->IsType(QxStepType_global_unit_assigned_context))
            continue;
        QxStep_global_unit_assigned_context const* list = pieces[i]->Get_global_unit_assigned_context();
        long status = ExtractLengthUnit(list, units, scale);
        if (status == 1000)
            status = ExtractPlaneAngleUnit(list, angleFactor);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    // A second pass, so that units and scale are settled before the tolerance is read, in whatever
    // order the pieces stand.
    for (std::uint32_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i] || !pieces[i]->IsType(QxStepType_global_uncertainty_assigned_context))
            continue;
        long status = ExtractLengthTolerance(pieces[i]->Get_global_uncertainty_assigned_context(), units, scale,
                                             tolerance);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    return 1000;
}

// Goes through the unit list and passes over references that lead nowhere or to other kinds of
// unit. Each length unit found overwrites the result, so the last one counts.
long QxStepFile::ExtractLengthUnit(QxStep_global_unit_assigned_context const* context, QxUnits& units,
                                   double& scale) const
{
    units = QX_NO_UNITS;
    if (!context)
        return my_Report(1001, __LINE__);
    for (std::uint32_t i = 0; i < context->units.size(); ++i) {
        QxStepBase const* unit = my_Find(context->units[i].number);
        if (!unit || !IsClassInfoPresent(unit, QxStepType_length_unit))
            continue;
        long status = ProcessLengthUnit(unit, units, scale);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    return 1000;
}

// As for lengths, the last plane angle unit in the list counts; without one the factor stays 1,
// meaning degrees.
long QxStepFile::ExtractPlaneAngleUnit(QxStep_global_unit_assigned_context const* context, double& factor) const
{
    factor = 1.0;
    if (!context)
        return my_Report(1001, __LINE__);
    for (std::uint32_t i = 0; i < context->units.size(); ++i) {
        QxStepBase const* unit = my_Find(context->units[i].number);
        if (!unit || !IsClassInfoPresent(unit, QxStepType_plane_angle_unit))
            continue;
        long status = ProcessPlaneAngleUnit(unit, factor);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    return 1000;
}

// Takes the last uncertainty given as a length. The value is returned as written, in the context's
// own length unit: units and scale are not applied.
long QxStepFile::ExtractLengthTolerance(QxStep_global_uncertainty_assigned_context const* context, QxUnits,
                                        double, double& tolerance) const
{
    if (!context)
        return my_Report(1001, __LINE__);
    for (std::uint32_t i = 0; i < context->uncertainty.size(); ++i) {
        QxStepBase const* measure = my_Find(context->uncertainty[i].number);
        if (!measure || !IsClassInfoPresent(measure, QxStepType_measure_with_unit))
            continue;
        QxStepBase const* part = my_Part(measure, QxStepType_measure_with_unit);
        QxStep_measure_with_unit const* value = part ? part->Get_measure_with_unit() : nullptr;
        if (!value)
            return my_Report(1001, __LINE__);
        // A positive length is a length too: uncertainties are often written so.
        int kind = value->value_component.kind;
        // Uncertainties of other kinds, an angle for example, leave the tolerance as it is.
        if (kind == kLengthMeasure || kind == kPositiveLengthMeasure)
            tolerance = value->value_component.value;
    }
    return 1000;
}

long QxStepFile::ProcessLengthUnit(QxStepBase const* unit, QxUnits& units, double& scale) const
{
    return ProcessLengthUnit(unit, units, scale, 0);
}

// Resolves a length unit to a known unit and a factor on it. An SI unit is answered directly; a
// conversion-based one is followed to its base and multiplied. An inch of 25.4 millimetres gives
// millimetres with scale 25.4, and a foot of 12 such inches gives 12 * 25.4 = 304.8.
long QxStepFile::ProcessLengthUnit(QxStepBase const* unit, QxUnits& units, double& scale, int depth) const
{
    units = QX_NO_UNITS;
    scale = 1.0;
    // Units may refer to each other in a circle; the depth limit ends such a chain with a failure
    // instead of an endless recursion.
    if (depth > kMaxUnitDepth)
        return my_Report(1001, __LINE__);
    if (!IsClassInfoPresent(unit, QxStepType_length_unit))
        return my_Report(1001, __LINE__);
    if (QxStepBase const* si = my_Part(unit, QxStepType_si_unit)) {
        long status = ExtractSILengthUnit(si->Get_si_unit(), units, scale);
        return status == 1000 ? 1000 : my_Report(status, __LINE__);
    }
    QxStepBase const* converted = my_Part(unit, QxStepType_conversion_based_unit);
    // A length unit of neither sort is no failure: units stays QX_NO_UNITS with scale 1.
    if (!converted)
        return 1000;
    QxStep_conversion_based_unit const* conversion = converted->Get_conversion_based_unit();
    QxStepBase const* factor = conversion ? my_Find(conversion->conversion_factor.number) : nullptr;
    QxStepBase const* measurePart = my_Part(factor, QxStepType_length_measure_with_unit);
    QxStep_measure_with_unit const* measure = measurePart ? measurePart->Get_measure_with_unit() : nullptr;
    QxStepBase const* base = measure ? my_Find(measure->unit_component.number) : nullptr;
    // The chain runs from the conversion factor to its measure and on to the unit that measure is
    // given in. Without a base the factor means nothing, so the unit is refused.
    if (!base)
        return my_Report(1001, __LINE__);
    long status = ProcessLengthUnit(base, units, scale, depth + 1);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (measure->value_component.kind != kLengthMeasure)
        return my_Report(1001, __LINE__);
    // scale already holds the base's own factor from the recursion, so chained conversions
    // multiply up.
    scale = measure->value_component.value * scale;
    return 1000;
}

long QxStepFile::ProcessPlaneAngleUnit(QxStepBase const* unit, double& factor) const
{
    return ProcessPlaneAngleUnit(unit, factor, 0);
}

// Finds how many degrees one unit of the given plane angle is. It follows the same chain as for
// lengths, except that there is no unit to report and everything goes into the factor.
long QxStepFile::ProcessPlaneAngleUnit(QxStepBase const* unit, double& factor, int depth) const
{
    factor = 1.0;
    if (depth > kMaxUnitDepth)
        return my_Report(1001, __LINE__);
    if (QxStepBase const* si = my_Part(unit, QxStepType_si_unit)) {
        long status = ExtractSIPlaneAngleUnit(si->Get_si_unit(), factor);
        return status == 1000 ? 1000 : my_Report(status, __LINE__);
    }
    QxStepBase const* converted = my_Part(unit, QxStepType_conversion_based_unit);
    if (!converted)
        return 1000;
    QxStep_conversion_based_unit const* conversion = converted->Get_conversion_based_unit();
    QxStepBase const* measureInstance = conversion ? my_Find(conversion->conversion_factor.number) : nullptr;
    QxStepBase const* measurePart = my_Part(measureInstance, QxStepType_plane_angle_measure_with_unit);
    QxStep_measure_with_unit const* measure = measurePart ? measurePart->Get_measure_with_unit() : nullptr;
    QxStepBase const* base = measure ? my_Find(measure->unit_component.number) : nullptr;
    if (!base)
        return my_Report(1001, __LINE__);
    double baseFactor = 1.0;
    long status = ProcessPlaneAngleUnit(base, baseFactor, depth + 1);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (measure->value_component.kind != kPlaneAngleMeasure)
        return my_Report(1001, __LINE__);
    factor = measure->value_component.value * baseFactor;
    // A degree is written as a rounded number of radians: 0.0174532925 * 57.29577951308232 is
    // about 1 - 1.1e-9. Such near misses are set to exactly 1 so that angles in degrees stay
    // unchanged.
    if (std::fabs(factor - 1.0) < 1e-8)
        factor = 1.0;
    return 1000;
}

// The prefix selects the unit itself, so scale stays 1. A prefix not listed gives QX_NO_UNITS and
// still succeeds, while a name other than metre is a failure.
long QxStepFile::ExtractSILengthUnit(QxStep_si_unit const* unit, QxUnits& units, double& scale) const
{
    units = QX_NO_UNITS;
    scale = 1.0;
    if (!unit || unit->name.code != kNameMetre)
        return my_Report(1001, __LINE__);
    int prefix = unit->prefix.present ? unit->prefix.value.code : 0;
    switch (prefix) {
    case 0: units = QX_METERS; break;
    case kPrefixCenti: units = QX_CENTIMETERS; break;
    case kPrefixMicro: units = QX_MICRONS; break;
    case kPrefixMilli: units = QX_MILLIMETERS; break;
    case kPrefixKilo: units = QX_KILOMETERS; break;
    default: break;
    }
    return 1000;
}

// Angles have no unit value to carry the prefix, so it is multiplied into the factor: a
// milliradian gives about 0.0573 degrees.
long QxStepFile::ExtractSIPlaneAngleUnit(QxStep_si_unit const* unit, double& factor) const
{
    factor = kDegreesPerRadian;
    if (!unit || unit->name.code != kNameRadian)
        return my_Report(1001, __LINE__);
    int prefix = unit->prefix.present ? unit->prefix.value.code : 0;
    switch (prefix) {
    case 0: break;
    case kPrefixCenti: factor *= 0.01; break;
    case kPrefixMilli: factor *= 0.001; break;
    case kPrefixKilo: factor *= 1000.0; break;
    // Unlike for lengths there is no "unknown" to answer, so a prefix not listed here is refused
    // rather than ignored.
    default: return my_Report(1001, __LINE__);
    }
    return 1000;
}
