/*
 * Exercises GkTA, a growable array template, through a thin subclass that exposes its capacity and
 * its caller-buffer flag. The first group of tests covers storage: when a buffer is allocated,
 * kept, dropped or replaced, and what its slots then hold. The second covers element operations
 * such as inserting, removing, searching and reordering. Make and Items convert between vectors
 * and arrays, so results compare as whole sequences. ReportCapture counts reports with code 1005,
 * so misuse is pinned down both by its number of reports and by the state it leaves.
 */
#include "GkTArray.h"

#include "GkContext.h"
#include "GkVector3d.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Reads the storage fields that the interface does not expose.
template <class T> struct TA : GkTA<T> {
    TA(unsigned long capacity, T* buffer, unsigned long size) : GkTA<T>(capacity, buffer, size) {}
    explicit TA(const GkContext& context) : GkTA<T>(context) {}
    // The base class depends on T, so the inherited fields are only found through this->.
    unsigned long Cap() const { return this->m_lAllocSize; }
    int User() const { return this->m_bUserArray; }
};

// Starts without a buffer and grows by Add, so a list of 1 to 16 values ends with capacity 16,
// which several tests rely on. An empty list leaves the array without a buffer.
template <class T> TA<T> Make(std::vector<T> const& values)
{
    TA<T> a(0, nullptr, 0);
    for (T v : values)
        a.Add(v);
    return a;
}

// Reads only indices below the size, so it adds no 1005 report to a capture that is counting.
template <class T> std::vector<T> Items(GkTA<T> const& a)
{
    std::vector<T> out;
    for (unsigned long i = 0; i < a.GetSize(); ++i)
        out.push_back(a.GetAt(i));
    return out;
}

using V = std::vector<int>;

// Asserts are reported under the header's family name.
bool NamesFamily(ReportCapture const& rc) { return rc.Text().find("GkTArray(") != std::string::npos; }

// ---- storage and lifecycle -----------------------------------------------

TEST(GkTArrayStorage, PlainEmptyArray)
{
    TA<int> a(0, nullptr, 0);
    EXPECT_EQ(0u, a.GetSize());
    EXPECT_EQ(0u, a.Cap());
    EXPECT_EQ(nullptr, a.GetDataArray());
    EXPECT_EQ(nullptr, a.GetContext());
    a.SetSize(1);
    EXPECT_EQ(16u, a.Cap());
    EXPECT_EQ(0, a[0]);
    EXPECT_EQ(0, a.User());
}

TEST(GkTArrayStorage, GrowthRuleFromSixteen)
{
    // The capacity doubles from 16 until the size fits: 17 needs 32, 33 needs 64, and 1000 needs
    // 1024. The pair 16 and 17 pins the edge where an exact fit must not grow.
    struct Case {
        unsigned long n, cap;
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {33, 64}, {1000, 1024}};
    for (auto const& c : cases) {
        TA<double> a(0, nullptr, 0);
        a.SetSize(c.n);
        EXPECT_EQ(c.cap, a.Cap()) << c.n;
        EXPECT_EQ(c.n, a.GetSize());
    }
    // Worked out from 16 each time, not from the old capacity.
    TA<int> b(0, nullptr, 0);
    // SetDataSize takes the capacity exactly, here 20. Growing to 21 then gives 32, where doubling
    // the old capacity would give 40; likewise 101 gives 128 and not 200.
    b.SetDataSize(20);
    b.SetSize(21);
    EXPECT_EQ(32u, b.Cap());
    TA<int> c(0, nullptr, 0);
    c.SetDataSize(100);
    c.SetSize(101);
    EXPECT_EQ(128u, c.Cap());
}

TEST(GkTArrayStorage, SizeLimit)
{
    ReportCapture rc;
    TA<char> a(0, nullptr, 0);
    a.SetSize(5);
    char* data = a.GetDataArray();
    // 100000000 is the first size refused. The refusal is one report, and size, capacity and
    // buffer stay as they were.
    a.SetSize(100000000);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_TRUE(NamesFamily(rc));
    EXPECT_EQ(5u, a.GetSize());
    EXPECT_EQ(16u, a.Cap());
    EXPECT_EQ(data, a.GetDataArray());

    // The largest accepted size. Doubling from 16 reaches 134217728 (16 times 2^23), so the
    // capacity may exceed the limit that holds for the size. Elements of type char keep this
    // allocation to 128 MiB.
    a.SetSize(99999999);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ(99999999u, a.GetSize());
    EXPECT_EQ(134217728u, a.Cap());
    a.RemoveAll();
}

