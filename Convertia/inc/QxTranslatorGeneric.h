#ifndef QXTRANSLATORGENERIC_H
#define QXTRANSLATORGENERIC_H

// Generic services of the translators.

#include "QxCommon.h"
#include "QxKalyxGeneric.h"
#include "QxStdAutoPtr.h"
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include "gkos_error.h"

// A value with a present flag: options and header fields that are absent until
// set. The value always exists; a plain value starts at zero.
template <class T>
class QxOptional {
public:
    QxOptional() : present(false), value() {}
    QxOptional(QxOptional const& other) : present(other.present), value(other.value) {}

    void operator=(T const& v)
    {
        present = true;
        value = v;
    }

    // As assignment, then the stored value's check; a failing check is reported
    // and returned, and the optional stays present.
    long Set(T const& v)
    {
        present = true;
        value = v;
        long status = QxFOIsOkay(value);
        if (status != 1000) {
            gkos_ErrorMessage(status, "QxTranslatorGeneric", __LINE__, (unsigned short const*)0);
            return status;
        }
        return 1000;
    }

    void operator=(QxOptional const& other)
    {
        present = other.present;
        if (present)
            value = other.value;
    }

    T const& Get() const { return value; }
    bool IsDataPresent() const { return present; }

private:
    bool present;
    T value;
};

// The stored value's check, whether present or not.
template <class T>
inline long QxFOIsOkay(QxOptional<T> const& optional)
{
    return QxFOIsOkay(optional.Get());
}

// The translators' common tools: character and binary input, the token and
// card readers, character output, message logging, progress tracking, file
// kinds and small file utilities, length units, entity identifiers, header
// information, the options records and fixed-width fields.



// ===========================================================================
// Character input sources
// ===========================================================================

// The character source under every text reader. GetChar answers 1000 also when
// nothing is left, leaving its argument unchanged; EndOfFile turns true only
// after such a read. The optional operations are announced by their queries;
// the base versions answer false and 1001.
class QxLowLevelAsciiInput {
public:
    QxLowLevelAsciiInput() {}
    virtual ~QxLowLevelAsciiInput();
    virtual long GetChar(char& c) = 0;
    virtual bool EndOfFile() = 0;
    virtual bool IsGetStringAvailable();
    // The next characters, at most n - 1 of them, ending after the first line feed.
    virtual long GetString(unsigned long n, QxStdString& chunk);
    virtual bool IsPutBackCharAvailable();
    virtual long PutBackChar(char c);
    virtual bool IsRewindAvailable();
    virtual long Rewind();

private:
    QxLowLevelAsciiInput(QxLowLevelAsciiInput const&) = delete;
    QxLowLevelAsciiInput& operator=(QxLowLevelAsciiInput const&) = delete;
};

// A source over a named file, read byte by byte in binary mode.
class QxLowLevelAsciiFileInput : public QxLowLevelAsciiInput {
public:
    QxLowLevelAsciiFileInput();
    ~QxLowLevelAsciiFileInput() override;
    long Open(QxStdString const& name);
    long GetChar(char& c) override;
    bool EndOfFile() override;

private:
    // Reads whole lines from the handle without a virtual call per character.
    friend class QxSmarterLowLevelAsciiInput;

    std::FILE* handle;
    bool atEnd;
};

// Gives any source the optional operations: a put-back stack, and a record of
// the first characters read (about 1000) which a rewind replays.
class QxSmarterLowLevelAsciiInput : public QxLowLevelAsciiInput {
public:
    explicit QxSmarterLowLevelAsciiInput(QxLowLevelAsciiInput& wrapped);
    ~QxSmarterLowLevelAsciiInput() override;
    long GetChar(char& c) override;
    bool EndOfFile() override;
    bool IsGetStringAvailable() override;
    long GetString(unsigned long n, QxStdString& chunk) override;
    bool IsPutBackCharAvailable() override;
    long PutBackChar(char c) override;
    bool IsRewindAvailable() override;
    long Rewind() override;

