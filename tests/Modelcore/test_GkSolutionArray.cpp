/*
 * Checks a solution record, the classification of one solution against another, the dump text, and
 * the growable array that holds such records. The helpers Single and Range build the inputs,
 * AllZero compares a record with zero bytes, and AllocSize reads the capacity out of the array's
 * dump. A ReportCapture collects what the code under test reports, and tests count code 1005 in it
 * to tell a refused call from an accepted one. Since captures cannot be nested, a test that holds
 * one hands it to AllocSize. Tests that make allocation fail switch the failure off again before
 * they go on.
 */
#include "GkSolutionArray.h"
#include "../../Modelcore/src/GkSolutionRoomInternal.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(GkSolutionArray, SolutionEndStartsZeroAndIndexesParameters)
{
    GkSolutionEnd end;
    EXPECT_EQ(end.m_dValue, 0.0);
    for (unsigned long i = 0; i < 10; ++i)
        EXPECT_EQ(end[i], 0.0);
    end[0] = 1.5;
    end[9] = -2.0;
    GkSolutionEnd const& c = end;
    EXPECT_EQ(c[0], 1.5);
    EXPECT_EQ(c[9], -2.0);
    EXPECT_EQ(end.m_dParameters[9], -2.0);
    // One value and ten parameters make eleven doubles, so an added member or a virtual function
    // would break this check.
    EXPECT_EQ(sizeof(GkSolutionEnd), 11 * sizeof(double));
}

TEST(GkSolutionArray, SolutionEndIndexAboveNineAsserts)
{
    ReportCapture cap;
    GkSolutionEnd end;
    // Index 10 is the first one past the last parameter. The write goes through the non-const
    // operator and the read of index 11 through the const one, which accounts for the two reports
    // counted below.
    end[10] = 5.0;
    GkSolutionEnd const& c = end;
    EXPECT_EQ(c[11], 0.0);
    EXPECT_EQ(cap.Count(1005), 2);
    EXPECT_NE(cap.Text().find("GkSolutionArray("), std::string::npos);
    EXPECT_NE(cap.Text().find("GK_ASSERT"), std::string::npos);
    // The stray write landed in nothing of the record.
    EXPECT_EQ(end.m_dValue, 0.0);
    for (unsigned long i = 0; i < 10; ++i)
        EXPECT_EQ(end[i], 0.0);
}

// ---- solutions and the solution array -------------------------------------

#include "GkContext.h"
#include "gkos_memory.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// The capacity, read from the array's dump. A ReportCapture cannot be
// nested, so a test that holds one passes it in.
unsigned long AllocSize(const GkSolutionArray& a, ReportCapture* outer = nullptr)
{
    // The second call receives a non-null capture, so the recursion is one level deep.
    if (!outer) {
        ReportCapture own;
        return AllocSize(a, &own);
    }
    // Marks where the dump's pieces begin. Text the test captured earlier stays out of the parse,
    // and the resize afterwards removes the dump again, so a later look at the captured text does
    // not see it.
    size_t const before = outer->pieces.size();
    a.Dump();
    std::string text;
    for (size_t i = before; i < outer->pieces.size(); ++i)
        text += outer->pieces[i];
    outer->pieces.resize(before);
    size_t const at = text.find("alloc size=");
    // Without this exit, npos + 11 would wrap round to 10 and the number would be read from
    // unrelated text. 999999 matches no capacity expected here, so the calling check fails.
    if (at == std::string::npos)
        return 999999;
    // The label is 11 characters long. stoul stops at the first character that is no digit, so
    // "alloc size=16    Type" gives 16.
    return std::stoul(text.substr(at + 11));
}

// Builds a solution that has its data in the start end alone. p1 is stored even when params is 1,
// so a test that wants the second parameter to count must pass 2.
GkSolution Single(double value, double p0, double p1 = 0.0, unsigned long params = 1)
{
    GkSolution s;
    s.m_lType = GK_ST_SINGLE_VALUE;
    s.m_lNumParameters = params;
    s.m_sStart.m_dValue = value;
    s.m_sStart[0] = p0;
    s.m_sStart[1] = p1;
    return s;
}

// Builds a one-parameter range with the same value at both ends. p0 may be larger than p1, which
// gives a range running backwards.
GkSolution Range(double value, double p0, double p1)
{
    GkSolution s;
    s.m_lType = GK_ST_RANGE_OF_VALUES;
    s.m_lNumParameters = 1;
    s.m_sStart.m_dValue = value;
    s.m_sEnd.m_dValue = value;
    s.m_sStart[0] = p0;
    s.m_sEnd[0] = p1;
    return s;
}

