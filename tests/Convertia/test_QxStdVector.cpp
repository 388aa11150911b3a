/*
 * Exercises a growable array in which growth, block addresses, slot lifetimes and a sticky error
 * state can all be observed. A change sets a flag; QxFOIsOkay or IsOkay answers 1000 or 1002 and
 * clears it, and only then may size, begin, end, back or an index be used. Contents and Numbers
 * wrap that check so results compare as plain std::vector values. Counted follows the slots,
 * AllocationFailures records or refuses memory requests, and the last test runs broken
 * preconditions in child processes, because the assertion ends the process.
 */
#include "QxStdVector.h"
#include "QxStdString.h"

#include "support/QxTestAllocation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ExitedWithCode;

// Counts the element objects alive, so that construction and destruction of
// slots can be followed.
struct Counted {
    // Only this constructor adds to alive. The implicitly declared copy constructor does not, so
    // the counts below hold only while slots are default constructed and then assigned.
    Counted() : value(-1) { ++alive; }
    ~Counted() { --alive; }
    // Assignment moves a value between objects that already exist, so alive stays as it is.
    Counted& operator=(Counted const& other)
    {
        value = other.value;
        return *this;
    }
    int value;
    // Shared by all tests of the run, so a test that uses it must let its objects die before it
    // ends; otherwise the next count starts wrong.
    static inline int alive = 0;
};

// The check comes first because begin and end exit while the flag is set. It also clears the flag,
// so a test that wants to see NotDirty false must look before it calls this.
template <class T>
std::vector<T> Contents(QxStdVector<T> const& v)
{
    EXPECT_EQ(1000, QxFOIsOkay(v));
    return std::vector<T>(v.begin(), v.end());
}

// The values arrive through push_back, so the block follows the growth rule and not the list
// length: four values sit in 16 slots.
QxStdVector<int> Numbers(std::initializer_list<int> values)
{
    QxStdVector<int> v;
    for (int value : values)
        v.push_back(value);
    EXPECT_EQ(1000, QxFOIsOkay(v));
    return v;
}

// ---------------------------------------------------------------------------
// Storage, growth and error state
// ---------------------------------------------------------------------------

TEST(QxStdVector, FreshVector)
{
    QxStdVector<int> v;
    EXPECT_FALSE(v.InError());
    EXPECT_TRUE(v.NotDirty());
    EXPECT_EQ(1000, v.IsOkay());
    EXPECT_EQ(0u, v.capacity);
    EXPECT_EQ(nullptr, v.storage);
    EXPECT_EQ(0u, v.size());
}

// A request below the capacity keeps the block; one at or above it takes a new block, of 16 slots
// or a doubling of that, large enough for the request. So 0 gives 16, 17 gives 32 and 33 gives 64.
TEST(QxStdVector, ReserveFollowsTheGrowthRule)
{
    QxStdVector<int> v;
    v.Reserve(0);
    EXPECT_FALSE(v.NotDirty());
    EXPECT_EQ(16u, v.capacity);
    EXPECT_EQ(0u, v.used);
    ASSERT_NE(nullptr, v.storage);

    // A request equal to the capacity moves the elements to a new block.
    v.resize(16);
    for (int i = 0; i < 16; ++i)
        v.storage[i] = i * i;
    int* before = v.storage;
    {
        // Built with 0 it refuses nothing and only records, which shows that exactly one block of
        // 16 ints is requested.
        AllocationFailures observe(0);
        v.Reserve(16);
        ASSERT_EQ(1u, observe.Requests().size());
        EXPECT_EQ(16u * sizeof(int), observe.Requests()[0]);
    }
    EXPECT_EQ(16u, v.capacity);
    EXPECT_NE(before, v.storage);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i * i, v.storage[i]);

    // Clears the flag so that the next lines can show Reserve setting it even though the block
    // stays.
    v.IsOkay();
    before = v.storage;
    v.Reserve(15);
    EXPECT_FALSE(v.NotDirty());
    EXPECT_EQ(before, v.storage);
    v.Reserve(17);
    EXPECT_EQ(32u, v.capacity);

    QxStdVector<int> w;
    w.Reserve(33);
    EXPECT_EQ(64u, w.capacity);
}

