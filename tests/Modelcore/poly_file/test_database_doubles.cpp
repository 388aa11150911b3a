// The 8-byte and boolean primitives of the database stream that the polygon
// file uses.

#include "GkDatabaseIO.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

// Sends doubles and an int flag through GkDatabaseIO into a string stream, checks the raw bytes
// and reads them back in the same order. The second test calls each object in the direction it has
// no stream for and expects an error code.
TEST(DatabaseDoubles, EightBytesLittleEndianAndBitExact)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    GkDatabaseIO writer(GK_FILE_BINARY, static_cast<std::ostream*>(&out));
    const double values[3] = {1.0, -0.0, 1.0 / 3.0};
    EXPECT_EQ(1000, writer.WriteDouble(values[0]));
    EXPECT_EQ(1000, writer.WriteDoubles(values + 1, 2));
    EXPECT_EQ(1000, writer.WriteBoolean(7));
    const std::string bytes = out.str();
    // Three doubles of 8 bytes and one 4-byte int: 24 + 4 = 28.
    ASSERT_EQ(28u, bytes.size());
    // The explicit length is needed, as the literal starts with zero bytes.
    EXPECT_EQ(std::string("\0\0\0\0\0\0\xf0\x3f", 8), bytes.substr(0, 8));
    EXPECT_EQ(std::string("\0\0\0\0\0\0\0\x80", 8), bytes.substr(8, 8));
    EXPECT_EQ(std::string("\7\0\0\0", 4), bytes.substr(24, 4)); // the int as held

    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    GkDatabaseIO reader(GK_FILE_BINARY, static_cast<std::istream*>(&in));
    double back[3] = {0, 0, 0};
    int flag = 0;
    EXPECT_EQ(1000, reader.ReadDouble(back[0]));
    EXPECT_EQ(1000, reader.ReadDoubles(back + 1, 2));
    EXPECT_EQ(1000, reader.ReadBoolean(flag));
    EXPECT_EQ(1.0, back[0]);
    // -0.0 == 0.0 is true, so only the sign bit shows that the value survived.
    EXPECT_TRUE(std::signbit(back[1]));
    EXPECT_EQ(1.0 / 3.0, back[2]);
    EXPECT_EQ(7, flag);
    // A short read zeroes the value and shows on the stream.
    double last = 5.0;
    // All 28 bytes are used up, yet the call still returns 1000. A caller has to ask the stream or
    // HadShortRead to tell this zero from a stored one.
    EXPECT_EQ(1000, reader.ReadDouble(last));
    EXPECT_EQ(0.0, last);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(1, reader.HadShortRead());
}

TEST(DatabaseDoubles, MissingDirectionGives1006)
{
    std::ostringstream out;
    std::istringstream in("");
    GkDatabaseIO writer(GK_FILE_BINARY, static_cast<std::ostream*>(&out));
    GkDatabaseIO reader(GK_FILE_BINARY, static_cast<std::istream*>(&in));
    double d = 0.0;
    int b = 0;
    ReportCapture rc;
    EXPECT_EQ(1006, writer.ReadDouble(d));
    EXPECT_EQ(1006, writer.ReadBoolean(b));
    EXPECT_EQ(1006, reader.WriteDouble(1.0));
    EXPECT_EQ(1006, reader.WriteBoolean(1));
    // One report for each of the four refused calls.
    EXPECT_EQ(4, rc.Count(1006));
    EXPECT_EQ(1000, writer.BeginWriting());
    EXPECT_EQ(1000, reader.EndReading());
}

} // namespace
