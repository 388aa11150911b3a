/*
 * Writes a QxIgesFile as fixed 80-column lines in the order start, global, directory, parameter,
 * terminate. Write drives the job and first turns the parameter records into finished lines in
 * memory, because that fills in the line numbers and line counts which the directory entries print
 * before any parameter line is written. Free-formatted data is cut to width with
 * QxFFDDataToIgesString as value converter, and a line receptacle adds the section letter and
 * sequence number to each piece. The section counts gathered on the way end up in the terminate
 * line. An output has to be attached before Write; status 1000 means success.
 */
#include "QxIgesWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// __LINE__ expands where the macro is used, so the report names the failing statement; a helper
// function would report its own line.
#define QX_IGESW_REPORT(code) gkos_ErrorMessage((long)(code), "QxIgesWriter", __LINE__, (unsigned short const*)0)

// Evaluates the expression once and leaves the enclosing function with a status other than 1000
// after reporting it. The do/while wrapper makes it one statement, which lets WriteStart use it as
// a loop body without braces.
#define QX_IGESW_PASS_ON(expression)                                                                   \
    do {                                                                                               \
        long qx_status_ = (expression);                                                                \
        if (qx_status_ != 1000) {                                                                      \
            QX_IGESW_REPORT(qx_status_);                                                               \
            return qx_status_;                                                                         \
        }                                                                                              \
    } while (0)

namespace {

// The data left-justified in width columns, then the tail; empty when the data
// does not fit.
QxStdString my_Join(QxStdString const& data, unsigned width, char const* tail)
{
    // An empty result is the error signal of both Join functions. It cannot be mistaken for a
    // blank line, since even empty data comes back as width blanks plus the tail.
    if (QxFOIsOkay(data) != 1000 || data.size() > width)
        return QxStdString();
    QxStdString line(data);
    QxFOIsOkay(line);
    // Data of 70 characters in 72 columns gains two blanks; data that fills the width gains none.
    if (data.size() < width)
        line += QxStdString(width - data.size(), ' ');
    line += tail;
    QxFOIsOkay(line);
    return line;
}

} // namespace

// ===========================================================================
// Value forms
// ===========================================================================

QxFFDDataToIgesString::~QxFFDDataToIgesString() {}

// Counted text: the length, an H, then the characters, so abc becomes 3Habc. Null and empty text
// both give an empty field instead of 0H.
QxStdString QxFFDDataToIgesString::MakeString(char const* text)
{
    std::size_t length = text ? std::strlen(text) : 0;
    if (length == 0)
        return QxStdString();
    char count[24];
    std::snprintf(count, sizeof count, "%uH", static_cast<unsigned>(length));
    QxStdString form(count);
    form += text;
    return form;
}

// Sixteen characters hold the longest 32-bit value, -2147483648, with its sign and terminator.
QxStdString QxFFDDataToIgesString::MakeInteger(int value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return QxStdString(digits);
}

// Produces a compact real that keeps its decimal point and uses D as exponent letter. If the
// buffer holds 2.50000000000000e-07, the text is cut at the e, the exponent becomes D-7 and the
// mantissa 2.5, which gives 2.5D-7.
QxStdString QxFFDDataToIgesString::MakeReal(double value)
{
    // Negative zero compares equal to 0.0, so it is written without a sign.
    if (value == 0.0)
        return QxStdString("0.");
    if (value == 1.0)
        return QxStdString("1.");
    char buffer[64];
    QxDoubleToString(buffer, "%#.15g", value);
    std::string text(buffer);
    std::string exponent;
    std::size_t e = text.find('e');
    if (e != std::string::npos) {
        std::string tail = text.substr(e + 1);
        text.erase(e);
        std::string sign;
        if (!tail.empty() && (tail[0] == '+' || tail[0] == '-')) {
            sign = tail.substr(0, 1);
            tail.erase(0, 1);
        }
        std::size_t zeros = 0;
        // Stops one digit early so that an exponent of 00 keeps a single 0.
        while (zeros + 1 < tail.size() && tail[zeros] == '0')
            ++zeros;
        exponent = "D" + sign + tail.substr(zeros);
    }
    // Zeros are stripped only when there is a decimal point, and the point itself stays:
    // 100.000000000000 ends as "100.", still a real and not an integer. The exponent must be
    // appended afterwards, or the final zero of D+20 would be stripped too.
    if (text.find('.') != std::string::npos)
        while (!text.empty() && text.back() == '0')
            text.pop_back();
    text += exponent;
    return QxStdString(text.c_str());
}

