#ifndef QXSTDMAP_H
#define QXSTDMAP_H

// The pair record and the sorted map of the exchange library. The map keeps its
// entries in one vector, ascending by key, found by binary search; like the
// vector it reports failure through the vector's error state, and every change
// is to be followed by QxFOIsOkay before the map is read again.

#include "QxCommon.h"
#include "QxStdVector.h"

#include <cstdint>

template <class A, class B>
class QxStdPair {
public:
    // Members of class type are default-constructed; built-in members start at
    // zero rather than unset, so that a fresh map entry never holds a stray
    // pointer for the element checks to follow.
    QxStdPair() : first(), second() {}
    QxStdPair(A const& a, B const& b) : first(a), second(b) {}
    QxStdPair(QxStdPair const& other) : first(other.first), second(other.second) {}
    ~QxStdPair() {}

    QxStdPair& operator=(QxStdPair const& other)
    {
        if (&other != this) {
            first = other.first;
            second = other.second;
        }
        return *this;
    }

    bool operator==(QxStdPair const& other) const { return first == other.first && second == other.second; }

    bool operator<(QxStdPair const& other) const
    {
        if (QxKeyLess(first, other.first))
            return true;
        return first == other.first && QxKeyLess(second, other.second);
    }

    A first;
    B second;
};

// Both members, first then second; the first failing answer is reported and
// returned.
template <class A, class B>
inline long QxFOIsOkay(QxStdPair<A, B> const& pair)
{
    long status = QxFOIsOkay(pair.first);
    if (status != 1000) {
        gkos_ErrorMessage(status, "QxStdMap", __LINE__, (unsigned short const*)0);
        return status;
    }
    status = QxFOIsOkay(pair.second);
    if (status != 1000) {
        gkos_ErrorMessage(status, "QxStdMap", __LINE__, (unsigned short const*)0);
        return status;
    }
    return 1000;
}

template <class K, class V>
class QxStdMap {
public:
    typedef QxStdPair<K, V> Entry;

    QxStdMap() : dirty(false) {}
    ~QxStdMap() {}

    bool NotDirty() const { return !dirty; }

    long IsOkay() const
    {
        dirty = false;
        return QxFOIsOkay(entries);
    }

    std::uint32_t size() const
    {
        qx_assert(NotDirty(), "QxStdMap", __LINE__);
        return entries.size();
    }

    Entry* begin()
    {
        qx_assert(NotDirty(), "QxStdMap", __LINE__);
        return entries.begin();
    }
    Entry const* begin() const
    {
        qx_assert(NotDirty(), "QxStdMap", __LINE__);
        return entries.begin();
    }
    Entry* end()
    {
        qx_assert(NotDirty(), "QxStdMap", __LINE__);
        return entries.end();
    }
    Entry const* end() const
    {
        qx_assert(NotDirty(), "QxStdMap", __LINE__);
        return entries.end();
    }

    // Index of the first entry whose key is not less than key.
    std::uint32_t LowerBound(K const& key) const
    {
        QxStdMap const& self = *this;
        std::uint32_t low = 0;
        std::uint32_t n = QxPtrDiff(self.end(), self.begin());
        while (n != 0 && low < entries.size()) {
            std::uint32_t half = n >> 1;
            if (QxKeyLess(entries[low + half].first, key)) {
                low = low + half + 1;
                n = n - half - 1;
            } else {
                n = half;
            }
        }
        return low;
    }

    Entry const* lower_bound(K const& key) const
    {
        qx_assert(NotDirty(), "QxStdMap", __LINE__);
        std::uint32_t i = LowerBound(key);
        if (i < entries.size())
            return entries.begin() + i;
        return end();
    }

    Entry* find(K const& key)
    {
        qx_assert(NotDirty(), "QxStdMap", __LINE__);
        std::uint32_t i = LowerBound(key);
        if (i < entries.size() && entries[i].first == key)
            return entries.begin() + i;
        return end();
    }
    Entry const* find(K const& key) const
    {
        qx_assert(NotDirty(), "QxStdMap", __LINE__);
        std::uint32_t i = LowerBound(key);
        if (i < entries.size() && entries[i].first == key)
            return entries.begin() + i;
        return end();
    }

    // The value of key's entry, made first (with a default value) when the key
    // is absent. When no entry could be made, the answer is a scratch value and
    // the next QxFOIsOkay of the map gives 1002.
    V& operator[](K const& key)
    {
        std::uint32_t i = LowerBound(key);
        dirty = true;
        if (i < entries.size() && entries[i].first == key)
            return entries[i].second;
        {
            Entry fresh;
            entries.insert(entries.begin() + i, fresh);
        }
        if (entries.IsOkay() == 1000) {
            entries[i].first = key;
            if (QxFOIsOkay(entries[i].first) == 1000)
                return entries[i].second;
            entries.MarkInError();
        }
        static V s_scratch;
        return s_scratch;
    }

    // Removes key's entry; the key must be present.
    void erase(K const& key)
    {
        std::uint32_t i = LowerBound(key);
        qx_assert(i < entries.size(), "QxStdMap", __LINE__);
        qx_assert(entries[i].first == key, "QxStdMap", __LINE__);
        entries.erase(entries.begin() + i);
    }

    void clear() { entries.clear(); }

    void QxSwap(QxStdMap& other)
    {
        entries.QxSwap(other.entries);
        QxStdSwap(dirty, other.dirty);
    }

    // Takes over a vector of entries sorted by key without repeated keys, leaving
    // it what the map held: the entries are not copied.
    void AdoptSorted(QxStdVector<Entry>& sorted)
    {
        entries.QxSwap(sorted);
        dirty = true;
    }

private:
    QxStdVector<Entry> entries;
    mutable bool dirty;
};

template <class K, class V>
inline long QxFOIsOkay(QxStdMap<K, V> const& map)
{
    return map.IsOkay();
}

// The last entry of a map that is not empty.
template <class K, class V>
inline QxStdPair<K, V> const* QxStdMapLastIterator(QxStdMap<K, V> const& map)
{
    std::uint32_t count = map.size();
    qx_assert(count != 0, "QxStdMap", __LINE__);
    return map.begin() + (count - 1);
}

#endif
