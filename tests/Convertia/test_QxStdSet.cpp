/*
 * Tests a set that holds distinct values in ascending order. insert sets a flag that QxFOIsOkay
 * must clear before the set is read, and a failed allocation puts the set into a lasting error
 * state that answers 1002 and reads as empty.
 */
#include "QxStdSet.h"

#include "support/QxTestAllocation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ::testing::ExitedWithCode;

// Copies the values in stored order after the check, so a single comparison shows order and
// absence of duplicates.
template <class T>
std::vector<T> Elements(QxStdSet<T> const& set)
{
    EXPECT_EQ(1000, QxFOIsOkay(set));
    return std::vector<T>(set.begin(), set.end());
}

TEST(QxStdSet, EmptySet)
{
    QxStdSet<unsigned int> set;
    EXPECT_TRUE(set.NotDirty());
    EXPECT_EQ(1000, QxFOIsOkay(set));
    EXPECT_EQ(0u, set.size());
    EXPECT_EQ(set.begin(), set.end());
    EXPECT_EQ(set.end(), set.find(1u));
    EXPECT_EQ(0u, set.LowerBound(1u));
}

TEST(QxStdSet, InsertKeepsDistinctValuesInOrder)
{
    QxStdSet<int> set;
    for (int v : {4, -1, 9, 4, 0, 9, 2}) {
        set.insert(v);
        EXPECT_FALSE(set.NotDirty()) << v; // set also for a value already present
        ASSERT_EQ(1000, QxFOIsOkay(set));
    }
    EXPECT_EQ((std::vector<int>{-1, 0, 2, 4, 9}), Elements(set));
    // In -1, 0, 2, 4, 9 the first value not less than 3 is the 4 at index 3; for 10 there is none
    // and the size, 5, comes back.
    EXPECT_EQ(3u, set.LowerBound(3));
    EXPECT_EQ(5u, set.LowerBound(10));
    EXPECT_EQ(4, *set.find(4));
    EXPECT_EQ(set.end(), set.find(3));
    QxStdSet<int> const& view = set;
    EXPECT_EQ(9, *view.find(9));
}

TEST(QxStdSet, EraseRemovesOneValue)
{
    QxStdSet<double> set;
    for (double v : {0.5, 1.5, 2.5}) {
        set.insert(v);
        QxFOIsOkay(set);
    }
    set.erase(1.5);
    EXPECT_EQ((std::vector<double>{0.5, 2.5}), Elements(set));
}

// Pointers sort by address. They lie in one array, so the expected order is that of the indexes,
// and the second insertion of index 1 adds nothing.
TEST(QxStdSet, PointerElements)
{
    int objects[4];
    QxStdSet<int const*> set;
    for (int i : {3, 1, 2, 0, 1}) {
        set.insert(&objects[i]);
        QxFOIsOkay(set);
    }
    EXPECT_EQ((std::vector<int const*>{&objects[0], &objects[1], &objects[2], &objects[3]}), Elements(set));
}

TEST(QxStdSet, FailedGrowthAnswers1002AndIgnoresInsertions)
{
    QxStdSet<int> set;
    {
        AllocationFailures fail(1);
        set.insert(1);
    }
    EXPECT_EQ(1002, QxFOIsOkay(set));
    EXPECT_EQ(0u, set.size());
    // The allocator works again here, but the error state is not left by a later insertion.
    set.insert(2);
    EXPECT_EQ(1002, QxFOIsOkay(set));
    EXPECT_EQ(set.end(), set.find(2));
}

// Covers size() while the flag is set and erasing a value that is not in the set; find is the way
// to ask whether it is there.
TEST(QxStdSetDeathTest, BrokenPreconditionsEndTheProcess)
{
    EXPECT_EXIT(
        {
            QxStdSet<int> set;
            set.insert(1);
            set.size();
        },
        ExitedWithCode(1), "Assertation failure in QxStdSet, line ");
    EXPECT_EXIT(
        {
            QxStdSet<int> set;
            set.insert(1);
            QxFOIsOkay(set);
            set.erase(3);
        },
        ExitedWithCode(1), "Assertation failure in QxStdSet, line ");
}

} // namespace