long QxFFDDataToIgesString::Make(QxFFDTaggedDataType tag, QxFFDData const& value, QxStdString& text,
                                 bool& splittable)
{
    // A real without a finite value has no IGES form; "inf" in a file would
    // read back as something else.
    if (tag == FFDReal && !std::isfinite(value.GetReal())) {
        QX_IGESW_REPORT(1001);
        return 1001;
    }
    long status = QxFFDDataToString::Make(tag, value, text, splittable);
    if (status != 1000) {
        QX_IGESW_REPORT(status);
        return status;
    }
    // Replaces the answer of the base class: a string may run on over a line end, while a number
    // has to stay on one line.
    splittable = tag == FFDString;
    return 1000;
}

// ===========================================================================
// Line receptacles
// ===========================================================================

QxParameterLineReceptacle::QxParameterLineReceptacle(QxStdVector<QxStdString>& lines, unsigned& sequence,
                                                     unsigned de)
    : target(lines), counter(sequence), entity(de), made(0)
{
}

QxParameterLineReceptacle::~QxParameterLineReceptacle() {}

long QxParameterLineReceptacle::PassString(QxStdString const& line)
{
    // A sequence number over 7 digits does not fit its columns.
    if (counter > QxIgesFileWriter::s_nMaxSequence) {
        QX_IGESW_REPORT(1001);
        return 1001;
    }
    QxStdString joined = QxIgesFileWriter::JoinParameterLine(line, entity, 'P', counter);
    QX_IGESW_PASS_ON(QxFOIsOkay(joined));
    if (joined.size() == 0) {
        QX_IGESW_REPORT(1001);
        return 1001;
    }
    target.push_back(joined);
    QX_IGESW_PASS_ON(QxFOIsOkay(target));
    QX_IGESW_PASS_ON(QxFOIsOkay(target.back()));
    // Both numbers move after the line is stored, so a refused line uses up no sequence number.
    ++counter;
    ++made;
    return 1000;
}

QxGlobalLineReceptacle::QxGlobalLineReceptacle(QxIgesFileWriter& writer, unsigned& sequence)
    : output(writer), counter(sequence)
{
}

QxGlobalLineReceptacle::~QxGlobalLineReceptacle() {}

// Writes straight to the output instead of collecting lines. Here the counter holds the last
// number written, not the next one, so it starts at 0 and ends as the line count that WriteGlobal
// stores.
long QxGlobalLineReceptacle::PassString(QxStdString const& line)
{
    QX_IGESW_PASS_ON(output.WriteLine(line, 'G', counter + 1));
    ++counter;
    return 1000;
}

// ===========================================================================
// QxIgesFileWriter
// ===========================================================================

namespace {

char my_Delimiter(QxStdString const& field, char fallback)
{
    if (QxFOIsOkay(field) != 1000 || field.size() == 0)
        return fallback;
    return field[0];
}

} // namespace

QxIgesFileWriter::QxIgesFileWriter(QxIgesFile& file, QxAbstractMessageLogger& logger)
    : locale("C"), model(file), log(logger), output(nullptr), ownsOutput(false),
      parameter(my_Delimiter(file.GetGlobalSection().parameterDelimiter, ',')),
      record(my_Delimiter(file.GetGlobalSection().recordDelimiter, ';')), startCount(0), globalCount(0),
      directoryCount(0), parameterCount(0)
{
}

// If the allocation fails, output stays null and Write answers 1006, since a constructor has no
// status to return.
QxIgesFileWriter::QxIgesFileWriter(QxIgesFile& file, std::ostream& stream, QxAbstractMessageLogger& logger)
    : QxIgesFileWriter(file, logger)
{
    output = new (std::nothrow) QxLowLevelAsciiStreamOutput(stream);
    ownsOutput = output != nullptr;
}

QxIgesFileWriter::~QxIgesFileWriter()
{
    if (ownsOutput)
        delete output;
}

// The sink remains the caller's and has to outlive its use here; an output the writer owned before
// is freed.
long QxIgesFileWriter::AttachOutput(QxLowLevelAsciiOutput& sink)
{
    if (ownsOutput)
        delete output;
    output = &sink;
    ownsOutput = false;
    return 1000;
}

// Refused once an output is attached. The new object is stored after a successful Open, so after a
// failure another file name can be tried.
long QxIgesFileWriter::SetFile(QxStdString const& fileName)
{
    QX_IGESW_PASS_ON(qx_assert2(output == nullptr, "QxIgesWriter", __LINE__, 1005L));
    QxLowLevelAsciiFileOutput* file = new (std::nothrow) QxLowLevelAsciiFileOutput;
    if (!file) {
        QX_IGESW_REPORT(1002);
        return 1002;
    }
    long status = file->Open(fileName, false);
    if (status != 1000) {
        delete file;
        QX_IGESW_REPORT(status);
        return status;
    }
    output = file;
    ownsOutput = true;
    return 1000;
}

