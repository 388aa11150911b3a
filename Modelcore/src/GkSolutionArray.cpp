/*
 * Keeps solver answers as plain records in one growable buffer, and compares and prints single
 * answers. The array methods move records as raw bytes through two small helpers, so growing,
 * inserting and removing run no constructors or assignments on the stored records. Changes of
 * length go mostly through SetSize, which decides whether the present buffer is enough and zeroes
 * records that come into use. The buffer is either the array's own or one lent by the caller; a
 * flag tells them apart, and the first growth past a lent buffer moves the records to an owned
 * one. Requests too large to express leave the array unchanged, so callers inside the class check
 * the size again after asking for growth.
 */
#include "GkSolutionArray.h"

#include "gkos_math.h"
#include "gkos_memory.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The largest record count whose buffer, and the doubling that reaches it,
// can still be expressed in bytes.
const unsigned long kMaxRecords = ULONG_MAX / (2 * sizeof(GkSolution));

// Rounds up to 16 times a power of two: 0 and 16 give 16, 17 gives 32, 33 gives 64. The argument
// must not exceed kMaxRecords, or the doubling could wrap and the loop might not end.
unsigned long my_GrowthCapacity(unsigned long n)
{
    unsigned long cap = 16;
    while (cap < n)
        cap *= 2;
    return cap;
}

// Source and target may overlap, which InsertAt relies on when it shifts a tail upwards within one
// buffer. A count of zero touches neither pointer, so an empty array's null buffer may be passed.
void my_CopyRecords(GkSolution* to, const GkSolution* from, unsigned long count)
{
    if (count)
        memmove(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(GkSolution));
}

void my_ZeroRecords(GkSolution* at, unsigned long count)
{
    if (count)
        memset(static_cast<void*>(at), 0, count * sizeof(GkSolution));
}

// Receives the writes of a caller that indexes past the records in use.
GkSolution& my_Scratch()
{
    static GkSolution s_scratch;
    s_scratch = GkSolution();
    return s_scratch;
}

} // namespace

// ---- GkSolutionEnd --------------------------------------------------------

double& GkSolutionEnd::operator[](unsigned long i)
{
    GK_ASSERT(i <= 9);
    if (i > 9) {
        // Keep the caller's write inside nothing that matters.
        static double s_dScratch;
        s_dScratch = 0.0;
        return s_dScratch;
    }
    return m_dParameters[i];
}

double GkSolutionEnd::operator[](unsigned long i) const
{
    GK_ASSERT(i <= 9);
    if (i > 9)
        return 0.0;
    return m_dParameters[i];
}

// ---- GkSolution -----------------------------------------------------------

int my_are_sequential(double a, double b, double c)
{
    // Strict in both directions: (1, 2, 3) and (3, 2, 1) give 1, while (1, 1, 2) gives 0. A range
    // whose parameter runs downwards is therefore classified like one that runs upwards.
    return ((a < b && b < c) || (a > b && b > c)) ? 1 : 0;
}

