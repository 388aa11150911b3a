#ifndef QXSTDVECTOR_H
#define QXSTDVECTOR_H

// The exchange library's growable array. A growth that gets no block, or an
// element that fails its check while being copied, turns the vector into an
// empty vector in its error state; every change sets the pending-check flag,
// which QxFOIsOkay clears, and every read asserts that the flag is clear.
//
// Every slot of a block holds a constructed element from the growth that made
// the block until the block is released; adding an element assigns into a slot
// and removing one only lowers the count.

#include "QxCommon.h"

#include <cstdint>
#include <functional>
#include <new>

template <class T>
class QxStdVector {
public:
    QxStdVector() : storage(nullptr), capacity(0), used(0), dirty(false) {}

    QxStdVector(QxStdVector const& other) : storage(nullptr), capacity(0), used(0), dirty(true)
    {
        if (other.InError()) {
            MarkInError();
            return;
        }
        AssignFrom(other);
    }

    ~QxStdVector()
    {
        if (storage)
            Release(storage, capacity);
    }

    QxStdVector& operator=(QxStdVector const& other)
    {
        if (&other == this)
            return *this;
        if (InError() || other.InError()) {
            MarkInError();
            return *this;
        }
        AssignFrom(other);
        return *this;
    }

    void QxSwap(QxStdVector& other)
    {
        QxStdSwap(storage, other.storage);
        QxStdSwap(capacity, other.capacity);
        QxStdSwap(used, other.used);
        QxStdSwap(dirty, other.dirty);
    }

    // Room for at least n elements. A request equal to the capacity still moves
    // the elements into a new block of the same capacity.
    void Reserve(std::uint32_t n)
    {
        dirty = true;
        if (n < capacity)
            return;
        qx_assert(n < 2147483647u, "QxStdVector", __LINE__);
        std::uint32_t grown = capacity ? capacity : 16;
        while (grown < n)
            grown *= 2;
        MoveTo(grown);
    }

    // Room for exactly n elements (never fewer than those in use) in a new
    // block, outside the growth rule: a caller that can foresee how many
    // elements will come spares the blocks that doubling leaves behind and the
    // spare slots of the last one.
    void ReserveExact(std::uint32_t n)
    {
        dirty = true;
        if (InError())
            return;
        if (n < used)
            n = used;
        if (n >= 2147483647u) {
            MarkInError();
            return;
        }
        MoveTo(n);
    }

    // Appends n elements (not in this vector's block) in a block of exactly the
    // new size, outside the growth rule: a list read from a file never grows
    // again, and a model holds hundreds of thousands of them, so sixteen slots
    // each would be mostly spare. Nothing to append leaves the block as it is.
    void AppendExact(T const* items, std::uint32_t n)
    {
        dirty = true;
        if (n == 0 || InError())
            return;
        std::uint64_t total = static_cast<std::uint64_t>(used) + n;
        if (total >= 2147483647u) {
            MarkInError();
            return;
        }
        std::uint32_t count = static_cast<std::uint32_t>(total);
        T* block = static_cast<T*>(QxAllocate(static_cast<std::uint32_t>(sizeof(T)), count));
        if (!block) {
            MarkInError();
            return;
        }
        std::uint32_t made = 0;
        try {
            for (; made < count; ++made)
                ::new (static_cast<void*>(block + made)) T;
            Copy(block, storage, used);
            if (!InError())
                Copy(block + used, items, n);
        } catch (...) {
            Release(block, made);
            throw;
        }
        if (InError()) {
            Release(block, count);
            return;
        }
        if (storage)
            Release(storage, capacity);
        storage = block;
        capacity = count;
        used = count;
    }

    // Assigns n elements from source to destination, last first when the
    // ranges overlap with the destination above; checks each copy.
    void Copy(T* destination, T const* source, std::uint32_t n)
    {
        dirty = true;
        std::less<T const*> below;
        if (n && below(source, destination) && below(destination, source + n)) {
            for (std::uint32_t i = n; i-- > 0;) {
                destination[i] = source[i];
                if (QxFOIsOkay(destination[i]) != 1000) {
                    MarkInError();
                    return;
                }
            }
        } else {
            for (std::uint32_t i = 0; i < n; ++i) {
                destination[i] = source[i];
                if (QxFOIsOkay(destination[i]) != 1000) {
                    MarkInError();
                    return;
                }
            }
        }
    }

    void MarkInError()
    {
        if (storage)
            Release(storage, capacity);
        capacity = 1;
        storage = nullptr;
        used = 0;
    }

    bool InError() const { return storage == nullptr && capacity == 1; }

    long IsOkay() const
    {
        dirty = false;
        return InError() ? 1002 : 1000;
    }

    bool NotDirty() const { return !dirty; }

    // -- element access --------------------------------------------------