TEST(QxStdVector, LargestRequestPassesTheAssertion)
{
    QxStdVector<char> v;
    // With -1 the request is refused, so the test sees its size without taking two gigabytes.
    AllocationFailures refuse(-1);
    // 2147483646 is the largest count accepted: it rounds up to 2^31 slots of one byte. One more
    // ends the process, as the death test shows.
    v.Reserve(2147483646u);
    ASSERT_EQ(1u, refuse.Requests().size());
    EXPECT_EQ(std::uint64_t(1) << 31, refuse.Requests()[0]);
    EXPECT_EQ(1002, QxFOIsOkay(v));
}

TEST(QxStdVector, OversizedCountGivesTheErrorStateNotAnExit)
{
    // Counts that may come from a file reach the error state, not the assertion.
    QxStdVector<int> v = Numbers({1});
    // The same count given to Reserve would end the process; resize has to catch it earlier and
    // turn it into the error state.
    v.resize(2147483647u);
    EXPECT_EQ(1002, QxFOIsOkay(v));
    QxStdVector<double> w;
    w.resize(0xFFFFFFFFu);
    EXPECT_EQ(1002, QxFOIsOkay(w));
}

TEST(QxStdVector, FailedGrowthLosesEverything)
{
    QxStdVector<Counted> v;
    Counted c;
    c.value = 5;
    v.push_back(c);
    ASSERT_EQ(1000, QxFOIsOkay(v));
    // The first push_back constructs all 16 slots of its block, and c is the seventeenth object.
    EXPECT_EQ(17, Counted::alive);
    // Uses up every slot, so the next push_back has to ask for a larger block, and that is the
    // request refused.
    v.resize(16);
    {
        AllocationFailures fail(1);
        v.push_back(c);
    }
    EXPECT_TRUE(v.InError());
    EXPECT_EQ(1, Counted::alive); // every slot of the old block was destroyed
    EXPECT_EQ(1002, QxFOIsOkay(v));
    // A check that answers 1002 still clears the flag, so size and begin may be called and show an
    // empty vector.
    EXPECT_EQ(0u, v.size());
    EXPECT_EQ(nullptr, v.begin());
    EXPECT_EQ(v.begin(), v.end());

    // Nothing leaves the error state; the editing members do nothing in it.
    v.push_back(c);
    EXPECT_TRUE(v.NotDirty()); // push_back does not reach the growth
    v.insert(v.end(), c);
    Counted range[2];
    v.insert(v.end(), range, range + 2);
    EXPECT_TRUE(v.NotDirty());
    // Unlike push_back and insert, resize sets the flag even when the error state keeps it from
    // changing anything.
    v.resize(3);
    EXPECT_FALSE(v.NotDirty());
    EXPECT_EQ(1002, QxFOIsOkay(v));
    EXPECT_EQ(0u, v.size());
    v.Reserve(4);
    EXPECT_FALSE(v.NotDirty());
    EXPECT_EQ(nullptr, v.storage);
    EXPECT_EQ(1002, v.IsOkay());
    EXPECT_TRUE(v.NotDirty());
    v.clear();
    EXPECT_EQ(0u, v.size());
}