// Places one end of the other solution against this one. The result is 0 for a match with a single
// value or a place within a range, -1 at this range's start, 1 at its end, -2 before the start, 2
// past the end, and 3 when no such relation holds.
long GkSolution::ClassifySolutionEnd(const GkSolution& other, int useStart) const
{
    if (m_lNumParameters != other.m_lNumParameters || m_lNumObjects != other.m_lNumObjects)
        return 3;
    // The record holds no more than five objects and ten parameters.
    unsigned long const objects = m_lNumObjects < 5 ? m_lNumObjects : 5;
    // Objects must agree in order as well as in identity; the same objects listed in another order
    // give 3.
    for (unsigned long i = 0; i < objects; ++i)
        if (m_pObjects[i] != other.m_pObjects[i])
            return 3;
    unsigned long const params = m_lNumParameters < 10 ? m_lNumParameters : 10;
    const GkSolutionEnd& e = useStart ? other.m_sStart : other.m_sEnd;

    if (m_lType == GK_ST_SINGLE_VALUE) {
        if (gkos_Fabs(m_sStart.m_dValue - e.m_dValue) > 1e-6)
            return 3;
        long result = 3;
        for (unsigned long j = 0; j < params; ++j) {
            double const s = m_sStart.m_dParameters[j];
            double const p = e.m_dParameters[j];
            // The tolerance grows with the parameter: about 1e-12 near 0 and 1e-9 at 999.
            if (gkos_Fabs(s - p) < 1e-12 * gkos_Fabs(1.0 + gkos_Fabs(s))) {
                result = 0;
                continue;
            }
            // Only the first parameter orders two single answers.
            if (j == 0)
                return s > p ? -2 : 2;
            return 3;
        }
        return result;
    }

    // Here 3 means that no parameter has decided yet. Each later parameter is checked against the
    // relation found so far, and the result is still 3 if none decides.
    long r = 3;
    for (unsigned long j = 0; j < params; ++j) {
        double const s = m_sStart.m_dParameters[j];
        double const t = m_sEnd.m_dParameters[j];
        double const p = e.m_dParameters[j];
        bool const atStart = gkos_Fabs(s - p) < 1e-6;
        bool const atEnd = gkos_Fabs(t - p) < 1e-6;
        // The range does not move in this parameter and the other end agrees with it, so it says
        // nothing about the position along the range.
        if (atStart && atEnd)
            continue;
        if (atStart) {
            if (r == -2 || r == 2 || r == 1)
                return 3;
            if (r == 3 || r == -1) {
                // Touching an end counts only if the solution values agree there too. With start
                // 0, end 1 and the other end at 0, equal values give -1 and values 0.1 apart give
                // 3.
                if (gkos_Fabs(m_sStart.m_dValue - e.m_dValue) > 1e-6)
                    return 3;
                r = -1;
            }
        } else if (atEnd) {
            if (r == -2 || r == 2 || r == -1)
                return 3;
            if (r == 3 || r == 1) {
                if (gkos_Fabs(m_sEnd.m_dValue - e.m_dValue) > 1e-6)
                    return 3;
                r = 1;
            }
        } else if (my_are_sequential(s, p, t)) {
            if (r != 3 && r != 0)
                return 3;
            // A place strictly inside is accepted only when the value matches at both ends, that
            // is, when the value is the same at either end of the range.
            if (gkos_Fabs(m_sStart.m_dValue - e.m_dValue) > 1e-6 || gkos_Fabs(m_sEnd.m_dValue - e.m_dValue) > 1e-6)
                return 3;
            r = 0;
        } else if (my_are_sequential(p, s, t)) {
            // Outside the range the values are not compared, only the parameters: start 2, end 5
            // and the other end at 1 give -2, and at 7 they give 2.
            if (r != 3 && r != -2)
                return 3;
            r = -2;
        } else if (my_are_sequential(s, t, p)) {
            if (r != 3 && r != 2)
                return 3;
            r = 2;
        } else {
            return 3;
        }
    }
    return r;
}

void GkSolution::Dump() const
{
    // Room for a value near the largest double in fixed notation.
    char text[1200];
    // The stored count may exceed the ten slots of the record, so it is limited before it is used
    // as an index.
    unsigned long const params = m_lNumParameters < 10 ? m_lNumParameters : 10;
    if (m_lType == GK_ST_SINGLE_VALUE) {
        snprintf(text, sizeof text, "Type - GK_ST_SINGLE_VALUE, Value - %16.16lf\n", m_sStart.m_dValue);
        gkos_WriteBuffer(text);
        gkos_WriteBuffer("\t       Parameters - ");
        for (unsigned long j = 0; j < params; ++j) {
            snprintf(text, sizeof text, "[%ld] = %16.16lf, ", (long)j, m_sStart.m_dParameters[j]);
            gkos_WriteBuffer(text);
        }
    } else {
        snprintf(text, sizeof text, "Type - GK_ST_RANGE_OF_VALUES, Start Value - %16.16lf,  End Value - %16.16lf\n",
                 m_sStart.m_dValue, m_sEnd.m_dValue);
        gkos_WriteBuffer(text);
        gkos_WriteBuffer("\t        Start Parameters -");
        for (unsigned long j = 0; j < params; ++j) {
            snprintf(text, sizeof text, "[%ld] = %16.16lf, ", (long)j, m_sStart.m_dParameters[j]);
            gkos_WriteBuffer(text);
        }
        gkos_WriteBuffer("\n");
        gkos_WriteBuffer("\t        End   Parameters -");
        for (unsigned long j = 0; j < params; ++j) {
            snprintf(text, sizeof text, "[%ld] = %16.16lf, ", (long)j, m_sEnd.m_dParameters[j]);
            gkos_WriteBuffer(text);
        }
    }
    gkos_WriteBuffer("\n");
    gkos_WriteBuffer("            Nodes = \n");
}

