// The native B-rep file and the records it is made of: record layouts and
// version gates, curve and surface records of every kind, round trips of
// solids through the text and binary forms, and damaged files, which must be
// refused with 1007 without a leak or a crash.

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkCircle.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkDatabaseIO.h"
#include "GkEllipse.h"
#include "GkHyperbola.h"
#include "GkLine.h"
#include "GkMapPtrToPtr.h"
#include "GkOffsetSurface.h"
#include "GkParabola.h"
#include "GkPlane.h"
#include "GkSphere.h"
#include "GkSurfOfExtrusion.h"
#include "GkSurfOfRevolution.h"
#include "GkTorus.h"
#include "GkVertex.h"
#include "my_nurbs_srf.h"
#include "NativeFileFixtures.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Formats the four bytes from `at` as upper-case hex in file order, so the 32-bit value 6 in a
// little-endian record reads "06 00 00 00". The caller must make sure that `at + 3` lies inside
// the string. The tests that look at a later offset assert the record's size first.
std::string Hex4(const std::string& bytes, size_t at)
{
    char text[16];
    // The casts to unsigned char matter: where char is signed, a byte such as 0xFD would be
    // promoted to a negative int and print as FFFFFFFD instead of FD.
    snprintf(text, sizeof text, "%02X %02X %02X %02X", (unsigned char)bytes[at], (unsigned char)bytes[at + 1],
             (unsigned char)bytes[at + 2], (unsigned char)bytes[at + 3]);
    return text;
}

// An in-memory output file. `out` has to stay declared before `db`: members are built in
// declaration order, and the database object receives the stream's address in the initialiser
// list.
struct Writer {
    explicit Writer(GkFileType type) : db(type, static_cast<std::ostream*>(&out))
    {
        // Applied to both forms, before the first record goes out, so that whatever a test writes
        // passes through a prepared stream.
        GkDatabaseIO::PrepareTextStream(out);
    }
    std::ostringstream out{std::ios::out | std::ios::binary};
    GkDatabaseIO db;
};

// The counterpart of Writer over bytes already in memory. `in` is declared ahead of `db` for the
// same reason as there: the database object is given a pointer to a stream that must already
// exist.
struct Reader {
    Reader(GkFileType type, const std::string& bytes) : in(bytes, std::ios::in | std::ios::binary), db(type, &in)
    {
        // The classic locale fixes the point as decimal separator and allows no digit grouping, so
        // text such as 0.5000000000000000 parses alike whatever the global locale is.
        in.imbue(std::locale::classic());
    }
    std::istringstream in;
    GkDatabaseIO db;
};

// Shared helpers that turn objects into bytes and bytes into objects without touching the disk.
// Writers check their status themselves and return the bytes. Readers return the status instead,
// because the tests on damaged input expect a failure. 1000 is success throughout.
class NativeFile : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    // The image of a B-rep written at a version.
    std::string WriteBrep(GkBrep const& brep, GkFileType type, unsigned long version = 30)
    {
        // Two steps: FromBrep fills the image and the attribute table from the solid, then
        // WriteToDB puts both out. The image borrows the solid's geometry, so it must be gone
        // before the solid is deleted. Here it lives only within this call.
        GkBrepData* image = new (ctx) GkBrepData(0);
        GkTA<GkAttribute*> table(ctx);
        EXPECT_EQ(1000, image->FromBrep(brep, table));
        Writer w(type);
        GkMapPtrToPtr map(100, &ctx);
        EXPECT_EQ(1000, image->WriteToDB(ctx, version, table, map, w.db));
        delete image;
        return w.out.str();
    }

    // Reads one image and hands it to the caller through `image`. The caller starts the pointer at
    // null, so that a null after a failed read shows that nothing was handed out.
    long ReadImage(const std::string& bytes, GkFileType type, GkBrepData*& image, unsigned long version = 30)
    {
        Reader r(type, bytes);
        GkTA<GkAttribute*> table(ctx);
        long status = GkBrepData::ReadFromDB(ctx, version, table, image, r.db);
        // The attributes met while reading land in the table, and this helper frees them. The loop
        // runs before the status is looked at, so attributes read ahead of a failure are freed
        // too.
        for (unsigned long i = 0; i < table.GetSize(); ++i)
            delete table[i];
        return status;
    }

    // A B-rep built from written bytes, or null.
    GkBrep* Rebuild(const std::string& bytes, GkFileType type)
    {
        GkBrepData* image = nullptr;
        if (ReadImage(bytes, type, image) != 1000)
            return nullptr;
        return gktest::BuildFromImage(ctx, image);
    }

    // Captures the bytes of a single record. `write` gets the database object and must return its
    // status. A status other than 1000 fails the test but still returns what was written so far.
    template <class Write> std::string Record(GkFileType type, Write write)
    {
        Writer w(type);
        EXPECT_EQ(1000, write(w.db));
        return w.out.str();
    }

    // Writes one curve record at a version, and the version decides the kind of record: below 40 a
    // line goes out as a spline, from 40 on as a line. `expect` is the status the write has to
    // return.
    std::string WriteCurve(GkCurve* curve, GkFileType type, unsigned long version, long expect = 1000)
    {
        Writer w(type);
        GkTA<GkAttribute*> table(ctx);
        GkMapPtrToPtr map(100, &ctx);
        EXPECT_EQ(expect, GkBrepData::WriteCurveToDB(ctx, curve, version, table, map, w.db));
        return w.out.str();
    }

    // Reads one curve record. `dimension` is what the caller wants back, not what the record
    // holds: 2 asks for a parameter curve even from a three-dimensional record. The status goes
    // back unchecked.
    long ReadCurve(const std::string& bytes, GkFileType type, unsigned long version, GkCurve*& curve,
                   unsigned long dimension = 3)
    {
        Reader r(type, bytes);
        GkTA<GkAttribute*> table(ctx);
        // Cleared before the read, so the refusal tests can take a non-null pointer afterwards as
        // proof that a failed read handed something out.
        curve = nullptr;
        return GkBrepData::ReadCurveFromDB(ctx, dimension, version, table, curve, r.db);
    }

    // Surface counterpart of WriteCurve. As there, the version picks the record kind, and versions
    // below 40 put out a plane as a spline surface.
    std::string WriteSurface(GkSurface* surface, GkFileType type, unsigned long version)
    {
        Writer w(type);
        GkTA<GkAttribute*> table(ctx);
        GkMapPtrToPtr map(100, &ctx);
        EXPECT_EQ(1000, GkBrepData::WriteSurfaceToDB(ctx, surface, version, table, map, w.db));
        return w.out.str();
    }

    long ReadSurface(const std::string& bytes, GkFileType type, unsigned long version, GkSurface*& surface)
    {
        Reader r(type, bytes);
        GkTA<GkAttribute*> table(ctx);
        surface = nullptr;
        return GkBrepData::ReadSurfaceFromDB(ctx, version, table, surface, r.db);
    }

    // The running test's name is part of the path, so two tests of this fixture that pass the same
    // short name do not share a file. Within one test the path repeats, which is why the loops
    // remove the file before the next round.
    std::string TempPath(const char* name)
    {
        return ::testing::TempDir() + "gk_native_" + name + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
};