// Changes the members and the model together, because WriteGlobal compares the two and refuses a
// mismatch.
long QxIgesFileWriter::SetTerminators(char parameterDelimiter, char recordDelimiter)
{
    parameter = parameterDelimiter;
    record = recordDelimiter;
    QxIgesGlobalSection& global = model.GetGlobalSection();
    global.parameterDelimiter = QxStdString(1u, parameterDelimiter);
    QX_IGESW_PASS_ON(QxFOIsOkay(global.parameterDelimiter));
    global.recordDelimiter = QxStdString(1u, recordDelimiter);
    QX_IGESW_PASS_ON(QxFOIsOkay(global.recordDelimiter));
    return 1000;
}

// 72 data columns, one section letter and seven digits make 80 columns.
QxStdString QxIgesFileWriter::JoinLine(QxStdString const& data, char section, unsigned sequence)
{
    if (sequence > s_nMaxSequence)
        return QxStdString();
    char tail[16];
    std::snprintf(tail, sizeof tail, "%c%7u", section, sequence);
    return my_Join(data, 72, tail);
}

// 64 data columns, eight for the directory entry number, a letter and seven digits again make 80.
// A de above 99999999 would need a ninth column and shift the rest.
QxStdString QxIgesFileWriter::JoinParameterLine(QxStdString const& data, unsigned de, char section,
                                                unsigned sequence)
{
    if (sequence > s_nMaxSequence || de > 99999999u)
        return QxStdString();
    char tail[24];
    std::snprintf(tail, sizeof tail, "%8u%c%7u", de, section, sequence);
    return my_Join(data, 64, tail);
}

long QxIgesFileWriter::WriteLine(QxStdString const& data, char section, unsigned sequence)
{
    if (!output) {
        QX_IGESW_REPORT(1006);
        return 1006;
    }
    QxStdString line = JoinLine(data, section, sequence);
    QX_IGESW_PASS_ON(QxFOIsOkay(line));
    if (line.size() == 0) {
        // Data over 72 columns or a sequence number over 7 digits.
        QX_IGESW_REPORT(1001);
        return 1001;
    }
    QX_IGESW_PASS_ON(output->PutString(line));
    QX_IGESW_PASS_ON(output->PutChar('\n'));
    return 1000;
}

long QxIgesFileWriter::WriteLine(char const* data, char section, unsigned sequence)
{
    QxStdString text(data ? data : "");
    QX_IGESW_PASS_ON(QxFOIsOkay(text));
    return WriteLine(text, section, sequence);
}

// The common path of both free-formatted sections: WriteGlobal asks for 72 columns,
// PrepareParameters for 64, because its lines also carry the entity number. The finished pieces
// arrive in the sink.
long QxIgesFileWriter::CreateIgesFFDStrings(QxFreeFormattedData const& data, unsigned width,
                                            char parameterDelimiter, char recordDelimiter,
                                            QxFFDStringReceptacle& sink)
{
    QxFFDDataToIgesString converter;
    QxStdString prefix;
    QX_IGESW_PASS_ON(QxFOIsOkay(prefix));
    QX_IGESW_PASS_ON(data.CreateStrings(prefix, converter, width, parameterDelimiter, recordDelimiter, sink));
    return 1000;
}

long QxIgesFileWriter::PrepareParameters()
{
    // Drops the lines of an earlier Write, which would otherwise be written again in front of the
    // new ones.
    parameterLines.clear();
    QX_IGESW_PASS_ON(QxFOIsOkay(parameterLines));
    unsigned sequence = 1;
    for (QxIgesFile::ParameterPair const* it = model.BeginParameters(); it != model.EndParameters(); ++it) {
        QX_IGESW_PASS_ON(it->second->IsOkay());
        // A record without its directory entry has no place for its first line.
        if (!model.DirectoryPresent(it->first)) {
            QX_IGESW_REPORT(1001);
            return 1001;
        }
        QxIgesDirectoryEntry& entry = model.GetDirectory(it->first);
        // Taken before the sink runs, since the sink moves sequence on; the number of lines is
        // known only afterwards.
        entry.parameterData = static_cast<std::int32_t>(sequence);
        QxParameterLineReceptacle sink(parameterLines, sequence, it->first);
        QX_IGESW_PASS_ON(CreateIgesFFDStrings(*it->second, 64, parameter, record, sink));
        entry.parameterLineCount = static_cast<std::int32_t>(sink.GetNumberLines());
    }
    parameterCount = parameterLines.size();
    return 1000;
}

