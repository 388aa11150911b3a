#ifndef QXIGESWRITER_H
#define QXIGESWRITER_H

// Writing the IGES file model as an 80-column file: start, global, directory,
// parameter and terminate sections.

#include "QxCommon.h"
#include "QxFFD.h"
#include "QxIges.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTranslatorGeneric.h"

#include <cstdint>
#include <iosfwd>

// The IGES text forms of values: Hollerith strings, integers, reals with a D exponent.
class QxFFDDataToIgesString : public QxFFDDataToString {
public:
    QxFFDDataToIgesString() {}
    ~QxFFDDataToIgesString() override;
    QxStdString MakeString(char const* text) override;
    QxStdString MakeInteger(int value) override;
    QxStdString MakeReal(double value) override;
    long Make(QxFFDTaggedDataType tag, QxFFDData const& value, QxStdString& text, bool& splittable) override;
};

class QxIgesFileWriter;

// Collects the finished P lines of one entity.
class QxParameterLineReceptacle : public QxFFDStringReceptacle {
public:
    QxParameterLineReceptacle(QxStdVector<QxStdString>& lines, unsigned& sequence, unsigned de);
    ~QxParameterLineReceptacle() override;
    long PassString(QxStdString const& line) override;
    unsigned GetNumberLines() const { return made; }

private:
    QxStdVector<QxStdString>& target;
    unsigned& counter;
    unsigned entity;
    unsigned made;
};

// Writes each G line at once.
class QxGlobalLineReceptacle : public QxFFDStringReceptacle {
public:
    QxGlobalLineReceptacle(QxIgesFileWriter& writer, unsigned& sequence);
    ~QxGlobalLineReceptacle() override;
    long PassString(QxStdString const& line) override;

private:
    QxIgesFileWriter& output;
    unsigned& counter;
};

class QxIgesFileWriter {
public:
    // The largest sequence number that fits its 7 columns.
    static unsigned const s_nMaxSequence = 9999999u;

    QxIgesFileWriter(QxIgesFile& file, QxAbstractMessageLogger& logger);
    QxIgesFileWriter(QxIgesFile& file, std::ostream& stream, QxAbstractMessageLogger& logger);
    ~QxIgesFileWriter();
    QxIgesFileWriter(QxIgesFileWriter const&) = delete;
    QxIgesFileWriter& operator=(QxIgesFileWriter const&) = delete;

    long AttachOutput(QxLowLevelAsciiOutput& output);
    long SetFile(QxStdString const& fileName);
    long SetTerminators(char parameterDelimiter, char recordDelimiter);
    long Write();
    // The writer sends no messages of its own; its callers log through it.
    QxAbstractMessageLogger& GetLogger() { return log; }

    long WriteLine(QxStdString const& data, char section, unsigned sequence);
    long WriteLine(char const* data, char section, unsigned sequence);

    static long CreateIgesFFDStrings(QxFreeFormattedData const& record, unsigned width, char parameterDelimiter,
                                     char recordDelimiter, QxFFDStringReceptacle& sink);
    // Empty strings when a value does not fit its columns.
    static QxStdString JoinLine(QxStdString const& data, char section, unsigned sequence);
    static QxStdString JoinParameterLine(QxStdString const& data, unsigned de, char section, unsigned sequence);

private:
    long PrepareParameters();
    long WriteStart();
    long WriteGlobal();
    long WriteDirectory();
    long WriteParameters();
    long WriteTerminate();

    QxTempLocale locale;
    QxIgesFile& model;
    QxAbstractMessageLogger& log;
    QxLowLevelAsciiOutput* output;
    bool ownsOutput;
    char parameter;
    char record;
    QxStdVector<QxStdString> parameterLines;
    unsigned startCount;
    unsigned globalCount;
    unsigned directoryCount;
    unsigned parameterCount;
};

#endif