const GkFileType kForms[2] = {GK_FILE_TEXT, GK_FILE_BINARY};

// ---- records ----------------------------------------------------------------------------

TEST_F(NativeFile, RecordLayoutsFollowTheVersionGates)
{
    // The three values set here come out in the order shell count, first shell, void flag: 1, 0,
    // 0.
    GkRegionData region;
    region.m_ulShellCount = 1;
    region.m_ulFirstShell = 0;
    region.m_bVoid = 0;
    // Text: the index comes from the section writer, the record follows it.
    EXPECT_EQ(" 1 0 0\n", Record(GK_FILE_TEXT, [&](GkDatabaseIO& db) { return region.WriteToDB(30, db); }));
    // Set before the version 31 write on purpose. That record gains a closing line but no flags;
    // the 7 first shows at version 32, at the head of the record and followed by two more values,
    // before the shell count.
    region.m_ulFlags = 7;
    EXPECT_EQ(" 1 0 0\n            0 \n",
              Record(GK_FILE_TEXT, [&](GkDatabaseIO& db) { return region.WriteToDB(31, db); }));
    EXPECT_EQ(" 7 0 0 1 0 0\n            0 \n",
              Record(GK_FILE_TEXT, [&](GkDatabaseIO& db) { return region.WriteToDB(32, db); }));

    GkShellData shell;
    shell.m_ulKind = 0;
    shell.m_bFaceuseShell = 1;
    shell.m_ulFaceuseCount = 6;
    shell.m_ulFirstFaceuse = 0;
    EXPECT_EQ(" 0 1 6 0\n", Record(GK_FILE_TEXT, [&](GkDatabaseIO& db) { return shell.WriteToDB(30, db); }));
    std::string binary = Record(GK_FILE_BINARY, [&](GkDatabaseIO& db) { return shell.WriteToDB(30, db); });
    // Four values of four bytes. The binary order differs from the text order: text gives kind,
    // faceuse flag, count, first faceuse, while in binary the count 6 sits at byte 4 and the flag
    // 1 at byte 12.
    ASSERT_EQ(16u, binary.size());
    EXPECT_EQ("06 00 00 00", Hex4(binary, 4));
    EXPECT_EQ("01 00 00 00", Hex4(binary, 12));

    GkFaceData face;
    // Four different numbers, so that a swapped order shows. The corners (0, 2) and (1, 3) are
    // written as 0 1 2 3: both u limits, then both v limits.
    face.m_UVDomain = GkExtent2d(GkVector2d(0, 2), GkVector2d(1, 3));
    face.m_dTolerance = 0.5;
    EXPECT_EQ(56u, Record(GK_FILE_BINARY, [&](GkDatabaseIO& db) { return face.WriteToDB(30, db); }).size());
    // Version 32 adds 16 bytes to the 56 of version 30.
    EXPECT_EQ(72u, Record(GK_FILE_BINARY, [&](GkDatabaseIO& db) { return face.WriteToDB(32, db); }).size());
    EXPECT_EQ(" 0.5000000000000000 0 0 0 0\n0.0000000000000000 1.0000000000000000 2.0000000000000000 "
              "3.0000000000000000\n",
              Record(GK_FILE_TEXT, [&](GkDatabaseIO& db) { return face.WriteToDB(30, db); }));

    GkEdgeData edge;
    // A negative reference checks that the sign survives in binary: -3 in two's complement, low
    // byte first, is FD FF FF FF.
    edge.m_lPrimaryEdgeuse = -3;
    edge.m_Interval = GkExtent1d(0, 1);
    std::string edgeBytes = Record(GK_FILE_BINARY, [&](GkDatabaseIO& db) { return edge.WriteToDB(30, db); });
    ASSERT_EQ(40u, edgeBytes.size());
    EXPECT_EQ("FD FF FF FF", Hex4(edgeBytes, 20));
}

