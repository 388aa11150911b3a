#include "GkBlendCurve.h"
#include "GkContext.h"
#include "GkInterface.h"
#include "GkSArray.h"
#include "GkVector3d.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// A record whose copy operations differ from a byte copy the way the tagged
// records of the kernel do: the copy constructor drops the tag, assignment
// copies the value and keeps the target's tag.
struct Tagged {
    Tagged(int v, int t) : value(v), tag(t) {}
    Tagged(const Tagged& other) : value(other.value), tag(0) {}
    Tagged& operator=(const Tagged& other)
    {
        value = other.value;
        return *this;
    }
    int value;
    int tag;
};

// The capacity, read from the dump text. A ReportCapture cannot be nested,
// so a test that holds one passes it in.
template <class T> unsigned long AllocSize(const GkSArray<T>& a, ReportCapture* outer = nullptr)
{
    if (!outer) {
        ReportCapture own;
        return AllocSize(a, &own);
    }
    size_t before = outer->pieces.size();
    a.Dump();
    std::string text;
    for (size_t i = before; i < outer->pieces.size(); ++i)
        text += outer->pieces[i];
    outer->pieces.resize(before);
    long size = -1, alloc = -1;
    EXPECT_EQ(sscanf(text.c_str(), "GkSArray size=%ld, alloc size=%ld", &size, &alloc), 2);
    EXPECT_EQ((unsigned long)size, a.GetSize());
    return (unsigned long)alloc;
}

// The array's records as a string of letters (0 shows as '0').
std::string Letters(const GkSArray<char>& a)
{
    std::string s;
    for (unsigned long i = 0; i < a.GetSize(); ++i)
        s += a[i] ? a[i] : '0';
    return s;
}

void Fill(GkSArray<char>& a, const char* letters)
{
    a.SetSize(0);
    for (const char* p = letters; *p; ++p)
        a.Add(*p);
}

TEST(GkSArray, EmptyArrayHasNoBufferAndNoContext)
{
    ReportCapture cap;
    GkSArray<int> a(0, nullptr, 0);
    EXPECT_EQ(a.GetSize(), 0u);
    EXPECT_EQ(AllocSize(a, &cap), 0u);
    EXPECT_EQ(a.GetDataArray(), nullptr);
    EXPECT_EQ(a.GetContext(), nullptr);
    a.SetSize(1);
    EXPECT_EQ(AllocSize(a, &cap), 16u);
    EXPECT_EQ(a[0], 0);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkSArray, GrowthRule)
{
    struct Case {
        unsigned long n, capacity;
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {33, 64}, {1000, 1024}};
    for (const Case& c : cases) {
        GkSArray<double> a(0, nullptr, 0);
        a.SetSize(c.n);
        EXPECT_EQ(a.GetSize(), c.n);
        EXPECT_EQ(AllocSize(a), c.capacity) << c.n;
        for (unsigned long i = 0; i < c.n; ++i)
            ASSERT_EQ(a[i], 0.0);
    }
    // Growth from an existing buffer is worked out from 16 again.
    GkSArray<double> b(0, nullptr, 0);
    b.SetSize(20);
    b[19] = 4.5;
    b.SetSize(65);
    EXPECT_EQ(AllocSize(b), 128u);
    EXPECT_EQ(b[19], 4.5);
    EXPECT_EQ(b[64], 0.0);
}

