// The SAT topology records and the transform record.

#include "SatTestSupport.h"

#include <string>

using sattest::ReadText;
using sattest::Header;
using sattest::WriteText;

// Each record as a file holds it, read and written back at its version: the
// same tokens, and the class the type name names.
TEST(QxSatTopology, RecordsReadAndWriteTheirVersionedFields)
{
    // The record text must already be spelled the way the writer prints it, because the round trip
    // compares characters. Whole numbers stand bare and other reals carry sixteen significant
    // digits, so 0.5 is 0.5000000000000000 and 0.001 is 0.001000000000000000. A new row in another
    // spelling fails even when its values are right.
    struct Case {
        int version;
        char const* record;
        QxSatTypeTag tag;
    } const cases[] = {
        {700, "body $-1 -1 $-1 $1 $-1 $2 #", QX_SAT_ENTITY_BODY},
        {800, "body $-1 -1 $-1 $1 $-1 $-1 T 0 0 0 1 1 1 #", QX_SAT_ENTITY_BODY},
        {20800, "body $-1 -1 $-1 $1 $-1 $-1 #", QX_SAT_ENTITY_BODY},
        // Later versions may put an integer ahead of the lump.
        {2800, "body $-1 -1 -1 $-1 0 $1 $-1 $2 F #", QX_SAT_ENTITY_BODY},
        {2800, "body $-1 -1 -1 $-1 $1 $-1 $2 F #", QX_SAT_ENTITY_BODY},
        {1100, "lump $-1 -1 7 $-1 $-1 $2 $0 F #", QX_SAT_ENTITY_LUMP},
        {106, "wire $-1 $-1 $3 $0 #", QX_SAT_ENTITY_WIRE},
        {700, "wire $-1 -1 $-1 $-1 $3 $0 $-1 out #", QX_SAT_ENTITY_WIRE},
        {106, "shell $-1 $-1 $-1 $4 $1 #", QX_SAT_ENTITY_SHELL},
        {700, "shell $-1 -1 $-1 $-1 $-1 $4 $5 $1 #", QX_SAT_ENTITY_SHELL},
        {104, "face $-1 $-1 $5 $3 $-1 $6 reversed #", QX_SAT_ENTITY_FACE},
        {700, "face $-1 -1 $-1 $-1 $5 $3 $-1 $6 forward single #", QX_SAT_ENTITY_FACE},
        {700, "face $-1 -1 $-1 $-1 $5 $3 $-1 $6 forward double in #", QX_SAT_ENTITY_FACE},
        {999, "face $-1 -1 $-1 $-1 $5 $3 $-1 $6 forward single F #", QX_SAT_ENTITY_FACE},
        {1000, "face $-1 -1 $-1 $-1 $5 $3 $-1 $6 forward single F T 0 1 0.5000000000000000 2 #",
         QX_SAT_ENTITY_FACE},
        {21000, "face $-1 -1 $-1 $-1 $5 $3 $-1 $6 forward single #", QX_SAT_ENTITY_FACE},
        {1000, "loop $-1 -1 $-1 $-1 $7 $4 F periphery $3 T #", QX_SAT_ENTITY_LOOP},
        {1000, "loop $-1 -1 $-1 $-1 $7 $4 F Periphery #", QX_SAT_ENTITY_LOOP},
        {21000, "loop $-1 -1 $-1 $-1 $7 $4 #", QX_SAT_ENTITY_LOOP},
        {201, "coedge $-1 $7 $7 $-1 $8 0 $5 $-1 #", QX_SAT_ENTITY_COEDGE},
        {202, "coedge $-1 $7 $7 $-1 $8 reversed $5 $-1 #", QX_SAT_ENTITY_COEDGE},
        {800, "tcoedge-coedge $-1 -1 $-1 $7 $7 $-1 $8 forward $5 $-1 0 1.500000000000000 F #",
         QX_SAT_ENTITY_TCOEDGE},
        {100, "edge $-1 $9 0 $9 1 $7 $10 forward #", QX_SAT_ENTITY_EDGE},
        {400, "edge $-1 $9 $9 $7 $10 forward #", QX_SAT_ENTITY_EDGE},
        {401, "edge $-1 $9 0 $9 6.283185307179586 $7 $10 forward 7 unknown #", QX_SAT_ENTITY_EDGE},
        {800, "tedge-edge $-1 -1 $-1 $9 0 $9 1 $7 $10 forward 7 unknown F 1.000000000000000e-05 #",
         QX_SAT_ENTITY_TEDGE},
        {20800, "tedge-edge $-1 -1 $-1 $9 0 $9 1 $7 $10 forward 7 unknown 0.001000000000000000 #",
         QX_SAT_ENTITY_TEDGE},
        {700, "vertex $-1 -1 $-1 $8 $11 #", QX_SAT_ENTITY_VERTEX},
        {700, "point $-1 -1 $-1 1 -2 0.5000000000000000 #", QX_SAT_ENTITY_POINT},
        {700, "transform $-1 -1 0 1 0 -1 0 0 0 0 1 10 0 0 1 rotate no_reflect no_shear #", QX_SAT_ENTITY_TRANSFORM},
    };
    for (Case const& c : cases) {
        // The reader also takes records without the leading "-0 ", as the tests below show. It is
        // put here, with the blank after the end mark, because the writer emits both and the input
        // is compared whole with the output.
        std::string text = Header(c.version) + "-0 " + c.record + "\nEnd-of-ACIS-data \n";
        QxSatFile file;
        // A fatal check leaves the whole test, so the rows after a failing one do not run; the
        // streamed record tells which row it was.
        ASSERT_EQ(1000, ReadText(text, file)) << c.record;
        ASSERT_EQ(1u, file.GetNumberEntities());
        // For a hyphenated name the tag is that of the leading, most derived part:
        // "tcoedge-coedge" gives the tcoedge tag, not the coedge one.
        EXPECT_EQ(c.tag, file.GetEntity(0)->GetType()) << c.record;
        std::string written;
        ASSERT_EQ(1000, WriteText(file, written)) << c.record;
        EXPECT_EQ(text, written);
        // A copy writes the same fields.
        QxSatEntityBase* copy = nullptr;
        // The copy is made through the base pointer and belongs to the caller. Up to the delete
        // only a non-fatal check follows, so a failed write does not leak it.
        ASSERT_EQ(1000, file.GetEntity(0)->MakeCopy(copy));
        qxtest::TextSink sink;
        {
            // The block ends the output before the sink's text is examined, and the sink, declared
            // outside, outlives the output attached to it.
            QxSatStandardASCIIOutput out;
            out.AttachOutput(sink);
            // The copy is written without its file, so the version and the product flag, which
            // WriteText gets along with the file, are set by hand. A different version could add
            // or drop fields: a loop has "F periphery" at 1000 but not at 21000.
            out.SetVersion(file.GetVersion());
            if (file.GetHeader().m_shapeManagerFile)
                out.SetAutodeskShapeManagerFile();
            EXPECT_EQ(1000, copy->Write(out));
        }
        delete copy;
        // An entity's own Write puts out just its fields, without the type name, the record number
        // or the closing "#", so the text is looked for inside the record.
        EXPECT_NE(std::string::npos, std::string(c.record).find(sink.text)) << sink.text;
    }
}

