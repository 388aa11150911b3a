#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <malloc.h>
#include <algorithm>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

namespace {

bool AllZero(const void* block, unsigned long bytes)
{
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (unsigned long i = 0; i < bytes; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

} // namespace

// A zeroed block must come back clear even when the heap hands out again the
// block just freed with other bytes in it; sizes on both sides of the point
// where small blocks stop being cleared by hand and of the largest size kept
// for reuse, and counts and sizes that only together make a large block.
TEST(GkosMemory, CallocClearsReusedBlocks)
{
    struct Case {
        unsigned long count, size;
    };
    const Case cases[] = {{1, 1}, {0, 8}, {8, 0}, {304, 1}, {1, 304}, {38, 8}, {1024, 1}, {1025, 1},
                          {128, 8}, {129, 8}, {4096, 1}, {3, 5000}, {1, 1017}, {1, 1040}, {2, 2048},
                          {1, 65536}, {1, 65537}};
    for (const Case& c : cases) {
        unsigned long const bytes = (c.count ? c.count : 1) * (c.size ? c.size : 1);
        for (int round = 0; round < 3; ++round) {
            void* block = gkos_Calloc(c.count, c.size, nullptr);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(AllZero(block, bytes)) << c.count << " x " << c.size << ", round " << round;
            std::memset(block, 0xA5, bytes);
            gkos_Free(block, nullptr);
        }
    }
}

TEST(GkosMemory, CallocFailsAsTheHeapDoes)
{
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(gkos_Calloc(4, 8, nullptr), std::bad_alloc);
    void* block = gkos_Calloc(4, 8, nullptr);
    EXPECT_TRUE(AllZero(block, 32));
    gkos_Free(block, nullptr);
    gkos_SetAllocationFailures(0);
}

// Freed blocks may be handed out again for later requests: every block must
// hold what was asked for, whichever size was freed before it, through all
// three allocation routines, and a grown block keeps its bytes.
TEST(GkosMemory, ReusedBlocksHoldTheRequest)
{
    const unsigned long sizes[] = {1,    8,    16,   24,   25,   40,   41,    100,   255,   256,  500,
                                   520,  521,  1000, 1016, 1017, 1024, 1032,  1040,  2000,  4096, 4100,
                                   4104, 4105, 9600, 33280, 65536, 65537};
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> freed;
        for (unsigned long s : sizes)
            for (int k = 0; k < 4; ++k)
                freed.push_back(gkos_Malloc(s, nullptr));
        for (void* block : freed)
            gkos_Free(block, nullptr);
        for (unsigned long s : sizes) {
            unsigned char* a = static_cast<unsigned char*>(gkos_Malloc(s, nullptr));
            unsigned char* b = static_cast<unsigned char*>(gkos_Calloc(s, 1, nullptr));
            ASSERT_GE(malloc_usable_size(a), s) << s;
            ASSERT_GE(malloc_usable_size(b), s) << s;
            EXPECT_TRUE(AllZero(b, s)) << s;
            std::memset(a, 0x5A, s);
            std::memset(b, 0xC3, s);
            unsigned char* c = static_cast<unsigned char*>(gkos_Realloc(a, 3 * s, nullptr));
            ASSERT_GE(malloc_usable_size(c), 3 * s) << s;
            for (unsigned long i = 0; i < s; ++i)
                ASSERT_EQ(c[i], 0x5A) << s << " at " << i;
            gkos_Free(c, nullptr);
            gkos_Free(b, nullptr);
        }
    }
}

// More large blocks of one size than are kept for reuse, freed together and
// asked for again cleared and grown: each holds its request, clear, and keeps
// its bytes when grown whether it was kept or not.
TEST(GkosMemory, LargeBlocksPastWhatIsKept)
{
    const unsigned long bytes = 20000;
    std::vector<void*> blocks(600, nullptr);
    for (int round = 0; round < 2; ++round) {
        for (void*& block : blocks) {
            block = gkos_Malloc(bytes, nullptr);
            ASSERT_NE(block, nullptr);
            std::memset(block, 0x3C, bytes);
        }
        for (void* block : blocks)
            gkos_Free(block, nullptr);
        for (unsigned long i = 0; i < blocks.size(); ++i) {
            blocks[i] = gkos_Calloc(bytes, 1, nullptr);
            ASSERT_TRUE(AllZero(blocks[i], bytes)) << i;
            std::memset(blocks[i], 0x7E, bytes);
        }
        for (unsigned long i = 0; i < blocks.size(); ++i) {
            unsigned char* grown =
                static_cast<unsigned char*>(gkos_Regrow(blocks[i], bytes, bytes, 2 * bytes, nullptr));
            ASSERT_GE(malloc_usable_size(grown), 2 * bytes) << i;
            for (unsigned long k = 0; k < bytes; ++k)
                ASSERT_EQ(grown[k], 0x7E) << i << " at " << k;
            ASSERT_TRUE(AllZero(grown + bytes, bytes)) << i;
            blocks[i] = grown;
        }
        for (void* block : blocks)
            gkos_Free(block, nullptr);
    }
}

// A simulated exhaustion fails the next request even when a freed block of
// the size asked for is at hand.
TEST(GkosMemory, SimulatedExhaustionFailsEvenWithFreedBlocks)
{
    gkos_Free(gkos_Malloc(32, nullptr), nullptr);
    gkos_Free(gkos_Calloc(4, 8, nullptr), nullptr);
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(gkos_Calloc(4, 8, nullptr), std::bad_alloc);
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(gkos_Malloc(32, nullptr), std::bad_alloc);
    gkos_Free(gkos_Malloc(4096, nullptr), nullptr);
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(gkos_Malloc(4096, nullptr), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    void* block = gkos_Calloc(4, 8, nullptr);
    EXPECT_TRUE(AllZero(block, 32));
    gkos_Free(block, nullptr);
}

// Blocks made in one thread and given back in another, by threads that end
// while they hold freed blocks, stay usable everywhere.
TEST(GkosMemory, BlocksCrossThreads)
{
    std::vector<void*> made(64, nullptr);
    std::thread maker([&] {
        for (unsigned long i = 0; i < made.size(); ++i)
            made[i] = gkos_Calloc(16 + 8 * i, 1, nullptr);
        // Freed here and left in this thread when it ends.
        for (int k = 0; k < 100; ++k)
            gkos_Free(gkos_Malloc(48, nullptr), nullptr);
    });
    maker.join();
    std::thread taker([&] {
        for (void* block : made)
            gkos_Free(block, nullptr);
        for (unsigned long i = 0; i < made.size(); ++i) {
            made[i] = gkos_Calloc(16 + 8 * i, 1, nullptr);
            ASSERT_TRUE(AllZero(made[i], 16 + 8 * i)) << i;
        }
    });
    taker.join();
    for (void* block : made)
        gkos_Free(block, nullptr);
}

// Freed past what the lists of freed blocks hold (by count of one size, by
// bytes, and a release well within both), and asked for again: the blocks
// handed out must all be distinct, hold their request and come cleared when
// asked so, round after round.
TEST(GkosMemory, BlocksFreedPastTheKeptListsStayDistinct)
{
    struct Case {
        unsigned long size, count;
    };
    const Case cases[] = {{48, 40000}, {1000, 20000}, {48, 1000}};
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            std::vector<void*> blocks(c.count, nullptr);
            for (unsigned long i = 0; i < c.count; ++i) {
                blocks[i] = i % 2 ? gkos_Malloc(c.size, nullptr) : gkos_Calloc(c.size, 1, nullptr);
                ASSERT_NE(blocks[i], nullptr);
                std::memset(blocks[i], 0xA5, c.size);
            }
            for (void* block : blocks)
                gkos_Free(block, nullptr);
            for (unsigned long i = 0; i < c.count; ++i) {
                blocks[i] = gkos_Calloc(c.size, 1, nullptr);
                ASSERT_NE(blocks[i], nullptr);
                ASSERT_TRUE(AllZero(blocks[i], c.size)) << c.size << " x " << c.count << ", block " << i;
                std::memset(blocks[i], 0x3C, c.size);
            }
            std::vector<void*> sorted(blocks);
            std::sort(sorted.begin(), sorted.end(), [](void* a, void* b) { return (uintptr_t)a < (uintptr_t)b; });
            for (unsigned long i = 0; i + 1 < sorted.size(); ++i)
                ASSERT_LE((uintptr_t)sorted[i] + c.size, (uintptr_t)sorted[i + 1])
                    << c.size << " x " << c.count << ", round " << round;
            for (void* block : blocks)
                gkos_Free(block, nullptr);
        }
    }
}
