#ifndef GKTARRAY_H
#define GKTARRAY_H

// The kernel's growable array: one contiguous buffer of plain-data elements,
// grown by doubling from 16 slots. Elements are valid when all their bytes are
// zero and are moved bytewise; the array never owns what pointer elements
// point to. Every member is inline so that the kernel and the exchange library
// instantiate the element types they need from this header.

#include "GkObject.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

class GkContext;

template <class T> class GkTA : public GkObject {
public:
    // An empty array in the context: its buffers come from the context's pool.
    explicit GkTA(const GkContext& context)
        : m_bUserArray(0), m_lSize(0), m_lAllocSize(0), m_pData(nullptr)
    {
        m_pContext = &context;
    }

    // capacity, caller buffer (may be null) and initial size. A caller buffer is
    // used in place until the array outgrows it and is never freed here.
    GkTA(unsigned long capacity, T* buffer, unsigned long size)
        : m_bUserArray(0), m_lSize(0), m_lAllocSize(0), m_pData(nullptr)
    {
        // Also when allocated in a context: only the context constructor binds one.
        m_pContext = nullptr;
        GK_ASSERT(size <= capacity);
        if (buffer) {
            // The capacity field is 32 bits wide; a larger caller buffer is used
            // only as far as the field can count.
            unsigned long cap = capacity > (unsigned long)UINT32_MAX ? (unsigned long)UINT32_MAX : capacity;
            m_bUserArray = 1;
            m_pData = buffer;
            m_lAllocSize = (uint32_t)cap;
            // An initial size above the capacity would let later reads run past
            // the caller's buffer.
            m_lSize = (uint32_t)(size <= cap ? size : cap);
            return;
        }
        if (capacity > 0)
            SetSize(capacity);
        if (size <= m_lAllocSize)
            m_lSize = (uint32_t)size; // a fresh buffer is zero throughout
        else
            SetSize(size);
    }

    // A copy of the other array's elements in an owned buffer, without a context.
    GkTA(const GkTA<T>& other)
        : GkObject(), m_bUserArray(0), m_lSize(0), m_lAllocSize(0), m_pData(nullptr)
    {
        m_pContext = nullptr;
        Append(other);
    }

    virtual ~GkTA()
    {
        if (m_pData && !m_bUserArray) {
            gkos_Free(m_pData, GetMemPool());
            m_pData = nullptr;
        }
        m_lSize = 0;
    }

    virtual long GetType() const { return 12040; }
    virtual int IsKindOf(long id) const { return id == 12040 || GkObject::IsKindOf(id); }
    virtual void Dump() const
    {
        char text[128];
        snprintf(text, sizeof text, "GkTArray size=%ld, alloc size=%ld  ", (long)m_lSize, (long)m_lAllocSize);
        gkos_WriteBuffer(text);
        GkObject::Dump();
    }

    // ---- storage ----------------------------------------------------------

    // Sets the size to n: grows by the growth rule, zeroes slots that come into
    // use, keeps the buffer when shrinking; n = 0 drops the buffer.
    void SetSize(unsigned long n)
    {
        if (n >= 100000000UL) {
            GK_ASSERT(n < 100000000UL);
            return;
        }
        if (n == 0) {
            if (m_pData && !m_bUserArray)
                gkos_Free(m_pData, GetMemPool());
            m_bUserArray = 0;
            m_pData = nullptr;
            m_lAllocSize = 0;
            m_lSize = 0;
            return;
        }
        if (!m_pData) {
            unsigned long cap = my_GrowthCapacity(n);
            T* fresh = my_Allocate(cap);
            if (!fresh)
                return;
            m_bUserArray = 0;
            m_pData = fresh;
            m_lAllocSize = (uint32_t)cap;
            m_lSize = (uint32_t)n;
            return;
        }
        if (n <= m_lAllocSize) {
            if (n > m_lSize)
                my_ZeroSlots(m_lSize, n - m_lSize);
            m_lSize = (uint32_t)n;
            return;
        }
        GK_ASSERT(m_lSize < n);
        if (my_Regrow(n, m_lSize, m_lSize))
            m_lSize = (uint32_t)n;
    }

    // Gives the array a buffer of exactly n slots (no growth rule, no size
    // limit beyond what the capacity field and the platform can express).
    void SetDataSize(unsigned long n)
    {
        if (n == m_lAllocSize)
            return;
        if (n > (unsigned long)UINT32_MAX || n > ULONG_MAX / sizeof(T)) {
            GK_ASSERT(n <= (unsigned long)UINT32_MAX && n <= ULONG_MAX / sizeof(T));
            return;
        }
        if (n == 0) {
            // No buffer of no slots: the empty state.
            SetSize(0);
            return;
        }
        T* fresh = static_cast<T*>(gkos_Calloc(1, n * sizeof(T), GetMemPool()));
        unsigned long keep = m_lSize < n ? m_lSize : n;
        if (m_pData) {
            if (keep)
                memcpy(static_cast<void*>(fresh), static_cast<void const*>(m_pData), keep * sizeof(T));
            if (!m_bUserArray)
                gkos_Free(m_pData, GetMemPool());
        }
        m_bUserArray = 0;
        m_pData = fresh;
        m_lSize = (uint32_t)keep;
        m_lAllocSize = (uint32_t)n;
    }

    // Size 0; buffer, capacity and flag stay. The first element is cleared
    // whole (at least four bytes, as far as the buffer goes), so that a wide
    // first element of a reused buffer does not keep half of its old value.
    void ReSet()
    {
        m_lSize = 0;
        if (m_pData && m_lAllocSize) {
            size_t bytes = sizeof(T) > 4 ? sizeof(T) : 4;
            size_t room = (size_t)m_lAllocSize * sizeof(T);
            if (bytes > room)
                bytes = room;
            memset(static_cast<void*>(m_pData), 0, bytes);
        }
    }

    void RemoveAll() { SetSize(0); }

    T* GetDataArray() const { return m_pData; }
    unsigned long GetSize() const { return m_lSize; }

    GkTA<T>& operator=(const GkTA<T>& other)
    {
        // Assigning an array to itself is reported by Append and keeps the
        // elements rather than emptying the array first.
        if (&other != this)
            ReSet();
        Append(other);
        return *this;
    }

    // Makes this array an element-by-element copy of the other.
    void Copy(const GkTA<T>& other)
    {
        if (&other == this) {
            GK_ASSERT(&other != this);
            return;
        }
        unsigned long n = other.m_lSize;
        my_SetSizeToWrite(n, 0);
        if (n && m_lSize == n)
            memcpy(static_cast<void*>(m_pData), static_cast<void const*>(other.m_pData), n * sizeof(T));
    }

    // Makes this array a copy of count elements of the other from start on.
    void Copy(const GkTA<T>& other, unsigned long start, unsigned long count)
    {
        GK_ASSERT(&other != this);
        unsigned long otherSize = other.m_lSize;
        if (otherSize == 0 || count == 0)
            return;
        GK_ASSERT(start < otherSize);
        GK_ASSERT(count <= otherSize && start <= otherSize - count);
        // Only the other's elements are read: a range past its end is cut.
        if (start >= otherSize)
            return;
        if (count > otherSize - start)
            count = otherSize - start;
        // When the other is this array, SetSize only shrinks within the
        // capacity, so its buffer stays in place for the move.
        SetSize(count);
        if (m_lSize != count)
            return;
        memmove(static_cast<void*>(m_pData), static_cast<void const*>(other.m_pData + start), count * sizeof(T));
    }

    // ---- element access ---------------------------------------------------

    __attribute__((always_inline)) T& operator[](unsigned long index)
    {
        my_CheckIndex(index, __LINE__);
        if (index < m_lAllocSize)
            return m_pData[index];
        return my_Scratch();
    }

    __attribute__((always_inline)) T operator[](unsigned long index) const { return GetAt(index); }

    __attribute__((always_inline)) T GetAt(unsigned long index) const
    {
        my_CheckIndex(index, __LINE__);
        if (index < m_lAllocSize)
            return m_pData[index];
        return my_Scratch();
    }

    __attribute__((always_inline)) void SetAt(unsigned long index, T element)
    {
        my_CheckIndex(index, __LINE__);
        if (index < m_lAllocSize)
            m_pData[index] = element;
    }

    void SetAtGrow(unsigned long index, T element)
    {
        if (index >= m_lSize)
            SetSize(index < ULONG_MAX ? index + 1 : index);
        // A refused growth leaves the slot out of reach: nothing is stored.
        if (index < m_lSize)
            m_pData[index] = element;
    }

    __attribute__((always_inline)) unsigned long Add(T element)
    {
        unsigned long index = m_lSize;
        if (m_lSize < m_lAllocSize) {
            m_pData[m_lSize] = element;
            ++m_lSize;
        } else {
            my_AddGrown(index, element);
        }
        return index;
    }

    int AddUnique(T element)
    {
        unsigned long found;
        if (FindElement(element, found))
            return 0;
        Add(element);
        return 1;
    }

    unsigned long Append(const GkTA<T>& other)
    {
        unsigned long oldSize = m_lSize;
        if (&other == this) {
            // Appending an array to itself is a caller fault: nothing is appended.
            GK_ASSERT(&other != this);
            return oldSize;
        }
        unsigned long n = other.m_lSize;
        if (n == 0)
            return oldSize;
        my_SetSizeToWrite(oldSize + n, oldSize);
        if (m_lSize != oldSize + n)
            return oldSize;
        memcpy(static_cast<void*>(m_pData + oldSize), static_cast<void const*>(other.m_pData), n * sizeof(T));
        return oldSize;
    }

    void InsertAt(unsigned long index, T element, unsigned long count)
    {
        unsigned long end = count <= ULONG_MAX - index ? index + count : ULONG_MAX;
        if (index < m_lSize) {
            unsigned long oldSize = m_lSize;
            unsigned long grown = count <= ULONG_MAX - oldSize ? oldSize + count : ULONG_MAX;
            SetSize(grown);
            if (m_lSize != grown) {
                // Growth refused at the size limit: nothing moves, nothing is stored.
                GK_ASSERT(grown <= m_lSize);
                return;
            }
            memmove(static_cast<void*>(m_pData + index + count), static_cast<void const*>(m_pData + index),
                    (oldSize - index) * sizeof(T));
            my_ZeroSlots(index, count);
        } else {
            SetSize(end);
        }
        GK_ASSERT(end <= m_lSize);
        if (end > m_lSize)
            return;
        for (unsigned long i = index; i < end; ++i)
            m_pData[i] = element;
    }

    void RemoveAt(unsigned long index, unsigned long count)
    {
        unsigned long size = m_lSize;
        int inRange = count <= size && index <= size - count;
        GK_ASSERT(inRange);
        if (inRange && index + count < size) {
            for (unsigned long i = 0; i < size - index - count; ++i)
                m_pData[index + i] = m_pData[index + count + i];
        }
        m_lSize = (uint32_t)(count <= size ? size - count : 0);
    }

    const T& GetLast() const
    {
        GK_ASSERT(m_lSize != 0);
        if (m_lSize == 0)
            return my_Scratch();
        return m_pData[m_lSize - 1];
    }

    void RemoveLast()
    {
        GK_ASSERT(m_lSize != 0);
        if (m_lSize)
            --m_lSize;
    }

    unsigned long Push(T element) { return Add(element); }

    int Pop(T& element)
    {
        if (m_lSize == 0)
            return 0;
        element = GetLast();
        RemoveLast();
        return 1;
    }

    int FindElement(T element, unsigned long& index) const
    {
        for (unsigned long i = 0; i < m_lSize; ++i) {
            if (GetAt(i) == element) {
                index = i;
                return 1;
            }
        }
        return 0;
    }

    // Fills result with the other's elements that also occur in this array,
    // in the other's order and with its repetitions.
    void FindCommonElements(const GkTA<T>& other, GkTA<T>& result) const
    {
        result.ReSet();
        for (unsigned long i = 0; i < other.GetSize(); ++i) {
            T element = other.GetAt(i);
            unsigned long found;
            if (FindElement(element, found))
                result.Add(element);
        }
    }

    // Reverses the elements of slots start to end - 1.
    void ReverseArray(unsigned long start, unsigned long end)
    {
        GK_ASSERT(start < m_lSize);
        GK_ASSERT(end <= m_lSize);
        if (end > m_lSize)
            end = m_lSize;
        while (start < end) {
            --end;
            T keep = m_pData[start];
            m_pData[start] = m_pData[end];
            m_pData[end] = keep;
            ++start;
        }
    }

    // Rotates left by amount: the element at amount comes first.
    void RotateArray(unsigned long amount)
    {
        if (amount == 0)
            return;
        GK_ASSERT(amount < m_lSize);
        if (amount > m_lSize)
            return;
        unsigned long size = m_lSize;
        ReverseArray(0, size);
        ReverseArray(0, size - amount);
        ReverseArray(size - amount, size);
    }

    // Reads the array as rows of n elements and replaces it by its transpose.
    void Transpose(unsigned long n)
    {
        if (n == 0) {
            GK_ASSERT(n != 0);
            return;
        }
        GK_ASSERT(m_lSize % n == 0);
        unsigned long m = m_lSize / n;
        GkTA<T> copy(0, nullptr, 0);
        copy.Append(*this);
        if (copy.GetSize() != m_lSize)
            return;
        T const* from = copy.GetDataArray();
        for (unsigned long i = 0; i < n; ++i)
            for (unsigned long j = 0; j < m; ++j)
                m_pData[i * m + j] = from[j * n + i];
    }

private:
    // Smallest 16 * 2^k that is at least n, worked out from 16 each time.
    static unsigned long my_GrowthCapacity(unsigned long n)
    {
        unsigned long cap = 16;
        while (cap < n)
            cap <<= 1;
        return cap;
    }

    // A zeroed buffer of count slots from this array's pool; null (after a
    // report) when the byte count cannot be expressed.
    T* my_Allocate(unsigned long count) const
    {
        if (count > ULONG_MAX / sizeof(T)) {
            GK_ASSERT(count <= ULONG_MAX / sizeof(T));
            return nullptr;
        }
        return static_cast<T*>(gkos_Calloc(1, count * sizeof(T), GetMemPool()));
    }

    // A buffer of the growth rule's capacity for n slots in place of the
    // present one (or of none): the first keep slots keep their elements, the
    // slots from clear on are zero, those between are the caller's to write.
    // False (after a report) when the byte count cannot be expressed.
    bool my_Regrow(unsigned long n, unsigned long keep, unsigned long clear)
    {
        unsigned long cap = my_GrowthCapacity(n);
        GK_ASSERT(m_lAllocSize <= cap);
        if (cap > ULONG_MAX / sizeof(T)) {
            GK_ASSERT(cap <= ULONG_MAX / sizeof(T));
            return false;
        }
        size_t const size = sizeof(T);
        T* fresh;
        if (m_pData && !m_bUserArray) {
            fresh = static_cast<T*>(gkos_Regrow(m_pData, keep * size, clear * size, cap * size, GetMemPool()));
        } else {
            // A caller's buffer stays the caller's: its elements are copied.
            fresh = static_cast<T*>(gkos_Regrow(nullptr, 0, clear * size, cap * size, GetMemPool()));
            if (keep)
                memcpy(static_cast<void*>(fresh), static_cast<void const*>(m_pData), keep * size);
        }
        m_bUserArray = 0;
        m_pData = fresh;
        m_lAllocSize = (uint32_t)cap;
        return true;
    }

    // SetSize to n for a caller that writes the slots from keep to n itself,
    // keep at most the present size: SetSize would zero them (and keep the
    // elements past keep) for nothing.
    void my_SetSizeToWrite(unsigned long n, unsigned long keep)
    {
        if (n >= 100000000UL || n == 0 || n <= m_lSize) {
            SetSize(n);
            return;
        }
        if (n <= m_lAllocSize) {
            m_lSize = (uint32_t)n;
            return;
        }
        if (my_Regrow(n, keep, n))
            m_lSize = (uint32_t)n;
    }

    void my_ZeroSlots(unsigned long first, unsigned long count)
    {
        if (count)
            memset(static_cast<void*>(m_pData + first), 0, count * sizeof(T));
    }

    // Stands in for a slot outside the buffer after an assertion, so that no
    // access goes beyond the buffer; it reads as the all-zero element.
    static T& my_Scratch()
    {
        alignas(T) static unsigned char s_scratch[sizeof(T)];
        memset(s_scratch, 0, sizeof s_scratch);
        return *reinterpret_cast<T*>(s_scratch);
    }

    // The element accessors are inlined at every call site: called, they cost
    // several times the access itself. The report and the growth stay out of
    // line, so that they do not bloat each site. The report names the
    // accessor's own line, as an assertion written there would. The scratch
    // slot stays inline: it touches no array, so a caller's second access to
    // the same slot needs no second bound check.
    __attribute__((always_inline)) void my_CheckIndex(unsigned long index, unsigned long line) const
    {
        if (index >= m_lSize)
            my_ReportOutside(line);
    }

    __attribute__((noinline, cold)) static void my_ReportOutside(unsigned long line)
    {
        gkos_ErrorMessage(1005L, GK_FILE, line, "GK_ASSERT");
    }

    __attribute__((noinline)) void my_AddGrown(unsigned long index, T element) { SetAtGrow(index, element); }

protected:
    int32_t m_bUserArray;
    uint32_t m_lSize;
    uint32_t m_lAllocSize;
    T* m_pData;
};