// Lists read from a file take a block of exactly their size, after what the
// vector already holds; nothing to append takes no block.
TEST(QxStdVector, AppendExactTakesABlockOfTheNewSize)
{
    int const items[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    // The capacity column is held plus appended, as in 2 + 3 = 5, unless nothing is appended: then
    // the block stays what it was, none for a fresh vector and 16 after one push_back.
    struct Case {
        std::vector<int> before;
        std::uint32_t n;
        std::uint32_t capacity;
    } const cases[] = {
        {{}, 3, 3}, {{}, 20, 20}, {{1, 2}, 3, 5}, {{}, 0, 0}, {{1}, 0, 16},
    };
    for (Case const& c : cases) {
        QxStdVector<int> v;
        for (int value : c.before)
            v.push_back(value);
        QxFOIsOkay(v);
        v.AppendExact(items, c.n);
        EXPECT_FALSE(v.NotDirty());
        std::vector<int> expected = c.before;
        expected.insert(expected.end(), items, items + c.n);
        EXPECT_EQ(expected, Contents(v)) << c.n;
        EXPECT_EQ(c.capacity, v.capacity) << c.n;
        EXPECT_EQ(c.capacity == 0, v.storage == nullptr) << c.n;
    }

    // Every slot of the exact block is constructed, and destroyed with it.
    {
        QxStdVector<Counted> v;
        Counted three[3];
        v.AppendExact(three, 3);
        // Three objects in the local array and three slots in the block; the doubling rule would
        // have made 16 slots.
        EXPECT_EQ(6, Counted::alive);
    }
    EXPECT_EQ(0, Counted::alive);

    QxStdVector<int> v = Numbers({1, 2});
    {
        AllocationFailures fail(1);
        // Two held and two added would fit in the 16 slots, yet an exact block is requested all
        // the same, and its refusal puts the vector in error.
        v.AppendExact(items, 2);
    }
    EXPECT_TRUE(v.InError());
    EXPECT_EQ(1002, QxFOIsOkay(v));
}

// A foreseen count takes a block of exactly that many slots, never fewer than
// the elements held, whatever the doubling rule would have given.
TEST(QxStdVector, ReserveExactTakesABlockOfTheAskedSize)
{
    // Asking 2 with 3 held gives 3, so no element is lost. Asking 20 with 20 held shrinks the
    // block from 32 slots to 20, and 33 stays 33 where doubling would give 64.
    struct Case {
        std::uint32_t held;
        std::uint32_t n;
        std::uint32_t capacity;
    } const cases[] = {
        {0, 5, 5}, {0, 1000, 1000}, {3, 2, 3}, {20, 40, 40}, {20, 20, 20}, {17, 33, 33},
    };
    for (Case const& c : cases) {
        QxStdVector<int> v;
        std::vector<int> expected;
        for (std::uint32_t i = 0; i < c.held; ++i) {
            v.push_back(static_cast<int>(i * 3));
            expected.push_back(static_cast<int>(i * 3));
        }
        QxFOIsOkay(v);
        v.ReserveExact(c.n);
        EXPECT_FALSE(v.NotDirty());
        EXPECT_EQ(expected, Contents(v)) << c.held << " " << c.n;
        EXPECT_EQ(c.capacity, v.capacity) << c.held << " " << c.n;
    }

    {
        QxStdVector<Counted> v;
        v.ReserveExact(7);
        // The slots are constructed as soon as the block is made, although the vector holds no
        // element yet.
        EXPECT_EQ(7, Counted::alive);
    }
    EXPECT_EQ(0, Counted::alive);

    QxStdVector<int> v = Numbers({1, 2});
    {
        AllocationFailures fail(1);
        v.ReserveExact(9);
    }
    EXPECT_TRUE(v.InError());
    EXPECT_EQ(1002, QxFOIsOkay(v));
    v.ReserveExact(4);
    EXPECT_TRUE(v.InError()); // the error state stays until the vector is rebuilt
    EXPECT_EQ(1002, QxFOIsOkay(v));
}

TEST(QxStdVector, CopyWithinOneBlockAgreesWithATemporary)
{
    // Source and target overlap both ways. With shift 1 a front-to-back copy would overwrite 3
    // before reading it, so the order must depend on the direction. Expected are 0 1 2 2 3 4 5 7
    // for shift 1 and 0 2 3 4 5 5 6 7 for shift -1.
    for (int shift : {1, -1}) {
        QxStdVector<int> v = Numbers({0, 1, 2, 3, 4, 5, 6, 7});
        std::vector<int> expected = Contents(v);
        std::vector<int> temporary(expected.begin() + 2, expected.begin() + 6);
        std::copy(temporary.begin(), temporary.end(), expected.begin() + 2 + shift);
        v.Copy(v.storage + 2 + shift, v.storage + 2, 4);
        EXPECT_EQ(expected, Contents(v)) << shift;
    }
    QxStdVector<int> v = Numbers({1, 2});
    // Copying no elements changes no value but still counts as a change.
    v.Copy(v.storage, v.storage + 1, 0);
    EXPECT_FALSE(v.NotDirty());
    EXPECT_EQ((std::vector<int>{1, 2}), Contents(v));
}

TEST(QxStdVector, ElementFailingItsCheckWhileCopiedPutsTheVectorInError)
{
    QxStdVector<QxStdString> v;
    v.push_back(QxStdString("good"));
    // A string built from a null pointer is in its error state, which gives the vector an element
    // that fails its check.
    v.push_back(QxStdString(static_cast<char const*>(nullptr)));
    // push_back does not examine the element it placed.
    ASSERT_EQ(1000, QxFOIsOkay(v));
    EXPECT_EQ(1002, QxFOIsOkay(v[1]));
    QxStdVector<QxStdString> copy(v);
    EXPECT_EQ(1002, QxFOIsOkay(copy));
    EXPECT_EQ(nullptr, copy.storage);
    v.Reserve(v.capacity); // moving the elements checks each
    EXPECT_EQ(1002, QxFOIsOkay(v));
}

TEST(QxStdVector, Assignment)
{
    QxStdVector<int> v = Numbers({1, 2, 3});
    int* storage = v.storage;
    // Assigning a vector to itself must neither replace the block nor set the flag.
    v = v;
    EXPECT_EQ(storage, v.storage);
    EXPECT_TRUE(v.NotDirty());

    QxStdVector<int> target = Numbers({9, 9, 9, 9, 9});
    int* block = target.storage;
    target = v;
    EXPECT_EQ(block, target.storage); // the block is kept when large enough
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Contents(target));
    EXPECT_EQ(9, target.storage[3]);   // slots past the new count keep their elements

    QxStdVector<int> bad;
    bad.MarkInError();
    target = bad;
    EXPECT_TRUE(target.InError());
    EXPECT_EQ(0u, target.used);
    // A sound source does not bring a vector out of the error state.
    bad = v;
    EXPECT_TRUE(bad.InError());
    EXPECT_EQ(1002, QxFOIsOkay(bad));
}