// Version 104 records are shorter than later ones. Fields they lack must hold defaults, and the
// fields after a gap must not slide into it.
TEST(QxSatTopology, FieldsSetWithoutReading)
{
    QxSatFile file;
    // Pointers such as $5 and $7 name records this file does not have. Reading still succeeds,
    // since they are kept as plain indices and looked up only on request.
    ASSERT_EQ(1000, ReadText(Header(104) + "face $-1 $-1 $5 $3 $-1 $6 reversed #\n"
                                           "shell $-1 $-1 $-1 $4 $1 #\n"
                                           "loop $-1 $-1 $-1 $7 #\n"
                                           "End-of-ACIS-data\n",
                             file));
    QxSatEntityFace* face = QxSatEntityFace::Get(file, 0);
    ASSERT_NE(nullptr, face);
    EXPECT_TRUE(face->m_sense);
    EXPECT_FALSE(face->m_doubleSided);
    EXPECT_FALSE(face->m_containment);
    EXPECT_EQ(6, face->m_surface);
    QxSatEntityShell* shell = QxSatEntityShell::Get(file, 1);
    ASSERT_NE(nullptr, shell);
    // At 700 a wire pointer stands between the face and the lump; here $1 follows $4 directly. It
    // has to land in the lump, with the wire left at -1, the null pointer.
    EXPECT_EQ(-1, shell->m_wire);
    EXPECT_EQ(1, shell->m_lump);
    QxSatEntityLoop* loop = QxSatEntityLoop::Get(file, 2);
    ASSERT_NE(nullptr, loop);
    EXPECT_EQ(7, loop->m_face);
    EXPECT_EQ(-1, loop->m_loopTypeRef);
}

