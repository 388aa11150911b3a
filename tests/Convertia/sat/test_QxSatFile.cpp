// The SAT file image: header, numbered records, shared subtypes, renumbering.

#include "SatTestSupport.h"

#include <climits>
#include <random>
#include <string>

using sattest::Header;
using sattest::ReadText;
using sattest::Rewritten;
using sattest::WriteText;

namespace {

// Checks the in-memory image of a SAT file from text to records and back. ReadText fills a
// QxSatFile, the tests look at its numbered records, header and subtype table, and WriteText or
// Rewritten turns the image into text again. Since the first write brings loose input into one
// fixed layout, stability is tested by comparing the first written text with the second. Some
// tests drive the input, output, subtype table or renumberer alone. This header is already spelled
// as the writer spells it, so expected texts can simply start with it.
std::string const kHeader700 = "700 0 1 0 \n8 producer 4 ACIS 3 now \n1 1.000000000000000e-06 1.000000000000000e-10 \n";

// The record numbers of the table in order.
std::string Numbers(QxSatFile const& file)
{
    std::string out;
    for (QxSatData::Entry const* e = file.BeginData(); e != file.EndData(); ++e)
        out += std::to_string(e->first) + " ";
    return out;
}

// Record n must be present, because the pointer is used without a check.
std::string TypeName(QxSatFile const& file, int n) { return file.GetEntity(n)->GetTypeName(); }

// Lets two heartbeats pass and answers 2319 from the third on, so a read is stopped after it has
// begun.
struct AbortingTracker : QxProgressTrackerInterface {
    long Heartbeat() override { return ++calls > 2 ? 2319 : 1000; }
    int calls = 0;
};

} // namespace

TEST(QxSatFile, HeaderVersionsAndShapeManagerOffset)
{
    // Above 20000 the offset is taken off and remembered: 20700 gives version 700 with the flag
    // set, and the writer adds the offset back. Exactly 20000 stays as it is, with the flag clear.
    // Version 150 has neither strings nor tolerances, so its units of -1 and tolerance of 1e-6 are
    // defaults, and the writer leaves those lines out again.
    struct Case {
        char const* text;
        int version;
        bool shapeManager;
        double units;
        double resabs;
        char const* written;
    } const cases[] = {
        {"20700 0 0 0 4 prod 3 ver 4 date 25.4 1e-05 1e-09 End-of-ACIS-data ", 700, true, 25.4, 1e-5,
         "20700 0 0 0 \n4 prod 3 ver 4 date \n25.40000000000000 1.000000000000000e-05 1.000000000000000e-09 \n"
         "End-of-ACIS-data \n"},
        {"20000 0 0 0 0 0 0 1 1e-06 1e-10 End-of-ACIS-data ", 20000, false, 1.0, 1e-6,
         "20000 0 0 0 \n0  0  0  \n1 1.000000000000000e-06 1.000000000000000e-10 \nEnd-of-ACIS-data \n"},
        {"150 0 0 0 End-of-ACIS-data ", 150, false, -1.0, 1e-6, "150 0 0 0 \nEnd-of-ACIS-data \n"},
    };
    for (Case const& c : cases) {
        QxSatFile file;
        ASSERT_EQ(1000, ReadText(c.text, file)) << c.text;
        EXPECT_EQ(c.version, file.GetVersion());
        EXPECT_EQ(c.shapeManager, file.GetHeader().m_shapeManagerFile);
        EXPECT_EQ(c.units, file.GetHeader().m_units);
        EXPECT_EQ(c.resabs, file.GetTolerance3d());
        std::string written;
        EXPECT_EQ(1000, WriteText(file, written));
        EXPECT_EQ(c.written, written);
    }
}

