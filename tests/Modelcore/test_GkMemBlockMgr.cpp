/*
 * Checks how GkMemBlockMgr hands out fixed-size records from blocks drawn from a memory pool.
 * GetNewElement gives the record at the next index and GetAt reaches a record by index, raising
 * the active count where needed; both make blocks on demand. Memory used counts whole blocks, so
 * the tests derive it from record size, records per block and the highest index reached. Sizes
 * must be set, by constructor or Initialize, before a record is asked for, and ReSet returns the
 * manager to no blocks and no records.
 */
#include "GkContext.h"
#include "GkMemBlockMgr.h"
#include "GkMemPool.h"
#include "GkTArray.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

// As a fixture member the pool outlives the managers declared inside the tests, which draw their
// blocks from it.
class BlockMgrTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a pending allocation failure cannot leak into
    // the next test.
    void TearDown() override { gkos_SetAllocationFailures(0); }
    GkMemPool pool;
};

// Reads n bytes on from p, so the caller must keep n within the block that p starts.
int AllZero(void* p, size_t n)
{
    unsigned char* c = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (c[i])
            return 0;
    return 1;
}

TEST_F(BlockMgrTest, ElementSizeRoundsUpToEight)
{
    // Pairs of the size asked for and the resulting spacing, the next multiple of 8: 9 becomes 16
    // and 25 becomes 32.
    const unsigned long cases[][2] = {{1, 8}, {8, 8}, {9, 16}, {12, 16}, {24, 24}, {25, 32}};
    for (auto const& c : cases) {
        // Two records per block put both in the same block; only then does the distance between
        // them equal the record spacing.
        GkMemBlockMgr mgr(c[0], 2, &pool);
        char* a = static_cast<char*>(mgr.GetNewElement());
        char* b = static_cast<char*>(mgr.GetNewElement());
        EXPECT_EQ((long)c[1], b - a) << c[0];
        EXPECT_EQ(2 * c[1], mgr.GetMemoryUsed());
    }
}

TEST_F(BlockMgrTest, RecordsComeInIndexOrderFromZeroFilledBlocks)
{
    // Records of 12 bytes take 16, so a block of four is 64 bytes. None is made before the first
    // request.
    GkMemBlockMgr mgr(12, 4, &pool);
    EXPECT_EQ(0u, mgr.GetMemoryUsed());
    char* first = static_cast<char*>(mgr.GetNewElement());
    EXPECT_EQ(64u, mgr.GetMemoryUsed());
    EXPECT_TRUE(AllZero(first, 64));
    memset(first, 0x5a, 16);
    EXPECT_EQ(first + 16, mgr.GetNewElement());
    EXPECT_EQ(first + 32, mgr.GetNewElement());
    EXPECT_EQ(first + 48, mgr.GetNewElement());
    EXPECT_EQ(64u, mgr.GetMemoryUsed());
    // Four records fill the first block, so the fifth opens a second and the use grows to 2 * 64 =
    // 128.
    void* fifth = mgr.GetNewElement();
    EXPECT_EQ(128u, mgr.GetMemoryUsed());
    EXPECT_EQ(5u, mgr.GetNumActiveElements());
    EXPECT_TRUE(AllZero(fifth, 16));

    GkTA<void*> active(0, nullptr, 0);
    // An old entry shows that the listing replaces the contents: appending would give six entries.
    active.Add(nullptr);
    mgr.GetActiveElements(active);
    ASSERT_EQ(5u, active.GetSize());
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_EQ(first + 16 * i, active[i]);
    EXPECT_EQ(fifth, active[4]);

    // GetAt below the active count leaves the count.
    EXPECT_EQ(first + 48, mgr.GetAt(3));
    EXPECT_EQ(5u, mgr.GetNumActiveElements());
}

TEST_F(BlockMgrTest, GetAtMakesBlocksUpToItsIndex)
{
    GkMemBlockMgr mgr(16, 4, &pool);
    // Index 10 lies in block 10 / 4 = 2, so blocks 0 to 2 are made. Indices 0 to 9 become active
    // too, though nobody asked for them, and the count is 11.
    char* rec = static_cast<char*>(mgr.GetAt(10));
    EXPECT_EQ(3u * 64u, mgr.GetMemoryUsed());
    EXPECT_EQ(11u, mgr.GetNumActiveElements());
    char* third = static_cast<char*>(mgr.GetAt(8));
    EXPECT_EQ(third + 2 * 16, rec);
    // GetAt(8) left the count at 11, so the new record is index 11, the last place in the third
    // block, and no block is added.
    EXPECT_EQ(third + 3 * 16, mgr.GetNewElement());
    EXPECT_EQ(12u, mgr.GetNumActiveElements());
    EXPECT_EQ(3u * 64u, mgr.GetMemoryUsed());
}