TEST(GkTArrayStorage, CallerBufferUsedUntilOutgrown)
{
    int buffer[32];
    for (int i = 0; i < 32; ++i)
        buffer[i] = 100 + i;
    TA<int> a(32, buffer, 0);
    EXPECT_EQ(1, a.User());
    a.SetSize(32);
    EXPECT_EQ(buffer, a.GetDataArray());
    EXPECT_EQ(32u, a.Cap());
    EXPECT_EQ(1, a.User());
    for (int i = 0; i < 32; ++i)
        a[i] = i;
    // One element more than the caller's 32 slots moves the array to a buffer of its own with
    // capacity 64. The elements must be carried over, and the new slot 32 reads as zero.
    a.SetSize(33);
    EXPECT_NE(buffer, a.GetDataArray());
    EXPECT_EQ(0, a.User());
    EXPECT_EQ(64u, a.Cap());
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(i, a[i]);
    EXPECT_EQ(0, a[32]);
    a[0] = 77; // the caller buffer is no longer touched
    // The 0 was stored by the loop above while the array still used this buffer; the 77 went to
    // the new one.
    EXPECT_EQ(0, buffer[0]);
}

TEST(GkTArrayStorage, CallerBufferWrappedAsItStands)
{
    double buffer[4] = {1.5, 2.5, 3.5, 4.5};
    {
        // An initial size equal to the capacity adopts the caller's values without clearing them.
        TA<double> a(4, buffer, 4);
        EXPECT_EQ((std::vector<double>{1.5, 2.5, 3.5, 4.5}), Items(a));
        EXPECT_EQ(4u, a.Cap());
    }
    // Destroying the array leaves the caller buffer alone.
    EXPECT_EQ(1.5, buffer[0]);
    EXPECT_EQ(4.5, buffer[3]);
}

TEST(GkTArrayStorage, CallerBufferDroppedNotFreed)
{
    int buffer[8] = {1, 2, 3};
    TA<int> a(8, buffer, 3);
    // SetSize(0) gives up the buffer just as RemoveAll does, whereas ReSet keeps it. For a
    // caller's buffer that means forgetting the pointer and clearing the flag, with the contents
    // left unwritten.
    a.SetSize(0);
    EXPECT_EQ(nullptr, a.GetDataArray());
    EXPECT_EQ(0, a.User());
    EXPECT_EQ(0u, a.Cap());
    TA<int> b(8, buffer, 3);
    b.RemoveAll();
    EXPECT_EQ(nullptr, b.GetDataArray());
    EXPECT_EQ(0u, b.Cap());
    EXPECT_EQ(1, buffer[0]);
}

TEST(GkTArrayStorage, ConstructorWithoutBuffer)
{
    // Without a buffer the constructor rounds the requested capacity by the growth rule, 100 to
    // 128 and 27 to 32, unlike SetDataSize, which takes it exactly. Initial elements read as zero.
    TA<long> a(100, nullptr, 0);
    EXPECT_EQ(0u, a.GetSize());
    EXPECT_EQ(128u, a.Cap());
    TA<long> b(100, nullptr, 100);
    EXPECT_EQ(100u, b.GetSize());
    EXPECT_EQ(128u, b.Cap());
    for (unsigned long i = 0; i < 100; ++i)
        ASSERT_EQ(0, b[i]);
    TA<int> c(27, nullptr, 27);
    EXPECT_EQ(32u, c.Cap());
}

TEST(GkTArrayStorage, InitialSizeAboveCapacityStaysInBuffer)
{
    ReportCapture rc;
    int buffer[4] = {1, 2, 3, 4};
    // An initial size of 9 does not fit 4 slots: it is reported once, and the size must end up no
    // larger than the capacity. The checks leave open which size is chosen.
    TA<int> a(4, buffer, 9);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_LE(a.GetSize(), a.Cap());
    TA<int> b(4, nullptr, 9);
    EXPECT_LE(b.GetSize(), b.Cap());
    for (unsigned long i = 0; i < b.GetSize(); ++i)
        EXPECT_EQ(0, b[i]);
}

TEST(GkTArrayStorage, SetDataSize)
{
    TA<int> a(0, nullptr, 0);
    // The exact capacity 4 is outgrown by the fifth Add, and the growth rule then gives 16, not 8.
    a.SetDataSize(4);
    EXPECT_EQ(4u, a.Cap());
    for (int i = 0; i < 5; ++i)
        a.Add(i);
    EXPECT_EQ(16u, a.Cap());

    TA<int> b = Make<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // A capacity below the size cuts the elements off: ten become the first three. Asking for the
    // current capacity again must not reallocate, so the data pointer stays the same.
    b.SetDataSize(3);
    EXPECT_EQ((V{0, 1, 2}), Items(b));
    EXPECT_EQ(3u, b.Cap());
    int* data = b.GetDataArray();
    b.SetDataSize(3);
    EXPECT_EQ(data, b.GetDataArray());

    // Growing keeps the size and the elements, in an owned buffer.
    int buffer[2] = {7, 8};
    TA<int> c(2, buffer, 2);
    c.SetDataSize(5);
    EXPECT_EQ(0, c.User());
    EXPECT_EQ(5u, c.Cap());
    EXPECT_EQ((V{7, 8}), Items(c));

    // Capacity 0 empties the array, and the next Add starts over at 16.
    c.SetDataSize(0);
    EXPECT_EQ(0u, c.GetSize());
    EXPECT_EQ(0u, c.Cap());
    c.Add(1);
    EXPECT_EQ(16u, c.Cap());
}