// Takes one edgeuse record through both forms on either side of the version 32 gate. Negative and
// positive references are mixed, and the two fields behind the gate get non-zero values, so that
// losing or shifting a field changes a result.
TEST_F(NativeFile, RecordsReadBackInBothForms)
{
    for (GkFileType type : kForms) {
        for (unsigned long version : {30ul, 32ul}) {
            GkEUData use;
            use.m_ulKind = 0;
            use.m_ulEdge = 4;
            use.m_ulLoop = 2;
            use.m_bOrientation = 1;
            use.m_ulUVCurve = 999999;
            use.m_lNext = -5;
            use.m_lMateNext = 3;
            use.m_ulFlags = 9;
            use.m_ulMateUserIndex2 = 11;
            std::string bytes = Record(type, [&](GkDatabaseIO& db) {
                // In text the section writer puts an index ahead of the record, and ReadFromDB
                // expects to find it. Writing the record alone leaves it out, so a 0 stands in its
                // place; without it the first field would be taken for the index. Binary records
                // carry no index.
                if (type == GK_FILE_TEXT)
                    *db.GetOutStreamPtr() << 0;
                return use.WriteToDB(version, db);
            });
            Reader r(type, bytes);
            GkTA<GkAttribute*> table(ctx);
            GkEUData back;
            ASSERT_EQ(1000, back.ReadFromDB(ctx, version, table, r.db));
            EXPECT_EQ(4u, back.m_ulEdge);
            EXPECT_EQ(2u, back.m_ulLoop);
            EXPECT_EQ(999999u, back.m_ulUVCurve);
            EXPECT_EQ(-5, back.m_lNext);
            EXPECT_EQ(3, back.m_lMateNext);
            // Both fields were set before writing, but a version 30 record has no room for them.
            // Reading it must give 0, not an error and not stray values.
            EXPECT_EQ(version >= 32 ? 9u : 0u, back.m_ulFlags);
            EXPECT_EQ(version >= 32 ? 11u : 0u, back.m_ulMateUserIndex2);
        }
    }
}

// An edgeuse of kind 2 refers to a shell instead of a loop and has no radial references to store.
TEST_F(NativeFile, EdgeuseWithoutRadialReferencesReadsThemAsZero)
{
    for (GkFileType type : kForms) {
        GkEUData wire;
        wire.m_ulKind = 2;
        wire.m_ulEdge = 1;
        wire.m_ulShell = 3;
        std::string bytes = Record(type, [&](GkDatabaseIO& db) {
            if (type == GK_FILE_TEXT)
                *db.GetOutStreamPtr() << 0;
            return wire.WriteToDB(30, db);
        });
        Reader r(type, bytes);
        GkTA<GkAttribute*> table(ctx);
        GkEUData back;
        // Filled with values that are wrong on purpose: a reader that merely skipped the missing
        // references would leave 77 and -77 behind, and the checks for 0 would fail.
        back.m_lNext = 77;
        back.m_lMateNext = -77;
        ASSERT_EQ(1000, back.ReadFromDB(ctx, 30, table, r.db));
        EXPECT_EQ(3u, back.m_ulShell);
        EXPECT_EQ(0, back.m_lNext);
        EXPECT_EQ(0, back.m_lMateNext);
    }
}

// ---- attribute records ---------------------------------------------------------------------

TEST_F(NativeFile, AttributeRecordsRoundTrip)
{
    GkTA<long> longs(ctx);
    GkTA<double> doubles(ctx);
    GkTA<char> characters(ctx);
    longs.Add(-4);
    doubles.Add(2.5);
    // The characters include a space and a line break, which a reader that split its input at
    // white space would lose. They are stored by count, so neither ends the string.
    for (char c : std::string("a b\nc"))
        characters.Add(c);
    GkGenericAttribute* generic = new (ctx) GkGenericAttribute(4711, (GkAttributeBehaviorType)2, longs, doubles, characters);
    for (GkFileType type : kForms) {
        std::string bytes = Record(type, [&](GkDatabaseIO& db) { return GkBrepData::WriteAttributeToDB(generic, db); });
        // The text form starts with id, behaviour and the counts of longs, doubles and characters,
        // here 4711 2 1 1 5. The longs, the doubles and the raw characters follow, and a line
        // break closes the record.
        if (type == GK_FILE_TEXT)
            EXPECT_EQ("4711 2 1 1 5\n-4 \n2.5000000000000000 \na b\nc\n", bytes);
        Reader r(type, bytes);
        GkAttribute* back = nullptr;
        ASSERT_EQ(1000, GkBrepData::ReadAttributeFromDB(ctx, back, r.db));
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(4711u, back->GetAttributeID());
        EXPECT_EQ(2, (int)back->GetBehavior());
        ASSERT_EQ(5u, back->GetNumCharacterElements());
        EXPECT_EQ(0, memcmp("a b\nc", back->GetCharacterElementsAddress(), 5));
        EXPECT_EQ(-4, back->GetLongElementsAddress()[0]);
        EXPECT_EQ(2.5, back->GetDoubleElementsAddress()[0]);
        delete back;
    }
    delete generic;
}

