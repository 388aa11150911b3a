#include "SatTestSupport.h"

#include "support/TestFiles.h"

#include <string>
#include <vector>

using namespace sattest;

// Every input the SAT fuzz target keeps (its seeds and its findings) reads
// and writes, and its written text reads back and writes the same again.
TEST(QxSatFuzzRegressions, KeptInputsRewriteTheSameText)
{
    std::vector<std::string> paths = qxtest::FilesIn(std::string(GK_TEST_DATA_DIR) + "/sat_fuzz");
    ASSERT_FALSE(paths.empty());
    for (std::string const& path : paths) {
        std::string const text = qxtest::ReadWholeFile(path);
        QxSatFile file;
        ASSERT_EQ(1000, ReadText(text, file)) << path;
        std::string once;
        ASSERT_EQ(1000, WriteText(file, once)) << path;
        EXPECT_EQ(once, Rewritten(once)) << path;
    }
}
