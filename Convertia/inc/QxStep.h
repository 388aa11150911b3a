#ifndef QXSTEP_H
#define QXSTEP_H

// ISO 10303-21 text: the lexer and typed reader, the writer, and the file model
// with its header and data section.

#include "QxCommon.h"
#include "QxStdAutoPtr.h"
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxStepAuto.h"
#include "QxTranslatorGeneric.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

class QxStep_file_name;

// ---------------------------------------------------------------------------
// Lexer
// ---------------------------------------------------------------------------

// Characters of a file or a caller's input, read in blocks, with comments
// removed outside string literals.
class QxStepLowLevelInput {
public:
    QxStepLowLevelInput();
    ~QxStepLowLevelInput();

    long Open(QxStdString const& name);
    long AttachInput(QxLowLevelAsciiInput& input);
    // Reads from a caller's bytes, which must outlive the reads.
    long AttachMemory(char const* bytes, std::size_t length);

    long GetChar(char& c)
    {
        // The common case in one step: a plain byte of the current block.
        if (m_aPutBack.empty() && m_aLookahead.empty() && !m_pCapture && m_nPos < m_nLen) {
            char b = m_pMemory ? m_pMemory[m_nPos] : m_aBlock[m_nPos];
            if (b != '\'' && b != '/') {
                ++m_nPos;
                c = b;
                return 1000;
            }
        }
        return GetCharSlow(c);
    }
    long PutBackChar(char c);
    long SkipWhitespace();
    long ReadSeparator(bool& endOfList);
    long ReadComma();
    long ReadSemi();
    long CheckForSupriseEndOfList(bool& endOfList);
    long VerifySeparatorNext();
    long ReadInt(int& value);
    long ReadDouble(double& value);
    // Whether the input has ended (nothing put back, nothing left).
    bool AtEnd();
    // Whether the last character delivered from the input lies inside a string literal.
    bool InQuote() const;
    // Line and column (both from 1) of the next character to be delivered, or
    // of the one delivered back characters before it.
    void GetPosition(std::uint64_t& line, std::uint64_t& column, std::size_t back = 0);
    // Bytes taken from the input so far and its whole length; false when the
    // length is unknown (a caller's character source, a pipe).
    bool GetExtent(std::uint64_t& offset, std::uint64_t& total) const;

    // While capturing, every delivered character is kept and every put-back
    // one taken off again, so that a skipped text can be kept verbatim.
    void StartCapture(std::string* capture) { m_pCapture = capture; }
    void StopCapture() { m_pCapture = nullptr; }

    QxStepLowLevelInput(QxStepLowLevelInput const&) = delete;
    QxStepLowLevelInput& operator=(QxStepLowLevelInput const&) = delete;

private:
    long GetCharSlow(char& c);
    bool RawByte(char& c);
    bool Refill();
    bool NextFiltered(char& c);
    void CountLinesTo(std::uint64_t offset);

    std::FILE* m_pFile;
    QxLowLevelAsciiInput* m_pInput;
    char const* m_pMemory;
    std::size_t m_nMemory;
    std::vector<char> m_aBlock;
    std::size_t m_nPos;
    std::size_t m_nLen;
    // Lines are counted lazily, only when a position is asked for.
    std::uint64_t m_nBase;      // offset of the current block's first byte
    std::uint64_t m_nCounted;   // offset up to which line ends are counted
    std::uint64_t m_nLines;     // line ends before m_nCounted
    std::uint64_t m_nLineStart; // offset of the first byte after the last of them
    std::uint64_t m_nTotal;     // length of the whole input, 0 when unknown
    std::vector<char> m_aPutBack;
    std::vector<char> m_aLookahead;
    bool m_bInQuote;
    std::string* m_pCapture;
    std::string m_sScratch;
};

// ---------------------------------------------------------------------------
// Typed reader
// ---------------------------------------------------------------------------

class QxStepInput {
public:
    QxStepInput();
    ~QxStepInput();

    long SetFile(QxStdString const& name);
    long AttachInput(QxLowLevelAsciiInput& input);
    long AttachMemory(char const* bytes, std::size_t length);

    long GetChar(char& c) { return m_Low.GetChar(c); }
    long PutBackChar(char c) { return m_Low.PutBackChar(c); }
    long SkipWhitespace() { return m_Low.SkipWhitespace(); }
    long ReadSeparator(bool& endOfList) { return m_Low.ReadSeparator(endOfList); }
    long ReadComma() { return m_Low.ReadComma(); }
    long ReadSemi() { return m_Low.ReadSemi(); }
    long CheckForSupriseEndOfList(bool& endOfList) { return m_Low.CheckForSupriseEndOfList(endOfList); }
    bool AtEnd() { return m_Low.AtEnd(); }

