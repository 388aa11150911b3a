// The SAT blend radius functions, radius records and cross sections.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::Reader;
using sattest::Writer;

TEST(QxSatRadius, RecordsReadAndWriteBack)
{
    // crossSection chooses which class parses the text. A radius begins with the name of its
    // function, while a cross section begins with its own type word and may hold a whole radius
    // record after the word radius, as the last case does.
    struct Case {
        unsigned int version;
        char const* text;
        bool crossSection;
    } const cases[] = {
        {200, "fixed_width calibrated 1 2 3 ", false},
        {700, "two_ends uncalibrated 0 1 2 4 ", false},
        {700, "elliptical calibrated 0 1 1 2 3 4 5 6 left ", false},
        {700, "functional calibrated 0 1 nubs 1 open 2 \n0 1 1 1 \n0 0 \n1 1 \n", false},
        {700, "circular ", true},
        {700, "thumbweights 1 2 ", true},
        {700, "rounded_chamfer no_radius ", true},
        {700, "rnd_chamfer radius two_ends calibrated 0 1 2 3 ", true},
    };
    for (Case const& c : cases) {
        Reader r(c.text, c.version);
        Writer w(c.version);
        if (c.crossSection) {
            QxSatVarCrossSection section;
            ASSERT_EQ(1000, section.Read(r.input)) << c.text;
            // A cross section is copied by assignment and a radius by MakeCopy. In both branches
            // the copy is what gets written, so a lost field changes the text.
            QxSatVarCrossSection copy;
            copy = section;
            ASSERT_EQ(1000, copy.Write(w.output)) << c.text;
        } else {
            QxSatRadius radius;
            ASSERT_EQ(1000, radius.Read(r.input)) << c.text;
            QxSatRadius* copied = nullptr;
            ASSERT_EQ(1000, radius.MakeCopy(copied));
            std::unique_ptr<QxSatRadius> copy(copied);
            // The copy must own a separate radius function.
            EXPECT_NE(radius.m_varRadius.get(), copy->m_varRadius.get());
            ASSERT_EQ(1000, copy->Write(w.output)) << c.text;
        }
        EXPECT_EQ(c.text, w.sink.text);
    }
}

TEST(QxSatRadius, BadRecordsFail)
{
    // The same text is accepted at 200 in the test above, so at 199 the version alone makes it
    // fail. Writing is refused at 199 too, before any text goes out.
    QxSatRadius old;
    Reader oldReader("fixed_width calibrated 1 2 3 ", 199);
    EXPECT_EQ(1001, old.Read(oldReader.input));
    Writer oldWriter(199);
    EXPECT_EQ(1001, old.Write(oldWriter.output));
    EXPECT_EQ("", oldWriter.sink.text);

    // At a version that is new enough, a radius with no function set gives 1005 instead of the
    // 1001 used for an old version.
    QxSatRadius none;
    Writer noneWriter(700);
    EXPECT_EQ(1005, none.Write(noneWriter.output));

    // The first name is refused by the registry as well, the second text has maybe where
    // calibrated or uncalibrated belongs, and the third ends in up where the accepted elliptical
    // record has left.
    char const* const radii[] = {"var_radius calibrated 1 2 ", "fixed_width maybe 1 2 3 ", "elliptical 1 0 1 1 2 3 4 5 6 up "};
    for (char const* text : radii) {
        Reader r(text, 700);
        QxSatRadius radius;
        EXPECT_EQ(1001, radius.Read(r.input)) << text;
    }
    QxSatVarCrossSection section;
    Reader square("square ", 700);
    EXPECT_EQ(1001, section.Read(square.input));
    Writer squareWriter(700);
    EXPECT_EQ(1001, section.Write(squareWriter.output));
    // The type word goes out before the write fails, so here a status of 1001 does not mean that
    // the sink is empty.
    EXPECT_EQ("square ", squareWriter.sink.text);

    QxSatVarRadiusRotEllipse ellipse;
    // 6 is the registered tag of elliptical, and 2 is the one other tag it may be cast to.
    for (int tag = 0; tag < 120; ++tag)
        EXPECT_EQ(tag == 6 || tag == 2, ellipse.CanSafelyCastToType(static_cast<QxSatTypeTag>(tag))) << tag;
}