// Later versions follow the tolerances with a line of a logical and, when it
// is true, a text; it is kept with the header and written back.
TEST(QxSatFile, HeaderTrailerOfLaterVersions)
{
    for (char const* trailer : {"T @12 RQYECMKFG7W6 \n", "F \n"}) {
        // The body record carries no sequence number, so a trailer read wrongly would shift the
        // records or spoil the first one; the checks on the count and on m_lump catch that.
        std::string const text = Header(2800) + trailer + "body $-1 -1 -1 $-1 0 $1 $-1 $2 F #\nEnd-of-ACIS-data \n";
        QxSatFile file;
        ASSERT_EQ(1000, ReadText(text, file)) << trailer;
        EXPECT_TRUE(file.GetHeader().m_hasTrailer);
        bool const flag = trailer[0] == 'T';
        EXPECT_EQ(flag, file.GetHeader().m_trailerFlag);
        EXPECT_EQ(std::string(flag ? "RQYECMKFG7W6" : ""), std::string(file.GetHeader().m_trailerText.c_str()));
        ASSERT_EQ(1u, file.GetNumberEntities());
        ASSERT_NE(nullptr, QxSatEntityBody::Get(file, 0));
        EXPECT_EQ(1, QxSatEntityBody::Get(file, 0)->m_lump);
        std::string written;
        ASSERT_EQ(1000, WriteText(file, written));
        // The length comes back without its @ sign, and the trailer must stand on a line of its
        // own directly before record 0.
        EXPECT_NE(std::string::npos, written.find(flag ? "\nT 12 RQYECMKFG7W6 \n-0 body $-1 -1 -1 $-1 0 $1"
                                                       : "\nF \n-0 body $-1 -1 -1 $-1 0 $1"))
            << written;
        EXPECT_EQ(written, Rewritten(written));
    }
    // Before version 2000 a logical there is a record type, as any word is.
    QxSatFile older;
    ASSERT_EQ(1000, ReadText(Header(1600) + "T @3 abc #\nEnd-of-ACIS-data \n", older));
    EXPECT_FALSE(older.GetHeader().m_hasTrailer);
    EXPECT_EQ(1u, older.GetNumberEntities());
}

TEST(QxSatFile, BadHeadersFail)
{
    char const* const texts[] = {
        "-5 0 0 0 ",                      // negative version
        "150 -1 0 0 End-of-ACIS-data ",   // negative record count
        "700 0 0 0 4 prod ",              // cut inside the strings
        "x",                              // no version
        "",                               // nothing
    };
    for (char const* text : texts) {
        QxSatFile file;
        EXPECT_EQ(1001, ReadText(text, file)) << text;
        EXPECT_EQ(0u, file.GetNumberEntities());
    }
}

TEST(QxSatFile, RecordCountLimitsTheRead)
{
    // Five records are offered both times. A count of 3 in the header stops the read after the
    // third, while a count of 0 sets no limit.
    std::string body = "entity $-1 #\nentity $-1 #\nentity $-1 #\nentity $-1 #\nentity $-1 #\n";
    QxSatFile three;
    ASSERT_EQ(1000, ReadText("150 3 0 0 " + body + "End-of-ACIS-data ", three));
    EXPECT_EQ(3u, three.GetNumberEntities());
    QxSatFile all;
    ASSERT_EQ(1000, ReadText("150 0 0 0 " + body, all)); // no end marker: read to the end
    EXPECT_EQ(5u, all.GetNumberEntities());
}

TEST(QxSatFile, SequenceNumbersAndEmptySlots)
{
    QxSatFile file;
    // The fourth record has no number and takes 3, the count of records before it. It takes
    // neither 2, the lowest free number, nor 6, the one after the highest. Number 2 stays a gap.
    ASSERT_EQ(1000, ReadText(kHeader700 + "-0 entity $-1 -1 #\n-1 entity $-1 -1 #\n-5 entity $-1 -1 #\n"
                                          "entity $-1 -1 #\n-4 #\nEnd-of-ACIS-data\n",
                             file));
    EXPECT_EQ("0 1 3 4 5 ", Numbers(file));
    EXPECT_EQ(5u, file.GetNumberEntities());
    EXPECT_FALSE(file.EntityPresent(2));
    EXPECT_FALSE(file.EntityPresent(-1));
    // The empty slot is a plain root record, written under the root's name.
    EXPECT_EQ(QX_SAT_ENTITY_BASE, file.GetEntity(4)->GetType());
    std::string written;
    ASSERT_EQ(1000, WriteText(file, written));
    // Records are written in order of number and not of reading, so 4 comes before 5 although the
    // file gave 5 first.
    EXPECT_NE(std::string::npos, written.find("-4 entity $-1 -1 #\n-5 entity $-1 -1 #\nEnd-of-ACIS-data \n")) << written;
}