// Compares bytes, not fields: padding counts too, and a field holding -0.0 fails although it
// equals 0.0.
bool AllZero(const GkSolution& s)
{
    // The reference record is built once, on the first call, and by memset, so the comparison does
    // not depend on what the constructor sets.
    static const GkSolution zero = []() {
        GkSolution z;
        memset(static_cast<void*>(&z), 0, sizeof z);
        return z;
    }();
    return memcmp(&s, &zero, sizeof s) == 0;
}

} // namespace

TEST(GkSolutionArray, SolutionStartsEmpty)
{
    GkSolution s;
    EXPECT_EQ(s.m_lType, 0);
    EXPECT_EQ(s.m_lNumParameters, 0u);
    EXPECT_EQ(s.m_lNumObjects, 0u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.m_pObjects[i], nullptr);
        EXPECT_EQ(s.m_pNodes[i], nullptr);
    }
    EXPECT_EQ(s.m_sStart.m_dValue, 0.0);
    EXPECT_EQ(s.m_sEnd[9], 0.0);
    // The byte comparison also covers what the checks above leave out, such as the type and the
    // middle parameters.
    EXPECT_TRUE(AllZero(s));
}

TEST(GkSolutionArray, TypeAndEmptyArray)
{
    GkSolutionArray a;
    EXPECT_EQ(a.GetType(), 12020);
    EXPECT_TRUE(a.IsKindOf(12020));
    EXPECT_TRUE(a.IsKindOf(11001));
    // 12040 is the type number GkSArray reports; the solution array does not count as one of
    // those.
    EXPECT_FALSE(a.IsKindOf(12040));
    EXPECT_EQ(a.GetSize(), 0u);
    EXPECT_EQ(a.GetDataArray(), nullptr);
    EXPECT_EQ(a.GetContext(), nullptr);
    EXPECT_EQ(AllocSize(a), 0u);
}

TEST(GkSolutionArray, CallerBufferIsUsedInPlaceThenLeft)
{
    ReportCapture cap;
    GkSolution buffer[10];
    // Serves as a recognisable pointer value; the test compares it and does not read through it.
    GkObject* marker = reinterpret_cast<GkObject*>(&cap);
    // Every record is made dirty first, so that fields the constructor clears can be told from
    // fields it leaves.
    for (int i = 0; i < 10; ++i) {
        buffer[i].m_lType = 7;
        buffer[i].m_lNumParameters = 4;
        buffer[i].m_lNumObjects = 2;
        buffer[i].m_pObjects[0] = marker;
        buffer[i].m_sStart.m_dValue = 5.0;
        buffer[i].m_sEnd[3] = 6.0;
    }
    {
        GkSolutionArray a(10, buffer);
        // Counts and ends cleared; kind and object slots left as they were.
        EXPECT_EQ(buffer[3].m_lNumParameters, 0u);
        EXPECT_EQ(buffer[3].m_lNumObjects, 0u);
        EXPECT_EQ(buffer[3].m_sStart.m_dValue, 0.0);
        EXPECT_EQ(buffer[3].m_sEnd[3], 0.0);
        EXPECT_EQ(buffer[3].m_lType, 7);
        EXPECT_EQ(buffer[3].m_pObjects[0], marker);
        EXPECT_EQ(a.GetSize(), 0u);
        EXPECT_EQ(AllocSize(a, &cap), 10u);

        // Ten adds fill the buffer exactly, and each returns the index of the record it stored.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(a.Add(Single(i, 0.1 * i)), (unsigned long)i);
        EXPECT_EQ(a.GetDataArray(), buffer);
        EXPECT_EQ(buffer[9].m_sStart.m_dValue, 9.0);

        // The eleventh record no longer fits, so the records move to an owned buffer. Its capacity
        // comes from the rule that starts at 16, not from doubling the caller's 10 to 20.
        EXPECT_EQ(a.Add(Single(10.0, 1.0)), 10u);
        EXPECT_NE(a.GetDataArray(), buffer);
        EXPECT_EQ(AllocSize(a, &cap), 16u);
        EXPECT_EQ(a.GetSize(), 11u);
        for (unsigned long i = 0; i < 11; ++i)
            EXPECT_EQ(a[i].m_sStart.m_dValue, (double)i);
        // The caller's records stay as they were at the move.
        a[0].m_sStart.m_dValue = -1.0;
        EXPECT_EQ(buffer[0].m_sStart.m_dValue, 0.0);
    }
    // Destruction freed only the owned buffer (the sanitizer would object
    // to freeing the caller's).
    EXPECT_EQ(buffer[9].m_sStart.m_dValue, 9.0);
    EXPECT_EQ(cap.Count(1005), 0);
}

