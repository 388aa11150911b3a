/*
 * Covers the pair type and a map that keeps its entries as a contiguous array of pairs sorted by
 * key, so plain pointers serve as iterators. Indexing inserts a missing key and sets a flag;
 * QxFOIsOkay then clears the flag and tells success (1000) from a failed allocation (1002).
 * Reading while the flag is set ends the process, which is why the tests check after each
 * insertion. A failed map stays in its error state and reads as empty.
 */
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStringMap.h"

#include "Modelcore/support/GkTestSupport.h"
#include "support/QxTestAllocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ::testing::ExitedWithCode;

// Collects the keys in stored order, so one comparison covers order and content. The check comes
// first, which also lets callers pass a map whose flag is still set.
template <class K, class V>
std::vector<K> Keys(QxStdMap<K, V> const& map)
{
    EXPECT_EQ(1000, QxFOIsOkay(map));
    std::vector<K> keys;
    for (QxStdPair<K, V> const* e = map.begin(); e != map.end(); ++e)
        keys.push_back(e->first);
    return keys;
}

// ---------------------------------------------------------------------------
// Pair
// ---------------------------------------------------------------------------

TEST(QxStdPair, Construction)
{
    QxStdPair<int, double> p(1, 2.5);
    EXPECT_EQ(1, p.first);
    EXPECT_EQ(2.5, p.second);
    QxStdPair<int, double> q(p);
    EXPECT_TRUE(q == p);
    QxStdPair<QxStdString, int> named;
    EXPECT_EQ(0u, named.first.size());
    QxStdPair<QxOrderedCharPointer, int> key;
    EXPECT_EQ(nullptr, key.first.get());
}

// The first members decide and the second ones count only on a tie: (1, 9) comes before (2, 0)
// although 9 is greater than 0. The map relies on this order for pair keys.
TEST(QxStdPair, Order)
{
    typedef QxStdPair<int, int> P;
    EXPECT_TRUE(P(1, 9) < P(2, 0));
    EXPECT_FALSE(P(2, 0) < P(1, 9));
    EXPECT_TRUE(P(2, 1) < P(2, 3));
    EXPECT_FALSE(P(2, 3) < P(2, 3));
    EXPECT_TRUE(P(2, 3) == P(2, 3));
    EXPECT_FALSE(P(2, 3) == P(2, 4));
    EXPECT_FALSE(P(1, 3) == P(2, 3));
}

TEST(QxStdPair, SelfAssignmentChangesNothing)
{
    QxStdPair<QxStdString, int> p(QxStdString("abc"), 4);
    QxFOIsOkay(p);
    char* storage = p.first.storage;
    // The pair must stop before it reaches its members. Assigning a string to itself would set the
    // string's flag, and the NotDirty test below would fail.
    p = p;
    EXPECT_EQ(storage, p.first.storage);
    EXPECT_TRUE(p.first.NotDirty());
    EXPECT_EQ(4, p.second);
}

// ---------------------------------------------------------------------------
// Map
// ---------------------------------------------------------------------------

TEST(QxStdMap, EmptyMap)
{
    QxStdMap<int, int> map;
    EXPECT_TRUE(map.NotDirty());
    EXPECT_EQ(0u, map.size());
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_EQ(map.end(), map.find(3));
    // LowerBound answers an index and lower_bound a pointer to the same place. In an empty map
    // these are 0 and end().
    EXPECT_EQ(0u, map.LowerBound(3));
    EXPECT_EQ(map.end(), map.lower_bound(3));
}

TEST(QxStdMap, KeysComeOutInAscendingOrder)
{
    QxStdMap<int, int> map;
    int const keys[] = {5, -3, 12, 0, 7, 100, -50, 2};
    for (int k : keys) {
        // The value is written through the returned reference before the check, so the reference
        // has to be writable at once even if the insertion failed.
        map[k] = k * 10;
        ASSERT_EQ(1000, QxFOIsOkay(map));
    }
    EXPECT_EQ((std::vector<int>{-50, -3, 0, 2, 5, 7, 12, 100}), Keys(map));
    for (int k : keys) {
        QxStdPair<int, int>* e = map.find(k);
        ASSERT_NE(map.end(), e);
        EXPECT_EQ(k * 10, e->second);
    }
    // The sorted keys are -50, -3, 0, 2, 5, 7, 12, 100. LowerBound gives the index of the first
    // key not less than the argument: 0 is found at index 2, 1 falls to key 2 at index 3, and 101
    // gives 8, the size.
    EXPECT_EQ(0u, map.LowerBound(-51));
    EXPECT_EQ(2u, map.LowerBound(0));
    EXPECT_EQ(3u, map.LowerBound(1));
    EXPECT_EQ(8u, map.LowerBound(101));
    EXPECT_EQ(7, map.lower_bound(6)->first);
    EXPECT_EQ(map.end(), map.lower_bound(101));
    EXPECT_EQ(map.end(), map.find(6));
    EXPECT_EQ(100, QxStdMapLastIterator(map)->first);
}

