// The SAT skin and net surface subtypes.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::CompactWritten;
using sattest::Reader;
using sattest::Writer;

namespace {

// The fields of one section, with a null curve and a null surface. It ends in a space so that
// copies can be joined, as in the case with two sections.
std::string const kSection = "1 2 3 4 5 null_curve 0 0 1 null_surface 6 ";

} // namespace

TEST(QxSatSkin, KindsReadAndWriteBack)
{
    // The versions show how the layout changes: at 201 the section count follows the name
    // directly, while from 399 on three words come first. In the netsur case at 699, families of 2
    // and 3 curves are followed by twelve grid numbers; at 700, families of 0 and 2 have no grid
    // numbers, and four laws follow.
    struct Case {
        unsigned int version;
        std::string text;
        QxSatTypeTag tag;
    } const cases[] = {
        {201, "skinsur 2 " + kSection + kSection + sattest::EmptySplineData(201), QX_SAT_SUBTYPE_SKINSUR},
        {399, "skinsur TRUE ISO SKIN 1 " + kSection + sattest::EmptySplineData(399), QX_SAT_SUBTYPE_SKINSUR},
        {400, "skinsur FALSE ARC PERPENDICULAR 0 1 null_curve " + sattest::EmptySplineData(400), QX_SAT_SUBTYPE_SKINSUR},
        {600, "skinsur TRUE ARC SKIN 1 " + kSection + "3 x+1 0 word 0 " + sattest::EmptySplineData(600), QX_SAT_SUBTYPE_SKINSUR},
        {699,
         "netsur 2 0 null_curve 1 null_curve 3 0 null_curve 1 null_curve 2 null_curve 1 2 3 4 5 6 7 8 9 10 11 12 " +
             sattest::EmptySplineData(699),
         QX_SAT_SUBTYPE_NETSUR},
        {700, "netsur 0 2 0 null_curve 1 null_curve 8 null_law 8 null_law 8 null_law 8 null_law " + sattest::EmptySplineData(700),
         QX_SAT_SUBTYPE_NETSUR},
    };
    for (Case const& c : cases) {
        Reader r("{ " + c.text + "} ", c.version);
        QxSatSubtype* read = nullptr;
        ASSERT_EQ(1000, r.input.ReadSubtype(read)) << c.text;
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(c.tag, read->GetType());
        // Writing a subtype gives its fields without its name, so the first word is cut off:
        // netsur 0 2 becomes 0 2.
        std::string expected = c.text.substr(c.text.find(' ') + 1);
        EXPECT_EQ(expected, CompactWritten(*read, c.version)) << c.text;
        QxSatSubtype* copied = nullptr;
        ASSERT_EQ(1000, read->MakeCopy(copied));
        // The caller owns the result of MakeCopy, while the subtype that was read is entered in
        // the reader's table.
        std::unique_ptr<QxSatSubtype> copy(copied);
        EXPECT_EQ(expected, CompactWritten(*copy, c.version)) << c.text;
    }
}

TEST(QxSatSkin, CountsThatCannotBeAreRefused)
{
    std::string const texts[] = {
        "skinsur TRUE ISO SKIN -1 ",
        "skinsur TRUE ISO SKIN 2000000000 " + kSection,
        "netsur -1 ",
        "netsur 1 0 null_curve 1 0 null_curve ",                // the grid has fewer values
        "netsur 70000 ",                                        // more curves than the text has
        "skinsur MAYBE ISO SKIN 0 ",
    };
    for (std::string const& text : texts) {
        Reader r("{ " + text + "} ", 700);
        QxSatSubtype* read = nullptr;
        EXPECT_EQ(1001, r.input.ReadSubtype(read)) << text;
        // A subtype that fails part of the way through must not stay behind in the table.
        EXPECT_EQ(0u, r.subtypes.GetNumberSubtypes()) << text;
    }
    // Two families of 46341 curves make a grid beyond any list: refused before
    // a single grid value is read, whatever follows.
    std::string family = "46341 ";
    // 46341 is the smallest count whose square does not fit a signed 32-bit integer: 46341 times
    // 46341 is 2147488281, above 2147483647, while 46340 squared still fits. The text holds all
    // the curves, so both families can be read and the size of the grid is what gets refused.
    for (int i = 0; i < 46341; ++i)
        family += "0 null_curve ";
    Reader huge("{ netsur " + family + family + "1 2 } ", 700);
    QxSatSubtype* read = nullptr;
    EXPECT_EQ(1001, huge.input.ReadSubtype(read));
    EXPECT_EQ(0u, huge.subtypes.GetNumberSubtypes());

    // Counts must match their lists to be written.
    QxSatSubtypeNetsur net;
    // The count says one curve but the list is empty.
    net.m_firstCount = 1;
    Writer w(700);
    EXPECT_EQ(1005, net.Write(w.output));
    EXPECT_EQ("", w.sink.text);
    QxSatSubtypeSkinsur skin;
    skin.m_sectionCount = 2;
    EXPECT_EQ(1005, skin.Write(w.output));
    // The writer is shared by both refused writes, so an empty sink here shows that each checked
    // its counts before sending its first field.
    EXPECT_EQ("", w.sink.text);
}
