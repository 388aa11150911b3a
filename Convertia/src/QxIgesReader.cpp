/*
 * Turns the 80-column lines of an IGES file into a filled model, section by section. Read() finds
 * the first valid line, then calls one reader per section; they share the line in current, each
 * starting on it and leaving the next section's first line there. The global section comes before
 * the parameter records because it sets the two delimiters that split them, and the directory
 * section because it gives the type each record is checked against. Status 1000 means success;
 * other codes travel up as return values.
 */
#include "QxIgesReader.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// A macro rather than a function, so that __LINE__ is the line of the place that reports.
#define QX_IGESR_REPORT(code) gkos_ErrorMessage((long)(code), "QxIgesReader", __LINE__, (unsigned short const*)0)

// Evaluates the expression once and, unless it gives 1000, reports the code and returns it from
// the enclosing function, which must therefore return long. A failure deep in a call chain is
// reported again at each level that passes it on. The do-while form makes it one statement, which
// the unbraced ifs below depend on.
#define QX_IGESR_PASS_ON(expression)                                                                   \
    do {                                                                                               \
        long qx_status_ = (expression);                                                                \
        if (qx_status_ != 1000) {                                                                      \
            QX_IGESR_REPORT(qx_status_);                                                               \
            return qx_status_;                                                                         \
        }                                                                                              \
    } while (0)

