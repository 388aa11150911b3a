/*
 * Holds one record of tagged values (default, integer, real or string), reads it back in order and
 * lays it out as delimited lines. QxFFDAssembler and the Add methods fill two parallel arrays,
 * tags and values, through Append; the tag at an index tells which member of the value may be read
 * and whether the record owns a string there. QxFFDIterator walks a record, answers fallbacks for
 * absent values and remembers a mismatch until Reset. CreateStrings turns values into text with a
 * QxFFDDataToString and hands finished lines to a QxFFDStringReceptacle. A status of 1000 means
 * success.
 */
#include "QxFFD.h"

#include <cstring>

// Evaluates the expression once and leaves the enclosing function with any status but 1000, so
// that function must return long. Nothing after it runs on failure: where something has to be
// undone first, as in Append and AddString, the status is tested by hand.
#define QX_FFD_PASS_ON(expression)                                                                     \
    do {                                                                                               \
        long qx_status_ = (expression);                                                                \
        if (qx_status_ != 1000) {                                                                      \
            gkos_ErrorMessage(qx_status_, "QxFFD", __LINE__, (unsigned short const*)0);                \
            return qx_status_;                                                                         \
        }                                                                                              \
    } while (0)

namespace {

// Reals beyond this magnitude are not taken as sound parameter values.
double const s_dRealLimit = 1e50;

} // namespace

// ---------------------------------------------------------------------------
// QxFreeFormattedData
// ---------------------------------------------------------------------------

QxFreeFormattedData::QxFreeFormattedData() {}

// The member copies take the other's string pointers as they are. The loop then replaces each one
// with a duplicate, so that each record frees its own strings.
QxFreeFormattedData::QxFreeFormattedData(QxFreeFormattedData const& other) : tags(other.tags), values(other.values)
{
    if (QxFOIsOkay(tags) != 1000 || QxFOIsOkay(values) != 1000) {
        // Nothing of the other's strings may stay borrowed: the destructor
        // frees what it holds.
        tags.MarkInError();
        values.MarkInError();
        QxFOIsOkay(tags);
        QxFOIsOkay(values);
        return;
    }
    std::uint32_t count = tags.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (tags[i] != FFDString)
            continue;
        char* copy = QxStrDup(values[i].stringValue ? values[i].stringValue : "");
        // Stored even when it is null: the pointer borrowed from the other record must not stay
        // here.
        values[i].stringValue = copy;
        // With this tag the destructor passes over the entry and IsOkay answers 1001 for the whole
        // record.
        if (!copy)
            tags[i] = FFDCopyFailed;
    }
}

QxFreeFormattedData::~QxFreeFormattedData()
{
    // Arrays in error are not read, so nothing is freed then. The copy constructor relies on this
    // when it still holds borrowed pointers.
    if (QxFOIsOkay(tags) != 1000 || QxFOIsOkay(values) != 1000)
        return;
    std::uint32_t count = tags.size();
    if (values.size() < count)
        count = values.size();
    for (std::uint32_t i = 0; i < count; ++i)
        if (tags[i] == FFDString)
            delete[] values[i].stringValue;
}

// Adds to both arrays or to neither, which keeps a tag and its value at the same index. A string
// in value passes to the record only on success; on failure the caller still owns it.
long QxFreeFormattedData::Append(char tag, QxFFDData const& value)
{
    tags.push_back(tag);
    QX_FFD_PASS_ON(QxFOIsOkay(tags));
    values.push_back(value);
    long status = QxFOIsOkay(values);
    if (status != 1000) {
        // Takes back the tag that has no value, or the destructor and the getters would pair later
        // tags with the wrong values.
        tags.pop_back();
        QxFOIsOkay(tags);
        gkos_ErrorMessage(status, "QxFFD", __LINE__, (unsigned short const*)0);
        return status;
    }
    return 1000;
}

// The 0 is a filler that keeps the arrays equally long; the tag says there is nothing to read.
long QxFreeFormattedData::AddDefault()
{
    QxFFDData value(0);
    return Append(FFDDefault, value);
}

long QxFreeFormattedData::AddInteger(int value)
{
    return Append(FFDInteger, QxFFDData(value));
}

long QxFreeFormattedData::AddReal(double value)
{
    return Append(FFDReal, QxFFDData(value));
}

