// The SAT token codec, the file image with its tables, and the registries.

#include "QxSat.h"
#include "QxSatAuto.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

namespace {
char const* const kSource = "Convertia/src/QxSat";
} // namespace

#include "QxSatInternal.h"

#include <cctype>

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A word that is only compared, never kept: one text per thread, reused, so
// that reading it allocates nothing once the text has grown. A text that a
// failed growth left unusable is made anew.
QxStdString& ScratchWord()
{
    static thread_local QxStdString word;
    if (QxFOIsOkay(word) != 1000) {
        word.~QxStdString();
        ::new (static_cast<void*>(&word)) QxStdString();
    }
    return word;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text kept for data no class reads. The writer puts one blank after the
// previous token and one after the text; the reader takes whitespace up to the
// next token as part of the text. Dropping one separator at each end makes a
// written text read back as itself, so that writing again gives the same bytes.
void DropSeparators(QxStdString& text)
{
    if (text.size() != 0 && IsSpace(text[text.size() - 1]))
        text.erase(text.size() - 1, 1);
    QxFOIsOkay(text); // erasing never allocates
    if (text.size() != 0 && IsSpace(text[0]))
        text.erase(0, 1);
}

} // namespace

// ===========================================================================
// Token reader
// ===========================================================================

QxSatAbstractInput::QxSatAbstractInput()
    : m_locale("C"), m_version(0), m_shapeManagerFile(false), m_subtypeData(nullptr), m_factories(nullptr),
      m_splitAtNested(false), m_nestedFollows(false)
{
}

QxSatAbstractInput::~QxSatAbstractInput() { delete m_factories; }

long QxSatAbstractInput::ReadInt(unsigned int& value)
{
    int read = 0;
    SAT_CHECK(ReadInt(read));
    if (read < 0)
        return SAT_FAIL(1001);
    value = static_cast<unsigned int>(read);
    return 1000;
}

long QxSatAbstractInput::ReadId(QxStdString& word)
{
    SAT_CHECK(ReadWord(word));
    return 1000;
}

long QxSatAbstractInput::ReadEnum(QxStdString& word)
{
    SAT_CHECK(ReadWord(word));
    return 1000;
}

long QxSatAbstractInput::ReadSubtype(QxSatSubtype*& subtype)
{
    subtype = nullptr;
    if (!m_subtypeData)
        return SAT_FAIL(1006);
    SAT_CHECK(m_subtypeData->ReadSubtype(*this, subtype));
    return 1000;
}

namespace {

// Builds the registries on first use and asks the one of the family.
template <class T>
long CreateByName(QxSatAIFactories*& factories, long (QxSatAIFactories::*lookup)(QxStdString const&, T*&),
                  QxStdString const& name, T*& made)
{
    made = nullptr;
    SAT_CHECK(EnsureFactoryWrapperBuilt(factories));
    SAT_CHECK((factories->*lookup)(name, made));
    return 1000;
}

// A lower record after its type word; a null word gives no record.
template <class T>
long ReadLower(QxSatAbstractInput& input, long (QxSatAbstractInput::*create)(QxStdString const&, T*&), T*& made)
{
    made = nullptr;
    QxStdString name;
    SAT_CHECK(input.ReadWord(name));
    SAT_CHECK((input.*create)(name, made));
    if (made)
        SAT_CHECK(made->Read(input));
    return 1000;
}

} // namespace

long QxSatAbstractInput::CreateEntityObjectFromName(QxStdString const& name, QxSatEntityBase*& record)
{
    return CreateByName(m_factories, &QxSatAIFactories::CreateEntityObjectFromName, name, record);
}

long QxSatAbstractInput::CreateSubtypeObjectFromName(QxStdString const& name, QxSatSubtype*& subtype)
{
    return CreateByName(m_factories, &QxSatAIFactories::CreateSubtypeObjectFromName, name, subtype);
}

long QxSatAbstractInput::CreateCurveObjectFromName(QxStdString const& name, QxSatCurveBase*& curve)
{
    return CreateByName(m_factories, &QxSatAIFactories::CreateCurveObjectFromName, name, curve);
}

long QxSatAbstractInput::CreateSurfaceObjectFromName(QxStdString const& name, QxSatSurfaceBase*& surface)
{
    return CreateByName(m_factories, &QxSatAIFactories::CreateSurfaceObjectFromName, name, surface);
}

long QxSatAbstractInput::CreatePcurveObjectFromName(QxStdString const& name, QxSatPcurveBase*& pcurve)
{
    return CreateByName(m_factories, &QxSatAIFactories::CreatePcurveObjectFromName, name, pcurve);
}

long QxSatAbstractInput::CreateVarRadiusObjectFromName(QxStdString const& name, QxSatVarRadius*& radius)
{
    return CreateByName(m_factories, &QxSatAIFactories::CreateVarRadiusObjectFromName, name, radius);
}

long QxSatAbstractInput::ReadVarRadius(QxSatVarRadius*& radius)
{
    return ReadLower(*this, &QxSatAbstractInput::CreateVarRadiusObjectFromName, radius);
}

long QxSatAbstractInput::CreateBoundaryGeomObjectFromName(QxStdString const& name, QxSatBoundaryGeomBase*& boundary)
{
    return CreateByName(m_factories, &QxSatAIFactories::CreateBoundaryGeomObjectFromName, name, boundary);
}

long QxSatAbstractInput::ReadBoundaryGeom(QxSatBoundaryGeomBase*& boundary)
{
    return ReadLower(*this, &QxSatAbstractInput::CreateBoundaryGeomObjectFromName, boundary);
}

long QxSatAbstractInput::CreateBlendSupportObjectFromName(QxStdString const& name, QxSatBlendSupportBase*& support)
{
    return CreateByName(m_factories, &QxSatAIFactories::CreateBlendSupportObjectFromName, name, support);
}

long QxSatAbstractInput::ReadBlendSupport(QxSatBlendSupportBase*& support)
{
    support = nullptr;
    QxStdString name;
    SAT_CHECK(ReadString(name));
    SAT_CHECK(CreateBlendSupportObjectFromName(name, support));
    SAT_CHECK(support->Read(*this));
    return 1000;
}

long QxSatAbstractInput::ReadCurve(QxSatCurveBase*& curve)
{
    return ReadLower(*this, &QxSatAbstractInput::CreateCurveObjectFromName, curve);
}

long QxSatAbstractInput::ReadSurface(QxSatSurfaceBase*& surface)
{
    return ReadLower(*this, &QxSatAbstractInput::CreateSurfaceObjectFromName, surface);
}

long QxSatAbstractInput::ReadPcurve(QxSatPcurveBase*& pcurve)
{
    return ReadLower(*this, &QxSatAbstractInput::CreatePcurveObjectFromName, pcurve);
}

long QxSatAbstractInput::ReadUnknownSubtypeSegment(QxStdString& text, bool& nestedFollows)
{
    m_splitAtNested = true;
    m_nestedFollows = false;
    long status = ReadUnknownSubtypeData(text);
    m_splitAtNested = false;
    nestedFollows = m_nestedFollows;
    if (status != 1000)
        return SAT_FAIL(status);
    return 1000;
}

QxSatStandardASCIIInput::QxSatStandardASCIIInput()
    : m_reader(false), m_next(0), m_filled(0), m_sourceEnded(false), m_sourceStatus(1000)
{
}

QxSatStandardASCIIInput::~QxSatStandardASCIIInput() {}

long QxSatStandardASCIIInput::Open(QxStdString const& fileName)
{
    SAT_CHECK(m_reader.Open(fileName));
    m_next = m_filled = 0;
    m_sourceEnded = false;
    m_sourceStatus = 1000;
    return 1000;
}

