// The SAT pcurve record, its definition and the par_cur subtypes.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::Header;
using sattest::ReadText;

TEST(QxSatPcurve, RecordsReadAndWriteTheirVersionedFields)
{
    // The number before the sense word picks the form. With 0, a sense word and an inline
    // definition in braces follow; with another value, such as 2 or -1, a reference such as $5
    // follows. The records at 700 and above end in two more numbers that the ones at 104 do not
    // have.
    struct Case {
        int version;
        char const* record;
    } const cases[] = {
        {104, "pcurve $-1 0 forward { par_cur_abstract_base } #"},
        {700, "pcurve $-1 -1 $-1 0 reversed { par_cur_abstract_base } 0 0 #"},
        {104, "pcurve $-1 2 $5 #"},
        {700, "pcurve $-1 -1 $-1 -1 $5 1.500000000000000 0 #"},
        {1100,
         "pcurve $-1 -1 0 $-1 0 forward { exppc nubs 1 open 2 \n    0 1 1 1 \n    0 0 \n    1 1 \n    "
         "1.000000000000000e-06 \n    0 plane 0 0 0 0 0 1 1 0 0 forward_v I I I I } 0 0 #"},
        {21100,
         "pcurve $-1 -1 $-1 0 forward { exppc nullbs 0.001000000000000000 \n    null_surface } 0 0 #"},
        {700,
         "pcurve $-1 -1 $-1 0 forward { imppc forward { testcur 1 } I I surf1 } 0 0 #"},
    };
    // The leading -0 is the record number. The comparison is literal, so the line breaks inside
    // the nubs data and the long form of 1.5 have to be in the case text as the writer prints
    // them.
    for (Case const& c : cases)
        sattest::ExpectRewrittenAsRead(c.version, std::string("-0 ") + c.record + "\n", QX_SAT_ENTITY_PCURVE);
}

TEST(QxSatPcurve, FieldsSetWithoutReadingAndCopies)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(Header(104) + "pcurve $-1 0 reversed { exppc nubs 1 open 2 0 1 1 1 0 0 1 1 0.1 "
                                           "plane 0 0 0 0 0 1 1 0 0 reverse_v } #\n"
                                           "pcurve $-1 3 $0 #\n"
                                           "End-of-ACIS-data\n",
                             file));
    QxSatEntityPcurve* own = QxSatEntityPcurve::Get(file, 0);
    ASSERT_NE(nullptr, own);
    EXPECT_TRUE(own->m_definition.m_sense);
    // At 104 no number follows the definition, so the field must hold 0 without having been read.
    EXPECT_EQ(0.0, own->m_definition.m_extraReal1);
    ASSERT_NE(nullptr, own->m_definition.m_parCur);
    // The tag check is what makes the static_cast on the next line valid; the ASSERT ends the test
    // before a wrong cast can be used.
    ASSERT_TRUE(own->m_definition.m_parCur->CanSafelyCastToType(QX_SAT_SUBTYPE_EXP_PARCUR));
    auto* exppc = static_cast<QxSatSubtypeExpParcur*>(own->m_definition.m_parCur);
    EXPECT_EQ(0.1, exppc->m_fitTolerance);
    ASSERT_NE(nullptr, exppc->m_surface.get());
    EXPECT_EQ(QX_SAT_SURFACE_PLANE, exppc->m_surface->GetType());
    QxSatEntityPcurve* byReference = QxSatEntityPcurve::Get(file, 1);
    ASSERT_NE(nullptr, byReference);
    // The reference $0 is stored as the plain index 0. The inline record has no reference, which
    // shows as -1 below.
    EXPECT_EQ(0, byReference->m_curve);
    EXPECT_EQ(-1, own->m_curve);

    // A copy of the subtype owns copies of the curve and the surface.
    QxSatSubtype* copied = nullptr;
    ASSERT_EQ(1000, exppc->MakeCopy(copied));
    std::unique_ptr<QxSatSubtype> copy(copied);
    auto* exppcCopy = static_cast<QxSatSubtypeExpParcur*>(copied);
    EXPECT_NE(exppc->m_surface.get(), exppcCopy->m_surface.get());
    EXPECT_NE(exppc->m_bsplineCurve.get(), exppcCopy->m_bsplineCurve.get());
    // Two control points with two parameter values each, 0 0 and 1 1, give four stored values.
    EXPECT_EQ(4u, exppcCopy->m_bsplineCurve->m_controlValues.size());
    // A copy of the record shares the subtype.
    QxSatEntityBase* recordCopy = nullptr;
    ASSERT_EQ(1000, own->MakeCopy(recordCopy));
    std::unique_ptr<QxSatEntityBase> ownedRecord(recordCopy);
    // Both records point to the same object. The unique_ptr deletes the copied record while the
    // file still refers to that subtype, so deleting a record must not delete the subtype with it.
    EXPECT_EQ(exppc, static_cast<QxSatEntityPcurve*>(recordCopy)->m_definition.m_parCur);
}

TEST(QxSatPcurve, SurfaceSideWordsAndCasts)
{
    // The side can be spelled as a word, a digit or a letter: surf1, 1 and T mean the first
    // surface, surf2, 0 and F the second. For surf3 the value of first is not looked at.
    struct Case {
        char const* word;
        long status;
        bool first;
    } const cases[] = {
        {"surf1", 1000, true}, {"1", 1000, true}, {"T", 1000, true},     {"surf2", 1000, false},
        {"0", 1000, false},    {"F", 1000, false}, {"surf3", 1001, false},
    };
    for (Case const& c : cases) {
        QxSatFile file;
        ASSERT_EQ(1000, ReadText(Header(700) + "pcurve $-1 -1 $-1 0 forward { imppc forward { x } I I " + c.word +
                                     " } 0 0 #\nEnd-of-ACIS-data\n",
                                 file));
        QxSatEntityPcurve* pcurve = QxSatEntityPcurve::Get(file, 0);
        // ReadText returns 1000 even for surf3, because a bad record does not fail the whole file.
        // The failure is seen when Get finds no pcurve at index 0.
        EXPECT_EQ(c.status == 1000, pcurve != nullptr) << c.word;
        if (!pcurve)
            continue;
        auto* imppc = static_cast<QxSatSubtypeImpParcur*>(pcurve->m_definition.m_parCur);
        EXPECT_EQ(c.first, imppc->m_onFirstSurface) << c.word;
    }
    QxSatSubtypeImpParcur imppc;
    QxSatPcurveBase definition;
    // Going through the whole tag range finds casts that are wrongly allowed as well as ones that
    // are missing. In the registry test 63 is the tag of imppc and 61 that of
    // par_cur_abstract_base; 21 is also accepted by the spline surface subtypes checked in the
    // other tests. The definition accepts 64 alone, so it cannot be taken for a subtype.
    for (int tag = 0; tag < 120; ++tag) {
        QxSatTypeTag t = static_cast<QxSatTypeTag>(tag);
        EXPECT_EQ(tag == 63 || tag == 61 || tag == 21, imppc.CanSafelyCastToType(t)) << tag;
        EXPECT_EQ(tag == 64, definition.CanSafelyCastToType(t)) << tag;
    }
    // No lower pcurve name is known.
    qxtest::MemoryInput source{std::string("lower-pcurve ")};
    QxSatStandardASCIIInput input;
    input.AttachInput(source);
    QxSatPcurveBase* lower = nullptr;
    EXPECT_EQ(1001, input.ReadPcurve(lower));
    // The out pointer stays null on failure, so there is nothing for the caller to delete.
    EXPECT_EQ(nullptr, lower);
}
