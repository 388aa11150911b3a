// The SAT curve definitions and curve records.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::Reader;
using sattest::ReadText;
using sattest::Header;
using sattest::WriteText;

// Feeds SAT curve text to the readers and checks the fields, the ownership and the text written
// back. Whole records go through a QxSatFile image and are looked up by number with the typed Get
// functions; bare curves go straight through an input and an output with no file around them. The
// version set on either side decides the layout, above all whether a curve carries a range. A
// status of 1000 stands for success throughout. The cast test at the end works on default-built
// objects and needs no input.
TEST(QxSatCurve, RecordsReadAndWriteTheirFields)
{
    struct Case {
        int version;
        char const* records;
        QxSatTypeTag tag;
    } const cases[] = {
        {105, "-0 straight-curve $-1 0 0 0 1 0 0 #\n", QX_SAT_ENTITY_STRAIGHT},
        {106, "-0 straight-curve $-1 0 0 0 1 0 0 I F 2.500000000000000 #\n", QX_SAT_ENTITY_STRAIGHT},
        {700, "-0 ellipse-curve $-1 -1 $-1 1 2 3 0 0 1 2 0 0 0.5000000000000000 F 0 F 6.283185307179586 #\n",
         QX_SAT_ENTITY_ELLIPSE},
        {700,
         "-0 intcurve-curve $-1 -1 $-1 reversed { testcur 1 2 { inner } } I I #\n"
         "-1 intcurve-curve $-1 -1 $-1 forward { ref 1 } I I #\n",
         QX_SAT_ENTITY_INTCURVE},
        {700, "-0 curve $-1 -1 $-1 #\n", QX_SAT_ENTITY_CURVE},
    };
    for (Case const& c : cases)
        sattest::ExpectRewrittenAsRead(c.version, c.records, c.tag);
}

TEST(QxSatCurve, FieldsAreKeptAsTheFileGivesThem)
{
    QxSatFile file;
    // At version 105 a record ends without a range, so the ellipse stops after its ratio. The
    // second record has an extra leading word and trailing text, yet Get must still find its
    // straight part.
    ASSERT_EQ(1000, ReadText(Header(105) + "ellipse-curve $-1 1 2 3 0 0 2 3 0 0 1 #\n"
                                           "abc-straight-curve $-1 0 0 0 0 0 5 tail #\n"
                                           "End-of-ACIS-data\n",
                             file));
    QxSatEntityEllipse* ellipse = QxSatEntityEllipse::Get(file, 0);
    ASSERT_NE(nullptr, ellipse);
    EXPECT_EQ(2.0, ellipse->m_curve.m_normal.z); // not normalised
    EXPECT_EQ(3.0, ellipse->m_curve.m_majorAxis.x);
    EXPECT_EQ(1.0, ellipse->m_curve.m_radiusRatio);
    EXPECT_FALSE(ellipse->m_curve.m_range.m_hasStart);
    // The curve held inside a record is not a record itself, so asking record 0 for the bare curve
    // class gives null, while the entity base class on the next line matches.
    EXPECT_EQ(nullptr, QxSatCurveEllipse::Get(file, 0));
    EXPECT_NE(nullptr, QxSatEntityCurve::Get(file, 0));
    QxSatEntityStraight* straight = QxSatEntityStraight::Get(file, 1);
    ASSERT_NE(nullptr, straight);
    EXPECT_EQ(5.0, straight->m_curve.m_direction.z);

    // Written at a version with ranges, the range is there, unbounded.
    QxSatEntityEllipse copy;
    ASSERT_EQ(1000, ellipse->CopyTo(&copy));
    qxtest::TextSink sink;
    {
        QxSatStandardASCIIOutput out;
        out.AttachOutput(sink);
        out.SetVersion(106);
        ASSERT_EQ(1000, copy.Write(out));
    }
    EXPECT_EQ("$-1 1 2 3 0 0 2 3 0 0 1 I I ", sink.text);
}

TEST(QxSatCurve, CopiesShareTheSubtype)
{
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(Header(700) + "intcurve-curve $-1 -1 $-1 1 { testcur 3 } I I #\nEnd-of-ACIS-data\n",
                             file));
    QxSatEntityIntcurve* curve = QxSatEntityIntcurve::Get(file, 0);
    ASSERT_NE(nullptr, curve);
    // The sense was written as 1 instead of a word, and must read as reversed.
    EXPECT_TRUE(curve->m_curve.m_reversed);
    ASSERT_NE(nullptr, curve->m_curve.m_subtype);
    QxSatEntityBase* copy = nullptr;
    ASSERT_EQ(1000, curve->MakeCopy(copy));
    // Declared after the file, so the copy is destroyed first, while the file's subtype table
    // still exists.
    std::unique_ptr<QxSatEntityBase> owned(copy);
    EXPECT_EQ(curve->m_curve.m_subtype, static_cast<QxSatEntityIntcurve*>(copy)->m_curve.m_subtype);
    EXPECT_EQ(1u, file.GetSubtypeData().GetNumberSubtypes());
}

TEST(QxSatCurve, LowerCurvesByTypeWord)
{
    struct Case {
        char const* text;
        long status;
        int tag; // -1: no curve
    } const cases[] = {
        {"null_curve ", 1000, -1},
        {"degenerate_curve 1 2 3 I I ", 1000, QX_SAT_CURVE_DEGENERATE},
        {"straight 0 0 0 1 0 0 F 0 F 1 ", 1000, QX_SAT_CURVE_STRAIGHT},
        {"ellipse 0 0 0 0 0 1 1 0 0 1 I I ", 1000, QX_SAT_CURVE_ELLIPSE},
        {"null_plane ", 1001, -1},
        {"straight-curve ", 1001, -1},
        {"straight 0 0 ", 1001, QX_SAT_CURVE_STRAIGHT}, // the caller owns the partial curve
    };
    for (Case const& c : cases) {
        Reader r(c.text, 700);
        // A deliberately wrong non-null value: ReadCurve must overwrite it on success and on
        // failure alike, or the unique_ptr below would delete the reader's address.
        QxSatCurveBase* curve = reinterpret_cast<QxSatCurveBase*>(&r);
        EXPECT_EQ(c.status, r.input.ReadCurve(curve)) << c.text;
        std::unique_ptr<QxSatCurveBase> owned(curve);
        EXPECT_EQ(c.tag, curve ? static_cast<int>(curve->GetType()) : -1) << c.text;
        if (c.status != 1000)
            continue;
        qxtest::TextSink sink;
        {
            QxSatStandardASCIIOutput out;
            out.AttachOutput(sink);
            out.SetVersion(700);
            // For null_curve the pointer is null here, and WriteCurve must turn it back into that
            // word.
            ASSERT_EQ(1000, out.WriteCurve(curve));
        }
        EXPECT_EQ(c.text, sink.text);
    }
}

TEST(QxSatCurve, CastsOfTheCurveClasses)
{
    QxSatCurveDegenerate degenerate;
    QxSatEntityIntcurve intcurve;
    for (int tag = 0; tag < 120; ++tag) {
        QxSatTypeTag t = static_cast<QxSatTypeTag>(tag);
        EXPECT_EQ(tag == 60 || tag == 56, degenerate.CanSafelyCastToType(t)) << tag;
        // 71 and 72 are the tags a QxSatGeomEntityBase accepts as well; the intcurve record adds
        // two. The numbers are spelled out, so renumbering the enum breaks this test.
        EXPECT_EQ(tag == 95 || tag == 92 || tag == 72 || tag == 71, intcurve.CanSafelyCastToType(t)) << tag;
    }
}
