#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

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
// where small blocks stop being cleared by hand, and counts and sizes that
// only together make a large block.
TEST(GkosMemory, CallocClearsReusedBlocks)
{
    struct Case {
        unsigned long count, size;
    };
    const Case cases[] = {{1, 1}, {0, 8}, {8, 0}, {304, 1}, {1, 304}, {38, 8}, {1024, 1}, {1025, 1},
                          {128, 8}, {129, 8}, {4096, 1}, {3, 5000}};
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