TEST(QxStdVector, CopyConstruction)
{
    QxStdVector<int> empty;
    // Copying an empty vector takes a block of 16 slots, though the source has none.
    QxStdVector<int> copy(empty);
    EXPECT_FALSE(copy.NotDirty());
    EXPECT_EQ(16u, copy.capacity);
    EXPECT_EQ(0u, copy.used);

    QxStdVector<int> bad;
    bad.MarkInError();
    QxStdVector<int> badCopy(bad);
    EXPECT_TRUE(badCopy.InError());
    EXPECT_FALSE(badCopy.NotDirty());
}

TEST(QxStdVector, SwapExchangesStates)
{
    QxStdVector<int> good = Numbers({1, 2});
    good.push_back(3); // flag set
    QxStdVector<int> bad;
    bad.MarkInError();
    int* storage = good.storage;
    good.QxSwap(bad);
    EXPECT_TRUE(good.InError());
    // The flag travels with the rest of the state: it was set on the vector with three elements
    // and clear on the one marked in error.
    EXPECT_TRUE(good.NotDirty());
    EXPECT_EQ(storage, bad.storage);
    EXPECT_FALSE(bad.NotDirty());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Contents(bad));
}

TEST(QxStdVector, EverySlotIsDestroyedExactlyOnce)
{
    ASSERT_EQ(0, Counted::alive);
    {
        QxStdVector<Counted> v;
        Counted c;
        for (int i = 0; i < 20; ++i)
            v.push_back(c);
        ASSERT_EQ(1000, QxFOIsOkay(v));
        // Twenty pushes end in a block of 32 slots, all constructed; the smaller blocks were
        // destroyed whole on the way. The one more is c.
        EXPECT_EQ(32 + 1, Counted::alive);
        // clear only sets the count to zero; the slots live until the block goes.
        v.clear();
        EXPECT_EQ(32 + 1, Counted::alive);
    }
    EXPECT_EQ(0, Counted::alive);
}

TEST(QxStdVector, AssignedStringsAreChecked)
{
    QxStdVector<QxStdString> v;
    v.push_back(QxStdString("a"));
    v.push_back(QxStdString("b"));
    ASSERT_EQ(1000, QxFOIsOkay(v));
    QxStdVector<QxStdString> w;
    w = v;
    ASSERT_EQ(1000, QxFOIsOkay(w));
    // Assignment has already checked each copied string, so its flag is clear and its text can be
    // read at once.
    for (QxStdString const& s : w)
        EXPECT_TRUE(s.NotDirty());
    EXPECT_STREQ("b", w[1].c_str());
}

