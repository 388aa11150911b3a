// The SAT attribute records.

#include "SatTestSupport.h"

#include <string>

using sattest::Header;
using sattest::ReadText;

TEST(QxSatAttrib, RecordsReadAndWriteTheirVersionedFields)
{
    // The same kind of record changes with the version. At 500 the root fields lack the plain -1,
    // and the name attribute has three keywords; at 700 it has four words; at 1600 eighteen
    // numbers follow the owner and the words are gone. Texts are preceded by their length, as in 9
    // for "two words", so they may contain blanks.
    struct Case {
        int version;
        char const* record;
        QxSatTypeTag tag;
    } const cases[] = {
        {1500, "attrib $-1 -1 $-1 $-1 $3 #", QX_SAT_ENTITY_ATTRIB_BASE},
        {1600, "attrib $-1 -1 $-1 $-1 $3 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 #", QX_SAT_ENTITY_ATTRIB_BASE},
        {700, "rgb_color-st-attrib $-1 -1 $1 $-1 $3 1 0.5000000000000000 0 #", QX_SAT_ENTITY_COLOR},
        {700, "display_attribute-st-attrib $-1 -1 $-1 $0 $3 0 #", QX_SAT_ENTITY_DISPLAY_ATTRIB},
        {700, "attrib_gssl_iges_color-attrib_gssl_iges-attrib $-1 -1 $-1 $-1 $3 4 100 50 0 6 orange #",
         QX_SAT_ENTITY_GSSL_COLOR},
        {700, "attrib_gssl_iges_layer-attrib_gssl_iges-attrib $-1 -1 $-1 $-1 $3 3 1 7 8 9 #",
         QX_SAT_ENTITY_GSSL_LAYER},
        {700, "attrib_gssl_iges_layer-attrib_gssl_iges-attrib $-1 -1 $-1 $-1 $3 0 1 #", QX_SAT_ENTITY_GSSL_LAYER},
        {700, "colour-klx-attrib $-1 -1 $-1 $-1 $3 5 #", QX_SAT_ENTITY_KLX_COLOR},
        {700, "sti_colour_lwattr-sg-attrib $-1 -1 $-1 $-1 $3 1 9 8 7 6 0 0 1 #", QX_SAT_ENTITY_SG_COLOR},
        {700, "sti_colour_lwattr-sg-attrib $-1 -1 $-1 $-1 $3 2 0 0 1 #", QX_SAT_ENTITY_SG_COLOR},
        {700, "comment-quorvex-attrib $-1 -1 $-1 $-1 $3 9 two words #", QX_SAT_ENTITY_QX_COMMENT},
        {700, "face_number-quorvex-attrib $-1 -1 $-1 $-1 $3 12 #", QX_SAT_ENTITY_QX_FACE_NUMBER},
        {700, "color-adesk-attrib $-1 -1 $-1 $-1 $3 255 #", QX_SAT_ENTITY_ADESK_COLOR},
        {700, "truecolor-adesk-attrib $-1 -1 $-1 $-1 $3 16711680 #", QX_SAT_ENTITY_ADESK_TRUE_COLOR},
        {500, "name_attrib-gen-attrib $-1 $-1 $-1 $3 keep_keep keep_keep copy_keep 4 name #",
         QX_SAT_ENTITY_NAME_GEN_ATTRIB},
        {700, "integer_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $3 a b c d 3 key 42 #",
         QX_SAT_ENTITY_INTEGER_GEN_ATTRIB},
        {1600, "string_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3 key 5 value #",
         QX_SAT_ENTITY_STRING_GEN_ATTRIB},
        {700, "st-attrib $-1 -1 $-1 $-1 $3 #", QX_SAT_ENTITY_ST_ATTRIB_BASE},
    };
    // The record is given index 0, since ExpectRewrittenAsRead looks at entity 0 and compares the
    // whole file text with what is written back.
    for (Case const& c : cases)
        sattest::ExpectRewrittenAsRead(c.version, std::string("-0 ") + c.record + "\n", c.tag);
}