TEST(GkSArray, NoSizeLimitBelowTheCapacityField)
{
    ReportCapture cap;
    GkSArray<unsigned long> a(0, nullptr, 0);
    a.Add(7);
    // A hundred million records are not refused: the memory layer is asked
    // (and here answers as an exhausted heap would), the array is unchanged.
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(a.SetSize(100000000UL), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(cap.Count(1005), 0);
    EXPECT_EQ(a.GetSize(), 1u);
    EXPECT_EQ(AllocSize(a, &cap), 16u);
    EXPECT_EQ(a[0], 7ul);

    // Beyond 2^31 records the 32-bit capacity has no value: refused.
    a.SetSize(2147483649UL);
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(a.GetSize(), 1u);
    EXPECT_EQ(a[0], 7ul);
}

TEST(GkSArray, CallerBufferIsUsedUntilOutgrown)
{
    ReportCapture cap;
    unsigned long local[256];
    memset(local, 0xAB, sizeof local);
    {
        GkSArray<unsigned long> a(256, local, 0);
        EXPECT_EQ(a.GetDataArray(), local);
        for (unsigned long i = 0; i < 256; ++i)
            EXPECT_EQ(a.Add(i), i);
        EXPECT_EQ(a.GetDataArray(), local);
        EXPECT_EQ(AllocSize(a, &cap), 256u);
        a.Add(256);
        EXPECT_NE(a.GetDataArray(), local);
        EXPECT_EQ(AllocSize(a, &cap), 512u);
        for (unsigned long i = 0; i <= 256; ++i)
            ASSERT_EQ(a[i], i);
        // The caller's buffer is never touched again.
        a[0] = 99;
        EXPECT_EQ(local[0], 0ul);
    }
    EXPECT_EQ(local[255], 255ul);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkSArray, CallerBufferWithInitialRecords)
{
    int local[4] = {5, 6, 7, 8};
    {
        GkSArray<int> a(4, local, 3);
        EXPECT_EQ(a.GetSize(), 3u);
        EXPECT_EQ(a[2], 7);
        // Destroying the array leaves the caller's buffer alone.
    }
    EXPECT_EQ(local[3], 8);

    // A size above the capacity is reported and cut to the buffer.
    ReportCapture cap;
    GkSArray<int> b(4, local, 9);
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(b.GetSize(), 4u);

    // Without a buffer the records are zero and the buffer is owned.
    GkSArray<int> c(27, nullptr, 27);
    EXPECT_EQ(c.GetSize(), 27u);
    EXPECT_EQ(AllocSize(c, &cap), 32u);
    EXPECT_EQ(c[26], 0);
}

TEST(GkSArray, AddGrowsByDoubling)
{
    GkSArray<int> a(0, nullptr, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.Add(i * 3), (unsigned long)i);
    EXPECT_EQ(AllocSize(a), 16u);
    EXPECT_EQ(a.Add(48), 16u);
    EXPECT_EQ(AllocSize(a), 32u);
    EXPECT_EQ(a[16], 48);
    EXPECT_EQ(a[15], 45);
}

TEST(GkSArray, SizeChangesZeroNewSlots)
{
    GkSArray<char> a(0, nullptr, 0);
    Fill(a, "abcdefghij");
    char* buffer = a.GetDataArray();
    a.SetSize(3);
    a.SetSize(10);
    EXPECT_EQ(Letters(a), "abc0000000");
    EXPECT_EQ(a.GetDataArray(), buffer);

    GkSArray<char> b(0, nullptr, 0);
    b.SetSize(20);
    buffer = b.GetDataArray();
    b.ReSet();
    EXPECT_EQ(b.GetSize(), 0u);
    EXPECT_EQ(AllocSize(b), 32u);
    EXPECT_EQ(b.GetDataArray(), buffer);
    b.SetSize(5);
    EXPECT_EQ(b.GetDataArray(), buffer);
    EXPECT_EQ(Letters(b), "00000");
    b.SetSize(0);
    EXPECT_EQ(b.GetDataArray(), nullptr);
    EXPECT_EQ(AllocSize(b), 0u);
}

TEST(GkSArray, ResetWithinACallerBufferOfNoSlots)
{
    // A caller buffer of capacity 0 has no byte that ReSet may clear.
    char guard[2] = {'x', 'y'};
    GkSArray<char> a(0, guard, 0);
    a.ReSet();
    EXPECT_EQ(guard[0], 'x');
    a.Add('q');
    EXPECT_NE(a.GetDataArray(), guard);
    EXPECT_EQ(guard[0], 'x');
    EXPECT_EQ(Letters(a), "q");
}

TEST(GkSArray, RemoveAt)
{
    struct Case {
        unsigned long index, count;
        const char* after;
        int reports;
    } cases[] = {{1, 2, "ade", 0}, {5, 0, "abcde", 0}, {3, 4, "abcde", 1},
                 {0, 5, "", 0},    {4, 1, "abcd", 0},  {6, 0, "abcde", 1}};
    for (const Case& c : cases) {
        GkSArray<char> a(0, nullptr, 0);
        Fill(a, "abcde");
        ReportCapture cap;
        a.RemoveAt(c.index, c.count);
        EXPECT_EQ(Letters(a), c.after) << c.index << "," << c.count;
        EXPECT_EQ(cap.Count(1001), c.reports);
        EXPECT_EQ(cap.codes.size(), (size_t)c.reports);
        EXPECT_EQ(AllocSize(a, &cap), 16u);
        if (c.reports) {
            EXPECT_EQ(cap.Text().rfind("GkSArray(", 0), 0u) << cap.Text();
        }
    }
}

TEST(GkSArray, InsertAt)
{
    GkSArray<char> a(0, nullptr, 0);
    Fill(a, "abc");
    a.InsertAt(0, 'e', 1);
    EXPECT_EQ(Letters(a), "eabc");
    Fill(a, "abc");
    a.InsertAt(5, 'e', 2);
    EXPECT_EQ(Letters(a), "abc00ee");
    Fill(a, "abc");
    a.InsertAt(1, 'x', 3);
    EXPECT_EQ(Letters(a), "axxxbc");
    // Insertion that grows the buffer keeps the records around the gap.
    Fill(a, "abcdefghijklmnop");
    a.InsertAt(8, 'z', 2);
    EXPECT_EQ(Letters(a), "abcdefghzzijklmnop");
    EXPECT_EQ(AllocSize(a), 32u);
}

TEST(GkSArray, AppendCopiesBytesAndReturnsTheNewSize)
{
    ReportCapture cap;
    GkSArray<char> a(0, nullptr, 0), b(0, nullptr, 0), empty(0, nullptr, 0);
    Fill(a, "ab");
    Fill(b, "cde");
    EXPECT_EQ(a.Append(b), 5u);
    EXPECT_EQ(Letters(a), "abcde");
    EXPECT_EQ(Letters(b), "cde");
    EXPECT_EQ(a.Append(empty), 5u);

    GkSArray<char> none(0, nullptr, 0);
    EXPECT_EQ(none.Append(empty), 0u);
    EXPECT_EQ(none.GetDataArray(), nullptr);
    EXPECT_TRUE(cap.codes.empty());

    // An array appended to itself is reported; its records are repeated
    // within its own buffer.
    a.Append(a);
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(Letters(a), "abcdeabcde");
}

TEST(GkSArray, ReadsAreCopiesAndTheReferenceWrites)
{
    GkSArray<Tagged> a(0, nullptr, 0);
    a.Add(Tagged(1, 11));
    a.Add(Tagged(2, 12));
    a.Add(Tagged(3, 13));
    const GkSArray<Tagged>& ca = a;

    Tagged third = a.GetAt(2);
    EXPECT_EQ(third.value, 3);
    third.value = 30;
    EXPECT_EQ(a[2].value, 3);

    Tagged last = a.GetLast();
    EXPECT_EQ(last.value, 3);
    last.value = 40;
    Tagged viaConst = ca[2];
    EXPECT_EQ(viaConst.value, 3);

    a[1].value = 20;
    EXPECT_EQ(a.GetAt(1).value, 20);

    a.SetAt(0, Tagged(9, 99));
    EXPECT_EQ(a.GetSize(), 3u);
    EXPECT_EQ(a[0].value, 9);
    EXPECT_EQ(AllocSize(a), 16u);
}

TEST(GkSArray, RecordCopyOperationsAreUsedWhereTheyBelong)
{
    GkSArray<Tagged> a(0, nullptr, 0);
    // Add assigns onto a fresh zero slot: the slot's tag (none) stays.
    a.Add(Tagged(1, 7));
    EXPECT_EQ(a[0].value, 1);
    EXPECT_EQ(a[0].tag, 0);
    a[0].tag = 5;
    // SetAt and SetAtGrow assign: the target keeps its tag.
    a.SetAt(0, Tagged(2, 8));
    EXPECT_EQ(a[0].value, 2);
    EXPECT_EQ(a[0].tag, 5);
    a.SetAtGrow(0, Tagged(3, 8));
    EXPECT_EQ(a[0].tag, 5);
    a.SetAtGrow(3, Tagged(4, 8));
    EXPECT_EQ(a.GetSize(), 4u);
    EXPECT_EQ(a[1].value, 0);
    EXPECT_EQ(a[3].value, 4);
    EXPECT_EQ(a[3].tag, 0);
    a.InsertAt(1, Tagged(6, 8), 1);
    EXPECT_EQ(a[1].value, 6);
    EXPECT_EQ(a[1].tag, 0);
    // Copies read out are made by the copy constructor: no tag.
    EXPECT_EQ(a.GetAt(0).tag, 0);
    EXPECT_EQ(a.GetLast().tag, 0);
    // Append and whole-array assignment copy bytes: tags come along.
    GkSArray<Tagged> b(0, nullptr, 0);
    b.Append(a);
    EXPECT_EQ(b[0].tag, 5);
    GkSArray<Tagged> c(0, nullptr, 0);
    c = a;
    EXPECT_EQ(c[0].tag, 5);
    EXPECT_EQ(c[0].value, 3);
}

TEST(GkSArray, OutOfRangeAccessIsReportedAndStaysInTheRecords)
{
    GkSArray<int> a(0, nullptr, 0);
    a.SetSize(3);
    a[0] = 1;
    a[1] = 2;
    a[2] = 3;
    a.SetSize(2); // slot 2 keeps its bytes beyond the size
    const GkSArray<int>& ca = a;
    ReportCapture cap;
    EXPECT_EQ(a.GetAt(2), 0);
    EXPECT_EQ(ca[2], 0);
    a.SetAt(2, 77);
    a[40] = 55;
    EXPECT_EQ(cap.Count(1005), 4);
    EXPECT_EQ(cap.Text().rfind("GkSArray(", 0), 0u);
    EXPECT_EQ(a.GetDataArray()[2], 3);
    a.SetSize(3);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(a[0], 1);

    GkSArray<int> empty(0, nullptr, 0);
    cap.Clear();
    EXPECT_EQ(empty.GetLast(), 0);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(cap.Count(1005), 2);
}

TEST(GkSArray, AssignmentKeepsContextAndBuffer)
{
    GkContext ctx(1000, 200, 200, 200);
    GkContext other(1000, 200, 200, 200);
    ReportCapture cap;
    GkSArray<int> source(other);
    for (int i = 0; i < 20; ++i)
        source.Add(i + 100);

    // Into an empty array: owned storage by the growth rule, own copies.
    GkSArray<int>* target = new (ctx) GkSArray<int>(ctx);
    *target = source;
    EXPECT_EQ(target->GetSize(), 20u);
    EXPECT_EQ(AllocSize(*target, &cap), 32u);
    EXPECT_NE(target->GetDataArray(), source.GetDataArray());
    EXPECT_EQ(target->GetContext(), &ctx);
    source[4] = -1;
    EXPECT_EQ((*target)[4], 104);

    // Records that fit stay in the target's buffer.
    int* buffer = target->GetDataArray();
    GkSArray<int> small(0, nullptr, 0);
    small.Add(5);
    *target = small;
    EXPECT_EQ(target->GetDataArray(), buffer);
    EXPECT_EQ(target->GetSize(), 1u);
    EXPECT_EQ((*target)[0], 5);

    // An empty source leaves the target empty; it keeps its buffer.
    GkSArray<int> empty(0, nullptr, 0);
    *target = empty;
    EXPECT_EQ(target->GetSize(), 0u);
    EXPECT_EQ(target->GetDataArray(), buffer);

    // Assigning an array to itself changes nothing.
    *target = source;
    GkSArray<int>& same = *target;
    *target = same;
    EXPECT_EQ(target->GetSize(), 20u);
    EXPECT_EQ((*target)[19], 119);
    EXPECT_EQ((*target)[0], 100);
    EXPECT_TRUE(cap.codes.empty());
    delete target;
}

TEST(GkSArray, AssignmentOutOfMemoryKeepsTheFormerRecords)
{
    GkSArray<int> target(0, nullptr, 0), source(0, nullptr, 0);
    target.Add(1);
    target.Add(2);
    source.SetSize(40);
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(target = source, std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(target.GetSize(), 2u);
    EXPECT_EQ(target[0], 1);
    EXPECT_EQ(target[1], 2);
}

TEST(GkSArray, GrowthOutOfMemoryLeavesTheArray)
{
    GkSArray<int> a(0, nullptr, 0);
    for (int i = 0; i < 16; ++i)
        a.Add(i);
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(a.Add(16), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(a.GetSize(), 16u);
    EXPECT_EQ(AllocSize(a), 16u);
    EXPECT_EQ(a[15], 15);
}

TEST(GkSArray, ContextsAndHeapArrays)
{
    GkContext ctx(1000, 200, 200, 200);
    GkSArray<int>* inContext = new (ctx) GkSArray<int>(ctx);
    EXPECT_EQ(inContext->GetContext(), &ctx);
    inContext->SetSize(40);
    delete inContext;

    // The constructor from capacity, buffer and size clears the context.
    GkSArray<int>* plain = new (ctx) GkSArray<int>(0, nullptr, 0);
    EXPECT_EQ(plain->GetContext(), nullptr);
    plain->Add(3);
    delete plain;
}

TEST(GkSArray, TypeAndDump)
{
    GkSArray<GkVector3d> a(0, nullptr, 0);
    GkSArray<unsigned long> b(0, nullptr, 0);
    EXPECT_EQ(a.GetType(), 12040);
    EXPECT_EQ(b.GetType(), 12040);
    EXPECT_TRUE(a.IsKindOf(12040));
    EXPECT_TRUE(a.IsKindOf(11001));
    EXPECT_FALSE(a.IsKindOf(12055));
    EXPECT_FALSE(a.IsKindOf(12003));

    b.SetSize(3);
    ReportCapture cap;
    b.Dump();
    EXPECT_EQ(cap.Text(), "GkSArray size=3, alloc size=16    Type = 12040, Context =  \n");

    GkContext ctx(1000, 200, 200, 200);
    GkSArray<int> c(ctx);
    cap.Clear();
    c.Dump();
    EXPECT_EQ(cap.Text(), "GkSArray size=0, alloc size=0    Type = 12040, Context =   Memory Pool =  \n");
}

// ---- the blend points of a blend curve --------------------------------------

GkVector3d V(double x, double y, double z) { return GkVector3d(x, y, z); }

TEST(GkSArray, BlendPointsStoredInFreshSlotsOwnTheirDerivatives)
{
    ReportCapture cap;
    GkSArray<GkBlendPoint> points(0, nullptr, 0);
    points.SetSize(1); // a zero slot, never constructed
    GkBlendPoint& seed = points[0];
    // A zero slot assigned from a zero slot becomes an empty station.
    GkSArray<GkBlendPoint> zeros(0, nullptr, 0);
    zeros.SetSize(1);
    seed = zeros[0];
    seed.m_dWeight = 2.0;
    seed.m_vPoint = V(1, 2, 3);
    seed.m_lContinuity = 2;
    seed.m_aDerivs.Add(V(1, 0, 0));
    seed.m_aDerivs.Add(V(0, 2, 0));
    EXPECT_EQ(seed.m_aDerivs.GetContext(), nullptr);

    // Add and SetAtGrow assign into fresh zero slots.
    GkSArray<GkBlendPoint> curve(0, nullptr, 0);
    GkBlendPoint copy = points.GetAt(0);
    EXPECT_EQ(curve.Add(copy), 0u);
    curve.SetAtGrow(2, copy);
    EXPECT_EQ(curve.GetSize(), 3u);
    EXPECT_EQ(curve[0].m_aDerivs.GetSize(), 2u);
    EXPECT_EQ(curve[2].m_aDerivs.GetSize(), 2u);
    EXPECT_NE(curve[0].m_aDerivs.GetDataArray(), copy.m_aDerivs.GetDataArray());
    EXPECT_NE(curve[0].m_aDerivs.GetDataArray(), curve[2].m_aDerivs.GetDataArray());
    EXPECT_EQ(curve[2].m_dWeight, 2.0);
    EXPECT_EQ(curve[2].m_vPoint.z, 3.0);

    // The const reads hand out copies with lists of their own.
    {
        const GkSArray<GkBlendPoint>& read = curve;
        GkBlendPoint out = read[0];
        out.m_aDerivs[0] = V(9, 9, 9);
        EXPECT_EQ(curve[0].m_aDerivs[0].x, 1.0);
        GkBlendPoint gap = read[1];
        EXPECT_EQ(gap.m_aDerivs.GetSize(), 0u);
    }
    EXPECT_TRUE(cap.codes.empty());

    curve[0].m_aDerivs.SetSize(0);
    curve[2].m_aDerivs.SetSize(0);
    points[0].m_aDerivs.SetSize(0);
}

// ---- the targets of a fillet request ----------------------------------------

TEST(GkSArray, FilletTargetsKeepTheTagOfTheirSlot)
{
    char marks[2];
    GkAttribute* tag1 = reinterpret_cast<GkAttribute*>(&marks[0]);
    GkAttribute* tag2 = reinterpret_cast<GkAttribute*>(&marks[1]);
    CFilletTarget t;
    t.TagAttribute = tag1;
    t.EdgeIndex = 4;
    t.SelectionPoint = GkVector3d(1, 2, 3);

    GkSArray<CFilletTarget> targets(0, nullptr, 0);
    targets.Add(t);
    targets.SetAtGrow(2, t);
    EXPECT_EQ(targets[0].EdgeIndex, 4u);
    EXPECT_EQ(targets[0].TagAttribute, nullptr); // a fresh slot has none
    EXPECT_EQ(targets[2].TagAttribute, nullptr);
    EXPECT_EQ(targets[1].EdgeIndex, 0u);

    targets[0].TagAttribute = tag2;
    t.EdgeIndex = 9;
    targets.SetAtGrow(0, t);
    EXPECT_EQ(targets[0].EdgeIndex, 9u);
    EXPECT_EQ(targets[0].TagAttribute, tag2);

    // Copies read out carry no tag; Append carries the tags as they are.
    const GkSArray<CFilletTarget>& read = targets;
    CFilletTarget out = read[0];
    EXPECT_EQ(out.EdgeIndex, 9u);
    EXPECT_EQ(out.SelectionPoint.z, 3.0);
    EXPECT_EQ(out.TagAttribute, nullptr);
    GkSArray<CFilletTarget> more(0, nullptr, 0);
    more.Append(targets);
    EXPECT_EQ(more[0].TagAttribute, tag2);
}

} // namespace
