#ifndef QXCOMMON_H
#define QXCOMMON_H

// The lowest layer of the exchange library: assertions, raw array storage, the
// allocation base of pooled objects and its exchange pool, small utilities, and
// the error-state check QxFOIsOkay with the sequence helpers the containers share.

#include "gkos_error.h"
#include "spx.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <locale.h>
#include <new>
#include <type_traits>

class GkMemPool;

// ---------------------------------------------------------------------------
// Assertions
// ---------------------------------------------------------------------------

// A false condition reports 1005, writes the assertion line to the standard
// error stream and ends the process with status 1.
void qx_assert(int condition, char const* file, std::uint32_t line);

// A false condition reports 1005 and the code and returns the code; success
// (1000) is never answered for a false condition: 1000 turns into 1005.
long qx_assert2(int condition, char const* file, std::uint32_t line, long code);

// Ends the process with status 1 after reporting the message.
[[noreturn]] void qx_failure(char const* message, char const* file, std::uint32_t line);

// The truth-value forms used by the templates; the common (true) case costs no call.
inline void qx_assert(bool condition, char const* file, std::uint32_t line)
{
    if (!condition)
        qx_assert(0, file, line);
}

inline long qx_assert2(bool condition, char const* file, std::uint32_t line, long code)
{
    if (condition)
        return 1000;
    return qx_assert2(0, file, line, code);
}

// ---------------------------------------------------------------------------
// Raw storage
// ---------------------------------------------------------------------------

// Uninitialised storage for count elements of size bytes (array form). Null when
// the product does not fit the address range or no block could be had.
void* QxAllocate(std::uint32_t size, std::uint32_t count);

// Releases storage from QxAllocate; null is accepted.
void QxFree(void* block);

// Makes buffer hold needed characters plus a terminator, keeping its first keep
// characters. False when no block could be had; capacity and buffer are then
// left as they were.
bool QxStringReserve(std::uint32_t& capacity, char*& buffer, std::uint32_t keep, std::uint32_t needed);

// A copy of a terminated text in a new block (release with delete[]); null when
// no block could be had.
char* QxStrDup(char const* text);

// Test hook of the exchange allocator: called with the byte count of every raw
// request (QxAllocate, QxStrDup, QxStringReserve) before the block is taken;
// answering false makes that request give null, as an allocator that gives
// null would. Null (the default) lets every request through. Gives the hook
// that was installed before.
typedef bool (*QxAllocationHook)(std::uint64_t bytes);
QxAllocationHook QxSetAllocationHook(QxAllocationHook hook);

// ---------------------------------------------------------------------------
// Pooled objects
// ---------------------------------------------------------------------------

// Base of every class whose objects come from the exchange pool (zeroed memory
// from the kernel allocator). It has no fields and no virtual operations.
class QxNewDelete {
public:
    QxNewDelete() {}

    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    static void* operator new(std::size_t, void* place) { return place; }
    static void operator delete(void*, void*) {}

    static void CreateQXPool();
    static void CleanQXPool();
    static void CompactQXPool();

    static GkMemPool* s_pPool;
};

// ---------------------------------------------------------------------------
// Small utilities
// ---------------------------------------------------------------------------

// 32 bytes of 'Z' behind which overruns show themselves.
class QxGuardedBorderSpace {
public:
    QxGuardedBorderSpace();
    ~QxGuardedBorderSpace();
    void AssertValid() const;

private:
    unsigned char m_aBytes[32];
};

// Puts the calling thread under the named locale for the holder's lifetime.
// The process-wide locale is never touched, so a host's own threads and
// settings are unaffected.
class QxTempLocale {
public:
    explicit QxTempLocale(char const* localeName);
    ~QxTempLocale();
    QxTempLocale(QxTempLocale const&) = delete;
    QxTempLocale& operator=(QxTempLocale const&) = delete;

private:
    locale_t m_hLocale;   // the locale made for this holder, or 0 when none could be made
    locale_t m_hPrevious; // the thread's locale before, restored by the destructor
};

// Numbers as text and back, always with the "C" conventions (a point as the
// decimal separator) whatever locale the host runs under. The caller's buffer
// must hold the formatted text.
void QxDoubleToString(char* buffer, char const* format, double value);
double QxStringToDouble(char const* text);

// Opens the outside NURBS library's workspace for the holder's lifetime.
class QxSpxStack {
public:
    QxSpxStack();
    ~QxSpxStack();
    QxSpxStack(QxSpxStack const&) = delete;
    QxSpxStack& operator=(QxSpxStack const&) = delete;
    stacks* operator()() { return &m_Stacks; }

private:
    stacks m_Stacks;
};

double QxDegreesToRadians(double degrees);

// ---------------------------------------------------------------------------
// Error-state check
// ---------------------------------------------------------------------------

