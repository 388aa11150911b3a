// Transmit files of schemas newer than the built-in one: node types the file
// defines itself, values a type gains at its end, the bare binary form, and
// forms the reader does not know.

#include "QxParasolidFile.h"
#include "support/KeepLogger.h"
#include "support/ParasolidTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using qxtest::KeepLogger;
using qxtest::ReadTransmit;

namespace {

std::string const s_newerWarning = "Schema version 32001 is newer than the built-in schema 18106; node types are "
                                   "read as the schema changes in the file give them";

// Little-endian values of the bare binary form.
struct LeBytes {
    LeBytes& u8(unsigned v)
    {
        bytes += static_cast<char>(v & 0xFF);
        return *this;
    }
    LeBytes& i16(int v) { return u8(static_cast<unsigned>(v)).u8(static_cast<unsigned>(v) >> 8); }
    LeBytes& i32(std::int64_t v)
    {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        return u8(u).u8(u >> 8).u8(u >> 16).u8(u >> 24);
    }
    LeBytes& f64(double v)
    {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, 8);
        for (int s = 0; s < 64; s += 8)
            u8(static_cast<unsigned>(u >> s));
        return *this;
    }
    LeBytes& ptr(unsigned index) { return i16(static_cast<int>(index + 1)); }
    LeBytes& text(std::string const& s)
    {
        bytes += s;
        return *this;
    }
    LeBytes& shortString(std::string const& s) { return u8(static_cast<unsigned>(s.size())).text(s); }
    LeBytes& longString(std::string const& s) { return i32(static_cast<std::int64_t>(s.size())).text(s); }
    std::string bytes;
};

} // namespace

TEST(ParasolidNewerSchema, ATypeTheFileDefinesIsReadWithItsRun)
{
    // INTERSECTION_DATA is unknown to the built-in schema: its first node
    // carries the definition (two fields, a byte and a run of doubles, and a
    // closing flag); its second node reads with it.
    std::string const image = "T6 KERNEL23 SCH_3200000_32001_13006 9 0 "
                              "204 2 17 INTERSECTION_DATA17 Intersection data7 uv_type0 0 1 u6 values0 1 1 fT"
                              "3 5 4 1.5 2.5 3.5 "
                              "204 2 6 7 8.5 9.5 "
                              "1 0 ";
    QxParasolidFile file;
    KeepLogger log;
    ASSERT_EQ(ReadTransmit(image, file, log), 1000);
    ASSERT_TRUE(file.NodePresent(5));
    ASSERT_TRUE(file.NodePresent(6));
    ASSERT_TRUE(file.NodePresent(0));
    unsigned char uv = 0;
    QxStdVector<double> values;
    ASSERT_EQ(file.GetNode(5)->GetUnsignedByte(QxStdString("uv_type"), uv), 1000);
    ASSERT_EQ(file.GetNode(5)->GetDoubleVector(QxStdString("values"), values), 1000);
    EXPECT_EQ(uv, 4);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[2], 3.5);
    ASSERT_EQ(file.GetNode(6)->GetDoubleVector(QxStdString("values"), values), 1000);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], 8.5);
    QxStdString name;
    ASSERT_EQ(file.GetSchema().GetName(204, name), 1000);
    EXPECT_STREQ(name.c_str(), "INTERSECTION_DATA");
    EXPECT_EQ(log.AtSeverity(4), std::vector<std::string>{s_newerWarning});
    EXPECT_EQ(log.Count("Using the following new schema (embedded in file) for type 204:", 0), 1);
    EXPECT_EQ(log.Count("    values", 0), 1);
}

TEST(ParasolidNewerSchema, ATypeWithoutDefinitionEndsTheNodes)
{
    // Without an embedded schema a type unknown to the built-in schema cannot
    // be read: the nodes before it stay, with one warning about it.
    std::string const image = "T6 KERNEL17 SCH_1400000_13006 0 2 5 3 hello204 2 6 7 8.5 9.5 1 0 ";
    QxParasolidFile file;
    KeepLogger log;
    ASSERT_EQ(ReadTransmit(image, file, log), 1000);
    EXPECT_TRUE(file.NodePresent(3));
    EXPECT_EQ(file.GetNodes().size(), 1u);
    EXPECT_EQ(log.AtSeverity(4), std::vector<std::string>{"Node of type 204 could not be read (status 1001); 1 "
                                                          "nodes were read"});
}