long QxSatStandardASCIIInput::AttachInput(QxLowLevelAsciiInput& input)
{
    SAT_CHECK(m_reader.AttachInput(input));
    m_next = m_filled = 0;
    m_sourceEnded = false;
    m_sourceStatus = 1000;
    return 1000;
}

namespace {

// Characters of a block; the last one of the previous block stays in front,
// so that the character just taken can always go back.
std::size_t const kBlockSize = 1u << 16;

// Character classes of the "C" locale, as the low-level reader has them;
// bytes above 127 belong to none.
inline bool IsWhite(char c)
{
    unsigned char const u = static_cast<unsigned char>(c);
    return u == 32 || (u >= 9 && u <= 13);
}

// The longest token assembled, as the low-level reader has it: longer input
// is refused as invalid.
std::size_t const kMaxTokenLength = 0x40000000u;

// A '+' before a digit or point is dropped for the conversions, which
// refuse it; any other text goes to them as it is.
char const* WithoutPlus(char const* text)
{
    if (text[0] == '+' && (IsDigit(text[1]) || text[1] == '.'))
        return text + 1;
    return text;
}

} // namespace

long QxSatStandardASCIIInput::Refill()
{
    if (m_sourceEnded)
        return 1000;
    QxLowLevelAsciiInput* source = m_reader.GetInput();
    if (m_block.size() != kBlockSize + 1)
        m_block.resize(kBlockSize + 1);
    if (m_filled != 0) {
        m_block[0] = m_block[m_filled - 1];
        m_next = m_filled = 1;
    }
    // The source tells its end only after the read that met it.
    if (!source || source->EndOfFile()) {
        m_sourceEnded = true;
        return 1000;
    }
    char* const block = m_block.data();
    std::size_t filled = m_filled;
    while (filled < kBlockSize + 1) {
        char c = 0;
        long const status = source->GetChar(c);
        if (status != 1000) {
            // Handed on when the characters before it are used up.
            m_sourceStatus = status;
            m_sourceEnded = true;
            break;
        }
        if (source->EndOfFile()) {
            m_sourceEnded = true;
            break;
        }
        block[filled++] = c;
    }
    m_filled = filled;
    return 1000;
}

// The next character, or the end.
inline long QxSatStandardASCIIInput::NextChar(char& c, bool& atEnd)
{
    if (m_next == m_filled) {
        if (m_sourceEnded && m_sourceStatus != 1000)
            return SAT_FAIL(m_sourceStatus);
        SAT_CHECK(Refill());
        if (m_next == m_filled) {
            if (m_sourceStatus != 1000)
                return SAT_FAIL(m_sourceStatus);
            atEnd = true;
            return 1000;
        }
    }
    atEnd = false;
    c = m_block[m_next++];
    return 1000;
}

// The next character; the end is a failure.
long QxSatStandardASCIIInput::TakeChar(char& c)
{
    bool atEnd = false;
    SAT_CHECK(NextChar(c, atEnd));
    if (atEnd)
        return SAT_FAIL(1001);
    return 1000;
}

// Gives back the character just taken.
void QxSatStandardASCIIInput::PutBack()
{
    if (m_next > 0)
        --m_next;
}

long QxSatStandardASCIIInput::SkipWhite()
{
    for (;;) {
        while (m_next < m_filled && IsWhite(m_block[m_next]))
            ++m_next;
        if (m_next < m_filled)
            return 1000;
        char c = 0;
        bool atEnd = false;
        SAT_CHECK(NextChar(c, atEnd));
        if (atEnd)
            return 1000;
        if (!IsWhite(c)) {
            PutBack();
            return 1000;
        }
    }
}

// The characters of a number: white space skipped, then a sign or digit (for
// a real also a point, and an ell taken for a one) and the characters a
// number may hold after it. The text is left in the block when it lies there
// whole, else gathered in m_token; the character after the number stays
// unread. A number the end cuts off fails.
long QxSatStandardASCIIInput::ReadNumberToken(bool real, char const*& text, std::size_t& length)
{
    SAT_CHECK(SkipWhite());
    char c = 0;
    SAT_CHECK(TakeChar(c));
    if (real && c == 'l')
        c = '1';
    if (!IsDigit(c) && c != '+' && c != '-' && !(real && c == '.'))
        return SAT_FAIL(1001);
    auto const accepted = [real](char d) {
        return IsDigit(d) || (real && (d == '.' || d == 'E' || d == 'e' || d == '+' || d == '-'));
    };
    std::size_t const start = m_next - 1;
    while (m_next < m_filled && accepted(m_block[m_next]))
        ++m_next;
    if (m_next < m_filled && m_block[start] == c) {
        text = m_block.data() + start;
        length = m_next - start;
        return 1000;
    }
    m_token.assign(1, c);
    m_token.append(m_block.data() + start + 1, m_next - start - 1);
    for (;;) {
        if (m_token.size() > kMaxTokenLength)
            return SAT_FAIL(1007);
        if (m_next < m_filled) {
            text = m_token.c_str();
            length = m_token.size();
            return 1000;
        }
        bool atEnd = false;
        SAT_CHECK(NextChar(c, atEnd));
        if (atEnd)
            return SAT_FAIL(1001);
        PutBack();
        std::size_t const first = m_next;
        while (m_next < m_filled && accepted(m_block[m_next]))
            ++m_next;
        m_token.append(m_block.data() + first, m_next - first);
    }
}

// Integers and reals are the exact conversions of the C library, a value
// outside the range being invalid input, as the low-level reader has them.
// What those conversions do not take whole goes to the C library's own.
long QxSatStandardASCIIInput::ReadInteger(long long& value, long long lowest, long long highest)
{
    char const* text = nullptr;
    std::size_t length = 0;
    SAT_CHECK(ReadNumberToken(false, text, length));
    char const* const first = WithoutPlus(text);
    long long converted = 0;
    std::from_chars_result const r = std::from_chars(first, text + length, converted);
    bool outOfRange = false;
    if (first[0] == '+' || r.ec != std::errc()) {
        m_token.assign(text, length);
        errno = 0;
        converted = std::strtoll(m_token.c_str(), nullptr, 10);
        outOfRange = errno == ERANGE;
    }
    if (outOfRange || converted < lowest || converted > highest)
        return SAT_FAIL(1007);
    value = converted;
    return 1000;
}

long QxSatStandardASCIIInput::ReadDouble(double& value)
{
    char const* text = nullptr;
    std::size_t length = 0;
    SAT_CHECK(ReadNumberToken(true, text, length));
    char const* const first = WithoutPlus(text);
    double converted = 0.0;
    std::from_chars_result const r = std::from_chars(first, text + length, converted);
    if (first[0] == '+' || r.ec != std::errc()) {
        m_token.assign(text, length);
        converted = QxStringToDouble(m_token.c_str());
    }
    if (std::isinf(converted) || std::isnan(converted))
        return SAT_FAIL(1007);
    value = converted;
    return 1000;
}

long QxSatStandardASCIIInput::ReadInt(int& value)
{
    long long read = 0;
    SAT_CHECK(ReadInteger(read, INT_MIN, INT_MAX));
    value = static_cast<int>(read);
    return 1000;
}

long QxSatStandardASCIIInput::ReadLong(long& value)
{
    long long read = 0;
    SAT_CHECK(ReadInteger(read, LONG_MIN, LONG_MAX));
    value = static_cast<long>(read);
    return 1000;
}

