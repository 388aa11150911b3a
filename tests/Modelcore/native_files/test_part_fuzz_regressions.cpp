// Inputs the part-file fuzzers found (minimised) and their seeds: each must
// fail to read with a status or go through the whole round.
#include "support/PartFuzzCheck.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Inputs(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PartFuzzRegressions, EveryKeptInputReadsOrFailsCleanly)
{
    for (GkFileType type : {GK_FILE_TEXT, GK_FILE_BINARY}) {
        const std::string dir =
            std::string(GK_TEST_DATA_DIR) + "/part_fuzz/" + (type == GK_FILE_TEXT ? "text" : "binary");
        std::vector<std::string> names = Inputs(dir);
        ASSERT_FALSE(names.empty()) << dir;
        for (const std::string& name : names) {
            const std::string bytes = Bytes(dir + "/" + name);
            EXPECT_EQ(0, partfuzz::Check(bytes.data(), bytes.size(), type)) << name;
        }
    }
}

// The seeds read whole (a check that cannot fail would replay nothing).
TEST(PartFuzzRegressions, SeedsRead)
{
    for (GkFileType type : {GK_FILE_TEXT, GK_FILE_BINARY}) {
        const std::string dir =
            std::string(GK_TEST_DATA_DIR) + "/part_fuzz/" + (type == GK_FILE_TEXT ? "text" : "binary");
        GkContext ctx{1000, 200, 200, 200};
        partfuzz::Part part(ctx);
        ASSERT_EQ(1000, partfuzz::Read(part, Bytes(dir + "/seed-part"), type));
        EXPECT_EQ(1u, part.curves.GetSize());
        EXPECT_EQ(1u, part.instances.GetSize());
    }
}

} // namespace
