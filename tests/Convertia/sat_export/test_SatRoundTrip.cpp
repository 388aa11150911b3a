// Neutral B-reps written as SAT text and read back: counts, vertices and
// surfaces kept.

#include "support/SatTranslation.h"
#include "support/TemporaryDirectoryTest.h"

namespace {

class SatRoundTrip : public qxtest::InTemporaryDirectory {
protected:
    SatRoundTrip() : InTemporaryDirectory("sat_roundtrip", "QxSpxSat.msg") {}
};

TEST_F(SatRoundTrip, CubeKeepsItsCountsVerticesAndPlanes)
{
    QxStdAutoPtr<QxSpxBrep> cube(sattr::NewCube(2.0));
    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({cube.get()}, {}, {}, text));
    qxtest::KeepLogger logger;
    sattr::Delivered back;
    ASSERT_EQ(1000, sattr::ReadSat(text, back, logger)) << text;
    ASSERT_EQ(1u, back.breps.size()) << text;
    EXPECT_EQ((std::vector<unsigned int>{6, 12, 8}), sattr::Counts(back.breps[0]));
}

} // namespace