// An array on a room left unmade holds, record for record and bit for bit,
// what an array on the heap holds after the same calls: every record comes
// into use written whole, whatever the room's bytes were. The steps run
// within the room, up to its end, and past it into the heap.
TEST(GkSolutionArray, UnmadeRoomHoldsWhatTheHeapHolds)
{
    enum Step { ADD, GROW, INSERT, GROW_AT, APPEND, REMOVE, SHRINK_GROW };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // With room for 4 records, the insert case goes through sizes 1, 3, 4 and 6 and the append
    // case through 1, 3, 5 and 6, so both cross into the heap. The other cases end at 4 records,
    // just filling the room.
    const Case cases[] = {
        {"adds within the room", {ADD, ADD, ADD}},
        {"grown by SetSize", {GROW, ADD}},
        {"inserted before and after", {ADD, INSERT, ADD, INSERT}},
        {"set past the size", {GROW_AT, ADD}},
        {"appended past the room", {ADD, APPEND, APPEND, ADD}},
        {"removed then grown again", {ADD, ADD, ADD, REMOVE, GROW}},
        {"shrunk then grown again", {ADD, ADD, SHRINK_GROW, ADD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fill of 0x00 would hide a field that was never written; the other two fills make it
        // show up as a difference from the heap array.
        for (unsigned char poison : {(unsigned char)0x00, (unsigned char)0xA5, (unsigned char)0xFF}) {
            GkSolutionRoom<4> room;
            // The fill has to come before the array is built, because the constructor clears some
            // fields of a buffer it is given and a later fill would overwrite them.
            memset(static_cast<void*>(room.Records()), poison, sizeof(GkSolution) * room.kRecords);
            GkSolutionArray roomed(room.kRecords, room.Records());
            GkSolutionArray heaped;
            GkSolutionArray more;
            more.Add(Range(7.0, 0.25, 0.75));
            more.Add(Single(8.0, 0.5, 0.125, 2));
            // Changes after each step, once both arrays have had it, so they receive equal records
            // while records of different steps can be told apart.
            double v = 1.0;
            for (Step step : c.steps) {
                for (GkSolutionArray* a : {&roomed, &heaped}) {
                    switch (step) {
                    case ADD: a->Add(Single(v, 0.5 * v)); break;
                    case GROW: a->SetSize(a->GetSize() + 3); break;
                    // The index is half the size, rounded down: with one record it is 0 and both
                    // copies go in front, with four it is 2 and they split the records.
                    case INSERT: a->InsertAt(a->GetSize() / 2, Range(v, -v, v), 2); break;
                    // Skips two slots, which must come into use as zero records although nothing
                    // was stored in them.
                    case GROW_AT: a->SetAtGrow(a->GetSize() + 2, Single(v, v, v, 2)); break;
                    case APPEND: a->Append(more); break;
                    case REMOVE: a->RemoveAt(0, 2); break;
                    // After two adds, going down to 1 and up to 4 brings back a slot with old
                    // contents and two slots that were not in use before.
                    case SHRINK_GROW:
                        a->SetSize(1);
                        a->SetSize(4);
                        break;
                    }
                }
                v += 1.0;
            }
            // Stops the test on a mismatch, since the loop below indexes both arrays up to the
            // heap array's size.
            ASSERT_EQ(roomed.GetSize(), heaped.GetSize());
            for (unsigned long i = 0; i < heaped.GetSize(); ++i)
                EXPECT_EQ(memcmp(&roomed[i], &heaped[i], sizeof(GkSolution)), 0) << "record " << i;
        }
    }
}

TEST(GkSolutionArray, ConstructorWithoutBufferFollowsGrowthRule)
{
    // The first argument asks for capacity, not records: 20 is rounded up to 32 and the size stays
    // 0.
    GkSolutionArray a(20, nullptr);
    EXPECT_EQ(a.GetSize(), 0u);
    EXPECT_EQ(AllocSize(a), 32u);
    GkSolutionArray b(0, nullptr);
    EXPECT_EQ(b.GetDataArray(), nullptr);
    EXPECT_EQ(AllocSize(b), 0u);
}

TEST(GkSolutionArray, SetSizeGrowthRule)
{
    ReportCapture cap;
    GkSolutionArray a;
    // Capacity starts at 16 and doubles until the size fits: 3 gives 16, 17 gives 32 and 33 gives
    // 64.
    a.SetSize(3);
    EXPECT_EQ(a.GetSize(), 3u);
    EXPECT_EQ(AllocSize(a, &cap), 16u);
    EXPECT_TRUE(AllZero(a[2]));
    a[1] = Single(2.0, 0.5);
    a.SetSize(17);
    EXPECT_EQ(AllocSize(a, &cap), 32u);
    EXPECT_EQ(a[1].m_sStart.m_dValue, 2.0);
    EXPECT_TRUE(AllZero(a[16]));
    // Size 0 gives up the buffer altogether, whereas ReSet empties the array and keeps it.
    a.SetSize(0);
    EXPECT_EQ(a.GetSize(), 0u);
    EXPECT_EQ(AllocSize(a, &cap), 0u);
    EXPECT_EQ(a.GetDataArray(), nullptr);
    a.SetSize(33);
    EXPECT_EQ(AllocSize(a, &cap), 64u);
    EXPECT_EQ(cap.Count(1005), 0);
}

TEST(GkSolutionArray, ShrinkThenGrowZeroesReexposedRecords)
{
    GkSolutionArray a;
    for (int i = 0; i < 5; ++i)
        a.Add(Single(1.0 + i, 0.25));
    // The capacity stays at 16, so the slots from 2 on still belong to the buffer and must be
    // cleared when the size takes them in again.
    a.SetSize(2);
    EXPECT_EQ(AllocSize(a), 16u);
    a.SetSize(5);
    EXPECT_EQ(a[1].m_sStart.m_dValue, 2.0);
    EXPECT_TRUE(AllZero(a[2]));
    EXPECT_TRUE(AllZero(a[4]));
}

TEST(GkSolutionArray, SetDataSizeIsExact)
{
    GkSolutionArray a;
    for (int i = 0; i < 5; ++i)
        a.Add(Single(i, 0.0));
    a.SetDataSize(16); // equal: nothing happens
    EXPECT_EQ(AllocSize(a), 16u);
    // A capacity below the size cuts the size as well: of five records the first three remain.
    a.SetDataSize(3);
    EXPECT_EQ(AllocSize(a), 3u);
    EXPECT_EQ(a.GetSize(), 3u);
    EXPECT_EQ(a[2].m_sStart.m_dValue, 2.0);
    // 40 is taken as given; the growth rule would have made it 64.
    a.SetDataSize(40);
    EXPECT_EQ(AllocSize(a), 40u);
    EXPECT_EQ(a.GetSize(), 3u);
    EXPECT_EQ(a[0].m_sStart.m_dValue, 0.0);
    EXPECT_EQ(a[2].m_sStart.m_dValue, 2.0);
    // Records of the new reserve come into use cleared.
    a.SetSize(10);
    EXPECT_EQ(AllocSize(a), 40u);
    EXPECT_EQ(a[2].m_sStart.m_dValue, 2.0);
    EXPECT_TRUE(AllZero(a[3]));
    EXPECT_TRUE(AllZero(a[9]));
    // Brings the size back to 3 while the capacity stays 40, so the next call must reallocate and
    // carry over just three records.
    a.SetSize(3);
    // Growing past an exact capacity goes back to the doubling rule.
    a.SetSize(41);
    EXPECT_EQ(AllocSize(a), 64u);
    EXPECT_EQ(a[2].m_sStart.m_dValue, 2.0);
    EXPECT_TRUE(AllZero(a[3]));
    EXPECT_TRUE(AllZero(a[40]));

    GkSolution buffer[4];
    GkSolutionArray b(4, buffer);
    b.Add(Single(7.0, 0.0));
    // Changing the capacity of a caller's buffer moves the records into an owned one.
    b.SetDataSize(6);
    EXPECT_NE(b.GetDataArray(), buffer);
    EXPECT_EQ(b[0].m_sStart.m_dValue, 7.0);
    EXPECT_EQ(AllocSize(b), 6u);
}

TEST(GkSolutionArray, InsertAtMovesAndFills)
{
    ReportCapture cap;
    GkSolutionArray a;
    for (int i = 0; i < 4; ++i)
        a.Add(Single(i, 0.0));
    // Both copies go in at index 1, and the former records 1 to 3 move to 3 to 5.
    a.InsertAt(1, Single(9.0, 0.5), 2);
    ASSERT_EQ(a.GetSize(), 6u);
    double const expect[] = {0, 9, 9, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a[i].m_sStart.m_dValue, expect[i]) << i;

    // Beyond the size: zero records in between.
    a.InsertAt(8, Single(5.0, 0.0), 2);
    // Index 8 lies two past the size of 6, so 6 and 7 become the gap and the two copies end at
    // size 10.
    ASSERT_EQ(a.GetSize(), 10u);
    EXPECT_TRUE(AllZero(a[6]));
    EXPECT_TRUE(AllZero(a[7]));
    EXPECT_EQ(a[8].m_sStart.m_dValue, 5.0);
    EXPECT_EQ(a[9].m_sStart.m_dValue, 5.0);

    // Inserting one of the array's own records across a reallocation.
    GkSolutionArray b;
    for (int i = 0; i < 16; ++i)
        b.Add(Single(i, 0.0));
    // Sixteen records fill the capacity, so this insertion must change buffers while its argument
    // refers to a record in the old one. The value 15 has to arrive at index 0 and also survive at
    // 16, where the original moves.
    b.InsertAt(0, b[15], 1);
    EXPECT_EQ(b.GetSize(), 17u);
    EXPECT_EQ(b[0].m_sStart.m_dValue, 15.0);
    EXPECT_EQ(b[16].m_sStart.m_dValue, 15.0);
    EXPECT_EQ(cap.Count(1005), 0);
}

TEST(GkSolutionArray, InsertArray)
{
    GkSolutionArray a, b;
    for (int i = 0; i < 3; ++i)
        a.Add(Single(i, 0.0));
    a.InsertAt(1, b); // empty: nothing
    EXPECT_EQ(a.GetSize(), 3u);
    b.Add(Single(10.0, 0.0));
    b.Add(Single(11.0, 0.0));
    a.InsertAt(1, b);
    double const expect[] = {0, 10, 11, 1, 2};
    ASSERT_EQ(a.GetSize(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i].m_sStart.m_dValue, expect[i]) << i;

    // Into itself: the records as they were before the insertion.
    GkSolutionArray c;
    for (int i = 0; i < 3; ++i)
        c.Add(Single(i, 0.0));
    // The source grows and shifts during the call, yet the three former records 0, 1, 2 must
    // appear in full between record 0 and records 1, 2.
    c.InsertAt(1, c);
    double const expectSelf[] = {0, 0, 1, 2, 1, 2};
    ASSERT_EQ(c.GetSize(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c[i].m_sStart.m_dValue, expectSelf[i]) << i;
}

TEST(GkSolutionArray, RemoveAt)
{
    ReportCapture cap;
    GkSolutionArray a;
    for (int i = 0; i < 6; ++i)
        a.Add(Single(i, 0.0));
    a.RemoveAt(1, 2);
    double const expect[] = {0, 3, 4, 5};
    ASSERT_EQ(a.GetSize(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i].m_sStart.m_dValue, expect[i]);
    // At the end: only the size drops; the records behind stay in the buffer.
    a.RemoveAt(2, 2);
    EXPECT_EQ(a.GetSize(), 2u);
    // Read through the data pointer because index 2 is now past the size, where the index operator
    // would report it.
    EXPECT_EQ(a.GetDataArray()[2].m_sStart.m_dValue, 4.0);
    // An index equal to the size is accepted when the count is 0.
    a.RemoveAt(2, 0);
    EXPECT_EQ(a.GetSize(), 2u);
    EXPECT_EQ(cap.Count(1005), 0);

    // A run past the end is reported; only what exists of it goes.
    a.RemoveAt(1, 5);
    // Five records were asked for from index 1 and one was there, so that one goes. GkSArray
    // differs: it reports 1001 and removes nothing.
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(a.GetSize(), 1u);
    EXPECT_EQ(a[0].m_sStart.m_dValue, 0.0);
    // Index 4 is past the size of 1, so this is reported and nothing is removed.
    a.RemoveAt(4, 1);
    EXPECT_EQ(cap.Count(1005), 2);
    EXPECT_EQ(a.GetSize(), 1u);
}

TEST(GkSolutionArray, AppendCopyAndReSet)
{
    ReportCapture cap;
    GkSolutionArray a, b;
    a.Add(Single(1.0, 0.0));
    for (int i = 0; i < 20; ++i)
        b.Add(Single(100.0 + i, 0.0));
    a.Append(b);
    ASSERT_EQ(a.GetSize(), 21u);
    EXPECT_EQ(a[0].m_sStart.m_dValue, 1.0);
    EXPECT_EQ(a[20].m_sStart.m_dValue, 119.0);
    EXPECT_EQ(AllocSize(a, &cap), 32u);

    // Refused with a report and the size stays 21, unlike GkSArray, which reports the call but
    // still repeats its records.
    a.Append(a);
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(a.GetSize(), 21u);

    GkSolutionArray c;
    c.Add(Single(-5.0, 0.0));
    c.Add(Single(-6.0, 0.0));
    // Copy replaces: the two records already in the array are gone and the size becomes that of
    // the source.
    c.Copy(b);
    ASSERT_EQ(c.GetSize(), 20u);
    EXPECT_EQ(c[0].m_sStart.m_dValue, 100.0);
    c.Copy(c);
    EXPECT_EQ(cap.Count(1005), 2);
    EXPECT_EQ(c.GetSize(), 20u);

    // Kept to show that ReSet and the add after it go on using the same buffer.
    GkSolution* data = c.GetDataArray();
    c.ReSet();
    EXPECT_EQ(c.GetSize(), 0u);
    EXPECT_EQ(AllocSize(c, &cap), 32u);
    c.Add(Single(3.0, 0.0));
    EXPECT_EQ(c.GetDataArray(), data);
    EXPECT_EQ(c[0].m_sStart.m_dValue, 3.0);
}

TEST(GkSolutionArray, IndexChecksReportAndStayInside)
{
    ReportCapture cap;
    GkSolutionArray a;
    a.Add(Single(1.0, 0.5));
    // Index 3 is inside the capacity of 16 but past the size of 1; the size is the limit that
    // counts.
    a[3].m_sStart.m_dValue = 42.0; // lands in nothing of the array
    EXPECT_EQ(cap.Count(1005), 1);
    GkSolution got = a.GetAt(1);
    EXPECT_EQ(cap.Count(1005), 2);
    // Zero is expected even though 42.0 was just written through a bad index, so a stray write
    // must not show up in a later stray read.
    EXPECT_EQ(got.m_sStart.m_dValue, 0.0);
    a.SetAt(2, Single(8.0, 0.0));
    EXPECT_EQ(cap.Count(1005), 3);
    EXPECT_EQ(a.GetSize(), 1u);
    EXPECT_EQ(a[0].m_sStart.m_dValue, 1.0);
    EXPECT_NE(cap.Text().find("GkSolutionArray("), std::string::npos);

    a.SetAt(0, Single(2.0, 0.25));
    EXPECT_EQ(a.GetAt(0).m_sStart.m_dValue, 2.0);
    // Unlike SetAt, this extends the array: the size goes from 1 to 4, records 1 and 2 come in as
    // zero, and nothing is reported.
    a.SetAtGrow(3, Single(4.0, 0.0));
    EXPECT_EQ(a.GetSize(), 4u);
    EXPECT_TRUE(AllZero(a[1]));
    EXPECT_EQ(a[3].m_sStart.m_dValue, 4.0);
    EXPECT_EQ(cap.Count(1005), 3);
}

TEST(GkSolutionArray, ExhaustedHeapLeavesTheArray)
{
    GkSolutionArray a;
    // Sixteen records fill the capacity, so the next add cannot avoid an allocation.
    for (int i = 0; i < 16; ++i)
        a.Add(Single(i, 0.0));
    GkSolution* data = a.GetDataArray();
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(a.Add(Single(16.0, 0.0)), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(a.GetSize(), 16u);
    // The same pointer shows that the old buffer is not given up before the new one has been
    // obtained.
    EXPECT_EQ(a.GetDataArray(), data);
    EXPECT_EQ(a[15].m_sStart.m_dValue, 15.0);
}

TEST(GkSolutionArray, ImpossibleSizeIsRefused)
{
    ReportCapture cap;
    GkSolutionArray a;
    a.Add(Single(1.0, 0.0));
    a.SetSize(~0UL);
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(a.GetSize(), 1u);
    // The size of 1 plus ~0UL wraps round to 0, so a check of the sum alone would let this
    // through.
    a.InsertAt(0, Single(2.0, 0.0), ~0UL);
    EXPECT_EQ(cap.Count(1005), 2);
    EXPECT_EQ(a.GetSize(), 1u);
    EXPECT_EQ(a[0].m_sStart.m_dValue, 1.0);
}

TEST(GkSolutionArray, ContextOfHeapAndStackArrays)
{
    GkContext ctx(1000, 200, 200, 200);
    // The context comes from the placement form of new, as the constructor is given none.
    GkSolutionArray* heap = new (ctx) GkSolutionArray();
    EXPECT_EQ(heap->GetContext(), &ctx);
    heap->Add(Single(1.0, 0.0));
    delete heap;

    // A local starts without a context, whatever its storage held.
    alignas(GkSolutionArray) unsigned char storage[sizeof(GkSolutionArray)];
    memset(storage, 0xA5, sizeof storage);
    // The global placement new is named explicitly so that an operator new of the class, such as
    // the one taking a context, is not considered.
    GkSolutionArray* local = ::new (static_cast<void*>(storage)) GkSolutionArray(4, nullptr);
    EXPECT_EQ(local->GetContext(), nullptr);
    local->Add(Single(2.0, 0.0));
    // The storage is a local byte array, so the destructor is called by hand and delete must not
    // be used.
    local->~GkSolutionArray();
}

// The middle value must lie strictly between the outer two, in rising or falling order; an equal
// neighbour is enough to fail.
TEST(GkSolutionArray, AreSequential)
{
    EXPECT_TRUE(my_are_sequential(1, 2, 3));
    EXPECT_TRUE(my_are_sequential(3, 2, 1));
    EXPECT_FALSE(my_are_sequential(1, 1, 3));
    EXPECT_FALSE(my_are_sequential(1, 3, 3));
    EXPECT_FALSE(my_are_sequential(1, 4, 3));
}

TEST(GkSolutionArray, ClassifyAgainstRange)
{
    GkSolution const range = Range(1.0, 0.2, 0.8);
    // The expected results run along the range: -2 before the start, -1 at it, 0 inside, 1 at the
    // end, 2 past it, and 3 for unrelated. A value of 1.1 against 1.0 gives 3 wherever the
    // parameter lies, while a difference of 5e-7 still counts as equal.
    struct Case {
        double param;
        double value;
        long expect;
    } const cases[] = {
        {0.1, 1.0, -2}, {0.2, 1.0, -1}, {0.5, 1.0, 0}, {0.8, 1.0, 1},
        {0.9, 1.0, 2},  {0.5, 1.1, 3},  {0.2, 1.1, 3}, {0.8, 1.0 + 5e-7, 1},
    };
    for (auto const& c : cases) {
        GkSolution const e = Single(c.value, c.param);
        EXPECT_EQ(range.ClassifySolutionEnd(e, 1), c.expect) << c.param << " " << c.value;
        // The end of a range is read when useStart is 0.
        GkSolution r = Range(c.value, 0.0, c.param);
        // The start parameter of r is 0.0, which would give -2. A result of 0 for the case at 0.5
        // therefore shows that the end was read.
        EXPECT_EQ(range.ClassifySolutionEnd(r, 0), c.expect) << c.param;
    }
    // A reversed range orders the same way along its own direction.
    GkSolution const back = Range(1.0, 0.8, 0.2);
    // The range runs from 0.8 down to 0.2, so 0.9 comes before its start and 0.1 after its end.
    EXPECT_EQ(back.ClassifySolutionEnd(Single(1.0, 0.9), 1), -2);
    EXPECT_EQ(back.ClassifySolutionEnd(Single(1.0, 0.1), 1), 2);
    // No parameters: unrelated.
    GkSolution empty = Range(1.0, 0.0, 0.0);
    empty.m_lNumParameters = 0;
    GkSolution e0 = Single(1.0, 0.0);
    e0.m_lNumParameters = 0;
    EXPECT_EQ(empty.ClassifySolutionEnd(e0, 1), 3);
    // Two parameters that disagree: at the start in one, after the end in the other.
    GkSolution r2 = Range(1.0, 0.2, 0.8);
    r2.m_lNumParameters = 2;
    r2.m_sStart[1] = 0.0;
    r2.m_sEnd[1] = 1.0;
    GkSolution p2 = Single(1.0, 0.2, 2.0, 2);
    EXPECT_EQ(r2.ClassifySolutionEnd(p2, 1), 3);
    GkSolution q2 = Single(1.0, 0.2, 0.0, 2);
    // Both parameters sit at the start of their own range, 0.2 and 0.0, so they agree and the
    // result is -1.
    EXPECT_EQ(r2.ClassifySolutionEnd(q2, 1), -1);
}

TEST(GkSolutionArray, ClassifyAgainstSingle)
{
    GkSolution const s = Single(2.0, 0.5, 0.25, 2);
    // Small differences are tolerated in both kinds of number, here 5e-7 in the value and 1e-13 in
    // a parameter.
    EXPECT_EQ(s.ClassifySolutionEnd(Single(2.0 + 5e-7, 0.5 + 1e-13, 0.25, 2), 1), 0);
    EXPECT_EQ(s.ClassifySolutionEnd(Single(2.0, 0.4, 0.25, 2), 1), -2);
    EXPECT_EQ(s.ClassifySolutionEnd(Single(2.0, 0.6, 0.25, 2), 1), 2);
    // With the first parameter equal, a difference in the second gives 3, not 2; the two lines
    // above get an order from the first.
    EXPECT_EQ(s.ClassifySolutionEnd(Single(2.0, 0.5, 0.3, 2), 1), 3);
    EXPECT_EQ(s.ClassifySolutionEnd(Single(2.1, 0.5, 0.25, 2), 1), 3);
    GkSolution none = Single(2.0, 0.0, 0.0, 0);
    // As with a range, two solutions without parameters are unrelated even though their values are
    // equal.
    EXPECT_EQ(none.ClassifySolutionEnd(Single(2.0, 0.0, 0.0, 0), 1), 3);
}

TEST(GkSolutionArray, ClassifyNeedsSameObjectsAndCounts)
{
    int dummy[2];
    GkObject* a = reinterpret_cast<GkObject*>(&dummy[0]);
    GkObject* b = reinterpret_cast<GkObject*>(&dummy[1]);
    GkSolution r = Range(1.0, 0.2, 0.8);
    GkSolution e = Single(1.0, 0.5);
    r.m_lNumObjects = e.m_lNumObjects = 1;
    r.m_pObjects[0] = e.m_pObjects[0] = a;
    r.m_pNodes[0] = reinterpret_cast<GkTreeNode*>(b); // nodes are not compared
    EXPECT_EQ(r.ClassifySolutionEnd(e, 1), 0);
    e.m_pObjects[0] = b;
    EXPECT_EQ(r.ClassifySolutionEnd(e, 1), 3);
    // Each difference is undone before the next is made, so each result of 3 has a single cause.
    e.m_pObjects[0] = a;
    e.m_lNumObjects = 2;
    EXPECT_EQ(r.ClassifySolutionEnd(e, 1), 3);
    e.m_lNumObjects = 1;
    e.m_lNumParameters = 2;
    EXPECT_EQ(r.ClassifySolutionEnd(e, 1), 3);
}

TEST(GkSolutionArray, DumpFormats)
{
    ReportCapture cap;
    GkSolution s = Single(1.5, 0.25, 0.75, 2);
    s.Dump();
    EXPECT_EQ(cap.Text(), "Type - GK_ST_SINGLE_VALUE, Value - 1.5000000000000000\n"
                          "\t       Parameters - [0] = 0.2500000000000000, [1] = 0.7500000000000000, \n"
                          "            Nodes = \n");
    cap.Clear();
    GkSolution r = Range(2.0, 0.5, 1.0);
    // Range gives both ends the same value; a different one here shows that the dump prints each
    // end's own.
    r.m_sEnd.m_dValue = 3.0;
    r.Dump();
    EXPECT_EQ(cap.Text(), "Type - GK_ST_RANGE_OF_VALUES, Start Value - 2.0000000000000000,  End Value - "
                          "3.0000000000000000\n"
                          "\t        Start Parameters -[0] = 0.5000000000000000, \n"
                          "\t        End   Parameters -[0] = 1.0000000000000000, \n"
                          "            Nodes = \n");
    cap.Clear();
    GkSolutionArray a;
    a.Add(s);
    a.Dump();
    // The array's dump is its header line followed by the record's own dump, led in by a tab and
    // the index.
    EXPECT_EQ(cap.Text(), "GkSolutionArray size=1, alloc size=16    Type = 12020, Context =  \n"
                          "\t[0] = Type - GK_ST_SINGLE_VALUE, Value - 1.5000000000000000\n"
                          "\t       Parameters - [0] = 0.2500000000000000, [1] = 0.7500000000000000, \n"
                          "            Nodes = \n");
}