namespace {

inline bool my_IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Tests fixed character codes (blank, and 9 to 13 for tab through carriage return), so the result
// does not change with the process locale as isspace can.
inline bool my_IsWhite(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u == 32 || (u >= 9 && u <= 13);
}

// The collected text of an integer is a sign or digit followed by digits; up
// to 18 digits are converted here exactly as strtoll would, longer ones are
// left to it.
inline bool my_SmallInteger(char const* text, long long& value)
{
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    long long magnitude = 0;
    int digits = 0;
    for (; my_IsDigit(*text); ++text) {
        // 18 digits stay below 10^18, well inside long long, so the multiplication below cannot
        // overflow.
        if (++digits > 18)
            return false;
        magnitude = magnitude * 10 + (*text - '0');
    }
    // A character left over means the text is not a pure integer. A sign alone does pass and gives
    // 0, which is also what strtoll returns for it.
    if (*text)
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// A real of the plain form [+-]digits[.digits][e[+-]digits] whose digits
// and power of ten are small enough that one multiplication or division of
// exact doubles gives it: that single correctly rounded operation is the
// value the full conversion gives. Anything else is left to the conversion.
inline bool my_ExactReal(char const* text, double& value)
{
    static double const powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    std::uint64_t mantissa = 0;
    int significant = 0;
    int scale = 0;
    bool anyDigit = false;
    for (; my_IsDigit(*text); ++text) {
        anyDigit = true;
        // Leading zeros do not use up the 19 significant digits. 19 digits are at most 10^19 - 1,
        // which still fits in 64 unsigned bits.
        if (mantissa == 0 && *text == '0')
            continue;
        if (++significant > 19)
            return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*text - '0');
    }
    if (*text == '.') {
        ++text;
        for (; my_IsDigit(*text); ++text) {
            anyDigit = true;
            // Counted before the zero test, since a zero after the point moves the later digits
            // even when the mantissa is still 0: "0.001" ends with mantissa 1 and scale -3.
            --scale;
            if (mantissa == 0 && *text == '0')
                continue;
            if (++significant > 19)
                return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*text - '0');
        }
    }
    if (!anyDigit)
        return false;
    // Only the small letter is tested because Parse() stores D, d, E and e all as 'e'.
    if (*text == 'e') {
        ++text;
        bool negativeExponent = false;
        if (*text == '+' || *text == '-') {
            negativeExponent = *text == '-';
            ++text;
        }
        if (!my_IsDigit(*text))
            return false;
        int exponent = 0;
        for (; my_IsDigit(*text); ++text) {
            // Stops a long exponent before the int can overflow; such a value is far outside the
            // table in any case.
            if (exponent > 10000)
                return false;
            exponent = exponent * 10 + (*text - '0');
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    if (*text)
        return false;
    // Integers up to 2^53 convert to double without rounding, and powers of ten up to 1e22 are
    // exact as well. Both are needed for the single rounding promised above.
    if (mantissa > (std::uint64_t(1) << 53))
        return false;
    double result = static_cast<double>(mantissa);
    if (mantissa != 0) {
        if (scale < -22 || scale > 22)
            return false;
        // "1.5e3" has mantissa 15 and scale -1 + 3 = 2, giving 15 * 100 = 1500. "0.25" has
        // mantissa 25 and scale -2, giving 25 / 100. Negative scales divide because 0.01 itself
        // has no exact double.
        result = scale < 0 ? result / powers[-scale] : result * powers[scale];
    }
    // The sign goes on last, so "-0.0" keeps its negative zero.
    value = negative ? -result : result;
    return true;
}

// The number of a field that holds blanks and then digits only (the usual
// form), as the lenient field conversion reads it; false for any other field,
// which goes to that conversion.
inline bool my_PlainField(char const* field, unsigned int columns, int& value)
{
    unsigned int i = 0;
    while (i < columns && field[i] == ' ')
        ++i;
    // An all-blank field is not taken as 0 here; the caller hands it to the lenient conversion.
    if (i == columns)
        return false;
    long long number = 0;
    for (; i < columns; ++i) {
        if (!my_IsDigit(field[i]))
            return false;
        number = number * 10 + (field[i] - '0');
    }
    // The callers pass 7 or 8 columns, so the number is at most 99999999 and the cast loses
    // nothing.
    value = static_cast<int>(number);
    return true;
}

} // namespace

// ===========================================================================
// QxStringAccumulator
// ===========================================================================

QxStringAccumulator::QxStringAccumulator() : capacity(0), buffer(nullptr), length(0) {}

QxStringAccumulator::~QxStringAccumulator()
{
    delete[] buffer;
}

long QxStringAccumulator::Grow(char c)
{
    // The length limit keeps length + 1 well below the range of a signed 32-bit integer. On
    // failure the text collected so far is left as it was.
    if (length >= 2147483000u || !QxStringReserve(capacity, buffer, length, length + 1)) {
        QX_IGESR_REPORT(1002);
        return 1002;
    }
    buffer[length++] = c;
    // The terminator is rewritten after each character, because Close() hands the text to
    // conversions that stop at the zero.
    buffer[length] = 0;
    return 1000;
}

// ===========================================================================
// QxIgesFreeFormattedParser
// ===========================================================================

QxIgesFreeFormattedParser::QxIgesFreeFormattedParser(QxFreeFormattedData& target, char parameterDelimiter,
                                                     char recordDelimiter)
    : data(target), parameter(parameterDelimiter), record(recordDelimiter), state(START), hollerithLeft(0)
{
}

// Converts the collected text to one value of the kind the state names and appends it to the
// target. It leaves the state alone: ProcessAccumulator() or Parse() sets the next one.
long QxIgesFreeFormattedParser::Close()
{
    // With nothing collected an empty literal stands in, as the buffer is null until the first
    // character is stored. This happens for a default value and for a string with count 0.
    char const* text = collected.Length() ? collected.c_str() : "";
    long status = 1000;
    switch (state) {
    case START:
        // No character of a value was seen before the delimiter, as between the commas of "1,,3",
        // so the position is filled with a default and later values keep their index.
        status = data.AddDefault();
        break;
    case INTEGER: {
        // The value is checked against the range of the record's integers; a
        // larger one is kept as a real, which integer readers refuse (2021).
        long long value = 0;
        bool inRange = my_SmallInteger(text, value);
        if (!inRange) {
            errno = 0;
            char* end = nullptr;
            value = std::strtoll(text, &end, 10);
            // strtoll clamps a value that is too large and only signals it through errno, which is
            // why errno is cleared before the call.
            inRange = errno != ERANGE;
        }
        // 2147483647 is stored as an integer, while 2147483648 becomes the real 2147483648.0.
        if (!inRange || value > INT_MAX || value < INT_MIN)
            status = data.AddReal(QxStringToDouble(text));
        else
            status = data.AddInteger(static_cast<int>(value));
        break;
    }
    case REAL:
    case EXPONENT: {
        double value = 0.0;
        if (!my_ExactReal(text, value))
            value = QxStringToDouble(text);
        status = data.AddReal(value);
        break;
    }
    case HOLLERITH:
    // HOLLERITH itself arrives here only when the text ended before the count was used up; the
    // characters that were there form the string.
    case HOLLERITH_END:
        status = data.AddString(QxStdString(text));
        break;
    default:
        qx_failure("Reached QxIgesFreeFormattedParser::ProcessAccumulator in DONE state", "QxIgesReader",
                   __LINE__);
    }
    // Cleared before the status is looked at, so that no text carries over into the next value
    // even after a failed add.
    collected.Clear();
    QX_IGESR_PASS_ON(status);
    return 1000;
}

long QxIgesFreeFormattedParser::ProcessAccumulator(char delimiter)
{
    QX_IGESR_PASS_ON(Close());
    // The parameter delimiter is tested first, so if both delimiters were the same character the
    // record would go on instead of ending.
    state = delimiter == parameter ? START : DONE;
    return 1000;
}

// Runs a state machine over the text, one character at a time, until the record delimiter puts it
// in DONE; whatever follows that delimiter is ignored. "1,2.5,3Ha,b;" gives the integer 1, the
// real 2.5 and the string "a,b".
long QxIgesFreeFormattedParser::Parse(QxStdString const& text)
{
    QX_IGESR_PASS_ON(QxFOIsOkay(text));
    std::uint32_t length = text.size();
    char const* chars = text.c_str();
    bool delimiterSeen = false;
    for (std::uint32_t i = 0; i < length && state != DONE; ++i) {
        char c = chars[i];
        bool isDelimiter = c == parameter || c == record;
        switch (state) {
        case START:
            // So ";" gives no values, whereas ",;" gives two defaults: the comma closes the first
            // and sets delimiterSeen, after which the semicolon closes the second.
            if (isDelimiter && c == record && c != parameter && !delimiterSeen) {
                // A record delimiter before any value ends an empty record (the
                // form in which an empty record is written).
                state = DONE;
            } else if (isDelimiter) {
                delimiterSeen = true;
                QX_IGESR_PASS_ON(ProcessAccumulator(c));
            } else if (my_IsDigit(c) || c == '+' || c == '-') {
                QX_IGESR_PASS_ON(collected += c);
                state = INTEGER;
            } else if (c == '.') {
                QX_IGESR_PASS_ON(collected += c);
                state = REAL;
            }
            break;
        case INTEGER:
            if (isDelimiter) {
                delimiterSeen = true;
                QX_IGESR_PASS_ON(ProcessAccumulator(c));
            } else if (my_IsDigit(c)) {
                // Other characters, blanks among them, are skipped without ending the number, so
                // "1 2," reads as 12.
                QX_IGESR_PASS_ON(collected += c);
            } else if (c == '.') {
                QX_IGESR_PASS_ON(collected += c);
                state = REAL;
            } else if (c == 'D' || c == 'd' || c == 'E' || c == 'e') {
                QX_IGESR_PASS_ON(collected += 'e');
                // Digits followed directly by an exponent letter make a real: "2D3" is collected
                // as "2e3" and becomes 2000.
                state = EXPONENT;
            } else if (c == 'H') {
                // The count comes from the file: a negative one counts as 0 and
                // one beyond the text ends with the text.
                errno = 0;
                // The digits collected so far turn out to be a string's length, not a value. They
                // are cleared below so that they do not become part of the string.
                long long count = std::strtoll(collected.c_str(), nullptr, 10);
                if (count < 0)
                    count = 0;
                // The limit is the largest value the 32-bit counter can hold; without it the cast
                // would wrap a large count to a small one.
                if (errno == ERANGE || count > 0xFFFFFFFFll)
                    count = 0xFFFFFFFFll;
                collected.Clear();
                hollerithLeft = static_cast<std::uint32_t>(count);
                // A count of 0 must bypass HOLLERITH, which takes a character before it counts
                // down and would wrap the counter below 0.
                state = hollerithLeft ? HOLLERITH : HOLLERITH_END;
            }
            break;
        case REAL:
            if (isDelimiter) {
                delimiterSeen = true;
                QX_IGESR_PASS_ON(ProcessAccumulator(c));
            } else if (my_IsDigit(c) || c == '+' || c == '-') {
                QX_IGESR_PASS_ON(collected += c);
            } else if (c == 'D' || c == 'd' || c == 'E' || c == 'e') {
                QX_IGESR_PASS_ON(collected += 'e');
                state = EXPONENT;
            }
            break;
        case EXPONENT:
            if (isDelimiter) {
                delimiterSeen = true;
                QX_IGESR_PASS_ON(ProcessAccumulator(c));
            } else {
                QX_IGESR_PASS_ON(collected += c);
            }
            break;
        case HOLLERITH:
            // Characters are taken by count with no delimiter test, which lets a string contain
            // either delimiter.
            QX_IGESR_PASS_ON(collected += c);
            if (--hollerithLeft == 0)
                state = HOLLERITH_END;
            break;
        case HOLLERITH_END:
            // Anything between the counted characters and the delimiter is
            // passed over.
            if (isDelimiter) {
                delimiterSeen = true;
                QX_IGESR_PASS_ON(ProcessAccumulator(c));
            }
            break;
        default:
            qx_failure("QxIgesFreeFormattedParser::Parse hit random state", "QxIgesReader", __LINE__);
        }
    }
    // A text that stops without its record delimiter still gives its last
    // value; a text of blanks only gives none.
    if (state != DONE && (state != START || delimiterSeen)) {
        QX_IGESR_PASS_ON(Close());
        state = DONE;
    }
    return 1000;
}

long ParseIgesFFDString(QxStdString const& text, char parameterDelimiter, char recordDelimiter,
                        QxFreeFormattedData& record)
{
    QxIgesFreeFormattedParser parser(record, parameterDelimiter, recordDelimiter);
    QX_IGESR_PASS_ON(parser.Parse(text));
    return 1000;
}

// Reads the first two values of the global text by hand, since the parser cannot split anything
// before it knows the delimiters. In "1H/,.." style text the character after "1H" names the
// delimiter; an empty value means the default. Both results are written only on success, so a
// refused text leaves the caller's delimiters unchanged.
long QxIgesGetSeparators(QxStdString const& text, char& parameterDelimiter, char& recordDelimiter)
{
    QX_IGESR_PASS_ON(QxFOIsOkay(text));
    std::uint32_t length = text.size();
    std::uint32_t i = 0;
    char parameter = ',';
    char record = ';';
    while (i < length && my_IsWhite(text[i]))
        ++i;
    if (i + 3 < length + 0 && text[i] == '1' && text[i + 1] == 'H') {
        parameter = text[i + 2];
        // The first parameter must be ended by the very delimiter it defines: "1H,," is accepted
        // and "1H,/" is refused with 2020.
        if (text[i + 3] != parameter) {
            QX_IGESR_REPORT(2020);
            return 2020;
        }
        i += 4;
    } else if (i < length && text[i] == ',') {
        ++i;
    } else {
        QX_IGESR_REPORT(2020);
        return 2020;
    }
    if (i < length) {
        while (i < length && my_IsWhite(text[i]))
            ++i;
        // The tests run in this order so that text[i] and text[i + 1] are read only after it is
        // known that they lie inside the text.
        if (i == length || (text[i] == '1' && i + 1 == length) ||
            (text[i] == '1' && text[i + 1] == 'H' && i + 2 == length)) {
            // the text ends inside G2: the default stays
        } else if (text[i] == '1' && text[i + 1] == 'H') {
            // For "1H,,1H;," the first part moved i to 4, so text[6] gives ';'.
            record = text[i + 2];
        } else if (parameter == ',' && text[i] == ',') {
            // empty G2
        } else {
            QX_IGESR_REPORT(2020);
            return 2020;
        }
    }
    // One character for both would make every record delimiter read as one
    // more parameter: a file written back from such a model gains an empty
    // value at the end of each record each time it is read.
    if (record == parameter) {
        QX_IGESR_REPORT(2020);
        return 2020;
    }
    parameterDelimiter = parameter;
    recordDelimiter = record;
    return 1000;
}

// ===========================================================================
// QxIgesFileReader
// ===========================================================================

QxIgesFileReader::QxIgesFileReader(QxIgesFile& file, QxStdString const& fileName, QxAbstractMessageLogger& logger,
                                   QxProgressTrackerInterface* tracker)
    : locale("C"), model(file), name(fileName), log(logger), progress(tracker), skipped(false), atEnd(false),
      directoryMessageSent(false), parameterDelimiter(','), recordDelimiter(';')
{
    // The result is not used here; Read() tests name again and returns the failure.
    QxFOIsOkay(name);
}

QxIgesFileReader::~QxIgesFileReader() {}

long QxIgesFileReader::Open(QxStdString const& fileName)
{
    QX_IGESR_PASS_ON(lines.Open(fileName));
    return 1000;
}

long QxIgesFileReader::AttachInput(QxLowLevelAsciiInput& input)
{
    QX_IGESR_PASS_ON(lines.AttachInput(input));
    return 1000;
}

// Decides which lines the section readers ever see: exactly 80 characters, a known section letter
// in column 73 (index 72) and a right-aligned number. 'C' is let through so that FindFirstLine()
// can recognise the compressed form and refuse it with its own message.
bool QxIgesFileReader::IsValidLine(QxStdString const& line)
{
    if (QxFOIsOkay(line) != 1000 || line.size() != 80)
        return false;
    char const* chars = line.c_str();
    char section = chars[72];
    if (section != 'S' && section != 'G' && section != 'D' && section != 'P' && section != 'T' && section != 'C')
        return false;
    // Columns 74-80: blanks, then at least one digit up to the end.
    unsigned int i = 73;
    while (i < 80 && chars[i] == ' ')
        ++i;
    if (i == 80)
        return false;
    for (; i < 80; ++i)
        if (!my_IsDigit(chars[i]))
            return false;
    return true;
}

QxStdString QxIgesFileReader::GetLineData() const
{
    if (current.size() < 72)
        return QxStdString(current);
    return QxStdString(current, 0, 72);
}

char QxIgesFileReader::GetLineSection() const
{
    if (current.size() < 80)
        return 0;
    return current[72];
}

// The quick path is taken only for a full 80-character line, because my_PlainField reads through a
// bare pointer and cannot tell where the string ends. Blanks followed by 12 give 12; other forms
// go to FieldToInt.
int QxIgesFileReader::GetLineNumber() const
{
    int value = 0;
    if (current.size() == 80 && my_PlainField(current.c_str() + 73, 7, value))
        return value;
    return FieldToInt(current, 73, 7);
}

// Parameter lines carry data in 64 columns only. The 8 columns after it hold the DE number, which
// would end up in the record text if GetLineData() were used.
QxStdString QxIgesFileReader::GetLineParameterData() const
{
    if (current.size() < 64)
        return QxStdString(current);
    return QxStdString(current, 0, 64);
}

int QxIgesFileReader::GetLineParameterDE() const
{
    int value = 0;
    if (current.size() == 80 && my_PlainField(current.c_str() + 64, 8, value))
        return value;
    return FieldToInt(current, 64, 8);
}

// Callers pass the result on, so a logger that returns anything but 1000 ends the read.
long QxIgesFileReader::Log(QxMessageSeverityClass severity, char const* text)
{
    long status = log.Send(severity, text);
    if (status != 1000)
        QX_IGESR_REPORT(status);
    return status;
}

// Without a tracker this counts as success; with one, any status but 1000 stops the read at the
// next check.
long QxIgesFileReader::Heartbeat()
{
    if (!progress)
        return 1000;
    long status = progress->Heartbeat();
    if (status != 1000)
        QX_IGESR_REPORT(status);
    return status;
}

// Puts the next valid line in current and passes over invalid ones. skipped describes this call
// alone, so callers have to look at it before they call again. At the end of the input the result
// is 2010 plus the section being read, returned without a report because Read() may treat it as an
// incomplete file. Once atEnd is set, further calls give the end status without touching the
// input.
long QxIgesFileReader::NextLine(int section)
{
    skipped = false;
    for (;;) {
        if (atEnd || lines.EndOfFile()) {
            atEnd = true;
            current = "";
            QX_IGESR_PASS_ON(QxFOIsOkay(current));
            return 2010 + section;
        }
        QX_IGESR_PASS_ON(lines.ReadLine(current));
        QX_IGESR_PASS_ON(QxFOIsOkay(current));
        if (current.size() == 0) {
            // The line reader gives an empty line only at the end of its input.
            atEnd = true;
            return 2010 + section;
        }
        if (IsValidLine(current))
            return 1000;
        skipped = true;
    }
}

long QxIgesFileReader::FindFirstLine()
{
    if (lines.EndOfFile()) {
        QX_IGESR_REPORT(2001);
        return 2001;
    }
    bool passedOver = false;
    for (;;) {
        QX_IGESR_PASS_ON(lines.ReadLine(current));
        QX_IGESR_PASS_ON(QxFOIsOkay(current));
        if (current.size() == 0) {
            atEnd = true;
            QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "File is not an IGES file"));
            QX_IGESR_REPORT(2003);
            return 2003;
        }
        if (IsValidLine(current))
            break;
        passedOver = true;
    }
    if (passedOver)
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_WARNING, "Garbage at beginning of file"));
    if (GetLineSection() == 'C') {
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "File is IGES compressed format"));
        QX_IGESR_REPORT(2002);
        return 2002;
    }
    return 1000;
}