    long Read(bool& value);
    long Read(QxStepLogical& value);
    long Read(int& value);
    long Read(unsigned int& value);
    long Read(double& value);
    long Read(QxStdString& value);
    long ReadIndex(unsigned int& number);
    long Read(QxStepPointer& pointer);
    long Read(QxStdVector<int>& list);
    long Read(QxStdVector<double>& list);
    long Read(QxStdVector<QxStdString>& list);
    long Read(QxStdVector<QxStepPointer>& list);
    long Read(QxStdVector<QxStdVector<double> >& list);
    long Read(QxStdVector<QxStdVector<QxStepPointer> >& list);
    long Read(QxStepSelect_trimming_select& value) { return value.Read(*this); }
    long Read(QxStdVector<QxStepSelect_trimming_select>& list);
    // Appends what it reads to the set; "*" leaves the set unchanged.
    long ReadAppend(QxStdVector<QxStepPointer>& list);
    long ReadKeyword(QxStdString& keyword);
    long ReadComment();

    QxStepLowLevelInput& Low() { return m_Low; }
    // The keyword of the simple instance being read, kept from one instance to
    // the next so that its block is reused.
    QxStdString& KeywordScratch()
    {
        // A failed allocation leaves a string in error for good: start it anew.
        if (m_Keyword.InError()) {
            m_Keyword.~QxStdString();
            new (&m_Keyword) QxStdString();
        }
        return m_Keyword;
    }

    QxStepInput(QxStepInput const&) = delete;
    QxStepInput& operator=(QxStepInput const&) = delete;

private:
    template <class T>
    long ReadList(QxStdVector<T>& list);
    // A number without the test of what follows it: in a list the separator
    // read after it tells that, and the number read stays a member.
    long ReadNumber(int& value);
    long ReadNumber(double& value);

    QxTempLocale m_Locale;
    QxStepLowLevelInput m_Low;
    std::string m_sText;
    QxStdString m_Keyword;
    // The elements of the plain list being read (see ReadList); an element of
    // such a list is never a list, so one scratch list per element type serves.
    std::tuple<std::vector<int>, std::vector<double>, std::vector<QxStepPointer>,
               std::vector<QxStepSelect_trimming_select> >
        m_Scratch;
};

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

class QxStepOutput {
public:
    QxStepOutput();
    ~QxStepOutput();

    long SetFile(QxStdString const& name);
    long Open(QxStdString const& name, QxExportOptions const& options);
    long AttachOutput(QxLowLevelAsciiOutput& output);

    long PutChar(char c);
    long PutString(QxStdString const& text);
    long PutText(char const* text);
    long PutText(char const* text, std::size_t length);
    long WriteComma();
    long WriteKeyword(QxStdString const& keyword);
    // Hands what the C library holds for a file of the output's own to that
    // file; a caller's sink is the caller's to flush.
    long Flush();

    long Write(bool value);
    long Write(QxStepLogical const& value);
    long Write(int value);
    long Write(unsigned int value);
    long Write(double value);
    long Write(QxStdString const& value);
    long Write(QxStepPointer const& pointer);
    long WriteIndex(unsigned int number);
    long Write(QxStdVector<QxStdString> const& list);
    long Write(QxStdVector<QxStepPointer> const& list);
    long Write(QxStdVector<QxStdVector<QxStepPointer> > const& list);
    long Write(QxStdVector<int> const& list);
    long Write(QxStdVector<double> const& list);
    long Write(QxStdVector<QxStdVector<double> > const& list);
    long Write(QxStepSelect_trimming_select const& value) { return value.Write(*this); }
    long Write(QxStdVector<QxStepSelect_trimming_select> const& list);

    QxStepOutput(QxStepOutput const&) = delete;
    QxStepOutput& operator=(QxStepOutput const&) = delete;

private:
    template <class T>
    long WriteList(QxStdVector<T> const& list);

    QxTempLocale m_Locale;
    QxLowLevelAsciiWriter m_Writer;
};

// The text of a real; 1001 for NaN and infinities (no Part 21 form).
long MakeDoubleString(double value, QxStdString& text);
QxStdString MakeDoubleString(double value);
void uc(QxStdString& text);
long WriteObjectLong(QxStepOutput& out, QxStepBase* instance);
long WriteEntity(QxStepOutput& out, unsigned int number, QxStepBase* instance);
long ReadObjectShort(QxStepInput& in, QxStdString const& keyword, QxStepBase*& instance);
long ReadToNextSemicolon(QxStepInput& in);

// ---------------------------------------------------------------------------
// Optional attributes through the typed reader and writer
// ---------------------------------------------------------------------------

template <class T>
long QxStepOptional<T>::Read(QxStepInput& in)
{
    long status = QxStepOptionalPeek(in, present);
    if (status != 1000 || !present)
        return status;
    // A present "*" reads as zero, never as a value left from before.
    if constexpr (std::is_arithmetic<T>::value)
        value = T();
    return in.Read(value);
}

template <class T>
long QxStepOptional<T>::Write(QxStepOutput& out) const
{
    if (!present)
        return QxStepWriteDollar(out);
    return out.Write(value);
}

// ---------------------------------------------------------------------------
// File model
// ---------------------------------------------------------------------------

class QxStepHeader {
public:
    QxStepHeader();
    ~QxStepHeader();

