#ifndef IGESTESTSUPPORT_H
#define IGESTESTSUPPORT_H

// Small IGES texts built line by line, a logger that keeps what it is sent, and
// reading a text or writing a model through memory.

#include "QxIges.h"
#include "QxIgesReader.h"
#include "QxIgesWriter.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace igestest {

typedef qxtest::MemoryInput StringInput;
using qxtest::TextSink;

// Every message with its severity, and the reason codes sent with them.
class KeepLogger : public qxtest::AnswerLogger {
public:
    using QxAbstractMessageLogger::SendWithReason;
    long SendWithReason(QxMessageSeverityClass level, char const* message, long code) override
    {
        reasons.push_back(code);
        return QxAbstractMessageLogger::SendWithReason(level, message, code);
    }

    bool Has(std::string const& text) const { return Count(text) != 0; }

    std::vector<long> reasons;
};

// One 80-column line: data in columns 1-72, the section letter, the number.
inline std::string Line(std::string const& data, char section, unsigned number)
{
    char tail[16];
    std::snprintf(tail, sizeof tail, "%c%7u", section, number);
    std::string line = data.substr(0, 72);
    line.resize(72, ' ');
    return line + tail + "\n";
}

// A P line: parameter text in columns 1-64, the DE number in 65-72.
inline std::string PLine(std::string const& data, int de, unsigned number)
{
    char field[16];
    std::snprintf(field, sizeof field, "%8d", de);
    std::string text = data.substr(0, 64);
    text.resize(64, ' ');
    return Line(text + field, 'P', number);
}

// Two D lines for an entity at de with its first P line and line count.
inline std::string DLines(int type, int pdata, int count, int de, int form = 0, std::string const& status = "00000000")
{
    char l1[80];
    char l2[80];
    std::snprintf(l1, sizeof l1, "%8d%8d%8d%8d%8d%8d%8d%8d%s", type, pdata, 0, 0, 0, 0, 0, 0, status.c_str());
    std::snprintf(l2, sizeof l2, "%8d%8d%8d%8d%8d%8s%8s%8s%8d", type, 0, 0, count, form, "", "", "", 0);
    return Line(l1, 'D', de) + Line(l2, 'D', de + 1);
}

inline std::string Global()
{
    return Line("1H,,1H;,4HTEST,8Htest.igs,,,32,38,6,308,15,,1.,2,2HMM,1,1.,", 'G', 1) +
           Line("15H20240101.120000,0.001,100.,,,11,0,15H20240101.120000;", 'G', 2);
}

// A small complete file: a point (116) at DE 1 and a line (110) at DE 3.
inline std::string SmallFile()
{
    return Line("A small test file", 'S', 1) + Global() + DLines(116, 1, 1, 1) + DLines(110, 2, 2, 3) +
           PLine("116,1.,2.,3.;", 1, 1) + PLine("110,0.,0.,0.,", 3, 2) + PLine("1.,1.,1.;", 3, 3) +
           Line("S      1G      2D      4P      3", 'T', 1);
}

inline long ReadText(std::string const& text, QxIgesFile& file, KeepLogger& logger)
{
    StringInput input(text);
    QxStdString name("memory");
    QxFOIsOkay(name);
    QxIgesFileReader reader(file, name, logger, nullptr);
    long status = reader.AttachInput(input);
    if (status != 1000)
        return status;
    return reader.Read();
}

inline long WriteText(QxIgesFile& file, std::string& text)
{
    TextSink sink;
    KeepLogger logger;
    QxIgesFileWriter writer(file, logger);
    writer.AttachOutput(sink);
    long status = writer.Write();
    text = sink.text;
    return status;
}

inline QxStdString S(char const* text)
{
    QxStdString s(text);
    QxFOIsOkay(s);
    return s;
}

inline std::string Str(QxStdString const& s)
{
    QxFOIsOkay(s);
    return std::string(s.c_str());
}

} // namespace igestest

#endif
