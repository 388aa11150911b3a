// Reading whole transmit files, text and binary, writing them back, and what
// bad input gives.

#include "QxParasolidFile.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"
#include "support/ParasolidTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using qxtest::KeepLogger;
using qxtest::PsBytes;
using qxtest::ReadTransmit;

namespace {

// Strings are a count, one blank and that many characters, so the second count can follow KERNEL
// directly: 6 covers "KERNEL" and 17 covers "SCH_1400000_13006". A changed name needs its count
// changed with it.
std::string const s_preamble = "T6 KERNEL17 SCH_1400000_13006 ";

// A body (1) with one region (2), a workspace (3) and the terminator, in the
// layouts of schema 13006.
std::string const s_body = "12 1 5 0 0 0 0 0 0 1000 0.1 0 0 0 1 0 1 0 0 0 0 0 2 0 0 ";
// This piece has no blank at its end because its last field is the single character V. Whatever
// follows it must therefore begin with a blank, as s_workspace does.
std::string const s_region = "19 2 7 0 1 0 0 0 V";
// Type 2 ends in a run, so its length stands between the type and the index: type 2, length 5,
// index 3, then exactly five characters.
std::string const s_workspace = " 2 5 3 hello";
// Type 1 with index 0 ends the nodes. The blank in front is needed because the text before it may
// end in a digit or in the characters of a run.
std::string const s_end = " 1 0 ";

// userFields is the user-field count with its blank. after lands between the workspace and the
// terminator, so it has to start with a blank of its own.
std::string TextFile(std::string const& userFields = "0 ", std::string const& after = "")
{
    return s_preamble + userFields + s_body + s_region + s_workspace + after + s_end;
}

// Holds the same values in the same order as TextFile(), with the widths of the binary form. The
// two must change together, since one test compares their graphs in full and another works out an
// offset from this preamble.
std::string BinaryFile()
{
    PsBytes b;
    b.text("PS: ").mid("KERNEL").longString("SCH_1400000_13006").i32(0);
    b.i16(12).ptr(1).i32(5);
    // These six null pointers are the fields between highest_node_id (5) and the doubles 1000 and
    // 0.1. One too many or too few would shift the fields after them.
    for (int i = 0; i < 6; ++i)
        b.ptr(0);
    b.f64(1000).f64(0.1).ptr(0).ptr(0).ptr(0).u8(1).ptr(0).u8(1).u8(0).ptr(0).ptr(0).ptr(0).ptr(0);
    b.ptr(2).ptr(0).ptr(0);
    b.i16(19).ptr(2).i32(7).ptr(0).ptr(1).ptr(0).ptr(0).ptr(0).u8('V');
    // As in the text form, the run length 5 comes before the index 3.
    b.i16(2).i32(5).ptr(3).text("hello");
    b.i16(1).ptr(0);
    return b.bytes;
}

// Stands in for a caller that watches a read: it counts how often it is asked and gives back a
// settable status. The default 1000 lets the read go on.
class CountingTracker : public QxProgressTrackerInterface {
public:
    long Heartbeat() override
    {
        ++beats;
        return answer;
    }
    int beats = 0;
    long answer = 1000;
};

} // namespace

TEST(ParasolidFile, TextAndBinaryFormsReadToOneGraph)
{
    QxParasolidFile text, binary;
    KeepLogger textLog, binaryLog;
    ASSERT_EQ(ReadTransmit(TextFile(), text, textLog), 1000);
    ASSERT_EQ(ReadTransmit(BinaryFile(), binary, binaryLog), 1000);
    EXPECT_EQ(textLog.Count("Parasolid kernel string: KERNEL", 0), 1);
    EXPECT_EQ(textLog.Count("Parasolid schema string: SCH_1400000_13006", 0), 1);
    // Index 0 is the terminator, which is kept as a node too. That is why three real nodes give a
    // size of 4 below.
    for (unsigned int index : {0u, 1u, 2u, 3u})
        EXPECT_TRUE(text.NodePresent(index)) << index;
    EXPECT_EQ(text.GetNodes().size(), 4u);

    QxParasolidData const* body = text.GetNode(1);
    EXPECT_EQ(body->GetType(), 12);
    double tolerance = 0;
    unsigned int region = 0;
    unsigned char state = 0;
    ASSERT_EQ(body->GetDouble(QxStdString("res_linear"), tolerance), 1000);
    ASSERT_EQ(body->GetPointerIndex(QxStdString("region"), region), 1000);
    ASSERT_EQ(body->GetUnsignedByte(QxStdString("state"), state), 1000);
    // Exact comparison is intended: the text 0.1 has to become the same double as the literal.
    EXPECT_EQ(tolerance, 0.1);
    EXPECT_EQ(region, 2u);
    EXPECT_EQ(state, 1);
    QxStdVector<char> ws;
    ASSERT_EQ(text.GetNode(3)->GetCharVector(QxStdString("ws"), ws), 1000);
    EXPECT_EQ(std::string(ws.begin(), ws.end()), "hello");
    char type = 0;
    ASSERT_EQ(text.GetNode(2)->GetChar(QxStdString("type"), type), 1000);
    EXPECT_EQ(type, 'V');

    // The dumps cover the fields that are not checked one by one above.
    EXPECT_EQ(qxtest::DumpOf(text), qxtest::DumpOf(binary));
}