TEST(QxSatAttrib, FamiliesAndCasts)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(Header(700) + "other-quorvex-attrib $-1 -1 $-1 $-1 $3 more #\n"
                                           "comment-quorvex-attrib $-1 -1 $-1 $-1 $3 1 x #\n"
                                           "integer_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $3 a b c d 1 k 2 #\n"
                                           "attrib_gssl_iges_layer-attrib_gssl_iges-attrib $-1 -1 $-1 $-1 $3 -1 1 #\n"
                                           "End-of-ACIS-data\n",
                             file));
    EXPECT_EQ(QX_SAT_ENTITY_UNKNOWN, file.GetEntity(0)->GetType());
    // A record whose leading name is not known keeps the type tag for unknown, but can still be
    // fetched through the base of its family. The comment in record 1 has a class of its own and
    // is reached through the general attribute base instead.
    EXPECT_NE(nullptr, QxSatEntityQXAttribBase::Get(file, 0));
    EXPECT_EQ(nullptr, QxSatEntityQXAttribBase::Get(file, 1));
    EXPECT_NE(nullptr, QxSatEntityAttribBase::Get(file, 1));
    // An integer attribute is also a name attribute, so Get with the base class accepts it.
    EXPECT_NE(nullptr, QxSatEntityNameGenAttrib::Get(file, 2));
    EXPECT_EQ(2, QxSatEntityIntegerGenAttrib::Get(file, 2)->m_value);
    // A negative layer count has no list: the record is not kept.
    EXPECT_EQ(QX_SAT_ENTITY_BASE, file.GetEntity(3)->GetType());

    QxSatEntityStringGenAttrib text;
    QxSatEntityQXComment comment;
    // Going through the whole range tests the refusals as well. Tags 97 and 71 are accepted by
    // both classes, which share those bases; the string attribute accepts three more and the
    // comment one.
    for (int tag = 0; tag < 120; ++tag) {
        QxSatTypeTag t = static_cast<QxSatTypeTag>(tag);
        EXPECT_EQ(tag == 116 || tag == 115 || tag == 114 || tag == 97 || tag == 71, text.CanSafelyCastToType(t))
            << tag;
        EXPECT_EQ(tag == 109 || tag == 97 || tag == 71, comment.CanSafelyCastToType(t)) << tag;
    }
}

TEST(QxSatAttrib, LayerCountMustMatchItsList)
{
    QxSatEntityGSSLLayer layer;
    // The count says two while the list holds one entry, a state that a caller can create because
    // both members are open.
    layer.m_layerCount = 2;
    layer.m_layers.push_back(5);
    ASSERT_EQ(1000, QxFOIsOkay(layer.m_layers));
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput out;
    out.AttachOutput(sink);
    out.SetVersion(700);
    EXPECT_EQ(1005, layer.Write(out));
    // The mismatch is found before anything is written, so no half record is left in the output.
    EXPECT_EQ("", sink.text);
}

TEST(QxSatAttrib, RenumberingFollowsTheChain)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(Header(700) + "face $1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single #\n"
                                           "rgb_color-st-attrib $-1 -1 $2 $-1 $0 1 0 0 #\n"
                                           "face_number-quorvex-attrib $-1 -1 $-1 $1 $0 3 #\n"
                                           "End-of-ACIS-data\n",
                             file));
    QxStdSet<unsigned int> first;
    first.insert(2);
    ASSERT_EQ(1000, QxFOIsOkay(first));
    // Entity 2 moves to the front and the others keep their order: 2 becomes 0, 0 becomes 1 and 1
    // becomes 2. Every reference has to follow, so the colour's next attribute goes from 2 to 0
    // and its owner from 0 to 1.
    ASSERT_EQ(1000, file.MoveEntitiesUp(first));
    QxSatEntityColor* color = QxSatEntityColor::Get(file, 2);
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(0, color->m_nextAttrib);
    // -1 stands for no entity and must stay as it is through the renumbering.
    EXPECT_EQ(-1, color->m_previousAttrib);
    EXPECT_EQ(1, color->m_owner);
    QxSatEntityQXFaceNumber* number = QxSatEntityQXFaceNumber::Get(file, 0);
    ASSERT_NE(nullptr, number);
    EXPECT_EQ(2, number->m_previousAttrib);
    EXPECT_EQ(1, number->m_owner);
    // The face itself is now entity 1, and its attribute chain starts at the colour, which moved
    // from 1 to 2.
    EXPECT_EQ(2, QxSatEntityFace::Get(file, 1)->m_attrib);
}