    bool BufferedCharactersAvailable();
    char PopBufferedCharacter();

private:
    QxLowLevelAsciiInput& source;
    QxStdString history;
    std::uint32_t replayPosition;
    QxStdVector<char> putBack;
    // True after a read that found nothing more, false after a delivered
    // character: the end shows only once a read has met it, also when the last
    // characters came from the record or the put-back stack.
    bool atEnd;
};

// ===========================================================================
// Token reader
// ===========================================================================

// Words, integers and floating-point numbers separated by white space, with
// put-back look-ahead, optional removal of C-style comments and optional
// suppression of line ends.
class QxLowLevelAsciiReader {
public:
    explicit QxLowLevelAsciiReader(bool cStyleComments);
    ~QxLowLevelAsciiReader();

    long Open(QxStdString const& name);
    long AttachInput(QxLowLevelAsciiInput& input);
    QxLowLevelAsciiInput* GetInput();
    void AllowWhitespaceInDoubles();
    void SkipNewlines();
    bool EndOfFile();
    long GetChar(char& c);
    long PutBackChar(char c);
    long SkipWhitespace();
    long ReadWord(QxStdString& word);
    long ReadNumberAsString(QxStdString& digits);
    long ReadDouble(double& value);
    long ReadLong(long& value);
    long ReadInt(int& value);

    QxLowLevelAsciiReader(QxLowLevelAsciiReader const&) = delete;
    QxLowLevelAsciiReader& operator=(QxLowLevelAsciiReader const&) = delete;

private:
    long GetCharInternal(char& c, bool& atEnd);
    long GetCharInternalInteral(char& c, bool& atEnd);
    long ReadCStyleCommentBody(bool& atEnd);
    long ReadInteger(long long& value, long long lowest, long long highest);

    QxLowLevelAsciiInput* source;
    bool ownsSource;
    bool cStyleComments;
    bool whitespaceInDoubles;
    bool skipNewlines;
    QxStdVector<char> putBack;
};

// ===========================================================================
// 80-column line reader
// ===========================================================================

// Card images of at most 80 characters, whatever the line-end layout of the text.
class QxLowLevelAscii80Reader {
public:
    QxLowLevelAscii80Reader();
    ~QxLowLevelAscii80Reader();

    long Open(QxStdString const& name);
    long AttachInput(QxLowLevelAsciiInput& input);
    long ReadLine(QxStdString& line);
    bool EndOfFile();
    // The field from index first up to (not including) end holds a right-aligned
    // number of at least one digit, with optional leading blanks.
    static bool HasProperLineNumber(QxStdString const& line, unsigned int first, unsigned int end);

    QxLowLevelAscii80Reader(QxLowLevelAscii80Reader const&) = delete;
    QxLowLevelAscii80Reader& operator=(QxLowLevelAscii80Reader const&) = delete;

private:
    long PrepInputSource();

    QxLowLevelAsciiInput* source;
    bool ownsSource;
    QxStdAutoPtr<QxLowLevelAsciiInput> ownedOriginal;
    bool fixedRecords;
    bool skipExtraLineEnds;
};

// ===========================================================================
// Character output and text writer
// ===========================================================================

// The character sink under every text writer and the message logger.
class QxLowLevelAsciiOutput {
public:
    QxLowLevelAsciiOutput() {}
    virtual ~QxLowLevelAsciiOutput();
    virtual long PutChar(char c) = 0;
    // Every character through PutChar; stops at the first failure.
    virtual long PutString(QxStdString const& text);

private:
    QxLowLevelAsciiOutput(QxLowLevelAsciiOutput const&) = delete;
    QxLowLevelAsciiOutput& operator=(QxLowLevelAsciiOutput const&) = delete;
};

// A sink over a named file, created empty or appended to.
class QxLowLevelAsciiFileOutput : public QxLowLevelAsciiOutput {
public:
    QxLowLevelAsciiFileOutput();
    ~QxLowLevelAsciiFileOutput() override;
    long Open(QxStdString const& name, bool append);
    long PutChar(char c) override;
    // The whole string in one write to the file; the same result as the
    // characters one by one.
    long PutString(QxStdString const& text) override;
    // Gives the open file a buffer of size bytes, before anything is written;
    // without it the C library's own serves. 1002 when it cannot be had.
    long SetBuffer(std::size_t size);
    // Hands what the C library holds to the file; 2004 when that fails.
    long Flush();

private:
    std::FILE* handle;
    std::unique_ptr<char[]> buffer;
};