// ---- GkSolutionArray ------------------------------------------------------

void GkSolutionArray::my_TakeContext()
{
    // A block just made by this class's allocation already carries its
    // context; anything else (a local, a member) holds garbage there.
    if (!ClaimFreshBlock(this))
        m_pContext = nullptr;
}

GkSolutionArray::GkSolutionArray() : m_bUserArray(0), m_pData(nullptr), m_lSize(0), m_lAllocSize(0)
{
    my_TakeContext();
}

GkSolutionArray::GkSolutionArray(unsigned long capacity, GkSolution* buffer)
    : m_bUserArray(0), m_pData(nullptr), m_lSize(0), m_lAllocSize(0)
{
    my_TakeContext();
    if (buffer) {
        // The buffer stays the caller's: my_Release only forgets it. It must hold the full
        // capacity, as the loop below writes to every record, and it must outlive its use here.
        m_bUserArray = 1;
        m_pData = buffer;
        m_lAllocSize = capacity;
        for (unsigned long i = 0; i < capacity; ++i) {
            buffer[i].m_lNumParameters = 0;
            buffer[i].m_lNumObjects = 0;
            buffer[i].m_sStart = GkSolutionEnd();
            buffer[i].m_sEnd = GkSolutionEnd();
        }
        return;
    }
    // Reserves room without putting records into use. A capacity of 20 gives room for 32; a
    // capacity of 0 leaves no buffer at all.
    SetSize(capacity);
    m_lSize = 0;
}

GkSolutionArray::~GkSolutionArray()
{
    // Checked before the release, which clears the buffer pointer but leaves the counts and so
    // would break the rule being checked.
    AssertValid();
    my_Release();
}

// Records past the ones in use are not cleared here: a record is cleared or
// written as it comes into use (SetSize, InsertAt, Add), and clearing the
// whole growth reserve of every small array was a large part of its cost.
GkSolution* GkSolutionArray::my_Allocate(unsigned long count) const
{
    return static_cast<GkSolution*>(gkos_Malloc(count * sizeof(GkSolution), GetMemPool()));
}

// Leaves the size and capacity as they were, so the caller must set them to suit whatever buffer
// follows. Clearing the flag makes the next buffer count as the array's own.
void GkSolutionArray::my_Release()
{
    if (m_pData && !m_bUserArray)
        gkos_Free(m_pData, GetMemPool());
    m_pData = nullptr;
    m_bUserArray = 0;
}

void GkSolutionArray::AssertValid() const
{
    GkObject::AssertValid();
    if (!m_pData) {
        GK_ASSERT(m_lSize == 0);
        GK_ASSERT(m_lAllocSize == 0);
    } else {
        GK_ASSERT(m_lAllocSize >= m_lSize);
    }
}

void GkSolutionArray::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "GkSolutionArray size=%ld, alloc size=%ld  ", (long)m_lSize, (long)m_lAllocSize);
    gkos_WriteBuffer(text);
    GkObject::Dump();
    for (unsigned long i = 0; i < m_lSize; ++i) {
        snprintf(text, sizeof text, "\t[%ld] = ", (long)i);
        gkos_WriteBuffer(text);
        m_pData[i].Dump();
    }
}

// The reference points into the buffer and goes stale once the buffer is moved or freed, as by an
// Add to a full array. References given for bad indices all name the same scratch record, which is
// reset on each such call.
GkSolution& GkSolutionArray::operator[](unsigned long i)
{
    GK_ASSERT(i < m_lSize);
    if (i >= m_lSize)
        return my_Scratch();
    return m_pData[i];
}