TEST(GkTArrayStorage, SetDataSizeTooLargeIsRefused)
{
    ReportCapture rc;
    TA<int> a = Make<int>({1, 2});
    // This is 2^32, one more than 32 bits can hold. The refusal must come before the old buffer is
    // touched, so both elements and the capacity of 16 survive.
    a.SetDataSize(0x100000000UL);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ(16u, a.Cap());
    EXPECT_EQ((V{1, 2}), Items(a));
}

TEST(GkTArrayStorage, RegrowthZeroesSlots)
{
    TA<int> a(0, nullptr, 0);
    a.SetSize(10);
    for (int i = 0; i < 10; ++i)
        a[i] = i + 1;
    // Shrinking only lowers the size, so slots 3 to 9 still hold 4 to 10. Growing again within the
    // capacity has to clear them, or the old values would reappear.
    a.SetSize(3);
    a.SetSize(10);
    EXPECT_EQ((V{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}), Items(a));
}

// Every way an array comes to a larger buffer, over old slots past the size
// that hold stale elements, small buffers (taken from the freed-block lists)
// and large ones: the whole new buffer reads as the elements and zeros after
// them, as a cleared buffer with the elements copied in would.
TEST(GkTArrayStorage, GrowthLeavesElementsThenZeros)
{
    struct Case {
        const char* name;
        unsigned long stale; // elements written before the array is cut to kept
        unsigned long kept;
        int way;             // 0 SetSize, 1 Add, 2 Append, 3 Copy, 4 copy constructor, 5 caller buffer
        unsigned long to;    // the size asked for
    };
    // In the first case sixteen values -7 to -22 are written and the size is cut to 5. SetSize(20)
    // then needs a buffer of 32, which must hold -7 to -11 followed by 27 zeros; the eleven stale
    // values must not be carried over.
    const Case cases[] = {
        {"SetSize past the buffer", 16, 5, 0, 20},
        {"SetSize far past a large buffer", 600, 300, 0, 3000},
        {"Add past the buffer", 16, 16, 1, 17},
        {"Add past a large buffer", 512, 512, 1, 513},
        {"Append past the buffer", 16, 9, 2, 40},
        {"Append within the buffer", 32, 4, 2, 20},
        {"Append into an empty array", 0, 0, 2, 1000},
        {"Copy past the buffer", 16, 12, 3, 70},
        {"Copy within the buffer", 64, 10, 3, 50},
        {"copy constructor", 0, 0, 4, 300},
        {"caller buffer outgrown", 8, 8, 5, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long> other;
        for (unsigned long i = 0; i < c.to; ++i)
            other.push_back(1000 + (long)i);
        long buffer[8] = {};
        // Only way 5 starts in the caller's buffer; the other ways start with none.
        TA<long> a(c.way == 5 ? 8 : 0, c.way == 5 ? buffer : nullptr, 0);
        // Stale values are negative and the source values start at 1000, so a wrong slot shows
        // whether it holds leftovers, source data or zeros.
        for (unsigned long i = 0; i < c.stale; ++i)
            a.Add(-7 - (long)i);
        // RemoveLast lowers the size but leaves the buffer and its old values in place, which is
        // how the stale slots arise.
        while (a.GetSize() > c.kept)
            a.RemoveLast();
        std::vector<long> expected = Items(a);
        // For Append the source skips the first kept values so that the total comes to c.to: with
        // 9 kept and 40 asked for, it holds the 31 values 1009 to 1039. The other ways that use
        // the source take all of it.
        TA<long> source = Make(std::vector<long>(other.begin() + (c.way == 2 ? c.kept : 0), other.end()));
        TA<long>* grown = &a;
        std::unique_ptr<TA<long>> copied;
        if (c.way == 0) {
            a.SetSize(c.to);
            expected.resize(c.to, 0);
        } else if (c.way == 1 || c.way == 5) {
            a.Add(99);
            expected.push_back(99);
        } else if (c.way == 2) {
            a.Append(source);
            expected.insert(expected.end(), other.begin() + c.kept, other.end());
        } else if (c.way == 3) {
            a.Copy(source);
            expected = other;
        } else {
            // The copy constructor makes a second array, so the checks below follow grown to that
            // one; the unique_ptr keeps it alive until the end of the case.
            copied.reset(new TA<long>(source));
            grown = copied.get();
            expected = other;
        }
        ASSERT_EQ(expected.size(), grown->GetSize());
        ASSERT_GE(grown->Cap(), grown->GetSize());
        EXPECT_EQ(0, grown->User());
        // Copies the whole buffer through the raw pointer, because the slots past the size are
        // checked too and element access there would report.
        std::vector<long> slots(grown->GetDataArray(), grown->GetDataArray() + grown->Cap());
        expected.resize(grown->Cap(), 0);
        // Within the buffer the slots past the new size keep what they held.
        for (unsigned long i = c.to; (c.way == 2 || c.way == 3) && i < c.stale; ++i)
            expected[i] = -7 - (long)i;
        // For "Append within the buffer", 32 slots were written and 20 are now in use, so slots 20
        // to 31 must still hold -27 to -38. Where the buffer was outgrown, c.to is at least
        // c.stale, so the loop above changes nothing and zeros are expected.
        EXPECT_EQ(expected, slots);
    }
}

TEST(GkTArrayStorage, ReSetKeepsBufferRemoveAllDropsIt)
{
    TA<int> a(0, nullptr, 0);
    a.SetSize(20);
    for (int i = 0; i < 20; ++i)
        a[i] = 9;
    int* data = a.GetDataArray();
    // The size drops to 0 while the 32 slots stay allocated. The SetSize(5) that follows must
    // reuse them and still show zeros, although each held a 9.
    a.ReSet();
    EXPECT_EQ(0u, a.GetSize());
    EXPECT_EQ(32u, a.Cap());
    EXPECT_EQ(data, a.GetDataArray());
    a.SetSize(5);
    EXPECT_EQ(data, a.GetDataArray());
    EXPECT_EQ((V{0, 0, 0, 0, 0}), Items(a));
    a.RemoveAll();
    EXPECT_EQ(nullptr, a.GetDataArray());
    EXPECT_EQ(0u, a.Cap());
}

// ReSet clears the whole first element, also when it is wider than four bytes.
TEST(GkTArrayStorage, ReSetClearsWholeFirstElement)
{
    TA<GkVector3d> v(0, nullptr, 0);
    v.Add(GkVector3d(1.0, 2.0, 3.0));
    v.Add(GkVector3d(4.0, 5.0, 6.0));
    v.ReSet();
    // The size is 0 by now, so the slots are read through the raw pointer instead of by checked
    // access.
    GkVector3d const* raw = v.GetDataArray();
    EXPECT_EQ(0.0, raw[0].x);
    EXPECT_EQ(0.0, raw[0].y);
    EXPECT_EQ(0.0, raw[0].z);
    EXPECT_EQ(4.0, raw[1].x); // only the first element

    // The sign and exponent of -1.0 lie in its upper four bytes, so clearing only the lower four
    // on a little-endian machine would leave it unchanged. The signbit check also rules out -0.0,
    // which compares equal to 0.0.
    TA<double> d = Make<double>({-1.0, 2.0});
    d.ReSet();
    EXPECT_EQ(0.0, d.GetDataArray()[0]); // all eight bytes, not only four
    EXPECT_FALSE(std::signbit(d.GetDataArray()[0]));
    EXPECT_EQ(2.0, d.GetDataArray()[1]);

    // A buffer of fewer than four bytes is cleared only as far as it goes.
    char buffer[4] = {'a', 'b', 'c', 'd'};
    // The array covers two of the four chars, so 'c' lies outside it and must survive.
    TA<char> c(2, buffer, 2);
    c.ReSet();
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(0, buffer[1]);
    EXPECT_EQ('c', buffer[2]);
}

TEST(GkTArrayStorage, CopyWhole)
{
    TA<int> a = Make<int>({5, 6, 7, 8, 9});
    int* data = a.GetDataArray();
    // Three elements fit the existing 16 slots, so the buffer is reused and the capacity does not
    // shrink.
    a.Copy(Make<int>({1, 2, 3}));
    EXPECT_EQ((V{1, 2, 3}), Items(a));
    EXPECT_EQ(16u, a.Cap());
    EXPECT_EQ(data, a.GetDataArray());

    int buffer[32] = {4};
    TA<int> b(32, buffer, 1);
    TA<int> empty(0, nullptr, 0);
    // Copying an empty array drops the destination's buffer, while assigning one keeps it, as the
    // Assignment test shows.
    b.Copy(empty);
    EXPECT_EQ(0u, b.GetSize());
    EXPECT_EQ(nullptr, b.GetDataArray());
    EXPECT_EQ(0u, b.Cap());
    EXPECT_EQ(4, buffer[0]);
    b.Add(1);
    EXPECT_EQ(16u, b.Cap());

    TA<int> c(32, buffer, 0);
    TA<int> forty(0, nullptr, 0);
    for (int i = 0; i < 40; ++i)
        forty.Add(i);
    // Forty elements exceed the caller's 32 slots, so they go to an owned buffer of 64 and the
    // caller's first value stays 4.
    c.Copy(forty);
    EXPECT_EQ(64u, c.Cap());
    EXPECT_EQ(Items(forty), Items(c));
    EXPECT_EQ(4, buffer[0]);
}

TEST(GkTArrayStorage, CopyRange)
{
    TA<int> src = Make<int>({10, 11, 12, 13, 14, 15});
    TA<int> a = Make<int>({1});
    a.Copy(src, 2, 3);
    EXPECT_EQ((V{12, 13, 14}), Items(a));
    // A count of 0 or an empty source leaves the destination as it is and does not empty it,
    // unlike copying a whole empty array.
    a.Copy(src, 4, 0);
    EXPECT_EQ((V{12, 13, 14}), Items(a));
    TA<int> empty(0, nullptr, 0);
    a.Copy(empty, 0, 5);
    EXPECT_EQ((V{12, 13, 14}), Items(a));

    ReportCapture rc;
    TA<int> abc = Make<int>({1, 2, 3});
    // Five elements are asked for from index 1, but only two exist there. The range is cut to {2,
    // 3} with one report. A start equal to the size, as in the next call, gives two reports and
    // copies nothing.
    a.Copy(abc, 1, 5);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((V{2, 3}), Items(a)); // only the other's elements are read
    rc.Clear();
    a.Copy(abc, 3, 1);
    EXPECT_EQ(2, rc.Count(1005));
    EXPECT_EQ((V{2, 3}), Items(a));
}

TEST(GkTArrayStorage, CopyIntoItself)
{
    ReportCapture rc;
    TA<int> a = Make<int>({1, 2, 3, 4});
    int* data = a.GetDataArray();
    a.Copy(a);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((V{1, 2, 3, 4}), Items(a));
    EXPECT_EQ(data, a.GetDataArray());
    rc.Clear();
    // A range of the array itself is reported too, but still carried out: two elements from index
    // 1 leave {2, 3}.
    a.Copy(a, 1, 2);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((V{2, 3}), Items(a));
}

TEST(GkTArrayStorage, Assignment)
{
    int buffer[8];
    TA<int> a(8, buffer, 0);
    a.Add(1);
    a = Make<int>({4, 5, 6});
    EXPECT_EQ((V{4, 5, 6}), Items(a));
    EXPECT_EQ(buffer, a.GetDataArray()); // its own buffer, the caller's too

    TA<int> b = Make<int>({1, 2});
    int* data = b.GetDataArray();
    TA<int> empty(0, nullptr, 0);
    // Assigning an empty array only sets the size to 0; buffer and capacity stay.
    b = empty;
    EXPECT_EQ(0u, b.GetSize());
    EXPECT_EQ(16u, b.Cap());
    EXPECT_EQ(data, b.GetDataArray());

    GkContext ctx(1000, 200, 200, 200);
    TA<int> c(ctx);
    // Assignment moves elements only: the source has no context, yet the destination keeps its
    // own.
    c = Make<int>({3});
    EXPECT_EQ(&ctx, c.GetContext());
    EXPECT_EQ((V{3}), Items(c));
}

// Assigning an array to itself reports and keeps its elements.
TEST(GkTArrayStorage, SelfAssignmentKeepsElements)
{
    ReportCapture rc;
    TA<int> a = Make<int>({1, 2, 3});
    GkTA<int>& same = a;
    same = same;
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((V{1, 2, 3}), Items(a));
}

TEST(GkTArrayStorage, CopyConstructor)
{
    GkContext ctx(1000, 200, 200, 200);
    TA<int> a(ctx);
    for (int i = 1; i <= 5; ++i)
        a.Add(i);
    // The copy gets the elements in a buffer of its own but not the context, which must be null
    // even though the source has one.
    TA<int> b(a);
    EXPECT_EQ((V{1, 2, 3, 4, 5}), Items(b));
    EXPECT_EQ(nullptr, b.GetContext());
    EXPECT_NE(a.GetDataArray(), b.GetDataArray());
    EXPECT_EQ(16u, b.Cap());

    TA<int> empty(0, nullptr, 0);
    GkTA<int> c(empty);
    EXPECT_EQ(nullptr, c.GetDataArray());
    EXPECT_EQ(0u, c.GetSize());
}

TEST(GkTArrayStorage, ContextOnlyFromContextConstructor)
{
    GkContext ctx(1000, 200, 200, 200);
    GkTA<int>* inCtx = new (ctx) GkTA<int>(ctx);
    EXPECT_EQ(&ctx, inCtx->GetContext());
    inCtx->SetSize(40);
    delete inCtx;

    // Allocating in a context does not attach it: only the constructor that takes a context does,
    // so this array reports null. Both objects are released by plain delete.
    GkTA<int>* plain = new (ctx) GkTA<int>(0, nullptr, 0);
    EXPECT_EQ(nullptr, plain->GetContext());
    plain->Add(3);
    delete plain;
}

TEST(GkTArrayStorage, TypeIdAndKind)
{
    TA<int> a(0, nullptr, 0);
    TA<GkVector3d> b(0, nullptr, 0);
    TA<GkObject*> c(0, nullptr, 0);
    // The type id belongs to the template and not to the element type, so it cannot tell an int
    // array from a pointer array.
    EXPECT_EQ(12040, a.GetType());
    EXPECT_EQ(12040, b.GetType());
    EXPECT_EQ(12040, c.GetType());
    GkObject const& o = a;
    EXPECT_TRUE(o.IsKindOf(12040));
    EXPECT_TRUE(o.IsKindOf(11001));
    EXPECT_FALSE(o.IsKindOf(12041));
    EXPECT_FALSE(o.IsKindOf(0));
}

TEST(GkTArrayStorage, Dump)
{
    TA<int> a = Make<int>({1, 2, 3});
    ReportCapture rc;
    a.Dump();
    EXPECT_EQ("GkTArray size=3, alloc size=16    Type = 12040, Context =  \n", rc.Text());
}

TEST(GkTArrayStorage, ExhaustionLeavesArrayUnchanged)
{
    TA<int> a(0, nullptr, 0);
    // Size and capacity are both 16, so the next Add has to allocate.
    a.SetSize(16);
    a[3] = 7;
    int* data = a.GetDataArray();
    // Makes the next allocation fail. The count goes back to 0 right after the throw, since a
    // leftover failure would reach later allocations. Growth must obtain the new buffer before it
    // changes any field, or the checks on size, capacity and pointer would fail.
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(a.Add(1), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(16u, a.GetSize());
    EXPECT_EQ(16u, a.Cap());
    EXPECT_EQ(data, a.GetDataArray());
    EXPECT_EQ(7, a[3]);

    gkos_SetAllocationFailures(1);
    EXPECT_THROW(a.SetDataSize(40), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(16u, a.Cap());
    EXPECT_EQ(data, a.GetDataArray());
}

// ---- element operations ---------------------------------------------------

TEST(GkTArrayElements, AddGrowsFromSixteen)
{
    TA<int> a(0, nullptr, 0);
    // Add returns the index of the new element: 0 for the first, and 16 for the seventeenth, which
    // also doubles the capacity. Push returns the same.
    EXPECT_EQ(0u, a.Add(5));
    EXPECT_EQ(16u, a.Cap());
    for (int i = 1; i < 16; ++i)
        a.Add(i);
    EXPECT_EQ(16u, a.Add(99));
    EXPECT_EQ(32u, a.Cap());
    EXPECT_EQ(99, a[16]);
    EXPECT_EQ(5, a[0]);
    EXPECT_EQ(17u, a.Push(1));
}

TEST(GkTArrayElements, SetAtGrow)
{
    int x = 0;
    TA<int*> a(0, nullptr, 0);
    // Storing at index 10 of an empty array makes the size 11 and fills the gap, 0 to 9, with null
    // pointers.
    a.SetAtGrow(10, &x);
    EXPECT_EQ(11u, a.GetSize());
    EXPECT_EQ(16u, a.Cap());
    for (unsigned long i = 0; i < 10; ++i)
        EXPECT_EQ(nullptr, a[i]);
    EXPECT_EQ(&x, a[10]);

    TA<int> b = Make<int>({1, 2, 3, 4, 5});
    b.SetAtGrow(2, 9);
    EXPECT_EQ((V{1, 2, 9, 4, 5}), Items(b));

    ReportCapture rc;
    // Index 99999999 would need a size of 100000000, which is over the limit, so nothing is
    // stored.
    b.SetAtGrow(99999999, 7);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ(5u, b.GetSize());
}

TEST(GkTArrayElements, InsertAt)
{
    // An index past the end first pads with zeros: three elements, index 5 and two 9s give size 7
    // with zeros at 3 and 4. The padding happens even for a count of 0, so index 7 leaves seven
    // elements; within the size a count of 0 changes nothing.
    struct Case {
        V start;
        unsigned long index;
        int value;
        unsigned long count;
        V expect;
    } cases[] = {
        {{1, 2, 3}, 0, 9, 1, {9, 1, 2, 3}},
        {{1, 2, 3}, 1, 9, 2, {1, 9, 9, 2, 3}},
        {{1, 2, 3}, 5, 9, 2, {1, 2, 3, 0, 0, 9, 9}},
        {{}, 0, 1, 4, {1, 1, 1, 1}},
        {{1, 2, 3}, 7, 9, 0, {1, 2, 3, 0, 0, 0, 0}},
        {{1, 2, 3}, 1, 9, 0, {1, 2, 3}},
    };
    ReportCapture rc;
    for (auto const& c : cases) {
        TA<int> a = Make<int>(c.start);
        a.InsertAt(c.index, c.value, c.count);
        EXPECT_EQ(c.expect, Items(a)) << c.index << " " << c.count;
    }
    EXPECT_EQ(0, rc.Count(1005));

    // Shifting the tail past the old capacity keeps every element.
    TA<int> big(0, nullptr, 0);
    for (int i = 0; i < 16; ++i)
        big.Add(i);
    // The full 16 slots must grow to take 19 elements, and the tail moves up by 3: the old 0 lands
    // at index 3 and the old 15 at 18.
    big.InsertAt(0, -1, 3);
    EXPECT_EQ(19u, big.GetSize());
    EXPECT_EQ(-1, big[2]);
    EXPECT_EQ(0, big[3]);
    EXPECT_EQ(15, big[18]);
}

TEST(GkTArrayElements, InsertAtRefusedGrowthStoresNothing)
{
    ReportCapture rc;
    TA<int> a = Make<int>({1, 2, 3});
    // The three elements plus this count pass the size limit. The tail must not be shifted once
    // growth is refused, since there is no room for it. An index past the end, tried next, must
    // refuse in the same way.
    a.InsertAt(1, 9, 99999999);
    EXPECT_EQ(2, rc.Count(1005));
    EXPECT_EQ((V{1, 2, 3}), Items(a));
    rc.Clear();
    a.InsertAt(5, 9, 99999999);
    EXPECT_EQ(2, rc.Count(1005));
    EXPECT_EQ((V{1, 2, 3}), Items(a));
}

TEST(GkTArrayElements, RemoveAt)
{
    ReportCapture rc;
    TA<int> a = Make<int>({1, 2, 3, 4, 5});
    a.RemoveAt(1, 2);
    EXPECT_EQ((V{1, 4, 5}), Items(a));
    EXPECT_EQ(16u, a.Cap());

    TA<int> b = Make<int>({1, 2, 3, 4, 5});
    // An index equal to the size is accepted without a report when the count is 0.
    b.RemoveAt(5, 0);
    EXPECT_EQ((V{1, 2, 3, 4, 5}), Items(b));
    EXPECT_EQ(0, rc.Count(1005));

    // A count that runs past the end is reported and still taken off the size in full: 5 - 4
    // leaves one element. The next call removes more than there are and stops at 0.
    b.RemoveAt(3, 4);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((V{1}), Items(b));
    b.RemoveAt(0, 9);
    EXPECT_EQ(0u, b.GetSize());
}

TEST(GkTArrayElements, Append)
{
    TA<int> a(0, nullptr, 0);
    TA<int> empty(0, nullptr, 0);
    // Append returns the index where the appended elements begin, which is the old size: 0, 0 and
    // then 2. Appending nothing to an array without a buffer must not allocate one.
    EXPECT_EQ(0u, a.Append(empty));
    EXPECT_EQ(nullptr, a.GetDataArray());
    TA<int> two = Make<int>({7, 8});
    EXPECT_EQ(0u, a.Append(two));
    EXPECT_EQ(2u, a.Append(two));
    EXPECT_EQ((V{7, 8, 7, 8}), Items(a));
    EXPECT_EQ((V{7, 8}), Items(two));

    ReportCapture rc;
    EXPECT_EQ(4u, a.Append(a));
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((V{7, 8, 7, 8}), Items(a));
}

TEST(GkTArrayElements, FindAndAddUnique)
{
    int p = 0, q = 0, r = 0;
    TA<int*> a = Make<int*>({&p, &q, &p});
    unsigned long index = 42;
    // The first match wins, so the duplicate &p gives 0 and not 2. On a miss the index argument is
    // left untouched, hence the 42.
    EXPECT_EQ(1, a.FindElement(&p, index));
    EXPECT_EQ(0u, index);
    EXPECT_EQ(1, a.FindElement(&q, index));
    EXPECT_EQ(1u, index);
    index = 42;
    EXPECT_EQ(0, a.FindElement(&r, index));
    EXPECT_EQ(42u, index);
    EXPECT_EQ(0, a.AddUnique(&q));
    EXPECT_EQ(3u, a.GetSize());
    EXPECT_EQ(1, a.AddUnique(&r));
    EXPECT_EQ(&r, a[3]);

    TA<double> d = Make<double>({1.0, std::nan("")});
    // NaN is unequal to itself, so a search by equality does not find it even though it is stored.
    EXPECT_EQ(0, d.FindElement(std::nan(""), index));
    EXPECT_EQ(1, d.FindElement(1.0, index));
}

TEST(GkTArrayElements, FindCommonElements)
{
    TA<char> self = Make<char>({'x', 'z'});
    TA<char> other = Make<char>({'x', 'y', 'x'});
    TA<char> result = Make<char>({'q', 'q'});
    // The result lists the elements of other that occur in self, in other's order and with its
    // duplicates: 'x' matches twice, 'y' not at all. What the result held before is discarded.
    self.FindCommonElements(other, result);
    EXPECT_EQ((std::vector<char>{'x', 'x'}), Items(result));

    TA<char> pqr = Make<char>({'p', 'q', 'r'});
    TA<char> rspr = Make<char>({'r', 's', 'p', 'r'});
    pqr.FindCommonElements(rspr, result);
    EXPECT_EQ((std::vector<char>{'r', 'p', 'r'}), Items(result));

    TA<char> empty(0, nullptr, 0);
    pqr.FindCommonElements(empty, result);
    EXPECT_EQ(0u, result.GetSize());

    // A result that is one of the inputs is emptied first.
    pqr.FindCommonElements(rspr, pqr);
    EXPECT_EQ(0u, pqr.GetSize());
    TA<char> abc = Make<char>({'r'});
    abc.FindCommonElements(rspr, rspr);
    EXPECT_EQ(0u, rspr.GetSize());
}

TEST(GkTArrayElements, ReverseArray)
{
    ReportCapture rc;
    TA<int> a = Make<int>({1, 2, 3, 4, 5});
    // The end index is exclusive, so 1 to 4 reverses indices 1, 2 and 3.
    a.ReverseArray(1, 4);
    EXPECT_EQ((V{1, 4, 3, 2, 5}), Items(a));
    a.ReverseArray(0, 5);
    EXPECT_EQ((V{5, 2, 3, 4, 1}), Items(a));
    EXPECT_EQ(0, rc.Count(1005));

    TA<int> empty(0, nullptr, 0);
    empty.ReverseArray(0, 0);
    EXPECT_EQ(1, rc.Count(1005));
    rc.Clear();
    a.ReverseArray(3, 9); // end past the size: only the elements are touched
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((V{5, 2, 3, 1, 4}), Items(a));
}

TEST(GkTArrayElements, RotateArray)
{
    ReportCapture rc;
    TA<int> a = Make<int>({1, 2, 3, 4, 5});
    // Rotates to the left: the element at index 2 becomes the first, and the two before it move to
    // the end.
    a.RotateArray(2);
    EXPECT_EQ((V{3, 4, 5, 1, 2}), Items(a));
    TA<int> empty(0, nullptr, 0);
    empty.RotateArray(0);
    EXPECT_EQ(0, rc.Count(1005));

    TA<int> b = Make<int>({1, 2, 3, 4, 5});
    // The shift must be below the size. A full turn of 5 is refused with a report, and 7 is not
    // reduced to 2.
    b.RotateArray(5);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((V{1, 2, 3, 4, 5}), Items(b));
    rc.Clear();
    b.RotateArray(7);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((V{1, 2, 3, 4, 5}), Items(b));
}

TEST(GkTArrayElements, Transpose)
{
    ReportCapture rc;
    TA<int> a = Make<int>({1, 2, 3, 4, 5, 6});
    // The argument is the row length: rows 1 2 3 and 4 5 6, read column by column, give 1 4 2 5 3
    // 6.
    a.Transpose(3);
    EXPECT_EQ((V{1, 4, 2, 5, 3, 6}), Items(a));
    EXPECT_EQ(0, rc.Count(1005));

    TA<char> b = Make<char>({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'});
    // Nine elements do not divide into rows of 4. That is reported, the first eight are transposed
    // as two rows, and the odd 'i' stays last.
    b.Transpose(4);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ((std::vector<char>{'a', 'e', 'b', 'f', 'c', 'g', 'd', 'h', 'i'}), Items(b));

    rc.Clear();
    b.Transpose(0);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ(9u, b.GetSize());
}

TEST(GkTArrayElements, StackUse)
{
    TA<int> a(0, nullptr, 0);
    a.Push(1);
    a.Push(2);
    a.Push(3);
    int got = 0;
    EXPECT_EQ(1, a.Pop(got));
    EXPECT_EQ(3, got);
    EXPECT_EQ(1, a.Pop(got));
    EXPECT_EQ(2, got);
    EXPECT_EQ(1, a.Pop(got));
    EXPECT_EQ(1, got);
    ReportCapture rc;
    got = 77;
    // Pop on an empty array returns 0 without a report and leaves its argument alone, so it can
    // end a loop; RemoveLast on an empty array does report.
    EXPECT_EQ(0, a.Pop(got));
    EXPECT_EQ(77, got);
    EXPECT_EQ(16u, a.Cap()); // removals never shrink
    EXPECT_EQ(0, rc.Count(1005));

    a.RemoveLast();
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ(0u, a.GetSize());
}

TEST(GkTArrayElements, ReferencesAndCopies)
{
    TA<GkVector3d> a(0, nullptr, 0);
    a.Add(GkVector3d(1, 2, 3));
    a[0].x = 10.0;
    EXPECT_EQ(10.0, a.GetAt(0).x);
    GkVector3d copy = a.GetAt(0);
    copy.y = 20.0;
    GkTA<GkVector3d> const& ca = a;
    GkVector3d copy2 = ca[0];
    copy2.z = 30.0;
    EXPECT_EQ(20.0, copy.y);
    EXPECT_EQ(30.0, copy2.z);
    EXPECT_EQ(2.0, a.GetAt(0).y);
    EXPECT_EQ(3.0, a.GetAt(0).z);
    a.SetAt(0, GkVector3d(4, 5, 6));
    EXPECT_EQ(5.0, a.GetLast().y);
}

TEST(GkTArrayElements, OutOfRangeAccessStaysInBuffer)
{
    ReportCapture rc;
    TA<int> a = Make<int>({1, 2});
    a.SetSize(1);
    EXPECT_EQ(2, a[1]); // within the capacity: the slot all the same
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ(1u, a.GetSize());

    rc.Clear();
    // Index 100 is past the capacity of 16, so the write must not land in the buffer, and reading
    // the same index afterwards gives 0. Each of the four accesses here reports once.
    a[100] = 5;
    EXPECT_EQ(0, a.GetAt(100));
    a.SetAt(200, 5);
    GkTA<int> const& ca = a;
    EXPECT_EQ(0, ca[300]);
    EXPECT_EQ(4, rc.Count(1005));

    // With no buffer at all, reading the first or the last element must give zero and not follow
    // the null pointer.
    TA<double> none(0, nullptr, 0);
    EXPECT_EQ(0.0, none.GetAt(0));
    EXPECT_EQ(0.0, none.GetLast());
    EXPECT_TRUE(NamesFamily(rc));
}

} // namespace
