// The SAT intersection-curve subtypes.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::Header;
using sattest::ReadText;
using sattest::Rewritten;
using sattest::WriteText;

namespace {

// The common part with no curves and no surfaces, by version and flag.
std::string Common(int version)
{
    // Takes off the offset of 20000, so 21200 is compared with the gates as 1200, while the flag
    // below keeps the two families apart.
    int v = version % 20000;
    bool newer = version < 20000;
    std::string text = v >= 500 ? "full " : "";
    text += "nullbs 1 null_surface null_surface nullbs nullbs ";
    // Two more values from 1100 on, but not in files with the offset: Common(1200) has 7 8 here
    // and Common(21200) does not.
    if (v >= 1100 && newer)
        text += "7 8 ";
    if (v >= 107)
        text += "F 0 F 1 ";
    // Three lists, each led by its count: the first holds the single value 2, the other two are
    // empty.
    if (v >= 300)
        text += "1 2 0 0 ";
    if (v >= 1200 && newer)
        text += "9 nullbs ";
    return text;
}

// A file of one intcurve record around the subtype; the subtype read back.
QxSatSubtype const* ReadSubtype(QxSatFile& file, int version, std::string const& subtype)
{
    // This range belongs to the curve record around the subtype and starts at 106, one version
    // before the range inside the common part.
    std::string range = version % 20000 > 105 ? "I I " : "";

    std::string base = sattest::GeomRootFields(version);
    if (ReadText(Header(version) + "intcurve-curve " + base + "forward { " + subtype + " } " + range +
                     "#\nEnd-of-ACIS-data\n",
                 file) != 1000)
        return nullptr;
    // A subtype that fails to read spoils just its record, and ReadText can still succeed. The
    // typed lookup then gives null, which is how a bad subtype shows up here. The pointer returned
    // below is the one held by the file's image, so callers keep the file alive while they use it.
    QxSatEntityIntcurve* curve = QxSatEntityIntcurve::Get(file, 0);
    return curve ? curve->m_curve.m_subtype : nullptr;
}

} // namespace

TEST(QxSatIntcur, EveryKindReadsAndWritesBack)
{
    // Many versions come in pairs on either side of a gate: exactcur gains a range at 201, parcur
    // a side word at 105, and surfcur a logical at 1500. Moving a gate by one version breaks one
    // of the pair.
    struct Case {
        int version;
        std::string text;
        QxSatTypeTag tag;
    } const cases[] = {
        {499, "int_cur " + Common(499), QX_SAT_SUBTYPE_INTCUR},
        {106, "surfintcur " + Common(106), QX_SAT_SUBTYPE_INTINTCUR},
        {299, "surfintcur " + Common(299), QX_SAT_SUBTYPE_INTINTCUR},
        {1200, "surfintcur " + Common(1200), QX_SAT_SUBTYPE_INTINTCUR},
        {21200, "surfintcur " + Common(21200), QX_SAT_SUBTYPE_INTINTCUR},
        {700, "surfintcur summary 2 0 1 1 sumform null_surface null_surface nullbs nullbs F 0 F 1 0 0 0 ",
         QX_SAT_SUBTYPE_INTINTCUR},
        {1600, "surfintcur summary 3 2 0 1 1 sumform null_surface null_surface nullbs nullbs 7 8 F 0 F 1 0 0 0 9 nullbs ",
         QX_SAT_SUBTYPE_INTINTCUR},
        {700, "surfintcur none F 0 F 1 noform null_surface null_surface nullbs nullbs I I 0 0 0 ",
         QX_SAT_SUBTYPE_INTINTCUR},
        {700, "surfintcur full nubs 1 open 2 0 1 1 1 0 0 0 1 1 1 1 plane 0 0 0 0 0 1 1 0 0 forward_v I I I I "
              "null_surface nubs 1 open 2 0 1 1 1 0 0 1 1 nullbs I I 0 0 0 ",
         QX_SAT_SUBTYPE_INTINTCUR},
        {200, "exactcur " + Common(200), QX_SAT_SUBTYPE_EXACTCUR},
        {201, "exactcur " + Common(201) + "F 0 F 2 ", QX_SAT_SUBTYPE_EXACTCUR},
        {399, "offsetintcur " + Common(399) + "null_curve 1 2 0 0 1 3 4 ", QX_SAT_SUBTYPE_OFFSET_INTCUR},
        {400, "offsetintcur " + Common(400) + "straight 0 0 0 1 0 0 I I 1 2 0 0 1 8 null_law 3 x+1 0 ",
         QX_SAT_SUBTYPE_OFFSET_INTCUR},
        {700, "blndsprngcur " + Common(700) + "right ", QX_SAT_SUBTYPE_SPRINGINTCUR},
        {104, "parcur " + Common(104), QX_SAT_SUBTYPE_PARINTCUR},
        {105, "parcur " + Common(105) + "surf1 ", QX_SAT_SUBTYPE_PARINTCUR},
        {700, "bldcur " + Common(700) + "surf2 ", QX_SAT_SUBTYPE_BLENDINTCUR},
        {1499, "surfcur " + Common(1499) + "surf1 ", QX_SAT_SUBTYPE_SURFINTCUR},
        {1500, "surfcur " + Common(1500) + "surf1 T ", QX_SAT_SUBTYPE_SURFINTCUR},
        {700, "offintcur " + Common(700) + "1 2 ", QX_SAT_SUBTYPE_OFFINTCUR},
        {700, "projcur " + Common(700) + "null_curve F 0 I surf2 ", QX_SAT_SUBTYPE_PROJCUR},
        {499, "lawintcur " + Common(499) + "1 2 3 x+1 0 2 3 a+b 0 8 null_law ", QX_SAT_SUBTYPE_LAWINTCUR},
        {700, "lawintcur " + Common(700) + "3 x+1 0 0 ", QX_SAT_SUBTYPE_LAWINTCUR},
        {700, "offsurfintcur " + Common(700) + "I I F 0 F 1 null_curve I I 1 2 3 ", QX_SAT_SUBTYPE_OFF_SURF_INTCUR},
    };
    for (Case const& c : cases) {
        QxSatFile file;
        QxSatSubtype const* subtype = ReadSubtype(file, c.version, c.text);
        ASSERT_NE(nullptr, subtype) << c.version << " " << c.text;
        EXPECT_EQ(c.tag, subtype->GetType()) << c.text;
        std::string once;
        ASSERT_EQ(1000, WriteText(file, once));
        EXPECT_EQ(once, Rewritten(once)) << c.text;
        // The copy writes what the source writes.
        QxSatSubtype* copied = nullptr;
        ASSERT_EQ(1000, subtype->MakeCopy(copied));
        // MakeCopy on a subtype gives a separate object owned by the caller, unlike copying an
        // intcurve record, which shares its subtype.
        std::unique_ptr<QxSatSubtype> copy(copied);
        // Write emits the fields without the type word, so the expected text starts after the
        // first space.
        std::string expected = c.text.substr(c.text.find(' ') + 1);
        EXPECT_EQ(expected, sattest::CompactWritten(*subtype, c.version)) << c.text;
        EXPECT_EQ(expected, sattest::CompactWritten(*copy, c.version)) << c.text;
    }
}

