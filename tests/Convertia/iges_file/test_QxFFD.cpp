/*
 * Checks the free-format record of an entity, the iterator that reads it and the splitting of a
 * record into lines. The getters return a fallback on a bad value and leave the error to the next
 * step, so a reader must look at the status of it++ after each value. The error then lasts until
 * Reset, which also goes back to the first value.
 */
#include "IgesTestSupport.h"

using namespace igestest;

namespace {

// Stands in for the output, keeping each finished line as a plain string.
class LineCollector : public QxFFDStringReceptacle {
public:
    long PassString(QxStdString const& line) override
    {
        lines.push_back(Str(line));
        return 1000;
    }
    std::vector<std::string> lines;
};

} // namespace

TEST(QxFFDIterator, GettersFollowTheKindOfEachValue)
{
    QxFreeFormattedData record;
    ASSERT_EQ(1000, record.AddInteger(110));
    ASSERT_EQ(1000, record.AddDefault());
    ASSERT_EQ(1000, record.AddReal(2.5));
    QxFFDIterator it(record);
    // An integer may be read as a real; the fallback 7.0 is not used and no error is set.
    EXPECT_DOUBLE_EQ(110.0, it.GetReal(7.0));
    EXPECT_EQ(1000, it++);
    EXPECT_TRUE(it.Default());
    // A defaulted value gives the fallback without counting as a mismatch, so the step below still
    // returns 1000.
    EXPECT_DOUBLE_EQ(7.0, it.GetReal(7.0));
    EXPECT_EQ(1000, it++);
    EXPECT_EQ(Str(S("fb")), Str(it.GetString(S("fb"))));
    EXPECT_EQ(2021, it++);
    // The mismatch stays until Reset.
    EXPECT_EQ(2021, it++);
    it.Reset();
    EXPECT_EQ(1000, it++);
}

TEST(QxFFDIterator, StepsStopAtTheEndAndJumpsOnlyOntoValues)
{
    QxFreeFormattedData record;
    record.AddInteger(1);
    record.AddInteger(2);
    record.AddInteger(3);
    QxFFDIterator it(record);
    // Position 3 is the end of three values, so the jump is ignored, yet returns 1000. The
    // iterator stays on the first value.
    EXPECT_EQ(1000, it += 3);
    EXPECT_EQ(1, it.GetInteger(-1));
    EXPECT_EQ(1000, it += 2);
    EXPECT_EQ(3, it.GetInteger(-1));
    EXPECT_EQ(1000, it++);
    EXPECT_EQ(1000, it++);
    EXPECT_TRUE(it.PastEnd());
    // Past the end every getter gives its fallback, and further steps still succeed.
    EXPECT_EQ(-1, it.GetInteger(-1));
    EXPECT_EQ(5u, it.GetUnsignedInteger(5));
    EXPECT_EQ(1000, it++);
}

TEST(QxFFDIterator, LogicalAndUnsignedMismatches)
{
    QxFreeFormattedData record;
    record.AddInteger(2);
    record.AddReal(1.0);
    record.AddInteger(-4);
    record.AddReal(1e60);
    QxFFDIterator it(record);
    EXPECT_TRUE(it.GetLogical(true));
    EXPECT_EQ(2021, it++);
    it.Reset();
    it++;
    // A real gives false even though the fallback is true, so the fallback cannot be relied on for
    // a value of the wrong kind.
    EXPECT_FALSE(it.GetLogical(true));
    EXPECT_EQ(2021, it++);
    it.Reset();
    it += 2;
    // -4 is an integer but not an unsigned one: the fallback 9 is returned and the mismatch
    // flagged.
    EXPECT_EQ(9u, it.GetUnsignedInteger(9));
    EXPECT_EQ(2021, it++);
    it.Reset();
    it += 3;
    // Out of range reals are given back but flagged.
    EXPECT_DOUBLE_EQ(1e60, it.GetReal(0.0));
    EXPECT_EQ(2021, it++);
}

TEST(QxFreeFormattedData, EqualityCopiesAndIncrement)
{
    QxFreeFormattedData a;
    a.AddInteger(1);
    a.AddString(S("A"));
    QxFreeFormattedData b;
    b.AddInteger(1);
    b.AddString(S("A"));
    EXPECT_TRUE(a == b);
    QxFreeFormattedData c(a);
    EXPECT_EQ(1000, c.IsOkay());
    EXPECT_TRUE(c == a);
    EXPECT_NE(a.GetString(1), c.GetString(1)); // a deep copy

    QxFreeFormattedData i;
    i.AddInteger(1);
    i.AddInteger(2);
    QxFreeFormattedData r;
    r.AddInteger(1);
    r.AddReal(2.0);
    // The kinds count as well as the values: integer 2 and real 2.0 are different.
    EXPECT_FALSE(i == r);

    // Neither call has any effect: position 1 holds a real, and position 7 does not exist.
    r.IncrementInteger(1);
    r.IncrementInteger(7);
    EXPECT_DOUBLE_EQ(2.0, r.GetReal(1));
    i.IncrementInteger(1);
    EXPECT_EQ(3, i.GetInteger(1));
}

TEST(QxFreeFormattedData, CreateStringsKeepsRoomForTheDelimiter)
{
    QxFreeFormattedData record;
    record.AddInteger(123);
    record.AddInteger(45);
    record.AddInteger(6);
    QxFFDDataToIgesString converter;
    LineCollector sink;
    ASSERT_EQ(1000, record.CreateStrings(S(""), converter, 8, ',', ';', sink));
    ASSERT_EQ(2u, sink.lines.size());
    // The first line has 7 of 8 columns filled. The 6 would fit, but its delimiter would be the
    // ninth character, so both move to the next line.
    EXPECT_EQ("123,45,", sink.lines[0]);
    EXPECT_EQ("6;", sink.lines[1]);

    QxFreeFormattedData empty;
    LineCollector one;
    // A record without values still gives one line, the prefix closed by the record delimiter.
    ASSERT_EQ(1000, empty.CreateStrings(S("ab"), converter, 8, ',', ';', one));
    ASSERT_EQ(1u, one.lines.size());
    EXPECT_EQ("ab;", one.lines[0]);
}