// Stores each start line even when its number is wrong. The checks produce at most one error
// message, since checking is switched off after the first. A file without this section costs a
// warning, and the line in current is left for the next reader.
long QxIgesFileReader::ReadStartSection()
{
    if (GetLineSection() != 'S') {
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_WARNING, "No start section"));
        return 1000;
    }
    bool checking = true;
    std::int64_t position = 1;
    while (GetLineSection() == 'S') {
        QX_IGESR_PASS_ON(model.AddStartLine(GetLineData()));
        if (checking && GetLineNumber() != position) {
            QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "Line numbers not in sequence in start section"));
            checking = false;
        }
        ++position;
        long status = NextLine(QX_IGES_START_SECTION);
        if (status != 1000)
            return status;
        if (checking && skipped) {
            QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "Damanged lines in start section"));
            checking = false;
        }
    }
    return Heartbeat();
}

// Joins the 72 data columns of the G lines into one text, so a string may run across lines, and
// parses it after the last line. Once the order breaks, later lines are read but not added, and
// the part before the break is still parsed. If the first number is not 1 nothing is collected,
// and the delimiters and global data stay as they were. Input that ends inside the section returns
// before any parsing.
long QxIgesFileReader::ReadGlobalSection()
{
    if (GetLineSection() != 'G') {
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "No global section"));
        return 1000;
    }
    bool inOrder = true;
    if (GetLineNumber() != 1) {
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "Beginning of global section missing"));
        inOrder = false;
    }
    QxStdString text;
    std::int64_t position = 1;
    while (GetLineSection() == 'G') {
        if (inOrder) {
            if (GetLineNumber() != position) {
                QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "Line numbers not in sequence in global section"));
                inOrder = false;
            } else {
                text += GetLineData();
                QX_IGESR_PASS_ON(QxFOIsOkay(text));
            }
        }
        ++position;
        long status = NextLine(QX_IGES_GLOBAL_SECTION);
        if (status != 1000)
            return status;
        if (inOrder && skipped) {
            QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "Damanged lines in global section"));
            inOrder = false;
        }
    }
    if (text.size() != 0) {
        // The delimiters go into members because ReadParameterRecord() splits its records with
        // them too.
        QX_IGESR_PASS_ON(QxIgesGetSeparators(text, parameterDelimiter, recordDelimiter));
        QxFreeFormattedData record;
        QX_IGESR_PASS_ON(ParseIgesFFDString(text, parameterDelimiter, recordDelimiter, record));
        QxIgesGlobalSection section(record);
        QX_IGESR_PASS_ON(section.IsOkay());
        QX_IGESR_PASS_ON(model.SetGlobalData(section));
    }
    return Heartbeat();
}