// A sink over a standard output stream that the caller keeps.
class QxLowLevelAsciiStreamOutput : public QxLowLevelAsciiOutput {
public:
    explicit QxLowLevelAsciiStreamOutput(std::ostream& stream);
    ~QxLowLevelAsciiStreamOutput() override;
    long PutChar(char c) override;
    long PutString(QxStdString const& text) override;

private:
    std::ostream& outStream;
};

// Writes to a file sink of its own or to a sink it is given.
class QxLowLevelAsciiWriter {
public:
    QxLowLevelAsciiWriter();
    ~QxLowLevelAsciiWriter();
    long Open(QxStdString const& name);
    long AttachOutput(QxLowLevelAsciiOutput& output);
    long PutChar(char c);
    long PutString(QxStdString const& text);
    long WriteComma();
    // Both act on a file the writer opened itself; a caller's sink is left
    // to the caller. SetFileBuffer as QxLowLevelAsciiFileOutput::SetBuffer.
    long SetFileBuffer(std::size_t size);
    long Flush();

    QxLowLevelAsciiWriter(QxLowLevelAsciiWriter const&) = delete;
    QxLowLevelAsciiWriter& operator=(QxLowLevelAsciiWriter const&) = delete;

private:
    QxLowLevelAsciiOutput* sink;
    bool ownsSink;
};

// ===========================================================================
// Binary input and reader
// ===========================================================================

// The byte source; the same end-of-input protocol as the character sources.
class QxLowLevelBinaryInput {
public:
    QxLowLevelBinaryInput() {}
    virtual ~QxLowLevelBinaryInput();
    virtual long GetChar(unsigned char& b) = 0;
    virtual bool EndOfFile() = 0;

private:
    QxLowLevelBinaryInput(QxLowLevelBinaryInput const&) = delete;
    QxLowLevelBinaryInput& operator=(QxLowLevelBinaryInput const&) = delete;
};

class QxLowLevelBinaryFileInput : public QxLowLevelBinaryInput {
public:
    QxLowLevelBinaryFileInput();
    ~QxLowLevelBinaryFileInput() override;
    long Open(QxStdString const& name);
    long GetChar(unsigned char& b) override;
    bool EndOfFile() override;

private:
    std::FILE* handle;
    bool atEnd;
};

// Each character of a character source handed on as the byte of the same bits.
class QxLowLevelBinaryConversionInput : public QxLowLevelBinaryInput {
public:
    explicit QxLowLevelBinaryConversionInput(QxLowLevelAsciiInput& characters);
    ~QxLowLevelBinaryConversionInput() override;
    long GetChar(unsigned char& b) override;
    bool EndOfFile() override;

private:
    QxLowLevelAsciiInput& source;
};

// Bytes, characters and 2-, 4- and 8-byte numbers, in the host's byte order or,
// after NeedToFlip, in the opposite one. A read that finds no more input
// answers 1001 (1007 when the input ends inside a number) and leaves its
// destination as it was.
class QxLowLevelBinaryReader {
public:
    QxLowLevelBinaryReader();
    ~QxLowLevelBinaryReader();
    long Open(QxStdString const& name);
    long AttachInput(QxLowLevelBinaryInput& input);
    void NeedToFlip();
    long GetChar(unsigned char& b);
    long ReadChar(char& c);
    long ReadShortInt(short& value);
    long ReadInt(int& value);
    long ReadDouble(double& value);

    QxLowLevelBinaryReader(QxLowLevelBinaryReader const&) = delete;
    QxLowLevelBinaryReader& operator=(QxLowLevelBinaryReader const&) = delete;

private:
    long ReadBytes(unsigned char* bytes, unsigned int width);