TEST(ParasolidNewerSchema, ValuesAddedAtTheEndOfATypeAreSkipped)
{
    // Schema 20000 without its changes: the body has four values more than
    // the built-in layout knows (a number, a fraction, a null and a
    // character); the region and the workspace after it have none.
    qxtest::PsTextNodes nodes(20000);
    std::string const body = nodes.Node(12, 1, {{"region", "2 "}, {"res_linear", "0.25 "}}) + "0 .5 ?T";
    std::string const region = nodes.Node(19, 2, {{"body", "1 "}, {"type", "S"}});
    std::string const image = nodes.File(body + " " + region + " 2 5 3 hello");
    QxParasolidFile file;
    KeepLogger log;
    ASSERT_EQ(ReadTransmit(image, file, log), 1000) << image;
    for (unsigned int index : {0u, 1u, 2u, 3u})
        EXPECT_TRUE(file.NodePresent(index)) << index;
    unsigned int region_ = 0;
    double tolerance = 0;
    char type = 0;
    ASSERT_EQ(file.GetNode(1)->GetPointerIndex(QxStdString("region"), region_), 1000);
    ASSERT_EQ(file.GetNode(1)->GetDouble(QxStdString("res_linear"), tolerance), 1000);
    ASSERT_EQ(file.GetNode(2)->GetChar(QxStdString("type"), type), 1000);
    EXPECT_EQ(region_, 2u);
    EXPECT_EQ(tolerance, 0.25);
    EXPECT_EQ(type, 'S');
    QxStdVector<char> ws;
    ASSERT_EQ(file.GetNode(3)->GetCharVector(QxStdString("ws"), ws), 1000);
    EXPECT_EQ(std::string(ws.begin(), ws.end()), "hello");
    EXPECT_EQ(log.AtSeverity(4), std::vector<std::string>{"Schema version 20000 is newer than the built-in schema "
                                                          "18106 and the file carries no schema changes; nodes are "
                                                          "read with the built-in fields of their types, and in "
                                                          "the text form values after them are skipped"});
}

TEST(ParasolidNewerSchema, BareBinaryFormIsLittleEndianWithItsOwnDefinitions)
{
    // A part list the file defines (its single count is stored as 1 and its
    // run as 2 in the binary form), holding bodies 2 and 3, then a workspace.
    LeBytes b;
    b.text("B").longString(": TRANSMIT FILE").longString("SCH_3400000_34101_13006").i32(9).i16(0);
    b.i16(176).u8(2).shortString("PART_XMT_BLOCK").shortString("Part list");
    b.shortString("n_entries").i16(0).i16(1).shortString("d");
    b.shortString("entries").i16(1005).i16(2);
    b.u8(1);
    b.i32(2).ptr(1).i32(2).ptr(2).ptr(3);
    b.i16(2).u8(255).i32(5).ptr(4).text("hello");
    b.i16(1).ptr(0);
    QxParasolidFile file;
    KeepLogger log;
    testing::internal::CaptureStderr();
    ASSERT_EQ(ReadTransmit(b.bytes, file, log), 1000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    int count = 0;
    QxStdVector<unsigned int> entries;
    ASSERT_TRUE(file.NodePresent(1));
    ASSERT_EQ(file.GetNode(1)->GetInt(QxStdString("n_entries"), count), 1000);
    ASSERT_EQ(file.GetNode(1)->GetPointerIndexVector(QxStdString("entries"), entries), 1000);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], 2u);
    EXPECT_EQ(entries[1], 3u);
    QxStdVector<char> ws;
    ASSERT_TRUE(file.NodePresent(4));
    ASSERT_EQ(file.GetNode(4)->GetCharVector(QxStdString("ws"), ws), 1000);
    EXPECT_EQ(std::string(ws.begin(), ws.end()), "hello");
    EXPECT_EQ(log.Count("Parasolid kernel string: : TRANSMIT FILE", 0), 1);
    EXPECT_EQ(log.AtSeverity(4), std::vector<std::string>{"Schema version 34101 is newer than the built-in schema "
                                                          "18106; node types are read as the schema changes in the "
                                                          "file give them"});
}

TEST(ParasolidNewerSchema, AnUnknownFormIsRefusedWithAMessageAndNoAssertion)
{
    struct Case {
        std::string image;
        std::string message;
    } const cases[] = {
        {"X6 KERNEL", "Not a transmit file this reader knows: form character 'X' is none of T, P and B"},
        {std::string("\x01") + "6 KERNEL",
         "Not a transmit file this reader knows: form character 1 is none of T, P and B"},
    };
    for (auto const& c : cases) {
        QxParasolidFile file;
        KeepLogger log;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadTransmit(c.image, file, log), 1005);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(log.AtSeverity(5), std::vector<std::string>{c.message});
    }
}