// Characters take one byte each in text too: a record that ends the stream
// with its characters holds just enough bytes for them and must read back.
TEST_F(NativeFile, AttributeCharactersEndingTheStreamReadBack)
{
    // Five blanks catch a reader that skips white space, one character is the shortest case, and
    // the last case puts a long in front of the characters.
    struct Case {
        long longs;
        const char* characters;
    } cases[] = {{0, "     "}, {0, "x"}, {0, "abcdefghij"}, {1, "abc"}};
    for (const Case& c : cases) {
        GkTA<long> longs(ctx);
        GkTA<double> doubles(ctx);
        GkTA<char> characters(ctx);
        for (long i = 0; i < c.longs; ++i)
            longs.Add(7);
        for (const char* p = c.characters; *p; ++p)
            characters.Add(*p);
        GkGenericAttribute* generic = new (ctx) GkGenericAttribute(14, (GkAttributeBehaviorType)0, longs, doubles, characters);
        for (GkFileType type : kForms) {
            std::string bytes =
                Record(type, [&](GkDatabaseIO& db) { return GkBrepData::WriteAttributeToDB(generic, db); });
            Reader r(type, bytes);
            GkAttribute* back = nullptr;
            ASSERT_EQ(1000, GkBrepData::ReadAttributeFromDB(ctx, back, r.db)) << c.characters << " " << type;
            ASSERT_EQ(strlen(c.characters), back->GetNumCharacterElements());
            EXPECT_EQ(0, memcmp(c.characters, back->GetCharacterElementsAddress(), strlen(c.characters)));
            // After this, `back` still holds the old address. The null check on the shortened
            // record therefore also proves that a refused read clears the pointer it was given.
            delete back;
            // One byte short of the characters is still refused.
            Reader cut(type, bytes.substr(0, bytes.size() - (type == GK_FILE_TEXT ? 2 : 1)));
            ReportCapture capture;
            EXPECT_EQ(1007, GkBrepData::ReadAttributeFromDB(ctx, back, cut.db)) << c.characters << " " << type;
            EXPECT_EQ(nullptr, back);
        }
        delete generic;
    }
}

// The id alone does not settle which class is built; the element counts have to fit as well. In
// the header 100 0 0 3 0 the counts are no longs, three doubles and no characters, which gives
// type 12072. With two doubles the record is still accepted, but as the generic type 12073.
TEST_F(NativeFile, KnownAttributeIdWithTooFewElementsStaysGeneric)
{
    struct Case {
        const char* text;
        long type;
    } cases[] = {
        {"100 0 0 3 0\n1 2 3 \n", 12072}, // a vector
        {"100 0 0 2 0\n1 2 \n", 12073},   // two doubles: not a vector
        {"106 0 8 0 0\n1 2 3 4 5 6 7 8 \n", 12076},
        {"106 0 3 0 0\n1 2 3 \n", 12073},
    };
    for (const Case& c : cases) {
        Reader r(GK_FILE_TEXT, c.text);
        GkAttribute* back = nullptr;
        ASSERT_EQ(1000, GkBrepData::ReadAttributeFromDB(ctx, back, r.db)) << c.text;
        EXPECT_EQ(c.type, back->GetType()) << c.text;
        delete back;
    }
}

TEST_F(NativeFile, AttributeRecordWithHugeCountsIsRefused)
{
    // The binary header is five values of four bytes, 20 in total: id at byte 0, behaviour at 4,
    // then the three counts from byte 8. Nothing follows it, so a claimed long has no data behind
    // it.
    std::string binary(20, '\0');
    binary[0] = 7;
    binary[8] = binary[9] = binary[10] = (char)0xFF; // a long count of 16 million
    ReportCapture capture;
    for (GkFileType type : kForms) {
        // The text case claims 4000000000 longs and supplies one. That count still fits 32
        // unsigned bits, so it parses as a number and has to be refused by comparison with the
        // data present.
        Reader r(type, type == GK_FILE_TEXT ? std::string("7 0 4000000000 0 0\n1 \n") : binary);
        GkAttribute* back = nullptr;
        EXPECT_EQ(1007, GkBrepData::ReadAttributeFromDB(ctx, back, r.db));
        EXPECT_EQ(nullptr, back);
    }
}

// ---- curve records ---------------------------------------------------------------------------

TEST_F(NativeFile, CubicRecordIsBodyOnlyAt178Bytes)
{
    GkBSplineCurve* cubic = nativefiles::Cubic(ctx);
    ASSERT_NE(nullptr, cubic);
    std::string bytes = WriteCurve(cubic, GK_FILE_BINARY, 40);
    EXPECT_EQ(178u, bytes.size());
    // The record opens with its type: bytes D1 36 are 0x36D1, which is 14033, the spline curve
    // that the text form names in its heading.
    EXPECT_EQ("D1 36 00 00", Hex4(bytes, 0));
    std::string text = WriteCurve(cubic, GK_FILE_TEXT, 40);
    EXPECT_EQ(0u, text.find("Curve Type: 14033\n3\n3\n0\n3\n0.0000000000000000 0.0000000000000000 0.0000000000000000\n"));
    // The search string is 16 characters long, so finding it at size minus 16 means that the
    // record ends with exactly this line and nothing follows it.
    EXPECT_EQ(text.size() - 16, text.rfind("\n            0 \n"));
    delete cubic;
}

// Writes one line on both sides of the version 40 gate. At 39 it becomes a spline record, type
// 14033; at 40 it keeps its own type 14010 with point, direction, interval and scale.
TEST_F(NativeFile, LineRecordDependsOnTheVersion)
{
    // The direction is given with length 2 and appears in the record with length 1: (0, 0, 2)
    // becomes 0 0 1.
    GkLine* line = new (ctx) GkLine(GkVector3d(1, 2, 3), GkVector3d(0, 0, 2), GkExtent1d(0, 4), 0.5, 3);
    std::string v39 = WriteCurve(line, GK_FILE_TEXT, 39);
    std::string v40 = WriteCurve(line, GK_FILE_TEXT, 40);
    delete line;
    EXPECT_EQ(0u, v39.find("Curve Type: 14033\n"));
    EXPECT_EQ("Curve Type: 14010\n3\n1.0000000000000000 2.0000000000000000 3.0000000000000000\n"
              "0.0000000000000000 0.0000000000000000 1.0000000000000000\n0.0000000000000000 4.0000000000000000\n"
              "0.5000000000000000\n            0 \n",
              v40);
    // The older record does not remember that it was a line, so it reads back as a spline.
    GkCurve* back = nullptr;
    ASSERT_EQ(1000, ReadCurve(v39, GK_FILE_TEXT, 39, back));
    EXPECT_EQ(14033, back->GetType());
    delete back;
}