// Stores a duplicate, so the caller's text may change or go away afterwards. Answers 1002 when the
// duplicate cannot be made.
long QxFreeFormattedData::AddString(QxStdString const& text)
{
    QX_FFD_PASS_ON(QxFOIsOkay(text));
    char* copy = QxStrDup(text.c_str());
    if (!copy) {
        gkos_ErrorMessage(1002, "QxFFD", __LINE__, (unsigned short const*)0);
        return 1002;
    }
    long status = Append(FFDString, QxFFDData(static_cast<char const*>(copy)));
    if (status != 1000)
        delete[] copy;
    return status;
}

std::uint32_t QxFreeFormattedData::Size() const
{
    return tags.size();
}

// Like the value getters below, this does not check the index, which must be less than Size().
// Check the tag before asking for a value, since only the member that belongs to it was set.
QxFFDTaggedDataType QxFreeFormattedData::GetTag(std::uint32_t index) const
{
    return static_cast<QxFFDTaggedDataType>(tags[index]);
}

char const* QxFreeFormattedData::GetString(std::uint32_t index) const
{
    return values[index].stringValue;
}

std::int32_t QxFreeFormattedData::GetInteger(std::uint32_t index) const
{
    return values[index].integerValue;
}

double QxFreeFormattedData::GetReal(std::uint32_t index) const
{
    return values[index].realValue;
}

// An index past the end or a value of another kind is left alone without a report.
void QxFreeFormattedData::IncrementInteger(std::uint32_t index)
{
    if (index < tags.size() && tags[index] == FFDInteger)
        values[index].IncrementInteger();
}

long QxFreeFormattedData::IsOkay() const
{
    long status = QxFOIsOkay(tags);
    if (status != 1000)
        return status;
    status = QxFOIsOkay(values);
    if (status != 1000)
        return status;
    std::uint32_t count = tags.size();
    for (std::uint32_t i = 0; i < count; ++i)
        if (tags[i] == FFDCopyFailed)
            return 1001;
    return 1000;
}

long QxFOIsOkay(QxFreeFormattedData const& data)
{
    return data.IsOkay();
}

// A null pointer counts as okay, since there is nothing that could be in error.
long QxFOIsOkay(QxFreeFormattedData const* data)
{
    return data ? data->IsOkay() : 1000;
}

// Tags are compared first, so the integer 1 and the real 1.0 are different. Two defaults are equal
// whatever filler they hold.
bool QxFreeFormattedData::operator==(QxFreeFormattedData const& other) const
{
    std::uint32_t count = tags.size();
    if (count != other.tags.size())
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (tags[i] != other.tags[i])
            return false;
        switch (tags[i]) {
        case FFDDefault:
            break;
        case FFDInteger:
            if (values[i].integerValue != other.values[i].integerValue)
                return false;
            break;
        case FFDReal:
            // A NaN equals nothing, so a record that holds one is not even equal to itself.
            if (!(values[i].realValue == other.values[i].realValue))
                return false;
            break;
        case FFDString: {
            char const* a = values[i].stringValue;
            char const* b = other.values[i].stringValue;
            if (std::strcmp(a ? a : "", b ? b : "") != 0)
                return false;
            break;
        }
        default:
            // Values whose copy failed have nothing to compare.
            return false;
        }
    }
    return true;
}

// Orders by the number of values alone; two records of equal length are neither less nor greater,
// even when their contents differ.
bool QxFreeFormattedData::operator<(QxFreeFormattedData const& other) const
{
    return tags.size() < other.tags.size();
}

