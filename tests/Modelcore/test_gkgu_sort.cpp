// Sorting and searching utilities of the geometric utility library.

#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkgu_tsect.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Only key is ever compared. Items with equal keys are told apart by their addresses, because the
// quicksort moves pointers to items and not the items themselves.
struct Item {
    int key;
    int id;
};

// CompareItemSlots is passed as a plain function and has no context of its own, so the tally lives
// at file scope. It keeps growing from call to call, so a test must set it to 0 just before the
// sort it measures.
long g_compares = 0;

// For the quicksort: slots hold Item pointers.
int CompareItemSlots(const void* a, const void* b)
{
    ++g_compares;
    // The arguments are addresses of slots, and a slot holds an Item pointer, hence the extra
    // dereference.
    const Item* x = *static_cast<Item* const*>(a);
    const Item* y = *static_cast<Item* const*>(b);
    // Subtraction is enough for the keys used here, which run from 0 to 100000. Large keys of
    // opposite sign would overflow int.
    return x->key - y->key;
}

// For the search and the repair: elements are ints, answers are -1, 0 or 1.
int CompareInts(const void* a, const void* b)
{
    int const x = *static_cast<const int*>(a);
    int const y = *static_cast<const int*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The slots point into the caller's vector, so items must outlive them and must not grow
// afterwards. Sorting the slots leaves items alone, so a second call gives the slots in their
// initial order again.
std::vector<void*> Slots(std::vector<Item>& items)
{
    std::vector<void*> slots;
    // The loop variable must be a reference: with a copy, each slot would hold the address of a
    // temporary.
    for (Item& it : items)
        slots.push_back(&it);
    return slots;
}

// Equal neighbours pass, and so do empty and one-element lists. A lost or doubled slot goes
// unnoticed here, which is why other checks compare the pointers too.
bool SortedByKey(const std::vector<void*>& slots)
{
    for (size_t i = 1; i < slots.size(); ++i)
        if (static_cast<Item*>(slots[i - 1])->key > static_cast<Item*>(slots[i])->key)
            return false;
    return true;
}

} // namespace

TEST(GkguSort, QuickSortSmallArrays)
{
    EXPECT_EQ(gkgu_QuickSort(nullptr, 0, CompareItemSlots), 1000);
    std::vector<Item> one = {{5, 0}};
    std::vector<void*> s1 = Slots(one);
    g_compares = 0;
    EXPECT_EQ(gkgu_QuickSort(s1.data(), 1, CompareItemSlots), 1000);
    EXPECT_EQ(g_compares, 0);

    for (int order = 0; order < 2; ++order) {
        // Order 0 starts with keys 2, 1 and needs a swap; order 1 starts with 1, 2 and must stay
        // as it is.
        std::vector<Item> two = {{order ? 1 : 2, 0}, {order ? 2 : 1, 1}};
        std::vector<void*> s = Slots(two);
        gkgu_QuickSort(s.data(), 2, CompareItemSlots);
        EXPECT_EQ(static_cast<Item*>(s[0])->key, 1);
        EXPECT_EQ(static_cast<Item*>(s[1])->key, 2);
    }
}

TEST(GkguSort, QuickSortEveryPermutationOfSix)
{
    // next_permutation stops after the last arrangement in ascending order, so all 6! = 720 are
    // visited only because the list starts sorted. The do-while also tests that first arrangement.
    std::vector<int> perm = {1, 2, 3, 4, 5, 6};
    int n = 0;
    do {
        std::vector<Item> items;
        for (int i = 0; i < 6; ++i)
            items.push_back({perm[i], i});
        std::vector<void*> s = Slots(items);
        gkgu_QuickSort(s.data(), 6, CompareItemSlots);
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(static_cast<Item*>(s[i])->key, i + 1);
        ++n;
    } while (std::next_permutation(perm.begin(), perm.end()));
    EXPECT_EQ(n, 720);
}