    std::uint32_t size() const
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        return used;
    }

    T* begin()
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        return storage;
    }
    T const* begin() const
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        return storage;
    }
    T* end()
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        return storage ? storage + used : storage;
    }
    T const* end() const
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        return storage ? storage + used : storage;
    }

    T& operator[](std::uint32_t k)
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        qx_assert(k < used, "QxStdVector", __LINE__);
        return storage[k];
    }
    T const& operator[](std::uint32_t k) const
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        qx_assert(k < used, "QxStdVector", __LINE__);
        return storage[k];
    }

    T& back()
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        qx_assert(used != 0, "QxStdVector", __LINE__);
        return storage[used - 1];
    }
    T const& back() const
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        qx_assert(used != 0, "QxStdVector", __LINE__);
        return storage[used - 1];
    }

    // -- editing ---------------------------------------------------------

    void push_back(T const& item)
    {
        // With room in the block nothing moves, so an item inside it is safe.
        if (used + 1 < capacity) {
            dirty = true;
            storage[used] = item;
            ++used;
            return;
        }
        if (InError())
            return;
        if (Holds(&item)) {
            // The growth may release the block that holds the item.
            T copy;
            copy = item;
            Append(copy);
            return;
        }
        Append(item);
    }

    void insert(T* position, T const& item)
    {
        if (Holds(&item)) {
            // The growth may release the item's block and the shift may move it.
            T copy;
            copy = item;
            InsertOne(position, copy);
            return;
        }
        InsertOne(position, item);
    }

    void insert(T* position, T const* lo, T const* hi)
    {
        std::uint32_t n = QxPtrDiff(hi, lo);
        if (n && !InError() && Holds(lo)) {
            // A range of this vector's own elements: take it out of the block first.
            QxStdVector copy;
            copy.Reserve(n);
            if (!copy.InError())
                copy.Copy(copy.storage, lo, n);
            if (copy.InError()) {
                MarkInError();
                return;
            }
            InsertRange(position, copy.storage, n);
            return;
        }
        InsertRange(position, lo, n);
    }

    void erase(T* position)
    {
        T* first = begin();
        T* last = end();
        std::less<T const*> below;
        qx_assert(!below(position, first) && below(position, last), "QxStdVector", __LINE__);
        std::uint32_t k = QxPtrDiff(position, first);
        if (InError())
            return;
        Copy(storage + k, storage + k + 1, used - k - 1);
        if (InError())
            return;
        --used;
    }

    void pop_back()
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        qx_assert(used != 0, "QxStdVector", __LINE__);
        --used;
    }

    void resize(std::uint32_t n)
    {
        dirty = true;
        if (!InError() && n >= used)
            Grow(n);
        if (!InError())
            used = n;
    }

    void clear()
    {
        qx_assert(NotDirty(), "QxStdVector", __LINE__);
        used = 0;
    }

    // The representation, shared with code built outside the library: its
    // order and widths are fixed.
    T* storage;              // capacity constructed slots, or null
    std::uint32_t capacity;  // slots of the block; 1 with no block marks the error state
    std::uint32_t used;      // slots in use, from the start of the block
    mutable bool dirty;      // pending-check flag

private:
    static void Release(T* block, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            block[i].~T();
        QxFree(block);
    }

    // Moves the elements into a new block of slots constructed slots.
    void MoveTo(std::uint32_t slots)
    {
        T* block = static_cast<T*>(QxAllocate(static_cast<std::uint32_t>(sizeof(T)), slots));
        if (!block) {
            MarkInError();
            return;
        }
        std::uint32_t made = 0;
        try {
            for (; made < slots; ++made)
                ::new (static_cast<void*>(block + made)) T;
            Copy(block, storage, used);
        } catch (...) {
            Release(block, made);
            throw;
        }
        if (InError()) {
            // The failed copy released the old block; the new one goes too.
            Release(block, slots);
            return;
        }
        if (storage)
            Release(storage, capacity);
        storage = block;
        capacity = slots;
    }

    // True when item lies in this vector's block.
    bool Holds(T const* item) const
    {
        if (!storage)
            return false;
        std::less<T const*> below;
        return !below(item, storage) && below(item, storage + capacity);
    }

    void AssignFrom(QxStdVector const& other)
    {
        Reserve(other.used);
        if (InError())
            return;
        Copy(storage, other.storage, other.used);
        if (InError())
            return;
        used = other.used;
    }

    // Growth asked by an editing member. Counts from outside data may be too
    // large for any block; they put the vector in its error state instead of
    // reaching the growth's assertion.
    void Grow(std::uint64_t n)
    {
        if (n >= 2147483647u) {
            dirty = true;
            MarkInError();
            return;
        }
        Reserve(static_cast<std::uint32_t>(n));
    }

    void Append(T const& item)
    {
        Grow(static_cast<std::uint64_t>(used) + 1);
        if (InError())
            return;
        storage[used] = item;
        ++used;
    }

    void InsertOne(T* position, T const& item)
    {
        std::uint32_t k = 0;
        if (!InError()) {
            k = Index(position);
            Grow(static_cast<std::uint64_t>(used) + 1);
        }
        if (InError())
            return;
        Copy(storage + k + 1, storage + k, used - k);
        if (InError())
            return;
        storage[k] = item;
        ++used;
    }

    void InsertRange(T* position, T const* lo, std::uint32_t n)
    {
        std::uint32_t k = 0;
        if (!InError()) {
            k = Index(position);
            Grow(static_cast<std::uint64_t>(used) + n);
        }
        if (InError())
            return;
        Copy(storage + k + n, storage + k, used - k);
        if (InError())
            return;
        for (std::uint32_t i = 0; i < n; ++i)
            storage[k + i] = lo[i];
        used += n;
    }

    // Index of an insertion position, which must lie from begin() to end().
    std::uint32_t Index(T* position)
    {
        T* first = begin();
        T* last = end();
        std::less<T const*> below;
        qx_assert(!below(position, first) && !below(last, position), "QxStdVector", __LINE__);
        return QxPtrDiff(position, first);
    }
};

template <class T>
inline long QxFOIsOkay(QxStdVector<T> const& vector)
{
    return vector.IsOkay();
}

#endif