    QxLowLevelBinaryInput* source;
    bool ownsSource;
    bool flip;
};

// ===========================================================================
// File kinds
// ===========================================================================

// Kinds of CAD files; the same numbering is the format code of identifiers and notes.
enum QxTranslatorCode : int {
    QX_TRANSLATOR_NONE = 0,
    QX_TRANSLATOR_IGES = 1,
    QX_TRANSLATOR_VDAFS = 2,
    QX_TRANSLATOR_STEP = 3,
    QX_TRANSLATOR_SAT = 4,
    QX_TRANSLATOR_KERNEL = 5,
    QX_TRANSLATOR_GKP = 6,
    QX_TRANSLATOR_ZOF = 7,
    QX_TRANSLATOR_3DM = 8,
    QX_TRANSLATOR_CATIA4 = 9,
    QX_TRANSLATOR_CATIA5 = 10,
    QX_TRANSLATOR_PARASOLID = 11,
    QX_TRANSLATOR_PRT_SECOND = 12,
    QX_TRANSLATOR_PRT_FIRST = 13,
    QX_TRANSLATOR_SOLIDWORKS = 14,
    QX_TRANSLATOR_QXO = 15,
    QX_TRANSLATOR_PRT = 16
};

// ===========================================================================
// Length units
// ===========================================================================

enum QxUnits : int {
    QX_INCHES = 0,
    QX_MILLIMETERS = 1,
    QX_FEET = 2,
    QX_MILES = 3,
    QX_METERS = 4,
    QX_KILOMETERS = 5,
    QX_MILS = 6,
    QX_MICRONS = 7,
    QX_CENTIMETERS = 8,
    QX_MICROINCHES = 9,
    QX_NO_UNITS = 10
};

bool IsMetric(QxUnits unit);
double LengthInMeters(QxUnits unit);
// How many first-units make one second-unit.
double ConversionFactor(QxUnits first, QxUnits second);
// The named unit whose length is scale times the unit's, within 1 %.
bool SimplifyUnits(QxUnits unit, double scale, QxUnits& result);
long UnitsName(QxUnits unit, QxStdString& unitName);
void TestUnits();

// ===========================================================================
// Entity identifiers
// ===========================================================================

// The identity of a file entity, passed with each object made from it.
class QxAbstractIdentifier {
public:
    QxAbstractIdentifier() {}
    virtual ~QxAbstractIdentifier();
    virtual long SetAsOwner(QxAbstractIdentifier const* owner) = 0;
    virtual long MakeCopy(QxAbstractIdentifier*& copy) const = 0;
    virtual long MakeSameTypeNewId(unsigned int number, QxAbstractIdentifier*& id) const = 0;
    virtual long MakeSameTypeNewId(QxStdString const& name, QxAbstractIdentifier*& id) const = 0;
    virtual QxTranslatorCode GetConcreteType() const = 0;
    virtual QxStdString GetName() const = 0;
    virtual long MakeSameType(QxAbstractIdentifier*& id) const = 0;

protected:
    QxAbstractIdentifier(QxAbstractIdentifier const&) {}
    QxAbstractIdentifier& operator=(QxAbstractIdentifier const&) { return *this; }
};

// An object without a file entity.
class QxNoIdentifier : public QxAbstractIdentifier {
public:
    QxNoIdentifier();
    ~QxNoIdentifier() override;
    long SetAsOwner(QxAbstractIdentifier const* owner) override;
    long MakeCopy(QxAbstractIdentifier*& copy) const override;
    long MakeSameTypeNewId(unsigned int number, QxAbstractIdentifier*& id) const override;
    long MakeSameTypeNewId(QxStdString const& name, QxAbstractIdentifier*& id) const override;
    QxTranslatorCode GetConcreteType() const override;
    QxStdString GetName() const override;
    long MakeSameType(QxAbstractIdentifier*& id) const override;
};