long QxSatStandardASCIIInput::ReadReal(double& value)
{
    double read = 0.0;
    SAT_CHECK(ReadDouble(read));
    // An overflowing or infinite value is no usable coordinate, and could not
    // be written back.
    if (!std::isfinite(read))
        return SAT_FAIL(1001);
    value = read;
    return 1000;
}

long QxSatStandardASCIIInput::ReadString(QxStdString& text)
{
    SAT_CHECK(SkipWhite());
    char c = 0;
    SAT_CHECK(TakeChar(c));
    if (c != '@')
        PutBack();
    int length = 0;
    SAT_CHECK(ReadInt(length));
    SAT_CHECK(TakeChar(c));
    if (!IsSpace(c))
        return SAT_FAIL(1001);
    text = "";
    SAT_CHECK(QxFOIsOkay(text));
    std::uint32_t wanted = length > 0 ? static_cast<std::uint32_t>(length) : 0;
    while (text.size() < wanted) {
        SAT_CHECK(TakeChar(c));
        // Kept as files have it: line breaks before the first character are
        // layout, not content, so a string's text cannot begin with one.
        if (text.size() == 0 && (c == '\n' || c == '\r'))
            continue;
        text += c;
        SAT_CHECK(QxFOIsOkay(text));
    }
    return 1000;
}

long QxSatStandardASCIIInput::ReadWord(QxStdString& word)
{
    SAT_CHECK(SkipWhite());
    m_token.clear();
    for (;;) {
        std::size_t const first = m_next;
        while (m_next < m_filled && !IsWhite(m_block[m_next]))
            ++m_next;
        m_token.append(m_block.data() + first, m_next - first);
        if (m_token.size() > kMaxTokenLength)
            return SAT_FAIL(1007);
        if (m_next < m_filled)
            break;
        char c = 0;
        bool atEnd = false;
        SAT_CHECK(NextChar(c, atEnd));
        if (atEnd) {
            // A word the end cuts off is read, and fails.
            word = m_token.c_str();
            return SAT_FAIL(1001);
        }
        PutBack();
    }
    // Words are written back as C strings: one holding a NUL could not be.
    if (std::memchr(m_token.data(), '\0', m_token.size()) != nullptr)
        return SAT_FAIL(1001);
    word = m_token.c_str();
    SAT_CHECK(QxFOIsOkay(word));
    return 1000;
}

long QxSatStandardASCIIInput::ReadMark(char expected)
{
    SAT_CHECK(SkipWhite());
    char c = 0;
    SAT_CHECK(TakeChar(c));
    if (c != expected)
        return SAT_FAIL(1001);
    return 1000;
}

long QxSatStandardASCIIInput::ReadPointer(int& number)
{
    SAT_CHECK(ReadMark('$'));
    SAT_CHECK(ReadInt(number));
    return 1000;
}

long QxSatStandardASCIIInput::ReadBool(bool& value)
{
    if (m_version <= 199) {
        int read = 0;
        SAT_CHECK(ReadInt(read));
        value = read != 0;
        return 1000;
    }
    QxStdString& word = ScratchWord();
    SAT_CHECK(ReadWord(word));
    if (word == "no_rotate" || word == "no_reflect" || word == "no_shear") {
        value = false;
        return 1000;
    }
    return SAT_FAIL(1001);
}

long QxSatStandardASCIIInput::ReadLogical(bool& value, QxStdString const& falseWord, QxStdString const& trueWord)
{
    SAT_CHECK(QxFOIsOkay(falseWord));
    SAT_CHECK(QxFOIsOkay(trueWord));
    QxStdString& word = ScratchWord();
    SAT_CHECK(ReadWord(word));
    if (word == falseWord || word == "0" || word == "F") {
        value = false;
        return 1000;
    }
    if (word == trueWord || word == "1" || word == "T") {
        value = true;
        return 1000;
    }
    if (trueWord == "reverse_v" && word == "reversed_v") {
        value = true;
        return 1000;
    }
    return SAT_FAIL(1001);
}

long QxSatStandardASCIIInput::ReadInterval(QxSatInterval& interval)
{
    for (int end = 0; end < 2; ++end) {
        bool& has = end == 0 ? interval.m_hasStart : interval.m_hasEnd;
        double& value = end == 0 ? interval.m_start : interval.m_end;
        QxStdString& word = ScratchWord();
        SAT_CHECK(ReadWord(word));
        if (word == "I") {
            has = false;
        } else if (word == "F") {
            has = true;
            SAT_CHECK(ReadReal(value));
        } else {
            return SAT_FAIL(1001);
        }
    }
    return 1000;
}

long QxSatStandardASCIIInput::ReadThree(double& x, double& y, double& z)
{
    SAT_CHECK(ReadReal(x));
    SAT_CHECK(ReadReal(y));
    SAT_CHECK(ReadReal(z));
    return 1000;
}

long QxSatStandardASCIIInput::ReadPosition(QxSatPosition& position)
{
    SAT_CHECK(ReadThree(position.x, position.y, position.z));
    return 1000;
}

long QxSatStandardASCIIInput::ReadVector(QxSatVector& vector)
{
    SAT_CHECK(ReadThree(vector.x, vector.y, vector.z));
    return 1000;
}

long QxSatStandardASCIIInput::ReadUnitVector(QxSatUnitVector& vector)
{
    SAT_CHECK(ReadThree(vector.x, vector.y, vector.z));
    return 1000;
}

long QxSatStandardASCIIInput::ReadSubtypeStart()
{
    SAT_CHECK(ReadMark('{'));
    return 1000;
}

long QxSatStandardASCIIInput::ReadSubtypeEnd()
{
    SAT_CHECK(ReadMark('}'));
    return 1000;
}

long QxSatStandardASCIIInput::ReadTerminator()
{
    SAT_CHECK(ReadMark('#'));
    return 1000;
}

long QxSatStandardASCIIInput::ReadUnknownData(QxStdString& text)
{
    text = "";
    SAT_CHECK(QxFOIsOkay(text));
    char previous = 0;
    for (;;) {
        char c = 0;
        SAT_CHECK(TakeChar(c));
        // Kept text is written back as a C string: a NUL could not survive.
        if (c == '\0')
            return SAT_FAIL(1001);
        // A "#" right after "." belongs to a token such as 1.#INF.
        if (c == '#' && previous != '.') {
            PutBack();
            break;
        }
        text += c;
        SAT_CHECK(QxFOIsOkay(text));
        previous = c;
    }
    DropSeparators(text);
    SAT_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSatStandardASCIIInput::ReadUnknownSubtypeData(QxStdString& text)
{
    text = "";
    SAT_CHECK(QxFOIsOkay(text));
    for (;;) {
        char c = 0;
        SAT_CHECK(TakeChar(c));
        if (c == '\0')
            return SAT_FAIL(1001);
        if (c == '}') {
            PutBack();
            break;
        }
        if (c == '{') {
            PutBack();
            if (m_splitAtNested) {
                m_nestedFollows = true;
                break;
            }
            // Without a caller to hold the nested subtype, the text keeps a
            // reference to its place in this file's table.
            QxSatSubtype* nested = nullptr;
            SAT_CHECK(ReadSubtype(nested));
            unsigned int index = m_subtypeData->GetNumberSubtypes();
            for (unsigned int i = 0; i < m_subtypeData->GetNumberSubtypes(); ++i)
                if (m_subtypeData->GetSubtype(i) == nested)
                    index = i;
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "{ ref %u } ", index);
            text += buffer;
            SAT_CHECK(QxFOIsOkay(text));
            continue;
        }
        text += c;
        SAT_CHECK(QxFOIsOkay(text));
    }
    DropSeparators(text);
    SAT_CHECK(QxFOIsOkay(text));
    return 1000;
}

