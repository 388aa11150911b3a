/*
 * Tests a map key that borrows a text pointer: ordering and equality go by the characters, while
 * copying passes on the same pointer. Comparison needs a text on both sides and otherwise ends the
 * process.
 */
#include "QxStringMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::ExitedWithCode;

TEST(QxOrderedCharPointer, ComparesTheTextsNotThePointers)
{
    std::string first = "abc", second = "abc", other = "abd";
    QxOrderedCharPointer a(first.c_str()), b(second.c_str()), c(other.c_str());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(a < c);
    EXPECT_FALSE(c < a);
    EXPECT_FALSE(a == c);
    // Characters compare as unsigned bytes. As a signed char 200 would be -56 and would sort
    // before 100.
    char const high[] = {char(200), 0};
    char const low[] = {char(100), 0};
    EXPECT_TRUE(QxOrderedCharPointer(low) < QxOrderedCharPointer(high));
}

TEST(QxOrderedCharPointer, KeepsThePointerNotACopy)
{
    std::string text = "name";
    QxOrderedCharPointer key(text.c_str());
    EXPECT_EQ(text.c_str(), key.get());
    // A key without a text passes its check; only comparing it is refused.
    QxOrderedCharPointer none;
    EXPECT_EQ(nullptr, none.get());
    none = key;
    EXPECT_EQ(text.c_str(), none.get());
    EXPECT_EQ(1000, QxFOIsOkay(key));
    EXPECT_EQ(1000, QxFOIsOkay(QxOrderedCharPointer()));
}

TEST(QxOrderedCharPointerDeathTest, ComparingWithoutATextEndsTheProcess)
{
    EXPECT_EXIT((void)(QxOrderedCharPointer("a") < QxOrderedCharPointer()), ExitedWithCode(1),
                "Assertation failure in QxStringMap, line ");
}

} // namespace
