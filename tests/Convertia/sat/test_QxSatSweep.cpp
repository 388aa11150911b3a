// The SAT sweep, law and taper surface subtypes.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::CompactWritten;
using sattest::EmptySplineData;
using sattest::Reader;
using sattest::Writer;

TEST(QxSatSweep, KindsReadAndWriteBack)
{
    // The part that all the sweepsur cases share. Like law, it ends in a space so that the pieces
    // can be joined.
    std::string const frame = "null_curve null_curve normal 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 ";
    std::string const law = "8 null_law ";
    // The sweepsur cases show three layouts: at 399 six numbers and no laws, at 499 the same
    // numbers followed by three laws, and at 1600 an extra first word with four numbers instead of
    // six. The taper kinds share one beginning and differ at the end: edgetapersur adds three
    // numbers, swepttapersur adds two more after those, and orthosur adds a sense word.
    struct Case {
        unsigned int version;
        std::string text;
        QxSatTypeTag tag;
    } const cases[] = {
        {399, "sweepsur angled " + frame + "1 2 3 4 7 8 " + EmptySplineData(399), QX_SAT_SUBTYPE_SWEEPSUR},
        {499, "sweepsur normal " + frame + "1 2 3 4 7 8 " + law + law + law + EmptySplineData(499),
         QX_SAT_SUBTYPE_SWEEPSUR},
        {1600, "sweepsur lead normal " + frame + "5 6 7 8 " + law + law + law + EmptySplineData(1600),
         QX_SAT_SUBTYPE_SWEEPSUR},
        {499, "lawsur 1 2 3 4 3 x+1 0 2 3 a+b 0 " + law + EmptySplineData(499), QX_SAT_SUBTYPE_LAWSUR},
        {700, "lawsur 3 x+1 0 0 " + EmptySplineData(700), QX_SAT_SUBTYPE_LAWSUR},
        {499, "tapersur null_surface null_curve I I F 0 F 1 3 0 0 0 0 0 0 ", QX_SAT_SUBTYPE_TAPERSUR},
        {299, "tapersur null_surface null_curve I I I I 3 ", QX_SAT_SUBTYPE_TAPERSUR},
        {700, "tapersur null_surface null_curve nullbs 2 " + EmptySplineData(700), QX_SAT_SUBTYPE_TAPERSUR},
        {700, "edgetapersur null_surface null_curve nullbs 2 " + EmptySplineData(700) + "0 0 1 ",
         QX_SAT_SUBTYPE_EDGE_TAPERSUR},
        {700, "swepttapersur null_surface null_curve nullbs 2 " + EmptySplineData(700) + "0 0 1 5 6 ",
         QX_SAT_SUBTYPE_SWEPT_TAPERSUR},
        {700, "orthosur null_surface null_curve nullbs 2 " + EmptySplineData(700) + "forward ", QX_SAT_SUBTYPE_ORTHOSUR},
    };
    for (Case const& c : cases) {
        Reader r("{ " + c.text + "} ", c.version);
        QxSatSubtype* read = nullptr;
        ASSERT_EQ(1000, r.input.ReadSubtype(read)) << c.text;
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(c.tag, read->GetType());
        // The name is needed for reading, but the subtype does not write it, so it is removed from
        // the expected text.
        std::string expected = c.text.substr(c.text.find(' ') + 1);
        EXPECT_EQ(expected, CompactWritten(*read, c.version)) << c.text;
        QxSatSubtype* copied = nullptr;
        ASSERT_EQ(1000, read->MakeCopy(copied));
        std::unique_ptr<QxSatSubtype> copy(copied);
        EXPECT_EQ(expected, CompactWritten(*copy, c.version)) << c.text;
    }
}

TEST(QxSatSweep, FieldsAndFailures)
{
    // Several subtypes follow each other in one input and are read in turn. The first one spells
    // its two sense words as 1 and F in place of normal and angled.
    Reader r("{ sweepsur 1 null_curve null_curve F 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 1 2 3 4 7 8 " +
                 EmptySplineData(399) + "} { lawsur 3 x+1 0 -1 } { orthosur null_surface null_curve nullbs 2 " +
                 EmptySplineData(700) + "sideways } ",
             399);
    QxSatSubtype* read = nullptr;
    ASSERT_EQ(1000, r.input.ReadSubtype(read));
    auto const* sweep = static_cast<QxSatSubtypeSweepsur const*>(read);
    EXPECT_TRUE(sweep->m_firstNormal);
    EXPECT_FALSE(sweep->m_secondNormal);
    EXPECT_EQ(4.0, sweep->m_sweepValues[3]);
    // The text at 399 has only six numbers for eight places. 1 2 3 4 fill places 0 to 3 and the
    // final 8 lands in place 7, so place 4 is not read and must be 0.
    EXPECT_EQ(0.0, sweep->m_sweepValues[4]);
    EXPECT_EQ(8.0, sweep->m_sweepValues[7]);
    // The law count of -1 is refused.
    EXPECT_EQ(1001, r.input.ReadSubtype(read));
    // The spline data of the orthosur text was built for 700, so the input changes version between
    // two reads.
    r.input.SetVersion(700);
    EXPECT_EQ(1001, r.input.ReadSubtype(read));
    // Only the sweepsur remains in the table; the failed reads after it added nothing.
    EXPECT_EQ(1u, r.subtypes.GetNumberSubtypes());

    QxSatSubtypeSweptTapersur swept;
    // A swept taper can be used as an edge taper (52) and as a plain taper (51), in line with the
    // fields each adds to the one before. It does not accept 34, so it must not be cast to a
    // spl_sur.
    for (int tag = 0; tag < 120; ++tag)
        EXPECT_EQ(tag == 53 || tag == 52 || tag == 51 || tag == 21,
                  swept.CanSafelyCastToType(static_cast<QxSatTypeTag>(tag)))
            << tag;
    QxSatSubtypeLawsur law;
    // Two laws are announced but the list is empty, and the write is refused before its first
    // field.
    law.m_lawCount = 2;
    Writer w(700);
    EXPECT_EQ(1005, law.Write(w.output));
    EXPECT_EQ("", w.sink.text);
}
