/*
 * Provides assertion reporting, raw byte storage, a shared object pool and small guards for
 * locale, number and memory work. Raw blocks, growing buffers and string copies all come from one
 * array allocator, so the test hook sees each request within the address range and QxFree fits
 * every result. Pooled objects take a separate path through one static pool pointer.
 */
#include "QxCommon.h"

#include "GkMemPool.h"
#include "gkos_memory.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QxAllocationHook s_pfAllocationHook = nullptr;

// A block of bytes from the array form of the standard allocation, or null
// when the request cannot be met by any block (it exceeds the address range)
// or the test hook refuses it. Real exhaustion throws std::bad_alloc.
char* my_ArrayAlloc(std::uint64_t bytes)
{
    // Also keeps the cast to size_t below from cutting the size short where size_t has 32 bits.
    if (bytes > static_cast<std::uint64_t>(PTRDIFF_MAX))
        return nullptr;
    if (s_pfAllocationHook && !s_pfAllocationHook(bytes))
        return nullptr;
    // Must stay the array form, because the blocks are released with delete[].
    return new char[static_cast<std::size_t>(bytes)];
}

void my_AssertLine(char const* file, std::uint32_t line, char const* tail)
{
    std::fprintf(stderr, "Assertation failure in %s, line %lu%s\n", file ? file : "", (unsigned long)line, tail);
    std::fflush(stderr);
}

// The "C" locale object shared by the number conversions; made once.
locale_t my_CLocale()
{
    static locale_t s_hC = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return s_hC;
}

} // namespace

// ---------------------------------------------------------------------------
// Assertions
// ---------------------------------------------------------------------------

void qx_assert(int condition, char const* file, std::uint32_t line)
{
    if (condition)
        return;
    gkos_ErrorMessage(1005L, file, (unsigned long)line, "Assert Failure - Unrecoverable");
    my_AssertLine(file, line, "");
    // exit runs static destructors but does not unwind the stack, so destructors of local objects
    // in the callers are skipped.
    std::exit(1);
}

// Returns 1000 when the condition holds; otherwise it reports the failure and lets the caller
// carry on with a code other than 1000.
long qx_assert2(int condition, char const* file, std::uint32_t line, long code)
{
    if (condition)
        return 1000;
    gkos_ErrorMessage(1005L, file, (unsigned long)line, "Assert Failure - Continuing");
    my_AssertLine(file, line, "");
    // A failed check must never pass for success.
    if (code == 1000)
        code = 1005;
    GK_REPORT(code);
    return code;
}

void qx_failure(char const* message, char const* file, std::uint32_t line)
{
    gkos_ErrorMessage(1005L, file, (unsigned long)line, (char const*)nullptr);
    my_AssertLine(file, line, ":");
    std::fprintf(stderr, "    %s\n", message ? message : "");
    std::fflush(stderr);
    std::exit(1);
}

// ---------------------------------------------------------------------------
// Raw storage
// ---------------------------------------------------------------------------

QxAllocationHook QxSetAllocationHook(QxAllocationHook hook)
{
    QxAllocationHook previous = s_pfAllocationHook;
    s_pfAllocationHook = hook;
    return previous;
}

// The contents are uninitialised. A size of 65536 with a count of 65536 asks for 4294967296 bytes,
// where a 32-bit product would wrap to 0.
void* QxAllocate(std::uint32_t size, std::uint32_t count)
{
    // Both factors are below 2^32, so the 64-bit product is exact.
    std::uint64_t bytes = static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(count);
    return my_ArrayAlloc(bytes);
}

void QxFree(void* block)
{
    delete[] static_cast<char*>(block);
}

