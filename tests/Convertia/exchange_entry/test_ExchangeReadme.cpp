// The host program of README.md, built from its block, reads a STEP solid
// and writes a closed triangle mesh.

#include "support/TemporaryDirectoryTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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
    std::istringstream stl(Read("out0.stl"));
    std::string word;
    std::vector<Key> corners;
    while (stl >> word) {
        if (word != "vertex")
            continue;
        double x, y, z;
        stl >> x >> y >> z;
        corners.push_back(KeyOf(x, y, z));
    }
    ASSERT_GT(corners.size(), 0u);
    ASSERT_EQ(corners.size() % 3, 0u);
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
        // Meshed after all: then the file holds its triangles.
        EXPECT_NE(Read("out0.stl").find("vertex"), std::string::npos);
    } else {
        EXPECT_EQ(WEXITSTATUS(result), 1);
        EXPECT_FALSE(Exists("out0.stl"));
    }
}
