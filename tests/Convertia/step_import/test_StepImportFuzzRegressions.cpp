// Every kept input of the STEP import fuzzer (seeds and findings) replays
// without a crash, a sanitizer report or a failed assertion.

#include "Modelcore/support/GkTestSupport.h"
#include "support/StepImportFuzzCheck.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(StepImportFuzzRegressions, KeptInputsReplay)
{
    std::string const dir = std::string(GK_TEST_GROUP_DIR) + "/data";
    std::vector<std::string> files = qxtest::FilesIn(dir);
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (std::string const& path : files) {
        SCOPED_TRACE(path);
        std::string const bytes = qxtest::ReadWholeFile(path);
        ReportCapture capture;
        stepimportfuzz::Outcome const outcome = stepimportfuzz::Check(bytes.data(), bytes.size());
        if (path.find("/seed-") != std::string::npos) {
            EXPECT_EQ(1000, outcome.status);
            EXPECT_LT(0u, outcome.objects);
        }
        EXPECT_EQ(0, capture.Count(1005));
    }
}