long QxIgesFileWriter::WriteStart()
{
    QxStdVector<QxStdString> const& lines = model.GetStartSection();
    QX_IGESW_PASS_ON(QxFOIsOkay(lines));
    for (std::uint32_t i = 0; i < lines.size(); ++i)
        QX_IGESW_PASS_ON(WriteLine(lines[i], 'S', i + 1));
    startCount = lines.size();
    return 1000;
}

long QxIgesFileWriter::WriteGlobal()
{
    QxIgesGlobalSection const& global = model.GetGlobalSection();
    QX_IGESW_PASS_ON(global.IsOkay());
    // An empty delimiter field passes; a filled one has to be the single character the writer is
    // using, or readers would split the data wrongly.
    std::uint32_t g1 = global.parameterDelimiter.size();
    std::uint32_t g2 = global.recordDelimiter.size();
    QX_IGESW_PASS_ON(qx_assert2(g1 <= 1 && (g1 == 0 || global.parameterDelimiter[0] == parameter), "QxIgesWriter",
                                __LINE__, 1005L));
    QX_IGESW_PASS_ON(qx_assert2(g2 <= 1 && (g2 == 0 || global.recordDelimiter[0] == record), "QxIgesWriter",
                                __LINE__, 1005L));
    QxFreeFormattedData data;
    QX_IGESW_PASS_ON(global.CreateFFD(data));
    unsigned sequence = 0;
    QxGlobalLineReceptacle sink(*this, sequence);
    QX_IGESW_PASS_ON(CreateIgesFFDStrings(data, 72, parameter, record, sink));
    globalCount = sequence;
    return 1000;
}

long QxIgesFileWriter::WriteDirectory()
{
    directoryCount = 0;
    for (QxIgesFile::DirectoryPair const* it = model.BeginDirectory(); it != model.EndDirectory(); ++it) {
        QxStdString line1;
        QxStdString line2;
        QX_IGESW_PASS_ON(it->second->CreateStrings(line1, line2));
        QX_IGESW_PASS_ON(WriteLine(line1, 'D', it->first));
        QX_IGESW_PASS_ON(WriteLine(line2, 'D', it->first + 1));
        directoryCount = it->first + 1;
    }
    return 1000;
}

long QxIgesFileWriter::WriteParameters()
{
    // These lines already have their 80 columns from JoinParameterLine, so they bypass WriteLine,
    // which would try to add a second tail.
    for (std::uint32_t i = 0; i < parameterLines.size(); ++i) {
        QX_IGESW_PASS_ON(output->PutString(parameterLines[i]));
        QX_IGESW_PASS_ON(output->PutChar('\n'));
    }
    return 1000;
}

long QxIgesFileWriter::WriteTerminate()
{
    // Each count takes a letter and seven columns, 32 columns together; WriteLine pads them to 72.
    char data[64];
    std::snprintf(data, sizeof data, "S%7uG%7uD%7uP%7u", startCount, globalCount, directoryCount, parameterCount);
    QX_IGESW_PASS_ON(WriteLine(data, 'T', 1));
    return 1000;
}

long QxIgesFileWriter::Write()
{
    if (!output) {
        QX_IGESW_REPORT(1006);
        return 1006;
    }
    QX_IGESW_PASS_ON(model.IsOkay());
    QX_IGESW_PASS_ON(PrepareParameters());

    // Sections whose sequence numbers would pass 7 digits are refused before
    // anything is written.
    QxStdVector<QxStdString> const& start = model.GetStartSection();
    if (start.size() > s_nMaxSequence) {
        QX_IGESW_REPORT(1001);
        return 1001;
    }
    // EndDirectory() - 1 exists only in a directory that is not empty. The test is >= because the
    // second line of the last entity needs lastDE + 1.
    if (model.CountDirectoryEntities() != 0) {
        unsigned lastDE = (model.EndDirectory() - 1)->first;
        if (lastDE >= s_nMaxSequence) {
            QX_IGESW_REPORT(1001);
            return 1001;
        }
    }

    // The terminate line comes last because it prints counts that the earlier steps set.
    QX_IGESW_PASS_ON(WriteStart());
    QX_IGESW_PASS_ON(WriteGlobal());
    QX_IGESW_PASS_ON(WriteDirectory());
    QX_IGESW_PASS_ON(WriteParameters());
    QX_IGESW_PASS_ON(WriteTerminate());
    return 1000;
}
