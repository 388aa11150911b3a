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

// A face the tessellator cannot mesh (a sphere patch around the pole of its
// surface, from the real-file corpus) leaves no mesh: the conversion says so
// and the host writes nothing, rather than writing through a missing mesh.
TEST_F(ReadmeHost, AFaceThatCannotBeMeshedIsNotWritten)
{
    std::string const input = std::string(GK_CORPUS_DIR) + "/step/bug25013_25013face.stp";
    if (!Exists(input))
        GTEST_SKIP() << "corpus file absent: " << input;
    std::string const command = std::string(GK_README_HOST) + " '" + input + "' out > host.txt 2>&1";
    Made("host.txt");
    Made("out0.stl");
    int const result = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(result)) << "the host died: " << result << "\n" << Read("host.txt");
    if (WEXITSTATUS(result) == 0) {
        // Meshed after all: then the file holds its triangles (binary STL:
        // an 80-byte header, the count, 50 bytes a triangle).
        std::string const stl = Read("out0.stl");
        ASSERT_GE(stl.size(), 84u + 50u);
        std::uint32_t const triangles = std::uint32_t((unsigned char)stl[80]) |
                                        std::uint32_t((unsigned char)stl[81]) << 8 |
                                        std::uint32_t((unsigned char)stl[82]) << 16 |
                                        std::uint32_t((unsigned char)stl[83]) << 24;
        EXPECT_GT(triangles, 0u);
        EXPECT_EQ(stl.size(), 84u + 50u * triangles);
    } else {
        EXPECT_EQ(WEXITSTATUS(result), 1);
        EXPECT_FALSE(Exists("out0.stl"));
    }
}