// An entity number with the numbers of its owners (outermost first). The
// formats derive their identifiers from it.
class QxIdentifierNumbers : public QxAbstractIdentifier {
public:
    explicit QxIdentifierNumbers(unsigned int number);
    QxIdentifierNumbers(unsigned int number, QxStdVector<unsigned int> const& owners);
    ~QxIdentifierNumbers() override;
    QxIdentifierNumbers& operator=(QxIdentifierNumbers const& other);

    long IsOkay() const;
    unsigned int GetDE() const { return de; }
    QxStdVector<unsigned int> const& GetOwningDEs() const { return owningDEs; }

    long SetAsOwner(QxAbstractIdentifier const* owner) override;
    long MakeCopy(QxAbstractIdentifier*& copy) const override;
    long MakeSameTypeNewId(unsigned int number, QxAbstractIdentifier*& id) const override;
    long MakeSameTypeNewId(QxStdString const& name, QxAbstractIdentifier*& id) const override;
    QxStdString GetName() const override;

protected:
    QxIdentifierNumbers(QxIdentifierNumbers const& other);

private:
    unsigned int de;
    QxStdVector<unsigned int> owningDEs;
};

inline long QxFOIsOkay(QxIdentifierNumbers const& id)
{
    return id.IsOkay();
}

long MakeSameTypeNewId(QxAbstractIdentifier const* holder, unsigned int number, QxAbstractIdentifier*& id);
long MakeSameTypeNewId(QxAbstractIdentifier const* holder, QxStdString const& name, QxAbstractIdentifier*& id);

// ===========================================================================
// Message logging
// ===========================================================================

// Severity of a message.
enum QxMessageSeverityClass : int {
    QX_MESSAGE_INFO = 0,
    QX_MESSAGE_DETAIL = 1,
    QX_MESSAGE_HEADLINE = 2,
    QX_MESSAGE_OTHER = 3,
    QX_MESSAGE_WARNING = 4,
    QX_MESSAGE_ERROR = 5,
    QX_MESSAGE_REASON = 6,
    QX_MESSAGE_SUMMARY = 7
};

// Kind of the entity a trace refers to.
enum QxMessageEntityType : int {
    QX_ENTITY_NONE = 0,
    QX_ENTITY_POINT = 1,
    QX_ENTITY_COORDINATE_SYSTEM = 2,
    QX_ENTITY_ANNOTATION = 3,
    QX_ENTITY_CURVE = 4,
    QX_ENTITY_SURFACE = 5,
    QX_ENTITY_TRIMMED_SURFACE = 6,
    QX_ENTITY_BREP = 7,
    QX_ENTITY_MESH = 8
};

// The sink of user messages; a host may implement it. Every text the library
// hands a logger, through either form of Send or SendWithReason, has been
// checked (QxFOIsOkay) before: a logger may read it at once, without checking
// it first. A host that calls its logger with strings of its own checks them
// itself, as the library does.
class QxAbstractMessageLogger {
public:
    QxAbstractMessageLogger() {}
    virtual ~QxAbstractMessageLogger();
    virtual long Send(QxMessageSeverityClass level, QxStdString const& message) = 0;
    virtual long Send(QxMessageSeverityClass level, char const* message);
    virtual long SendWithReason(QxMessageSeverityClass level, QxStdString const& message, long code);
    virtual long SendWithReason(QxMessageSeverityClass level, char const* message, long code);
    virtual void SendBeginEntity(QxMessageEntityType kind, QxAbstractIdentifier const& entityId) = 0;
    virtual long SendEntityCreated() = 0;
    virtual long SendEntityNotCreated(long code) = 0;
    virtual void SendEndEntity() = 0;
    virtual QxStdString LookupReason(long code);

private:
    QxAbstractMessageLogger(QxAbstractMessageLogger const&) = delete;
    QxAbstractMessageLogger& operator=(QxAbstractMessageLogger const&) = delete;
};

// Writes one line per message, with a severity prefix and four spaces per open
// entity, to a file or a stream; headlines also go to the standard error stream.
class QxMessageLogger : public QxAbstractMessageLogger {
public:
    QxMessageLogger(char const* fileName, bool append);
    explicit QxMessageLogger(std::ostream* outStream);
    ~QxMessageLogger() override;

    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override;
    void SendBeginEntity(QxMessageEntityType kind, QxAbstractIdentifier const& entityId) override;
    long SendEntityCreated() override;
    long SendEntityNotCreated(long code) override;
    void SendEndEntity() override;