TEST(ParasolidFile, LineBreaksAnywhereInTheTextForm)
{
    std::string broken = TextFile();
    // The first "1000" in the image is the res_size value of the body, as the schema string holds
    // no such run of digits. The break splits it into 10 and 00, which must still read as one
    // number.
    broken.insert(broken.find("1000") + 2, "\r\n"); // 10 | 00
    // Here the break falls inside the run, giving "he", a break and "llo". It must not count as
    // one of the five characters, or the node would end too early.
    broken.insert(broken.find("hello") + 2, "\n");
    QxParasolidFile plain, split;
    KeepLogger log;
    ASSERT_EQ(ReadTransmit(TextFile(), plain, log), 1000);
    ASSERT_EQ(ReadTransmit(broken, split, log), 1000);
    EXPECT_EQ(qxtest::DumpOf(plain), qxtest::DumpOf(split));
}

TEST(ParasolidFile, HeaderKeywordsAndEscapes)
{
    // The three parts cover a keyword given twice, an escaped semicolon and a last value with no
    // semicolon, which the line break ends. The row of stars and the empty line then lead over to
    // the form character T.
    std::string header = std::string(80, '*') + "\n" + std::string(80, '*') + "\n" +
                         "**PART1;\nKEY1=a^_b;\nKEY1=x^ny;\n" + "**PART2;\nSCH=p^;q;\n" +
                         "**PART3;\nLAST=open\n" + std::string(80, '*') + "\n\n";
    QxParasolidFile file;
    KeepLogger log;
    ASSERT_EQ(ReadTransmit(header + TextFile(), file, log), 1000);
    QxStdString value;
    ASSERT_EQ(file.GetHeader().GetKeyword(0, QxStdString("KEY1"), value), 1000);
    // The second KEY1 replaces the first, and ^n in it becomes a line break.
    EXPECT_STREQ(value.c_str(), "x\ny");
    ASSERT_EQ(file.GetHeader().GetKeyword(1, QxStdString("SCH"), value), 1000);
    // ^; stands for a plain semicolon, so only the second semicolon of "p^;q;" ends the value.
    EXPECT_STREQ(value.c_str(), "p;q");
    ASSERT_EQ(file.GetHeader().GetKeyword(2, QxStdString("LAST"), value), 1000);
    EXPECT_STREQ(value.c_str(), "open");
    // Parts are counted from 0 and keep their keywords apart: SCH belongs to part 1, so asking
    // part 0 for it gives 1001.
    EXPECT_EQ(file.GetHeader().GetKeyword(0, QxStdString("SCH"), value), 1001);
    EXPECT_EQ(file.GetNodes().size(), 4u);
}

