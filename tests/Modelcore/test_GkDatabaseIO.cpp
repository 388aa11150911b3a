// The 4-byte primitives of the kernel database stream.

#include "GkDatabaseIO.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(DatabaseIOTest, AccessorsTellTheDirection)
{
    std::ostringstream out;
    std::istringstream in("");
    // The stream type passed to the constructor fixes the direction, and the pointer for the other
    // direction stays null.
    GkDatabaseIO writer(GK_FILE_BINARY, &out);
    GkDatabaseIO reader(GK_FILE_TEXT, &in);
    EXPECT_EQ(GK_FILE_BINARY, writer.GetFileType());
    EXPECT_EQ(&out, writer.GetOutStreamPtr());
    EXPECT_EQ(nullptr, writer.GetInStreamPtr());
    EXPECT_EQ(GK_FILE_TEXT, reader.GetFileType());
    EXPECT_EQ(&in, reader.GetInStreamPtr());
    EXPECT_EQ(nullptr, reader.GetOutStreamPtr());
}

TEST(DatabaseIOTest, LongsAreFourBytesLittleEndian)
{
    std::ostringstream out;
    GkDatabaseIO writer(GK_FILE_BINARY, &out);
    EXPECT_EQ(1000, writer.WriteLong(0x01020304L));
    EXPECT_EQ(1000, writer.WriteLong(-2L));
    unsigned long values[300];
    for (unsigned long i = 0; i < 300; ++i)
        values[i] = i * 0x10001UL;
    EXPECT_EQ(1000, writer.WriteLongs(values, 300));
    // A count of zero succeeds and adds no bytes, as the size check below confirms.
    EXPECT_EQ(1000, writer.WriteLongs(values, 0));
    std::string bytes = out.str();
    // Two single longs take 8 bytes and the 300 array entries take 1200.
    ASSERT_EQ(8u + 1200u, bytes.size());
    EXPECT_EQ(std::string("\x04\x03\x02\x01\xfe\xff\xff\xff", 8), bytes.substr(0, 8));
    // values[1] is 0x10001 and starts at 8 + 4 = 12. The explicit length is needed because the
    // literal contains zero bytes, which would otherwise end the string early.
    EXPECT_EQ(std::string("\x01\x00\x01\x00", 4), bytes.substr(12, 4));

    std::istringstream in(bytes);
    GkDatabaseIO reader(GK_FILE_BINARY, &in);
    unsigned long v = 0;
    EXPECT_EQ(1000, reader.ReadLong(v));
    EXPECT_EQ(0x01020304UL, v);
    EXPECT_EQ(1000, reader.ReadLong(v));
    EXPECT_EQ(0xFFFFFFFEUL, v); // four bytes, widened without sign
    unsigned long back[300] = {};
    EXPECT_EQ(1000, reader.ReadLongs(back, 300));
    for (unsigned long i = 0; i < 300; ++i)
        EXPECT_EQ(values[i], back[i]);
    // At the end: 1000, the value zeroed and the short read remembered.
    EXPECT_EQ(0, reader.HadShortRead());
    // A non-zero start value makes the zeroing visible. Since the return code is 1000 here too, a
    // caller has to ask HadShortRead to notice the end of the data.
    v = 77;
    EXPECT_EQ(1000, reader.ReadLong(v));
    EXPECT_EQ(0UL, v);
    EXPECT_EQ(1, reader.HadShortRead());
}

TEST(DatabaseIOTest, MissingDirectionReports1006)
{
    std::ostringstream out;
    std::istringstream in("abcd");
    GkDatabaseIO writer(GK_FILE_BINARY, &out);
    GkDatabaseIO reader(GK_FILE_BINARY, &in);
    unsigned long v = 5;
    unsigned long vs[2] = {1, 2};
    ReportCapture cap;
    EXPECT_EQ(1006, writer.ReadLong(v));
    EXPECT_EQ(1006, writer.ReadLongs(vs, 2));
    EXPECT_EQ(1006, reader.WriteLong(1));
    EXPECT_EQ(1006, reader.WriteLongs(vs, 2));
    EXPECT_EQ(4, cap.Count(1006));
    EXPECT_NE(std::string::npos, cap.Text().find("GkDatabaseIO("));
    // A refused call changes nothing: the output variable keeps 5, no byte is written, and the
    // reader stays at position 0 although four bytes are waiting.
    EXPECT_EQ(5UL, v);
    EXPECT_EQ(0u, out.str().size());
    EXPECT_EQ(0, in.tellg());
}

} // namespace