// Every kind, written at version 40 and read back, is the same kind and
// passes through the same points.
TEST_F(NativeFile, EveryCurveKindRoundTrips)
{
    GkVector3d o(1, 0, 0), x(1, 0, 0), y(0, 1, 0);
    // Each maker builds a fresh curve per call, since the loop below deletes it after use. The
    // conics are centred away from the origin and cover partial ranges, so a lost centre or range
    // moves the points.
    std::vector<std::function<GkCurve*()>> makers = {
        [&] { return new (ctx) GkLine(o, GkVector3d(0, 1, 1), GkExtent1d(-1, 2), 1.0, 3); },
        [&] { return new (ctx) GkCircle(o, x, y, GkExtent1d(0, 270), 2.0, 3); },
        [&] { return new (ctx) GkEllipse(o, x, y, GkExtent1d(10, 200), 3.0, 1.0, 3); },
        [&] { return new (ctx) GkParabola(o, x, y, GkExtent1d(-2, 2), 0.5, 3); },
        [&] { return new (ctx) GkHyperbola(o, x, y, GkExtent1d(-1, 1), 2.0, 1.0, 3); },
        [&] { return nativefiles::Cubic(ctx); },
    };
    for (GkFileType type : kForms) {
        for (auto& make : makers) {
            GkCurve* curve = make();
            ASSERT_NE(nullptr, curve);
            std::string bytes = WriteCurve(curve, type, 40);
            GkCurve* back = nullptr;
            ASSERT_EQ(1000, ReadCurve(bytes, type, 40, back)) << curve->GetType();
            ASSERT_NE(nullptr, back);
            EXPECT_EQ(curve->GetType(), back->GetType());
            GkExtent1d const interval = curve->GetNaturalInterval();
            for (int i = 0; i <= 4; ++i) {
                // Five parameters from end to end of the range, a quarter apart; an interval from
                // 0 to 4 gives 0, 1, 2, 3 and 4. Both curves are evaluated at the same parameter,
                // so the test covers the parametrisation as well as the shape.
                double const t = interval.GetMin() + 0.25 * i * (interval.GetMax() - interval.GetMin());
                GkVector3d p, q;
                ASSERT_EQ(1000, curve->EvaluatePoint(t, p));
                ASSERT_EQ(1000, back->EvaluatePoint(t, q));
                EXPECT_NEAR(0.0, (p - q).Length(), 1e-12) << curve->GetType() << " at " << t;
            }
            // Written again, the record is the same bytes.
            EXPECT_EQ(bytes, WriteCurve(back, type, 40)) << curve->GetType();
            delete back;
            delete curve;
        }
    }
}

// Separates the two refusals: 1001 for a curve type the reader does not know, 1007 for a known
// type whose data are missing, malformed or impossible. In both cases no curve may come back.
TEST_F(NativeFile, CurveReadingRefusesUnknownAndDamagedRecords)
{
    ReportCapture capture;
    struct Case {
        const char* text;
        long status;
    } cases[] = {
        {"Curve Type: 14034\n", 1001},
        {"Any words 14010\n3\n0 0 0\n1 0 0\n0 1\n", 1007},  // no scale
        {"Curve Type: 14033\n2000000000\n3\n0\n3\n0 0 0\n", 1007}, // a count far beyond the file
        {"Curve Type: 14033\n3\n0\n0\n3\n", 1007},                 // degree 0
        {"Curve Type: 14033\n1\n1\n0\n3\n0 0 0\n1 1 1\n0\n1\n0.5\n0.2\n", 1007}, // knots running back
        {"Curve Type: 14032\n0 3 0\n", 1007},                                    // a composite of nothing
        {"Curve Type: 14010\n3\n0 0 zero\n", 1007},
    };
    for (const Case& c : cases) {
        GkCurve* curve = nullptr;
        EXPECT_EQ(c.status, ReadCurve(c.text, GK_FILE_TEXT, 40, curve)) << c.text;
        EXPECT_EQ(nullptr, curve) << c.text;
    }
}

TEST_F(NativeFile, ThreeDimensionalRecordReadAsParameterCurveIsTwoDimensional)
{
    GkBSplineCurve* cubic = nativefiles::Cubic(ctx);
    std::string bytes = WriteCurve(cubic, GK_FILE_BINARY, 30);
    GkCurve* back = nullptr;
    // The last argument asks for two dimensions. The cubic's third control point has z = 1, so the
    // record really holds a coordinate that has to be dropped.
    ASSERT_EQ(1000, ReadCurve(bytes, GK_FILE_BINARY, 30, back, 2));
    EXPECT_EQ(2u, back->GetDim());
    delete back;
    delete cubic;
}

// ---- surface records -------------------------------------------------------------------------