// ---------------------------------------------------------------------------
// Element access and editing
// ---------------------------------------------------------------------------

TEST(QxStdVector, InsertPositions)
{
    QxStdVector<int> v;
    // No block exists yet, so the position is the null storage pointer; the insert must still put
    // 7 at index 0 of the new block.
    v.insert(v.begin(), 7);
    EXPECT_EQ((std::vector<int>{7}), Contents(v));
    v.insert(v.end(), 9);
    EXPECT_EQ((std::vector<int>{7, 9}), Contents(v));
    v.insert(v.begin() + 1, 8);
    EXPECT_EQ((std::vector<int>{7, 8, 9}), Contents(v));

    int const source[] = {1, 2, 3};
    v.insert(v.begin() + 1, source, source + 3);
    EXPECT_EQ((std::vector<int>{7, 1, 2, 3, 8, 9}), Contents(v));
    v.insert(v.end(), source, source);
    EXPECT_FALSE(v.NotDirty()); // an empty range still counts as a change
    EXPECT_EQ((std::vector<int>{7, 1, 2, 3, 8, 9}), Contents(v));

    // Inserting into a full block moves the elements into a larger one.
    QxStdVector<int> full;
    // Fills the block, so three more elements make 19 and need 32 slots. The position passed in
    // points into the old block and has to be carried over to the new one.
    full.resize(16);
    QxFOIsOkay(full);
    for (int i = 0; i < 16; ++i)
        full[i] = i;
    full.insert(full.begin(), source, source + 3);
    std::vector<int> expected = {1, 2, 3};
    for (int i = 0; i < 16; ++i)
        expected.push_back(i);
    EXPECT_EQ(expected, Contents(full));
    EXPECT_EQ(32u, full.capacity);
}

TEST(QxStdVector, ChangesMayFollowEachOtherWithoutACheck)
{
    QxStdVector<int> v;
    v.push_back(1);
    v.push_back(2);
    v.resize(3);
    ASSERT_EQ(1000, QxFOIsOkay(v));
    EXPECT_EQ(3u, v.size());
}

TEST(QxStdVector, RemovalKeepsTheBlock)
{
    QxStdVector<int> v = Numbers({1, 2, 3, 4});
    int* storage = v.storage;
    v.erase(v.begin() + 3);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Contents(v));
    EXPECT_EQ(storage, v.storage);
    EXPECT_EQ(16u, v.capacity);
    // Shifting down leaves 2 3 3 4 in the block with a count of two.
    v.erase(v.begin());
    EXPECT_EQ((std::vector<int>{2, 3}), Contents(v));
    EXPECT_EQ(3, v.storage[2]); // the former last slot keeps its value

    v.pop_back();
    EXPECT_EQ(1u, v.size()); // no check needed after pop_back
    EXPECT_EQ(3, v.storage[1]);
    v.clear();
    EXPECT_EQ(0u, v.size());
    EXPECT_EQ(16u, v.capacity);
    EXPECT_EQ(storage, v.begin());
    EXPECT_EQ(storage, v.end());

    // Old values come back into view when the vector grows within its block.
    v.resize(2);
    EXPECT_EQ((std::vector<int>{2, 3}), Contents(v));
    v.resize(1);
    EXPECT_EQ((std::vector<int>{2}), Contents(v));
    EXPECT_EQ(2, v.back());
}