    void LogStartOfLogging();

private:
    QxStdAutoPtr<QxLowLevelAsciiOutput> sink;
    std::uint32_t depth;
    QxMessageEntityType currentKind;
};

// Discards everything.
class QxNullLogger : public QxAbstractMessageLogger {
public:
    QxNullLogger();
    ~QxNullLogger() override;

    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override;
    void SendBeginEntity(QxMessageEntityType kind, QxAbstractIdentifier const& entityId) override;
    long SendEntityCreated() override;
    long SendEntityNotCreated(long code) override;
    void SendEndEntity() override;
};

// Opens an entity on a logger for the length of a scope.
class QxMessageEntityIdentifierWrapper {
public:
    QxMessageEntityIdentifierWrapper(QxAbstractMessageLogger& logger, QxMessageEntityType kind,
                                     QxAbstractIdentifier const& entityId);
    ~QxMessageEntityIdentifierWrapper();

    QxMessageEntityIdentifierWrapper(QxMessageEntityIdentifierWrapper const&) = delete;
    QxMessageEntityIdentifierWrapper& operator=(QxMessageEntityIdentifierWrapper const&) = delete;

private:
    QxAbstractMessageLogger& log;
};

// Logs the processor time spent from construction on.
class QxTimeLogger {
public:
    explicit QxTimeLogger(QxAbstractMessageLogger& logger);
    QxTimeLogger(QxAbstractMessageLogger& logger, char const* text);
    ~QxTimeLogger();
    long Report();

    QxTimeLogger(QxTimeLogger const&) = delete;
    QxTimeLogger& operator=(QxTimeLogger const&) = delete;

private:
    QxAbstractMessageLogger& log;
    std::uint32_t start;
    char const* label;
};

long ReportEntityCounts(QxAbstractMessageLogger& logger, std::uint32_t points, std::uint32_t curves,
                        std::uint32_t surfaces, std::uint32_t trimmedSurfaces, std::uint32_t breps,
                        std::uint32_t brepFaces);

// ===========================================================================
// Progress tracking
// ===========================================================================

// The host's progress and abort hook: any answer other than 1000 stops the work.
class QxProgressTrackerInterface {
public:
    QxProgressTrackerInterface() {}
    virtual ~QxProgressTrackerInterface();
    virtual long Heartbeat() = 0;
    virtual long StartCountdown(unsigned int steps);
    virtual long Tick();
    virtual long EndCountdown();
};

// Prints each call to the standard output stream, then passes it on.
class QxVerboseTracker : public QxProgressTrackerInterface {
public:
    explicit QxVerboseTracker(QxProgressTrackerInterface* passOnTo);
    ~QxVerboseTracker() override;
    long Heartbeat() override;
    long StartCountdown(unsigned int steps) override;
    long Tick() override;
    long EndCountdown() override;

private:
    QxProgressTrackerInterface* tracker;
};

// A countdown over a tracker that may be absent; ends the countdown on scope exit.
class QxProgressTrackerCountdownWrapper {
public:
    explicit QxProgressTrackerCountdownWrapper(QxProgressTrackerInterface* host);
    ~QxProgressTrackerCountdownWrapper();
    long StartCountdown(unsigned int steps);
    long Tick();
    long EndCountdown();

    QxProgressTrackerCountdownWrapper(QxProgressTrackerCountdownWrapper const&) = delete;
    QxProgressTrackerCountdownWrapper& operator=(QxProgressTrackerCountdownWrapper const&) = delete;

private:
    QxProgressTrackerInterface* tracker;
    bool ended;
};

// ===========================================================================
// File kinds, temporary files and persistent counters
// ===========================================================================

long QxGetExtensionLC(QxStdString const& name, QxStdString& extension);
long QxDetermineFileType(QxStdString const& name, QxTranslatorCode& code);
long QxDetermineFileTypeMultiple(QxStdString const& name, QxStdVector<QxTranslatorCode>& codes);

