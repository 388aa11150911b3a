#ifndef QXIGESREADER_H
#define QXIGESREADER_H

// Reading an 80-column IGES file into the file model, the parser of
// free-formatted records, and a read of the global section alone.

#include "QxCommon.h"
#include "QxFFD.h"
#include "QxIges.h"
#include "QxStdString.h"
#include "QxTranslatorGeneric.h"

#include <cstdint>

enum QxIgesSectionNumber : int {
    QX_IGES_START_SECTION = 0,
    QX_IGES_GLOBAL_SECTION = 1,
    QX_IGES_DIRECTORY_SECTION = 2,
    QX_IGES_PARAMETER_SECTION = 3
};

// The characters of the value being parsed.
class QxStringAccumulator {
public:
    QxStringAccumulator();
    ~QxStringAccumulator();
    QxStringAccumulator(QxStringAccumulator const&) = delete;
    QxStringAccumulator& operator=(QxStringAccumulator const&) = delete;

    long operator+=(char c)
    {
        // Values grow a character at a time: the common case stays clear of
        // the out-of-line growth.
        if (length + 1 < capacity && length < 2147483000u) {
            buffer[length++] = c;
            buffer[length] = 0;
            return 1000;
        }
        return Grow(c);
    }
    void Clear() { length = 0; }
    char const* c_str() const { return buffer ? buffer : ""; }
    std::uint32_t Length() const { return length; }

private:
    long Grow(char c);

    std::uint32_t capacity;
    char* buffer;
    std::uint32_t length;
};

class QxIgesFreeFormattedParser {
public:
    enum State : int { START, INTEGER, REAL, EXPONENT, HOLLERITH, HOLLERITH_END, DONE };

    QxIgesFreeFormattedParser(QxFreeFormattedData& record, char parameterDelimiter, char recordDelimiter);
    long Parse(QxStdString const& text);

private:
    long ProcessAccumulator(char delimiter);
    long Close();

    QxFreeFormattedData& data;
    char parameter;
    char record;
    State state;
    QxStringAccumulator collected;
    std::uint32_t hollerithLeft;
};

class QxIgesFileReader {
public:
    QxIgesFileReader(QxIgesFile& file, QxStdString const& fileName, QxAbstractMessageLogger& logger,
                     QxProgressTrackerInterface* tracker);
    ~QxIgesFileReader();
    QxIgesFileReader(QxIgesFileReader const&) = delete;
    QxIgesFileReader& operator=(QxIgesFileReader const&) = delete;

    long Open(QxStdString const& fileName);
    long AttachInput(QxLowLevelAsciiInput& input);
    long Read();
    long ReadHeaderOnly();

    QxStdString GetLineData() const;
    char GetLineSection() const;
    int GetLineNumber() const;
    QxStdString GetLineParameterData() const;
    int GetLineParameterDE() const;
    bool WeHadToSkip() const { return skipped; }

    char GetParameterDelimiter() const { return parameterDelimiter; }
    char GetRecordDelimiter() const { return recordDelimiter; }

private:
    static bool IsValidLine(QxStdString const& line);
    long NextLine(int section);
    long FindFirstLine();
    long ReadStartSection();
    long ReadGlobalSection();
    long ReadDirectorySection();
    long ReadParameterSection();
    long ReadParameterRecord();
    long ReadTerminateSection();
    long Heartbeat();
    long Log(QxMessageSeverityClass severity, char const* text);

    QxTempLocale locale;
    QxIgesFile& model;
    QxStdString name; // a copy: a caller's temporary name must not dangle
    QxAbstractMessageLogger& log;
    QxProgressTrackerInterface* progress;
    QxLowLevelAscii80Reader lines;
    QxStdString current;
    bool skipped;
    bool atEnd;
    bool directoryMessageSent;
    char parameterDelimiter;
    char recordDelimiter;
};

long ParseIgesFFDString(QxStdString const& text, char parameterDelimiter, char recordDelimiter,
                        QxFreeFormattedData& record);

// Finds the two delimiters named at the start of a global section's text:
// 1000, or 2020 when they cannot be read.
long QxIgesGetSeparators(QxStdString const& text, char& parameterDelimiter, char& recordDelimiter);

long QxIgesReadGlobal(QxStdString const& fileName, QxIgesGlobalSection& section);

#endif