TEST(GkguSort, QuickSortKeepsTheMultiset)
{
    // Keys with many repeats; every object must still be there once.
    std::vector<Item> items;
    // 7919 leaves 2 modulo 13, so the keys run 0, 2, 4, ..., 12, 1, 3 and so on: 13 distinct keys,
    // each used 76 or 77 times.
    for (int i = 0; i < 1000; ++i)
        items.push_back({(i * 7919) % 13, i});
    std::vector<void*> s = Slots(items);
    gkgu_QuickSort(s.data(), s.size(), CompareItemSlots);
    EXPECT_TRUE(SortedByKey(s));
    std::vector<void*> sortedPtrs = s;
    // Sorting both pointer lists by address removes the key order, so they match only if no slot
    // was lost or written twice.
    std::sort(sortedPtrs.begin(), sortedPtrs.end());
    std::vector<void*> original = Slots(items);
    std::sort(original.begin(), original.end());
    EXPECT_EQ(sortedPtrs, original);
}

TEST(GkguSort, QuickSortManyEqualKeysStaysShallowAndFast)
{
    // Once this recursed once per element; it must neither overflow the stack
    // nor take quadratic time.
    const unsigned long n = 100000;
    std::vector<Item> items(n, Item{42, 0});
    for (unsigned long i = 0; i < n; ++i)
        items[i].id = (int)i;
    std::vector<void*> s = Slots(items);
    g_compares = 0;
    EXPECT_EQ(gkgu_QuickSort(s.data(), n, CompareItemSlots), 1000);
    // For 100000 elements the limit is 4 million compares. n log2 n is about 1.7 million, while
    // comparing all pairs would take about 5 billion.
    EXPECT_LT(g_compares, 40L * (long)n);
    std::vector<void*> a = s, b = Slots(items);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    // Two keys, and already sorted and reversed inputs, stay far from quadratic.
    struct Fill {
        // The second argument is the element count, used only by the reversed fill, whose keys run
        // from 100000 down to 1.
        int (*key)(unsigned long, unsigned long);
    } const fills[] = {
        {[](unsigned long i, unsigned long) { return (int)(i % 2); }},
        {[](unsigned long i, unsigned long) { return (int)i; }},
        {[](unsigned long i, unsigned long m) { return (int)(m - i); }},
    };
    for (const Fill& f : fills) {
        for (unsigned long i = 0; i < n; ++i)
            items[i].key = f.key(i, n);
        // The slots still have the order of the previous sort. Without a rebuild, the sorted and
        // reversed fills would not reach the quicksort in the intended order.
        s = Slots(items);
        g_compares = 0;
        gkgu_QuickSort(s.data(), n, CompareItemSlots);
        EXPECT_TRUE(SortedByKey(s));
        EXPECT_LT(g_compares, 40L * (long)n);
    }
}

TEST(GkguSort, BinSearchBrackets)
{
    int a[4] = {10, 20, 30, 40};
    struct Case {
        int key;
        // The index is the lower end of the pair around the key: 25 lies between slots 1 and 2 and
        // gives 1. It stops at 2 for four slots, so 40 gives 2 although it equals slot 3. A hit
        // and a miss can share an index, as 20 and 25 do, so the index alone does not tell whether
        // the key was found.
        unsigned long index;
    } const cases[] = {{25, 1}, {30, 2}, {5, 0}, {45, 2}, {10, 0}, {20, 1}, {40, 2}};
    for (const Case& c : cases) {
        int key = c.key;
        EXPECT_EQ(gkgu_BinSearch(a, &key, 0, 4, sizeof(int), CompareInts), c.index) << c.key;
    }
    // The last slot is compared only when it forms the whole bracket.
    int key = 45;
    EXPECT_EQ(gkgu_BinSearch(a, &key, 3, 4, sizeof(int), CompareInts), 3u);
    // An empty bracket reads nothing and answers first.
    EXPECT_EQ(gkgu_BinSearch(nullptr, &key, 2, 2, sizeof(int), CompareInts), 2u);
    // A first beyond the end counts as empty too.
    EXPECT_EQ(gkgu_BinSearch(nullptr, &key, 3, 1, sizeof(int), CompareInts), 3u);
}