// Removes the remembered file when it goes out of scope.
class QxDeleteFileDuringDestruction {
public:
    QxDeleteFileDuringDestruction();
    ~QxDeleteFileDuringDestruction();
    long SetFile(QxStdString const& name);

    QxDeleteFileDuringDestruction(QxDeleteFileDuringDestruction const&) = delete;
    QxDeleteFileDuringDestruction& operator=(QxDeleteFileDuringDestruction const&) = delete;

private:
    QxStdString fileName;
};

// Hands out the name of a new, empty temporary file of its own making and
// removes that file when it goes out of scope.
class QxRandomTemporaryFilename {
public:
    QxRandomTemporaryFilename();
    ~QxRandomTemporaryFilename();
    long GetFilename(QxStdString& name);

    QxRandomTemporaryFilename(QxRandomTemporaryFilename const&) = delete;
    QxRandomTemporaryFilename& operator=(QxRandomTemporaryFilename const&) = delete;

private:
    QxDeleteFileDuringDestruction remover;
};

// One integer kept in a small text file: loaded by Open, written back by the
// destructor when Open succeeded.
class QxPersistentCounter {
public:
    QxPersistentCounter();
    ~QxPersistentCounter();
    long Open(QxStdString const& name);
    std::int32_t GetValue() const { return value; }
    void SetValue(std::int32_t newValue) { value = newValue; }

    QxPersistentCounter(QxPersistentCounter const&) = delete;
    QxPersistentCounter& operator=(QxPersistentCounter const&) = delete;

private:
    QxStdString fileName;
    std::int32_t value;
    bool loaded; // the file's value (or the start value 1) was taken; only then is it written back
};

// ===========================================================================
// Header information, layers and notes
// ===========================================================================

// One layer: a name and an IGES level number.
class QxLayerInfo : public QxNewDelete {
public:
    QxLayerInfo();
    ~QxLayerInfo();
    long SetName(QxStdString const& newName);
    void SetIGESLevel(int level);
    QxStdString const& GetName() const;
    int GetIGESLevel() const;
    long MakeCopy(QxLayerInfo*& copy) const;

    QxLayerInfo(QxLayerInfo const&) = delete;
    QxLayerInfo& operator=(QxLayerInfo const&) = delete;

private:
    QxStdString layerName;
    int igesLevel;
};

// A note of a file header; deleted through its virtual destructor.
class QxGenericNote {
public:
    QxGenericNote() {}
    virtual ~QxGenericNote();
    virtual QxTranslatorCode GetConcreteType() const = 0;
    virtual long MakeCopy(QxGenericNote*& copy) const = 0;

protected:
    QxGenericNote(QxGenericNote const&) {}
    QxGenericNote& operator=(QxGenericNote const&) { return *this; }
};

// File-level data: tolerance, unit, five texts, notes and layers. Every field
// but the notes and layers is optional; ask its presence query first.
class QxHeaderInfo {
public:
    QxHeaderInfo();
    ~QxHeaderInfo();

    long SetGlobalTolerance(double tolerance);
    bool IsGlobalTolerancePresent() const;
    double GetGlobalTolerance() const;

    long SetGlobalUnits(QxUnits unit, double scale);
    bool IsGlobalUnitsPresent() const;
    void GetGlobalUnits(QxUnits& unit, double& scale) const;

    long SetProductName(QxStdString const& text);
    long SetSoftwareName(QxStdString const& text);
    long SetPreprocessorName(QxStdString const& text);
    long SetAuthor(QxStdString const& text);
    long SetOrganization(QxStdString const& text);
    bool IsProductNamePresent() const;
    bool IsSoftwareNamePresent() const;
    bool IsPreprocessorNamePresent() const;
    bool IsAuthorPresent() const;
    bool IsOrganizationPresent() const;
    QxStdString const& GetProductName() const;
    QxStdString const& GetSoftwareName() const;
    QxStdString const& GetPreprocessorName() const;
    QxStdString const& GetAuthor() const;
    QxStdString const& GetOrganization() const;

