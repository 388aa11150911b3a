// The sketch stream: byte-exact records, round trips, and damaged streams
// that are refused without building anything.

#include "support/SketchFixtures.h"
#include "support/GkSeedReplay.h"

#include "GkBSplineCurve.h"
#include "GkDatabaseIO.h"
#include "support/GkTestSupport.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Turns sketches into bytes and back, checking the layout, what survives a round trip and how
// broken input is refused. Write and Read go through string streams, and Long, Double and PutLong
// reach single fields at fixed offsets, lowest byte first. The layout tests fix the sizes that the
// damage test uses to aim at a field. Reading is all or nothing: the tests expect either a
// complete sketch or status 1001 with no points and curves.
std::string Write(GkSketchExecutive* exec, GkFileType type, unsigned long version = 40)
{
    std::ostringstream out;
    GkDatabaseIO io(type, &out);
    EXPECT_EQ(1000, exec->WriteToDB(io, version));
    return out.str();
}

// Returns the status instead of expecting 1000, since the damage tests need to see the refusal.
long Read(GkSketchExecutive* exec, const GkContext& context, const std::string& bytes, GkFileType type,
          unsigned long version = 40)
{
    std::istringstream in(bytes);
    GkDatabaseIO io(type, &in);
    return exec->ReadFromDB(context, version, io);
}

// Starts with the highest byte, so 01 00 00 00 gives 1 on a host of either byte order. The cast
// keeps bytes from 0x80 up from being sign-extended into the higher bits. Four bytes must exist
// from the offset on.
uint32_t Long(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (unsigned char)s[at + (size_t)i];
    return v;
}

double Double(const std::string& s, size_t at)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | (unsigned char)s[at + (size_t)i];
    double d = 0.0;
    // Copying the bits is the defined way to view them as a double; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Overwrites in place and keeps the length, so the offsets of later fields stay valid.
void PutLong(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + (size_t)i] = (char)((v >> (8 * i)) & 0xff);
}

} // namespace

TEST_F(SketchTest, EmptySketchStreams)
{
    const std::string binary = Write(exec, GK_FILE_BINARY);
    // Three longs, two doubles, two vectors of three doubles and two counts: 12 + 16 + 48 + 8 =
    // 84.
    ASSERT_EQ(84u, binary.size());
    EXPECT_EQ(1u, Long(binary, 0));
    EXPECT_EQ(1u, Long(binary, 4));
    EXPECT_EQ(0u, Long(binary, 8));
    EXPECT_EQ(3.0, Double(binary, 12));
    EXPECT_EQ(0.0, Double(binary, 20));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(0.0, Double(binary, 28 + 8 * (size_t)k));
        EXPECT_EQ(1.0, Double(binary, 52 + 8 * (size_t)k));
    }
    EXPECT_EQ(0u, Long(binary, 76));
    EXPECT_EQ(0u, Long(binary, 80));

    const std::string text = Write(exec, GK_FILE_TEXT);
    // Only the two vectors turn into text, six characters each with the line end. The 28 bytes
    // before them and the two counts after them stay binary, so 84 - 48 + 12 = 48.
    ASSERT_EQ(28u + 6u + 6u + 8u, text.size());
    EXPECT_EQ(binary.substr(0, 28), text.substr(0, 28));
    EXPECT_EQ("0 0 0\n", text.substr(28, 6));
    EXPECT_EQ("1 1 1\n", text.substr(34, 6));
    EXPECT_EQ(std::string(8, '\0'), text.substr(40, 8));
}

TEST_F(SketchTest, OneFreePointTakes132Bytes)
{
    GkSketchPoint* p = Point(1, 2, 3);
    const std::string binary = Write(exec, GK_FILE_BINARY);
    // The empty sketch's 84 bytes plus a point record of 48: identifier at 84, coordinates from
    // 88, and the curve count at 124, 40 bytes into the record.
    ASSERT_EQ(132u, binary.size());
    EXPECT_EQ(1u, Long(binary, 76));
    EXPECT_EQ(0u, Long(binary, 80));
    EXPECT_EQ((uint32_t)p->GetID(), Long(binary, 84));
    EXPECT_EQ(1.0, Double(binary, 88));
    EXPECT_EQ(3.0, Double(binary, 104));
    EXPECT_EQ(1u, Long(binary, 116)) << "the point type";
    EXPECT_EQ(0u, Long(binary, 124)) << "no curves";
    EXPECT_EQ(0u, Long(binary, 128)) << "no corner curve";
}

