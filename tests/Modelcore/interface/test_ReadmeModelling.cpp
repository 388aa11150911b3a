// The modelling host of README.md, built from its block: a box less a
// cylinder with one edge rounded, written as a closed binary STL.

#include "Convertia/support/TemporaryDirectoryTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

class ReadmeModelling : public qxtest::InTemporaryDirectory {
protected:
    ReadmeModelling() : InTemporaryDirectory("readme_modelling", "part.stl") {}
};

typedef std::tuple<long long, long long, long long> Key;

TEST_F(ReadmeModelling, TheRoundedPartIsAClosedMeshOfItsVolume)
{
    std::string const command = std::string(GK_README_MODELLING_HOST) + " > host.txt 2>&1";
    Made("host.txt");
    ASSERT_EQ(0, std::system(command.c_str())) << Read("host.txt");
    std::string const stl = Read("part.stl");
    ASSERT_GE(stl.size(), 84u + 50u);
    std::uint32_t triangles = 0;
    std::memcpy(&triangles, stl.data() + 80, 4);
    ASSERT_EQ(84u + 50u * triangles, stl.size());
    double volume = 0.0;
    std::map<std::pair<Key, Key>, int> uses;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        float v[9];
        std::memcpy(v, stl.data() + 84 + 50 * t + 12, sizeof v);
        Key corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = Key(std::llround(v[3 * k] * 1e6), std::llround(v[3 * k + 1] * 1e6),
                            std::llround(v[3 * k + 2] * 1e6));
        for (int k = 0; k < 3; ++k)
            ++uses[std::make_pair(corner[k], corner[(k + 1) % 3])];
        // The signed volume of the tetrahedron with the origin.
        volume += (v[0] * (v[4] * v[8] - v[5] * v[7]) - v[1] * (v[3] * v[8] - v[5] * v[6]) +
                   v[2] * (v[3] * v[7] - v[4] * v[6])) /
                  6.0;
    }
    // Closed: every edge lies in two triangles that run it opposite ways.
    for (auto const& use : uses) {
        EXPECT_EQ(1, use.second);
        auto const back = uses.find(std::make_pair(use.first.second, use.first.first));
        EXPECT_TRUE(back != uses.end() && back->second == 1);
    }
    // The box less the hole (pi r^2 h with r = 0.5, h = 2) less what the
    // radius 0.2 takes off an edge of length 2.
    double const pi = 3.141592653589793;
    EXPECT_NEAR(8.0 - pi / 2.0 - 0.08 * (1.0 - pi / 4.0), volume, 1e-2);
}

} // namespace