// Packs values into lines of width columns. With width 8, an empty prefix and the delimiters ','
// and ';', the texts 100, 2.5 and 7 give "100,2.5," and then "7;". The prefix opens the first line
// only. An empty record still gives one line.
long QxFreeFormattedData::CreateStrings(QxStdString const& prefix, QxFFDDataToString& converter, unsigned width,
                                        char parameterDelimiter, char recordDelimiter,
                                        QxFFDStringReceptacle& sink) const
{
    QX_FFD_PASS_ON(IsOkay());
    QX_FFD_PASS_ON(QxFOIsOkay(prefix));
    // Leaves at least one free column after the prefix, and makes width at least 1, so that the
    // splitting below can advance.
    QX_FFD_PASS_ON(qx_assert2(prefix.size() < width, "QxFFD", __LINE__, 1005L));

    QxStdString line(prefix);
    QX_FFD_PASS_ON(QxFOIsOkay(line));
    std::uint32_t count = tags.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        QxStdString text;
        bool splittable = false;
        QX_FFD_PASS_ON(converter.Make(static_cast<QxFFDTaggedDataType>(tags[i]), values[i], text, splittable));
        QX_FFD_PASS_ON(QxFOIsOkay(text));

        if (splittable) {
            std::uint32_t hPosition = text.find('H');
            // 0xFFFFFFFF is the answer of find when there is no H; then nothing has to be kept
            // together.
            std::uint32_t lead = hPosition == 0xFFFFFFFFu ? 0 : hPosition + 1;
            // The count and its H stay with the start of the text.
            if (line.size() != 0 && static_cast<std::uint64_t>(line.size()) + lead > width) {
                QX_FFD_PASS_ON(sink.PassString(line));
                line = "";
                QX_FFD_PASS_ON(QxFOIsOkay(line));
            }
            // With width 10 and an empty line, "12HHello World!" gives the line "12HHello W", and
            // "orld!" stays in text for the code below. The 1 is the column of the delimiter.
            while (static_cast<std::uint64_t>(line.size()) + text.size() + 1 > width) {
                // Cannot wrap below zero: the check before the loop has already sent off any line
                // longer than width.
                std::uint32_t room = width - line.size();
                if (room == 0) {
                    QX_FFD_PASS_ON(sink.PassString(line));
                    line = "";
                    QX_FFD_PASS_ON(QxFOIsOkay(line));
                    continue;
                }
                QxStdString head(text, 0, room);
                QX_FFD_PASS_ON(QxFOIsOkay(head));
                line += head;
                QX_FFD_PASS_ON(QxFOIsOkay(line));
                // The text gets shorter by what was sent, so the loop ends. If all of it went, the
                // delimiter opens the next line.
                text.erase(0, room);
                QX_FFD_PASS_ON(QxFOIsOkay(text));
                QX_FFD_PASS_ON(sink.PassString(line));
                line = "";
                QX_FFD_PASS_ON(QxFOIsOkay(line));
            }
        }

        // One column stays free for the delimiter that follows the value.
        if (line.size() != 0 && static_cast<std::uint64_t>(line.size()) + text.size() + 1 > width) {
            QX_FFD_PASS_ON(sink.PassString(line));
            line = "";
            QX_FFD_PASS_ON(QxFOIsOkay(line));
        }
        line += text;
        QX_FFD_PASS_ON(QxFOIsOkay(line));
        // The last value gets no parameter delimiter; the record delimiter takes that column,
        // unless it is 0 and left out.
        if (i + 1 < count) {
            line += parameterDelimiter;
            QX_FFD_PASS_ON(QxFOIsOkay(line));
        }
    }
    if (recordDelimiter != 0) {
        line += recordDelimiter;
        QX_FFD_PASS_ON(QxFOIsOkay(line));
    }
    QX_FFD_PASS_ON(sink.PassString(line));
    return 1000;
}

// ---------------------------------------------------------------------------
// QxFFDIterator
// ---------------------------------------------------------------------------

QxFFDIterator::QxFFDIterator(QxFreeFormattedData const& record) : data(record), index(0), mismatch(false) {}

// A position past the end counts as a default, so a record that stops early reads as if its
// missing values had been left out.
bool QxFFDIterator::Default() const
{
    return index >= data.Size() || data.GetTag(index) == FFDDefault;
}

bool QxFFDIterator::PastEnd() const
{
    return index >= data.Size();
}

// Getters do not move the position. A value of another kind sets mismatch, which the next step
// reports.
QxStdString QxFFDIterator::GetString(QxStdString fallback)
{
    if (Default())
        return fallback;
    if (data.GetTag(index) == FFDString)
        return QxStdString(data.GetString(index));
    mismatch = true;
    return fallback;
}

int QxFFDIterator::GetInteger(int fallback)
{
    if (Default())
        return fallback;
    if (data.GetTag(index) == FFDInteger)
        return data.GetInteger(index);
    mismatch = true;
    return fallback;
}

int QxFFDIterator::GetPointer(int fallback)
{
    return GetInteger(fallback);
}