TEST(QxSatTopology, OldBodiesAreRefused)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(Header(100) + "body $-1 $1 $-1 $-1 #\nEnd-of-ACIS-data\n", file));
    // The reader does not fail on a version 100 body: the record is kept, but as the plain base
    // entity, not as a body.
    EXPECT_EQ(QX_SAT_ENTITY_BASE, file.GetEntity(0)->GetType());
    // Reading gave no body object, so one is built directly to exercise the writer's refusal.
    QxSatEntityBody body;
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput out;
    out.AttachOutput(sink);
    out.SetVersion(100);
    EXPECT_EQ(1001, body.Write(out));
}

// Get accepts a record whose class is the requested one or derives from it, and returns null
// otherwise. A tcoedge is thus found as a coedge, but not the reverse.
TEST(QxSatTopology, GetFollowsTheClassChain)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(Header(700) +
                                 "tcoedge-coedge $-1 -1 $-1 $0 $0 $-1 $-1 forward $-1 $-1 0 1 #\n"
                                 "coedge $-1 -1 $-1 $1 $1 $-1 $-1 forward $-1 $-1 #\n"
                                 "xyz-face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single more #\n"
                                 "tedge-edge $-1 -1 $-1 $-1 0 $-1 1 $-1 $-1 forward 7 unknown 0.1 #\n"
                                 "End-of-ACIS-data\n",
                             file));
    EXPECT_NE(nullptr, QxSatEntityCoedge::Get(file, 0));
    EXPECT_NE(nullptr, QxSatEntityTCoedge::Get(file, 0));
    EXPECT_NE(nullptr, QxSatEntityCoedge::Get(file, 1));
    EXPECT_EQ(nullptr, QxSatEntityTCoedge::Get(file, 1));
    // "xyz" is not a known type, so the tag is unknown, yet the "face" after the hyphen still
    // makes the record usable as a face.
    EXPECT_EQ(QX_SAT_ENTITY_UNKNOWN, file.GetEntity(2)->GetType());
    ASSERT_NE(nullptr, QxSatEntityFace::Get(file, 2));
    EXPECT_EQ(nullptr, QxSatEntityLoop::Get(file, 2));
    EXPECT_NE(nullptr, QxSatEntityEdge::Get(file, 3));
    EXPECT_NE(nullptr, QxSatEntityTEdge::Get(file, 3));
    EXPECT_EQ(nullptr, QxSatEntityVertex::Get(file, 3));
    EXPECT_EQ(nullptr, QxSatMatrix::Get(file, 0));
    EXPECT_EQ(nullptr, QxSatTransf::Get(file, 0));

    QxSatEntityTCoedge tcoedge;
    QxSatEntityTransform transform;
    QxSatEntityFace face;
    // Running through the whole range also proves the refusals: each class must accept its listed
    // tags and no other below 120. Tag 71 is common to all three, while 72 is shared by the
    // tcoedge and the face but not the transform. The literals pin the enumeration's values, so
    // renumbering it breaks this test.
    for (int tag = 0; tag < 120; ++tag) {
        QxSatTypeTag t = static_cast<QxSatTypeTag>(tag);
        EXPECT_EQ(tag == 81 || tag == 80 || tag == 72 || tag == 71, tcoedge.CanSafelyCastToType(t)) << tag;
        EXPECT_EQ(tag == 73 || tag == 71, transform.CanSafelyCastToType(t)) << tag;
        EXPECT_EQ(tag == 78 || tag == 72 || tag == 71, face.CanSafelyCastToType(t)) << tag;
    }
}