TEST(GkguSort, SortOneModifiedOutsideRangeDoesNothing)
{
    int a[5] = {1, 2, 3, 4, 5};
    unsigned long from = 99, to = 99;
    struct Case {
        // In turn: an index below start, an index equal to the exclusive end, an empty range, and
        // an index past the array. from and to must still be written, both as index, which the
        // seeds of 99 make visible.
        unsigned long start, end, index;
    } const cases[] = {{1, 4, 0}, {1, 4, 4}, {2, 2, 2}, {0, 5, 7}};
    for (const Case& c : cases) {
        a[0] = 100; // would move if the range covered it
        EXPECT_EQ(gkgu_SortOneModified(a, c.start, c.end, c.index, sizeof(int), CompareInts, nullptr, from, to), 1000);
        EXPECT_EQ(from, c.index);
        EXPECT_EQ(to, c.index);
        EXPECT_EQ(a[0], 100);
        a[0] = 1;
    }
}

TEST(GkguSort, SortOneModifiedRestoresOrder)
{
    // Every element of a sorted range, changed to every key from below the
    // first to above the last: the range must be ascending again, only the
    // slots in [from, to] may change, and nothing outside [start, end) moves.
    const int base[8] = {-1, 10, 20, 20, 30, 40, 50, 99};
    const unsigned long start = 1, end = 7;
    for (unsigned long index = start; index < end; ++index) {
        // Steps of 5 give keys that equal an element, such as 20, and keys between two elements,
        // such as 25.
        for (int key = 5; key <= 55; key += 5) {
            int a[8];
            std::copy(base, base + 8, a);
            a[index] = key;
            int before[8];
            // The copy is taken after the key change, so it holds the same values that the
            // repaired array must hold.
            std::copy(a, a + 8, before);
            unsigned long from = 99, to = 99;
            ASSERT_EQ(gkgu_SortOneModified(a, start, end, index, sizeof(int), CompareInts, nullptr, from, to), 1000);
            EXPECT_TRUE(std::is_sorted(a + start, a + end)) << index << " " << key;
            EXPECT_TRUE(std::is_permutation(a, a + 8, before));
            EXPECT_EQ(a[0], -1);
            EXPECT_EQ(a[7], 99);
            // Together these bounds say start <= from <= index <= to < end, with to inclusive,
            // unlike end.
            ASSERT_LE(from, to);
            EXPECT_LE(from, index);
            EXPECT_GE(to, index);
            EXPECT_GE(from, start);
            EXPECT_LT(to, end);
            for (unsigned long i = start; i < end; ++i) {
                if (i < from || i > to) {
                    EXPECT_EQ(a[i], before[i]);
                }
            }
            // One end of [from, to] is the changed slot and the other is where its element landed.
            // Slot 1 changed to 35 moves up to slot 4, so a[to] is 35; slot 4 changed to 15 moves
            // down to slot 2, so a[from] is 15. An element that stays put has both ends at index.
            EXPECT_EQ(a[index == from ? to : from], key);
        }
    }
}

TEST(GkguSort, SortOneModifiedMovesRecordsBytewise)
{
    struct Rec {
        double cost;
        char tag[5];
    };
    Rec recs[4] = {{1.0, "a"}, {2.0, "b"}, {3.0, "c"}, {4.0, "d"}};
    // 3.5 belongs between 3.0 and 4.0, so "a" goes to slot 2 while "b" and "c" each move down one.
    // The tags show that the whole record travels, not just the compared cost.
    recs[0].cost = 3.5;
    unsigned long from = 0, to = 0;
    auto cmp = [](const void* x, const void* y) {
        double const a = static_cast<const Rec*>(x)->cost, b = static_cast<const Rec*>(y)->cost;
        // Returning the difference as an int would truncate 3.5 - 3.0 to 0 and make the two costs
        // look equal.
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    EXPECT_EQ(gkgu_SortOneModified(recs, 0, 4, 0, sizeof(Rec), cmp, nullptr, from, to), 1000);
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 2u);
    EXPECT_STREQ(recs[0].tag, "b");
    EXPECT_STREQ(recs[1].tag, "c");
    EXPECT_STREQ(recs[2].tag, "a");
    EXPECT_STREQ(recs[3].tag, "d");
}

