#ifndef QXFFD_H
#define QXFFD_H

// Free-formatted parameter records of IGES files: a list of typed values (the
// global section's text and each entity's parameter data), a reading position
// over one record, an appender, and the cutting of a record into output lines.

#include "QxCommon.h"
#include "QxStdString.h"
#include "QxStdVector.h"

#include <cstdint>

// The kind of one value.
enum QxFFDTaggedDataType : int {
    FFDDefault = 0,
    FFDString = 1,
    FFDReal = 2,
    FFDInteger = 3,
    FFDCopyFailed = 4
};

// One value; the string belongs to the record that holds the value.
union QxFFDData {
    QxFFDData() {}
    explicit QxFFDData(char const* text) : stringValue(const_cast<char*>(text)) {}
    explicit QxFFDData(double value) : realValue(value) {}
    explicit QxFFDData(int value) : integerValue(value) {}

    char const* GetString() const { return stringValue; }
    std::int32_t GetInteger() const { return integerValue; }
    double GetReal() const { return realValue; }
    void IncrementInteger() { ++integerValue; }

    char* stringValue;
    std::int32_t integerValue;
    double realValue;
};

class QxFFDDataToString;
class QxFFDStringReceptacle;

class QxFreeFormattedData {
public:
    QxFreeFormattedData();
    QxFreeFormattedData(QxFreeFormattedData const& other);
    ~QxFreeFormattedData();
    QxFreeFormattedData& operator=(QxFreeFormattedData const&) = delete;

    long AddDefault();
    long AddInteger(int value);
    long AddReal(double value);
    long AddString(QxStdString const& text);

    std::uint32_t Size() const;
    QxFFDTaggedDataType GetTag(std::uint32_t index) const;
    char const* GetString(std::uint32_t index) const;
    std::int32_t GetInteger(std::uint32_t index) const;
    double GetReal(std::uint32_t index) const;
    void IncrementInteger(std::uint32_t index);

    long IsOkay() const;

    long CreateStrings(QxStdString const& prefix, QxFFDDataToString& converter, unsigned width,
                       char parameterDelimiter, char recordDelimiter, QxFFDStringReceptacle& sink) const;

    bool operator==(QxFreeFormattedData const& other) const;
    bool operator!=(QxFreeFormattedData const& other) const { return !(*this == other); }
    bool operator<(QxFreeFormattedData const& other) const;

private:
    long Append(char tag, QxFFDData const& value);

    QxStdVector<char> tags;
    QxStdVector<QxFFDData> values;
};

// A reading position over one record; a getter that meets a value of the
// wrong kind sets the mismatch flag, which the next step reports as 2021.
class QxFFDIterator {
public:
    explicit QxFFDIterator(QxFreeFormattedData const& record);

    bool Default() const;
    QxStdString GetString(QxStdString fallback);
    int GetInteger(int fallback);
    int GetPointer(int fallback);
    double GetReal(double fallback);
    bool GetLogical(bool fallback);
    unsigned GetUnsignedInteger(unsigned fallback);

    long operator++(int);
    long operator+=(int n);
    void Reset();

    std::uint32_t Position() const { return index; }
    bool PastEnd() const;
    bool Mismatch() const { return mismatch; }

private:
    QxFreeFormattedData const& data;
    std::uint32_t index;
    bool mismatch;
};

class QxFFDAssembler {
public:
    explicit QxFFDAssembler(QxFreeFormattedData& record) : data(record) {}
    long AddDefault();
    long AddInteger(int value);
    long AddReal(double value);
    long AddString(QxStdString const& text);
    long AddLogical(bool value);
    long AddPointer(int value);

private:
    QxFreeFormattedData& data;
};

// Turns one value into its text form.
class QxFFDDataToString {
public:
    QxFFDDataToString() {}
    virtual ~QxFFDDataToString();
    virtual QxStdString MakeString(char const* text) = 0;
    virtual QxStdString MakeInteger(int value) = 0;
    virtual QxStdString MakeReal(double value) = 0;
    virtual long Make(QxFFDTaggedDataType tag, QxFFDData const& value, QxStdString& text, bool& splittable);
};

// Receives finished lines.
class QxFFDStringReceptacle {
public:
    QxFFDStringReceptacle() {}
    virtual ~QxFFDStringReceptacle();
    virtual long PassString(QxStdString const& line) = 0;
};

#endif