TEST(QxStdVector, PushBackOfOwnElementSurvivesTheMove)
{
    QxStdVector<QxStdString> v;
    // Fifteen elements in 16 slots is the last state in which one more push_back asks for as many
    // slots as the block has.
    for (int i = 0; i < 15; ++i)
        v.push_back(QxStdString(std::to_string(i).c_str()));
    ASSERT_EQ(1000, QxFOIsOkay(v));
    ASSERT_EQ(16u, v.capacity);
    // The argument refers into the block being replaced, so its text must be taken before the old
    // slots are destroyed.
    v.push_back(v[3]); // used + 1 == capacity: the block is replaced
    ASSERT_EQ(1000, QxFOIsOkay(v));
    ASSERT_EQ(1000, QxFOIsOkay(v.back()));
    EXPECT_STREQ("3", v.back().c_str());
    v.push_back(v.back()); // 17 in a block of 16: grows
    ASSERT_EQ(1000, QxFOIsOkay(v));
    ASSERT_EQ(1000, QxFOIsOkay(v.back()));
    EXPECT_EQ(32u, v.capacity);
    EXPECT_STREQ("3", v.back().c_str());

    QxStdVector<int> n = Numbers({5, 6, 7});
    // Reading n[2] after the shift would give 6, since 5 6 7 has become 5 5 6 7 by then; the item
    // has to be copied first.
    n.insert(n.begin(), n[2]); // the shift moves the item
    EXPECT_EQ((std::vector<int>{7, 5, 6, 7}), Contents(n));
    n.insert(n.begin() + 1, n.begin(), n.end());
    EXPECT_EQ((std::vector<int>{7, 7, 5, 6, 7, 5, 6, 7}), Contents(n));
}

TEST(QxStdVector, ResizeSetsTheFlagAlways)
{
    QxStdVector<int> v = Numbers({1, 2, 3});
    v.resize(2);
    EXPECT_FALSE(v.NotDirty());
    EXPECT_EQ(1000, QxFOIsOkay(v));
    EXPECT_EQ(2u, v.size());
    QxStdVector<int> bad;
    bad.MarkInError();
    bad.resize(5);
    EXPECT_FALSE(bad.NotDirty());
    EXPECT_EQ(1002, QxFOIsOkay(bad));
    EXPECT_EQ(0u, bad.size());
}

TEST(QxStdVector, NestedVectors)
{
    QxStdVector<QxStdVector<int>> rows;
    rows.push_back(Numbers({1, 2}));
    ASSERT_EQ(1000, QxFOIsOkay(rows));
    // The check of the outer vector does not clear the flag of the row placed in it, so the row is
    // checked by itself before it is changed.
    ASSERT_EQ(1000, QxFOIsOkay(rows.back()));
    rows.back().push_back(3);
    ASSERT_EQ(1000, QxFOIsOkay(rows.back()));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Contents(rows[0]));
}

TEST(QxStdVectorDeathTest, BrokenPreconditionsEndTheProcess)
{
    struct Case {
        char const* name;
        std::function<void(QxStdVector<int>&)> action;
    };
    // These break the rule of checking after a change: the push_back below leaves the flag set
    // when the action runs.
    Case const unchecked[] = {
        {"size", [](QxStdVector<int>& v) { v.size(); }},
        {"index", [](QxStdVector<int>& v) { v[0]; }},
        {"begin", [](QxStdVector<int>& v) { v.begin(); }},
        {"end", [](QxStdVector<int>& v) { v.end(); }},
        {"back", [](QxStdVector<int>& v) { v.back(); }},
        {"erase", [](QxStdVector<int>& v) { v.erase(v.storage); }},
        {"insert", [](QxStdVector<int>& v) { v.insert(v.storage, 1); }},
    };
    for (Case const& c : unchecked) {
        EXPECT_EXIT(
            {
                QxStdVector<int> v;
                v.push_back(1);
                c.action(v);
            },
            ExitedWithCode(1), "Assertation failure in QxStdVector, line ")
            << c.name;
    }
    // Here the check has been made and the argument is at fault. With one element held, index 1 is
    // the first one refused.
    Case const checked[] = {
        {"index past the end", [](QxStdVector<int>& v) { v[1]; }},
        {"back of empty", [](QxStdVector<int>& v) { v.clear(), v.back(); }},
        {"pop_back of empty", [](QxStdVector<int>& v) { v.clear(), v.pop_back(); }},
        {"erase end", [](QxStdVector<int>& v) { v.erase(v.end()); }},
        {"insert past the end", [](QxStdVector<int>& v) { v.insert(v.end() + 1, 1); }},
        {"huge request", [](QxStdVector<int>& v) { v.Reserve(2147483647u); }},
    };
    for (Case const& c : checked) {
        EXPECT_EXIT(
            {
                QxStdVector<int> v;
                v.push_back(1);
                QxFOIsOkay(v);
                c.action(v);
            },
            ExitedWithCode(1), "Assertation failure in QxStdVector, line ")
            << c.name;
    }
}

} // namespace