TEST(QxSatFile, RepeatedSequenceNumberReplacesTheEarlierRecord)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(kHeader700 + "-0 abc $-1 -1 first #\n-0 abc $-1 -1 second #\nEnd-of-ACIS-data\n", file));
    EXPECT_EQ(1u, file.GetNumberEntities());
    EXPECT_EQ(1u, file.GetData().GetReplacedCount());
    // The cast relies on abc being a type without a class of its own, which makes the stored
    // record a QxSatEntityUnknown.
    auto const* record = static_cast<QxSatEntityUnknown const*>(file.GetEntity(0));
    EXPECT_STREQ("second", record->m_unknownText.c_str());
}

TEST(QxSatFile, SequenceNumbersBeyondTheRangeFail)
{
    // The digits after the dash must fit an int: 2147483648 is one too many and fails the whole
    // read, while 2147483647 equals INT_MAX and is kept.
    QxSatFile huge;
    EXPECT_EQ(1001, ReadText(kHeader700 + "-2147483648 entity $-1 -1 #\n", huge));
    QxSatFile largest;
    EXPECT_EQ(1000, ReadText(kHeader700 + "-2147483647 geomentity $-1 -1 $-1 #\n", largest));
    EXPECT_TRUE(largest.EntityPresent(INT_MAX));
    // The next free number would be out of range.
    int n = 0;
    EXPECT_EQ(1001, largest.AddEntity(new QxSatEntityBase, n));
}

TEST(QxSatFile, RecordsOfUnknownTypeKeepTheirText)
{
    // In record 3 the # inside 1.#INF belongs to a word, so it must not end the record. Only a #
    // standing alone does that.
    std::string const text = kHeader700 +
                             "-0 abc-geomentity $-1 -1 $1 5 6 #\n"
                             "-1 abc $-1 7 rest of it #\n"
                             "-2 geomentity $-1 -1 $0 #\n"
                             "-3 abc-def $-1 -1 1.#INF #\n"
                             "End-of-ACIS-data\n";
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(text, file));
    ASSERT_EQ(4u, file.GetNumberEntities());
    EXPECT_EQ(QX_SAT_ENTITY_UNKNOWN, file.GetEntity(0)->GetType());
    EXPECT_EQ("abc-geomentity", TypeName(file, 0));
    // Record 0 is stored as unknown, but its name ends in geomentity, so that part is read into an
    // object of the known class. Get returns this inner object, whose type differs from the type
    // of the stored record.
    QxSatGeomEntityBase* known = QxSatGeomEntityBase::Get(file, 0);
    ASSERT_NE(nullptr, known);
    EXPECT_EQ(QX_SAT_GEOM_ENTITY_BASE, known->GetType());
    EXPECT_EQ(1, known->m_geomLink);
    EXPECT_EQ(known, QxSatEntityBase::Get(file, 0));
    // Plain abc has no known class in its name, so just the root fields are read. The geometry
    // lookup gives null, while the root lookup finds the entity id 7.
    EXPECT_EQ(nullptr, QxSatGeomEntityBase::Get(file, 1));
    EXPECT_EQ(7, QxSatEntityBase::Get(file, 1)->m_entityId);
    EXPECT_EQ(QX_SAT_GEOM_ENTITY_BASE, file.GetEntity(2)->GetType());
    // Asking an entity record for a subtype class gives null, as does asking for a number with no
    // record.
    EXPECT_EQ(nullptr, QxSatSubtype::Get(file, 0));
    EXPECT_EQ(nullptr, QxSatEntityBase::Get(file, 9));

    std::string written;
    ASSERT_EQ(1000, WriteText(file, written));
    EXPECT_EQ(kHeader700 +
                  "-0 abc-geomentity $-1 -1 $1 5 6 #\n"
                  "-1 abc $-1 7 rest of it #\n"
                  "-2 geomentity $-1 -1 $0 #\n"
                  "-3 abc-def $-1 -1 1.#INF #\n"
                  "End-of-ACIS-data \n",
              written);
    EXPECT_EQ(written, Rewritten(written));
}