TEST_F(SketchTest, RoundTripKeepsTheSketch)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(2, 0);
    GkSketchPoint* c = Point(2, 2);
    a->m_vectorList.Add(GkVector3d(7, 8, 9));
    b->SetCornerType(2);
    b->SetCornerRadius(0.25);
    GkSketchCurve* loop = Curve(GK_SCT_CONTROL_POINTS, {a, b, c, a});
    loop->AddLongValue(-2);
    // The low 32 bits of this value are all zero, so it comes back as 0, while -2 keeps its sign
    // in four bytes. The shift needs a long of 64 bits.
    loop->AddLongValue(1L << 40);
    loop->AddDoubleValue(0.5);
    loop->m_reservedDoubles.Add(4.5);
    loop->m_reservedFlags.Add(7);
    GkSketchCurve* line = Curve(GK_SCT_LINE, {a, b});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    // Narrower than the line itself, so the check below shows that the interval is stored along
    // with the geometry.
    line->m_interval = GkExtent1d(0.25, 0.75);
    GkSketchCurve* piece = Curve(GK_SCT_PIECE, {a, b}, GK_SKC_SUPPORT);
    ASSERT_EQ(1000, piece->ReferenceCurve(line));
    // Set on the source so that the 0 found in the copy means the setting was left out.
    exec->SetAutoTrim(1);

    for (GkFileType type : {GK_FILE_BINARY, GK_FILE_TEXT}) {
        const std::string bytes = Write(exec, type);
        GkSketchExecutive* copy = new (context) GkSketchExecutive(&context);
        EventLog log;
        copy->m_callback = &log;
        ASSERT_EQ(1000, Read(copy, context, bytes, type));
        EXPECT_EQ(3, log.Count(0)) << "reading makes its points";
        // Detached before the second read, which would report its points as well, and before the
        // log of this pass goes out of scope.
        copy->m_callback = nullptr;
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        copy->GetSketchPoints(points, 0);
        copy->GetSketchCurves(curves, 0);
        ASSERT_EQ(3ul, points.GetSize());
        ASSERT_EQ(3ul, curves.GetSize());
        EXPECT_EQ(a->GetID(), points[0]->GetID());
        ExpectNear(GkVector3d(2, 2, 0), points[2]->GetPoint(), 0.0);
        ASSERT_EQ(1ul, points[0]->m_vectorList.GetSize());
        ExpectNear(GkVector3d(7, 8, 9), points[0]->m_vectorList[0], 0.0);
        EXPECT_EQ(2ul, points[1]->GetCornerType());
        EXPECT_EQ(0.0, points[1]->GetCornerRadius()) << "the radius is not in the stream";
        EXPECT_EQ(loop->GetID(), curves[0]->GetID());
        ASSERT_EQ(4ul, curves[0]->NumberSketchPoints());
        EXPECT_EQ(points[0], curves[0]->GetSketchPoint(3));
        // The loop uses the point in slots 0 and 3, the line and the piece once each: 2 + 1 + 1 =
        // 4.
        EXPECT_EQ(4ul, points[0]->m_curves.GetSize()) << "twice on the loop, once on each of the others";
        ASSERT_EQ(2ul, curves[0]->m_longData.GetSize());
        EXPECT_EQ(-2L, curves[0]->m_longData[0]);
        EXPECT_EQ(0L, curves[0]->m_longData[1]) << "longs travel as 4 bytes";
        EXPECT_EQ(0.5, curves[0]->GetDoubleData(0));
        EXPECT_EQ(4.5, curves[0]->m_reservedDoubles[0]);
        EXPECT_EQ(7, curves[0]->m_reservedFlags[0]);
        ASSERT_TRUE(curves[1]->GetCurve());
        EXPECT_EQ(0.25, curves[1]->GetInterval().GetMin());
        EXPECT_EQ(0.75, curves[1]->GetInterval().GetMax());
        EXPECT_EQ(GK_SKC_SUPPORT, curves[2]->GetClassification());
        EXPECT_EQ(curves[1], curves[2]->GetReferenceCurve(0));
        // The stream must restore the link from both ends: the piece knows its base and the base
        // knows its dependent.
        EXPECT_EQ(curves[2], curves[1]->m_dependentCurves[0]);
        EXPECT_EQ(0, copy->m_autoTrim) << "settings are not in the stream";
        // Reading again gives the same sketch. (The attribute indices of the
        // geometry records refer to a table the stream does not hold, so the
        // read geometry comes back without them.)
        const std::string once = Write(copy, type);
        // The copy already holds a sketch here. Equal bytes afterwards show that reading replaces
        // the old contents instead of adding to them.
        ASSERT_EQ(1000, Read(copy, context, once, type));
        EXPECT_EQ(once, Write(copy, type));
        EXPECT_EQ(bytes.size(), once.size() + (type == GK_FILE_TEXT ? 2u : 4u)) << "one tag index less";
        delete copy;
    }
}

