#ifndef GKSARRAY_H
#define GKSARRAY_H

// The kernel's growable array of records: one contiguous buffer of records of
// a single type, grown by doubling from 16 slots. Records are moved, grown and
// cleared as bytes; they are stored with the record type's assignment and read
// out by value with its copy constructor, so a record type must be safe to
// move bytewise and an all-zero record must be a valid target of its
// assignment. The array never destroys a record and never releases memory that
// a record owns. Every member is inline so that the kernel and the exchange
// library instantiate the record types they need from this header.

#include "GkObject.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

class GkContext;

template <class T> class GkSArray : public GkObject {
public:
    // An empty array in the context: its buffers come from the context's pool.
    GkSArray(const GkContext& context) : m_bUserArray(0), m_pData(nullptr), m_lSize(0), m_lAllocSize(0)
    {
        m_pContext = &context;
    }

    // capacity, caller buffer (may be null) and initial size. A caller buffer is
    // used in place until the array outgrows it and is never freed here.
    GkSArray(unsigned long capacity, T* buffer, unsigned long size)
        : m_bUserArray(0), m_pData(nullptr), m_lSize(0), m_lAllocSize(0)
    {
        GK_ASSERT(size <= capacity);
        // Also when allocated in a context: only the context constructor binds one.
        m_pContext = nullptr;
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
        unsigned long want = capacity > size ? capacity : size;
        if (want > 0)
            SetSize(want);
        // A fresh buffer is zero throughout; a refused growth leaves no buffer.
        m_lSize = (uint32_t)(size <= m_lAllocSize ? size : m_lAllocSize);
    }

    virtual ~GkSArray()
    {
        AssertValid();
        if (m_pData && !m_bUserArray)
            gkos_Free(m_pData, GetMemPool());
        m_pData = nullptr;
    }

    virtual long GetType() const { return 12040; }
    virtual int IsKindOf(long id) const { return id == 12040 || GkObject::IsKindOf(id); }
    virtual void Dump() const
    {
        char text[128];
        snprintf(text, sizeof text, "GkSArray size=%ld, alloc size=%ld  ", (long)m_lSize, (long)m_lAllocSize);
        gkos_WriteBuffer(text);
        GkObject::Dump();
    }
    virtual void AssertValid() const
    {
        GkObject::AssertValid();
        if (!m_pData) {
            GK_ASSERT(m_lSize == 0);
            GK_ASSERT(m_lAllocSize == 0);
        } else {
            GK_ASSERT(m_lSize <= m_lAllocSize);
        }
    }

    // An array is copied only by assignment into an existing array.
    GkSArray(const GkSArray<T>&) = delete;

    unsigned long GetSize() const { return m_lSize; }
    T* GetDataArray() const { return m_pData; }

    // ---- element access ---------------------------------------------------
    // An index at or beyond the size is reported and then reaches a scratch
    // zero record instead of a slot: slots beyond the size may hold stale byte
    // copies of records that live on in other slots.

    T& operator[](unsigned long index)
    {
        GK_ASSERT(index < m_lSize);
        if (index < m_lSize)
            return m_pData[index];
        return my_Scratch();
    }

    T operator[](unsigned long index) const
    {
        GK_ASSERT(index < m_lSize);
        if (index < m_lSize)
            return T(m_pData[index]);
        return T(my_Scratch());
    }

    T GetAt(unsigned long index) const
    {
        GK_ASSERT(index < m_lSize);
        if (index < m_lSize)
            return T(m_pData[index]);
        return T(my_Scratch());
    }

    void SetAt(unsigned long index, const T& record)
    {
        GK_ASSERT(index < m_lSize);
        if (index < m_lSize)
            m_pData[index] = record;
    }

    T GetLast() const
    {
        GK_ASSERT(m_lSize != 0);
        if (m_lSize == 0)
            return T(my_Scratch());
        return T(m_pData[m_lSize - 1]);
    }

    // ---- storing ----------------------------------------------------------
    // A record passed in must not lie in this array's buffer: growth gives the
    // old buffer back before the record is stored.

    void SetAtGrow(unsigned long index, const T& record)
    {
        AssertValid();
        if (index >= m_lSize)
            SetSize(index < ULONG_MAX ? index + 1 : index);
        // A refused growth leaves the slot out of reach: nothing is stored.
        if (index < m_lSize)
            m_pData[index] = record;
    }

    unsigned long Add(const T& record)
    {
        unsigned long index = m_lSize;
        if (m_lSize < m_lAllocSize) {
            m_pData[m_lSize] = record;
            ++m_lSize;
        } else {
            SetAtGrow(index, record);
        }
        return index;
    }

    // Appends byte copies of the other's records; returns the size afterwards.
    unsigned long Append(const GkSArray<T>& other)
    {
        AssertValid();
        GK_ASSERT(&other != this);
        unsigned long n = other.m_lSize;
        if (n == 0)
            return m_lSize;
        unsigned long oldSize = m_lSize;
        SetSize(oldSize + n);
        if (m_lSize != oldSize + n)
            return m_lSize;
        // For the array itself the other's buffer is now this (new) buffer,
        // whose first n slots hold the records to repeat.
        memcpy(static_cast<void*>(m_pData + oldSize), static_cast<void const*>(other.m_pData), n * sizeof(T));
        return m_lSize;
    }

    // Makes room for count records at index (padding with zero records when
    // index lies beyond the end) and assigns the record to each of them.
    void InsertAt(unsigned long index, const T& record, unsigned long count)
    {
        AssertValid();
        unsigned long end = count <= ULONG_MAX - index ? index + count : ULONG_MAX;
        if (index < m_lSize) {
            unsigned long oldSize = m_lSize;
            unsigned long grown = count <= ULONG_MAX - oldSize ? oldSize + count : ULONG_MAX;
            SetSize(grown);
            if (m_lSize != grown) {
                // Growth refused: nothing moves, nothing is stored.
                GK_ASSERT(m_lSize == grown);
                return;
            }
            memmove(static_cast<void*>(m_pData + index + count), static_cast<void const*>(m_pData + index),
                    (oldSize - index) * sizeof(T));
            memset(static_cast<void*>(m_pData + index), 0, count * sizeof(T));
        } else {
            SetSize(end);
        }
        GK_ASSERT(end <= m_lSize);
        if (end > m_lSize)
            return;
        for (unsigned long i = index; i < end; ++i)
            m_pData[i] = record;
    }

    // Removes count records from index on; a range past the end is refused.
    void RemoveAt(unsigned long index, unsigned long count)
    {
        AssertValid();
        unsigned long size = m_lSize;
        if (count > size || index > size - count) {
            gkos_ErrorMessage(1001L, GK_FILE, __LINE__, (unsigned short const*)0);
            return;
        }
        if (index + count < size)
            memmove(static_cast<void*>(m_pData + index), static_cast<void const*>(m_pData + index + count),
                    (size - index - count) * sizeof(T));
        m_lSize = (uint32_t)(size - count);
    }

    // ---- storage ----------------------------------------------------------

    // Sets the size to n: grows by the growth rule, zeroes slots that come into
    // use, keeps the buffer when shrinking; n = 0 drops the buffer.
    void SetSize(unsigned long n)
    {
        AssertValid();
        if (n == 0) {
            if (m_pData && !m_bUserArray)
                gkos_Free(m_pData, GetMemPool());
            m_bUserArray = 0;
            m_pData = nullptr;
            m_lAllocSize = 0;
            m_lSize = 0;
            return;
        }
        // The growth rule has no 32-bit capacity beyond 2^31 records.
        if (n > kMaxSize) {
            GK_ASSERT(n <= kMaxSize);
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
                memset(static_cast<void*>(m_pData + m_lSize), 0, (n - m_lSize) * sizeof(T));
            m_lSize = (uint32_t)n;
            return;
        }
        unsigned long cap = my_GrowthCapacity(n);
        GK_ASSERT(m_lAllocSize <= cap);
        // The new buffer is taken before any field changes, so exhaustion
        // leaves the array as it was.
        T* fresh = my_Allocate(cap);
        if (!fresh)
            return;
        unsigned long keep = m_lSize <= m_lAllocSize ? m_lSize : m_lAllocSize;
        if (keep)
            memcpy(static_cast<void*>(fresh), static_cast<void const*>(m_pData), keep * sizeof(T));
        GK_ASSERT(m_lSize < n);
        if (!m_bUserArray)
            gkos_Free(m_pData, GetMemPool());
        m_bUserArray = 0;
        m_pData = fresh;
        m_lSize = (uint32_t)n;
        m_lAllocSize = (uint32_t)cap;
    }

    // Size 0; buffer, capacity and flag stay. The first four bytes of the
    // buffer are cleared, as far as the buffer reaches.
    void ReSet()
    {
        m_lSize = 0;
        if (m_pData && m_lAllocSize) {
            size_t bytes = 4;
            size_t room = (size_t)m_lAllocSize * sizeof(T);
            if (bytes > room)
                bytes = room;
            memset(static_cast<void*>(m_pData), 0, bytes);
        }
    }

    // This array becomes a byte copy of the other's records. It keeps its own
    // context (its buffer and the object itself belong to that context's pool)
    // and, while the records fit, its own buffer. Assigning an array to itself
    // changes nothing.
    GkSArray<T>& operator=(const GkSArray<T>& other)
    {
        if (&other == this)
            return *this;
        // Grow first, so that running out of memory leaves the former records.
        unsigned long n = other.m_lSize;
        if (n > m_lAllocSize)
            SetSize(n);
        ReSet();
        Append(other);
        return *this;
    }

private:
    static constexpr unsigned long kMaxSize = 2147483648UL;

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

    // Stands in for a slot outside the records in use after an assertion; it
    // reads as the all-zero record.
    static T& my_Scratch()
    {
        alignas(T) static unsigned char s_scratch[sizeof(T)];
        memset(s_scratch, 0, sizeof s_scratch);
        return *reinterpret_cast<T*>(s_scratch);
    }

    int32_t m_bUserArray;
    T* m_pData;
    uint32_t m_lSize;
    uint32_t m_lAllocSize;
};

#endif
