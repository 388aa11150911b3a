// The SAT blend surface subtypes and blend supports.

#include "SatTestSupport.h"

#include <memory>
#include <string>

using sattest::CompactWritten;
using sattest::EmptySplineData;
using sattest::Reader;
using sattest::Writer;

namespace {

// Two supports, each named by a string token: 11 is the number of characters in blendsupsur and in
// blendsupcur. They differ in their three numbers at the end, so supports written in the wrong
// order would show.
std::string const kSupports =
    "11 blendsupsur null_surface null_curve nullbs 0 0 0 11 blendsupcur null_surface null_curve nullbs 1 2 3 ";

} // namespace

// Each kind is read as a subtype between braces, and both the object read and its copy must write
// the same text. The texts are spelled as the writer spells them; the radius words keep their
// case, two_radii in one kind and Two_Radii in another.
TEST(QxSatBlend, KindsReadAndWriteBack)
{
    struct Case {
        unsigned int version;
        std::string text;
        QxSatTypeTag tag;
    } const cases[] = {
        {200, "blendsur " + kSupports + "null_curve 1 2 no_radius I I I I I I 4 5 6 ", QX_SAT_SUBTYPE_BLENDSUR},
        {499, "blendsur " + kSupports + "null_curve 1 2 one_radius fixed_width calibrated 0 1 2 circular I I I I I I 4 5 "
                                        "F 0 F 1 7 8 9 6 ",
         QX_SAT_SUBTYPE_BLENDSUR},
        {1500, "rbblnsur " + kSupports + "1 2 null_curve null_curve null_curve null_curve null_curve 1 2 two_radii "
                                         "two_ends calibrated 0 1 2 3 two_ends calibrated 0 1 4 5 thumbweights 1 2 I I "
                                         "I I 7 8 9 T 6 " +
                    EmptySplineData(1500),
         QX_SAT_SUBTYPE_ROLLING_BALL_BLENDSUR},
        {700, "varblendsur " + kSupports + "null_curve 1 2 other circular I I I I 7 8 9 6 " + EmptySplineData(700) +
                  "null_curve convex rb_snapshot ",
         QX_SAT_SUBTYPE_VAR_BLENDSUR},
        {700, "srfsrfblndsur " + kSupports + "null_curve 1 2 Two_Radii circular I I I I 7 8 9 6 " +
                  EmptySplineData(700) + "null_curve concave rb_envelope ",
         QX_SAT_SUBTYPE_SRF_SRF_V_BLENDSUR},
        {700, "vertexblendsur 0 3 0.5000000000000000 ", QX_SAT_SUBTYPE_VERTEX_BLENDSUR},
        {700, "offsetvbsur 2 deg cross 0 0 1 smooth smooth 1 1 2 3 1 0 0 0 1 0 plane cross 0 0 1 smooth smooth 1 1 0 0 "
              "2 3 null_curve 3 1 2 ",
         QX_SAT_SUBTYPE_OFFSET_VERTEX_BLENDSUR},
    };
    for (Case const& c : cases) {
        Reader r("{ " + c.text + "} ", c.version);
        QxSatSubtype* read = nullptr;
        ASSERT_EQ(1000, r.input.ReadSubtype(read)) << c.text;
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(c.tag, read->GetType());
        // The type name up to the first blank is cut off, because what CompactWritten returns is
        // compared from the token after it.
        std::string expected = c.text.substr(c.text.find(' ') + 1);
        EXPECT_EQ(expected, CompactWritten(*read, c.version)) << c.text;
        QxSatSubtype* copied = nullptr;
        ASSERT_EQ(1000, read->MakeCopy(copied));
        // The copy is owned by the test; the subtype read is not deleted here.
        std::unique_ptr<QxSatSubtype> copy(copied);
        EXPECT_EQ(expected, CompactWritten(*copy, c.version)) << c.text;
    }
}

TEST(QxSatBlend, SupportsAreStringTokens)
{
    // A plain word where a support's name stands is no string token.
    Reader word("{ blendsur blendsupsur null_surface null_curve nullbs 0 0 0 } ", 700);
    QxSatSubtype* read = nullptr;
    EXPECT_EQ(1001, word.input.ReadSubtype(read));
    // The length 11 fits qx-blendsup, so the string token itself is well formed and the refusal
    // comes from a name that is no known support.
    Reader root("{ blendsur 11 qx-blendsup null_surface null_curve nullbs 0 0 0 } ", 700);
    EXPECT_EQ(1001, root.input.ReadSubtype(read));
    // A negative count is refused rather than taken as an empty list.
    Reader negative("{ vertexblendsur -1 3 0 } ", 700);
    EXPECT_EQ(1001, negative.input.ReadSubtype(read));
    // A subtype that was refused must not be counted: references such as ref 0 go by position, and
    // a failed entry would shift the later ones.
    EXPECT_EQ(0u, negative.subtypes.GetNumberSubtypes());

    // A blend without supports is not written past its first token.
    QxSatSubtypeBlendsur empty;
    Writer w(700);
    EXPECT_EQ(1005, empty.Write(w.output));
    EXPECT_EQ("", w.sink.text);

    QxSatSubtypeSrfSrfVBlendsur srfsrf;
    QxSatSubtypeRollingBallBlendsur ball;
    QxSatBlendSupportZRO zro;
    // A type can be cast to itself or to a kind it builds on, not to a sibling: the srfsrf kind
    // passes as a var blend, while the rolling ball passes as a plain blendsur but not as a var
    // blend.
    EXPECT_TRUE(srfsrf.CanSafelyCastToType(QX_SAT_SUBTYPE_VAR_BLENDSUR));
    EXPECT_FALSE(ball.CanSafelyCastToType(QX_SAT_SUBTYPE_VAR_BLENDSUR));
    EXPECT_TRUE(ball.CanSafelyCastToType(QX_SAT_SUBTYPE_BLENDSUR));
    EXPECT_TRUE(zro.CanSafelyCastToType(QX_SAT_BLEND_SUPPORT_BASE));
    EXPECT_FALSE(zro.CanSafelyCastToType(QX_SAT_BLEND_SUPPORT_CURVE));
}