TEST_F(NativeFile, EverySurfaceKindRoundTrips)
{
    GkVector3d o(0, 0, 1), x(1, 0, 0), y(0, 1, 0);
    auto box = [](double u0, double v0, double u1, double v1) { return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1)); };
    std::vector<std::function<GkSurface*()>> makers = {
        [&] { return new (ctx) GkPlane(o, x, y, GkVector2d(1, 2), box(-1, -2, 3, 4)); },
        [&] { return new (ctx) GkCone(o, x, y, 1.0, 3.0, 0.0, 270.0, 2.0, 0, 0, 0); },
        [&] { return new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 5.0, 0, 0, 0); },
        [&] { return new (ctx) GkSphere(o, x, y, box(0, -30, 180, 60), 2.0, 0, 1, 0); },
        [&] { return new (ctx) GkTorus(o, x, y, box(0, 0, 360, 360), 3.0, 1.0, 0); },
        [&] {
            GkLine* profile = new (ctx) GkLine(GkVector3d(2, 0, 0), GkVector3d(1, 0, 1), GkExtent1d(0, 1), 1.0, 3);
            return new (ctx) GkSurfOfRevolution(profile, o, x, y, box(0, 0, 360, 1), 0);
        },
        [&] {
            GkCircle* profile = new (ctx) GkCircle(o, x, y, GkExtent1d(0, 180), 1.0, 3);
            return new (ctx) GkSurfOfExtrusion(profile, o, GkVector3d(0, 0, 3), box(0, 0, 180, 1), 0);
        },
        [&] {
            GkSurface* base = new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 5.0, 0, 0, 0);
            return new (ctx) GkOffsetSurface(0.5, *base, 1);
        },
        [&] {
            // The plane serves as the source of a spline net. MakeNurb has to come first, because
            // the copy is taken from the net behind GetQdNurbPointer. The copy is made in the
            // context's pool before the plane is deleted, so the new surface does not depend on
            // the plane's own net.
            GkPlane* plane = new (ctx) GkPlane(o, x, y, GkVector2d(1, 1), box(0, 0, 2, 3));
            plane->MakeNurb();
            void* copy = my_allocate_and_copy_nurb_surface(static_cast<qd_surface*>(plane->GetQdNurbPointer()),
                                                           ctx.GetMemPool());
            delete plane;
            return new (ctx) GkBSplineSurface(copy, 0);
        },
    };
    for (GkFileType type : kForms) {
        for (auto& make : makers) {
            GkSurface* surface = make();
            ASSERT_NE(nullptr, surface);
            std::string bytes = WriteSurface(surface, type, 40);
            GkSurface* back = nullptr;
            ASSERT_EQ(1000, ReadSurface(bytes, type, 40, back)) << surface->GetType();
            ASSERT_NE(nullptr, back);
            EXPECT_EQ(surface->GetType(), back->GetType());
            // Written again before anything builds a net, the record is the same bytes.
            EXPECT_EQ(bytes, WriteSurface(back, type, 40)) << surface->GetType();
            GkExtent2d const d = surface->GetNaturalUVDomain();
            for (int i = 0; i <= 2; ++i) {
                for (int j = 0; j <= 2; ++j) {
                    // Samples the low, middle and high value in both directions: nine points that
                    // take in the corners, the edge middles and the centre of the domain.
                    GkVector2d const uv(d.GetMin().x + 0.5 * i * (d.GetMax().x - d.GetMin().x),
                                        d.GetMin().y + 0.5 * j * (d.GetMax().y - d.GetMin().y));
                    GkVector3d p, q;
                    ASSERT_EQ(1000, surface->EvaluatePoint(uv, p));
                    ASSERT_EQ(1000, back->EvaluatePoint(uv, q));
                    EXPECT_NEAR(0.0, (p - q).Length(), 1e-9) << surface->GetType();
                }
            }
            delete back;
            delete surface;
        }
    }
}

// The surface side of the version 40 gate. A plane written at 30 goes out as a spline surface of
// type 15002 and comes back as one; the reader does not turn it into a plane again.
TEST_F(NativeFile, BelowVersion40SurfacesAreSplineRecords)
{
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    plane->MakeNurb();
    std::string bytes = WriteSurface(plane, GK_FILE_TEXT, 30);
    delete plane;
    EXPECT_EQ(0u, bytes.find("Surface Type: 15002\n1 1\n1 1\n0\n"));
    GkSurface* back = nullptr;
    ASSERT_EQ(1000, ReadSurface(bytes, GK_FILE_TEXT, 30, back));
    EXPECT_EQ(15002, back->GetType());
    delete back;
}

// A cylinder whose height range does not start at 0 keeps its range.
TEST_F(NativeFile, CylinderKeepsTheStartOfItsHeightRange)
{
    GkCylinder* cylinder = new (ctx)
        GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0, 360.0, 4.0, 0, 0, 0);
    // Moves the start of the height range from the constructor's default to 1 while the end stays
    // at 4. A reader that rebuilt the range from a height alone would return one that starts at 0.
    GkExtent2d const range(GkVector2d(0, 1), GkVector2d(360, 4));
    ASSERT_EQ(1000, cylinder->AdjustSTEPUVDomain(range));
    for (GkFileType type : kForms) {
        GkSurface* back = nullptr;
        ASSERT_EQ(1000, ReadSurface(WriteSurface(cylinder, type, 40), type, 40, back));
        GkExtent2d const domain = back->GetSTEPUVDomain();
        // Compared exactly: 1 and 4 have exact double values, and neither form may round them.
        EXPECT_EQ(1.0, domain.GetMin().y);
        EXPECT_EQ(4.0, domain.GetMax().y);
        delete back;
    }
    delete cylinder;
}

// As for curves, an unknown type gives 1001 and damaged data 1007. A rational flag other than the
// known values counts as unknown too, so the flag 2 gives 1001 although the type itself is valid.
TEST_F(NativeFile, SurfaceReadingRefusesUnknownAndDamagedRecords)
{
    ReportCapture capture;
    struct Case {
        const char* text;
        long status;
    } cases[] = {
        {"Surface Type: 15001\n", 1001},
        {"Surface Type: 15002\n1 1\n1 1\n2\n", 1001},             // rational flag 2
        {"Surface Type: 15002\n99999 99999\n1 1\n0\n0 0 0\n", 1007}, // a net beyond the file
        {"Surface Type: 15013\n0\n0 0 0\n1 0 0\n0 1 0\n360 0 0 1\n", 1007}, // domain running back
        {"Surface Type: 15011\n0 0 0\n1 0 0\n", 1007},
    };
    for (const Case& c : cases) {
        GkSurface* surface = nullptr;
        EXPECT_EQ(c.status, ReadSurface(c.text, GK_FILE_TEXT, 40, surface)) << c.text;
        EXPECT_EQ(nullptr, surface) << c.text;
    }
}