TEST(QxSatFile, UnknownRecordWithoutKnownPartIsNotFound)
{
    QxSatFile file;
    int n = -1;
    // The unknown record is built by hand and has no known part. It takes number 0 and is present
    // in the file, yet Get has nothing to return.
    ASSERT_EQ(1000, file.AddEntity(new QxSatEntityUnknown, n));
    EXPECT_EQ(0, n);
    EXPECT_EQ(nullptr, QxSatEntityBase::Get(file, 0));
}

TEST(QxSatFile, ExtraFieldsAndFailedRecordsAreDropped)
{
    QxSatFile file;
    // The first record has more fields than its class reads, and the rest is dropped. The second
    // fails at nopointer, but the read as a whole still succeeds, and a default root record holds
    // the slot so that the numbers of later records do not shift.
    ASSERT_EQ(1000, ReadText(kHeader700 + "geomentity $-1 -1 $-1 extra 1 2 #\n"
                                          "geomentity $-1 -1 nopointer #\n"
                                          "End-of-ACIS-data\n",
                             file));
    ASSERT_EQ(2u, file.GetNumberEntities());
    EXPECT_EQ(QX_SAT_GEOM_ENTITY_BASE, file.GetEntity(0)->GetType());
    EXPECT_EQ(QX_SAT_ENTITY_BASE, file.GetEntity(1)->GetType());
    EXPECT_EQ(-1, file.GetEntity(1)->m_attrib);
}

TEST(QxSatFile, VersionGatesOfTheRootFields)
{
    // The entity id appears at 700 and the geometry id at 1100. Version 21100 counts as 1100 with
    // the offset and still has no geometry id, so the second gate depends on the flag as well as
    // the number. Fields absent from the text keep their defaults: -1 for the entity id and the
    // link, 0 for the geometry id.
    struct Case {
        char const* header;
        char const* record;
        int entityId;
        int geomId;
        int geomLink;
    } const cases[] = {
        {"699 0 0 0 0 0 0 1 1 1 ", "geomentity $-1 #", -1, 0, -1},
        {"700 0 0 0 0 0 0 1 1 1 ", "geomentity $-1 4 $2 #", 4, 0, 2},
        {"1100 0 0 0 0 0 0 1 1 1 ", "geomentity $-1 4 9 $2 #", 4, 9, 2},
        {"21100 0 0 0 0 0 0 1 1 1 ", "geomentity $-1 4 $2 #", 4, 0, 2},
    };
    for (Case const& c : cases) {
        std::string text = std::string(c.header) + c.record + "\nEnd-of-ACIS-data\n";
        QxSatFile file;
        ASSERT_EQ(1000, ReadText(text, file)) << c.header;
        ASSERT_EQ(QX_SAT_GEOM_ENTITY_BASE, file.GetEntity(0)->GetType()) << c.header;
        auto const* record = static_cast<QxSatGeomEntityBase const*>(file.GetEntity(0));
        EXPECT_EQ(c.entityId, record->m_entityId) << c.header;
        EXPECT_EQ(c.geomId, record->m_geomId) << c.header;
        EXPECT_EQ(c.geomLink, record->m_geomLink) << c.header;
        std::string written;
        ASSERT_EQ(1000, WriteText(file, written));
        // Finding the record unchanged shows that the writer applies the same gates as the reader;
        // a field written at the wrong version would break the match.
        EXPECT_NE(std::string::npos, written.find(std::string("-0 ") + c.record + "\n")) << written;
    }
}