TEST_F(BlockMgrTest, NewRecordIsTheNextIndexWhateverCameBefore)
{
    // n: a new record; a k: GetAt(k); r: ReSet; i: ReSet, then Initialize
    // with the same sizes. Three records of 16 bytes a block.
    struct Step {
        char op;
        unsigned long k;
    };
    // In the second case index 0 is followed by GetAt(7), which raises the count to 8; the next
    // new records are therefore 8 and 9, not 1 and 2.
    const std::vector<std::vector<Step>> cases = {
        {{'n', 0}, {'n', 0}, {'n', 0}, {'n', 0}, {'n', 0}, {'n', 0}, {'n', 0}},
        {{'n', 0}, {'a', 7}, {'n', 0}, {'n', 0}},
        {{'n', 0}, {'n', 0}, {'a', 0}, {'n', 0}, {'n', 0}},
        {{'a', 1}, {'n', 0}, {'a', 4}, {'a', 2}, {'n', 0}},
        {{'n', 0}, {'n', 0}, {'r', 0}, {'n', 0}, {'n', 0}, {'n', 0}, {'n', 0}},
        {{'n', 0}, {'n', 0}, {'i', 0}, {'n', 0}, {'n', 0}},
    };
    // Lives outside the loop so that it outlasts the managers that Initialize ties to its pool.
    GkContext ctx(GkMemPool::CreateMemPool(0, 0, 0), 1000, 200, 200, 200);
    for (size_t c = 0; c < cases.size(); ++c) {
        GkMemBlockMgr mgr(16, 3, &pool);
        for (const Step& step : cases[c]) {
            if (step.op == 'a') {
                mgr.GetAt(step.k);
                continue;
            }
            if (step.op == 'r' || step.op == 'i') {
                // The blocks go back before Initialize gives the manager another pool to draw
                // from.
                mgr.ReSet();
                if (step.op == 'i')
                    mgr.Initialize(16, 3, &ctx);
                continue;
            }
            // The count before the request is the index the new record must get.
            const unsigned long index = mgr.GetNumActiveElements();
            void* record = mgr.GetNewElement();
            EXPECT_EQ(index + 1, mgr.GetNumActiveElements()) << c;
            // Read without GetAt, which would change what comes next.
            GkTA<void*> active(0, nullptr, 0);
            mgr.GetActiveElements(active);
            ASSERT_EQ(index + 1, active.GetSize()) << c;
            EXPECT_EQ(active[index], record) << c << " index " << index;
            // Whole blocks are counted: index 8 gives 8 / 3 + 1 = 3 blocks of 48 bytes, 144 in
            // all.
            EXPECT_EQ(16u * 3u * (index / 3 + 1), mgr.GetMemoryUsed()) << c << " index " << index;
        }
    }
}

TEST_F(BlockMgrTest, ListingFillsTheCallersListWhateverItsRoom)
{
    // records made (three of 16 bytes a block), room of the caller's list
    // on the stack (0: none), and what it held before.
    struct Case {
        unsigned long records, room, held;
    };
    // Rooms just above, equal to and just below the record count are covered: 3 and 4 records fit
    // in a room of 4, 5 do not.
    const Case cases[] = {{0, 0, 0}, {0, 4, 3}, {1, 4, 0},  {3, 4, 2},  {4, 4, 4},
                          {5, 4, 1}, {7, 0, 0}, {7, 2, 2},  {7, 64, 5}, {40, 8, 8}};
    for (const Case& c : cases) {
        GkMemBlockMgr mgr(16, 3, &pool);
        std::vector<void*> made;
        for (unsigned long i = 0; i < c.records; ++i)
            made.push_back(mgr.GetNewElement());
        // Must be at least as large as the largest room in the table, 64.
        void* buffer[64];
        GkTA<void*> active(c.room, c.room ? buffer : nullptr, 0);
        // The old entries point into the buffer itself, so none can equal a record, and one left
        // behind would be noticed. Held never exceeds room, so filling does not yet move the list
        // to the heap.
        for (unsigned long i = 0; i < c.held; ++i)
            active.Add(&buffer[i]);
        mgr.GetActiveElements(active);
        ASSERT_EQ(c.records, active.GetSize()) << c.records << " " << c.room;
        for (unsigned long i = 0; i < c.records; ++i)
            EXPECT_EQ(made[i], active[i]) << c.records << " " << c.room << " record " << i;
        // A list with room for the records keeps the caller's buffer; one
        // without has them on the heap; none listed leaves it as it was.
        if (c.room) {
            EXPECT_EQ(c.records <= c.room, active.GetDataArray() == buffer) << c.records << " " << c.room;
        }
        // The list stays usable after the records.
        active.Add(nullptr);
        EXPECT_EQ(c.records + 1, active.GetSize());
        EXPECT_EQ(nullptr, active[c.records]);
        EXPECT_EQ(c.records, mgr.GetNumActiveElements());
    }
}

