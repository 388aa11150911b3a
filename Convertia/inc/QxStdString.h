#ifndef QXSTDSTRING_H
#define QXSTDSTRING_H

// The exchange library's byte string. A failed allocation puts it in an error
// state instead of throwing; every change sets the pending-check flag, which
// QxFOIsOkay clears, and every read asserts that the flag is clear.

#include "QxCommon.h"

#include <cstdint>
#include <iosfwd>
#include <type_traits>

class QxStdString {
public:
    QxStdString();
    QxStdString(char const* text);
    QxStdString(char const* text, std::uint32_t length);
    QxStdString(std::uint32_t count, char character);
    QxStdString(QxStdString const& other);
    // The bytes of source from position on, length of them (0xFFFFFFFF: to the end).
    QxStdString(QxStdString const& source, std::uint32_t position, std::uint32_t length);
    ~QxStdString();

    QxStdString& operator=(QxStdString const& other);
    QxStdString& operator=(char const* text);
    QxStdString& operator+=(QxStdString const& other);
    QxStdString& operator+=(char const* text);
    QxStdString& operator+=(char character);

    bool operator==(QxStdString const& other) const;
    bool operator!=(QxStdString const& other) const { return !(*this == other); }
    bool operator==(char const* text) const;
    bool operator!=(char const* text) const { return !(*this == text); }
    bool operator<(QxStdString const& other) const;

    std::uint32_t size() const;
    std::uint32_t length() const { return size(); }
    char operator[](std::uint32_t position) const;
    char& operator[](std::uint32_t position);
    char const* begin() const;
    char const* end() const;
    char* begin();
    char* end();
    char const* c_str() const;
    std::uint32_t find(char character) const;

    void erase(std::uint32_t position, std::uint32_t number);
    // The position as a pointer into the text (a template so that a literal 0
    // position picks the index form).
    template <class C, typename std::enable_if<std::is_same<C, char>::value, int>::type = 0>
    void erase(C* position, std::uint32_t number)
    {
        erase(QxPtrDiff(position, begin()), number);
    }

    bool InError() const { return storage == nullptr && capacity == 1; }
    void MarkInError();
    long IsOkay() const;
    bool NotDirty() const { return !dirty; }

    // The representation; its order and widths are fixed.
    char* storage;           // capacity + 1 bytes, or null
    std::uint32_t capacity;  // characters the block holds; 1 with no block marks the error state
    std::uint32_t used;      // length of the text
    mutable bool dirty;      // pending-check flag

private:
    // A text held in the process-wide table of short texts (see
    // QxStdStringShare): no block of the string's own, never written.
    bool Shared() const { return storage != nullptr && capacity == 0; }
    void Unshare();
    void Assign(char const* bytes, std::uint32_t count);
    void Append(char const* bytes, std::uint32_t count);
    bool Owns(char const* bytes) const;
};

inline long QxFOIsOkay(QxStdString const& text) { return text.IsOkay(); }

// Makes the empty string target hold count bytes (short, without a zero byte)
// as a text of a process-wide table, shared with every equal text so held,
// instead of a block of its own: readers of files where thousands of
// instances carry the same short name keep one copy. False, leaving target
// as it is, when the text does not qualify or the table is full.
bool QxStdStringShare(QxStdString& target, char const* bytes, std::uint32_t count);

// The zero-ended process-wide copy of a short text (as above), or null when
// the text does not qualify or the table is full. Never freed.
char const* QxSharedText(char const* bytes, std::uint32_t count);
// True when text points into the process-wide table of short texts.
bool QxIsSharedText(char const* text);

std::ostream& operator<<(std::ostream& stream, QxStdString const& text);

QxStdString operator+(QxStdString const& left, QxStdString const& right);
QxStdString operator+(char const* left, QxStdString const& right);
QxStdString operator+(QxStdString const& left, char const* right);
QxStdString operator+(QxStdString const& left, char right);

#endif