// ---- the B-rep image and file ----------------------------------------------------------------

struct Counts {
    unsigned long faces, edges, vertices;
};

// Collects the elements just to count them; they still belong to the B-rep. The returned values
// must keep the order of the fields in Counts, which are filled by position.
Counts CountsOf(GkBrep const& brep, GkContext const& ctx)
{
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    return {faces.GetSize(), edges.GetSize(), vertices.GetSize()};
}

// Checks the counts of an image against those of a cube. Six faces with two sides give 12
// faceuses. Six faces with four edges give 24 edgeuse records, which is also 12 edges times two
// faces: one record serves an edgeuse together with its mate.
TEST_F(NativeFile, CubeImageHasAMateRecordPerLoopEdgeuse)
{
    GkBrep* cube = gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    GkBrepData* image = new (ctx) GkBrepData(0);
    GkTA<GkAttribute*> table(ctx);
    ASSERT_EQ(1000, image->FromBrep(*cube, table));
    EXPECT_EQ(1, image->m_bGeometryBorrowed);
    EXPECT_EQ(12u, image->m_pFaceuses->GetSize());
    EXPECT_EQ(24u, image->m_pEdgeuses->GetSize());
    EXPECT_EQ(12u, image->m_pEdges->GetSize());
    EXPECT_EQ(8u, image->m_pVertices->GetSize());
    EXPECT_EQ(6u, image->m_pSurfaces->GetSize());
    // A primary edgeuse is named by its record, or by the negative reference
    // of the record of its mate: either way a record of the same edge.
    for (unsigned long e = 0; e < image->m_pEdges->GetSize(); ++e) {
        long const reference = (*image->m_pEdges)[e].m_lPrimaryEdgeuse;
        // Decodes the reference. A value from 0 up is the record number itself, and a negative one
        // stands for -(reference + 1): -1 names record 0 and -3 names record 2. The shift by one
        // lets record 0 have a negative form too.
        unsigned long const record = reference >= 0 ? (unsigned long)reference : (unsigned long)(-(reference + 1));
        ASSERT_LT(record, 24u);
        EXPECT_EQ(e, (*image->m_pEdgeuses)[record].m_ulEdge);
    }
    // Every record of a closed cube is a loop edgeuse with both radial references.
    for (unsigned long k = 0; k < 24; ++k) {
        GkEUData const& use = (*image->m_pEdgeuses)[k];
        EXPECT_EQ(0u, use.m_ulKind);
        // Zero in both references is what an edgeuse without them reads as, so one non-zero value
        // is required of each record but the first.
        EXPECT_TRUE(use.m_lNext != 0 || use.m_lMateNext != 0 || k == 0);
    }
    delete image;
    // The image borrowed the cube's geometry: the cube still holds it.
    EXPECT_EQ(0, cube->ValidatePointers() == 1000 ? 0 : 1);
    delete cube;
}

TEST_F(NativeFile, CubeTextFileMatchesItsFixture)
{
    GkBrep* cube = gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    std::string path = TempPath("cube");
    ASSERT_EQ(1000, cube->WriteToFile(path.c_str(), GK_FILE_TEXT, 1));
    // Opened as binary, like the fixture below, so that line ends are compared as they stand in
    // the file.
    std::ifstream written(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    std::ifstream fixture(std::string(GK_TEST_DATA_DIR) + "/native_files/cube_v30.txt", std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(fixture)), std::istreambuf_iterator<char>());
    // Stops the test if the fixture could not be opened or is empty, instead of comparing the
    // output with nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, text);
    EXPECT_EQ(0u, text.find("//Brep Starts\n1.0000000000000000 0.0000000000000000 0.0000000000000000 - Color\n"));
    std::remove(path.c_str());
    delete cube;
}

// Box and cylinder through the file in both forms: the B-rep read back is
// valid, has the same elements, and writes the same file again.
TEST_F(NativeFile, SolidsRoundTripThroughTheFile)
{
    std::vector<std::function<GkBrep*()>> solids = {
        [&] { return gktest::box(ctx, GkVector3d(0, 0, 0), 2.0); },
        [&] { return gktest::cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0); },
    };
    for (GkFileType type : kForms) {
        for (auto& make : solids) {
            GkBrep* solid = make();
            ASSERT_NE(nullptr, solid);
            std::string path = TempPath("solid");
            ASSERT_EQ(1000, solid->WriteToFile(path.c_str(), type, 1));
            // Reading fills an existing, empty B-rep. The pointer check comes before the counts,
            // because collecting elements walks those pointers.
            GkBrep* back = new (ctx) GkBrep;
            ASSERT_EQ(1000, back->ReadFromFile(ctx, path.c_str(), type, 0));
            EXPECT_EQ(1000, back->ValidatePointers());
            Counts a = CountsOf(*solid, ctx), b = CountsOf(*back, ctx);
            EXPECT_EQ(a.faces, b.faces);
            EXPECT_EQ(a.edges, b.edges);
            EXPECT_EQ(a.vertices, b.vertices);
            // Compares two images written in memory at version 30. This is stricter than the
            // counts above: a changed order, reference or coordinate makes the bytes differ.
            EXPECT_EQ(WriteBrep(*solid, type), WriteBrep(*back, type));
            std::remove(path.c_str());
            delete back;
            delete solid;
        }
    }
}

