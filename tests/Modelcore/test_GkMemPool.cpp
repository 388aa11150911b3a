// The leak check kept in memory pools (or process-wide without a pool).

#include "GkContext.h"
#include "GkMapPtrToPtr.h"
#include "GkMemPool.h"
#include "GkTArray.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Makes a pointer from a plain number. The check uses block addresses only as keys, so these need
// no memory behind them; P also builds the expected map values, as allocation numbers are stored
// as pointers.
void* P(uintptr_t v)
{
    return reinterpret_cast<void*>(v);
}

// An empty list is valid and starts a check that flags no number.
GkTA<unsigned long> Numbers(std::initializer_list<unsigned long> values)
{
    GkTA<unsigned long> a(0, nullptr, 0);
    for (unsigned long v : values)
        a.Add(v);
    return a;
}

class LeakCheckTest : public ::testing::Test {
protected:
    // The maps refer to the context given at the start, so it must outlive them. As a fixture
    // member it outlasts the pools local to a test.
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(LeakCheckTest, CountsFromTwoAndFlagsTestNumbers)
{
    GkMemPool* pool = GkMemPool::CreateMemPool(0, 0, 0);
    EXPECT_EQ(1, pool->GetMemoryChecking());
    // The counter is raised before a block is recorded, so the first block gets number 2 and the
    // flagged 3 is the second block.
    EXPECT_EQ(1, pool->GetAllocationCounter());
    GkMemPool::StartHeapLeakCheck(pool, ctx, Numbers({3}));
    ASSERT_NE(nullptr, pool->GetLiveBlockMap());
    ASSERT_NE(nullptr, pool->GetTestNumberMap());
    EXPECT_EQ(&ctx, pool->GetLiveBlockMap()->GetContext());

    ReportCapture cap;
    GkMemPool::CheckInMemory(P(0x100), pool);
    EXPECT_EQ("", cap.Text());
    GkMemPool::CheckInMemory(P(0x200), pool);
    // The flagged number produces text only; the list of report codes stays empty.
    EXPECT_EQ("Found Debug Memory 3\n", cap.Text());
    GkMemPool::CheckInMemory(P(0x300), pool);
    EXPECT_EQ(4, pool->GetAllocationCounter());
    EXPECT_TRUE(cap.codes.empty());

    GkMapPtrToPtr* live = pool->GetLiveBlockMap();
    EXPECT_EQ(P(2), live->GetValueAt(P(0x100)));
    EXPECT_EQ(P(3), live->GetValueAt(P(0x200)));
    EXPECT_EQ(P(4), live->GetValueAt(P(0x300)));

    // Destroying the pool releases both maps.
    GkMemPool::DestroyMemPool(pool);
}

TEST_F(LeakCheckTest, RecordingTwiceReportsTheEarlierNumber)
{
    GkMemPool pool;
    GkMemPool::StartHeapLeakCheck(&pool, ctx, Numbers({}));
    GkMemPool::CheckInMemory(P(0x100), &pool);
    ReportCapture cap;
    // The same address is recorded again without being checked out. The report names the earlier
    // number 2, and the map then keeps the new number 3.
    GkMemPool::CheckInMemory(P(0x100), &pool);
    EXPECT_EQ(1, cap.Count(1001));
    EXPECT_EQ("sTestNumbers[?] = 2;\n", cap.pieces.at(0));
    EXPECT_EQ(P(3), pool.GetLiveBlockMap()->GetValueAt(P(0x100)));
}

TEST_F(LeakCheckTest, CheckingOffLeavesTheMapsAlone)
{
    GkMemPool pool;
    GkMemPool::StartHeapLeakCheck(&pool, ctx, Numbers({2}));
    // Number 2 is flagged, so this call is made before the capture starts and its message stays
    // out of the pieces checked below.
    GkMemPool::CheckInMemory(P(0x100), &pool);
    pool.SetMemoryChecking(0);
    ReportCapture cap;
    GkMemPool::CheckInMemory(P(0x200), &pool);
    // With checking off a release is ignored too, so the address stays in the map and the counter
    // stays at 2.
    GkMemPool::CheckOutMemory(P(0x100), &pool);
    EXPECT_EQ(2, pool.GetAllocationCounter());
    EXPECT_EQ(1, pool.GetLiveBlockMap()->GetCount());
    EXPECT_EQ(P(2), pool.GetLiveBlockMap()->GetValueAt(P(0x100)));
    EXPECT_TRUE(cap.pieces.empty());
    pool.SetMemoryChecking(1);
}

TEST_F(LeakCheckTest, FinishHandsOutWhatIsStillLive)
{
    GkMemPool* pool = GkMemPool::CreateMemPool(0, 0, 0);
    // The context takes over the pool, which is why this test does not call DestroyMemPool.
    GkContext poolCtx(pool, 1000, 200, 200, 200);
    GkMemPool::StartHeapLeakCheck(pool, poolCtx, Numbers({}));
    GkMemPool::CheckInMemory(P(0x100), pool);
    GkMemPool::CheckInMemory(P(0x200), pool);
    EXPECT_EQ(1, GkMemPool::IsMemoryAllocated(P(0x100), poolCtx));
    GkMemPool::CheckOutMemory(P(0x100), pool);
    GkMemPool::CheckOutMemory(P(0x999), pool); // never recorded: nothing happens
    EXPECT_EQ(0, GkMemPool::IsMemoryAllocated(P(0x100), poolCtx));
    EXPECT_EQ(1, GkMemPool::IsMemoryAllocated(P(0x200), poolCtx));

    GkTA<unsigned long> numbers(0, nullptr, 0);
    GkTA<void*> blocks(0, nullptr, 0);
    // The two arrays run in parallel: numbers[0] belongs to blocks[0]. Block 0x100 was checked
    // out, so only 0x200 with number 3 is left.
    GkMemPool::FinishHeapLeakCheck(pool, numbers, blocks);
    ASSERT_EQ(1u, numbers.GetSize());
    ASSERT_EQ(1u, blocks.GetSize());
    EXPECT_EQ(3u, numbers[0]);
    EXPECT_EQ(P(0x200), blocks[0]);
    EXPECT_EQ(nullptr, pool->GetLiveBlockMap());
    EXPECT_EQ(nullptr, pool->GetTestNumberMap());
    // Finishing drops the maps, so even a block that was never checked out no longer counts as
    // allocated.
    EXPECT_EQ(0, GkMemPool::IsMemoryAllocated(P(0x200), poolCtx));
}

TEST_F(LeakCheckTest, RepeatedRunFindsTheLeakedNumber)
{
    GkMemPool pool;
    GkMemPool::StartHeapLeakCheck(&pool, ctx, Numbers({}));
    GkMemPool::CheckInMemory(P(0x10), &pool);
    GkMemPool::CheckInMemory(P(0x20), &pool);
    GkMemPool::CheckOutMemory(P(0x10), &pool);
    GkTA<unsigned long> numbers(0, nullptr, 0);
    GkTA<void*> blocks(0, nullptr, 0);
    GkMemPool::FinishHeapLeakCheck(&pool, numbers, blocks);
    ASSERT_EQ(1u, numbers.GetSize());

    // A new pool counts from the start again; the leaked number is flagged.
    GkMemPool again;
    // The numbers from the first run go straight into the second. This finds the leak only if
    // blocks are recorded in the same order: 0x10 is 2 and 0x20 is 3 both times.
    GkMemPool::StartHeapLeakCheck(&again, ctx, numbers);
    ReportCapture cap;
    GkMemPool::CheckInMemory(P(0x10), &again);
    EXPECT_EQ("", cap.Text());
    GkMemPool::CheckInMemory(P(0x20), &again);
    EXPECT_EQ("Found Debug Memory 3\n", cap.Text());
}

TEST_F(LeakCheckTest, WithoutPoolTheProcessWideCheckIsUsed)
{
    GkTA<unsigned long> numbers(0, nullptr, 0);
    GkTA<void*> blocks(0, nullptr, 0);
    // Off: nothing recorded, nothing handed out.
    GkMemPool::CheckInMemory(P(0x100), nullptr);
    // The context has no running check to ask, so the answer is 0 rather than an error.
    EXPECT_EQ(0, GkMemPool::IsMemoryAllocated(P(0x100), ctx));
    GkMemPool::FinishHeapLeakCheck(nullptr, numbers, blocks);
    EXPECT_EQ(0u, blocks.GetSize());

    // A null pool starts the check shared by the process. It has to be finished within the test,
    // or its records would carry over into later tests.
    GkMemPool::StartHeapLeakCheck(nullptr, ctx, Numbers({}));
    GkMemPool::CheckInMemory(P(0x100), nullptr);
    GkMemPool::CheckInMemory(P(0x200), nullptr);
    EXPECT_EQ(1, GkMemPool::IsMemoryAllocated(P(0x100), ctx));
    ReportCapture cap;
    GkMemPool::CheckInMemory(P(0x200), nullptr);
    EXPECT_EQ(1, cap.Count(1001));
    // Without a pool the repeated address is still reported, but the line with the earlier number
    // is left out.
    EXPECT_EQ(std::string::npos, cap.Text().find("sTestNumbers"));
    GkMemPool::CheckOutMemory(P(0x100), nullptr);
    EXPECT_EQ(0, GkMemPool::IsMemoryAllocated(P(0x100), ctx));

    GkMemPool::FinishHeapLeakCheck(nullptr, numbers, blocks);
    ASSERT_EQ(1u, blocks.GetSize());
    EXPECT_EQ(P(0x200), blocks[0]);
    EXPECT_EQ(0, GkMemPool::IsMemoryAllocated(P(0x200), ctx));
}

TEST_F(LeakCheckTest, PoolMapIsPreferredForTheLiveTest)
{
    GkMemPool* pool = GkMemPool::CreateMemPool(0, 0, 0);
    GkContext poolCtx(pool, 1000, 200, 200, 200);
    GkMemPool::StartHeapLeakCheck(nullptr, ctx, Numbers({}));
    GkMemPool::CheckInMemory(P(0x100), nullptr);
    // The pool has no map yet: the process-wide one answers.
    EXPECT_EQ(1, GkMemPool::IsMemoryAllocated(P(0x100), poolCtx));
    GkMemPool::StartHeapLeakCheck(pool, poolCtx, Numbers({}));
    // Once the pool has a map of its own, only that one is asked. Block 0x100 is recorded
    // process-wide alone, so the answer turns to 0.
    EXPECT_EQ(0, GkMemPool::IsMemoryAllocated(P(0x100), poolCtx));
    GkTA<unsigned long> numbers(0, nullptr, 0);
    GkTA<void*> blocks(0, nullptr, 0);
    // Starting the pool's check left the process-wide records intact, so 0x100 is still handed out
    // here.
    GkMemPool::FinishHeapLeakCheck(nullptr, numbers, blocks);
    EXPECT_EQ(1u, blocks.GetSize());
    // The pool's maps go with the context that owns the pool.
}

} // namespace