TEST(QxSatIntcur, FieldsOfTheForms)
{
    QxSatFile file;
    // The 3 after summary is the degree and the 1 before sumform is the summary's fit tolerance.
    // This form fills the summary curve and leaves the approximating curve null.
    auto const* summary = static_cast<QxSatSubtypeIntcur const*>(ReadSubtype(
        file, 1600, "int_cur summary 3 2 0 1 1 sumform null_surface null_surface nullbs nullbs 7 8 F 0 F 1 0 0 0 9 nullbs "));
    ASSERT_NE(nullptr, summary);
    EXPECT_STREQ("summary", summary->m_approxForm.c_str());
    ASSERT_NE(nullptr, summary->m_summaryCurve.get());
    EXPECT_EQ(3u, summary->m_summaryCurve->m_degree);
    EXPECT_EQ(nullptr, summary->m_approxCurve.get());
    EXPECT_EQ(1.0, summary->m_summaryFitTolerance);
    EXPECT_EQ(7.0, summary->m_v1100Value1);

    QxSatFile shapeManager;
    auto const* sm = static_cast<QxSatSubtypeIntcur const*>(ReadSubtype(shapeManager, 21200, "int_cur " + Common(21200)));
    ASSERT_NE(nullptr, sm);
    // Version 21200 has no 7 and 8 in its text, so the value keeps its default of 0, and the fit
    // tolerance that follows nullbs is still read as 1.
    EXPECT_EQ(0.0, sm->m_v1100Value1);
    EXPECT_EQ(1.0, sm->m_fitTolerance);
    EXPECT_EQ(1u, sm->m_discontinuities.m_discontinuities1.size());

    QxSatFile law;
    // After the common part come two values of the older layout, 1 and 2, then the main law, whose
    // text x+1 is led by its length 3, and then the count 2 for the laws in the list. A null_law
    // has no count after it.
    auto const* lawCurve = static_cast<QxSatSubtypeLawintcur const*>(
        ReadSubtype(law, 499, "lawintcur " + Common(499) + "1 2 3 x+1 0 2 3 a+b 0 8 null_law "));
    ASSERT_NE(nullptr, lawCurve);
    EXPECT_EQ(2, lawCurve->m_lawCount);
    ASSERT_EQ(2u, lawCurve->m_laws.size());
    EXPECT_STREQ("null_law", lawCurve->m_laws[1].m_law->m_expression.c_str());
    EXPECT_EQ(2.0, lawCurve->m_oldValue2);

    // Side words.
    for (char const* word : {"left", "0", "F"}) {
        // The words left, 0 and F are three spellings of the same side, and all must clear
        // m_rightSide.
        QxSatFile sides;
        auto const* spring = static_cast<QxSatSubtypeSpringintcur const*>(
            ReadSubtype(sides, 700, "blndsprngcur " + Common(700) + word + " "));
        ASSERT_NE(nullptr, spring) << word;
        EXPECT_FALSE(spring->m_rightSide) << word;
    }
}

TEST(QxSatIntcur, BadKindsFail)
{
    // Covers a negative law count, a count far larger than the laws that follow, a side word other
    // than surf1 or surf2, an unknown surface word, and an offset curve that ends too early.
    std::string const texts[] = {
        "lawintcur " + Common(700) + "3 x+1 0 -1 ",
        "lawintcur " + Common(700) + "3 x+1 0 2000000000 ",
        "parcur " + Common(700) + "surf3 ",
        "int_cur full nullbs 1 bogus ",
        "offsetintcur " + Common(700) + "null_curve 1 2 0 0 1 ",
    };
    for (std::string const& text : texts) {
        QxSatFile file;
        EXPECT_EQ(nullptr, ReadSubtype(file, 700, text)) << text;
        // The failed subtype must also give up its slot, or later references by number would point
        // to the wrong subtype.
        EXPECT_EQ(0u, file.GetSubtypeData().GetNumberSubtypes()) << text;
    }
    QxSatSubtypeLawintcur law;
    // The count says one law but the list is empty. Write must notice this before its first
    // output, so it returns 1005 and the sink stays empty.
    law.m_lawCount = 1;
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput out;
    out.AttachOutput(sink);
    out.SetVersion(700);
    EXPECT_EQ(1005, law.Write(out));
    EXPECT_EQ("", sink.text);
}