// An integer is accepted as a real, so 5 reads as 5.0 without a mismatch.
double QxFFDIterator::GetReal(double fallback)
{
    if (Default())
        return fallback;
    QxFFDTaggedDataType tag = data.GetTag(index);
    if (tag == FFDInteger)
        return static_cast<double>(data.GetInteger(index));
    if (tag == FFDReal) {
        double value = data.GetReal(index);
        // Written as a negated range so that NaN fails it too. The value is still returned: 1e60
        // comes back as it is, and the next step answers 2021.
        if (!(value >= -s_dRealLimit && value <= s_dRealLimit))
            mismatch = true;
        return value;
    }
    mismatch = true;
    return fallback;
}

// Only 1 and 0 are logical values. Another integer, such as 2, gives the fallback, while a value
// of another kind gives false; both set mismatch.
bool QxFFDIterator::GetLogical(bool fallback)
{
    if (Default())
        return fallback;
    if (data.GetTag(index) != FFDInteger) {
        mismatch = true;
        return false;
    }
    std::int32_t value = data.GetInteger(index);
    if (value == 1)
        return true;
    if (value == 0)
        return false;
    mismatch = true;
    return fallback;
}

unsigned QxFFDIterator::GetUnsignedInteger(unsigned fallback)
{
    if (Default())
        return fallback;
    if (data.GetTag(index) != FFDInteger) {
        mismatch = true;
        return 0;
    }
    std::int32_t value = data.GetInteger(index);
    if (value < 0) {
        mismatch = true;
        return fallback;
    }
    return static_cast<unsigned>(value);
}

// Moves first, then reports any mismatch since the last Reset, so the status also covers the value
// just read. The position stops at Size().
long QxFFDIterator::operator++(int)
{
    if (index < data.Size())
        ++index;
    return mismatch ? 2021 : 1000;
}

long QxFFDIterator::operator+=(int n)
{
    // Signed 64-bit arithmetic lets a negative n step back without wrapping. From index 3, n = -5
    // gives -2, which is out of range, and the position stays at 3.
    std::int64_t target = static_cast<std::int64_t>(index) + n;
    if (target >= 0 && target < static_cast<std::int64_t>(data.Size()))
        index = static_cast<std::uint32_t>(target);
    return mismatch ? 2021 : 1000;
}

void QxFFDIterator::Reset()
{
    index = 0;
    mismatch = false;
}

// ---------------------------------------------------------------------------
// QxFFDAssembler
// ---------------------------------------------------------------------------

long QxFFDAssembler::AddDefault()
{
    return data.AddDefault();
}

long QxFFDAssembler::AddInteger(int value)
{
    return data.AddInteger(value);
}

long QxFFDAssembler::AddReal(double value)
{
    return data.AddReal(value);
}

long QxFFDAssembler::AddString(QxStdString const& text)
{
    return data.AddString(text);
}

// Stored as the integers 1 and 0, which is the form that GetLogical accepts.
long QxFFDAssembler::AddLogical(bool value)
{
    return data.AddInteger(value ? 1 : 0);
}

long QxFFDAssembler::AddPointer(int value)
{
    return data.AddInteger(value);
}

// ---------------------------------------------------------------------------
// Converter and sink
// ---------------------------------------------------------------------------

QxFFDDataToString::~QxFFDDataToString() {}

// Clears splittable, so CreateStrings does not cut text made here. A default becomes empty text:
// 5, default, 7 is written as "5,,7;".
long QxFFDDataToString::Make(QxFFDTaggedDataType tag, QxFFDData const& value, QxStdString& text, bool& splittable)
{
    splittable = false;
    switch (tag) {
    case FFDString:
        text = MakeString(value.GetString() ? value.GetString() : "");
        break;
    case FFDReal:
        text = MakeReal(value.GetReal());
        break;
    case FFDInteger:
        text = MakeInteger(value.GetInteger());
        break;
    case FFDDefault:
        text = "";
        break;
    default:
        // FFDCopyFailed would end up here, but CreateStrings refuses such a record before it
        // converts any value.
        qx_failure("QxFFDData::GetStringForm hit random state", "QxFFD", __LINE__);
    }
    return QxFOIsOkay(text);
}

QxFFDStringReceptacle::~QxFFDStringReceptacle() {}