TEST(ParasolidFile, WriteThenReadKeepsNodesAndDoublesBitExact)
{
    QxParasolidFile first;
    KeepLogger log;
    ASSERT_EQ(ReadTransmit(BinaryFile(), first, log), 1000);
    QxLowLevelAsciiWriter writer;
    qxtest::TextSink sink;
    ASSERT_EQ(writer.AttachOutput(sink), 1000);
    ASSERT_EQ(first.Write(writer), 1000);
    writer.Flush();
    // The terminator has to be written last, after the other nodes, although its index 0 is the
    // lowest.
    EXPECT_EQ(sink.text.substr(sink.text.size() - 4), "1 0 ");

    QxParasolidFile second;
    ASSERT_EQ(ReadTransmit(sink.text, second, log), 1000) << sink.text;
    EXPECT_EQ(qxtest::DumpOf(first), qxtest::DumpOf(second));
    double a = 0, b = 0;
    ASSERT_EQ(first.GetNode(1)->GetDouble(QxStdString("res_linear"), a), 1000);
    ASSERT_EQ(second.GetNode(1)->GetDouble(QxStdString("res_linear"), b), 1000);
    // Comparing bytes shows any loss in the decimal text. 0.1 has no exact binary form, so the
    // writer must give enough digits to get the same 64 bits back.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(ParasolidFile, NodeSectionCases)
{
    // present lists the indexes that must exist, and warnings is the exact number of messages at
    // severity 4. An unknown type is no failure: the read gives 1000 and keeps nodes 1 to 3, but
    // index 0 is missing because the terminator is never reached.
    struct Case {
        char const* what;
        std::string image;
        long status;
        std::vector<unsigned int> present;
        int warnings;
    } const cases[] = {
        {"unknown node type ends the section", TextFile("0 ", " 77 9 "), 1000, {1, 2, 3}, 1},
        {"two user fields after every node but the last",
         s_preamble + "2 " + s_body + "4 5 " + s_region + " 6 7" + s_workspace + " 8 9" + s_end, 1000,
         {0, 1, 2, 3}, 0},
        {"a later node of one index replaces the earlier", TextFile("0 ", " 2 2 3 ab"), 1000, {0, 1, 2, 3}, 0},
        {"negative user-field count", s_preamble + "-1 " + s_body + s_end, 1001, {}, 0},
        {"form X", "X" + TextFile().substr(1), 1005, {}, 0},
        // The bare binary form is read as binary: text after it runs out.
        {"form B over text", "B" + TextFile().substr(1), 1001, {}, 0},
        {"blanks before a header", "  " + std::string(80, '*') + "\n", 1005, {}, 0},
    };
    for (auto const& c : cases) {
        QxParasolidFile file;
        KeepLogger log;
        EXPECT_EQ(ReadTransmit(c.image, file, log), c.status) << c.what;
        for (unsigned int index : c.present)
            EXPECT_TRUE(file.NodePresent(index)) << c.what << " " << index;
        // The node count is compared only after a successful read; what a refused file leaves
        // behind is not laid down here.
        if (c.status == 1000)
            EXPECT_EQ(file.GetNodes().size(), c.present.size()) << c.what;
        EXPECT_EQ(static_cast<int>(log.AtSeverity(4).size()), c.warnings) << c.what;
    }
    // The table shows only that index 3 exists once. The run length tells which node won: 2 for
    // "ab", where the earlier "hello" would give 5.
    QxParasolidFile replaced;
    KeepLogger log;
    ASSERT_EQ(ReadTransmit(TextFile("0 ", " 2 2 3 ab"), replaced, log), 1000);
    QxStdVector<char> ws;
    ASSERT_EQ(replaced.GetNode(3)->GetCharVector(QxStdString("ws"), ws), 1000);
    EXPECT_EQ(ws.size(), 2u);
}

TEST(ParasolidFile, TrackerAnswerEndsTheRead)
{
    QxParasolidFile file;
    KeepLogger log;
    CountingTracker tracker;
    tracker.answer = 2319;
    EXPECT_EQ(ReadTransmit(TextFile(), file, log, &tracker), 2319);
    // The first answer other than 1000 stops the read and is returned unchanged. One node is
    // already stored by then and stays in the file object.
    EXPECT_EQ(tracker.beats, 1);
    EXPECT_EQ(file.GetNodes().size(), 1u);
}

TEST(ParasolidFile, CutFilesNeverCrashAndCutBinaryIsRefused)
{
    std::string const text = TextFile();
    for (std::size_t n = 0; n < text.size(); ++n) {
        QxParasolidFile file;
        KeepLogger log;
        // The status of a cut text is left open, but the terminator must not appear unless it was
        // read whole. With just the last blank gone, n + 1 equals the size and node 0 is there.
        ReadTransmit(text.substr(0, n), file, log);
        // Only the blank after the terminating index may go.
        EXPECT_EQ(file.NodePresent(0), n + 1 == text.size()) << n;
    }
    std::string const binary = BinaryFile();
    // Length of the preamble: "PS: " (4), a two-byte count and KERNEL (2 + 6), a four-byte count
    // and the schema string (4 + 17), and the user-field count (4), 37 in all. Cuts start there,
    // so the first one has a whole preamble and no node.
    std::size_t const firstNode = 4 + 2 + 6 + 4 + 17 + 4;
    for (std::size_t n = firstNode; n < binary.size(); ++n) {
        QxParasolidFile file;
        KeepLogger log;
        EXPECT_EQ(ReadTransmit(binary.substr(0, n), file, log), 1001) << n;
    }
}

TEST(ParasolidFile, RandomBytesNeverCrash)
{
    // The fixed seed makes each run produce the same images, so a crash can be repeated.
    std::mt19937 random(40);
    for (int round = 0; round < 300; ++round) {
        std::string image = round % 2 ? "PS: " : "T";
        int length = static_cast<int>(random() % 200);
        // Every third round draws from thirteen characters that look like numbers, blanks, nulls
        // and signs, which gets further into the parser than arbitrary bytes do. The test passes
        // if each read returns, whatever its status.
        for (int i = 0; i < length; ++i)
            image += static_cast<char>(round % 3 ? random() % 256 : "0123456789 ?-"[random() % 13]);
        QxParasolidFile file;
        KeepLogger log;
        ReadTransmit(image, file, log);
    }
}

TEST(ParasolidFile, IdentifierOfANode)
{
    QxParasolidIdentifier id(42);
    EXPECT_EQ(id.GetConcreteType(), 11);
    EXPECT_EQ(id.GetDE(), 42u);
    QxAbstractIdentifier* same = nullptr;
    // MakeSameType gives a new object of the same class, not a copy: its DE is 0, not 42. The
    // caller owns it and deletes it below.
    ASSERT_EQ(id.MakeSameType(same), 1000);
    ASSERT_NE(dynamic_cast<QxParasolidIdentifier*>(same), nullptr);
    EXPECT_EQ(static_cast<QxParasolidIdentifier*>(same)->GetDE(), 0u);
    delete same;
}

// The delta "0 CCI5 extra 0 1 1 fZ" stands between type 185 and index 7: two fields are kept,
// "extra" is inserted, and Z drops the rest. Node 7 then reads 3, T and 2.5, and node 8 reads 4, F
// and 1.5.
TEST(ParasolidFile, EmbeddedDeltaChangesALayoutForTheRestOfTheFile)
{
    // Schema 19001 on base 18106: POLYLINE_DATA keeps n_pvecs and closed, gains
    // a double "extra" and loses base_parm and pvec; its second node reads
    // no delta.
    std::string const image = "T6 KERNEL17 SCH_1_19001_18106 0 0 "
                              "185 0 CCI5 extra 0 1 1 fZ7 3 T2.5 "
                              "185 8 4 F1.5 "
                              "1 0 ";
    QxParasolidFile file;
    KeepLogger log;
    ASSERT_EQ(ReadTransmit(image, file, log), 1000);
    // Two nodes have type 185, yet the layout is logged once, because only the first node brings a
    // delta.
    EXPECT_EQ(log.Count("Using the following new schema (embedded in file) for type 185:", 0), 1);
    EXPECT_EQ(log.Count("    extra", 0), 1);
    ASSERT_TRUE(file.NodePresent(7));
    ASSERT_TRUE(file.NodePresent(8));
    ASSERT_TRUE(file.NodePresent(0));
    int count = 0;
    bool closed = false;
    double extra = 0;
    unsigned int pvec = 0;
    ASSERT_EQ(file.GetNode(8)->GetInt(QxStdString("n_pvecs"), count), 1000);
    ASSERT_EQ(file.GetNode(7)->GetLogical(QxStdString("closed"), closed), 1000);
    ASSERT_EQ(file.GetNode(8)->GetDouble(QxStdString("extra"), extra), 1000);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(closed);
    EXPECT_EQ(extra, 1.5);
    // A deleted field is unknown to the node, so asking for it gives 1001 and not a null pointer
    // index.
    EXPECT_EQ(file.GetNode(7)->GetPointerIndex(QxStdString("pvec"), pvec), 1001);
}