TEST(QxSatTopology, MoveEntitiesUpRenumbersTopologyPointers)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(Header(700) +
                                 "face $-1 -1 $-1 $-1 $1 $2 $-1 $-1 forward single #\n"
                                 "loop $-1 -1 $-1 $-1 $-1 $0 #\n"
                                 "shell $-1 -1 $-1 $-1 $-1 $0 $-1 $3 #\n"
                                 "lump $-1 -1 $-1 $-1 $2 $4 #\n"
                                 "body $-1 -1 $-1 $3 $-1 $-1 #\n"
                                 "End-of-ACIS-data\n",
                             file));
    // The set holds indices as they were before the move; 4 is the body, the last record.
    QxStdSet<unsigned int> bodies;
    bodies.insert(4);
    ASSERT_EQ(1000, file.MoveEntitiesUp(bodies));
    std::string written;
    ASSERT_EQ(1000, WriteText(file, written));
    // The body goes from 4 to 0 and the others keep their order one place later, so old 0, 1, 2, 3
    // become 1, 2, 3, 4. Every pointer follows: the lump's $2 $4 turns into $3 $0. Null pointers
    // stay $-1, and the bare -1 is an integer, not a pointer.
    EXPECT_EQ(Header(700) +
                  "-0 body $-1 -1 $-1 $4 $-1 $-1 #\n"
                  "-1 face $-1 -1 $-1 $-1 $2 $3 $-1 $-1 forward single #\n"
                  "-2 loop $-1 -1 $-1 $-1 $-1 $1 #\n"
                  "-3 shell $-1 -1 $-1 $-1 $-1 $1 $-1 $4 #\n"
                  "-4 lump $-1 -1 $-1 $-1 $3 $0 #\n"
                  "End-of-ACIS-data \n",
              written);
}

TEST(QxSatTopology, TransformsStartAsIdentityAndCopyIndependently)
{
    QxSatEntityTransform transform;
    EXPECT_EQ(1.0, transform.m_transf.m_matrix.m_row1.x);
    EXPECT_EQ(0.0, transform.m_transf.m_matrix.m_row1.y);
    EXPECT_EQ(1.0, transform.m_transf.m_matrix.m_row3.z);
    EXPECT_EQ(1.0, transform.m_transf.m_scale);
    qxtest::TextSink sink;
    {
        QxSatStandardASCIIOutput out;
        out.AttachOutput(sink);
        out.SetVersion(700);
        ASSERT_EQ(1000, transform.Write(out));
    }
    // After the two base fields come nine matrix values row by row, three for the translation, the
    // scale and three flags. A false flag is written as its "no_" word, and each field is followed
    // by a blank, the last included.
    EXPECT_EQ("$-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear ", sink.text);

    QxSatTransf* copy = nullptr;
    ASSERT_EQ(1000, transform.m_transf.MakeCopy(copy));
    // Changing the copy shows that it shares no matrix storage with the original.
    copy->m_matrix.m_row1.x = 5.0;
    EXPECT_EQ(1.0, transform.m_transf.m_matrix.m_row1.x);
    delete copy;

    QxSatFile file;
    // The flags may also be read as 1, 0 or T instead of words. The values 1 0 T give rotate true,
    // reflect false and shear true, a mix that would expose swapped reflect and shear.
    ASSERT_EQ(1000, ReadText(Header(700) + "transform $-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 1 0 T #\n", file));
    QxSatEntityTransform* read = QxSatEntityTransform::Get(file, 0);
    ASSERT_NE(nullptr, read);
    EXPECT_TRUE(read->m_transf.m_rotate);
    EXPECT_FALSE(read->m_transf.m_reflect);
    EXPECT_TRUE(read->m_transf.m_shear);
}