// A present key adds no entry, so nothing moves and both references name one slot. Inserting a
// smaller key would shift the entries, and a reference taken earlier would then name another one.
TEST(QxStdMap, IndexOfAPresentKeyAnswersTheSameSlot)
{
    QxStdMap<unsigned int, double> map;
    double& first = map[4u];
    first = 1.5;
    ASSERT_EQ(1000, QxFOIsOkay(map));
    double& again = map[4u];
    EXPECT_FALSE(map.NotDirty()); // even a present key needs the check
    ASSERT_EQ(1000, QxFOIsOkay(map));
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(1.5, again);
    EXPECT_EQ(1u, map.size());
}

TEST(QxStdMap, NewEntryValueStartsEmpty)
{
    QxStdMap<int, QxSpxObject*> map;
    // The new value is null and not left uninitialised, so a caller may test the slot to learn
    // whether it was filled.
    EXPECT_EQ(nullptr, map[3]);
    EXPECT_EQ(1000, QxFOIsOkay(map));
}

TEST(QxStdMap, EraseKeepsTheOrder)
{
    QxStdMap<int, int> map;
    for (int k = 0; k < 6; ++k) {
        map[k] = k;
        QxFOIsOkay(map);
    }
    map.erase(2);
    EXPECT_TRUE(map.NotDirty()); // the map's own flag stays; its vector's is set
    ASSERT_EQ(1000, QxFOIsOkay(map));
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 5}), Keys(map));
    // Removes the last key and then the first, the two ends of the array: 0, 1, 3, 4, 5 becomes 0,
    // 1, 3, 4 and then 1, 3, 4. The flag left by the second erase is cleared inside Keys.
    map.erase(5);
    map.IsOkay();
    map.erase(0);
    EXPECT_EQ((std::vector<int>{1, 3, 4}), Keys(map));
    map.clear();
    // size() is read straight after clear(), without a check in between.
    EXPECT_EQ(0u, map.size());
}

// No tolerance is applied. In binary doubles 0.1 + 0.2 is slightly more than 0.3, so the two make
// separate entries, while -0.0 and +0.0 are equal and share one. That gives three entries, and the
// 4 replaces the 3.
TEST(QxStdMap, DoubleKeysCompareExactly)
{
    QxStdMap<double, int> map;
    map[0.1 + 0.2] = 1;
    QxFOIsOkay(map);
    map[0.3] = 2;
    QxFOIsOkay(map);
    EXPECT_EQ(2u, map.size());
    map[-0.0] = 3;
    QxFOIsOkay(map);
    map[+0.0] = 4;
    QxFOIsOkay(map);
    EXPECT_EQ(3u, map.size());
    EXPECT_EQ(4, map.find(-0.0)->second);
    // A NaN is neither less than, greater than nor equal to any key. A find that took "neither is
    // less" for a match would wrongly return an entry here.
    EXPECT_EQ(map.end(), map.find(std::nan("")));
}

TEST(QxStdMap, StringKeys)
{
    QxStdMap<QxStdString, int> map;
    char const* const names[] = {"two_ends", "fixed_width", "functional", "elliptical"};
    int n = 0;
    for (char const* name : names) {
        QxStdString key(name);
        QxFOIsOkay(key);
        // The values number the insertions, so "functional" keeps its 2 wherever the sorting puts
        // it.
        map[key] = n++;
        ASSERT_EQ(1000, QxFOIsOkay(map));
    }
    std::vector<std::string> order;
    for (auto* e = map.begin(); e != map.end(); ++e)
        order.push_back(e->first.c_str());
    EXPECT_EQ((std::vector<std::string>{"elliptical", "fixed_width", "functional", "two_ends"}), order);
    // The probe is compared with stored keys, which reads it, so it needs its check first.
    QxStdString probe("functional");
    QxFOIsOkay(probe);
    EXPECT_EQ(2, map.find(probe)->second);
}

