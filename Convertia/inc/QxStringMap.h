#ifndef QXSTRINGMAP_H
#define QXSTRINGMAP_H

// Keys of the string-keyed maps.

#include "QxCommon.h"
#include "QxStdMap.h"
#include "QxStdString.h"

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

// Text keys to values. The map owns a private copy of every key, so the
// caller's string may change or go away after SetValue.
template <class T>
class QxStringMap {
public:
    typedef QxStdPair<QxOrderedCharPointer, T> Entry;

    QxStringMap() {}
    ~QxStringMap()
    {
        if (QxFOIsOkay(map) != 1000)
            return;
        for (Entry* e = map.begin(); e != map.end(); ++e)
            QxFree(const_cast<char*>(e->first.get()));
    }
    QxStringMap(QxStringMap const&) = delete;
    QxStringMap& operator=(QxStringMap const&) = delete;

    long SetValue(QxStdString const& key, T const& value)
    {
        long status = QxFOIsOkay(key);
        if (status != 1000) {
            gkos_ErrorMessage(status, "QxStringMap", __LINE__, (unsigned short const*)0);
            return status;
        }
        Entry* found = map.find(QxOrderedCharPointer(key.c_str()));
        if (found != map.end()) {
            found->second = value;
            status = QxFOIsOkay(found->second);
            if (status != 1000)
                gkos_ErrorMessage(status, "QxStringMap", __LINE__, (unsigned short const*)0);
            return status;
        }
        std::uint32_t length = key.size();
        char* copy = static_cast<char*>(QxAllocate(length + 1, 1));
        if (copy == nullptr) {
            gkos_ErrorMessage(1002, "QxStringMap", __LINE__, (unsigned short const*)0);
            return 1002;
        }
        std::memcpy(copy, key.c_str(), length);
        copy[length] = 0;
        map[QxOrderedCharPointer(copy)] = value;
        status = QxFOIsOkay(map);
        if (status != 1000) {
            // The map keeps its earlier entries; the key copy was not stored.
            Entry* stored = map.find(QxOrderedCharPointer(copy));
            if (stored == map.end() || stored->first.get() != copy)
                QxFree(copy);
            gkos_ErrorMessage(status, "QxStringMap", __LINE__, (unsigned short const*)0);
            return status;
        }
        return 1000;
    }

    // A key in its error state is found nowhere.
    Entry* Find(QxStdString const& key)
    {
        return QxFOIsOkay(key) == 1000 ? map.find(QxOrderedCharPointer(key.c_str())) : map.end();
    }
    Entry const* Find(QxStdString const& key) const
    {
        return QxFOIsOkay(key) == 1000 ? map.find(QxOrderedCharPointer(key.c_str())) : map.end();
    }
    Entry const* Find(char const* key) const
    {
        return key != nullptr ? map.find(QxOrderedCharPointer(key)) : map.end();
    }
    Entry const* Begin() const { return map.begin(); }
    Entry const* End() const { return map.end(); }
    Entry* End() { return map.end(); }
    std::uint32_t size() const { return map.size(); }

private:
    QxStdMap<QxOrderedCharPointer, T> map;
};

#endif
