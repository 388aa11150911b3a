// Inputs the polygon-file fuzzer found (minimised) and its seeds: each must
// fail to read with a status or go through the whole round.
#include "support/PolyFuzzCheck.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(PolyFuzzRegressions, EveryKeptInputReadsOrFailsCleanly)
{
    const std::string dir = std::string(GK_TEST_DATA_DIR) + "/poly_fuzz";
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    ASSERT_FALSE(names.empty()) << dir;
    for (const std::string& name : names) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(0, polyfuzz::Check(bytes.data(), bytes.size())) << name;
    }
}

// The seeds themselves read and survive the round (a check that cannot fail
// would replay nothing).
TEST(PolyFuzzRegressions, SeedsRoundTrip)
{
    const std::string dir = std::string(GK_TEST_DATA_DIR) + "/poly_fuzz";
    for (const char* name : {"seed-text-v30", "seed-binary-v30"}) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << name;
        GkContext ctx{1000, 200, 200, 200};
        GkTA<GkAttribute*> table(ctx);
        GkPolyBrepData* image = polyfuzz::ReadImage(ctx, bytes.substr(1), bytes[0] ? GK_FILE_BINARY : GK_FILE_TEXT,
                                                    30, table);
        ASSERT_NE(nullptr, image) << name;
        EXPECT_EQ(4u, image->m_pFaces->GetSize()) << name;
        polyfuzz::ReleaseUnusedAux(image);
        delete image;
        polyfuzz::ReleaseTable(table);
    }
}
