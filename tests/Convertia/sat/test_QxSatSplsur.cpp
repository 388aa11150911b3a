// The SAT spline-surface subtypes.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::Header;
using sattest::ReadText;
using sattest::Rewritten;
using sattest::WriteText;

namespace {

// A file of one spline surface record around the subtype; the subtype read back.
QxSatSubtype const* ReadSubtype(QxSatFile& file, int version, std::string const& subtype)
{
    // The fields ahead of the sense word depend on the version, so the helper supplies them.
    std::string base = sattest::GeomRootFields(version);
    // The remainder brings versions above 20000 back to the plain number: 21300 gives 1300, which
    // is over 105, so the record ends with four open range ends. At 102 there are none, and adding
    // them would break the record.
    std::string ranges = version % 20000 > 105 ? "I I I I " : "";
    if (ReadText(Header(version) + "spline-surface " + base + "forward { " + subtype + " } " + ranges +
                     "#\nEnd-of-ACIS-data\n",
                 file) != 1000)
        return nullptr;
    // Get gives null when the record at index 0 is not a readable spline surface. The returned
    // pointer comes from inside the file, so the caller must keep the file alive while using it.
    QxSatEntitySpline* spline = QxSatEntitySpline::Get(file, 0);
    return spline ? spline->m_surface.m_subtype : nullptr;
}

} // namespace

TEST(QxSatSplsur, EveryKindReadsAndWritesBack)
{
    struct Case {
        int version;
        std::string text;
        QxSatTypeTag tag;
    } const cases[] = {
        {102, "spl_sur " + sattest::EmptySplineData(102), QX_SAT_SUBTYPE_SPLSUR},
        {299, "spl_sur " + sattest::EmptySplineData(299), QX_SAT_SUBTYPE_SPLSUR},
        {499, "spl_sur nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 0 1 0 0 0 0 0 0 ",
         QX_SAT_SUBTYPE_SPLSUR},
        {700, "spl_sur summary 2 0 1 2 0 1 1 open closed none low 0 0 0 0 0 0 ", QX_SAT_SUBTYPE_SPLSUR},
        {700, "spl_sur none F 0 F 1 I I open open none none 0 0 0 0 0 0 ", QX_SAT_SUBTYPE_SPLSUR},
        {200, "exactsur " + sattest::EmptySplineData(200), QX_SAT_SUBTYPE_EXACTSUR},
        {201, "exactsur " + sattest::EmptySplineData(201) + "F 0 F 1 I I ", QX_SAT_SUBTYPE_EXACTSUR},
        {700, "tubesur " + sattest::EmptySplineData(700) + "2 null_curve ", QX_SAT_SUBTYPE_TUBESUR},
        {299, "rotsur null_curve 0 0 0 0 0 1 F 0 F 1 I I ", QX_SAT_SUBTYPE_ROTSUR},
        {499, "rotsur null_curve 0 0 0 0 0 1 F 0 F 1 I I 0 0 0 0 0 0 ", QX_SAT_SUBTYPE_ROTSUR},
        {500, "rotsur straight 0 0 0 1 0 0 I I 0 0 0 0 0 1 " + sattest::EmptySplineData(500), QX_SAT_SUBTYPE_ROTSUR},
        {201, "offsur null_surface 2 1 2 3 4 reversed ", QX_SAT_SUBTYPE_OFFSUR},
        {499, "offsur null_surface 2 1 2 3 4 reversed forward ", QX_SAT_SUBTYPE_OFFSUR},
        {1300, "offsur null_surface 2 forward forward " + sattest::EmptySplineData(1300) + "tail ", QX_SAT_SUBTYPE_OFFSUR},
        {21300, "offsur null_surface 2 forward forward " + sattest::EmptySplineData(21300), QX_SAT_SUBTYPE_OFFSUR},
        {400, "rulesur null_curve null_curve " + sattest::EmptySplineData(400), QX_SAT_SUBTYPE_RULESUR},
        {700, "rulesur null_curve null_curve " + sattest::EmptySplineData(700), QX_SAT_SUBTYPE_RULESUR},
        {499, "sumsur null_curve null_curve 1 2 3 I I I I 0 0 0 0 0 0 ", QX_SAT_SUBTYPE_SUMSUR},
        {700, "sumsur null_curve null_curve 1 2 3 " + sattest::EmptySplineData(700), QX_SAT_SUBTYPE_SUMSUR},
        {299, "pipesur -2 null_curve null_curve F 0 F 1 ", QX_SAT_SUBTYPE_PIPESUR},
        {700, "pipesur 2 null_curve null_curve F 0 F 1 0 0 0 0 0 0 ", QX_SAT_SUBTYPE_PIPESUR},
    };
    for (Case const& c : cases) {
        QxSatFile file;
        QxSatSubtype const* subtype = ReadSubtype(file, c.version, c.text);
        ASSERT_NE(nullptr, subtype) << c.version << " " << c.text;
        EXPECT_EQ(c.tag, subtype->GetType()) << c.text;
        std::string once;
        // The file is compared with its own second writing, so this check does not depend on how
        // the case text is laid out. The checks below compare the subtype's fields with the case
        // text itself.
        ASSERT_EQ(1000, WriteText(file, once));
        EXPECT_EQ(once, Rewritten(once)) << c.text;
        QxSatSubtype* copied = nullptr;
        ASSERT_EQ(1000, subtype->MakeCopy(copied));
        std::unique_ptr<QxSatSubtype> copy(copied);
        // Drops the name, because the subtype writes its fields without it.
        std::string expected = c.text.substr(c.text.find(' ') + 1);
        EXPECT_EQ(expected, sattest::CompactWritten(*subtype, c.version)) << c.text;
        EXPECT_EQ(expected, sattest::CompactWritten(*copy, c.version)) << c.text;
    }
}

