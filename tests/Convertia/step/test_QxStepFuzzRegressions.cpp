// Inputs the STEP fuzzer found (minimised) and its small seeds: each must
// either fail to read with a status or survive a full round trip unchanged.
#include "support/StepRoundTrip.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(QxStepFuzzRegressions, EveryKeptInputReadsOrFailsCleanly)
{
    const std::string dir = std::string(GK_TEST_DATA_DIR) + "/step_fuzz";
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
        EXPECT_GE(steproundtrip::Check(bytes.data(), bytes.size()), 0) << name;
    }
}