// Two images in one file. The last argument of WriteToFile is 1 for the write that starts the file
// and 0 for the one that adds to it, and reading must return the image written first.
TEST_F(NativeFile, AppendedImagesReadAsTheFirst)
{
    GkBrep* small = gktest::box(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* large = gktest::box(ctx, GkVector3d(0, 0, 0), 4.0);
    std::string path = TempPath("append");
    ASSERT_EQ(1000, small->WriteToFile(path.c_str(), GK_FILE_BINARY, 1));
    ASSERT_EQ(1000, large->WriteToFile(path.c_str(), GK_FILE_BINARY, 0));
    GkBrepData* image = nullptr;
    ASSERT_EQ(1000, GkBrepData::ReadFromFile(ctx, path.c_str(), image, GK_FILE_BINARY));
    // The largest x tells the two boxes apart. Both are centred on the origin, so the box of size
    // 1 reaches 0.5 and the box of size 4 reaches 2.
    double extent = 0.0;
    for (unsigned long v = 0; v < image->m_pVertices->GetSize(); ++v)
        extent = std::max(extent, (*image->m_pVertices)[v].m_Point.x);
    EXPECT_EQ(0.5, extent);
    delete image;
    std::remove(path.c_str());
    delete small;
    delete large;
}

// A path that cannot be opened, for reading or writing, and a null name give the same status as a
// damaged file.
TEST_F(NativeFile, MissingFileAndNullNameGive1007)
{
    ReportCapture capture;
    GkBrep* brep = new (ctx) GkBrep;
    GkBrepData* image = nullptr;
    EXPECT_EQ(1007, GkBrepData::ReadFromFile(ctx, "/nonexistent/dir/brep.txt", image, GK_FILE_TEXT));
    EXPECT_EQ(nullptr, image);
    EXPECT_EQ(1007, brep->ReadFromFile(ctx, nullptr, GK_FILE_BINARY, 0));
    EXPECT_EQ(1007, brep->WriteToFile("/nonexistent/dir/brep.txt", GK_FILE_TEXT, 1));
    delete brep;
}

// Every prefix of a small file, and files with a count or value spoiled:
// each is refused without a leak (the sanitizers watch) and hands out nothing.
TEST_F(NativeFile, DamagedImagesAreRefused)
{
    ReportCapture capture;
    GkBrep* solid = gktest::cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0);
    ASSERT_NE(nullptr, solid);
    for (GkFileType type : kForms) {
        std::string bytes = WriteBrep(*solid, type);
        // Starts with the empty input and ends one byte short of the whole, so even a missing last
        // byte has to be noticed. In each round the image pointer starts at null and must still be
        // null afterwards.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            GkBrepData* image = nullptr;
            EXPECT_EQ(1007, ReadImage(bytes.substr(0, cut), type, image)) << "cut at " << cut;
            EXPECT_EQ(nullptr, image);
        }
    }
    // A region count of 2^31 - 1 in binary, right after colour, tolerance and flags.
    std::string huge = WriteBrep(*solid, GK_FILE_BINARY);
    // The length is given explicitly and matches the four bytes replaced, so the rest of the file
    // keeps its place and the count is the one thing that is wrong.
    huge.replace(40, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    GkBrepData* image = nullptr;
    EXPECT_EQ(1007, ReadImage(huge, GK_FILE_BINARY, image));
    // A word where the tolerance is due.
    std::string word = WriteBrep(*solid, GK_FILE_TEXT);
    // A number printed with one digit before the point and 16 after it takes 18 characters, hence
    // the step back from the label. The replacement is shorter, which does no harm in text, where
    // values are not found by byte position.
    word.replace(word.find(" - Brep Tolerance") - 18, 18, "tolerance!");
    EXPECT_EQ(1007, ReadImage(word, GK_FILE_TEXT, image));
    delete solid;
}

// References out of range are stored as read; the builder refuses them.
TEST_F(NativeFile, BadReferencesAreRefusedByTheBuilder)
{
    ReportCapture capture;
    GkBrep* solid = gktest::box(ctx, GkVector3d(0, 0, 0), 1.0);
    std::string bytes = WriteBrep(*solid, GK_FILE_TEXT);
    // The first face record names a surface that is not there.
    size_t const at = bytes.find("//Face Data");
    // Finds the first record behind the section's heading lines: a line that starts with index 0.
    // The + 1 steps over the line break onto that index.
    size_t const record = bytes.find("\n0 ", bytes.find("//\n//\n", at)) + 1;
    // The record starts with index, tolerance and surface. The inner search finds the blank after
    // the index, the outer one the blank after the tolerance, and the + 1 lands on the surface
    // number.
    size_t const surface = bytes.find(' ', bytes.find(' ', record) + 1) + 1;
    bytes.replace(surface, 1, "77");
    GkBrepData* image = nullptr;
    // Reading has to succeed although a box has just six surfaces: the reader stores 77 as it
    // finds it, and the range check falls to the builder.
    ASSERT_EQ(1000, ReadImage(bytes, GK_FILE_TEXT, image));
    EXPECT_EQ(77u, (*image->m_pFaces)[0].m_ulSurface);
    // Starts at a value that is neither success nor a known refusal, and the builder reports its
    // own status through the pointer.
    long status = 0;
    GkBrep* built = gktest::BuildFromImage(ctx, image, &status);
    EXPECT_EQ(nullptr, built);
    EXPECT_NE(1000, status);
    delete solid;
}

} // namespace
