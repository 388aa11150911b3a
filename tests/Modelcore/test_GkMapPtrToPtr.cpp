/*
 * Checks GkMapPtrToPtr, a hash map from pointer to pointer that keeps its associations in blocks
 * and chains them by bucket. A key's bucket is the key divided by 16, modulo the table size, and a
 * walk goes by rising bucket with the newest key first, so the expected orders follow from the key
 * values. Forced allocation failures show which operations allocate, and captured reports show
 * which misuse is refused. The tests share a fixture whose context serves their maps.
 */
#include "GkContext.h"
#include "GkMapPtrToPtr.h"
#include "GkTArray.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

namespace {

void* P(uintptr_t v)
{
    return reinterpret_cast<void*>(v);
}

// Collects the keys in walk order. GetNextAssoc hands out the pair at pos and moves pos on,
// leaving it null after the last pair, which ends the loop.
std::vector<uintptr_t> Keys(GkMapPtrToPtr& map)
{
    std::vector<uintptr_t> keys;
    __MY_POSITION* pos = map.GetStartPosition();
    while (pos) {
        void* k = nullptr;
        void* v = nullptr;
        map.GetNextAssoc(pos, k, v);
        keys.push_back(reinterpret_cast<uintptr_t>(k));
    }
    return keys;
}

class MapTest : public ::testing::Test {
protected:
    // The failure setting is not part of the fixture, so a test that leaves early with it switched
    // on would make allocations fail in the tests after it.
    void TearDown() override { gkos_SetAllocationFailures(0); }
    // A fixture member, so it outlives the maps declared inside the test bodies that use it.
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(MapTest, NewMapIsEmpty)
{
    ReportCapture cap;
    GkMapPtrToPtr* map = new (ctx) GkMapPtrToPtr(100, &ctx);
    EXPECT_EQ(&ctx, map->GetContext());
    EXPECT_EQ(0, map->GetCount());
    EXPECT_EQ(4096u, map->GetHashTableSize());
    EXPECT_EQ(nullptr, map->GetStartPosition());
    EXPECT_EQ(nullptr, map->GetValueAt(P(0x100)));
    // A marker value: a Lookup that finds nothing returns 0 and must leave the output argument as
    // it was.
    void* v = P(7);
    EXPECT_EQ(0, map->Lookup(P(0x100), v));
    EXPECT_EQ(P(7), v);
    EXPECT_EQ(0, map->RemoveKey(P(0x100)));
    EXPECT_EQ(12003, map->GetType());
    EXPECT_TRUE(map->IsKindOf(12003));
    EXPECT_TRUE(map->IsKindOf(11001));
    EXPECT_FALSE(map->IsKindOf(12040));
    delete map;
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(MapTest, SetAtOverwritesAndOperatorIndexCreatesNull)
{
    GkMapPtrToPtr map(100, &ctx);
    map.SetAt(P(0x40), P(1));
    EXPECT_EQ(P(1), map.GetValueAt(P(0x40)));
    map.SetAt(P(0x40), P(2));
    EXPECT_EQ(P(2), map.GetValueAt(P(0x40)));
    EXPECT_EQ(1, map.GetCount());

    // Indexing a missing key inserts it with a null value. The reference points into the stored
    // association, so the later write through slot changes the map itself.
    void*& slot = map[P(0x50)];
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(2, map.GetCount());
    void* v = P(9);
    // Lookup tells a stored null from a missing key, which GetValueAt cannot do, as it returns
    // null for both.
    EXPECT_EQ(1, map.Lookup(P(0x50), v));
    EXPECT_EQ(nullptr, v);
    slot = P(3);
    EXPECT_EQ(P(3), map.GetValueAt(P(0x50)));
}

TEST_F(MapTest, IntegerKeysArePointerKeys)
{
    GkMapPtrToPtr map(100, &ctx);
    map.SetAt(5, P(0xabc));
    void* v = nullptr;
    EXPECT_EQ(1, map.Lookup(5, v));
    EXPECT_EQ(P(0xabc), v);
    // The integer 5 is used as the address 5, so both forms reach the same association.
    EXPECT_EQ(P(0xabc), map.GetValueAt(P(5)));
}

TEST_F(MapTest, IterationOrder)
{
    struct Case {
        std::vector<uintptr_t> inserted;
        std::vector<uintptr_t> walked;
    };
    const Case cases[] = {
        // Same bucket 256: the later key comes first.
        {{0x1000, 0x11000}, {0x11000, 0x1000}},
        // Buckets 3, 1, 2: increasing bucket order.
        {{0x30, 0x10, 0x20}, {0x10, 0x20, 0x30}},
        // Mixed: bucket 1 holds two keys, bucket 0 one.
        {{0x10, 0x0, 0x10010}, {0x0, 0x10010, 0x10}},
    };
    for (const Case& c : cases) {
        GkMapPtrToPtr map(100, &ctx);
        for (uintptr_t k : c.inserted)
            map.SetAt(P(k), P(k + 1));
        EXPECT_EQ(c.walked, Keys(map));
    }
    GkMapPtrToPtr map(100, &ctx);
    // 0x1000 / 16 is 256, and 0x11000 / 16 is 4352, which is 256 modulo 4096. HashKey leaves the
    // modulo to its caller.
    EXPECT_EQ(256u, map.HashKey(P(0x1000)) % 4096);
    EXPECT_EQ(256u, map.HashKey(P(0x11000)) % 4096);
}

TEST_F(MapTest, RemovingLastKeyReleasesEverything)
{
    GkMapPtrToPtr map(100, &ctx);
    map.SetAt(P(0x10), P(1));
    map.SetAt(P(0x20), P(2));
    EXPECT_EQ(1, map.RemoveKey(P(0x10)));
    EXPECT_EQ(0, map.RemoveKey(P(0x10)));
    EXPECT_EQ(1, map.GetCount());
    EXPECT_EQ(1, map.RemoveKey(P(0x20)));
    EXPECT_EQ(0, map.GetCount());
    EXPECT_EQ(nullptr, map.GetStartPosition());
    // Table and block are gone: the next insertion needs two allocations.
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(map.SetAt(P(0x30), P(3)), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    // The same insertion must succeed once memory is back: the failed attempt may not leave a
    // half-built table behind.
    map.SetAt(P(0x30), P(3));
    EXPECT_EQ(P(3), map.GetValueAt(P(0x30)));
    EXPECT_EQ(4096u, map.GetHashTableSize());
}

TEST_F(MapTest, BlocksOfOneHundredAssociations)
{
    GkMapPtrToPtr map(100, &ctx);
    for (uintptr_t i = 1; i <= 100; ++i) {
        // From the second key on an allocation would fail, so keys 2 to 100 prove that they fit
        // into what the first insertion set up.
        if (i == 2)
            gkos_SetAllocationFailures(-1); // table and first block exist now
        map.SetAt(P(i << 4), P(i));
    }
    EXPECT_EQ(100, map.GetCount());
    // The block of 100 is full, so this key needs a second block and the insertion throws.
    EXPECT_THROW(map.SetAt(P(101 << 4), P(101)), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    // A failed insertion leaves the map as it was.
    EXPECT_EQ(100, map.GetCount());
    EXPECT_EQ(nullptr, map.GetValueAt(P(101 << 4)));
    map.SetAt(P(101 << 4), P(101));
    EXPECT_EQ(101, map.GetCount());

    // The removed association is the next one reused, without allocating.
    map.RemoveKey(P(5 << 4));
    // Neither of the next two insertions may allocate: the first takes the record just freed, the
    // second an unused one from the second block. The count is 101 - 1 + 2 = 102.
    gkos_SetAllocationFailures(-1);
    map.SetAt(P(0x5555550), P(1));
    map.SetAt(P(0x6666660), P(1)); // second block still has room
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(102, map.GetCount());
}

TEST_F(MapTest, AssociationsComeInAddressOrder)
{
    GkMapPtrToPtr map(4, &ctx);
    GkAssociation* a = map.NewAssoc();
    GkAssociation* b = map.NewAssoc();
    EXPECT_EQ(a + 1, b);
    map.FreeAssoc(b);
    // The record freed last is handed out first.
    EXPECT_EQ(b, map.NewAssoc());
    map.FreeAssoc(b);
    map.FreeAssoc(a);
    EXPECT_EQ(0, map.GetCount());
}

TEST_F(MapTest, GetAllPairsReplacesArrayContents)
{
    GkMapPtrToPtr map(100, &ctx);
    map.SetAt(P(0x30), P(3));
    map.SetAt(P(0x10), P(1));
    map.SetAt(P(0x20), P(2));
    GkTA<void*> keys(0, nullptr, 0);
    GkTA<void*> values(0, nullptr, 0);
    // Five stale entries in each array: a result of 3 shows that the contents were replaced, where
    // appending would give 8.
    for (int i = 0; i < 5; ++i) {
        keys.Add(P(0xdead));
        values.Add(P(0xbeef));
    }
    map.GetAllKeyValuePairs(keys, values);
    ASSERT_EQ(3u, keys.GetSize());
    ASSERT_EQ(3u, values.GetSize());
    for (unsigned long i = 0; i < 3; ++i) {
        // Inserted as 0x30, 0x10, 0x20 but returned by bucket 1, 2, 3. The same index in both
        // arrays belongs to the same pair.
        EXPECT_EQ(P(0x10 * (i + 1)), keys[i]);
        EXPECT_EQ(P(i + 1), values[i]);
    }
    GkTA<void*> only(0, nullptr, 0);
    only.Add(P(1));
    map.GetAllKeys(only);
    EXPECT_EQ(3u, only.GetSize());
    EXPECT_EQ(P(0x10), only[0]);
    map.GetAllValues(only);
    EXPECT_EQ(3u, only.GetSize());
    EXPECT_EQ(P(3), only[2]);
}

TEST_F(MapTest, InitHashTableChoosesBuckets)
{
    GkMapPtrToPtr map(10, &ctx);
    map.InitHashTable(2, 1);
    EXPECT_EQ(2u, map.GetHashTableSize());
    // Keys 0x10 and 0x30 share bucket 1 of 2; 0x20 is in bucket 0.
    map.SetAt(P(0x10), P(1));
    map.SetAt(P(0x30), P(3));
    map.SetAt(P(0x20), P(2));
    EXPECT_EQ((std::vector<uintptr_t>{0x20, 0x30, 0x10}), Keys(map));

    // Limits: reported and refused.
    ReportCapture cap;
    // A map that holds keys cannot change its bucket count, since its associations are chained by
    // the old one. The call is reported, and table and contents stay as they were.
    map.InitHashTable(8, 1);
    EXPECT_EQ(1, cap.Count(1005));
    EXPECT_EQ(2u, map.GetHashTableSize());
    EXPECT_EQ(P(3), map.GetValueAt(P(0x30)));
    GkMapPtrToPtr other(10, &ctx);
    other.InitHashTable(0, 1);
    EXPECT_EQ(2, cap.Count(1005));
    EXPECT_EQ(4096u, other.GetHashTableSize());
    // The refused size of 0 does no lasting harm; the map is still empty and takes a valid size
    // afterwards.
    other.InitHashTable(16, 0);
    other.SetAt(P(0x10), P(1));
    EXPECT_EQ(P(1), other.GetValueAt(P(0x10)));
}

TEST_F(MapTest, TablesGivenBackServeLaterMapsEmpty)
{
    // However a map lets its table go, the next maps see their own keys
    // only, walked by their own bucket counts.
    enum Way { RemoveOneByOne, RemoveAllFilled, DestroyFilled };
    struct Case {
        unsigned long buckets; // of the map that gives its table back
        unsigned long blockSize;
        Way way;
    };
    // Varies the size of the table given back, the block size and the way the map lets go of its
    // table, as each of them could leave old associations behind.
    const Case cases[] = {{4096, 10, RemoveOneByOne}, {4096, 10, RemoveAllFilled}, {4096, 10, DestroyFilled},
                          {4096, 3000, RemoveAllFilled}, {2, 10, RemoveOneByOne}, {2, 10, RemoveAllFilled}};
    for (const Case& c : cases) {
        {
            // Lives in its own scope, so its table is given back before the next two maps are
            // built. For DestroyFilled the end of the scope is the only clean-up.
            GkMapPtrToPtr before(c.blockSize, &ctx);
            before.InitHashTable(c.buckets, 0);
            for (uintptr_t k : {0x10, 0x20, 0x1010, 0x30})
                before.SetAt(P(k), P(k + 1));
            // Records on the free list keep former keys.
            EXPECT_EQ(1, before.RemoveKey(P(0x20)));
            before.SetAt(P(0x40), P(0x41));
            EXPECT_EQ(1, before.RemoveKey(P(0x1010)));
            if (c.way == RemoveOneByOne) {
                for (uintptr_t k : {0x10, 0x30, 0x40})
                    EXPECT_EQ(1, before.RemoveKey(P(k)));
            } else if (c.way == RemoveAllFilled) {
                before.RemoveAll();
            }
        }
        // Both maps are alive together and differ in bucket count, so neither may depend on the
        // size of the table used before.
        GkMapPtrToPtr wide(10, &ctx);
        GkMapPtrToPtr narrow(10, &ctx);
        narrow.InitHashTable(2, 0);
        for (uintptr_t k : {0x30, 0x10, 0x20}) {
            wide.SetAt(P(k), P(k));
            narrow.SetAt(P(k), P(k));
        }
        // In 4096 buckets the keys fall into 1, 2 and 3. In 2 buckets 0x20 is alone in bucket 0,
        // while 0x10 and 0x30 share bucket 1, where 0x10 was added later and comes first.
        EXPECT_EQ((std::vector<uintptr_t>{0x10, 0x20, 0x30}), Keys(wide)) << c.buckets << " " << c.way;
        EXPECT_EQ((std::vector<uintptr_t>{0x20, 0x10, 0x30}), Keys(narrow)) << c.buckets << " " << c.way;
        // Keys that only the earlier map held; finding one would mean that its associations are
        // still reachable.
        for (uintptr_t k : {0x40, 0x1010}) {
            EXPECT_EQ(nullptr, wide.GetValueAt(P(k)));
            EXPECT_EQ(nullptr, narrow.GetValueAt(P(k)));
        }
    }
}

TEST_F(MapTest, WalkVisitsBucketsInOrderAcrossWordsOfBuckets)
{
    // Keys in buckets on both sides of multiples of 64, in the last bucket
    // of the default table, and a bucket emptied by removal, for table sizes
    // that are and are not multiples of 64. The walk goes by increasing
    // bucket, newest key first.
    struct Case {
        unsigned long buckets;
        std::vector<uintptr_t> expected;
    };
    // Divided by 16 these are 63, 64, 127, 128, 4095, 1, 257 and 100.
    const uintptr_t keys[] = {0x3f0, 0x400, 0x7f0, 0x800, 0xfff0, 0x10, 0x1010, 0x640};
    // With 65 buckets, for example, 4095 falls into bucket 0, 127 and 257 both into 62, and 63 and
    // 128 both into 63. In a shared bucket the key added later is listed first. With a single
    // bucket the walk is simply the insertion order reversed, without the removed 0x640.
    const Case cases[] = {
        {4096, {0x10, 0x3f0, 0x400, 0x7f0, 0x800, 0x1010, 0xfff0}},
        {100, {0x10, 0x7f0, 0x800, 0x1010, 0x3f0, 0x400, 0xfff0}},
        {65, {0xfff0, 0x10, 0x1010, 0x7f0, 0x800, 0x3f0, 0x400}},
        {1, {0x1010, 0x10, 0xfff0, 0x800, 0x7f0, 0x400, 0x3f0}},
    };
    for (const Case& c : cases) {
        // Blocks of 3 spread the eight keys over several blocks, so the walk cannot lean on the
        // order of the records in memory.
        GkMapPtrToPtr map(3, &ctx);
        map.InitHashTable(c.buckets, 0);
        for (uintptr_t k : keys)
            map.SetAt(P(k), P(k + 1));
        EXPECT_EQ(1, map.RemoveKey(P(0x640)));
        EXPECT_EQ(c.expected, Keys(map)) << c.buckets;
        for (uintptr_t k : c.expected)
            EXPECT_EQ(P(k + 1), map.GetValueAt(P(k))) << c.buckets;
        EXPECT_EQ(nullptr, map.GetValueAt(P(0x640))) << c.buckets;
        EXPECT_EQ(0, map.RemoveKey(P(0x640))) << c.buckets;
        GkTA<void*> values(ctx);
        map.GetAllValues(values);
        ASSERT_EQ(c.expected.size(), values.GetSize()) << c.buckets;
        for (unsigned long i = 0; i < values.GetSize(); ++i)
            EXPECT_EQ(P(c.expected[i] + 1), values[i]) << c.buckets;
    }
}

TEST_F(MapTest, BreachedLimitsAreReportedAndSafe)
{
    ReportCapture cap;
    // A block size of 0 is reported once, and the map still works: two insertions follow, which
    // need more than one record.
    GkMapPtrToPtr zero(0, &ctx);
    EXPECT_EQ(1, cap.Count(1005));
    zero.SetAt(P(0x10), P(1));
    zero.SetAt(P(0x20), P(2));
    EXPECT_EQ(P(2), zero.GetValueAt(P(0x20)));

    GkMapPtrToPtr empty(10, &ctx);
    __MY_POSITION* pos = nullptr;
    void* k = P(1);
    void* v = P(2);
    // A null position is reported and changes neither the position nor the key.
    empty.GetNextAssoc(pos, k, v);
    EXPECT_EQ(nullptr, pos);
    EXPECT_EQ(P(1), k);
    // The capture also holds the report from the zero block size above, so two is the least that
    // proves a new one.
    EXPECT_GE(cap.Count(1005), 2);
}

TEST_F(MapTest, MapWithoutContextUsesDefaultMemory)
{
    ReportCapture cap;
    // Without a context there is no pool to draw on, yet insertion works and nothing is reported.
    GkMapPtrToPtr map(10, nullptr);
    map.SetAt(P(0x10), P(1));
    EXPECT_EQ(nullptr, map.GetMemPool());
    EXPECT_TRUE(cap.codes.empty());
}

TEST_F(MapTest, DumpListsEveryAssociation)
{
    GkMapPtrToPtr map(10, &ctx);
    map.SetAt(P(0x20), P(0x2));
    map.SetAt(P(0x10), P(0xab));
    // Set up after the insertions, so the text compared below comes from Dump alone.
    ReportCapture cap;
    map.Dump();
    // The pairs follow the walk, so 0x10 comes before 0x20 although it was added later. Keys are
    // printed as bare hexadecimal, values with a 0x prefix.
    EXPECT_EQ("GkMapPtrToPtr with 2 elements    Type = 12003, Context =   Memory Pool =  \n"
              "\t[10] = 0xab\n\t[20] = 0x2\n",
              cap.Text());
}

} // namespace