GkSolution GkSolutionArray::GetAt(unsigned long i) const
{
    GK_ASSERT(i < m_lSize);
    if (i >= m_lSize)
        return GkSolution();
    return m_pData[i];
}

void GkSolutionArray::SetAt(unsigned long i, const GkSolution& solution)
{
    GK_ASSERT(i < m_lSize);
    if (i >= m_lSize)
        return;
    my_CopyRecords(m_pData + i, &solution, 1);
}

unsigned long GkSolutionArray::Add(const GkSolution& solution)
{
    unsigned long const index = m_lSize;
    // With room to spare the buffer stays put, so a solution that is one of this array's own
    // records can be copied directly.
    if (m_pData && m_lSize < m_lAllocSize) {
        my_CopyRecords(m_pData + index, &solution, 1);
        ++m_lSize;
    } else {
        SetAtGrow(index, solution);
    }
    return index;
}

void GkSolutionArray::SetAtGrow(unsigned long i, const GkSolution& solution)
{
    if (i >= m_lSize) {
        // The solution may be one of this array's own records: keep it safe
        // across a move of the buffer.
        GkSolution const copy = solution;
        // Tested before one is added: the largest index would wrap to a size of 0, and SetSize
        // would then free everything.
        if (i >= kMaxRecords) {
            GK_ASSERT(i < kMaxRecords);
            return;
        }
        // An index past the end leaves zeroed records in between: with 3 in use, setting index 5
        // makes the size 6 and zeroes records 3 and 4.
        SetSize(i + 1);
        if (i >= m_lSize)
            return;
        my_CopyRecords(m_pData + i, &copy, 1);
        return;
    }
    my_CopyRecords(m_pData + i, &solution, 1);
}

void GkSolutionArray::SetSize(unsigned long n)
{
    if (n == 0) {
        my_Release();
        m_lSize = 0;
        m_lAllocSize = 0;
        return;
    }
    if (n > kMaxRecords) {
        // No buffer of that many records can be expressed; nothing changes.
        GK_ASSERT(n <= kMaxRecords);
        return;
    }
    if (!m_pData) {
        unsigned long const cap = my_GrowthCapacity(n);
        m_pData = my_Allocate(cap);
        my_ZeroRecords(m_pData, n);
        m_bUserArray = 0;
        m_lAllocSize = cap;
        m_lSize = n;
        return;
    }
    if (n <= m_lAllocSize) {
        // Shrinking leaves old bytes behind the size, so records that come back into use are
        // cleared here.
        if (n > m_lSize)
            my_ZeroRecords(m_pData + m_lSize, n - m_lSize);
        m_lSize = n;
        return;
    }
    unsigned long const cap = my_GrowthCapacity(n);
    GK_ASSERT(cap >= m_lAllocSize);
    GkSolution* fresh = my_Allocate(cap);
    // The old buffer is read before it is released, and the release must come before the new
    // pointer is stored, or it would free the new buffer.
    my_CopyRecords(fresh, m_pData, m_lSize);
    my_ZeroRecords(fresh + m_lSize, n - m_lSize);
    my_Release();
    m_pData = fresh;
    m_lAllocSize = cap;
    m_lSize = n;
}

// Sets the capacity to exactly this count, without the rounding SetSize applies. Going below the
// size drops the last records: 6 in use and a request for 4 leaves the first 4.
void GkSolutionArray::SetDataSize(unsigned long n)
{
    if (n == m_lAllocSize)
        return;
    if (n > kMaxRecords) {
        GK_ASSERT(n <= kMaxRecords);
        return;
    }
    if (n == 0) {
        // A buffer of no records is no buffer.
        SetSize(0);
        return;
    }
    GkSolution* fresh = my_Allocate(n);
    // The size is cut before the copy, which would otherwise run past the end of the smaller
    // buffer.
    if (n < m_lAllocSize) {
        if (m_lSize > n)
            m_lSize = n;
    }
    if (m_pData) {
        my_CopyRecords(fresh, m_pData, m_lSize);
        my_Release();
    }
    m_pData = fresh;
    m_bUserArray = 0;
    m_lAllocSize = n;
}