TEST(GkguSort, BubbleSortDoubleArray)
{
    GkTA<double> a(0, nullptr, 0);
    EXPECT_EQ(gkgu_BubbleSortDoubleArray(a), 1000);
    EXPECT_EQ(a.GetSize(), 0u);
    a.Add(3);
    a.Add(1);
    a.Add(2);
    a.Add(-7);
    a.Add(2);
    EXPECT_EQ(gkgu_BubbleSortDoubleArray(a), 1000);
    double const want[5] = {-7, 1, 2, 2, 3};
    for (unsigned long i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], want[i]);
}

TEST(GkguSort, DampenKnots)
{
    GkTA<double> values(0, nullptr, 0), knots(0, nullptr, 0);
    values.Add(0);
    values.Add(1);
    values.Add(10);
    knots.Add(0);
    knots.Add(0);
    knots.Add(1);
    knots.Add(10);
    knots.Add(10);
    EXPECT_EQ(gkgu_DampenKnots(2.5, 2, values, knots), 1000);
    // The spans 1 and 9 exceed the ratio 2.5, so 1..10 is halved at 5.5. The new span 4.5 is still
    // too long beside 1, so 1..5.5 is halved at 3.25. The spans 1, 2.25, 2.25, 4.5 then pass. Each
    // new value enters knots twice, as the second argument asks.
    double const wantValues[5] = {0, 1, 3.25, 5.5, 10};
    ASSERT_EQ(values.GetSize(), 5u);
    for (unsigned long i = 0; i < 5; ++i)
        EXPECT_EQ(values[i], wantValues[i]);
    double const wantKnots[9] = {0, 0, 1, 3.25, 3.25, 5.5, 5.5, 10, 10};
    ASSERT_EQ(knots.GetSize(), 9u);
    for (unsigned long i = 0; i < 9; ++i)
        EXPECT_EQ(knots[i], wantKnots[i]);

    // Equal spans: nothing to insert; an empty knot vector collects the insertions.
    GkTA<double> even(0, nullptr, 0), none(0, nullptr, 0);
    for (int i = 0; i < 5; ++i)
        even.Add(i * 0.5);
    EXPECT_EQ(gkgu_DampenKnots(2.5, 1, even, none), 1000);
    EXPECT_EQ(even.GetSize(), 5u);
    EXPECT_EQ(none.GetSize(), 0u);
    GkTA<double> v2(0, nullptr, 0);
    v2.Add(0);
    v2.Add(1);
    v2.Add(4);
    EXPECT_EQ(gkgu_DampenKnots(2.5, 1, v2, none), 1000);
    ASSERT_EQ(none.GetSize(), 1u);
    // Spans 1 and 3 break the ratio, and halving 1..4 at 2.5 leaves 1, 1.5, 1.5. The count of 1
    // adds it to the knots once.
    EXPECT_EQ(none[0], 2.5);

    // Fewer than two values: nothing to compare.
    GkTA<double> empty(0, nullptr, 0);
    EXPECT_EQ(gkgu_DampenKnots(2.5, 1, empty, knots), 1000);
    EXPECT_EQ(empty.GetSize(), 0u);
}