// Deletes the objects that a scope created into an array, on every way out of
// the scope, unless the scope handed them on and cleared the guard. Declare the
// array first and the guard after it, so that the guard runs first.
template <class T> class GkObjsDelete {
public:
    GkObjsDelete() : m_pArray(nullptr) {}
    explicit GkObjsDelete(GkTA<T>* array) : m_pArray(array) {}
    // The guard still deletes the elements and empties the array.
    explicit GkObjsDelete(const GkTA<T>* array) : m_pArray(const_cast<GkTA<T>*>(array)) {}
    ~GkObjsDelete()
    {
        if (!m_pArray)
            return;
        // The size is read again before every step.
        for (unsigned long i = 0; i < m_pArray->GetSize(); ++i) {
            T element = m_pArray->GetAt(i);
            if (element)
                delete element;
        }
        m_pArray->ReSet();
    }

    void SetArray(GkTA<T>* array) { m_pArray = array; }
    void Clear() { m_pArray = nullptr; }

    // A copy would delete the same objects twice.
    GkObjsDelete(const GkObjsDelete&) = delete;
    GkObjsDelete& operator=(const GkObjsDelete&) = delete;

private:
    GkTA<T>* m_pArray;
};

// Gives a variable a new value for the span of a scope and writes the old
// value back when the scope ends, also on an exception.
template <class T> class GkTemporaryChangeValue {
public:
    GkTemporaryChangeValue(T& variable, T newValue) : m_pVariable(&variable), m_saved(variable)
    {
        variable = newValue;
    }
    ~GkTemporaryChangeValue() { *m_pVariable = m_saved; }

    // A copy would restore the variable twice.
    GkTemporaryChangeValue(const GkTemporaryChangeValue&) = delete;
    GkTemporaryChangeValue& operator=(const GkTemporaryChangeValue&) = delete;

private:
    T* m_pVariable;
    T m_saved;
};

#endif