// The capacity leaves out one extra byte that each block made here has. No terminator is written,
// and keep must not exceed the bytes readable in the old buffer.
bool QxStringReserve(std::uint32_t& capacity, char*& buffer, std::uint32_t keep, std::uint32_t needed)
{
    if (needed < capacity)
        return true;
    // This bound keeps the doubling below 2^32; a wrapped value could hold the loop forever.
    qx_assert(needed < 2147483647u, "QxCommon", __LINE__);

    std::uint32_t grown = capacity;
    // From capacity 7 with 20 needed, the size goes 7, 14, 28 and the block has 29 bytes.
    if (grown == 0)
        grown = needed < 7 ? 7 : needed;
    while (grown < needed)
        grown *= 2;

    char* block = my_ArrayAlloc(static_cast<std::uint64_t>(grown) + 1);
    if (!block)
        return false; // the caller's capacity still describes its buffer
    if (keep)
        std::memcpy(block, buffer, keep);
    // Released only after the new block exists and is filled, so a refused or throwing allocation
    // leaves the old text intact.
    delete[] buffer;
    buffer = block;
    capacity = grown;
    return true;
}

// The caller owns the copy and releases it with QxFree. Null text ends the process; a null result
// means the allocation was refused.
char* QxStrDup(char const* text)
{
    qx_assert(text != nullptr, "QxCommon", __LINE__);
    std::size_t length = std::strlen(text);
    char* copy = my_ArrayAlloc(static_cast<std::uint64_t>(length) + 1);
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// ---------------------------------------------------------------------------
// Pooled objects
// ---------------------------------------------------------------------------

GkMemPool* QxNewDelete::s_pPool = nullptr;

void* QxNewDelete::operator new(std::size_t size)
{
    return gkos_Calloc(1, (unsigned long)size, s_pPool);
}

// Uses the pool pointer as it stands now, so objects should be deleted before CleanQXPool resets
// it.
void QxNewDelete::operator delete(void* block)
{
    gkos_Free(block, s_pPool);
}

void QxNewDelete::CreateQXPool()
{
    if (!s_pPool)
        s_pPool = GkMemPool::CreateMemPool(0, 0, 0);
}

void QxNewDelete::CleanQXPool()
{
    GkMemPool::DestroyMemPool(s_pPool);
    s_pPool = nullptr;
}

void QxNewDelete::CompactQXPool()
{
    if (s_pPool)
        s_pPool->CompactPool();
}

// ---------------------------------------------------------------------------
// Small utilities
// ---------------------------------------------------------------------------

QxGuardedBorderSpace::QxGuardedBorderSpace()
{
    std::memset(m_aBytes, 'Z', sizeof m_aBytes);
}

QxGuardedBorderSpace::~QxGuardedBorderSpace()
{
    AssertValid();
}

// One changed byte ends the process, also when called from the destructor.
void QxGuardedBorderSpace::AssertValid() const
{
    for (unsigned char byte : m_aBytes)
        qx_assert(byte == 'Z', "QxCommon", __LINE__);
}

QxTempLocale::QxTempLocale(char const* localeName) : m_hLocale((locale_t)0), m_hPrevious((locale_t)0)
{
    if (localeName)
        m_hLocale = newlocale(LC_ALL_MASK, localeName, (locale_t)0);
    // An unknown name leaves the thread's locale as it is.
    if (m_hLocale)
        m_hPrevious = uselocale(m_hLocale);
}

QxTempLocale::~QxTempLocale()
{
    if (m_hLocale) {
        // The previous locale goes back first, since a locale still in use must not be freed.
        // Nested guards must end in reverse order.
        uselocale(m_hPrevious);
        freelocale(m_hLocale);
    }
}

void QxDoubleToString(char* buffer, char const* format, double value)
{
    // Switches only this thread, so 1.5 is written with a point whatever the current locale; the
    // caller's buffer must hold the whole result.
    locale_t previous = uselocale(my_CLocale());
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    std::sprintf(buffer, format, value);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    uselocale(previous);
}

// "2.5mm" gives 2.5 and "2,5" gives 2. Null and unreadable text give 0, just like a real zero.
double QxStringToDouble(char const* text)
{
    if (!text)
        return 0.0;
    // atof: white space skipped, the longest valid prefix, 0 without one.
    return strtod_l(text, nullptr, my_CLocale());
}

QxSpxStack::QxSpxStack()
{
    N_inurbs((*this)());
}

QxSpxStack::~QxSpxStack()
{
    N_enurbs((*this)());
}

// 90 degrees becomes 0.5 times pi, about 1.5708; whole turns are kept, so 720 gives four pi.
double QxDegreesToRadians(double degrees)
{
    return (degrees / 180.0) * 3.141592653589793;
}