    long SetBlank();
    // Lets go of the three header instances (an import that is done with the model).
    void Release();
    long SetSchema(QxStdString const& name);
    // The FILE_NAME record, or null when the header has none.
    QxStep_file_name* GetFileName();
    long Read(QxStepInput& in);
    long Write(QxStepOutput& out) const;
    long Write(QxStepOutput& out, QxStepBase const* instance) const;

    QxStepBase const* GetDescription() const { return m_pDescription.get(); }
    QxStepBase const* GetName() const { return m_pName.get(); }
    QxStepBase const* GetSchema() const { return m_pSchema.get(); }

private:
    QxStdAutoPtr<QxStepBase> m_pDescription;
    QxStdAutoPtr<QxStepBase> m_pName;
    QxStdAutoPtr<QxStepBase> m_pSchema;
};

class QxStepDataIndex {
public:
    typedef QxStdPair<unsigned int, QxStepBase*> Entry;

    QxStepDataIndex();
    ~QxStepDataIndex();

    long Read(QxStepInput& in, QxAbstractMessageLogger& logger, QxProgressTrackerInterface* tracker);
    long Write(QxStepOutput& out, bool descending) const;
    long Set(unsigned int number, QxStepBase* instance);
    // Null, with 1001 reported, for a number that is not stored.
    QxStepBase* GetEntity(unsigned int number) const;
    bool IsPresent(unsigned int number) const;
    void ReleaseMemory();
    Entry const* Begin() const;
    Entry const* End() const;
    std::uint32_t Size() const;

    QxStepDataIndex(QxStepDataIndex const&) = delete;
    QxStepDataIndex& operator=(QxStepDataIndex const&) = delete;

private:
    long ReadSection(QxStepInput& in, QxAbstractMessageLogger& logger, QxProgressTrackerInterface* tracker,
                     std::uint64_t start, QxStdVector<Entry>& gathered, bool& keepGathered);
    long Store(QxStdVector<Entry>& gathered, QxAbstractMessageLogger& logger);

    QxStdMap<unsigned int, QxStepBase*> m_Map;
};

class QxStepFile {
public:
    QxStepFile();
    ~QxStepFile();

    QxStepHeader& GetHeader() { return m_Header; }
    QxStepHeader const& GetHeader() const { return m_Header; }
    QxStepDataIndex const& GetData() const { return m_Data; }
    QxStepDataIndex& GetData() { return m_Data; }
    bool IsPresent(unsigned int number) const { return m_Data.IsPresent(number); }
    bool EntityPresent(unsigned int number) const { return m_Data.IsPresent(number); }
    QxStepBase* GetEntity(unsigned int number) const { return m_Data.GetEntity(number); }
    long Set(unsigned int number, QxStepBase* instance) { return m_Data.Set(number, instance); }
    QxStepDataIndex::Entry const* Begin() const { return m_Data.Begin(); }
    QxStepDataIndex::Entry const* End() const { return m_Data.End(); }

    long Read(QxStepInput& in, QxAbstractMessageLogger& logger, QxProgressTrackerInterface* tracker);
    long Write(QxStepOutput& out, bool descending) const;

    // Units and tolerance of the geometric context numbered context.
    long GetContext(unsigned int context, double& tolerance, QxUnits& units, double& scale,
                    double& angleFactor) const;
    long ExtractLengthUnit(QxStep_global_unit_assigned_context const* context, QxUnits& units, double& scale) const;
    long ExtractPlaneAngleUnit(QxStep_global_unit_assigned_context const* context, double& factor) const;
    long ExtractLengthTolerance(QxStep_global_uncertainty_assigned_context const* context, QxUnits units,
                                double scale, double& tolerance) const;
    long ProcessLengthUnit(QxStepBase const* unit, QxUnits& units, double& scale) const;
    long ProcessPlaneAngleUnit(QxStepBase const* unit, double& factor) const;
    long ExtractSILengthUnit(QxStep_si_unit const* unit, QxUnits& units, double& scale) const;
    long ExtractSIPlaneAngleUnit(QxStep_si_unit const* unit, double& factor) const;

    QxStepFile(QxStepFile const&) = delete;
    QxStepFile& operator=(QxStepFile const&) = delete;

private:
    // A conversion-based unit names its base unit; files can chain these in a cycle.
    long ProcessLengthUnit(QxStepBase const* unit, QxUnits& units, double& scale, int depth) const;
    long ProcessPlaneAngleUnit(QxStepBase const* unit, double& factor, int depth) const;
    // The instance numbered number, or null when the file has none (no report).
    QxStepBase const* my_Find(unsigned int number) const;

    QxStepHeader m_Header;
    QxStepDataIndex m_Data;
};

int CompareIndexAndQxStepBase(void const* a, void const* b);

long ReadEntity(QxStepInput& in, bool& read, unsigned int& number, QxStepBase*& instance);
long ReadEntityInternal(QxStepInput& in, unsigned int& number, QxStepBase*& instance);
long ReadObjectLong(QxStepInput& in, QxStdString const& keyword, QxStepBase*& instance);
long ReadObjectLong(QxStepInput& in, QxStepBase*& instance);
long ReadObjectShort(QxStepInput& in, QxStepBase*& instance);

#endif