TEST_F(BlockMgrTest, ResetFreesEverything)
{
    GkMemBlockMgr mgr(8, 2, &pool);
    // Five records at two per block make three blocks of 16 bytes, 48 in all. The 0xff filling
    // would show if a later block reused this memory without clearing it.
    for (int i = 0; i < 5; ++i)
        memset(mgr.GetNewElement(), 0xff, 8);
    EXPECT_EQ(48u, mgr.GetMemoryUsed());
    mgr.ReSet();
    EXPECT_EQ(0u, mgr.GetMemoryUsed());
    EXPECT_EQ(0u, mgr.GetNumActiveElements());
    void* again = mgr.GetNewElement();
    EXPECT_TRUE(AllZero(again, 16));
    EXPECT_EQ(16u, mgr.GetMemoryUsed());
}

TEST_F(BlockMgrTest, SeventeenBlocksMoveTheListToTheHeap)
{
    // Under the sanitizer, anything left unfreed here shows up as a leak.
    GkMemBlockMgr* mgr = new GkMemBlockMgr(8, 1, &pool);
    // One record per block makes the number of records equal the number of blocks.
    for (int i = 0; i < 16; ++i)
        mgr->GetNewElement();
    // A 17th block: its allocation fails first, and nothing changes.
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(mgr->GetNewElement(), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    // The count may rise only once the block exists; the failed request leaves 16, and the retry
    // gets the 17th record.
    EXPECT_EQ(16u, mgr->GetNumActiveElements());
    mgr->GetNewElement();
    EXPECT_EQ(17u, mgr->GetNumActiveElements());
    EXPECT_EQ(17u * 8u, mgr->GetMemoryUsed());
    delete mgr;
}

TEST_F(BlockMgrTest, InitializeTakesTheContextPool)
{
    GkContext ctx(GkMemPool::CreateMemPool(0, 0, 0), 1000, 200, 200, 200);
    GkMemBlockMgr mgr;
    // Records of 20 bytes take 24, so one block of three uses 72 bytes.
    mgr.Initialize(20, 3, &ctx);
    char* a = static_cast<char*>(mgr.GetNewElement());
    EXPECT_EQ(a + 24, mgr.GetNewElement());
    EXPECT_EQ(72u, mgr.GetMemoryUsed());
    // Together with the first two this makes 62 records in 21 blocks, so the block list also
    // outgrows 16 entries with a context's pool.
    for (int i = 0; i < 60; ++i)
        mgr.GetNewElement();
    EXPECT_EQ(62u, mgr.GetNumActiveElements());
}

TEST_F(BlockMgrTest, RequestsBeforeSizesAreSetFail)
{
    ReportCapture cap;
    GkMemBlockMgr mgr;
    EXPECT_EQ(nullptr, mgr.GetNewElement());
    EXPECT_EQ(nullptr, mgr.GetAt(3));
    EXPECT_EQ(0u, mgr.GetNumActiveElements());
    // The refused requests return null, leave the count at 0 and make four reports between them.
    EXPECT_EQ(4, cap.Count(1001));
    GkTA<void*> out(0, nullptr, 0);
    mgr.GetActiveElements(out);
    EXPECT_EQ(0u, out.GetSize());
}

TEST_F(BlockMgrTest, ExhaustionKeepsTheBlocks)
{
    GkMemBlockMgr mgr(8, 2, &pool);
    void* a = mgr.GetNewElement();
    // Fills the block, so the next request must allocate and meets the failure.
    mgr.GetNewElement();
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(mgr.GetNewElement(), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(2u, mgr.GetNumActiveElements());
    EXPECT_EQ(16u, mgr.GetMemoryUsed());
    // Index 0 still leads to the same address, so pointers handed out earlier stay good after a
    // failed request.
    EXPECT_EQ(a, mgr.GetAt(0));
}

} // namespace