TEST(QxSatSplsur, FormsAndFields)
{
    QxSatFile file;
    // In the summary form the text gives two knots 0 1 for U, two knots 0 1 for V, the tolerance
    // 1, then open closed none low. So the V count is 2, the tolerance 1.0 and the last word the V
    // singularity, and no full surface is built.
    auto const* summary = static_cast<QxSatSubtypeSplsur const*>(
        ReadSubtype(file, 700, "spl_sur summary 2 0 1 2 0 1 1 open closed none low 0 0 0 0 0 0 "));
    ASSERT_NE(nullptr, summary);
    EXPECT_EQ(nullptr, summary->m_approxSurface.get());
    EXPECT_EQ(2, summary->m_summarySurface.m_knotCountV);
    EXPECT_EQ(1.0, summary->m_summaryFitTolerance);
    EXPECT_STREQ("low", summary->m_vSingularity.c_str());

    QxSatFile full;
    // In the full form a real surface is built. Two by two control points with three coordinates
    // each make 12 values, and the 0.5 after them is the fit tolerance. The U range F 0 F 1 is
    // bounded, so it has an end.
    auto const* exact = static_cast<QxSatSubtypeExactsur const*>(ReadSubtype(
        full, 700, "exactsur full nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 0 0.5 "
                   "0 0 0 0 0 0 F 0 F 1 I I "));
    ASSERT_NE(nullptr, exact);
    ASSERT_NE(nullptr, exact->m_approxSurface.get());
    EXPECT_EQ(12u, exact->m_approxSurface->m_controlValues.size());
    EXPECT_EQ(0.5, exact->m_fitTolerance);
    EXPECT_TRUE(exact->m_exactURange.m_hasEnd);
    QxSatSubtype* copied = nullptr;
    ASSERT_EQ(1000, exact->MakeCopy(copied));
    std::unique_ptr<QxSatSubtype> copy(copied);
    // Each exactsur must own its surface, so the copy's pointer has to differ.
    EXPECT_NE(exact->m_approxSurface.get(), static_cast<QxSatSubtypeExactsur*>(copied)->m_approxSurface.get());
    EXPECT_TRUE(copied->CanSafelyCastToType(QX_SAT_SUBTYPE_SPLSUR));

    QxSatSubtypeRotsur rotsur;
    QxSatSubtypeTubesur tubesur;
    for (int tag = 0; tag < 120; ++tag) {
        QxSatTypeTag t = static_cast<QxSatTypeTag>(tag);
        // rotsur accepts its own tag 36 and 21, but not 34, the tag of spl_sur. tubesur does
        // accept 34, as exactsur does above, so code may treat those two as a spl_sur but not a
        // rotsur.
        EXPECT_EQ(tag == 36 || tag == 21, rotsur.CanSafelyCastToType(t)) << tag;
        EXPECT_EQ(tag == 41 || tag == 34 || tag == 21, tubesur.CanSafelyCastToType(t)) << tag;
    }
    // A wrong sense word fails the subtype and leaves nothing in the table.
    QxSatFile wrong;
    // The first sense word is good and the second is not, so the failure comes after some fields
    // have already been read.
    EXPECT_EQ(nullptr, ReadSubtype(wrong, 700, "offsur null_surface 2 forward sideways " + sattest::EmptySplineData(700)));
    EXPECT_EQ(0u, wrong.GetSubtypeData().GetNumberSubtypes());
}