    long AddNote(QxGenericNote* note);
    long AddLayer(long number, QxLayerInfo* layer);
    QxLayerInfo* GetLayer(long number) const;

    long CopyFrom(QxHeaderInfo const& other);

    QxHeaderInfo(QxHeaderInfo const&) = delete;
    QxHeaderInfo& operator=(QxHeaderInfo const&) = delete;

private:
    void DeleteLayers();

    QxOptional<double> globalTolerance;
    QxOptional<QxStdPair<QxUnits, double> > globalUnits;
    QxOptional<QxStdString> productName;
    QxOptional<QxStdString> softwareName;
    QxOptional<QxStdString> preprocessorName;
    QxOptional<QxStdString> authorName;
    QxOptional<QxStdString> organizationName;
    QxOptional<QxStdString> extraText;
    QxStdVector<QxGenericNote*> notes;
    QxStdMap<long, QxLayerInfo*> layers;
};

// ===========================================================================
// Import and export options records
// ===========================================================================

// The options of one read; every field absent until the host sets it, and each
// reader applies its own default for an absent one. Pointers stay the host's.
struct QxImportOptions {
    QxImportOptions();
    ~QxImportOptions();

    QxOptional<QxLowLevelAsciiInput*> inputSource;
    QxOptional<double> toleranceOverride;
    QxOptional<double> toleranceScale;
    QxOptional<bool> igesStoreTransforms;
    QxOptional<bool> igesAlwaysProcessNonComponents;
    QxOptional<bool> igesScanSwitch1;
    QxOptional<bool> igesScanSwitch2;
    QxOptional<bool> surfacesAsBreps;
    QxOptional<bool> splitSolidsIntoFaces;
    QxOptional<bool> mergeTrimmedSurfaces;
    QxOptional<bool> mergeBreps;
    QxOptional<QxKalyxSimpleReceptacleFaceSorter*> faceSorter;
    QxOptional<bool> makeComponentsOfFailedTrim;
    QxOptional<bool> makeFacesOfFailedBrep;
    QxOptional<bool> parasolidSwitch;
    QxOptional<QxStdString> extraText1;
    QxOptional<QxStdString> extraText2;
    QxOptional<bool> splitCurves;
    QxOptional<QxStdString> extraText3;
    QxOptional<QxStdString> extraText4;
};

// The options of one write; every field absent until the host sets it.
struct QxExportOptions {
    QxExportOptions();

    QxOptional<QxLowLevelAsciiOutput*> outputSink;
    QxOptional<bool> extraSwitch;
    QxOptional<bool> modelSpaceLoopsOnly;
    QxOptional<bool> parameterSpaceLoopsOnly;
    QxOptional<int> satVersion;
    QxOptional<double> tolerance;
    QxOptional<bool> analyticCurves;
    QxOptional<bool> analyticSurfaces;
};

// ===========================================================================
// Fixed-width fields and colour numbers
// ===========================================================================

// Lenient: skips to the first digit or '-', then converts; 0 when none.
int FixedStringToInt(char const* field);
int FixedStringToInt(QxStdString const& field);
// Strict: the field has the width and holds blanks, an optional '-' and digits only.
bool FixedStringToInt(QxStdString const& field, unsigned int width, int& value);
int FieldToInt(QxStdString const& line, unsigned int start, unsigned int columns);
QxStdString IntToFixedString(int value, unsigned int width, bool zeros);
QxStdString PadString(QxStdString const& field, unsigned int width);
QxStdString PadString(char const* field, unsigned int width);
QxStdString PadStringRightJustified(QxStdString const& field, unsigned int width);
QxStdString PadTruncateString(QxStdString const& field, unsigned int width);
// Red, green and blue (0 to 254) of a colour number of the 256-entry palette.
void GetIntColor(int number, unsigned int& red, unsigned int& green, unsigned int& blue);

// The receptacle services that need the types above.
#define QX_TRANSLATOR_GENERIC_COMPLETE
#include "QxKalyxGeneric.h"

#endif