long QxIgesFileReader::ReadDirectorySection()
{
    if (GetLineSection() != 'D') {
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "No directory section"));
        return 1000;
    }
    bool waiting = false;
    std::int64_t waitingNumber = 0;
    QxStdString firstLine;
    // The flag is a member of the reader, so the message is sent once however many lines are
    // missing.
    auto missing = [&]() -> long {
        if (directoryMessageSent)
            return 1000;
        directoryMessageSent = true;
        return Log(QX_MESSAGE_ERROR, "Missing lines in directory section");
    };
    while (GetLineSection() == 'D') {
        std::int64_t number = GetLineNumber();
        if (number % 2 == 1) {
            if (waiting)
                QX_IGESR_PASS_ON(missing());
            waiting = true;
            waitingNumber = number;
            // Copied out because NextLine() overwrites current before the second line of the pair
            // arrives.
            firstLine = GetLineData();
            QX_IGESR_PASS_ON(QxFOIsOkay(firstLine));
        } else if (waiting && number == waitingNumber + 1) {
            QX_IGESR_PASS_ON(
                model.SetDirectoryData(static_cast<unsigned int>(waitingNumber), firstLine, GetLineData()));
            waiting = false;
            QX_IGESR_PASS_ON(Heartbeat());
        } else {
            QX_IGESR_PASS_ON(missing());
        }
        long status = NextLine(QX_IGES_DIRECTORY_SECTION);
        if (status != 1000)
            return status;
    }
    if (waiting)
        QX_IGESR_PASS_ON(missing());
    return Heartbeat();
}