// ===========================================================================
// Token writer
// ===========================================================================

QxSatAbstractOutput::QxSatAbstractOutput()
    : m_locale("C"), m_version(0), m_shapeManagerFile(false), m_subtypeExporter(new (std::nothrow) QxSatSubtypeDataExporter)
{
}

QxSatAbstractOutput::~QxSatAbstractOutput() { delete m_subtypeExporter; }

long QxSatAbstractOutput::WriteId(QxStdString const& word)
{
    SAT_CHECK(WriteWord(word));
    return 1000;
}

long QxSatAbstractOutput::WriteEnum(QxStdString const& word)
{
    SAT_CHECK(WriteWord(word));
    return 1000;
}

long QxSatAbstractOutput::WriteNewLine() { return 1000; }

long QxSatAbstractOutput::WriteSubtype(QxSatSubtype const* subtype)
{
    if (!m_subtypeExporter)
        return SAT_FAIL(1002);
    SAT_CHECK(qx_assert2(subtype != nullptr, kSource, __LINE__, 1005L));
    SAT_CHECK(m_subtypeExporter->WriteSubtype(*this, subtype));
    return 1000;
}

namespace {

// The record's type word and fields; the null word for none when there is one.
template <class T>
long WriteLower(QxSatAbstractOutput& output, T const* record, char const* nullWord)
{
    if (!record) {
        SAT_CHECK(qx_assert2(nullWord != nullptr, kSource, __LINE__, 1005L));
        SAT_CHECK(output.WriteWord(nullWord));
        return 1000;
    }
    QxStdString name(record->GetTypeName());
    SAT_CHECK(QxFOIsOkay(name));
    SAT_CHECK(output.WriteWord(name));
    SAT_CHECK(record->Write(output));
    return 1000;
}

} // namespace

long QxSatAbstractOutput::WriteCurve(QxSatCurveBase const* curve) { return WriteLower(*this, curve, "null_curve"); }

long QxSatAbstractOutput::WriteSurface(QxSatSurfaceBase const* surface)
{
    return WriteLower(*this, surface, "null_surface");
}

long QxSatAbstractOutput::WriteVarRadius(QxSatVarRadius const* radius)
{
    return WriteLower(*this, radius, static_cast<char const*>(nullptr));
}

long QxSatAbstractOutput::WriteBoundaryGeom(QxSatBoundaryGeomBase const* boundary)
{
    return WriteLower(*this, boundary, static_cast<char const*>(nullptr));
}

long QxSatAbstractOutput::WriteBlendSupport(QxSatBlendSupportBase const* support)
{
    SAT_CHECK(qx_assert2(support != nullptr, kSource, __LINE__, 1005L));
    QxStdString name(support->GetTypeName());
    SAT_CHECK(QxFOIsOkay(name));
    SAT_CHECK(WriteString(name));
    SAT_CHECK(support->Write(*this));
    return 1000;
}

long QxSatAbstractOutput::WritePcurve(QxSatPcurveBase const* pcurve)
{
    return WriteLower(*this, pcurve, static_cast<char const*>(nullptr));
}

QxSatStandardASCIIOutput::QxSatStandardASCIIOutput() : m_subtypeDepth(0) {}

QxSatStandardASCIIOutput::~QxSatStandardASCIIOutput() {}

long QxSatStandardASCIIOutput::Open(QxStdString const& fileName, QxExportOptions const& options)
{
    if (options.outputSink.IsDataPresent() && options.outputSink.Get()) {
        SAT_CHECK(m_writer.AttachOutput(*options.outputSink.Get()));
        return 1000;
    }
    SAT_CHECK(m_writer.Open(fileName));
    return 1000;
}

long QxSatStandardASCIIOutput::AttachOutput(QxLowLevelAsciiOutput& output)
{
    SAT_CHECK(m_writer.AttachOutput(output));
    return 1000;
}