TEST_F(SketchTest, DamagedStreamsBuildNothing)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(1, 0);
    GkSketchCurve* line = Curve(GK_SCT_LINE, {a, b});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    GkSketchCurve* piece = Curve(GK_SCT_PIECE, {a, b});
    ASSERT_EQ(1000, piece->ReferenceCurve(line));
    const std::string good = Write(exec, GK_FILE_BINARY);
    // Offsets: points at 84 and 136 (each 48 + 4 for one curve index... a
    // holds two curves), then the curves.
    const size_t firstPoint = 84;
    // The curve count sits 40 bytes into a point record, at 124, and the indices of the point's
    // curves follow the record's 48 bytes.
    const size_t aCurves = firstPoint + 40;           // a's curve count
    // Two indices of four bytes make the first record 56 bytes long, so the second point starts at
    // 84 + 56 = 140 and the first curve at 140 + 56 = 196.
    const size_t secondPoint = firstPoint + 48 + 8;   // after a's two indices
    const size_t firstCurve = secondPoint + 48 + 8;
    struct Row {
        std::string what;
        // Captures the intact bytes and the offsets by reference and makes its own copy when
        // called, so the damage of one row does not reach the next.
        std::function<std::string()> make;
    };
    const Row rows[] = {
        {"cut short in the header", [&] { return good.substr(0, 50); }},
        {"cut short in a record", [&] { return good.substr(0, good.size() - 9); }},
        {"a point count beyond the stream", [&] {
             std::string s = good;
             PutLong(s, 76, 5000000);
             return s;
         }},
        {"a curve index beyond the curves", [&] {
             std::string s = good;
             // The first index, right after the count. Only indices 0 and 1 exist, as the sketch
             // has two curves.
             PutLong(s, aCurves + 4, 9);
             return s;
         }},
        {"a curve count beyond the bytes left", [&] {
             std::string s = good;
             // At four bytes an index this count would need about 8 GB, so it has to be checked
             // against the bytes left before anything is allocated or multiplied in 32 bits.
             PutLong(s, aCurves, 0x7fffffff);
             return s;
         }},
        {"a point list that the curves do not pair", [&] {
             std::string s = good;
             // Index 0 is valid by itself, but the point now lists the line twice and the piece
             // not at all, although the piece still uses the point. Only a comparison of both
             // directions finds this.
             PutLong(s, aCurves + 8, 0);
             return s;
         }},
        {"an unknown curve type", [&] {
             std::string s = good;
             // The type follows the four-byte identifier of the curve record.
             PutLong(s, firstCurve + 4, 99);
             return s;
         }},
    };
    for (const Row& row : rows) {
        const std::string bytes = row.make();
        // A new sketch for every row, so anything found in it afterwards was built by the refused
        // read.
        GkSketchExecutive* copy = new (context) GkSketchExecutive(&context);
        ReportCapture capture;
        const long status = Read(copy, context, bytes, GK_FILE_BINARY);
        EXPECT_EQ(1001, status) << row.what;
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        copy->GetSketchCurves(curves, 0);
        copy->GetSketchPoints(points, 0);
        EXPECT_EQ(0ul, curves.GetSize()) << row.what;
        EXPECT_EQ(0ul, points.GetSize()) << row.what;
        delete copy;
    }
}