// The order follows the characters, while the stored key is only the address: a text at another
// place finds the entry, yet the first key is still b's own pointer. The texts must therefore stay
// alive and unchanged as long as the map is searched.
TEST(QxStdMap, OrderedCharPointerKeys)
{
    QxStdMap<QxOrderedCharPointer, int> map;
    std::string a = "abd", b = "abc";
    map[QxOrderedCharPointer(a.c_str())] = 1;
    QxFOIsOkay(map);
    map[QxOrderedCharPointer(b.c_str())] = 2;
    QxFOIsOkay(map);
    std::string copy = "abc";
    EXPECT_EQ(2, map.find(QxOrderedCharPointer(copy.c_str()))->second);
    EXPECT_EQ(b.c_str(), map.begin()->first.get());
}

TEST(QxStdMap, PointerAndPairKeys)
{
    int objects[3];
    QxStdMap<int const*, int> byAddress;
    // Inserted from the highest address down, so the ascending result comes from the map and not
    // from the order of insertion.
    for (int i = 2; i >= 0; --i) {
        byAddress[&objects[i]] = i;
        QxFOIsOkay(byAddress);
    }
    EXPECT_EQ((std::vector<int const*>{&objects[0], &objects[1], &objects[2]}), Keys(byAddress));

    typedef QxStdPair<unsigned int, unsigned int> Edge;
    QxStdMap<Edge, int> edges;
    edges[Edge(2, 1)] = 1;
    QxFOIsOkay(edges);
    edges[Edge(1, 9)] = 2;
    QxFOIsOkay(edges);
    edges[Edge(2, 0)] = 3;
    QxFOIsOkay(edges);
    // The edges sort as (1, 9), (2, 0), (2, 1), holding the values 2, 3, 1.
    EXPECT_EQ(1u, edges.begin()->first.first);
    EXPECT_EQ(3, edges.begin()[1].second);
    EXPECT_EQ(1, edges.find(Edge(2, 1))->second);
}

TEST(QxStdMap, SwapExchangesEverything)
{
    QxStdMap<int, int> a, b;
    a[1] = 1;
    QxFOIsOkay(a);
    a[2] = 2; // flag left set
    b[7] = 7;
    QxFOIsOkay(b);
    // Swap moves the flags along with the contents and may be called while one is set. Afterwards
    // b holds the two entries and the pending check.
    a.QxSwap(b);
    EXPECT_TRUE(a.NotDirty());
    EXPECT_FALSE(b.NotDirty());
    EXPECT_EQ((std::vector<int>{7}), Keys(a));
    EXPECT_EQ((std::vector<int>{1, 2}), Keys(b));
}

TEST(QxStdMap, FailedGrowthReadsAsEmptyAndAnswers1002)
{
    QxStdMap<int, int> map;
    {
        AllocationFailures fail(1);
        // operator[] returns a reference and cannot report failure, so it offers a place to write
        // that belongs to no entry. The 5 is lost, and the check below is the only sign of it.
        map[1] = 5; // written to a scratch value
    }
    EXPECT_EQ(1002, QxFOIsOkay(map));
    EXPECT_EQ(0u, map.size());
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_EQ(map.end(), map.find(1));
    map[2] = 3; // ignored in the error state
    EXPECT_EQ(1002, QxFOIsOkay(map));
    EXPECT_EQ(0u, map.size());
}

TEST(QxStdMap, FailedKeyCopyAnswers1002)
{
    QxStdMap<QxStdString, int> map;
    QxStdString key("a key");
    QxFOIsOkay(key);
    {
        // The entry's block is had; the copy of the key into it is not.
        AllocationFailures fail(1, 1);
        map[key] = 1;
    }
    EXPECT_EQ(1002, QxFOIsOkay(map));
    // The entry whose key could not be copied is not counted, so no half-made pair can be reached.
    EXPECT_EQ(0u, map.size());
}

// The macro below would split its argument at the comma in QxStdMap<int, int>, as braces do not
// protect a comma. The alias avoids that.
typedef QxStdMap<int, int> IntMap;

// Each statement runs in a child process, which must exit with code 1 and print the text to
// stderr. The cases are a lookup while the flag is set, erasing an absent key, and asking for the
// last entry of an empty map.
TEST(QxStdMapDeathTest, BrokenPreconditionsEndTheProcess)
{
    EXPECT_EXIT(
        {
            IntMap map;
            map[1] = 1;
            map.find(1);
        },
        ExitedWithCode(1), "Assertation failure in QxStdMap, line ");
    EXPECT_EXIT(
        {
            IntMap map;
            map[1] = 1;
            QxFOIsOkay(map);
            map.erase(2);
        },
        ExitedWithCode(1), "Assertation failure in QxStdMap, line ");
    EXPECT_EXIT(
        {
            IntMap map;
            QxStdMapLastIterator(map);
        },
        ExitedWithCode(1), "Assertation failure in QxStdMap, line ");
}

} // namespace