class QxSpxObject;
class QxSpxCurve;
class QxSpxSurface;
class QxSpxTrimmedSurface;
class QxSpxTrimLoop;
class QxSpxPoint;
class QxIgesDirectoryEntry;
class QxIgesGlobalSection;
class QxIgesAITEPAInfo;
class QxFreeFormattedData;

class QxIdentifierNumbers;

// Every value without a check of its own is sound. Pointers are kept out of
// this form so that a pointer to a neutral object reaches the form of its
// nearest class below instead; entity identifiers of every format reach the
// check of their common base.
template <class T, typename std::enable_if<!std::is_pointer<T>::value &&
                                               !std::is_base_of<QxIdentifierNumbers, T>::value,
                                           int>::type = 0>
inline long QxFOIsOkay(T const&)
{
    return 1000;
}

// Every pointer without a form of its own.
inline long QxFOIsOkay(void const volatile*) { return 1000; }

// Neutral objects: the object's own check; a null pointer is sound.
long QxFOIsOkay(QxSpxObject const* object);
// These ask the object and accept no null pointer.
long QxFOIsOkay(QxSpxCurve const* curve);
long QxFOIsOkay(QxSpxSurface const* surface);
long QxFOIsOkay(QxSpxTrimmedSurface const* surface);
long QxFOIsOkay(QxSpxTrimLoop const* loop);
// A point is always sound; the point is not asked.
inline long QxFOIsOkay(QxSpxPoint const*) { return 1000; }

// IGES file records answer their own check (defined with the records).
long QxFOIsOkay(QxIgesDirectoryEntry const& entry);
long QxFOIsOkay(QxIgesDirectoryEntry const* entry);
long QxFOIsOkay(QxIgesGlobalSection const& section);
long QxFOIsOkay(QxIgesAITEPAInfo const& info);
long QxFOIsOkay(QxFreeFormattedData const& data);
long QxFOIsOkay(QxFreeFormattedData const* data);

// ---------------------------------------------------------------------------
// Sequence helpers
// ---------------------------------------------------------------------------

// Number of elements from earlier to later (later passed first).
template <class P>
inline unsigned int QxPtrDiff(P later, P earlier)
{
    std::uint32_t count = static_cast<std::uint32_t>(later - earlier);
    qx_assert(count < 4294967295u, "QxCommon", __LINE__);
    return count;
}

template <class T>
inline void QxStdSwap(T& a, T& b)
{
    T temporary(a);
    a = b;
    b = temporary;
}

template <class T>
inline void QxStdReverse(T* lo, T* hi)
{
    while (lo < hi) {
        --hi;
        QxStdSwap(*lo, *hi);
        ++lo;
    }
}

template <class T>
inline T const& QxStdMin(T const& a, T const& b)
{
    return (a < b) ? a : b;
}

template <class T>
inline T const& QxStdMax(T const& a, T const& b)
{
    return (a > b) ? a : b;
}

// Key order of the sorted containers: addresses compare as unsigned numbers,
// everything else by its own operator<.
template <class K>
inline bool QxKeyLess(K const& a, K const& b)
{
    if constexpr (std::is_pointer<K>::value)
        return std::less<K>()(a, b);
    else
        return a < b;
}

// ---------------------------------------------------------------------------
// Scope guard over a container of owned object pointers
// ---------------------------------------------------------------------------

// Deletes the objects of the container when the scope ends, unless released.
template <class C, class I>
class QxShieldContainerOfPointers {
public:
    explicit QxShieldContainerOfPointers(C const& guarded) : container(&guarded), armed(true) {}
    ~QxShieldContainerOfPointers()
    {
        if (!armed)
            return;
        for (I it = container->begin(); it != container->end(); ++it)
            if (*it)
                delete *it;
    }
    void Release() { armed = false; }

    QxShieldContainerOfPointers(QxShieldContainerOfPointers const&) = delete;
    QxShieldContainerOfPointers& operator=(QxShieldContainerOfPointers const&) = delete;

private:
    C const* container;
    bool armed;
};

// ---------------------------------------------------------------------------
// Singly linked chain of values
// ---------------------------------------------------------------------------

template <class T>
class QxLinkedListNode {
public:
    QxLinkedListNode() : following(nullptr) {}

    // Links node (with whatever follows it) behind the last node of this chain.
    void Add(QxLinkedListNode* node)
    {
        QxLinkedListNode* last = this;
        while (last->following)
            last = last->following;
        last->following = node;
    }

    // Deletes every node after this one, the last one first. This node's link
    // is left as it is: its owner deletes it next.
    void Cleanup()
    {
        // Reverse the tail in place so that it can be deleted from the back
        // without recursion, whatever its length.
        QxLinkedListNode* reversed = nullptr;
        QxLinkedListNode* node = following;
        while (node) {
            QxLinkedListNode* next = node->following;
            node->following = reversed;
            reversed = node;
            node = next;
        }
        while (reversed) {
            QxLinkedListNode* next = reversed->following;
            delete reversed;
            reversed = next;
        }
    }

    T value;
    QxLinkedListNode* following;
};

#endif