TEST(QxSatFile, CastsOfTheRoots)
{
    QxSatEntityBase entity;
    QxSatGeomEntityBase geom;
    QxSatSubtype subtype;
    QxSatEntityUnknown unknown;
    QxSatSubtypeUnknown unknownSubtype;
    for (int tag = 0; tag < 120; ++tag) {
        QxSatTypeTag t = static_cast<QxSatTypeTag>(tag);
        EXPECT_EQ(tag == 71, entity.CanSafelyCastToType(t)) << tag;
        EXPECT_EQ(tag == 71 || tag == 72, geom.CanSafelyCastToType(t)) << tag;
        EXPECT_EQ(tag == 21, subtype.CanSafelyCastToType(t)) << tag;
        // Among the tags tried, an unknown record accepts just the one that the plain root
        // accepts, and the unknown subtype on the next line behaves likewise.
        EXPECT_EQ(tag == 71, unknown.CanSafelyCastToType(t)) << tag;
        EXPECT_EQ(tag == 21, unknownSubtype.CanSafelyCastToType(t)) << tag;
    }
    EXPECT_STREQ("entity", entity.GetTypeName());
    EXPECT_STREQ("geomentity", geom.GetTypeName());
    EXPECT_STREQ("internal_subtype_base", subtype.GetTypeName());
    EXPECT_EQ(QX_SAT_ENTITY_UNKNOWN, unknown.GetType());
    EXPECT_EQ(QX_SAT_SUBTYPE_UNKNOWN, unknownSubtype.GetType());
}

TEST(QxSatFile, AddEntityTakesTheNextNumber)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(kHeader700 + "-0 entity $-1 -1 #\n-5 entity $-1 -1 #\nEnd-of-ACIS-data\n", file));
    int n = 0;
    ASSERT_EQ(1000, file.AddEntity(new QxSatGeomEntityBase, n));
    // The new number is one past the highest in use, here 5 + 1. The gap from 1 to 4 is not
    // filled.
    EXPECT_EQ(6, n);
    // Starts at 9 so that the expected 0 can come only from AddSubtype. Subtypes are numbered on
    // their own, apart from the records.
    unsigned int s = 9;
    ASSERT_EQ(1000, file.AddSubtype(new QxSatSubtype, s));
    EXPECT_EQ(0u, s);
}

TEST(QxSatFile, MoveEntitiesUpRenumbersPointers)
{
    QxSatFile file;
    // With 2 chosen, the numbers map as 2 to 0, 0 to 1, 1 to 2, and 3 to itself: the chosen record
    // goes first and the others keep their order. Pointers follow the same map, so $1 and $0 in
    // record 3 become $2 and $1, and $-1 stays as it is. Pointers in the known part of an unknown
    // record are mapped too, while its kept text is not touched.
    ASSERT_EQ(1000, ReadText(kHeader700 +
                                 "geomentity $-1 -1 $2 #\n"
                                 "abc-geomentity $3 -1 $-1 kept #\n"
                                 "geomentity $-1 -1 $-1 #\n"
                                 "geomentity $1 -1 $0 #\n"
                                 "End-of-ACIS-data\n",
                             file));
    QxStdSet<unsigned int> first;
    first.insert(2);
    ASSERT_EQ(1000, file.MoveEntitiesUp(first));
    std::string written;
    ASSERT_EQ(1000, WriteText(file, written));
    EXPECT_EQ(kHeader700 +
                  "-0 geomentity $-1 -1 $-1 #\n"
                  "-1 geomentity $-1 -1 $0 #\n"
                  "-2 abc-geomentity $3 -1 $-1 kept #\n"
                  "-3 geomentity $2 -1 $1 #\n"
                  "End-of-ACIS-data \n",
              written);
}

TEST(QxSatFile, FailedMoveLeavesTheImageUnchanged)
{
    // Written exactly as the writer lays it out, down to the space after the end marker, so the
    // final comparison can be made against this text.
    std::string const text = kHeader700 +
                             "-0 geomentity $-1 -1 $1 #\n"
                             "-1 geomentity $-1 -1 $-1 #\n"
                             "-2 geomentity $-1 -1 $7 #\n"
                             "End-of-ACIS-data \n";
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(text, file));
    QxStdSet<unsigned int> absent;
    absent.insert(4);
    EXPECT_EQ(1001, file.MoveEntitiesUp(absent));
    QxStdSet<unsigned int> present;
    present.insert(1);
    // Moving 1 to the front would change $1 in record 0 before the bad $7 in record 2 is met. The
    // comparison below shows that no such partial change remains.
    EXPECT_EQ(1001, file.MoveEntitiesUp(present)); // record 2 points to no record
    std::string written;
    ASSERT_EQ(1000, WriteText(file, written));
    EXPECT_EQ(text, written);
}

