#ifndef QXSTDSET_H
#define QXSTDSET_H

// The ordered set of the exchange library: distinct values kept ascending in
// one vector, found by binary search. Every insert or erase is to be followed by
// QxFOIsOkay before the set is read again.

#include "QxCommon.h"
#include "QxStdVector.h"

#include <cstdint>

template <class T>
class QxStdSet {
public:
    QxStdSet() : dirty(false) {}
    ~QxStdSet() {}

    bool NotDirty() const { return !dirty; }

    long IsOkay() const
    {
        dirty = false;
        return QxFOIsOkay(elements);
    }

    std::uint32_t size() const
    {
        qx_assert(NotDirty(), "QxStdSet", __LINE__);
        return elements.size();
    }

    T* begin()
    {
        qx_assert(NotDirty(), "QxStdSet", __LINE__);
        return elements.begin();
    }
    T const* begin() const
    {
        qx_assert(NotDirty(), "QxStdSet", __LINE__);
        return elements.begin();
    }
    T* end()
    {
        qx_assert(NotDirty(), "QxStdSet", __LINE__);
        return elements.end();
    }
    T const* end() const
    {
        qx_assert(NotDirty(), "QxStdSet", __LINE__);
        return elements.end();
    }

    // Index of the first element not less than value.
    std::uint32_t LowerBound(T const& value) const
    {
        QxStdSet const& self = *this;
        std::uint32_t low = 0;
        std::uint32_t n = QxPtrDiff(self.end(), self.begin());
        while (n != 0 && low < elements.size()) {
            std::uint32_t half = n >> 1;
            if (QxKeyLess(elements[low + half], value)) {
                low = low + half + 1;
                n = n - half - 1;
            } else {
                n = half;
            }
        }
        return low;
    }

    T* find(T const& value)
    {
        qx_assert(NotDirty(), "QxStdSet", __LINE__);
        std::uint32_t i = LowerBound(value);
        if (i < elements.size() && elements[i] == value)
            return elements.begin() + i;
        return end();
    }
    T const* find(T const& value) const
    {
        qx_assert(NotDirty(), "QxStdSet", __LINE__);
        std::uint32_t i = LowerBound(value);
        if (i < elements.size() && elements[i] == value)
            return elements.begin() + i;
        return end();
    }

    // Adds value at its ordered place; a value already present is ignored.
    void insert(T const& value)
    {
        std::uint32_t i = LowerBound(value);
        dirty = true;
        if (i < elements.size() && elements[i] == value)
            return;
        elements.insert(elements.begin() + i, value);
        if (elements.IsOkay() == 1000 && QxFOIsOkay(elements[i]) != 1000)
            elements.MarkInError();
    }

    // Removes value; it must be present.
    void erase(T const& value)
    {
        std::uint32_t i = LowerBound(value);
        qx_assert(i < elements.size(), "QxStdSet", __LINE__);
        qx_assert(elements[i] == value, "QxStdSet", __LINE__);
        elements.erase(elements.begin() + i);
    }

private:
    QxStdVector<T> elements;
    mutable bool dirty;
};

template <class T>
inline long QxFOIsOkay(QxStdSet<T> const& set)
{
    return set.IsOkay();
}

#endif