// Reads the consecutive P lines that name the same DE, joins their data and stores it as one
// record. A gap in the numbering discards the record, unless the line its directory entry gives as
// the last has been read already. The caller must have a P line in current; the loop then takes at
// least one line, which keeps ReadParameterSection() moving forward.
long QxIgesFileReader::ReadParameterRecord()
{
    int de = GetLineParameterDE();
    std::int64_t first = GetLineNumber();
    // Stays 0 when the directory has no such entry, and a record that starts with another type
    // number is then discarded below.
    std::int32_t expectedType = 0;
    bool lastKnown = false;
    std::int64_t last = 0;
    char message[160];
    if (de > 0 && model.DirectoryPresent(static_cast<unsigned int>(de))) {
        QxIgesDirectoryEntry const& entry = model.GetDirectory(static_cast<unsigned int>(de));
        expectedType = entry.entityType;
        if (entry.parameterData == first) {
            lastKnown = true;
            last = static_cast<std::int64_t>(entry.parameterData) + entry.parameterLineCount - 1;
        } else {
            std::snprintf(message, sizeof message, "Directory parameter line address is incorrect for DE %d", de);
            QX_IGESR_PASS_ON(Log(QX_MESSAGE_WARNING, message));
        }
    }

    bool inOrder = true;
    bool lastReached = false;
    std::int64_t position = 1;
    long result = 1000;
    QxStdString text;
    while (GetLineSection() == 'P' && GetLineParameterDE() == de) {
        std::int64_t number = GetLineNumber();
        if (inOrder) {
            if (number != first + position - 1) {
                // The record is complete at this point, so the gap belongs to some other record;
                // inOrder stays true and this one is kept.
                if (lastReached) {
                    QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "Missing lines in parameter data, DE unknown"));
                } else {
                    std::snprintf(message, sizeof message, "Missing lines in parameter data for DE %d", de);
                    QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, message));
                    inOrder = false;
                }
            }
            if (inOrder && lastKnown && number == last)
                lastReached = true;
        }
        text += GetLineParameterData();
        QX_IGESR_PASS_ON(QxFOIsOkay(text));
        ++position;
        result = NextLine(QX_IGES_PARAMETER_SECTION);
        // A break instead of a return: when the input ends right after this record, it is still
        // stored and the end status is returned afterwards.
        if (result != 1000)
            break;
        if (inOrder && skipped) {
            if (lastReached) {
                QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "Missing lines in parameter data, DE unknown"));
            } else {
                std::snprintf(message, sizeof message, "Missing lines in parameter data for DE %d", de);
                QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, message));
                inOrder = false;
            }
        }
    }
    if (!inOrder)
        return result;

    QxFreeFormattedData record;
    QX_IGESR_PASS_ON(ParseIgesFFDString(text, parameterDelimiter, recordDelimiter, record));
    // The order of the tests matters: the size is checked before the first value is touched, and
    // its tag before it is read as an integer. An empty record is accepted without a type.
    if (record.Size() == 0 || (record.GetTag(0) == FFDInteger && record.GetInteger(0) == expectedType)) {
        // Only entity numbers can hold a record; a P line naming 0 or a
        // negative number has nowhere to go.
        if (de > 0)
            QX_IGESR_PASS_ON(model.SetParameterData(static_cast<unsigned int>(de), record));
    } else {
        std::snprintf(message, sizeof message,
                      "First entry of parameter data for DE %d is not the type.  Possibly incomplete.  Discarding.",
                      de);
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, message));
    }
    return result;
}