TEST(QxSatFile, Renumberer)
{
    QxSatRenumberer r;
    EXPECT_EQ(1000, r.EstablishMap(3, 0));
    // A negative number on either side is refused with 1005 and leaves no entry, which is why 1 is
    // still unmapped below.
    EXPECT_EQ(1005, r.EstablishMap(-1, 0));
    EXPECT_EQ(1005, r.EstablishMap(1, -2));
    EXPECT_TRUE(r.MappingPresent(3));
    EXPECT_FALSE(r.MappingPresent(1));
    int n = 3;
    EXPECT_EQ(1000, r.Renumber(n));
    EXPECT_EQ(0, n);
    // -1 is the null pointer: it needs no mapping and passes unchanged with success.
    n = -1;
    EXPECT_EQ(1000, r.Renumber(n));
    EXPECT_EQ(-1, n);
    // A number without a mapping fails, and the caller's variable keeps its value.
    n = 4;
    EXPECT_EQ(1001, r.Renumber(n));
    EXPECT_EQ(4, n);
}

TEST(QxSatFile, SubtypeTable)
{
    struct Case {
        char const* text;
        long status;
        unsigned int subtypes; // left in the table
        char const* written;   // the subtype written back
    } const cases[] = {
        {"{ abc 1 { def 2 } 3 } ", 1000, 2, "{ abc 1 { def 2 } 3 } "},
        {"{ abc { def } { ref 1 } } ", 1000, 2, "{ abc { def } { ref 1 } } "},
        {"{ abc 1 { def 2 } 3 ", 1001, 0, nullptr},   // cut: nothing of it stays
        {"{ abc { ref 0 } } ", 1001, 0, nullptr},      // contains itself
        {"{ abc { ref 7 } } ", 1001, 0, nullptr},      // beyond the table
        {"{ abc { def { ref 0 } } } ", 1001, 0, nullptr},
        {"abc } ", 1001, 0, nullptr},
    };
    for (Case const& c : cases) {
        // The source and the table are declared before the input that is attached to them, so they
        // outlive it.
        qxtest::MemoryInput source{std::string(c.text)};
        QxSatSubtypeData table;
        QxSatStandardASCIIInput input;
        input.AttachInput(source);
        input.SetVersion(700);
        input.SetSubtypeData(&table);
        QxSatSubtype* subtype = nullptr;
        // A reference beyond the table prints a listing, which is caught here and thrown away to
        // keep the test output quiet.
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.status, input.ReadSubtype(subtype)) << c.text;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.subtypes, table.GetNumberSubtypes()) << c.text;
        if (c.status != 1000) {
            // The pointer stays null on failure, and the count of 0 above shows that the slots
            // taken by the outer and inner subtypes are given back.
            EXPECT_EQ(nullptr, subtype);
            continue;
        }
        // The outermost subtype must be the one in slot 0, even though the inner ones were
        // completed earlier.
        EXPECT_EQ(table.GetSubtype(0), subtype);
        qxtest::TextSink sink;
        QxSatStandardASCIIOutput output;
        output.AttachOutput(sink);
        EXPECT_EQ(1000, output.WriteSubtype(subtype));
        EXPECT_EQ(c.written, sink.text) << c.text;
    }
}

TEST(QxSatFile, ReferenceBeyondTheTableListsTheSlots)
{
    qxtest::MemoryInput source{std::string("{ a } { b } { c } { ref 7 } ")};
    QxSatSubtypeData table;
    QxSatStandardASCIIInput input;
    input.AttachInput(source);
    input.SetSubtypeData(&table);
    QxSatSubtype* subtype = nullptr;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1000, input.ReadSubtype(subtype));
    // Capturing starts after the three good reads, so the expected listing comes from the failing
    // reference alone.
    testing::internal::CaptureStdout();
    EXPECT_EQ(1001, input.ReadSubtype(subtype));
    EXPECT_EQ("ref 0 = a\nref 1 = b\nref 2 = c\n", testing::internal::GetCapturedStdout());
}

