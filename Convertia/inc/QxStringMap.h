#ifndef QXSTRINGMAP_H
#define QXSTRINGMAP_H

// Keys of the string-keyed maps.

#include "QxCommon.h"

#include <cstring>

// A C-string key ordered by byte-wise comparison of the texts. It does not own
// the text: whoever makes the key keeps the text alive.
class QxOrderedCharPointer {
public:
    QxOrderedCharPointer(char const* key = nullptr) : text(key) {}
    QxOrderedCharPointer(QxOrderedCharPointer const& other) : text(other.text) {}

    QxOrderedCharPointer& operator=(QxOrderedCharPointer const& other)
    {
        text = other.text;
        return *this;
    }

    bool operator<(QxOrderedCharPointer const& other) const
    {
        qx_assert(text != nullptr && other.text != nullptr, "QxStringMap", __LINE__);
        return std::strcmp(text, other.text) < 0;
    }

    bool operator==(QxOrderedCharPointer const& other) const
    {
        qx_assert(text != nullptr && other.text != nullptr, "QxStringMap", __LINE__);
        return std::strcmp(text, other.text) == 0;
    }

    char const* get() const { return text; }

private:
    char const* text;
};

#endif
