// The host program of README.md, built from its block, reads a STEP solid
// and writes a closed triangle mesh as binary STL.

#include "support/TemporaryDirectoryTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

class ReadmeHost : public qxtest::InTemporaryDirectory {
protected:
    ReadmeHost() : InTemporaryDirectory("readme_host", "out0.stl") {}
};

typedef std::tuple<long long, long long, long long> Key;

Key KeyOf(double x, double y, double z)
{
    // Vertices of one mesh are written from the same numbers: a grid far
    // finer than the model keeps them apart and joins their copies.
    return Key(std::llround(x * 1e6), std::llround(y * 1e6), std::llround(z * 1e6));
}

} // namespace

TEST_F(ReadmeHost, StepSolidBecomesAWatertightStl)
{
    std::string const input = std::string(GK_TEST_DATA_DIR) + "/exchange_entry/tetrahedron.stp";
    std::string const command = std::string(GK_README_HOST) + " '" + input + "' out > host.txt 2>&1";
    Made("host.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << Read("host.txt");
    ASSERT_TRUE(Exists("out0.stl"));
    // An 80-byte header, the triangle count, then 50 bytes a triangle: the
    // normal, three corners as little-endian floats, an attribute count.
    std::string const stl = Read("out0.stl");
    ASSERT_GE(stl.size(), 84u);
    auto word = [&](size_t at) {
        return std::uint32_t((unsigned char)stl[at]) | std::uint32_t((unsigned char)stl[at + 1]) << 8 |
               std::uint32_t((unsigned char)stl[at + 2]) << 16 | std::uint32_t((unsigned char)stl[at + 3]) << 24;
    };
    auto real = [&](size_t at) {
        std::uint32_t const bits = word(at);
        float value;
        std::memcpy(&value, &bits, 4);
        return (double)value;
    };
    std::uint32_t const triangles = word(80);
    ASSERT_GT(triangles, 0u);
    ASSERT_EQ(84u + 50u * triangles, stl.size());
    std::vector<Key> corners;
    for (std::uint32_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            size_t const at = 84 + 50 * t + 12 + 12 * k;
            corners.push_back(KeyOf(real(at), real(at + 4), real(at + 8)));
        }
    // Closed: every edge is used by two triangles, once in each direction.
    std::map<std::pair<Key, Key>, int> uses;
    for (size_t t = 0; t < corners.size(); t += 3)
        for (int k = 0; k < 3; ++k)
            ++uses[std::make_pair(corners[t + k], corners[t + (k + 1) % 3])];
    for (auto const& use : uses) {
        EXPECT_EQ(use.second, 1);
        auto const back = uses.find(std::make_pair(use.first.second, use.first.first));
        EXPECT_TRUE(back != uses.end() && back->second == 1);
    }
}

// A face of the real-file corpus: a sphere patch up to its pole, whose corner
// at the pole the file puts beside it. The host writes the face's mesh: its
// triangles cover the face's area (0.4452133, the peer's and the closed
// loop's) to within what the host's chord of 0.01 on a radius of 0.5 leaves
// out, and no edge of it is run twice the same way. The face once took the
// rest of the sphere as well and came out eight times too large.
TEST_F(ReadmeHost, ASphereFaceWithItsCornerBesideThePoleIsWrittenAsThatFace)
{
    std::string const input = std::string(GK_CORPUS_DIR) + "/step/bug25013_25013face.stp";
    if (!Exists(input))
        GTEST_SKIP() << "corpus file absent: " << input;
    std::string const command = std::string(GK_README_HOST) + " '" + input + "' out > host.txt 2>&1";
    Made("host.txt");
    Made("out0.stl");
    int const result = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(result)) << "the host died: " << result << "\n" << Read("host.txt");
    ASSERT_EQ(WEXITSTATUS(result), 0) << Read("host.txt");
    std::string const stl = Read("out0.stl");
    ASSERT_GE(stl.size(), 84u + 50u);
    std::uint32_t const triangles = std::uint32_t((unsigned char)stl[80]) |
                                    std::uint32_t((unsigned char)stl[81]) << 8 |
                                    std::uint32_t((unsigned char)stl[82]) << 16 |
                                    std::uint32_t((unsigned char)stl[83]) << 24;
    ASSERT_EQ(stl.size(), 84u + 50u * triangles);
    double area = 0.0;
    std::map<std::pair<Key, Key>, int> uses;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        float v[9];
        std::memcpy(v, stl.data() + 84 + 50 * t + 12, sizeof v);
        double const ux = v[3] - v[0], uy = v[4] - v[1], uz = v[5] - v[2];
        double const wx = v[6] - v[0], wy = v[7] - v[1], wz = v[8] - v[2];
        area += 0.5 * std::sqrt((uy * wz - uz * wy) * (uy * wz - uz * wy) + (uz * wx - ux * wz) * (uz * wx - ux * wz) +
                                (ux * wy - uy * wx) * (ux * wy - uy * wx));
        Key const corners[3] = {KeyOf(v[0], v[1], v[2]), KeyOf(v[3], v[4], v[5]), KeyOf(v[6], v[7], v[8])};
        for (int k = 0; k < 3; ++k)
            ++uses[std::make_pair(corners[k], corners[(k + 1) % 3])];
    }
    EXPECT_NEAR(area, 0.4452133, 0.02 * 0.4452133);
    for (auto const& use : uses)
        EXPECT_EQ(use.second, 1);
}
