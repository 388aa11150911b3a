// SAT laws and law data.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::Reader;
using sattest::Writer;

namespace {

// Writes the law through an ASCII output set to the given version and returns the text that
// reached the sink. The status comes back through the reference, so a caller can check a refused
// write and its empty text together.
std::string Written(QxSatLaw const& law, unsigned int version, long& status)
{
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput out;
    out.AttachOutput(sink);
    out.SetVersion(version);
    status = law.Write(out);
    return sink.text;
}

} // namespace

TEST(QxSatLaw, LawsReadAndWriteBack)
{
    // Each text is both the input and the exact expected output. lawData is the expected length of
    // m_lawData: the last text gives the count 5 after vec(x), and its entries are TRANS, EDGE,
    // SURF, OTHER and SURF. Strings carry their length in front, as in 6 vec(x).
    struct Case {
        unsigned int version;
        char const* text;
        int lawData;
    } const cases[] = {
        {700, "8 null_law ", 0},
        {700, "3 x+1 0 ", 0},
        {500, "4 EDGE straight 0 0 0 1 0 0 I I 0 1 0 ", 0},
        {501, "4 EDGE null_curve 0 1 3 abc 0 ", 0},
        {700,
         "6 vec(x) 5 5 TRANS 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear "
         "4 EDGE straight 0 0 0 1 0 0 I I 0 2 4 SURF null_surface I F 1 I I 5 OTHER 4 SURF plane 0 0 0 0 0 1 1 0 0 "
         "forward_v I I I I F 0 F 1 I I ",
         5},
    };
    for (Case const& c : cases) {
        Reader r(c.text, c.version);
        QxSatLaw law;
        ASSERT_EQ(1000, law.Read(r.input)) << c.text;
        EXPECT_EQ(static_cast<std::uint32_t>(c.lawData), law.m_lawData.size());
        QxSatLaw* copied = nullptr;
        ASSERT_EQ(1000, law.MakeCopy(copied));
        std::unique_ptr<QxSatLaw> copy(copied);
        long status = 0;
        // The copy is written, not the original, so a field that MakeCopy leaves out shows up as a
        // difference in the text.
        EXPECT_EQ(c.text, Written(*copy, c.version, status));
        EXPECT_EQ(1000, status);
        // The copy must point to its own law data objects, entry by entry.
        for (std::uint32_t i = 0; i < law.m_lawData.size(); ++i)
            EXPECT_NE(law.m_lawData[i].m_lawData, copy->m_lawData[i].m_lawData);
    }
}

TEST(QxSatLaw, BadLawsFail)
{
    char const* const texts[] = {
        "3 x+1 -1 ",            // negative count
        "3 x+1 2000000000 ",    // more law data than the text has
        "4 EDGE bogus ",        // unknown curve word
        "3 x+1 1 5 TRANS 1 0 ", // cut inside a transformation
    };
    for (char const* text : texts) {
        Reader r(text, 700);
        QxSatLaw law;
        EXPECT_EQ(1001, law.Read(r.input)) << text;
        // Even after a failed read the count must equal the length of the list, because Write
        // answers a mismatch with 1005.
        EXPECT_EQ(law.m_lawData.size(), static_cast<std::uint32_t>(law.m_lawDataCount)) << text;
    }
}

TEST(QxSatLaw, CountMustMatchTheList)
{
    QxSatLaw law;
    law.m_expression = "x";
    // Making sure the expression was stored leaves the count set next as the cause of the 1005
    // below.
    ASSERT_EQ(1000, QxFOIsOkay(law.m_expression));
    law.m_lawDataCount = 1;
    long status = 0;
    EXPECT_EQ("", Written(law, 700, status));
    EXPECT_EQ(1005, status);

    QxSatLawDataWrapper empty;
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput out;
    out.AttachOutput(sink);
    // A wrapper that holds no law data reports 1001, not the 1005 of a wrong count, and sends
    // nothing.
    EXPECT_EQ(1001, empty.Write(out));
    EXPECT_EQ("", sink.text);

    QxSatLawWrapper wrapper;
    wrapper.m_law = new QxSatLaw;
    EXPECT_EQ(nullptr, wrapper.Destory().m_law);
}