long QxIgesFileReader::ReadParameterSection()
{
    if (GetLineSection() != 'P') {
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "No parameter section"));
        return 1000;
    }
    QxProgressTrackerCountdownWrapper countdown(progress);
    // The countdown starts from the number of directory entities, while a tick follows each
    // parameter record, including discarded ones.
    QX_IGESR_PASS_ON(countdown.StartCountdown(model.CountDirectoryEntities()));
    while (GetLineSection() == 'P') {
        long status = ReadParameterRecord();
        if (status != 1000)
            return status;
        QX_IGESR_PASS_ON(countdown.Tick());
    }
    return 1000;
}

// Looks only at the section letter; the counts on the line are not compared with what was read. A
// missing line gives an error message but still counts as success.
long QxIgesFileReader::ReadTerminateSection()
{
    if (GetLineSection() != 'T') {
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_ERROR, "Missing terminate section"));
        return 1000;
    }
    return Heartbeat();
}

// Runs the section readers in file order, each only if the one before gave 1000. A caller that
// needs to know whether the whole file was there cannot tell from the result alone, since input
// that ends early also returns 1000.
long QxIgesFileReader::Read()
{
    QX_IGESR_PASS_ON(QxFOIsOkay(name));
    QxStdString text("Reading ");
    text += name;
    QX_IGESR_PASS_ON(QxFOIsOkay(text));
    long status = log.Send(QX_MESSAGE_INFO, text);
    QX_IGESR_PASS_ON(status);

    status = FindFirstLine();
    if (status == 1000)
        status = ReadStartSection();
    if (status == 1000)
        status = ReadGlobalSection();
    if (status == 1000)
        status = ReadDirectorySection();
    if (status == 1000)
        status = ReadParameterSection();
    if (status == 1000)
        status = ReadTerminateSection();

    if (status == 1000) {
        QX_IGESR_PASS_ON(Log(QX_MESSAGE_INFO, "File completely read"));
        return 1000;
    }
    // These are the end-of-input codes from NextLine(). What was stored up to that point stays in
    // the model, and the reason goes to the log.
    if (status >= 2010 && status <= 2013) {
        QX_IGESR_PASS_ON(log.SendWithReason(QX_MESSAGE_ERROR, "Incomplete file read", status));
        return 1000;
    }
    QX_IGESR_REPORT(status);
    return status;
}

// Stops after the global section, with the first line behind it in current. Unlike Read(), it
// returns the end-of-input codes as failures.
long QxIgesFileReader::ReadHeaderOnly()
{
    long status = FindFirstLine();
    if (status == 1000)
        status = ReadStartSection();
    if (status == 1000)
        status = ReadGlobalSection();
    if (status != 1000)
        QX_IGESR_REPORT(status);
    return status;
}

// Reads the header into a temporary model and copies the global section out, with messages going
// to a QxNullLogger. If the file has no G lines the reader still succeeds, and section receives
// what a fresh QxIgesFile holds.
long QxIgesReadGlobal(QxStdString const& fileName, QxIgesGlobalSection& section)
{
    QxIgesFile file;
    QxNullLogger logger;
    QxIgesFileReader reader(file, fileName, logger, nullptr);
    QX_IGESR_PASS_ON(reader.Open(fileName));
    QX_IGESR_PASS_ON(reader.ReadHeaderOnly());
    section = file.GetGlobalSection();
    QX_IGESR_PASS_ON(section.IsOkay());
    return 1000;
}