long QxSatStandardASCIIOutput::Put(char const* text)
{
    for (; *text; ++text)
        SAT_CHECK(m_writer.PutChar(*text));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteInt(int value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d ", value);
    SAT_CHECK(Put(buffer));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteInt(unsigned int value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%u ", value);
    SAT_CHECK(Put(buffer));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteLong(long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld ", value);
    SAT_CHECK(Put(buffer));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteReal(double value)
{
    // A file cannot carry a value that no reader takes back as a number.
    if (!std::isfinite(value))
        return SAT_FAIL(1001);
    char buffer[64];
    // Whole values in full, so that 1234567 reads back as itself; the shortest
    // form still gives 1, 0, -2 and 1e+20. Other values keep sixteen
    // significant digits, as files have them.
    if (std::ceil(value) != value) {
        QxDoubleToString(buffer, "%#.16g ", value);
        // A value within the last digit of a whole number reads back whole, and
        // would then be written in the whole form: write that form at once, so
        // that a written file reads and writes again as the same text.
        double shown = 0.0;
        std::size_t const length = std::strlen(buffer) - 1;
        if (std::from_chars(buffer, buffer + length, shown).ptr != buffer + length) {
            SAT_CHECK(Put(buffer));
            return 1000;
        }
        if (std::ceil(shown) != shown) {
            // Next to a power of ten, where the step of the last digit
            // changes, sixteen digits can read back as a value whose own
            // sixteen digits differ: the value would move at every writing
            // and a file written, read and written again would not be the
            // same text. Such a value is written with seventeen digits,
            // which read back as the value itself.
            char again[64];
            QxDoubleToString(again, "%#.16g ", shown);
            if (std::strcmp(again, buffer) != 0)
                QxDoubleToString(buffer, "%.17g ", value);
            SAT_CHECK(Put(buffer));
            return 1000;
        }
        value = shown;
    }
    QxDoubleToString(buffer, "%.17g ", value);
    SAT_CHECK(Put(buffer));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteString(QxStdString const& text)
{
    SAT_CHECK(QxFOIsOkay(text));
    SAT_CHECK(WriteInt(static_cast<unsigned int>(text.size())));
    for (std::uint32_t i = 0; i < text.size(); ++i)
        SAT_CHECK(m_writer.PutChar(text[i]));
    SAT_CHECK(m_writer.PutChar(' '));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteWord(QxStdString const& word)
{
    SAT_CHECK(QxFOIsOkay(word));
    SAT_CHECK(Put(word.c_str()));
    SAT_CHECK(m_writer.PutChar(' '));
    return 1000;
}

long QxSatStandardASCIIOutput::WritePointer(int const& number)
{
    SAT_CHECK(m_writer.PutChar('$'));
    SAT_CHECK(WriteInt(number));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteBool(bool value)
{
    if (m_version > 199)
        return SAT_FAIL(1001);
    SAT_CHECK(WriteInt(value ? 1 : 0));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteLogical(bool value, QxStdString const& falseWord, QxStdString const& trueWord)
{
    SAT_CHECK(QxFOIsOkay(falseWord));
    SAT_CHECK(QxFOIsOkay(trueWord));
    SAT_CHECK(WriteWord(value ? trueWord : falseWord));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteInterval(QxSatInterval const& interval)
{
    for (int end = 0; end < 2; ++end) {
        bool has = end == 0 ? interval.m_hasStart : interval.m_hasEnd;
        if (has) {
            SAT_CHECK(Put("F "));
            SAT_CHECK(WriteReal(end == 0 ? interval.m_start : interval.m_end));
        } else {
            SAT_CHECK(Put("I "));
        }
    }
    return 1000;
}

long QxSatStandardASCIIOutput::WriteThree(double x, double y, double z)
{
    SAT_CHECK(WriteReal(x));
    SAT_CHECK(WriteReal(y));
    SAT_CHECK(WriteReal(z));
    return 1000;
}

long QxSatStandardASCIIOutput::WritePosition(QxSatPosition const& position)
{
    SAT_CHECK(WriteThree(position.x, position.y, position.z));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteVector(QxSatVector const& vector)
{
    SAT_CHECK(WriteThree(vector.x, vector.y, vector.z));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteUnitVector(QxSatUnitVector const& vector)
{
    SAT_CHECK(WriteThree(vector.x, vector.y, vector.z));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteSubtypeStart()
{
    SAT_CHECK(Put("{ "));
    ++m_subtypeDepth;
    return 1000;
}

long QxSatStandardASCIIOutput::WriteSubtypeEnd()
{
    SAT_CHECK(Put("} "));
    --m_subtypeDepth;
    return 1000;
}

long QxSatStandardASCIIOutput::WriteUnknownData(QxStdString const& text)
{
    SAT_CHECK(QxFOIsOkay(text));
    // No text, no separator: a blank of its own would read back as text and
    // grow by one blank with every write.
    if (text.size() == 0)
        return 1000;
    SAT_CHECK(Put(text.c_str()));
    SAT_CHECK(m_writer.PutChar(' '));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteUnknownSubtypeData(QxStdString const& text)
{
    SAT_CHECK(WriteUnknownData(text));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteNewLine()
{
    SAT_CHECK(m_writer.PutChar('\n'));
    if (m_subtypeDepth != 0)
        SAT_CHECK(Put("    "));
    return 1000;
}

long QxSatStandardASCIIOutput::WriteTerminator()
{
    SAT_CHECK(m_writer.PutChar('#'));
    SAT_CHECK(WriteNewLine());
    m_subtypeDepth = 0;
    return 1000;
}

long QxSatStandardASCIIOutput::WriteSequenceNumber(unsigned int number)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "-%u ", number);
    SAT_CHECK(Put(buffer));
    return 1000;
}

// ===========================================================================
// Header
// ===========================================================================

QxSatHeader::QxSatHeader()
    : m_version(0), m_recordCount(0), m_bodyCount(0), m_flags(0), m_units(0.0), m_resabs(0.0), m_resnor(0.0),
      m_shapeManagerFile(false), m_hasTrailer(false), m_trailerFlag(false)
{
}

long QxSatHeader::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadInt(m_version));
    m_shapeManagerFile = m_version > 20000;
    if (m_shapeManagerFile)
        m_version -= 20000;
    SAT_CHECK(input.ReadInt(m_recordCount));
    SAT_CHECK(input.ReadInt(m_bodyCount));
    SAT_CHECK(input.ReadInt(m_flags));
    if (m_version < 200) {
        m_productId = "";
        m_acisVersion = "";
        m_date = "";
        SAT_CHECK(QxFOIsOkay(m_productId));
        SAT_CHECK(QxFOIsOkay(m_acisVersion));
        SAT_CHECK(QxFOIsOkay(m_date));
        m_units = -1.0;
        m_resabs = 1e-6;
        m_resnor = 1e-10;
    } else {
        SAT_CHECK(input.ReadString(m_productId));
        SAT_CHECK(input.ReadString(m_acisVersion));
        SAT_CHECK(input.ReadString(m_date));
        SAT_CHECK(input.ReadReal(m_units));
        SAT_CHECK(input.ReadReal(m_resabs));
        SAT_CHECK(input.ReadReal(m_resnor));
    }
    if (m_version < 0)
        return SAT_FAIL(1001);
    input.SetVersion(static_cast<unsigned int>(m_version));
    if (m_shapeManagerFile)
        input.SetAutodeskShapeManagerFile();
    return 1000;
}

long QxSatHeader::Write(QxSatAbstractOutput& output) const
{
    int version = m_version;
    if (m_shapeManagerFile) {
        if (version > INT_MAX - 20000)
            return SAT_FAIL(1001);
        version += 20000;
    }
    SAT_CHECK(output.WriteInt(version));
    SAT_CHECK(output.WriteInt(m_recordCount));
    SAT_CHECK(output.WriteInt(m_bodyCount));
    SAT_CHECK(output.WriteInt(m_flags));
    SAT_CHECK(output.WriteNewLine());
    if (m_version >= 200) {
        SAT_CHECK(output.WriteString(m_productId));
        SAT_CHECK(output.WriteString(m_acisVersion));
        SAT_CHECK(output.WriteString(m_date));
        SAT_CHECK(output.WriteNewLine());
        SAT_CHECK(output.WriteReal(m_units));
        SAT_CHECK(output.WriteReal(m_resabs));
        SAT_CHECK(output.WriteReal(m_resnor));
        SAT_CHECK(output.WriteNewLine());
        if (m_hasTrailer && m_version >= 2000) {
            SAT_CHECK(output.WriteWord(m_trailerFlag ? "T" : "F"));
            if (m_trailerFlag)
                SAT_CHECK(output.WriteString(m_trailerText));
            SAT_CHECK(output.WriteNewLine());
        }
    }
    if (m_version < 0)
        return SAT_FAIL(1001);
    output.SetVersion(static_cast<unsigned int>(m_version));
    if (m_shapeManagerFile)
        output.SetAutodeskShapeManagerFile();
    return 1000;
}

// ===========================================================================
// Renumberer
// ===========================================================================

long QxSatRenumberer::EstablishMap(int oldNumber, int newNumber)
{
    SAT_CHECK(qx_assert2(oldNumber >= 0, kSource, __LINE__, 1005L));
    SAT_CHECK(qx_assert2(newNumber >= 0, kSource, __LINE__, 1005L));
    m_mapping[static_cast<unsigned int>(oldNumber)] = static_cast<unsigned int>(newNumber);
    SAT_CHECK(QxFOIsOkay(m_mapping));
    return 1000;
}

long QxSatRenumberer::LookupMapping(int oldNumber, int& newNumber) const
{
    if (oldNumber < 0)
        return SAT_FAIL(1001);
    QxStdPair<unsigned int, unsigned int> const* found = m_mapping.find(static_cast<unsigned int>(oldNumber));
    if (found == m_mapping.end())
        return SAT_FAIL(1001);
    newNumber = static_cast<int>(found->second);
    return 1000;
}

bool QxSatRenumberer::MappingPresent(int oldNumber) const
{
    return oldNumber >= 0 && m_mapping.find(static_cast<unsigned int>(oldNumber)) != m_mapping.end();
}

long QxSatRenumberer::Renumber(int& number) const
{
    if (number < 0)
        return 1000;
    SAT_CHECK(LookupMapping(number, number));
    return 1000;
}

// ===========================================================================
// Record table
// ===========================================================================

QxSatData::QxSatData() : m_replaced(0) {}

QxSatData::~QxSatData()
{
    for (Entry* entry = m_records.begin(); entry != m_records.end(); ++entry)
        delete entry->second;
}

namespace {

// The most records room is made for before they are read.
unsigned int const kReservedRecords = 1u << 20;

} // namespace

long QxSatData::Read(QxSatAbstractInput& input, unsigned int count, QxProgressTrackerInterface* tracker)
{
    return Read(input, count, tracker, nullptr);
}

long QxSatData::Read(QxSatAbstractInput& input, unsigned int count, QxProgressTrackerInterface* tracker,
                     QxSatHeader* header)
{
    bool endReached = false;
    if (count > 0 && m_records.size() == 0) {
        // Room for the records the header announces, up to a bound, so that
        // the table does not move as it grows: the count comes from the file
        // and may be anything. The block is of that size, not the next power
        // of two, with one slot more, as an insertion that fills the block
        // moves the table.
        QxStdVector<Entry> room;
        room.ReserveExact(std::min(count, kReservedRecords) + 1);
        if (QxFOIsOkay(room) == 1000) {
            m_records.AdoptSorted(room);
            SAT_CHECK(QxFOIsOkay(m_records));
        }
    }
    if (count > 0) {
        QxProgressTrackerCountdownWrapper countdown(tracker);
        SAT_CHECK(countdown.StartCountdown(count));
        for (unsigned int i = 0; i < count && !endReached; ++i) {
            SAT_CHECK(ReadEntity(input, endReached, header));
            if (!endReached)
                SAT_CHECK(countdown.Tick());
        }
        SAT_CHECK(countdown.EndCountdown());
        return 1000;
    }
    while (!endReached) {
        SAT_CHECK(ReadEntity(input, endReached, header));
        if (tracker)
            SAT_CHECK(tracker->Heartbeat());
    }
    return 1000;
}

namespace {

// The number of a sequence-number word "-n"; false when the word is not one.
// Digits are taken up to the first other character; a number beyond the
// range of record numbers fails.
long ParseSequenceNumber(QxStdString const& word, bool& isSequence, int& number)
{
    isSequence = word.size() > 1 && word[0] == '-' && IsDigit(word[1]);
    if (!isSequence)
        return 1000;
    long long value = 0;
    for (std::uint32_t i = 1; i < word.size() && IsDigit(word[i]); ++i) {
        value = value * 10 + (word[i] - '0');
        if (value > INT_MAX)
            return SAT_FAIL(1001);
    }
    number = static_cast<int>(value);
    return 1000;
}

QxSatEntityBase* NewEmptyRecord() { return new (std::nothrow) QxSatEntityBase; }

} // namespace

long QxSatData::ReadEntity(QxSatAbstractInput& input, bool& endReached)
{
    return ReadEntity(input, endReached, nullptr);
}

long QxSatData::ReadEntity(QxSatAbstractInput& input, bool& endReached, QxSatHeader* header)
{
    endReached = false;
    int n = static_cast<int>(m_records.size());
    QxStdString word;
    long status = input.ReadWord(word);
    if (status == 1002)
        return SAT_FAIL(1002);
    if (status != 1000) {
        endReached = true;
        return 1000;
    }
    // A logical where the first record's type should stand is the header's
    // trailer line of a later version; no record type is a single letter.
    if (header && m_records.size() == 0 && !header->m_hasTrailer && input.GetVersion() >= 2000 &&
        (word == "T" || word == "F")) {
        header->m_hasTrailer = true;
        header->m_trailerFlag = word == "T";
        if (header->m_trailerFlag)
            SAT_CHECK(input.ReadString(header->m_trailerText));
        status = input.ReadWord(word);
        if (status == 1002)
            return SAT_FAIL(1002);
        if (status != 1000) {
            endReached = true;
            return 1000;
        }
    }
    bool isSequence = false;
    SAT_CHECK(ParseSequenceNumber(word, isSequence, n));
    if (isSequence)
        SAT_CHECK(input.ReadWord(word));
    if (word == "End-of-ACIS-data") {
        endReached = true;
        return 1000;
    }
    QxStdAutoPtr<QxSatEntityBase> record;
    // An empty slot is a plain root record. It is written under the root's
    // name "entity", which no class registers, so such a slot reads back as a
    // record of unknown type with a root part: the fields survive, the tag
    // does not.
    if (word == "#") {
        record.reset(NewEmptyRecord());
        if (!record.get())
            return SAT_FAIL(1002);
        SAT_CHECK(AddEntity(n, record.release()));
        return 1000;
    }
    QxSatEntityBase* made = nullptr;
    SAT_CHECK(input.CreateEntityObjectFromName(word, made));
    record.reset(made);
    if (record->Read(input) != 1000) {
        // The record is kept as an empty slot; the rest of its text is dropped.
        record.reset(NewEmptyRecord());
        if (!record.get())
            return SAT_FAIL(1002);
        QxStdString dropped;
        input.ReadUnknownData(dropped);
    }
    if (input.ReadTerminator() != 1000) {
        QxStdString dropped;
        SAT_CHECK(input.ReadUnknownData(dropped));
        SAT_CHECK(input.ReadTerminator());
        // Fields the class does not know for this version: passed over, and
        // each type named once for the read's report.
        if (record->GetType() != QX_SAT_ENTITY_BASE) {
            QxStdString name(record->GetTypeName());
            SAT_CHECK(QxFOIsOkay(name));
            bool known = false;
            for (QxStdString const* it = m_passedOver.begin(); it != m_passedOver.end(); ++it)
                known = known || *it == name;
            if (!known) {
                m_passedOver.push_back(name);
                SAT_CHECK(QxFOIsOkay(m_passedOver));
                SAT_CHECK(QxFOIsOkay(m_passedOver[m_passedOver.size() - 1]));
            }
        }
    }
    SAT_CHECK(AddEntity(n, record.release()));
    return 1000;
}

long QxSatData::Write(QxSatAbstractOutput& output) const
{
    for (Entry const* entry = m_records.begin(); entry != m_records.end(); ++entry)
        SAT_CHECK(WriteEntity(output, entry->first, entry->second));
    return 1000;
}

long QxSatData::WriteEntity(QxSatAbstractOutput& output, unsigned int n, QxSatEntityBase const* record) const
{
    SAT_CHECK(output.WriteSequenceNumber(n));
    QxStdString name(record->GetTypeName());
    SAT_CHECK(QxFOIsOkay(name));
    SAT_CHECK(output.WriteWord(name));
    SAT_CHECK(record->Write(output));
    SAT_CHECK(output.WriteTerminator());
    return 1000;
}

long QxSatData::AddEntity(int n, QxSatEntityBase* record)
{
    long status = qx_assert2(n >= 0, kSource, __LINE__, 1005L);
    if (status != 1000) {
        delete record;
        return SAT_FAIL(status);
    }
    unsigned int key = static_cast<unsigned int>(n);
    // Files number their records upwards: a number beyond the last one is
    // new, and needs no search for an earlier record.
    bool const beyond = m_records.size() == 0 || (m_records.end() - 1)->first < key;
    Entry* present = beyond ? m_records.end() : m_records.find(key);
    if (present != m_records.end()) {
        // A later record of the same number wins; the earlier one is gone at
        // once, so nothing can reach it any more.
        delete present->second;
        present->second = record;
        ++m_replaced;
        return 1000;
    }
    m_records[key] = record;
    status = QxFOIsOkay(m_records);
    if (status != 1000) {
        // The failed insertion left the table as it was.
        delete record;
        return SAT_FAIL(status);
    }
    return 1000;
}

long QxSatData::AddEntity(QxSatEntityBase* record, int& n)
{
    n = 0;
    if (m_records.size() != 0) {
        unsigned int last = (m_records.end() - 1)->first;
        if (last >= static_cast<unsigned int>(INT_MAX)) {
            delete record;
            return SAT_FAIL(1001);
        }
        n = static_cast<int>(last) + 1;
    }
    SAT_CHECK(AddEntity(n, record));
    return 1000;
}

QxSatEntityBase* QxSatData::GetEntity(int n)
{
    qx_assert(EntityPresent(n), kSource, __LINE__);
    return m_records.find(static_cast<unsigned int>(n))->second;
}

QxSatEntityBase const* QxSatData::GetEntity(int n) const
{
    qx_assert(EntityPresent(n), kSource, __LINE__);
    return m_records.find(static_cast<unsigned int>(n))->second;
}

bool QxSatData::EntityPresent(int n) const
{
    return n >= 0 && m_records.find(static_cast<unsigned int>(n)) != m_records.end();
}

unsigned int QxSatData::GetNumberEntities() const { return m_records.size(); }

QxSatData::Entry const* QxSatData::Begin() const { return m_records.begin(); }

QxSatData::Entry const* QxSatData::End() const { return m_records.end(); }

long QxSatData::MoveEntitiesUp(QxStdSet<unsigned int> const& numbers)
{
    SAT_CHECK(QxFOIsOkay(numbers));
    QxSatRenumberer renumberer;
    int counter = 0;
    for (unsigned int const* it = numbers.begin(); it != numbers.end(); ++it) {
        if (*it > static_cast<unsigned int>(INT_MAX) || !EntityPresent(static_cast<int>(*it)))
            return SAT_FAIL(1001);
        SAT_CHECK(renumberer.EstablishMap(static_cast<int>(*it), counter++));
    }
    for (Entry const* entry = m_records.begin(); entry != m_records.end(); ++entry)
        if (numbers.find(entry->first) == numbers.end())
            SAT_CHECK(renumberer.EstablishMap(static_cast<int>(entry->first), counter++));
    SAT_CHECK(ApplyNumbering(renumberer));
    return 1000;
}

long QxSatData::RenumberData(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(ApplyNumbering(renumberer));
    return 1000;
}

long QxSatData::ApplyNumbering(QxSatRenumberer const& renumberer)
{
    // Every record is renumbered as a copy first, so that a pointer without a
    // new number leaves the table as it was.
    QxStdMap<unsigned int, QxSatEntityBase*> renumbered;
    struct Shield {
        QxStdMap<unsigned int, QxSatEntityBase*>* table;
        ~Shield()
        {
            if (!table)
                return;
            for (Entry* entry = table->begin(); entry != table->end(); ++entry)
                delete entry->second;
        }
    } shield{&renumbered};
    for (Entry const* entry = m_records.begin(); entry != m_records.end(); ++entry) {
        int number = 0;
        SAT_CHECK(renumberer.LookupMapping(static_cast<int>(entry->first), number));
        if (renumbered.find(static_cast<unsigned int>(number)) != renumbered.end())
            return SAT_FAIL(1001);
        QxSatEntityBase* copy = nullptr;
        SAT_CHECK(entry->second->MakeCopy(copy));
        renumbered[static_cast<unsigned int>(number)] = copy;
        long status = QxFOIsOkay(renumbered);
        if (status != 1000) {
            delete copy;
            return SAT_FAIL(status);
        }
    }
    for (Entry* entry = renumbered.begin(); entry != renumbered.end(); ++entry)
        SAT_CHECK(entry->second->RenumberSatPointers(renumberer));
    m_records.QxSwap(renumbered);
    SAT_CHECK(QxFOIsOkay(m_records));
    SAT_CHECK(QxFOIsOkay(renumbered));
    return 1000;
}

namespace {

// Prints the heading and one line per name with its count.
void PrintCounts(char const* heading, QxStdMap<QxStdString, int> const& counts)
{
    if (counts.size() == 0)
        return;
    std::printf("%s\n", heading);
    for (QxStdPair<QxStdString, int> const* entry = counts.begin(); entry != counts.end(); ++entry)
        std::printf("%s (%d times)\n", entry->first.c_str(), entry->second);
}

} // namespace

long QxSatData::ReportUnknownEntityTypes() const
{
    QxStdMap<QxStdString, int> counts;
    for (Entry const* entry = m_records.begin(); entry != m_records.end(); ++entry) {
        if (entry->second->GetType() != QX_SAT_ENTITY_UNKNOWN)
            continue;
        QxStdString name(entry->second->GetTypeName());
        SAT_CHECK(QxFOIsOkay(name));
        ++counts[name];
        SAT_CHECK(QxFOIsOkay(counts));
    }
    PrintCounts("\nUnknown entities in file:", counts);
    return 1000;
}

// ===========================================================================
// Subtype table
// ===========================================================================

QxSatSubtypeData::QxSatSubtypeData() {}

QxSatSubtypeData::~QxSatSubtypeData()
{
    // In the order they were made, which is the order of their memory: a
    // large image is given back in one sweep.
    for (std::uint32_t i = 0; i < m_subtypes.size(); ++i)
        delete m_subtypes[i];
}

void QxSatSubtypeData::TruncateTo(unsigned int size)
{
    while (m_subtypes.size() > size) {
        delete m_subtypes.back();
        m_subtypes.pop_back();
    }
}

long QxSatSubtypeData::AddSubtype(QxSatSubtype* subtype, unsigned int& n)
{
    n = m_subtypes.size();
    m_subtypes.push_back(subtype);
    long status = QxFOIsOkay(m_subtypes);
    if (status != 1000) {
        delete subtype;
        return SAT_FAIL(status);
    }
    return 1000;
}

long QxSatSubtypeData::ReadSubtype(QxSatAbstractInput& input, QxSatSubtype*& out)
{
    out = nullptr;
    SAT_CHECK(input.ReadSubtypeStart());
    QxStdString word;
    SAT_CHECK(input.ReadWord(word));
    if (word == "ref") {
        unsigned int index = 0;
        SAT_CHECK(input.ReadInt(index));
        if (index >= m_subtypes.size()) {
            for (unsigned int i = 0; i < m_subtypes.size(); ++i) {
                if (m_subtypes[i])
                    std::printf("ref %i = %s\n", static_cast<int>(i), m_subtypes[i]->GetTypeName());
                else
                    std::printf("ref %i = NULL\n", static_cast<int>(i));
            }
            return SAT_FAIL(1001);
        }
        if (!m_subtypes[index])
            return SAT_FAIL(1001);
        // A subtype still being read cannot contain itself.
        for (unsigned int i = 0; i < m_open.size(); ++i)
            if (m_open[i] == index)
                return SAT_FAIL(1001);
        SAT_CHECK(input.ReadSubtypeEnd());
        out = m_subtypes[index];
        return 1000;
    }
    QxSatSubtype* made = nullptr;
    SAT_CHECK(input.CreateSubtypeObjectFromName(word, made));
    if (!made)
        return SAT_FAIL(1001);
    unsigned int index = 0;
    SAT_CHECK(AddSubtype(made, index));
    m_open.push_back(index);
    long status = QxFOIsOkay(m_open);
    if (status == 1000) {
        status = made->Read(input);
        m_open.pop_back();
    }
    if (status == 1000)
        status = input.ReadSubtypeEnd();
    if (status != 1000) {
        // Every subtype from this one on was made by this read: none may stay
        // for a later reference to find.
        TruncateTo(index);
        return SAT_FAIL(status);
    }
    out = made;
    return 1000;
}

long QxSatSubtypeData::ReportUnknownEntityTypes() const
{
    QxStdMap<QxStdString, int> counts;
    for (unsigned int i = 0; i < m_subtypes.size(); ++i) {
        if (!m_subtypes[i] || m_subtypes[i]->GetType() != QX_SAT_SUBTYPE_UNKNOWN)
            continue;
        QxStdString name(m_subtypes[i]->GetTypeName());
        SAT_CHECK(QxFOIsOkay(name));
        ++counts[name];
        SAT_CHECK(QxFOIsOkay(counts));
    }
    PrintCounts("\nUnknown subtypes in file:", counts);
    return 1000;
}

long QxSatSubtypeDataExporter::WriteSubtype(QxSatAbstractOutput& output, QxSatSubtype const* subtype)
{
    SAT_CHECK(output.WriteSubtypeStart());
    QxStdPair<QxSatSubtype const*, unsigned int> const* found = m_written.find(subtype);
    if (found == m_written.end()) {
        unsigned int number = m_written.size();
        m_written[subtype] = number;
        SAT_CHECK(QxFOIsOkay(m_written));
        QxStdString name(subtype->GetTypeName());
        SAT_CHECK(QxFOIsOkay(name));
        SAT_CHECK(output.WriteWord(name));
        SAT_CHECK(subtype->Write(output));
    } else {
        SAT_CHECK(output.WriteWord("ref"));
        SAT_CHECK(output.WriteInt(found->second));
    }
    SAT_CHECK(output.WriteSubtypeEnd());
    return 1000;
}

// ===========================================================================
// File image
// ===========================================================================

QxSatFile::QxSatFile() {}

QxSatFile::~QxSatFile() {}

long QxSatFile::Read(QxSatAbstractInput& input, QxProgressTrackerInterface* tracker)
{
    SAT_CHECK(m_header.Read(input));
    input.SetSubtypeData(&m_subtypeData);
    if (m_header.m_recordCount < 0)
        return SAT_FAIL(1001);
    SAT_CHECK(m_data.Read(input, static_cast<unsigned int>(m_header.m_recordCount), tracker, &m_header));
    return 1000;
}

long QxSatFile::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(m_header.Write(output));
    SAT_CHECK(m_data.Write(output));
    SAT_CHECK(output.WriteWord("End-of-ACIS-data"));
    SAT_CHECK(output.WriteNewLine());
    return 1000;
}

long QxSatFile::ReportUnknownEntityTypes() const
{
    SAT_CHECK(m_data.ReportUnknownEntityTypes());
    SAT_CHECK(m_subtypeData.ReportUnknownEntityTypes());
    return 1000;
}

// ===========================================================================
// Identifier
// ===========================================================================

QxSatIdentifier::QxSatIdentifier(unsigned int n) : QxIdentifierNumbers(n) {}

QxSatIdentifier::~QxSatIdentifier() {}

QxTranslatorCode QxSatIdentifier::GetConcreteType() const { return QX_TRANSLATOR_SAT; }

long QxSatIdentifier::MakeSameType(QxAbstractIdentifier*& made) const
{
    made = new (std::nothrow) QxSatIdentifier(0);
    if (!made)
        return SAT_FAIL(1002);
    return 1000;
}

// ===========================================================================
// Registries
// ===========================================================================

QxSatAIFactories::QxSatAIFactories() {}

QxSatAIFactories::~QxSatAIFactories() {}

long EnsureFactoryWrapperBuilt(QxSatAIFactories*& holder)
{
    if (holder)
        return 1000;
    holder = new (std::nothrow) QxSatAIFactories;
    if (!holder)
        return SAT_FAIL(1002);
    return 1000;
}

long QxSatAIFactories::CreateSubtypeObjectFromName(QxStdString const& name, QxSatSubtype*& subtype)
{
    subtype = nullptr;
    SAT_CHECK(QxFOIsOkay(name));
    if (m_subtypes.IsEmpty())
        SAT_CHECK(QxSatSubtype::BuildObjectFactory(m_subtypes));
    SAT_CHECK(m_subtypes.Build(name, subtype));
    if (subtype)
        return 1000;
    QxSatSubtypeUnknown* unknown = new (std::nothrow) QxSatSubtypeUnknown;
    if (!unknown)
        return SAT_FAIL(1002);
    unknown->m_typeName = name;
    long status = QxFOIsOkay(unknown->m_typeName);
    if (status != 1000) {
        delete unknown;
        return SAT_FAIL(status);
    }
    subtype = unknown;
    return 1000;
}

long QxSatAIFactories::CreateEntityObjectFromName(QxStdString const& name, QxSatEntityBase*& record)
{
    record = nullptr;
    SAT_CHECK(QxFOIsOkay(name));
    if (m_entities.IsEmpty())
        SAT_CHECK(QxSatEntityBase::BuildObjectFactory(m_entities));
    SAT_CHECK(m_entities.Build(name, record));
    if (record)
        return 1000;
    // The longest registered tail after a "-" is the part a class can read.
    QxStdString tail(name);
    SAT_CHECK(QxFOIsOkay(tail));
    QxStdAutoPtr<QxSatEntityBase> known;
    while (!known.get() && tail.size() != 0) {
        std::uint32_t dash = tail.find('-');
        if (dash >= tail.size())
            tail.erase(0, tail.size());
        else
            tail.erase(0, dash + 1);
        SAT_CHECK(QxFOIsOkay(tail));
        QxSatEntityBase* found = nullptr;
        SAT_CHECK(m_entities.Build(tail, found));
        known.reset(found);
    }
    if (!known.get()) {
        known.reset(new (std::nothrow) QxSatEntityBase);
        if (!known.get())
            return SAT_FAIL(1002);
    }
    QxSatEntityUnknown* unknown = new (std::nothrow) QxSatEntityUnknown;
    if (!unknown)
        return SAT_FAIL(1002);
    unknown->m_typeName = name;
    long status = QxFOIsOkay(unknown->m_typeName);
    if (status != 1000) {
        delete unknown;
        return SAT_FAIL(status);
    }
    unknown->m_knownPart = known.release();
    record = unknown;
    return 1000;
}

namespace {

// A lower record of a registered name; the family's null word gives none and
// any other name no class has fails.
template <class T>
long LookupLower(QxFactory<QxStdString, T>& factory, long (*build)(QxFactory<QxStdString, T>&),
                 QxStdString const& name, char const* nullWord, T*& made)
{
    made = nullptr;
    SAT_CHECK(QxFOIsOkay(name));
    // An empty registry is filled again; one that registers nothing stays empty.
    if (factory.IsEmpty())
        SAT_CHECK(build(factory));
    SAT_CHECK(factory.Build(name, made));
    if (made || (nullWord && name == nullWord))
        return 1000;
    return SAT_FAIL(1001);
}

} // namespace

long QxSatAIFactories::CreateCurveObjectFromName(QxStdString const& name, QxSatCurveBase*& curve)
{
    return LookupLower(m_curves, &QxSatCurveBase::BuildObjectFactory, name, "null_curve", curve);
}

long QxSatAIFactories::CreateSurfaceObjectFromName(QxStdString const& name, QxSatSurfaceBase*& surface)
{
    return LookupLower(m_surfaces, &QxSatSurfaceBase::BuildObjectFactory, name, "null_surface", surface);
}

long QxSatAIFactories::CreatePcurveObjectFromName(QxStdString const& name, QxSatPcurveBase*& pcurve)
{
    return LookupLower(m_pcurves, &QxSatPcurveBase::BuildObjectFactory, name, static_cast<char const*>(nullptr),
                       pcurve);
}

long QxSatAIFactories::CreateVarRadiusObjectFromName(QxStdString const& name, QxSatVarRadius*& radius)
{
    return LookupLower(m_varRadii, &QxSatVarRadius::BuildObjectFactory, name, static_cast<char const*>(nullptr),
                       radius);
}

long QxSatAIFactories::CreateBoundaryGeomObjectFromName(QxStdString const& name, QxSatBoundaryGeomBase*& boundary)
{
    return LookupLower(m_boundaries, &QxSatBoundaryGeomBase::BuildObjectFactory, name,
                       static_cast<char const*>(nullptr), boundary);
}

long QxSatAIFactories::CreateBlendSupportObjectFromName(QxStdString const& name, QxSatBlendSupportBase*& support)
{
    return LookupLower(m_blendSupports, &QxSatBlendSupportBase::BuildObjectFactory, name,
                       static_cast<char const*>(nullptr), support);
}