void GkSolutionArray::InsertAt(unsigned long i, const GkSolution& solution, unsigned long count)
{
    // The solution may be one of this array's own records.
    GkSolution const copy = solution;
    if (i < m_lSize) {
        unsigned long const old = m_lSize;
        // Compared by subtraction, because the sum of the size and a huge count could wrap and
        // pass the test.
        if (count > kMaxRecords - old) {
            GK_ASSERT(count <= kMaxRecords - old);
            return;
        }
        SetSize(old + count);
        if (m_lSize != old + count)
            return;
        // With 5 records, inserting 3 at index 2 makes the size 8 and moves records 2 to 4 up to 5
        // to 7. The gap is then filled by the loop at the end.
        my_CopyRecords(m_pData + i + count, m_pData + i, old - i);
        my_ZeroRecords(m_pData + i, count);
    } else {
        if (i > kMaxRecords || count > kMaxRecords - i) {
            GK_ASSERT(i <= kMaxRecords && count <= kMaxRecords - i);
            return;
        }
        SetSize(i + count);
    }
    GK_ASSERT(i + count <= m_lSize);
    if (i + count > m_lSize)
        return;
    for (unsigned long k = 0; k < count; ++k)
        my_CopyRecords(m_pData + i + k, &copy, 1);
}

void GkSolutionArray::InsertAt(unsigned long i, const GkSolutionArray& other)
{
    unsigned long const n = other.m_lSize;
    if (n == 0)
        return;
    if (&other == this) {
        // Take the records out first: the insertion moves them.
        GkSolution* saved = static_cast<GkSolution*>(gkos_Calloc(n, sizeof(GkSolution), GetMemPool()));
        my_CopyRecords(saved, m_pData, n);
        // Opens the gap by inserting the first record n times; the copy that follows puts the real
        // run over those placeholders.
        InsertAt(i, saved[0], n);
        if (i + n <= m_lSize)
            my_CopyRecords(m_pData + i, saved, n);
        gkos_Free(saved, GetMemPool());
        return;
    }
    InsertAt(i, other.m_pData[0], n);
    if (i + n <= m_lSize)
        my_CopyRecords(m_pData + i, other.m_pData, n);
}

void GkSolutionArray::RemoveAt(unsigned long i, unsigned long count)
{
    // The count is tested first so that the subtraction cannot wrap.
    if (count > m_lSize || i > m_lSize - count) {
        GK_ASSERT(count <= m_lSize && i <= m_lSize - count);
        // Remove what there is of the run, nothing beyond it.
        if (i < m_lSize)
            m_lSize = i;
        return;
    }
    unsigned long const after = m_lSize - i - count;
    // Runs upwards so that each record is read before it is overwritten. With 6 records, removing
    // 2 at index 1 moves records 3 to 5 down to 1 to 3; the capacity stays as it was.
    for (unsigned long k = 0; k < after; ++k)
        my_CopyRecords(m_pData + i + k, m_pData + i + count + k, 1);
    m_lSize -= count;
}

void GkSolutionArray::Append(const GkSolutionArray& other)
{
    if (&other == this) {
        GK_ASSERT(&other != this);
        return;
    }
    unsigned long const old = m_lSize;
    if (other.m_lSize > kMaxRecords - old) {
        GK_ASSERT(other.m_lSize <= kMaxRecords - old);
        return;
    }
    SetSize(old + other.m_lSize);
    if (m_lSize != old + other.m_lSize)
        return;
    my_CopyRecords(m_pData + old, other.m_pData, other.m_lSize);
}

void GkSolutionArray::Copy(const GkSolutionArray& other)
{
    if (&other == this) {
        GK_ASSERT(&other != this);
        return;
    }
    // Copying an empty array also gives up this one's buffer, since a size of 0 releases it.
    SetSize(other.m_lSize);
    if (m_lSize != other.m_lSize)
        return;
    my_CopyRecords(m_pData, other.m_pData, other.m_lSize);
}