TEST(QxSatFile, UnknownTypesAreReported)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(kHeader700 + "zeta $-1 -1 #\nalpha $-1 -1 #\nzeta $-1 -1 #\n"
                                          "geomentity $-1 -1 $-1 #\nEnd-of-ACIS-data\n",
                             file));
    testing::internal::CaptureStdout();
    EXPECT_EQ(1000, file.ReportUnknownEntityTypes());
    // Names are listed in alphabetical order with their counts, although zeta comes first in the
    // file. The geomentity record has a known class and is not listed.
    EXPECT_EQ("\nUnknown entities in file:\nalpha (1 times)\nzeta (2 times)\n", testing::internal::GetCapturedStdout());
}

TEST(QxSatFile, TrackerStopsTheRead)
{
    std::string body;
    for (int i = 0; i < 6; ++i)
        body += "entity $-1 -1 #\n";
    // A count of 6 and a count of 0 end the read in different ways, and the tracker has to be
    // asked in both cases. Its 2319 must come back unchanged.
    for (char const* count : {"6", "0"}) {
        AbortingTracker tracker;
        QxSatFile file;
        EXPECT_EQ(2319, ReadText(std::string("700 ") + count + " 0 0 0 0 0 1 1 1 " + body, file, &tracker)) << count;
        EXPECT_LT(file.GetNumberEntities(), 6u);
    }
}

TEST(QxSatFile, RoundTripIsStable)
{
    // Mixes spellings that the writer does not keep: a length with @, an empty record, text
    // running over a line end and a jump in numbering. The input itself therefore differs from the
    // first written text, and the comparison starts from that one.
    std::string const text = "21800 0 1 0 \n@5 maker 4 ACIS 3 day \n1 1e-06 1e-10 \n"
                             "-0 geomentity $1 -1 $-1 #\n"
                             "-1 name-attrib $-1 -1 $-1 { qq 1 2 { rr 3 } } { ref 0 } 4 @3 a b #\n"
                             "-2 #\n"
                             "-7 abc-geomentity $-1 5 $0 tail\n  more #\n"
                             "End-of-ACIS-data\n";
    std::string once = Rewritten(text);
    EXPECT_EQ(once, Rewritten(once));
}

TEST(QxSatFile, DamagedFilesNeverCrash)
{
    std::string const text = kHeader700 +
                             "-0 geomentity $-1 -1 $1 #\n"
                             "-1 abc-geomentity $-1 -1 $0 1.5 { x } #\n"
                             "-2 #\n"
                             "End-of-ACIS-data\n";
    // Cuts the text at every length from nothing to the whole. A shortened text may fail with a
    // listed status, but if it reads, it must also write and then stay stable.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        QxSatFile file;
        long status = ReadText(text.substr(0, cut), file);
        EXPECT_TRUE(status == 1000 || status == 1001 || status == 1007) << cut << " " << status;
        if (status != 1000)
            continue;
        std::string once;
        EXPECT_EQ(1000, WriteText(file, once));
        EXPECT_EQ(once, Rewritten(once)) << cut;
    }
    // The standard fixes the output of mt19937 for a given seed, so each run tries the same bytes
    // and a failure can be repeated.
    std::mt19937 random(39);
    for (int round = 0; round < 200; ++round) {
        std::string noise = kHeader700;
        int length = static_cast<int>(random() % 200);
        // Up to 199 bytes of any value, zero included, follow a good header, so the noise reaches
        // the record reader instead of failing in the header.
        for (int i = 0; i < length; ++i)
            noise += static_cast<char>(random() % 256);
        QxSatFile file;
        long status = ReadText(noise, file);
        EXPECT_TRUE(status == 1000 || status == 1001 || status == 1007) << status;
    }
}

TEST(QxSatFile, IdentifierIsOfTheSatKind)
{
    QxSatIdentifier id(12);
    EXPECT_EQ(QX_TRANSLATOR_SAT, id.GetConcreteType());
    QxStdString name = id.GetName();
    // The string carries its own status, which is tested before its text is used.
    ASSERT_EQ(1000, QxFOIsOkay(name));
    EXPECT_STREQ("12", name.c_str());
    QxAbstractIdentifier* made = nullptr;
    ASSERT_EQ(1000, id.MakeSameType(made));
    EXPECT_EQ(QX_TRANSLATOR_SAT, made->GetConcreteType());
    // MakeSameType hands over a new object that the caller has to delete.
    delete made;
}