TEST(GkguSort, DampenKnotsRefusesRatiosThatNeedNotEnd)
{
    // Below 1 nothing ever satisfies the ratio; between 1 and 2 halvings can
    // cascade into ever shorter spans (0, 1, 4 at 1.2 never settles). Both are
    // refused before anything changes.
    ReportCapture rc;
    // NaN is included because every ordered comparison with it is false, so a plain "ratio < 2"
    // test would let it through.
    double const ratios[] = {0.5, 1.0, 1.2, 1.99, -3.0, std::nan("")};
    for (double r : ratios) {
        GkTA<double> values(0, nullptr, 0), knots(0, nullptr, 0);
        values.Add(0);
        values.Add(1);
        values.Add(4);
        EXPECT_EQ(gkgu_DampenKnots(r, 1, values, knots), 1007) << r;
        EXPECT_EQ(values.GetSize(), 3u);
        EXPECT_EQ(knots.GetSize(), 0u);
    }
    EXPECT_EQ(rc.Count(1007), 6);
    // Ratio 2 ends, also with very unequal spans.
    GkTA<double> values(0, nullptr, 0), knots(0, nullptr, 0);
    values.Add(0);
    // The spans differ by a factor of about a million, which takes roughly twenty halvings to even
    // out, so the limit of 100 leaves ample room.
    values.Add(1e-6);
    values.Add(1);
    EXPECT_EQ(gkgu_DampenKnots(2.0, 1, values, knots), 1000);
    EXPECT_LT(values.GetSize(), 100u);
    // Writing i + 1 < size keeps the unsigned bound from wrapping, as size - 1 would for an empty
    // array.
    for (unsigned long i = 1; i + 1 < values.GetSize(); ++i) {
        double const left = values[i] - values[i - 1], right = values[i + 1] - values[i];
        EXPECT_LE(right / left, 2.0);
        EXPECT_LE(left / right, 2.0);
    }
}

TEST(GkguSort, DampenKnotsRefusesRepeatedValues)
{
    ReportCapture rc;
    GkTA<double> values(0, nullptr, 0), knots(0, nullptr, 0);
    values.Add(0);
    values.Add(1);
    // The repeat makes a span of length 0. Halving its neighbour 1..5 gives ever shorter spans but
    // never one within 2.5 times zero.
    values.Add(1);
    values.Add(5);
    EXPECT_EQ(gkgu_DampenKnots(2.5, 1, values, knots), 1007);
    EXPECT_EQ(values.GetSize(), 4u);
    EXPECT_EQ(knots.GetSize(), 0u);
    EXPECT_EQ(rc.Count(1007), 1);
}

TEST(GkguSort, SortPointsAlongLine)
{
    GkTA<GkVector3d> pts(0, nullptr, 0);
    pts.Add(GkVector3d(4, 1, 0));  // t = 2
    pts.Add(GkVector3d(0, 5, 0));  // t = 0
    pts.Add(GkVector3d(2, -3, 9)); // t = 1
    pts.Add(GkVector3d(0, 0, 0));  // t = 0
    GkTA<unsigned long> order(0, nullptr, 0);
    order.Add(77); // reset first
    EXPECT_EQ(gkgu_SortPointsAlongLine(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), pts, order), 1000);
    // order[i] is the index in pts of the point in place i. Points 1 and 3 tie at t = 0 and are
    // expected as 3, then 1, so ties do not keep their input order. Another sorting method could
    // change this pair and still sort correctly.
    unsigned long const want[4] = {3, 1, 2, 0};
    ASSERT_EQ(order.GetSize(), 4u);
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_EQ(order[i], want[i]);

    // More points than the local buffer holds, in a scrambled order.
    GkTA<GkVector3d> many(0, nullptr, 0);
    // 37 and 200 share no factor, so each x from 0 to 199 occurs exactly once and place i must
    // hold x = i.
    for (int i = 0; i < 200; ++i)
        many.Add(GkVector3d((i * 37) % 200, 1, 0));
    EXPECT_EQ(gkgu_SortPointsAlongLine(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), many, order), 1000);
    ASSERT_EQ(order.GetSize(), 200u);
    for (unsigned long i = 0; i < 200; ++i)
        EXPECT_EQ(many[order[i]].x, (double)i);

    ReportCapture rc;
    EXPECT_EQ(gkgu_SortPointsAlongLine(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), pts, order), 1007);
    // The single call with a zero direction is expected to leave two 1007 reports.
    EXPECT_EQ(rc.Count(1007), 2);
}