TEST_F(SketchTest, ReadingRefusesAReferenceCycle)
{
    GkSketchCurve* first = Curve(GK_SCT_COMPOSITE, {});
    GkSketchCurve* second = Curve(GK_SCT_COMPOSITE, {});
    ASSERT_EQ(1000, second->ReferenceCurve(first));
    // Force the cycle the sketch itself refuses to make.
    first->m_referenceCurves.Add(second);
    // The back link is forged too, so both directions agree and the cycle itself is the only thing
    // left to refuse.
    second->m_dependentCurves.Add(first);
    const std::string bytes = Write(exec, GK_FILE_BINARY);
    // Both lists held just the forged entry, so emptying them leaves the real link from second to
    // first and a sketch without a cycle for the teardown.
    first->m_referenceCurves.ReSet();
    second->m_dependentCurves.ReSet();
    GkSketchExecutive* copy = new (context) GkSketchExecutive(&context);
    ReportCapture capture;
    EXPECT_EQ(1001, Read(copy, context, bytes, GK_FILE_BINARY));
    GkTA<GkSketchCurve*> curves(0, nullptr, 0);
    copy->GetSketchCurves(curves, 0);
    EXPECT_EQ(0ul, curves.GetSize());
    delete copy;
}

#include "support/SketchStreamFuzzCheck.h"

TEST_F(SketchTest, EveryByteOfAStreamDamagedInTurn)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(2, 1);
    GkSketchPoint* c = Point(3, 0);
    // Together with the piece below, this puts points, geometry, a reference, a double and a long
    // into the stream, so the damage reaches many kinds of field.
    GkSketchCurve* arc = Curve(GK_SCT_CIRCLE_3_POINTS, {a, b, c});
    ASSERT_EQ(1000, arc->UpdateCurve(context));
    GkSketchCurve* piece = Curve(GK_SCT_PIECE, {a, c});
    ASSERT_EQ(1000, piece->ReferenceCurve(arc));
    piece->AddDoubleValue(0.5);
    piece->AddLongValue(3);
    for (GkFileType type : {GK_FILE_BINARY, GK_FILE_TEXT}) {
        const std::string good = Write(exec, type);
        // The check expects one byte in front of the stream that selects the format: 1 for text, 0
        // for binary.
        const char head = type == GK_FILE_TEXT ? 1 : 0;
        // The intact stream has to pass first. The joined string is a temporary that lives until
        // the whole expression ends, so its data stays valid during the call.
        EXPECT_EQ(0, sketchstreamfuzz::Check((std::string(1, head) + good).data(), good.size() + 1));
        for (size_t at = 0; at < good.size(); ++at)
            for (unsigned char flip : {0x01, 0x80, 0xff}) {
                // Built afresh for every flip, so exactly one byte differs from the good stream.
                // The flips hit the lowest bit, the highest bit and all eight; the + 1 below skips
                // the format byte.
                std::string bad = std::string(1, head) + good;
                bad[at + 1] = (char)(bad[at + 1] ^ flip);
                EXPECT_EQ(0, sketchstreamfuzz::Check(bad.data(), bad.size())) << type << " byte " << at;
            }
        // Starts with an empty stream. Steps of 7 do not line up with fields of four or eight
        // bytes, so the cuts also fall inside fields.
        for (size_t cut = 0; cut < good.size(); cut += 7)
            EXPECT_EQ(0, sketchstreamfuzz::Check((std::string(1, head) + good.substr(0, cut)).data(), cut + 1));
    }
}

#include <dirent.h>
#include <fstream>
#include <iterator>

namespace {

// The fuzzer's seeds and kept findings: each reads, writes and reads back
// to the same bytes, or is refused leaving the sketch empty.
TEST(SketchStreamFuzz, SeedsHoldTheProperty)
{
    // A seed may be any input, so every result from 0 up passes here, where the damage test
    // insists on exactly 0.
    auto const check = [](const std::string& bytes) {
        EXPECT_GE(sketchstreamfuzz::Check(bytes.data(), bytes.size()), 0);
    };
    int const files = gktest_ReplaySeeds(std::string(GK_TEST_DATA_DIR) + "/sketch_stream_fuzz", check);
    // The replay returns the number of files it ran; without this bound an empty folder would pass
    // with nothing checked.
    EXPECT_GE(files, 5);
}

} // namespace
